// Message writes, production data and its store, the error-memory clear and
// the firing-order measurement.
#include "sim/Comandi.h"

#include <algorithm>
#include <cmath>

namespace sim {

namespace {

Result stato(uint8_t s) { return Result{s, {}, -1, false, 0}; }

// The fields each message's writes leave alone: the ECU keeps its own value.
bool ownedField(int msg, int f)
{
    switch (msg) {
    case 2: return f == 1 || f == 3 || f == 4 || f == 7 || f == 10 || f == 11;
    case 12: return f == 0 || f == 26 || f == 27 || (f >= 30 && f <= 45);
    case 15: return f >= 78 && f <= 86;
    default: return false;
    }
}

// Written values that mean more than storing them.
void sideEffects(SimEcu& ecu, int msg, const QByteArray& written, const QByteArray& before, QByteArray& block)
{
    auto in = [&](int f) { return readField(written, msg, f); };
    auto old = [&](int f) { return readField(before, msg, f); };
    auto put = [&](int f, qint64 v) { writeField(block, msg, f, v); };
    switch (msg) {
    case 2:
        // 65535 resets a running-hour counter with its minutes.
        if (in(3) == 65535) {
            put(3, 0);
            put(10, 0);
        }
        if (in(4) == 65535) {
            put(4, 0);
            put(11, 0);
        }
        // A service interval comes with bit 15 set: keep bits 0-14 and
        // restart the count since the service.
        if (in(9) & 0x8000) {
            put(9, in(9) & 0x7FFF);
            put(7, 0);
            put(10, 0);
        }
        break;
    case 3:
        // Petrol test (code 4) only while the engine runs on gas.
        for (int i = 0; i < 8; ++i)
            if (in(16 - i) == 4 && old(16 - i) != 4 && ecu.field(2, 1) != 3) put(16 - i, old(16 - i));
        break;
    case 15:
        // "Change over now" is an order, never a stored setting.
        put(5, in(5) & ~0x10);
        break;
    default:
        break;
    }
}

Result writeMessage(SimEcu& ecu, const QByteArray& payload, int msg)
{
    if (payload.size() != layout(msg).dataLength) return stato(StBadLength);
    QByteArray& block = ecu.ram().msg[std::size_t(msg)];
    if (block.size() != payload.size()) block = QByteArray(payload.size(), 0);
    QByteArray next = payload;
    for (int f = 0; f < fieldCount(msg); ++f)
        if (ownedField(msg, f)) writeField(next, msg, f, readField(block, msg, f));
    const QByteArray before = block;
    block = next;
    sideEffects(ecu, msg, payload, before, block);
    return Result{};
}

Result measureFiringOrder(SimEcu& ecu, const QByteArray& payload)
{
    if (payload.size() != 1) return stato(StBadLength);
    const int p = uint8_t(payload[0]);
    if (p < 1 || p > 16) return stato(StOutOfRange);
    const Engine& e = ecu.engine();
    int outcome = 0;
    int forced = 0;
    if (ecu.behaviour("measure-fails", &forced) && (forced == 1 || forced == 2)) {
        outcome = forced;
    } else if (!e.key || !e.running) {
        outcome = 1;
    } else {
        const double idle = ecu.scenario().idleRpm + 400 * std::max(0.0, (40 - e.tReducer) / 60);
        const double target = std::max(idle, e.targetRpm);
        if (std::abs(e.rpm - target) > 0.1 * target) outcome = 2;
    }
    ecu.setField(15, 78, outcome);
    if (outcome == 0) {
        const std::vector<int>& order = ecu.scenario().firingOrder;
        for (int k = 0; k < 8; ++k)
            ecu.setField(15, 79 + k, k < int(order.size()) ? order[std::size_t(k)] : 0);
    }
    return Result{};
}

} // namespace

void installWriteCommands(CommandTable& t)
{
    for (int msg : {2, 3, 6, 7, 8, 9, 11, 12, 13, 14, 15}) {
        const uint8_t cmd = uint8_t(layout(msg).writeCmd);
        t.add(cmd, 2, [msg](SimEcu& ecu, const QByteArray& p) { return writeMessage(ecu, p, msg); });
    }

    // Production data: RAM copy only; the store makes it permanent.
    t.add(0x2C, 2, [](SimEcu& ecu, const QByteArray& p) {
        if (p.size() != layout(5).dataLength) return stato(StBadLength);
        ecu.ram().msg[5] = p;
        return Result{};
    });
    t.add(0x15, 800, [](SimEcu& ecu, const QByteArray& p) {
        if (!p.isEmpty()) return stato(StBadLength);
        ecu.storeRamToNv(true);
        return Result{};
    });

    // Error memory: stored states and the freeze frame; current states stay
    // while their cause lasts.
    t.add(0x14, 20, [](SimEcu& ecu, const QByteArray& p) {
        if (!p.isEmpty()) return stato(StBadLength);
        for (int k = 32; k < 64; ++k) ecu.setField(4, k, 0);
        ecu.ram().msg[10] = QByteArray(layout(10).dataLength, 0);
        ecu.setField(10, 0, 255);
        ecu.nv().msg[4] = ecu.ram().msg[4];
        ecu.nv().msg[10] = ecu.ram().msg[10];
        return Result{};
    });

    t.add(0x5C, 1500, measureFiringOrder);
}

} // namespace sim
