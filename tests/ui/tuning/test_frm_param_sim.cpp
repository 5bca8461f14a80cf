// The strategy parameters page end to end: a pick goes through the request
// slot, the dispatcher and the link to the simulated ECU, and the page shows
// what the ECU holds, also after a new connection and after a failed write.
#include "core/ConfigScale.h"
#include "core/Globali.h"
#include "core/Lingue.h"
#include "core/Pagine.h"
#include "core/SetCom.h"
#include "cycle/CicloComunicazione.h"
#include "cycle/Richieste.h"
#include "ecu/Mappa.h"
#include "ecu/Modifiche.h"
#include "ecu/Transazione.h"
#include "sim/Scenario.h"
#include "sim/SimEcu.h"
#include "support/BancoSim.h"
#include "support/FileProva.h"
#include "support/Supporto.h"
#include "ui/tuning/FrmParam.h"

#include <QAbstractItemView>
#include <QComboBox>
#include <QRadioButton>
#include <QTemporaryDir>
#include <QTest>
#include <gtest/gtest.h>
#include <memory>

namespace {

// Each test gets a fresh fixture. SetUp loads the dictionary into a temporary folder, then the
// shipped communication settings and the scale file. Avvia builds the simulated bench and the
// page, and TearDown takes both down.
class FrmParamSim : public ::testing::Test {
protected:
    void SetUp() override
    {
        AssicuraApplicazione();
        ReimpostaGlobaliProgramma(); // the decimal point "."
        // The test dictionary is written into this folder, so an invalid folder stops SetUp before
        // any file is loaded.
        ASSERT_TRUE(dir.isValid());
        // The texts the page shows come from this test dictionary, such as the "Voce 29" that the
        // failed-write test expects, so those expectations depend on these arguments.
        CaricaDizionarioProva(dir.path(), LinguaProva("English", 400, "Voce", 300, "[Frm_Param]"));
        // Without this check, a failure inside the helper would leave the test running with no
        // communication settings.
        ASSERT_NO_FATAL_FAILURE(CaricaSetComSpedito());
        CaricaFileScale(QStringLiteral(SOURCE_DIR "/data/lng/ConfigScale.ini"), RigheConfigScale);
    }
    void TearDown() override
    {
        // The page goes first, in the reverse of the order Avvia creates them, so the bench it was
        // built against is still there while it is destroyed.
        pagina.reset();
        banco.reset();
        // The globals are cleared again, so values a test left behind, such as SchedaCorrente or
        // MatSoglie, never reach the next test.
        ReimpostaGlobaliProgramma();
    }

    // Connected with the petrol strategy at low speed and the contribution
    // at high speed, block and message 15 read as the connection reads them,
    // page 20 in front.
    void Avvia(const sim::Scenario& s = sim::Scenario())
    {
        banco = std::make_unique<BancoSim>(s);
        ASSERT_TRUE(banco->Connetti(0));
        // The bytes are set in the simulated RAM after connecting and before Connessione reads the
        // block, so the page starts from these values. Byte 15 is checked unchanged at the end of
        // the first test.
        banco->ecu().ram().mapBlock[15] = char(0x90);
        banco->ecu().ram().mapBlock[8] = 30; // 3000 rpm
        banco->ecu().ram().mapBlock[0] = 50; // 5000 rpm
        ASSERT_TRUE(Connessione());
        SchedaCorrente = 20;
        pagina = std::make_unique<FrmParam>();
        pagina->resize(1000, 640);
        pagina->show();
        // The selections are filled from what Connessione just read. processEvents lets the show
        // events finish before the first pick.
        pagina->AggiornaSelezioni();
        QApplication::processEvents();
    }
    // What a new connection reads.
    bool Connessione()
    {
        // Clearing MatSoglie first means a value left from an earlier read can never pass for the
        // ECU's. The read counts only if LeggiMappa returns 0 and message 15 is also read.
        MatSoglie = {};
        return LeggiMappa(MappaCorrezione, MatSoglie) == 0 && Transazione::LeggiMessaggio(15);
    }
    // A pick is made with a click on the list, the way a user makes it, and Esegui then expects it
    // to have left a pending request.
    static void Scegli(QComboBox* lista, int i) { ScegliConClic(lista, i); }
    // findText gives -1 for a missing text. The expectation is non-fatal, so the missing text is
    // reported and the test goes on with -1.
    static int Voce(QComboBox* lista, const char* testo)
    {
        const int i = lista->findText(QString::fromLatin1(testo));
        EXPECT_GE(i, 0) << testo;
        return i;
    }
    void Esegui()
    {
        // Each pick must leave a request in the slot, and running it must empty the slot, so a
        // pick that queues nothing or a request that stays pending fails here.
        ASSERT_NE(RichiestaPendente, 0);
        EseguiRichiesta();
        EXPECT_EQ(RichiestaPendente, 0);
    }
    // The byte is read straight from the simulated ECU's RAM, not from MatSoglie, so the checks
    // see what the link really wrote.
    uint8_t Blocco(int i) const { return static_cast<uint8_t>(banco->ecu().ram().mapBlock[i]); }

