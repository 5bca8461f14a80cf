// The engine model answers the gas: the calibration oracle, the trims and the
// probe on a lean and a rich map, compensation of a cold gas, and the gas time
// the ECU computes at chosen operating points.
#include "BancoMotore.h"
#include "sim/TempoGas.h"

#include <cmath>

namespace {

// With no argument the hidden map is left as an empty string.
sim::Scenario Scenario(const QString& mappaNascosta = QString())
{
    sim::Scenario s;
    s.hiddenMap = mappaNascosta;
    return s;
}

// Petrol time on gas minus the reference on petrol, with n of the four
// cylinders on gas and the calibration's correction f6.
double Spostamento(BancoMotore& b, int n, int f6, double* riferimento = nullptr)
{
    // The reference is taken before any injector moves to gas. The shift is then measured after 3
    // s on n injectors with correction f6.
    const double rif = b.MediaBenzina();
    if (riferimento) *riferimento = rif;
    b.Iniettori(n);
    b.GasInTaratura(f6);
    b.Vai(3000);
    return b.MediaBenzina() - rif;
}

} // namespace

TEST(SimMotore, CalibrationOracleFlatMap)
{
    for (int n : {1, 2, 4}) {
        BancoMotore b(Scenario("flat 384"));
        b.AvviaCaldo();
        const double d = Spostamento(b, n, 0);
        // On a flat 384 map, n of four on gas should raise the mean petrol time by n/4 of 384. For
        // example, n=2 gives 192, within 6.
        EXPECT_NEAR(d, n / 4.0 * 384, 6) << n << " of 4 on gas";
    }
}

TEST(SimMotore, CalibrationOracleProfileAtIdleAndAtSpeed)
{
    for (double rpm : {0.0, 2500.0}) {
        // The scenario text is "profile " followed by the profile file's path and then " 3".
        BancoMotore b(Scenario(QStringLiteral(SOURCE_DIR "/data/lng/PROFI_GPL.coe 3").prepend("profile ")));
        ASSERT_TRUE(b.ecu.truthError().isEmpty()) << b.ecu.truthError().toStdString();
        b.ecu.setRpm(rpm);
        b.ecu.setThrottle(rpm > 0 ? 20 : 0);
        b.AvviaCaldo();
        const double x = b.ecu.measuredPetrolUs(0);
        // The hidden map's value at the current rpm and at this petrol time, read off the
        // simulated truth.
        const double h = b.ecu.truth().at(b.ecu.engine().rpm, x);
        if (rpm == 0) EXPECT_EQ(h, 384) << "the idle cell holds the base";
        else EXPECT_NE(h, 384) << "the profile shapes the map away from idle";
        for (int n : {2, 4}) {
            BancoMotore c(Scenario(QStringLiteral(SOURCE_DIR "/data/lng/PROFI_GPL.coe 3").prepend("profile ")));
            c.ecu.setRpm(rpm);
            c.ecu.setThrottle(rpm > 0 ? 20 : 0);
            c.AvviaCaldo();
            // Under load the reducer pressure sags with the flow (about 0.35 %
            // here), which the pressure table only partly makes up.
            const double tolleranza = rpm == 0 ? 6 : 0.01 * x;
            // With f6 at 128, the expected shift is n/4 of what the map is beyond 128.
            EXPECT_NEAR(Spostamento(c, n, 128), n / 4.0 * (h - 128), tolleranza) << rpm << " rpm, " << n << " on gas";
        }
    }
}

TEST(SimMotore, EveryStepOfCorrectionMovesThePetrolTimeByOneStep)
{
    BancoMotore b(Scenario("flat 384"));
    b.AvviaCaldo();
    double rif = 0;
    const double primo = Spostamento(b, 4, 0, &rif);
    EXPECT_NEAR(primo, 384, 6);
    double prima = rif + primo;
    // Each step of 128 in f6 should lower the mean petrol time by 128. Starting from rif+384, the
    // four steps end at rif+384-512 = rif-128.
    for (int f6 : {128, 256, 384, 512}) {
        ASSERT_TRUE(b.Scrivi(2, [&](QByteArray& m) { sim::writeField(m, 2, 6, f6); }));
        b.Vai(3000);
        const double ora = b.MediaBenzina();
        EXPECT_NEAR(ora - prima, -128, 4) << "f6 " << f6;
        prima = ora;
    }
    EXPECT_NEAR(prima, rif - 128, 6) << "past the exact correction the engine runs rich";
}

