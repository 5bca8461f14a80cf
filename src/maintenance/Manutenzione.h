#pragma once
// The arithmetic of the error window and the service window, kept apart from
// the widgets: the error list read from the dictionary, the text of a state
// cell, the flag switch, the hours-and-minutes texts, the time to the next
// service and the edits of message 2 that the service window posts.
#include "core/Messaggio.h"

#include <QString>
#include <QStringList>
#include <array>
#include <cstdint>
#include <optional>
#include <vector>

// --- error list ---------------------------------------------------------------

// Message 4 carries the current and stored states of this many errors.
inline constexpr int NumeroErroriEcu = 32;
// The error that reports the number of the faulty gas injector.
inline constexpr int ErroreIniettore = 20;
// Message 15 field of the flags of error 0 (error k: + k).
inline constexpr int PrimoCampoFlagErrori = 15;

inline const QString MarcatoreInizioErrori = QStringLiteral("[ERROR_ECU_max_255]");
inline const QString MarcatoreFineErrori = QStringLiteral("[END_ERROR_ECU]");

struct VoceErrore {
    QString descrizione;              // blanks at both ends removed; empty: the row is hidden
    std::array<QString, 3> stati;     // state texts 0, 1, 2 as they stand
    bool operator==(const VoceErrore&) const = default;
};

// One dictionary entry: description "?" state0|state1|state2 "?".
VoceErrore AnalizzaVoceErrore(const QString& voce);

// The errors described between the last start marker and the last end marker
// of one language's entries, error 0 first, at most NumeroErroriEcu of them.
// nullopt when either marker is missing or the end lies before the start.
std::optional<std::vector<VoceErrore>> ElencoErrori(const QStringList& voci);

// Row label of error k: "Err " and its number with at least two digits.
QString EtichettaErrore(int k);

// The text of a state cell of error k for value v of message 4; no value
// (the field lies beyond what message 4 holds) gives an empty cell.
// Error 20: 1..8 gives " Inj " & v & state text 1, anything else state text 0.
// Other errors: 1 and 2 their state texts, anything else state text 0.
QString TestoStatoErrore(int k, std::optional<int32_t> v, const std::array<QString, 3>& stati);

// Grid column of flag bit 1 (stored) and of flag bit 0 (enabled).
inline constexpr int ColonnaFlagMemoria = 7;
inline constexpr int ColonnaFlagAbilitato = 8;

// The flags after a click on column 7 or 8 of a row whose flags are `flag`:
// column 8 inverts bit 0 and clears bit 1; column 7 inverts bit 1 and, when
// bit 1 is then set, sets bit 0 (stored always comes with enabled).
int32_t FlagDopoClick(int32_t flag, int colonna);

// --- service hours ------------------------------------------------------------

// Counter value that means "not set".
inline constexpr int32_t OreNonImpostate = 65535;
// Bit that asks the ECU to take a new interval and restart the count since service.
inline constexpr int32_t BitNuovoIntervallo = 0x8000;
inline constexpr int32_t IntervalloMassimo = 0x7FFF;

// m minutes as h.mm: whole hours toward zero, a point, two-digit minutes.
QString TestoOreMinuti(int32_t minuti);

// The text of a counter box: one blank and h.mm of hours × 60 + minutes, or
// " - - " when the hours read "not set".
QString TestoContatore(int32_t ore, int32_t minuti);

// Minutes to the next service, nullopt while no interval is set; negative when overdue.
std::optional<int32_t> MinutiAlServizio(int32_t intervallo, int32_t oreDalServizio, int32_t minutiGas);

// The time-to-service box: its text, and whether it shows overdue (blinks).
struct TestoServizio {
    QString testo;
    bool nessunIntervallo = false; // " - - ", background unchanged
    bool scaduto = false;          // white and orange in turn
};
TestoServizio TestoAlServizio(int32_t intervallo, int32_t oreDalServizio, int32_t minutiGas);

// The hours of the items after the first of the interval list: the items of
// the line after the last "[CmbService]" line, kept only when they are whole
// numbers of hours the ECU can store (0 to 32767). nullopt without such a line.
struct VoceIntervallo {
    QString testo;  // as the file writes it
    int32_t ore = 0;
    bool operator==(const VoceIntervallo&) const = default;
};
std::optional<std::vector<VoceIntervallo>> VociIntervallo(const QStringList& righeConfigScale);

enum class Contatore { Gas, Benzina, AlServizio };

// The edit list of message 2 for a new interval (0 = none). Online the ECU is
// sent interval + 0x8000; offline the program's copy takes the interval as an
// ECU reads it back, as every offline edit of a setting, and nothing else: the
// count since the service is the ECU's own.
ListaModifiche ModificheIntervallo(int32_t ore, bool offline);
// The edit list of an erase button, sent only to an ECU that answers (the
// counters are the ECU's own: no copy of the program restarts them);
// `intervallo` is field 9 as held now. 65535 into field 3 or 4, or the
// interval + 0x8000.
ListaModifiche ModificheCancellazione(Contatore contatore, int32_t intervallo);