    QTemporaryDir dir;
    std::unique_ptr<BancoSim> banco;
    std::unique_ptr<FrmParam> pagina;
};

TEST_F(FrmParamSim, IlBloccoNellEcuENellaNuovaConnessione)
{
    Avvia();
    Scegli(pagina->cmbGiriMinimo, Voce(pagina->cmbGiriMinimo, "1000"));
    Esegui();
    Scegli(pagina->cmbGiriDa, Voce(pagina->cmbGiriDa, "4000"));
    Esegui();
    Scegli(pagina->cmbGiriFine, Voce(pagina->cmbGiriFine, "6500"));
    Esegui();
    Scegli(pagina->CmbTempoMortoBenz, Voce(pagina->CmbTempoMortoBenz, "0.5"));
    Esegui();
    EXPECT_TRUE(banco->box.mostrati.empty());
    EXPECT_EQ(Blocco(6), 20);
    EXPECT_EQ(Blocco(7), 24);
    // Byte 8 held 30 for 3000 rpm; the pick of 4000 is expected as 40, and the pick of 6500 in
    // byte 0 as 65.
    EXPECT_EQ(Blocco(8), 40);
    EXPECT_EQ(Blocco(0), 65);
    EXPECT_EQ(Blocco(1), 15);
    EXPECT_EQ(Blocco(15), 0x90);
    EXPECT_EQ(pagina->cmbGiriA->currentText(), "1200");

    // A new connection shows the same choices.
    pagina->RiempiCmbSwtch(RigheConfigScale); // nothing selected
    ASSERT_TRUE(Connessione());
    pagina->AggiornaSelezioni();
    EXPECT_EQ(pagina->cmbGiriMinimo->currentText(), "1000");
    EXPECT_EQ(pagina->cmbGiriA->currentText(), "1200");
    EXPECT_EQ(pagina->cmbGiriDa->currentText(), "4000");
    EXPECT_EQ(pagina->cmbGiriFine->currentText(), "6500");
    EXPECT_EQ(pagina->CmbTempoMortoBenz->currentText(), "0.5");
    // No pick changed byte 15, so the strategy choices must come back as Avvia set them.
    EXPECT_TRUE(pagina->optionLow[1]->isChecked());
    EXPECT_TRUE(pagina->optionHigh[2]->isChecked());
}

TEST_F(FrmParamSim, IlMessaggio15NellEcu)
{
    Avvia();
    // The queued Yes answers the one question this test expects, the dead-time question counted
    // below.
    banco->box.risposte = {QMessageBox::Yes};
    Scegli(pagina->CmbTempoMortoGas, Voce(pagina->CmbTempoMortoGas, "0.9"));
    Esegui();
    Scegli(pagina->cmb_maxduty_enter, 1);
    Esegui();
    Scegli(pagina->cmb_maxduty_time, Voce(pagina->cmb_maxduty_time, "4896"));
    Esegui();
    Scegli(pagina->CmbNumIniettateRientro, Voce(pagina->CmbNumIniettateRientro, "5"));
    Esegui();
    ASSERT_EQ(banco->box.mostrati.size(), 1u); // the dead-time question alone
    // The list shows "0.9" while field 0 of message 15 is expected to hold 900. The entry pick at
    // index 1 is expected as bit 0 of field 5.
    EXPECT_EQ(*banco->ecu().get(15, 0), 900);
    EXPECT_EQ(*banco->ecu().get(15, 5) & 1, 1);
    EXPECT_EQ(*banco->ecu().get(15, 1), 4896);
    EXPECT_EQ(*banco->ecu().get(15, 77), 5);
    EXPECT_EQ(pagina->CmbTempoMortoGas->currentText(), "0.9");
    EXPECT_EQ(pagina->cmb_maxduty_enter->currentIndex(), 1);
    EXPECT_EQ(pagina->CmbNumIniettateRientro->currentText(), "5");
}

TEST_F(FrmParamSim, ScritturaFallitaMostraIlValoreVecchio)
{
    sim::Scenario s;
    // The scenario injects a single silent reply; this test expects it to hit the write that the
    // one pick sends.
    s.faults << "cmd=0x32 silent once";
    Avvia(s);
    const QString prima = pagina->cmbGiriDa->currentText();
    ASSERT_EQ(prima, "3000");
    // The old byte is kept so that, after the failure, RAM, MatSoglie and the list can all be
    // shown to still hold it.
    const uint8_t byte8 = Blocco(8);
    const int nuova = Voce(pagina->cmbGiriDa, "4000");
    Scegli(pagina->cmbGiriDa, nuova);
    Esegui();
    ASSERT_EQ(banco->box.mostrati.size(), 1u);
    // The only message box is the error, entry 29 of the test dictionary.
    EXPECT_EQ(banco->box.mostrati[0].testo, "Voce 29");
    EXPECT_EQ(Blocco(8), byte8);
    EXPECT_EQ(MatSoglie[8], byte8);
    EXPECT_EQ(pagina->cmbGiriDa->currentText(), prima);
}

} // namespace
