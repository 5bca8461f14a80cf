#pragma once
// The simulated ECU: its firmware's view of the line (one request frame in,
// one reply frame out), its memory areas and a small engine model.
//
// The model has no clock of its own. Its host hands it every complete request
// frame with the time its last byte arrived and calls advanceTo() to move the
// engine on; the model integrates in fixed 10 ms steps. All times are model
// microseconds (double, like the link's clock). Noise comes from one seeded
// generator, so a run is a pure function of the scenario, the inputs and the
// frame times.
//
// Commands are dispatched through a table (sim/Comandi.h): one handler per
// ECU command byte, installed by group (sim/Comandi.cpp lists the groups).
//
// No dependency on the service program's code: the memory is laid out by the
// shipped message table, built in and read by sim/Layout.h; the engine model
// is in sim/Motore.cpp, the gas time in sim/TempoGas.h, the physics it is
// calibrated against in sim/Verita.h.
#include "sim/Carburante.h"
#include "sim/Flash.h"
#include "sim/Layout.h"
#include "sim/Obd.h"
#include "sim/Scenario.h"
#include "sim/Verita.h"

#include <QByteArray>
#include <QString>
#include <QStringList>
#include <array>
#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <random>
#include <vector>

namespace sim {

// What the ECU does with one request frame.
struct Reply {
    QByteArray frame;          // the bytes to send; empty = no reply at all
    double execUs = 0;         // execution time before the first byte, counted
                               // from the request's last byte
    // Line shaping (faults): pause splitPauseUs after the first splitAfter
    // bytes (splitAfter < 0: no pause).
    int splitAfter = -1;
    double splitPauseUs = 0;
    bool unplugAfter = false;  // the line disappears (after this reply, if any)
    double silentUs = 0;       // after the reply, ignore frames for this long
                               // (restart)
};

// Builds `42 01 L cmd status data X`.
QByteArray buildReply(uint8_t cmd, uint8_t status, const QByteArray& data = QByteArray());
// Checks `41 02 L cmd payload X`: length and XOR. On success sets cmd and payload.
bool parseRequest(const QByteArray& frame, uint8_t& cmd, QByteArray& payload);
// XOR of every byte.
uint8_t xorOf(const QByteArray& b);

enum Status : uint8_t {
    StDone = 0x00,
    StUnknown = 0x01,
    StBadLength = 0x02,
    StOutOfRange = 0x03,
    StRefused = 0x04,
};

// The ECU's memory: RAM (what reads return and the engine uses) and NV (what
// survives a restart). Message blocks are raw data bytes, indexed by message
// number; messages 0, 1, 4 and 10 are composed at read time.
struct Memory {
    std::array<QByteArray, kMessages> msg;   // data bytes per message
    QByteArray map = QByteArray(kMapBytes, 0);
    QByteArray mapBlock = QByteArray(kMapBlockBytes, 0);
    QByteArray rpmVector = QByteArray(kRpmVectorBytes, 0);
    QByteArray tinjVector = QByteArray(kTinjVectorBytes, 0);
    // petrol samples, gas samples, result, histogram: 120 cells each
    std::array<QByteArray, 4> adaptive{QByteArray(kAdaptiveCells, 0), QByteArray(kAdaptiveCells, 0),
                                       QByteArray(kAdaptiveCells, 0), QByteArray(kAdaptiveCells, 0)};
};

// Engine and car state (the model's inputs and integrated quantities).
struct Engine {
    bool key = false;
    bool running = false;
    double rpm = 0;           // true speed
    double targetRpm = 0;     // driver's target (0: idle)
    double throttle = 0;      // %
    double level = 50;        // tank %
    double ambient = 20;      // °C
    double tReducer = 20;     // °C
    double gasPressure = 0;   // mbar
    double manifold = 1000;   // mbar
    double levelFiltered = 0; // counts
    double runSinceUs = 0;    // model time the engine started
    // The car's petrol ECU, per bank: trims (fractions) and the mixture.
    std::array<double, 2> shortTrim{}, longTrim{};
    std::array<double, 2> lambda{1, 1};
    double enrichment = 0;    // µs, acceleration enrichment of the petrol ECU
    bool closedLoop = false;
    double probePhase = 0;
    double gasFlow = 0;       // share of the full gas flow (0..1)
    // Lean-out transient: injections still compensated, the measured time of
    // the last engine cycle and the cycle fraction run since.
    double leanOutLeft = 0;
    double lastCycleTm = 0;
    double cycleFraction = 0;
    // OBD closed loop: integrated term (µs) and the time of its last move.
    double obdTermUs = 0;
    double obdTermAtUs = -1;
    double gasSinceUs = -1;   // gas in use (m2 f1 = 3) since then
};

class SimEcu {
public:
    explicit SimEcu(const Scenario& scenario = Scenario());
    ~SimEcu();
    SimEcu(const SimEcu&) = delete;
    SimEcu& operator=(const SimEcu&) = delete;

