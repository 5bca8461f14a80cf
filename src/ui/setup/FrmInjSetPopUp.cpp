#include "ui/setup/FrmInjSetPopUp.h"

#include "ui/shell/AdattaLista.h"

#include "core/Dialoghi.h"
#include "core/Globali.h"
#include "core/Lingue.h"
#include "core/ModGlobFunct.h"
#include "core/Pagine.h"
#include "core/Tempo.h"
#include "core/ValoreCampo.h"
#include "core/ValoriLive.h"
#include "cycle/Richieste.h"
#include "ecu/Commutazione.h"
#include "ecu/GuardiaAdattamento.h"
#include "ecu/Mappa.h"
#include "ecu/Modifiche.h"
#include "ui/shell/AnteprimaTasti.h"
#include "ui/shell/Contrasto.h"
#include "ui/shell/LayoutPrincipale.h"
#include "ui/shell/ListaLeggera.h"
#include "ui/shell/Twips.h"

#include <QCheckBox>
#include <QComboBox>
#include <QEvent>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScrollBar>
#include <QSlider>
#include <algorithm>
#include <cmath>
#include <stdexcept>

// The marker picture lives in the program library: registered once.
static void CaricaRisorseInjSet()
{
    static const bool caricate = [] {
        Q_INIT_RESOURCE(FrmInjSetPopUp);
        return true;
    }();
    (void)caricate;
}

namespace {

constexpr int TastoX = 88;
constexpr int ShiftCtrlAlt = ShiftMask | CtrlMask | AltMask;
constexpr double PuntiProgetto = 8.25;
constexpr int OffsetMinimo = -50, OffsetMassimo = 50;
constexpr int MicrosecondiPasso = 64;

// Mode list items and the state codes they stand for.
constexpr int VoceGas = 0, VoceProvaBenzina = 1, VoceSpento = 2;

// Row-number colours.
constexpr QRgb ColoriRighe[RigheInjSet] = {qRgb(192, 192, 192), qRgb(255, 255, 0), qRgb(128, 0, 255),
                                           qRgb(0, 0, 255),     qRgb(0, 255, 0),   qRgb(255, 0, 0),
                                           qRgb(128, 64, 0),    qRgb(255, 128, 255)};
// Behind the white offset of a grouped row: the group's teal at the
// lightness that holds the small text at 4.5:1 (the brighter 0, 192, 192
// read 2.3:1).
const QColor SfondoGruppo(0, 132, 132);

// The list item of a state code.
int VoceDiStato(int32_t s)
{
    if (s == IniettoreProvaBenzina)
        return VoceProvaBenzina;
    if (s == IniettoreSpento)
        return VoceSpento;
    return VoceGas;
}

// Which side of the link the program is on, for the slider's pending value:
// a value marked offline never reaches an ECU, and one marked for an ECU
// never lands in an offline copy.
int ClasseStato()
{
    if (StatoComunicazione == 4)
        return 1;
    if (StatoComunicazione == 2 || StatoComunicazione == 3)
        return 2;
    return 0;
}

QString N(const char* nome, int i) { return QLatin1String(nome) + QLatin1Char('_') + QString::number(i); }

template <typename T>
T* Nuovo(const QString& nome, QWidget* genitore)
{
    auto* w = new T(genitore);
    w->setObjectName(nome);
    return w;
}

void Colora(QWidget* w, const QColor& sfondo, const QColor& testo)
{
    w->setAutoFillBackground(true);
    QPalette p = w->palette();
    p.setColor(QPalette::Window, sfondo);
    p.setColor(QPalette::WindowText, testo);
    w->setPalette(p);
}

// A twips rectangle as pixels: the edges are rounded, so pieces that touch
// in twips touch on the screen.
void Applica(QWidget* w, const RettInj& r)
{
    const int x0 = static_cast<int>(std::lround(r.x / TwipsPerPixel));
    const int y0 = static_cast<int>(std::lround(r.y / TwipsPerPixel));
    const int x1 = static_cast<int>(std::lround((r.x + r.w) / TwipsPerPixel));
    const int y1 = static_cast<int>(std::lround((r.y + r.h) / TwipsPerPixel));
    w->setGeometry(x0, y0, std::max(0, x1 - x0), std::max(0, y1 - y0));
}

// What a mode list keeps beside its item: the arrow and the frame (pixels).
constexpr int MargineLista = 28;

// Smaller type, down to a floor, for texts that would be cut at the size
// the page asks for: every word (or, for one-line texts, every whole text)
// must fit the room it has.
void Stringi(QWidget* w, const QStringList& testi, int spazio, double punti, bool aCapo)
{
    constexpr double Minimo = PuntiMinimiLeggibili;
    QFont f = w->font();
    f.setPointSizeF(punti);
    auto entra = [&](const QFont& font) {
        const QFontMetrics m(font);
        for (const QString& t : testi)
            for (const QString& parola : aCapo ? t.split(QLatin1Char(' '), Qt::SkipEmptyParts) : QStringList{t})
                if (m.horizontalAdvance(parola) > spazio)
                    return false;
        return true;
    };
    while (f.pointSizeF() > Minimo && !entra(f))
        f.setPointSizeF(f.pointSizeF() - 0.5);
    if (w->font() != f)
        w->setFont(f);
}

} // namespace

