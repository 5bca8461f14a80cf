#pragma once
// Cuts the byte stream the ECU receives into request frames
// `41 02 L cmd payload X`: synchronises on 41 02, takes L + 2 bytes, and drops
// a partial frame when a gap inside it exceeds 20 ms. The checksum is judged
// by the ECU (a bad frame gets no reply).
#include <QByteArray>
#include <vector>

namespace sim {

class RequestFramer {
public:
    // Bytes that arrived at tUs; returns the frames they completed.
    std::vector<QByteArray> feed(const QByteArray& bytes, double tUs);
    void reset() { buf.clear(); }
    static constexpr double kGapUs = 20000;

private:
    QByteArray buf;
    double lastUs = 0;
};

} // namespace sim
