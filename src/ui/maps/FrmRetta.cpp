/*
 * Shows and edits the correction line as nine points joined by eight segments on a chart, with
 * their positions in read-only boxes, changed through arrow, alfa and offset buttons. Each press
 * changes Retta at once and redraws, while the write to the ECU is held by the delayed writer
 * `scrittura` that Timer1 polls. When it is due and the ECU takes a line, the write request is
 * posted and both frames stay disabled until Ridisponi_TabMod enables them again. Other pages
 * reach this one through services stored in Pagine and cleared on destruction. The reset, line
 * reset, switch and save buttons do nothing while a request is pending.
 */
#include "ui/maps/FrmRetta.h"

#include "core/ConfigScale.h"
#include "core/Globali.h"
#include "core/Lingue.h"
#include "core/ModGlobFunct.h"
#include "core/Pagine.h"
#include "core/Tempo.h"
#include "core/ValoreCampo.h"
#include "core/Dialoghi.h"
#include "cycle/CicloComunicazione.h"
#include "cycle/Richieste.h"
#include "files/ApriTutto.h"
#include "files/Archivio.h"
#include "files/FileConfigurazione.h"
#include "files/SalvaTutto.h"
#include "ui/maps/CambioModoMappa.h"
#include "ui/maps/ControlliMappa.h"
#include "ui/maps/FigureRetta.h"
#include "ui/maps/LayoutRetta.h"
#include "ui/shell/AnteprimaTasti.h"
#include "ui/shell/Aspetto.h"
#include "ui/shell/Tavolozza.h"
#include "ui/shell/FrmSalvaAprifile.h"
#include "ui/shell/LayoutPrincipale.h"
#include "ui/shell/ListaLeggera.h"
#include "ui/shell/Twips.h"

#include <QApplication>
#include <QComboBox>
#include <QCoreApplication>
#include <QDir>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPushButton>
#include <QFontMetrics>
#include <algorithm>
#include <cmath>

namespace {

// Dictionary section whose entries, counted from this marker, give the page's texts; CaricaLingua
// and TestoRetta read offsets 1 to 18 from it.
const QString MarcatoreRetta = QStringLiteral("[Frm_Retta]");
// Page number handed to the page selector by the compensation tables button.
constexpr int PaginaCompensazioni = 8;
// One step per chart item: nine points (indexes 0 to 8), then eight segments (9 to 16). A full
// reveal takes 17 ticks, about 680 ms at 40 ms each.
constexpr int PassiAnimazione = 17;
constexpr int AttesaAnimazioneMs = 40;
constexpr int PausaPassoMs = 200;

// Value box for the positions, alfa and offset. It only shows text, takes no focus and offers no
// context menu, so it is selected by a click (see eventFilter) and never edited.
QLineEdit* Casella(QWidget* genitore, const QString& nome)
{
    auto* t = new QLineEdit(genitore);
    t->setObjectName(nome);
    t->setReadOnly(true);
    t->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    t->setFocusPolicy(Qt::NoFocus);
    t->setContextMenuPolicy(Qt::NoContextMenu);
    return t;
}

QLabel* Etichetta(QWidget* genitore, const QString& nome, const QString& testo = QString())
{
    auto* l = new QLabel(testo, genitore);
    l->setObjectName(nome);
    return l;
}

// A box yellow and raised (selected) or white and flat. Disabled while a
// write is pending, its text stays greyed but readable on either colour.
void Marca(QLineEdit* t, bool selezionata)
{
    // The state is also stored as a property, 1 when selected and 0 otherwise, next to the style
    // sheet that draws it.
    t->setProperty("Appearance", selezionata ? 1 : 0);
    const QColor sfondo = selezionata ? QColor(255, 255, 0) : QColor(255, 255, 255);
    const QColor spento =
        TestoDisabilitatoLeggibile(QApplication::palette().color(QPalette::Disabled, QPalette::Text), sfondo);
    t->setStyleSheet(QStringLiteral("QLineEdit { background: %1; border: %2; } QLineEdit:disabled { color: %3; }")
                         .arg(sfondo.name(),
                              selezionata ? QStringLiteral("2px outset #a0a0a0") : QStringLiteral("1px solid #a0a0a0"),
                              spento.name()));
}

// Rounds through a scaled integer: Arrotonda(1.234, 2) scales to 123.4, rounds to 123 and returns
// 1.23. Halves follow nearbyint's current rounding mode.
double Arrotonda(double v, int decimali)
{
    const double f = std::pow(10.0, decimali);
    return std::nearbyint(v * f) / f;
}

QStringList Voci(const QComboBox* c)
{
    QStringList v;
    for (int i = 0; i < c->count(); ++i)
        v << c->itemText(i);
    return v;
}

} // namespace

FrmRetta::FrmRetta(QWidget* parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("FrmRetta"));
    // Archive dialog that the open and save functions receive, shown modal over the page's window.
    MostraArchivio = [this] {
        FrmSalvaAprifile dialogo(window());
        dialogo.exec();
    };
    // Without a parent the page stands as its own frameless window.
    if (!parent)
        setWindowFlags(Qt::FramelessWindowHint);
    CreaControlli();
    resize(Pixel(9645), Pixel(7710));
    // Key-ups seen by the page go to the shared key handler through TastoSu.
    InstallaAnteprimaTasti(this, [this](int codice, int shift) { TastoSu(codice, shift); });
    RegistraServizi();
    Carica();
}

