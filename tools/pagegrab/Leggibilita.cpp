#include "Leggibilita.h"

#include "Scene.h"
#include "ui/live/FrmBar.h"
#include "ui/maps/ControlliMappa.h"
#include "ui/shell/Aspetto.h"
#include "ui/shell/Contrasto.h"
#include "ui/shell/Finestre.h"
#include "ui/shell/FrmSchermate.h"
#include "ui/shell/TestiDisegnati.h"

#include <QAbstractItemView>
#include <QSet>
#include <QAbstractScrollArea>
#include <QAbstractSlider>
#include <QAbstractSpinBox>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QFile>
#include <QFontDatabase>
#include <QFontInfo>
#include <QFontMetrics>
#include <QHash>
#include <QPainter>
#include <QPixmap>
#include <QTransform>
#include <QTableView>
#include <QGroupBox>
#include <QStyleOptionGroupBox>
#include <QStyleOptionFrame>
#include <QStyleOptionTab>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QProgressBar>
#include <QPushButton>
#include <QRadioButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QSpinBox>
#include <QStyle>
#include <QStyleOptionButton>
#include <QStyleOptionComboBox>
#include <QTabBar>
#include <QTableWidget>
#include <QTextDocument>
#include <QTextEdit>
#include <QPlainTextEdit>
#include <QToolButton>
#include <algorithm>
#include <vector>
#include <functional>
#include <memory>

bool Entra(const QSize& serve, const QSize& spazio, const Tolleranza& t)
{
    return serve.width() <= spazio.width() + t.larghezza && serve.height() <= spazio.height() + t.altezza;
}

QString SenzaMnemonico(const QString& testo)
{
    QString s;
    s.reserve(testo.size());
    for (int i = 0; i < testo.size(); ++i) {
        if (testo[i] == QLatin1Char('&') && i + 1 < testo.size()) {
            ++i; // "&x" shows x, "&&" shows "&"
        }
        s += testo[i];
    }
    return s;
}

double ContrastoMinimo(const QFont& font, bool disabilitato, bool esente)
{
    if (esente)
        return 0;
    const double punti = QFontInfo(font).pointSizeF();
    const bool grande = punti >= 18 - 0.3 || (font.bold() && punti >= 14 - 0.3);
    return disabilitato || grande ? ContrastoMinimoDisabilitato : ContrastoMinimoTestoPiccolo;
}

const QList<SovrapposizionePermessa>& SovrapposizioniPermesse()
{
    // Each entry: the parent, the two siblings, and why the layout lays them
    // over each other. Kept here, in one place, so that a new overlap is a
    // finding until it is looked at.
    static const QList<SovrapposizionePermessa> lista = {
        // The setup page: the injector and level buttons lie over the left
        // part of their right-aligned labels, whose text stays beside them.
        {"FrmConfig", "LblTipoInj", "CmdTipoInj", "the button lies over the left part of the right-aligned label"},
        {"FrmConfig", "LblTipoLev", "CmdTipoLev", "the button lies over the left part of the right-aligned label"},
        // The status bar: the outlines are drawn around a caption and its box.
        {"FrmBar", "ShpBarIpt", "LblBarIpt", "outline around the petrol caption and box"},
        {"FrmBar", "ShpBarIpt", "TxtBarIpt", "outline around the petrol caption and box"},
        {"FrmBar", "ShpBarIGa", "LblBarIGa", "outline around the gas caption and box"},
        {"FrmBar", "ShpBarIGa", "TxtBarIGa", "outline around the gas caption and box"},
        // The indicator panel spans the caption row and the box row.
        {"FrmBar", "PctFlag", "Lbl*", "the indicator panel covers the caption row"},
        // The busy indicator blinks in the middle of the main window while
        // a request to the ECU is pending, over the page or pop-up in front.
        {"AreaClient", "FrmUpdate", "<page>", "the busy indicator blinks over the page while a request is pending"},
        {"AreaClient", "FrmUpdate", "<popup>", "the busy indicator blinks over the pop-up while a request is pending"},
        // The search for the ECU shows its progress over the page in front.
        {"AreaClient", "FrmRicercaPorta", "<page>", "the search's progress lies over the page while the ECU is looked for"},
        {"AreaClient", "FrmRicercaPorta", "<popup>", "the search's progress lies over the pop-up while the ECU is looked for"},
        // A pop-up page lies over the page it is opened from.
        {"AreaClient", "FrmInjSetPopUp", "<page>", "a pop-up page lies over the page underneath"},
        {"AreaClient", "FrmLevelPopUp", "<page>", "a pop-up page lies over the page underneath"},
        {"AreaClient", "FrmSeqInj", "<page>", "a pop-up page lies over the page underneath"},
        {"AreaClient", "FrmCompensa", "<page>", "a pop-up page lies over the page underneath"},
        {"AreaClient", "FrmError", "<page>", "a pop-up page lies over the page underneath"},
        {"AreaClient", "FrmService", "<page>", "a pop-up page lies over the page underneath"},
        // The hidden panels, opened by the key chord for the ECU's maker,
        // lie over their page where the layout leaves them: over the
        // controls named, never over a text of the page.
        {"Contenuto", "FrmPilotaggioInj", "LblInjNum", "the hidden drive panel lies over the header row"},
        {"Contenuto", "FrmPilotaggioInj", "LblTimeB", "the hidden drive panel lies over the header row"},
        {"Contenuto", "FrmPilotaggioInj", "LblTimeG", "the hidden drive panel lies over the header row"},
        {"Contenuto", "FrmPilotaggioInj", "LblEnricht", "the hidden drive panel lies over the header row"},
        // The line chart's point numbers follow their points: points closer
        // than a number's box stack, the higher index on top (as a click
        // takes it).
        {"FrmMod", "LblPntMod(*", "LblPntMod(*", "points closer than their numbers stack, the higher on top"},
    };
    return lista;
}

const QList<ElisionePermessaVoce>& ElisioniPermesse()
{
    static const QList<ElisionePermessaVoce> lista = {
        {"LblMaxPwr", "the indicator panel is one box wide; the whole caption is on the general page"},
        {"LblMinPwr", "the indicator panel is one box wide; the whole caption is on the general page"},
        {"LblContrib", "the indicator panel is one box wide; the whole caption is on the general page"},
    };
    return lista;
}

const QList<RepertoNoto>& RepertiNoti()
{
    static constexpr const char* kExpertAltrePagine =
        "the raw-data window is a developer view opened on the general page, where it covers nothing; it stays open "
         "when the fitter changes page, and a maximised main window leaves no strip free on every page: it lies at "
         "the page's right edge, clear of the tabs, the status bar and the switch, and the fitter may move it";
    // A finding that cannot be mended yet goes here, with what stands in its
    // way, rather than being hidden by loosening the measure; each is said as
    // "known" in the report of every picture that shows it. An entry that
    // matches nothing any more is taken out at once: left here, it would hide
    // a return of its fault.
    static constexpr const char* kMappetta =
        "the small OBD map stays open from page to page; on a screen the main window fills, no page leaves room "
        "for its grid of 16 rows (at 1024x768 it is cut to the page area's height), so over each page it stands "
        "where it covers least of that page (PostoFinestraPropria), clear of the title, the tabs, the status bar "
        "and the switch; the fitter may move it";
    static constexpr const char* kSuggerimento =
        "the threshold hint stays open from page to page and takes the free room of the page in front where there "
        "is one; where that page, with the other windows of its own open, leaves none of its size, it stands where "
        "it covers least of that page (PostoFinestraPropria), clear of the title, the tabs, the status bar and the "
        "switch";
    // The pages and pop-up pages the two windows stand over, each by its own
    // path: the tabs, the status bar, the switch and the function keys are
    // never excused.
    static const QList<QByteArray> pagineSotto = [] {
        static const QSet<QByteArray> cornice = {"Frmtasti",    "FrmSchermate",  "FrmCommutatore", "FrmBar",
                                                 "FrmUpdate",   "OmbraPagina",   "CornicePagina",  "FrmRicercaPorta"};
        QList<QByteArray> l;
        for (const VoceFinestra& v : TabellaFinestre())
            if (!cornice.contains(QByteArray(v.nome)))
                l << QByteArray("AreaClient/") + v.nome + '/';
        return l;
    }();
    static const QList<RepertoNoto> lista = [] {
        QList<RepertoNoto> l;
        for (const QByteArray& p : pagineSotto) {
            l.append({p.constData(), "lies under the window FrmMappetta", kMappetta});
            l.append({p.constData(), "lies under the window FrmCalcoloVacuum", kSuggerimento});
        }
        l += QList<RepertoNoto>{
        {"AreaClient/FrmConfig/", "lies under the window FrmExpert", kExpertAltrePagine},
        {"AreaClient/FrmConfLambda/", "lies under the window FrmExpert", kExpertAltrePagine},
        {"AreaClient/FrmLogger/", "lies under the window FrmExpert", kExpertAltrePagine},
        {"AreaClient/FrmMapAdat/", "lies under the window FrmExpert", kExpertAltrePagine},
        {"AreaClient/FrmMatSim/", "lies under the window FrmExpert", kExpertAltrePagine},
        {"AreaClient/FrmMatrix/", "lies under the window FrmExpert", kExpertAltrePagine},
        {"AreaClient/FrmMisc/", "lies under the window FrmExpert", kExpertAltrePagine},
        {"AreaClient/FrmParam/", "lies under the window FrmExpert", kExpertAltrePagine},
        {"AreaClient/FrmRetta/", "lies under the window FrmExpert", kExpertAltrePagine},
        {"AreaClient/FrmTuning/", "lies under the window FrmExpert", kExpertAltrePagine},
        };
        return l;
    }();
    return lista;
}

