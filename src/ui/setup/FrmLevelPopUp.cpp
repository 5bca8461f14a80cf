#include "ui/setup/FrmLevelPopUp.h"

#include "core/ConfigScale.h"
#include "core/Dialoghi.h"
#include "core/Globali.h"
#include "core/Lingue.h"
#include "core/Messaggio.h"
#include "core/Pagine.h"
#include "core/ValoreCampo.h"
#include "core/ValoriLive.h"
#include "cycle/Richieste.h"
#include "ecu/Modifiche.h"
#include "ui/setup/CalcoliLivello.h"
#include "ui/shell/AnteprimaTasti.h"
#include "ui/shell/Aspetto.h"
#include "ui/shell/Twips.h"

#include <QFontMetrics>
#include <QGroupBox>
#include <QLabel>
#include <QPainter>
#include <QPushButton>
#include <QScrollBar>
#include <QShowEvent>

namespace {

const QString MarcatoreLivello = QStringLiteral("[FrmLevel]");
const char* const NomiRighe[4] = {"3/4 - 4/4", "2/4 - 3/4", "1/4 - 2/4", "R - 1/4"};
constexpr int YRighe[4] = {600, 1320, 2040, 2760};
constexpr int YNomiRighe[4] = {660, 1410, 2115, 2790};
// The window's outer size in twips: the design width; the height holds the
// caption row and the lowest value box with the design's margin.
constexpr int LarghezzaFinestra = 6900;
constexpr int AltezzaContenuto = 5700;

QColor Verde() { return QColor(0x00, 0xFF, 0x00); }
QColor Rosso() { return QColor(0xFF, 0x00, 0x00); }

QLabel* Etichetta(QWidget* padre, const char* nome, double punti)
{
    auto* l = new QLabel(padre);
    l->setObjectName(QLatin1String(nome));
    l->setTextFormat(Qt::PlainText);
    l->setFont(CarattereProgetto(punti, true));
    return l;
}

QLabel* Riquadro(QWidget* padre, const char* nome, double punti)
{
    QLabel* l = Etichetta(padre, nome, punti);
    l->setFrameShape(QFrame::Box);
    l->setAlignment(Qt::AlignCenter);
    return l;
}

// The type of the ECU's level-sensor code, or nullptr.
const TipoSensoreLivello* TipoAttuale()
{
    const auto codice = ValoreCampo(MsgConfigurazione, 25);
    if (!codice)
        return nullptr;
    const int32_t i = CercaSensoreLivello(static_cast<int16_t>(*codice));
    if (i < 0 || i >= static_cast<int32_t>(TipiSensoreLivello.size()))
        return nullptr;
    return &TipiSensoreLivello[static_cast<size_t>(i)];
}

// The window whose procedures the hooks call now.
FrmLevelPopUp* Registrata = nullptr;

bool Invertito(const TipoSensoreLivello& tipo) { return (tipo.Opzioni & OpzioneLivelloInvertito) != 0; }

QString Voce(int indice) { return Lingue.VoceDizionario(Lingue.IdLingua(), indice); }

// A button caption as the button can show it: on one line when it fits,
// otherwise broken at the space that makes the longer of two lines shortest.
void Didascalia(QPushButton* b, const QString& testo)
{
    const QFontMetrics fm(b->font());
    const int utile = b->width() - 8;
    QString mostrato = testo;
    if (fm.horizontalAdvance(testo) > utile) {
        int migliore = -1;
        int larghezzaMigliore = 0;
        for (int i = testo.indexOf(QLatin1Char(' ')); i >= 0; i = testo.indexOf(QLatin1Char(' '), i + 1)) {
            const int w = std::max(fm.horizontalAdvance(testo.left(i)), fm.horizontalAdvance(testo.mid(i + 1)));
            if (migliore < 0 || w < larghezzaMigliore) {
                migliore = i;
                larghezzaMigliore = w;
            }
        }
        if (migliore >= 0)
            mostrato = testo.left(migliore) + QLatin1Char('\n') + testo.mid(migliore + 1);
    }
    b->setText(mostrato);
    b->setProperty("Didascalia", testo);
}

} // namespace

