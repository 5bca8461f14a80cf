#include "Leggibilita.h"

#include "Scene.h"
#include "ui/live/FrmBar.h"
#include "ui/maps/ControlliMappa.h"
#include "ui/shell/Aspetto.h"
#include "ui/shell/FrmSchermate.h"
#include "ui/shell/TestiDisegnati.h"

#include <QAbstractItemView>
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
#include <functional>
#include <memory>

QSize MisuraTesto(const QFont& font, const QString& testo, bool aCapo, int larghezza)
{
    const QFontMetrics fm(font);
    if (!aCapo)
        return fm.size(Qt::TextExpandTabs, testo);
    const QRect r = fm.boundingRect(QRect(0, 0, qMax(1, larghezza), 1 << 20),
                                    Qt::AlignLeft | Qt::AlignTop | Qt::TextWordWrap | Qt::TextExpandTabs, testo);
    return r.size();
}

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
        {"FrmBar", "ShpBarIpt", "*", "outline around the petrol caption and box"},
        {"FrmBar", "ShpBarIGa", "*", "outline around the gas caption and box"},
        // The indicator panel spans the caption row and the box row.
        {"FrmBar", "PctFlag", "Lbl*", "the indicator panel covers the caption row"},
        // The busy indicator blinks in the middle of the main window while
        // a request to the ECU is pending.
        {"AreaClient", "FrmUpdate", "*", "the busy indicator blinks over the page while a request is pending"},
        // A pop-up page lies over the page it is opened from.
        {"AreaClient", "FrmInjSetPopUp", "*", "a pop-up page lies over the page underneath"},
        {"AreaClient", "FrmLevelPopUp", "*", "a pop-up page lies over the page underneath"},
        {"AreaClient", "FrmSeqInj", "*", "a pop-up page lies over the page underneath"},
        {"AreaClient", "FrmCompensa", "*", "a pop-up page lies over the page underneath"},
        {"AreaClient", "FrmError", "*", "a pop-up page lies over the page underneath"},
        {"AreaClient", "FrmService", "*", "a pop-up page lies over the page underneath"},
        // The hidden panels, opened by the key chord for the ECU's maker,
        // lie over their page where the layout leaves them.
        {"FrmMisc", "CmdExport", "*", "the hidden export button keeps its place at the page's top-left corner"},
        {"FrmMisc", "FrmLotto", "*", "the hidden production panel lies over the page"},
        {"FrmParam", "frmFlag05", "*", "the hidden flag panel lies over the page's top left"},
        {"FrmConfig", "Frame1", "*", "the hidden flag panel lies over the page"},
        {"Contenuto", "FrmPilotaggioInj", "*", "the hidden drive panel lies over the header row"},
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
    // Empty: every page fits. A finding the layout cannot mend goes here,
    // with its reason, rather than being hidden by loosening the measure.
    static const QList<RepertoNoto> lista = {};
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
        if (percorso.endsWith(c) || senzaVoce.endsWith(c))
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
        return true;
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
        if (auto* l = qobject_cast<QLabel*>(w)) {
            if (l->text().trimmed().isEmpty() || !l->pixmap().isNull())
                return {};
            const QRect c = l->contentsRect();
            const QSize t = MisuraTesto(l->font(), l->text(), l->wordWrap(), c.width());
            const QRect r = QStyle::alignedRect(l->layoutDirection(), l->alignment(), t, c).intersected(c);
            return r.translated(g.topLeft());
        }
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
            const int m = l->margin();
            const QRect r = l->contentsRect().adjusted(m, m, -m, -m);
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
                return;
            }
            Misura(percorso, l->text(), l->font(), r.size(), l->wordWrap(), l->alignment() & Qt::AlignVertical_Mask);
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
            }
            return;
        }
        if (auto* c = qobject_cast<CasellaBarra*>(w)) {
            Misura(percorso, c->Testo(), c->font(), c->size() - QSize(2, 0), false, Qt::AlignVCenter);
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
    v.Visita(finestra, Nome(finestra));
    controllati += v.controllati;
    return v.reperti;
}

QList<Reperto> ControllaFigura(const QString& report)
{
    QList<Reperto> tutti, noti;
    int controllati = 0;
    for (QWidget* w : QApplication::topLevelWidgets())
        if (w->isVisible())
            for (const Reperto& r : ControllaFinestra(w, controllati))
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
    Scrivi(errori == 0 ? QStringLiteral("fit self-test passed") : QStringLiteral("fit self-test: %1 failures").arg(errori));
    return errori;
}

#include "Leggibilita.moc"