FrmRetta::~FrmRetta()
{
    // Every service RegistraServizi stored is set back to null, so no caller reaches this page
    // through Pagine after it is gone.
    for (auto h : {&ServiziPagine::FrmRetta_CalcolaPuntiDaTabellaCorrezioni, &ServiziPagine::FrmRetta_Ridisponi_TabMod,
                   &ServiziPagine::FrmRetta_DeselezionaPuntiMod, &ServiziPagine::FrmRetta_CaricaLingua,
                   &ServiziPagine::FrmRetta_VisualizzaPuntoInjTimeMod, &ServiziPagine::FrmRetta_PlottaAnimata,
                   &ServiziPagine::FrmRetta_MappaSostituita})
        Pagine.*h = nullptr;
}

void FrmRetta::CreaControlli()
{
    FrmMod = new GraficoRetta(this);
    // The chart reads the trail from this page's member, so VisualizzaPuntoInjTimeMod only updates
    // it and asks the chart to redraw.
    FrmMod->scia = &scia;
    connect(FrmMod, &GraficoRetta::puntoCliccato, this, [this](int i) {
        // Only points 1 to 8 can be picked on the chart. Point 0 has no boxes, and a click on it
        // changes nothing.
        if (i >= 1 && i <= 8) {
            DeselezionaPuntiMod();
            SelezionaPuntoMod(i);
        }
    });

    // Axis caption: read-only, frameless and painted in the button colour. The filter watches it
    // so it hands the focus on (see eventFilter).
    auto didascalia = [this](const char* nome) {
        auto* t = new QLineEdit(this);
        t->setObjectName(QLatin1String(nome));
        t->setReadOnly(true);
        t->setFrame(false);
        t->setContextMenuPolicy(Qt::NoContextMenu);
        QPalette p = t->palette();
        p.setColor(QPalette::Base, p.color(QPalette::Button));
        t->setPalette(p);
        t->installEventFilter(this);
        return t;
    };
    TxtGasMod = didascalia("TxtGasMod");
    TxtPetrolMod = didascalia("TxtPetrolMod");
    TxtPetrolMod->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    // Hidden one-pixel box lowered behind the other controls; it only receives the focus that the
    // petrol caption gives away.
    Text1 = new QLineEdit(this);
    Text1->setObjectName(QStringLiteral("Text1"));
    Text1->setFrame(false);
    Text1->setReadOnly(true);
    Text1->setGeometry(0, 0, 1, 1);
    Text1->lower();

    FrmModPnt = new QGroupBox(this);
    FrmModPnt->setObjectName(QStringLiteral("FrmModPnt"));
    CmdModOpen = PulsanteFigura(FrmModPnt, "CmdModOpen", Figura::Apri);
    CmdModSave = PulsanteFigura(FrmModPnt, "CmdModSave", Figura::Salva);
    LblPlace = Etichetta(FrmModPnt, QStringLiteral("LblPlace"));
    LblMul = Etichetta(FrmModPnt, QStringLiteral("LblMul"));
    for (int i = 0; i < 8; ++i) {
        // Labels 1 to 8 over the boxes; index i holds point i + 1.
        LblXPos[std::size_t(i)] = Etichetta(FrmModPnt, QStringLiteral("LblXPos_%1").arg(i), QString::number(i + 1));
        LblXPos[std::size_t(i)]->setAlignment(Qt::AlignCenter);
        TxtXPos[std::size_t(i)] = Casella(FrmModPnt, QStringLiteral("TxtXPos_%1").arg(i));
        TxtYPos[std::size_t(i)] = Casella(FrmModPnt, QStringLiteral("TxtYPos_%1").arg(i));
        // Filtered so that a left click on either box selects its point.
        for (QLineEdit* t : {TxtXPos[std::size_t(i)], TxtYPos[std::size_t(i)]})
            t->installEventFilter(this);
    }
    const QColor blu(40, 90, 200);
    CmdUp = PulsanteFigura(FrmModPnt, "CmdUp", Figura::Freccia0, blu);
    CmdDown = PulsanteFigura(FrmModPnt, "CmdDown", Figura::Freccia180, blu);
    CmdRight = PulsanteFigura(FrmModPnt, "CmdRight", Figura::Freccia270, blu);
    CmdLeft = PulsanteFigura(FrmModPnt, "CmdLeft", Figura::Freccia90, blu);
    CmdResetLine = PulsanteFigura(FrmModPnt, "CmdResetLine", Figura::RipristinaRetta, QColor(), QColor(150, 220, 150));
    CmdSwictMap = PulsanteFigura(FrmModPnt, "CmdSwictMap", Figura::Freccia0, QColor(), QColor(255, 255, 192));
    CmdSwictMap->setIcon(Disegna(Figura::Matrice));
    CmdTableComp = Pulsante("CmdTableComp", Disegno::Tabelle, FrmModPnt);

    FrmModLine = new QGroupBox(this);
    FrmModLine->setObjectName(QStringLiteral("FrmModLine"));
    LblAlfa = Etichetta(FrmModLine, QStringLiteral("LblAlfa"));
    LblOffset = Etichetta(FrmModLine, QStringLiteral("LblOffset"));
    TxtALfaPos = Casella(FrmModLine, QStringLiteral("TxtALfaPos"));
    TxtOffsetPos = Casella(FrmModLine, QStringLiteral("TxtOffsetPos"));
    TxtALfaPos->installEventFilter(this);
    TxtOffsetPos->installEventFilter(this);
    const QColor rosso(200, 40, 40);
    CmdAlfaUp = PulsanteFigura(FrmModLine, "CmdAlfaUp", Figura::Piu, rosso);
    CmdAlfaDown = PulsanteFigura(FrmModLine, "CmdAlfaDown", Figura::Meno, blu);
    CmdOffsetUp = PulsanteFigura(FrmModLine, "CmdOffsetUp", Figura::Piu, rosso);
    CmdOffsetDown = PulsanteFigura(FrmModLine, "CmdOffsetDown", Figura::Meno, blu);
    CmdReset = PulsanteFigura(FrmModLine, "CmdReset", Figura::Ripristina, QColor(), QColor(240, 160, 160));
    LblTDead = Etichetta(FrmModLine, QStringLiteral("LblTDead"));
    LblMinOn = Etichetta(FrmModLine, QStringLiteral("LblMinOn"));
    // Hidden lists that only hold the dead-time and minimum-on values the two labels show after
    // their tags.
    CmbTempoMortoGas = new ListaLeggera(FrmModLine);
    CmbTempoMortoGas->setObjectName(QStringLiteral("CmbTempoMortoGas"));
    CmbTempoMortoGas->hide();
    CmbMinOn = new ListaLeggera(FrmModLine);
    CmbMinOn->setObjectName(QStringLiteral("CmbMinOn"));
    CmbMinOn->hide();

    // The move buttons: one step per press, the write armed at each release.
    const std::pair<QPushButton*, Mossa> mosse[] = {
        {CmdAlfaUp, Mossa::AlfaSu},     {CmdAlfaDown, Mossa::AlfaGiu}, {CmdOffsetUp, Mossa::OffsetSu},
        {CmdOffsetDown, Mossa::OffsetGiu}, {CmdLeft, Mossa::Sinistra}, {CmdRight, Mossa::Destra},
        {CmdUp, Mossa::Su},             {CmdDown, Mossa::Giu}};
    // Mouse down and up of any mouse button, seen before the button: a
    // press dragged off and back onto the button makes no second step.
    for (const auto& [b, m] : mosse) {
        // Kept for eventFilter, which maps a watched button to its move.
        mossePulsanti.push_back({b, m});
        b->installEventFilter(this);
    }
    connect(CmdReset, &QPushButton::clicked, this, [this] { CmdReset_Click(); });
    connect(CmdResetLine, &QPushButton::clicked, this, [this] { CmdResetLine_Click(); });
    connect(CmdSwictMap, &QPushButton::clicked, this, [this] { CmdSwictMap_Click(); });
    connect(CmdModOpen, &QPushButton::clicked, this, [this] { CmdModOpen_Click(); });
    connect(CmdModSave, &QPushButton::clicked, this, [this] { CmdModSave_Click(); });
    connect(CmdTableComp, &QPushButton::clicked, this,
            [] { Chiama(Pagine.MDIFrm_SelezioneScheda, PaginaCompensazioni); });

    // Polls the delayed write on the writer's own period, from construction onward; see
    // Timer1_Timer.
    Timer1 = new QTimer(this);
    Timer1->setObjectName(QStringLiteral("Timer1"));
    Timer1->setInterval(ScritturaRitardata::PeriodoMs);
    connect(Timer1, &QTimer::timeout, this, [this] { Timer1_Timer(); });
    Timer1->start();

    pausaPasso.setSingleShot(true);
    animazione.setInterval(AttesaAnimazioneMs);
    connect(&animazione, &QTimer::timeout, this, [this] { PassoAnimazione(); });
}

