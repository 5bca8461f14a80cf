/*
 * Fills a Memory image with a built-in factory configuration, or overlays it from a configuration
 * text of bracketed headers, each followed by one hexadecimal reply frame. The defaults size every
 * message block to its layout length and set fields through writeField; the text loader checks
 * each frame, then copies its data into a message block, the map, the map block, an adaptive table
 * or a vector. Areas not named in the text keep their content, and the map, block, vectors and
 * tables are never resized by it, so they must already have their sizes, as the defaults give
 * them.
 */
#include "sim/Configurazione.h"

#include <QFile>
#include <QList>

namespace sim {

namespace {

// Shorthand for writeField on message block msg of m.
void set(Memory& m, int msg, int field, qint64 v) { writeField(m.msg[msg], msg, field, v); }

// A 128- or 180-entry staircase through the given breakpoints: entry e holds
// the index of the last breakpoint <= e.
QByteArray staircase(const std::vector<int>& points, int size)
{
    QByteArray v(size, 0);
    for (int e = 0; e < size; ++e) {
        // Takes the last breakpoint not above e, which for ascending points is the largest; e.g.
        // points {0, 8, 12}: entries 0-7 hold 0, 8-11 hold 1, 12 on hold 2.
        int idx = 0;
        for (size_t k = 0; k < points.size(); ++k)
            if (points[k] <= e) idx = int(k);
        v[e] = char(idx);
    }
    return v;
}

} // namespace

QByteArray defaultIdRecord()
{
    QByteArray r;
    r.append(char(0x04)).append(char(0x68)).append(char(0x15)).append(char(0x02));
    r.append(char(0x20)).append(char(0x11)).append(char(0x00)).append(char(0x08));
    QByteArray text("LPG/CNG SEQ OBD ECU");
    // Pads the 19-character text with spaces to 30 bytes, after the 8 fixed bytes: a 38-byte
    // record.
    text = text.leftJustified(30, ' ');
    r.append(text);
    return r;
}

void loadDefaultConfiguration(Memory& m)
{
    // Every block starts as its layout length of zeros, so fields not set below read 0 and the set
    // calls write into sized blocks.
    for (int msg = 0; msg < kMessages; ++msg) m.msg[msg] = QByteArray(layout(msg).dataLength, 0);

    // Production data: serial 1, batch 1, week 7, year 11, built for 8 cylinders.
    set(m, 5, 0, 1); set(m, 5, 1, 1); set(m, 5, 2, 7); set(m, 5, 3, 11); set(m, 5, 6, 8);

    // Main configuration: a four-cylinder LPG installation.
    const std::pair<int, qint64> m3[] = {
        {0, 4}, {1, 4}, {2, 30}, {3, 10013}, {4, 101}, {5, 200}, {6, 1500}, {7, 70}, {8, 30},
        {13, 1}, {14, 1}, {15, 1}, {16, 1}, {25, 10}, {27, 4}, {28, 150}, {29, 350}, {30, 550},
        {31, 750}, {32, 30}, {33, 0x84}, {34, 200}, {35, 10013}, {36, 2000}, {37, 65535},
        {38, 1}, {39, 700}, {40, 2000}, {41, 100}, {42, 1}, {45, 47}, {47, 10}, {48, 15}, {50, 3}};
    for (auto [f, v] : m3) set(m, 3, f, v);

    // Changeover delays by temperature (°C, s; stored in units of 100 ms).
    const int temps[8] = {10, 20, 30, 40, 50, 60, 70, 80};
    const int delays[8] = {90, 60, 30, 20, 10, 5, 5, 5};
    // Even fields hold temperatures, odd ones the delays times ten; e.g. 10 °C gives field 0 = 10,
    // field 1 = 900.
    for (int i = 0; i < 8; ++i) { set(m, 6, 2 * i, temps[i]); set(m, 6, 2 * i + 1, delays[i] * 10); }

    // Reducer-temperature (7) and gas-temperature (8) compensation: 15 points.
    const int redT[15] = {10, 20, 30, 40, 50, 60, 70, 80, 90, 100, 105, 110, 115, 120, 125};
    const int redP[15] = {6, 4, 2, 1, 0, 0, 0, -1, -2, -3, -4, -5, -6, -7, -8};
    const int gasT[15] = {-20, -10, 0, 10, 20, 30, 40, 50, 60, 70, 80, 90, 100, 110, 120};
    const int gasP[15] = {-21, -18, -14, -11, -8, -5, -2, 1, 4, 8, 11, 14, 17, 20, 23};
    // Messages 7 and 8, and 9 and 13 below, share the layout: field 2i a point, field 2i + 1 its
    // correction.
    for (int i = 0; i < 15; ++i) {
        set(m, 7, 2 * i, redT[i]); set(m, 7, 2 * i + 1, redP[i]);
        set(m, 8, 2 * i, gasT[i]); set(m, 8, 2 * i + 1, gasP[i]);
    }
    // Pressure compensation, enabled; last value = changeover temperature + 1.
    const int prM[15] = {600, 700, 800, 900, 1000, 1100, 1200, 1300, 1400, 1500, 1600, 1800, 2000, 2500, 3000};
    const int prP[15] = {20, 15, 10, 5, 0, -4, -8, -12, -15, -18, -21, -26, -31, -40, -50};
    for (int i = 0; i < 15; ++i) { set(m, 9, 2 * i, prM[i]); set(m, 9, 2 * i + 1, prP[i]); }
    set(m, 9, 30, 1); set(m, 9, 31, 31);

    // Freeze frame: no frozen error.
    set(m, 10, 0, 255);

    // Lambda emulation.
    const int rpmAx[12] = {800, 1200, 1600, 2000, 2400, 2800, 3200, 3600, 4000, 4500, 5000, 6000};
    const int loadAx[4] = {300, 500, 700, 900};
    for (int i = 0; i < 12; ++i) set(m, 11, i, rpmAx[i]);
    for (int i = 0; i < 4; ++i) set(m, 11, 12 + i, loadAx[i]);
    for (int c = 16; c < 64; ++c) set(m, 11, c, 22);
    set(m, 11, 64, 2000); set(m, 11, 65, 40); set(m, 11, 66, 4); set(m, 11, 67, 40); set(m, 11, 68, 4);
    set(m, 11, 69, 1);

    set(m, 12, 1, 11); // generic OBD protocol

    // Lean-out compensation.
    const int loT[15] = {1000, 2000, 3000, 4000, 5000, 6000, 7000, 8000, 9000, 10000, 12000, 14000, 16000, 18000, 20000};
    const int loP[15] = {0, -2, -4, -5, -6, -6, -6, -5, -4, -3, -2, -1, 0, 0, 0};
    for (int i = 0; i < 15; ++i) { set(m, 13, 2 * i, loT[i]); set(m, 13, 2 * i + 1, loP[i]); }
    set(m, 13, 31, 8);

    set(m, 14, 2, 10000); set(m, 14, 3, 65535); set(m, 14, 4, 65535); set(m, 14, 5, 5); set(m, 14, 6, 10);
    for (int f = 30; f <= 44; ++f) set(m, 14, f, 8);

    // Strategy, sequence and error flags.
    set(m, 15, 0, 1000); set(m, 15, 1, 4800); set(m, 15, 2, 480); set(m, 15, 3, -20); set(m, 15, 4, 3);
    for (int i = 0; i < 8; ++i) { set(m, 15, 6 + i, i); set(m, 15, 79 + i, i); }
    for (int f = 15; f <= 18; ++f) set(m, 15, f, 3);
    for (int f = 23; f <= 42; ++f) set(m, 15, f, 1);
    set(m, 15, 47, 1); set(m, 15, 75, 200); set(m, 15, 76, 480); set(m, 15, 77, 2);

    // Map: more gas at short injection times.
    for (int r = 0; r < 24; ++r)
        for (int c = 0; c < 23; ++c)
            if (23 * r + c < kMapBytes) m.map[23 * r + c] = char(c <= 4 ? 2 : c <= 10 ? 1 : 0);
    const uint8_t block[16] = {60, 31, 10, 17, 0, 2, 16, 20, 50, 19, 15, 8, 5, 0, 0, 0};
    // mapBlock is sized here to 16 bytes; a [BLK_5] section later overwrites these bytes in place.
    m.mapBlock = QByteArray(reinterpret_cast<const char*>(block), 16);
    // E.g. entry 10 lies between breakpoints 8 and 12 and holds index 1; from entry 117 on every
    // entry holds 23.
    m.rpmVector = staircase({0, 8, 12, 16, 18, 21, 23, 26, 28, 31, 36, 42, 47, 52, 57, 62, 67, 73, 78, 83, 89, 94, 106, 117},
                            kRpmVectorBytes);
    // From entry 156 on every entry holds the last index, 22.
    m.tinjVector = staircase({0, 12, 16, 20, 23, 27, 31, 35, 39, 43, 47, 53, 59, 65, 70, 78, 86, 94, 102, 114, 125, 141, 156},
                             kTinjVectorBytes);
    for (auto& t : m.adaptive) t = QByteArray(kAdaptiveCells, 0);
}

void loadConfigurationText(const QByteArray& text, Memory& m)
{
    // Header line, then one reply frame in hexadecimal. The last occurrence
    // of a header wins.
    std::map<QByteArray, QByteArray> sections;
    // Split on '\n' only; trimmed() below also drops a trailing '\r'.
    const QList<QByteArray> lines = text.split('\n');
    for (int i = 0; i + 1 < lines.size(); ++i) {
        const QByteArray h = lines[i].trimmed();
        if (!h.startsWith('[') || !h.endsWith(']')) continue;
        const QByteArray hex = lines[i + 1].trimmed();
        const QByteArray frame = QByteArray::fromHex(hex);
        // fromHex skips invalid characters, so the size check rejects any line that is not purely
        // hex digits; the XOR of all frame bytes, the last one included, must be 0.
        if (frame.size() < 6 || frame.size() * 2 != hex.size() || xorOf(frame) != 0) continue;
        // Byte 2 must be the frame length minus 2, e.g. 8 for a 10-byte frame.
        if (uint8_t(frame[0]) != 0x42 || uint8_t(frame[1]) != 0x01 || uint8_t(frame[2]) + 2 != frame.size()) continue;
        // Data lies between the 5-byte head and the last byte: a 10-byte frame gives 4 data bytes.
        sections[h] = frame.mid(5, frame.size() - 6);
        // Skips the frame line so it is not taken as a header; when a frame fails, only its header
        // is skipped and the next line is tried as a header.
        ++i;
    }
    auto data = [&](const char* key) -> const QByteArray* {
        auto it = sections.find(QByteArray(key));
        return it == sections.end() ? nullptr : &it->second;
    };
    // Copies only what fits: bytes past the area's end are dropped, and a short source leaves the
    // rest of the area unchanged.
    auto into = [](QByteArray& area, const QByteArray& src, int offset) {
        for (int k = 0; k < src.size() && offset + k < area.size(); ++k) area[offset + k] = src[k];
    };
    const std::pair<const char*, int> msgs[] = {
        {"[COLL]", 5}, {"[BLK_2]", 2}, {"[BLK_3]", 3}, {"[BLK_6]", 15}, {"[RIT_COM]", 6},
        {"[COM_GAS]", 8}, {"[COM_RID]", 7}, {"[COM_PRESS]", 9}, {"[COM_SMAG]", 13},
        {"[EMULA_LAMBDA]", 11}, {"[OBD_DATA]", 12}, {"[OBD_DATA_DAT2]", 14}};
    for (auto [key, msg] : msgs)
        if (const QByteArray* d = data(key)) {
            // Reset to zeros first, so a short section leaves the remaining fields at 0, not at
            // their earlier values.
            m.msg[msg] = QByteArray(layout(msg).dataLength, 0);
            into(m.msg[msg], *d, 0);
        }
    if (const QByteArray* d = data("[BLK_5]")) into(m.mapBlock, *d, 0);
    const char* maps[5] = {"[MAP_0]", "[MAP_1]", "[MAP_2]", "[MAP_3]", "[MAP_4]"};
    // Map sections are 110-byte slices: [MAP_k] starts at offset 110k, e.g. [MAP_2] at 220.
    for (int k = 0; k < 5; ++k)
        if (const QByteArray* d = data(maps[k])) into(m.map, *d, 110 * k);
    const char* tables[4] = {"[TBenz]", "[TGas]", "[TRisult]", "[TIsto]"};
    for (int k = 0; k < 4; ++k)
        if (const QByteArray* d = data(tables[k])) into(m.adaptive[k], d->mid(1), 0);
    if (const QByteArray* d = data("[VET_RPM_0]")) into(m.rpmVector, *d, 0);
    // The second halves continue at entry 64 for rpm and at 90 for injection time.
    if (const QByteArray* d = data("[VET_RPM_1]")) into(m.rpmVector, *d, 64);
    if (const QByteArray* d = data("[VET_TINJ_0]")) into(m.tinjVector, *d, 0);
    if (const QByteArray* d = data("[VET_TINJ_1]")) into(m.tinjVector, *d, 90);
}

bool loadConfigurationFile(const QString& path, Memory& m, QString* error)
{
    QFile f(path);
    // A file that cannot be opened leaves m untouched and, when error is given, names the path; an
    // opened file always returns true, with bad sections simply skipped.
    if (!f.open(QIODevice::ReadOnly)) {
        if (error) *error = QStringLiteral("cannot read %1").arg(path);
        return false;
    }
    loadConfigurationText(f.readAll(), m);
    return true;
}

} // namespace sim
