/*
 * The parameters page sets the gas strategies at high and low engine speed, their lists, an
 * advanced duty panel, a strip of four strategy lamps and a hidden panel of eight flag boxes.
 * AggiornaSelezioni sets every choice from byte 15 of the threshold block (MatSoglie) and from
 * message 15, with AggiornamentoInCorso raised so the click handlers do nothing. Each user pick
 * becomes either a whole new threshold block or one change to message 15, posted through
 * RichiediOperazione; when it is not taken, the page returns to what the ECU holds. The refresh,
 * caption and lamp callbacks are registered in Pagine by the constructor and cleared by the
 * destructor. A resize lays the page out again: fonts first, then geometry, then the flag panel.
 */
#include "ui/tuning/FrmParam.h"

#include "core/ConfigScale.h"
#include "core/Dialoghi.h"
#include "core/Globali.h"
#include "core/Lingue.h"
#include "core/ModGlobFunct.h"
#include "core/Pagine.h"
#include "core/ValoreCampo.h"
#include "cycle/Richieste.h"
#include "ecu/ControlloModifiche.h"
#include "ecu/Mappa.h"
#include "ecu/Modifiche.h"
#include "ui/shell/AnteprimaTasti.h"
#include "ui/shell/Aspetto.h"
#include "ui/shell/LayoutPrincipale.h"
#include "ui/shell/ListaLeggera.h"
#include "ui/shell/Twips.h"
#include "ui/shell/ListaChiusa.h"
#include "ui/shell/PostoPannello.h"

#include <QApplication>
#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QPainter>
#include <QRadioButton>
#include <QWheelEvent>
#include <algorithm>

using namespace Param;

namespace {

// Dictionary section of this page: CaricaLingua stores its position in M, and each caption is read
// at M plus a fixed offset, ClickLista's question included.
const QString MarcatorePagina = QStringLiteral("[Frm_Param]");

// Key codes tested in TastoSu. ShiftCtrlAlt is the shift state with all three modifiers held, the
// only state in which a key opens or closes the flag panel.
constexpr int TastoX = 88;
constexpr int TastoShift = 16;
constexpr int TastoCtrl = 17;
constexpr int TastoAlt = 18;
constexpr int ShiftCtrlAlt = ShiftMask | CtrlMask | AltMask;

// Lamp pictures: 22 x 22 pixels on a transparent background.
constexpr int LatoLampada = 22;

// The circle is inset 2 pixels on each side (18 x 18). The radial gradient centred at (8, 8) with
// radius 12 goes from a lighter tint at the upper left to the plain colour, so the lamp looks lit,
// and it is outlined in a darker shade.
QPixmap DisegnaLampada(const QColor& colore)
{
    QPixmap p(LatoLampada, LatoLampada);
    p.fill(Qt::transparent);
    QPainter g(&p);
    g.setRenderHint(QPainter::Antialiasing);
    QRadialGradient luce(QPointF(8, 8), 12);
    luce.setColorAt(0, colore.lighter(170));
    luce.setColorAt(1, colore);
    g.setPen(QPen(colore.darker(180), 1.2));
    g.setBrush(luce);
    g.drawEllipse(QRectF(2, 2, LatoLampada - 4, LatoLampada - 4));
    return p;
}

// Item texts in list order, so IndiceMostrato can match the ECU value against what the list
// actually shows.
QStringList Voci(const QComboBox* c)
{
    QStringList v;
    for (int i = 0; i < c->count(); ++i)
        v << c->itemText(i);
    return v;
}

// Message 15, or a static empty message when the table has no entry 15, so callers can read it
// without a size check; NumeroCampi then tells whether a field exists.
const Messaggio& Messaggio15()
{
    static const Messaggio vuoto;
    return Messaggi.size() > 15 ? Messaggi[15] : vuoto;
}

} // namespace

