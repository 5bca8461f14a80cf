#pragma once
// What playing one recorded reply frame does to the program: the frame is
// stored and decoded into the message it answers, as if the ECU had sent it.
#include <QByteArray>
#include <QString>
#include <cstdint>

struct Messaggio;

// The length in bytes of a message's reply as the message table lays it out
// (header, fields, checksum); 0 for a message without fields.
int LunghezzaRispostaMessaggio(const Messaggio& m);

enum class EsitoFrame {
    Ignorato,   // another beginning, or a length that is not its message's
    Messaggio,  // decoded into a message
    Tabella,    // stored as an adaptive table
    ObdBreve,   // an OBD reply of length byte 0x3E: a line for the replay log is due
};

// Plays one frame (raw bytes). A message frame is decoded only when its length
// equals that message's reply in the table.
EsitoFrame SuonaFrameReplay(const QByteArray& frame);

// The replay log's two header lines (CR LF each) and the line of one played
// OBD frame: "#" time, then message 12 fields 26 to 33, each after " #".
QByteArray IntestazioneLogReplay(const QString& titolo, const QString& adesso);
QByteArray RigaLogReplay(int32_t tempo);
