#pragma once
// The gas time the ECU computes for one active injector on gas, from the
// petrol time it measures on that injector:
//
//   1. base correction C: m2 f6 while the calibration runs (it replaces the
//      map, the line and the learnt result); in line mode 8 µs x the signed
//      word j = min(179, Tm / 128) of map memory; else step x the signed map
//      cell (row from the rpm vector, column from the injection-time vector,
//      no interpolation);
//   2. C += the injector's offset; outside the calibration also the learnt
//      result (step x result cell, while adaptive learning is on) and the
//      OBD closed-loop term;
//   3. compensation k %: the enabled tables of gas temperature, reducer
//      temperature and pressure, linearly interpolated and held beyond the
//      ends, plus the lean-out table at Tm while its transient runs;
//   4. G = (Tm + C) x (1 + k / 100) + dead time, at least the minimum opening
//      + dead time.
#include "sim/SimEcu.h"

namespace sim {

struct GasTimePoint {
    double rpm = 0;
    double tm = 0;           // measured petrol time of the injector (µs)
    int injector = 0;        // 0-based
    double tGas = 0, tReducer = 0, gasPressure = 0;
    double manifold = 0;     // mbar (adaptive load row)
    bool leanOutActive = false;  // the lean-out transient runs
    double obdTermUs = 0;    // OBD closed-loop term
};

struct GasTime {
    double c = 0;     // correction before compensation (µs)
    double k = 0;     // compensation %
    double g = 0;     // gas time (µs)
    int row = 0, col = 0;   // map cell in use
};

// Correction step of the map: 64 µs with the fine step (m3 f49 bit 1), else 128.
int correctionStep(const Memory& m);
// Map cell of an operating point, as the ECU finds it on its vectors.
int mapRow(const Memory& m, double rpm);
int mapCol(const Memory& m, double tm);
// Adaptive table cell (row * 8 + column) of an operating point.
int adaptiveCell(const Memory& m, double rpm, double manifold);
// % of a compensation table (message 7, 8, 9 or 13) at v.
double compensation(const Memory& m, int msg, double v);
bool compensationEnabled(const Memory& m, int msg);

GasTime computeGasTime(const Memory& m, const GasTimePoint& p);

} // namespace sim