FrmParam::FrmParam(QWidget* parent)
    : QWidget(parent)
{
    setObjectName(QStringLiteral("FrmParam"));

    // Every widget gets an object name because Disponi places controls with findChild on the names
    // the layout returns: renaming a widget here takes it out of the layout.
    auto cornice = [this](const char* nome, QWidget* genitore) {
        auto* f = new QGroupBox(genitore);
        f->setObjectName(QString::fromLatin1(nome));
        return f;
    };
    auto etichetta = [](const char* nome, QWidget* genitore) {
        auto* l = new QLabel(genitore);
        l->setObjectName(QString::fromLatin1(nome));
        l->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
        return l;
    };
    auto lista = [](const char* nome, QWidget* genitore) {
        // Each pick is written: a closed list takes no wheel or stepping keys.
        QComboBox* c = new ListaLeggera(genitore);
        ProteggiListaChiusa(c);
        c->setObjectName(QString::fromLatin1(nome));
        c->setFocusPolicy(Qt::StrongFocus);
        return c;
    };

    FrmVisual = cornice("FrmVisual", this);
    FrmAltiRPM = cornice("FrmAltiRPM", this);
    FrmBassiRPM = cornice("FrmBassiRPM", this);
    FrmParAdvanced = cornice("FrmParAdvanced", this);

    // Lamps.
    ImgOn = etichetta("ImgOn", FrmVisual);
    ImgOff = etichetta("ImgOff", FrmVisual);
    ImgOn->setPixmap(DisegnaLampada(QColor(0, 190, 0)));
    ImgOff->setPixmap(DisegnaLampada(QColor(150, 150, 150)));
    // ImgOn and ImgOff only hold the two pictures and are never shown; the four lamps copy their
    // pixmaps.
    ImgOn->hide();
    ImgOff->hide();
    for (int k = 0; k < 4; ++k) {
        ImgMaxMinCon[k] = etichetta(QStringLiteral("ImgMaxMinCon%1").arg(k).toLatin1().constData(), FrmVisual);
        // A copy of ImgOff's pixmap shares its cache key, which is how AggiornaStatoEcu_FrmParam
        // tells which picture a lamp currently shows.
        ImgMaxMinCon[k]->setPixmap(ImgOff->pixmap());
        LblMaxMinCon[k] = etichetta(QStringLiteral("LblMaxMinCon%1").arg(k).toLatin1().constData(), FrmVisual);
    }

    // High engine speed.
    gruppoAlto = new QButtonGroup(this);
    gruppoBasso = new QButtonGroup(this);
    for (int i = 0; i < 3; ++i) {
        optionHigh[i] = new QRadioButton(FrmAltiRPM);
        optionHigh[i]->setObjectName(QStringLiteral("optionHigh%1").arg(i));
        gruppoAlto->addButton(optionHigh[i], i);
        optionLow[i] = new QRadioButton(FrmBassiRPM);
        optionLow[i]->setObjectName(QStringLiteral("optionLow%1").arg(i));
        gruppoBasso->addButton(optionLow[i], i);
    }
    lblGiriDaA = etichetta("lblGiriDaA", FrmAltiRPM);
    cmbGiriDa = lista("cmbGiriDa", FrmAltiRPM);
    lblGiriDaFine = etichetta("lblGiriDaFine", FrmAltiRPM);
    cmbGiriFine = lista("cmbGiriFine", FrmAltiRPM);
    lblTempoInjBen = etichetta("lblTempoInjBen", FrmAltiRPM);
    cmbTempoInjBen = lista("cmbTempoInjBen", FrmAltiRPM);
    lblValoreContr = etichetta("lblValoreContr", FrmAltiRPM);
    cmbValoreContr = lista("cmbValoreContr", FrmAltiRPM);
    LblTempoMortoBenz = etichetta("LblTempoMortoBenz", FrmAltiRPM);
    CmbTempoMortoBenz = lista("CmbTempoMortoBenz", FrmAltiRPM);
    LblTempoMortoGas = etichetta("LblTempoMortoGas", FrmAltiRPM);
    CmbTempoMortoGas = lista("CmbTempoMortoGas", FrmAltiRPM);

    // Low engine speed.
    lblGiriMinimo = etichetta("lblGiriMinimo", FrmBassiRPM);
    cmbGiriMinimo = lista("cmbGiriMinimo", FrmBassiRPM);
    lblGiriA = etichetta("lblGiriA", FrmBassiRPM);
    cmbGiriA = lista("cmbGiriA", FrmBassiRPM);
    LblNumIniettateRientro = etichetta("LblNumIniettateRientro", FrmBassiRPM);
    CmbNumIniettateRientro = lista("CmbNumIniettateRientro", FrmBassiRPM);

    // Advanced panel.
    lbl_maxduty_enter = etichetta("lbl_maxduty_enter", FrmParAdvanced);
    cmb_maxduty_enter = lista("cmb_maxduty_enter", FrmParAdvanced);
    lbl_maxduty_time = etichetta("lbl_maxduty_time", FrmParAdvanced);
    cmb_maxduty_time = lista("cmb_maxduty_time", FrmParAdvanced);
    lbl_maxduty_isteresi = etichetta("lbl_maxduty_isteresi", FrmParAdvanced);
    cmb_maxduty_isteresi = lista("cmb_maxduty_isteresi", FrmParAdvanced);
    lbl_maxp_isteresi_rpm = etichetta("lbl_maxp_isteresi_rpm", FrmParAdvanced);
    cmb_maxp_isteresi_rpm = lista("cmb_maxp_isteresi_rpm", FrmParAdvanced);
    lbl_maxp_isteresi_tinj = etichetta("lbl_maxp_isteresi_tinj", FrmParAdvanced);
    cmb_maxp_isteresi_tinj = lista("cmb_maxp_isteresi_tinj", FrmParAdvanced);

    // Liste is indexed by Lista, so its order must follow that enumeration: the handlers connected
    // below cast the position to Lista, and AggiornaSelezioni and ClickLista read Liste[l]. The
    // max-duty enable list is left out; ClickMaxDuty handles it.
    Liste = {cmbGiriMinimo, cmbGiriA,       CmbNumIniettateRientro, cmbGiriDa,           cmbGiriFine,
             cmbTempoInjBen, cmbValoreContr, CmbTempoMortoBenz,      CmbTempoMortoGas,    cmb_maxduty_time,
             cmb_maxduty_isteresi, cmb_maxp_isteresi_rpm, cmb_maxp_isteresi_tinj};

    // Light yellow behind the dead times and the advanced panel.
    for (QWidget* w : {static_cast<QWidget*>(LblTempoMortoBenz), static_cast<QWidget*>(LblTempoMortoGas),
                       static_cast<QWidget*>(FrmParAdvanced)}) {
        w->setAutoFillBackground(true);
        QPalette p = w->palette();
        p.setColor(QPalette::Window, QColor(0xFF, 0xFF, 0x80));
        w->setPalette(p);
    }
    for (QWidget* w : {static_cast<QWidget*>(LblTempoMortoBenz), static_cast<QWidget*>(LblTempoMortoGas),
                       static_cast<QWidget*>(CmbTempoMortoBenz), static_cast<QWidget*>(CmbTempoMortoGas),
                       static_cast<QWidget*>(FrmParAdvanced)})
        w->hide(); // shown by the selection of the page

    // Hidden flag panel, above everything else.
    frmFlag05 = cornice("frmFlag05", this);
    frmFlag05->setTitle(QStringLiteral("Flag 05"));
    frmFlag05->setAutoFillBackground(true);
    // Design geometry in twips, turned into pixels by RettangoloPixel; Disponi recomputes it on
    // each resize.
    frmFlag05->setGeometry(RettangoloPixel(QRect(120, 120, 2115, 2415)));
    static const char* const didascalieCaselle[8] = {"free", "free", "Map / Retta", "free",
                                                      "Abil. Min Rientro", "Abil. Min Pwr", "Abil. Max Pwr",
                                                      "Abil. Contributo"};
    for (int i = 0; i < 8; ++i) {
        Check1[i] = new QCheckBox(QString::fromLatin1(didascalieCaselle[i]), frmFlag05);
        Check1[i]->setObjectName(QStringLiteral("Check1_%1").arg(i));
        QPalette p = Check1[i]->palette();
        p.setColor(QPalette::WindowText, VerdePannelloNascosto(frmFlag05->palette().color(QPalette::Window)));
        Check1[i]->setPalette(p);
        Check1[i]->setGeometry(RettangoloPixel(QRect(120, 300 + i * 255, 1875, 255)));
        // clicked, unlike toggled, is not emitted by setChecked, so AggiornaSelezioni can set the
        // boxes without running ClickCasella.
        connect(Check1[i], &QCheckBox::clicked, this, [this, i] { ClickCasella(i); });
    }
    // The line-mode bit is changed by the map pages' mode switch alone, which
    // converts the map with it: here it is shown, never written.
    Check1[CasellaModoRetta]->setAttribute(Qt::WA_TransparentForMouseEvents);
    Check1[CasellaModoRetta]->setFocusPolicy(Qt::NoFocus);
    frmFlag05->hide();
    frmFlag05->raise();

    // idClicked and activated come only from the user, so the selections set during a refresh do
    // not post writes.
    connect(gruppoAlto, &QButtonGroup::idClicked, this, [this](int id) { ClickOpzione(true, id); });
    connect(gruppoBasso, &QButtonGroup::idClicked, this, [this](int id) { ClickOpzione(false, id); });
    for (int l = 0; l < NumeroListe; ++l)
        connect(Liste[l], &QComboBox::activated, this,
                [this, l](int indice) { ClickLista(static_cast<Lista>(l), indice); });
    connect(cmb_maxduty_enter, &QComboBox::activated, this, &FrmParam::ClickMaxDuty);

    // Keys reach the page through a preview hook installed on it, before the focused child handles
    // them.
    InstallaAnteprimaTasti(this, [this](int codice, int shift) { TastoSu(codice, shift); });

    // Other pages reach this one only through these callbacks; the destructor clears them so
    // nothing calls into a destroyed page.
    Pagine.FrmParam_AggiornaSelezioni = [this] { AggiornaSelezioni(); };
    Pagine.FrmParam_CaricaLingua = [this] { CaricaLingua(); };
    Pagine.FrmParam_AggiornaStatoEcu_FrmParam = [this] { AggiornaStatoEcu_FrmParam(); };

    RiempiCmbSwtch(RigheConfigScale);
    CaricaLingua();
}

