/*
 * Builds the calibration page and exposes it, control by control, through callbacks keyed by name.
 * The constructor creates the widgets once and registers a SuperficieTaratura in PaginaTaratura.
 * Its callbacks set and read texts, show and enable controls, and redraw the time bars, the lamp
 * and the injector buttons; the destructor empties it and the Pagine hooks. Geometry is computed
 * in twips by CalcolaLayout and kept in Layout, then placed in pixels by Metti; Disponi recomputes
 * it on each resize or language change. AvviaTaratura arms a run, through FlagAvvioTaratura and
 * the run's parameters, only after its checks pass.
 */
#include "ui/tuning/FrmAutoTuning.h"

#include "calibration/Taratura.h"
#include "core/ConfigScale.h"
#include "core/Dialoghi.h"
#include "core/Globali.h"
#include "core/Lingue.h"
#include "core/Pagine.h"
#include "core/Tempo.h"
#include "core/ValoreCampo.h"
#include "core/ValoriLive.h"
#include "cycle/CicloComunicazione.h"
#include "cycle/Richieste.h"
#include "ecu/Modifiche.h"
#include "ecu/RegoleConfigurazione.h"
#include "ui/shell/AnteprimaTasti.h"
#include "ui/shell/Finestre.h"
#include "ui/shell/LayoutPrincipale.h"
#include "ui/shell/Twips.h"

#include <QGroupBox>
#include <QLabel>
#include <QLocale>
#include <QPainter>
#include <QPushButton>
#include <QResizeEvent>

using namespace AutoTuning;

namespace {

const QColor Giallo(255, 255, 0);
const QColor GialloPallido(255, 255, 192);
const QColor Blu(49, 106, 197);
const QColor Rosso(255, 0, 0);
const QColor RossoChiaro(255, 128, 128);
const QColor VerdeChiaro(128, 255, 128);

// Passes the twips through ArrotondaPari to an integer, then converts to pixels at 15 twips each,
// truncated: 1520 twips give 101 pixels.
int Px(double twips) { return Pixel(static_cast<int>(ArrotondaPari(twips))); }

// Inside a bordered box (the bars' and the scale's pictures) positions count
// from within its border, so that a control at its top edge lies under the
// border instead of across it.
QPoint Origine(const QWidget* w)
{
    // Only a QFrame parent shifts its children. Its contentsRect begins inside its frame, so a
    // boxed picture such as PctTaraAdj moves them in by its border width. A QGroupBox is not a
    // QFrame and adds nothing.
    const auto* scatola = qobject_cast<const QFrame*>(w->parentWidget());
    return scatola ? scatola->contentsRect().topLeft() : QPoint();
}

void Metti(QWidget* w, const Rett& r)
{
    w->setGeometry(QRect(Px(r.sinistra), Px(r.alto), Px(r.larghezza), Px(r.altezza)).translated(Origine(w)));
}

void MettiTacca(QWidget* w, const Tacca& t)
{
    // A tick is a one-pixel-wide column from y1 to y2; a reversed pair gives zero height instead
    // of a negative one.
    const int y1 = Px(t.y1), y2 = Px(t.y2);
    w->setGeometry(QRect(Px(t.x), y1, 1, std::max(0, y2 - y1)).translated(Origine(w)));
    // A large correction step puts the outer ticks beyond the scale: there
    // they show nothing, and are not left lying outside it.
    const QWidget* scala = w->parentWidget();
    w->setVisible(!scala || w->geometry().intersects(scala->rect()));
}

QFont CaratterePagina()
{
    QFont f(QStringLiteral("Sans Serif"));
    f.setStyleHint(QFont::SansSerif);
    f.setBold(true);
    // Uses DimFontSchede when it is positive, otherwise 9 points.
    f.setPointSizeF(DimFontSchede > 0 ? DimFontSchede : 9);
    return f;
}

// Family and type of an injector name "family,type" (missing parts empty).
std::pair<QString, QString> FamigliaTipo(const QString& nome)
{
    // QStringList::value gives an empty string for a missing part. "A,B" yields A and B, "A"
    // yields A and an empty type, and anything after a second comma is dropped.
    const QStringList parti = nome.split(QLatin1Char(','));
    return {parti.value(0), parti.value(1)};
}

bool EsisteIniettoreConTipo()
{
    // A run needs at least one injector name with both a family and a type; AvviaTaratura makes
    // this check before anything is sent.
    for (const TipoIniettore& t : TipiIniettore) {
        const auto [famiglia, tipo] = FamigliaTipo(t.Nome);
        if (!famiglia.isEmpty() && !tipo.isEmpty())
            return true;
    }
    return false;
}

QString TitoloPrincipale()
{
    // Uses the main window's title when its hook is set, otherwise the program title.
    return Pagine.MDIFrm_Titolo ? Pagine.MDIFrm_Titolo() : TitoloProgramma();
}

} // namespace

