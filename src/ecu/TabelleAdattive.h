#pragma once
// The adaptive-learning tables of the ECU: 15 load rows by 8 rpm columns.
// Each table is held as the raw reply frame of its read command (header and
// checksum included): the cell of row r, column c is byte 6 + 8 * r + c. An
// empty string means not read, or cleared.
#include <QByteArray>
#include <QString>
#include <cstdint>

inline constexpr uint8_t CmdLeggiTBenz = 0x1B;
inline constexpr uint8_t CmdLeggiTGas = 0x1C;
inline constexpr uint8_t CmdLeggiTIsto = 0x1F;
inline constexpr uint8_t CmdLeggiTRisult = 0x20;
inline constexpr uint8_t CmdAzzeraTBenz = 0x1D;
inline constexpr uint8_t CmdAzzeraTGas = 0x1E;
inline constexpr uint8_t CmdAzzeraTIsto = 0x3F;
inline constexpr uint8_t CmdScriviTRisult = 0x40; // 120 cells; all zero clears
inline constexpr int CelleTabellaAdattiva = 120;

// --- program-wide values -----------------------------------------------------
inline QByteArray TBenz;  // petrol samples
inline QByteArray TGas;   // gas samples
inline QByteArray TRisult; // learnt result (signed cells)
inline QByteArray TIsto;  // histogram
// The four tables above were read from the ECU in this connection or taken
// from a configuration file; false while they are an earlier connection's
// (or none): the views then show no statistic of them.
inline bool TabelleAdattiveAttuali = false;
inline int32_t PassoRigheMappa = 64; // load step of one row: 64, or 128 (set by the adaptive pages)

// Resets the tables to empty and PassoRigheMappa to 64.
void ReimpostaGlobaliTabelleAdattive();

// Reads the four tables under link mode 2 and gives the mode back; assigns
// all four only when every step succeeded. 0, or the failing step's pipe
// result (then link mode 2 stays in force and the tables are untouched). A
// reply that does not carry all 120 cells fails like a cut frame (3).
int32_t LeggiTabelleAdattive(QByteArray& benzina, QByteArray& gas, QByteArray& risultato,
                             QByteArray& istogramma);

// One clear frame each, in the link mode in force; on success the variable is
// emptied. 0 or the pipe result.
int32_t AzzeraTBenz();
int32_t AzzeraTGas();
int32_t AzzeraTRisult(); // 0x40 with 120 zero bytes
int32_t AzzeraTIsto();

// Sends the "[TRisult]" table of a configuration file into the ECU: link
// mode 2, message 2 field 2 bit 0x08 set and bit 0x20 clear (ScriviMessaggio2),
// gas table cleared, the table sent with 0x40, histogram cleared, link mode
// given back. 0 on success or when the file has no table (nothing sent);
// otherwise the pipe result, or 4 when message 2 could not be written or the
// table line is not a valid result frame (LeggiTRisultDaFile). After a failure past the message-2 write, message 2
// field 2 is put back as it was (best effort).
int32_t LeggiMappeVcmRpmDafileEScarica(const QString& percorso);

// The "[TRisult]" table of a configuration file. Only a whole reply frame of
// the result table is a table: 127 bytes, command 0x20, status 0, and all
// bytes XOR to 0; anything else (cut, another table's frame, a damaged
// line) is refused before anything is sent, since its bytes would become
// the ECU's learnt corrections.
enum class EsitoTRisultFile { Assente, Valida, NonValida };
EsitoTRisultFile LeggiTRisultDaFile(const QString& percorso, QByteArray* trama = nullptr);
bool TramaTRisultValida(const QByteArray& trama);

// The cell of the current operating point (message 1 values): column 0..7
// (512 rpm each), row 0..14 (PassoRigheMappa each).
int32_t ColonnaMappaAdattiva();
int32_t RigaMappaAdattiva();
