#pragma once
// The one checksum of every ECU frame: the XOR of all the bytes before it,
// so the XOR of a whole undamaged frame is 0. Shared by the program, the
// communication process and the simulated ECU; header-only, no Qt.
#include <cstdint>

// XOR of the first n bytes (0 for none).
inline uint8_t ChecksumXor(const void* dati, long long n)
{
    const auto* b = static_cast<const unsigned char*>(dati);
    uint8_t x = 0;
    for (long long i = 0; i < n; ++i)
        x ^= b[i];
    return x;
}

// True when the n bytes hold a whole frame closed by its checksum.
inline bool ChecksumBuono(const void* dati, long long n) { return n > 0 && ChecksumXor(dati, n) == 0; }