// --- FormaTaratura ---------------------------------------------------------------------

FormaTaratura::FormaTaratura(const char* nome, QColor colore, int bordoPixel, QWidget* parent)
    : QWidget(parent), riempimento(colore), bordo(bordoPixel)
{
    setObjectName(QString::fromLatin1(nome));
    // The shapes only paint, so clicks pass through to whatever lies under them.
    setAttribute(Qt::WA_TransparentForMouseEvents);
}

void FormaTaratura::ImpostaRiempimento(const QColor& c)
{
    // Repaints only on a real change, so repeated calls with the same colour cost no repaint.
    if (c == riempimento)
        return;
    riempimento = c;
    update();
}

void FormaTaratura::ImpostaOpaca(bool v)
{
    if (v == opaca)
        return;
    opaca = v;
    update();
}

void FormaTaratura::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    // The fill is painted only while the shape is opaque, so toggling opacity makes the lamp blink
    // while its outline stays.
    if (opaca)
        p.fillRect(rect(), riempimento);
    if (bordo > 0) {
        QPen penna(Qt::black, bordo);
        penna.setJoinStyle(Qt::MiterJoin);
        p.setPen(penna);
        p.setBrush(Qt::NoBrush);
        // The pen is centred on the path, so the rectangle is inset by half its width to keep the
        // whole stroke inside. With bordo 2 it is drawn at (1, 1), with width and height each 2
        // less.
        const double m = bordo / 2.0;
        p.drawRect(QRectF(m, m, width() - bordo, height() - bordo));
    }
}

// --- the page ---------------------------------------------------------------------------

