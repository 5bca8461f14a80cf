#include "ui/setup/FrmConfig.h"

#include "core/ConfigScale.h"
#include "core/Globali.h"
#include "core/Lingue.h"
#include "core/ModGlobFunct.h"
#include "core/Pagine.h"
#include "core/ValoreCampo.h"
#include "cycle/Richieste.h"
#include "ecu/ControlloModifiche.h"
#include "ecu/Modifiche.h"
#include "ecu/RegoleConfigurazione.h"
#include "files/Archivio.h"
#include "ui/setup/LayoutConfig.h"
#include "ui/shell/AnteprimaTasti.h"
#include "ui/shell/AdattaLista.h"
#include "ui/shell/Aspetto.h"
#include "ui/shell/PostoPannello.h"
#include "ui/shell/LayoutPrincipale.h"
#include "ui/shell/ListaLeggera.h"
#include "ui/shell/Twips.h"
#include "ui/shell/ListaChiusa.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QFile>
#include <QFrame>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLocale>
#include <QPushButton>
#include <QStyle>
#include <QFontMetrics>
#include <algorithm>
#include <QTableWidget>
#include <QWheelEvent>

namespace {

const QString MarcatorePagina = QStringLiteral("[Frm_Config]");
constexpr int TastoX = 88;
constexpr int TastoShift = 16;
constexpr int TastoCtrl = 17;
constexpr int TastoAlt = 18;
constexpr int ShiftCtrlAlt = ShiftMask | CtrlMask | AltMask;

// Scale-file list sections, in the order of the scan.
struct SezioneLista {
    const char* marcatore;
    QComboBox* FrmConfig::*lista;
    int32_t divisore;
    bool primaVoce19; // dictionary entry 19 ("off") as item 0
};
const SezioneLista Sezioni[] = {
    {"[Rpm di commutazione]", &FrmConfig::CmbSwtchRpm, 0, false},
    {"[Isteresi rpm decelerazione]", &FrmConfig::CmbSwtchIsteresi, 0, false},
    {"[Temperatura di commutazione]", &FrmConfig::CmbSwtchTemp, 0, false},
    {"[Ritardo commutazione s]", &FrmConfig::CmbSwtchRitardo, 0, false},
    {"[Forza commutazione s]", &FrmConfig::CmbSwtchForce, 0, true},
    {"[Tempo di sovrapposizione ms]", &FrmConfig::CmbSwitchSovrap, 0, false},
    {"[Ritardo commutazione singoli inj ms]", &FrmConfig::CmbTempoSeqInj, 0, false},
    {"[Num Bobine]", &FrmConfig::CmbNumBobine, 0, false},
    {"[Tempo AutoCalda s]", &FrmConfig::CmbTempoAutoCalda, 0, true},
    {"[Piedistallo Tempo Inj minimo us]", &FrmConfig::CmbMinOn, 1000, false},
    {"[Pressione di fine gas bar]", &FrmConfig::CmbSwtchBar, 1000, false},
    {"[Tempo di fine gas ms]", &FrmConfig::CmbSwtchDelayPress, 1000, false},
    {"[Tipo sensore pressione]", &FrmConfig::CmbTipoSensMap, 0, false},
    {"[CmbMinTempGas]", &FrmConfig::CmbMinTempGas, 0, true},
    {"[CmbDeltaMinTempGas]", &FrmConfig::CmbDeltaMinTempGas, 0, false},
};

// Captions: dictionary offset from the page's marker -> label.
struct Didascalia {
    int offset;
    QLabel* FrmConfig::*etichetta;
};
const Didascalia Didascalie[] = {
    {1, &FrmConfig::LblServizi},         {2, &FrmConfig::LblFiloRpm},
    {3, &FrmConfig::LblNumBobine},       {4, &FrmConfig::LblFattorex1x2},
    {5, &FrmConfig::LblEmergenza},       {6, &FrmConfig::LblSwtchRpm},
    {7, &FrmConfig::LblSwtchRitardo},    {8, &FrmConfig::LblSwtchTemp},
    {9, &FrmConfig::LblSwtchForce},      {10, &FrmConfig::LblSwitchSovra},
    {11, &FrmConfig::LblTempoSeqInj},    {12, &FrmConfig::LblDirSwtich},
    {13, &FrmConfig::LblIsteresi},       {14, &FrmConfig::LblTempoAutoCalda},
    {15, &FrmConfig::LblCommutazione},   {16, &FrmConfig::LblNumCilindri},
    {18, &FrmConfig::LblIniettore},      {19, &FrmConfig::LblTipoInj},
    {20, &FrmConfig::LblSens},           {21, &FrmConfig::LblTipoAlim},
    {22, &FrmConfig::LblMinOn},          {23, &FrmConfig::LblTurbo},
    {24, &FrmConfig::LblManagGas},       {25, &FrmConfig::LblFineGas},
    {26, &FrmConfig::LblSwtchBar},       {27, &FrmConfig::LblSwtchDelayPress},
    {31, &FrmConfig::LblExpert},         {32, &FrmConfig::LblTipoSensMap},
    {33, &FrmConfig::LblTipoSensTemp},   {34, &FrmConfig::LblLivello},
    {35, &FrmConfig::LblTipoLev},        {42, &FrmConfig::LblSogliaTensRpm},
    {47, &FrmConfig::LblAnticipo},       {48, &FrmConfig::LblMonoFuel},
    {51, &FrmConfig::LblConfSistema},    {52, &FrmConfig::LblMinTempGas},
    {53, &FrmConfig::LblDeltaMinTempGas},
};

// The rows that the design hides (the selection of page 2 shows most of them).
const char* const RigheNascosteInProgetto[] = {
    "LblIsteresi", "CmbSwtchIsteresi", "LblSwitchSovra", "CmbSwitchSovrap", "LblTempoAutoCalda",
    "CmbTempoAutoCalda", "LblServizi", "CmbServizi", "LblMinOn",
    "CmbMinOn", "LblMonoFuel", "CmbMonoFuel", "LblMinTempGas", "CmbMinTempGas", "LblDeltaMinTempGas",
    "CmbDeltaMinTempGas", "LblSwtchDelayPress", "CmbSwtchDelayPress", "LblSwtchBar", "CmbSwtchBar",
    "LblExpert", "LblTipoSensTemp", "CmbTipoSensTemp", "LblTipoSensMap", "CmbTipoSensMap",
    // The coil and the factor rows share a place: the rpm-signal setting
    // shows one of them at each refresh.
    "LblNumBobine", "CmbNumBobine", "LblFattorex1x2", "CmbFattorex1x2",
};

// The flag panel's three groups: field shown, edit list, request.
struct GruppoCaselle {
    const char* nome;
    int messaggio;
    int campo;
    int32_t richiesta;
};
const GruppoCaselle Gruppi[3] = {
    {"Check3", MsgStato, 2, RichiestaScriviMessaggio2},
    {"Check2", MsgConfigurazione, 33, RichiestaScriviMessaggio3},
    {"Check4", MsgConfigurazione, 49, RichiestaScriviMessaggio3},
};
// Their captions (design texts, the same in every language) and tops (twips).
const char* const CaptionCaselle[3][8] = {
    {"Mode Slav/Mast", "Taratura On/Off", "Obd Slav/Mast", "Abil. Adattività", "Abil. Emul Sonda",
     "Map Slav/Mast", "Diag On/Off", "MonoFuel"},
    {"NoFiloRpm", "Acc/Dec", "Abil. Temperat", "Abil. Servizi", "Dissuasore", "Tipo Carb.", "Safety Car.",
     "Abil. Fine Gas"},
    {"obd attivo", "Tick 64 us", "Partenza emerg.", "free", "free", "free", "free", "free"},
};
const int TopCheck3[8] = {180, 420, 660, 900, 1140, 1395, 1650, 1920};

// The panel's font: the default font, bold, at the design's 8.25 points, or
// smaller where a caption would not fit its box of the fixed panel.
QFont CaratterePannello()
{
    QFont f = QApplication::font();
    f.setBold(true);
    const QStyle* stile = QApplication::style();
    const int spazioCasella = Pixel(1815) - stile->pixelMetric(QStyle::PM_IndicatorWidth)
                              - stile->pixelMetric(QStyle::PM_CheckBoxLabelSpacing) - 2;
    const int spazioEtichetta = Pixel(1140 - 120) - 2;
    for (double punti = 8.25; punti > 5; punti -= 0.25) {
        f.setPointSizeF(punti);
        const QFontMetrics m(f);
        bool entra = m.horizontalAdvance(QStringLiteral("Config sist.")) <= spazioEtichetta;
        for (const auto& gruppo : CaptionCaselle)
            for (const char* c : gruppo)
                entra = entra && m.horizontalAdvance(QString::fromUtf8(c)) <= spazioCasella;
        if (entra)
            break;
    }
    return f;
}

// The failure box of the list filling.
void ErroreListe(int64_t numero, const QString& descrizione)
{
    MostraErrore(QStringLiteral("Error 002"), QStringLiteral("Config error"), false, {numero, descrizione});
}

QRect PixelRett(const QRectF& twips)
{
    return RettangoloPixel(qRound(twips.x()), qRound(twips.y()), qRound(twips.width()), qRound(twips.height()));
}

} // namespace