namespace {

const RepertoNoto* Noto(const Reperto& r)
{
    for (const RepertoNoto& n : RepertiNoti()) {
        // The end of the path, with or without its item, cell or header.
        const QString c = QLatin1Char('/') + QLatin1String(n.controllo);
        const QString percorso = QLatin1Char('/') + r.controllo;
        const QString senzaVoce = percorso.section(QLatin1Char('['), 0, 0).section(QLatin1Char('('), 0, 0).section(QLatin1Char('<'), 0, 0);
        // A path ending in "/" stands for every control inside that one.
        const bool dentro = c.endsWith(QLatin1Char('/')) && percorso.contains(c);
        if ((dentro || percorso.endsWith(c) || senzaVoce.endsWith(c)) && r.motivo.contains(QLatin1String(n.tipo)))
            return &n;
    }
    return nullptr;
}

bool ElisionePermessa(const QString& nome)
{
    for (const ElisionePermessaVoce& e : ElisioniPermesse())
        if (nome == QLatin1String(e.controllo))
            return true;
    return false;
}

bool Corrisponde(const char* modello, const QString& nome)
{
    const QString m = QLatin1String(modello);
    if (m == QLatin1String("*"))
        return false; // a partner is named: a lone "*" would hide every text under the panel
    if (m == QLatin1String("<page>") || m == QLatin1String("<popup>")) {
        // A window of the main window's table, a page or a pop-up page: what
        // a pop-up page or the busy indicator lies over, whichever is in
        // front. Whole windows side by side in the client area, not the
        // controls of a page.
        // The windows standing around every page (the tab strip, the key
        // column, the switch, the status bar, the busy indicator, the
        // search's progress) are not pages: what lies over them is named.
        static const QStringList cornice = {"FrmSchermate", "Frmtasti", "FrmCommutatore", "FrmBar",
                                            "FrmUpdate", "FrmRicercaPorta"};
        const bool popup = m == QLatin1String("<popup>");
        for (const VoceFinestra& v : TabellaFinestre())
            if (v.popup == popup && nome == QLatin1String(v.nome) && !cornice.contains(nome))
                return true;
        return false;
    }
    if (m.endsWith(QLatin1Char('*')))
        return nome.startsWith(m.left(m.size() - 1));
    return nome == m;
}

bool Permessa(const QString& genitore, const QString& a, const QString& b)
{
    for (const SovrapposizionePermessa& p : SovrapposizioniPermesse()) {
        if (!Corrisponde(p.genitore, genitore))
            continue;
        if ((Corrisponde(p.a, a) && Corrisponde(p.b, b)) || (Corrisponde(p.a, b) && Corrisponde(p.b, a)))
            return true;
    }
    return false;
}

QString Nome(const QWidget* w)
{
    return w->objectName().isEmpty() ? QString::fromLatin1(w->metaObject()->className()) : w->objectName();
}

// The Qt controls made of inner widgets of their own: looked at as one.
bool Composto(const QWidget* w)
{
    return w->inherits("QAbstractScrollArea") || w->inherits("QComboBox") || w->inherits("QAbstractSpinBox")
           || w->inherits("QAbstractButton") || w->inherits("QLineEdit") || w->inherits("QAbstractSlider")
           || w->inherits("QTabBar") || w->inherits("QProgressBar") || w->inherits("QCalendarWidget");
}

class Verifica {
public:
    Verifica(const Tolleranza& t) : tol(t) {}
    QList<Reperto> reperti;
    int controllati = 0;

    void Visita(QWidget* w, const QString& percorso)
    {
        ControllaTesto(w, percorso);
        ControllaTestiDisegnati(w, percorso);
        if (auto* area = qobject_cast<QScrollArea*>(w)) {
            // The contents of a scroll area may be larger than its view.
            if (QWidget* dentro = area->widget(); dentro && dentro->isVisible())
                Visita(dentro, percorso + QLatin1Char('/') + Nome(dentro));
            return;
        }
        if (Composto(w))
            return;
        const QList<QWidget*> figli = Figli(w);
        const QRect dentro = w->rect();
        QList<QList<Zona>> leggibili, coperture;
        for (QWidget* f : figli) {
            leggibili << Leggibili(f, f->pos());
            coperture << Copertura(f, f->pos());
        }
        // What the parent draws itself (a frame's title, painted texts)
        // lies under every child.
        for (const Zona& z : ZoneProprie(w))
            for (int i = 0; i < figli.size(); ++i)
                for (const Zona& c : coperture[i])
                    if (Sovrapposti(z.r, c.r)) {
                        Trovato(percorso + z.nome, QStringLiteral("lies under %1").arg(Nome(figli[i]) + c.nome));
                        break;
                    }
        for (int i = 0; i < figli.size(); ++i) {
            QWidget* a = figli[i];
            const QRect ra = a->geometry();
            const QString nomeA = percorso + QLatin1Char('/') + Nome(a);
            if (!ra.intersects(dentro)) {
                // Nothing of it can be seen: reported, not looked into.
                Trovato(nomeA, QStringLiteral("lies wholly outside its parent (%1,%2 %3x%4 in %5x%6)")
                                   .arg(ra.x()).arg(ra.y()).arg(ra.width()).arg(ra.height())
                                   .arg(dentro.width()).arg(dentro.height()));
                continue;
            }
            const QRect fuori = ra.united(dentro);
            if (fuori.width() > dentro.width() + tol.larghezza || fuori.height() > dentro.height() + tol.larghezza)
                Trovato(nomeA, QStringLiteral("lies outside its parent (%1,%2 %3x%4 in %5x%6)")
                                   .arg(ra.x()).arg(ra.y()).arg(ra.width()).arg(ra.height())
                                   .arg(dentro.width()).arg(dentro.height()));
            const QRect oa = Occupato(a);
            const QList<Zona>& leggibiliA = leggibili[i];
            for (int j = i + 1; j < figli.size(); ++j) {
                QWidget* b = figli[j];
                if (Permessa(w->objectName(), a->objectName(), b->objectName()))
                    continue;
                // Two controls where each shows something: over each other.
                const QRect x = oa.intersected(Occupato(b));
                if (!oa.isEmpty() && x.width() > tol.larghezza && x.height() > tol.larghezza) {
                    Trovato(nomeA, QStringLiteral("overlaps %1 by %2x%3 px").arg(Nome(b)).arg(x.width()).arg(x.height()));
                    continue;
                }
                // What a shows (its own or its children's) under what b,
                // lying above it, draws: a panel's background, a control.
                bool coperto = false;
                for (const Zona& za : leggibiliA) {
                    for (const Zona& zb : coperture[j])
                        if (Sovrapposti(za.r, zb.r)) {
                            const QRect y = za.r.intersected(zb.r);
                            Trovato(nomeA + za.nome, QStringLiteral("lies under %1 by %2x%3 px")
                                                         .arg(Nome(b) + zb.nome).arg(y.width()).arg(y.height()));
                            coperto = true;
                            break;
                        }
                    if (coperto)
                        break;
                }
                if (!coperto)
                    ControllaAccostati(a, b, nomeA);
            }
        }
        for (QWidget* f : figli)
            if (f->geometry().intersects(dentro))
                Visita(f, percorso + QLatin1Char('/') + Nome(f));
    }

private:
    Tolleranza tol;

    // A part of what a control shows: where (pixels) and which part, as a
    // path below the control ("" the control itself, "/LblX", "<title>").
    struct Zona {
        QRect r;
        QString nome;
    };

    bool Sovrapposti(const QRect& a, const QRect& b) const
    {
        const QRect x = a.intersected(b);
        return x.width() > tol.larghezza && x.height() > tol.larghezza;
    }

    // The children that show something: visible, with room of their own.
    static QList<QWidget*> Figli(QWidget* w)
    {
        QList<QWidget*> figli;
        for (QObject* o : w->children()) {
            auto* f = qobject_cast<QWidget*>(o);
            // A control with no room (inside a column laid out at width 0)
            // shows nothing to read.
            if (f && !f->isWindow() && f->isVisible() && f->width() > 0 && f->height() > 0)
                figli << f;
        }
        return figli; // in the order they are stacked, the lowest first
    }

    // Where a group box draws its title, in its own coordinates.
    static QRect RettangoloTitolo(const QGroupBox* g)
    {
        if (g->title().isEmpty())
            return {};
        QStyleOptionGroupBox o;
        o.initFrom(g);
        o.text = g->title();
        o.lineWidth = 1;
        o.midLineWidth = 0;
        o.textAlignment = g->alignment();
        o.subControls = QStyle::SC_GroupBoxFrame | QStyle::SC_GroupBoxLabel;
        if (g->isCheckable())
            o.subControls |= QStyle::SC_GroupBoxCheckBox;
        if (g->isFlat())
            o.features |= QStyleOptionFrame::Flat;
        QRect r = g->style()->subControlRect(QStyle::CC_GroupBox, &o, QStyle::SC_GroupBoxLabel, g);
        if (g->isCheckable())
            r |= g->style()->subControlRect(QStyle::CC_GroupBox, &o, QStyle::SC_GroupBoxCheckBox, g);
        return r;
    }

    // What a widget draws itself rather than through children, in its own
    // coordinates: a group box's title, the texts it paints.
    static QList<Zona> ZoneProprie(QWidget* w)
    {
        QList<Zona> z;
        if (auto* g = qobject_cast<QGroupBox*>(w); g && !g->title().trimmed().isEmpty())
            z << Zona{RettangoloTitolo(g), QStringLiteral("<title>")};
        if (const auto* d = qobject_cast<TestiDisegnati*>(w))
            for (const TestoDisegnato& t : d->Testi())
                if (!t.testo.trimmed().isEmpty())
                    z << Zona{RettangoloDisegnato(t), QLatin1Char('/') + t.nome};
        return z;
    }

    // Where a painted text's ink box lies, as it is drawn in its room.
    static QRect RettangoloDisegnato(const TestoDisegnato& t)
    {
        return QStyle::alignedRect(Qt::LeftToRight, t.allineamento, MisuraTesto(t.carattere, t.testo, false, 0),
                                   t.rettangolo);
    }

    // A widget that paints its whole rectangle: what lies under it is hidden.
    static bool Riempie(const QWidget* w)
    {
        return w->autoFillBackground() || w->testAttribute(Qt::WA_OpaquePaintEvent);
    }

    // What a widget (at `origine` in the coordinates asked for) and its
    // children show to be read; with `copre`, what it covers: its whole
    // rectangle when it paints it, else what it and its children show and
    // cover. Each part clipped to the widget.
    QList<Zona> Parti(QWidget* w, const QPoint& origine, bool copre) const
    {
        const QRect qui(origine, w->size());
        if (copre && Riempie(w))
            return {Zona{qui, QString()}};
        QList<Zona> z;
        if (const QRect o = Occupato(w); !o.isEmpty())
            z << Zona{o.translated(origine - w->pos()).intersected(qui), QString()};
        for (const Zona& p : ZoneProprie(w))
            z << Zona{p.r.translated(origine).intersected(qui), p.nome};
        if (!Composto(w) && !qobject_cast<QAbstractScrollArea*>(w))
            for (QWidget* f : Figli(w))
                for (const Zona& p : Parti(f, origine + f->pos(), copre))
                    z << Zona{p.r.intersected(qui), QLatin1Char('/') + Nome(f) + p.nome};
        z.erase(std::remove_if(z.begin(), z.end(), [](const Zona& p) { return p.r.isEmpty(); }), z.end());
        return z;
    }
    QList<Zona> Leggibili(QWidget* w, const QPoint& origine) const { return Parti(w, origine, false); }
    QList<Zona> Copertura(QWidget* w, const QPoint& origine) const { return Parti(w, origine, true); }