FrmInjSetPopUp::FrmInjSetPopUp(QWidget* parent) : PaginaPopup(parent)
{
    CaricaRisorseInjSet();
    setObjectName(QStringLiteral("FrmInjSetPopUp"));
    QFont f = font();
    f.setPointSizeF(PuntiProgetto);
    setFont(f);
    UltimoModo.fill(-1);
    CreaControlli();
    resize(Pixel(LarghezzaInjSet), Pixel(AltezzaProgettoInjSet));
    InstallaAnteprimaTasti(this, [this](int codice, int shift) { TastoSu(codice, shift); });
    RegistraServizi();
    Carica();
}

FrmInjSetPopUp::~FrmInjSetPopUp()
{
    // The hooks point into this window.
    Pagine.FrmInjSetPopUp_AggiornaSelezioni = nullptr;
    Pagine.FrmInjSetPopUp_AggiornaTempiInj = nullptr;
    Pagine.FrmInjSetPopUp_RichiediAggiornamentoBlocco3 = nullptr;
    Pagine.FrmInjSetPopUp_CaricaLingua = nullptr;
}

void FrmInjSetPopUp::CreaControlli()
{
    QWidget* c = Contenuto();

    ImgFlag = Nuovo<QLabel>(QStringLiteral("ImgFlag"), c);
    ImgFlag->setPixmap(QPixmap(QStringLiteral(":/iniettori/img/bandiera.png")));
    ImgFlag->setScaledContents(true);
    ImgFlag->hide();

    auto intestazione = [&](const char* nome) {
        auto* l = Nuovo<QLabel>(QLatin1String(nome), c);
        l->setTextFormat(Qt::PlainText);
        l->setAlignment(Qt::AlignCenter);
        l->setWordWrap(true);
        return l;
    };
    LblInjNum = intestazione("LblInjNum");
    LblTimeB = intestazione("LblTimeB");
    LblTimeG = intestazione("LblTimeG");
    LblEnricht = intestazione("LblEnricht");
    LblInjSet = intestazione("LblInjSet");

    for (int i = 0; i < RigheInjSet; ++i) {
        LblInj[i] = Nuovo<QLabel>(N("LblInj", i), c);
        LblInj[i]->setAlignment(Qt::AlignCenter);
        LblInj[i]->setFrameStyle(QFrame::Panel | QFrame::Raised);
        QFont grassetto = LblInj[i]->font();
        grassetto.setBold(true);
        LblInj[i]->setFont(grassetto);

        for (auto [arr, nome] : {std::pair{&LblTimeBenz, "LblTimeBenz"}, std::pair{&LblTimeGas, "LblTimeGas"}}) {
            QLabel* l = Nuovo<QLabel>(N(nome, i), c);
            l->setAlignment(Qt::AlignCenter);
            l->setFrameStyle(QFrame::Panel | QFrame::Sunken);
            Colora(l, Qt::white, Qt::black);
            (*arr)[i] = l;
        }
        LblTimeCor[i] = Nuovo<QLabel>(N("LblTimeCor", i), c);
        LblTimeCor[i]->setAlignment(Qt::AlignCenter);
        LblTimeCor[i]->setFrameStyle(QFrame::Panel | QFrame::Sunken);

        HScrTime[i] = Nuovo<QScrollBar>(N("HScrTime", i), c);
        HScrTime[i]->setOrientation(Qt::Horizontal);
        HScrTime[i]->setRange(OffsetMinimo, OffsetMassimo);
        HScrTime[i]->setSingleStep(1);
        HScrTime[i]->setPageStep(8);
        // A dragged thumb writes once, when it is let go.
        HScrTime[i]->setTracking(false);
        connect(HScrTime[i], &QScrollBar::valueChanged, this, [this, i](int v) { HScrTime_Change(i, v); });

        ChkBank[i] = Nuovo<QCheckBox>(N("ChkBank", i), c);
        connect(ChkBank[i], &QCheckBox::clicked, this, [this, i] { ChkBank_Click(i); });

        CmdDefaultTime[i] = Nuovo<QPushButton>(N("CmdDefaultTime", i), c);
        CmdDefaultTime[i]->setText(QStringLiteral("X"));
        connect(CmdDefaultTime[i], &QPushButton::clicked, this, [this, i] { CmdDefaultTime_Click(i); });

        CmbSelecT[i] = Nuovo<ListaLeggera>(N("CmbSelecT", i), c);
        CmbSelecT[i]->setEditable(false);
        // Also a pick of the item already shown: "Gas" asks for state 3 again.
        connect(CmbSelecT[i], &QComboBox::activated, this, [this, i](int voce) { CmbSelecT_Click(i, voce); });

        LblStatoInj[i] = Nuovo<QLabel>(N("LblStatoInj", i), c);
        LblStatoInj[i]->setAlignment(Qt::AlignCenter);
        LblStatoInj[i]->hide();
    }

    LblBadBit = Nuovo<QLabel>(QStringLiteral("LblBadBit"), c);
    LblBadBit->setTextFormat(Qt::PlainText);
    LblBadBit->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    LblBadBit_Val = Nuovo<QLabel>(QStringLiteral("LblBadBit_Val"), c);
    LblBadBit_Val->setAlignment(Qt::AlignCenter);
    LblBadBit_Val->setFrameStyle(QFrame::Box | QFrame::Plain);
    Colora(LblBadBit_Val, Qt::white, Qt::black);
    SldBadBit = Nuovo<QSlider>(QStringLiteral("SldBadBit"), c);
    SldBadBit->setOrientation(Qt::Horizontal);
    SldBadBit->setRange(1, 25);
    SldBadBit->setSingleStep(1);
    SldBadBit->setPageStep(1);
    SldBadBit->setTickInterval(1);
    SldBadBit->setTickPosition(QSlider::TicksBelow);
    SldBadBit->setValue(1);
    LblBadBit_Val->setText(TestoSensibilita(1));
    connect(SldBadBit, &QSlider::valueChanged, this, [this](int v) { SldBadBit_Change(v); });
    SldBadBit->installEventFilter(this);
    Applica(LblBadBit, BadBitProgetto);
    Applica(LblBadBit_Val, {XBadBitVal, BadBitProgetto.y - 45, LBadBitVal, AltezzaBadBitVal});
    Applica(SldBadBit, {XSldBadBit, BadBitProgetto.y - 45, LSldBadBit, AltezzaSldBadBit});

    // The drive panel: shown values only, the same captions in every language.
    FrmPilotaggioInj = Nuovo<QGroupBox>(QStringLiteral("FrmPilotaggioInj"), c);
    FrmPilotaggioInj->setAutoFillBackground(true);
    struct Voce {
        QLabel** lbl;
        QLineEdit** txt;
        const char* nomeLbl;
        const char* nomeTxt;
        const char* testo;
    };
    const Voce voci[] = {{&LblMinTimePPG, &TxtMinTimePPG, "LblMinTimePPG", "TxtMinTimePPG", "MinTimePPG"},
                         {&LblPwmOff, &TxtPwmOff, "LblPwmOff", "TxtPwmOff", "PwmOff"},
                         {&LblPwmOn, &TxtPwmOn, "LblPwmOn", "TxtPwmOn", "PwmOn"}};
    const PannelloPilotaggio& pp = PannelloPilotaggioProgetto;
    size_t k = 0;
    for (const Voce& v : voci) {
        *v.lbl = Nuovo<QLabel>(QLatin1String(v.nomeLbl), FrmPilotaggioInj);
        *v.txt = Nuovo<QLineEdit>(QLatin1String(v.nomeTxt), FrmPilotaggioInj);
        // Their own font, so the page's font size does not reach them.
        for (QWidget* w : {static_cast<QWidget*>(*v.lbl), static_cast<QWidget*>(*v.txt)}) {
            QFont fp = w->font();
            fp.setPointSizeF(PuntiProgetto);
            w->setFont(fp);
        }
        (*v.lbl)->setText(QLatin1String(v.testo));
        Applica(*v.lbl, pp.etichette[k]);
        Applica(*v.txt, pp.caselle[k]);
        ++k;
    }
    FrmPilotaggioInj->resize(Pixel(static_cast<int>(pp.w)), Pixel(static_cast<int>(pp.h)));
    FrmPilotaggioInj->hide();
}

