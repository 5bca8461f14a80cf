#include "ecu/TabellaRetta.h"

#include <cmath>

void ReimpostaGlobaliRetta()
{
    TabellaCorrezioni.fill(0.0f);
    Retta = ModelloRetta{};
}

namespace {
// Nearest integer, halves to even.
long Intero(double v) { return std::lrint(v); }

constexpr int UltimaCorrezione = 179; // entries 0..179: corrections in ms
constexpr float PassoTabella = 0.128f; // ms per table step
} // namespace

void CalcolaTabellaCorrezioni(TipoTabellaCorrezioni& tabella, const ModelloRetta& m)
{
    std::array<float, 9> d{};
    for (int k = 0; k < 9; ++k)
        d[std::size_t(k)] = m.Y[std::size_t(k)] - m.X[std::size_t(k)] - m.Offset;

    // Linear interpolation of the correction between neighbouring points.
    for (int i = 1; i <= 8; ++i) {
        const float x0 = m.X[std::size_t(i - 1)], x1 = m.X[std::size_t(i)];
        const float d0 = d[std::size_t(i - 1)], d1 = d[std::size_t(i)];
        for (int j = 0; j < VociTabellaCorrezioni; ++j) {
            const float t = static_cast<float>(j) * PassoTabella;
            if (x0 <= t && t < x1)
                tabella[std::size_t(j)] = d0 + (d1 - d0) / (x1 - x0) * (t - x0) + m.Offset;
            else if (t > x1)
                break;
        }
    }
    // From point 8 on the correction stays that of point 8.
    tabella[172] = m.Y[8] - m.X[8];
    for (int j = 173; j <= UltimaCorrezione; ++j)
        tabella[std::size_t(j)] = tabella[172];
    tabella[180] = m.Offset;
    tabella[181] = m.Alfa;
    tabella[182] = m.X[0];
    for (int k = 1; k <= 8; ++k)
        tabella[std::size_t(182 + k)] = static_cast<float>(Intero(double(m.X[std::size_t(k)]) / double(PassoTabella)));
}

void ImpaccaTabellaInMappa(TipoMappa& mappa, const TipoTabellaCorrezioni& tabella)
{
    mappa.Byte.fill(0);
    for (int k = 0; k < VociTabellaCorrezioni; ++k) {
        // Single-precision arithmetic, as the table is held: 0.004 ms is
        // exactly half a unit and rounds to even.
        const float e = tabella[std::size_t(k)];
        long v;
        if (k <= UltimaCorrezione)
            v = Intero(static_cast<float>(e * 1000.0f) / 8.0f); // units of 8 µs
        else if (k <= 181)
            v = Intero(e * 1000.0f); // µs, thousandths
        else
            v = Intero(e);
        // The low 16 bits in two's complement.
        const auto w = static_cast<uint16_t>(static_cast<unsigned long>(v) & 0xFFFFu);
        mappa.Byte[std::size_t(2 * k)] = static_cast<uint8_t>(w & 0xFF);
        mappa.Byte[std::size_t(2 * k + 1)] = static_cast<uint8_t>(w >> 8);
    }
}

void EstraiTabellaDaMappa(const TipoMappa& mappa, TipoTabellaCorrezioni& tabella)
{
    for (int k = 0; k < VociTabellaCorrezioni; ++k) {
        int w = mappa.Byte[std::size_t(2 * k)] + 256 * mappa.Byte[std::size_t(2 * k + 1)];
        if (w > 32767)
            w -= 65536;
        float e;
        if (k <= UltimaCorrezione)
            e = static_cast<float>(w * 8.0 / 1000.0);
        else if (k <= 181)
            e = static_cast<float>(w / 1000.0);
        else
            e = static_cast<float>(w);
        tabella[std::size_t(k)] = e;
    }
}