void FrmRetta::RegistraServizi()
{
    // Other pages call these through Pagine; the destructor clears every one.
    Pagine.FrmRetta_CalcolaPuntiDaTabellaCorrezioni = [this] { CalcolaPuntiDaTabellaCorrezioni(); };
    Pagine.FrmRetta_Ridisponi_TabMod = [this] { Ridisponi_TabMod(); };
    Pagine.FrmRetta_DeselezionaPuntiMod = [this] { DeselezionaPuntiMod(); };
    Pagine.FrmRetta_CaricaLingua = [this] { CaricaLingua(); };
    Pagine.FrmRetta_VisualizzaPuntoInjTimeMod = [this] { VisualizzaPuntoInjTimeMod(); };
    // Redraws the points with the reveal animation, refreshes the boxes and drops the selection.
    Pagine.FrmRetta_PlottaAnimata = [this] {
        PlottaMatricePuntiMod(true);
        AggiornaStatoPuntoMod();
        DeselezionaPuntiMod();
    };
    // Once the map is replaced, the points are recomputed from the correction table and the page
    // is laid out and redrawn.
    Pagine.FrmRetta_MappaSostituita = [this] {
        CalcolaPuntiDaTabellaCorrezioni();
        Ridisponi_TabMod();
        DeselezionaPuntiMod();
    };
}

