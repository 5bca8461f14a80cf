#include "ui/live/FrmGenerale.h"

#include "core/FiltroLive.h"
#include "core/Globali.h"
#include "core/Lingue.h"
#include "core/ModGlobFunct.h"
#include "core/Pagine.h"
#include "core/ValoreCampo.h"
#include "ecu/Mappa.h"
#include "obd/TestiObd.h"
#include "ui/live/FrmExpert.h"
#include "ui/shell/AnteprimaTasti.h"
#include "ui/shell/LayoutPrincipale.h"
#include "ui/shell/ListaLeggera.h"
#include "ui/shell/MDIFrm.h"
#include "ui/shell/Twips.h"

#include <QApplication>
#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPushButton>
#include <QStyle>
#include <algorithm>

// The pictures live in the program library: registered once, at the first page.
static void CaricaRisorseLive()
{
    static const bool caricate = [] {
        Q_INIT_RESOURCE(PagineLive);
        return true;
    }();
    (void)caricate;
}

namespace {

const QString MarcatoreGenerale = QStringLiteral("[Frm_Generale]");
// Items of the OBD page's OBD-kind list are its section's texts from 32 on.
constexpr int PrimaVoceCmbAbilObd = 32;
constexpr int TastoX = 88;
constexpr int ShiftCtrlAlt = ShiftMask | CtrlMask | AltMask;

// Design of the page, twips (the main window's layout gives it its size).
constexpr int LarghezzaProgetto = 9645, AltezzaProgetto = 7710;
constexpr int LatoIcona = 330;
constexpr int LarghezzaPulsante = 735, AltezzaPulsante = 615;
constexpr int LarghezzaLblInjLoad = 600;
constexpr double PuntiProgetto = 9.0;
// The time labels' font chosen by the bar-type list: by the page's height.
constexpr int AltezzaFontGrande = 7200;

struct NomiRiga {
    const char* img;
    const char* lbl;
};
constexpr std::array<NomiRiga, RigheStato> NomiRighe{{
    {"ImgCom", "LblCom"},           {"ImgKey", "LblKey"},
    {"ImgEv1", "LblEv1"},           {"ImgEv2", "LblEv2"},
    {"ImgAlim", "LblAlim"},         {"ImgEcu", "LblEcustate"},
    {"ImgEmuLambda", "LblEmulLambda"}, {"ImgStatoObd", "LblStatoObd"},
    {"ImgAdatta", "LblAdatta"},     {"ImgComp", "LblComp"},
    {"ImgMaxPwr", "LblMaxPwr"},     {"ImgMinPwr", "LblMinPwr"},
    {"ImgContrib", "LblContrib"},   {"ImgTempDown", "LblTempDown"},
}};

// Pictures of the rows whose picture never changes; the others start with a
// design picture that the first refresh replaces.
const char* ImmagineProgetto(int riga)
{
    switch (riga) {
    case RigaEmuLambda: return ":/live/img/lambda.png";
    case RigaAdatta: return ":/live/img/adatta.png";
    case RigaComp: return ":/live/img/comp.png";
    case RigaTempDown: return ":/live/img/tempgiu.png";
    default: return ":/live/img/riga.png";
    }
}

bool Bit(const std::optional<int32_t>& v, int32_t maschera) { return v && (*v & maschera) != 0; }

QLabel* NuovaEtichetta(const QString& nome, QWidget* genitore)
{
    auto* l = new QLabel(genitore);
    l->setObjectName(nome);
    return l;
}

// A state lamp. The page is disabled while a pop-up lies over it, yet it
// goes on showing the live state: its lamps keep their colours instead of
// the greyed picture a disabled label would draw.
class LampadaStato : public QLabel {
public:
    using QLabel::QLabel;

protected:
    void paintEvent(QPaintEvent* evento) override
    {
        if (isEnabled()) {
            QLabel::paintEvent(evento);
            return;
        }
        const QPixmap immagine = pixmap();
        if (immagine.isNull())
            return;
        QPainter p(this);
        const QSize lato = immagine.deviceIndependentSize().toSize();
        p.drawPixmap(QStyle::alignedRect(layoutDirection(), alignment(), lato, contentsRect()), immagine);
    }
};

void ColoraEtichetta(QLabel* l, uint32_t sfondo, QColor testo)
{
    l->setAutoFillBackground(true);
    QPalette p = l->palette();
    p.setColor(QPalette::Window, ColoreBGR(sfondo));
    p.setColor(QPalette::WindowText, testo);
    l->setPalette(p);
    l->setAlignment(Qt::AlignCenter);
}

void ImpostaPunti(QWidget* w, double punti)
{
    QFont f = w->font();
    f.setPointSizeF(punti);
    w->setFont(f);
}

} // namespace

