// The simulated ECU as a library: frames, memory, live block, boot mode,
// scenario, control lines and faults.
#include "sim/Comandi.h"
#include "sim/Configurazione.h"
#include "sim/Framer.h"
#include "sim/SimEcu.h"

#include <gtest/gtest.h>

using sim::SimEcu;

namespace {

// Builds a request as 0x41, 0x02, a length byte equal to the frame size minus two, the command,
// the payload and a checksum. For example, request(0x0C) gives 41 02 03 0C and then
// 0x41^0x02^0x03^0x0C = 0x4C, which is the "4102030C4C" used in the table below.
QByteArray request(uint8_t cmd, const QByteArray& payload = QByteArray())
{
    QByteArray f;
    f.append(char(0x41)).append(char(0x02)).append(char(payload.size() + 3)).append(char(cmd)).append(payload);
    // The last byte is the XOR of every byte before it, so the XOR of the whole frame is zero. The
    // ECU checks this, and the reply test further down checks the same rule on replies.
    f.append(char(sim::xorOf(f)));
    return f;
}

QByteArray hex(const char* h) { return QByteArray::fromHex(h); }

} // namespace

TEST(SimEcu, IdentificationIsTheShippedFirmwareRecord)
{
    SimEcu ecu;
    // Command 0x21 is answered with no engine running, and its reply reports 2000 µs of execution
    // time.
    const sim::Reply r = ecu.receive(hex("4102032161"), 0);
    EXPECT_EQ(r.frame.toHex().toUpper(),
              QByteArray("42012A210004681502201100084C50472F434E4720534551204F424420454355202020202020202020202069"));
    EXPECT_EQ(r.execUs, 2000);
}

TEST(SimEcu, EveryMessageReadHasTheTableLength)
{
    // Read request and length byte of each message, as the message table gives them.
    const struct {
        int msg;
        const char* request;
        int lengthByte;
    } table[] = {
        {0, "4102032161", 0x2A}, {1, "4102030C4C", 0x63}, {2, "4102030D4D", 0x15}, {3, "4102030E4E", 0x4F},
        {4, "4102030F4F", 0x44}, {5, "4102033070", 0x14}, {6, "4102033C7C", 0x24}, {7, "4102033676", 0x24},
        {8, "4102033777", 0x24}, {9, "4102033878", 0x44}, {10, "4102031656", 0x14}, {11, "4102034101", 0x5C},
        {12, "4102034404", 0x5C}, {13, "4102035D1D", 0x44}, {14, "4102036222", 0x34}, {15, "4102036E2E", 0x64},
    };
    SimEcu ecu;
    ecu.keyOn();
    ecu.start();
    // Each request is sent 100 ms after the previous one, well past the 2 ms execution time. A
    // frame that arrives while the ECU is still executing gets no reply.
    double t = 0;
    for (const auto& c : table) {
        SCOPED_TRACE(c.msg);
        const QByteArray req = hex(c.request);
        t += 100000;
        const QByteArray f = ecu.receive(req, t).frame;
        // The length byte counts everything after the first two bytes. Message 1's 0x63 (99)
        // therefore means a 101-byte frame.
        ASSERT_EQ(f.size(), c.lengthByte + 2);
        EXPECT_EQ(uint8_t(f[0]), 0x42);
        EXPECT_EQ(uint8_t(f[1]), 0x01);
        EXPECT_EQ(uint8_t(f[2]), c.lengthByte);
        EXPECT_EQ(f[3], req[3]);
        // Byte 4 is the status, and it is zero on success. The error cases below carry 01, 02 and
        // 04 there instead.
        EXPECT_EQ(uint8_t(f[4]), 0);
        EXPECT_EQ(sim::xorOf(f), 0);
    }
}

TEST(SimEcu, DefaultConfigurationMatchesTheFactoryTemplate)
{
    SimEcu ecu;
    EXPECT_EQ(ecu.get(3, 0), 4);        // coils
    EXPECT_EQ(ecu.get(3, 1), 4);        // cylinders
    EXPECT_EQ(ecu.get(3, 37), 65535);   // forced changeover off
    EXPECT_EQ(ecu.get(5, 6), 8);        // built for 8 cylinders
    EXPECT_EQ(ecu.get(10, 0), 255);     // no frozen error
    EXPECT_EQ(ecu.get(15, 47), 1);      // template id
    // Axis vectors as the template's lines give them.
    EXPECT_EQ(ecu.area("rpmvector").left(40), QByteArray("0000000000000000010101010202020203030404"));
    EXPECT_EQ(ecu.area("block"), QByteArray("3C1F0A110002101432130F0805000000"));
    EXPECT_FALSE(ecu.get(3, 51).has_value());
    EXPECT_FALSE(ecu.get(16, 0).has_value());
}

