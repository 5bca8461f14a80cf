/*
 * Converts the correction map's line mode between three forms. The first is the line model of nine
 * points with Alfa and Offset. The second is the 192-entry float table, whose entries 180..190
 * carry the model's parameters. The third is the 16-bit words in map memory.
 * CalcolaTabellaCorrezioni and CalcolaPuntiDaTabellaCorrezioni go between model and table, and
 * ImpaccaTabellaInMappa and EstraiTabellaDaMappa go between table and memory, each entry range
 * with its own unit. ConvertiTabellaInMatrice and ConvertiMatriceInTabella go between the table
 * and an 8-bit signed cell matrix. The shared globals TabellaCorrezioni and Retta are cleared by
 * ReimpostaGlobaliRetta.
 */
#include "ecu/TabellaRetta.h"

#include <algorithm>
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
    // d[k] is point k's correction: Y minus X minus Offset.
    std::array<float, 9> d{};
    for (int k = 0; k < 9; ++k)
        d[std::size_t(k)] = m.Y[std::size_t(k)] - m.X[std::size_t(k)] - m.Offset;

    // Linear interpolation of the correction between neighbouring points.
    for (int i = 1; i <= 8; ++i) {
        const float x0 = m.X[std::size_t(i - 1)], x1 = m.X[std::size_t(i)];
        const float d0 = d[std::size_t(i - 1)], d1 = d[std::size_t(i)];
        // Within each segment, entries whose petrol time lies in [x0, x1) are interpolated, and
        // the scan stops at the first entry past x1. Example: x0 = 0, x1 = 2.56, d0 = 0, d1 =
        // 0.256, Offset 0.5. For j = 10, t = 1.28, and the entry becomes 0.128 + 0.5 = 0.628.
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
    // Entries 172..179 all carry point 8's correction, overwriting what the interpolation left
    // there.
    for (int j = 173; j <= UltimaCorrezione; ++j)
        tabella[std::size_t(j)] = tabella[172];
    // Entries 180..190 hold the model's parameters, so CalcolaPuntiDaTabellaCorrezioni can rebuild
    // the model from the table alone.
    tabella[180] = m.Offset;
    tabella[181] = m.Alfa;
    tabella[182] = m.X[0];
    for (int k = 1; k <= 8; ++k)
        tabella[std::size_t(182 + k)] = static_cast<float>(Intero(double(m.X[std::size_t(k)]) / double(PassoTabella)));
}

void ImpaccaTabellaInMappa(TipoMappa& mappa, const TipoTabellaCorrezioni& tabella)
{
    // Clearing first leaves bytes 384..551 zero.
    mappa.Byte.fill(0);
    for (int k = 0; k < VociTabellaCorrezioni; ++k) {
        // Single-precision arithmetic, as the table is held: 0.004 ms is
        // exactly half a unit and rounds to even.
        const float e = tabella[std::size_t(k)];
        long v;
        // Each range has its own unit. Corrections are in 8 µs units: 0.012 ms gives 1.5, which
        // rounds to 2. Entries 180..181 are in thousandths: Alfa 1.25 gives 1250. Positions are
        // kept as whole steps.
        if (k <= UltimaCorrezione)
            v = Intero(static_cast<float>(e * 1000.0f) / 8.0f); // units of 8 µs
        else if (k <= 181)
            v = Intero(e * 1000.0f); // µs, thousandths
        else
            v = Intero(e);
        // The low 16 bits in two's complement.
        const auto w = static_cast<uint16_t>(static_cast<unsigned long>(v) & 0xFFFFu);
        // Low byte first: v = -3 becomes w = 0xFFFD and is stored as 0xFD, 0xFF.
        mappa.Byte[std::size_t(2 * k)] = static_cast<uint8_t>(w & 0xFF);
        mappa.Byte[std::size_t(2 * k + 1)] = static_cast<uint8_t>(w >> 8);
    }
}

void EstraiTabellaDaMappa(const TipoMappa& mappa, TipoTabellaCorrezioni& tabella)
{
    for (int k = 0; k < VociTabellaCorrezioni; ++k) {
        // Words above 32767 are negative, so bytes 0xFD, 0xFF give -3.
        int w = mappa.Byte[std::size_t(2 * k)] + 256 * mappa.Byte[std::size_t(2 * k + 1)];
        if (w > 32767)
            w -= 65536;
        float e;
        // This undoes the packing unit by unit. Example: word 125 in entries 0..179 gives 125 * 8
        // / 1000 = 1.0 ms.
        if (k <= UltimaCorrezione)
            e = static_cast<float>(w * 8.0 / 1000.0);
        else if (k <= 181)
            e = static_cast<float>(w / 1000.0);
        else
            e = static_cast<float>(w);
        tabella[std::size_t(k)] = e;
    }
}

long PassiDaPosizione(float ms) { return std::lrint(double(ms) / double(PassoTabella)); }

float ArrotondaDecimali(double v, int decimali)
{
    const double f = std::pow(10.0, decimali);
    // Example: v = 0.125 with 2 decimals gives 12.5, which rounds to 12 under the default rounding
    // mode, so the result is 0.12.
    return static_cast<float>(std::nearbyint(v * f) / f);
}