void FrmRetta::Carica()
{
    // Texts come first because the layout sizes the label columns from their widths. The lists are
    // filled before the layout so AggiornaStatoPuntoMod can select their entries.
    CaricaLingua();
    RiempiCmbTempi(RigheConfigScale);
    Ridisponi_TabMod();
    // The default line is set after the layout, then drawn without animation together with its
    // boxes and reference line.
    DisponiMatriceModDefault(Retta);
    PlottaMatricePuntiMod(false);
    AggiornaStatoPuntoMod();
    PlottaRettaRiferimentoMod();
    DeselezionaPuntiMod();
}

// Dead time is field (15, 0) divided by 1000, or 0 when the field is missing: 800 gives 0.8.
double FrmRetta::TempoMortoMs() const { return ValoreCampo(15, 0).value_or(0) / 1000.0; }

// --- texts ---------------------------------------------------------------------

void FrmRetta::CaricaLingua()
{
    // Texts are entries at fixed offsets after the marker. Those for buttons and list labels go
    // into a Tag property, used later as a confirmation question or as the prefix of a shown
    // value.
    const int k = Lingue.CercaMarcatore(MarcatoreRetta, 0);
    const int l = Lingue.IdLingua();
    auto voce = [k, l](int n) { return Lingue.VoceDizionario(l, k + n); };
    TxtGasMod->setText(voce(1));
    TxtPetrolMod->setText(voce(2));
    LblPlace->setText(voce(4));
    LblMul->setText(voce(5));
    FrmModLine->setTitle(voce(6));
    LblAlfa->setText(voce(7));
    LblOffset->setText(voce(8));
    CmdReset->setProperty("Tag", voce(9));
    CmdResetLine->setProperty("Tag", voce(10));
    CmdSwictMap->setProperty("Tag", voce(11));
    LblTDead->setProperty("Tag", voce(12));
    LblMinOn->setProperty("Tag", voce(13));
    CmdSwictMap->setToolTip(voce(14));
    CmdTableComp->setToolTip(voce(15));
    FrmModPnt->setTitle(QString());
    // Rebuilds the two list labels from their new tags.
    AggiornaStatoPuntoMod();
}

void FrmRetta::RiempiCmbTempi(const QStringList& righe)
{
    // Each list is filled, with factor 1000, from the row that follows its section header.
    for (int i = 0; i < righe.size(); ++i) {
        const QString seguente = i + 1 < righe.size() ? righe[i + 1] : QString();
        if (righe[i] == QLatin1String("[Piedistallo Tempo Inj minimo us]"))
            RiempiComboDaLista(seguente, CmbMinOn, 1000);
        else if (righe[i] == QLatin1String("[TMORTOINJ]"))
            RiempiComboDaLista(seguente, CmbTempoMortoGas, 1000);
    }
}

// --- layout and chart ------------------------------------------------------------

void FrmRetta::resizeEvent(QResizeEvent* e)
{
    QWidget::resizeEvent(e);
    Ridisponi_TabMod();
}

void FrmRetta::ApplicaCaratteri()
{
    // The page font stays between 8 and 12 points whatever DimFontSchede holds; the chart gets one
    // point less.
    const double punti = std::clamp<double>(DimFontSchede, 8, 12);
    for (QWidget* w : findChildren<QWidget*>())
        if (w != FrmMod)
            Punti(w, punti);
    Punti(FrmMod, punti - 1);
}

void FrmRetta::InizVarMod()
{
    // Scale taken from the chart's size in twips; axes, points and zone all depend on it.
    const QRect t = RettangoloTwips(FrmMod->geometry());
    FrmMod->scala = ::InizVarMod(t.width(), t.height());
}

void FrmRetta::DisegnaAssiMod()
{
    FrmMod->assi = CostruisciAssi(FrmMod->scala);
    // The petrol caption is placed from the chart's twip geometry, with a size of 2700 by 270
    // twips.
    TxtPetrolMod->setGeometry(RettangoloPixel(
        PosizioneDidascaliaBenzina(RettangoloTwips(FrmMod->geometry()), QSize(2700, 270))));
    FrmMod->update();
}

