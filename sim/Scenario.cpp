/*
 * Reads scenario settings text into a Scenario, one key line with its value on the line after it.
 * Both public entries go through parseLayer at depth 0. parseLayer first looks for "[BASE]", reads
 * that file into the same Scenario through readLayer one level deeper, and only then applies its
 * own keys. Scalar keys therefore overwrite the base, "[TIME]" and "[FAULT]" add to it, and
 * "[FIRING ORDER]" and "[PRODUCTION]" replace it. Relative file names are resolved against the
 * folder of the file that names them, and the timeline is sorted by time at the end of every
 * layer.
 */
#include "sim/Scenario.h"

#include "sim/Obd.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QStandardPaths>

namespace sim {

namespace {

// Leading and trailing blanks are ignored; on text that is not a number it returns false and v is
// left at 0.
bool toNumber(const QString& s, double& v)
{
    bool ok = false;
    v = s.trimmed().toDouble(&ok);
    return ok;
}

} // namespace

QString controlSocketPath(const QString& value)
{
    // Example: "ecu.sock" becomes that name inside the runtime folder, while "./ecu.sock" or an
    // empty value comes back unchanged.
    if (value.isEmpty() || value.contains(QLatin1Char('/')))
        return value;
    const QString folder = QStandardPaths::writableLocation(QStandardPaths::RuntimeLocation);
    return folder.isEmpty() ? QDir(QDir::tempPath()).filePath(value) : QDir(folder).filePath(value);
}

namespace {

// Declared ahead because readLayer and parseLayer call each other for nested bases.
bool parseLayer(const QString& text, Scenario& out, QString* error, const QString& baseDir, int depth);

// "[BASE]" of a scenario's text, resolved (empty: none).
QString baseOf(const QStringList& lines, const QString& baseDir)
{
    // Only the first "[BASE]" that has a following line counts, matched in any letter case. Its
    // name is returned as written when baseDir is empty or the name is absolute.
    for (int i = 0; i + 1 < lines.size(); ++i)
        if (lines[i].trimmed().toUpper() == QLatin1String("[BASE]")) {
            const QString name = lines[i + 1].trimmed();
            return baseDir.isEmpty() || QFileInfo(name).isAbsolute() ? name : QDir(baseDir).filePath(name);
        }
    return QString();
}

bool readLayer(const QString& path, Scenario& out, QString* error, int depth)
{
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly)) {
        if (error) *error = QStringLiteral("cannot read scenario %1").arg(path);
        return false;
    }
    // The layer's folder is the absolute folder of this file, so the base's own relative names
    // resolve against where the base sits, not against the scenario that named it.
    return parseLayer(QString::fromUtf8(f.readAll()), out, error, QFileInfo(path).absolutePath(), depth);
}