FrmParam::~FrmParam()
{
    Pagine.FrmParam_AggiornaSelezioni = nullptr;
    Pagine.FrmParam_CaricaLingua = nullptr;
    Pagine.FrmParam_AggiornaStatoEcu_FrmParam = nullptr;
}

// --- lists and captions ------------------------------------------------------

void FrmParam::RiempiCmbSwtch(const QStringList& righe)
{
    // Each marker row of the configuration is followed by the row of values for its lists, and one
    // section can fill several lists from the same row.
    struct Sezione {
        const char* marcatore;
        int32_t divisore;
        std::vector<QComboBox*> liste;
    };
    const Sezione sezioni[] = {
        {"[RPMperMinPower]", 0, {cmbGiriMinimo}},
        {"[RPMperMinPowerUPTH]", 0, {cmbGiriA}},
        {"[RPMperMaxPower]", 0, {cmbGiriDa, cmbGiriFine}},
        {"[cmbTempoInjBen]", 1000, {cmbTempoInjBen}},
        {"[TMORTOINJ]", 1000, {cmbValoreContr, CmbTempoMortoBenz, CmbTempoMortoGas}},
        {"[CmbNumIniettateRientro]", 0, {CmbNumIniettateRientro}},
    };
    for (const Sezione& s : sezioni)
        for (QComboBox* c : s.liste)
            c->clear();
    // A marker on the last row has no value row after it, so n + 1 < size stops the loop before
    // it.
    for (int n = 0; n + 1 < righe.size(); ++n) {
        const QString riga = righe[n].trimmed();
        for (const Sezione& s : sezioni)
            if (riga == QLatin1String(s.marcatore))
                for (QComboBox* c : s.liste)
                    RiempiComboDaLista(righe[n + 1].trimmed(), c, s.divisore);
    }
    cmb_maxduty_enter->clear();
    cmb_maxduty_enter->addItem(Lingue.Voce(19));
    cmb_maxduty_enter->addItem(Lingue.Voce(18));
    auto genera = [](QComboBox* c, int passo, int massimo) {
        c->clear();
        c->addItems(VociGenerate(passo, massimo));
    };
    genera(cmb_maxduty_time, 96, 7200);
    genera(cmb_maxduty_isteresi, 96, 4800);
    genera(cmb_maxp_isteresi_rpm, 50, 750);
    genera(cmb_maxp_isteresi_tinj, 96, 4800);
    // Index -1 leaves every list blank until AggiornaSelezioni selects the ECU's value.
    for (QComboBox* c : findChildren<QComboBox*>())
        c->setCurrentIndex(-1);
}

