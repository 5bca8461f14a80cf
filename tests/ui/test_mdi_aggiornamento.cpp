// The display refresh tick: the fixed steps in order, the page in front by
// its number, the open helper windows, the blink, and the re-entry byte.
#include "FixtureMdi.h"

#include <QCoreApplication>
#include <QTimer>
#include <string>
#include <vector>

namespace {

// Replaces every page refresh hook with a recorder, so the effect of a tick is the ordered list of
// names in chiamate.
class AggiornamentoMdi : public FixtureMdi {
protected:
    void SetUp() override
    {
        FixtureMdi::SetUp();
        // rec makes one lambda per hook that pushes its fixed name; nome points to a string
        // literal, so it stays valid for the whole test.
        auto rec = [this](const char* nome) { return [this, nome] { chiamate.push_back(nome); }; };
        Pagine.FrmBar_VisulizzaBarraVariabili = rec("Bar");
        Pagine.Frmtasti_VisulizzaErrori = rec("Tasti.Errori");
        Pagine.Frmtasti_VisualizzaPdate = rec("Tasti.Update");
        Pagine.FrmCommutatore_VisualizzaStatoCommutatore = rec("Commutatore");
        Pagine.FrmExpert_AggiornaValori = rec("Expert");
        Pagine.FrmGenerale_VisualizzazioneBarreTempoInj = rec("Gen.Barre");
        Pagine.FrmGenerale_AggiornaStatoEcu = rec("Gen.Stato");
        Pagine.FrmError_VisualizzaErrori = rec("Error.Visualizza");
        Pagine.FrmError_RichiediAggiornamentoErrori = rec("Error.Richiedi");
        // The recorded name shows which flag the tick passed to the service page; false in every
        // expected case here.
        Pagine.FrmService_AggiornaVisualizzazioni = [this](bool tutto) {
            chiamate.push_back(tutto ? "Service(true)" : "Service(false)");
        };
        Pagine.FrmInjSetPopUp_AggiornaTempiInj = rec("Inj.Tempi");
        Pagine.FrmInjSetPopUp_RichiediAggiornamentoBlocco3 = rec("Inj.Blocco3");
        Pagine.FrmLevelPopUp_CaricaLivelliAttuale = rec("Level");
        Pagine.FrmRetta_VisualizzaPuntoInjTimeMod = rec("Retta");
        Pagine.FrmCompensa_VisualizzaPuntoTabella = rec("Compensa");
        Pagine.FrmMatrix_AggiornaCursMappa = rec("Matrix.Cursore");
        // The map point hooks record column and row, so the test sees which message values the
        // tick read.
        Pagine.FrmMatrix_VisualizzaPuntoMatrice = [this](int32_t c, int32_t r) {
            chiamate.push_back("Matrix.Punto " + std::to_string(c) + "," + std::to_string(r));
        };
        Pagine.FrmMatSim_AggiornaCursMappaSmall = rec("MatSim.Cursore");
        Pagine.FrmMatSim_VisualizzaPuntoMatrice = [this](int32_t c, int32_t r) {
            chiamate.push_back("MatSim.Punto " + std::to_string(c) + "," + std::to_string(r));
        };
        Pagine.FrmConfLambda_AggiornaVisualizzazioniLambda = rec("Lambda");
        Pagine.FrmMapAdat_AggiornaVisualizzazioniMappe = rec("MapAdat");
        Pagine.FrmTuning_AggiornaVisualizzazioni = rec("Tuning");
        Pagine.FrmObd_AggiornaVisualizzazione = rec("Obd");
        Pagine.FrmParam_AggiornaStatoEcu_FrmParam = rec("Param");
        Pagine.FrmFirmware_ControllaUscita = rec("Firmware");
        Pagine.FrmMappetta_AggiornaVariabiliMappettaSatellite = rec("Mappetta");
        Pagine.FrmAbilAutoAdat_Lampeggio = rec("Lampeggio");
        // The expected entries read "Punto 7,19", so value 51 feeds the column argument and value
        // 50 the row.
        Messaggi[1].Valore[51] = 7;
        Messaggi[1].Valore[50] = 19;
    }
    // Hook names in call order; cleared before each tick.
    std::vector<std::string> chiamate;
};

// The four hooks every tick calls first, whatever page is in front.
const std::vector<std::string> Fisse = {"Bar", "Tasti.Errori", "Tasti.Update", "Commutatore"};

TEST_F(AggiornamentoMdi, EachPageRefreshesItsOwnViews)
{
    struct Caso {
        int pagina;
        std::vector<std::string> chiamate;
    };
    // Expected calls after the fixed four: pages 11 and 21 add to the general page's two calls, 18
    // and 19 both end with Tuning, and pages with an empty list add nothing.
    const std::vector<Caso> casi = {
        {0, {"Gen.Barre", "Gen.Stato"}},
        {11, {"Gen.Barre", "Gen.Stato", "Error.Visualizza", "Error.Richiedi"}},
        {21, {"Gen.Barre", "Gen.Stato", "Service(false)"}},
        {3, {"Inj.Tempi", "Inj.Blocco3"}},
        {4, {"Level"}},
        {6, {"Retta"}},
        {8, {"Compensa"}},
        {12, {"Matrix.Cursore", "Matrix.Punto 7,19"}},
        {23, {"MatSim.Cursore", "MatSim.Punto 7,19"}},
        {17, {"Lambda"}},
        {18, {"MapAdat", "Tuning"}},
        {19, {"Obd", "Tuning"}},
        {20, {"Param"}},
        {1, {}},
        {2, {}},
        {5, {}},
        {10, {}},
        {13, {"Firmware"}},
        {22, {}},
    };
    for (const Caso& c : casi) {
        SCOPED_TRACE(c.pagina);
        SchedaCorrente = c.pagina;
        chiamate.clear();
        // The tick is called directly, so the timer itself plays no part here.
        Timer2Tick();
        std::vector<std::string> attese = Fisse;
        attese.insert(attese.end(), c.chiamate.begin(), c.chiamate.end());
        EXPECT_EQ(chiamate, attese);
        // The re-entry guard must be back at 0 after every tick.
        EXPECT_EQ(Timer2InCorso, 0);
    }
}

TEST_F(AggiornamentoMdi, HelperWindowsOnlyWhileOpenAndTheBlinkOnlyWhileSuspended)
{
    struct Caso {
        int16_t expert;
        uint8_t mappetta;
        uint8_t avviso;
        std::vector<std::string> dopoFisse;
    };
    // Among the values tried, only -1 opens Expert and only 1 opens the small map; the blink comes
    // only with AvvisoSospendi. Expert runs before the general page's calls, Mappetta and
    // Lampeggio after them.
    const std::vector<Caso> casi = {
        {-1, 1, AvvisoSospendi, {"Expert", "Gen.Barre", "Gen.Stato", "Mappetta", "Lampeggio"}},
        {0, 0, AvvisoInAttesa, {"Gen.Barre", "Gen.Stato"}},
        {1, 2, AvvisoRisposto, {"Gen.Barre", "Gen.Stato"}},
        {0, 1, AvvisoSospendi, {"Gen.Barre", "Gen.Stato", "Mappetta", "Lampeggio"}},
    };
    for (const Caso& c : casi) {
        SchedaCorrente = 0;
        FinestraExpertAperta = c.expert;
        MappettaAperta = c.mappetta;
        StatoAvvisoAdattativita = c.avviso;
        chiamate.clear();
        Timer2Tick();
        std::vector<std::string> attese = Fisse;
        attese.insert(attese.end(), c.dopoFisse.begin(), c.dopoFisse.end());
        EXPECT_EQ(chiamate, attese);
    }
}

TEST_F(AggiornamentoMdi, ATickStartedInsideARunningTickDoesNothing)
{
    // The nested tick must return at once: annidati stays 1 and each hook appears once in the
    // record.
    int annidati = 0;
    Pagine.FrmGenerale_AggiornaStatoEcu = [&] {
        chiamate.push_back("Gen.Stato");
        ++annidati;
        EXPECT_EQ(Timer2InCorso, 1);
        Timer2Tick(); // as a second expiry would, from a wait inside a page call
    };
    SchedaCorrente = 0;
    Timer2Tick();
    EXPECT_EQ(annidati, 1);
    std::vector<std::string> attese = Fisse;
    attese.insert(attese.end(), {"Gen.Barre", "Gen.Stato"});
    EXPECT_EQ(chiamate, attese);
    EXPECT_EQ(Timer2InCorso, 0);
}

// The tick only draws: a cycle tick that is due runs after it, outside its
// guard (run inside, a calibration would hold the guard for its whole run
// and the display would stand still).
TEST_F(AggiornamentoMdi, ADueCycleTickRunsAfterTheDisplayTickNotInsideIt)
{
    // A zero-interval single-shot timer stands for a cycle tick already due when the display tick
    // starts.
    QTimer dovuto;
    dovuto.setSingleShot(true);
    dovuto.setInterval(0);
    int guardiaDurante = -1;
    QObject::connect(&dovuto, &QTimer::timeout, [&] {
        chiamate.push_back("Timer1");
        // Records the guard's value at the moment the cycle tick runs; it stays -1 if that never
        // happens.
        guardiaDurante = Timer2InCorso;
    });
    dovuto.start();
    SchedaCorrente = 5;
    Timer2Tick();
    // Page 5 adds no calls, so right after the tick only the fixed steps are recorded and the due
    // timer has not run inside it.
    EXPECT_EQ(chiamate, Fisse);
    // Only the event loop runs the due timer, and by then the guard is back at 0.
    QCoreApplication::processEvents();
    std::vector<std::string> attese = Fisse;
    attese.push_back("Timer1");
    EXPECT_EQ(chiamate, attese);
    EXPECT_EQ(guardiaDurante, 0);
}

TEST_F(AggiornamentoMdi, AMapPointTheMessageTableLacksIsSkipped)
{
    // Cutting the table to 50 values removes indexes 50 and 51, so the point call is skipped while
    // the cursor call still runs.
    Messaggi[1].Valore.resize(50);
    SchedaCorrente = 12;
    Timer2Tick();
    std::vector<std::string> attese = Fisse;
    attese.push_back("Matrix.Cursore");
    EXPECT_EQ(chiamate, attese);
}

TEST_F(AggiornamentoMdi, TheMainWindowsTimerRunsTheTick)
{
    // Loads the real main window; the status bar hook it sets is replaced right after, so the
    // recorder sees the tick.
    Carica();
    // The real status bar registered its own refresh when it was created.
    Pagine.FrmBar_VisulizzaBarraVariabili = [this] { chiamate.push_back("Bar"); };
    SchedaCorrente = 0;
    chiamate.clear();
    // A zero interval lets one processEvents pass fire the timer; only the first recorded call is
    // checked.
    mdi->Timer2.setInterval(0);
    mdi->Timer2.start();
    QCoreApplication::processEvents();
    mdi->Timer2.stop();
    ASSERT_FALSE(chiamate.empty());
    EXPECT_EQ(chiamate.front(), "Bar");
}

} // namespace