TEST(SimMotore, TrimsAndProbeAnswerALeanAndARichMap)
{
    struct Caso {
        // On a flat 384 map, 3 cells of 128 is the exact value. So cell 1 leaves the engine 256
        // lean and cell 5 leaves it 256 rich.
        int cella;       // map cells in correction steps
        double segno;    // expected sign of the short trim right after the change
        int sonda;       // probe 1 (counts) while the trim is still moving
    };
    for (const Caso c : {Caso{1, +1, 20}, Caso{5, -1, 163}}) {
        BancoMotore b(Scenario("flat 384"));
        b.AvviaCaldo();
        b.ecu.ram().map.fill(char(c.cella));
        ASSERT_TRUE(b.ScriviM2(3, 0x01));   // control handed over, gas requested: the valves open
        b.Vai(3000);
        // The trim is taken with the valves open but still on petrol, so the jump that follows
        // comes from the changeover alone.
        const double s0 = b.ecu.engine().shortTrim[0];
        ASSERT_TRUE(b.ScriviM2(3, 0x01));   // order: gas
        b.Vai(250);
        ASSERT_EQ(b.F(2, 1), 3);
        EXPECT_NEAR(double(b.F(1, 35)), c.sonda, 2) << "cell " << c.cella;
        EXPECT_GT(c.segno * (b.ecu.engine().shortTrim[0] - s0), 0.005) << "cell " << c.cella;
        // The trim is read 5 s and 7 s after the change; within 0.002 of each other counts as
        // settled.
        b.Vai(5000);
        const double s1 = b.ecu.engine().shortTrim[0] + b.ecu.engine().longTrim[0];
        b.Vai(2000);
        const double s2 = b.ecu.engine().shortTrim[0] + b.ecu.engine().longTrim[0];
        EXPECT_NEAR(s1, s2, 0.002) << "settled, cell " << c.cella;
        // As in the cold-gas test, 0.02 is taken off the combined trim before its sign and size
        // are checked.
        EXPECT_GT(c.segno * (s2 - 0.02), 0.07) << "cell " << c.cella;
    }
}

TEST(SimMotore, CompensationTablesCancelAColdGas)
{
    // A cold day: the warm reducer leaves the gas at 28 °C, denser than at
    // the 46 °C the map was made for.
    auto trimSuGas = [](bool compensa) {
        sim::Scenario s = Scenario("flat 384");
        s.ambient = -10;
        BancoMotore b(s);
        b.ecu.setAmbient(-10);
        b.AvviaCaldo();
        // Three cells of 128 match the flat 384 map, so only the gas-temperature error is left.
        b.ecu.ram().map.fill(char(3));
        // The gas-temperature table along the physics: (1 / kT - 1) x 100.
        QByteArray& m8 = b.ecu.ram().msg[8];
        for (int k = 0; k < 15; ++k) {
            // There are 15 breakpoints from -20 to 120 °C in steps of 10. Each one stores, as a
            // rounded percentage, the correction that cancels the density factor at that
            // temperature.
            const int t = -20 + 10 * k;
            sim::writeField(m8, 8, 2 * k, t);
            sim::writeField(m8, 8, 2 * k + 1, std::lround((1 / sim::gasTemperatureFactor(t) - 1) * 100));
        }
        // Field 30 switches the table on; false leaves the same data in place but unused.
        sim::writeField(m8, 8, 30, compensa ? 1 : 0);
        EXPECT_TRUE(b.ScriviM2(3, 0x01));
        EXPECT_TRUE(b.ScriviM2(3, 0x01));
        b.Vai(20000);
        return b.ecu.engine().shortTrim[0] + b.ecu.engine().longTrim[0] - 0.02;
    };
    const double senza = trimSuGas(false), con = trimSuGas(true);
    EXPECT_LT(senza, -0.04) << "uncompensated the cold gas runs rich";
    EXPECT_LT(std::abs(con), 0.01) << "compensated within 1 %";
}

