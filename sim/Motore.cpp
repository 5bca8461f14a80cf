// The engine model: speed, load, temperatures, gas pressure, the car's petrol
// ECU with its trims, and the mixture each bank really gets from what every
// cylinder received (petrol, gas or both during an overlap).
#include "sim/SimEcu.h"

#include "sim/Carburante.h"
#include "sim/TempoGas.h"

#include <algorithm>
#include <cmath>

namespace sim {

namespace {

double approach(double x, double target, double dtS, double tauS)
{
    return target + (x - target) * std::exp(-dtS / tauS);
}

// Full gas flow: every cylinder open 20 ms per cycle at 6000 rpm.
constexpr double kFullFlowUsPerS = 20000.0 * 6000.0 / 120.0;

} // namespace

bool SimEcu::valvesOpen() const
{
    // The ECU opens the valves as soon as gas is requested with the engine
    // running, so that the reducer holds its pressure when the injectors
    // change over.
    return eng.running && !inBoot && (field(2, 1) != 0 || field(2, 0) == 3);
}

int SimEcu::bankOf(int cylinder) const
{
    const int z = engineCylinders();
    return scen.banks == 2 && cylinder >= (z + 1) / 2 ? 1 : 0;
}

double SimEcu::commandedPetrolUs(int bank) const
{
    const int b = std::clamp(bank, 0, 1);
    return basePetrolUs() * (1 + eng.shortTrim[std::size_t(b)] + eng.longTrim[std::size_t(b)]);
}

double SimEcu::measuredPetrolUs(int injector) const
{
    return std::max(0.0, commandedPetrolUs(bankOf(injector)) - scen.petrolOffset);
}

// Position of an active injector among the active ones (the order in which
// the automatic changeover brings them onto gas), -1 when not active.
static int activeIndex(const SimEcu& ecu, int i)
{
    int idx = 0;
    for (int k = 0; k <= i && k < 8; ++k) {
        const qint64 code = ecu.field(3, 16 - k);
        const bool active = code >= 1 && code <= 3;
        if (k == i) return active ? idx : -1;
        if (active) ++idx;
    }
    return -1;
}

bool SimEcu::injectsGas(int i) const
{
    if (!eng.running || inBoot || i >= engineCylinders() || i >= field(3, 1)) return false;
    const qint64 inUse = field(2, 1);
    const int idx = activeIndex(*this, i);
    if (idx < 0) return false;
    if (inUse == 3) return true;
    if (inUse == 1 && fuel.autoStartUs >= 0)
        return now >= fuel.autoStartUs + double(idx) * double(field(3, 41)) * 1000.0;
    return false;
}

bool SimEcu::injectsPetrol(int i) const
{
    if (!eng.running || i >= engineCylinders()) return false;
    if (!injectsGas(i)) return true;
    // Overlap: petrol still flows for m3 f5 ms after the injector came onto gas.
    if (field(2, 1) == 1 && fuel.autoStartUs >= 0) {
        const double gasFrom = fuel.autoStartUs + double(activeIndex(*this, i)) * double(field(3, 41)) * 1000.0;
        return now < gasFrom + double(field(3, 5)) * 1000.0;
    }
    return false;
}

void SimEcu::step10ms()
{
    const double dt = 0.01;
    Engine& e = eng;
    // Key off stops the engine; in boot mode it runs on petrol alone.
    if (!e.key && e.running) stop();

    // Reducer temperature.
    if (e.running) e.tReducer = approach(e.tReducer, 85, dt, scen.warmupS);
    else e.tReducer = approach(e.tReducer, e.ambient, dt, 1800);

    // Speed.
    const double idle = scen.idleRpm + 400 * std::max(0.0, (40 - e.tReducer) / 60);
    if (e.running) e.rpm = approach(e.rpm, std::max(idle, e.targetRpm), dt, 0.3);
    else e.rpm = 0;

    // Manifold pressure.
    const double prevManifold = e.manifold;
    if (e.running) {
        const double share = std::clamp((e.rpm - idle) / std::max(1.0, 3000 - idle), 0.0, 1.0);
        const double noLoad = 350 - 70 * share;
        const double full = scen.turbo ? 1800 : 1000;
        e.manifold = noLoad + e.throttle * (full - noLoad) / 100;
    } else {
        e.manifold = 1000;
    }
    e.enrichment = approach(e.enrichment, 0, dt, 0.3) + std::max(0.0, e.manifold - prevManifold) * 0.5;

    // Gas pressure: the valves are open while gas is in use or coming in; the
    // set pressure sags a little with the flow.
    const bool valve = valvesOpen();
    if (behaviour(QStringLiteral("tank-empty"))) e.gasPressure = approach(e.gasPressure, 0, dt, 1.0);
    else if (valve) e.gasPressure = approach(e.gasPressure, scen.setGasPressure() * (1 - 0.05 * e.gasFlow), dt, 0.5);
    else e.gasPressure = approach(e.gasPressure, 0, dt, 10);

    // Tank level reading.
    e.levelFiltered = approach(e.levelFiltered, 100 + 8 * e.level, dt, 5);

    stepPlant(dt);
    fuelStep(*this);
    hoursStep(*this, dt);
    obdStep(*this);
    faultCauses();
    if (e.running && field(2, 1) == 3) {
        if (e.gasSinceUs < 0) e.gasSinceUs = now;
    } else {
        e.gasSinceUs = -1;
    }
}

std::pair<double, double> SimEcu::emulatedOutputs(double probe1, double probe2) const
{
    const double unit = 19.6;
    const bool active = (field(2, 2) & 0x10) && eng.running && field(2, 1) == 3 && eng.gasSinceUs >= 0
                        && now - eng.gasSinceUs >= double(field(11, 64)) * 1000.0;
    if (!active) return {probe1, probe2};
    int c = 0, r = 0;
    for (int k = 0; k < 12; ++k)
        if (double(field(11, k)) <= eng.rpm) c = k;
    for (int k = 0; k < 4; ++k)
        if (double(field(11, 12 + k)) <= eng.manifold) r = k;
    const double cell = double(field(11, 16 + 4 * c + r));
    if (field(3, 38) == 5) {
        const double off = (cell - 127) * unit;
        return {std::clamp(probe1 + off, 0.0, 5000.0), std::clamp(probe2 + off, 0.0, 5000.0)};
    }
    auto held = [&](int hi, int lo) {
        const double low = double(field(11, lo)) * unit, high = double(field(11, hi)) * unit;
        return std::clamp(cell * unit, std::min(low, high), std::max(low, high));
    };
    return {held(65, 66), held(67, 68)};
}

void SimEcu::stepPlant(double dt)
{
    Engine& e = eng;
    const int z = engineCylinders();
    const double treq = requiredPetrolUs();

    // The lean-out transient: the measured time rose by more than 10 % from
    // one engine cycle to the next.
    if (e.running) {
        const double tmNow = measuredPetrolUs(0);
        e.cycleFraction += e.rpm / 120.0 * dt;
        if (e.leanOutLeft > 0) e.leanOutLeft = std::max(0.0, e.leanOutLeft - e.rpm / 120.0 * dt);
        if (e.cycleFraction >= 1) {
            e.cycleFraction -= std::floor(e.cycleFraction);
            if (e.lastCycleTm > 0 && tmNow > 1.1 * e.lastCycleTm) e.leanOutLeft = double(field(13, 31));
            e.lastCycleTm = tmNow;
        }
    } else {
        e.leanOutLeft = 0;
        e.lastCycleTm = 0;
        e.cycleFraction = 0;
    }

    // What every cylinder received, per bank.
    std::array<double, 2> need{}, got{};
    double gasUsPerCycle = 0;
    const double kP = pressureFactor(e.gasPressure, scen.setGasPressure());
    const double kT = gasTemperatureFactor(gasTemperature());
    const double kR = reducerFactor(e.tReducer, scen.cng);
    for (int i = 0; i < z && e.running; ++i) {
        const int b = bankOf(i);
        const double tp = commandedPetrolUs(b);
        double d = 0;
        if (injectsPetrol(i)) d += tp;
        if (injectsGas(i)) {
            GasTimePoint p;
            p.rpm = e.rpm;
            p.tm = measuredPetrolUs(i);
            p.injector = i;
            p.tGas = gasTemperature();
            p.tReducer = e.tReducer;
            p.gasPressure = e.gasPressure;
            p.manifold = e.manifold;
            p.leanOutActive = e.leanOutLeft > 0;
            p.obdTermUs = e.obdTermUs;
            const double g = computeGasTime(mem, p).g;
            gasUsPerCycle += g;
            int broken = 0;
            if (!(behaviour(QStringLiteral("injector-fault"), &broken) && broken == i + 1))
                d += hidden.petrolEquivalent(e.rpm, g, trueDead, scen.petrolOffset) * kP * kT * kR;
        }
        need[std::size_t(b)] += treq;
        got[std::size_t(b)] += d;
    }
    e.gasFlow = std::clamp(gasUsPerCycle * e.rpm / 120.0 / (kFullFlowUsPerS * std::max(1, z)), 0.0, 1.0);
    for (int b = 0; b < 2; ++b)
        e.lambda[std::size_t(b)] = got[std::size_t(b)] > 0 ? need[std::size_t(b)] / got[std::size_t(b)] : 1.0;

    // The petrol ECU's closed loop: the short trim integrates the mixture
    // error, the long trim takes it over slowly.
    e.closedLoop = e.running && e.tReducer >= 40 && now - e.runSinceUs >= 30e6;
    if (!e.closedLoop) return;
    for (int b = 0; b < scen.banks; ++b) {
        double& s = e.shortTrim[std::size_t(b)];
        double& l = e.longTrim[std::size_t(b)];
        s = std::clamp(s + (e.lambda[std::size_t(b)] - 1) * dt / 0.4, -0.25, 0.25);
        const double move = s * (1 - std::exp(-dt / 20));
        const double newL = std::clamp(l + move, -0.25, 0.25);
        s -= newL - l;
        l = newL;
    }
    if (scen.banks == 1) {
        e.shortTrim[1] = e.shortTrim[0];
        e.longTrim[1] = e.longTrim[0];
    }
    // Limit cycle of the narrow-band probe: 1 Hz at idle up to 3 Hz.
    const double idle = scen.idleRpm;
    const double hz = std::clamp(1 + 2 * (e.rpm - idle) / 3000, 1.0, 3.0);
    e.probePhase = std::fmod(e.probePhase + hz * dt, 1.0);
}

} // namespace sim