FrmGenerale::FrmGenerale(QWidget* parent) : QWidget(parent)
{
    CaricaRisorseLive();
    setObjectName(QStringLiteral("FrmGenerale"));
    if (!parent)
        setWindowFlags(Qt::FramelessWindowHint);
    QFont f = font();
    f.setPointSizeF(PuntiProgetto);
    setFont(f);
    CreaControlli();
    resize(Pixel(LarghezzaProgetto), Pixel(AltezzaProgetto));
    InstallaAnteprimaTasti(this, [this](int codice, int shift) { TastoSu(codice, shift); });
    RegistraServizi();
    Carica();
}

FrmGenerale::~FrmGenerale()
{
    // The hooks point into this page.
    Pagine.FrmGenerale_VisualizzazioneBarreTempoInj = nullptr;
    Pagine.FrmGenerale_Visibile = nullptr;
    Pagine.FrmGenerale_AggiornaStatoEcu = nullptr;
    Pagine.FrmGenerale_CaricaLingua_Gen = nullptr;
}

void FrmGenerale::CreaControlli()
{
    // Bar area.
    FrmInjBar = new QGroupBox(this);
    FrmInjBar->setObjectName(QStringLiteral("FrmInjBar"));
    for (int i = 0; i <= RigheIniettori; ++i) {
        const QString n = QString::number(i);
        LblInjNum[i] = NuovaEtichetta(QStringLiteral("LblInjNum_") + n, FrmInjBar);
        LblInjNum[i]->setText(i < RigheIniettori ? QString::number(i + 1) : QStringLiteral("#"));
        LblInjNum[i]->setAlignment(Qt::AlignCenter);
        QFont grassetto = LblInjNum[i]->font();
        grassetto.setBold(true);
        LblInjNum[i]->setFont(grassetto);
        LblInjTime[i] = NuovaEtichetta(QStringLiteral("LblInjTime_") + n, FrmInjBar);
        ColoraEtichetta(LblInjTime[i], SfondoTempoBenzina, Qt::black);
        if (i == RigheIniettori) {
            LblInjTime[i]->setText(QStringLiteral("ms"));
            LblInjNum[i]->hide();
            LblInjTime[i]->hide();
            continue;
        }
        LblInjTimeG[i] = NuovaEtichetta(QStringLiteral("LblInjTimeG_") + n, FrmInjBar);
        ColoraEtichetta(LblInjTimeG[i], SfondoTempoGas, Qt::white);
        PctInjLoad[i] = new PctBarra(FrmInjBar);
        PctInjLoad[i]->setObjectName(QStringLiteral("PctInjLoad_") + n);
        LblInjLoad[i] = new QLineEdit(PctInjLoad[i]);
        LblInjLoad[i]->setObjectName(QStringLiteral("LblInjLoad_") + n);
        LblInjLoad[i]->setFrame(false);
        LblInjLoad[i]->setReadOnly(true);
        LblInjLoad[i]->resize(Pixel(LarghezzaLblInjLoad), Pixel(LatoIcona));
        LblInjLoad[i]->hide();
    }
    CmbSelzTipoBarre = new ListaLeggera(FrmInjBar);
    CmbSelzTipoBarre->setObjectName(QStringLiteral("CmbSelzTipoBarre"));
    CmbSelzTipoBarre->hide();
    // A choice by the user runs the same as one made by the page.
    connect(CmbSelzTipoBarre, &QComboBox::activated, this, [this](int) { CmbSelzTipoBarre_Click(); });

    // State list.
    FrmStatus = new QGroupBox(this);
    FrmStatus->setObjectName(QStringLiteral("FrmStatus"));
    for (int r = 0; r < RigheStato; ++r) {
        Img[r] = new LampadaStato(FrmStatus);
        Img[r]->setObjectName(QLatin1String(NomiRighe[r].img));
        Img[r]->setPixmap(QPixmap(QLatin1String(ImmagineProgetto(r))));
        Img[r]->setAlignment(Qt::AlignCenter);
        Lbl[r] = NuovaEtichetta(QLatin1String(NomiRighe[r].lbl), FrmStatus);
        Lbl[r]->setAlignment(Qt::AlignLeft | Qt::AlignTop);
        QFont grassetto = Lbl[r]->font();
        grassetto.setBold(true);
        Lbl[r]->setFont(grassetto);
    }
    Img[RigaTempDown]->hide();

    CmdErrori = new QPushButton(FrmStatus);
    CmdErrori->setObjectName(QStringLiteral("CmdErrori"));
    CmdErrori->setIcon(QIcon(QStringLiteral(":/live/img/errori.png")));
    CmdErrori->setIconSize(QSize(32, 32));
    CmdErrori->resize(Pixel(LarghezzaPulsante), Pixel(AltezzaPulsante));
    LblErrori = NuovaEtichetta(QStringLiteral("LblErrori"), FrmStatus);
    CmdTimer = new QPushButton(FrmStatus);
    CmdTimer->setObjectName(QStringLiteral("CmdTimer"));
    CmdTimer->setIcon(QIcon(QStringLiteral(":/live/img/servizio.png")));
    CmdTimer->setIconSize(QSize(32, 32));
    CmdTimer->resize(Pixel(LarghezzaPulsante), Pixel(AltezzaPulsante));
    LblTimer = NuovaEtichetta(QStringLiteral("LblTimer"), FrmStatus);
    ImpostaColoreSfondo(CmdErrori, ColoreFacciaPulsante);
    ImpostaColoreSfondo(CmdTimer, ColoreVerdeBGR);
    connect(CmdErrori, &QPushButton::clicked, this, [] { Chiama(Pagine.MDIFrm_SelezioneScheda, 11); });
    connect(CmdTimer, &QPushButton::clicked, this, [] { Chiama(Pagine.MDIFrm_SelezioneScheda, 21); });

    // Hidden holders of the shared pictures.
    ImgOn = NuovaEtichetta(QStringLiteral("ImgOn"), FrmStatus);
    ImgOn->setPixmap(QPixmap(QStringLiteral(":/live/img/on.png")));
    ImgOff = NuovaEtichetta(QStringLiteral("ImgOff"), FrmStatus);
    ImgOff->setPixmap(QPixmap(QStringLiteral(":/live/img/off.png")));
    ImgPred = NuovaEtichetta(QStringLiteral("ImgPred"), FrmStatus);
    ImgPred->setPixmap(QPixmap(QStringLiteral(":/live/img/pred.png")));
    for (QLabel* l : {ImgOn, ImgOff, ImgPred})
        l->hide();
}