// The dictionary is searched once per call, and each caption is read at M + k. The third low-speed
// option takes entry 12, while the third high-speed option takes entry 5.
void FrmParam::CaricaLingua()
{
    const int lingua = Lingue.IdLingua();
    M = Lingue.CercaMarcatore(MarcatorePagina, lingua);
    auto t = [this, lingua](int k) { return Lingue.VoceDizionario(lingua, M + k); };
    FrmAltiRPM->setTitle(t(1));
    FrmBassiRPM->setTitle(t(2));
    optionHigh[0]->setText(t(3));
    optionLow[0]->setText(t(3));
    optionHigh[1]->setText(t(4));
    optionLow[1]->setText(t(4));
    optionHigh[2]->setText(t(5));
    optionLow[2]->setText(t(12));
    const std::pair<QLabel*, int> didascalie[] = {
        {lblGiriDaA, 6},           {lblTempoInjBen, 7},         {lblValoreContr, 8},
        {lblGiriMinimo, 9},        {lblGiriA, 10},              {lblGiriDaFine, 11},
        {LblTempoMortoGas, 13},    {LblTempoMortoBenz, 14},     {LblNumIniettateRientro, 15},
        {lbl_maxduty_enter, 17},   {lbl_maxduty_time, 18},      {lbl_maxduty_isteresi, 19},
        {lbl_maxp_isteresi_rpm, 20}, {lbl_maxp_isteresi_tinj, 21},
    };
    for (const auto& [etichetta, k] : didascalie)
        etichetta->setText(t(k));
    FrmParAdvanced->setTitle(t(16));
    for (int k = 0; k < 4; ++k)
        LblMaxMinCon[k]->setText(t(22 + k));
}