    // One complete request frame whose last byte arrived at tUs. Moves the
    // model to tUs first. A frame with a bad XOR, one that arrives while the
    // previous command still executes or during a restart gets no reply
    // (empty frame).
    Reply receive(const QByteArray& frame, double tUs);
    // Moves the model to tUs (never backwards). Runs the scenario's timeline.
    void advanceTo(double tUs);
    double nowUs() const { return now; }

    // --- Control (the scenario timeline, the control socket and tests) ----
    void keyOn();
    void keyOff();
    bool start();             // false with the key off
    void stop();
    void setRpm(double rpm);  // driver target; 0 = idle
    void setThrottle(double percent);
    void setLevel(double percent);
    void setAmbient(double celsius);
    void setError(int k, int state);  // "error K S" / "error K 0"
    bool addFault(const QString& spec, QString* error = nullptr);
    void clearFaults();
    void powerCut();          // RAM lost without the key-off save; restart from NV
    void unplug();
    void replug();
    bool unplugged() const { return isUnplugged; }
    // One control line ("key on", "get 1 32", ...) -> its one-line reply:
    // "ok", the value, or "error <why>".
    QString control(const QString& line);
    // Whether a control line only reads ("get", "area", "time", "state").
    static bool isReadCommand(const QString& line);
    // A driver took over: the lines of the timeline not yet run are dropped.
    void endTimeline()
    {
        timelineNext = scen.timeline.size();
        takenOver = true;
    }
    // The timeline drives the car while driving lines of it are still to run
    // and it has not let go of the car for a calibration.
    bool timelineRunning() const { return timelineNext < scen.timeline.size() && !timelineLetGo; }
    // Who drives the car: its own timeline while lines of it are still to
    // run; a driver (the control channel, a test) once one took over; nobody
    // when the timeline ran out, or let go of the car for a calibration,
    // with no driver since: the car then keeps the inputs it was left with.
    enum class Driver { Timeline, Channel, Nobody };
    Driver driver() const;
    // The car as a driver sees it, one line of name=value pairs: key, engine
    // (running), rpm (true speed), fuel (m2 f1: 0 petrol, 1 changing over,
    // 3 gas), requested (m2 f0), throttle, level, ambient, reducer (°C),
    // boot, unplugged, driver (timeline, channel or none: driver()) and
    // timeline (still running on its own).
    QString stateLine() const;

    // --- Read access for assertions --------------------------------------
    // Field F of message M as a read would return it now (raw, unscaled;
    // signed types sign-extended). nullopt for an unknown message or field.
    std::optional<qint64> get(int msg, int field) const;
    // Data bytes of message M as a read would return them now.
    QByteArray messageData(int msg) const;
    // Hexadecimal dump of an area: "msgN", "map", "block", "rpmvector",
    // "tinjvector", "petrol", "gas", "result", "histogram", "id",
    // "production", "nv:msgN" ... Empty for an unknown name.
    QByteArray area(const QString& name) const;

    bool bootMode() const { return inBoot; }
    const Scenario& scenario() const { return scen; }
    Memory& ram() { return mem; }
    Memory& nv() { return nvMem; }
    const Memory& ram() const { return mem; }
    Engine& engine() { return eng; }
    const Engine& engine() const { return eng; }
    // Identification record (38 bytes), read from the application flash.
    QByteArray idRecord() const { return appFlash.record(); }
    Flash& flash() { return appFlash; }
    const Flash& flash() const { return appFlash; }
    // The bootloader's erase: the configuration areas' NV back to the
    // factory configuration, adaptive tables and error memory cleared;
    // production data and running hours kept.
    void factoryReset();
    // Restart (command 0x0A, power-up): RAM from NV, the application when
    // it is valid, else boot mode.
    void restart();
    // Frames received (well formed), for `after=` triggers and tests.
    int framesSeen() const { return frames; }
    // The fuel logic's own state (sim/Carburante.h).
    FuelState fuel;
    // OBD and adaptive learning (sim/Obd.h).
    ObdState obd;
    const ObdCar& obdCar() const { return car; }
    // Current state of error k as its cause gives it (0 none).
    int currentError(int k) const { return k >= 0 && k < 32 ? currentErrors[std::size_t(k)] : 0; }