ShapeRiserva::ShapeRiserva(QWidget* parent) : QWidget(parent)
{
    setAttribute(Qt::WA_TransparentForMouseEvents);
}

void ShapeRiserva::ImpostaPieno(bool valore)
{
    if (pieno == valore)
        return;
    pieno = valore;
    update();
}

void ShapeRiserva::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(QPen(Rosso(), 1));
    p.setBrush(pieno ? QBrush(Rosso()) : Qt::NoBrush);
    const double raggio = std::min(width(), height()) / 3.0;
    p.drawRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), raggio, raggio);
}

FrmLevelPopUp::FrmLevelPopUp(QWidget* parent) : PaginaPopup(parent)
{
    setObjectName(QStringLiteral("FrmLevelPopUp"));
    setFixedSize(Pixel(LarghezzaFinestra), AltezzaTitolo + 2 * Bordo + Pixel(AltezzaContenuto));
    QWidget* area = Contenuto();

    FrmLevel = new QGroupBox(area);
    FrmLevel->setObjectName(QStringLiteral("FrmLevel"));
    FrmLevel->setFont(CarattereProgetto(9.75, true));
    FrmLevel->setGeometry(RettangoloPixel(180, 120, 6525, 4215));

    for (int i = 0; i < 4; ++i) {
        const QByteArray n = QByteArray::number(i);
        LblLevel[i] = Etichetta(FrmLevel, ("LblLevel_" + n).constData(), 9.75);
        LblLevel[i]->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
        LblLevel[i]->setText(QLatin1String(NomiRighe[i]));
        // Right-aligned against the bar; widened to the left so that the row
        // names of the program's font are never cut.
        LblLevel[i]->setGeometry(RettangoloPixel(60, YNomiRighe[i], 990, 285));

        auto* barra = new QScrollBar(Qt::Horizontal, FrmLevel);
        barra->setObjectName(QStringLiteral("HScrLevel_%1").arg(i));
        barra->setRange(ContiMinimi, ContiMassimi);
        barra->setSingleStep(8);
        barra->setPageStep(50);
        // A dragged thumb is written once, where it is let go.
        barra->setTracking(false);
        barra->setGeometry(RettangoloPixel(1140, YRighe[i], 3630, 390));
        connect(barra, &QScrollBar::valueChanged, this, [this, i] { HScrLevel_Change(i); });
        HScrLevel[i] = barra;

        LblLevelVal[i] = Riquadro(FrmLevel, ("LblLevelVal_" + n).constData(), 12);
        LblLevelVal[i]->setGeometry(RettangoloPixel(4800, YRighe[i], 1275, 390));
        QPalette p = LblLevelVal[i]->palette();
        p.setColor(QPalette::Window, Verde());
        LblLevelVal[i]->setPalette(p);
    }

    ShpRiserva = new ShapeRiserva(FrmLevel);
    ShpRiserva->setObjectName(QStringLiteral("ShpRiserva"));
    ShpRiserva->setGeometry(RettangoloPixel(5880, 3240, 195, 105));

    auto pulsante = [this](const char* nome, int x) {
        auto* b = new QPushButton(FrmLevel);
        b->setObjectName(QLatin1String(nome));
        b->setFont(CarattereProgetto(9.75, true));
        b->setGeometry(RettangoloPixel(x, 3420, 1815, 615));
        return b;
    };
    CmdMinimo = pulsante("CmdMinimo", 180);
    CmdLevDef = pulsante("CmdLevDef", 2280);
    CmdMassimo = pulsante("CmdMassimo", 4320);
    connect(CmdMinimo, &QPushButton::clicked, this, &FrmLevelPopUp::CmdMinimo_Click);
    connect(CmdLevDef, &QPushButton::clicked, this, &FrmLevelPopUp::CmdLevDef_Click);
    connect(CmdMassimo, &QPushButton::clicked, this, &FrmLevelPopUp::CmdMassimo_Click);

    // The hint sits above the rows, where the frame has room.
    LblTipoSconosciuto = Etichetta(FrmLevel, "LblTipoSconosciuto", 9.75);
    LblTipoSconosciuto->setAlignment(Qt::AlignCenter);
    LblTipoSconosciuto->setWordWrap(true);
    LblTipoSconosciuto->setGeometry(RettangoloPixel(180, 240, 6165, 345));
    QPalette ph = LblTipoSconosciuto->palette();
    ph.setColor(QPalette::WindowText, QColor(0xC0, 0x00, 0x00));
    LblTipoSconosciuto->setPalette(ph);
    LblTipoSconosciuto->hide();

    LblValFisLevelNoFil = Etichetta(area, "LblValFisLevelNoFil", 9.75);
    LblValFisLevelNoFil->setGeometry(RettangoloPixel(420, 4560, 3870, 375));
    LblSensValNoFiltrato = Riquadro(area, "LblSensValNoFiltrato", 13.5);
    LblSensValNoFiltrato->setGeometry(RettangoloPixel(4440, 4500, 1605, 480));
    LblValFisLevel = Etichetta(area, "LblValFisLevel", 9.75);
    LblValFisLevel->setGeometry(RettangoloPixel(420, 5160, 3870, 375));
    LblSensValFiltrato = Riquadro(area, "LblSensValFiltrato", 13.5);
    LblSensValFiltrato->setGeometry(RettangoloPixel(4440, 5100, 1605, 480));

    InstallaAnteprimaTasti(this, [](int codice, int shift) { Chiama(Pagine.GestioneTastoF2, codice, shift); });

    Pagine.FrmLevelPopUp_CaricaSoglieLivello = [this] { CaricaSoglieLivello(); };
    Pagine.FrmLevelPopUp_CaricaLivelliAttuale = [this] { CaricaLivelliAttuale(); };
    Pagine.FrmLevelPopUp_CaricaLingua = [this] { CaricaLingua(); };
    Registrata = this;

    CaricaLingua();
}