FrmAutoTuning::FrmAutoTuning(QWidget* parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("FrmAutoTuning"));
    setAutoFillBackground(true);

    // Buttons take focus only from Tab, never on a click.
    auto pulsante = [](const char* nome, QWidget* genitore) {
        auto* b = new QPushButton(genitore);
        b->setObjectName(QString::fromLatin1(nome));
        b->setFocusPolicy(Qt::TabFocus);
        return b;
    };
    auto etichetta = [](const char* nome, QWidget* genitore) {
        auto* l = new QLabel(genitore);
        l->setObjectName(QString::fromLatin1(nome));
        l->setTextFormat(Qt::PlainText); // dictionary texts and file names, never markup
        return l;
    };
    auto cornice = [](const char* nome, QWidget* genitore) {
        auto* f = new QFrame(genitore);
        f->setObjectName(QString::fromLatin1(nome));
        return f;
    };
    // Gives the bar and scale pictures, and the scale caption, a white background that fills
    // itself.
    auto bianco = [](QWidget* w) {
        QPalette p = w->palette();
        p.setColor(QPalette::Window, Qt::white);
        w->setPalette(p);
        w->setAutoFillBackground(true);
    };

    CmdCalStart = pulsante("CmdCalStart", this);
    CmdCalOk = pulsante("CmdCalOk", this);
    CmdCalCancel = pulsante("CmdCalCancel", this);
    // Ok starts hidden and Cancel disabled; AvviaTaratura enables Cancel when a run is armed.
    CmdCalOk->hide();
    CmdCalCancel->setEnabled(false);

    FrmCalStatus = new QGroupBox(this);
    FrmCalStatus->setObjectName(QStringLiteral("FrmCalStatus"));

    // Inside the status frame, created back to front: the step label's white
    // ground fills the frame, the lamp lies on it, then the step text (its
    // ground left transparent, so the step stays readable while the lamp is
    // lit) and the message, the frames in front.
    sfondoStep = new FormaTaratura("SfondoCalStep", Qt::white, 0, FrmCalStatus);
    ShpLampa = new FormaTaratura("ShpLampa", Giallo, 1, FrmCalStatus);
    ShpLampa->hide();
    LblCalStep = etichetta("LblCalStep", FrmCalStatus);
    LblCalStep->setAlignment(Qt::AlignHCenter | Qt::AlignTop);
    LblCalStep->setWordWrap(true);
    LblCalStep->setFrameShape(QFrame::Box);
    LblCalMsg = etichetta("LblCalMsg", FrmCalStatus);
    LblCalMsg->setAlignment(Qt::AlignHCenter | Qt::AlignTop);
    LblCalMsg->setWordWrap(true);

    FrmAlimTuning = cornice("FrmAlimTuning", FrmCalStatus);
    CmdAlimCNG = pulsante("CmdAlimCNG", FrmAlimTuning);
    CmdAlimGPL = pulsante("CmdAlimGPL", FrmAlimTuning);
    FrmAlimTuning->hide();

    FrmStatoTara = cornice("FrmStatoTara", FrmCalStatus);
    LblTaraTbenz = etichetta("LblTaraTbenz", FrmStatoTara);
    LblTaraTGas = etichetta("LblTaraTGas", FrmStatoTara);
    for (QLabel* l : {LblTaraTbenz, LblTaraTGas})
        l->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    PctTaraTbenz = cornice("PctTaraTbenz", FrmStatoTara);
    PctTaraTbenz->setFrameShape(QFrame::Box);
    bianco(PctTaraTbenz);
    // Because the gas bar is created before the petrol bar, it lies under it among the picture's
    // children, so the petrol bar is drawn on top where they overlap.
    ShpTaraTGas = new FormaTaratura("ShpTaraTGas", Blu, 2, PctTaraTbenz);
    ShpTaraTbenz = new FormaTaratura("ShpTaraTbenz", Giallo, 2, PctTaraTbenz);
    PctTaraAdj = cornice("PctTaraAdj", FrmStatoTara);
    PctTaraAdj->setFrameShape(QFrame::Box);
    bianco(PctTaraAdj);
    ShpMaxCorr = new FormaTaratura("ShpMaxCorr", VerdeChiaro, 0, PctTaraAdj);
    ShpMinCorr = new FormaTaratura("ShpMinCorr", RossoChiaro, 0, PctTaraAdj);
    ShpMaxCorr->hide();
    ShpMinCorr->hide();
    // Five pixels wide: without an outline it reads as red at a glance.
    ShpTempGas = new FormaTaratura("ShpTempGas", Rosso, 0, PctTaraAdj);
    LblTaraAdjust = etichetta("LblTaraAdjust", PctTaraAdj);
    LblTaraAdjust->setAlignment(Qt::AlignCenter);
    LblTaraAdjust->setFrameShape(QFrame::Box);
    bianco(LblTaraAdjust);
    // Thirteen ticks, all named Ln and told apart by their Index property; Layout.Ln gives each
    // its place.
    for (int i = 0; i < 13; ++i) {
        auto* t = new FormaTaratura("Ln", Qt::black, 0, PctTaraAdj);
        t->setProperty("Index", i);
        Ln.push_back(t);
    }
    FrmStatoTara->hide();

    FrmInj = cornice("FrmInj", FrmCalStatus);
    // FrmInj always holds button 0. The injector lists reuse it and only add or delete the buttons
    // after it.
    CmdJet.push_back(NuovoJet(0));
    FrmInj->hide();

    connect(CmdCalStart, &QPushButton::clicked, this, &FrmAutoTuning::AvviaTaratura);
    connect(CmdCalCancel, &QPushButton::clicked, this, [] { FermaTaratura(); });
    connect(CmdCalOk, &QPushButton::clicked, this, [] { OkTaratura(); });

    // The Esc key stops a run as the Esc button does, whenever the button
    // is there to press (the page tells the fitter to press Esc). F2 moves
    // the pages on, except while a run holds the fitter here.
    InstallaAnteprimaTasti(this, [this](int codice, int shift) {
        // Esc presses Cancel only while Cancel is visible and enabled; a hidden or disabled Cancel
        // ignores it.
        if (codice == TastoEsc && shift == 0 && CmdCalCancel->isVisible() && CmdCalCancel->isEnabled())
            CmdCalCancel->click();
        // While StatoComunicazione is 7, no key, Esc included, is passed on to
        // Pagine.GestioneTastoF2.
        if (StatoComunicazione == 7)
            return;
        Chiama(Pagine.GestioneTastoF2, codice, shift);
    });

    // Other pages reach this page's language and injector reloads through these hooks; the
    // destructor clears them again.
    Pagine.FrmAutoTuning_CaricaLingua = [this] { CaricaLingua(); };
    Pagine.FrmAutoTuning_CaricaFamiglieIniettori = [this] { CaricaFamiglieIniettori(); };
    RegistraSuperficie();
}

