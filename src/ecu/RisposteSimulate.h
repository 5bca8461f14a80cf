#pragma once
// Reply frames built from the local message copies, for offline work: the
// frame the ECU would have sent for the message's current values.
#include "core/Messaggio.h"

#include <QByteArray>
#include <cstdint>

// 42 01 L code 00 payload X, payload = the message's encoding, L = payload + 4,
// X = XOR of every byte before it. Empty when the payload is longer than 251
// bytes (the length byte could not hold it). The message is only read.
QByteArray CreaRispostaSimulata(const Messaggio& messaggio, uint8_t codice);

// The read command used as the code of a simulated reply: 2 0x0D, 3 0x0E,
// 11 0x41, 12 0x44, 14 0x62, 15 0x6E; 0 for any other message.
uint8_t CodiceRispostaSimulata(int numeroMessaggio);

// Offline "edits applied, reply simulated" for a message with a list (2, 3,
// 11, 12, 14, 15): ApplicaModifiche of its list (with the refresh of the page
// in front), Risposta := the simulated reply, then the list is emptied to its
// one-entry form (Campo -1), except the list of message 11, which is kept.
// False for another message.
bool ApplicaModificheOffline(int numeroMessaggio);

// Offline: a prepared table write frame (41 02 L cmd payload X) becomes the
// message's reply 42 01 L' comandoLettura 00 payload X' (L' = payload + 4);
// the frame is emptied and the reply decoded into the message. False (and
// nothing changed) when the frame is too short to hold a payload.
bool TramaPreparataInRisposta(QByteArray& trama, int numeroMessaggio, uint8_t comandoLettura);

// The values a write frame (41 02 L cmd payload X) carried, decoded into
// msg as the message's own reply would be; its stored reply is left as it
// is. False (and nothing changed) when the frame does not hold every field.
bool ValoriDaTramaScritta(const QByteArray& trama, Messaggio& msg);

// The offline step of requests 14 and 15: 14 turns TramaRitCom into the reply
// of message 6; 15 turns the compensation frames that CompensazioneScelta
// selects (0 all) into the replies of messages 8, 7, 9 and 13. A delay frame
// of six bytes or fewer, or a compensation frame of five or fewer, is left
// alone. Other codes do nothing.
void TramePreparateOffline(int codiceRichiesta);
