#pragma once
// The map grids' own arithmetic, free of widgets where it can be: the texts
// of map cells and axis headers, the grid <-> map conversions, the block
// operation of the step buttons and the value entry, and the undo copy that
// both map pages share.
//
// A grid shows every cell in units of 128 µs whatever the ECU's step: a byte
// v is shown as v / Fact, Fact being 2 with the fine resolution (64 µs steps)
// and 1 otherwise. A shown value x goes back as floor(x * Fact), held to
// -128..127, so a text written from a byte always gives that byte back.
#include "ecu/Assi.h"
#include "ecu/Mappa.h"

#include <QLocale>
#include <QString>
#include <cstdint>
#include <optional>

class QTableWidget;

// --- shared state of the map pages -----------------------------------------
// 1 once an edit of this run (either map page, or the paste) took the undo
// copy, so Undo may exchange map and copy; 0 at start and whenever the map is
// replaced by a read from the ECU or a file (the copy then no longer belongs
// to the map that is shown).
inline uint8_t UndoDisponibile = 0;

// The undo copy: MappaCorrezioneUndo := MappaCorrezione; Undo is offered.
void AggiornaUndoMappa();
// Undo: map and copy exchanged cell by cell; Undo stays offered (a second
// exchange redoes the edit).
void ScambiaMappaUndo();

// --- display factor ----------------------------------------------------------
// 2 when bit 1 of message 3 field 49 is set, else 1 (also when the message
// table lacks the field). Read afresh at every use.
int FattoreMappa();
int FattoreDaCampo49(std::optional<int32_t> campo49);

// --- numbers and texts ---------------------------------------------------------
// A number as the user's locale writes it: digits, sign, the locale's
// decimal separator, exponent; surrounding blanks ignored. Group separators,
// empty text and anything else: no number.
std::optional<double> LeggiNumeroLocale(const QString& testo, const QLocale& locale = QLocale());
// General decimal text of a value (shortest form that reads back exactly,
// no exponent for the map's range), with the locale's decimal separator.
QString TestoNumero(double valore, const QLocale& locale = QLocale());

// The cell text of a map byte: v / Fact, v the byte as a signed value.
QString TestoCellaMappa(uint8_t byte, int fact, const QLocale& locale = QLocale());
// The byte of a cell text: empty -> 0; otherwise floor(number * Fact) held to
// -128..127. No value for a text that is not a number (the caller keeps the
// byte it had).
std::optional<uint8_t> ByteDaTestoCella(const QString& testo, int fact, const QLocale& locale = QLocale());

// Header texts: an rpm breakpoint in tens of rpm (Round(b * 64 / 10)), an
// injection-time breakpoint in ms with one decimal (Round(b * 128 / 1000, 1));
// halves to even.
QString TestoIntestazioneRpm(uint8_t breakpoint, const QLocale& locale = QLocale());
QString TestoIntestazioneTinj(uint8_t breakpoint, const QLocale& locale = QLocale());

// --- block operation -------------------------------------------------------------
// The new text of one cell after an operation (1 add, 2 per cent, 3 absolute);
// no value when the cell is to be left as it is (operation 0 or unknown, or a
// cell text that is not a number). Nothing is clamped here: the conversion
// into the map does it.
//   add:      x + valore
//   absolute: valore
//   per cent: o = Round(x * Fact * (valore / 100 + 1)) shown as o / Fact; when
//             that equals Round(x) the cell moves one unit on anyway, up for
//             valore >= 0, down otherwise.
std::optional<QString> OperazioneCella(const QString& testo, int32_t tipo, float valore, int fact,
                                       const QLocale& locale = QLocale());

// --- the grid widget ---------------------------------------------------------------
// A map grid: row 0 and column 0 hold the headers, data cells from (1, 1).
struct BloccoGriglia {
    int primaRiga = 1, ultimaRiga = 1, primaColonna = 1, ultimaColonna = 1;
};
// The selected block: from the current cell to the other corner of the
// selection that holds it, kept inside the data cells. No value without a
// current cell.
std::optional<BloccoGriglia> BloccoSelezionato(const QTableWidget* griglia);

// Map -> grid: every data cell (row i = injection-time breakpoint i - 1,
// column j = rpm breakpoint j - 1) gets the text of its byte; headers untouched.
void MappaInGriglia(QTableWidget* griglia, const TipoMappa& mappa, int fact);
// Grid -> map, all 552 cells; a cell whose text is not a number keeps its byte.
void GrigliaInMappa(const QTableWidget* griglia, TipoMappa& mappa, int fact);
// Header row from the rpm breakpoints, header column from the injection-time ones.
void AssiInGriglia(QTableWidget* griglia, const TipoAsseRpm& rpm, const TipoAsseTinj& tinj);
// The operation on every cell of the selected block (texts only).
void OperazioneBlocco(QTableWidget* griglia, int32_t tipo, float valore, int fact);