void FrmInjSetPopUp::RegistraServizi()
{
    Pagine.FrmInjSetPopUp_AggiornaSelezioni = [this](bool tutte) { AggiornaSelezioni(tutte); };
    Pagine.FrmInjSetPopUp_AggiornaTempiInj = [this] { AggiornaTempiInj(); };
    Pagine.FrmInjSetPopUp_RichiediAggiornamentoBlocco3 = [this] { RichiediAggiornamentoBlocco3(); };
    Pagine.FrmInjSetPopUp_CaricaLingua = [this] { CaricaLingua(); };
}

void FrmInjSetPopUp::Carica()
{
    CaricaLingua();
    if (Pagine.MDIFrm_Icona)
        setWindowIcon(Pagine.MDIFrm_Icona());
    setWindowTitle(Lingue.Voce(0) + VersioneProgramma);
    for (int i = 0; i < RigheInjSet; ++i) {
        LblInj[i]->setText(QString::number(i + 1));
        // The row's colour as it is; its number in black or white, whichever
        // reads better on it.
        Colora(LblInj[i], QColor(ColoriRighe[i]), NeroOBiancoSu(QColor(ColoriRighe[i])));
        CmbSelecT[i]->setEnabled(true);
        UltimoModo[i] = -1;
        UltimoOffset[i].reset();
        ColoraOffset(i);
        // Filled here; a language change renames the items in place.
        CmbSelecT[i]->clear();
        CmbSelecT[i]->addItem(NomiModi[VoceGas]);
        CmbSelecT[i]->addItem(NomiModi[VoceProvaBenzina]);
        CmbSelecT[i]->addItem(NomiModi[VoceSpento]);
        CmbSelecT[i]->setCurrentIndex(-1);
        // Until the first refresh only row 0 stands, without its list.
        if (i > 0)
            for (QWidget* w : std::initializer_list<QWidget*>{LblInj[i], LblTimeBenz[i], LblTimeGas[i],
                                                              LblTimeCor[i], HScrTime[i], ChkBank[i],
                                                              CmdDefaultTime[i]})
                w->hide();
        CmbSelecT[i]->hide();
    }
}

