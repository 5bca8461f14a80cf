// OBD as the gas ECU reads it, the adaptive learning, the OBD closed loop,
// the warning-lamp reset, the lambda probes and the emulation outputs.
#include "BancoMotore.h"
#include "sim/TempoGas.h"

#include <cmath>
#include <vector>

namespace {

// OBD configured for the default car (CAN, unit 07E80000): protocol, address
// and the PIDs to read, as the program's OBD start-up writes them.
bool ConfiguraObd(BancoMotore& b, const QByteArray& indirizzo = QByteArray::fromHex("07E80000"), int protocollo = 6)
{
    return b.Scrivi(12, [&](QByteArray& m) {
        sim::writeField(m, 12, 1, protocollo);
        for (int k = 0; k < 4; ++k) sim::writeField(m, 12, 14 + k, uint8_t(indirizzo[k]));
        sim::writeField(m, 12, 18, 3);
        sim::writeField(m, 12, 19, 6);
        sim::writeField(m, 12, 20, 7);
    });
}

int Percento(qint64 byte) { return int(std::lround(double(byte) * 100 / 128 - 100)); }

} // namespace

TEST(SimObd, ProtocolAttemptAndQueryAnswerAsTheCar)
{
    sim::Scenario s;
    s.obdCar = "6; 07E80000 BE000000 answers; 07E90000 80000000 negative";
    BancoMotore b(s);
    auto dati = [](const sim::Reply& r) { return r.frame.mid(5, r.frame.size() - 6).toHex().toUpper(); };
    EXPECT_EQ(dati(b.Invia(0x0B, QByteArray::fromHex("00040601"))), "00FFFF00") << "key off: nobody";
    b.ecu.keyOn();
    const sim::Reply r = b.Invia(0x0B, QByteArray::fromHex("00040601"));
    EXPECT_EQ(dati(r), "0000060107E8000007E9000000000000");
    EXPECT_EQ(r.execUs, 300000);
    EXPECT_EQ(b.Invia(0x0B, QByteArray::fromHex("00010301")).execUs, 1200000);
    EXPECT_EQ(dati(b.Invia(0x0B, QByteArray::fromHex("00010301"))), "00FFFF00") << "another protocol";
    EXPECT_EQ(dati(b.Invia(0x0B, QByteArray::fromHex("010007E80000"))), "4100BE000000");
    EXPECT_EQ(dati(b.Invia(0x0B, QByteArray::fromHex("010007E90000"))), "7F0112000000");
    EXPECT_EQ(dati(b.Invia(0x0B, QByteArray::fromHex("010007EA0000"))), "00FFFF000000");
    EXPECT_EQ(uint8_t(b.Invia(0x0B, QByteArray::fromHex("0001")).frame[4]), 0x02);
}

TEST(SimObd, Message12CarriesTheTrimsOnlyWithTheCarsAddress)
{
    for (bool giusto : {true, false}) {
        BancoMotore b;
        b.AvviaCaldo(35000);
        ASSERT_TRUE(ConfiguraObd(b, QByteArray::fromHex(giusto ? "07E80000" : "07E00000")));
        ASSERT_TRUE(b.ScriviM2(0, 0x04));
        b.Vai(300);
        if (!giusto) {
            for (int f : {0, 26, 30, 32, 34}) EXPECT_EQ(b.F(12, f), 0) << f;
            continue;
        }
        EXPECT_EQ(b.F(12, 0), 1);
        EXPECT_EQ(b.F(12, 26), 2) << "closed loop";
        const auto& e = b.ecu.engine();
        EXPECT_NEAR(Percento(b.F(12, 30)), e.shortTrim[0] * 100, 1);
        EXPECT_NEAR(Percento(b.F(12, 34)), e.longTrim[0] * 100, 1);
        EXPECT_EQ(int8_t(b.F(12, 32)), 2) << "OBD average: the petrol bias";
        // Every 200 ms: while the trims move the block changes only on
        // its own period, whatever the read rate.
        b.ecu.ram().map.fill(char(0));
        ASSERT_TRUE(b.ScriviM2(3, 0x05));
        ASSERT_TRUE(b.ScriviM2(3, 0x05));
        QByteArray ultimo = b.ecu.messageData(12);
        std::vector<double> cambi;
        for (int k = 0; k < 200; ++k) {
            b.Vai(10);
            const QByteArray ora = b.ecu.messageData(12);
            if (ora != ultimo) cambi.push_back(b.t);
            ultimo = ora;
        }
        ASSERT_GE(cambi.size(), 5u);
        for (std::size_t k = 1; k < cambi.size(); ++k) {
            const double passi = (cambi[k] - cambi[k - 1]) / 200000;
            EXPECT_NEAR(passi, std::round(passi), 0.05) << "changes only on the 200 ms period";
            EXPECT_GE(passi, 0.95);
        }
        EXPECT_EQ(b.ecu.control("get 12 0"), "1");
    }
}