int IndicePrimoAlmeno(const QStringList& voci, double valore)
{
    const QLocale locale;
    for (int i = 0; i < voci.size(); ++i) {
        bool numero = false;
        const double v = locale.toDouble(voci[i].trimmed(), &numero);
        if (!numero || v >= valore)
            return i;
    }
    return -1;
}

QStringList VociLista(const QComboBox* lista)
{
    QStringList v;
    if (lista)
        for (int i = 0; i < lista->count(); ++i)
            v << lista->itemText(i);
    return v;
}

FrmConfig::FrmConfig(QWidget* parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("FrmConfig"));
    setAutoFillBackground(true);

    auto lista = [this](const char* nome) {
        auto* c = new ListaLeggera(this);
        c->setObjectName(QString::fromLatin1(nome));
        c->setEditable(false);
        c->setFocusPolicy(Qt::StrongFocus);
        return c;
    };
    auto etichetta = [this](const char* nome) {
        auto* l = new QLabel(this);
        l->setObjectName(QString::fromLatin1(nome));
        l->setAlignment(Qt::AlignRight | Qt::AlignTop);
        l->setWordWrap(true);
        return l;
    };
    auto titolo = [this](const char* nome) {
        auto* l = new QLabel(this);
        l->setObjectName(QString::fromLatin1(nome));
        l->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
        l->setAutoFillBackground(true);
        QPalette p = l->palette();
        p.setColor(QPalette::Window, QColor(0, 0, 128));
        p.setColor(QPalette::WindowText, Qt::white);
        l->setPalette(p);
        l->setIndent(6);
        return l;
    };
    auto pulsante = [this](const char* nome) {
        auto* b = new QPushButton(this);
        b->setObjectName(QString::fromLatin1(nome));
        b->setFocusPolicy(Qt::StrongFocus);
        return b;
    };

    CmbNumCilindri = lista("CmbNumCilindri");
    // The lists stand where the layout puts them: a size policy shows only in
    // a list's size hint, and only this list's is read (its height is every
    // list's). Setting a policy makes Qt build the list's pop-up at once, so
    // the other lists keep Qt's default one.
    CmbNumCilindri->setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
    CmbNumCilindri->setMinimumContentsLength(1);
    CmbSwtchRpm = lista("CmbSwtchRpm");
    CmbSwtchTemp = lista("CmbSwtchTemp");
    CmbSwtchForce = lista("CmbSwtchForce");
    CmbSwitchSovrap = lista("CmbSwitchSovrap");
    CmbTempoSeqInj = lista("CmbTempoSeqInj");
    CmbSwtchRitardo = lista("CmbSwtchRitardo");
    CmbswitchDir = lista("CmbswitchDir");
    CmbSwtchIsteresi = lista("CmbSwtchIsteresi");
    CmbNumBobine = lista("CmbNumBobine");
    CmbFiloRpm = lista("CmbFiloRpm");
    CmbServizi = lista("CmbServizi");
    CmbEmergenza = lista("CmbEmergenza");
    CmbFattorex1x2 = lista("CmbFattorex1x2");
    CmbTempoAutoCalda = lista("CmbTempoAutoCalda");
    CmbTipoLev = lista("CmbTipoLev");
    CmbTipoInj = lista("CmbTipoInj");
    CmbMinOn = lista("CmbMinOn");
    CmbTurbo = lista("CmbTurbo");
    CmbFineGas = lista("CmbFineGas");
    CmbSwtchBar = lista("CmbSwtchBar");
    CmbSwtchDelayPress = lista("CmbSwtchDelayPress");
    CmbTipoSensTemp = lista("CmbTipoSensTemp");
    CmbTipoSensMap = lista("CmbTipoSensMap");
    CmbMonoFuel = lista("CmbMonoFuel");
    CmbSogliaTensRpm = lista("CmbSogliaTensRpm");
    CmbConfSistema = lista("CmbConfSistema");
    CmbMinTempGas = lista("CmbMinTempGas");
    CmbDeltaMinTempGas = lista("CmbDeltaMinTempGas");
    CmbTempZero = lista("CmbTempZero");
    CmbSens = lista("CmbSens");
    CmbTipoAlim = lista("CmbTipoAlim");
    CmbTempZero->hide();
    CmbSens->hide();
    CmbTipoAlim->hide();

    LblServizi = etichetta("LblServizi");
    LblFiloRpm = etichetta("LblFiloRpm");
    LblNumBobine = etichetta("LblNumBobine");
    LblFattorex1x2 = etichetta("LblFattorex1x2");
    LblEmergenza = etichetta("LblEmergenza");
    LblSwtchRpm = etichetta("LblSwtchRpm");
    LblSwtchRitardo = etichetta("LblSwtchRitardo");
    LblSwtchTemp = etichetta("LblSwtchTemp");
    LblSwtchForce = etichetta("LblSwtchForce");
    LblSwitchSovra = etichetta("LblSwitchSovra");
    LblTempoSeqInj = etichetta("LblTempoSeqInj");
    LblDirSwtich = etichetta("LblDirSwtich");
    LblIsteresi = etichetta("LblIsteresi");
    LblTempoAutoCalda = etichetta("LblTempoAutoCalda");
    LblNumCilindri = etichetta("LblNumCilindri");
    LblTipoInj = etichetta("LblTipoInj");
    LblSens = etichetta("LblSens");
    LblTipoAlim = etichetta("LblTipoAlim");
    LblMinOn = etichetta("LblMinOn");
    LblTurbo = etichetta("LblTurbo");
    LblFineGas = etichetta("LblFineGas");
    LblSwtchBar = etichetta("LblSwtchBar");
    LblSwtchDelayPress = etichetta("LblSwtchDelayPress");
    LblTipoSensMap = etichetta("LblTipoSensMap");
    LblTipoSensTemp = etichetta("LblTipoSensTemp");
    LblTipoLev = etichetta("LblTipoLev");
    LblSogliaTensRpm = etichetta("LblSogliaTensRpm");
    LblAnticipo = etichetta("LblAnticipo");
    LblMonoFuel = etichetta("LblMonoFuel");
    LblConfSistema = etichetta("LblConfSistema");
    LblMinTempGas = etichetta("LblMinTempGas");
    LblDeltaMinTempGas = etichetta("LblDeltaMinTempGas");
    LblAnticipo->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    LblSens->hide();
    LblTipoAlim->hide();

    LblCommutazione = titolo("LblCommutazione");
    LblIniettore = titolo("LblIniettore");
    LblLivello = titolo("LblLivello");
    LblManagGas = titolo("LblManagGas");
    LblExpert = titolo("LblExpert");

    LblStatoAnticipoB = new QLabel(this);
    LblStatoAnticipoB->setObjectName(QStringLiteral("LblStatoAnticipoB"));
    LblStatoAnticipoB->setFrameShape(QFrame::Box);
    LblStatoAnticipoVal = new QLabel(this);
    LblStatoAnticipoVal->setObjectName(QStringLiteral("LblStatoAnticipoVal"));
    LblStatoAnticipoVal->setAlignment(Qt::AlignCenter);

    CmdTipoInj = pulsante("CmdTipoInj");
    CmdTipoLev = pulsante("CmdTipoLev");
    CmdSeqInj = pulsante("CmdSeqInj");
    CmdSwtchRitardo = pulsante("CmdSwtchRitardo");
    CmdSwtchRitardo->hide();
    // The pop-up buttons lie over the left part of their row's caption.
    CmdTipoInj->raise();
    CmdTipoLev->raise();

    for (const char* nome : RigheNascosteInProgetto)
        if (QWidget* w = findChild<QWidget*>(QString::fromLatin1(nome)))
            w->hide();

    // Delay table: a caption column and a column per pair, two rows.
    FrmRitardoCommutazione = new QFrame(this);
    FrmRitardoCommutazione->setObjectName(QStringLiteral("FrmRitardoCommutazione"));
    FrmRitardoCommutazione->setFrameShape(QFrame::Box);
    FrmRitardoCommutazione->setAutoFillBackground(true);
    GrdTemp = new QTableWidget(2, 9, FrmRitardoCommutazione);
    GrdTemp->setObjectName(QStringLiteral("GrdTemp"));
    GrdTemp->horizontalHeader()->hide();
    GrdTemp->verticalHeader()->hide();
    GrdTemp->setEditTriggers(QAbstractItemView::NoEditTriggers);
    // The current cell shows in the colours the page gives it (black on
    // yellow while highlighted, the window colour otherwise); a selection
    // colour drawn over it would hide them.
    GrdTemp->setSelectionMode(QAbstractItemView::NoSelection);
    GrdTemp->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    GrdTemp->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    for (int r = 0; r < GrdTemp->rowCount(); ++r)
        for (int c = 0; c < GrdTemp->columnCount(); ++c) {
            auto* cella = new QTableWidgetItem;
            if (c == 0) {
                cella->setFlags(Qt::ItemIsEnabled);
                cella->setBackground(QApplication::palette().button());
            }
            GrdTemp->setItem(r, c, cella);
        }
    FrmRitardoCommutazione->hide();
    connect(CmdSwtchRitardo, &QPushButton::clicked, this,
            [this] { FrmRitardoCommutazione->setVisible(!FrmRitardoCommutazione->isVisible()); });

    // Hidden flag panel: design place, font and colours; raw bits of three fields.
    Frame1 = new QFrame(this);
    Frame1->setObjectName(QStringLiteral("Frame1"));
    Frame1->setAutoFillBackground(true);
    Frame1->setFrameShape(QFrame::Box);
    Frame1->setGeometry(RettangoloPixel(0, 360, 2085, 6705));
    const QFont grassetto = CaratterePannello();
    QPalette verde = Frame1->palette();
    const QColor tinta = VerdePannelloNascosto(verde.color(QPalette::Window));
    verde.setColor(QPalette::WindowText, tinta);
    verde.setColor(QPalette::ButtonText, tinta);
    for (int g = 0; g < 3; ++g) {
        std::array<QCheckBox*, 8>& caselle = g == 0 ? Check3 : g == 1 ? Check2 : Check4;
        for (int i = 0; i < 8; ++i) {
            auto* c = new QCheckBox(QString::fromUtf8(CaptionCaselle[g][i]), Frame1);
            c->setObjectName(QStringLiteral("%1_%2").arg(QLatin1String(Gruppi[g].nome)).arg(i));
            c->setFont(grassetto);
            c->setPalette(verde);
            const int top = g == 0 ? TopCheck3[i] : g == 1 ? 2280 + 240 * i : 4380 + 240 * i;
            c->setGeometry(RettangoloPixel(105, top, 1815, 255));
            connect(c, &QCheckBox::clicked, this, [this, g, i] { ClickCasella(g, i); });
            caselle[static_cast<size_t>(i)] = c;
        }
    }
    Label1 = new QLabel(QStringLiteral("Config sist."), Frame1);
    Label1->setObjectName(QStringLiteral("Label1"));
    Label1->setFont(grassetto);
    Label1->setPalette(verde);
    Label1->adjustSize();
    Label1->move(Pixel(120), Pixel(6360));
    CmbConfSistemaId = new ListaLeggera(Frame1);
    CmbConfSistemaId->setObjectName(QStringLiteral("CmbConfSistemaId"));
    CmbConfSistemaId->setFont(grassetto);
    CmbConfSistemaId->setGeometry(RettangoloPixel(1140, 6300, 795, 315));
    {
        QPalette p = CmbConfSistemaId->palette();
        p.setColor(QPalette::Button, QColor(128, 255, 128));
        p.setColor(QPalette::Base, QColor(128, 255, 128));
        CmbConfSistemaId->setPalette(p);
    }
    Frame1->hide();
    Frame1->raise();

    // Navigation buttons.
    connect(CmdTipoInj, &QPushButton::clicked, this, [] { Chiama(Pagine.MDIFrm_SelezioneScheda, 3); });
    connect(CmdTipoLev, &QPushButton::clicked, this, [] { Chiama(Pagine.MDIFrm_SelezioneScheda, 4); });
    connect(CmdSeqInj, &QPushButton::clicked, this, [] { Chiama(Pagine.MDIFrm_SelezioneScheda, 22); });

    // Every list the user can pick a setting from: the wheel and the arrow
    // keys of a closed list write nothing.
    for (QComboBox* c : findChildren<QComboBox*>())
        if (c != CmbTempZero && c != CmbSens && c != CmbTipoAlim) {
            listeImpostazioni.push_back(c);
            c->installEventFilter(this);
        }
    indiciMostrati.assign(listeImpostazioni.size(), -1);

    PassiAggiornamento[PassoPannello] = [this] { AggiornaPannello(); };
    PassiAggiornamento[PassoConfSistema] = [this] { AggiornaConfSistema(); };
    CollegaImpostazioni();
    CollegaCommutazione();

    InstallaAnteprimaTasti(this, [this](int codice, int shift) { TastoSu(codice, shift); });

    Pagine.FrmConfig_AggiornaSelezioni = [this] { AggiornaSelezioni(); };
    Pagine.FrmConfig_RiempiCmbSwtch = [this] { RiempiCmbSwtch(RigheConfigScale); };
    Pagine.FrmConfig_CmbConfSistemaIndice = [this] { return CmbConfSistema->currentIndex(); };
    Pagine.FrmConfig_CaricaLingua = [this] { CaricaLingua(); };
    Pagine.FrmConfig_PercorsoConfSistema = [this] { return PercorsoConfSistema(); };
    Pagine.FrmConfig_MostraStatoAnticipo = [this](bool anticipato) { MostraStatoAnticipo(anticipato); };
    // The sequence page registers its own (it also ticks its box); until it
    // exists the rule alone answers.
    if (!Pagine.FrmSeqInj_SonoAnticipato)
        Pagine.FrmSeqInj_SonoAnticipato = [] { return SequenzaAnticipata(); };
}

