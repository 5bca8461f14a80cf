#pragma once
// The scenario: the simulated car and its timeline, read from a settings file
// (a key line, the value on the next line; every key optional, unknown keys
// skipped).
#include <QByteArray>
#include <QString>
#include <QStringList>
#include <utility>
#include <vector>

namespace sim {

struct Scenario {
    unsigned seed = 1;
    QString configFile;          // "[CONFIG]": initial configuration (empty: built-in defaults)
    QString firmwareFile;        // "[FIRMWARE]": S-record image (empty: the built-in one)
    QString sectorsFile;         // "[SECTORS]": sector table (empty: the shipped one)
    QByteArray idOverride;       // "[ID]": first six record bytes (empty: none)
    std::vector<int> production; // "[PRODUCTION]": serial, batch, week, year laid over
                                 // the configuration's production data (empty: none)
    bool boot = false;           // "[BOOT]"
    int family = 0;              // "[FAMILY]": speed code answered at (0: any)
    int cylinders = 4;           // "[CYLINDERS]"
    int coils = -1;              // "[COILS]" (-1: = cylinders)
    int rpmFactor = 1;           // "[RPM FACTOR]"
    int banks = 1;               // "[BANKS]"
    bool cng = false;            // "[FUEL]": LPG or CNG
    double idleRpm = 800;        // "[IDLE RPM]"
    double ambient = 20;         // "[AMBIENT C]"
    double warmupS = 300;        // "[WARMUP S]"
    bool turbo = false;          // "[TURBO]"
    double petrolBias = 0.02;    // "[PETROL BIAS]"
    double gasPressure = -1;     // "[GAS PRESSURE]" (-1: 1000 LPG / 2000 CNG)
    double petrolOffset = 100;   // "[PETROL OFFSET]" µs (the scale file's input-filter delay)
    std::vector<int> firingOrder{0, 2, 3, 1}; // "[FIRING ORDER]"
    double injectorCheckMs = 500;  // "[INJECTOR CHECK MS]"
    double restartMs = 3000;       // "[RESTART MS]"
    double hoursScale = 1;         // "[HOURS SCALE]"
    std::vector<std::pair<double, QString>> timeline; // "[TIME]": model ms, command
    QStringList faults;          // "[FAULT]"
    QString control;             // "[CONTROL]": control socket path (a bare file
                                 // name: in the user's own runtime folder)
    QString obdCar;              // "[OBD CAR]" (kept raw)
    QString hiddenMap;           // "[HIDDEN MAP]" (kept raw; files resolved)
    double deadTimeUs = -1;      // "[DEAD TIME]" (-1: the configuration's m15 f0)

    int trueCoils() const { return coils > 0 ? coils : cylinders; }
    double setGasPressure() const { return gasPressure > 0 ? gasPressure : (cng ? 2000 : 1000); }
};

// Reads a scenario file. False (with a reason) when it cannot be read or a
// value is malformed; unknown keys are not an error. Relative file names in
// it are taken from the scenario's folder. "[BASE]" names a scenario read
// first, whatever the key's place: this file's keys are laid over it, its
// timeline lines and faults are added to the base's.
bool readScenario(const QString& path, Scenario& out, QString* error = nullptr);
// Where a "[CONTROL]" value puts the socket: a bare file name goes into the
// user's own runtime folder ($XDG_RUNTIME_DIR, else a folder of the user's
// own in the temporary folder), so two users of one machine do not share a
// socket; a path with a folder stays as it is.
QString controlSocketPath(const QString& value);
// The same from text already in memory.
bool parseScenario(const QString& text, Scenario& out, QString* error = nullptr,
                   const QString& baseDir = QString());

} // namespace sim
