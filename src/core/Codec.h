#pragma once
// ECU frames and the message codec.
#include "core/Messaggio.h"

#include <QByteArray>
#include <cstdint>
#include <vector>

// first, second, length (payload + 3), command, payload, XOR of all before.
// Empty when the payload is longer than 252 bytes.
QByteArray CreaTrama(uint8_t primo, uint8_t secondo, uint8_t comando, const QByteArray& payload);
uint8_t CalcolaChecksum(const QByteArray& dati);

// The number of a field type text ("UB", "SB", "UW", "SW", "SL", compared
// exactly); Sconosciuto for any other text.
CodiceCampo CodiceDi(const QString& tipo);
// Compiles the message's field layout (the table reader does it once for
// every message). The codec compiles a layout changed since, by itself.
void CompilaLayout(Messaggio& messaggio);
// True when every field of the message lies inside the reply frame, so a
// decode would leave nothing from an earlier reply.
bool RispostaCopreCampi(const QByteArray& risposta, const Messaggio& messaggio);
// The encoding of the message's values, field 0 first.
void CodificaMessaggio(QByteArray& payload, const Messaggio& messaggio);
// Overwrites the message's values from a whole reply frame, clears Tempo and
// runs the post-processing. Returns false when the reply is too short for a
// field (such fields keep their previous values).
bool DecodificaRisposta(const QByteArray& risposta, Messaggio& messaggio);

// The field decode alone (no post-processing): clears Tempo, overwrites each
// field the reply covers and returns how many fields lay beyond the reply
// (those keep their values). A field with an unknown type code is left alone.
// When `decodificati` is given it is sized like Valore and marks the fields
// taken from this reply.
int DecodificaCampi(const QByteArray& risposta, Messaggio& messaggio,
                    std::vector<bool>* decodificati = nullptr);
// The same decode of the listed fields alone, for a reader that looks at a
// few fields of every reply: each listed field is decoded as above and
// marked in `decodificati` (sized like Valore) by whether this reply carried
// it; the other fields and their marks are left alone.
void DecodificaCampiScelti(const QByteArray& risposta, Messaggio& messaggio, const std::vector<int>& scelti,
                           std::vector<bool>& decodificati);