FrmAutoTuning::~FrmAutoTuning()
{
    Pagine.FrmAutoTuning_CaricaLingua = nullptr;
    Pagine.FrmAutoTuning_CaricaFamiglieIniettori = nullptr;
    // The surface's callbacks capture this page, so they are dropped along with it.
    PaginaTaratura = SuperficieTaratura{};
}

QPushButton* FrmAutoTuning::NuovoJet(int k)
{
    auto* b = new QPushButton(FrmInj);
    // Every injector button has the same name and is told apart by Index. The page font is set
    // here because a button made between layouts would otherwise miss the font Disponi gives every
    // child.
    b->setObjectName(QStringLiteral("CmdJet"));
    b->setProperty("Index", k);
    b->setFont(CaratterePagina());
    return b;
}

QWidget* FrmAutoTuning::Controllo(const QString& nome) const
{
    // The page's own name gives the page itself. Any other name gives the first descendant with
    // that name, or null, which every callback below checks.
    if (nome == objectName())
        return const_cast<FrmAutoTuning*>(this);
    return findChild<QWidget*>(nome);
}

void FrmAutoTuning::RegistraSuperficie()
{
    SuperficieTaratura s;
    s.Testo = [this](const QString& nome, const QString& testo) {
        QWidget* w = Controllo(nome);
        if (auto* l = qobject_cast<QLabel*>(w)) {
            // Shown with plain line breaks; read back as it was written.
            l->setProperty("Testo", testo);
            l->setText(QString(testo).replace(QStringLiteral("\r\n"), QStringLiteral("\n")));
            // The scale caption's width follows its text, so it is centred again.
            if (l == LblTaraAdjust)
                CentraDidascalia();
        } else if (auto* b = qobject_cast<QPushButton*>(w)) {
            b->setText(testo);
        } else if (auto* g = qobject_cast<QGroupBox*>(w)) {
            g->setTitle(testo);
        }
    };
    s.LeggiTesto = [this](const QString& nome) {
        QWidget* w = Controllo(nome);
        if (auto* l = qobject_cast<QLabel*>(w))
            return l->property("Testo").isValid() ? l->property("Testo").toString() : l->text();
        if (auto* b = qobject_cast<QPushButton*>(w))
            return b->text();
        if (auto* g = qobject_cast<QGroupBox*>(w))
            return g->title();
        return QString();
    };
    s.LeggiTag = [this](const QString& nome) {
        QWidget* w = Controllo(nome);
        return w ? w->property("Tag").toString() : QString();
    };
    s.Visibile = [this](const QString& nome, bool v) {
        if (QWidget* w = Controllo(nome))
            w->setVisible(v);
    };
    s.Abilitato = [this](const QString& nome, bool v) {
        if (QWidget* w = Controllo(nome))
            w->setEnabled(v);
    };
    s.VisualizzaTempiCampionamentoBenzina = [this](int32_t t, bool a) { VisualizzaTempiCampionamentoBenzina(t, a); };
    s.VisualizzaTempiCampionamentoGas = [this](int32_t t, bool a) { VisualizzaTempiCampionamentoGas(t, a); };
    s.LampeggioInTaratura = [this](bool spento) { LampeggioInTaratura(spento); };
    s.CaricaFamiglieIniettori = [this] { CaricaFamiglieIniettori(); };
    s.CaricaIniettoriDellaFamiglia = [this](const QString& f) { CaricaIniettoriDellaFamiglia(f); };
    s.CaptionCmdJet = [this](int k) {
        // An index outside the buttons gives an empty caption or tag instead of failing.
        return k >= 0 && k < static_cast<int>(CmdJet.size()) ? CmdJet[static_cast<size_t>(k)]->text() : QString();
    };
    s.TagCmdJet = [this](int k) {
        return k >= 0 && k < static_cast<int>(CmdJet.size())
                   ? CmdJet[static_cast<size_t>(k)]->property("Tag").toString()
                   : QString();
    };
    s.NumeroCmdJet = [this] { return static_cast<int>(CmdJet.size()); };
    s.TitoloFinestra = [] { return TitoloPrincipale(); };
    s.MostraMappa = [](int pagina) {
        // The map tab follows the calibration tab; its click shows its page,
        // then the run's own choice of page is made.
        const int tab = Pagine.FrmSchermate_Tab ? Pagine.FrmSchermate_Tab() : 0;
        // With no tab hook the current tab counts as 0, so tab 1 is selected.
        Chiama(Pagine.FrmSchermate_TabCorrente, tab + 1);
        Chiama(Pagine.MDIFrm_SelezioneScheda, pagina);
    };
    s.CaricaMappaNelleGriglie = [](int) {
        // Both grids divide by the resolution factor of message 3 themselves;
        // their Undo is withdrawn, so it never sends the map from before the
        // calibration back over the result.
        Chiama(Pagine.FrmMatrix_MappaSostituita);
        Chiama(Pagine.FrmMatSim_MappaSostituita);
    };
    // One switch for the left panel, the tab strip and, when it exists, FrmCommutatore.
    s.Navigazione = [](bool abilitata) {
        Chiama(Pagine.Frmtasti_FrmLeftAbilitato, abilitata);
        Chiama(Pagine.FrmSchermate_SSTab1Abilitato, abilitata);
        if (Finestre.FrmCommutatore)
            Finestre.FrmCommutatore->setEnabled(abilitata);
    };
    PaginaTaratura = s;
}

