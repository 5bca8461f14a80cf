// Back to petrol for every reason, with the injector codes going back to
// "in use", and the running hours.
#include "BancoMotore.h"

namespace {

// Warm engine running on gas outside the calibration (codes 3).
void SuGas(BancoMotore& b)
{
    b.AvviaCaldo(35000);
    ASSERT_TRUE(b.ScriviM2(3, 0x01));
    ASSERT_TRUE(b.ScriviM2(3, 0x01));
    b.Vai(400);
    ASSERT_EQ(b.F(2, 1), 3);
    ASSERT_EQ(b.F(3, 16), 3);
}

} // namespace

TEST(SimRitorno, EveryWayBackToPetrolPutsTheCodesBackToInUse)
{
    struct Caso {
        const char* nome;
        std::function<void(BancoMotore&)> causa;
        qint64 richiesto;   // m2 f0 afterwards
        int errore;         // error raised (-1 none)
    };
    const Caso casi[] = {
        {"petrol ordered", [](BancoMotore& b) { b.ScriviM2(0, 0x01); }, 0, -1},
        {"engine stopped", [](BancoMotore& b) { b.ecu.stop(); }, 3, -1},
        {"key off", [](BancoMotore& b) { b.ecu.keyOff(); }, 3, -1},
        {"gas end", [](BancoMotore& b) { b.ecu.addFault("always tank-empty"); }, 3, 17},
        {"cold gas", [](BancoMotore& b) {
             b.Scrivi(15, [](QByteArray& m) {
                 sim::writeField(m, 15, 3, 60);   // minimum gas temperature above the 46 °C it has
                 sim::writeField(m, 15, 4, 5);
                 sim::writeField(m, 15, 5, sim::readField(m, 15, 5) | 0x02);
                 sim::writeField(m, 15, 15 + 27, 3);
             });
         }, 3, 27},
    };
    for (const Caso& c : casi) {
        BancoMotore b;
        SuGas(b);
        c.causa(b);
        b.Vai(5000);
        EXPECT_EQ(b.F(2, 1), 0) << c.nome;
        EXPECT_EQ(b.F(2, 0), c.richiesto) << c.nome;
        for (int i = 0; i < 4; ++i) EXPECT_EQ(b.F(3, 16 - i), 1) << c.nome << " injector " << i + 1;
        if (c.errore >= 0) {
            EXPECT_NE(b.F(4, c.errore), 0) << c.nome;
            EXPECT_TRUE(b.F(1, 37) & 0x10) << c.nome;
        }
        // Switching an injector off on petrol now really switches it off.
        EXPECT_TRUE(b.Scrivi(3, [](QByteArray& m) { sim::writeField(m, 3, 16, 0); })) << c.nome;
        EXPECT_EQ(b.F(3, 16), 0) << c.nome;
    }
}

TEST(SimRitorno, GasEndKeepsPetrolUntilPetrolIsRequested)
{
    BancoMotore b;
    SuGas(b);
    b.ecu.addFault("always tank-empty");
    b.Vai(10000);
    EXPECT_EQ(b.F(2, 1), 0);
    b.ecu.clearFaults();
    b.Vai(10000);
    EXPECT_EQ(b.F(2, 1), 0) << "no changeover back while the gas end lasts";
    b.ScriviM2(0, 0x01);
    b.Vai(500);
    EXPECT_EQ(b.F(4, 17), 0) << "cleared with the petrol request";
}

TEST(SimRitorno, ColdGasComesBackAboveTheHysteresis)
{
    BancoMotore b;
    SuGas(b);
    ASSERT_TRUE(b.Scrivi(15, [](QByteArray& m) {
        sim::writeField(m, 15, 3, 50);
        sim::writeField(m, 15, 4, 2);
        sim::writeField(m, 15, 5, sim::readField(m, 15, 5) | 0x02);
    }));
    b.Vai(1000);
    EXPECT_EQ(b.F(2, 1), 0);
    EXPECT_TRUE(b.F(1, 44) & 0x20) << "gas below its minimum temperature";
    ASSERT_TRUE(b.Scrivi(15, [](QByteArray& m) { sim::writeField(m, 15, 3, 40); }));
    b.ScriviM2(3, 0x01);   // the program orders gas again
    b.Vai(1000);
    EXPECT_EQ(b.F(2, 1), 3);
}

TEST(SimRitorno, RunningHoursCountOnGasAndOnPetrolAtTheScale)
{
    sim::Scenario s;
    s.hoursScale = 60;    // one model second = one minute
    BancoMotore b(s);
    b.ecu.keyOn();
    ASSERT_TRUE(b.ecu.start());
    const qint64 benzina0 = b.F(2, 4) % 65535, minuti0 = b.F(2, 11);
    b.Vai(125000);   // 125 minutes on petrol
    const qint64 petrolMinutes = (b.F(2, 4) % 65535 - benzina0) * 60 + b.F(2, 11) - minuti0;
    EXPECT_NEAR(double(petrolMinutes), 125, 1);
    EXPECT_EQ(b.ecu.nv().msg[2].mid(3, 2), b.ecu.ram().msg[2].mid(3, 2)) << "kept by the ECU itself";

    ASSERT_TRUE(b.ScriviM2(3, 0x01));
    ASSERT_TRUE(b.ScriviM2(3, 0x01));
    b.Vai(500);
    ASSERT_EQ(b.F(2, 1), 3);
    const qint64 gas0 = b.F(2, 3) % 65535, service0 = b.F(2, 7);
    b.Vai(61000);
    EXPECT_EQ(b.F(2, 3) % 65535 - gas0, 1) << "one hour on gas";
    EXPECT_EQ(b.F(2, 7) - service0, 1) << "and one since the service";
}

// The automatic changeover brings the cylinders onto gas one by one; while an
// injector overlaps, its cylinder gets petrol and gas and the mixture dips rich.
TEST(SimRitorno, OverlapOfTheAutomaticChangeoverRunsRich)
{
    BancoMotore b;
    b.AvviaCaldo(35000);
    b.ecu.ram().map.fill(char(3));
    ASSERT_TRUE(b.ScriviM2(3, 0x00));   // automatic, gas requested: the valves open
    b.Vai(3000);
    ASSERT_TRUE(b.Scrivi(15, [](QByteArray& m) { sim::writeField(m, 15, 5, sim::readField(m, 15, 5) | 0x10); }));
    b.Vai(10);
    double minimo = 2;
    int gas = 0;
    for (int k = 0; k < 100 && b.F(2, 1) != 3; ++k) {
        EXPECT_EQ(b.F(2, 1), 1);
        int n = 0;
        for (int i = 0; i < 4; ++i) n += b.ecu.injectsGas(i);
        EXPECT_GE(n, gas) << "one after the other";
        gas = n;
        minimo = std::min(minimo, b.ecu.engine().lambda[0]);
        b.Vai(10);
    }
    EXPECT_EQ(b.F(2, 1), 3);
    EXPECT_LT(minimo, 0.9) << "petrol and gas together";
    b.Vai(3000);
    EXPECT_NEAR(b.ecu.engine().lambda[0], 1, 0.01);
}