FrmLevelPopUp::~FrmLevelPopUp()
{
    // Nothing may call into a window that is gone.
    if (Registrata == this) {
        Pagine.FrmLevelPopUp_CaricaSoglieLivello = nullptr;
        Pagine.FrmLevelPopUp_CaricaLivelliAttuale = nullptr;
        Pagine.FrmLevelPopUp_CaricaLingua = nullptr;
        Registrata = nullptr;
    }
}

void FrmLevelPopUp::showEvent(QShowEvent* evento)
{
    setWindowTitle(Lingue.Voce(0) + VersioneProgramma);
    if (Pagine.MDIFrm_Icona)
        setWindowIcon(Pagine.MDIFrm_Icona());
    PaginaPopup::showEvent(evento);
}

void FrmLevelPopUp::CaricaLingua()
{
    setWindowTitle(Lingue.Voce(0) + VersioneProgramma);
    // Without the marker the offsets count from past the last entry: empty texts.
    const int m = Lingue.CercaMarcatore(MarcatoreLivello);
    FrmLevel->setTitle(Voce(m + 2));
    LblValFisLevelNoFil->setText(Voce(m + 3));
    LblValFisLevel->setText(Voce(m + 4));
    Didascalia(CmdLevDef, Voce(m + 5));
    CmdMassimo->setProperty("Tag", Voce(m + 6));
    CmdMinimo->setProperty("Tag", Voce(m + 7));
    LblTipoSconosciuto->setText(Voce(m + 8));
}

void FrmLevelPopUp::Abilita(bool abilitato)
{
    for (QScrollBar* b : HScrLevel)
        b->setEnabled(abilitato);
    tipoNoto = abilitato;
    AbilitaLettura();
    CmdLevDef->setEnabled(abilitato);
    LblTipoSconosciuto->setVisible(!abilitato);
}

