// The calibration page on its own, offscreen, with real clicks: what Start
// refuses and what it arms, Esc and Ok, the lamp, the injector lists, and the
// geometry of bars, scale, needle, zones and layout.
#include "core/ValoriLive.h"
#include "calibration/Taratura.h"
#include "core/ConfigScale.h"
#include "core/Globali.h"
#include "core/Pagine.h"
#include "core/SetCom.h"
#include "core/Tempo.h"
#include "cycle/CicloComunicazione.h"
#include "cycle/Richieste.h"
#include "ecu/Modifiche.h"
#include "support/Supporto.h"
#include "support/TracciaEcu.h"
#include "ui/shell/LayoutPrincipale.h"
#include "ui/shell/Twips.h"
#include "ui/tuning/FrmAutoTuning.h"
#include "ui/tuning/LayoutAutoTuning.h"

#include <QGroupBox>
#include <QLabel>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <gtest/gtest.h>
#include <memory>

using namespace AutoTuning;

namespace {

// Builds one calibration page per case over reset globals, with a numbered dictionary, the fast
// parameter file, one injector type "A,x" and a fake clock. Locks and key codes passed to the
// shared handlers are recorded in blocchi and tasti.
class FrmAutoTuningProva : public ::testing::Test {
protected:
    void SetUp() override
    {
        AssicuraApplicazione();
        ReimpostaGlobaliProgramma();
        ReimpostaTaratura();
        ASSERT_TRUE(dir.isValid());
        // So a caption read as "V40" is the dictionary's entry 40.
        CaricaDizionarioNumerato(dir); // entry n reads "Vn"; no section marker
        OffsetLinguaTune = 0;
        LeggiSetCom(QString(SOURCE_DIR) + "/data/bin/SetCom.ini");
        PathParaTun = QStringLiteral(TEST_DATA_DIR "/paratun/fast.txt");
        // A single type in family A, which is enough for Start to find an injector.
        TipiIniettore = {TipoIniettore{QStringLiteral("A,x")}};
        ImpostaOrologio(&orologio);
        // Both lock hooks push into the same list, so an accepted Start leaves two entries there.
        Pagine.Frmtasti_FrmLeftAbilitato = [this](bool v) { blocchi.push_back(v); };
        Pagine.FrmSchermate_SSTab1Abilitato = [this](bool v) { blocchi.push_back(v); };
        Pagine.GestioneTastoF2 = [this](int codice, int) { tasti.push_back(codice); };
        pagina = std::make_unique<FrmAutoTuning>();
        // 12000 by 7000 twips, turned into pixels.
        pagina->resize(Pixel(12000), Pixel(7000));
        pagina->Carica();
        pagina->show();
        // State 2 with an answering ECU is the state that Start accepts; the cases below show
        // state 4 refused.
        StatoComunicazione = 2;
        ValoriLiveRicevuti(FonteLive::Ecu); // an ECU that answers
        // Both values at 0: per the cases below, Start posts a changeover only when Valore[0] is 3
        // while Valore[1] differs.
        Messaggi[2].Valore[0] = 0;
        Messaggi[2].Valore[1] = 0;
    }
    void TearDown() override
    {
        // The page goes first; then the clock pointer is cleared and Pagine is reset, so no hook
        // capturing this fixture or pointer to its clock outlives it.
        pagina.reset();
        ImpostaOrologio(nullptr);
        ReimpostaTaratura();
        ReimpostaGlobaliCiclo();
        Pagine = ServiziPagine();
        TipiIniettore = {TipoIniettore{}};
    }
    void Start() { QTest::mouseClick(pagina->CmdCalStart, Qt::LeftButton); }
    // Nothing armed, nothing locked, nothing posted.
    void NienteCambiato()
    {
        EXPECT_EQ(FlagAvvioTaratura, 0);
        EXPECT_TRUE(pagina->CmdCalStart->isEnabled());
        EXPECT_FALSE(pagina->CmdCalCancel->isEnabled());
        EXPECT_TRUE(blocchi.empty());
        // Either no edit was queued or the first slot still has Campo -1.
        EXPECT_TRUE(ModificheMessaggio15.empty() || ModificheMessaggio15[0].Campo == -1);
        EXPECT_NE(RichiestaPendente, RichiestaScriviMessaggio15);
    }

