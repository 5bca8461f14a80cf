#pragma once
// Range check of the edits a page is about to post: every value edit must fit
// the field it replaces, as the message table lays the field out, or the
// writer would send the ECU a value it never meant (the encoder keeps only
// the low bytes of what does not fit). A page checks its list before it
// posts the request; a refused list is not posted.
#include "core/Messaggio.h"

#include <QString>

// True when the edit can be written into message `messaggio` as it stands:
// an empty entry (Campo < 0) always; a bit edit (Maschera >= 1) when the
// field exists and the mask lies within the field's width; a value edit
// (Maschera < 1) when the field exists, the value divided by the field's
// scale is a whole number and that quotient fits the field's type (a field
// whose scale is below 1 is sent as zeros, so it takes only 0) (UB 0..255, SB -128..127, UW 0..65535,
// SW -32768..32767, SL any 32-bit value).
bool ModificaAmmessa(int messaggio, const Modifica& modifica);

// True when every edit of the list is allowed. Otherwise shows one box with
// dictionary entry 364, the item chosen (`voce`) and the setting's caption
// (`impostazione`), and returns false: the caller posts nothing.
bool ControllaModifiche(int messaggio, const ListaModifiche& modifiche, const QString& voce,
                        const QString& impostazione);

// The refusal box alone, for a value that cannot be turned into an edit at
// all (an item that is no number where the setting needs one).
void MostraValoreRifiutato(const QString& voce, const QString& impostazione);

// The dictionary entry of the refusal.
constexpr int VoceValoreFuoriCampo = 364;