FrmConfig::~FrmConfig()
{
    Pagine.FrmConfig_AggiornaSelezioni = nullptr;
    Pagine.FrmConfig_RiempiCmbSwtch = nullptr;
    Pagine.FrmConfig_CmbConfSistemaIndice = nullptr;
    Pagine.FrmConfig_CaricaLingua = nullptr;
    Pagine.FrmConfig_PercorsoConfSistema = nullptr;
    Pagine.FrmConfig_MostraStatoAnticipo = nullptr;
}

void FrmConfig::Carica()
{
    CaricaLingua();
    RiempiCmbSwtch(RigheConfigScale);
    AbilitaTabellaRitardi();
    for (int r = 0; r < 2; ++r)
        for (int c = 1; c < GrdTemp->columnCount(); ++c)
            GrdTemp->item(r, c)->setTextAlignment(Qt::AlignCenter);
}

void FrmConfig::CaricaLingua()
{
    for (const Didascalia& d : Didascalie)
        (this->*d.etichetta)->setText(Lingue.TestoSezione(MarcatorePagina, d.offset));
    const QString modifica = Lingue.TestoSezione(MarcatorePagina, 17);
    for (QPushButton* b : {CmdTipoInj, CmdTipoLev, CmdSwtchRitardo, CmdSeqInj})
        b->setText(modifica);
    VoceSogliaTensRpm1 = Lingue.TestoSezione(MarcatorePagina, 49);
    VoceSogliaTensRpm0 = Lingue.TestoSezione(MarcatorePagina, 50);
    // The row titles of the delay table follow a language change too.
    GrdTemp->item(0, 0)->setText(Lingue.Voce(23));
    GrdTemp->item(1, 0)->setText(Lingue.Voce(24));
}