void FrmInjSetPopUp::CaricaLingua()
{
    auto T = [](int k) { return Lingue.TestoSezione(MarcatoreInjSet, k); };
    setWindowTitle(Lingue.Voce(0) + VersioneProgramma);
    LblInjNum->setText(T(1));
    LblTimeG->setText(T(2));
    LblTimeB->setText(T(3));
    LblEnricht->setText(T(4));
    LblInjSet->setText(T(5));
    NomiModi[VoceGas] = T(6);
    NomiModi[VoceSpento] = T(7);
    NomiModi[VoceProvaBenzina] = T(8);
    // Lists already filled take the new names in place, keeping their choice.
    for (QComboBox* c : CmbSelecT)
        if (c && c->count() == 3) {
            c->setItemText(0, NomiModi[VoceGas]);
            c->setItemText(1, NomiModi[VoceProvaBenzina]);
            c->setItemText(2, NomiModi[VoceSpento]);
        }
    LblBadBit->setText(T(11));
    AdattaTesti();
}

double FrmInjSetPopUp::PuntiPagina() const { return DimFontSchede > 0 ? double(DimFontSchede) : PuntiProgetto; }

void FrmInjSetPopUp::AdattaTesti()
{
    const double punti = PuntiPagina();
    for (QLabel* l : {LblInjNum, LblTimeB, LblTimeG, LblEnricht, LblInjSet, LblBadBit})
        Stringi(l, {l->text()}, l->width() - 4, punti, l->wordWrap());
    for (QComboBox* c : CmbSelecT) {
        QStringList voci;
        for (int k = 0; k < c->count(); ++k)
            voci << c->itemText(k);
        // The room left beside the arrow.
        Stringi(c, voci, c->width() - MargineLista, punti, false);
    }
}