    // Two plain one-line labels side by side with less than a blank between
    // their texts read as one text ("-3 0 3" as "-3 03").
    void ControllaAccostati(QWidget* a, QWidget* b, const QString& nomeA)
    {
        auto* la = qobject_cast<QLabel*>(a);
        auto* lb = qobject_cast<QLabel*>(b);
        auto semplice = [](const QLabel* l) {
            return l && !l->wordWrap() && !l->text().contains(QLatin1Char('\n')) && l->frameShape() == QFrame::NoFrame
                   && l->pixmap().isNull() && !l->text().trimmed().isEmpty();
        };
        if (!semplice(la) || !semplice(lb))
            return;
        QRect ra = Occupato(a), rb = Occupato(b);
        if (ra.isEmpty() || rb.isEmpty())
            return;
        const int alto = std::min(ra.height(), rb.height());
        const QRect riga = ra.intersected(QRect(ra.left(), rb.top(), ra.width(), rb.height()));
        if (riga.height() * 2 < alto)
            return; // not on one line
        if (ra.left() > rb.left())
            std::swap(ra, rb);
        // The advances hold the side bearings: the gap between the boxes
        // is what a reader sees between the last and the first glyph.
        const int vuoto = rb.left() - ra.right() - 1;
        const int blank = std::min(QFontMetrics(la->font()).horizontalAdvance(QLatin1Char(' ')),
                                   QFontMetrics(lb->font()).horizontalAdvance(QLatin1Char(' ')));
        if (vuoto >= 0 && vuoto < blank)
            Trovato(nomeA, QStringLiteral("\"%1\" runs into \"%2\" (%3) with %4 px between, less than a blank (%5 px)")
                               .arg(la->text(), lb->text(), Nome(b)).arg(vuoto).arg(blank));
    }

    // Where a control shows something a fitter reads or uses, in its
    // parent's coordinates: a label's text where it is drawn, a check box's
    // or option button's mark and text; other controls whole. Frames,
    // pictures and other decorations: nothing (they lie behind by design).
    static QRect Occupato(QWidget* w)
    {
        const QRect g = w->geometry();
        if (auto* l = qobject_cast<QLabel*>(w))
            return TestoEtichetta(l).translated(g.topLeft());
        if ((qobject_cast<QCheckBox*>(w) && !w->inherits("CasellaGrafica")) || qobject_cast<QRadioButton*>(w)) {
            auto* b = static_cast<QAbstractButton*>(w);
            QStyleOptionButton o;
            o.initFrom(b);
            o.text = b->text();
            const bool casella = qobject_cast<QCheckBox*>(w) != nullptr;
            const QRect c = b->style()->subElementRect(casella ? QStyle::SE_CheckBoxContents : QStyle::SE_RadioButtonContents, &o, b);
            const int fine = std::min(b->width(), c.left() + QFontMetrics(b->font()).horizontalAdvance(SenzaMnemonico(b->text())) + 2);
            return QRect(g.left(), g.top(), b->text().isEmpty() ? c.left() : fine, g.height());
        }
        if (qobject_cast<QAbstractButton*>(w) || qobject_cast<QComboBox*>(w) || qobject_cast<QLineEdit*>(w)
            || qobject_cast<QAbstractSpinBox*>(w) || qobject_cast<QAbstractItemView*>(w)
            || qobject_cast<QAbstractSlider*>(w) || qobject_cast<QTextEdit*>(w) || qobject_cast<QPlainTextEdit*>(w)
            || qobject_cast<CasellaBarra*>(w))
            return g;
        if (auto* d = qobject_cast<DidascaliaBarra*>(w))
            return d->Testo().trimmed().isEmpty() ? QRect() : g;
        return {};
    }

    void Trovato(const QString& controllo, const QString& motivo) { reperti << Reperto{controllo, motivo}; }

public:
    // The window looked at; its picture is taken at the first text whose
    // contrast is measured.
    QWidget* radice = nullptr;

    // What a window shows to be read, in screen pixels: each part with its
    // path below the window.
    QList<QPair<QRect, QString>> TestiSulloSchermo(QWidget* finestra) const
    {
        QList<QPair<QRect, QString>> testi;
        for (const Zona& z : Leggibili(finestra, finestra->mapToGlobal(QPoint(0, 0))))
            testi.append({z.r, Nome(finestra) + z.nome});
        return testi;
    }

private:
    QImage figura;
    bool figuraPresa = false;

    static QString Mostrato(const QString& testo)
    {
        const QString breve = testo.size() > 40 ? testo.left(37) + QStringLiteral("...") : testo;
        return QString(breve).replace(QLatin1Char('\n'), QStringLiteral("\\n")).replace(QLatin1Char('\r'), QString());
    }

    // A window switched off only so that it takes no click or key: it draws
    // its texts as live values, not greyed, and they are read as such.
    static bool SoloVisione(const QWidget* w)
    {
        static const char* const finestre[] = {"FrmBar"}; // the status bar
        for (const QWidget* a = w; a; a = a->parentWidget())
            for (const char* f : finestre)
                if (a->objectName() == QLatin1String(f) && a->testAttribute(Qt::WA_Disabled))
                    return true;
        return false;
    }

    // A control greyed together with its page while a pop-up page lies over
    // the page: a window of the page (the page, the tab strip) is switched
    // off around it while the pop-up is shown, and the pop-up does not hold
    // the control.
    static bool GrigioConPagina(const QWidget* w)
    {
        if (w->isEnabled())
            return false;
        bool popup = false;
        for (const VoceFinestra& v : TabellaFinestre()) {
            const QWidget* p = Finestre.*(v.handle);
            if (v.popup && p && p->isVisible()) {
                if (p == w || p->isAncestorOf(w))
                    return false;
                popup = true;
            }
        }
        if (!popup)
            return false;
        for (const QWidget* a = w->parentWidget(); a; a = a->parentWidget())
            if (a->testAttribute(Qt::WA_ForceDisabled))
                for (const VoceFinestra& v : TabellaFinestre())
                    if (!v.popup && Finestre.*(v.handle) == a)
                        return true;
        return false;
    }

    // What of `r` (pixels of the window looked at) shows `w`: inside it and
    // every parent up to the window, and not under a sibling of it or of a parent
    // stacked above that paints its whole rectangle (a panel, the busy
    // indicator, the search's progress, a window of the client area).
    QRegion Scoperta(const QWidget* w, const QRect& r) const
    {
        const QPoint qui = w == radice ? QPoint() : w->mapTo(radice, QPoint(0, 0));
        QRegion resto = QRegion(r) & QRegion(QRect(qui, w->size()));
        for (const QWidget* c = w; c && c != radice; c = c->parentWidget()) {
            const QWidget* p = c->parentWidget();
            if (!p)
                break;
            const QPoint o = p == radice ? QPoint() : p->mapTo(radice, QPoint(0, 0));
            resto &= QRegion(QRect(o, p->size()));
            const QObjectList& fratelli = p->children();
            for (qsizetype j = fratelli.indexOf(const_cast<QWidget*>(c)) + 1; j > 0 && j < fratelli.size(); ++j) {
                auto* f = qobject_cast<QWidget*>(fratelli[j]);
                if (f && !f->isWindow() && f->isVisible() && (Riempie(f) || FinestraDellaTabella(f)))
                    resto -= QRegion(f->geometry().translated(o));
            }
        }
        return resto;
    }

    static bool FinestraDellaTabella(const QWidget* w)
    {
        for (const VoceFinestra& v : TabellaFinestre())
            if (Finestre.*(v.handle) == w)
                return true;
        return false;
    }

    // The contrast of a text drawn in `stanza` (pixels of `w`) as the
    // control places it with `allineamento` (none: anywhere in `stanza`, a
    // room that holds only the text on its background): its ink against its background in the window's
    // picture, where the text is not covered by a sibling above it (an
    // overlap is reported, or permitted, by itself).
    void Contrasto(QWidget* w, const QString& controllo, const QString& testo, const QFont& font, const QRect& stanza,
                   Qt::Alignment allineamento, bool aCapo = false)
    {
        if (!radice || testo.trimmed().isEmpty() || stanza.isEmpty() || !w->isVisible())
            return;
        QRect r = stanza;
        if (allineamento != Qt::Alignment()) {
            if (!(allineamento & Qt::AlignHorizontal_Mask))
                allineamento |= Qt::AlignLeft;
            if (!(allineamento & Qt::AlignVertical_Mask))
                allineamento |= Qt::AlignVCenter;
            const QSize serve = MisuraTesto(font, testo, aCapo, stanza.width());
            r = QStyle::alignedRect(w->layoutDirection(), allineamento, serve, stanza).intersected(stanza);
        }
        const QPoint origine = w == radice ? QPoint() : w->mapTo(radice, QPoint(0, 0));
        const QRegion visibile = Scoperta(w, r.translated(origine));
        qint64 area = 0;
        for (const QRect& v : visibile)
            area += qint64(v.width()) * v.height();
        // A text partly covered (by the busy indicator, a panel, the
        // search's progress) is not measured: its glyphs may lie in the part
        // covered. The cover is reported, or permitted, by itself.
        if (area == 0 || area < qint64(r.width()) * r.height())
            return;
        if (!figuraPresa) {
            const QPixmap p = radice->grab();
            figura = p.toImage().convertToFormat(QImage::Format_RGB32);
            figura.setDevicePixelRatio(1);
            scala = p.devicePixelRatio();
            figuraPresa = true;
        }
        QRegion qui = visibile;
        if (scala != 1)
            qui = QTransform::fromScale(scala, scala).map(qui);
        const InchiostroSfondo m = MisuraInchiostro(figura, qui);
        if (m.pixel == 0)
            return;
        const bool spento = !w->isEnabled() && !SoloVisione(w);
        const double minimo = ContrastoMinimo(font, spento, GrigioConPagina(w));
        const double c = RapportoContrasto(m.inchiostro, m.sfondo);
        if (c + 0.005 < minimo)
            Trovato(controllo, QStringLiteral("\"%1\" contrast %2:1 (ink %3 on %4 at %5,%6 %7x%8 of the window), below %9:1%10")
                                   .arg(Mostrato(testo))
                                   .arg(c, 0, 'f', 2)
                                   .arg(m.inchiostro.name(), m.sfondo.name())
                                   .arg(qui.boundingRect().x()).arg(qui.boundingRect().y())
                                   .arg(qui.boundingRect().width()).arg(qui.boundingRect().height())
                                   .arg(minimo, 0, 'f', 1)
                                   .arg(spento ? QStringLiteral(" (switched off)") : QString()));
    }
    qreal scala = 1;