void FrmConfig::RiempiCmbSwtch(const QStringList& righe)
{
    // 1. Scale-file sections. Every occurrence of a marker fills its list, so
    // the last one wins; a marker on the last line has no items to give.
    if (righe.isEmpty())
        ErroreListe(9, QStringLiteral("Subscript out of range"));
    for (int i = 0; i < righe.size(); ++i) {
        for (const SezioneLista& s : Sezioni) {
            if (righe[i] != QLatin1String(s.marcatore))
                continue;
            if (i + 1 >= righe.size()) {
                ErroreListe(9, QStringLiteral("Subscript out of range"));
                break;
            }
            const QString voci = s.primaVoce19 ? Lingue.Voce(19) + QLatin1Char('|') + righe[i + 1] : righe[i + 1];
            RiempiComboDaLista(voci, this->*s.lista, s.divisore);
            // A list of names speaks the page's language; numbers are left
            // as the filling wrote them.
            if (this->*s.lista == CmbTipoSensMap)
                for (int k = 0; k < CmbTipoSensMap->count(); ++k)
                    CmbTipoSensMap->setItemText(k, NomeCatalogo(CmbTipoSensMap->itemText(k)));
            break;
        }
    }

    // 2. Two-choice lists.
    const QString noSi = Lingue.Voce(19) + QLatin1Char('|') + Lingue.Voce(18);
    for (QComboBox* c : {CmbFiloRpm, CmbTurbo, CmbFineGas, CmbMonoFuel, CmbServizi, CmbEmergenza})
        RiempiComboDaLista(noSi, c, 0);
    RiempiComboDaLista(Lingue.Voce(55) + QLatin1Char('|') + Lingue.Voce(54), CmbswitchDir, 0);

    // 3. - 7. Fixed and type lists.
    CmbFattorex1x2->clear();
    CmbFattorex1x2->addItems({QStringLiteral(" x 1"), QStringLiteral(" x 2")});
    RiempiComboSensoriLivello(CmbTipoLev);
    CmbTipoInj->clear();
    for (const TipoIniettore& t : TipiIniettore)
        CmbTipoInj->addItem(NomeCatalogo(t.Nome));
    CmbTipoSensTemp->clear();
    for (const TipoSensoreTemp& t : TipiSensoreTemp)
        CmbTipoSensTemp->addItem(NomeCatalogo(t.Nome));
    CmbSogliaTensRpm->clear();
    CmbSogliaTensRpm->addItems({VoceSogliaTensRpm0, VoceSogliaTensRpm1});

    // 8. Templates.
    RiempiConfigurazioni();

    // 9. Reference pair of the delay table.
    CmbTempZero->clear();
    for (int k = 0; k <= GrdTemp->columnCount() - 2; ++k)
        CmbTempZero->addItem(QString::number(k));
    CmbTempZero->setCurrentIndex(2);

    // Filling selects nothing: the refresh does.
    for (QComboBox* c : listeImpostazioni)
        c->setCurrentIndex(-1);
    RicordaIndici();
}