TEST(SimEcu, LiveValuesMoveWithTheEngine)
{
    SimEcu ecu;
    EXPECT_EQ(ecu.get(1, 32), 0);
    EXPECT_EQ(ecu.get(1, 37).value() & 1, 0);
    ecu.keyOn();
    ASSERT_TRUE(ecu.start());
    ecu.advanceTo(5e6);
    const qint64 period = ecu.get(1, 32).value();
    // 4 coils, 4 cylinders at the cold idle (about 933 rpm): 15000000 / rpm ticks.
    EXPECT_NEAR(15000000.0 / period, 933, 20);
    EXPECT_EQ(ecu.get(1, 37).value() & 1, 1);
    EXPECT_GT(ecu.get(1, 15).value(), 2000);       // petrol time of injector 1
    EXPECT_EQ(ecu.get(1, 11).value(), 0);          // no fifth cylinder
    EXPECT_EQ(ecu.get(1, 48), 350);                // manifold at idle
    const qint64 warmBefore = ecu.get(1, 42).value();
    ecu.setRpm(3000);
    // Ten minutes of model time at 3000 rpm is long enough for the reducer temperature to rise by
    // more than 30.
    ecu.advanceTo(600e6);
    EXPECT_GT(ecu.get(1, 42).value(), warmBefore + 30);   // reducer warms up
    EXPECT_NEAR(15000000.0 / ecu.get(1, 32).value(), 3000, 20);
    EXPECT_GT(ecu.get(1, 51).value(), -1);
    // After key off, the period and the injector time both fall back to zero within one second.
    ecu.keyOff();
    ecu.advanceTo(601e6);
    EXPECT_EQ(ecu.get(1, 32), 0);
    EXPECT_EQ(ecu.get(1, 15), 0);
}

TEST(SimEcu, ErrorRepliesCarryNoDataAndBadFramesNoReply)
{
    const struct {
        const char* what;
        QByteArray frame;
        QByteArray reply; // empty: no reply
    } cases[] = {
        {"unknown command", request(0x99), hex("4201049901DF")},
        {"read with a payload", request(0x0D, hex("00")), hex("4201040D024A")},
        {"bad checksum", hex("4102030C4D"), QByteArray()},
        {"length byte off", hex("4102040C4D"), QByteArray()},
        {"firmware command in application mode", request(0x07), hex("4201040704" "44")},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        SimEcu ecu;
        QByteArray expected = c.reply;
        // The checksum of the expected reply is recomputed over the bytes before it. The
        // comparison therefore depends only on the header, command and status bytes written in the
        // table.
        if (!expected.isEmpty()) { expected.chop(1); expected.append(char(sim::xorOf(expected))); }
        EXPECT_EQ(ecu.receive(c.frame, 0).frame.toHex(), expected.toHex());
    }
}

TEST(SimEcu, FrameDuringExecutionIsDropped)
{
    SimEcu ecu;
    EXPECT_FALSE(ecu.receive(hex("4102030D4D"), 0).frame.isEmpty());
    // At 1000 µs the first read's 2000 µs execution is not over, so this frame is discarded. By
    // 2500 µs the execution has finished.
    EXPECT_TRUE(ecu.receive(hex("4102030D4D"), 1000).frame.isEmpty());   // still executing (2 ms)
    EXPECT_FALSE(ecu.receive(hex("4102030D4D"), 2500).frame.isEmpty());
}

TEST(SimEcu, BootModeAnswersIdentificationWithoutData)
{
    sim::Scenario s;
    s.boot = true;
    SimEcu ecu(s);
    // In boot mode, identification answers with length 4 and status 0 but carries no data bytes.
    EXPECT_EQ(ecu.receive(hex("4102032161"), 0).frame.toHex(), QByteArray("4201042100" "66"));
    EXPECT_TRUE(ecu.receive(hex("4102030C4C"), 1e5).frame.isEmpty());        // no live values
    // The production-data read still answers in boot mode: 22 bytes, which is 0x14 + 2, the same
    // as message 5 in the length table.
    EXPECT_EQ(ecu.receive(hex("4102033070"), 2e5).frame.size(), 22);         // production data
    ecu.keyOn();
    EXPECT_FALSE(ecu.start());
}

