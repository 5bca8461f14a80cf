/*
 * Simulates the car's OBD link as the gas ECU reads it, and the work the ECU builds on it.
 * parseObdCar turns the scenario's "[OBD CAR]" text into an ObdCar. obdRunning combines fields of
 * messages 2 and 12, the key, boot mode and the configured unit to decide whether the ECU is
 * reading OBD. obdStep advances the shared ObdState and Engine in a fixed order: warning-lamp
 * reset, a 200 ms refresh of the message 12 live fields, error 24 for a silent car, the OBD
 * closed-loop term on gas, then adaptive acquisition once its gates hold and the operating cell
 * has stayed put. installObdCommands adds command 0x0B, which answers unit discovery and
 * PID-support requests from the parsed car.
 */
#include "sim/Obd.h"

#include "sim/Comandi.h"
#include "sim/SimEcu.h"
#include "sim/TempoGas.h"

#include <QStringList>
#include <algorithm>
#include <cmath>

namespace sim {

namespace {

// Period between refreshes of the message 12 live fields in obdStep.
constexpr double kUpdateUs = 200000;
// Period between updates of the OBD closed-loop term, timed from Engine::obdTermAtUs.
constexpr double kObdLoopUs = 5e6;

// Trim % as a PID byte: (trim + 100) x 128 / 100.
int trimByte(double fraction)
{
    // Example: a fraction of 0.05 gives (5 + 100) x 1.28 = 134.4, so 134; -1.0 gives 0. The clamp
    // saturates at 255 from about +99.2 %.
    return int(std::clamp(std::lround((fraction * 100 + 100) * 128 / 100), 0L, 255L));
}

// Builds the 4-byte address from fields 14 to 17 of message 12, one byte each, and returns the
// first unit with exactly that address, or null when none has it.
const ObdUnit* configuredUnit(const SimEcu& ecu)
{
    QByteArray addr;
    for (int f = 14; f <= 17; ++f) addr.append(char(ecu.field(12, f)));
    for (const ObdUnit& u : ecu.obdCar().units)
        if (u.address == addr) return &u;
    return nullptr;
}

// The scenario behaviour switch that silences the whole car, whatever each unit's own behaviour.
bool carSilent(const SimEcu& ecu) { return ecu.behaviour(QStringLiteral("obd-silent")); }

// A field value of 11 matches any car, whatever protocol the car was given.
bool protocolMatches(const SimEcu& ecu, int p) { return p == ecu.obdCar().protocol || p == 11; }

// Counts only units set to answer; a car under "obd-silent" counts zero even if its units answer.
int answeringUnits(const SimEcu& ecu)
{
    if (carSilent(ecu)) return 0;
    int n = 0;
    for (const ObdUnit& u : ecu.obdCar().units) n += u.behaviour == ObdUnit::Answers;
    return n;
}

} // namespace

// Each ';' segment after the first is "address bitmap behaviour", with address and bitmap as 8 hex
// digits each.
bool parseObdCar(const QString& text, ObdCar& out, QString* error)
{
    // Resetting first stops units from an earlier parse from piling up; on failure out keeps
    // whatever was parsed before the bad segment.
    out = ObdCar();
    QString t = text.trimmed();
    if (t.isEmpty()) t = QStringLiteral("6; 07E80000 BE000000 answers");
    const QStringList parts = t.split(';');
    auto fail = [&](const QString& why) {
        if (error) *error = QStringLiteral("[OBD CAR] %1").arg(why);
        return false;
    };
    bool ok = false;
    // split always returns at least one element, so parts[0] exists even for text without ';'.
    out.protocol = parts[0].trimmed().toInt(&ok);
    if (!ok || out.protocol < 1 || out.protocol > 8) return fail(QStringLiteral("protocol must be 1..8"));
    for (int i = 1; i < parts.size(); ++i) {
        const QStringList w = parts[i].simplified().split(' ', Qt::SkipEmptyParts);
        // Empty segments, such as one after a trailing ';', are skipped rather than rejected.
        if (w.isEmpty()) continue;
        if (w.size() != 3 || w[0].size() != 8 || w[1].size() != 8) return fail(QStringLiteral("unit '%1'").arg(parts[i]));
        ObdUnit u;
        u.address = QByteArray::fromHex(w[0].toLatin1());
        u.bitmap = QByteArray::fromHex(w[1].toLatin1());
        // fromHex skips characters that are not hex digits, so eight non-hex characters pass the
        // size check above but decode to fewer than 4 bytes and fail here.
        if (u.address.size() != 4 || u.bitmap.size() != 4) return fail(QStringLiteral("unit '%1'").arg(parts[i]));
        const QString b = w[2].toLower();
        if (b == "answers") u.behaviour = ObdUnit::Answers;
        else if (b == "negative") u.behaviour = ObdUnit::Negative;
        else if (b == "silent") u.behaviour = ObdUnit::Silent;
        else return fail(QStringLiteral("behaviour '%1'").arg(w[2]));
        out.units.push_back(u);
    }
    // The count is checked only after every segment, so a fourth unit is fully parsed before the
    // car is refused.
    if (out.units.empty() || out.units.size() > 3) return fail(QStringLiteral("needs one to three units"));
    return true;
}

bool obdRunning(const SimEcu& ecu)
{
    // Bit 0x04 of message 2 field 2 is the first gate; without it nothing else is checked.
    if (!(ecu.field(2, 2) & 0x04) || !ecu.engine().key || ecu.bootMode() || carSilent(ecu)) return false;
    if (!protocolMatches(ecu, int(ecu.field(12, 1)))) return false;
    const ObdUnit* u = configuredUnit(ecu);
    return u && u->behaviour == ObdUnit::Answers;
}

// Sums short and long trims of bank 1 in percent. Bank 2 is averaged in only when message 12
// fields 21 and 22 hold 8 and 9. Example: bank 1 at 0.03 + 0.05 gives 8; bank 2 at 0.02 + 0 gives
// 2; the result is (8 + 2) / 2 = 5. The result is clamped to a signed byte.
int obdAverage(const SimEcu& ecu)
{
    const Engine& e = ecu.engine();
    const bool bank2 = ecu.field(12, 21) == 8 && ecu.field(12, 22) == 9;
    double sum = (e.shortTrim[0] + e.longTrim[0]) * 100;
    if (bank2) sum = (sum + (e.shortTrim[1] + e.longTrim[1]) * 100) / 2;
    return int(std::clamp(std::lround(sum), -128L, 127L));
}

// Rewrites the live fields of message 12. Each trim field is written only when its selector field
// holds the value expected for it, so a trim the ECU does not read stays at zero.
static void liveFields(SimEcu& ecu)
{
    const bool running = obdRunning(ecu);
    const Engine& e = ecu.engine();
    // Cleared on every refresh, so when OBD stops, the fields read zero instead of their last
    // values.
    for (int f : {0, 26, 27, 30, 32, 34, 38, 42}) ecu.setField(12, f, 0);
    if (!running) return;
    ecu.setField(12, 0, answeringUnits(ecu));
    // 0x02 in closed loop, 0x01 otherwise, written to both status fields when field 18 holds 3.
    const int status = e.closedLoop ? 0x02 : 0x01;
    if (ecu.field(12, 18) == 3) {
        ecu.setField(12, 26, status);
        ecu.setField(12, 27, status);
    }
    if (ecu.field(12, 19) == 6) ecu.setField(12, 30, trimByte(e.shortTrim[0]));
    if (ecu.field(12, 20) == 7) ecu.setField(12, 34, trimByte(e.longTrim[0]));
    if (ecu.field(12, 21) == 8) ecu.setField(12, 38, trimByte(e.shortTrim[1]));
    if (ecu.field(12, 22) == 9) ecu.setField(12, 42, trimByte(e.longTrim[1]));
    // The signed average is stored as its low byte: -5 becomes 251.
    ecu.setField(12, 32, obdAverage(ecu) & 0xFF);
}

// One acquisition of the adaptive learning at the operating cell.
static void acquire(SimEcu& ecu, int cell)
{
    auto& t = ecu.ram().adaptive;
    const int avg = obdAverage(ecu);
    auto mean = [&](QByteArray& table) {
        const int old = int(int8_t(table[cell]));
        int v = old == 0 ? avg : int(std::lround((3.0 * old + avg) / 4));
        if (v == 0) v = 1;   // 0 means an empty cell
        table[cell] = char(std::clamp(v, -128, 127));
        return v;
    };
    if (ecu.field(2, 1) != 3) {
        mean(t[0]);
        return;
    }
    const int gas = mean(t[1]);
    // Read after the gas mean; table 0 is not touched on gas, so this is the petrol value learnt
    // earlier.
    const int petrol = int(int8_t(t[0][cell]));
    const int reference = petrol != 0 ? petrol : int(int8_t(ecu.ram().mapBlock[13]));
    // Only a gap wider than message 3 field 50 moves the result table.
    if (std::abs(gas - reference) > ecu.field(3, 50)) {
        const int limit = int(ecu.field(3, 48));
        // The result cell steps by one toward the gas side of the reference and is held within
        // ±message 3 field 48: with a limit of 5, a cell at 5 that steps up stays 5.
        const int r = int(int8_t(t[2][cell])) + (gas > reference ? 1 : -1);
        t[2][cell] = char(std::clamp(r, -limit, limit));
        // Table 3 counts these corrections per cell, stopping at 255 instead of wrapping.
        t[3][cell] = char(std::min(255, int(uint8_t(t[3][cell])) + 1));
    }
}

// The steps run in a fixed order. The live fields are refreshed before running is computed here,
// and both the closed loop and the adaptive gates read the trims through obdAverage.
void obdStep(SimEcu& ecu)
{
    ObdState& s = ecu.obd;
    Engine& e = ecu.engine();
    const double now = ecu.nowUs();

    // Warning-lamp reset: the ECU clears the request a second after it came.
    if (ecu.field(2, 2) & 0x40) {
        // A negative milSetUs means no request is being timed; the first step that sees the bit
        // stamps the time.
        if (s.milSetUs < 0) s.milSetUs = now;
        if (now - s.milSetUs >= 1e6) {
            ecu.setField(2, 2, ecu.field(2, 2) & ~0x40);
            s.milSetUs = -1;
        }
    } else {
        // Reset while the bit is clear, so a later request is timed for a full second again.
        s.milSetUs = -1;
    }

    // nextUpdateUs starts at 0, so the first step refreshes at once.
    if (now >= s.nextUpdateUs) {
        s.nextUpdateUs = now + kUpdateUs;
        liveFields(ecu);
    }
    const bool running = obdRunning(ecu);
    // The car's control unit is silent while the ECU reads OBD.
    const bool silent = (ecu.field(2, 2) & 0x04) && e.key && !running
                        && (carSilent(ecu) || (configuredUnit(ecu) && configuredUnit(ecu)->behaviour == ObdUnit::Silent));
    // Raised and cleared by its cause only: an "error 24" line stays.
    if (silent != s.silentRaised) {
        // Acting only on a change keeps an error that stays present from being raised again on
        // every step; the line is cleared only when this condition ends.
        ecu.setError(24, silent ? 1 : 0);
        s.silentRaised = silent;
    }

    const bool calibration = ecu.field(2, 2) & 0x02;
    const bool onGas = ecu.field(2, 1) == 3 && e.running;
    const int step = correctionStep(ecu.ram());

    // OBD closed loop on gas.
    if (onGas && running && !calibration && (ecu.field(3, 49) & 0x01)) {
        // The first step of an active loop only starts the clock; the first change to the term
        // comes kObdLoopUs later.
        if (e.obdTermAtUs < 0) e.obdTermAtUs = now;
        if (now - e.obdTermAtUs >= kObdLoopUs) {
            e.obdTermAtUs = now;
            const double target = double(int8_t(ecu.ram().mapBlock[13]));
            const double limit = double(step) * double(ecu.field(3, 48));
            // The term moves by (average - target) / 100 of the measured petrol time, held within
            // ±step x message 3 field 48. Example: average 6, target 2 and 3000 µs move it by 120
            // µs.
            e.obdTermUs = std::clamp(e.obdTermUs + (obdAverage(ecu) - target) / 100 * ecu.measuredPetrolUs(0),
                                     -limit, limit);
        }
    } else if (!onGas) {
        e.obdTermUs = 0;
        e.obdTermAtUs = -1;
    }

    // Adaptive learning under its gates.
    const QByteArray& block = ecu.ram().mapBlock;
    // Bit 0x40 of message 3 field 33 doubles the load unit that scales map block byte 11 into a
    // manifold threshold.
    const int loadStep = (ecu.field(3, 33) & 0x40) ? 128 : 64;
    const qint64 hoursLimit = ecu.field(14, 3);
    // Every gate must hold: bits 0x04 and 0x08 of message 2 field 2, OBD running, closed loop,
    // engine running for message 14 field 2 ms, rpm and manifold above the block thresholds, and
    // the hours counter modulo 65535 below message 14 field 3. A limit of 65535 switches the hours
    // gate off.
    const bool gates = (ecu.field(2, 2) & 0x0C) == 0x0C && running && e.closedLoop && e.running
                       && now - e.runSinceUs >= double(ecu.field(14, 2)) * 1000.0
                       && e.rpm >= 512.0 * uint8_t(block[5]) && e.manifold >= double(loadStep) * uint8_t(block[11])
                       && (hoursLimit == 65535 || ecu.field(2, 3) % 65535 < hoursLimit);
    if (!gates) {
        // Forgetting the cell means that once the gates hold again, the dwell starts from the
        // beginning.
        s.cell = -1;
        return;
    }
    const int cell = adaptiveCell(ecu.ram(), e.rpm, e.manifold);
    // A new cell only starts its dwell; no acquisition happens on the step that enters it.
    if (cell != s.cell) {
        s.cell = cell;
        s.cellSinceUs = now;
        return;
    }
    // Dwell of 100 ms per unit of map block byte 12, with at least 100 ms: a value of 30 gives 3
    // s. Restamping afterwards spaces further acquisitions in the same cell by one dwell each.
    if (now - s.cellSinceUs >= 100000.0 * std::max(1, int(uint8_t(block[12])))) {
        acquire(ecu, cell);
        s.cellSinceUs = now;
    }
}

void installObdCommands(CommandTable& t)
{
    t.add(0x0B, 300, [](SimEcu& ecu, const QByteArray& p) {
        Result r;
        const bool key = ecu.engine().key;
        // A 4-byte payload led by 0x00 is discovery; a second byte of 1 makes it take 1.2 s
        // instead of 0.3 s.
        if (p.size() == 4 && uint8_t(p[0]) == 0x00) {
            r.timeUs = uint8_t(p[1]) == 1 ? 1200000 : 300000;
            const int proto = uint8_t(p[2]);
            bool anyone = false;
            // A unit answering negatively still counts as present; only silent units do not.
            for (const ObdUnit& u : ecu.obdCar().units) anyone = anyone || u.behaviour != ObdUnit::Silent;
            // Here the protocol must equal the car's exactly; the value 11 that protocolMatches
            // accepts gets the no-car reply.
            if (!key || carSilent(ecu) || !anyone || proto != ecu.obdCar().protocol) {
                r.data = QByteArray::fromHex("00FFFF00");
                return r;
            }
            const auto& units = ecu.obdCar().units;
            // 16 bytes: byte 2 holds the protocol and byte 3 the unit count minus one, and
            // addresses follow in 4-byte slots from byte 4. With two units, byte 3 is 1, the
            // addresses sit at bytes 4 and 8, and bytes 12 to 15 stay zero.
            r.data = QByteArray(16, 0);
            r.data[2] = char(ecu.obdCar().protocol);
            r.data[3] = char(units.size() - 1);
            for (std::size_t k = 0; k < units.size() && k < 3; ++k) r.data.replace(4 + 4 * int(k), 4, units[k].address);
            return r;
        }
        // A 6-byte payload led by 0x01 asks the unit whose address is in bytes 2 to 5. A silent
        // unit or an unknown address keeps the default reply, and when two units share an address
        // the later one wins.
        if (p.size() == 6 && uint8_t(p[0]) == 0x01) {
            r.timeUs = 150000;
            r.data = QByteArray::fromHex("00FFFF000000");
            if (!key || ecu.behaviour(QStringLiteral("obd-silent"))) return r;
            for (const ObdUnit& u : ecu.obdCar().units) {
                if (u.address != p.mid(2, 4)) continue;
                if (u.behaviour == ObdUnit::Answers) r.data = QByteArray::fromHex("4100") + u.bitmap;
                else if (u.behaviour == ObdUnit::Negative) r.data = QByteArray::fromHex("7F0112000000");
            }
            return r;
        }
        // A 4- or 6-byte payload with any other leading byte is out of range; every other length
        // is a length error.
        r.status = p.size() == 4 || p.size() == 6 ? StOutOfRange : StBadLength;
        return r;
    });
}

} // namespace sim