// --- refresh -------------------------------------------------------------------

void FrmParam::AggiornaSelezioni()
{
    // Raised for the whole refresh: the click handlers return at once, and Bloccato refuses any
    // write.
    AggiornamentoInCorso = true;
    const uint8_t b15 = MatSoglie[15];
    const Messaggio& m15 = Messaggio15();
    const QString sep = SeparatoreDecimale;
    auto seleziona = [&](Lista l) {
        QComboBox* c = Liste[l];
        // The ECU value is matched against the shown texts, so the decimal separator they were
        // written with is passed along.
        c->setCurrentIndex(IndiceMostrato(l, Voci(c), ValoreEcu(l, MatSoglie, m15), sep));
    };
    // A negative choice means no option is set. An exclusive group does not let its checked button
    // be unchecked, so exclusivity is lifted while all three are cleared.
    auto opzione = [](QButtonGroup* g, const std::array<QRadioButton*, 3>& o, int scelta) {
        if (scelta < 0) {
            g->setExclusive(false);
            for (QRadioButton* b : o)
                b->setChecked(false);
            g->setExclusive(true);
        } else {
            o[static_cast<size_t>(scelta)]->setChecked(true);
        }
    };

    const StatoAlti alti = StatoStrategiaAlta(b15);
    opzione(gruppoAlto, optionHigh, alti.opzione);
    cmbGiriDa->setEnabled(alti.listeContributo);
    cmbGiriFine->setEnabled(alti.listeContributo);
    cmbTempoInjBen->setEnabled(alti.listeContributo);
    cmbValoreContr->setEnabled(alti.valoreContr);
    // With no value here, the list's enabled state is left as it was.
    if (alti.tempoMortoBenz)
        CmbTempoMortoBenz->setEnabled(*alti.tempoMortoBenz);
    for (Lista l : {GiriDa, GiriFine, TempoInjBen, ValoreContr, TempoMortoBenz, TempoMortoGas})
        seleziona(l);

    const StatoBassi bassi = StatoStrategiaBassa(b15);
    opzione(gruppoBasso, optionLow, bassi.opzione);
    cmbGiriMinimo->setEnabled(bassi.listeGiri);
    cmbGiriA->setEnabled(bassi.listeGiri);
    for (Lista l : {GiriMinimo, GiriA, NumIniettateRientro})
        seleziona(l);

    // Each box shows one bit of byte 15, taken from BitCaselle at the box's index.
    for (int i = 0; i < 8; ++i)
        Check1[i]->setChecked((b15 & BitCaselle[static_cast<size_t>(i)]) != 0);

    // The max-duty choice comes from field 5 of message 15; a message with five fields or fewer
    // passes no value.
    cmb_maxduty_enter->setCurrentIndex(
        IndiceMaxDuty(m15.NumeroCampi() > 5 ? std::optional<int32_t>(m15.Valore[5]) : std::nullopt));
    for (Lista l : {MaxDutyTime, MaxDutyIsteresi, MaxPIsteresiRpm, MaxPIsteresiTinj})
        seleziona(l);
    AggiornamentoInCorso = false;
}