TEST(SimObd, AdaptiveLearningFillsItsTablesUnderItsGates)
{
    BancoMotore b;
    // Above the gates of the shipped block: 1024 rpm and 512 mbar.
    b.ecu.setRpm(2000);
    b.ecu.setThrottle(30);
    b.AvviaCaldo(35000);
    ASSERT_TRUE(ConfiguraObd(b));
    b.ecu.ram().map.fill(char(1));   // a lean map: the trims add petrol on gas
    // Gates off: OBD on but learning off.
    ASSERT_TRUE(b.ScriviM2(0, 0x05));
    b.Vai(5000);
    for (int t = 0; t < 4; ++t) EXPECT_EQ(b.ecu.ram().adaptive[t].count(char(0)), 120) << t;
    // Learning on, on petrol: petrol samples.
    ASSERT_TRUE(b.ScriviM2(0, 0x0D));
    b.Vai(5000);
    const int cella = sim::adaptiveCell(b.ecu.ram(), b.ecu.engine().rpm, b.ecu.engine().manifold);
    EXPECT_EQ(int8_t(b.ecu.ram().adaptive[0][cella]), 2) << "the petrol OBD average";
    EXPECT_EQ(b.ecu.ram().adaptive[1][cella], 0);
    // On gas: gas samples, the result moves towards more gas, the histogram counts.
    ASSERT_TRUE(b.ScriviM2(3, 0x0D));
    b.Vai(20000);
    ASSERT_EQ(b.F(2, 1), 3);
    EXPECT_GT(int8_t(b.ecu.ram().adaptive[1][cella]), 2) << "leaner on gas than on petrol";
    EXPECT_GT(int8_t(b.ecu.ram().adaptive[2][cella]), 0);
    EXPECT_LE(int8_t(b.ecu.ram().adaptive[2][cella]), b.F(3, 48));
    EXPECT_GT(uint8_t(b.ecu.ram().adaptive[3][cella]), 0);
    // The read command reports the count of non-zero cells.
    const sim::Reply r = b.Invia(0x20);
    EXPECT_EQ(uint8_t(r.frame[5]), 1);
}

TEST(SimObd, LearntResultAndObdClosedLoopCorrectTheGas)
{
    BancoMotore b;
    b.AvviaCaldo(35000);
    ASSERT_TRUE(ConfiguraObd(b));
    b.ecu.ram().map.fill(char(1));   // 256 µs short of the truth
    sim::writeField(b.ecu.ram().msg[3], 3, 49, 0x01);   // OBD closed loop
    sim::writeField(b.ecu.ram().msg[3], 3, 48, 4);
    ASSERT_TRUE(b.ScriviM2(3, 0x05));
    ASSERT_TRUE(b.ScriviM2(3, 0x05));
    b.Vai(120000);
    EXPECT_GT(b.ecu.engine().obdTermUs, 256) << "more gas until the OBD average reaches the target";
    EXPECT_LT(b.ecu.engine().obdTermUs, 4 * 128);
    EXPECT_LE(std::abs(sim::obdAverage(b.ecu)), 1);
    // Limited to the largest adaptive correction.
    sim::writeField(b.ecu.ram().msg[3], 3, 48, 1);
    b.Vai(10000);
    EXPECT_EQ(b.ecu.engine().obdTermUs, 128);
    ASSERT_TRUE(b.ScriviM2(0, 0x05));
    b.Vai(500);
    EXPECT_EQ(b.ecu.engine().obdTermUs, 0) << "reset when gas leaves use";
}

TEST(SimObd, WarningLampResetClearsAfterOneSecond)
{
    BancoMotore b;
    b.ecu.keyOn();
    ASSERT_TRUE(b.ScriviM2(0, 0x44));
    b.Vai(900);
    EXPECT_TRUE(b.F(2, 2) & 0x40);
    b.Vai(200);
    EXPECT_EQ(b.F(2, 2), 0x04);
}

