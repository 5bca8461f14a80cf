// Every ECU-behaviour fault shows its effect: the error it raises and the
// field that changes; faults the model cannot honour are refused.
#include "BancoMotore.h"

TEST(SimGuastiMotore, EachBehaviourShowsItsEffect)
{
    struct Caso {
        const char* guasto;
        std::vector<std::pair<int, int>> errori;   // error k, state
        std::function<void(BancoMotore&)> verifica;
    };
    const Caso casi[] = {
        {"injector-fault=3", {{2, 1}, {20, 3}}, [](BancoMotore& b) {
             EXPECT_GT(b.ecu.engine().shortTrim[0] + b.ecu.engine().longTrim[0], 0.1) << "one cylinder gets no gas";
         }},
        {"rpm-lost", {{16, 1}}, [](BancoMotore& b) {
             EXPECT_EQ(b.F(1, 32), 0);
             EXPECT_TRUE(b.F(1, 37) & 0x08);
         }},
        {"tank-empty", {{17, 1}}, [](BancoMotore& b) {
             EXPECT_EQ(b.F(2, 1), 0);
             EXPECT_EQ(b.F(2, 0), 3);
             EXPECT_LT(b.F(1, 33), 100);
         }},
        {"obd-silent", {{24, 1}}, [](BancoMotore& b) { EXPECT_EQ(b.F(12, 0), 0); }},
        {"changeover-refused", {}, [](BancoMotore& b) { EXPECT_EQ(b.F(2, 1), 0); }},
    };
    for (const Caso& c : casi) {
        BancoMotore b;
        b.AvviaCaldo(35000);
        // OBD on for the default car, gas ordered by the program.
        ASSERT_TRUE(b.Scrivi(12, [](QByteArray& m) {
            sim::writeField(m, 12, 1, 6);
            sim::writeField(m, 12, 14, 0x07);
            sim::writeField(m, 12, 15, 0xE8);
        }));
        for (auto [k, stato] : c.errori) b.ecu.setField(15, 15 + k, 3);   // detected and stored
        ASSERT_EQ(b.ecu.control(QStringLiteral("fault always ") + c.guasto), "ok") << c.guasto;
        ASSERT_TRUE(b.ScriviM2(3, 0x05));
        ASSERT_TRUE(b.ScriviM2(3, 0x05));
        b.Vai(5000);
        for (auto [k, stato] : c.errori) {
            EXPECT_EQ(b.F(4, k), stato) << c.guasto << " error " << k;
            EXPECT_EQ(b.F(4, 32 + k), stato) << c.guasto << " stored error " << k;
        }
        if (!c.errori.empty()) {
            EXPECT_TRUE(b.F(1, 37) & 0x10) << c.guasto;
            EXPECT_EQ(b.F(10, 0), c.errori.front().first) << c.guasto << ": the freeze frame";
        }
        c.verifica(b);
        // Cleared: the current states go, the stored ones stay.
        b.ecu.clearFaults();
        b.Vai(500);
        for (auto [k, stato] : c.errori) {
            if (k == 17) continue;   // the gas end lasts until petrol is requested
            EXPECT_EQ(b.F(4, k), 0) << c.guasto << " error " << k;
            EXPECT_EQ(b.F(4, 32 + k), stato) << c.guasto;
        }
    }
}

TEST(SimGuastiMotore, FaultsTheModelCannotHonourAreRefused)
{
    sim::SimEcu ecu;
    for (const char* f : {"fault always injector-fault=9", "fault always injector-fault=5", "fault always injector-stuck=0",
                          "fault always measure-fails=3", "fault always melt-down", "fault injector-fault=1"})
        EXPECT_TRUE(ecu.control(f).startsWith("error")) << f;
    EXPECT_EQ(ecu.control("fault always injector-fault=4"), "ok");
}

// Errors set by the control channel stay while no cause of the model clears
// them, and a counter never set starts at the first hour.
TEST(SimGuastiMotore, ControlErrorsStayAndUnsetCountersStartAtOne)
{
    sim::Scenario s;
    s.hoursScale = 3600;
    BancoMotore b(s);
    b.ecu.setField(15, 15 + 24, 3);
    b.AvviaCaldo(1000);
    for (int k : {16, 17, 24, 27}) ASSERT_EQ(b.ecu.control(QStringLiteral("error %1 2").arg(k)), "ok");
    b.ecu.setField(2, 4, 65535);
    b.ecu.nv().msg[2] = b.ecu.ram().msg[2];
    b.Vai(1500);
    for (int k : {16, 17, 24, 27}) EXPECT_EQ(b.F(4, k), 2) << k;
    EXPECT_EQ(b.F(2, 4), 1);
}