void CalcolaPuntiDaTabellaCorrezioni(TipoTabellaCorrezioni& t, ModelloRetta& m)
{
    // Points 0 and 8 are fixed; the others stay inside the table (a foreign
    // map may hold any word there) before they serve as indices.
    t[182] = 0;
    t[190] = PassiPuntoFinale;
    for (int k = 183; k <= 189; ++k) {
        float& e = t[std::size_t(k)];
        // The negated test also catches NaN, which becomes 0.
        if (!(e >= 0.0f))
            e = 0.0f;
        if (e > float(PassiPuntoFinale))
            e = float(PassiPuntoFinale);
    }
    // Points 1..6 are first held to point 7's position, and then each is held to its right
    // neighbour once. Example: positions 50, 40, 30 become 40, 30, 30.
    for (int k = 183; k <= 188; ++k)
        if (t[std::size_t(k)] > t[189])
            t[std::size_t(k)] = t[189];
    // One forward pass only: the spacing is the upkeep's business.
    for (int k = 183; k <= 188; ++k)
        if (t[std::size_t(k)] > t[std::size_t(k + 1)])
            t[std::size_t(k)] = t[std::size_t(k + 1)];
    if (t[180] < 0)
        t[180] = 0;
    m.Offset = t[180];
    if (t[181] < 0)
        t[181] = 0;
    m.Alfa = t[181];
    for (int i = 0; i <= 8; ++i) {
        const float pos = t[std::size_t(182 + i)];
        const long p = Intero(pos);
        m.XBase[std::size_t(i)] = PosizioneDaPassi(p);
        m.XSpostamento[std::size_t(i)] = 0;
        m.X[std::size_t(i)] = m.XBase[std::size_t(i)];
        if (p >= 0 && p <= UltimaCorrezione) {
            const float retta = (m.Alfa - 1.0f) * m.XBase[std::size_t(i)];
            // The enrichment is the table's correction less Offset and less the line's own rise
            // (Alfa - 1) * X. Example: Alfa 1.1, X 2.56, Offset 0.5 and an entry of 1.0 give 1.0 -
            // 0.5 - 0.256 = 0.244.
            m.Arricchimento[std::size_t(i)] = ArrotondaDecimali(double(t[std::size_t(p)] - m.Offset - retta), 2);
        } else {
            m.Arricchimento[std::size_t(i)] = 0;
        }
        // Y is rebuilt from the same terms, so the point lies on the line plus its enrichment.
        m.Y[std::size_t(i)] = m.Alfa * m.X[std::size_t(i)] + m.Arricchimento[std::size_t(i)] + m.Offset;
    }
}

void DisponiMatriceModDefault(ModelloRetta& m)
{
    m.Alfa = 1;
    m.Offset = 0;
    // All ten elements are set, element 9 included.
    for (std::size_t i = 0; i < 10; ++i) {
        m.XBase[i] = PosizioneDaPassi(PassiPosizioneDefault[i]);
        m.XSpostamento[i] = 0;
        m.X[i] = m.XBase[i];
        m.Y[i] = m.X[i] + m.Offset;
        m.Arricchimento[i] = 0;
    }
}

void ConvertiTabellaInMatrice(const TipoAsseTinj& asse, TipoMappa& mappa, const TipoTabellaCorrezioni& t,
                              int32_t passo)
{
    // A non-positive step falls back to 128 µs, so the division below never sees 0.
    if (passo <= 0)
        passo = 128;
    for (int i = 0; i < ColonneMappa; ++i) {
        // Breakpoints past the table read its last entry.
        const std::size_t voce = std::min<std::size_t>(asse[std::size_t(i)], VociTabellaCorrezioni - 1);
        const long us = Intero(double(t[voce]) * 1000.0);
        // Example with step 128: -300 µs gives -2 and 300 µs gives 2. The result is then held to a
        // signed byte and stored as its two's-complement byte.
        long v = us / passo; // toward zero
        v = std::clamp(v, -128L, 127L);
        for (int r = 0; r < RigheMappa; ++r)
            mappa(i, r) = static_cast<uint8_t>(v & 0xFF);
    }
}

void ConvertiMatriceInTabella(const TipoAsseTinj& asse, const TipoMappa& mappa, TipoTabellaCorrezioni& t,
                              int32_t passo)
{
    if (passo <= 0)
        passo = 128;
    for (int i = 0; i < ColonneMappa; ++i) {
        // Example: byte 0xFE is -2, and with step 128 that gives -0.256 ms.
        const int s = static_cast<int8_t>(mappa(i, i));
        const float v = ArrotondaDecimali(double(s) * passo / 1000.0, 6);
        if (i == 0)
            t[180] = v;
        // Each column writes from its breakpoint up to 179, so a later breakpoint overwrites the
        // tail. Entries below asse(0) keep what they held.
        for (int j = asse[std::size_t(i)]; j <= UltimaCorrezione; ++j)
            t[std::size_t(j)] = v;
    }
    // The slope is computed after the loop, so it sees the finished step function.
    t[181] = (t[172] - t[0]) / 21.888f + 1.0f;
}
