// End to end: the simulated ECU loaded with the shipped line template; the
// page shows the template's line and the live trail follows it.
#include "ecu/Transazione.h"
#include "sim/Scenario.h"
#include "sim/SimEcu.h"
#include "support/BancoSim.h"
#include "ui/maps/FixtureRetta.h"
#include "support/ValoriLiveProva.h"

namespace {

class FrmRettaBanco : public FixtureRetta {
protected:
    static sim::Scenario ScenarioRetta()
    {
        sim::Scenario s;
        s.configFile = QStringLiteral(APP_DIR "/lng/02_lpg_1bar_line.xar");
        return s;
    }
    // Connects and reads what the connection reads for this page.
    void Connetti(BancoSim& b)
    {
        ASSERT_TRUE(b.Connetti());
        ASSERT_EQ(LeggiMappa(MappaCorrezione, MatSoglie), 0);
        EstraiTabellaDaMappa(MappaCorrezione, TabellaCorrezioni);
        for (int m : {1, 2, 3, 7, 8, 9, 13, 15})
            ASSERT_TRUE(Transazione::LeggiMessaggio(m)) << m;
        ValoriLiveDiEcuCheRisponde(); // the live block just read, as the polling keeps it
    }
    // Page 6 selected: the model rebuilt, the page laid out, no selection.
    void Seleziona()
    {
        Chiama(Pagine.FrmRetta_CalcolaPuntiDaTabellaCorrezioni);
        Chiama(Pagine.FrmRetta_Ridisponi_TabMod);
        Chiama(Pagine.FrmRetta_DeselezionaPuntiMod);
    }
};

TEST_F(FrmRettaBanco, ShowsTheTemplatesLineAndTheTrailFollowsIt)
{
    BancoSim b(ScenarioRetta());
    Connetti(b);
    ASSERT_TRUE(MatSoglie[15] & 0x04) << "the template is in line mode";
    Apri(QSize(1100, 620));
    Seleziona();
    // The template: slope 1.05, offset 0.20, positions 0 2.56 3.84 5.12 7.168
    // 9.216 12.288 16.384 22.016, enrichments 0 0.12 0.18 0.12 0 -0.06 -0.12 -0.06 0.
    const double d = Messaggi[15].Valore[0] / 1000.0;
    EXPECT_EQ(frm->TxtALfaPos->text(), "1.05");
    EXPECT_EQ(frm->TxtOffsetPos->text(), FormattaNumero(std::nearbyint((0.20 + d) * 100) / 100, 2, 1));
    const char* const posizioni[8] = {"2.6", "3.8", "5.1", "7.2", "9.2", "12.3", "16.4", "22"};
    const char* const arricchimenti[8] = {"0.12", "0.18", "0.12", "0.00", "-0.06", "-0.12", "-0.06", "0.00"};
    for (int r = 0; r < 8; ++r) {
        EXPECT_EQ(frm->TxtXPos[std::size_t(r)]->text(), posizioni[r]) << r;
        EXPECT_EQ(frm->TxtYPos[std::size_t(r)]->text(), arricchimenti[r]) << r;
    }

    // Engine warm, on gas, every compensation table off.
    sim::SimEcu& ecu = b.ecu();
    for (int m : {7, 8, 9, 13})
        ecu.setField(m, 30, 0);
    ecu.keyOn();
    ASSERT_TRUE(ecu.start());
    ecu.engine().tReducer = 85;
    ecu.setField(2, 0, 3);
    b.Avanza(30000);
    // The changeover on acceleration: above the speed threshold and back.
    ecu.setRpm(3500);
    b.Avanza(8000);
    ecu.setRpm(0);
    b.Avanza(8000);
    ASSERT_EQ(ecu.get(2, 1).value_or(0), 3) << "the engine runs on gas";

    // The trail points lie on the drawn line within one table step.
    int confronti = 0;
    for (int k = 0; k < 25; ++k) {
        ecu.setRpm(800 + 150 * k);
        b.Avanza(400);
        for (int m : {1, 2})
            ASSERT_TRUE(Transazione::LeggiMessaggio(m));
        frm->VisualizzaPuntoInjTimeMod();
        const CerchioScena& c = frm->scia.Cerchi()[0];
        if (c.gasMs <= 0)
            continue;
        // The line's gas time at that petrol time (dead time added), from the
        // chart's own points, and its change over one table step.
        const double x = c.petrolMs;
        int i = 1;
        while (i < 8 && Retta.X[std::size_t(i)] < x)
            ++i;
        const double x0 = Retta.X[std::size_t(i - 1)], x1 = Retta.X[std::size_t(i)];
        const double y0 = Retta.Y[std::size_t(i - 1)], y1 = Retta.Y[std::size_t(i)];
        const double pendenza = (y1 - y0) / (x1 - x0);
        const double linea = y0 + pendenza * (x - x0) + d;
        EXPECT_NEAR(c.gasMs, linea, std::max(0.128, 0.128 * std::fabs(pendenza)) + 0.01) << "petrol " << x;
        ++confronti;
    }
    EXPECT_GT(confronti, 10);
    EXPECT_TRUE(b.box.mostrati.empty());
}

} // namespace