void FrmConfig::RiempiConfigurazioni()
{
    CmbConfSistema->clear();
    CmbConfSistemaId->clear();
    percorsiConfigurazioni.clear();
    for (const ConfigurazioneSistema& c : ElencaConfigurazioniSistema()) {
        CmbConfSistema->addItem(c.nome);
        percorsiConfigurazioni << c.percorso;
        IdConfigurazioneLetto = c.id;
        if (c.id < 0) {
            // No id: say so when the file could not be read at all.
            QFile f(c.percorso);
            bool letto = f.open(QIODevice::ReadOnly);
            if (letto) {
                f.readAll();
                letto = f.error() == QFileDevice::NoError;
            }
            if (!letto)
                ErroreListe(75, QStringLiteral("Path/File access error: ") + c.percorso);
        }
        CmbConfSistemaId->addItem(QString::number(IdConfigurazioneLetto));
    }
    CmbConfSistema->setCurrentIndex(-1);
}

void FrmConfig::AbilitaTabellaRitardi()
{
    const int i = RigheConfigScale.indexOf(QStringLiteral("[TabellaRitardi]"));
    if (i < 0)
        return;
    // A key on the last line has no value: the single list stays.
    const bool tabella = i + 1 < RigheConfigScale.size() && RigheConfigScale[i + 1].trimmed() == QLatin1String("1");
    CmbSwtchRitardo->setVisible(!tabella);
    CmdSwtchRitardo->setVisible(tabella);
}

