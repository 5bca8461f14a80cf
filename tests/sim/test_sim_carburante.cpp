// The simulated ECU's fuel logic: program-controlled changeover, the
// automatic changeover and the injector codes it moves by itself.
#include "sim/Comandi.h"
#include "sim/SimEcu.h"

#include <functional>
#include <gtest/gtest.h>

using sim::SimEcu;

namespace {

// Builds a request frame: two fixed header bytes, a length byte equal to the payload size plus
// three, the command byte, the payload, and then a checksum byte. For example, a 4-byte payload
// gives length byte 7 and a 9-byte frame.
QByteArray Richiesta(uint8_t cmd, const QByteArray& payload)
{
    QByteArray f;
    f.append(char(0x41)).append(char(0x02)).append(char(payload.size() + 3)).append(char(cmd)).append(payload);
    // The checksum is the XOR of every byte already in the frame, so it has to be appended last.
    f.append(char(sim::xorOf(f)));
    return f;
}

class SimCarburanteTest : public ::testing::Test {
protected:
    // Key on, engine idling for a second.
    void Avvia()
    {
        ecu.keyOn();
        ASSERT_TRUE(ecu.start());
        Vai(1000);
    }
    void Vai(double ms)
    {
        // The clock counts in microseconds and advanceTo takes an absolute time, so the calls add
        // up. For example, Avvia's Vai(1000) leaves t at 1,000,000.
        t += ms * 1000.0;
        ecu.advanceTo(t);
    }
    // Writes message `msg` as read now with the changes; the ECU must take it.
    void Scrivi(int msg, const std::function<void(QByteArray&)>& modifica)
    {
        // Read-modify-write: it starts from the ECU's current bytes for the message, so any field
        // that modifica leaves alone keeps its present value.
        QByteArray blocco = ecu.messageData(msg);
        modifica(blocco);
        // The write command comes from the message's layout entry, and the frame is stamped with
        // the current clock.
        const sim::Reply r = ecu.receive(Richiesta(uint8_t(sim::layout(msg).writeCmd), blocco), t);
        // A write is accepted only when the reply is 6 bytes long with a zero status byte at index
        // 4; anything else stops the test here.
        ASSERT_EQ(r.frame.size(), 6);
        ASSERT_EQ(uint8_t(r.frame[4]), 0) << "status";
        // Every accepted write moves the clock 10 ms, so back-to-back writes never share a
        // timestamp.
        Vai(10);
    }
    // Field 0 of message 2 is the requested fuel as these tests use it (3 for gas, 0 for petrol),
    // and field 2 holds the flags; field 1 is where the state actually reached can be read.
    void ScriviM2(int richiesto, int flags)
    {
        Scrivi(2, [&](QByteArray& b) {
            sim::writeField(b, 2, 0, richiesto);
            sim::writeField(b, 2, 2, flags);
        });
    }
    qint64 F(int msg, int field) { return *ecu.get(msg, field); }

