// The status bar and the switch replica through a connection search against
// the simulated ECU: hidden while it runs, shown after it, lambda boxes by
// the probe type the ECU reports, a new layout; then the refresh shows the
// ECU's live values.
#include "core/ConfigScale.h"
#include "core/FiltroLive.h"
#include "core/Globali.h"
#include "core/ImmagineFirmware.h"
#include "core/Pagine.h"
#include "core/SetCom.h"
#include "cycle/CicloComunicazione.h"
#include "cycle/Polling.h"
#include "cycle/RicercaEcu.h"
#include "ecu/Assi.h"
#include "ecu/Mappa.h"
#include "sim/SimEcu.h"
#include "support/BancoSim.h"
#include "support/Supporto.h"
#include "ui/live/FrmBar.h"
#include "ui/live/FrmCommutatore.h"
#include "ui/shell/LayoutPrincipale.h"

#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <memory>

namespace {

// Each test gets a fresh application, reset program globals, a temporary base folder and tab font
// size 9; teardown destroys the widgets, then resets the page services, scale configuration, live
// filter and core globals. The test reads SetCom.ini and ConfigScale.ini from the source data
// folder, shows the bar and the switch replica, and runs an ECU search against a simulated bench
// whose engine has been started. A hook on the page service that lists ports records whether both
// widgets are hidden while the search runs. Afterwards it checks the communication state,
// visibility, a new layout and the lambda boxes, then steps polling and compares refreshed texts
// with live message values.
class FrmBarRicercaTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        AssicuraApplicazione();
        ReimpostaGlobaliProgramma();
        ASSERT_TRUE(dir.isValid());
        CartellaBase = dir.path();
        DimFontSchede = 9;
    }
    void TearDown() override
    {
        commutatore.reset();
        barra.reset();
        Pagine = ServiziPagine();
        DimFontSchede = 0;
        ReimpostaConfigScale();
        ReimpostaFiltroLive();
        ReimpostaGlobaliCore();
    }

    QTemporaryDir dir;
    std::unique_ptr<FrmBar> barra;
    std::unique_ptr<FrmCommutatore> commutatore;
};

TEST_F(FrmBarRicercaTest, DopoLaRicercaBarraMostrataConLeSondeDellEcuEValoriVivi)
{
    LeggiSetCom(QStringLiteral(SOURCE_DIR "/data/bin/SetCom.ini"));
    CaricaFileScale(QStringLiteral(SOURCE_DIR "/data/lng/ConfigScale.ini"), RigheConfigScale);
    LeggiTipo_Inj_SensLevel_Lambda(RigheConfigScale);
    LeggiFattoriK(RigheConfigScale);
    PathFlash = QStringLiteral(SOURCE_DIR "/data/bin/Flash.ini");
    // The file is never created in the fresh temporary folder, so the image id is read from a
    // missing file.
    IdFirmwareImmagine = LeggiIdFirmwareImmagine(dir.filePath("nessuno.dvh"));
    PathPortCom = dir.filePath("PortCom.ini");

    barra = std::make_unique<FrmBar>();
    barra->resize(1000, 115);
    commutatore = std::make_unique<FrmCommutatore>();
    barra->show();
    commutatore->show();
    // Hiding the lambda boxes first means their later state can only come from the search.
    barra->MostraLambda(false);

    BancoSim banco;
    banco.ecu().control(QStringLiteral("key on"));
    banco.ecu().control(QStringLiteral("start"));
    bool nascosteDurante = false;
    // The search calls this hook, so it sees the widgets as they stand mid-search.
    Pagine.FrmMisc_ElencaPorteDisponibili = [&](bool) {
        nascosteDurante = barra->isHidden() && commutatore->isHidden();
    };
    // Read before the search, so the later greater-than check shows that the search itself laid
    // the bar out again.
    const int resize = barra->ConteggioFormResize;

    RicercaEcu();

    ASSERT_EQ(StatoComunicazione, 2);
    EXPECT_TRUE(nascosteDurante);
    EXPECT_TRUE(barra->isVisible());
    EXPECT_TRUE(commutatore->isVisible());
    EXPECT_GT(barra->ConteggioFormResize, resize);
    // The probe type comes from word 38 of the configuration message, and the lambda boxes must be
    // shown exactly when a probe is found.
    const bool sonde = CercaSondaLambda(static_cast<int16_t>(Messaggi[MsgConfigurazione].Valore[38])) > 0;
    EXPECT_EQ(!barra->TxtBarLam->isHidden(), sonde);
    EXPECT_EQ(!barra->LblBarLam1->isHidden(), sonde);

    // A few polling steps with the engine running, then one refresh.
    for (int i = 0; i < 20; ++i) {
        // Each step advances the bench by 50 and reads the cyclic messages, so the live words hold
        // values from the running engine.
        banco.Avanza(50);
        LeggiMessaggiCiclici();
    }
    barra->VisulizzaBarraVariabili();
    commutatore->VisualizzaStatoCommutatore();
    ASSERT_TRUE(Messaggi[MsgLive].Valore[37] & 1);
    EXPECT_EQ(barra->TxtBarRpm->Testo(), QString::number(Messaggi[MsgLive].Valore[32]));
    // Matching the live word is not enough: the text must also differ from the dashed text.
    EXPECT_NE(barra->TxtBarRpm->Testo(), QStringLiteral(" - - "));
    EXPECT_EQ(barra->TxtBarlTVa->Testo(), QString::number(Messaggi[MsgLive].Valore[42]));
}

} // namespace