    // One text of a control: fits its room, at a readable font.
    void Misura(const QString& controllo, const QString& testo, const QFont& font, const QSize& spazio, bool aCapo,
                Qt::Alignment verticale = Qt::AlignVCenter)
    {
        if (testo.trimmed().isEmpty())
            return;
        ++controllati;
        const QString breve = testo.size() > 40 ? testo.left(37) + QStringLiteral("...") : testo;
        const QString mostrato = QString(breve).replace(QLatin1Char('\n'), QStringLiteral("\\n")).replace(QLatin1Char('\r'), QString());
        const QString nome = controllo.section(QLatin1Char('/'), -1).section(QLatin1Char('['), 0, 0).section(QLatin1Char('('), 0, 0);
        if (testo.endsWith(QChar(0x2026)) && !ElisionePermessa(nome))
            Trovato(controllo, QStringLiteral("\"%1\" is cut short").arg(mostrato));
        const double punti = QFontInfo(font).pointSizeF();
        // 7 points come out as 9 whole pixels, 6.75 points.
        if (punti < PuntiMinimiTesto - 0.3)
            Trovato(controllo, QStringLiteral("\"%1\" drawn at %2 pt, below %3 pt").arg(mostrato).arg(punti).arg(PuntiMinimiTesto));
        QSize serve = MisuraTesto(font, testo, aCapo, spazio.width());
        if (!aCapo && !testo.contains(QLatin1Char('\n'))) {
            // One line: what is cut is the ink, placed in its room as the
            // control places its line.
            const QFontMetrics fm(font);
            const QRect inchiostro = fm.tightBoundingRect(testo);
            int linea = (spazio.height() - fm.height()) / 2;
            if (verticale & Qt::AlignTop)
                linea = 0;
            else if (verticale & Qt::AlignBottom)
                linea = spazio.height() - fm.height();
            const int base = linea + fm.ascent();
            const int sopra = base + inchiostro.top(), sotto = base + inchiostro.bottom() + 1;
            const int fuori = std::max(0, -sopra) + std::max(0, sotto - spazio.height());
            serve.setHeight(spazio.height() + (fuori > 1 ? fuori + tol.altezza : 0));
        }
        if (!Entra(serve, spazio, tol))
            Trovato(controllo, QStringLiteral("\"%1\" needs %2x%3 px, has %4x%5%6")
                                   .arg(mostrato).arg(serve.width()).arg(serve.height())
                                   .arg(spazio.width()).arg(spazio.height())
                                   .arg(aCapo ? QStringLiteral(" (wrapped)") : QString()));
    }

    void ControllaTesto(QWidget* w, const QString& percorso)
    {
        if (auto* l = qobject_cast<QLabel*>(w)) {
            if (!l->pixmap().isNull() || l->text().isEmpty())
                return;
            const QRect r = StanzaEtichetta(l);
            const bool ricco = l->textFormat() == Qt::RichText
                               || (l->textFormat() == Qt::AutoText && Qt::mightBeRichText(l->text()));
            if (ricco) {
                QTextDocument d;
                d.setDocumentMargin(0);
                d.setDefaultFont(l->font());
                d.setHtml(l->text());
                if (l->wordWrap())
                    d.setTextWidth(r.width());
                ++controllati;
                const QSize serve = d.size().toSize();
                if (!Entra(serve, r.size(), tol))
                    Trovato(percorso, QStringLiteral("rich text needs %1x%2 px, has %3x%4")
                                          .arg(serve.width()).arg(serve.height()).arg(r.width()).arg(r.height()));
                Contrasto(l, percorso, d.toPlainText(), l->font(),
                          QStyle::alignedRect(l->layoutDirection(), l->alignment(), serve, r), l->alignment());
                return;
            }
            Misura(percorso, l->text(), l->font(), r.size(), l->wordWrap(), l->alignment() & Qt::AlignVertical_Mask);
            Contrasto(l, percorso, l->text(), l->font(), r, l->alignment(), l->wordWrap());
            return;
        }
        if (auto* b = qobject_cast<QAbstractButton*>(w)) {
            if (b->text().isEmpty())
                return;
            QStyleOptionButton o;
            o.initFrom(b);
            o.text = b->text();
            o.icon = b->icon();
            o.iconSize = b->iconSize();
            QRect r;
            if (qobject_cast<QCheckBox*>(b) && !b->inherits("CasellaGrafica"))
                r = b->style()->subElementRect(QStyle::SE_CheckBoxContents, &o, b);
            else if (qobject_cast<QRadioButton*>(b))
                r = b->style()->subElementRect(QStyle::SE_RadioButtonContents, &o, b);
            else if (auto* g = qobject_cast<CasellaGrafica*>(b))
                r = g->RettangoloTesto();
            else if (qobject_cast<QPushButton*>(b))
                r = b->style()->subElementRect(QStyle::SE_PushButtonContents, &o, b);
            else
                r = b->rect().adjusted(3, 3, -3, -3);
            if (!b->icon().isNull() && (!qobject_cast<QCheckBox*>(b) || b->inherits("CasellaGrafica"))
                && !qobject_cast<QRadioButton*>(b))
                r.setWidth(r.width() - b->iconSize().width() - 4);
            Misura(percorso, SenzaMnemonico(b->text()), b->font(), r.size(), false);
            const bool accanto = (qobject_cast<QCheckBox*>(b) && !b->inherits("CasellaGrafica")) || qobject_cast<QRadioButton*>(b);
            Contrasto(b, percorso, SenzaMnemonico(b->text()), b->font(), r, accanto ? Qt::AlignLeft : Qt::AlignCenter);
            return;
        }
        if (auto* g = qobject_cast<QGroupBox*>(w)) {
            // The title: the style makes its room as wide as the title
            // needs (at the font it draws it with, bold for some styles)
            // from the frame's left; what passes the frame's right edge is
            // cut. Measured at that font against the room up to the edge.
            const QRect r = RettangoloTitolo(g);
            if (r.isEmpty())
                return;
            const QString titolo = SenzaMnemonico(g->title());
            QFont f = g->font();
            QFont grassetto = f;
            grassetto.setBold(true);
            if (QFontMetrics(grassetto).boundingRect(titolo).width() + 2 == r.width())
                f = grassetto;
            const int margine = r.width() - QFontMetrics(f).horizontalAdvance(titolo); // the style's padding
            Misura(percorso + QStringLiteral("<title>"), titolo, f,
                   QSize(g->width() - std::max(0, r.left()) - margine, r.height()), false);
            Contrasto(g, percorso + QStringLiteral("<title>"), titolo, f, r, Qt::AlignCenter);
            return;
        }
        if (auto* s = qobject_cast<QAbstractSpinBox*>(w)) {
            // Its contents are those of its line edit.
            if (auto* e = s->findChild<QLineEdit*>())
                ControllaCampo(e, percorso);
            return;
        }
        if (auto* e = qobject_cast<QLineEdit*>(w)) {
            ControllaCampo(e, percorso);
            return;
        }
        if (auto* t = qobject_cast<QTabBar*>(w)) {
            for (int i = 0; i < t->count(); ++i) {
                if (!t->isTabVisible(i))
                    continue;
                QStyleOptionTab o;
                o.initFrom(t);
                o.rect = t->tabRect(i);
                o.text = t->tabText(i);
                o.icon = t->tabIcon(i);
                o.iconSize = t->iconSize();
                o.shape = t->shape();
                const QRect r = t->style()->subElementRect(QStyle::SE_TabBarTabText, &o, t);
                Misura(percorso + QStringLiteral("[%1]").arg(i), SenzaMnemonico(t->tabText(i)), t->font(), r.size(),
                       false);
                Contrasto(t, percorso + QStringLiteral("[%1]").arg(i), SenzaMnemonico(t->tabText(i)), t->font(), r,
                          Qt::AlignCenter);
            }
            return;
        }
        if (auto* c = qobject_cast<QComboBox*>(w)) {
            QStyleOptionComboBox o;
            o.initFrom(c);
            o.editable = c->isEditable();
            o.frame = c->hasFrame();
            const QRect campo = c->style()->subControlRect(QStyle::CC_ComboBox, &o, QStyle::SC_ComboBoxEditField, c);
            // The label is drawn one pixel inside the field on each side.
            const QSize spazio(campo.width() - 2, campo.height());
            for (int i = 0; i < c->count(); ++i)
                Misura(percorso + QStringLiteral("[%1]").arg(i), c->itemText(i), c->font(), spazio, false);
            // Only the item chosen is drawn.
            Contrasto(c, percorso + QStringLiteral("[%1]").arg(c->currentIndex()), c->currentText(), c->font(),
                      campo.adjusted(1, 0, -1, 0), Qt::Alignment());
            return;
        }
        if (auto* t = qobject_cast<QTableWidget*>(w)) {
            ControllaGriglia(t, percorso);
            return;
        }
        if (auto* lw = qobject_cast<QListWidget*>(w)) {
            const int margine = 2 * (lw->style()->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, lw) + 1);
            const bool scorre = lw->horizontalScrollBar() && lw->horizontalScrollBar()->isVisible();
            int alto = 0;
            for (int i = 0; i < lw->count(); ++i) {
                const QListWidgetItem* it = lw->item(i);
                if (it->isHidden())
                    continue;
                const QRect r = lw->visualItemRect(it);
                alto += r.height();
                if (!scorre)
                    Misura(percorso + QStringLiteral("[%1]").arg(i), it->text(), it->font(),
                           QSize(lw->viewport()->width() - margine, r.height()), false);
                if (r.intersects(lw->viewport()->rect()))
                    Contrasto(lw->viewport(), percorso + QStringLiteral("[%1]").arg(i), it->text(), it->font(),
                              r.adjusted(margine / 2, 0, -margine / 2, 0), Qt::Alignment());
            }
            if (lw->verticalScrollBarPolicy() == Qt::ScrollBarAlwaysOff
                && alto > lw->viewport()->height() + tol.altezza)
                Trovato(percorso, QStringLiteral("rows need %1 px, the list shows %2 px with no scroll bar")
                                      .arg(alto).arg(lw->viewport()->height()));
            return;
        }
        if (auto* d = qobject_cast<DidascaliaBarra*>(w)) {
            // The bar's captions: each piece in its own room, wrapped where
            // the piece may wrap.
            for (const PezzoDidascalia& p : d->Pezzi()) {
                Misura(percorso, p.testo, d->font(), p.rettangolo.size(), p.aCapo, Qt::AlignTop);
                Contrasto(d, percorso, p.testo, d->font(), p.rettangolo, Qt::Alignment(), p.aCapo);
            }
            return;
        }
        if (auto* c = qobject_cast<CasellaBarra*>(w)) {
            Misura(percorso, c->Testo(), c->font(), c->size() - QSize(2, 0), false, Qt::AlignVCenter);
            Contrasto(c, percorso, c->Testo(), c->font(), c->rect().adjusted(1, 1, -1, -1), Qt::Alignment());
            return;
        }
    }

    // The text of a line edit (or of a spin box's) within its contents,
    // inside the margins the edit keeps; an empty edit's placeholder too.
    void ControllaCampo(QLineEdit* e, const QString& percorso)
    {
        QStyleOptionFrame o;
        o.initFrom(e);
        o.lineWidth = e->hasFrame() ? e->style()->pixelMetric(QStyle::PM_DefaultFrameWidth, &o, e) : 0;
        QRect r = e->style()->subElementRect(QStyle::SE_LineEditContents, &o, e);
        const QMargins m = e->textMargins();
        r = r.marginsRemoved(m).adjusted(2, 1, -2, -1); // the edit's own margins around its text
        const QString testo = e->text().isEmpty() ? e->placeholderText() : e->displayText();
        Misura(percorso, testo, e->font(), r.size(), false);
        Contrasto(e, percorso, testo, e->font(), r, Qt::Alignment());
    }