// --- state --------------------------------------------------------------------

int FrmInjSetPopUp::Cilindri() const
{
    // A count beyond the eight rows would index past them.
    return std::clamp(ValoreCampo(MsgConfigurazione, 1).value_or(0), 0, RigheInjSet);
}

int FrmInjSetPopUp::RigheMostrate() const
{
    int n = 0;
    while (n < RigheInjSet && !LblInj[n]->isHidden())
        ++n;
    return n;
}

void FrmInjSetPopUp::ColoraOffset(int i)
{
    if (ChkBank[i]->isChecked())
        Colora(LblTimeCor[i], SfondoGruppo, Qt::white);
    else
        Colora(LblTimeCor[i], palette().color(QPalette::Button), palette().color(QPalette::ButtonText));
}

bool FrmInjSetPopUp::GuardiaModifiche() const { return !AggiornamentoInCorso && RichiestaPendente == 0; }

// --- timer procedures -----------------------------------------------------------

void FrmInjSetPopUp::AggiornaTempiInj()
{
    // The times of an injector at work are readings: " - - " while there is none.
    const bool vivi = ValoriLiveValidi();
    for (int i = 0; i < RigheInjSet; ++i) {
        const auto s = ValoreCampo(MsgConfigurazione, 16 - i);
        if (s)
            LblStatoInj[i]->setText(QString::number(*s));
        if (s && *s != IniettoreSpento && !vivi) {
            LblTimeGas[i]->setText(QStringLiteral(" - - "));
            LblTimeBenz[i]->setText(QStringLiteral(" - - "));
        } else if (s && *s != IniettoreSpento) {
            if (const auto g = ValoreCampo(MsgLive, 7 - i))
                LblTimeGas[i]->setText(FormattaMillesimi(*g, 2));
            if (const auto b = ValoreCampo(MsgLive, 15 - i))
                LblTimeBenz[i]->setText(FormattaMillesimi(*b, 2));
        } else if (s) {
            LblTimeGas[i]->setText(QStringLiteral("0"));
            LblTimeBenz[i]->setText(QStringLiteral("0"));
        }
        if (const auto x = ValoreCampo(MsgConfigurazione, 24 - i))
            LblTimeCor[i]->setText(FormattaMillesimi(*x, 2));
    }
}

void FrmInjSetPopUp::RichiediAggiornamentoBlocco3()
{
    // A write of ours that ended without the refresh that a good write
    // brings failed: the rows and the slider go back to the ECU's values.
    if (scritturaInAttesa && RichiestaPendente == 0) {
        scritturaInAttesa = false;
        if (!aggiornataDopoScrittura)
            AggiornaSelezioni(true);
    }
    if (marcaSlider && ClasseStato() != statoMarca)
        marcaSlider = false;
    if (RichiestaPendente != 0)
        return;
    if (StatoComunicazione != 4 && TempoUsec() > ProssimaLettura) {
        RichiediOperazione(RichiestaLeggiMessaggio3, false);
        ProssimaLettura = TempoUsec() + IntervalloRiletturaBlocco3_usec;
        return;
    }
    if (marcaSlider) {
        marcaSlider = false;
        const int32_t valore = SldBadBit->value();
        if (RichiediOperazione(RichiestaScriviMessaggio3, true,
                               [valore] { ModificheMessaggio3 = {Modifica{valore, 47, 0}}; })) {
            scritturaInAttesa = true;
            aggiornataDopoScrittura = false;
        }
    }
}

// --- refresh ----------------------------------------------------------------------

