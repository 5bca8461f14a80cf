/*
 * Runs the tuning page: it builds labels, lists, buttons and a painted bar widget, fills the lists
 * from the configuration sections, and on each refresh follows the ECU's values into the lists,
 * region colours and statistics. A user's choice only sets a mark in Marche.
 * AggiornaVisualizzazioni later hands the marks and the current choices to PassoRichiestaTuning,
 * which yields at most one request per refresh, and nothing is asked while RichiestaPendente is
 * nonzero. BloccoClickTuning is raised while the code itself fills or selects items, so Marca
 * ignores those changes. Layout runs Form_Resize, then DisponiIndicatori, then
 * CalcolaLayoutTuning, with inLayout stopping re-entry; the constructor registers the page's entry
 * points in Pagine and the destructor clears them.
 */
#include "ui/obd/FrmTuning.h"

#include "core/ConfigScale.h"
#include "core/Dialoghi.h"
#include "core/Globali.h"
#include "core/Lingue.h"
#include "core/ModGlobFunct.h"
#include "core/Pagine.h"
#include "core/ValoriLive.h"
#include "core/PostElaborazione.h"
#include "core/Tempo.h"
#include "core/ValoreCampo.h"
#include "cycle/Richieste.h"
#include "ecu/ErroriCompensazioni.h"
#include "ecu/Mappa.h"
#include "ecu/Modifiche.h"
#include "ecu/TabelleAdattive.h"
#include "ui/obd/FrmCalcoloVacuum.h"
#include "ui/obd/FrmMappetta.h"
#include "obd/ModelloMappetta.h"
#include "ui/shell/AnteprimaTasti.h"
#include "ui/shell/DimensioneCheEntra.h"
#include "ui/shell/LayoutPrincipale.h"
#include "ui/shell/ListaChiusa.h"
#include "ui/shell/ListaLeggera.h"
#include "ui/shell/TestiDisegnati.h"
#include "ui/shell/Twips.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QPainter>
#include <QPushButton>

using namespace Adattivo;

namespace {

// Section marker of this page's texts in Lingue; Testo(n) reads entry n of that section.
const QString Marcatore = QStringLiteral("[Frm_Tuning]");
const QColor Grigio(0xE0, 0xE0, 0xE0);
const QColor Giallo(255, 255, 0);
const QColor Arancio(255, 0xC0, 0x80); // &H80C0FF
// A statistics box while no learnt table was read.
const QString TestoSenzaStatistiche = QStringLiteral(" - - ");
// The mean of a region with no learnt cell, after its caption: no value.
// Word joiners keep the line from breaking after a dash (the space between
// becomes a no-break space with the rest of the caption).
const QString MediaSenzaCampioni = QStringLiteral(u"-\u2060 \u2060-");

// A field that ValoreCampo cannot give reads as 0, so every caller below treats a missing field
// like a zero value.
int Campo(int messaggio, int campo) { return ValoreCampo(messaggio, campo).value_or(0); }

// The last value of message 9: the adaptation temperature.
std::optional<int32_t> UltimoValore9()
{
    // With the message table too short there is no temperature, and step 10 of Segui is skipped.
    if (Messaggi.size() <= size_t(MsgCompPressione))
        return std::nullopt;
    return ValoreCampo(MsgCompPressione, Messaggi[MsgCompPressione].NumeroCampi() - 1);
}

// Sets both the Window and Button roles, so labels and buttons take the colour alike; it returns
// early when the colour is already set, so refreshes do not call setPalette again.
void Sfondo(QWidget* w, const QColor& c)
{
    QPalette p = w->palette();
    if (p.color(QPalette::Window) == c && p.color(QPalette::Button) == c && w->autoFillBackground())
        return;
    p.setColor(QPalette::Window, c);
    p.setColor(QPalette::Button, c);
    w->setPalette(p);
    w->setAutoFillBackground(true);
}

// Segui compares against this Window colour before calling Sfondo, so a colour that has not
// changed sets no palette.
QColor ColoreSfondo(const QWidget* w) { return w->palette().color(QPalette::Window); }

// A size of zero or less is ignored, so a page laid out before DimFontSchede is known keeps its
// fonts; an unchanged size is not set again.
void Punti(QWidget* w, double punti)
{
    if (punti <= 0)
        return;
    QFont f = w->font();
    if (f.pointSizeF() == punti)
        return;
    f.setPointSizeF(punti);
    w->setFont(f);
}

// Section names of the lists, by ListaTuning, and their divisors.
struct SezioneLista {
    // The line of RigheConfigScale that comes just before the list's items.
    const char* sezione;
    // Passed to RiempiComboDaLista with the items; CmbMaxValCorr is the only list with a divisor
    // other than 1 (1000).
    int divisore;
};
// Indexed by ListaTuning, so the order must match the Lt values, the same order as the name arrays
// in the constructor.
const SezioneLista Sezioni[NumListeTuning] = {
    {"[CmbPeriodAcq]", 1},    {"[CmbSogliaVac]", 1},        {"[CmbTarget]", 1},
    {"[CmbMaxValCorr]", 1000}, {"[CmbMiDiff]", 1},          {"[CmbClosedLoopDelay]", 1},
    {"[CmbOreAdat]", 1},      {"[CmbSOH_RPM_ADAT]", 1},     {"[CmbTempAdat]", 1},
};
// Row of each list in the column's settings part (top to bottom).
const int RigaLista[NumListeTuning] = {3, 4, 0, 2, 1, 6, 7, 5, 8};
// Caption entries of the labels.
const int VoceEtichetta[NumListeTuning] = {4, 8, 7, 5, 6, 19, 20, 28, 26};

} // namespace

