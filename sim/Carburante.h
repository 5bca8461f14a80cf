#pragma once
// The firmware's fuel logic: which fuel the engine runs on (message 2 field
// 1) following the fuel requested (field 0) and the control bits of field 2,
// and the injector state codes of message 3 (fields 16 - i) that the ECU
// moves by itself.
//
// - Program in control (m2 f2 bit 0): a write of message 2 that arrives while
//   bit 0 is already set orders field 1 to the field 0 just written, within
//   kOrderDelayUs, all injectors at once; gas only with the key on and the
//   engine running. The write that sets bit 0 is no order.
// - Calibration (bit 1): the same; only cylinders with codes 1..3 run on gas,
//   and the codes are left as they are.
// - Automatic (bits 0 and 1 clear), gas requested: the changeover starts once
//   the engine has run for the delay of message 6, the reducer temperature
//   condition and the speed condition of message 3 hold (or at once on the
//   "change over now" bit of message 15 field 5); the injectors then come in
//   one by one, m3 f41 ms apart, with field 1 = 1 until the last is on gas.
// - Back to petrol at once when petrol is requested in automatic mode, at key
//   off and engine stop, on gas end and on cold gas.
// - Injector codes: on gas a code 2 becomes 3 after "[INJECTOR CHECK MS]";
//   a changeover to gas outside calibration turns every 1 and 2 into 3.
#include <QByteArray>
#include <array>

namespace sim {

class SimEcu;

struct FuelState {
    double orderDueUs = -1;      // a program-controlled order pending until then
    int orderTarget = 0;         // its fuel: 0 petrol, 3 gas
    double autoStartUs = -1;     // automatic changeover in progress since then
    std::array<double, 8> code2SinceUs{-1, -1, -1, -1, -1, -1, -1, -1};
    // Engine start and stop as the automatic changeover needs them.
    bool wasRunning = false;
    double startUs = -1;
    double stopUs = -1;
    double reducerAtStart = 0;
    bool speedWasAbove = false;  // deceleration changeover: the speed has been above the threshold
    // Gas end (pressure below m3 f39 for m3 f40 ms) and cold gas (below
    // m15 f3 with m15 f5 bit 1) keep the engine on petrol while they last.
    double lowPressureSinceUs = -1;
    bool gasEnded = false;
    bool gasCold = false;
    // Running time not yet counted as a whole minute (model seconds, scaled).
    double gasSeconds = 0, petrolSeconds = 0;
};

// A program-controlled order is carried out this long after its write.
constexpr double kOrderDelayUs = 200000;

// After a message write was accepted (the RAM block already holds it).
// installFuelLogic (sim/Comandi.h) wraps the write handlers of messages 2, 3
// and 15 to call it.
void afterMessageWrite(SimEcu& ecu, int msg, const QByteArray& before, const QByteArray& written);
// Every 10 ms step of the model, after the engine moved.
void fuelStep(SimEcu& ecu);
// Gas leaves use (back to petrol for any reason): m2 f1 := 0 and every
// injector code 2 and 3 goes back to 1, so that an injector switched off on
// petrol after a drive on gas is really off.
void backToPetrol(SimEcu& ecu);
// Running hours: on gas m2 f3 with its minutes f10 (and f7 since the
// service), on petrol f4 with f11, at the scenario's hours scale; kept by
// the ECU itself in RAM and NV.
void hoursStep(SimEcu& ecu, double dtS);

} // namespace sim