void FrmRetta::Ridisponi_TabMod()
{
    // Guard against a nested call, such as a resize raised while fonts and geometries are being
    // set; such a call returns at once.
    if (inLayout)
        return;
    inLayout = true;
    ApplicaCaratteri();
    const QFontMetrics fm(LblPlace->font());
    // A label's width is its text advance in twips plus 90. The widest of the four left labels and
    // the wider of the two list labels size their columns.
    auto largo = [&fm](const QWidget* w) {
        const QString t = w->property("text").toString();
        return Twips(fm.horizontalAdvance(t)) + 90;
    };
    const EsitoLayoutRetta l =
        LayoutRetta(Twips(width()), Twips(height()), std::max({largo(LblPlace), largo(LblMul), largo(LblAlfa), largo(LblOffset)}),
                    std::max(largo(LblTDead), largo(LblMinOn)));
    auto metti = [](QWidget* w, const QRect& r) { w->setGeometry(RettangoloPixel(r)); };
    metti(FrmModPnt, l.FrmModPnt);
    metti(FrmModLine, l.FrmModLine);
    metti(FrmMod, l.FrmMod);
    metti(TxtGasMod, l.TxtGasMod);
    const std::pair<QWidget*, const QRect*> posti[] = {
        {CmdModOpen, &l.CmdModOpen},     {CmdModSave, &l.CmdModSave},       {LblPlace, &l.LblPlace},
        {LblMul, &l.LblMul},             {CmdUp, &l.CmdUp},                 {CmdRight, &l.CmdRight},
        {CmdResetLine, &l.CmdResetLine}, {CmdLeft, &l.CmdLeft},             {CmdDown, &l.CmdDown},
        {CmdSwictMap, &l.CmdSwictMap},   {CmdTableComp, &l.CmdTableComp},   {LblAlfa, &l.LblAlfa},
        {LblOffset, &l.LblOffset},       {TxtALfaPos, &l.TxtALfaPos},       {TxtOffsetPos, &l.TxtOffsetPos},
        {CmdAlfaDown, &l.CmdAlfaDown},   {CmdAlfaUp, &l.CmdAlfaUp},         {CmdOffsetDown, &l.CmdOffsetDown},
        {CmdOffsetUp, &l.CmdOffsetUp},   {CmdReset, &l.CmdReset},           {LblTDead, &l.LblTDead},
        {LblMinOn, &l.LblMinOn}};
    for (const auto& [w, r] : posti)
        metti(w, *r);
    for (std::size_t r = 0; r < 8; ++r) {
        metti(LblXPos[r], l.LblXPos[r]);
        metti(TxtXPos[r], l.TxtXPos[r]);
        metti(TxtYPos[r], l.TxtYPos[r]);
    }
    // Icons fill 80 % of the button; in the line frame they use a square of the button's height.
    for (QPushButton* b : FrmModPnt->findChildren<QPushButton*>())
        b->setIconSize(b->size() * 0.8);
    for (QPushButton* b : FrmModLine->findChildren<QPushButton*>())
        b->setIconSize(QSize(b->height(), b->height()) * 0.8);
    inLayout = false;

    // After the layout, scale, axes, points, boxes and reference line are rebuilt in this order,
    // each using the previous. The zone comes last because it rests on the axes' background.
    InizVarMod();
    DisegnaAssiMod();
    PlottaMatricePuntiMod(false);
    AggiornaStatoPuntoMod();
    PlottaRettaRiferimentoMod();
    // The frames disabled by a posted write are enabled again here.
    FrmModLine->setEnabled(true);
    FrmModPnt->setEnabled(true);
    DisponiZonaDiMinimaAperura();
}

void FrmRetta::PlottaMatricePuntiMod(bool cinema)
{
    // Y values are recomputed from the line first, so the rectangles below match Retta.
    RicalcolaYmod(Retta);
    const double d = TempoMortoMs();
    const ScalaRetta& s = FrmMod->scala;
    const int lato = FrmMod->LatoEtichette();
    for (int i = 0; i <= 8; ++i) {
        PuntoScena& p = FrmMod->punti[std::size_t(i)];
        const QRect r = RettangoloPunto(s, Retta.X[std::size_t(i)], Retta.Y[std::size_t(i)], d, lato);
        // An unchanged point keeps its state. A moved one gets a tooltip like "P3 (x ; y)" with
        // one decimal and is hidden so it can be revealed.
        if (r == p.rett)
            continue;
        p.rett = r;
        p.tooltip = QStringLiteral("P%1 (%2 ; %3)")
                        .arg(i)
                        .arg(FormattaNumero(Retta.X[std::size_t(i)], 1, 1), FormattaNumero(Retta.Y[std::size_t(i)], 1, 1));
        nascosti[std::size_t(i)] = true;
    }
    for (int i = 0; i < 8; ++i) {
        SegmentoScena& g = FrmMod->segmenti[std::size_t(i)];
        // Segment i joins points i and i + 1, so it changes when either end moved.
        const auto [pa, pb] = SegmentoTraPunti(FrmMod->punti[std::size_t(i)].rett, FrmMod->punti[std::size_t(i + 1)].rett);
        if (pa == g.a && pb == g.b)
            continue;
        g.a = pa;
        g.b = pb;
        nascosti[std::size_t(9 + i)] = true;
    }
    // Items still hidden by an animation stopped before its end are hidden here too, and are
    // revealed with the new ones.
    for (std::size_t k = 0; k < nascosti.size(); ++k)
        if (nascosti[k])
            (k < 9 ? FrmMod->punti[k].visibile : FrmMod->segmenti[k - 9].visibile) = false;
    // A running animation is stopped, and the new one starts from its first step.
    animazione.stop();
    passoAnimazione = 0;
    if (cinema) {
        animazione.start();
    } else {
        for (int k = 0; k < PassiAnimazione; ++k)
            Mostra(k);
    }
    FrmMod->update();
}

void FrmRetta::Mostra(int k)
{
    // Only a hidden item is touched; a repeated call changes nothing.
    if (!nascosti[std::size_t(k)])
        return;
    nascosti[std::size_t(k)] = false;
    (k < 9 ? FrmMod->punti[std::size_t(k)].visibile : FrmMod->segmenti[std::size_t(k - 9)].visibile) = true;
}