void FrmGenerale::RegistraServizi()
{
    Pagine.FrmGenerale_VisualizzazioneBarreTempoInj = [this] { VisualizzazioneBarreTempoInj(); };
    Pagine.FrmGenerale_AggiornaStatoEcu = [this] { AggiornaStatoEcu(); };
    Pagine.FrmGenerale_CaricaLingua_Gen = [this] { CaricaLingua_Gen(); };
    Pagine.FrmGenerale_Visibile = [this](bool v) { setVisible(v); };
}

void FrmGenerale::Carica()
{
    CaricaLingua_Gen();
    SelezionaTipoBarre(2);
}

// --- captions ----------------------------------------------------------------

QString FrmGenerale::Testo(int n) const { return Testo(n, Lingue.IdLingua()); }

QString FrmGenerale::Testo(int n, int lingua) const
{
    return Lingue.VoceDizionario(lingua, baseDizionario + n - 1);
}

void FrmGenerale::CaricaLingua_Gen()
{
    const int marcatore = Lingue.CercaMarcatore(MarcatoreGenerale);
    if (marcatore <= Lingue.UboundVoci())
        baseDizionario = marcatore + 1;
    // The current language is read once for the whole load.
    const int lingua = Lingue.IdLingua();
    auto Testo = [&](int n) { return this->Testo(n, lingua); };

    Lbl[RigaEmuLambda]->setText(Testo(13));
    Lbl[RigaStatoObd]->setText(Testo(14));
    Lbl[RigaAdatta]->setText(Testo(15));
    Lbl[RigaComp]->setText(Testo(16));

    // The list is refilled; the type chosen stays chosen.
    const int scelto = CmbSelzTipoBarre->currentIndex();
    {
        const QSignalBlocker blocco(CmbSelzTipoBarre);
        CmbSelzTipoBarre->clear();
        for (int n : {20, 21, 23, 22})
            CmbSelzTipoBarre->addItem(Testo(n));
        CmbSelzTipoBarre->setCurrentIndex(-1);
    }
    SelezionaTipoBarre(scelto > CmbSelzTipoBarre->count() - 1 ? 1 : scelto);

    LblErrori->setText(Testo(25));
    LblErrori->adjustSize();
    LblTimer->setText(Testo(26));
    LblTimer->adjustSize();
    Lbl[RigaMinPwr]->setText(Testo(27));
    Lbl[RigaMaxPwr]->setText(Testo(28));
    Lbl[RigaContrib]->setText(Testo(29));
    Lbl[RigaTempDown]->setText(Testo(30));
}

