#pragma once
// The two ECU operations that take a sequence of writes rather than one:
// the fuel changeover (petrol <-> gas) and the injector state steps (one
// injector, or all of them after a change of the cylinder count).
//
// Both read messages 2 and 3 fresh into local copies, walk the ECU through
// writes of message 2 (0x10) or 3 (0x11) with waits and polls in between,
// and bracket the whole with link mode 2, giving the kept link mode back on
// every path. Neither shows a message box: a false result is reported by the
// caller.
#include "core/Messaggio.h"

#include <cstdint>

// Injector state codes of message 3 field 16 - i (injector i + 1).
enum CodiceIniettore : int32_t {
    IniettoreSpento = 0,       // cylinder on petrol
    IniettorePrimoPasso = 1,   // first step of bringing it in (written here)
    IniettoreSecondoPasso = 2, // second step; the ECU itself then reports 3
    IniettoreAGas = 3,
    IniettoreProvaBenzina = 4, // this cylinder on petrol, the others on gas (only on gas)
};

// Kinds of injector request.
enum TipoRichiestaIniettore : uint8_t {
    NessunaRichiestaIniettori = 0,
    RichiestaUnIniettore = 1,      // ValoreRichiestaIniettori = injector index 0..7
    RichiestaNumeroCilindri = 2,   // ValoreRichiestaIniettori = new cylinder count
};

// --- the one pending injector request ------------------------------------------
// Set by the injector pop-up and the setup page just before they post
// RichiestaImpostaIniettori (13); reset by ImpostaIniettori.
inline uint8_t TipoRichiestaIniettori = NessunaRichiestaIniettori;
inline uint8_t ValoreRichiestaIniettori = 0;
inline int16_t StatoRichiestoIniettori = -1;  // 0, 3 or 4 (a cylinder-count change: 3); -1 none
// For a cylinder-count change: the copy of message 3 prepared by the setup
// page (field 1 the new count, field 0 equal to it, codes 0 beyond the count,
// offsets 24 - i zero, field 3 recomputed). Fields 0, 1, 3, 16 - i and
// 24 - i are taken over from it.
inline Messaggio Messaggio3Cilindri;

// Waits of the sequences (microseconds).
inline constexpr double AttesaPassoIniettore_usec = 150'000;
inline constexpr double AttesaPollCommutazione_usec = 250'000;
inline constexpr double AttesaCommutazione_usec = 500'000;
inline constexpr double AttesaRiletturaIniettori_usec = 250'000; // before message 3 is read back
// Poll limits: message-2 reads of the changeover, message-3 reads waiting for code 3.
inline constexpr int MaxLettureCommutazione = 8;
inline constexpr int MaxLettureIniettore = 22;
// A cylinder-count change on gas stops after this many writes.
inline constexpr int MaxScrittureCilindri = 21;

// Switches the engine to the other fuel: gas when the ECU runs on petrol and
// petrol is requested (or gas is requested while injector 1 is still at its
// first step), petrol otherwise. The handshake bit 0 of message 2 field 2 is
// set for the time of the sequence when it was clear, and cleared again at
// its end. True when every frame was exchanged and, when the sequence polled,
// the ECU reached the target fuel. False on a failed frame (the handshake bit
// is then put back when it had been set) and when the ECU never reported the
// target fuel (the bit is cleared all the same): the fuel did not change.
// The message table itself is not changed.
bool CommutaCarburante();

// Set by CommutaCarburante: true when its last run ended because the ECU
// never reported the target fuel (every frame was exchanged), so the caller
// can tell the fitter that the fuel did not change rather than that the
// link failed.
inline bool CarburanteNonCambiato = false;
// Dictionary entry of that message.
inline constexpr int VoceCarburanteNonCambiato = 363;

// Carries out the pending injector request. False at once, with nothing
// sent, when there is none. Otherwise true when every frame was exchanged
// and message 3 was read back into the message table; the request variables
// are reset on every path after that first check. On a failed frame the
// message table keeps its previous message 3.
bool ImpostaIniettori();

// The target fuel (0 petrol, 3 gas) of a changeover from message 2 fields 0,
// 1 and message 3 field 16 as read.
int32_t CarburanteObiettivo(int32_t richiesto, int32_t inUso, int32_t codiceIniettore1);

// Request variables back to their start-up state (tests use it between cases).
void ReimpostaGlobaliCommutazione();