void FrmRetta::PassoAnimazione()
{
    // One item per tick in index order, points before segments. A step whose item is not hidden
    // still uses its tick.
    if (passoAnimazione < PassiAnimazione)
        Mostra(passoAnimazione);
    ++passoAnimazione;
    FrmMod->update();
    if (passoAnimazione >= PassiAnimazione)
        animazione.stop();
}

void FrmRetta::PlottaRettaRiferimentoMod()
{
    FrmMod->riferimento = RettaRiferimento(FrmMod->scala, Retta, TempoMortoMs());
    FrmMod->update();
}

void FrmRetta::AggiornaStatoPuntoMod()
{
    // Point 0 has no boxes: box r shows point r + 1. The offset box shows dead time plus offset.
    for (int r = 0; r < 8; ++r) {
        TxtXPos[std::size_t(r)]->setText(TestoPosizione(Retta.X[std::size_t(r + 1)]));
        TxtYPos[std::size_t(r)]->setText(FormattaNumero(Arrotonda(Retta.Arricchimento[std::size_t(r + 1)], 2), 2, 1));
    }
    TxtALfaPos->setText(FormattaNumero(Arrotonda(Retta.Alfa, 2), 2, 1));
    TxtOffsetPos->setText(FormattaNumero(Arrotonda(TempoMortoMs() + Retta.Offset, 2), 2, 1));

    const QString tagMorto = LblTDead->property("Tag").toString();
    // Looks for the dead-time list entry equal to the field value; a missing field is passed as
    // INT32_MIN. With no entry the index is -1 and the label shows its tag alone.
    const std::optional<int> morto = VoceUguale(Voci(CmbTempoMortoGas), ValoreCampo(15, 0).value_or(INT32_MIN));
    CmbTempoMortoGas->setCurrentIndex(morto.value_or(-1));
    LblTDead->setText(morto ? tagMorto + CmbTempoMortoGas->itemText(*morto) : tagMorto);

    const QString tagMin = LblMinOn->property("Tag").toString();
    // Minimum on-time comes from field (3, 36); when it is absent the label shows only its tag.
    const std::optional<int32_t> minimo = ValoreCampo(3, 36);
    const std::optional<int> voceMin = minimo ? VoceAlmeno(Voci(CmbMinOn), *minimo) : std::nullopt;
    CmbMinOn->setCurrentIndex(voceMin.value_or(-1));
    LblMinOn->setText(voceMin ? tagMin + CmbMinOn->itemText(*voceMin) : tagMin);

    // The newest trail marker: orange while any compensation table is on.
    bool abilitata = false;
    // A table counts as on when the second-last field of its message is 1. Messages beyond the
    // list, or with fewer than two fields, are skipped.
    for (int m : {8, 7, 9, 13}) {
        if (m < int(Messaggi.size())) {
            const Messaggio& msg = Messaggi[std::size_t(m)];
            const int n = msg.NumeroCampi();
            if (n >= 2 && msg.Valore[std::size_t(n - 2)] == 1)
                abilitata = true;
        }
    }
    FrmMod->coloreMarcatore = ColoreMarcatoreScia(FrmMod->coloreMarcatore, abilitata);
    FrmMod->update();
}

void FrmRetta::DisponiZonaDiMinimaAperura()
{
    const std::optional<int32_t> minimo = ValoreCampo(3, 36);
    // The zone is derived from the minimum-on value on the chart's scale and background, so the
    // axes must already be built.
    if (minimo)
        FrmMod->zona = ZonaMinimaApertura(FrmMod->scala, FrmMod->assi.sfondo, *minimo);
    else // no value: the band keeps its height and rests on the background again
        FrmMod->zona = QRect(FrmMod->assi.sfondo.left(),
                             FrmMod->assi.sfondo.top() + FrmMod->assi.sfondo.height() - FrmMod->zona.height(),
                             FrmMod->assi.sfondo.width(), FrmMod->zona.height());
    FrmMod->update();
}

void FrmRetta::VisualizzaPuntoInjTimeMod()
{
    // Without a reading now the trail runs back to the origin, as with the key off.
    const bool vivi = ValoriLiveValidi();
    // Key on means bit 0 of field (1, 37).
    const bool chiave = vivi && (ValoreCampo(1, 37).value_or(0) & 1) != 0;
    // Field (2, 0) is passed even without live values.
    scia.Aggiorna(FrmMod->scala, vivi ? ValoreCampo(1, 15).value_or(0) : 0, vivi ? ValoreCampo(1, 7).value_or(0) : 0,
                  chiave, ValoreCampo(2, 0).value_or(0), vivi ? ValoreCampo(2, 1).value_or(0) : 0);
    FrmMod->AggiornaScia();
}

void FrmRetta::CalcolaPuntiDaTabellaCorrezioni() { ::CalcolaPuntiDaTabellaCorrezioni(TabellaCorrezioni, Retta); }

// --- selection -------------------------------------------------------------------

int FrmRetta::GetSelPunto() const
{
    // Returns the first selected point, or -1. With the whole line selected every point is
    // selected, so 0 comes back.
    for (int i = 0; i <= 8; ++i)
        if (FrmMod->punti[std::size_t(i)].selezionato)
            return i;
    return -1;
}