void FrmLevelPopUp::AbilitaLettura()
{
    // The two buttons set thresholds from the reading of the ECU now: not
    // from an old one, nor from a trace.
    for (QPushButton* b : {CmdMinimo, CmdMassimo})
        if (b->isEnabled() != (tipoNoto && EcuInLinea()))
            b->setEnabled(tipoNoto && EcuInLinea());
}

void FrmLevelPopUp::CaricaSoglieLivello()
{
    aggiornataDopoScrittura = true;
    AggiornamentoInCorso = true;
    const QString massimo = CmdMassimo->property("Tag").toString();
    const QString minimo = CmdMinimo->property("Tag").toString();
    const TipoSensoreLivello* tipo = TipoAttuale();
    if (!tipo) {
        // No known type: nothing here could be written sensibly. Say so and
        // keep the live readings going.
        Didascalia(CmdMassimo, massimo);
        Didascalia(CmdMinimo, minimo);
        Abilita(false);
        AggiornamentoInCorso = false;
        return;
    }
    Abilita(true);
    const bool inv = Invertito(*tipo);
    // The right-hand button always spreads upward from the reading; its
    // caption says what that means for the sensor's direction.
    Didascalia(CmdMassimo, inv ? minimo : massimo);
    Didascalia(CmdMinimo, inv ? massimo : minimo);
    for (int riga = 0; riga < 4; ++riga) {
        const auto v = ValoreCampo(MsgConfigurazione, CampoDellaRiga(riga, inv));
        if (!v)
            continue;
        // A stored value outside the bar's range leaves the bar where it is.
        if (*v >= ContiMinimi && *v <= ContiMassimi)
            HScrLevel[riga]->setValue(*v);
        LblLevelVal[riga]->setText(TestoSogliaVolt(*v, SeparatoreDecimale));
    }
    AggiornamentoInCorso = false;
}

void FrmLevelPopUp::AccendiSpia(QLabel* etichetta, bool accesa)
{
    if (etichetta->autoFillBackground() != accesa)
        etichetta->setAutoFillBackground(accesa);
    etichetta->update();
}

void FrmLevelPopUp::CaricaLivelliAttuale()
{
    // Our bar's write ended without the refresh a good write brings: the
    // ECU did not take it, and the bar shows again what the ECU holds.
    if (scritturaInAttesa && RichiestaPendente == 0) {
        scritturaInAttesa = false;
        if (!aggiornataDopoScrittura)
            CaricaSoglieLivello();
    }
    AbilitaLettura();
    if (!ValoriLiveValidi()) {
        // No reading now: no value, no band lit, no reserve shown.
        LblSensValFiltrato->setText(QStringLiteral(" - - "));
        LblSensValNoFiltrato->setText(QStringLiteral(" - - "));
        for (QLabel* l : LblLevelVal)
            AccendiSpia(l, false);
        ShpRiserva->ImpostaPieno(false);
        return;
    }
    const auto stato = ValoreCampo(MsgLive, 37);
    const auto filtrato = ValoreCampo(MsgLive, 40);
    const auto grezzo = ValoreCampo(MsgLive, 41);
    if (stato) {
        if ((*stato & 1) != 0) {
            if (filtrato)
                LblSensValFiltrato->setText(TestoLetturaVolt(*filtrato, SeparatoreDecimale));
        } else {
            LblSensValFiltrato->setText(QStringLiteral("- - -"));
        }
    }
    if (grezzo)
        LblSensValNoFiltrato->setText(TestoLetturaVolt(*grezzo, SeparatoreDecimale));

    std::array<int32_t, 4> soglie{};
    for (int i = 0; i < 4; ++i) {
        const auto t = ValoreCampo(MsgConfigurazione, CampoSogliaBassa + i);
        if (!t)
            return;
        soglie[static_cast<size_t>(i)] = *t;
    }
    const auto opzioni = ValoreCampo(MsgConfigurazione, 26);
    if (!grezzo || !opzioni)
        return;
    // The lamps read the direction bit of the option word, as the rows do.
    const SpieLivello s = CalcolaSpie(soglie, *grezzo, (*opzioni & OpzioneLivelloInvertito) != 0);
    for (int i = 0; i < 4; ++i)
        AccendiSpia(LblLevelVal[i], s.riga[static_cast<size_t>(i)]);
    ShpRiserva->ImpostaPieno(s.riserva);
}