void FrmParam::AggiornaStatoEcu_FrmParam()
{
    // The strategies in action now: all clear without a reading.
    const bool vivi = ValoriLiveValidi();
    // A field that exists is read as 0 while live values are not valid (a field read as 3 then
    // counts as 0), so every lamp is off without a reading; a missing field stays empty.
    auto live = [vivi](int campo) {
        const auto v = ValoreCampo(1, campo);
        return v && !vivi ? std::optional<int32_t>(0) : v;
    };
    const std::array<Lampada, 4> stato = StatoLampade(MatSoglie[15], ValoreCampo(15, 5), live(37), live(44));
    // Cache keys are compared so setPixmap runs only when a lamp really changes, and CambiImmagine
    // counts those changes.
    const qint64 acceso = ImgOn->pixmap().cacheKey();
    const qint64 spento = ImgOff->pixmap().cacheKey();
    for (int k = 0; k < 4; ++k) {
        QLabel* img = ImgMaxMinCon[k];
        QLabel* lbl = LblMaxMinCon[k];
        // Show and hide are called only when the state differs, so an unchanged lamp raises no
        // events.
        if (stato[k].visibile) {
            if (img->isHidden())
                img->show();
            if (lbl->isHidden())
                lbl->show();
            const qint64 voluto = stato[k].accesa ? acceso : spento;
            if (img->pixmap().cacheKey() != voluto) {
                img->setPixmap(stato[k].accesa ? ImgOn->pixmap() : ImgOff->pixmap());
                ++CambiImmagine;
            }
        } else {
            if (!img->isHidden())
                img->hide();
            if (!lbl->isHidden())
                lbl->hide();
        }
    }
    // The strip has no caption of its own: with no strategy to show it would
    // be an empty box across the page. It keeps its place either way.
    const bool qualcuna = std::any_of(stato.begin(), stato.end(), [](const Lampada& l) { return l.visibile; });
    // isHidden equal to qualcuna means the strip's visibility is wrong, and only then is it
    // changed.
    if (FrmVisual->isHidden() == qualcuna)
        FrmVisual->setVisible(qualcuna);
}

// --- picks -------------------------------------------------------------------

bool FrmParam::Bloccato() const
{
    // Writes are refused during a refresh or while a request is pending (RichiestaPendente not
    // zero).
    return AggiornamentoInCorso || RichiestaPendente != 0;
}

// The new block reaches MatSoglieNuova through the callback given to RichiediOperazione, and the
// result says whether the request was taken.
bool FrmParam::ScriviBlocco(const TipoMatSoglie& blocco)
{
    if (Bloccato())
        return false;
    return RichiediOperazione(RichiestaScriviMatSoglie, true, [&blocco] { MatSoglieNuova = blocco; });
}

// The single change is checked by ControllaModifiche for message 15, with the picked text and the
// setting's caption, before it is handed to ModificheMessaggio15.
bool FrmParam::PostaMessaggio15(const Modifica& m, const QString& voce, const QString& impostazione)
{
    if (Bloccato())
        return false;
    const ListaModifiche modifiche{m};
    if (!ControllaModifiche(15, modifiche, voce, impostazione))
        return false;
    return RichiediOperazione(RichiestaScriviMessaggio15, true, [&modifiche] { ModificheMessaggio15 = modifiche; });
}

// The caption names the setting in ControllaModifiche and in the out-of-range warning; NumeroListe
// has none and gives nullptr.
QLabel* FrmParam::Didascalia(Lista l) const
{
    switch (l) {
    case GiriMinimo: return lblGiriMinimo;
    case GiriA: return lblGiriA;
    case NumIniettateRientro: return LblNumIniettateRientro;
    case GiriDa: return lblGiriDaA;
    case GiriFine: return lblGiriDaFine;
    case TempoInjBen: return lblTempoInjBen;
    case ValoreContr: return lblValoreContr;
    case TempoMortoBenz: return LblTempoMortoBenz;
    case TempoMortoGas: return LblTempoMortoGas;
    case MaxDutyTime: return lbl_maxduty_time;
    case MaxDutyIsteresi: return lbl_maxduty_isteresi;
    case MaxPIsteresiRpm: return lbl_maxp_isteresi_rpm;
    case MaxPIsteresiTinj: return lbl_maxp_isteresi_tinj;
    case NumeroListe: break;
    }
    return nullptr;
}