void FrmConfig::AggiornaSelezioni()
{
    AggiornamentoInCorso = true;
    for (const auto& passo : PassiAggiornamento)
        if (passo)
            passo();
    AggiornamentoInCorso = false;
    RicordaIndici();
}

void FrmConfig::AggiornaPannello()
{
    for (int g = 0; g < 3; ++g) {
        const std::array<QCheckBox*, 8>& caselle = g == 0 ? Check3 : g == 1 ? Check2 : Check4;
        for (int i = 0; i < 8; ++i) {
            // A field the message lacks leaves its box as it was.
            const auto campo = ValoreCampo(Gruppi[g].messaggio, Gruppi[g].campo);
            if (!campo)
                continue;
            const int32_t bit = 1 << i;
            caselle[static_cast<size_t>(i)]->setChecked((*campo & bit) == bit);
        }
    }
}

void FrmConfig::AggiornaConfSistema()
{
    // The first template whose id the ECU reports; an id the message lacks or
    // an item that is no number counts as a match where it is met.
    const auto id = ValoreCampo(MsgStrategia, 47);
    for (int i = 0; i < CmbConfSistemaId->count(); ++i) {
        bool numero = false;
        const int voce = CmbConfSistemaId->itemText(i).toInt(&numero);
        if (!id || !numero || voce == *id) {
            CmbConfSistema->setCurrentIndex(i);
            CmbConfSistemaId->setCurrentIndex(i);
            return;
        }
    }
    CmbConfSistema->setCurrentIndex(-1);
    CmbConfSistemaId->setCurrentIndex(-1);
}