bool FrmLevelPopUp::Occupato() const { return AggiornamentoInCorso || RichiestaPendente != 0; }

void FrmLevelPopUp::HScrLevel_Change(int indice)
{
    if (AggiornamentoInCorso)
        return;
    if (RichiestaPendente != 0) {
        // Refused while another request waits: the bar goes back.
        CaricaSoglieLivello();
        return;
    }
    const TipoSensoreLivello* tipo = TipoAttuale();
    if (!tipo)
        return;
    AggiornamentoInCorso = true;
    QScrollBar* barra = HScrLevel[indice];
    barra->setEnabled(false);
    std::array<int32_t, 4> barre{};
    for (int i = 0; i < 4; ++i)
        barre[static_cast<size_t>(i)] = HScrLevel[i]->value();
    const SpostamentoBarra s = LimitaBarra(barre, indice, Invertito(*tipo));
    barra->setValue(s.valore);
    LblLevelVal[indice]->setText(TestoSogliaVolt(s.valore, SeparatoreDecimale));
    barra->setEnabled(true);
    barra->setFocus();
    const bool preso = RichiediOperazione(RichiestaScriviMessaggio3, true, [s] {
        ModificheMessaggio3 = ListaModifiche{Modifica{s.valore, s.campo, 0}};
    });
    AggiornamentoInCorso = false;
    if (preso) {
        scritturaInAttesa = true;
        aggiornataDopoScrittura = false;
    } else {
        CaricaSoglieLivello();
    }
}

void FrmLevelPopUp::ScriviParametri(const std::array<int32_t, 6>& valori)
{
    RichiediOperazione(RichiestaScriviMessaggio3, true, [valori] {
        ListaModifiche lista;
        for (int i = 0; i < 6; ++i)
            lista.push_back(Modifica{valori[static_cast<size_t>(i)], CampoParLivello + i, 0});
        ModificheMessaggio3 = lista;
    });
}

void FrmLevelPopUp::CmdLevDef_Click()
{
    if (Occupato())
        return;
    const TipoSensoreLivello* tipo = TipoAttuale();
    if (!tipo)
        return;
    ScriviParametri(tipo->Par);
}

namespace {
// The six level parameters as the ECU holds them now; false when the
// message table lacks one.
bool ParametriAttuali(ParametriLivello& p, int32_t& lettura)
{
    for (int i = 0; i < 6; ++i) {
        const auto v = ValoreCampo(MsgConfigurazione, CampoParLivello + i);
        if (!v)
            return false;
        p[static_cast<size_t>(i)] = *v;
    }
    const auto r = ValoreCampo(MsgLive, 41);
    if (!r)
        return false;
    lettura = *r;
    return true;
}
} // namespace

bool FrmLevelPopUp::LetturaDellEcu()
{
    if (EcuRispondeOAvvisa())
        return true;
    // A click that came before the refresh greyed the button: refused with
    // the reason, and the buttons say the same from now on.
    AbilitaLettura();
    return false;
}

void FrmLevelPopUp::CmdMassimo_Click()
{
    if (Occupato() || !LetturaDellEcu())
        return;
    ParametriLivello p{};
    int32_t r = 0;
    if (ParametriAttuali(p, r))
        ScriviParametri(SoglieMassimo(p, r));
}

void FrmLevelPopUp::CmdMinimo_Click()
{
    if (Occupato() || !LetturaDellEcu())
        return;
    ParametriLivello p{};
    int32_t r = 0;
    if (ParametriAttuali(p, r))
        ScriviParametri(SoglieMinimo(p, r));
}