// The new byte is built from the current one. Clicking the option already in force leaves it
// unchanged, so nothing is written, and the refresh puts the radio buttons back to the ECU's
// strategy.
void FrmParam::ClickOpzione(bool alta, int opzione)
{
    if (AggiornamentoInCorso)
        return;
    TipoMatSoglie blocco = MatSoglie;
    blocco[15] = alta ? ByteOpzioneAlta(MatSoglie[15], opzione) : ByteOpzioneBassa(MatSoglie[15], opzione);
    if (blocco[15] == MatSoglie[15] || !ScriviBlocco(blocco))
        AggiornaSelezioni(); // nothing to write, or refused: the ECU's strategy again
}

void FrmParam::ClickLista(Lista l, int indice)
{
    if (AggiornamentoInCorso)
        return;
    QComboBox* c = Liste[l];
    const QString voce = c->itemText(indice);
    const QString impostazione = Didascalia(l) ? Didascalia(l)->text() : QString();
    // The gas dead time is written only after a yes to the two-part question (entries 26 and 27);
    // any other answer restores the list.
    if (l == TempoMortoGas) {
        const QString domanda = Lingue.VoceDizionario(Lingue.IdLingua(), M + 26) + QStringLiteral("\r\n\r\n") +
                                Lingue.VoceDizionario(Lingue.IdLingua(), M + 27);
        if (MostraBox(domanda, QMessageBox::Yes | QMessageBox::No, QMessageBox::NoIcon, TitoloApplicazione) !=
            QMessageBox::Yes) {
            AggiornaSelezioni();
            return;
        }
    }
    // This check follows the question, so a request posted while the box was open also refuses the
    // pick.
    if (RichiestaPendente != 0) {
        AggiornaSelezioni();
        return;
    }
    // Blocco gives a new threshold block and Messaggio15 a change to message 15. FuoriByte shows a
    // warning with the value and its caption. NonNumero does nothing. Every path that posts
    // nothing ends in AggiornaSelezioni, so the list shows the ECU's value again.
    const Scelta s = CodificaScelta(l, voce, MatSoglie, SeparatoreDecimale);
    bool preso = false;
    switch (s.esito) {
    case EsitoScelta::Blocco:
        preso = ScriviBlocco(s.blocco);
        break;
    case EsitoScelta::Messaggio15:
        preso = PostaMessaggio15(s.modifica, voce, impostazione);
        break;
    case EsitoScelta::FuoriByte: {
        QString testo = Lingue.Voce(VoceValoreFuoriCampo) + QLatin1Char(' ') + voce;
        if (!impostazione.isEmpty())
            testo += QStringLiteral(" (") + impostazione + QLatin1Char(')');
        MostraBox(testo, QMessageBox::Ok, QMessageBox::Warning, TitoloApplicazione);
        break;
    }
    case EsitoScelta::NonNumero:
        break;
    }
    if (!preso)
        AggiornaSelezioni();
}

// The picked index becomes the max-duty change to message 15; a refusal restores the list.
void FrmParam::ClickMaxDuty(int indice)
{
    if (AggiornamentoInCorso)
        return;
    if (!PostaMessaggio15(ModificaMaxDuty(indice), cmb_maxduty_enter->itemText(indice), lbl_maxduty_enter->text()))
        AggiornaSelezioni();
}

void FrmParam::ClickCasella(int indice)
{
    if (AggiornamentoInCorso)
        return;
    const uint8_t bit = BitCaselle[static_cast<size_t>(indice)];
    // The line-mode box is never written: its tick is reset from byte 15.
    if (indice == CasellaModoRetta) {
        Check1[indice]->setChecked((MatSoglie[15] & bit) != 0);
        return;
    }
    // The box's bit is cleared and then set from the tick, so the rest of byte 15 is kept. For
    // example, with the byte at 0x05 and a checked box whose bit is 0x40, the block carries 0x45.
    TipoMatSoglie blocco = MatSoglie;
    blocco[15] = static_cast<uint8_t>(blocco[15] & ~bit);
    if (Check1[indice]->isChecked())
        blocco[15] |= bit;
    if (!ScriviBlocco(blocco))
        AggiornaSelezioni();
}

// --- keys ----------------------------------------------------------------------