// The region bars, their markers and the ms scale, painted from the layout
// and the statistics the column hands over.
class BarreRegioni : public QWidget, public TestiDisegnati {
    Q_OBJECT
    Q_INTERFACES(TestiDisegnati)
public:
    // Mouse events pass through, so the buttons and lists laid over the bars still take clicks;
    // the widget is also lowered behind its siblings.
    explicit BarreRegioni(QWidget* parent) : QWidget(parent)
    {
        setObjectName(QStringLiteral("PctRegioni"));
        setAttribute(Qt::WA_TransparentForMouseEvents);
    }

    // Left edges of the three markers of one region, in the layout's twips, converted to pixels
    // only when painted.
    struct Marcatori {
        int media = 0, massimo = 0, minimo = 0; // left edges, twips
    };
    // A copy of the last layout, read by Statistiche to place the markers inside each region's
    // frame.
    LayoutTuning layout;
    std::array<Marcatori, 3> marcatori{};
    std::array<QString, 9> scala;
    // Until ImpostaLayout has run, nothing is painted and Testi returns an empty list.
    bool disposto = false;
    // The markers stand for statistics of a table read: none without one.
    bool marcatoriVisibili = true;
    // Nor in a region without a learnt cell: they would mark a mean, a
    // largest and a smallest correction of no sample.
    std::array<bool, 3> conCampioni{true, true, true};

    // Resets each marker to the edge the layout gives it; Statistiche moves them to the real
    // values afterwards.
    void ImpostaLayout(const LayoutTuning& l, const std::array<QString, 9>& testi)
    {
        layout = l;
        scala = testi;
        for (int i = 0; i < 3; ++i) {
            marcatori[size_t(i)].media = l.regioni[size_t(i)].media.left();
            marcatori[size_t(i)].massimo = l.regioni[size_t(i)].massimo.left();
            marcatori[size_t(i)].minimo = l.regioni[size_t(i)].minimo.left();
        }
        disposto = true;
        update();
    }
    // A statistic given as nullopt keeps its marker where it was; the widget repaints only when an
    // edge really moved.
    void ImpostaMarcatori(int i, std::optional<int> media, std::optional<int> massimo, std::optional<int> minimo)
    {
        Marcatori& m = marcatori[size_t(i)];
        const Marcatori prima = m;
        if (media)
            m.media = *media;
        if (massimo)
            m.massimo = *massimo;
        if (minimo)
            m.minimo = *minimo;
        if (prima.media != m.media || prima.massimo != m.massimo || prima.minimo != m.minimo)
            update();
    }
    void MostraMarcatori(bool visibili)
    {
        if (marcatoriVisibili == visibili)
            return;
        marcatoriVisibili = visibili;
        update();
    }
    void RegioneConCampioni(int i, bool campioni)
    {
        if (conCampioni[size_t(i)] == campioni)
            return;
        conCampioni[size_t(i)] = campioni;
        update();
    }

protected:
    // Paint order matters: the four coloured zones first, the white tolerance band over them, then
    // the markers, then the frame on top. A region with zero height has no frame and is skipped.
    void paintEvent(QPaintEvent*) override
    {
        if (!disposto)
            return;
        QPainter p(this);
        const QColor zone[4] = {QColor(0xC0, 0, 0), QColor(0xFF, 0x80, 0x80), QColor(0x80, 0xFF, 0x80),
                                QColor(0, 0xC0, 0)};
        for (int i = 0; i < 3; ++i) {
            const LayoutRegione& r = layout.regioni[size_t(i)];
            if (r.cornice.height() <= 0)
                continue;
            for (int k = 0; k < 4; ++k)
                p.fillRect(RettangoloPixel(r.zone[size_t(k)]), zone[k]);
            p.fillRect(RettangoloPixel(r.tolleranza), Qt::white);
            const Marcatori& m = marcatori[size_t(i)];
            // Built directly in pixels with a width of at least one pixel, so a mean marker whose
            // twip width rounds to nothing still shows.
            const QRect media(Pixel(m.media), Pixel(r.cornice.top()), std::max(1, Pixel(r.media.width())),
                              Pixel(r.cornice.height()));
            if (marcatoriVisibili && conCampioni[size_t(i)]) {
                // The largest and smallest markers are 45 twips wide, the same width Statistiche
                // passes to PosizioneMassimo and PosizioneMinimo.
                p.fillRect(RettangoloPixel(QRect(m.massimo, r.cornice.top(), 45, r.cornice.height())), Giallo);
                p.fillRect(RettangoloPixel(QRect(m.minimo, r.cornice.top(), 45, r.cornice.height())), Giallo);
                p.fillRect(media, Qt::black);
            }
            p.setPen(QPen(Qt::black, 1));
            p.setBrush(Qt::NoBrush);
            // Shrunk by one pixel so the outline's right and bottom edges fall inside the frame's
            // rectangle.
            p.drawRect(RettangoloPixel(r.cornice).adjusted(0, 0, -1, -1));
        }
        // The scale under the last bar, in ms.
        p.setPen(QPen(Qt::black, 1));
        // Nine ticks, one for each scale text, from scalaAlto down to scalaBasso.
        for (int i = 0; i < 9; ++i) {
            const int x = Pixel(layout.scalaX[size_t(i)]);
            p.drawLine(x, Pixel(layout.scalaAlto), x, Pixel(layout.scalaBasso));
        }
        // Painted from Testi, so what is drawn and what the TestiDisegnati interface reports stay
        // the same.
        for (const TestoDisegnato& t : Testi())
            p.drawText(t.rettangolo, static_cast<int>(t.allineamento), t.testo);
    }

public:
    // The scale's numbers centred under their ticks, then "(ms)".
    QList<TestoDisegnato> Testi() const override
    {
        // Each number is centred on its tick: for a tick at x = 100 px and a text 20 px wide the
        // rectangle runs from 90 to 110. "(ms)" then starts 6 px right of that last right edge,
        // here at 116.
        QList<TestoDisegnato> t;
        if (!disposto)
            return t;
        const QFontMetrics fm(font());
        int destraUltima = 0;
        for (int i = 0; i < 9; ++i) {
            const int x = Pixel(layout.scalaX[size_t(i)]);
            const int w = fm.horizontalAdvance(scala[size_t(i)]);
            const QRect testo(x - w / 2, Pixel(layout.etichettaScalaAlto), w + 1, fm.height());
            t.append({QStringLiteral("LblScala(%1)").arg(i), scala[size_t(i)], testo, font(), Qt::AlignCenter});
            destraUltima = testo.right();
        }
        const QString ms = QStringLiteral("(ms)");
        t.append({QStringLiteral("LblScalaMs"), ms,
                  QRect(destraUltima + 6, Pixel(layout.etichettaScalaAlto), fm.horizontalAdvance(ms) + 1, fm.height()),
                  font(), Qt::AlignLeft | Qt::AlignTop});
        return t;
    }
};

