#pragma once
// ECU frames and the message codec.
#include "core/Messaggio.h"

#include <QByteArray>
#include <cstdint>

// first, second, length (payload + 3), command, payload, XOR of all before.
// Empty when the payload is longer than 252 bytes.
QByteArray CreaTrama(uint8_t primo, uint8_t secondo, uint8_t comando, const QByteArray& payload);
uint8_t CalcolaChecksum(const QByteArray& dati);
// The encoding of the message's values, field 0 first.
void CodificaMessaggio(QByteArray& payload, const Messaggio& messaggio);
// Overwrites the message's values from a whole reply frame, clears Tempo and
// runs the post-processing. Returns false when the reply is too short for a
// field (such fields keep their previous values).
bool DecodificaRisposta(const QByteArray& risposta, Messaggio& messaggio);
