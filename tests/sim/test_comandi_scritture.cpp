// The simulated ECU's writes, production-data store, error clear and
// firing-order measurement.
#include "sim/Comandi.h"
#include "sim/Scenario.h"
#include "sim/SimEcu.h"

#include <gtest/gtest.h>

namespace {

// Builds a request frame: 0x41, 0x02, a length byte equal to the payload size plus 3, the command,
// the payload, then the XOR of all bytes before it. For command 0x0D with no payload that gives 41
// 02 03 0D 4D.
QByteArray request(uint8_t cmd, const QByteArray& payload = QByteArray())
{
    QByteArray f;
    f.append(char(0x41)).append(char(0x02)).append(char(payload.size() + 3)).append(char(cmd)).append(payload);
    f.append(char(sim::xorOf(f)));
    return f;
}

// Sends one frame well after the previous one and gives the reply's status byte.
class Ecu {
public:
    explicit Ecu(const sim::Scenario& s = sim::Scenario()) : ecu(s) {}
    int send(uint8_t cmd, const QByteArray& payload = QByteArray())
    {
        // Each frame comes 2 s after the previous one, so an earlier command's execution has ended
        // before the next arrives. The store takes 0.8 s and the firing-order measurement 1.5 s.
        t += 2e6;
        last = ecu.receive(request(cmd, payload), t);
        // Byte 4 of a reply is its status, 0 when taken; -1 stands for a reply too short to hold
        // one, an empty reply included.
        return last.frame.size() > 4 ? uint8_t(last.frame[4]) : -1;
    }
    // The value ecu.get gives is dereferenced unchecked, so only message and field numbers the
    // model has may be asked.
    qint64 get(int m, int f) const { return *ecu.get(m, f); }
    sim::SimEcu ecu;
    sim::Reply last;
    double t = 0;
};

TEST(ComandiScritture, AWriteTakesTheBlockButNotTheFieldsTheEcuOwns)
{
    Ecu e;
    e.ecu.setField(2, 11, 42);
    e.ecu.setField(2, 3, 120);
    QByteArray block = e.ecu.messageData(2);
    sim::writeField(block, 2, 11, 0);    // minutes on petrol: the ECU's
    sim::writeField(block, 2, 3, 7);     // hours on gas: the ECU's
    sim::writeField(block, 2, 6, -256);  // calibration correction: taken
    ASSERT_EQ(e.send(0x10, block), 0);
    // The accepted write's reply is 42 01 04 10 00 plus its checksum; the zero status adds nothing
    // to the XOR, so it is 0x42^0x01^0x04^0x10 = 0x57.
    EXPECT_EQ(e.last.frame.toHex(), QByteArray("4201041000") + QByteArray::number(0x42 ^ 0x01 ^ 0x04 ^ 0x10, 16));
    EXPECT_EQ(e.get(2, 11), 42);
    EXPECT_EQ(e.get(2, 3), 120);
    EXPECT_EQ(e.get(2, 6), -256);
}

TEST(ComandiScritture, CounterResetsAndServiceInterval)
{
    Ecu e;
    e.ecu.setField(2, 3, 50);
    e.ecu.setField(2, 10, 30);
    e.ecu.setField(2, 4, 60);
    e.ecu.setField(2, 7, 9);
    QByteArray block = e.ecu.messageData(2);
    // 65535 in field 3 asks for that counter's reset: field 3 and field 10 end at 0. Bit 0x8000 on
    // field 9 has the 500 stored without the bit, and field 7 drops to 0.
    sim::writeField(block, 2, 3, 65535);
    sim::writeField(block, 2, 9, 0x8000 | 500);
    ASSERT_EQ(e.send(0x10, block), 0);
    EXPECT_EQ(e.get(2, 3), 0);
    EXPECT_EQ(e.get(2, 10), 0);
    EXPECT_EQ(e.get(2, 4), 60); // the petrol counter was not asked to reset
    EXPECT_EQ(e.get(2, 9), 500);
    EXPECT_EQ(e.get(2, 7), 0);
}

TEST(ComandiScritture, PetrolTestOnlyOnGasAndChangeoverNowNeverStored)
{
    Ecu e;
    QByteArray m3 = e.ecu.messageData(3);
    const qint64 codice = e.get(3, 16);
    sim::writeField(m3, 3, 16, 4);
    ASSERT_EQ(e.send(0x11, m3), 0);
    EXPECT_EQ(e.get(3, 16), codice); // engine on petrol: refused

    QByteArray m15 = e.ecu.messageData(15);
    // Of 0x12 written to field 5 only 0x02 is kept; the 0x10 bit is dropped.
    sim::writeField(m15, 15, 5, 0x10 | 0x02);
    sim::writeField(m15, 15, 78, 2);
    sim::writeField(m15, 15, 6, 3);
    ASSERT_EQ(e.send(0x6F, m15), 0);
    EXPECT_EQ(e.get(15, 5), 0x02);
    EXPECT_EQ(e.get(15, 78), 0); // the measurement outcome is the ECU's
    EXPECT_EQ(e.get(15, 6), 3);
}

TEST(ComandiScritture, EveryWriteCommandChecksItsLength)
{
    for (int msg : {2, 3, 6, 7, 8, 9, 11, 12, 13, 14, 15}) {
        Ecu e;
        const uint8_t cmd = uint8_t(sim::layout(msg).writeCmd);
        const QByteArray before = e.ecu.messageData(msg);
        // One byte short is refused as StBadLength and leaves the block byte for byte as it was;
        // the full block is then taken, so each check wants the exact length.
        EXPECT_EQ(e.send(cmd, before.left(before.size() - 1)), sim::StBadLength) << msg;
        EXPECT_EQ(e.ecu.messageData(msg), before) << msg;
        EXPECT_EQ(e.send(cmd, before), 0) << msg;
    }
}

TEST(ComandiScritture, ProductionDataIsPermanentOnlyAfterTheStore)
{
    Ecu e;
    QByteArray p = e.ecu.messageData(5);
    p[0] = 0x77;
    ASSERT_EQ(e.send(0x2C, p), 0);
    EXPECT_EQ(e.ecu.messageData(5), p);
    // Command 0x2C changes only the working copy that messageData returns. The copy in nv() keeps
    // the old block until command 0x15 stores it.
    EXPECT_NE(e.ecu.nv().msg[5], p);
    ASSERT_EQ(e.send(0x15), 0);
    EXPECT_DOUBLE_EQ(e.last.execUs, 800000.0);
    EXPECT_EQ(e.ecu.nv().msg[5], p);
    EXPECT_EQ(e.send(0x2C, p.left(15)), sim::StBadLength);
}

TEST(ComandiScritture, ClearingTheErrorMemoryKeepsCurrentErrors)
{
    Ecu e;
    // Message 15 field 18 = 0x03 and the live error 3 make message 4 field 35 and message 10 field
    // 0 report it. After 0x14 only the live cause in message 4 field 3 remains, and message 10
    // field 0 reads 255.
    e.ecu.setField(15, 15 + 3, 0x03); // error 3 detected and stored
    e.ecu.setError(3, 1);
    ASSERT_EQ(e.get(4, 32 + 3), 1);
    ASSERT_EQ(e.get(10, 0), 3);
    ASSERT_EQ(e.send(0x14), 0);
    EXPECT_EQ(e.get(4, 32 + 3), 0);
    EXPECT_EQ(e.get(10, 0), 255);
    EXPECT_EQ(e.get(4, 3), 1); // its cause lasts
}

TEST(ComandiScritture, FiringOrderMeasurement)
{
    sim::Scenario s;
    s.firingOrder = {0, 3, 1, 2};
    Ecu e(s);
    // Engine stopped: impossible.
    ASSERT_EQ(e.send(0x5C, QByteArray(1, 4)), 0);
    EXPECT_DOUBLE_EQ(e.last.execUs, 1500000.0);
    EXPECT_EQ(e.get(15, 78), 1);

    e.ecu.keyOn();
    ASSERT_TRUE(e.ecu.start());
    e.ecu.advanceTo(e.t + 5e6);
    e.t += 5e6;
    ASSERT_EQ(e.send(0x5C, QByteArray(1, 4)), 0);
    EXPECT_EQ(e.get(15, 78), 0);
    // Fields 79–86 hold the measured order, the scenario's four cylinders, then zeros for the
    // unused slots.
    const int attesi[8] = {0, 3, 1, 2, 0, 0, 0, 0};
    for (int k = 0; k < 8; ++k)
        EXPECT_EQ(e.get(15, 79 + k), attesi[k]) << k;

    // Speeding up: unstable.
    e.t += 2e6; // past the previous measurement
    e.ecu.advanceTo(e.t);
    e.ecu.setRpm(3000);
    e.t += 100000;
    const sim::Reply r = e.ecu.receive(request(0x5C, QByteArray(1, 4)), e.t);
    // The reply is still status 0 (checksum 0x1b); the instability shows only in field 78.
    ASSERT_EQ(r.frame.toHex(), QByteArray("4201045c001b"));
    EXPECT_EQ(e.get(15, 78), 2);

    // A cylinder count of 0 is out of range, and a missing count byte is a bad length.
    EXPECT_EQ(e.send(0x5C, QByteArray(1, 0)), sim::StOutOfRange);
    EXPECT_EQ(e.send(0x5C), sim::StBadLength);
}

TEST(ComandiScritture, MeasurementFailureInjected)
{
    Ecu e;
    e.ecu.keyOn();
    ASSERT_TRUE(e.ecu.start());
    // The injected fault makes the measurement report outcome 2 even on an engine running steady.
    ASSERT_TRUE(e.ecu.addFault("always measure-fails=2"));
    e.ecu.advanceTo(e.t + 5e6);
    e.t += 5e6;
    ASSERT_EQ(e.send(0x5C, QByteArray(1, 4)), 0);
    EXPECT_EQ(e.get(15, 78), 2);
}

} // namespace
