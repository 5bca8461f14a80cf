// End to end against the simulated ECU: an edit on the simplified page
// writes the whole expanded map; the simplified-mode box writes its bit and
// brings up the matching page; the fine-step box rescales its settings.
#include "cycle/RicercaEcu.h"
#include "ecu/Modifiche.h"
#include "ecu/Transazione.h"
#include "sim/Scenario.h"
#include "sim/SimEcu.h"
#include "support/BancoSim.h"
#include "support/ValoriLiveProva.h"
#include "ui/maps/CampioniMappa.h"
#include "ui/maps/FixtureMatrix.h"
#include "ui/maps/FrmMatSim.h"

#include <QCheckBox>

namespace {

// The map and thresholds are read from the connected ECU before the simplified page is built, so
// the page opens on what the ECU holds.
class FrmMatSimBanco : public FixtureMatrix {
protected:
    void TearDown() override
    {
        sim.reset();
        FixtureMatrix::TearDown();
    }
    void Prepara(BancoSim& b)
    {
        ASSERT_TRUE(b.Connetti());
        ValoriLiveDiEcuCheRisponde(); // the connected ECU answers
        ASSERT_EQ(LeggiMappa(MappaCorrezione, MatSoglie), 0);
        MatSogliePrecedente = MatSoglie;
        // SchedaCorrente is set before the page is built, and the map-replaced hook runs after it.
        // The trace is cleared last, after the set-up traffic.
        SchedaCorrente = 23;
        sim = std::make_unique<FrmMatSim>();
        sim->resize(1066, 600);
        sim->show();
        sim->CambiaTipoGriglia(23);
        Chiama(Pagine.FrmMatSim_MappaSostituita);
        b.PulisciTraccia();
    }
    static void ClicBox(QCheckBox* c) { QTest::mouseClick(c, Qt::LeftButton, {}, QPoint(8, c->height() / 2)); }
    std::unique_ptr<FrmMatSim> sim;
};

TEST_F(FrmMatSimBanco, OneEditWritesTheExpansionAndASecondConnectionReadsIt)
{
    BancoSim b;
    Prepara(b);
    sim->GrdSmall->setCurrentCell(5, 4);
    sim->GrdSmall->clearSelection();
    sim->GrdSmall->setRangeSelected(QTableWidgetSelectionRange(5, 4, 5, 4), true);
    QTest::mouseClick(sim->CmdUp, Qt::LeftButton);
    ASSERT_EQ(RichiestaPendente, RichiestaScriviMappa);
    // The map as the edit expanded it is taken before the write runs. It is what the ECU's RAM,
    // and later a fresh read, must hold.
    const TipoMappa atteso = MappaCorrezione;
    EseguiRichiesta();
    EXPECT_EQ(RichiestaPendente, 0);
    EXPECT_TRUE(b.box.mostrati.empty());
    TipoMappa ecu;
    for (int i = 0; i < ByteMappa; ++i)
        ecu.Byte[std::size_t(i)] = uint8_t(b.ecu().ram().map[i]);
    EXPECT_EQ(ecu, atteso);
    // the expansion of its own samples
    ValoriCampioni c{};
    // Grid row i, column a samples map (2i − 2, 3a − 3), time first; i = 12, a = 8 reads map (22,
    // 21). Expanding these 96 samples must give back the whole stored map.
    for (int i = 1; i <= 12; ++i)
        for (int a = 1; a <= 8; ++a)
            c[std::size_t((i - 1) * 8 + a - 1)] = int8_t(atteso(2 * i - 2, 3 * a - 3));
    EXPECT_EQ(EspandiCampioni(c), atteso);
    // The map is zeroed before reconnecting, so the last check can only pass on what the second
    // read brings.
    MappaCorrezione = TipoMappa();
    ASSERT_TRUE(b.Connetti());
    ASSERT_EQ(LeggiMappa(MappaCorrezione, MatSoglie), 0);
    EXPECT_EQ(MappaCorrezione, atteso);
}

TEST_F(FrmMatSimBanco, SimplifiedBoxWritesItsBitAndSelectsThePage)
{
    BancoSim b;
    std::vector<int> pagine;
    Prepara(b);
    // Page selections are collected in order. Turning simplified mode on selects 23, and turning
    // it off from the simplified page selects 12.
    Pagine.MDIFrm_SelezioneScheda = [&](int p) { pagine.push_back(p); };
    Apri();
    // The test turns bit 8 of byte 15 of the map block on and then off again.
    ASSERT_EQ(MatSoglie[15] & 8, 0);
    frm->AggiornaCursMappa();
    ClicBox(frm->ChkSIM);
    frm->AggiornaCursMappa();
    ASSERT_EQ(RichiestaPendente, RichiestaScriviModoMappa);
    EseguiRichiesta();
    EXPECT_NE(uint8_t(b.ecu().ram().mapBlock[15]) & 8, 0);
    EXPECT_NE(MatSoglie[15] & 8, 0);
    EXPECT_EQ(pagine, (std::vector<int>{23}));
    // and back from the simplified page
    sim->AggiornaCursMappaSmall();
    EXPECT_TRUE(sim->ChkSIM->isChecked());
    ClicBox(sim->ChkSIM);
    sim->AggiornaCursMappaSmall();
    ASSERT_EQ(RichiestaPendente, RichiestaScriviModoMappa);
    EseguiRichiesta();
    EXPECT_EQ(uint8_t(b.ecu().ram().mapBlock[15]) & 8, 0);
    EXPECT_EQ(pagine, (std::vector<int>{23, 12}));
}

TEST_F(FrmMatSimBanco, FineStepRescalesTheSettingsInTheEcu)
{
    BancoSim b;
    Prepara(b);
    // Message 14 must carry fields 30 to 44.
    ASSERT_GT(Messaggi[14].NumeroCampi(), 44);
    // The step is fine when bit 2 of message 3 field 49 is set, and the click flips it. If it was
    // off, values double (5 → 10). If it was on, they halve with a floor of 1 (5 → 2, 1 → 1).
    const bool fine = (Messaggi[3].Valore[49] & 2) != 0;
    const int32_t v48 = Messaggi[3].Valore[48];
    std::array<int32_t, 15> v14{};
    for (int i = 0; i < 15; ++i)
        v14[std::size_t(i)] = Messaggi[14].Valore[std::size_t(30 + i)];
    sim->AggiornaCursMappaSmall();
    ClicBox(sim->Chk64);
    sim->AggiornaCursMappaSmall();
    ASSERT_EQ(RichiestaPendente, RichiestaScriviRisoluzione);
    EseguiRichiesta();
    EXPECT_TRUE(b.box.mostrati.empty());
    // read back from the ECU by the writers
    EXPECT_EQ((Messaggi[3].Valore[49] & 2) != 0, !fine);
    const auto atteso = [fine](int32_t v) { return fine ? std::max(v / 2, 1) : v * 2; };
    EXPECT_EQ(Messaggi[3].Valore[48], atteso(v48));
    for (int i = 0; i < 15; ++i)
        EXPECT_EQ(Messaggi[14].Valore[std::size_t(30 + i)], atteso(v14[std::size_t(i)])) << 30 + i;
}

// A step change made of the program's own copies of messages 3 and 14.
class FrmMatSimPasso : public FrmMatSimBanco {
protected:
    void PreparaPasso(BancoSim& b)
    {
        // Settings that any step change rescales.
        for (int i = 30; i <= 44; ++i)
            b.ecu().setField(14, i, 10 + i);
        // The ECU is seeded before Prepara connects, with values 40 to 54. A rescale changes every
        // one of them (40 → 80 or 40 → 20).
        Prepara(b);
        // The program's copies of messages 3 and 14 are read, so the step change is built from
        // them.
        for (int m : {3, 14})
            ASSERT_TRUE(Transazione::LeggiMessaggio(m)) << m;
        ASSERT_GT(Messaggi[14].NumeroCampi(), 44);
        fineAllInizio = (Messaggi[3].Valore[49] & 2) != 0;
        impostazioni14 = Impostazioni14(b);
        sim->AggiornaCursMappaSmall();
        ClicBox(sim->Chk64);
        sim->AggiornaCursMappaSmall();
        ASSERT_EQ(RichiestaPendente, RichiestaScriviRisoluzione);
        // The step request runs under the scenario's fault. Either way the slot is free
        // afterwards.
        EseguiRichiesta();
        ASSERT_EQ(RichiestaPendente, 0);
    }
    static std::vector<int32_t> Impostazioni14(BancoSim& b)
    {
        std::vector<int32_t> v;
        for (int i = 30; i <= 44; ++i)
            v.push_back(int32_t(b.ecu().get(14, i).value_or(-1)));
        return v;
    }
    // Refreshes of the page with the slot free: whatever they post runs.
    void Aggiorna(int volte)
    {
        for (int k = 0; k < volte; ++k) {
            sim->AggiornaCursMappaSmall();
            // Each posted request is recorded in posti49 and run at once, so the next refresh
            // again finds the slot free.
            if (RichiestaPendente != 0) {
                posti49.push_back(RichiestaPendente);
                EseguiRichiesta();
            }
        }
    }
    static sim::Scenario ConGuasto(const char* guasto)
    {
        sim::Scenario s;
        s.faults << QString::fromLatin1(guasto);
        return s;
    }
    // Refreshes with the slot free send nothing: the ECU keeps its settings.
    void NienteDopo(BancoSim& b)
    {
        Aggiorna(3);
        EXPECT_TRUE(posti49.empty());
        EXPECT_EQ(Impostazioni14(b), impostazioni14);
    }
    bool fineAllInizio = false;
    std::vector<int32_t> impostazioni14;
    std::vector<int32_t> posti49;
};

TEST_F(FrmMatSimPasso, AStepTheEcuRefusedNeverSendsItsSettingsLater)
{
    BancoSim b(ConGuasto("cmd=0x11 silent once"));
    PreparaPasso(b);
    // With this fault the step request fails with box L0 Voce 9, and the fine bit stays as it was.
    ASSERT_EQ(b.TestiBox(), std::vector<QString>{"L0 Voce 9"});
    EXPECT_EQ((Messaggi[3].Valore[49] & 2) != 0, fineAllInizio);
    // The step the fitter asked for comes into the ECU another way and is read.
    b.ecu().setField(3, 49, fineAllInizio ? 0 : 2);
    ASSERT_TRUE(Transazione::LeggiMessaggio(3));
    ASSERT_NE((Messaggi[3].Valore[49] & 2) != 0, fineAllInizio);
    NienteDopo(b);
}

TEST_F(FrmMatSimPasso, AConnectionDropsTheSettingsStillWaiting)
{
    BancoSim b(ConGuasto("cmd=0x63 silent once"));
    PreparaPasso(b);
    // This fault leaves message 3 written and the message 14 settings unwritten. RicercaEcu then
    // connects again (state 2), and after that the settings must not be sent.
    ASSERT_EQ(b.TestiBox(), std::vector<QString>{"L0 Voce 33"});
    ASSERT_NE((Messaggi[3].Valore[49] & 2) != 0, fineAllInizio) << "message 3 took the step";
    RicercaEcu();
    ASSERT_EQ(StatoComunicazione, 2);
    NienteDopo(b);
}

TEST_F(FrmMatSimPasso, SettingsLeftUnwrittenGoOutOnceTheSlotIsFree)
{
    // The case the two above must not break: same ECU, no connection between.
    BancoSim b(ConGuasto("cmd=0x63 silent once"));
    PreparaPasso(b);
    // With no reconnection in between, three refreshes post the message 14 write exactly once, and
    // the ECU's settings change.
    Aggiorna(3);
    EXPECT_EQ(posti49, (std::vector<int32_t>{RichiestaScriviMessaggio14}));
    EXPECT_NE(Impostazioni14(b), impostazioni14);
}

} // namespace