TEST(SimEcu, ScenarioKeysAndTimeline)
{
    sim::Scenario s;
    QString why;
    // The unknown section is accepted, and the following sections are still read. Each [TIME] line
    // schedules one control line.
    ASSERT_TRUE(sim::parseScenario("[ID]\r\n04 67 01 02 2011\r\n[SOMETHING NEW]\r\nx\r\n[CYLINDERS]\r\n6\r\n"
                                   "[TIME]\r\n100 key on\r\n[TIME]\r\n200 start\r\n",
                                   s, &why))
        << qPrintable(why);
    EXPECT_EQ(s.cylinders, 6);
    SimEcu ecu(s);
    // The [ID] tokens are taken as hex text, so "2011" becomes the two bytes 20 11.
    EXPECT_EQ(ecu.area("id").left(12), QByteArray("046701022011"));
    // The key is on by 150000 µs but the engine is not yet running. It runs by 300000 µs, after
    // the second timeline entry.
    ecu.advanceTo(150000);
    EXPECT_TRUE(ecu.engine().key);
    EXPECT_FALSE(ecu.engine().running);
    ecu.advanceTo(300000);
    EXPECT_TRUE(ecu.engine().running);

    sim::Scenario bad;
    // A non-numeric cylinder count and this short [ID] line both make parsing fail.
    EXPECT_FALSE(sim::parseScenario("[CYLINDERS]\nmany\n", bad, &why));
    EXPECT_FALSE(sim::parseScenario("[ID]\n04 68\n", bad, &why));
}

// A car's own production data (serial, batch, week, year) over those of its
// configuration: the program tells two cars of one configuration apart by
// them. The rest of the block stays the configuration's.
TEST(SimEcu, ProductionDataOfTheScenario)
{
    sim::Scenario s;
    QString why;
    ASSERT_TRUE(sim::parseScenario("[PRODUCTION]\n2417 31 38 10\n", s, &why)) << qPrintable(why);
    EXPECT_EQ(s.production, (std::vector<int>{2417, 31, 38, 10}));
    SimEcu ecu(s);
    // The serial 2417 (0x0971) is stored as a little-endian word, 71 09, and the batch 31 as 1F
    // 00. The week 38 (0x26) and year 10 (0x0A) are single bytes. The remaining bytes match the
    // default block on the next lines.
    EXPECT_EQ(ecu.area("production"), QByteArray("71091F00260A00000000080000000000"));
    // The non-volatile copy of message 5 holds the same production data as RAM.
    EXPECT_EQ(ecu.area("nv:msg5"), ecu.area("production"));
    EXPECT_EQ(SimEcu().area("production"), QByteArray("01000100070B00000000080000000000"));

    // Rejected inputs: three or five numbers, a serial above 65535, week 54, year 100, a negative
    // value, and non-numeric words.
    for (const char* bad : {"1 2 3", "1 2 3 4 5", "70000 1 1 1", "1 1 54 1", "1 1 1 100", "-1 1 1 1", "a b c d"}) {
        sim::Scenario b;
        EXPECT_FALSE(sim::parseScenario(QStringLiteral("[PRODUCTION]\n%1\n").arg(bad), b, &why)) << bad;
    }
}

TEST(SimEcu, ControlLines)
{
    SimEcu ecu;
    const struct {
        const char* line;
        const char* reply;
    } cases[] = {
        {"start", "error key off"}, {"key on", "ok"}, {"start", "ok"}, {"get 3 1", "4"},
        {"get 3 99", "error no such field"}, {"area msg5", "01000100070B00000000080000000000"},
        {"area nowhere", "error no such area"}, {"error 3 2", "ok"}, {"get 4 3", "2"}, {"get 4 35", "2"},
        {"get 10 0", "3"}, {"fault cmd=0x0C bogus", "error unknown word bogus"}, {"fly", "error unknown command"},
    };
    for (const auto& c : cases) EXPECT_EQ(ecu.control(c.line), QString(c.reply)) << c.line;
}