// Creates every widget unplaced; DisponiIndicatori gives them their geometry, and Carica fills
// their texts and lists.
FrmTuning::FrmTuning(QWidget* parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("FrmTuning"));
    setAutoFillBackground(true);

    PctRegioni = new BarreRegioni(this);

    auto etichetta = [this](const QString& nome, Qt::Alignment a) {
        auto* l = new QLabel(this);
        l->setObjectName(nome);
        l->setAlignment(a);
        return l;
    };
    auto pulsante = [this](const QString& nome, const QString& testo) {
        auto* b = new QPushButton(testo, this);
        b->setObjectName(nome);
        return b;
    };
    LblTitolo = etichetta(QStringLiteral("LblTitolo"), Qt::AlignCenter);
    {
        QFont f = LblTitolo->font();
        f.setBold(true);
        LblTitolo->setFont(f);
    }
    // Each of the three regions has a description box and a statistics box, both framed,
    // word-wrapped and grey until Segui marks the current region yellow.
    for (int i = 0; i < 3; ++i) {
        LblDesc[size_t(i)] = etichetta(QStringLiteral("LblDesc%1").arg(i), Qt::AlignCenter);
        LblMedia[size_t(i)] = etichetta(QStringLiteral("LblMedia%1").arg(i), Qt::AlignCenter);
        for (QLabel* l : {LblDesc[size_t(i)], LblMedia[size_t(i)]}) {
            l->setFrameShape(QFrame::Box);
            l->setWordWrap(true);
            Sfondo(l, Grigio);
        }
    }
    // Two boundaries separate the three regions; button pair i moves boundary i + 1 through
    // ClickRegione.
    for (int i = 0; i < 2; ++i) {
        CmdUP[size_t(i)] = pulsante(QStringLiteral("CmdUP%1").arg(i), QStringLiteral("\u25B2"));
        cmdDw[size_t(i)] = pulsante(QStringLiteral("cmdDw%1").arg(i), QStringLiteral("\u25BC"));
        connect(CmdUP[size_t(i)], &QPushButton::clicked, this, [this, i] { ClickRegione(i, false); });
        connect(cmdDw[size_t(i)], &QPushButton::clicked, this, [this, i] { ClickRegione(i, true); });
    }
    ChkAdatStat = new QCheckBox(this);
    ChkAdatStat->setObjectName(QStringLiteral("ChkAdatStat"));
    connect(ChkAdatStat, &QCheckBox::clicked, this, [this] { Marca(MkAdatStat); });
    CmdCancIsto = pulsante(QStringLiteral("CmdCancIsto"), QString());
    connect(CmdCancIsto, &QPushButton::clicked, this, &FrmTuning::ClickCancIsto);
    CmdMil = pulsante(QStringLiteral("CmdMil"), QStringLiteral("M.I.L"));
    connect(CmdMil, &QPushButton::clicked, this, &FrmTuning::ClickMil);

    // Three arrays in ListaTuning order, so index l names the list, its caption and the mark its
    // choice sets.
    const char* nomiListe[NumListeTuning] = {"CmbPeriodAcq", "CmbSogliaVac",       "CmbTarget",
                                             "CmbMaxValCorr", "CmbMiDiff",         "CmbClosedLoopDelay",
                                             "CmbOreAdat",   "CmbSOH_RPM_ADAT",    "CmbTempAdat"};
    const char* nomiEtichette[NumListeTuning] = {"LblPeriodAcq", "LblSogliaVac",       "LblTarget",
                                                 "LblMaxValCorr", "LblMinDiff",        "LblClosedLoopDelay",
                                                 "LblOreAdat",   "LblSOH_RPM_ADAT",    "LblTempAdat"};
    const MarcaTuning marche[NumListeTuning] = {MkPeriodAcq, MkSogliaVac,  MkTarget, MkMaxValCorr, MkMiDiff,
                                                MkClosedLoopDelay, MkOreAdat, MkSohRpm, MkTempAdat};
    for (int l = 0; l < NumListeTuning; ++l) {
        Etichette[size_t(l)] = etichetta(QString::fromLatin1(nomiEtichette[l]), Qt::AlignRight | Qt::AlignVCenter);
        auto* c = new ListaLeggera(this);
        c->setObjectName(QString::fromLatin1(nomiListe[l]));
        ProteggiListaChiusa(c);
        const MarcaTuning m = marche[l];
        // A pick only sets the mark. PassoRichieste reads the chosen index and its value on a
        // later refresh.
        connect(c, &QComboBox::activated, this, [this, m] { Marca(m); });
        Liste[size_t(l)] = c;
    }
    // Named aliases of the entries of Liste and Etichette, used where code refers to one list in
    // particular.
    CmbPeriodAcq = Liste[LtPeriodAcq];
    CmbSogliaVac = Liste[LtSogliaVac];
    CmbTarget = Liste[LtTarget];
    CmbMaxValCorr = Liste[LtMaxValCorr];
    CmbMiDiff = Liste[LtMiDiff];
    CmbClosedLoopDelay = Liste[LtClosedLoopDelay];
    CmbOreAdat = Liste[LtOreAdat];
    CmbSOH_RPM_ADAT = Liste[LtSohRpm];
    CmbTempAdat = Liste[LtTempAdat];
    LblPeriodAcq = Etichette[LtPeriodAcq];
    LblSogliaVac = Etichette[LtSogliaVac];
    LblTarget = Etichette[LtTarget];
    LblMaxValCorr = Etichette[LtMaxValCorr];
    LblMinDiff = Etichette[LtMiDiff];
    LblClosedLoopDelay = Etichette[LtClosedLoopDelay];
    LblOreAdat = Etichette[LtOreAdat];
    LblSOH_RPM_ADAT = Etichette[LtSohRpm];
    LblTempAdat = Etichette[LtTempAdat];

    CmdInfoSogliaRpm = pulsante(QStringLiteral("CmdInfoSogliaRpm"), QStringLiteral("i"));
    CmdInfoSogliaVac = pulsante(QStringLiteral("CmdInfoSogliaVac"), QStringLiteral("i"));
    CmdInfoMinDiff = pulsante(QStringLiteral("CmdInfoMinDiff"), QStringLiteral("i"));
    CmdInfoTarget = pulsante(QStringLiteral("CmdInfoTarget"), QStringLiteral("i"));
    // The index k passed to ApriSuggerimento follows this order: 0 the rpm threshold, 1 the vacuum
    // threshold, 2 the minimum difference, 3 the target.
    const std::array<QPushButton*, 4> info{CmdInfoSogliaRpm, CmdInfoSogliaVac, CmdInfoMinDiff, CmdInfoTarget};
    for (int k = 0; k < 4; ++k) {
        QFont f = info[size_t(k)]->font();
        f.setBold(true);
        f.setItalic(true);
        info[size_t(k)]->setFont(f);
        connect(info[size_t(k)], &QPushButton::clicked, this, [this, k] { ApriSuggerimento(k); });
    }
    // Kept under the other widgets so the painted bars never cover the buttons and lists.
    PctRegioni->lower();

    // The callback hands a key code and the shift state to Pagine.GestioneTastoF2 through Chiama.
    InstallaAnteprimaContorno(this, [](int codice, int shift) { Chiama(Pagine.GestioneTastoF2, codice, shift); });

    // Other pages reach this one only through these entries; the destructor clears them so no call
    // reaches a destroyed page.
    Pagine.FrmTuning_AggiornaVisualizzazioni = [this] { AggiornaVisualizzazioni(); };
    Pagine.FrmTuning_AzzeraRiferimenti = [this] { AzzeraRiferimenti(); };
    Pagine.FrmTuning_Form_Resize = [this] { Form_Resize(); };
    Pagine.FrmTuning_CaricaLingua = [this] { CaricaLingua(); };
    // The OBD page's map button opens the small map, owned by the main window.
    Pagine.FrmMappetta_Mostra = [this] { MostraMappetta(window()); };
}

