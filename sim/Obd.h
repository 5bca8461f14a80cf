#pragma once
// The car's OBD as the gas ECU sees it, the adaptive learning built on it,
// the OBD closed loop and the warning-lamp reset.
//
// The scenario's car ("[OBD CAR]": `P; address bitmap behaviour; ...`) has one
// protocol and one to three control units, each answering, answering
// negatively or silent.
#include <QByteArray>
#include <QString>
#include <vector>

namespace sim {

class SimEcu;
class CommandTable;

struct ObdUnit {
    QByteArray address;   // 4 bytes
    QByteArray bitmap;    // supported PIDs A..D
    enum Behaviour { Answers, Negative, Silent } behaviour = Answers;
};

struct ObdCar {
    int protocol = 6;
    std::vector<ObdUnit> units;
};

// Parses "[OBD CAR]"; empty text gives the default car (CAN, one unit at
// 07E80000 supporting PIDs 01, 03-07). False on a malformed text.
bool parseObdCar(const QString& text, ObdCar& out, QString* error = nullptr);

struct ObdState {
    double nextUpdateUs = 0;     // message 12 live fields every 200 ms
    double milSetUs = -1;        // warning-lamp reset asked at
    int cell = -1;               // adaptive operating cell and since when
    double cellSinceUs = -1;
    bool silentRaised = false;   // error 24 raised by the silent car
};

// The ECU reads OBD now: bit 2 of m2 f2, key on, the car's protocol (or the
// generic one) and the address of one of its answering units.
bool obdRunning(const SimEcu& ecu);
// OBD average (signed, %) of the trims as the ECU reads them.
int obdAverage(const SimEcu& ecu);
// Every 10 ms step.
void obdStep(SimEcu& ecu);
void installObdCommands(CommandTable& t);

} // namespace sim