    QTemporaryDir dir;
    OrologioFinto orologio;
    RegistroBox box;
    std::vector<bool> blocchi;
    std::vector<int> tasti;
    std::unique_ptr<FrmAutoTuning> pagina;
};

} // namespace

// Captions come from the numbered dictionary; Ok, the status frame and the lamp stay hidden while
// idle.
TEST_F(FrmAutoTuningProva, LoadsWithItsCaptionsAndIdleState)
{
    EXPECT_EQ(pagina->CmdCalStart->text(), "V40");
    EXPECT_EQ(pagina->CmdCalOk->text(), "V39");
    EXPECT_EQ(pagina->CmdCalCancel->text(), "V38");
    EXPECT_EQ(pagina->FrmCalStatus->title(), "V41");
    EXPECT_EQ(pagina->LblCalMsg->text(), "V4");
    EXPECT_EQ(pagina->LblTaraTbenz->property("Tag").toString(), "V42");
    EXPECT_FALSE(pagina->CmdCalOk->isVisible());
    EXPECT_FALSE(pagina->FrmStatoTara->isVisible());
    EXPECT_FALSE(pagina->ShpLampa->isVisible());
}

// Three refusals in turn, each leaving everything as it was: offline and a pending request are
// silent, and an advanced sequence shows one critical box.
TEST_F(FrmAutoTuningProva, StartRefusesOfflineWithAPendingRequestAndWithAnAdvancedSequence)
{
    StatoComunicazione = 4;
    Start();
    NienteCambiato();
    EXPECT_TRUE(box.mostrati.empty());

    StatoComunicazione = 2;

    ValoriLiveRicevuti(FonteLive::Ecu); // an ECU that answers
    RichiestaPendente = RichiestaScriviMessaggio3;
    Start();
    NienteCambiato();
    EXPECT_TRUE(box.mostrati.empty());
    RichiestaPendente = 0;

    // Outputs 1, 0, 2, 3 on four cylinders, acquisition state 0.
    Messaggi[3].Valore[1] = 4;
    // Valore[6..9] become 1, 0, 2, 3 for cylinders 1 to 4.
    for (int i = 0; i < 4; ++i)
        Messaggi[15].Valore[static_cast<size_t>(6 + i)] = i == 0 ? 1 : i == 1 ? 0 : i;
    Messaggi[15].Valore[78] = 0;
    Messaggi[2].Valore[0] = 3; // would otherwise post the changeover
    Start();
    NienteCambiato();
    ASSERT_EQ(box.mostrati.size(), 1u);
    EXPECT_EQ(box.mostrati[0].testo, "V47");
    EXPECT_EQ(box.mostrati[0].icona, QMessageBox::Critical);
}

// Both checks run before any post, even though Valore[0] = 3 would make an accepted Start post the
// changeover.
TEST_F(FrmAutoTuningProva, StartRefusesADamagedParameterFileOrNoInjectorTypeBeforeAnythingIsPosted)
{
    Messaggi[2].Valore[0] = 3; // a changeover would be posted by an accepted start
    PathParaTun = QStringLiteral(TEST_DATA_DIR "/paratun/no-cng-value.txt");
    Start();
    NienteCambiato();
    ASSERT_EQ(box.mostrati.size(), 1u);
    // The message names the file and the missing key "Rpm minimi".
    EXPECT_TRUE(box.mostrati[0].testo.contains("no-cng-value.txt"));
    EXPECT_TRUE(box.mostrati[0].testo.contains("\"Rpm minimi\""));
    EXPECT_EQ(box.mostrati[0].icona, QMessageBox::Critical);

    PathParaTun = QStringLiteral(TEST_DATA_DIR "/paratun/fast.txt");
    // "A" has no comma and ",x" an empty family, so no usable injector type is left and the box
    // text starts with entry 54.
    TipiIniettore = {TipoIniettore{QStringLiteral("A")}, TipoIniettore{QStringLiteral(",x")}};
    Start();
    NienteCambiato();
    ASSERT_EQ(box.mostrati.size(), 2u);
    EXPECT_TRUE(box.mostrati[1].testo.startsWith("V54"));
}

