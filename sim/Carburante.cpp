#include "sim/Carburante.h"

#include "sim/Comandi.h"
#include "sim/SimEcu.h"

#include <algorithm>
#include <limits>

namespace sim {

namespace {

constexpr int kPetrol = 0;
constexpr int kGas = 3;
constexpr int kChanging = 1;

int cylinders(const SimEcu& ecu) { return int(std::clamp<qint64>(ecu.field(3, 1), 0, 8)); }

// A changeover to gas outside calibration brings every injector that is in
// use (codes 1 and 2) fully on gas.
void promoteCodes(SimEcu& ecu)
{
    for (int i = 0; i < 8; ++i) {
        const qint64 code = ecu.field(3, 16 - i);
        if (code == 1 || code == 2) ecu.setField(3, 16 - i, 3);
    }
}

// The fuel in use becomes `target` (the fuel requested by an order or by the
// automatic changeover), unless the ECU refuses every changeover (fault).
void switchTo(SimEcu& ecu, int target)
{
    if (ecu.behaviour(QStringLiteral("changeover-refused"))) return;
    const Engine& e = ecu.engine();
    const FuelState& s = ecu.fuel;
    if (target == kGas && (!(e.key && e.running) || s.gasEnded || s.gasCold)) target = kPetrol;
    if (target == kPetrol) {
        backToPetrol(ecu);
        return;
    }
    ecu.setField(2, 1, target);
    if (target == kGas && !(ecu.field(2, 2) & 0x02)) promoteCodes(ecu);
}

// Delay of message 6 for the reducer temperature at engine start: the delay
// of the highest pair whose temperature is <= it, the first pair's below the
// first. Message 6 holds the delays in units of 100 ms.
double changeoverDelayUs(const SimEcu& ecu, double reducer)
{
    qint64 delay = ecu.field(6, 1);
    for (int k = 0; k < 8; ++k)
        if (double(ecu.field(6, 2 * k)) <= reducer) delay = ecu.field(6, 2 * k + 1);
    return double(std::max<qint64>(0, delay)) * 100000.0;
}

// Engine speed as the ECU reads it from the period with its own settings.
double ecuRpm(const SimEcu& ecu, int period)
{
    if (period <= 0) return 0;
    if (ecu.field(3, 33) & 0x01) return 15000000.0 / (std::max<qint64>(1, ecu.field(3, 42)) * double(period));
    const double cyl = double(std::max<qint64>(1, ecu.field(3, 1)));
    return double(std::max<qint64>(1, ecu.field(3, 0))) * 15000000.0 / (cyl * double(period));
}

bool automaticConditions(SimEcu& ecu, FuelState& s)
{
    const Engine& e = ecu.engine();
    const double now = ecu.nowUs();
    const qint64 flags = ecu.field(3, 33);

    // Delay after the start, skipped after a short stop.
    const bool shortStop = s.stopUs >= 0 && s.startUs - s.stopUs < double(ecu.field(3, 43)) * 1e6;
    if (!shortStop && now - s.startUs < changeoverDelayUs(ecu, s.reducerAtStart)) return false;

    // Reducer temperature, unless its time limit has passed (1638375: none).
    if (flags & 0x04) {
        const qint64 limitMs = ecu.field(3, 37);
        const bool limitPassed = limitMs != 1638375 && now - s.startUs >= double(limitMs) * 1000.0;
        if (!limitPassed && e.tReducer < double(ecu.field(3, 2))) return false;
    }

    // Speed: the speed is above the threshold while the period is below it.
    const qint64 threshold = (flags & 0x01) ? ecu.field(3, 35) : ecu.field(3, 3);
    if (threshold < 65535) {
        const int period = ecu.period(e.rpm);
        const bool above = period > 0 && period < threshold;
        if (flags & 0x02) return above;                   // on acceleration
        if (above) s.speedWasAbove = true;                // on deceleration
        if (!s.speedWasAbove) return false;
        const double fallBack = ecuRpm(ecu, int(threshold)) - double(ecu.field(3, 34));
        return ecuRpm(ecu, period) <= fallBack;
    }
    return true;
}

void automaticStep(SimEcu& ecu, FuelState& s)
{
    const Engine& e = ecu.engine();
    const qint64 requested = ecu.field(2, 0);
    const qint64 inUse = ecu.field(2, 1);
    if (requested != kGas) {
        s.autoStartUs = -1;
        if (inUse != kPetrol) switchTo(ecu, kPetrol);
        return;
    }
    if (!e.key || !e.running || inUse == kGas || s.gasEnded || s.gasCold) {
        s.autoStartUs = -1;
        return;
    }
    if (s.autoStartUs < 0) {
        if (!automaticConditions(ecu, s)) return;
        s.autoStartUs = ecu.nowUs();
    }
    if (ecu.behaviour(QStringLiteral("changeover-refused"))) return;

    // One injector after the other, m3 f41 ms apart, each with m3 f5 ms of
    // overlap; field 1 says "changing" until the last one is on gas.
    int active = 0;
    for (int i = 0; i < cylinders(ecu); ++i) {
        const qint64 code = ecu.field(3, 16 - i);
        if (code >= 1 && code <= 3) ++active;
    }
    const double spanUs = (double(std::max(0, active - 1)) * double(ecu.field(3, 41))
                           + double(ecu.field(3, 5))) * 1000.0;
    if (ecu.nowUs() - s.autoStartUs >= spanUs) {
        s.autoStartUs = -1;
        switchTo(ecu, kGas);
    } else {
        ecu.setField(2, 1, kChanging);
    }
}

} // namespace

void afterMessageWrite(SimEcu& ecu, int msg, const QByteArray& before, const QByteArray& written)
{
    FuelState& s = ecu.fuel;
    const double now = ecu.nowUs();
    switch (msg) {
    case 2: {
        // With the program in control every further write is an order; the
        // write that hands control over is none.
        if (readField(before, 2, 2) & 0x01) {
            s.orderTarget = readField(written, 2, 0) == kGas ? kGas : kPetrol;
            s.orderDueUs = now + kOrderDelayUs;
        } else if (ecu.field(2, 2) & 0x03) {
            s.autoStartUs = -1;
        }
        break;
    }
    case 3:
        // A code written anew restarts the check of its injector.
        for (int i = 0; i < 8; ++i)
            if (readField(before, 3, 16 - i) != ecu.field(3, 16 - i)) s.code2SinceUs[std::size_t(i)] = -1;
        break;
    case 15: {
        // "Change over now": at once, without the conditions, when gas is
        // requested, not yet in use and the engine runs.
        const Engine& e = ecu.engine();
        if ((readField(written, 15, 5) & 0x10) && ecu.field(2, 0) == kGas && ecu.field(2, 1) != kGas
            && e.running && !(ecu.field(2, 2) & 0x03) && s.autoStartUs < 0)
            s.autoStartUs = now;
        break;
    }
    default:
        break;
    }
}

void backToPetrol(SimEcu& ecu)
{
    ecu.fuel.autoStartUs = -1;
    if (ecu.field(2, 1) == kPetrol) return;
    ecu.setField(2, 1, kPetrol);
    for (int i = 0; i < 8; ++i) {
        const qint64 code = ecu.field(3, 16 - i);
        if (code == 2 || code == 3) ecu.setField(3, 16 - i, 1);
    }
}

void hoursStep(SimEcu& ecu, double dtS)
{
    const Engine& e = ecu.engine();
    FuelState& s = ecu.fuel;
    if (!e.running) return;
    const bool onGas = ecu.field(2, 1) == kGas;
    double& acc = onGas ? s.gasSeconds : s.petrolSeconds;
    acc += dtS * ecu.scenario().hoursScale;
    while (acc >= 60) {
        acc -= 60;
        // The counters are the ECU's own: RAM and NV move together.
        for (Memory* m : {&ecu.ram(), &ecu.nv()}) {
            QByteArray& b = m->msg[2];
            auto get = [&](int f) { return readField(b, 2, f); };
            auto put = [&](int f, qint64 v) { writeField(b, 2, f, v); };
            const int hours = onGas ? 3 : 4, minutes = onGas ? 10 : 11;
            if (get(minutes) + 1 < 60) {
                put(minutes, get(minutes) + 1);
                continue;
            }
            put(minutes, 0);
            // 65535 means "not set": the first hour counted makes it 1.
            const qint64 h = get(hours) == 65535 ? 0 : get(hours);
            put(hours, std::min<qint64>(65534, h + 1));
            if (onGas) put(7, std::min<qint64>(65535, get(7) + 1));
        }
    }
}

// Gas end and cold gas: causes that take the engine back to petrol and
// raise their errors while they last.
static void supplyChecks(SimEcu& ecu, FuelState& s)
{
    const Engine& e = ecu.engine();
    const double now = ecu.nowUs();
    const bool onGas = ecu.field(2, 1) != kPetrol;
    // Gas end: pressure below m3 f39 for m3 f40 ms, with the function on.
    if ((ecu.field(3, 33) & 0x80) && onGas && e.gasPressure < double(ecu.field(3, 39))) {
        if (s.lowPressureSinceUs < 0) s.lowPressureSinceUs = now;
        if (now - s.lowPressureSinceUs >= double(ecu.field(3, 40)) * 1000.0 && !s.gasEnded) {
            s.gasEnded = true;
            backToPetrol(ecu);
            ecu.setError(17, 1);
        }
    } else {
        s.lowPressureSinceUs = -1;
    }
    // The gas end lasts until petrol is requested or the engine stops.
    if (s.gasEnded && (!e.running || ecu.field(2, 0) != kGas)) {
        s.gasEnded = false;
        ecu.setError(17, 0);
    }
    // Cold gas (m15 f5 bit 1): below f3 back to petrol, above f3 + f4 gas again.
    const double tg = ecu.gasTemperature();
    const bool guard = ecu.field(15, 5) & 0x02;
    if (guard && e.running && tg < double(ecu.field(15, 3))) {
        if (!s.gasCold) {
            s.gasCold = true;
            backToPetrol(ecu);
            ecu.setError(27, 1);
        }
    } else if (s.gasCold && (!guard || !e.running || tg >= double(ecu.field(15, 3) + ecu.field(15, 4)))) {
        s.gasCold = false;
        ecu.setError(27, 0);
    }
}

void fuelStep(SimEcu& ecu)
{
    FuelState& s = ecu.fuel;
    const Engine& e = ecu.engine();
    const double now = ecu.nowUs();

    if (e.running && !s.wasRunning) {
        s.startUs = now;
        s.reducerAtStart = e.tReducer;
        s.speedWasAbove = false;
        s.autoStartUs = -1;
    } else if (!e.running && s.wasRunning) {
        s.stopUs = now;
        s.autoStartUs = -1;
    }
    s.wasRunning = e.running;

    supplyChecks(ecu, s);
    if (s.orderDueUs >= 0 && now >= s.orderDueUs) {
        s.orderDueUs = -1;
        switchTo(ecu, s.orderTarget);
    }
    if (!(ecu.field(2, 2) & 0x03) && s.orderDueUs < 0) automaticStep(ecu, s);

    // On gas a code 2 becomes 3 once the injector has been checked.
    int stuck = 0;
    const bool hasStuck = ecu.behaviour(QStringLiteral("injector-stuck"), &stuck);
    const bool onGas = ecu.field(2, 1) == kGas;
    for (int i = 0; i < 8; ++i) {
        double& since = s.code2SinceUs[std::size_t(i)];
        if (ecu.field(3, 16 - i) != 2) {
            since = -1;
            continue;
        }
        if (since < 0) since = now;
        if (onGas && now - since >= ecu.scenario().injectorCheckMs * 1000.0 && !(hasStuck && stuck == i + 1))
            ecu.setField(3, 16 - i, 3);
    }
}

void installFuelLogic(CommandTable& t)
{
    for (int msg : {2, 3, 15}) {
        const uint8_t cmd = uint8_t(layout(msg).writeCmd);
        const CommandEntry* e = t.find(cmd);
        if (!e || !e->app) continue;
        const Handler write = e->app;
        const Handler boot = e->boot;
        const double timeMs = e->timeMs;
        t.add(cmd, timeMs, [write, msg](SimEcu& ecu, const QByteArray& p) {
            const QByteArray before = ecu.ram().msg[std::size_t(msg)];
            Result r = write(ecu, p);
            if (r.status == StDone && !r.noReply) afterMessageWrite(ecu, msg, before, p);
            return r;
        }, boot);
    }
}

} // namespace sim