    // An ECU behaviour fault in force ("changeover-refused",
    // "injector-stuck", ...); its parameter (after '=') in *param.
    bool behaviour(const QString& name, int* param = nullptr) const;

    // Helpers for command handlers.
    qint64 field(int msg, int field) const;   // raw field of the RAM block
    void setField(int msg, int field, qint64 value);
    double rand01();     // uniform 0..1
    double gauss(double sigma) const;
    void loadRamFromNv();
    // RAM -> NV of the configuration areas (and of the production data when
    // asked: the store command).
    void storeRamToNv(bool withProduction);
    void enterBoot() { inBoot = true; }
    void leaveBoot() { inBoot = false; }
    // Petrol ECU's base injection time now (µs).
    double basePetrolUs() const;
    // What the engine needs per injection now (µs of petrol time).
    double requiredPetrolUs() const { return basePetrolUs() * (1 + scen.petrolBias); }
    // Commanded petrol time of a bank (µs) and the time the ECU measures on
    // an injector, without the reading noise.
    double commandedPetrolUs(int bank) const;
    double measuredPetrolUs(int injector) const;
    bool valvesOpen() const;
    // Bank of a cylinder (0-based): the first half on bank 1 in a two-bank engine.
    int bankOf(int cylinder) const;
    // Cylinders the engine really has (at most 8 and at most the ECU's count
    // matters only for the injectors the ECU drives).
    int engineCylinders() const { return std::min(scen.cylinders, 8); }
    // Whether injector i (0-based) injects gas and petrol at this instant.
    bool injectsGas(int i) const;
    bool injectsPetrol(int i) const;
    // Gas temperature now (°C).
    double gasTemperature() const { return eng.ambient + 0.4 * (eng.tReducer - eng.ambient); }
    // Emulated lambda outputs (mV) from the real probes (mV).
    std::pair<double, double> emulatedOutputs(double probe1mV, double probe2mV) const;
    const HiddenTruth& truth() const { return hidden; }
    double trueDeadUs() const { return trueDead; }
    // The start error of the hidden truth (empty when it was configured).
    const QString& truthError() const { return truthErr; }
    // Period of the engine's speed signal in 8 µs ticks at this speed (0
    // stopped).
    int period(double rpm) const;

private:
    void step10ms();
    void stepPlant(double dt);
    void runTimeline();
    // Faults (sim/Guasti.cpp).
    struct FaultHit;
    FaultHit matchFaults(uint8_t cmd);
    bool applyStateEffect(const QString& effect);
    void shapeReply(const FaultHit& hit, Reply& r) const;
    void timeFaults();
    void faultCauses();
    int faultInjector = 0;       // injector whose fault errors are raised
    bool rpmLostRaised = false;
    QByteArray composeLive() const;
    QByteArray composeErrors() const;

    Scenario scen;
    HiddenTruth hidden;
    ObdCar car;
    double trueDead = 0;
    QString truthErr;
    Memory mem, nvMem;
    Engine eng;
    Flash appFlash;
    Memory factory;          // the configuration the ECU was delivered with
    bool inBoot = false;
    bool isUnplugged = false;
    double now = 0;          // model time reached (µs)
    double stepTime = 0;     // time of the last integration step
    double busyUntil = -1;   // executing a command / restarting until then
    int frames = 0;
    size_t timelineNext = 0;
    bool takenOver = false;  // a driver ended the timeline
    bool timelineLetGo = false; // the timeline stopped driving for a calibration
    std::array<int, 32> currentErrors{};
    mutable std::mt19937 rng;

    struct Fault;
    std::vector<std::unique_ptr<Fault>> faults;
    QStringList behaviours;  // behaviour faults in force
};

} // namespace sim