void FrmInjSetPopUp::AggiornaSelezioni(bool tutte)
{
    AggiornamentoInCorso = true;
    for (int i = 0; i < RigheInjSet; ++i) {
        if (const auto x = ValoreCampo(MsgConfigurazione, 24 - i)) {
            const double passi = *x / double(MicrosecondiPasso);
            if (!UltimoOffset[i] || passi != double(*UltimoOffset[i])) {
                const int v = PassoOffset(*x);
                UltimoOffset[i] = v;
                // Beyond the bar's range the bar stays; the label tells the value.
                if (v >= OffsetMinimo && v <= OffsetMassimo)
                    HScrTime[i]->setValue(v);
            }
        }
        if (const auto s = ValoreCampo(MsgConfigurazione, 16 - i)) {
            const int voce = VoceDiStato(*s);
            if (UltimoModo[i] != voce) {
                UltimoModo[i] = voce;
                CmbSelecT[i]->setCurrentIndex(voce);
            }
        }
    }
    if (tutte) {
        if (const auto v = ValoreCampo(MsgConfigurazione, 6))
            TxtMinTimePPG->setText(QString::number(*v));
        if (const auto v = ValoreCampo(MsgConfigurazione, 7))
            TxtPwmOff->setText(QString::number(*v));
        if (const auto v = ValoreCampo(MsgConfigurazione, 8))
            TxtPwmOn->setText(QString::number(*v));
        if (const auto v = ValoreCampo(MsgConfigurazione, 47))
            SldBadBit->setValue(ValoreSlider(*v));
    }
    AllineaMaschereCilindri();
    for (int k = 0; k < RigheInjSet; ++k)
        ChkBank[k]->setChecked((MatSoglie[14] >> k) & 1);
    const int n = Cilindri();
    for (int i = 0; i < RigheInjSet; ++i) {
        const bool v = i < n;
        for (QWidget* w : std::initializer_list<QWidget*>{CmbSelecT[i], CmdDefaultTime[i], HScrTime[i], ChkBank[i],
                                                          LblInj[i], LblTimeBenz[i], LblTimeGas[i], LblTimeCor[i]})
            w->setVisible(v);
        ColoraOffset(i);
    }
    MostraStatiInj();
    PosizionaImgFlag();
    if (tutte)
        aggiornataDopoScrittura = true;
    AggiornamentoInCorso = false;
    // Rows that appeared or went: the window is laid out for them.
    if (RigheMostrate() != righeDisposte)
        Form_Resize();
}

void FrmInjSetPopUp::PosizionaImgFlag()
{
    std::array<double, RigheInjSet> top{};
    for (int i = 0; i < RigheInjSet; ++i)
        top[i] = Twips(LblInj[i]->y());
    const BandieraInjSet b = PosizionaBandiera(Cilindri(), top, Twips(LblInj[0]->x()));
    Applica(ImgFlag, b.rett);
    ImgFlag->setVisible(b.visibile);
    ImgFlag->lower();
}

void FrmInjSetPopUp::MostraParametriInj(bool visibili)
{
    FrmPilotaggioInj->setVisible(visibili);
    if (visibili)
        FrmPilotaggioInj->raise();
    MostraStatiInj();
}

void FrmInjSetPopUp::MostraStatiInj()
{
    // A row's raw state code shows with the panel, beside the rows shown:
    // the rows past the cylinder count are hidden, and their codes would
    // stand loose over the sensitivity row and below the window.
    const bool pannello = !FrmPilotaggioInj->isHidden();
    for (int i = 0; i < RigheInjSet; ++i)
        LblStatoInj[i]->setVisible(pannello && !LblInj[i]->isHidden());
}

// --- edits ------------------------------------------------------------------------

void FrmInjSetPopUp::ScriviOffset(int i, int32_t microsecondi)
{
    ListaModifiche lista{Modifica{microsecondi, 24 - i, 0}};
    if (MatSoglie[14] != 0 && ChkBank[i]->isChecked()) {
        const int n = Cilindri();
        for (int j = 0; j < n; ++j)
            if (j != i && ChkBank[j]->isChecked())
                lista.push_back(Modifica{microsecondi, 24 - j, 0});
    }
    // The rows concerned show the ECU's value again at the next refresh,
    // whatever becomes of the write.
    for (const Modifica& m : lista)
        UltimoOffset[24 - m.Campo].reset();
    // The list is stored only with the request: a post dropped while the
    // adaptation question waited must not overwrite another page's edits.
    if (RichiediOperazione(RichiestaScriviMessaggio3, true, [&lista] { ModificheMessaggio3 = lista; })) {
        scritturaInAttesa = true;
        aggiornataDopoScrittura = false;
    }
}

