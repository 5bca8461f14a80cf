#include "sim/Layout.h"

#include <cstring>

namespace sim {

namespace {

// Field types per message, in field order, from data byte 0.
const MessageLayout kLayouts[kMessages] = {
    {0x21, -1, 38, "bbbbbb"},
    {0x0C, -1, 95, "wwwwwwwwwwwwwwwwwwwwwwwwsssssssswwwwwbbbwwssbcccwwcc"},
    {0x0D, 0x10, 17, "bbbwwbswbwbb"},
    {0x0E, 0x11, 75, "bbswwwwbbbbbbbbbbssssssssbbbwwwwbbwwwwbwwwbbbbbbbbb"},
    {0x0F, -1, 64, "bbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbb"},
    {0x30, 0x2C, 16, "wwbbwwbbww"},
    {0x3C, 0x3D, 32, "swswswswswswswsw"},
    {0x36, 0x39, 32, "cccccccccccccccccccccccccccccccc"},
    {0x37, 0x3A, 32, "cccccccccccccccccccccccccccccccc"},
    {0x38, 0x3B, 64, "wswswswswswswswswswswswswswswsws"},
    {0x16, -1, 16, "bbwwwssww"},
    // 12 rpm and 4 load breakpoints, 48 cells (column c, row r at 16 + 4c + r),
    // the 16-bit activation delay, four output levels, two probe kinds.
    {0x41, 0x42, 88, "wwwwwwwwwwwwwwww" "bbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbb" "wbbbbbb"},
    {0x44, 0x45, 88, "bbbbbbbbbbbbbbbbbbcbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbb"},
    {0x5D, 0x5E, 64, "wswswswswswswswswswswswswswswsww"},
    {0x62, 0x63, 48, "bbwwwbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbb"},
    {0x6E, 0x6F, 96, "wwwssbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbwwbbbbbbbbbbbb"},
};

} // namespace

const MessageLayout& layout(int msg) { return kLayouts[msg]; }

int messageForReadCmd(uint8_t cmd)
{
    for (int m = 0; m < kMessages; ++m)
        if (kLayouts[m].readCmd == cmd) return m;
    return -1;
}

int messageForWriteCmd(uint8_t cmd)
{
    for (int m = 0; m < kMessages; ++m)
        if (kLayouts[m].writeCmd == cmd) return m;
    return -1;
}

int fieldCount(int msg)
{
    if (msg < 0 || msg >= kMessages) return 0;
    return int(std::strlen(kLayouts[msg].types));
}

std::optional<FieldPos> fieldPos(int msg, int field)
{
    if (field < 0 || field >= fieldCount(msg)) return std::nullopt;
    const char* t = kLayouts[msg].types;
    int off = 0;
    for (int f = 0; f < field; ++f) off += (t[f] == 'w' || t[f] == 's') ? 2 : 1;
    const char c = t[field];
    return FieldPos{off, (c == 'w' || c == 's') ? 2 : 1, c == 'c' || c == 's'};
}

qint64 readField(const QByteArray& data, int msg, int field)
{
    const auto p = fieldPos(msg, field);
    if (!p || p->offset + p->width > data.size()) return 0;
    const auto* d = reinterpret_cast<const uint8_t*>(data.constData()) + p->offset;
    if (p->width == 1) return p->isSigned ? qint64(int8_t(d[0])) : qint64(d[0]);
    const uint16_t v = uint16_t(d[0] | (d[1] << 8));
    return p->isSigned ? qint64(int16_t(v)) : qint64(v);
}

void writeField(QByteArray& data, int msg, int field, qint64 value)
{
    const auto p = fieldPos(msg, field);
    if (!p || p->offset + p->width > data.size()) return;
    data[p->offset] = char(value & 0xFF);
    if (p->width == 2) data[p->offset + 1] = char((value >> 8) & 0xFF);
}

int familyBaud(int code)
{
    switch (code) {
    case 1: return 57600;
    case 2: return 115200;
    case 3: return 38400;
    case 4: return 19200;
    case 5: return 9600;
    default: return 0;
    }
}

} // namespace sim
