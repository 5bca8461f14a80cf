/*
 * Simulates the gas ECU behind its serial frames. receive advances a 10 ms model clock to the
 * frame's time, running the timeline, timed faults and the model on each step, then dispatches the
 * command to its boot or application handler and builds the reply. State is held in working RAM
 * (mem), a non-volatile copy (nvMem), a factory snapshot, the flash image and the engine model.
 * Key-off stores RAM to NV and restart reloads it. Messages 1 and 4 are composed from the model on
 * each read, not stored. control runs the text commands that the timeline and the control channel
 * send.
 */
#include "sim/SimEcu.h"
#include "src/core/Checksum.h"

#include "sim/Comandi.h"
#include "sim/Configurazione.h"
#include "sim/Guasti.h"
#include "sim/TempoGas.h"

#include <QStringList>
#include <algorithm>
#include <cmath>

namespace sim {

namespace {

// advanceTo runs only whole steps of this length.
constexpr double kStepUs = 10000; // integration step: 10 ms

// Rounds half away from zero, then clamps: 3.5 gives 4 and -3.5 gives -4.
int clampInt(double v, int lo, int hi) { return int(std::clamp(std::lround(v), long(lo), long(hi))); }

} // namespace

uint8_t xorOf(const QByteArray& b) { return ChecksumXor(b.constData(), b.size()); }

QByteArray buildReply(uint8_t cmd, uint8_t status, const QByteArray& data)
{
    QByteArray f;
    f.reserve(data.size() + 6);
    // The length byte is the data size + 4, which equals the frame size minus 2: two data bytes
    // give length 6 in an 8-byte frame, the same rule parseRequest checks.
    f.append(char(0x42)).append(char(0x01)).append(char(data.size() + 4)).append(char(cmd)).append(char(status));
    f.append(data);
    f.append(char(xorOf(f)));
    return f;
}

bool parseRequest(const QByteArray& frame, uint8_t& cmd, QByteArray& payload)
{
    // At least a 4-byte header and the trailing check byte are needed, led by 0x41 0x02.
    if (frame.size() < 5 || uint8_t(frame[0]) != 0x41 || uint8_t(frame[1]) != 0x02) return false;
    if (uint8_t(frame[2]) + 2 != frame.size() || xorOf(frame) != 0) return false;
    cmd = uint8_t(frame[3]);
    // The payload is everything between the command byte and the final check byte; a 6-byte frame
    // carries one payload byte.
    payload = frame.mid(4, frame.size() - 5);
    return true;
}

SimEcu::SimEcu(const Scenario& scenario) : scen(scenario), rng(scenario.seed)
{
    // Order matters: defaults, then the configuration file, then the scenario's production values.
    // The factory snapshot is taken after all three, so a factory reset returns to the configured
    // car.
    loadDefaultConfiguration(nvMem);
    if (!scen.configFile.isEmpty()) loadConfigurationFile(scen.configFile, nvMem);
    for (int f = 0; f < int(scen.production.size()); ++f) writeField(nvMem.msg[5], 5, f, scen.production[std::size_t(f)]);
    factory = nvMem;
    QString why;
    if (!scen.sectorsFile.isEmpty() && !appFlash.loadSectors(scen.sectorsFile, &why))
        qWarning("simulated ECU: %s; the shipped sector table is used", qPrintable(why));
    if (scen.firmwareFile.isEmpty()) appFlash.loadBuiltInImage();
    else if (!appFlash.loadImage(scen.firmwareFile, &why))
        qWarning("simulated ECU: %s; the flash stays blank", qPrintable(why));
    if (scen.idOverride.size() == 6) appFlash.setRecordPrefix(scen.idOverride);
    mem = nvMem;
    // The scenario can force boot mode, and an invalid flash image always does.
    inBoot = scen.boot || !appFlash.valid();
    eng.ambient = scen.ambient;
    eng.tReducer = scen.ambient;
    // Starts the filtered level at its raw count so the filter begins settled; raw is 100 + 8 x
    // level, as in composeLive.
    eng.levelFiltered = 100 + 8 * eng.level;

    // The hidden truth, on the vectors and settings the ECU starts with.
    trueDead = scen.deadTimeUs >= 0 ? scen.deadTimeUs : double(field(15, 0));
    HiddenTruth::Start st;
    st.rpmVector = nvMem.rpmVector;
    st.tinjVector = nvMem.tinjVector;
    st.stepUs = correctionStep(nvMem);
    // The dead-time term of a profile is the true one: a calibration that
    // installs the right injector type works with exactly that value.
    st.deadUs = trueDead;
    st.idleRow = mapRow(nvMem, scen.idleRpm);
    // The petrol time at a manifold of 350 by the base formula, biased and offset: bias 0.02 and
    // offset 100 give 2770 x 1.02 - 100 = 2725.4 µs.
    st.idleCol = mapCol(nvMem, (600 + 6.2 * 350) * (1 + scen.petrolBias) - scen.petrolOffset);
    // On a bad hidden map the error stays in truthErr and the map is reconfigured from empty text.
    if (!hidden.configure(scen.hiddenMap, st, &truthErr)) {
        qWarning("simulated ECU: %s; the hidden map is flat 384", qPrintable(truthErr));
        hidden.configure(QString(), st);
    }
    if (!parseObdCar(scen.obdCar, car, &why)) {
        qWarning("simulated ECU: %s; the default car is used", qPrintable(why));
        parseObdCar(QString(), car);
    }
    // A refused fault is logged and skipped; the others are still added.
    for (const QString& f : scen.faults)
        if (!addFault(f, &why)) qWarning("simulated ECU: fault '%s' refused: %s", qPrintable(f), qPrintable(why));
}

SimEcu::~SimEcu() = default;

double SimEcu::rand01() { return std::uniform_real_distribution<double>(0.0, 1.0)(rng); }

double SimEcu::gauss(double sigma) const
{
    // A zero sigma returns 0 without drawing, so it does not advance the random sequence that the
    // seed fixes.
    return sigma == 0 ? 0 : std::normal_distribution<double>(0.0, sigma)(rng);
}

void SimEcu::loadRamFromNv() { mem = nvMem; }

// Copies the listed messages and the map data. Message 5 goes only on request; messages 4 and 10
// are written to NV by setError itself.
void SimEcu::storeRamToNv(bool withProduction)
{
    static const int stored[] = {2, 3, 6, 7, 8, 9, 11, 12, 13, 14, 15};
    for (int m : stored) nvMem.msg[m] = mem.msg[m];
    if (withProduction) nvMem.msg[5] = mem.msg[5];
    nvMem.map = mem.map;
    nvMem.mapBlock = mem.mapBlock;
    nvMem.rpmVector = mem.rpmVector;
    nvMem.tinjVector = mem.tinjVector;
    nvMem.adaptive = mem.adaptive;
}

void SimEcu::setField(int msg, int field, qint64 value)
{
    // A message index out of range is ignored here, while field() below does not check it.
    if (msg >= 0 && msg < kMessages) writeField(mem.msg[msg], msg, field, value);
}

qint64 SimEcu::field(int msg, int f) const { return readField(mem.msg[msg], msg, f); }

// ---------------------------------------------------------------------------
// Frames

Reply SimEcu::receive(const QByteArray& frame, double tUs)
{
    // The model advances first, even for frames that are dropped, so time passes the same whether
    // or not a reply comes.
    advanceTo(tUs);
    Reply r;
    if (isUnplugged) return r;
    uint8_t cmd = 0;
    QByteArray payload;
    if (!parseRequest(frame, cmd, payload)) return r;   // bad frame: no reply
    // busyUntil covers the previous reply's execution and silent time; frames arriving before it
    // are dropped without counting.
    if (tUs < busyUntil) return r;                      // busy or restarting: dropped
    ++frames;

    const FaultHit hit = matchFaults(cmd);
    if (hit.lost) {                                     // never reached the firmware
        // Once unplugged, every later frame gets an empty reply until replug.
        if (hit.unplug) {
            isUnplugged = true;
            r.unplugAfter = true;
        }
        return r;
    }

    const CommandEntry* e = commands().find(cmd);
    Result res;
    // A command missing from the table is timed at 2 ms.
    const double timeMs = e ? e->timeMs : 2;
    // The bootloader stays silent for anything without a boot handler, while the application
    // answers an unknown command with a status.
    if (inBoot) {
        if (!e || !e->boot) res.noReply = true;         // the bootloader ignores it
        else res = e->boot(*this, payload);
    } else if (!e || !e->app) {
        res.status = StUnknown;
    } else {
        res = e->app(*this, payload);
    }
    if (res.status != StDone) res.data.clear();         // an error reply carries no data
    if (res.data.size() > kMaxReplyData) res.data.truncate(kMaxReplyData);

    // A handler's own time wins over the table's: discovery by command 0x0B sets 1.2 s or 0.3 s.
    r.execUs = res.timeUs >= 0 ? res.timeUs : timeMs * 1000.0;
    if (!res.noReply) r.frame = buildReply(cmd, res.status, res.data);
    r.silentUs = res.silentUs;
    shapeReply(hit, r);
    // The next frame is accepted only after this reply's execution and silent time have both
    // passed.
    busyUntil = tUs + r.execUs + r.silentUs;
    return r;
}

// ---------------------------------------------------------------------------
// Time

void SimEcu::advanceTo(double tUs)
{
    // Example: with stepTime 0 and tUs 25000, steps run at 10000 and 20000 and now ends at 25000.
    // stepTime stays at the last whole step, and now never moves back.
    while (stepTime + kStepUs <= tUs) {
        stepTime += kStepUs;
        now = stepTime;
        runTimeline();
        timeFaults();
        step10ms();
    }
    if (tUs > now) now = tUs;
}

void SimEcu::runTimeline()
{
    // A calibration (m2 f2 bits 0-1, set by the program for its whole run)
    // samples the idle before it asks for any speed. The timeline is a
    // driver who does not read the program's page: from the moment the
    // program takes the car for a calibration it lets go of it, foot off the
    // pedal, so that the engine idles until the fitter drives it. A timeline
    // holding a raised speed through that sampling would hand the run a
    // wrong idle: its reference time and the rpm signal it adapts from the
    // idle speed. Only its driving lets go: the rest of the timeline (faults
    // set and cleared, the world around the car) goes on as written.
    if (timelineRunning() && (field(2, 2) & 0x03)) {
        // timelineLetGo is never cleared here, so the timeline stays off the car's controls for
        // the rest of the run.
        timelineLetGo = true;
        setRpm(0);
        setThrottle(0);
    }
    static const QStringList guida = {QStringLiteral("key"), QStringLiteral("start"), QStringLiteral("stop"),
                                      QStringLiteral("rpm"), QStringLiteral("throttle")};
    // Timeline times are ms and now is µs. timelineNext makes each entry run once, in sorted
    // order, including entries that fell due during a long gap.
    while (timelineNext < scen.timeline.size() && scen.timeline[timelineNext].first * 1000.0 <= now) {
        const QString& riga = scen.timeline[timelineNext].second;
        // Only the first word decides, so a let-go timeline still runs level, ambient, error and
        // fault lines.
        if (!timelineLetGo || !guida.contains(riga.section(QLatin1Char(' '), 0, 0, QString::SectionSkipEmpty)))
            control(riga);
        ++timelineNext;
    }
}

double SimEcu::basePetrolUs() const
{
    // The cold factor is 1 from 40 °C up, 1.15 at 10 °C and 1.3 at -20 °C, growing further below
    // that with no cap.
    const double cold = 1 + 0.3 * std::max(0.0, (40 - eng.tReducer) / 60);
    return (600 + 6.2 * eng.manifold) * cold + eng.enrichment;
}

// ---------------------------------------------------------------------------
// Composed blocks

int SimEcu::period(double rpm) const
{
    // Zero whenever the engine is stopped or the speed given is not positive.
    if (!eng.running || rpm <= 0) return 0;
    double p;
    // Bit 0x01 of message 3 field 33 switches to the rpm-factor formula. Otherwise 4 cylinders on
    // 2 coils at 800 rpm give 2 x 15000000 / 3200 = 9375. Below about 229 rpm the result clamps at
    // 65535.
    if (field(3, 33) & 0x01) p = 15000000.0 / (scen.rpmFactor * rpm);
    else p = scen.trueCoils() * 15000000.0 / (scen.cylinders * rpm);
    return clampInt(p, 1, 65535);
}

QByteArray SimEcu::composeLive() const
{
    // The buffer starts zero-filled and is returned as is in boot mode. The noise drawn below
    // makes two reads in a row differ.
    QByteArray d(layout(1).dataLength, 0);
    if (inBoot) return d;
    auto put = [&](int f, qint64 v) { writeField(d, 1, f, v); };
    const Engine& e = eng;
    const int cyl = engineCylinders();
    const double dead = double(field(15, 0));
    const double tg = gasTemperature();
    const double tm1 = measuredPetrolUs(0);
    // Defaults from rpm and petrol time, replaced by the gas computation's cell when injector 0
    // injects gas.
    int row = mapRow(mem, e.rpm), col = mapCol(mem, tm1);

    if (e.running) {
        // Microseconds of two revolutions, capped at 65535: 3000 rpm gives 40000.
        const double avail = std::min(65535.0, 120000000.0 / std::max(1.0, e.rpm));
        for (int i = 0; i < cyl; ++i) {
            const double meas = std::max(1.0, measuredPetrolUs(i) + gauss(8));
            // Per-injector fields count down from their base: injector i goes to 15 - i, 23 - i, 7
            // - i and 31 - i.
            put(15 - i, clampInt(meas, 0, 65535));
            put(23 - i, clampInt(avail, 0, 65535));
            if (injectsGas(i)) {
                GasTimePoint p;
                p.rpm = e.rpm;
                p.tm = meas;
                p.injector = i;
                p.tGas = tg;
                p.tReducer = e.tReducer;
                p.gasPressure = e.gasPressure;
                p.manifold = e.manifold;
                p.leanOutActive = e.leanOutLeft > 0;
                p.obdTermUs = e.obdTermUs;
                const GasTime gt = computeGasTime(mem, p);
                put(7 - i, clampInt(gt.g, 0, 65535));
                // Gas time minus dead time minus petrol time, held within a signed 16-bit range.
                put(31 - i, clampInt(gt.g - dead - meas, -32768, 32767));
                if (i == 0) row = gt.row, col = gt.col;
            }
        }
        // The speed wanders by a few rpm; a lost signal reads 0.
        put(32, behaviour(QStringLiteral("rpm-lost")) ? 0 : period(e.rpm + gauss(5)));
    }
    // Noise is added only above 1, so a pressure of zero reads zero.
    put(33, clampInt(e.gasPressure + (e.gasPressure > 1 ? gauss(10) : 0), 0, 4000));
    const double volts = !e.key ? 12.6 : e.running ? 14.1 : 12.4;
    // 14.1 V / 0.0328125 gives 429.7, so 430.
    put(34, clampInt(volts / 0.0328125, 0, 1023));

    // Probes: narrow band; in closed loop the petrol ECU's limit cycle swings
    // the mixture a little around the point it holds.
    auto narrowBand = [&](double lambda) {
        if (e.closedLoop) lambda += e.probePhase < 0.5 ? -0.003 : 0.003;
        // Rich below 0.998 reads 800 mV and lean above 1.002 reads 100 mV, linear between: lambda
        // 1.000 gives 450 mV.
        return lambda < 0.998 ? 800.0 : lambda > 1.002 ? 100.0 : 800 - (lambda - 0.998) / 0.004 * 700;
    };
    double mv1 = 0;
    if (e.key && e.running) mv1 = narrowBand(e.lambda[0]);
    else if (e.key) mv1 = 450;
    double mv2 = 0;
    // With two banks the second probe behaves like the first; with one it reads 650 mV with noise
    // whenever the key is on.
    if (e.key) mv2 = scen.banks == 2 ? (e.running ? narrowBand(e.lambda[1]) : 450) : 650 + gauss(20);
    // Millivolts on a 5 V, 10-bit scale: 450 mV gives 92.
    put(35, clampInt(mv1 * 1024 / 5000, 0, 1023));
    put(36, clampInt(mv2 * 1024 / 5000, 0, 1023));
    const auto [out1, out2] = emulatedOutputs(mv1, mv2);
    put(38, clampInt(out1 * 255 / 5000, 0, 255));
    put(39, clampInt(out2 * 255 / 5000, 0, 255));

    bool anyError = false;
    for (int k = 0; k < 32; ++k)
        if (currentErrors[k] != 0 && (field(15, 15 + k) & 0x01)) anyError = true;
    int flags = e.key ? 0x01 : 0;
    if (valvesOpen()) flags |= 0x06;
    if (e.running && behaviour(QStringLiteral("rpm-lost"))) flags |= 0x08;
    if (anyError) flags |= 0x10;
    put(37, flags);

    // Level: filtered and raw counts.
    const bool inverted = field(3, 26) != 0;
    const double raw = 100 + 8 * e.level;
    put(40, clampInt(inverted ? 1023 - e.levelFiltered : e.levelFiltered, 0, 1023));
    put(41, clampInt(inverted ? 1023 - raw : raw, 0, 1023));
    put(42, clampInt(e.tReducer, -40, 150));
    put(43, clampInt(tg, -40, 150));

    // Operating points: last axis point <= the value.
    auto point = [&](int msg, double v) {
        // The highest index among the 15 axis points, read from fields 0, 2, ... 28, whose value
        // is at most v; 0 when v is below all of them.
        int idx = 0;
        for (int k = 0; k < 15; ++k)
            if (double(field(msg, 2 * k)) <= v) idx = k;
        return idx;
    };
    int lean = point(13, tm1) & 0x0F;
    // The 0x20 bit is added when bit 0x02 of message 15 field 5 is set and the gas is colder than
    // message 15 field 3.
    if ((field(15, 5) & 0x02) && tg < double(field(15, 3))) lean |= 0x20;
    put(44, lean);
    put(45, point(7, e.tReducer));
    put(46, point(8, tg));
    put(47, point(9, e.gasPressure));
    put(48, clampInt(e.manifold, 0, 2500));

    // Changeover-switch LEDs: 3 steady, 2 slow blink.
    int leds = 0;
    const double lvl = e.levelFiltered;
    for (int k = 0; k < 4; ++k)
        if (lvl >= double(field(3, 28 + k))) leds |= 3 << (2 * (k + 1));
    if (lvl < double(field(3, 28))) leds |= 2;
    if (e.key) {
        const qint64 inUse = field(2, 1), requested = field(2, 0);
        // Bits 10-11 blink while gas is requested but petrol is in use, and stay steady while
        // petrol is in use with no gas request.
        if (inUse == 0 && requested == 3) leds |= 2 << 10;
        else if (inUse == 0) leds |= 3 << 10;
    }
    if (anyError) leds |= 3 << 12;
    put(49, leds);
    // Row and column are only written while running; otherwise they stay zero.
    if (e.running) {
        put(50, row);
        put(51, col);
    }
    return d;
}

QByteArray SimEcu::composeErrors() const
{
    // Starts from RAM so the recorded part of message 4 (fields 32 on) comes through as stored.
    QByteArray d = mem.msg[4];
    for (int k = 0; k < 32; ++k)
        writeField(d, 4, k, (field(15, 15 + k) & 0x01) ? currentErrors[k] : 0);
    return d;
}

QByteArray SimEcu::messageData(int msg) const
{
    if (msg < 0 || msg >= kMessages) return QByteArray();
    switch (msg) {
    // Message 0 always comes from the flash record, not from RAM.
    case 0: return appFlash.record();
    case 1: return composeLive();
    case 4: return composeErrors();
    default: return mem.msg[msg];
    }
}

std::optional<qint64> SimEcu::get(int msg, int f) const
{
    // The field is checked against its message's count; an unknown message gives empty data from
    // messageData.
    if (f < 0 || f >= fieldCount(msg)) return std::nullopt;
    return readField(messageData(msg), msg, f);
}

QByteArray SimEcu::area(const QString& name) const
{
    QString n = name.trimmed().toLower();
    const Memory* m = &mem;
    // The "nv:" prefix reads the non-volatile copy. For RAM, messages go through messageData, so 1
    // and 4 are composed, while NV messages are raw bytes and "id" always reads the flash.
    if (n.startsWith(QLatin1String("nv:"))) {
        m = &nvMem;
        n = n.mid(3);
    }
    QByteArray bytes;
    if (n.startsWith(QLatin1String("msg"))) {
        bool ok = false;
        const int k = n.mid(3).toInt(&ok);
        if (!ok || k < 0 || k >= kMessages) return QByteArray();
        bytes = m == &mem ? messageData(k) : m->msg[k];
    } else if (n == "map") bytes = m->map;
    else if (n == "block") bytes = m->mapBlock;
    else if (n == "rpmvector") bytes = m->rpmVector;
    else if (n == "tinjvector") bytes = m->tinjVector;
    else if (n == "petrol") bytes = m->adaptive[0];
    else if (n == "gas") bytes = m->adaptive[1];
    else if (n == "result") bytes = m->adaptive[2];
    else if (n == "histogram") bytes = m->adaptive[3];
    else if (n == "id") bytes = appFlash.record();
    else if (n == "production") bytes = m->msg[5];
    else return QByteArray();
    // Upper-case hex; an empty result means an unknown name, which control reports as an error.
    return bytes.toHex().toUpper();
}

// ---------------------------------------------------------------------------
// Control

void SimEcu::keyOn() { eng.key = true; }

void SimEcu::keyOff()
{
    // Turning the key off twice does nothing the second time.
    if (!eng.key) return;
    stop();
    eng.key = false;
    // The configuration goes to NV by itself at key-off.
    if (!inBoot) storeRamToNv(false);
}

bool SimEcu::start()
{
    // In boot mode the ECU does not let the engine start (a running engine
    // goes on on petrol alone).
    if (!eng.key || inBoot) return false;
    // A start while the engine is already running leaves its speed and run time alone.
    if (!eng.running) {
        eng.running = true;
        eng.runSinceUs = now;
        eng.rpm = scen.idleRpm * 0.5;
    }
    return true;
}

void SimEcu::stop()
{
    eng.running = false;
    eng.rpm = 0;
    // Short trims and closed loop reset; long trims are kept.
    eng.shortTrim = {0, 0};
    eng.closedLoop = false;
    // Back to petrol when the engine stops.
    backToPetrol(*this);
}

void SimEcu::setRpm(double rpm) { eng.targetRpm = std::max(0.0, rpm); }
void SimEcu::setThrottle(double p) { eng.throttle = std::clamp(p, 0.0, 100.0); }
void SimEcu::setLevel(double p) { eng.level = std::clamp(p, 0.0, 100.0); }
void SimEcu::setAmbient(double c) { eng.ambient = c; }

void SimEcu::setError(int k, int state)
{
    if (k < 0 || k >= 32) return;
    // A rising edge is a change from 0 to non-zero; the present state is updated on every call,
    // but only a rising edge on an error enabled by bits 0x01 and 0x02 is recorded.
    const bool rising = currentErrors[k] == 0 && state != 0;
    currentErrors[k] = state;
    const qint64 flags = field(15, 15 + k);
    if (!rising || !(flags & 0x01) || !(flags & 0x02)) return;
    writeField(mem.msg[4], 4, 32 + k, state);
    // The freeze frame in message 10 is taken only while field 0 holds 255, as factoryReset leaves
    // it. Writing the error number there keeps later errors from overwriting it.
    if (field(10, 0) == 255) {
        const QByteArray live = composeLive();
        auto lv = [&](int f) { return readField(live, 1, f); };
        setField(10, 0, k);
        setField(10, 1, lv(37));
        setField(10, 2, eng.running ? clampInt(eng.rpm, 0, 65535) : 0);
        setField(10, 3, lv(33));
        setField(10, 4, lv(48));
        setField(10, 5, lv(42));
        setField(10, 6, lv(43));
        setField(10, 7, lv(15));
        setField(10, 8, lv(7));
    }
    // The error memory is the ECU's own: it survives a power cut.
    nvMem.msg[4] = mem.msg[4];
    nvMem.msg[10] = mem.msg[10];
}

void SimEcu::powerCut()
{
    stop();
    restart();
    // After the cut the ECU drops frames for the scenario's restart time.
    busyUntil = now + scen.restartMs * 1000.0;
}

void SimEcu::restart()
{
    stop();
    // Unsaved RAM changes are lost. Boot mode now depends on the flash alone; the scenario's boot
    // flag is not read again.
    loadRamFromNv();
    inBoot = !appFlash.valid();
}

void SimEcu::factoryReset()
{
    // Only NV changes; RAM keeps its contents until the next restart reloads it.
    Memory fresh = factory;
    // Kept across an update: production data and the running hours.
    fresh.msg[5] = nvMem.msg[5];
    // These six fields of message 2 are carried over from NV into the fresh copy.
    for (int f : {3, 4, 7, 9, 10, 11}) writeField(fresh.msg[2], 2, f, readField(nvMem.msg[2], 2, f));
    // Adaptive tables, error memory and freeze frame are emptied; 255 in message 10 field 0 lets
    // the next error take the freeze frame.
    for (auto& t : fresh.adaptive) t = QByteArray(kAdaptiveCells, 0);
    fresh.msg[4] = QByteArray(layout(4).dataLength, 0);
    fresh.msg[10] = QByteArray(layout(10).dataLength, 0);
    writeField(fresh.msg[10], 10, 0, 255);
    nvMem = fresh;
}

void SimEcu::unplug() { isUnplugged = true; }
void SimEcu::replug() { isUnplugged = false; }

QString SimEcu::control(const QString& line)
{
    const QStringList w = line.simplified().split(' ', Qt::SkipEmptyParts);
    if (w.isEmpty()) return QStringLiteral("error empty");
    const QString c = w[0].toLower();
    // False when the word is missing or is not a number. Words after the ones used are ignored:
    // "rpm 2000 x" still sets 2000.
    auto num = [&](int i, double& v) {
        bool ok = false;
        if (i < w.size()) v = w[i].toDouble(&ok);
        return ok;
    };
    const QString ok = QStringLiteral("ok");
    double a = 0, b = 0;
    if (c == "key" && w.size() == 2 && (w[1] == "on" || w[1] == "off")) {
        w[1] == "on" ? keyOn() : keyOff();
        return ok;
    }
    if (c == "start" && w.size() == 1)
        return start() ? ok : inBoot ? QStringLiteral("error boot mode") : QStringLiteral("error key off");
    if (c == "stop" && w.size() == 1) { stop(); return ok; }
    if (c == "rpm" && num(1, a)) { setRpm(a); return ok; }
    if (c == "throttle" && num(1, a)) { setThrottle(a); return ok; }
    if (c == "level" && num(1, a)) { setLevel(a); return ok; }
    if (c == "ambient" && num(1, a)) { setAmbient(a); return ok; }
    if (c == "error" && num(1, a) && num(2, b)) {
        // Error numbers outside 0 to 31 are refused here; setError would ignore them silently.
        if (a < 0 || a > 31) return QStringLiteral("error no such error");
        setError(int(a), int(b));
        return ok;
    }
    if (c == "fault") {
        const QString rest = w.mid(1).join(' ');
        // "fault clear" empties the faults; any other text is passed on as a new fault.
        if (rest == "clear") { clearFaults(); return ok; }
        QString why;
        return addFault(rest, &why) ? ok : QStringLiteral("error ") + why;
    }
    if (c == "power-cut") { powerCut(); return ok; }
    if (c == "unplug") { unplug(); return ok; }
    if (c == "replug") { replug(); return ok; }
    if (c == "get" && num(1, a) && num(2, b)) {
        const auto v = get(int(a), int(b));
        return v ? QString::number(*v) : QStringLiteral("error no such field");
    }
    if (c == "area" && w.size() == 2) {
        const QByteArray hex = area(w[1]);
        return hex.isEmpty() ? QStringLiteral("error no such area") : QString::fromLatin1(hex);
    }
    // Model time in whole milliseconds, truncated.
    if (c == "time") return QString::number(qint64(now / 1000));
    if (c == "state" && w.size() == 1) return stateLine();
    return QStringLiteral("error unknown command");
}

bool SimEcu::isReadCommand(const QString& line)
{
    // The commands that only read state; every other command changes it.
    const QString c = line.simplified().section(' ', 0, 0).toLower();
    return c == "get" || c == "area" || c == "time" || c == "state";
}

SimEcu::Driver SimEcu::driver() const
{
    // A running timeline wins over the channel's takeover.
    if (timelineRunning()) return Driver::Timeline;
    return takenOver ? Driver::Channel : Driver::Nobody;
}

QString SimEcu::stateLine() const
{
    auto on = [](bool b) { return b ? 1 : 0; };
    const Driver d = driver();
    const QString who = d == Driver::Timeline  ? QStringLiteral("timeline")
                        : d == Driver::Channel ? QStringLiteral("channel")
                                               : QStringLiteral("none");
    return QStringLiteral("key=%1 engine=%2 rpm=%3 fuel=%4 requested=%5 throttle=%6 level=%7 ambient=%8 "
                          "reducer=%9 boot=%10 unplugged=%11 driver=%12 timeline=%13")
        .arg(on(eng.key))
        .arg(on(eng.running))
        .arg(qRound(eng.running ? eng.rpm : 0.0))
        .arg(field(2, 1))
        .arg(field(2, 0))
        .arg(qRound(eng.throttle))
        .arg(qRound(eng.level))
        .arg(qRound(eng.ambient))
        .arg(qRound(eng.tReducer))
        .arg(on(inBoot))
        .arg(on(isUnplugged))
        .arg(who)
        .arg(on(timelineRunning()));
}

} // namespace sim