void FrmConfig::RicordaIndici()
{
    for (size_t k = 0; k < listeImpostazioni.size(); ++k)
        indiciMostrati[k] = listeImpostazioni[k]->currentIndex();
}

void FrmConfig::RimettiLista(QComboBox* lista)
{
    for (size_t k = 0; k < listeImpostazioni.size(); ++k)
        if (listeImpostazioni[k] == lista)
            lista->setCurrentIndex(indiciMostrati[k]);
}

void FrmConfig::CollegaLista(QComboBox* lista, QLabel* didascalia, GestoreScelta gestore)
{
    // A list has one handler: linking it again replaces the earlier one.
    if (auto vecchio = collegamenti.find(lista); vecchio != collegamenti.end())
        disconnect(vecchio->second);
    collegamenti[lista] = connect(lista, &QComboBox::activated, this, [this, lista, didascalia, gestore](int indice) {
        if (AggiornamentoInCorso || RichiestaPendente != 0) {
            RimettiLista(lista);
            return;
        }
        const std::optional<Scrittura> s = gestore ? gestore(indice) : std::nullopt;
        if (!s) {
            RimettiLista(lista);
            return;
        }
        if (!ScriviScelta(*s, lista->itemText(indice), didascalia ? didascalia->text() : QString())) {
            if (s->aggiornaSeNonPresa)
                AggiornaSelezioni();
            else
                RimettiLista(lista);
            return;
        }
        for (size_t k = 0; k < listeImpostazioni.size(); ++k)
            if (listeImpostazioni[k] == lista)
                indiciMostrati[k] = indice;
    });
}

bool FrmConfig::ScriviScelta(const Scrittura& s, const QString& voce, const QString& impostazione)
{
    if (AggiornamentoInCorso || RichiestaPendente != 0)
        return false;
    if (!ControllaModifiche(s.messaggio, s.modifiche, voce, impostazione))
        return false;
    if (s.secondoMessaggio >= 0 && !ControllaModifiche(s.secondoMessaggio, s.secondeModifiche, voce, impostazione))
        return false;
    return RichiediOperazione(s.codice, true, [&s] {
        if (ListaModifiche* lista = ListaDelMessaggio(s.messaggio))
            *lista = s.modifiche;
        if (ListaModifiche* lista = ListaDelMessaggio(s.secondoMessaggio))
            *lista = s.secondeModifiche;
        if (s.dati)
            s.dati();
    });
}

void FrmConfig::ClickCasella(int gruppo, int indice)
{
    const std::array<QCheckBox*, 8>& caselle = gruppo == 0 ? Check3 : gruppo == 1 ? Check2 : Check4;
    QCheckBox* casella = caselle[static_cast<size_t>(indice)];
    const bool spuntata = casella->isChecked();
    const GruppoCaselle& g = Gruppi[gruppo];
    Scrittura s = NuovaScrittura(g.messaggio, g.richiesta, {Modifica{spuntata ? 1 : 0, g.campo, 1 << indice}});
    // Refused or not taken: the box shows again what the ECU holds.
    if (!ScriviScelta(s, spuntata ? QStringLiteral("1") : QStringLiteral("0"), casella->text()))
        casella->setChecked(!spuntata);
}