    // Texts a widget paints itself (the line chart's numbered points and
    // ticks): each fits the room it is drawn in, at its font, and where it
    // is drawn in that room lies inside the widget.
    void ControllaTestiDisegnati(QWidget* w, const QString& percorso)
    {
        const auto* d = qobject_cast<TestiDisegnati*>(w);
        if (!d)
            return;
        const QRect dentro = w->rect().adjusted(-tol.larghezza, -tol.larghezza, tol.larghezza, tol.larghezza);
        const QList<TestoDisegnato> testi = d->Testi();
        // A text painted over another (a point's number over a tick's)
        // leaves neither readable.
        for (int i = 0; i < testi.size(); ++i) {
            if (testi[i].testo.trimmed().isEmpty())
                continue;
            const QRect ri = RettangoloDisegnato(testi[i]);
            for (int j = i + 1; j < testi.size(); ++j)
                if (!testi[j].testo.trimmed().isEmpty() && Sovrapposti(ri, RettangoloDisegnato(testi[j]))
                    && !Permessa(w->objectName(), testi[i].nome, testi[j].nome)) {
                    Trovato(percorso + QLatin1Char('/') + testi[i].nome,
                            QStringLiteral("\"%1\" is drawn over \"%2\" (%3)")
                                .arg(testi[i].testo, testi[j].testo, testi[j].nome));
                    break;
                }
        }
        for (const TestoDisegnato& t : testi) {
            const QString controllo = percorso + QLatin1Char('/') + t.nome;
            Misura(controllo, t.testo, t.carattere, t.rettangolo.size(), false,
                   t.allineamento & Qt::AlignVertical_Mask);
            Contrasto(w, controllo, t.testo, t.carattere, t.rettangolo, t.allineamento);
            const QRect r = QStyle::alignedRect(Qt::LeftToRight, t.allineamento,
                                                MisuraTesto(t.carattere, t.testo, false, 0), t.rettangolo);
            if (!t.testo.trimmed().isEmpty() && !dentro.contains(r))
                Trovato(controllo, QStringLiteral("\"%1\" is drawn outside its widget (%2,%3 %4x%5 in %6x%7)")
                                       .arg(t.testo).arg(r.x()).arg(r.y()).arg(r.width()).arg(r.height())
                                       .arg(w->width()).arg(w->height()));
        }
    }

    void ControllaGriglia(QTableWidget* t, const QString& percorso)
    {
        const int margine = 2 * (t->style()->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, t) + 1);
        int alto = 0, largo = 0;
        for (int r = 0; r < t->rowCount(); ++r)
            alto += t->isRowHidden(r) ? 0 : t->rowHeight(r);
        for (int c = 0; c < t->columnCount(); ++c)
            largo += t->isColumnHidden(c) ? 0 : t->columnWidth(c);
        const QSize vista = t->viewport()->size();
        if (t->verticalScrollBarPolicy() == Qt::ScrollBarAlwaysOff && alto > vista.height() + tol.altezza)
            Trovato(percorso, QStringLiteral("rows need %1 px, the grid shows %2 px with no scroll bar")
                                  .arg(alto).arg(vista.height()));
        if (t->horizontalScrollBarPolicy() == Qt::ScrollBarAlwaysOff && largo > vista.width() + tol.larghezza)
            Trovato(percorso, QStringLiteral("columns need %1 px, the grid shows %2 px with no scroll bar")
                                  .arg(largo).arg(vista.width()));
        // The grids draw their own header row and column: their cells are
        // the headers, and every other cell is read as well.
        for (int r = 0; r < t->rowCount(); ++r) {
            if (t->isRowHidden(r) || t->rowHeight(r) <= 0)
                continue;
            for (int c = 0; c < t->columnCount(); ++c) {
                if (t->isColumnHidden(c) || t->columnWidth(c) <= 0)
                    continue;
                const QTableWidgetItem* it = t->item(r, c);
                if (!it || it->text().isEmpty())
                    continue;
                if (t->rowSpan(r, c) < 1 || t->columnSpan(r, c) < 1)
                    continue;
                const QRect cella = t->visualRect(t->model()->index(r, c));
                if (cella.isEmpty())
                    continue;
                const QFont f = it->data(Qt::FontRole).isValid() ? it->font() : t->font();
                Misura(percorso + QStringLiteral("(%1,%2)").arg(r).arg(c), it->text(), f,
                       QSize(cella.width() - margine, cella.height()), t->wordWrap());
                if (cella.intersects(t->viewport()->rect())) {
                    Contrasto(t->viewport(), percorso + QStringLiteral("(%1,%2)").arg(r).arg(c), it->text(), f,
                              cella.adjusted(margine / 2, 0, -margine / 2, 0), Qt::Alignment(), t->wordWrap());
                }
            }
        }
        for (QHeaderView* h : {t->horizontalHeader(), t->verticalHeader()}) {
            if (!h->isVisible())
                continue;
            for (int s = 0; s < h->count(); ++s) {
                const QString testo = t->model()->headerData(s, h->orientation()).toString();
                const QSize spazio = h->orientation() == Qt::Horizontal ? QSize(h->sectionSize(s) - margine, h->height())
                                                                        : QSize(h->width() - margine, h->sectionSize(s));
                // A header whose alignment asks for word wrap is drawn on as
                // many lines as its height holds.
                const int allineamento = t->model()->headerData(s, h->orientation(), Qt::TextAlignmentRole).toInt();
                // A section with a font of its own is drawn at that font.
                const QVariant carattere = t->model()->headerData(s, h->orientation(), Qt::FontRole);
                const QFont f = carattere.isValid() && carattere.canConvert<QFont>() ? carattere.value<QFont>() : h->font();
                Misura(percorso + QStringLiteral("<header %1>").arg(s), testo, f, spazio,
                       (allineamento & Qt::TextWordWrap) != 0);
                const int inizio = h->sectionViewportPosition(s);
                const QRect sezione = h->orientation() == Qt::Horizontal ? QRect(inizio, 0, h->sectionSize(s), h->height())
                                                                         : QRect(0, inizio, h->width(), h->sectionSize(s));
                if (!h->isSectionHidden(s) && sezione.intersects(h->viewport()->rect()))
                    Contrasto(h->viewport(), percorso + QStringLiteral("<header %1>").arg(s), testo, f,
                              sezione.adjusted(margine / 2, 1, -margine / 2, -1), Qt::Alignment(),
                              (allineamento & Qt::TextWordWrap) != 0);
            }
        }
    }
};

} // namespace

QList<Reperto> ControllaFinestra(QWidget* finestra, int& controllati, const Tolleranza& t)
{
    if (!finestra || !finestra->isVisible())
        return {};
    Verifica v(t);
    v.radice = finestra;
    v.Visita(finestra, Nome(finestra));
    controllati += v.controllati;
    return v.reperti;
}

namespace {

// The rows and columns of a grid that a window covers, as a fitter counts
// them (from 1): "rows 18-20 of 20, column 3 of 24"; empty when it
// covers no cell.
QString CelleCoperte(const QTableView* griglia, const QRect& finestra, const Tolleranza& t)
{
    auto intervallo = [](const QList<int>& n, const char* una, const char* piu, int di) {
        if (n.isEmpty())
            return QString();
        return (n.first() == n.last() ? QStringLiteral("%1 %2").arg(QLatin1String(una)).arg(n.first())
                                      : QStringLiteral("%1 %2-%3").arg(QLatin1String(piu)).arg(n.first()).arg(n.last()))
               + QStringLiteral(" of %1").arg(di);
    };
    const QWidget* area = griglia->viewport();
    const QRect vista(area->mapToGlobal(QPoint(0, 0)), area->size());
    QList<int> righe, colonne;
    for (int r = 0; r < griglia->model()->rowCount(); ++r)
        for (int c = 0; c < griglia->model()->columnCount(); ++c) {
            if (griglia->isRowHidden(r) || griglia->isColumnHidden(c))
                continue;
            const QRect cella = griglia->visualRect(griglia->model()->index(r, c))
                                    .translated(vista.topLeft())
                                    .intersected(vista)
                                    .intersected(finestra);
            if (cella.width() > t.larghezza && cella.height() > t.larghezza) {
                if (!righe.contains(r + 1))
                    righe << r + 1;
                if (!colonne.contains(c + 1))
                    colonne << c + 1;
            }
        }
    std::sort(righe.begin(), righe.end());
    std::sort(colonne.begin(), colonne.end());
    if (righe.isEmpty())
        return {};
    return intervallo(righe, "row", "rows", griglia->model()->rowCount()) + QStringLiteral(", ")
           + intervallo(colonne, "column", "columns", griglia->model()->columnCount());
}

// Whether the text of the control at `percorso` is what `finestra` shows at
// the screen point `punto`: not a text of a page lying under a pop-up page,
// which the fitter does not see with or without a window over it.
bool InVista(QWidget* finestra, const QString& percorso, const QPoint& punto)
{
    QWidget* qui = finestra->childAt(finestra->mapFromGlobal(punto));
    if (!qui)
        return true;
    QStringList catena;
    for (QWidget* w = qui; w; w = w == finestra ? nullptr : w->parentWidget())
        catena.prepend(Nome(w));
    const QString davanti = catena.join(QLatin1Char('/'));
    // The control itself or a part of it (its own child), or a parent of it
    // that takes the point for it.
    return davanti.startsWith(percorso) || percorso.startsWith(davanti);
}

} // namespace

QList<Reperto> ControllaCoperture(QWidget* sotto, const QList<QWidget*>& sopra, const Tolleranza& t)
{
    QList<Reperto> reperti;
    if (!sotto || !sotto->isVisible())
        return reperti;
    const Verifica v(t);
    // The grids shown, by the end of their path: what a window covers of
    // one is said by its rows and columns.
    QList<QPair<QString, const QTableView*>> griglie;
    for (const QTableView* g : sotto->findChildren<QTableView*>())
        if (g->isVisible() && g->model())
            griglie.append({QLatin1Char('/') + Nome(g), g});
    for (const auto& [testo, percorso] : v.TestiSulloSchermo(sotto)) {
        // Each window over the text is a finding of its own: one placed
        // anew elsewhere must not hide another still over it.
        for (const QWidget* w : sopra) {
            if (!w || w == sotto || !w->isVisible())
                continue;
            const QRect x = testo.intersected(w->frameGeometry());
            if (x.width() <= t.larghezza || x.height() <= t.larghezza || !InVista(sotto, percorso, x.center()))
                continue;
            QString motivo = QStringLiteral("lies under the window %1 by %2x%3 px").arg(Nome(w)).arg(x.width()).arg(x.height());
            for (const auto& [fine, griglia] : griglie)
                if (percorso.endsWith(fine))
                    if (const QString celle = CelleCoperte(griglia, w->frameGeometry(), t); !celle.isEmpty())
                        motivo += QStringLiteral(" (%1)").arg(celle);
            reperti << Reperto{percorso, motivo};
        }
    }
    return reperti;
}