void FrmParam::TastoSu(int codice, int shift)
{
    // Every key goes first to the F2 handler. After that, only a non-modifier key pressed with all
    // three modifiers matters: X opens the panel when it is closed, and any other such key, or X
    // again, closes it.
    Chiama(Pagine.GestioneTastoF2, codice, shift);
    // Letting go of a modifier after the chord is no key of its own.
    if (shift != ShiftCtrlAlt || codice == TastoShift || codice == TastoCtrl || codice == TastoAlt)
        return;
    if (codice == TastoX && PannelloNascostoAperto == 0) {
        PannelloNascostoAperto = 1;
        frmFlag05->show();
        frmFlag05->raise();
        SpostaFlag05();
    } else {
        PannelloNascostoAperto = 0;
        frmFlag05->hide();
    }
}

// --- layout --------------------------------------------------------------------

void FrmParam::resizeEvent(QResizeEvent* evento)
{
    QWidget::resizeEvent(evento);
    Disponi();
}

void FrmParam::Disponi()
{
    // A wait cursor is shown during the layout and restored at the end.
    QApplication::setOverrideCursor(Qt::WaitCursor);
    // Fonts first: a list's height, which the layout reads, comes from its font.
    if (DimFontSchede > 0) {
        const QFont carattere = CarattereProgetto(DimFontSchede);
        // The flag boxes keep the system font, which the flag panel is sized against below.
        for (QWidget* w : findChildren<QWidget*>()) {
            if (std::find(Check1.begin(), Check1.end(), w) != Check1.end())
                continue;
            w->setFont(carattere);
        }
    }
    const int riga = Twips(cmbGiriDa->sizeHint().height());
    std::array<int, 5> righeAvanzate{};
    for (int r = 0; r < 5; ++r)
        righeAvanzate[static_cast<size_t>(r)] = 330 + r * (riga + 90);
    const int altezzaAvanzate = 330 + 5 * (riga + 90) + 60;
    const Disposizione d = CalcolaLayoutParam(Twips(width()), Twips(height()), Twips(LatoLampada),
                                              Twips(LatoLampada), altezzaAvanzate, righeAvanzate, riga);
    // A name returned by the layout that matches no child is skipped.
    for (const auto& [nome, rett] : d.controlli)
        if (QWidget* w = findChild<QWidget*>(nome))
            w->setGeometry(RettangoloPixel(rett));
    // The flag panel keeps its place; it grows when its boxes' texts need
    // more room than its design size in the system font.
    int rigaCasella = 255, larghezzaCasella = 1875;
    for (QCheckBox* c : Check1) {
        rigaCasella = std::max(rigaCasella, Twips(c->sizeHint().height()));
        larghezzaCasella = std::max(larghezzaCasella, Twips(c->sizeHint().width()));
    }
    // The boxes start at least 300 twips down, lower when the panel title's font needs more. The
    // panel is at least 2115 wide, or the widest box plus 240: a box 2000 twips wide gives 2240.
    const int cimaCaselle = std::max(300, Twips(frmFlag05->fontMetrics().height()) + 90);
    for (int i = 0; i < 8; ++i)
        Check1[i]->setGeometry(RettangoloPixel(QRect(120, cimaCaselle + i * rigaCasella, larghezzaCasella, rigaCasella)));
    frmFlag05->setGeometry(RettangoloPixel(QRect(120, 120, std::max(2115, larghezzaCasella + 240),
                                                 std::max(2415, cimaCaselle + 8 * rigaCasella + 120))));
    frmFlag05->raise();
    // A closed panel is not moved; TastoSu moves it when it opens.
    if (frmFlag05->isVisible())
        SpostaFlag05();
    QApplication::restoreOverrideCursor();
}

void FrmParam::SpostaFlag05()
{
    // Its designed corner when nothing is read there; otherwise the nearest
    // place that hides no text of the page (a blank's width clear of them
    // where the page has room for that, touching them where it has not).
    const QPoint progetto = RettangoloPixel(QRect(120, 120, 0, 0)).topLeft();
    // The clearance from the page texts is the width of one space in the page's font.
    const int margine = fontMetrics().horizontalAdvance(QLatin1Char(' '));
    // The panel's own texts are not counted as obstacles, and when PostoLibero finds no place the
    // panel goes back to its design corner.
    frmFlag05->move(PostoLibero(rect(), frmFlag05->size(), progetto, RettangoliTesti(this, frmFlag05), 4, margine)
                        .value_or(progetto));
}