void FrmConfig::TastoSu(int codice, int shift)
{
    Chiama(Pagine.GestioneTastoF2, codice, shift);
    // Letting go of Shift, Ctrl or Alt after the chord is no key of its own:
    // some platforms still report the released modifier, which would close
    // the panel as soon as the chord is let go.
    if (shift != ShiftCtrlAlt || codice == TastoShift || codice == TastoCtrl || codice == TastoAlt)
        return;
    if (codice == TastoX && PannelloNascostoAperto == 0) {
        PannelloNascostoAperto = 1;
        Frame1->show();
        Frame1->raise();
        SpostaFrame1();
    } else {
        PannelloNascostoAperto = 0;
        Frame1->hide();
    }
}

bool FrmConfig::eventFilter(QObject* oggetto, QEvent* evento)
{
    if (oggetto == GrdTemp && FiltroGrigliaRitardi(evento))
        return true;
    if (EventoCheCambiaListaChiusa(oggetto, evento))
        return true;
    return QWidget::eventFilter(oggetto, evento);
}

void FrmConfig::resizeEvent(QResizeEvent* evento)
{
    QWidget::resizeEvent(evento);
    Disponi();
}

void FrmConfig::Disponi()
{
    AbilitaTabellaRitardi();

    // Fonts first: a list's height comes from its font.
    if (DimFontSchede > 0) {
        const QFont carattere = CarattereProgetto(DimFontSchede);
        QFont titoli = carattere;
        titoli.setBold(true);
        for (QWidget* w : findChildren<QWidget*>(Qt::FindDirectChildrenOnly)) {
            if (w == Frame1)
                continue;
            w->setFont(w == LblCommutazione || w == LblIniettore || w == LblLivello || w == LblManagGas
                               || w == LblExpert
                           ? titoli
                           : carattere);
        }
        GrdTemp->setFont(carattere);
    }

    const int altezzaLista = CmbNumCilindri->sizeHint().height();
    // The status box holds the wider of its two texts with a margin each side.
    const QFontMetrics fmStato(LblStatoAnticipoVal->font());
    const int largoStato = std::max(fmStato.horizontalAdvance(QStringLiteral("ON")),
                                    fmStato.horizontalAdvance(QStringLiteral("OFF")))
                           + 2 * fmStato.averageCharWidth();
    const LayoutConfig l =
        CalcolaLayoutConfig(Twips(width()), Twips(height()), Twips(altezzaLista), Twips(largoStato));
    for (const auto& [nome, rett] : l.controlli) {
        QWidget* w = findChild<QWidget*>(nome, Qt::FindDirectChildrenOnly);
        if (!w)
            continue;
        QRect r = PixelRett(rett);
        if (qobject_cast<QComboBox*>(w))
            r.setHeight(altezzaLista);
        w->setGeometry(r);
    }
    // A list narrower than its longest item shows it in a smaller font.
    if (DimFontSchede > 0)
        for (QComboBox* c : findChildren<QComboBox*>(Qt::FindDirectChildrenOnly))
            AdattaListaAlCampo(c, DimFontSchede);

    // A caption whose list starts right at its end keeps a blank's width
    // between its last letter and the list's value.
    for (QLabel* l : {LblSwtchBar, LblSwtchDelayPress, LblMinOn})
        l->setIndent(l->fontMetrics().horizontalAdvance(QLatin1Char(' ')));

    // The ON/OFF text in the middle of its box.
    LblStatoAnticipoVal->adjustSize();
    const QRect box = LblStatoAnticipoB->geometry();
    LblStatoAnticipoVal->move(box.center() - LblStatoAnticipoVal->rect().center());
    LblStatoAnticipoVal->raise();

    // The grid inside the delay panel.
    GrdTemp->setGeometry(PixelRett(l.griglia));
    for (int c = 0; c < GrdTemp->columnCount() && c < static_cast<int>(l.larghezzeColonne.size()); ++c)
        GrdTemp->setColumnWidth(c, Pixel(l.larghezzeColonne[static_cast<size_t>(c)]));
    for (int r = 0; r < GrdTemp->rowCount() && r < static_cast<int>(l.altezzeRighe.size()); ++r)
        GrdTemp->setRowHeight(r, Pixel(l.altezzeRighe[static_cast<size_t>(r)]));

    CmdTipoInj->raise();
    CmdTipoLev->raise();
    FrmRitardoCommutazione->raise();
    Frame1->raise();
    if (Frame1->isVisible())
        SpostaFrame1();
}

void FrmConfig::SpostaFrame1()
{
    // Its designed corner when nothing is read there; otherwise the nearest
    // place that hides no text of the page (a blank's width clear of them
    // where the page has room for that, touching them where it has not),
    // such as the changeover heading, which reaches below the designed top
    // on a tall page.
    const QPoint progetto = RettangoloPixel(QRect(0, 360, 0, 0)).topLeft();
    const int margine = fontMetrics().horizontalAdvance(QLatin1Char(' '));
    Frame1->move(
        PostoLibero(rect(), Frame1->size(), progetto, RettangoliTesti(this, Frame1), 4, margine).value_or(progetto));
}