FrmTuning::~FrmTuning()
{
    Pagine.FrmTuning_AggiornaVisualizzazioni = nullptr;
    Pagine.FrmTuning_AzzeraRiferimenti = nullptr;
    Pagine.FrmTuning_Form_Resize = nullptr;
    Pagine.FrmTuning_CaricaLingua = nullptr;
    Pagine.FrmMappetta_Mostra = nullptr;
    // The hint window's parent is the main window (see ApriSuggerimento), so it is deleted here
    // rather than along with this page.
    delete Suggerimento.data();
}

void FrmTuning::Carica()
{
    // The language comes first: RiempiCmbSwtch puts primaVoceOre at the head of the hours list, so
    // that text must already be loaded.
    CaricaLingua();
    // With every reference cleared, the next Segui takes each ECU value as changed and selects
    // every list again.
    AzzeraRiferimenti();
    // Field 5 and field 6 of MsgObd2 give the two inner boundaries; Form_Resize then clamps them
    // into order.
    LimitiRegioni = {0, Campo(MsgObd2, 5), Campo(MsgObd2, 6), Righe};
    RiempiCmbSwtch(RigheConfigScale);
    Form_Resize();
}

QString FrmTuning::Testo(int n) const { return Lingue.TestoSezione(Marcatore, n); }

void FrmTuning::CaricaLingua()
{
    // OffsetLinguaTuning changes only when the marker is found within the loaded entries;
    // otherwise it keeps its last value.
    const int m = Lingue.CercaMarcatore(Marcatore);
    if (m <= Lingue.UboundVoci())
        OffsetLinguaTuning = m + 1;
    LblTitolo->setText(Testo(1));
    for (int l = 0; l < NumListeTuning; ++l)
        Etichette[size_t(l)]->setText(Testo(VoceEtichetta[l]));
    ChkAdatStat->setText(Testo(9));
    CmdCancIsto->setText(Testo(10));
    // The hint window open beside the pages says its hint again in the new
    // language (its texts are this page's).
    if (Suggerimento && Suggerimento->isVisible() && ultimoSuggerimento >= 0)
        ApriSuggerimento(ultimoSuggerimento);
    const QString primaPrima = primaVoceOre;
    primaVoceOre = Testo(21);
    // What the page already shows speaks the new language too: the first
    // item of the hours list, the regions' captions and statistics.
    if (primaPrima.isEmpty() || primaPrima == primaVoceOre)
        return;
    // The first hours item is replaced only while it still shows the old language's text.
    if (CmbOreAdat->count() > 0 && CmbOreAdat->itemText(0) == primaPrima)
        CmbOreAdat->setItemText(0, primaVoceOre);
    for (int i = 0; i < 3; ++i)
        LblDesc[size_t(i)]->setText(Testo(11 + i));
    Statistiche();
}