TEST(SimEcu, FaultsShapeTheReplies)
{
    SimEcu ecu;
    // With nth=2 and once, only the second 0x0D request is silenced, and the fault then stops
    // applying. The requests are spaced 100 ms apart so that execution time never drops any of
    // them.
    ASSERT_TRUE(ecu.addFault("cmd=0x0D nth=2 silent once"));
    ASSERT_TRUE(ecu.addFault("cmd=0x0E bad-xor"));
    ASSERT_TRUE(ecu.addFault("cmd=0x0F split=3:30"));
    const QByteArray m2 = hex("4102030D4D");
    EXPECT_FALSE(ecu.receive(m2, 0).frame.isEmpty());
    EXPECT_TRUE(ecu.receive(m2, 1e5).frame.isEmpty());    // the second
    EXPECT_FALSE(ecu.receive(m2, 2e5).frame.isEmpty());   // once only
    EXPECT_NE(sim::xorOf(ecu.receive(hex("4102030E4E"), 3e5).frame), 0);
    const sim::Reply split = ecu.receive(hex("4102030F4F"), 4e5);
    // split=3:30 splits the reply after 3 bytes with a 30 ms pause, which is reported in
    // microseconds as 30000.
    EXPECT_EQ(split.splitAfter, 3);
    EXPECT_EQ(split.splitPauseUs, 30000);
    // After unplug the request gets no reply, and the ECU stays unplugged afterwards.
    ASSERT_TRUE(ecu.addFault("cmd=0x0C unplug"));
    const sim::Reply gone = ecu.receive(hex("4102030C4C"), 5e5);
    EXPECT_TRUE(gone.frame.isEmpty());
    EXPECT_TRUE(gone.unplugAfter);
    EXPECT_TRUE(ecu.unplugged());
}

TEST(RequestFramer, SynchronisesAndDropsAfterAGap)
{
    sim::RequestFramer f;
    // Noise, then a frame in two pieces.
    EXPECT_TRUE(f.feed(hex("FF4241"), 0).empty());
    EXPECT_TRUE(f.feed(hex("0203"), 1000).empty());
    auto out = f.feed(hex("0C4C"), 2000);
    ASSERT_EQ(out.size(), 1u);
    EXPECT_EQ(out[0].toHex(), QByteArray("4102030c4c"));
    // A partial frame followed by a gap over 20 ms is dropped.
    EXPECT_TRUE(f.feed(hex("410203"), 10000).empty());
    // 30 ms pass since the partial "410203", so it is discarded and this complete frame is taken
    // on its own.
    out = f.feed(hex("4102030D4D"), 40000);
    ASSERT_EQ(out.size(), 1u);
    EXPECT_EQ(out[0].toHex(), QByteArray("4102030d4d"));
}

TEST(SimEcu, ConfigurationFileSectionsFillTheirAreas)
{
    // Each section is a header line followed by the hex of a full reply frame, built by
    // buildReply.
    auto section = [](const char* header, uint8_t cmd, const QByteArray& data) {
        QByteArray f = sim::buildReply(cmd, 0, data);
        return QByteArray(header) + "\r\n" + f.toHex().toUpper() + "\r\n";
    };
    // Message 3 has 75 data bytes. With 5 header bytes and 1 checksum byte this makes 81 bytes,
    // which is 0x4F + 2.
    QByteArray m3(75, 0);
    m3[0] = 6; // coils
    m3[1] = 6; // cylinders
    QByteArray text = "[INFO]\r\n x\r\n" + section("[BLK_3]", 0x0E, m3) +
                      section("[MAP_1]", 0x12, QByteArray(110, 7)) +
                      "[BLK_2]\r\n4201150D00FFFF\r\n"; // a broken frame is ignored
    sim::Memory m;
    sim::loadDefaultConfiguration(m);
    const QByteArray m2Before = m.msg[2];
    sim::loadConfigurationText(text, m);
    EXPECT_EQ(sim::readField(m.msg[3], 3, 0), 6);
    EXPECT_EQ(sim::readField(m.msg[3], 3, 1), 6);
    // [MAP_1] fills the second block of 110 map bytes, at offsets 110 to 219.
    EXPECT_EQ(m.map.mid(110, 110), QByteArray(110, 7));
    EXPECT_EQ(uint8_t(m.map[0]), 2);          // [MAP_0] missing: the default stays
    EXPECT_EQ(m.msg[2], m2Before);
}