void FrmGenerale::SelezionaTipoBarre(int indice)
{
    if (indice < 0)
        return; // nothing selected: no click
    {
        const QSignalBlocker blocco(CmbSelzTipoBarre);
        CmbSelzTipoBarre->setCurrentIndex(indice);
    }
    CmbSelzTipoBarre_Click();
}

void FrmGenerale::CmbSelzTipoBarre_Click()
{
    for (auto* t : LblInjLoad)
        t->hide();
    for (auto* p : PctInjLoad)
        p->Pulisci();
    const double punti = Twips(height()) >= AltezzaFontGrande ? 12 : 10;
    for (int i = 0; i <= RigheIniettori; ++i) {
        ImpostaPunti(LblInjTime[i], punti);
        if (i < RigheIniettori)
            ImpostaPunti(LblInjTimeG[i], punti);
    }
}

// --- state list --------------------------------------------------------------

void FrmGenerale::ImpostaImmagine(int riga, const QPixmap& immagine)
{
    if (Img[riga]->pixmap().cacheKey() == immagine.cacheKey())
        return;
    Img[riga]->setPixmap(immagine);
    ++AssegnazioniImmagini;
}

void FrmGenerale::ImpostaVisibile(int riga, bool visibile, bool soloSeDiversa)
{
    for (QWidget* w : {static_cast<QWidget*>(Img[riga]), static_cast<QWidget*>(Lbl[riga])})
        if (!soloSeDiversa || w->isHidden() == visibile)
            w->setVisible(visibile);
}

QString FrmGenerale::VoceListaObd(int voce) const
{
    if (Pagine.FrmObd_VoceCmbAbilObd)
        return Pagine.FrmObd_VoceCmbAbilObd(voce);
    // Until the OBD page exists: what its caption load puts into the list.
    if (Lingue.CercaMarcatore(MarcatoreObd) > Lingue.UboundVoci())
        return QString();
    return Lingue.TestoSezione(MarcatoreObd, PrimaVoceCmbAbilObd + voce);
}

