#pragma once
// The axes of the correction map. The program edits them as breakpoints
// (AsseRpm: 24 in units of 64 rpm; AsseTinj: 23 in units of 0.128 ms); the
// ECU holds them as lookup vectors whose entry i is the map row (column) that
// contains position i (128 rpm positions, 180 injection-time positions).
#include <array>
#include <cstdint>

inline constexpr int PuntiAsseRpm = 24;
inline constexpr int PuntiAsseTinj = 23;
inline constexpr int LunghezzaVettoreRpm = 128;
inline constexpr int LunghezzaVettoreTinj = 180;

using TipoAsseRpm = std::array<uint8_t, PuntiAsseRpm>;
using TipoAsseTinj = std::array<uint8_t, PuntiAsseTinj>;
using TipoVettoreRpm = std::array<uint8_t, LunghezzaVettoreRpm>;
using TipoVettoreTinj = std::array<uint8_t, LunghezzaVettoreTinj>;

// ECU commands of the vectors: payload offset, 0, length (then the bytes).
inline constexpr uint8_t CmdLeggiVettoreRpm = 0x4B;
inline constexpr uint8_t CmdScriviVettoreRpm = 0x4C;
inline constexpr uint8_t CmdLeggiVettoreTinj = 0x4E;
inline constexpr uint8_t CmdScriviVettoreTinj = 0x4F;

// --- program-wide values -----------------------------------------------------
inline TipoAsseRpm AsseRpm{};
inline TipoAsseTinj AsseTinj{};
inline TipoVettoreRpm VettoreAsseRpm{};
inline TipoVettoreTinj VettoreAsseTinj{};

// Resets the four arrays above to zero.
void ReimpostaGlobaliAssi();

// Under link mode 2: with scrivi, writes both vectors (two halves each: rpm
// 0/64 length 64, injection time 0/90 length 90), then reads both back into
// the arrays (only after all four reads succeeded). The link mode of the last
// reply is given back on every path. 0 on success, 4 on any failure (the
// arrays then keep their contents).
int32_t LeggiScriviAssi(TipoVettoreRpm& vettoreRpm, TipoVettoreTinj& vettoreTinj, bool scrivi);

// direzione -1: breakpoints from the vectors; any other value: vectors from
// the breakpoints. Only the destination pair changes, and only on success.
// A failure shows a critical box (dictionary entry 65 rpm vector, 66
// injection-time vector, 67 rpm breakpoints, 68 injection-time breakpoints)
// titled with the main window's caption and gives false.
bool ConvertiAssi(TipoVettoreRpm& vettoreRpm, TipoVettoreTinj& vettoreTinj, TipoAsseRpm& asseRpm,
                  TipoAsseTinj& asseTinj, int16_t direzione);