void FrmRetta::SelezionaPuntoMod(int punto)
{
    if (punto < 0 || punto > 8)
        return;
    FrmMod->punti[std::size_t(punto)].selezionato = true;
    // Point 0 has no boxes to mark.
    if (punto >= 1) {
        Marca(TxtXPos[std::size_t(punto - 1)], true);
        Marca(TxtYPos[std::size_t(punto - 1)], true);
    }
    FrmMod->update();
}

void FrmRetta::DeselezionaPuntiMod()
{
    for (PuntoScena& p : FrmMod->punti)
        p.selezionato = false;
    for (int r = 0; r < 8; ++r) {
        Marca(TxtXPos[std::size_t(r)], false);
        Marca(TxtYPos[std::size_t(r)], false);
    }
    Marca(TxtALfaPos, false);
    Marca(TxtOffsetPos, false);
    FrmMod->update();
}

void FrmRetta::SelezionaRetta(QLineEdit* casella)
{
    // Selecting the line selects all nine points and marks the chosen alfa or offset box.
    for (PuntoScena& p : FrmMod->punti)
        p.selezionato = true;
    Marca(casella, true);
    FrmMod->update();
}

bool FrmRetta::eventFilter(QObject* o, QEvent* e)
{
    // A button acts only while enabled. A disabled frame also disables its buttons, so no step is
    // taken while a write is pending.
    if (e->type() == QEvent::MouseButtonPress || e->type() == QEvent::MouseButtonRelease)
        for (const auto& [b, mossa] : mossePulsanti)
            if (o == b && b->isEnabled()) {
                if (e->type() == QEvent::MouseButtonPress)
                    Premi(mossa);
                else
                    Rilascia();
            }
    if (e->type() == QEvent::FocusIn) {
        // The two axis captions never keep the focus.
        if (o == TxtGasMod)
            CmdResetLine->setFocus();
        else if (o == TxtPetrolMod)
            Text1->setFocus();
    }
    // A left click on a point box selects that point alone; a click on alfa or offset selects the
    // whole line.
    if (e->type() == QEvent::MouseButtonPress && static_cast<QMouseEvent*>(e)->button() == Qt::LeftButton) {
        for (int r = 0; r < 8; ++r)
            if (o == TxtXPos[std::size_t(r)] || o == TxtYPos[std::size_t(r)]) {
                DeselezionaPuntiMod();
                SelezionaPuntoMod(r + 1);
            }
        if (o == TxtALfaPos || o == TxtOffsetPos) {
            DeselezionaPuntiMod();
            SelezionaRetta(static_cast<QLineEdit*>(o));
        }
    }
    // Events are passed on, so the watched widgets still receive them.
    return QWidget::eventFilter(o, e);
}

void FrmRetta::TastoSu(int codice, int shift) { Chiama(Pagine.GestioneTastoF2, codice, shift); }

// --- the move buttons and the delayed write ---------------------------------------

void FrmRetta::Premi(Mossa mossa)
{
    // Each press is reported to the delayed writer before the step is applied.
    scrittura.Pressione();
    int p = 0;
    // Alfa and offset moves select the whole line and use point 0. Arrow moves use the selected
    // point, which is -1 when none is selected.
    if (mossa == Mossa::AlfaSu || mossa == Mossa::AlfaGiu || mossa == Mossa::OffsetSu || mossa == Mossa::OffsetGiu) {
        DeselezionaPuntiMod();
        SelezionaRetta(mossa == Mossa::AlfaSu || mossa == Mossa::AlfaGiu ? TxtALfaPos : TxtOffsetPos);
    } else {
        p = GetSelPunto();
    }
    // A move that ApplicaMossa refuses leaves the page untouched and starts no pause.
    if (!ApplicaMossa(Retta, mossa, p, TempoMortoMs()))
        return;
    PlottaMatricePuntiMod(false);
    AggiornaStatoPuntoMod();
    PlottaRettaRiferimentoMod();
    // The step pause runs on its own timer: the window goes on processing
    // events (the release, a further press, the page's timer), and a press
    // during it simply starts it again.
    pausaPasso.start(PausaPassoMs);
}

// Release time in microseconds, handed to the delayed writer.
void FrmRetta::Rilascia() { scrittura.Rilascio(TempoUsec()); }

namespace {
// Online only an ECU in line mode takes a line: in matrix mode the packed
// table would overwrite its map (offline the write itself sets the mode).
bool RettaScrivibile() { return StatoComunicazione == 4 || (MatSoglie[15] & 0x04) != 0; }
} // namespace

void FrmRetta::Timer1_Timer()
{
    // Each tick gets the time and whether no request is pending, and returns whether the write is
    // due now.
    if (!scrittura.tick(TempoUsec(), RichiestaPendente == 0))
        return;
    if (!RettaScrivibile())
        return;
    // The frames are disabled only once the request is taken, and stay so until Ridisponi_TabMod.
    if (RichiediOperazione(RichiestaScriviRetta, true)) {
        FrmModLine->setEnabled(false);
        FrmModPnt->setEnabled(false);
    }
}

// --- resets, switch, files ---------------------------------------------------------