void FrmGenerale::AggiornaStatoEcu()
{
    const QPixmap on = ImgOn->pixmap(), off = ImgOff->pixmap(), pred = ImgPred->pixmap();
    const int lingua = Lingue.IdLingua();
    auto T = [&](int n) { return Testo(n, lingua); };
    auto riga = [&](int r, bool acceso, int testoAcceso, int testoSpento) {
        ImpostaImmagine(r, acceso ? on : off);
        Lbl[r]->setText(T(acceso ? testoAcceso : testoSpento));
    };

    // The engine's flags only from a source of live values (the ECU in this
    // connection, a trace): otherwise they read as all clear, so that no lamp
    // of the key, the valves, the OBD link or a strategy stays lit. What the
    // configuration holds (also a file loaded offline) is shown as decoded.
    const bool vivi = ValoriLiveValidi();
    auto live = [vivi](int campo) {
        const auto v = ValoreCampo(MsgLive, campo);
        return v && !vivi ? std::optional<int32_t>(0) : v;
    };
    const auto flag1 = live(37);
    const auto flag2 = live(44);
    // The fuel in use of message 2 is a reading of the car as well (shown
    // only with a reading now); its flags are shown as decoded.
    const auto alim = ValoreCampo(MsgStato, 1);
    const auto stato = ValoreCampo(MsgStato, 2);

    // Connected: the ECU answers and has sent its live block in this connection.
    // "Not connected" only when no ECU is: a connected one whose reading is
    // no longer fresh is neither.
    if (!EcuInLinea() && EcuCollegata()) {
        ImpostaImmagine(RigaCom, off);
        Lbl[RigaCom]->setText(Lingue.TestoSezione(MarcatoreTesti, VoceCentralinaSenzaLettura));
    } else {
        riga(RigaCom, EcuInLinea(), 2, 1);
    }
    // Without a reading now the rows of the car's state say nothing of it:
    // a dark lamp and the row's name without a state, never "off", "closed",
    // "on petrol" or a changeover that nobody reads.
    auto senzaLettura = [&](int r, int voce) {
        ImpostaImmagine(r, off);
        Lbl[r]->setText(Lingue.TestoSezione(MarcatoreTesti, voce));
    };
    if (!vivi) {
        senzaLettura(RigaKey, VoceQuadroSenzaLettura);
        senzaLettura(RigaEv1, VoceRiduttoreSenzaLettura);
        senzaLettura(RigaEv2, VoceSerbatoioSenzaLettura);
        senzaLettura(RigaAlim, VoceAlimentazioneSenzaLettura);
    } else {
        if (flag1) {
            riga(RigaKey, Bit(flag1, 0x1), 4, 3);
            riga(RigaEv1, Bit(flag1, 0x2), 8, 7);
            riga(RigaEv2, Bit(flag1, 0x4), 6, 5);
        }
        if (alim)
            riga(RigaAlim, *alim != 0, 10, 9);
    }
    if (stato) {
        // The changeover handshake is the ECU's state now, not a setting.
        if (vivi)
            riga(RigaEcu, Bit(stato, 0x1), 11, 12);
        else
            senzaLettura(RigaEcu, VoceCommutazioneSenzaLettura);
        ImpostaVisibile(RigaEcu, true, false);

        ImpostaVisibile(RigaEmuLambda, Bit(stato, 0x10), false);

        const bool obd = Bit(stato, 0x4);
        ImpostaVisibile(RigaStatoObd, obd, false);
        // Whether the OBD link runs is the car's state now: without a
        // reading it is neither running nor "enabled, not running".
        if (!vivi) {
            senzaLettura(RigaStatoObd, VoceObdSenzaLettura);
        } else {
            const auto ecuObd = ValoreCampo(MsgObd, 0);
            const bool obdInFunzione = Bit(flag1, 0x1) && ecuObd && *ecuObd > 0;
            ImpostaImmagine(RigaStatoObd, obdInFunzione ? on : pred);
            if (obd)
                Lbl[RigaStatoObd]->setText(T(obdInFunzione ? 14 : 24));
        }

        const bool adatta = Bit(stato, 0x8);
        Img[RigaAdatta]->setVisible(adatta);
        Lbl[RigaAdatta]->setVisible(!Img[RigaAdatta]->isHidden());
        if (adatta) {
            const bool soloTabella = Bit(stato, 0x4 | 0x20) && !Bit(ValoreCampo(MsgConfigurazione, 49), 0x1);
            Lbl[RigaAdatta]->setText(VoceListaObd(soloTabella ? 4 : 2));
        }
    }

    // Compensations: the enable value sits just below the end of each table.
    bool compensazioni = false;
    for (int m : {MsgCompSmagrimento, MsgCompGas, MsgCompRiduttore, MsgCompPressione}) {
        if (m < static_cast<int>(Messaggi.size())) {
            const auto& v = Messaggi[static_cast<size_t>(m)].Valore;
            if (v.size() >= 2 && v[v.size() - 2] == 1)
                compensazioni = true;
        }
    }
    ImpostaVisibile(RigaComp, compensazioni, false);

    const uint8_t modo = MatSoglie[15];
    auto strategia = [&](int r, bool configurata, bool attiva) {
        ImpostaVisibile(r, configurata, true);
        if (configurata)
            ImpostaImmagine(r, attiva ? on : off);
    };
    if (flag1) {
        strategia(RigaMaxPwr, (modo & 0x40) != 0, Bit(flag1, 0x20));
        strategia(RigaMinPwr, (modo & 0x30) != 0, Bit(flag1, 0x40));
    }
    if (flag2) {
        strategia(RigaContrib, (modo & 0x80) != 0, Bit(flag2, 0x40));
        ImpostaVisibile(RigaTempDown, Bit(flag2, 0x20) && Bit(ValoreCampo(MsgStrategia, 5), 0x2), true);
    }

    // The buttons: red only from the button face and back; service green
    // while an interval is set.
    if (flag1) {
        const uint32_t c = ColoreSfondo(CmdErrori);
        if (Bit(flag1, 0x10) && c == ColoreFacciaPulsante)
            ImpostaColoreSfondo(CmdErrori, ColoreRossoBGR);
        else if (!Bit(flag1, 0x10) && c == ColoreRossoBGR)
            ImpostaColoreSfondo(CmdErrori, ColoreFacciaPulsante);
    }
    if (const auto servizio = ValoreCampo(MsgStato, 9)) {
        const uint32_t c = ColoreSfondo(CmdTimer);
        if (*servizio == 0 && c != ColoreFacciaPulsante)
            ImpostaColoreSfondo(CmdTimer, ColoreFacciaPulsante);
        else if (*servizio > 0 && c != ColoreVerdeBGR)
            ImpostaColoreSfondo(CmdTimer, ColoreVerdeBGR);
    }
}

