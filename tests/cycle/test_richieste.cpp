// Posting into the one request slot and the request dispatcher, run by the
// tick against the simulated ECU behind the link.
#include "FixtureCiclo.h"

#include "ecu/Sequenza.h"

#include <QFileInfo>
#include <algorithm>
#include <QStringList>
#include <stdexcept>

namespace {

class Richieste_ : public FixtureCiclo {};

TEST_F(Richieste_, ASecondPostIsDroppedAndReportedAsNotTaken)
{
    // Counts indicator starts: a post taken with the default indicator flag starts it once.
    int lampeggi = 0;
    Pagine.FrmUpdate_AvviaLampeggio = [&] { ++lampeggi; };
    EXPECT_TRUE(RichiediOperazione(RichiestaScriviMessaggio3));
    EXPECT_EQ(RichiestaPendente, RichiestaScriviMessaggio3);
    EXPECT_EQ(lampeggi, 1);

    bool datiPresi = false;
    // The slot still holds message 3, so this post returns false, leaves the slot as it was and
    // never calls its data callback.
    EXPECT_FALSE(RichiediOperazione(RichiestaScriviMessaggio2, true, [&] { datiPresi = true; }));
    EXPECT_EQ(RichiestaPendente, RichiestaScriviMessaggio3);
    EXPECT_FALSE(datiPresi) << "the data of a dropped request is not stored";
    EXPECT_EQ(lampeggi, 1);
}

TEST_F(Richieste_, ThePeriodicPostsGoWithoutTheIndicatorAndTheDataOfATakenPostIsStored)
{
    int lampeggi = 0;
    Pagine.FrmUpdate_AvviaLampeggio = [&] { ++lampeggi; };
    EXPECT_TRUE(RichiediOperazione(RichiestaLeggiErrori, false));
    EXPECT_EQ(lampeggi, 0);
    // Emptied by hand, because the error-read post still holds the slot and the next post would be
    // dropped.
    RichiestaPendente = 0;
    // The data callback runs only when the post is taken, and it stores the path for the load.
    EXPECT_TRUE(RichiediOperazione(RichiestaCaricaFile, true, [] { FileDaCaricare = "/a.car"; }));
    EXPECT_EQ(FileDaCaricare, "/a.car");
}

TEST_F(Richieste_, ARequestRunsInStateThreeUnderTheHourglassAndReturnsToIdle)
{
    Connetti();
    QStringList log;
    // The log keeps call order. The error page records StatoComunicazione when it is called, which
    // shows that the request runs in state 3 and that the tick returns to state 2 afterwards.
    Pagine.MDIFrm_Clessidra = [&](bool v) { log << QString("clessidra %1").arg(v); };
    Pagine.FrmError_VisualizzaErrori = [&] { log << QString("errori stato %1").arg(StatoComunicazione); };
    RichiediOperazione(RichiestaLeggiErrori, false);
    Timer1Tick();
    EXPECT_EQ(log, (QStringList{"clessidra 1", "errori stato 3", "clessidra 0"}));
    EXPECT_EQ(StatoComunicazione, 2);
    EXPECT_EQ(RichiestaPendente, 0);
    // The command trace holds only the request's own command 0x0F.
    EXPECT_EQ(ComandiEcu(), std::vector<int>{0x0F}) << "no polling in the tick that ran a request";
}

// The OBD start-up before its page registers it, the reserved code and codes
// nothing posts:
// online they send nothing, show nothing and empty the slot.
TEST_F(Richieste_, CodesWithoutAnOperationDoNothingOnline)
{
    Connetti();
    // The reserved code, the OBD start-up and two codes that no request uses.
    const int32_t codici[] = {RichiestaRiservata, RichiestaInizializzaObd, 1, 99};
    for (int32_t codice : codici) {
        SCOPED_TRACE(codice);
        // The trace is cleared for each code, so each code is checked on its own commands only.
        banco->PulisciTraccia();
        RichiestaPendente = codice;
        EseguiRichiesta();
        EXPECT_EQ(RichiestaPendente, 0);
        EXPECT_TRUE(Comandi().empty());
        EXPECT_TRUE(banco->box.mostrati.empty());
    }
}

TEST_F(Richieste_, SaveAlwaysConsumesItsPathWrittenOrNot)
{
    struct Caso {
        QString percorso;
        bool scritto;
    };
    // The second path lies in a folder that does not exist, so the write fails and a box appears.
    // In both cases FileDaSalvare ends empty and the slot is freed.
    for (const Caso& c : {Caso{dir.filePath("a.car"), true}, Caso{dir.filePath("manca/a.car"), false}}) {
        SCOPED_TRACE(c.percorso.toStdString());
        // The old bench is destroyed before the new one is built, so each case gets a fresh ECU,
        // trace and fault list.
        banco.reset();
        banco = std::make_unique<BancoSim>();
        Connetti();
        FileDaSalvare = c.percorso;
        RichiediOperazione(RichiestaSalvaFile);
        Timer1Tick();
        EXPECT_EQ(QFileInfo::exists(c.percorso), c.scritto);
        EXPECT_EQ(TestiBox().empty(), c.scritto);
        EXPECT_EQ(FileDaSalvare, "");
        EXPECT_EQ(RichiestaPendente, 0);
    }
}

// One failing case: the request, the fault that leaves one ECU command unanswered, the box texts
// expected, and the commands that must still appear.
struct CasoFallimento {
    int32_t codice;
    const char* guasto;
    std::vector<QString> box;
    std::vector<int> comandiDopo; // ECU commands still sent after the failed step
};

TEST_F(Richieste_, AFailedStepShowsItsBoxAndTheBranchGoesOn)
{
    // Messages 12 and 14 fail with no box at all. Adaptive mode still sends 0x32 and 0x10 after
    // its 0x11 step goes unanswered.
    const std::vector<CasoFallimento> casi{
        {RichiestaScriviTipoIniettori, "cmd=0x11 silent", {"Voce 9"}, {}},
        {RichiestaScriviModoAdattivo, "cmd=0x11 silent", {"Voce 29"}, {0x32, 0x10}},
        {RichiestaScriviSondaLambda, "cmd=0x42 silent", {"Voce 29"}, {}},
        {RichiestaScriviMessaggio12, "cmd=0x45 silent", {}, {}}, // no box
        {RichiestaScriviMessaggio14, "cmd=0x63 silent", {}, {}}, // no box
        {RichiestaScriviTipoIniettori, "cmd=0x6F silent", {"Voce 9"}, {}},
    };
    for (const CasoFallimento& c : casi) {
        SCOPED_TRACE(c.codice);
        banco.reset();
        banco = std::make_unique<BancoSim>();
        Connetti();
        ASSERT_TRUE(banco->ecu().addFault(c.guasto));
        // Every change list is filled, so whichever write a code performs has something pending.
        ModificheMessaggio2 = {{1, 2, 0x2}};
        ModificheMessaggio3 = {{1, 2, 0}};
        ModificheMessaggio11 = {{1, 1, 0}};
        ModificheMessaggio12 = {{1, 0, 0}};
        ModificheMessaggio14 = {{1, 0, 0}};
        ModificheMessaggio15 = {{1, 0, 0}};
        RichiediOperazione(c.codice);
        Timer1Tick();
        EXPECT_EQ(TestiBox(), c.box);
        const std::vector<int> ecu = ComandiEcu();
        // Only presence is checked here, not order or count.
        for (int cmd : c.comandiDopo)
            EXPECT_NE(std::find(ecu.begin(), ecu.end(), cmd), ecu.end()) << std::hex << cmd;
        EXPECT_EQ(RichiestaPendente, 0);
    }
}

TEST_F(Richieste_, ResolutionWritesMessage14OnlyAfterMessage3)
{
    // Message 3 refused: message 14 is not sent, both lists stay, one box.
    Connetti();
    // With command 0x11 unanswered, the message 3 write fails.
    ASSERT_TRUE(banco->ecu().addFault("cmd=0x11 silent"));
    ModificheMessaggio3 = {{1, 49, 0x2}};
    ModificheMessaggio14 = {{10, 30, 0}};
    RichiediOperazione(RichiestaScriviRisoluzione);
    Timer1Tick();
    // One box, entry 9, and no 0x63 in the trace, so message 14 is never attempted and its single
    // entry remains.
    EXPECT_EQ(TestiBox(), std::vector<QString>{"Voce 9"});
    std::vector<int> ecu = ComandiEcu();
    EXPECT_EQ(std::find(ecu.begin(), ecu.end(), 0x63), ecu.end());
    EXPECT_EQ(ModificheMessaggio14.size(), 1u);

    // Message 3 taken, message 14 refused: one box of its own (not entry 9),
    // message 14's list kept for the map page to post again.
    banco.reset();
    banco = std::make_unique<BancoSim>();
    Connetti();
    // This time 0x11 is answered and only 0x63 goes unanswered.
    ASSERT_TRUE(banco->ecu().addFault("cmd=0x63 silent"));
    ModificheMessaggio3 = {{1, 49, 0x2}};
    ModificheMessaggio14 = {{10, 30, 0}};
    RichiediOperazione(RichiestaScriviRisoluzione);
    Timer1Tick();
    ASSERT_EQ(TestiBox().size(), 1u);
    // The failed message 14 write shows its own box, not entry 9.
    EXPECT_NE(TestiBox()[0], "Voce 9");
    ecu = ComandiEcu();
    EXPECT_NE(std::find(ecu.begin(), ecu.end(), 0x11), ecu.end());
    EXPECT_NE(std::find(ecu.begin(), ecu.end(), 0x63), ecu.end());
    EXPECT_EQ(ModificheMessaggio14.size(), 1u);
    EXPECT_EQ(RichiestaPendente, 0);
}

TEST_F(Richieste_, InjectorTypeStopsAtTheFirstFailedWrite)
{
    // Message 3 not taken: message 15 is not written, so the ECU never holds
    // half of an injector type; one box.
    Connetti();
    ASSERT_TRUE(banco->ecu().addFault("cmd=0x11 silent"));
    ModificheMessaggio3 = {{301, 4, 0}};
    ModificheMessaggio15 = {{1300, 0, 0}};
    // Field (15, 0) as the ECU held it, used later to show that message 15 was never written.
    const auto prima15 = banco->ecu().get(15, 0);
    RichiediOperazione(RichiestaScriviTipoIniettori);
    Timer1Tick();
    EXPECT_EQ(TestiBox(), std::vector<QString>{"Voce 9"});
    const std::vector<int> ecu = ComandiEcu();
    EXPECT_EQ(std::find(ecu.begin(), ecu.end(), 0x6F), ecu.end());
    EXPECT_EQ(banco->ecu().get(15, 0), prima15);
    EXPECT_EQ(ModificheMessaggio15.size(), 1u);
    // Campo of the kept entry still reads 0, so the entry itself is left untouched, not just the
    // list size.
    EXPECT_EQ(ModificheMessaggio15[0].Campo, 0) << "the list of the write not made is kept";
    EXPECT_EQ(RichiestaPendente, 0);
}

TEST_F(Richieste_, InjectorRequestWithoutAPendingChangeFailsAndStillRefreshes)
{
    Connetti();
    std::vector<bool> aggiornamenti;
    Pagine.FrmInjSetPopUp_AggiornaSelezioni = [&](bool tutte) { aggiornamenti.push_back(tutte); };
    // No change list is filled, so the injector step has nothing to write and fails with entry 29.
    RichiediOperazione(RichiestaImpostaIniettori);
    Timer1Tick();
    EXPECT_EQ(TestiBox(), std::vector<QString>{"Voce 29"});
    EXPECT_TRUE(ComandiEcu().empty()) << "no block write after a failed injector step";
    // The selections are refreshed once, with true, even after the failure.
    EXPECT_EQ(aggiornamenti, std::vector<bool>{true});
    EXPECT_EQ(RichiestaPendente, 0);
}

TEST_F(Richieste_, ARunTimeErrorEndsTheRequestSilentlyWithTheSlotEmptied)
{
    Connetti();
    bool dopo = false;
    // The OBD start-up throws. The dispatcher has to catch the exception so the tick goes on.
    Ciclo.InizializzaObd = [] { throw std::runtime_error("obd"); };
    Pagine.FrmObd_AggiornaParametriObd = [&] { dopo = true; };
    RichiediOperazione(RichiestaInizializzaObd, false);
    Timer1Tick();
    EXPECT_EQ(RichiestaPendente, 0);
    // The page refresh that follows the start-up is never reached, no box is shown, and the state
    // is back at 2.
    EXPECT_FALSE(dopo);
    EXPECT_TRUE(banco->box.mostrati.empty());
    EXPECT_EQ(StatoComunicazione, 2);
}

TEST_F(Richieste_, ASuccessfulSequenceMeasurementWritesTheSequenceAtTheNextTick)
{
    Connetti();
    banco->ecu().keyOn();
    ASSERT_TRUE(banco->ecu().start());
    // The engine is started and the bench clock is advanced 20'000, so the ECU can take the
    // measurement.
    banco->Avanza(20'000);
    SchedaCorrente = 22;
    int aggiornamenti = 0;
    Pagine.FrmSeqInj_AggiornaSelezioni = [&] { ++aggiornamenti; };
    // The program's copy of configuration value 1 is set to match field (3, 1) of the ECU.
    Messaggi[MsgConfigurazione].Valore[1] = static_cast<int32_t>(*banco->ecu().get(3, 1));
    RichiediOperazione(RichiestaAcquisisciSequenza);
    Timer1Tick();
    EXPECT_TRUE(banco->box.mostrati.empty());
    // A good measurement posts the message 15 write into the slot instead of emptying it. In this
    // tick 0x5C is sent, but 0x6F is not sent yet.
    EXPECT_EQ(RichiestaPendente, RichiestaScriviMessaggio15);
    std::vector<int> ecu = ComandiEcu();
    EXPECT_NE(std::find(ecu.begin(), ecu.end(), 0x5C), ecu.end());
    EXPECT_EQ(std::find(ecu.begin(), ecu.end(), 0x6F), ecu.end());

    banco->PulisciTraccia();
    // The second tick runs the posted write: 0x6F is sent, the slot empties and the sequence page
    // refreshes exactly once.
    Timer1Tick();
    ecu = ComandiEcu();
    EXPECT_NE(std::find(ecu.begin(), ecu.end(), 0x6F), ecu.end());
    EXPECT_EQ(RichiestaPendente, 0);
    EXPECT_EQ(aggiornamenti, 1);
}

TEST_F(Richieste_, AMeasurementTheEcuCallsImpossibleWritesNoSequence)
{
    Connetti(); // engine stopped: the ECU reports the measurement impossible
    RichiediOperazione(RichiestaAcquisisciSequenza);
    Timer1Tick();
    EXPECT_EQ(RichiestaPendente, 0);
    // Any box shown is something other than entry 29, the box that a failed exchange gives in the
    // test below.
    for (const QString& t : TestiBox())
        EXPECT_NE(t, "Voce 29") << "the exchange itself went well";
    banco->PulisciTraccia();
    Timer1Tick();
    const std::vector<int> ecu = ComandiEcu();
    // Nothing was posted, so the following tick sends no 0x6F.
    EXPECT_EQ(std::find(ecu.begin(), ecu.end(), 0x6F), ecu.end());
}

TEST_F(Richieste_, AFailedSequenceMeasurementShowsTheBoxAndWritesNothing)
{
    Connetti();
    // With 0x5C unanswered, entry 29 is shown and the slot ends empty, with nothing posted.
    ASSERT_TRUE(banco->ecu().addFault("cmd=0x5C silent"));
    RichiediOperazione(RichiestaAcquisisciSequenza);
    Timer1Tick();
    EXPECT_EQ(TestiBox(), std::vector<QString>{"Voce 29"});
    EXPECT_EQ(RichiestaPendente, 0);
}

TEST_F(Richieste_, LambdaProbeSwitchesTheEmulationOffOnlyWithoutAProbeType)
{
    for (int tipoSonda : {0, 1}) {
        SCOPED_TRACE(tipoSonda);
        banco.reset();
        banco = std::make_unique<BancoSim>();
        Connetti();
        // Bit 0x10 of field (2, 2) is set first, so that clearing it can be seen.
        banco->ecu().setField(2, 2, *banco->ecu().get(2, 2) | 0x10);
        ModificheMessaggio3 = {{tipoSonda, 38, 0}};
        ModificheMessaggio11 = {{0, 1, 0}};
        // The program's copy of status value 2 holds the same bit.
        Messaggi[MsgStato].Valore[2] = 0x10;
        RichiediOperazione(RichiestaScriviSondaLambda);
        Timer1Tick();
        const std::vector<int> ecu = ComandiEcu();
        const bool scritto2 = std::find(ecu.begin(), ecu.end(), 0x10) != ecu.end();
        // Type 0 sends 0x10 and clears the bit in the ECU. Type 1 sends neither, and the bit stays
        // set. No box appears in either case.
        EXPECT_EQ(scritto2, tipoSonda == 0);
        EXPECT_EQ((*banco->ecu().get(2, 2) & 0x10) != 0, tipoSonda != 0);
        EXPECT_TRUE(banco->box.mostrati.empty());
    }
}

TEST_F(Richieste_, AFailedAxisWriteShowsEntryNineAndTakesTheAxesTheEcuHolds)
{
    Connetti();
    // What the ECU holds: its vectors as breakpoints.
    TipoVettoreRpm vr{};
    TipoVettoreTinj vt{};
    for (int i = 0; i < LunghezzaVettoreRpm; ++i)
        vr[std::size_t(i)] = static_cast<uint8_t>(banco->ecu().ram().rpmVector[i]);
    for (int i = 0; i < LunghezzaVettoreTinj; ++i)
        vt[std::size_t(i)] = static_cast<uint8_t>(banco->ecu().ram().tinjVector[i]);
    TipoAsseRpm ecuRpm{};
    TipoAsseTinj ecuTinj{};
    // ConvertiAssi turns the ECU's vectors into ecuRpm and ecuTinj, the axes the program must fall
    // back to.
    ASSERT_TRUE(ConvertiAssi(vr, vt, ecuRpm, ecuTinj, -1));
    // Ramps of 0, 5, 10… and 0, 8, 16…, which differ from the ECU's axes, as the check below
    // confirms.
    for (int i = 0; i < PuntiAsseRpm; ++i)
        AsseRpm[i] = static_cast<uint8_t>(5 * i);
    for (int i = 0; i < PuntiAsseTinj; ++i)
        AsseTinj[i] = static_cast<uint8_t>(8 * i);
    ASSERT_NE(AsseRpm, ecuRpm);
    int intestazioni = 0;
    Pagine.FrmMatrix_CaricaAssiInMatrice = [&] { ++intestazioni; };
    // With 0x4C unanswered, the axis write fails.
    ASSERT_TRUE(banco->ecu().addFault("cmd=0x4C silent"));
    RichiediOperazione(RichiestaScriviAssi);
    Timer1Tick();
    EXPECT_EQ(TestiBox(), std::vector<QString>{"Voce 9"});
    // The headers never show axes the ECU does not have.
    EXPECT_EQ(AsseRpm, ecuRpm);
    EXPECT_EQ(AsseTinj, ecuTinj);
    // VettoreAsseRpm is also replaced with the ECU's vector, and the matrix headers are reloaded
    // exactly once.
    EXPECT_EQ(VettoreAsseRpm, vr);
    EXPECT_EQ(intestazioni, 1);
}

TEST_F(Richieste_, RefusedBreakpointsAreNotWritten)
{
    Connetti();
    for (int i = 0; i < PuntiAsseRpm; ++i)
        AsseRpm[i] = static_cast<uint8_t>(5 * i);
    for (int i = 0; i < PuntiAsseTinj; ++i)
        AsseTinj[i] = static_cast<uint8_t>(8 * i);
    AsseRpm[7] = AsseRpm[6]; // not rising
    // The ECU's vector before the request, to show that the refused axes never reach it.
    const QByteArray prima = banco->ecu().ram().rpmVector;
    int intestazioni = 0;
    Pagine.FrmMatrix_CaricaAssiInMatrice = [&] { ++intestazioni; };
    RichiediOperazione(RichiestaScriviAssi);
    Timer1Tick();
    // Refused before anything is sent: entry 67, neither 0x4C nor 0x4F in the trace, the ECU's
    // vector unchanged, and the headers still reloaded once.
    EXPECT_EQ(TestiBox(), std::vector<QString>{"Voce 67"});
    const std::vector<int> ecu = ComandiEcu();
    EXPECT_EQ(std::count(ecu.begin(), ecu.end(), 0x4C) + std::count(ecu.begin(), ecu.end(), 0x4F), 0);
    EXPECT_EQ(banco->ecu().ram().rpmVector, prima);
    EXPECT_EQ(intestazioni, 1);
    EXPECT_EQ(RichiestaPendente, 0);
}

} // namespace