// Walks the lines in pairs: a section name from Sezioni, then the next line holding that list's
// items, separated by '|'. Marks are blocked while the lists are filled.
void FrmTuning::RiempiCmbSwtch(const QStringList& righe)
{
    BloccoClickTuning = true;
    for (int n = 0; n + 1 < righe.size(); ++n)
        for (int l = 0; l < NumListeTuning; ++l) {
            if (righe[n] != QLatin1String(Sezioni[l].sezione))
                continue;
            QString lista = righe[n + 1];
            if (l == LtOreAdat)
                lista = primaVoceOre + QLatin1Char('|') + lista;
            QComboBox* c = Liste[size_t(l)];
            RiempiComboDaLista(lista, c, Sezioni[l].divisore);
            // An item that cannot be written into its field is left out, so a
            // choice never wraps; the index lists keep their order.
            for (int i = c->count() - 1; i >= 0; --i)
                if (!VoceAmmessa(ListaTuning(l), i, c->itemText(i), PassoCorrezione))
                    c->removeItem(i);
        }
    // valori runs parallel to each list's items. The first hours item is the language text and has
    // no value, so it holds nullopt.
    for (int l = 0; l < NumListeTuning; ++l) {
        QComboBox* c = Liste[size_t(l)];
        auto& v = valori[size_t(l)];
        v.clear();
        for (int i = 0; i < c->count(); ++i)
            v.push_back(l == LtOreAdat && i == 0 ? std::nullopt : ValoreVoce(c->itemText(i)));
        // No item shows until Segui selects the one matching the ECU's value.
        c->setCurrentIndex(-1);
    }
    BloccoClickTuning = false;
}

// nullopt never equals a value, so every entry counts as changed on the next Segui.
void FrmTuning::AzzeraRiferimenti() { riferimenti.fill(std::nullopt); }

void FrmTuning::Marca(MarcaTuning m)
{
    if (BloccoClickTuning)
        return;
    // Marks are kept until PassoRichiestaTuning serves them; setting a mark twice asks only once.
    Marche[size_t(m)] = true;
}

void FrmTuning::ClickCancIsto()
{
    // The dialog title comes from the main frame when it has registered one, else the
    // application's title.
    const QString titolo = Pagine.MDIFrm_Titolo ? Pagine.MDIFrm_Titolo() : TitoloApplicazione;
    // The learnt data is the ECU's own: offline the request would clear nothing.
    if (!EcuRispondeOAvvisa(titolo))
        return;
    if (MostraBox(Testo(14), QMessageBox::Yes | QMessageBox::No, QMessageBox::Question, titolo) != QMessageBox::Yes)
        return;
    // The question let the cycle run: the ECU may have gone meanwhile. The
    // refresh that serves the mark looks for it again and drops the mark.
    Marca(MkCancIsto);
}

// Called on every refresh; setEnabled is called only when the state changes.
void FrmTuning::AbilitaComandiAuto()
{
    // Offered with the OBD on, and only while an ECU answers: nobody else
    // resets the car's lamp.
    const bool abilitato = (Campo(MsgStato, 2) & 0x04) && EcuInLinea();
    if (CmdMil->isEnabled() != abilitato)
        CmdMil->setEnabled(abilitato);
    // Only the ECU clears what it has learnt.
    AbilitaSeEcuRisponde(CmdCancIsto);
}

void FrmTuning::ClickMil()
{
    const QString titolo = Pagine.MDIFrm_Titolo ? Pagine.MDIFrm_Titolo() : TitoloApplicazione;
    // Without an ECU that answers nobody resets the lamp: that is the reason
    // given, not the fuel or the key, which nobody reads now.
    if (!EcuRispondeOAvvisa(titolo))
        return;
    // The ECU resets the car's lamp only on gas with the key on.
    if (Campo(MsgStato, 0) == 0 || (Campo(MsgLive, 37) & 0x01) == 0) {
        MostraBox(Testo(27), QMessageBox::Ok, QMessageBox::Warning, titolo);
        return;
    }
    if (MostraBox(Testo(30), QMessageBox::Yes | QMessageBox::No, QMessageBox::Question, titolo) == QMessageBox::Yes)
        Marca(MkMil);
}

// Ignored while a request is pending. For i = 0 or 1 it moves LimitiRegioni[1] or [2] here at
// once; the mark makes a later refresh write the new boundaries.
void FrmTuning::ClickRegione(int i, bool giu)
{
    if (RichiestaPendente != 0)
        return;
    Marche[MkRegioni] = true;
    SpostaLimite(LimitiRegioni, i + 1, giu);
}

void FrmTuning::AggiornaVisualizzazioni()
{
    // The lamp reset and the clearing follow the ECU even while a request
    // holds the rest.
    AbilitaComandiAuto();
    // A clearing or a lamp reset the fitter confirmed waits here for a free
    // slot; an ECU gone meanwhile takes it with it, and the fitter is told.
    if (!EcuInLinea() && (Marche[MkCancIsto] || Marche[MkMil])) {
        Marche[MkCancIsto] = Marche[MkMil] = false;
        EcuRispondeOAvvisa();
    }
    // One request at a time: with one pending, neither a new request is built nor the lists
    // followed.
    if (RichiestaPendente != 0)
        return;
    PassoRichieste();
    Segui();
}

// Collects the page's state into a SceltaTuning. A list with no selection, or with an index
// outside valori, leaves its value unset.
void FrmTuning::PassoRichieste()
{
    SceltaTuning s;
    s.adatStat = ChkAdatStat->isChecked();
    for (int l = 0; l < NumListeTuning; ++l) {
        const int i = Liste[size_t(l)]->currentIndex();
        s.liste[size_t(l)].indice = i;
        if (i >= 0 && i < int(valori[size_t(l)].size()))
            s.liste[size_t(l)].valore = valori[size_t(l)][size_t(i)];
    }
    s.limite1 = LimitiRegioni[1];
    s.limite2 = LimitiRegioni[2];
    const RichiestaTuning r = PassoRichiestaTuning(Marche, s, MatSoglie, PassoCorrezione, TempoUsec(),
                                                   ProssimaLetturaTabelle);
    // Code 0 means nothing is due on this refresh.
    if (r.codice == 0)
        return;
    // The callback stores what goes with the request: the change list under its message, the new
    // threshold matrix, and the pressure-compensation frame, which also sets CompensazioneScelta.
    RichiediOperazione(r.codice, r.indicatore, [&r] {
        if (r.messaggio != 0)
            if (ListaModifiche* lista = ListaDelMessaggio(r.messaggio))
                *lista = r.modifiche;
        if (r.matSoglieNuova)
            MatSoglieNuova = *r.matSoglieNuova;
        if (r.valoreComPress) {
            PreparaTramaComPress(*r.valoreComPress);
            CompensazioneScelta = 3;
        }
    });
}