void FrmInjSetPopUp::HScrTime_Change(int i, int passi)
{
    // The value is taken now: the adaptation question below lets a refresh
    // move the bar while it waits.
    if (AggiornamentoInCorso)
        return;
    if (!GuardiaModifiche() || ControllaAutoAdattamento()) {
        UltimoOffset[i].reset();
        return;
    }
    HScrTime[i]->setEnabled(false);
    const int32_t valore = std::clamp(passi, OffsetMinimo, OffsetMassimo) * MicrosecondiPasso;
    HScrTime[i]->setEnabled(true);
    ScriviOffset(i, valore);
}

void FrmInjSetPopUp::CmdDefaultTime_Click(int i)
{
    if (!GuardiaModifiche() || ControllaAutoAdattamento())
        return;
    ScriviOffset(i, 0);
}

void FrmInjSetPopUp::ChkBank_Click(int i)
{
    const uint8_t m = static_cast<uint8_t>(1u << i);
    if (!GuardiaModifiche()) {
        // Not written: the box shows the group as it is.
        ChkBank[i]->setChecked(MatSoglie[14] & m);
        ColoraOffset(i);
        return;
    }
    MatSoglie[14] = static_cast<uint8_t>((MatSoglie[14] & ~m) | (ChkBank[i]->isChecked() ? m : 0));
    ColoraOffset(i);
    RichiediOperazione(RichiestaScriviGruppoIniettori, true);
}

void FrmInjSetPopUp::CmbSelecT_Click(int i, int voce)
{
    // The item picked is taken now, for the same reason as the offset's.
    if (AggiornamentoInCorso)
        return;
    // Whatever happens below, the next refresh shows the ECU's mode.
    UltimoModo[i] = -1;
    if (!GuardiaModifiche())
        return;
    // A mode is the state of an injector at work, which only an ECU that
    // answers takes: without one (offline the states follow the cylinder
    // count alone) a pick that would ask for one goes nowhere. The list shows
    // the mode held again, and the fitter is told why, before anything else
    // is asked.
    if (const auto s = ValoreCampo(MsgConfigurazione, 16 - i);
        s && (voce == VoceGas || voce != VoceDiStato(*s)) && !EcuInLinea()) {
        UltimoModo[i] = VoceDiStato(*s);
        CmbSelecT[i]->setCurrentIndex(UltimoModo[i]);
        EcuRispondeOAvvisa();
        return;
    }
    if (ControllaAutoAdattamento())
        return;
    AggiornamentoInCorso = true;
    try {
        const auto s = ValoreCampo(MsgConfigurazione, 16 - i);
        if (!s)
            throw std::out_of_range("message 3 has no state code for this injector");
        int stato = -1;
        switch (voce) {
        case VoceGas:
            stato = IniettoreAGas;
            break;
        case VoceProvaBenzina:
            if (*s == IniettoreProvaBenzina)
                break;
            if (ValoreCampo(MsgStato, 1).value_or(0) == 3) {
                stato = IniettoreProvaBenzina;
            } else {
                MostraBox(Lingue.Voce(VoceModoSoloAGas), QMessageBox::Ok, QMessageBox::Critical, windowTitle());
                const int attuale = VoceDiStato(ValoreCampo(MsgConfigurazione, 16 - i).value_or(*s));
                CmbSelecT[i]->setCurrentIndex(attuale);
                UltimoModo[i] = attuale;
            }
            break;
        case VoceSpento:
            if (*s != IniettoreSpento)
                stato = IniettoreSpento;
            break;
        default:
            break;
        }
        if (stato >= 0) {
            // The arguments are set only with the request, so a pending
            // request 13 of another page keeps its own.
            const uint8_t riga = static_cast<uint8_t>(i);
            RichiediOperazione(RichiestaImpostaIniettori, true, [stato, riga] {
                StatoRichiestoIniettori = static_cast<int16_t>(stato);
                ValoreRichiestaIniettori = riga;
                TipoRichiestaIniettori = RichiestaUnIniettore;
            });
        }
    } catch (const std::exception&) {
        // Nothing posted.
    }
    CmdDefaultTime[i]->setFocus();
    AggiornamentoInCorso = false;
}

void FrmInjSetPopUp::SldBadBit_Change(int valore) { LblBadBit_Val->setText(TestoSensibilita(valore)); }