void FrmAutoTuning::Carica()
{
    // The prompt TestoTune(4) is written after the language is loaded, so it appears in the
    // current language.
    CaricaLingua();
    LblCalMsg->setText(TestoTune(4));
}

void FrmAutoTuning::CaricaLingua()
{
    const int indice = Lingue.CercaMarcatore(MarcatoreTaratura, 0);
    // OffsetLinguaTune moves only when the marker's index lies within the dictionary. The two fuel
    // captions are read from the entries just after it in either case.
    if (indice <= Lingue.UboundVoci())
        OffsetLinguaTune = indice;
    CmdAlimGPL->setText(Lingue.Voce(indice + 1));
    CmdAlimCNG->setText(Lingue.Voce(indice + 2));
    CmdCalCancel->setText(TestoTune(38));
    CmdCalOk->setText(TestoTune(39));
    CmdCalStart->setText(TestoTune(40));
    FrmCalStatus->setTitle(TestoTune(41));
    const std::pair<QLabel*, int> didascalie[] = {{LblTaraTbenz, 42}, {LblTaraTGas, 43}, {LblTaraAdjust, 44}};
    for (const auto& [l, k] : didascalie) {
        // Tag keeps the bare caption; the bar displays append the current time in milliseconds to
        // it.
        l->setProperty("Tag", TestoTune(k));
        l->setText(TestoTune(k));
    }
    // The prompt, or the last run's step and outcome, speak the new language
    // beside the new captions.
    const int lingua = Lingue.IdLingua();
    // Texts are translated again only when a language was recorded before and differs from the
    // current one.
    if (linguaMessaggi >= 0 && linguaMessaggi != lingua) {
        for (QLabel* l : {LblCalStep, LblCalMsg}) {
            const QVariant scritto = l->property("Testo");
            if (scritto.isValid()) {
                const QString testo = Lingue.Ritraduci(scritto.toString(), linguaMessaggi, lingua);
                l->setProperty("Testo", testo);
                l->setText(QString(testo).replace(QStringLiteral("\r\n"), QStringLiteral("\n")));
            } else {
                l->setText(Lingue.Ritraduci(l->text(), linguaMessaggi, lingua));
            }
        }
    }
    linguaMessaggi = lingua;
    // New captions change widths, the scale caption's above all, so the page is laid out again.
    Disponi();
}