// Clearing first means an index out of range leaves the list blank instead of showing a stale
// item. For example, 12 with only 10 items leaves it empty.
void FrmTuning::Seleziona(QComboBox* lista, int indice)
{
    lista->setCurrentIndex(-1);
    if (indice >= 0 && indice < lista->count())
        lista->setCurrentIndex(indice);
}

// Each ECU value is compared with the one last seen, and a list is selected again only when the
// value changed, so a pick not yet written is not overwritten on every refresh.
void FrmTuning::Segui()
{
    BloccoClickTuning = true;
    // Records the new value and reports whether it differed from the reference.
    auto cambiato = [this](Riferimento r, int64_t v) {
        if (riferimenti[size_t(r)] == v)
            return false;
        riferimenti[size_t(r)] = v;
        return true;
    };
    const int flag = Campo(MsgStato, 2);
    // 1. Static map.
    if (cambiato(RifAdatStat, flag & 0x08))
        ChkAdatStat->setChecked(flag & 0x08);
    // 2. - 5. The threshold block.
    if (cambiato(RifPeriodAcq, MatSoglie[12]))
        Seleziona(CmbPeriodAcq, PrimoAlmeno(valori[LtPeriodAcq], MatSoglie[12]));
    if (cambiato(RifSogliaVac, MatSoglie[11]))
        Seleziona(CmbSogliaVac, MatSoglie[11]);
    if (cambiato(RifSohRpm, MatSoglie[5]))
        Seleziona(CmbSOH_RPM_ADAT, MatSoglie[5]);
    // The stored byte is first converted with TargetDaByte, so it can be compared with the list's
    // values.
    if (cambiato(RifTarget, MatSoglie[13]))
        Seleziona(CmbTarget, PrimoAlmeno(valori[LtTarget], TargetDaByte(MatSoglie[13])));
    // 6. Largest correction: the bars' scale depends on it.
    const int32_t campo48 = Campo(MsgConfigurazione, 48);
    if (cambiato(RifMaxValCorr, campo48)) {
        // The items are converted with PassoCorrezione before they are matched against field 48;
        // an item with no value stays nullopt.
        std::vector<std::optional<double>> unita;
        for (const auto& v : valori[LtMaxValCorr])
            unita.push_back(v ? std::optional<double>(CorrezioneInUnita(*v, PassoCorrezione)) : std::nullopt);
        Seleziona(CmbMaxValCorr, PrimoAlmeno(unita, campo48));
        // The bars and the scale stand for field 48: laid out again, the
        // boundaries as they are now (a move not yet written stays).
        DisponiIndicatori();
    }
    // 7. Minimum difference.
    const int32_t campo50 = Campo(MsgConfigurazione, 50);
    if (cambiato(RifMiDiff, campo50))
        Seleziona(CmbMiDiff, PrimoAlmeno(valori[LtMiDiff], campo50));
    // 8. Statistics, every refresh.
    Statistiche();
    // 9. Adaptation hours: a value above every item keeps the choice.
    const int32_t ore = Campo(MsgObd2, 3);
    if (cambiato(RifOreAdat, ore)) {
        // 65535 selects the first item, the language text with no value. Any other value is
        // matched with PrimoAlmeno, and a result below zero keeps the current choice.
        const int i = ore == 65535 ? (CmbOreAdat->count() > 0 ? 0 : -1) : PrimoAlmeno(valori[LtOreAdat], ore, 1);
        if (i >= 0)
            CmbOreAdat->setCurrentIndex(i);
    }
    // 10. Adaptation temperature: an exact item only.
    if (const auto t = UltimoValore9(); t && cambiato(RifTempAdat, *t))
        Seleziona(CmbTempAdat, PrimoUguale(valori[LtTempAdat], *t));
    // 11. Closed-loop delay.
    const int32_t ritardo = Campo(MsgObd2, 2);
    if (cambiato(RifClosedLoop, ritardo)) {
        // The items are converted to ms with RitardoInMs before they are matched against field 2
        // of MsgObd2.
        std::vector<std::optional<double>> ms;
        for (const auto& v : valori[LtClosedLoopDelay])
            ms.push_back(v ? std::optional<double>(RitardoInMs(*v)) : std::nullopt);
        Seleziona(CmbClosedLoopDelay, PrimoAlmeno(ms, ritardo));
    }
    // 12. The region of the operating row; none without a reading now.
    const int riga = RigaMappaAdattiva();
    const bool vivi = ValoriLiveValidi();
    for (int i = 0; i < 3; ++i) {
        // Region i is current when its lower boundary is at or below the row and the next boundary
        // is above it. With limits {0, 5, 12, Righe} and row 7, region 1 turns yellow.
        const bool corrente = vivi && LimitiRegioni[size_t(i)] <= riga && riga < LimitiRegioni[size_t(i + 1)];
        const QColor c = corrente ? Giallo : Grigio;
        if (ColoreSfondo(LblMedia[size_t(i)]) != c)
            Sfondo(LblMedia[size_t(i)], c);
    }
    // 13. The hint buttons of the petrol samples.
    if (!copiaBenzValida || TBenz != copiaBenz) {
        copiaBenz = TBenz;
        copiaBenzValida = true;
        const QColor c = CelleNonVuote(TBenz) >= 10 ? Arancio : QApplication::palette().color(QPalette::Button);
        Sfondo(CmdInfoMinDiff, c);
        Sfondo(CmdInfoTarget, c);
    }
    // 14. The warning-lamp reset.
    AbilitaComandiAuto();
    // Bit 0x40 of the state field turns the lamp button orange; otherwise it takes the palette's
    // button colour.
    const QColor mil = (flag & 0x40) ? Arancio : QApplication::palette().color(QPalette::Button);
    if (ColoreSfondo(CmdMil) != mil)
        Sfondo(CmdMil, mil);
    BloccoClickTuning = false;
}