// Valore[0] 3 against Valore[1] 0: Start queues one edit (field 5, value 16, mask 16), posts
// message 15, and waits 500 ms on the fake clock (500000 to 501000 µs) before arming.
TEST_F(FrmAutoTuningProva, StartPostsThePendingChangeoverWaitsThenArmsAndLocks)
{
    Messaggi[2].Valore[1] = 0;
    Messaggi[2].Valore[0] = 3;
    // Left-over run state that arming must clear.
    AnnullaTaratura = true;
    FaseTaratura = 4;
    TempoBenzinaMinimo = 2000;
    // Shows the lamp first, so the case can see Start hide it.
    pagina->LampeggioInTaratura(false);
    const double prima = orologio.t;
    Start();
    ASSERT_EQ(ModificheMessaggio15.size(), 1u);
    EXPECT_EQ(ModificheMessaggio15[0].Valore, 16);
    EXPECT_EQ(ModificheMessaggio15[0].Campo, 5);
    EXPECT_EQ(ModificheMessaggio15[0].Maschera, 16);
    EXPECT_EQ(RichiestaPendente, RichiestaScriviMessaggio15);
    EXPECT_GE(orologio.t - prima, 500'000);
    EXPECT_LT(orologio.t - prima, 501'000);

    EXPECT_EQ(FlagAvvioTaratura, 1);
    // Read from fast.txt: 50 for the temperature and 200 for the minimum rpm.
    EXPECT_EQ(ParametroInteroTaratura("Temp taratura"), 50);
    EXPECT_EQ(ParametroInteroTaratura("Rpm minimi"), 200);
    EXPECT_FALSE(AnnullaTaratura);
    EXPECT_EQ(FaseTaratura, 0);
    EXPECT_EQ(TempoBenzinaMinimo, 0);
    EXPECT_FALSE(pagina->CmdCalStart->isEnabled());
    EXPECT_TRUE(pagina->CmdCalCancel->isEnabled());
    // Both the key column and the tab strip are locked.
    EXPECT_EQ(blocchi, (std::vector<bool>{false, false}));
    EXPECT_FALSE(pagina->ShpLampa->isVisible());

    // One tick later the cycle runs the calibration.
    RichiestaPendente = 0;
    int statoVisto = -1;
    // The hook records the state the tick runs it in, 7, then restores an answering ECU at state
    // 2.
    Ciclo.EseguiTaratura = [&statoVisto] {
        statoVisto = StatoComunicazione;
        StatoComunicazione = 2;
        ValoriLiveRicevuti(FonteLive::Ecu); // an ECU that answers
    };
    Timer1Tick();
    EXPECT_EQ(statoVisto, 7);
}

// Valore[0] equals Valore[1], so nothing is posted and the clock does not move, yet the run is
// still armed.
TEST_F(FrmAutoTuningProva, StartWithoutAPendingChangeoverDoesNotWait)
{
    Messaggi[2].Valore[1] = 3;
    Messaggi[2].Valore[0] = 3;
    const double prima = orologio.t;
    Start();
    EXPECT_EQ(orologio.t, prima);
    EXPECT_NE(RichiestaPendente, RichiestaScriviMessaggio15);
    EXPECT_EQ(FlagAvvioTaratura, 1);
}

TEST_F(FrmAutoTuningProva, EscAndOkOnlyRaiseTheirFlags)
{
    // The idle page disables Esc and hides Ok, so both are made clickable first.
    pagina->CmdCalCancel->setEnabled(true);
    pagina->CmdCalOk->show();
    QTest::mouseClick(pagina->CmdCalCancel, Qt::LeftButton);
    EXPECT_TRUE(AnnullaTaratura);
    EXPECT_FALSE(ConfermaTaratura);
    QTest::mouseClick(pagina->CmdCalOk, Qt::LeftButton);
    EXPECT_TRUE(ConfermaTaratura);
    EXPECT_EQ(FlagAvvioTaratura, 0);
}

// The Esc key does what the Esc button does, whichever control has the key,
// while the button can be pressed; other keys, and Esc while the button is
// disabled, leave the run alone.
TEST_F(FrmAutoTuningProva, TheEscKeyIsTheEscButton)
{
    // abilitato is Esc's enabled state, stato the communication state, annulla the expected
    // AnnullaTaratura.
    const struct {
        bool abilitato;
        int stato;
        Qt::Key tasto;
        Qt::KeyboardModifiers modificatori;
        bool annulla;
    } casi[] = {
        {true, 7, Qt::Key_Escape, Qt::NoModifier, true},  {true, 2, Qt::Key_Escape, Qt::NoModifier, true},
        {false, 7, Qt::Key_Escape, Qt::NoModifier, false}, {false, 2, Qt::Key_Escape, Qt::NoModifier, false},
        {true, 7, Qt::Key_Return, Qt::NoModifier, false},  {true, 7, Qt::Key_F2, Qt::NoModifier, false},
        {true, 7, Qt::Key_Escape, Qt::ShiftModifier, false},
    };
    int k = 0;
    for (const auto& c : casi) {
        // Each key goes to the page, to the Esc button and to the message label.
        for (QWidget* dove : std::initializer_list<QWidget*>{pagina.get(), pagina->CmdCalCancel, pagina->LblCalMsg}) {
            AnnullaTaratura = false;
            pagina->CmdCalCancel->setEnabled(c.abilitato);
            StatoComunicazione = c.stato;
            QTest::keyClick(dove, c.tasto, c.modificatori);
            EXPECT_EQ(AnnullaTaratura, c.annulla) << "case " << k << " on " << dove->objectName().toStdString();
            // No key ever confirms.
            EXPECT_FALSE(ConfermaTaratura);
        }
        ++k;
    }
    // Only the state-2 cases reach the shared handler: cases 1 and 3, three widgets each, give six
    // codes of 27, whether or not the button is enabled; at state 7 nothing passes, F2 included.
    EXPECT_EQ(tasti, (std::vector<int>{27, 27, 27, 27, 27, 27})) << "F2 only: Esc reaches it outside a run";
}

TEST_F(FrmAutoTuningProva, F2PassesExceptDuringARun)
{
    // At idle F2 reaches the handler as 113; at state 7 the list stays at that one code.
    QTest::keyClick(pagina->CmdCalStart, Qt::Key_F2);
    EXPECT_EQ(tasti, std::vector<int>{113});
    StatoComunicazione = 7;
    QTest::keyClick(pagina->CmdCalStart, Qt::Key_F2);
    EXPECT_EQ(tasti, std::vector<int>{113});
}

TEST_F(FrmAutoTuningProva, TheLampChangesAtMostEvery250Ms)
{
    // The first call shows the lamp; after 100 ms it is unchanged, and after 251 ms in all it has
    // flipped. The call with true hides it.
    pagina->LampeggioInTaratura(false);
    EXPECT_TRUE(pagina->ShpLampa->isVisible());
    const bool primo = pagina->ShpLampa->Opaca();
    orologio.Avanza(100'000);
    pagina->LampeggioInTaratura(false);
    EXPECT_EQ(pagina->ShpLampa->Opaca(), primo);
    orologio.Avanza(151'000);
    pagina->LampeggioInTaratura(false);
    EXPECT_NE(pagina->ShpLampa->Opaca(), primo);
    pagina->LampeggioInTaratura(true);
    EXPECT_FALSE(pagina->ShpLampa->isVisible());
}

TEST_F(FrmAutoTuningProva, TheInjectorListsFollowTheScaleFile)
{
    // Families are taken from the text before the comma: "C" has none and ",w" an empty one, so
    // only A and B give buttons, tagged 0 and 1.
    TipiIniettore = {TipoIniettore{"A,x"}, TipoIniettore{"B,y"}, TipoIniettore{"A,z"}, TipoIniettore{"C"},
                     TipoIniettore{",w"}};
    pagina->CaricaFamiglieIniettori();
    ASSERT_EQ(SuTaratura(PaginaTaratura.NumeroCmdJet), 2);
    EXPECT_EQ(SuTaratura(PaginaTaratura.CaptionCmdJet, 0), "A");
    EXPECT_EQ(SuTaratura(PaginaTaratura.TagCmdJet, 0), "0");
    EXPECT_EQ(SuTaratura(PaginaTaratura.CaptionCmdJet, 1), "B");
    EXPECT_EQ(SuTaratura(PaginaTaratura.TagCmdJet, 1), "1");

    // Family A's buttons carry as tag each type's index in TipiIniettore: "A,x" 0, "A,z" 2.
    pagina->CaricaIniettoriDellaFamiglia("A");
    ASSERT_EQ(SuTaratura(PaginaTaratura.NumeroCmdJet), 2);
    EXPECT_EQ(SuTaratura(PaginaTaratura.CaptionCmdJet, 0), "A,x");
    EXPECT_EQ(SuTaratura(PaginaTaratura.TagCmdJet, 0), "0");
    EXPECT_EQ(SuTaratura(PaginaTaratura.CaptionCmdJet, 1), "A,z");
    EXPECT_EQ(SuTaratura(PaginaTaratura.TagCmdJet, 1), "2");

    // An unknown family leaves one button, "A,x" with tag 0; asking for a button past the count
    // gives an empty caption.
    pagina->CaricaIniettoriDellaFamiglia("Q");
    ASSERT_EQ(SuTaratura(PaginaTaratura.NumeroCmdJet), 1);
    EXPECT_EQ(SuTaratura(PaginaTaratura.CaptionCmdJet, 0), "A,x");
    EXPECT_EQ(SuTaratura(PaginaTaratura.TagCmdJet, 0), "0");
    EXPECT_EQ(SuTaratura(PaginaTaratura.CaptionCmdJet, 5), QString());
}

TEST_F(FrmAutoTuningProva, TheGasDisplayShowsTheZonesOnceT0IsKnownAndAResizeHidesThem)
{
    TipiIniettore = {TipoIniettore{"A,x"}};
    TipiIniettore[0].Par6 = 6000;
    IndiceIniettoreTaratura = 0;
    pagina->FrmStatoTara->show();
    // With TempoBenzinaMinimo still 0 the zones stay hidden; at 2500 they show.
    pagina->VisualizzaTempiCampionamentoGas(3000, true);
    EXPECT_FALSE(pagina->ShpMinCorr->isVisible());
    TempoBenzinaMinimo = 2500;
    pagina->VisualizzaTempiCampionamentoGas(3000, true);
    EXPECT_TRUE(pagina->ShpMinCorr->isVisible());
    EXPECT_TRUE(pagina->ShpMaxCorr->isVisible());
    // 3000 µs is shown as 3.
    EXPECT_EQ(pagina->LblTaraTGas->text(), "V43 3");
    pagina->VisualizzaTempiCampionamentoBenzina(2345, false);
    EXPECT_EQ(pagina->LblTaraTbenz->text(), "V42 2.345");
    EXPECT_EQ(pagina->ShpTaraTbenz->Riempimento(), QColor(255, 255, 192));
    const int larghezzaBarra = pagina->ShpTaraTbenz->width();
    // A global: it is set back to 0 at the end, so later cases do not inherit font size 11.
    DimFontSchede = 11;
    pagina->resize(Pixel(13000), Pixel(8000));
    EXPECT_FALSE(pagina->ShpMinCorr->isVisible());
    EXPECT_FALSE(pagina->ShpMaxCorr->isVisible());
    EXPECT_EQ(pagina->ShpTaraTbenz->width(), larghezzaBarra); // bars keep their widths
    EXPECT_DOUBLE_EQ(pagina->CmdCalStart->font().pointSizeF(), 11);
    EXPECT_DOUBLE_EQ(pagina->LblCalMsg->font().pointSizeF(), 11);
    DimFontSchede = 0;
}

// --- pure geometry -------------------------------------------------------------------

TEST(GeometriaAutoTuning, BarsAndCaptions)
{
    // The width scales with the value: 6000 × 20000 / 10000 = 12000, drawn past the picture.
    EXPECT_DOUBLE_EQ(LarghezzaBarra(6000, 0), 0);
    EXPECT_DOUBLE_EQ(LarghezzaBarra(6000, 10000), 6000);
    EXPECT_DOUBLE_EQ(LarghezzaBarra(6000, 20000), 12000); // drawn past the picture, clipped
    EXPECT_EQ(TestoMillisecondi(2345, '.'), "2.345");
    // Trailing zeros are dropped and the separator is the one passed: 2500 gives "2,5".
    EXPECT_EQ(TestoMillisecondi(2500, ','), "2,5");
    EXPECT_EQ(TestoMillisecondi(0, '.'), "0");
    // Halves round to the even neighbour, negatives too.
    EXPECT_EQ(ArrotondaPari(2.5), 2);
    EXPECT_EQ(ArrotondaPari(3.5), 4);
    EXPECT_EQ(ArrotondaPari(-2.5), -2);
}

TEST(GeometriaAutoTuning, TicksNeedleAndZones)
{
    struct Caso {
        int passo;
        double x0, x6, x12;
    };
    // W 9000: 0.3 twips per µs of correction.
    for (const Caso& c : {Caso{128, 4500 - 4608, 4500, 4500 + 4608}, Caso{64, 4500 - 2304, 4500, 4500 + 2304}}) {
        // Tick 0 spans 360 to 1500, tick 1 a shorter 540 to 1260.
        const auto t = Tacche(9000, 1500, 300, c.passo, false);
        EXPECT_DOUBLE_EQ(t[0].x, c.x0);
        EXPECT_DOUBLE_EQ(t[6].x, c.x6);
        EXPECT_DOUBLE_EQ(t[12].x, c.x12);
        EXPECT_EQ(t[0].y1, 360);
        EXPECT_EQ(t[0].y2, 1500);
        EXPECT_EQ(t[1].y1, 540);
        EXPECT_EQ(t[1].y2, 1260);
    }
    // The layout rounds the offset: 0.3 x 20 x 64 = 384 exactly; W 10000 gives 426.67 -> 427.
    EXPECT_DOUBLE_EQ(Tacche(10000, 1500, 300, 64, true)[7].x, 5000 + 427);
    const auto t = Tacche(9000, 1500, 300, 128, false);
    const Rett ago = Ago(9000, t[0], 0);
    // A correction of 1000 moves it 0.3 × 1000 = 300 twips, to 4770.
    EXPECT_DOUBLE_EQ(ago.sinistra, 4470); // 30 twips left of the centre tick
    EXPECT_DOUBLE_EQ(ago.alto, 420);
    EXPECT_DOUBLE_EQ(ago.altezza, 980);
    EXPECT_DOUBLE_EQ(Ago(9000, t[0], 1000).sinistra, 4770);

    // A T0 of 0 hides the zones.
    EXPECT_FALSE(ZoneLimite(9000, 1500, 0, 300, 0, 1500, 5000).visibili);
    const Zone z = ZoneLimite(9000, 1500, 0, 300, 2000, 1500, 5000);
    ASSERT_TRUE(z.visibili);
    // With T0 2000 and 1500 at or under it, the minimum zone ends at the needle's rest, (9000 -
    // 60) / 2 = 4470; at 3000, 1000 above T0, it widens by 300 to 4770.
    EXPECT_DOUBLE_EQ(z.minima.larghezza, (9000 - 60) / 2.0); // minimum opening at or below T0
    EXPECT_DOUBLE_EQ(z.minima.alto, 360);
    EXPECT_DOUBLE_EQ(z.minima.altezza, 1140);
    // The maximum zone starts 0.3 × (5000 - 2000) = 900 right of 4470 and runs to the right edge.
    EXPECT_DOUBLE_EQ(z.massima.sinistra, 0.3 * 3000 + 4470);
    EXPECT_DOUBLE_EQ(z.massima.Destra(), 9000);
    EXPECT_DOUBLE_EQ(ZoneLimite(9000, 1500, 0, 300, 2000, 3000, 5000).minima.larghezza, 300 + 4470);
}

TEST(GeometriaAutoTuning, PageLayoutInThousandths)
{
    // A 15000 by 9000 page: the three buttons stand at left 150, tops 360, 2700 and 5400, each
    // 1500 × 720.
    const LayoutTaratura l = CalcolaLayout(15000, 9000, 1200, 128);
    EXPECT_EQ(l.CmdCalStart, (Rett{150, 360, 1500, 720}));
    EXPECT_EQ(l.CmdCalOk, (Rett{150, 2700, 1500, 720}));
    EXPECT_EQ(l.CmdCalCancel, (Rett{150, 5400, 1500, 720}));
    EXPECT_EQ(l.FrmCalStatus, (Rett{1800, 225, 12900, 8550}));
    EXPECT_EQ(l.LblCalStep, (Rett{135, 315, 12630, 7920}));
    // The message inside the step box, 90 twips off its sides, down to its foot.
    EXPECT_EQ(l.LblCalMsg, (Rett{225, 1215, 12630 - 180, 315 + 7920 - 90 - 1215}));
    EXPECT_EQ(l.ShpLampa, (Rett{180, 360, 12540, 735}));
    // The state frame sits on the step box's foot: 315 + 7920 - 3420, plus 90.
    EXPECT_EQ(l.FrmStatoTara, (Rett{135, 315 + 7920 - 3420 + 90, 12630, 3420}));
    EXPECT_EQ(l.FrmInj.alto, l.FrmStatoTara.alto);
    EXPECT_DOUBLE_EQ(l.CmdAlimCNG.larghezza, 12630 / 2 - 90);
    EXPECT_DOUBLE_EQ(l.CmdAlimGPL.sinistra, 60 + 6225 + 60);
    EXPECT_DOUBLE_EQ(l.PctTaraTbenz.altezza, 1440);
    EXPECT_DOUBLE_EQ(l.ShpTaraTbenz.altezza, (1440 - 360) / 2.0);
    EXPECT_DOUBLE_EQ(l.ShpTaraTGas.alto, 90 + 540 + 90);
    EXPECT_DOUBLE_EQ(l.PctTaraAdj.larghezza, 12630 - 300);
    EXPECT_DOUBLE_EQ(l.PctTaraAdj.alto, 270 + 1440 + 450);
    EXPECT_DOUBLE_EQ(l.LblTaraAdjust.sinistra, (12330 - 1200) / 2.0);
    EXPECT_DOUBLE_EQ(l.ShpTempGas.alto, 360 + 30);
    EXPECT_DOUBLE_EQ(l.ShpTempGas.altezza, 900 - 360 - 150);

    // Too small a page: widths and heights of 0, never negative.
    const LayoutTaratura p = CalcolaLayout(900, 500, 1200, 128);
    for (const Rett& r : {p.CmdCalStart, p.FrmCalStatus, p.LblCalStep, p.LblCalMsg, p.ShpLampa, p.FrmStatoTara,
                          p.CmdAlimCNG, p.PctTaraAdj, p.ShpTempGas}) {
        EXPECT_GE(r.larghezza, 0);
        EXPECT_GE(r.altezza, 0);
    }
    EXPECT_EQ(p.FrmCalStatus.larghezza, 0);

    // Family buttons: one row across the frame.
    EXPECT_EQ(PulsanteJet(1, 2, 9000, 180, 600), (Rett{1425 + 3000, 180, 2850, 600}));
}

// The status frame as a run shows it, filled through the page procedures;
// with GRAB_DIR set the picture is written there to be looked at.
TEST_F(FrmAutoTuningProva, TheStatusFrameMidRunDrawsBarsScaleZonesAndNeedle)
{
    pagina->resize(Pixel(15000), Pixel(8500));
    TipiIniettore = {TipoIniettore{"A,x"}};
    TipiIniettore[0].Par6 = 6500;
    IndiceIniettoreTaratura = 0;
    TempoBenzinaMinimo = 2800;
    Messaggi[3].Valore[36] = 2000;
    Messaggi[2].Valore[6] = 1024;
    SuTaratura(PaginaTaratura.Testo, QStringLiteral("LblCalStep"), QStringLiteral("\r\nV44 5"));
    SuTaratura(PaginaTaratura.Testo, QStringLiteral("LblCalMsg"), QStringLiteral("V26"));
    SuTaratura(PaginaTaratura.Testo, QStringLiteral("LblTaraAdjust"), QStringLiteral("V44 +1.024"));
    SuTaratura(PaginaTaratura.Visibile, QStringLiteral("FrmStatoTara"), true);
    pagina->LampeggioInTaratura(false);
    pagina->VisualizzaTempiCampionamentoBenzina(2850, true);
    pagina->VisualizzaTempiCampionamentoGas(3600, true);
    EXPECT_TRUE(pagina->ShpMinCorr->isVisible());
    EXPECT_TRUE(pagina->ShpMaxCorr->isVisible());
    // The needle sits right of the centre tick by the correction's share of the scale.
    const int centro = pagina->Ln[6]->x();
    EXPECT_GT(pagina->ShpTempGas->x(), centro);
    EXPECT_GT(pagina->ShpTaraTGas->width(), pagina->ShpTaraTbenz->width());
    // Texts are shown plain, with their line breaks, and read back as written.
    SuTaratura(PaginaTaratura.Testo, QStringLiteral("LblCalMsg"), QStringLiteral("<b>a</b>\r\nb"));
    EXPECT_EQ(pagina->LblCalMsg->textFormat(), Qt::PlainText);
    EXPECT_EQ(pagina->LblCalMsg->text(), QStringLiteral("<b>a</b>\nb"));
    EXPECT_EQ(SuTaratura(PaginaTaratura.LeggiTesto, QStringLiteral("LblCalMsg")), QStringLiteral("<b>a</b>\r\nb"));
    // A new correction caption keeps the zones and is centred on the scale.
    SuTaratura(PaginaTaratura.Testo, QStringLiteral("LblTaraAdjust"), QStringLiteral("V44 +1.024 ms"));
    EXPECT_TRUE(pagina->ShpMinCorr->isVisible());
    // Centred within 2 pixels of the scale's middle.
    EXPECT_NEAR(pagina->LblTaraAdjust->geometry().center().x(), pagina->PctTaraAdj->width() / 2, 2);
    // The caption hangs under the scale's top border, not across it; so do
    // the bars inside theirs.
    const QRect dentro = pagina->PctTaraAdj->contentsRect();
    ASSERT_LT(dentro.top(), pagina->PctTaraAdj->height() / 2);
    EXPECT_GT(dentro.top(), 0);
    EXPECT_TRUE(dentro.contains(pagina->LblTaraAdjust->geometry())) << pagina->LblTaraAdjust->y();
    EXPECT_EQ(pagina->LblTaraAdjust->y(), dentro.top());
    EXPECT_GE(pagina->ShpTaraTbenz->y(), pagina->PctTaraTbenz->contentsRect().top());
    EXPECT_GE(pagina->ShpTaraTbenz->x(), pagina->PctTaraTbenz->contentsRect().left());
    // The picture is saved only when GRAB_DIR is set and not empty.
    const QByteArray cartella = qgetenv("GRAB_DIR");
    if (!cartella.isEmpty())
        pagina->grab().save(QString::fromLocal8Bit(cartella) + "/05_FrmAutoTuning_run.png");
}