// The gas time the ECU reports against hand-computed values.
TEST(SimMotore, GasTimeAtOperatingPoints)
{
    struct Caso {
        const char* nome;
        std::function<void(sim::Memory&)> imposta;
        std::function<double(double tm, int dead)> atteso;
    };
    auto tabellaPiatta = [](sim::Memory& m, int msg, int percento) {
        for (int k = 0; k < 15; ++k) {
            // Messages 9 and 13 get breakpoints 0, 100 … 1400, and the others get -40 … 100. Every
            // point holds the same percentage, so the table is flat.
            sim::writeField(m.msg[msg], msg, 2 * k, msg == 9 || msg == 13 ? 100 * k : 10 * k - 40);
            sim::writeField(m.msg[msg], msg, 2 * k + 1, percento);
        }
        sim::writeField(m.msg[msg], msg, 30, 1);
    };
    const Caso casi[] = {
        {"map cell +2, step 128", [](sim::Memory&) {}, [](double tm, int d) { return tm + 256 + d; }},
        {"fine step 64", [](sim::Memory& m) { sim::writeField(m.msg[3], 3, 49, 0x02); },
         [](double tm, int d) { return tm + 128 + d; }},
        {"line mode word 40", [](sim::Memory& m) {
             // Sets bit 0x04 of map block byte 15 and keeps its other bits; the next case writes
             // the whole byte.
             m.mapBlock[15] = char(uint8_t(m.mapBlock[15]) | 0x04);
             // Every one of the 180 little-endian words is 40. The expected +320 works out to 8
             // per word unit.
             for (int j = 0; j < 180; ++j) { m.map[2 * j] = 40; m.map[2 * j + 1] = 0; }
         }, [](double tm, int d) { return tm + 320 + d; }},
        {"line mode negative word", [](sim::Memory& m) {
             m.mapBlock[15] = char(0x04);
             // 0xF0 followed by 0xFF reads as the signed word -16; at 8 per unit that gives the
             // expected -128.
             for (int j = 0; j < 180; ++j) { m.map[2 * j] = char(0xF0); m.map[2 * j + 1] = char(0xFF); }
         }, [](double tm, int d) { return tm - 128 + d; }},
        {"injector offset", [](sim::Memory& m) { sim::writeField(m.msg[3], 3, 24, 64); },
         [](double tm, int d) { return tm + 320 + d; }},
        {"gas temperature +10 %", [&](sim::Memory& m) { tabellaPiatta(m, 8, 10); },
         [](double tm, int d) { return (tm + 256) * 1.10 + d; }},
        {"three tables 10 - 5 + 4", [&](sim::Memory& m) {
             // The three flat tables add up as percentages, 10 - 5 + 4 = 9, hence the 1.09 factor.
             tabellaPiatta(m, 8, 10); tabellaPiatta(m, 7, -5); tabellaPiatta(m, 9, 4);
         }, [](double tm, int d) { return (tm + 256) * 1.09 + d; }},
        {"lean-out only in its transient", [&](sim::Memory& m) { tabellaPiatta(m, 13, 20); },
         [](double tm, int d) { return tm + 256 + d; }},
        {"minimum opening", [](sim::Memory& m) { sim::writeField(m.msg[3], 3, 36, 5000); },
         [](double, int d) { return 5000.0 + d; }},
        {"calibration f6 replaces the map", [](sim::Memory& m) {
             // With flags 0x03, f6 = 512 is used in place of the map's 2 cells (256).
             sim::writeField(m.msg[2], 2, 2, 0x03); sim::writeField(m.msg[2], 2, 6, 512);
         }, [](double tm, int d) { return tm + 512 + d; }},
        {"learnt result +2 steps", [](sim::Memory& m) {
             sim::writeField(m.msg[2], 2, 2, 0x09);
             // With flags 0x09, two more steps (256) from the learnt table 2 are added on top of
             // the map's 256, giving 512.
             m.adaptive[2].fill(char(2));
         }, [](double tm, int d) { return tm + 512 + d; }},
    };
    for (const Caso& c : casi) {
        BancoMotore b(Scenario("flat 384"));
        b.AvviaCaldo(5000);
        // All four compensation tables are turned off, so each case adds only its own change.
        for (int msg : {7, 8, 9, 13}) sim::writeField(b.ecu.ram().msg[msg], msg, 30, 0);
        b.ecu.ram().map.fill(char(2));
        ASSERT_TRUE(b.ScriviM2(3, 0x01));
        ASSERT_TRUE(b.ScriviM2(3, 0x01));
        b.Vai(400);
        // Each case changes RAM after 400 ms on gas; the live message read right after it must
        // already show the change.
        c.imposta(b.ecu.ram());
        const QByteArray live = b.ecu.messageData(1);
        // In message 1, field 15 is the base time, field 7 the gas time and field 31 the gas time
        // with dead time and base removed. Field 50 is the map row for the current rpm.
        const double tm = double(sim::readField(live, 1, 15));
        const int dead = int(b.F(15, 0));
        const double g = double(sim::readField(live, 1, 7));
        // The tolerance of just over 1 allows for rounding to whole units.
        EXPECT_NEAR(g, c.atteso(tm, dead), 1.01) << c.nome;
        EXPECT_NEAR(double(sim::readField(live, 1, 31)), g - dead - tm, 1.01) << c.nome;
        EXPECT_EQ(sim::readField(live, 1, 50), sim::mapRow(b.ecu.ram(), b.ecu.engine().rpm)) << c.nome;
    }
}

