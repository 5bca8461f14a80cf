#pragma once
// Pending edit lists of the writable messages and the rule that applies them.
//
// A page puts the field changes of one user action into the list of the
// message (entry 0 first, sized to exactly that action) and posts the write
// request; the message's writer (ecu/ScrittureMessaggi.h) reads the message,
// applies the list, writes and reads back. A successful write leaves the
// list in its empty form: one entry with Campo -1, which changes nothing.
// A failed write leaves the list as it was.
#include "core/Messaggio.h"

// One list per writable message (write command in brackets). Empty at start-up.
inline ListaModifiche ModificheMessaggio2;  // ECU state and flags (0x10)
inline ListaModifiche ModificheMessaggio3;  // main configuration (0x11)
inline ListaModifiche ModificheMessaggio11; // lambda emulation (0x42)
inline ListaModifiche ModificheMessaggio12; // OBD data (0x45)
inline ListaModifiche ModificheMessaggio14; // second OBD and adaptation block (0x63)
inline ListaModifiche ModificheMessaggio15; // strategy and injection sequence (0x6F)

// The list of a writable message (2, 3, 11, 12, 14, 15), nullptr for any other.
ListaModifiche* ListaDelMessaggio(int numeroMessaggio);

// The list becomes its empty form: exactly one entry {Valore 0, Campo -1, Maschera 0}.
void SvuotaModifiche(ListaModifiche& lista);
// True when applying the list changes nothing (no entry with Campo >= 0).
bool ModificheVuote(const ListaModifiche& lista);

// Applies the entries in order to the message's values: Campo < 0 skipped;
// Maschera < 1 assigns Valore; otherwise Valore != 0 sets the mask bits and
// Valore == 0 clears them. Returns false, leaving the values untouched, when
// an entry names a field the message does not have (nothing is applied then).
bool ApplicaListaAiValori(Messaggio& messaggio, const ListaModifiche& modifiche);

// The same rule (entries beyond the message's fields are skipped), then the
// page in front is refreshed: 3 injector pop-up (all), 4 level pop-up, 2 setup
// page, 19 OBD settings and view, 17 lambda page, 11 error enables, 21 service
// page (all). Used by the offline execution of requests.
void ApplicaModifiche(Messaggio& messaggio, const ListaModifiche& modifiche);

// Every program-wide value of the message writers, the error block, the
// prepared table frames and the sequence acquisition back to its start-up
// state (tests use it between cases).
void ReimpostaGlobaliScritture();
