#pragma once
// Read-modify-write of the messages that carry an edit list, and the
// production-data write of message 5.
//
// Each writer: keep the link mode, set link mode 2, read the message, apply
// its list, encode and send it with the write command, read it back (stored
// as Risposta and decoded), give the link mode back. True on success, with the
// list emptied; false on any failed step, with the list kept and the link mode
// given back. A step counts as good only when the link answered, the ECU
// answered and its reply is a valid frame long enough for the message.
//
// The values after a failure: before the write they are those just read; a
// write that fails puts them back; a write the ECU acknowledged whose
// read-back fails leaves the written values (the ECU holds them). Once the
// write frame went out the message is marked to be read again (Transazione:
// SegnaDaRileggere) by the next polling step or connection.
#include <QByteArray>
#include <cstdint>

// The prepared write frame of message 5 (command 0x2C), built by the
// production-data field of the miscellaneous page; request 19 passes it to
// ScriviMessaggio5.
inline QByteArray TramaColl;

bool ScriviMessaggio2();  // ModificheMessaggio2, 0x10
// ModificheMessaggio3, 0x11; on success also recomputes FattoreRpm and
// refreshes the injector pop-up (page 3), the level pop-up (page 4) and the
// setup page (pages 2 and 3). A write acknowledged but not read back also
// recomputes FattoreRpm from the written counts (no page refresh).
bool ScriviMessaggio3();
bool ScriviMessaggio11(); // ModificheMessaggio11, 0x42
bool ScriviMessaggio12(); // ModificheMessaggio12, 0x45
bool ScriviMessaggio14(); // ModificheMessaggio14, 0x63
bool ScriviMessaggio15(); // ModificheMessaggio15, 0x6F

// Reads the first message a failed read-back left marked, as polling reads
// it; unmarks it when the read is good. Message 3 then recomputes FattoreRpm
// and, when its values changed, refreshes its pages as a write does.
void RileggiMessaggioInSospeso();

// The writer of any message with a list (2, 3, 11, 12, 14, 15): the common
// read-modify-write without the message-3 extras. False for another message.
bool ScriviMessaggioDaLista(int numeroMessaggio);

// Sends the prepared message-5 frame, stores the block under the long ECU
// wait (0x15), sets the normal wait again and reads message 5 back. A failed
// store also sets the normal wait again before the mode goes back.
bool ScriviMessaggio5(const QByteArray& trama);

// The four bytes of pipe command 8 for a wait in ms: low byte, high byte, 0, 0.
QByteArray TestoAttesaEcu(int32_t millisecondi);
// The long ECU wait in ms: AttesaGlobale_usec / 1000 * MolAttesaGlobale, rounded half to even.
int32_t AttesaLungaMs();
// The normal ECU wait in ms: AttesaGlobale_usec / 1000, rounded half to even.
int32_t AttesaNormaleMs();
