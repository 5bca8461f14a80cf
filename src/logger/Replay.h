#pragma once
// Play-back of a recorded trace: the arrays the play-back window feeds from,
// and the loader that turns a trace file's text into them.
//
// A trace is read as it is written by the recorder (logger/Registrazione.h):
// a header line, then per sample a command-name line, a request line
// "<ms> T <hex>" and a reply line "<ms> R <hex>". Only the reply lines are
// played. The file comes from anywhere (a colleague, a mail, a stick), so
// every reply frame is checked before it may reach the reply decoder.
#include <QByteArray>
#include <QString>
#include <cstdint>
#include <optional>
#include <vector>

struct Messaggio;

// Time stamp of each reply (ms), each reply frame as upper-case hexadecimal
// text, in step, and the index of the next reply to play.
inline std::vector<int32_t> ReplayTempi;
inline std::vector<QString> ReplayRisposte;
inline int32_t ReplayIndice = 0;

// The replies of one trace, in file order.
struct TracciaReplay {
    std::vector<int32_t> tempi;
    std::vector<QString> risposte; // upper-case hexadecimal
};

// The longest reply frame the message table describes (header, the farthest
// field and the checksum byte), in bytes; 0 for an empty table.
int LunghezzaMassimaRisposta(const std::vector<Messaggio>& tabella);

// True when the text is a reply frame the decoder may be given: an even
// number of hexadecimal digits, 42 01 first, a length byte equal to the byte
// count less 2, an XOR of all bytes of 0, at least 6 bytes (header, command,
// status and checksum) and at most `lunghezzaMassima` bytes.
bool TramaReplayValida(const QString& hex, int lunghezzaMassima);

// Reads a trace's text. Lines end at CR LF or at a lone LF; each line is cut
// into fields at every single space (two spaces make an empty field). A line
// whose second field is exactly "R" and whose third field is a valid frame
// (TramaReplayValida) is taken: its first field is the time. Every other line
// is skipped. The trace is refused (nullopt) when a taken line's time is not
// a whole number that fits 32 bits, or when no line is taken.
std::optional<TracciaReplay> LeggiTracciaReplay(const QByteArray& testo, int lunghezzaMassima);

// Files larger than this are not read as traces (a recording of many hours
// stays far below it).
inline constexpr qint64 DimensioneMassimaTraccia = qint64(256) * 1024 * 1024;

// Reads the file and parses it with the message table's longest reply.
// nullopt when the file cannot be read, is too large, or is refused.
std::optional<TracciaReplay> CaricaTracciaReplay(const QString& path);

// Makes a loaded trace the one to play: the arrays take it, ReplayIndice 0.
void ImpostaTracciaReplay(TracciaReplay traccia);

// Empty arrays, index 0 (tests use it between cases).
void ReimpostaReplay();