    SimEcu ecu;
    // Simulated time in microseconds, shared by Vai and Scrivi.
    double t = 0;
};

TEST_F(SimCarburanteTest, HandshakeWriteIsNoOrderTheNextWriteIs)
{
    Avvia();
    ScriviM2(3, 0x01);   // hands the control over, gas requested in the same write
    Vai(1000);
    // The first write after handing control over does not count as an order, so after a full
    // second the state is still petrol.
    EXPECT_EQ(F(2, 1), 0);

    ScriviM2(3, 0x01);   // the order
    Vai(100);
    EXPECT_EQ(F(2, 1), 0);
    // The state moves to 3 between 100 and 300 ms after the order.
    Vai(200);
    EXPECT_EQ(F(2, 1), 3);
    // Message 3 fields 16 down to 13 hold the codes of the four injectors.
    for (int i = 0; i < 4; ++i)
        EXPECT_EQ(F(3, 16 - i), 3) << "injectors in use come fully on gas";

    ScriviM2(0, 0x01);
    Vai(300);
    EXPECT_EQ(F(2, 1), 0);
}

TEST_F(SimCarburanteTest, OrderForGasNeedsTheEngineRunning)
{
    // The key is on but the engine was never started, so the order that follows leaves the state
    // at 0.
    ecu.keyOn();
    ScriviM2(0, 0x01);
    ScriviM2(3, 0x01);
    Vai(500);
    EXPECT_EQ(F(2, 1), 0);
}

TEST_F(SimCarburanteTest, CalibrationLeavesTheInjectorCodes)
{
    Avvia();
    // Injector 2's code is set to 0 beforehand. Under flags 0x03 the state still reaches 3, but
    // injector 1 only reaches code 1 and injector 2 stays at 0.
    ecu.setField(3, 15, 0);
    ScriviM2(0, 0x03);
    ScriviM2(3, 0x03);
    Vai(500);
    EXPECT_EQ(F(2, 1), 3);
    EXPECT_EQ(F(3, 16), 1);
    EXPECT_EQ(F(3, 15), 0);
}

TEST_F(SimCarburanteTest, RefusedChangeoverNeverFollows)
{
    Avvia();
    ASSERT_TRUE(ecu.addFault(QStringLiteral("always changeover-refused")));
    ScriviM2(0, 0x01);
    ScriviM2(3, 0x01);
    Vai(3000);
    EXPECT_EQ(F(2, 1), 0);
}

TEST_F(SimCarburanteTest, SecondStepBecomesThreeOnlyOnGasAfterTheCheck)
{
    Avvia();
    // Code 2 written while on petrol is left alone: it never becomes 3.
    ecu.setField(3, 16, 2);
    Vai(1000);
    EXPECT_EQ(F(3, 16), 2) << "not on petrol";

    // Gas is forced straight into RAM here instead of going through the handshake.
    ecu.setField(2, 0, 3);
    ecu.setField(2, 1, 3);
    ecu.setField(3, 15, 0);
    Scrivi(3, [](QByteArray& b) {
        sim::writeField(b, 3, 15, 2);
        sim::writeField(b, 3, 16, 2);
    });
    // Code 2 holds at 400 ms and has become 3 by 600 ms.
    Vai(400);
    EXPECT_EQ(F(3, 15), 2);
    Vai(200);
    EXPECT_EQ(F(3, 15), 3);
    EXPECT_EQ(F(3, 16), 3);
}

TEST_F(SimCarburanteTest, StuckInjectorStaysAtTheSecondStep)
{
    Avvia();
    // injector-stuck=2 pins field 15, so field 15 is injector 2's code; field 16 still goes to 3.
    ASSERT_TRUE(ecu.addFault(QStringLiteral("always injector-stuck=2")));
    ecu.setField(2, 0, 3);
    ecu.setField(2, 1, 3);
    Scrivi(3, [](QByteArray& b) {
        sim::writeField(b, 3, 15, 2);
        sim::writeField(b, 3, 16, 2);
    });
    Vai(2000);
    EXPECT_EQ(F(3, 15), 2);
    EXPECT_EQ(F(3, 16), 3);
}

TEST_F(SimCarburanteTest, ChangeOverNowBringsTheInjectorsInOneByOne)
{
    Avvia();
    ScriviM2(3, 0x00);
    Vai(1000);
    EXPECT_EQ(F(2, 1), 0) << "the automatic conditions do not hold yet";

    // Sets bit 0x10 of message 15 field 5. Reading it back clear shows the bit is taken as a
    // one-shot order, not stored.
    Scrivi(15, [](QByteArray& b) { sim::writeField(b, 15, 5, sim::readField(b, 15, 5) | 0x10); });
    EXPECT_EQ(F(15, 5) & 0x10, 0) << "an order, not a setting";
    Vai(100);
    // After 100 ms the state is 1, and it reaches 3 by 700 ms.
    EXPECT_EQ(F(2, 1), 1);
    // Four injectors 100 ms apart, 200 ms of overlap.
    Vai(600);
    EXPECT_EQ(F(2, 1), 3);
    EXPECT_EQ(F(3, 16), 3);

    ScriviM2(0, 0x00);
    Vai(20);
    EXPECT_EQ(F(2, 1), 0) << "back to petrol at once";
}

TEST_F(SimCarburanteTest, AutomaticChangeoverOnDecelerationAfterTheDelays)
{
    Avvia();
    ScriviM2(3, 0x00);
    // Cold engine at 20 °C: 60 s of delay, then the reducer-temperature
    // limit of 65.5 s; the speed must have passed the threshold and fallen back.
    ecu.setRpm(2500);
    Vai(66000);
    EXPECT_EQ(F(2, 1), 0) << "still above the threshold";
    ecu.setRpm(0);
    Vai(5000);
    EXPECT_EQ(F(2, 1), 3);
}

} // namespace
