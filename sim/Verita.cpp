/*
 * Builds the map of 24 rpm rows by 23 time columns that HiddenTruth holds, from a spec naming a
 * flat value, a coefficient profile or a table file. Lookups go through the axis vectors captured
 * by configure. petrolEquivalent then solves for the time an opening delivers through that map.
 * The free factor functions scale what is delivered for pressure and temperatures.
 */
#include "sim/Verita.h"

#include <QFile>
#include <QRegularExpression>
#include <QStringList>
#include <algorithm>
#include <cmath>
#include <vector>

namespace sim {

namespace {

// The lines of a text file, CR LF or LF.
bool readLines(const QString& path, QStringList& lines, QString* error)
{
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly)) {
        if (error) *error = QStringLiteral("cannot read %1").arg(path);
        return false;
    }
    // A trailing newline leaves a final empty string in the list.
    lines = QString::fromUtf8(f.readAll()).split(QRegularExpression(QStringLiteral("\r?\n")));
    return true;
}

bool numbers(const QString& line, std::vector<double>& out)
{
    out.clear();
    // Commas, semicolons and whitespace all separate values; a blank line gives no values and
    // still returns true.
    for (const QString& p : line.split(QRegularExpression(QStringLiteral("[,;\\s]+")), Qt::SkipEmptyParts)) {
        bool ok = false;
        const double v = p.toDouble(&ok);
        if (!ok) return false;
        out.push_back(v);
    }
    return true;
}

// A coefficient profile: [m] and [q] with 23 lines of 24 values (line c =
// injection-time column, value r = rpm row), [div_fact] with the divisor.
struct Coefficients {
    // Indexed [column][row], transposed against h, which is stored row-major as r * kCols + col.
    double m[23][24];
    double q[23][24];
    double d = 0;
};

bool readCoefficients(const QString& path, Coefficients& c, QString* error)
{
    QStringList lines;
    if (!readLines(path, lines, error)) return false;
    auto fail = [&](const QString& why) {
        if (error) *error = QStringLiteral("%1: %2").arg(path, why);
        return false;
    };
    bool haveM = false, haveQ = false;
    std::vector<double> v;
    for (int i = 0; i < lines.size(); ++i) {
        const QString key = lines[i].trimmed();
        if (key == "[m]" || key == "[q]") {
            auto& t = key == "[m]" ? c.m : c.q;
            for (int col = 0; col < 23; ++col) {
                if (i + 1 + col >= lines.size() || !numbers(lines[i + 1 + col], v) || v.size() != 24)
                    return fail(QStringLiteral("%1 needs 23 lines of 24 values").arg(key));
                for (int r = 0; r < 24; ++r) t[col][r] = v[std::size_t(r)];
            }
            (key == "[m]" ? haveM : haveQ) = true;
        } else if (key == "[div_fact]") {
            if (i + 1 >= lines.size() || !numbers(lines[i + 1], v) || v.size() != 1)
                return fail(QStringLiteral("[div_fact] needs one value"));
            c.d = v[0];
        }
    }
    // A zero divisor is rejected here because the profile divides every coefficient by it.
    if (!haveM || !haveQ || c.d == 0) return fail(QStringLiteral("[m], [q] or a non-zero [div_fact] missing"));
    return true;
}

} // namespace

