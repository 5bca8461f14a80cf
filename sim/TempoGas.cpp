/*
 * Computes the gas time of one injector from its measured petrol time, reading everything from one
 * Memory: the configuration messages, the map, its two index vectors and the adaptive result
 * table. The helpers turn an operating point into map and adaptive cells. computeGasTime picks a
 * base correction, adds offsets and learnt terms, sums the compensation percentages and applies
 * the dead time and minimum opening.
 */
#include "sim/TempoGas.h"

#include <algorithm>
#include <cmath>

namespace sim {

namespace {

qint64 fld(const Memory& m, int msg, int f) { return readField(m.msg[std::size_t(msg)], msg, f); }

} // namespace

int correctionStep(const Memory& m) { return (fld(m, 3, 49) & 0x02) ? 64 : 128; }

int mapRow(const Memory& m, double rpm)
{
    // The rpm vector is indexed in 64 rpm steps, so 1000 rpm reads entry 15. That entry is the map
    // row, capped at 23.
    const int idx = std::clamp(int(std::max(0.0, rpm) / 64), 0, kRpmVectorBytes - 1);
    return std::min(23, int(uint8_t(m.rpmVector[idx])));
}

int mapCol(const Memory& m, double tm)
{
    // The injection-time vector is indexed in 128 µs steps. The column is capped at 22, as map
    // rows are 23 cells wide.
    const int idx = std::clamp(int(std::max(0.0, tm) / 128), 0, kTinjVectorBytes - 1);
    return std::min(22, int(uint8_t(m.tinjVector[idx])));
}

int adaptiveCell(const Memory& m, double rpm, double manifold)
{
    const int loadStep = (fld(m, 3, 33) & 0x40) ? 128 : 64;
    // For example, 1500 rpm / 512 = 2 gives column 1, and 1000 mbar / 64 = 15 gives row 14.
    // Anything below the first step lands in cell 0.
    const int col = std::clamp(int(rpm / 512) - 1, 0, 7);
    const int row = std::clamp(int(manifold / loadStep) - 1, 0, 14);
    return row * 8 + col;
}

bool compensationEnabled(const Memory& m, int msg) { return fld(m, msg, 30) != 0; }

double compensation(const Memory& m, int msg, double v)
{
    double x0 = double(fld(m, msg, 0)), y0 = double(fld(m, msg, 1));
    if (v <= x0) return y0;
    // Fields 0..29 hold 15 (x, y) points in rising x. A non-rising x returns y1 with no
    // interpolation.
    for (int k = 1; k < 15; ++k) {
        const double x1 = double(fld(m, msg, 2 * k)), y1 = double(fld(m, msg, 2 * k + 1));
        if (v <= x1) return x1 > x0 ? y0 + (y1 - y0) * (v - x0) / (x1 - x0) : y1;
        x0 = x1;
        y0 = y1;
    }
    return y0;
}

GasTime computeGasTime(const Memory& m, const GasTimePoint& p)
{
    GasTime r;
    const int step = correctionStep(m);
    const bool calibration = fld(m, 2, 2) & 0x02;
    r.row = mapRow(m, p.rpm);
    r.col = mapCol(m, p.tm);
    if (calibration) {
        r.c = double(fld(m, 2, 6));
    } else if (uint8_t(m.mapBlock[15]) & 0x04) {
        const int j = std::min(179, int(std::max(0.0, p.tm) / 128));
        // Little-endian signed word.
        const int16_t word = int16_t(uint8_t(m.map[2 * j]) | (uint8_t(m.map[2 * j + 1]) << 8));
        r.c = 8.0 * word;
    } else {
        r.c = double(step) * double(int8_t(m.map[23 * r.row + r.col]));
    }
    r.c += double(fld(m, 3, 24 - p.injector));
    if (!calibration) {
        if (fld(m, 2, 2) & 0x08)
            r.c += double(step) * double(int8_t(m.adaptive[2][adaptiveCell(m, p.rpm, p.manifold)]));
        r.c += p.obdTermUs;
    }
    if (compensationEnabled(m, 8)) r.k += compensation(m, 8, p.tGas);
    if (compensationEnabled(m, 7)) r.k += compensation(m, 7, p.tReducer);
    if (compensationEnabled(m, 9)) r.k += compensation(m, 9, p.gasPressure);
    if (p.leanOutActive && compensationEnabled(m, 13)) r.k += compensation(m, 13, p.tm);
    const double dead = double(fld(m, 15, 0));
    // Example: Tm 3000, C 200 and k 10 give 3200 x 1.1 = 3520 µs, plus dead time.
    r.g = (p.tm + r.c) * (1 + r.k / 100) + dead;
    r.g = std::max(r.g, double(fld(m, 3, 36)) + dead);
    return r;
}

} // namespace sim