TEST(SimObd, ProbesAndEmulationOutputs)
{
    BancoMotore b;
    EXPECT_EQ(b.F(1, 35), 0);
    EXPECT_EQ(b.F(1, 36), 0);
    b.AvviaCaldo(35000);
    // Closed loop: probe 1 switches, probe 2 is the downstream probe.
    int ricco = 0, magro = 0;
    for (int k = 0; k < 40; ++k) {
        const qint64 v = b.F(1, 35);
        ricco += v > 150;
        magro += v < 30;
        EXPECT_NEAR(double(b.F(1, 36)), 650 * 1024 / 5000.0, 20);
        b.Vai(50);
    }
    EXPECT_GT(ricco, 10);
    EXPECT_GT(magro, 10);
    // Emulation off: each output repeats its probe.
    QByteArray live = b.ecu.messageData(1);
    EXPECT_NEAR(double(sim::readField(live, 1, 38)), double(sim::readField(live, 1, 35)) * 255 / 1024, 1);
    // On: the table cell at the operating point, held between the levels.
    for (int c = 16; c < 64; ++c) sim::writeField(b.ecu.ram().msg[11], 11, c, 30);
    sim::writeField(b.ecu.ram().msg[11], 11, 64, 2000);
    ASSERT_TRUE(b.ScriviM2(3, 0x11));
    ASSERT_TRUE(b.ScriviM2(3, 0x11));
    b.Vai(1000);
    live = b.ecu.messageData(1);
    EXPECT_NEAR(double(sim::readField(live, 1, 38)), double(sim::readField(live, 1, 35)) * 255 / 1024, 1)
        << "not before the activation delay";
    b.Vai(2000);
    live = b.ecu.messageData(1);
    const double atteso = std::min(30.0, double(b.F(11, 65))) * 19.6 * 255 / 5000;
    EXPECT_NEAR(double(sim::readField(live, 1, 38)), atteso, 1);
    // Offset preset: the real probe + (cell - 127) x 19.6 mV.
    sim::writeField(b.ecu.ram().msg[3], 3, 38, 5);
    for (int c = 16; c < 64; ++c) sim::writeField(b.ecu.ram().msg[11], 11, c, 127);
    live = b.ecu.messageData(1);
    EXPECT_NEAR(double(sim::readField(live, 1, 38)), double(sim::readField(live, 1, 35)) * 255 / 1024, 1);
}

// A V engine: each bank has its own trims, probe and OBD bytes.
TEST(SimObd, TwoBanksAnswerApart)
{
    sim::Scenario s;
    s.banks = 2;
    BancoMotore b(s);
    b.AvviaCaldo(35000);
    ASSERT_TRUE(ConfiguraObd(b));
    ASSERT_TRUE(b.Scrivi(12, [](QByteArray& m) {
        sim::writeField(m, 12, 21, 8);
        sim::writeField(m, 12, 22, 9);
    }));
    // The map matches the engine; injector 3 (bank 2) gives no gas: only
    // bank 2 runs lean.
    b.ecu.ram().map.fill(char(3));
    ASSERT_EQ(b.ecu.control("fault always injector-fault=3"), "ok");
    ASSERT_TRUE(b.ScriviM2(3, 0x05));   // the valves open
    b.Vai(3000);
    ASSERT_TRUE(b.ScriviM2(3, 0x05));   // order: gas
    b.Vai(350);
    int ricco1 = 0, magro2 = 0;
    for (int k = 0; k < 40; ++k) {
        ricco1 += b.F(1, 35) > 150;
        magro2 += b.F(1, 36) < 30;
        b.Vai(50);
    }
    EXPECT_EQ(magro2, 40) << "probe 2 stays lean";
    EXPECT_GT(ricco1, 5) << "probe 1 keeps switching";
    b.Vai(10000);
    const auto& e = b.ecu.engine();
    EXPECT_NEAR(e.shortTrim[0] + e.longTrim[0], 0.02, 0.01);
    EXPECT_GT(e.shortTrim[1] + e.longTrim[1], 0.2);
    EXPECT_NEAR(Percento(b.F(12, 38)), e.shortTrim[1] * 100, 1);
    EXPECT_NEAR(Percento(b.F(12, 42)), e.longTrim[1] * 100, 1);
    EXPECT_NEAR(double(int8_t(b.F(12, 32))),
                (e.shortTrim[0] + e.longTrim[0] + e.shortTrim[1] + e.longTrim[1]) * 50, 1)
        << "the OBD average is the mean of both banks";
}
