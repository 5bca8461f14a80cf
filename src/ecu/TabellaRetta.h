#pragma once
// Line mode of the correction map: the line model the line page edits, the
// 192-entry correction table derived from it, and the packing of that table
// into the 552 bytes of map memory (192 signed 16-bit words, low byte first,
// in bytes 0..383; bytes 384..551 zero).
#include "ecu/Assi.h"
#include "ecu/Mappa.h"

#include <array>

inline constexpr int VociTabellaCorrezioni = 192;
using TipoTabellaCorrezioni = std::array<float, VociTabellaCorrezioni>;

// The line: nine points (element 9 is set by the resets and read by nothing).
// Times in ms; Y without the gas dead time.
struct ModelloRetta {
    std::array<float, 10> X{};
    std::array<float, 10> Y{};
    std::array<float, 10> XBase{};
    std::array<float, 10> XSpostamento{};
    std::array<float, 10> Arricchimento{};
    float Alfa = 0;
    float Offset = 0;
};

// Entries 0..179: correction (ms) at petrol time j * 0.128 ms; 180 Offset (ms);
// 181 Alfa; 182..190 point positions in steps of 0.128 ms; 191 carried.
inline TipoTabellaCorrezioni TabellaCorrezioni{};
inline ModelloRetta Retta;

// Resets TabellaCorrezioni and Retta to zero.
void ReimpostaGlobaliRetta();

// Model to table: entries 0..190 (191 is not written).
void CalcolaTabellaCorrezioni(TipoTabellaCorrezioni& tabella, const ModelloRetta& modello);
// Table to map memory: overwrites all 552 bytes.
void ImpaccaTabellaInMappa(TipoMappa& mappa, const TipoTabellaCorrezioni& tabella);
// Map memory to table: overwrites all 192 entries from bytes 0..383.
void EstraiTabellaDaMappa(const TipoMappa& mappa, TipoTabellaCorrezioni& tabella);

// One table step, ms: the unit of every point position.
inline constexpr float PassoTabellaRetta = 0.128f;
// Table steps of point 8 (22.016 ms) and of the unused element 9 (23.168 ms).
inline constexpr int PassiPuntoFinale = 172;
// Default positions of the points, in table steps (element 9 read by nothing).
inline constexpr std::array<int, 10> PassiPosizioneDefault{0, 20, 40, 59, 79, 98, 118, 137, 172, 181};

// Position of a whole number of table steps, ms, computed as the table's own
// petrol times are, so that a point and the table entry it stands on compare
// equal.
inline float PosizioneDaPassi(long passi) { return static_cast<float>(passi) * PassoTabellaRetta; }
// Nearest whole number of table steps of a position (halves to even).
long PassiDaPosizione(float ms);
// Round(v, n): n decimals, halves to even, evaluated in double precision from
// the stored value.
float ArrotondaDecimali(double v, int decimali);

// Table to model: tidies entries 180..190 (points 0 and 8 fixed, positions
// clamped to 0..172 and ordered by one forward pass, Offset and Alfa not
// negative) and rebuilds points 0..8, Alfa and Offset. A position outside
// the table keeps the point's previous enrichment; element 9 is not touched.
void CalcolaPuntiDaTabellaCorrezioni(TipoTabellaCorrezioni& tabella, ModelloRetta& modello);
// The default model: default positions, Alfa 1, Offset 0, no enrichment.
void DisponiMatriceModDefault(ModelloRetta& modello);
// Line to matrix: every map cell of column i (all 24 rows) gets the table's
// correction at breakpoint asse(i), in correction steps (passo µs), held to
// -128..127.
void ConvertiTabellaInMatrice(const TipoAsseTinj& asse, TipoMappa& mappa, const TipoTabellaCorrezioni& tabella,
                              int32_t passo);
// Matrix to line: the map's diagonal becomes a step function in entries
// asse(0)..179, entry 180 the value of cell (0, 0), entry 181 the overall
// slope of the entries 0..172.
void ConvertiMatriceInTabella(const TipoAsseTinj& asse, const TipoMappa& mappa, TipoTabellaCorrezioni& tabella,
                              int32_t passo);