uint32_t FrmGenerale::ColoreSfondo(const QPushButton* pulsante) const
{
    return pulsante == CmdErrori ? coloriPulsanti[0] : coloriPulsanti[1];
}

void FrmGenerale::ImpostaColoreSfondo(QPushButton* pulsante, uint32_t colore)
{
    if (pulsante != CmdErrori && pulsante != CmdTimer)
        return;
    coloriPulsanti[pulsante == CmdErrori ? 0 : 1] = colore;
    QPalette p = QApplication::palette(pulsante);
    if (colore != ColoreFacciaPulsante)
        p.setColor(QPalette::Button, ColoreBGR(colore));
    pulsante->setPalette(p);
}

// --- injector bars -------------------------------------------------------------

void FrmGenerale::VisualizzazioneBarreTempoInj()
{
    const auto cilindri = ValoreCampo(MsgConfigurazione, 1);
    if (!cilindri)
        return; // no table: nothing to show, nothing changed
    // Rows laid out for another cylinder count would leave injectors off the
    // frame (the count is read from the ECU after the page was laid out):
    // the rows follow the count at once, the rest of the page stays put.
    if (cilindri != cilindriDisposti)
        Disponi(true);
    const int n = std::clamp<int32_t>(*cilindri, 0, RigheIniettori);
    const auto alim = ValoreCampo(MsgStato, 1);
    // Without a source of live values the times read " - - " and the bars
    // run down to empty.
    const bool vivi = ValoriLiveValidi();
    for (int i = 0; i < n; ++i) {
        const auto benz = vivi ? ValoreCampo(MsgLive, 15 - i) : std::optional<int32_t>(0);
        const auto gas = vivi ? ValoreCampo(MsgLive, 7 - i) : std::optional<int32_t>(0);
        if (!vivi) {
            LblInjTime[i]->setText(QStringLiteral(" - - "));
            LblInjTimeG[i]->setText(QStringLiteral(" - - "));
        } else if (benz) {
            LblInjTime[i]->setText(FormattaMillesimi(*benz, 2));
        }
        if (alim && vivi) {
            if (*alim != 0) {
                if (gas)
                    LblInjTimeG[i]->setText(FormattaMillesimi(*gas, 2));
            } else {
                LblInjTimeG[i]->setText(QStringLiteral(" - - "));
            }
        }
        const int W = Twips(PctInjLoad[0]->width());
        if (benz)
            LungBarraBenz[i] = LunghezzaBarra(W, *benz);
        MarcaBenz[i] = MarcaFiltrata(LungBarraBenz[i], MarcaBenz[i], KBarre);
        if (gas)
            LungBarraGas[i] = LunghezzaBarra(W, *gas);
        MarcaGas[i] = MarcaFiltrata(LungBarraGas[i], MarcaGas[i], KBarre);
    }
    for (int i = 0; i < RigheIniettori; ++i) {
        const bool inUso = i < n;
        if (inUso)
            DisegnaBarra_2(PctInjLoad[i], LungBarraBenz[i], ColoriBenzina, MarcaBenz[i], LungBarraGas[i],
                           ColoriGas, MarcaGas[i]);
        for (QWidget* w : {static_cast<QWidget*>(LblInjNum[i]), static_cast<QWidget*>(LblInjTime[i]),
                           static_cast<QWidget*>(PctInjLoad[i]), static_cast<QWidget*>(LblInjTimeG[i])})
            w->setVisible(inUso);
    }
}

