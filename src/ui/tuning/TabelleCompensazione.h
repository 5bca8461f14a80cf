#pragma once
// The arithmetic of the four compensation tables (gas temperature, reducer
// temperature, gas pressure, lean-out on acceleration): message values to
// grid texts and back, the prepared write frames, the step editor and the
// value entry with their ranges and neighbour margins, the two fill rules of
// the lean-out table and the live marker column. No widget here: the pop-up
// (FrmCompensa) only moves texts between these functions and its grids.
#include "core/Messaggio.h"

#include <QByteArray>
#include <QLocale>
#include <QString>
#include <array>
#include <cstdint>
#include <optional>

// The tables in the pop-up's order, top to bottom.
enum TabellaCompensazione : int {
    TabTempGas = 0, // message 8, GrdTemp
    TabTempRid = 1, // message 7, GrdTempRid
    TabPressione = 2, // message 9, GrdPres
    TabSmagrimento = 3, // message 13, GrdSmag
};
inline constexpr int NumeroTabelle = 4;
// Points of every table; grid column k + 1 holds point k.
inline constexpr int PuntiTabella = 15;
inline constexpr int ColonneGriglia = PuntiTabella + 1;
// The lowest number of values a table message must hold.
inline constexpr int ValoriMinimiTabella = 32;

struct DefinizioneTabella {
    int messaggio;        // index in Messaggi
    uint8_t comando;      // the ECU write command
    int32_t scelta;       // CompensazioneScelta of its write
    const char* unita;    // caption of the axis row
    int32_t scala;        // held axis unit per shown unit (1 or 1000)
    int decimaliAsse;     // decimals of the axis as the messages show it
    int decimaliModifica; // decimals of the axis as the editors write it
    int32_t passo, passoShift;
    int32_t minimo, massimo; // range of the axis, held unit
    int32_t margine;         // least distance to an axis neighbour, held unit
};
const DefinizioneTabella& Definizione(int tabella);

// Range and steps of every per-cent row.
inline constexpr int32_t PercentoMinimo = -100, PercentoMassimo = 100;
inline constexpr int32_t PassoPercento = 1, PassoPercentoShift = 10;

// Rounding to the nearest, halves to even (as the ECU values are sent).
int32_t InteroPari(double v);
// v rounded to `decimali` decimals (halves to even), as text in `locale`
// with no trailing zeros and no group separator: 1.5, 2.25, 40, -3.
QString TestoNumero(double v, int decimali, const QLocale& locale = QLocale());
// A cell text as a number, in `locale`, else with "." as the point. A text
// that is no number reads as 0.
double LeggiNumero(const QString& testo, const QLocale& locale = QLocale());

// One table as held: axis and per cent by point, in the held units.
struct ValoriTabella {
    std::array<int32_t, PuntiTabella> asse{};
    std::array<int32_t, PuntiTabella> percento{};
};

// The grid texts of a message (row 0 axis, row 1 per cent), points 0..14.
// False when the message holds fewer than 32 values (the texts stay empty).
struct TestiTabella {
    std::array<QString, PuntiTabella> asse;
    std::array<QString, PuntiTabella> percento;
};
bool TestiDaMessaggio(int tabella, const Messaggio& m, TestiTabella& testi, const QLocale& locale = QLocale());
// The enable flag held in the message (the next to last value): any non-zero
// value reads as on.
bool AbilitazioneDaMessaggio(const Messaggio& m);
// The last value of the message (the lean-out count of message 13).
std::optional<int32_t> UltimoValore(const Messaggio& m);
// The held values of a grid's texts.
ValoriTabella ValoriDaTesti(int tabella, const TestiTabella& testi, const QLocale& locale = QLocale());

// The prepared write frame of a table: a copy of its message with the grid
// values, the enable flag (1/0) in the next to last value, and the last value
// equal to the flag (messages 8 and 7), as held (message 9), or the chosen
// count when there is one (message 13). Empty when the message holds fewer
// than 32 values.
QByteArray TramaTabella(int tabella, const Messaggio& m, const ValoriTabella& v, bool abilitata,
                        std::optional<int32_t> conteggio = std::nullopt);

// The axis neighbours of an edited cell, held unit (none past either end).
struct Vicini {
    std::optional<int32_t> destro, sinistro;
};
// The neighbour checks: right first (not greater than v: v := right - margin),
// then left (not smaller than v: v := left + margin), the left deciding.
// `colonna` is the grid column 1..15; `daInserimento` the value entry (the
// lean-out table's column 1 is then an end too). Column 15 of the lean-out
// table is always an end.
double ApplicaVicini(int tabella, int colonna, double v, const Vicini& vicini, bool daInserimento);

// One step of the step editor on a held value: plus or minus, the Shift
// step, the range, then (axis row) the neighbour checks.
int32_t PassoCella(int tabella, int riga, int colonna, int32_t valore, bool piu, bool shift, const Vicini& vicini);
// The text the editors write into a cell of a held value.
QString TestoCella(int tabella, int riga, int32_t valore, const QLocale& locale = QLocale());
// The held value of a cell text (per cent and temperatures as integers,
// pressure and lean-out axis as thousandths).
int32_t ValoreCella(int tabella, int riga, const QString& testo, const QLocale& locale = QLocale());

// The value entry on a cell: `tipo` 1 add, 2 per cent, 3 absolute, `e` the
// number typed, `testo` the cell as shown; computed in single precision,
// held to the range and (axis) the neighbours. Returns the cell's new text;
// nothing for an operation of 0.
std::optional<QString> TestoDaInserimento(int tabella, int riga, int colonna, int32_t tipo, float e,
                                          const QString& testo, const Vicini& vicini,
                                          const QLocale& locale = QLocale());

// The fill buttons of the lean-out table: points 1..13 spread between the
// kept first and last points. Per cent truncated toward zero; the axis (ms)
// on a whole number of microseconds per point, rounded to 1 decimal.
std::array<int32_t, PuntiTabella> RiempiPercentuali(const std::array<int32_t, PuntiTabella>& p);
std::array<double, PuntiTabella> RiempiAsse(const std::array<double, PuntiTabella>& ms);

// The live column index of a table's marker, 0..15, from its live value
// (message 1 fields 46, 45, 47, and 44's low four bits for the lean-out).
int ColonnaMarcatore(int tabella, int32_t valore);
// The live field of message 1 that places each table's marker.
int CampoMarcatore(int tabella);