namespace {
// Same entries as CaricaLingua, read at call time in the current language.
QString TestoRetta(int n) { return Lingue.VoceDizionario(Lingue.IdLingua(), Lingue.CercaMarcatore(MarcatoreRetta, 0) + n); }
const QString Accapo = QStringLiteral("\r\n");
// The map pages' section: the ECU holds a matrix, no line is written.
const QString MarcatoreMatrix = QStringLiteral("[Frm_Matrix]");
// Entry of the matrix section used for RettaAccettata's warning.
constexpr int VoceMappaAMatrice = 15;
void Avviso(const QString& testo) { MostraBox(testo, QMessageBox::Ok, QMessageBox::Warning, TitoloProgramma()); }
// A new line is written only into an ECU that takes one; the fitter is told otherwise.
bool RettaAccettata()
{
    if (RettaScrivibile())
        return true;
    Avviso(Lingue.TestoSezione(MarcatoreMatrix, VoceMappaAMatrice));
    return false;
}
bool Domanda(const QString& testo, const QString& titolo)
{
    return MostraBox(testo, QMessageBox::Yes | QMessageBox::No, QMessageBox::Question, titolo) == QMessageBox::Yes;
}
} // namespace

// Points animated, boxes refreshed, selection dropped, reference line redrawn.
void FrmRetta::DisegnaNuovaRetta()
{
    PlottaMatricePuntiMod(true);
    AggiornaStatoPuntoMod();
    DeselezionaPuntiMod();
    PlottaRettaRiferimentoMod();
}

void FrmRetta::CmdReset_Click()
{
    // Like the map pages' buttons, nothing while a request is pending: the
    // page never shows a line that is then not written.
    if (RichiestaPendente != 0 || !RettaAccettata())
        return;
    // The question is the text stored in the button's Tag; the title is a single space.
    if (!Domanda(CmdReset->property("Tag").toString(), QStringLiteral(" ")))
        return;
    // Empty path when the configuration page has stored no service.
    const QString path = Pagine.FrmConfig_PercorsoConfSistema ? Pagine.FrmConfig_PercorsoConfSistema() : QString();
    // The template is read into copies. The global map and table are assigned only inside the
    // callback handed to the write request, and each failure shows its warning and leaves both
    // unchanged.
    TipoMappa mappa = MappaCorrezione;
    TipoTabellaCorrezioni tabella = TabellaCorrezioni;
    switch (LeggiTemplateRetta(path, mappa, tabella)) {
    case EsitoTemplateRetta::NessunaConfigurazione:
        Avviso(TestoRetta(16));
        return;
    case EsitoTemplateRetta::FileNonLeggibile:
        Avviso(TestoRetta(17) + Accapo + Accapo + QDir::toNativeSeparators(path));
        return;
    case EsitoTemplateRetta::NonInModoRetta:
        Avviso(TestoRetta(18));
        return;
    case EsitoTemplateRetta::Letto:
        break;
    }
    ScriviRettaNuova([&] {
        MappaCorrezione = mappa;
        TabellaCorrezioni = tabella;
        CalcolaPuntiDaTabellaCorrezioni();
        DisegnaNuovaRetta();
    });
}

void FrmRetta::ScriviRettaNuova(const std::function<void()>& nuovaRetta)
{
    if (!RichiediOperazione(RichiestaScriviRetta, true, nuovaRetta)) {
        // Taken while the question was open: the line stays as it was.
        AvvisoAltraOperazioneInCorso();
        return;
    }
    // The request writes the whole line, earlier presses included; the
    // frames rest until the dispatcher has written it, as after a move.
    scrittura.Pressione();
    FrmModLine->setEnabled(false);
    FrmModPnt->setEnabled(false);
}

void FrmRetta::CmdResetLine_Click()
{
    // Same checks and question as CmdReset_Click, but the points are put back on the straight
    // line.
    if (RichiestaPendente != 0 || !RettaAccettata())
        return;
    if (!Domanda(CmdResetLine->property("Tag").toString(), QStringLiteral(" ")))
        return;
    ScriviRettaNuova([this] {
        DisponiPuntiSuLineaMod(Retta);
        DisegnaNuovaRetta();
    });
}

void FrmRetta::CmdSwictMap_Click()
{
    if (RichiestaPendente != 0)
        return;
    // Presses not yet written go into the matrix with the line they made. Their
    // write is held while the question is open: posted meanwhile it would
    // take the slot from the switch, and after the switch it would overwrite
    // the new matrix.
    const bool nonScritte = scrittura.Armata();
    scrittura.Pressione();
    // The button's Tag holds the confirmation question.
    if (!ConsentiCambioModo(CmdSwictMap->property("Tag").toString())) {
        if (nonScritte)
            scrittura.Rilascio(TempoUsec());
        return;
    }
    // On success the held presses go with the switch, and the method ends here.
    if (PassaAMatrice(nonScritte))
        return;
    if (nonScritte)
        scrittura.Rilascio(TempoUsec());
    // On failure the held write is released again, and the fitter is told another operation is
    // running.
    AvvisoAltraOperazioneInCorso();
}

void FrmRetta::CmdModOpen_Click()
{
    // The file's map replaces the line: no earlier press is written over it.
    if (ApriTutto(MostraArchivio) == EsitoApriTutto::Postato)
        scrittura.Pressione();
}

void FrmRetta::CmdModSave_Click()
{
    // Pending events are handled first, so a request they post is seen by the check below.
    ElaboraEventiPendenti();
    if (RichiestaPendente != 0)
        return;
    SalvaTutto(MostraArchivio);
}
