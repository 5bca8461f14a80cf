#pragma once
// The error block, the prepared table writes (changeover delays and the four
// compensation tables) and the preparation of the pressure frame.
#include <QByteArray>
#include <cstdint>

// Prepared write frames: complete ECU request frames built by the pages from
// an edited copy of the message (CreaTrama(0x41, 0x02, command, encoding)).
// Empty means nothing prepared. They keep their content after a send.
inline QByteArray TramaRitCom;   // message 6, 0x3D
inline QByteArray TramaComGas;   // message 8, 0x3A
inline QByteArray TramaComRid;   // message 7, 0x39
inline QByteArray TramaComPress; // message 9, 0x3B
inline QByteArray TramaComSmag;  // message 13, 0x5E

// Which compensation frames ScriviCompensazioni sends: 0 all, 1 gas
// temperature, 2 reducer temperature, 3 pressure, 4 lean-out.
inline int32_t CompensazioneScelta = 0;

// Reads message 4 (request 22). Ends at its first failed step, leaving link mode 2.
void LeggiErrori();
// Clears the ECU's error memory (0x14), waits 250 ms and reads message 4
// again (request 4). False at the first failed step (link mode 2 left then).
bool CancellaErrori();
// Sends TramaRitCom and reads message 6 back (request 14). No link-mode command.
bool ScriviRitardoCommutazione();
// Sends the compensation frames that CompensazioneScelta selects, in the order
// gas (8), reducer (7), pressure (9), lean-out (13), each followed by a read of
// its message; stops at the first failure. False also for a CompensazioneScelta
// outside 0..4 (nothing sent). No link-mode command (requests 15 and 16).
bool ScriviCompensazioni();
// TramaComPress := the frame of a copy of message 9 whose last value is
// `valore`; message 9 itself is not changed.
void PreparaTramaComPress(int32_t valore);

