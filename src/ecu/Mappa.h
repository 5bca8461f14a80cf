#pragma once
// The correction map and its parameter block: the in-memory forms the whole
// program shares, and their transfer to and from the ECU.
//
// The map is 24 rpm rows by 23 injection-time columns of signed bytes
// (two's complement held as bytes), stored in the ECU's own memory order with
// the injection-time index running fastest: byte 23 * row + column. It moves
// in five fixed chunks (offsets 0, 110, 220, 330, 440; the last one 112 bytes
// long) with commands 0x12 (read) and 0x13 (write); the 16-byte parameter
// block with 0x31 (read) and 0x32 (write).
#include <QByteArray>
#include <array>
#include <cstdint>

inline constexpr int ColonneMappa = 23;   // injection-time breakpoints
inline constexpr int RigheMappa = 24;     // rpm breakpoints
inline constexpr int ByteMappa = ColonneMappa * RigheMappa; // 552
inline constexpr int ByteMatSoglie = 16;
inline constexpr int NumeroBlocchiMappa = 5;

// The map, indexed as (column, row) like the ECU's map: cell(c, r) is byte
// 23 * r + c of Byte.
struct TipoMappa {
    std::array<uint8_t, ByteMappa> Byte{};

    uint8_t& operator()(int colonna, int riga) { return Byte.at(std::size_t(ColonneMappa * riga + colonna)); }
    uint8_t operator()(int colonna, int riga) const { return Byte.at(std::size_t(ColonneMappa * riga + colonna)); }
    bool operator==(const TipoMappa&) const = default;
};

// The map parameter block, in the ECU's order (byte 15: bit 2 line mode,
// bit 3 simplified map; byte 14: mask of injectors edited together).
using TipoMatSoglie = std::array<uint8_t, ByteMatSoglie>;

// One map chunk: offset in map memory (sent low byte first) and length.
struct BloccoMappa {
    int Indirizzo;
    int Lunghezza;
};
inline constexpr std::array<BloccoMappa, NumeroBlocchiMappa> BlocchiMappa{
    {{0, 110}, {110, 110}, {220, 110}, {330, 110}, {440, 112}}};

// ECU commands of the map and its block.
inline constexpr uint8_t CmdLeggiMappa = 0x12;
inline constexpr uint8_t CmdScriviMappa = 0x13;
inline constexpr uint8_t CmdLeggiMatSoglie = 0x31;
inline constexpr uint8_t CmdScriviMatSoglie = 0x32;

// --- program-wide values -----------------------------------------------------
inline TipoMappa MappaCorrezione;      // the map as last read, loaded or written
inline TipoMappa MappaCorrezioneUndo;  // the editors' undo copy; baseline of ScriviMappa
inline TipoMatSoglie MatSoglie{};          // the block as last read, loaded or written
inline TipoMatSoglie MatSoglieNuova{};     // the pages' edit copy, sent by ScriviMatSoglie
inline TipoMatSoglie MatSogliePrecedente{}; // partner of the undo copy; baseline of ScriviMappa

// Resets the values above to their start-up state (all zero).
void ReimpostaGlobaliMappa();

// --- operations ----------------------------------------------------------------
// Reads the five chunks and the block under link mode 2, then gives the link
// mode back. 0 on success (map and block replaced); otherwise the InviaComando
// result of the failing step, link mode 2 left in force and both arrays as
// they were.
int32_t LeggiMappa(TipoMappa& mappa, TipoMatSoglie& blocco);

// Writes the chunks of mappa that differ from vecchiaMappa and the block when
// it differs from vecchioBlocco (everything when forza), then reads back what
// it wrote; map and block take what the ECU returned. Bracketed by link mode 2
// and the link mode of the last reply, given back on every path. True when
// everything was written and read back; on false both arrays keep their
// contents. The old copies are only read.
bool ScriviMappa(TipoMappa& mappa, const TipoMappa& vecchiaMappa, TipoMatSoglie& blocco,
                 const TipoMatSoglie& vecchioBlocco, bool forza);

// Sends blocco with 0x32, reads it back with 0x31; blocco and copia both take
// the ECU's block. No link-mode command. blocco and copia may be one array.
bool ScriviMatSoglie(TipoMatSoglie& blocco, TipoMatSoglie& copia);

void CopiaMappa(const TipoMappa& sorgente, TipoMappa& destinazione);

// Keeps MatSoglie byte 14 (group mask) within the cylinder count of message 3
// field 1; a mask of 0 and counts outside 1..7 leave it alone. Nothing is sent.
void AllineaMaschereCilindri();

// The map as one 552-byte string in ECU order, and back (a shorter string
// leaves the bytes beyond it alone).
QByteArray MappaInByte(const TipoMappa& mappa);
void ByteInMappa(const QByteArray& dati, TipoMappa& mappa);