QList<Reperto> ControllaFigura(const QString& report)
{
    QList<Reperto> tutti, noti;
    int controllati = 0;
    for (QWidget* w : QApplication::topLevelWidgets())
        if (w->isVisible())
            for (const Reperto& r : ControllaFinestra(w, controllati))
                (Noto(r) ? noti : tutti) << r;
    // The windows of their own the picture shows over another window: what
    // each covers of the texts beneath it.
    QList<QWidget*> sopra;
    for (const QPointer<QWidget>& w : FinestreSopraFigura)
        if (w && w->isVisible())
            sopra << w.data();
    QList<QWidget*> sotto;
    for (QWidget* w : sopra)
        if (QWidget* p = w->parentWidget() ? w->parentWidget()->window() : nullptr; p && !sotto.contains(p))
            sotto << p;
    for (QWidget* w : sotto)
        for (const Reperto& r : ControllaCoperture(w, sopra))
            (Noto(r) ? noti : tutti) << r;
    QFile f(report);
    if (f.open(QIODevice::WriteOnly | QIODevice::Text)) {
        QByteArray testo = QStringLiteral("%1 texts measured, %2 findings, %3 known\n")
                               .arg(controllati).arg(tutti.size()).arg(noti.size()).toUtf8();
        for (const Reperto& r : tutti)
            testo += (r.controllo + QStringLiteral(": ") + r.motivo + QLatin1Char('\n')).toUtf8();
        for (const Reperto& r : noti)
            testo += (QStringLiteral("known: ") + r.controllo + QStringLiteral(": ") + r.motivo + QStringLiteral(" (")
                      + QLatin1String(Noto(r)->motivo) + QStringLiteral(")\n")).toUtf8();
        f.write(testo);
    }
    for (const Reperto& r : noti)
        Scrivi(QStringLiteral("KNOWN %1: %2: %3").arg(report.section(QLatin1Char('/'), -2), r.controllo, r.motivo));
    return tutti;
}

int VerificaFigura(const QString& figura)
{
    QString report = figura;
    if (report.endsWith(QLatin1String(".png")))
        report.chop(4);
    report += QStringLiteral(".fit.txt");
    const QList<Reperto> reperti = ControllaFigura(report);
    const QString nome = figura.section(QLatin1Char('/'), -2);
    // Every picture of the run comes here: one taken after a pause was cut
    // short is not what its name says.
    FiguraDopoPauseTagliate(nome);
    for (const Reperto& r : reperti)
        Scrivi(QStringLiteral("UNFIT %1: %2: %3").arg(nome, r.controllo, r.motivo));
    RepertiLeggibilita += static_cast<int>(reperti.size());
    return static_cast<int>(reperti.size());
}

QString FissaCaratteri()
{
    const QStringList famiglie = QFontDatabase::families();
    if (famiglie.contains(QStringLiteral("DejaVu Sans")))
        QFont::insertSubstitutions(QStringLiteral("Sans Serif"), {QStringLiteral("DejaVu Sans")});
    if (famiglie.contains(QStringLiteral("DejaVu Sans Mono")))
        QFont::insertSubstitutions(QStringLiteral("Monospace"), {QStringLiteral("DejaVu Sans Mono")});
    QFont fisso(QStringLiteral("Monospace"));
    fisso.setStyleHint(QFont::TypeWriter);
    return QStringLiteral("fonts: \"Sans Serif\" -> %1, \"Monospace\" -> %2")
        .arg(QFontInfo(CarattereProgetto(9)).family(), QFontInfo(fisso).family());
}

// --- the check's own test ------------------------------------------------------

namespace {

// A widget that paints one text itself, in its whole rectangle or in a room
// of its own.
class TestoDipinto : public QWidget, public TestiDisegnati {
    Q_OBJECT
    Q_INTERFACES(TestiDisegnati)
public:
    using QWidget::QWidget;
    QString testo;
    QRect stanza;
    // A second text, drawn in a room of its own when it has one.
    QString altro;
    QRect stanzaAltro;
    QList<TestoDisegnato> Testi() const override
    {
        QList<TestoDisegnato> t{
            {objectName() + QStringLiteral("(0)"), testo, stanza.isNull() ? rect() : stanza, font(), Qt::AlignCenter}};
        if (!stanzaAltro.isNull())
            t.append({objectName() + QStringLiteral("(1)"), altro, stanzaAltro, font(), Qt::AlignCenter});
        return t;
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter p(this);
        p.setFont(font());
        p.setPen(palette().color(QPalette::WindowText));
        for (const TestoDisegnato& t : Testi())
            p.drawText(t.rettangolo, static_cast<int>(t.allineamento), t.testo);
    }
};

// A picture label (a pixmap, as the OBD page's connector) with a small bold
// caption painted into its picture, which it says as a painted text.
class FiguraConDidascalia : public QLabel, public TestiDisegnati {
    Q_OBJECT
    Q_INTERFACES(TestiDisegnati)
public:
    using QLabel::QLabel;
    const QString didascalia = QStringLiteral("CAN 6-14");
    QFont carattere = [] {
        QFont f = CarattereProgetto(9, true);
        f.setPixelSize(12);
        return f;
    }();
    void Disegna(const QColor& inchiostro, const QColor& fondo)
    {
        QPixmap p(140, 40);
        p.fill(fondo);
        QPainter g(&p);
        g.setFont(carattere);
        g.setPen(inchiostro);
        g.drawText(p.rect(), Qt::AlignCenter, didascalia);
        g.end();
        setPixmap(p);
        setAlignment(Qt::AlignLeft | Qt::AlignTop);
    }
    QList<TestoDisegnato> Testi() const override
    {
        return {{QStringLiteral("Didascalia"), didascalia, QRect(0, 0, 140, 40), carattere, Qt::AlignCenter}};
    }
};

// Findings of the check over `finestra` whose path names `controllo`.
int RepertiDi(QWidget* finestra, const QString& controllo)
{
    int n = 0, controllati = 0;
    for (const Reperto& r : ControllaFinestra(finestra, controllati))
        for (const QString& parte : r.controllo.split(QLatin1Char('/')).mid(1))
            if (parte.startsWith(controllo)) {
                ++n;
                break;
            }
    return n;
}

} // namespace

