/*
 * Models the application flash as one byte array. The array runs from the first sector's start to
 * the last sector's end and is erased to 0xFF. Gaps between sectors take room in the array, but
 * inSectors refuses them, so writes and loaded records never land there. loadSectors replaces the
 * table and erases the array, so it must come before loadImage or loadBuiltInImage. The bootloader
 * side writes only over erased bytes and keeps a failure flag until the next erase.
 */
#include "sim/Flash.h"

#include "sim/Configurazione.h"
#include "sim/Testo.h"

#include <QFile>
#include <QRegularExpression>
#include <QStringList>

namespace sim {

namespace {

// Rising, touching sectors from 0xFC0000 to 0xFFEFFF, so the array built from them is 0x3F000
// (258048) bytes.
const std::pair<uint32_t, uint32_t> kShippedSectors[] = {
    {0xFC0000, 0xFC7FFF}, {0xFC8000, 0xFCFFFF}, {0xFD0000, 0xFD7FFF}, {0xFD8000, 0xFDFFFF},
    {0xFE0000, 0xFE7FFF}, {0xFE8000, 0xFEFFFF}, {0xFF0000, 0xFF3FFF}, {0xFF4000, 0xFF7FFF},
    {0xFF8000, 0xFF9FFF}, {0xFFA000, 0xFFBFFF}, {0xFFC000, 0xFFCFFF}, {0xFFD000, 0xFFDFFF},
    {0xFFE000, 0xFFE7FF}, {0xFFE800, 0xFFEFFF},
};

} // namespace

Flash::Flash()
{
    sectors.assign(std::begin(kShippedSectors), std::end(kShippedSectors));
    first = sectors.front().first;
    bytes = QByteArray(int(sectors.back().second - first + 1), char(0xFF));
}

bool Flash::loadSectors(const QString& path, QString* error)
{
    QList<QByteArray> raw;
    if (!readTextLines(path, raw, error)) return false;
    // A line is "H", eight hex digits, whitespace, anything, then "H" and eight hex digits ending
    // the line.
    static const QRegularExpression re(QStringLiteral("^H([0-9A-Fa-f]{8})\\s.*H([0-9A-Fa-f]{8})$"));
    std::vector<std::pair<uint32_t, uint32_t>> table;
    for (const QByteArray& l : raw) {
        const QString line = QString::fromLatin1(l);
        if (line.isEmpty()) continue;
        const auto m = re.match(line);
        if (!m.hasMatch()) {
            if (error) *error = QStringLiteral("%1: bad sector line '%2'").arg(path, line);
            return false;
        }
        const uint32_t a = m.captured(1).toUInt(nullptr, 16), b = m.captured(2).toUInt(nullptr, 16);
        // Refuses a zero start, a sector ending before it starts, one starting at or before the
        // previous end (touching is allowed) and a fifteenth sector.
        if (a == 0 || b < a || (!table.empty() && a <= table.back().second) || table.size() == 14) {
            if (error) *error = QStringLiteral("%1: sector '%2' out of order or too many").arg(path, line);
            return false;
        }
        table.emplace_back(a, b);
    }
    if (table.empty()) {
        if (error) *error = QStringLiteral("%1: no sector").arg(path);
        return false;
    }
    sectors = table;
    first = sectors.front().first;
    bytes = QByteArray(int(sectors.back().second - first + 1), char(0xFF));
    failed = false;
    return true;
}

bool Flash::loadImage(const QString& path, QString* error)
{
    QList<QByteArray> raw;
    if (!readTextLines(path, raw, error)) return false;
    QStringList lines;
    for (const QByteArray& l : raw) lines << QString::fromLatin1(l);
    for (int i = 0; i < lines.size(); ++i) {
        const QString line = lines[i];
        if (line == "[AdrFrmwarEcu]" && i + 1 < lines.size()) {
            bool ok = false;
            const uint32_t a = lines[i + 1].trimmed().toUInt(&ok, 16);
            if (ok) recordAt = a;
            continue;
        }
        if (!line.startsWith("S2")) continue;
        // An S2 record is a count byte, three address bytes, the data and a checksum; the count
        // covers everything after itself, so the record must hold count + 1 bytes and at least
        // five.
        const QByteArray rec = QByteArray::fromHex(line.mid(2).toLatin1());
        if (rec.size() < 5 || rec.size() != uint8_t(rec[0]) + 1) {
            if (error) *error = QStringLiteral("%1: bad record '%2'").arg(path, line);
            return false;
        }
        // All bytes must sum to 0xFF modulo 256: S205FC000012EC sums 05+FC+00+00+12 to 0x13, and
        // 0x13 + 0xEC = 0xFF, giving byte 0x12 at 0xFC0000.
        uint8_t sum = 0;
        for (char c : rec) sum += uint8_t(c);
        if (sum != 0xFF) {
            if (error) *error = QStringLiteral("%1: bad checksum in '%2'").arg(path, line);
            return false;
        }
        const uint32_t a = (uint32_t(uint8_t(rec[1])) << 16) | (uint32_t(uint8_t(rec[2])) << 8) | uint8_t(rec[3]);
        const QByteArray data = rec.mid(4, rec.size() - 5);
        // Records not wholly inside the sectors are skipped without error, and later records
        // overwrite earlier bytes with no erase check.
        if (inSectors(a, int(data.size()))) bytes.replace(int(a - first), int(data.size()), data);
    }
    return true;
}

void Flash::loadBuiltInImage()
{
    // Fixed seed, so the built-in code bytes are the same on every run.
    uint32_t x = 468;
    for (int k = 0; k < 16384; ++k) {
        x = (1103515245u * x + 12345u) & 0x7FFFFFFFu;
        if (inSectors(0xFC0000 + uint32_t(k), 1)) bytes[int(0xFC0000 + uint32_t(k) - first)] = char((x >> 16) & 0xFF);
    }
    recordAt = 0xFFE000;
    if (inSectors(recordAt, 38)) bytes.replace(int(recordAt - first), 38, defaultIdRecord());
}

bool Flash::inSectors(uint32_t address, int length) const
{
    if (length <= 0) return false;
    const uint64_t end = uint64_t(address) + uint64_t(length) - 1;
    // Sectors are in rising order; a run may cross from one into the next
    // only where they touch.
    uint64_t from = address;
    // Example on the shipped table: 0xFC7FFE with length 4 ends at 0xFC8001, past the first
    // sector, so the walk resumes at 0xFC8000, where the second sector starts, and succeeds; a gap
    // would stop it. The 64-bit end keeps runs near 0xFFFFFFFF from wrapping.
    for (const auto& [a, b] : sectors) {
        if (from < a) return false;
        if (from > b) continue;
        if (end <= b) return true;
        from = uint64_t(b) + 1;
    }
    return false;
}

QByteArray Flash::read(uint32_t address, int length) const
{
    // Checks only the array's span, not the sectors; anything outside reads as erased 0xFF bytes.
    if (address < first || uint64_t(address) + uint64_t(length) > uint64_t(first) + uint64_t(bytes.size()))
        return QByteArray(length, char(0xFF));
    return bytes.mid(int(address - first), length);
}

void Flash::erase()
{
    bytes.fill(char(0xFF));
    failed = false;
}

Flash::Write Flash::write(uint32_t address, const QByteArray& data)
{
    if (!inSectors(address, int(data.size()))) return Write::OutOfRange;
    const int off = int(address - first);
    // One non-erased byte refuses the whole block, writes nothing and marks the flash failed until
    // the next erase; an empty block counts as out of range.
    for (int k = 0; k < data.size(); ++k)
        if (uint8_t(bytes[off + k]) != 0xFF) {
            failed = true;
            return Write::NotErased;
        }
    bytes.replace(off, int(data.size()), data);
    return Write::Done;
}

bool Flash::valid() const
{
    // read pads with 0xFF outside the array, so a record there counts as blank.
    const QByteArray r = read(recordAt, 6);
    return !failed && r != QByteArray(6, char(0xFF));
}

void Flash::setRecordPrefix(const QByteArray& six)
{
    if (six.size() == 6 && inSectors(recordAt, 6)) bytes.replace(int(recordAt - first), 6, six);
}

} // namespace sim