// Runs on every refresh and after each layout. Texts are replaced and fitted only when they
// differ, so an unchanged box is not measured again.
void FrmTuning::Statistiche()
{
    const int32_t campo48 = Campo(MsgConfigurazione, 48);
    AggiornaPassoCorrezione();
    const LayoutTuning& l = PctRegioni->layout;
    // No learnt table of this connection (offline without a file, a new
    // connection before its first reading): no count, no mean, no marker.
    PctRegioni->MostraMarcatori(TabelleAdattiveAttuali);
    for (int i = 0; i < 3; ++i) {
        // Without tables each box shows " - - " and the markers are hidden through
        // MostraMarcatori.
        if (!TabelleAdattiveAttuali) {
            if (LblMedia[size_t(i)]->text() != TestoSenzaStatistiche) {
                LblMedia[size_t(i)]->setText(TestoSenzaStatistiche);
                AdattaTestoStatistiche(LblMedia[size_t(i)]);
            }
            continue;
        }
        // Statistics of TRisult over the rows from the region's lower boundary up to, not
        // including, the next boundary.
        const StatisticheRegione s
            = CalcolaStatistiche(TRisult, LimitiRegioni[size_t(i)], LimitiRegioni[size_t(i + 1)]);
        const LayoutRegione& r = l.regioni[size_t(i)];
        // The markers are placed inside the region's frame, scaled by field 48.
        PctRegioni->ImpostaMarcatori(i, PosizioneMedia(r.cornice, r.media.width(), s.media, campo48),
                                     PosizioneMassimo(r.cornice, 45, s.massimo, campo48),
                                     PosizioneMinimo(r.cornice, 45, s.minimo, campo48));
        // No learnt cell: the count is read, the mean is of nothing.
        PctRegioni->RegioneConCampioni(i, s.conteggio > 0);
        const QString testo = TestoStatisticheRegione(
            Testo(2), s.conteggio, Testo(3), s.conteggio > 0 ? TestoMs(s.media, PassoCorrezione) : MediaSenzaCampioni);
        if (LblMedia[size_t(i)]->text() != testo) {
            LblMedia[size_t(i)]->setText(testo);
            AdattaTestoStatistiche(LblMedia[size_t(i)]);
        }
    }
}

void FrmTuning::AdattaTestoStatistiche(QLabel* l)
{
    // Nothing is fitted before the page's font size is known.
    if (DimFontSchede <= 0)
        return;
    const double d = DimensioneTestoStatistiche(DimFontSchede, l->contentsRect().size(), l->text(),
                                                [l](double punti, const QString& t) {
                                                    QFont f = l->font();
                                                    f.setPointSizeF(punti);
                                                    return QFontMetrics(f)
                                                        .boundingRect(QRect(0, 0, l->contentsRect().width(), 1 << 20),
                                                                      Qt::AlignCenter | Qt::TextWordWrap, t)
                                                        .size();
                                                });
    Punti(l, d);
}

// The spaces inside each part become no-break spaces, leaving one breakable space between the
// count and the mean, so a narrow box wraps only there.
QString TestoStatisticheRegione(const QString& campioni, int conteggio, const QString& media, const QString& ms)
{
    const auto pezzo = [](QString t) { return t.replace(QLatin1Char(' '), QChar(0x00A0)); };
    return pezzo(campioni + QString::number(conteggio)) + QLatin1Char(' ') + pezzo(media + ms);
}

// Finds the largest size from massimo down to 7 points at which every word fits the room's width
// and the whole text fits its height.
double DimensioneTestoStatistiche(double massimo, const QSize& stanza, const QString& testo,
                                  const std::function<QSize(double, const QString&)>& misura)
{
    constexpr double Minimo = 7;
    // A largest size of 7 points or less is returned as it is, with no search.
    if (massimo <= Minimo)
        return massimo;
    const QStringList pezzi = testo.split(QLatin1Char(' '));
    // The largest ratio of need to room; 1 or less fits. For example, a 120 px word in a 100 px
    // room gives 1.2, so that size is too large.
    const auto quota = [&](double d) {
        double q = 0;
        for (const QString& p : pezzi)
            q = std::max(q, double(misura(d, p).width()) / std::max(1, stanza.width()));
        return std::max(q, double(misura(d, testo).height()) / std::max(1, stanza.height()));
    };
    // When no size fits, the smallest size, 7 points, is used.
    return DimensioneMassimaCheEntra(massimo, Minimo, 1, 1.0, quota).value_or(Minimo);
}

void FrmTuning::Form_Resize()
{
    // A resize caused by its own layout is ignored.
    if (inLayout)
        return;
    // Every child takes the page's size first. The title's bold is set again below, after the
    // sizes have been applied.
    for (QWidget* w : findChildren<QWidget*>())
        Punti(w, DimFontSchede);
    Punti(this, DimFontSchede);
    {
        QFont f = LblTitolo->font();
        f.setBold(true);
        LblTitolo->setFont(f);
    }
    // Boundaries from message 14, kept in order within the table.
    const int b1 = std::clamp(Campo(MsgObd2, 5), 0, Righe);
    const int b2 = std::clamp(Campo(MsgObd2, 6), b1, Righe);
    LimitiRegioni = {0, b1, b2, Righe};
    // Forces step 13 of Segui to recolour the hint buttons.
    copiaBenzValida = false;
    DisponiIndicatori();
}