int ProvaLeggibilita()
{
    int errori = 0;
    auto verifica = [&](bool ok, const QString& cosa) {
        if (!ok) {
            ++errori;
            Scrivi(QStringLiteral("FAILED fit self-test: ") + cosa);
        }
    };
    QWidget finestra;
    finestra.setObjectName(QStringLiteral("Prova"));
    finestra.resize(900, 700);
    finestra.show();

    // A control of each kind, its width narrowed to the least at which its
    // text fits; then the text one word longer must not fit.
    struct Caso {
        QString nome;
        std::function<QWidget*(QWidget*)> crea;
        std::function<void(QWidget*, const QString&)> testo;
        int alto;
    };
    const QString frase = QStringLiteral("Injector settings");
    const QList<Caso> casi = {
        {QStringLiteral("Etichetta"), [](QWidget* p) { return new QLabel(p); },
         [](QWidget* w, const QString& t) { static_cast<QLabel*>(w)->setText(t); }, 20},
        {QStringLiteral("EtichettaACapo"),
         [](QWidget* p) {
             auto* l = new QLabel(p);
             l->setWordWrap(true);
             return l;
         },
         [](QWidget* w, const QString& t) { static_cast<QLabel*>(w)->setText(t); }, 20},
        {QStringLiteral("Pulsante"), [](QWidget* p) { return new QPushButton(p); },
         [](QWidget* w, const QString& t) { static_cast<QPushButton*>(w)->setText(t); }, 28},
        {QStringLiteral("Casella"), [](QWidget* p) { return new QCheckBox(p); },
         [](QWidget* w, const QString& t) { static_cast<QCheckBox*>(w)->setText(t); }, 22},
        {QStringLiteral("Opzione"), [](QWidget* p) { return new QRadioButton(p); },
         [](QWidget* w, const QString& t) { static_cast<QRadioButton*>(w)->setText(t); }, 22},
        {QStringLiteral("Lista"), [](QWidget* p) { return new QComboBox(p); },
         [](QWidget* w, const QString& t) {
             auto* c = static_cast<QComboBox*>(w);
             c->clear();
             c->addItems({QStringLiteral("abs"), t});
         },
         26},
        {QStringLiteral("Elenco"),
         [](QWidget* p) {
             auto* l = new QListWidget(p);
             l->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
             return l;
         },
         [](QWidget* w, const QString& t) {
             auto* l = static_cast<QListWidget*>(w);
             l->clear();
             l->addItem(t);
         },
         60},
        {QStringLiteral("Griglia"),
         [](QWidget* p) {
             auto* g = NuovaGrigliaFissa(p, QString(), 2, 1);
             g->setItem(0, 0, new QTableWidgetItem());
             return g;
         },
         [](QWidget* w, const QString& t) {
             auto* g = static_cast<QTableWidget*>(w);
             g->item(0, 0)->setText(t);
             g->setColumnWidth(0, g->viewport()->width());
             g->setRowHeight(0, 22);
             g->setRowHeight(1, 22);
         },
         50},
        // A header section drawn at a smaller font of its own than its
        // header's: measured at the font it is drawn with.
        {QStringLiteral("Intestazione"),
         [](QWidget* p) {
             auto* g = new QTableWidget(0, 1, p);
             g->verticalHeader()->hide();
             g->horizontalHeader()->setMinimumSectionSize(1);
             g->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
             auto* h = new QTableWidgetItem();
             h->setFont(CarattereProgetto(PuntiMinimiTesto + 0.5));
             g->setHorizontalHeaderItem(0, h);
             return g;
         },
         [](QWidget* w, const QString& t) {
             auto* g = static_cast<QTableWidget*>(w);
             g->horizontalHeaderItem(0)->setText(t);
             g->setColumnWidth(0, g->viewport()->width());
         },
         50},
        {QStringLiteral("Didascalia"),
         [](QWidget* p) { return new DidascaliaBarra(QString(), 0, false, p); },
         [](QWidget* w, const QString& t) { static_cast<DidascaliaBarra*>(w)->ImpostaTesto(t); }, 22},
        {QStringLiteral("Dipinto"), [](QWidget* p) { return new TestoDipinto(p); },
         [](QWidget* w, const QString& t) { static_cast<TestoDipinto*>(w)->testo = t; }, 20},
        // A frame's title, cut at the frame's right edge.
        {QStringLiteral("Cornice"), [](QWidget* p) { return new QGroupBox(p); },
         [](QWidget* w, const QString& t) { static_cast<QGroupBox*>(w)->setTitle(t); }, 60},
        // The program's tab strip: a caption too wide is drawn cut short.
        {QStringLiteral("Striscia"),
         [](QWidget* p) {
             auto* s = new StrisciaSchede(p);
             s->ImpostaSchede(1);
             s->ImpostaSchedePerRiga(1);
             return s;
         },
         [](QWidget* w, const QString& t) { static_cast<StrisciaSchede*>(w)->ImpostaDidascalia(0, t); }, 24},
        {QStringLiteral("Campo"), [](QWidget* p) { return new QLineEdit(p); },
         [](QWidget* w, const QString& t) { static_cast<QLineEdit*>(w)->setText(t); }, 24},
        {QStringLiteral("Contatore"),
         [](QWidget* p) {
             auto* c = new QSpinBox(p);
             c->setValue(1);
             return c;
         },
         [](QWidget* w, const QString& t) { static_cast<QSpinBox*>(w)->setSuffix(QLatin1Char(' ') + t); }, 24},
    };
    int y = 0;
    for (const Caso& c : casi) {
        QWidget* w = c.crea(&finestra);
        w->setObjectName(c.nome);
        w->setFont(CarattereProgetto(9));
        w->show();
        auto prova = [&](int largo, const QString& t) {
            w->setGeometry(0, y, largo, c.alto);
            c.testo(w, t);
            return RepertiDi(&finestra, c.nome) == 0;
        };
        // The least width at which the text fits.
        int basso = 1, alto = 880;
        if (!prova(alto, frase)) {
            verifica(false, c.nome + QStringLiteral(": the text does not fit even 880 px"));
            continue;
        }
        while (basso < alto) {
            const int m = (basso + alto) / 2;
            if (prova(m, frase))
                alto = m;
            else
                basso = m + 1;
        }
        verifica(prova(alto, frase), c.nome + QStringLiteral(": fits at its least width"));
        verifica(!prova(alto, frase + QStringLiteral(" settings")),
                 c.nome + QStringLiteral(": one word longer is found"));
        verifica(!prova(alto * 6 / 10, frase), c.nome + QStringLiteral(": a narrower control is found"));
        if (auto* g = qobject_cast<QTableWidget*>(w); g && g->horizontalHeader()->isVisible())
            verifica(QFontMetrics(g->horizontalHeader()->font()).horizontalAdvance(frase) > alto,
                     c.nome + QStringLiteral(": measured at the section's font, not the header's"));
        w->hide();
        y += c.alto + 4;
    }

    // A font below the least readable size is a finding even where the
    // text fits.
    auto* piccola = new QLabel(QStringLiteral("Injector"), &finestra);
    piccola->setObjectName(QStringLiteral("Piccola"));
    QFont f = CarattereProgetto(6);
    piccola->setFont(f);
    piccola->setGeometry(0, 0, 200, 30);
    piccola->show();
    verifica(RepertiDi(&finestra, QStringLiteral("Piccola")) == 1, QStringLiteral("a 6 pt text is found"));
    piccola->hide();

    // A label's indent narrows its room as its margin and frame do: a text
    // that fits the label's width does not fit once an indent is taken off
    // it, on one line or wrapped (the indent then also pushes a top-aligned
    // text down, under the label's foot).
    for (const bool aCapo : {false, true}) {
        auto* rientrata = new QLabel(frase, &finestra);
        rientrata->setObjectName(QStringLiteral("Rientrata"));
        rientrata->setFont(CarattereProgetto(9));
        rientrata->setWordWrap(aCapo);
        rientrata->setAlignment(Qt::AlignRight | Qt::AlignTop);
        const QFontMetrics fm(rientrata->font());
        rientrata->setGeometry(0, 0, fm.horizontalAdvance(frase) + 2, fm.height() + 2);
        rientrata->show();
        const QString come = aCapo ? QStringLiteral(" (wrapped)") : QString();
        verifica(RepertiDi(&finestra, QStringLiteral("Rientrata")) == 0,
                 QStringLiteral("a label that holds its text passes") + come);
        rientrata->setIndent(fm.horizontalAdvance(QStringLiteral("  ")));
        verifica(RepertiDi(&finestra, QStringLiteral("Rientrata")) >= 1,
                 QStringLiteral("a text its label holds only without its indent is found") + come);
        rientrata->setIndent(0);
        rientrata->setMargin(fm.horizontalAdvance(QLatin1Char(' ')));
        verifica(RepertiDi(&finestra, QStringLiteral("Rientrata")) >= 1,
                 QStringLiteral("a text its label holds only without its margin is found") + come);
        rientrata->setMargin(0);
        rientrata->setFrameShape(QFrame::Box);
        rientrata->setLineWidth(3);
        verifica(RepertiDi(&finestra, QStringLiteral("Rientrata")) >= 1,
                 QStringLiteral("a text its label holds only without its frame is found") + come);
        delete rientrata;
    }

    // A caption painted into a picture, said by its widget, is measured as
    // any text: against the picture's own background, a small bold caption
    // at 3.2:1 is found, at 4.5:1 it passes.
    {
        auto* figura = new FiguraConDidascalia(&finestra);
        figura->setObjectName(QStringLiteral("Figura"));
        figura->setGeometry(0, 0, 160, 60);
        const QColor fondo = figura->palette().color(QPalette::Window);
        figura->Disegna(StessaTintaConContrasto(QColor(255, 140, 0), fondo, 3.2), fondo);
        figura->show();
        verifica(RepertiDi(&finestra, QStringLiteral("Figura")) >= 1,
                 QStringLiteral("a faint caption painted into a picture is found"));
        figura->Disegna(StessaTintaConContrasto(QColor(255, 140, 0), fondo, 4.5), fondo);
        verifica(RepertiDi(&finestra, QStringLiteral("Figura")) == 0,
                 QStringLiteral("a caption painted into a picture at 4.5:1 passes"));
        figura->resize(60, 60);
        verifica(RepertiDi(&finestra, QStringLiteral("Figura")) >= 1,
                 QStringLiteral("a caption painted into a picture wider than its widget is found"));
        delete figura;
    }

    // A text painted by its widget beyond the widget's edge is found.
    auto* dipinto = new TestoDipinto(&finestra);
    dipinto->setObjectName(QStringLiteral("Fuori"));
    dipinto->testo = QStringLiteral("8");
    dipinto->setGeometry(0, 0, 100, 30);
    dipinto->stanza = QRect(20, 0, 30, 30);
    dipinto->show();
    verifica(RepertiDi(&finestra, QStringLiteral("Fuori")) == 0, QStringLiteral("a painted text inside its widget passes"));
    dipinto->stanza = QRect(90, 0, 30, 30);
    verifica(RepertiDi(&finestra, QStringLiteral("Fuori")) == 1,
             QStringLiteral("a painted text beyond its widget is found"));
    dipinto->hide();

    // Siblings over each other are found, unless the list permits them;
    // a control beyond its parent is found.
    auto* a = new QLabel(frase, &finestra);
    auto* b = new QPushButton(frase, &finestra);
    a->setObjectName(QStringLiteral("SopraA"));
    b->setObjectName(QStringLiteral("SopraB"));
    a->setGeometry(10, 10, a->sizeHint().width(), 24);
    b->setGeometry(10 + a->width() / 2, 10, b->sizeHint().width(), 24);
    a->show();
    b->show();
    verifica(RepertiDi(&finestra, QStringLiteral("SopraA")) == 1, QStringLiteral("an overlap is found"));
    // A label wider than its text: only where the text is drawn counts.
    a->setGeometry(10, 10, 400, 24);
    b->move(a->sizeHint().width() + 14, 10);
    verifica(RepertiDi(&finestra, QStringLiteral("SopraA")) == 0, QStringLiteral("siblings side by side pass"));
    a->hide();
    b->hide();
    QWidget barra(&finestra);
    barra.setObjectName(QStringLiteral("FrmBar"));
    barra.setGeometry(0, 300, 400, 100);
    auto* contorno = new QPushButton(QStringLiteral("x"), &barra);
    contorno->setObjectName(QStringLiteral("ShpBarIpt"));
    contorno->setGeometry(5, 5, 100, 80);
    auto* dentro = new QLabel(QStringLiteral("x"), &barra);
    dentro->setObjectName(QStringLiteral("LblBarIpt"));
    dentro->setGeometry(10, 10, 80, 20);
    barra.show();
    verifica(RepertiDi(&finestra, QStringLiteral("ShpBarIpt")) + RepertiDi(&finestra, QStringLiteral("LblBarIpt")) == 0,
             QStringLiteral("a permitted overlap passes"));
    dentro->setGeometry(350, 10, 80, 20);
    verifica(RepertiDi(&finestra, QStringLiteral("LblBarIpt")) == 1, QStringLiteral("a control beyond its parent is found"));
    dentro->setGeometry(450, 10, 80, 20);
    verifica(RepertiDi(&finestra, QStringLiteral("LblBarIpt")) == 1,
             QStringLiteral("a control wholly outside its parent is found"));
    barra.hide();

    // A text painted over another painted text is found; beside it, not.
    auto* due = new TestoDipinto(&finestra);
    due->setObjectName(QStringLiteral("Doppio"));
    due->setFont(CarattereProgetto(9));
    due->setGeometry(0, 0, 200, 30);
    due->testo = QStringLiteral("12");
    due->stanza = QRect(0, 0, 40, 30);
    due->altro = QStringLiteral("1500");
    due->stanzaAltro = QRect(60, 0, 60, 30);
    due->show();
    verifica(RepertiDi(&finestra, QStringLiteral("Doppio")) == 0, QStringLiteral("painted texts side by side pass"));
    due->stanzaAltro = QRect(10, 0, 60, 30);
    verifica(RepertiDi(&finestra, QStringLiteral("Doppio")) == 1, QStringLiteral("a painted text over another is found"));
    due->hide();

    // A button over a frame's title is found; under the title, not.
    auto* cornice = new QGroupBox(frase, &finestra);
    cornice->setObjectName(QStringLiteral("Titolata"));
    cornice->setFont(CarattereProgetto(9));
    cornice->setGeometry(0, 0, 400, 200);
    auto* pulsante = new QPushButton(QStringLiteral("Ok"), cornice);
    pulsante->setObjectName(QStringLiteral("Pulsante"));
    pulsante->setGeometry(10, 60, 80, 26);
    cornice->show();
    verifica(RepertiDi(&finestra, QStringLiteral("Titolata")) == 0, QStringLiteral("a button below a frame's title passes"));
    pulsante->move(10, 0);
    verifica(RepertiDi(&finestra, QStringLiteral("Titolata")) == 1, QStringLiteral("a button over a frame's title is found"));
    cornice->hide();

    // A panel over a label of its page is found; a panel under it, not.
    auto* etichetta = new QLabel(frase, &finestra);
    etichetta->setObjectName(QStringLiteral("Coperta"));
    etichetta->setGeometry(0, 0, 300, 24);
    auto* pannello = new QFrame(&finestra);
    pannello->setObjectName(QStringLiteral("Pannello"));
    pannello->setAutoFillBackground(true);
    pannello->setGeometry(0, 0, 400, 100);
    etichetta->show();
    pannello->show();
    etichetta->raise();
    verifica(RepertiDi(&finestra, QStringLiteral("Coperta")) == 0, QStringLiteral("a label over its panel passes"));
    pannello->raise();
    verifica(RepertiDi(&finestra, QStringLiteral("Coperta")) == 1, QStringLiteral("a panel over a label is found"));
    pannello->hide();

    // Two texts with less than a blank between them read as one.
    auto* meno = new QLabel(QStringLiteral("-3"), &finestra);
    auto* zero = new QLabel(QStringLiteral("0"), &finestra);
    meno->setObjectName(QStringLiteral("Meno"));
    zero->setObjectName(QStringLiteral("Zero"));
    for (QLabel* l : {meno, zero}) {
        l->setFont(CarattereProgetto(9));
        l->adjustSize();
        l->show();
    }
    meno->move(0, 0);
    zero->move(meno->width() + 2 * QFontMetrics(zero->font()).horizontalAdvance(QLatin1Char(' ')), 0);
    verifica(RepertiDi(&finestra, QStringLiteral("Meno")) == 0, QStringLiteral("texts a blank apart pass"));
    zero->move(meno->width() + 1, 0);
    verifica(RepertiDi(&finestra, QStringLiteral("Meno")) == 1, QStringLiteral("texts run together are found"));
    meno->hide();
    zero->hide();

    // A text that stands out too little from its background is found: the
    // platform's grey of a switched-off control (190 on 239, 1.6:1), a grey
    // of 3.5:1 on a small text, a small text on a coloured box painted by
    // its widget; a text at the least contrast of its kind passes.
    const QColor fondo(239, 239, 239);
    const QColor grigio3 = StessaTintaConContrasto(QColor(190, 190, 190), fondo, 3.05);
    const QColor grigio35 = StessaTintaConContrasto(QColor(190, 190, 190), fondo, 3.5);
    const QColor grigio45 = StessaTintaConContrasto(QColor(190, 190, 190), fondo, 4.55);
    auto* fioca = new QLabel(frase, &finestra);
    fioca->setObjectName(QStringLiteral("Fioca"));
    fioca->setAutoFillBackground(true);
    fioca->setFont(CarattereProgetto(9));
    fioca->setGeometry(0, 0, 300, 24);
    fioca->show();
    auto tinta = [&](QWidget* w, const QColor& testo, QPalette::ColorGroup gruppo = QPalette::Active) {
        QPalette pal = w->palette();
        pal.setColor(QPalette::Window, fondo);
        for (QPalette::ColorGroup g : {QPalette::Active, QPalette::Inactive, QPalette::Disabled})
            pal.setColor(g, QPalette::WindowText, g == gruppo || gruppo == QPalette::Active ? testo : QColor(Qt::black));
        w->setPalette(pal);
    };
    auto fiocaTrovata = [&] { return RepertiDi(&finestra, QStringLiteral("Fioca")); };
    tinta(fioca, Qt::black);
    verifica(fiocaTrovata() == 0, QStringLiteral("a black text passes"));
    tinta(fioca, grigio45);
    verifica(fiocaTrovata() == 0, QStringLiteral("a small text at 4.5:1 passes"));
    tinta(fioca, grigio35);
    verifica(fiocaTrovata() == 1, QStringLiteral("a small text at 3.5:1 is found"));
    fioca->setFont(CarattereProgetto(14, true));
    verifica(fiocaTrovata() == 0, QStringLiteral("a large bold text at 3.5:1 passes"));
    fioca->setFont(CarattereProgetto(9));
    fioca->setEnabled(false);
    tinta(fioca, QColor(190, 190, 190), QPalette::Disabled);
    verifica(fiocaTrovata() == 1, QStringLiteral("a switched-off text at 1.6:1 is found"));
    tinta(fioca, grigio3, QPalette::Disabled);
    verifica(fiocaTrovata() == 0, QStringLiteral("a switched-off text at 3:1 passes"));
    fioca->setEnabled(true);
    fioca->hide();
    // A box painted by its widget (the status bar's): black on a dark blue.
    auto* casella = new CasellaBarra(QStringLiteral("Casella"), 0x804000, 0x000000, QStringLiteral("2551"), &finestra);
    casella->setObjectName(QStringLiteral("CasellaScura"));
    casella->setFont(CarattereProgetto(9, true));
    casella->setGeometry(0, 0, 80, 22);
    casella->show();
    verifica(RepertiDi(&finestra, QStringLiteral("CasellaScura")) == 1,
             QStringLiteral("black on a dark box painted by its widget is found"));
    casella->hide();

    // Every permitted overlap names its partner: a lone "*" would let a
    // panel hide any text of its page.
    for (const SovrapposizionePermessa& p : SovrapposizioniPermesse())
        verifica(QLatin1String(p.a) != QLatin1String("*") && QLatin1String(p.b) != QLatin1String("*")
                     && QLatin1String(p.genitore) != QLatin1String("*"),
                 QStringLiteral("the permitted overlap of %1 under %2 names its partner").arg(QLatin1String(p.a), QLatin1String(p.genitore)));
    // The hidden export button of the misc page is permitted over what it is
    // listed with, not over a text of the page it was not listed with (as
    // "Communication port" once was, under a "*" partner).
    QWidget misc(&finestra);
    misc.setObjectName(QStringLiteral("FrmMisc"));
    misc.setGeometry(0, 0, 400, 200);
    auto* porta = new QGroupBox(QStringLiteral("Communication port"), &misc);
    porta->setObjectName(QStringLiteral("FrmNonPermessa"));
    porta->setFont(CarattereProgetto(9));
    porta->setGeometry(0, 0, 300, 120);
    auto* esporta = new QPushButton(QStringLiteral("Export config"), &misc);
    esporta->setObjectName(QStringLiteral("CmdExport"));
    esporta->setGeometry(0, 0, 120, 26);
    misc.show();
    verifica(RepertiDi(&finestra, QStringLiteral("FrmNonPermessa")) + RepertiDi(&finestra, QStringLiteral("CmdExport")) >= 1,
             QStringLiteral("a hidden panel over a title it is not listed with is found"));
    misc.hide();

    // A window of its own over the window's texts: the texts it covers are
    // found, each once; moved clear of them, nothing.
    {
        QWidget sotto;
        sotto.setObjectName(QStringLiteral("Sotto"));
        sotto.setGeometry(40, 40, 400, 200);
        auto* prima = new QLabel(QStringLiteral("Rpm"), &sotto);
        prima->setObjectName(QStringLiteral("LblPrima"));
        prima->setGeometry(10, 10, 80, 20);
        auto* seconda = new QLabel(QStringLiteral("Pressure"), &sotto);
        seconda->setObjectName(QStringLiteral("LblSeconda"));
        seconda->setGeometry(10, 120, 120, 20);
        sotto.show();
        QWidget sopra(&sotto, Qt::Tool | Qt::FramelessWindowHint);
        sopra.setObjectName(QStringLiteral("Sopra"));
        sopra.setGeometry(sotto.mapToGlobal(QPoint(0, 0)).x(), sotto.mapToGlobal(QPoint(0, 0)).y(), 60, 60);
        sopra.show();
        const QList<Reperto> coperti = ControllaCoperture(&sotto, {&sopra});
        verifica(coperti.size() == 1 && coperti.value(0).controllo.endsWith(QLatin1String("LblPrima"))
                     && coperti.value(0).motivo.contains(QLatin1String("Sopra")),
                 QStringLiteral("a window of its own over a text is found (%1 findings)").arg(coperti.size()));
        sopra.move(sotto.mapToGlobal(QPoint(200, 60)));
        verifica(ControllaCoperture(&sotto, {&sopra}).isEmpty(), QStringLiteral("a window of its own clear of the texts is not found"));
        // Two windows over one text: each is a finding, so that one placed
        // anew hides none still over it.
        QWidget altra(&sotto, Qt::Tool | Qt::FramelessWindowHint);
        altra.setObjectName(QStringLiteral("Altra"));
        altra.setGeometry(QRect(prima->mapToGlobal(QPoint(0, 0)), QSize(30, 30)));
        altra.show();
        sopra.setGeometry(QRect(prima->mapToGlobal(QPoint(0, 0)), QSize(60, 60)));
        verifica(ControllaCoperture(&sotto, {&sopra, &altra}).size() == 2,
                 QStringLiteral("each of two windows over one text is found"));
    }
    // A window over a page that lies under a pop-up page: only the pop-up's
    // texts are found, not those of the page it hides.
    {
        QWidget sotto;
        sotto.setObjectName(QStringLiteral("Sotto"));
        sotto.setGeometry(40, 40, 400, 200);
        auto* pagina = new QLabel(QStringLiteral("Hidden page text"), &sotto);
        pagina->setObjectName(QStringLiteral("LblPagina"));
        pagina->setGeometry(10, 10, 200, 20);
        auto* popup = new QWidget(&sotto);
        popup->setObjectName(QStringLiteral("Popup"));
        popup->setAutoFillBackground(true);
        popup->setGeometry(0, 0, 300, 100);
        auto* suo = new QLabel(QStringLiteral("Pop-up text"), popup);
        suo->setObjectName(QStringLiteral("LblPopup"));
        suo->setGeometry(10, 40, 200, 20);
        sotto.show();
        QWidget sopra(&sotto, Qt::Tool | Qt::FramelessWindowHint);
        sopra.setObjectName(QStringLiteral("Sopra"));
        sopra.setGeometry(QRect(sotto.mapToGlobal(QPoint(0, 0)), QSize(250, 80)));
        sopra.show();
        const QList<Reperto> coperti = ControllaCoperture(&sotto, {&sopra});
        bool paginaTrovata = false, popupTrovato = false;
        for (const Reperto& r : coperti) {
            paginaTrovata = paginaTrovata || r.controllo.endsWith(QLatin1String("LblPagina"));
            popupTrovato = popupTrovato || r.controllo.endsWith(QLatin1String("LblPopup"));
        }
        verifica(popupTrovato && !paginaTrovata,
                 QStringLiteral("a window over a pop-up page finds its texts, not those of the page under it"));
    }
    // A window over a grid's last rows: the rows and columns it covers are
    // said, counted from 1.
    {
        QWidget sotto;
        sotto.setObjectName(QStringLiteral("Sotto"));
        sotto.setGeometry(40, 40, 400, 300);
        auto* griglia = new QTableWidget(20, 4, &sotto);
        griglia->setObjectName(QStringLiteral("GrdProva"));
        griglia->horizontalHeader()->hide();
        griglia->verticalHeader()->hide();
        griglia->verticalHeader()->setMinimumSectionSize(1);
        griglia->setFrameShape(QFrame::NoFrame);
        for (int r = 0; r < 20; ++r)
            griglia->setRowHeight(r, 10);
        for (int c = 0; c < 4; ++c)
            griglia->setColumnWidth(c, 50);
        griglia->setGeometry(0, 0, 200, 200);
        sotto.show();
        QWidget sopra(&sotto, Qt::Tool | Qt::FramelessWindowHint);
        sopra.setObjectName(QStringLiteral("Sopra"));
        // Over rows 18 to 20 and columns 1 and 2.
        sopra.setGeometry(QRect(griglia->viewport()->mapToGlobal(QPoint(0, 170)), QSize(100, 40)));
        sopra.show();
        const QList<Reperto> coperti = ControllaCoperture(&sotto, {&sopra});
        verifica(coperti.size() == 1 && coperti.value(0).motivo.contains(QLatin1String("rows 18-20 of 20, columns 1-2 of 4")),
                 QStringLiteral("a window over a grid's rows says them (%1)")
                     .arg(coperti.isEmpty() ? QStringLiteral("no finding") : coperti.value(0).motivo));
    }
    Scrivi(errori == 0 ? QStringLiteral("fit self-test passed") : QStringLiteral("fit self-test: %1 failures").arg(errori));
    return errori;
}

#include "Leggibilita.moc"