void FrmInjSetPopUp::MarcaSlider()
{
    if (AggiornamentoInCorso)
        return;
    marcaSlider = true;
    statoMarca = ClasseStato();
}

bool FrmInjSetPopUp::eventFilter(QObject* oggetto, QEvent* evento)
{
    if (oggetto == SldBadBit
        && (evento->type() == QEvent::MouseButtonRelease || evento->type() == QEvent::KeyRelease))
        MarcaSlider();
    return PaginaPopup::eventFilter(oggetto, evento);
}

// --- keys -----------------------------------------------------------------------------

void FrmInjSetPopUp::TastoSu(int codice, int shift)
{
    if (shift == ShiftCtrlAlt) {
        if (codice == TastoX && PannelloNascostoAperto == 0) {
            PannelloNascostoAperto = 1;
            MostraParametriInj(true);
        } else {
            PannelloNascostoAperto = 0;
            MostraParametriInj(false);
        }
    }
    Chiama(Pagine.GestioneTastoF2, codice, shift);
}

// --- layout ------------------------------------------------------------------------------

void FrmInjSetPopUp::resizeEvent(QResizeEvent* evento)
{
    PaginaPopup::resizeEvent(evento);
    Form_Resize();
}

void FrmInjSetPopUp::Form_Resize()
{
    if (AggiornamentoInCorso)
        return;
    AggiornamentoInCorso = true;

    // Fonts first, so the lists' own height is that of the new font. The
    // drive panel's six controls keep their designed font.
    const double punti = PuntiPagina();
    const QList<QWidget*> pannello{LblMinTimePPG, LblPwmOff, LblPwmOn, TxtMinTimePPG, TxtPwmOff, TxtPwmOn};
    for (QWidget* w : Contenuto()->findChildren<QWidget*>()) {
        if (pannello.contains(w))
            continue;
        QFont f = w->font();
        if (f.pointSizeF() != punti) {
            f.setPointSizeF(punti);
            w->setFont(f);
        }
    }

    // What a mode list needs for its items at the page's size, beside its arrow.
    int modi = 0;
    for (int k = 0; k < CmbSelecT[0]->count(); ++k)
        modi = std::max(modi, QFontMetrics(CmbSelecT[0]->font()).horizontalAdvance(CmbSelecT[0]->itemText(k)));
    const LayoutInjSetEsito e = CalcolaLayoutInjSet(Twips(width()), RigheMostrate(),
                                                    Twips(CmbSelecT[0]->sizeHint().height()),
                                                    Twips(LblBadBit->y()), Cilindri(),
                                                    modi > 0 ? Twips(modi + MargineLista) : 0);
    Applica(LblInjNum, e.LblInjNum);
    Applica(LblTimeB, e.LblTimeB);
    Applica(LblTimeG, e.LblTimeG);
    Applica(LblEnricht, e.LblEnricht);
    Applica(LblInjSet, e.LblInjSet);
    for (int i = 0; i < RigheInjSet; ++i) {
        const RigaInjSet& r = e.righe[i];
        Applica(LblInj[i], r.LblInj);
        Applica(LblTimeBenz[i], r.LblTimeBenz);
        Applica(LblTimeGas[i], r.LblTimeGas);
        Applica(LblTimeCor[i], r.LblTimeCor);
        Applica(HScrTime[i], r.HScrTime);
        Applica(ChkBank[i], r.ChkBank);
        Applica(CmdDefaultTime[i], r.CmdDefaultTime);
        Applica(CmbSelecT[i], r.CmbSelecT);
        // The raw state code stands beside the row number, where the marker is.
        Applica(LblStatoInj[i], {45, r.LblInj.y, r.LblInj.x - 90, r.LblInj.h});
        LblStatoInj[i]->raise();
    }
    FrmPilotaggioInj->move(Pixel(static_cast<int>(e.xPannello)), Pixel(static_cast<int>(e.yPannello)));
    FrmPilotaggioInj->raise();
    PosizionaImgFlag();
    Applica(LblBadBit, e.LblBadBit);
    Applica(LblBadBit_Val, e.LblBadBit_Val);
    Applica(SldBadBit, e.SldBadBit);
    AdattaTesti();
    resize(width(), static_cast<int>(std::lround(e.altezzaFinestra / TwipsPerPixel)));

    righeDisposte = RigheMostrate();
    ++Disposizioni;
    AggiornamentoInCorso = false;
}