bool parseLayer(const QString& text, Scenario& out, QString* error, const QString& baseDir, int depth)
{
    // Accepts both LF and CRLF line ends.
    QStringList lines = text.split(QRegularExpression(QStringLiteral("\r?\n")));
    const QString base = baseOf(lines, baseDir);
    if (!base.isEmpty()) {
        // A scenario that names itself, directly or not, would never end.
        if (depth >= 8) {
            if (error) *error = QStringLiteral("[BASE] goes round in a circle at %1").arg(base);
            return false;
        }
        // The base fills out before this layer's keys are read, which is what lets them override
        // it.
        if (!readLayer(base, out, error, depth + 1))
            return false;
    }
    auto fail = [&](const QString& key, const QString& value) {
        if (error) *error = QStringLiteral("bad value for %1: '%2'").arg(key, value);
        return false;
    };
    auto resolve = [&](const QString& name) {
        // Empty names stay empty, so an unset file key never turns into a folder path.
        if (name.isEmpty() || baseDir.isEmpty() || QFileInfo(name).isAbsolute()) return name;
        return QDir(baseDir).filePath(name);
    };
    // Stopping one line early ignores a key on the last line, since it has no value line.
    for (int i = 0; i + 1 < lines.size(); ++i) {
        const QString key = lines[i].trimmed().toUpper();
        // The value line is consumed only for known keys, so the line after an unknown key is
        // still checked as a possible key.
        if (!key.startsWith('[') || !key.endsWith(']')) continue;
        const QString value = lines[i + 1].trimmed();
        double n = 0;
        auto number = [&](auto& field) {
            if (!toNumber(value, n)) return false;
            // The double is cast to the field's own type: "3.7" for cylinders gives 3, and any
            // non-zero value sets a bool.
            field = static_cast<std::remove_reference_t<decltype(field)>>(n);
            return true;
        };
        bool ok = true;
        bool known = true;
        if (key == "[SEED]") ok = number(out.seed);
        else if (key == "[CONFIG]") out.configFile = resolve(value);
        else if (key == "[FIRMWARE]") out.firmwareFile = resolve(value);
        else if (key == "[SECTORS]") out.sectorsFile = resolve(value);
        else if (key == "[ID]") {
            // MM mm DD MO YYYY, BCD: written as they read.
            const QStringList p = value.split(' ', Qt::SkipEmptyParts);
            // Five words with a four-character last one; the hex of all five must come to exactly
            // six bytes, so each of the first four words must decode to a single byte.
            ok = p.size() == 5 && p[4].size() == 4;
            if (ok) {
                out.idOverride = QByteArray::fromHex((p[0] + p[1] + p[2] + p[3] + p[4]).toLatin1());
                ok = out.idOverride.size() == 6;
            }
        } else if (key == "[PRODUCTION]") {
            // serial batch week year: the car's own, so that two cars of
            // one configuration are told apart as two customers' cars are.
            const QStringList p = value.split(' ', Qt::SkipEmptyParts);
            // Upper bounds of serial, batch, week and year; a value that fails is still pushed,
            // but the key then fails.
            static const int largest[4] = {65535, 65535, 53, 99};
            ok = p.size() == 4;
            out.production.clear();
            for (int k = 0; ok && k < 4; ++k) {
                const int v = p[k].toInt(&ok);
                ok = ok && v >= 0 && v <= largest[k];
                out.production.push_back(v);
            }
        } else if (key == "[BOOT]") ok = number(out.boot);
        else if (key == "[FAMILY]") ok = number(out.family);
        else if (key == "[CYLINDERS]") ok = number(out.cylinders) && out.cylinders >= 1 && out.cylinders <= 8;
        else if (key == "[COILS]") ok = number(out.coils) && out.coils >= 1 && out.coils <= 8;
        else if (key == "[RPM FACTOR]") ok = number(out.rpmFactor) && out.rpmFactor >= 1;
        else if (key == "[BANKS]") ok = number(out.banks) && (out.banks == 1 || out.banks == 2);
        else if (key == "[FUEL]") {
            const QString f = value.toUpper();
            // Anything but LPG or CNG, in any case, fails the key; LPG sets cng back to false.
            ok = f == "LPG" || f == "CNG";
            out.cng = f == "CNG";
        } else if (key == "[IDLE RPM]") ok = number(out.idleRpm) && out.idleRpm >= 300;
        else if (key == "[AMBIENT C]") ok = number(out.ambient);
        else if (key == "[WARMUP S]") ok = number(out.warmupS) && out.warmupS > 0;
        else if (key == "[TURBO]") ok = number(out.turbo);
        else if (key == "[PETROL BIAS]") ok = number(out.petrolBias);
        else if (key == "[GAS PRESSURE]") ok = number(out.gasPressure) && out.gasPressure > 0;
        else if (key == "[PETROL OFFSET]") ok = number(out.petrolOffset);
        else if (key == "[FIRING ORDER]") {
            out.firingOrder.clear();
            for (const QString& p : value.split(' ', Qt::SkipEmptyParts)) {
                bool k = false;
                const int c = p.toInt(&k);
                // Cylinder indices run from 0 to 7. An empty value gives an empty order without
                // error.
                if (!k || c < 0 || c > 7) { ok = false; break; }
                out.firingOrder.push_back(c);
            }
        } else if (key == "[INJECTOR CHECK MS]") ok = number(out.injectorCheckMs);
        else if (key == "[RESTART MS]") ok = number(out.restartMs);
        else if (key == "[HOURS SCALE]") ok = number(out.hoursScale) && out.hoursScale > 0;
        else if (key == "[TIME]") {
            // The first word is the time in model ms and the rest is the command; a value without
            // a space, or with a leading one, fails.
            const int sp = value.indexOf(' ');
            ok = sp > 0 && toNumber(value.left(sp), n);
            if (ok) out.timeline.emplace_back(n, value.mid(sp + 1).trimmed());
        } else if (key == "[FAULT]") out.faults << value;
        else if (key == "[CONTROL]") out.control = controlSocketPath(value);
        else if (key == "[BASE]") {} // read first, above
        else if (key == "[OBD CAR]") {
            // Parsed only to check it; the raw text is kept, and SimEcu parses it again with its
            // own fallback.
            ObdCar car;
            ok = parseObdCar(value, car);
            out.obdCar = value;
        }
        else if (key == "[HIDDEN MAP]") {
            // flat <µs> | profile <file> <b0> | table <file>
            QStringList p = value.split(' ', Qt::SkipEmptyParts);
            // flat needs a number; profile needs a file and a number; table needs a file. Files
            // are resolved in place, so the stored text carries resolved paths with single spaces.
            const QString kind = p.isEmpty() ? QString() : p[0].toLower();
            bool num = false;
            if (kind == "flat" && p.size() == 2) { p[1].toDouble(&num); ok = num; }
            else if (kind == "profile" && p.size() == 3) { p[2].toDouble(&num); ok = num; p[1] = resolve(p[1]); }
            else if (kind == "table" && p.size() == 2) p[1] = resolve(p[1]);
            else ok = false;
            out.hiddenMap = p.join(' ');
        } else if (key == "[DEAD TIME]") ok = number(out.deadTimeUs) && out.deadTimeUs >= 0;
        else known = false;
        // The first bad value ends the parse, and keys already read stay in out.
        if (!ok) return fail(key, value);
        if (known) ++i; // the value line is consumed
    }
    // The sort is stable, so entries with equal times keep the order they were read in, with the
    // base's entries ahead of this layer's.
    std::stable_sort(out.timeline.begin(), out.timeline.end(),
                     [](const auto& a, const auto& b) { return a.first < b.first; });
    return true;
}

} // namespace

bool parseScenario(const QString& text, Scenario& out, QString* error, const QString& baseDir)
{
    // With no baseDir, relative names and "[BASE]" stay as written and resolve against the
    // process's current folder.
    return parseLayer(text, out, error, baseDir, 0);
}

bool readScenario(const QString& path, Scenario& out, QString* error)
{
    return readLayer(path, out, error, 0);
}

} // namespace sim