TEST(SimMotore, SameRunTwiceGivesTheSameFrames)
{
    // The same run is repeated, and 50 raw replies to 0x0C read 37 ms apart must match byte for
    // byte.
    auto corsa = [] {
        BancoMotore b(Scenario("flat 384"));
        b.AvviaCaldo(2000);
        QByteArray tutto;
        b.ScriviM2(3, 0x01);
        b.ScriviM2(3, 0x01);
        for (int k = 0; k < 50; ++k) {
            tutto += b.Invia(0x0C).frame;
            b.Vai(37);
        }
        return tutto;
    };
    EXPECT_EQ(corsa(), corsa());
}

TEST(SimMotore, LeanOutCompensationOnlyAfterASharpRise)
{
    BancoMotore b(Scenario("flat 384"));
    b.AvviaCaldo(5000);
    sim::Memory& m = b.ecu.ram();
    for (int msg : {7, 8, 9}) sim::writeField(m.msg[msg], msg, 30, 0);
    // The lean-out table (message 13) is flat at 20 % over breakpoints 1000 to 15000. The other
    // tables are off, so it is the only extra share.
    for (int k = 0; k < 15; ++k) {
        sim::writeField(m.msg[13], 13, 2 * k, 1000 * (k + 1));
        sim::writeField(m.msg[13], 13, 2 * k + 1, 20);
    }
    sim::writeField(m.msg[13], 13, 30, 1);
    sim::writeField(m.msg[13], 13, 31, 8);
    m.map.fill(char(2));
    ASSERT_TRUE(b.ScriviM2(3, 0x01));
    ASSERT_TRUE(b.ScriviM2(3, 0x01));
    b.Vai(1000);
    const int dead = int(b.F(15, 0));
    // The lean-out share of the gas time of injector 1 in one read.
    auto quota = [&] {
        const QByteArray live = b.ecu.messageData(1);
        const double tm = double(sim::readField(live, 1, 15));
        // Map cells of 2 give a base share of tm + 256. With dead time removed, any excess over
        // that base is the lean-out share; it is 0 in steady running.
        return (double(sim::readField(live, 1, 7)) - dead) / (tm + 256) - 1;
    };
    EXPECT_NEAR(quota(), 0, 0.001) << "steady: no lean-out compensation";
    // The throttle jumps from 0 to 60. Over 20 reads taken 10 ms apart, the largest share should
    // be the table's 20 %.
    b.ecu.setThrottle(60);
    double massima = 0;
    for (int k = 0; k < 20; ++k) {
        b.Vai(10);
        massima = std::max(massima, quota());
    }
    EXPECT_NEAR(massima, 0.20, 0.001) << "the next injections get the table's 20 %";
    // After 3 s the share is back to 0.
    b.Vai(3000);
    EXPECT_NEAR(quota(), 0, 0.001) << "over after the table's count of injections";
}