void FrmAutoTuning::AvviaTaratura()
{
    const QString titolo = TitoloPrincipale();
    // A run drives the car: without an ECU that answers it is refused, and
    // the fitter is told why.
    if (!EcuRispondeOAvvisa(titolo))
        return;
    // A run armed while the connection is searched would start on whatever
    // ECU answers next: refused, and the fitter told why.
    if (RicercaDovuta()) {
        AvvisoRicercaDovuta();
        return;
    }
    // Only from idle and connected: a run armed now starts at the next tick.
    if (StatoComunicazione != 2 || RichiestaPendente != 0)
        return;
    if (SequenzaAnticipata()) {
        MostraBox(TestoTune(47), QMessageBox::Ok, QMessageBox::Critical, titolo);
        return;
    }
    // Checked before anything reaches the ECU: a damaged file never starts a run.
    QString errore;
    if (!CaricaParametriTaratura(PathParaTun, errore)) {
        MostraBox(errore, QMessageBox::Ok, QMessageBox::Critical, titolo);
        return;
    }
    if (!EsisteIniettoreConTipo()) {
        // The message is followed by a blank line and then the path PathConfigScale.
        MostraBox(TestoTune(54) + QStringLiteral("\r\n\r\n") + PathConfigScale, QMessageBox::Ok,
                  QMessageBox::Critical, titolo);
        return;
    }
    // Fields 1 and 0 of the status message are read as -1 when missing, so an absent field never
    // triggers the changeover.
    if (ValoreCampo(MsgStato, 1).value_or(-1) == 0 && ValoreCampo(MsgStato, 0).value_or(-1) == 3) {
        // Told to run on gas but still on petrol: the pending changeover is
        // carried out first, so the run starts from a settled fuel.
        RichiediOperazione(RichiestaScriviMessaggio15, true, [] { ModificheMessaggio15 = {Modifica{16, 5, 16}}; });
        // Waits 500000 µs, half a second, before repeating the checks made above.
        AttesaUsec(500'000);
        // Lost meanwhile (the search that follows starts after this wait),
        // or gone offline: nothing armed, and the fitter is told (no ECU
        // answering says more than the search that follows from it).
        if (!EcuRispondeOAvvisa(titolo))
            return;
        if (RicercaDovuta()) {
            AvvisoRicercaDovuta();
            return;
        }
        if (StatoComunicazione != 2)
            return;
    }
    // Arms the run: the flag and the two parameters are set, and the phase, the cancel flag and
    // the minimum petrol time are reset, so the run begins at phase 0 and not where an earlier one
    // stopped. The page then locks navigation and hides the lamp.
    FlagAvvioTaratura = 1;
    ImpostaParametroTaratura(QStringLiteral("Rpm minimi"), 200);
    AnnullaTaratura = false;
    FaseTaratura = 0;
    TempoBenzinaMinimo = 0;
    CmdCalStart->setEnabled(false);
    CmdCalCancel->setEnabled(true);
    ImpostaParametroTaratura(QStringLiteral("Temp taratura"), 50);
    SuTaratura(PaginaTaratura.Navigazione, false);
    LampeggioInTaratura(true);
}

void FrmAutoTuning::VisualizzaTempiCampionamentoBenzina(int32_t tempoUsec, bool attivo)
{
    Rett r = Layout.ShpTaraTbenz;
    // The bar width is scaled to the picture's width and stored in Layout, so Disponi keeps it
    // across a resize.
    r.larghezza = LarghezzaBarra(Layout.PctTaraTbenz.larghezza, tempoUsec);
    Layout.ShpTaraTbenz = r;
    Metti(ShpTaraTbenz, r);
    // The caption is the Tag set by CaricaLingua, a space, and the time in milliseconds with the
    // locale's decimal point.
    LblTaraTbenz->setText(LblTaraTbenz->property("Tag").toString() + QLatin1Char(' ')
                          + TestoMillisecondi(tempoUsec, QLocale().decimalPoint().at(0)));
    // Bright yellow while attivo is true, pale yellow otherwise.
    ShpTaraTbenz->ImpostaRiempimento(attivo ? Giallo : GialloPallido);
}

void FrmAutoTuning::VisualizzaTempiCampionamentoGas(int32_t tempoUsec, bool)
{
    Rett r = Layout.ShpTaraTGas;
    // Both bars are measured against the petrol picture's width, so equal times give equal
    // lengths.
    r.larghezza = LarghezzaBarra(Layout.PctTaraTbenz.larghezza, tempoUsec);
    Layout.ShpTaraTGas = r;
    Metti(ShpTaraTGas, r);
    LblTaraTGas->setText(LblTaraTGas->property("Tag").toString() + QLatin1Char(' ')
                         + TestoMillisecondi(tempoUsec, QLocale().decimalPoint().at(0)));
    ShpTaraTGas->ImpostaRiempimento(Blu);

    const double W = Layout.PctTaraAdj.larghezza, H = Layout.PctTaraAdj.altezza;
    const double hL = Layout.LblTaraAdjust.altezza;
    // Ticks, needle and zones are recomputed from PassoCorrezione on each call, so a change of
    // correction step shows at the next gas display.
    Layout.Ln = Tacche(W, H, hL, PassoCorrezione, false);
    for (size_t i = 0; i < Ln.size(); ++i)
        MettiTacca(Ln[i], Layout.Ln[i]);
    // The needle is placed from field 6 of the status message, 0 when missing, against tick 0.
    Layout.ShpTempGas = Ago(W, Layout.Ln[0], ValoreCampo(MsgStato, 6).value_or(0));
    Metti(ShpTempGas, Layout.ShpTempGas);

    const int32_t aperturaMinima = ValoreCampo(MsgConfigurazione, 36).value_or(0);
    const bool tipoValido = IndiceIniettoreTaratura >= 0
                            && IndiceIniettoreTaratura < static_cast<int32_t>(TipiIniettore.size());
    // An injector index outside TipiIniettore gives a limit of 0 instead of reading past the list.
    const int32_t limite = tipoValido ? TipiIniettore[static_cast<size_t>(IndiceIniettoreTaratura)].Par6 : 0;
    const Zone z = ZoneLimite(W, H, Layout.LblTaraAdjust.alto, hL, TempoBenzinaMinimo, aperturaMinima, limite);
    // When ZoneLimite reports the zones invisible, both are hidden together.
    if (!z.visibili) {
        ShpMinCorr->hide();
        ShpMaxCorr->hide();
        return;
    }
    Metti(ShpMinCorr, z.minima);
    // Without a valid injector type the upper zone keeps its last place.
    if (tipoValido)
        Metti(ShpMaxCorr, z.massima);
    ShpMinCorr->show();
    ShpMaxCorr->show();
}

void FrmAutoTuning::LampeggioInTaratura(bool spento)
{
    ShpLampa->setVisible(!spento);
    if (spento)
        return;
    // Toggles the fill at most once every 250000 µs, which is four toggles, or two flashes, per
    // second while the calls keep coming.
    const double adesso = TempoUsec();
    if (adesso > ProssimoLampeggioTaratura) {
        ShpLampa->ImpostaOpaca(!ShpLampa->Opaca());
        ProssimoLampeggioTaratura = adesso + 250'000;
    }
}

void FrmAutoTuning::CaricaFamiglieIniettori()
{
    // Keeps button 0 and deletes the rest, so the loop below reuses it.
    while (CmdJet.size() > 1) {
        delete CmdJet.back();
        CmdJet.pop_back();
    }
    // Starts from one empty entry, so at least one button remains even when no name is usable; the
    // first family replaces it. Names lacking a family or a type are skipped and repeats are
    // dropped: "A,x", "B,y", "A,z" give buttons A and B with tags 0 and 1.
    QStringList famiglie{QString()};
    for (const TipoIniettore& t : TipiIniettore) {
        const auto [famiglia, tipo] = FamigliaTipo(t.Nome);
        if (famiglia.isEmpty() || tipo.isEmpty())
            continue;
        if (famiglie.size() == 1 && famiglie[0].isEmpty())
            famiglie[0] = famiglia;
        else if (!famiglie.contains(famiglia))
            famiglie << famiglia;
    }
    for (int k = 0; k < famiglie.size(); ++k) {
        if (k >= static_cast<int>(CmdJet.size()))
            CmdJet.push_back(NuovoJet(k));
        CmdJet[static_cast<size_t>(k)]->setText(famiglie[k]);
        // The tag is the family's position in this list.
        CmdJet[static_cast<size_t>(k)]->setProperty("Tag", QString::number(k));
    }
    DisponiJet();
}

void FrmAutoTuning::CaricaIniettoriDellaFamiglia(const QString& nomeFamiglia)
{
    FrmInj->hide();
    while (CmdJet.size() > 1) {
        delete CmdJet.back();
        CmdJet.pop_back();
    }
    std::vector<int> indici;
    for (int j = 0; j < static_cast<int>(TipiIniettore.size()); ++j) {
        const QString& nome = TipiIniettore[static_cast<size_t>(j)].Nome;
        // The family is the part before the first comma, or the whole name when there is none.
        // Unlike in the family list, a name with no type still matches here.
        const int virgola = nome.indexOf(QLatin1Char(','));
        if ((virgola < 0 ? nome : nome.left(virgola)) == nomeFamiglia)
            indici.push_back(j);
    }
    // With no match, injector 0 is offered; an empty TipiIniettore then gives one button with no
    // caption and tag 0.
    if (indici.empty())
        indici.push_back(0);
    for (int k = 0; k < static_cast<int>(indici.size()); ++k) {
        if (k >= static_cast<int>(CmdJet.size()))
            CmdJet.push_back(NuovoJet(k));
        const int j = indici[static_cast<size_t>(k)];
        const QString nome = j < static_cast<int>(TipiIniettore.size()) ? TipiIniettore[static_cast<size_t>(j)].Nome
                                                                          : QString();
        CmdJet[static_cast<size_t>(k)]->setText(nome);
        // Here the tag is the index into TipiIniettore, not the button's position.
        CmdJet[static_cast<size_t>(k)]->setProperty("Tag", QString::number(j));
    }
    DisponiJet();
}

void FrmAutoTuning::DisponiJet()
{
    const int n = static_cast<int>(CmdJet.size());
    for (int k = 0; k < n; ++k) {
        // PulsanteJet places button k of n within FrmInj's width, using the row top and height
        // kept in Layout.
        Metti(CmdJet[static_cast<size_t>(k)],
              PulsanteJet(k, n, Layout.FrmInj.larghezza, Layout.altoCmdJet, Layout.altezzaCmdJet));
        CmdJet[static_cast<size_t>(k)]->show();
    }
}

double FrmAutoTuning::LarghezzaDidascalia() const
{
    // The text's width plus 12 pixels of room, in twips: an 88-pixel text gives 100 pixels, which
    // is 1500 twips.
    return Twips(LblTaraAdjust->fontMetrics().horizontalAdvance(LblTaraAdjust->text()) + 12);
}

void FrmAutoTuning::CentraDidascalia()
{
    // Sized to its text, centred at the top of the scale; nothing else moves.
    Layout.LblTaraAdjust.larghezza = LarghezzaDidascalia();
    // For example, a 6000-twip scale and a 1500-twip caption put the caption's left edge at 2250.
    Layout.LblTaraAdjust.sinistra = (Layout.PctTaraAdj.larghezza - Layout.LblTaraAdjust.larghezza) / 2;
    Metti(LblTaraAdjust, Layout.LblTaraAdjust);
}

void FrmAutoTuning::resizeEvent(QResizeEvent* evento)
{
    QWidget::resizeEvent(evento);
    Disponi();
}

void FrmAutoTuning::Disponi()
{
    const QFont f = CaratterePagina();
    // Every descendant gets the page font before anything is measured, since the caption width
    // below depends on it.
    for (QWidget* w : findChildren<QWidget*>())
        w->setFont(f);
    const double larghezzaDidascalia = LarghezzaDidascalia();
    // The bars keep the widths they were last given.
    const double barraBenzina = Layout.ShpTaraTbenz.larghezza, barraGas = Layout.ShpTaraTGas.larghezza;
    // CalcolaLayout recomputes every rectangle from the page size in twips. The two bar widths are
    // then put back, because they come from the last display and not from the size.
    Layout = CalcolaLayout(Twips(width()), Twips(height()), larghezzaDidascalia, PassoCorrezione);
    Layout.ShpTaraTbenz.larghezza = barraBenzina;
    Layout.ShpTaraTGas.larghezza = barraGas;

    Metti(CmdCalStart, Layout.CmdCalStart);
    Metti(CmdCalOk, Layout.CmdCalOk);
    Metti(CmdCalCancel, Layout.CmdCalCancel);
    Metti(FrmCalStatus, Layout.FrmCalStatus);
    // The white step ground takes the step label's rectangle and lies under it.
    Metti(sfondoStep, Layout.LblCalStep);
    Metti(LblCalStep, Layout.LblCalStep);
    Metti(LblCalMsg, Layout.LblCalMsg);
    Metti(ShpLampa, Layout.ShpLampa);
    Metti(FrmAlimTuning, Layout.FrmAlimTuning);
    Metti(CmdAlimCNG, Layout.CmdAlimCNG);
    Metti(CmdAlimGPL, Layout.CmdAlimGPL);
    Metti(FrmInj, Layout.FrmInj);
    Metti(FrmStatoTara, Layout.FrmStatoTara);
    Metti(LblTaraTbenz, Layout.LblTaraTbenz);
    Metti(LblTaraTGas, Layout.LblTaraTGas);
    Metti(PctTaraTbenz, Layout.PctTaraTbenz);
    Metti(ShpTaraTbenz, Layout.ShpTaraTbenz);
    Metti(ShpTaraTGas, Layout.ShpTaraTGas);
    Metti(PctTaraAdj, Layout.PctTaraAdj);
    Metti(LblTaraAdjust, Layout.LblTaraAdjust);
    Metti(ShpTempGas, Layout.ShpTempGas);
    for (size_t i = 0; i < Ln.size(); ++i)
        MettiTacca(Ln[i], Layout.Ln[i]);
    DisponiJet();
    // The zones come back with the next gas display.
    ShpMaxCorr->hide();
    ShpMinCorr->hide();
}
