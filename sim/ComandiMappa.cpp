// Map memory, the map parameter block and the two axis lookup vectors.
#include "sim/Comandi.h"

namespace sim {

namespace {

Result stato(uint8_t s) { return Result{s, {}, -1, false, 0}; }

// Read of `area` at (A_lo, A_hi) for L bytes: payload A_lo, A_hi, L.
Result readMap(const QByteArray& area, const QByteArray& payload)
{
    if (payload.size() != 3)
        return stato(StBadLength);
    // The address is little-endian: payload bytes 0x10, 0x02 give a = 0x0210 = 528.
    const int a = uint8_t(payload[0]) | (uint8_t(payload[1]) << 8);
    const int l = uint8_t(payload[2]);
    // Zero length, more than one reply's data, or a range past the area's end is out of range;
    // e.g. a = 528, l = 16 needs an area of at least 544 bytes.
    if (l == 0 || l > kMaxReplyData || a + l > area.size())
        return stato(StOutOfRange);
    Result r;
    r.data = area.mid(a, l);
    return r;
}

Result writeMap(QByteArray& area, const QByteArray& payload)
{
    // The size check comes first so payload[2] exists; the length byte must then match the bytes
    // that follow, e.g. L = 4 needs a 7-byte payload.
    if (payload.size() < 3 || payload.size() != 3 + uint8_t(payload[2]))
        return stato(StBadLength);
    const int a = uint8_t(payload[0]) | (uint8_t(payload[1]) << 8);
    const int l = uint8_t(payload[2]);
    if (l == 0 || l > kMaxReplyData || a + l > area.size())
        return stato(StOutOfRange);
    // Overwrites in place; the area never grows, since a + l was checked against its size.
    area.replace(a, l, payload.mid(3));
    return Result{};
}

// Vectors: payload offset, 0, L (then the bytes for a write).
Result readVector(const QByteArray& v, const QByteArray& payload)
{
    if (payload.size() != 3)
        return stato(StBadLength);
    const int o = uint8_t(payload[0]);
    const int l = uint8_t(payload[2]);
    // Vectors take a one-byte offset and the middle byte must be 0; here l = 0 passes and returns
    // no data, and no kMaxReplyData limit is checked.
    if (payload[1] != 0 || o + l > v.size())
        return stato(StOutOfRange);
    Result r;
    r.data = v.mid(o, l);
    return r;
}

Result writeVector(QByteArray& v, const QByteArray& payload)
{
    if (payload.size() < 3 || payload.size() != 3 + uint8_t(payload[2]))
        return stato(StBadLength);
    const int o = uint8_t(payload[0]);
    const int l = uint8_t(payload[2]);
    // The same checks as readVector; o + l within v.size() keeps the replace inside the vector.
    if (payload[1] != 0 || o + l > v.size())
        return stato(StOutOfRange);
    v.replace(o, l, payload.mid(3));
    return Result{};
}

} // namespace

void installMapCommands(CommandTable& t)
{
    // These handlers change only the RAM copies of the map, the block and the vectors.
    t.add(0x12, 2, [](SimEcu& ecu, const QByteArray& p) { return readMap(ecu.ram().map, p); });
    t.add(0x13, 5, [](SimEcu& ecu, const QByteArray& p) { return writeMap(ecu.ram().map, p); });
    t.add(0x31, 2, [](SimEcu& ecu, const QByteArray& p) {
        if (!p.isEmpty())
            return stato(StBadLength);
        Result r;
        r.data = ecu.ram().mapBlock;
        return r;
    });
    t.add(0x32, 2, [](SimEcu& ecu, const QByteArray& p) {
        // The parameter block is read and written only whole, kMapBlockBytes at a time.
        if (p.size() != kMapBlockBytes)
            return stato(StBadLength);
        ecu.ram().mapBlock = p;
        return Result{};
    });
    t.add(0x4B, 2, [](SimEcu& ecu, const QByteArray& p) { return readVector(ecu.ram().rpmVector, p); });
    t.add(0x4C, 5, [](SimEcu& ecu, const QByteArray& p) { return writeVector(ecu.ram().rpmVector, p); });
    t.add(0x4E, 2, [](SimEcu& ecu, const QByteArray& p) { return readVector(ecu.ram().tinjVector, p); });
    t.add(0x4F, 5, [](SimEcu& ecu, const QByteArray& p) { return writeVector(ecu.ram().tinjVector, p); });
}

} // namespace sim