bool HiddenTruth::configure(const QString& spec, const Start& s, QString* error)
{
    // The axes are copied before the spec is parsed, so row() and col() use them even when
    // configuration then fails.
    rpmVec = s.rpmVector;
    tinjVec = s.tinjVector;
    const QStringList w = spec.simplified().split(' ', Qt::SkipEmptyParts);
    auto fail = [&](const QString& why) {
        if (error) *error = QStringLiteral("[HIDDEN MAP] %1").arg(why);
        return false;
    };
    if (w.isEmpty()) {
        h.fill(384);
        return true;
    }
    const QString kind = w[0].toLower();
    if (kind == "flat" && w.size() == 2) {
        bool ok = false;
        const double v = w[1].toDouble(&ok);
        if (!ok) return fail(QStringLiteral("flat needs a number of µs"));
        h.fill(v);
        return true;
    }
    if (kind == "profile" && w.size() == 3) {
        bool ok = false;
        const double b0 = w[2].toDouble(&ok);
        if (!ok) return fail(QStringLiteral("profile needs a base in steps"));
        Coefficients c;
        if (!readCoefficients(w[1], c, error)) return false;
        // As the calibration shapes its result map: round((e + b) m / d + q / d)
        // with e the dead time in steps, then the whole map shifted so that
        // the idle cell holds b.
        const double e = std::nearbyint(s.deadUs / s.stepUs);
        std::array<double, kRows * kCols> steps{};
        for (int r = 0; r < kRows; ++r)
            for (int col = 0; col < kCols; ++col)
                steps[std::size_t(r * kCols + col)] =
                    std::nearbyint((e + b0) * c.m[col][r] / c.d + c.q[col][r] / c.d);
        // Example: if the idle cell computes to 10 steps and b0 is 12, shift is 2, so every cell
        // gains 2 steps before the conversion to µs.
        const double shift = b0 - steps[std::size_t(s.idleRow * kCols + s.idleCol)];
        for (std::size_t k = 0; k < h.size(); ++k) h[k] = (steps[k] + shift) * s.stepUs;
        return true;
    }
    if (kind == "table" && w.size() == 2) {
        QStringList lines;
        if (!readLines(w[1], lines, error)) return false;
        int r = 0;
        std::vector<double> v;
        for (const QString& line : lines) {
            // Blank lines are skipped anywhere; a 25th non-blank line fails because r has reached
            // kRows.
            if (line.trimmed().isEmpty()) continue;
            if (r >= kRows || !numbers(line, v) || v.size() != kCols)
                return fail(QStringLiteral("table needs 24 lines of 23 values"));
            // Unlike the profile's column lines, each table line is one rpm row of 23 column
            // values.
            for (int col = 0; col < kCols; ++col) h[std::size_t(r * kCols + col)] = v[std::size_t(col)];
            ++r;
        }
        if (r != kRows) return fail(QStringLiteral("table needs 24 lines of 23 values"));
        return true;
    }
    return fail(QStringLiteral("'%1' is not flat, profile or table").arg(spec));
}

int HiddenTruth::row(double rpm) const
{
    if (rpmVec.isEmpty()) return 0;
    // Each rpmVector byte covers 64 rpm and holds a row number; e.g. 2500 rpm reads entry 39. The
    // uint8_t cast keeps bytes above 127 from turning negative before the clamp.
    const int idx = std::clamp(int(rpm / 64), 0, int(rpmVec.size()) - 1);
    return std::clamp(int(uint8_t(rpmVec[idx])), 0, kRows - 1);
}

int HiddenTruth::col(double xUs) const
{
    if (tinjVec.isEmpty()) return 0;
    // Each tinjVector byte covers 128 µs, so 1000 µs reads entry 7.
    const int idx = std::clamp(int(xUs / 128), 0, int(tinjVec.size()) - 1);
    return std::clamp(int(uint8_t(tinjVec[idx])), 0, kCols - 1);
}

double HiddenTruth::at(double rpm, double xUs) const { return cell(row(rpm), col(xUs)); }

double HiddenTruth::petrolEquivalent(double rpm, double gUs, double deadUs, double petrolOffsetUs) const
{
    const double e = gUs - deadUs;
    // An opening no longer than the dead time delivers nothing.
    if (e <= 0) return 0;
    double x = e;
    // Three fixed-point steps of x = e - H(x), starting from x = e. With a flat 384 map, g 3000
    // and dead 1000, x stays at 2000 - 384 = 1616.
    for (int k = 0; k < 3; ++k) x = e - at(rpm, std::max(0.0, x));
    return std::max(0.0, x + petrolOffsetUs);
}

double pressureFactor(double gasPressure, double setPressure)
{
    // A non-positive set pressure gives 0 rather than dividing; negative gas pressure counts as 0.
    return setPressure > 0 ? std::max(0.0, gasPressure) / setPressure : 0;
}

// 1 at 46 °C, above 1 for colder gas and below 1 for warmer gas.
double gasTemperatureFactor(double tGas) { return (273.15 + 46) / (273.15 + tGas); }

double reducerFactor(double tReducer, bool cng)
{
    // Outside CNG, delivery drops 0.5 % per degree under 40 °C: 20 °C gives 0.9, and 40 °C or more
    // gives 1.
    return cng ? 1.0 : 1 - 0.005 * std::max(0.0, 40 - tReducer);
}

} // namespace sim
