/*
 * Collects incoming bytes in a buffer kept between feed calls, drops it after a silence longer
 * than kGapUs, and emits each frame as soon as its length byte is met.
 */
#include "sim/Framer.h"

#include <cstdint>

namespace sim {

std::vector<QByteArray> RequestFramer::feed(const QByteArray& bytes, double tUs)
{
    std::vector<QByteArray> out;
    if (!buf.isEmpty() && tUs - lastUs > kGapUs) buf.clear();
    if (!bytes.isEmpty()) lastUs = tUs;
    for (char c : bytes) {
        buf.append(c);
        // Resynchronise: drop bytes until the buffer starts a plausible frame.
        for (;;) {
            if (buf.isEmpty()) break;
            if (uint8_t(buf[0]) != 0x41) { buf.remove(0, 1); continue; }
            if (buf.size() >= 2 && uint8_t(buf[1]) != 0x02) { buf.remove(0, 1); continue; }
            if (buf.size() >= 3 && uint8_t(buf[2]) < 3) { buf.remove(0, 1); continue; }
            break;
        }
        // L counts itself through the checksum: with L = 3 the frame is 41 02 03 cmd X, five
        // bytes.
        if (buf.size() >= 3 && buf.size() == uint8_t(buf[2]) + 2) {
            out.push_back(buf);
            buf.clear();
        }
    }
    return out;
}

} // namespace sim