void FrmGenerale::DisegnaBarra_2(PctBarra* pct, int lBenz, const ColoriMezzaBarra& cBenz, int mBenz, int lGas,
                                 const ColoriMezzaBarra& cGas, int mGas)
{
    if (!pct)
        return;
    pct->Riempi(CalcolaRettangoliBarra(Barra, Twips(pct->width()), lBenz, cBenz, mBenz, lGas, cGas, mGas));
}

// --- keys ----------------------------------------------------------------------

void FrmGenerale::TastoSu(int codice, int shift)
{
    if (shift == ShiftCtrlAlt) {
        if (codice == TastoX) {
            FinestraExpertAperta = -1;
            QWidget* proprietario = FinestraPrincipale ? static_cast<QWidget*>(FinestraPrincipale) : window();
            ApriFrmExpert(proprietario);
        }
        Chiama(Pagine.MDIFrm_MDIForm_Resize);
        CaricaLingua_Gen();
    }
    Chiama(Pagine.GestioneTastoF2, codice, shift);
}

// --- layout --------------------------------------------------------------------

void FrmGenerale::resizeEvent(QResizeEvent*) { Form_Resize(); }

void FrmGenerale::Form_Resize() { Disponi(false); }

void FrmGenerale::Disponi(bool soloRigheIniettori)
{
    if (!FrmInjBar)
        return;
    auto twips = [](QSize s) { return QSize(Twips(s.width()), Twips(s.height())); };
    // The two labels measure their captions again before they are centred,
    // in the font they will show: the button beside each label is placed
    // by the label's width, so a label measured in a smaller font would
    // grow over its neighbour when the fonts change below.
    if (DimFontSchede > 0) {
        ImpostaPunti(LblErrori, DimFontSchede);
        ImpostaPunti(LblTimer, DimFontSchede);
    }
    LblErrori->setText(LblErrori->text());
    LblErrori->adjustSize();
    LblTimer->setText(LblTimer->text());
    LblTimer->adjustSize();

    IngressoLayoutGenerale in;
    in.Larghezza = Twips(width());
    in.Altezza = Twips(height());
    in.Cilindri = ValoreCampo(MsgConfigurazione, 1);
    in.AltezzaRigaAttuale = Twips(LblInjNum[0]->height());
    in.AltezzaValoreAttuale = Twips(LblInjTime[0]->height());
    in.LarghezzaIcona = LatoIcona;
    in.CmdErrori = twips(CmdErrori->size());
    in.CmdTimer = twips(CmdTimer->size());
    in.LblErrori = twips(LblErrori->size());
    in.LblTimer = twips(LblTimer->size());
    in.AltezzaCombo = Twips(CmbSelzTipoBarre->sizeHint().height());
    in.LarghezzaLblInjLoad = Twips(LblInjLoad[0]->width());
    const LayoutGenerale l = CalcolaLayoutGenerale(in);
    cilindriDisposti = in.Cilindri;

    if (!soloRigheIniettori) {
        FrmInjBar->setGeometry(RettangoloPixel(l.FrmInjBar));
        FrmStatus->setGeometry(RettangoloPixel(l.FrmStatus));
        for (int r = 0; r < RigheStato; ++r) {
            Img[r]->setGeometry(RettangoloPixel(l.Icone[r]));
            Lbl[r]->setGeometry(RettangoloPixel(l.Etichette[r]));
        }
        CmdErrori->setGeometry(RettangoloPixel(l.CmdErrori));
        LblErrori->setGeometry(RettangoloPixel(l.LblErrori));
        CmdTimer->setGeometry(RettangoloPixel(l.CmdTimer));
        LblTimer->setGeometry(RettangoloPixel(l.LblTimer));
    }
    for (int i = 0; i <= RigheIniettori; ++i) {
        LblInjNum[i]->setGeometry(RettangoloPixel(l.LblInjNum[i]));
        LblInjTime[i]->setGeometry(RettangoloPixel(l.LblInjTime[i]));
    }
    for (int i = 0; i < RigheIniettori; ++i) {
        LblInjTimeG[i]->setGeometry(RettangoloPixel(l.LblInjTimeG[i]));
        PctInjLoad[i]->setGeometry(RettangoloPixel(l.PctInjLoad[i]));
        LblInjLoad[i]->move(Pixel(l.SinistraLblInjLoad), 0);
    }
    CmbSelzTipoBarre->setGeometry(RettangoloPixel(l.CmbSelzTipoBarre));
    Barra = l.Barra;
    if (soloRigheIniettori)
        return;

    // Fonts last: the centring above used the labels' earlier heights; the
    // main window's layout chooses the size (0 before it ran).
    const int punti = DimFontSchede;
    if (punti > 0)
        for (QWidget* w : findChildren<QWidget*>())
            if (qobject_cast<QLabel*>(w) || qobject_cast<QPushButton*>(w) || qobject_cast<QComboBox*>(w) ||
                qobject_cast<QLineEdit*>(w) || qobject_cast<QGroupBox*>(w))
                ImpostaPunti(w, punti);
    AllineaTestiAlleIcone();
}

void FrmGenerale::AllineaTestiAlleIcone()
{
    // The icon sits at its label's top: the text line is centred on the icon.
    for (int r = 0; r < RigheStato; ++r) {
        const int margine = std::max(0, (Img[r]->height() - Lbl[r]->fontMetrics().height()) / 2);
        Lbl[r]->setContentsMargins(0, margine, 0, 0);
    }
}