void FrmTuning::DisponiIndicatori()
{
    if (inLayout)
        return;
    // Guards against re-entry while the widgets are moved and resized.
    inLayout = true;
    const int W = Twips(width()), H = Twips(height());
    const LayoutTuning l = CalcolaLayoutTuning(W, H, LimitiRegioni);
    auto metti = [](QWidget* w, const QRect& r) { w->setGeometry(RettangoloPixel(r)); };
    // The bar widget covers the whole page, so its coordinates are the page's own and the layout's
    // rectangles apply to it unchanged.
    PctRegioni->setGeometry(rect());
    for (int i = 0; i < 3; ++i) {
        const LayoutRegione& r = l.regioni[size_t(i)];
        metti(LblDesc[size_t(i)], r.descrizione);
        metti(LblMedia[size_t(i)], r.testo);
        AdattaTestoStatistiche(LblMedia[size_t(i)]);
        LblDesc[size_t(i)]->setText(Testo(11 + i));
        // A region of zero height hides its two boxes, and paintEvent skips its bar.
        const bool vuota = r.cornice.height() <= 0;
        LblDesc[size_t(i)]->setVisible(!vuota);
        LblMedia[size_t(i)]->setVisible(!vuota);
    }
    for (int i = 0; i < 2; ++i) {
        metti(CmdUP[size_t(i)], l.su[size_t(i)]);
        metti(cmdDw[size_t(i)], l.giu[size_t(i)]);
    }
    metti(LblTitolo, l.titolo);
    metti(ChkAdatStat, l.chkAdatStat);
    metti(CmdCancIsto, l.cmdCancIsto);
    metti(CmdMil, l.cmdMil);
    for (int k = 0; k < NumListeTuning; ++k) {
        // RigaLista places each list and its caption on its row of the settings column.
        const int riga = RigaLista[k];
        metti(Etichette[size_t(k)], l.etichette[size_t(riga)]);
        metti(Liste[size_t(k)], l.liste[size_t(riga)]);
    }
    const int rigaVac = RigaLista[LtSogliaVac], rigaRpm = RigaLista[LtSohRpm];
    metti(CmdInfoTarget, l.info[size_t(RigaLista[LtTarget])]);
    metti(CmdInfoMinDiff, l.info[size_t(RigaLista[LtMiDiff])]);
    metti(CmdInfoSogliaVac, l.info[size_t(rigaVac)]);
    // The rpm hint button stands in the vacuum row's column, at the rpm row's height.
    metti(CmdInfoSogliaRpm, QRect(l.info[size_t(rigaVac)].left(), l.info[size_t(rigaRpm)].top(),
                                  l.info[size_t(rigaRpm)].width(), l.info[size_t(rigaRpm)].height()));
    std::array<QString, 9> scala;
    AggiornaPassoCorrezione();
    const int32_t campo48 = Campo(MsgConfigurazione, 48);
    // The scale texts depend on field 48 and PassoCorrezione, so they are rebuilt with every
    // layout.
    for (int i = 0; i < 9; ++i)
        scala[size_t(i)] = TestoScala(i, campo48, PassoCorrezione);
    PctRegioni->ImpostaLayout(l, scala);
    PctRegioni->lower();
    // Places the markers and the texts on the new frames.
    Statistiche();
    inLayout = false;
}

std::array<int, 3> FrmTuning::Marcatori(int i) const
{
    // An index outside 0..2 is clamped, so callers can never read outside the three regions.
    const auto& m = PctRegioni->marcatori[size_t(std::clamp(i, 0, 2))];
    return {m.media, m.massimo, m.minimo};
}

bool FrmTuning::MarcatoriMostrati() const { return PctRegioni->marcatoriVisibili; }

// True only when tables were read and region i has at least one learnt cell.
bool FrmTuning::MarcatoriMostrati(int i) const
{
    return PctRegioni->marcatoriVisibili && PctRegioni->conCampioni[size_t(std::clamp(i, 0, 2))];
}

void FrmTuning::resizeEvent(QResizeEvent* evento)
{
    QWidget::resizeEvent(evento);
    Form_Resize();
}

void FrmTuning::showEvent(QShowEvent* evento)
{
    QWidget::showEvent(evento);
    ProssimaLetturaTabelle = 0; // the tables at once
}

// The hint window is created once, with the main window as parent, and kept. ultimoSuggerimento
// lets CaricaLingua say the same hint again in a new language.
void FrmTuning::ApriSuggerimento(int bottone)
{
    QWidget* proprietario = window();
    if (!Suggerimento) {
        Suggerimento = new FrmCalcoloVacuum(proprietario);
        Suggerimento->Collega(this);
    }
    ultimoSuggerimento = bottone;
    int tipo = 0;
    QString messaggio, didascalia;
    switch (bottone) {
    case 0:
        // Only the rpm hint uses type 1; all the others use type 0.
        tipo = 1;
        messaggio = Testo(24);
        didascalia = Testo(29);
        break;
    case 1:
        messaggio = Testo(24);
        didascalia = Testo(25);
        break;
    default: {
        // Buttons 2 and 3 take their value from the petrol samples. Without a valid suggestion,
        // Testo(23) is shown instead.
        const Mappetta::SuggerimentoBenzina s = Mappetta::CalcolaSuggerimentoBenzina(TBenz);
        if (!s.valido) {
            messaggio = Testo(23);
        } else {
            const QLabel* lbl = bottone == 2 ? LblMinDiff : LblTarget;
            // The list's caption, a blank line, then Testo(22) followed by the minimum difference
            // or the target.
            messaggio = lbl->text() + QStringLiteral("\r\n\r\n") + Testo(22)
                        + QString::number(bottone == 2 ? s.differenzaMinima : s.obiettivo);
        }
        break;
    }
    }
    Suggerimento->CaricaMessaggio(tipo, messaggio, didascalia);
}

#include "FrmTuning.moc"
