#pragma once
// Line mode of the correction map: the line model the line page edits, the
// 192-entry correction table derived from it, and the packing of that table
// into the 552 bytes of map memory (192 signed 16-bit words, low byte first,
// in bytes 0..383; bytes 384..551 zero).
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
