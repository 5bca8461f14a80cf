#pragma once
// The arithmetic of the gas-level pop-up, apart from its widgets: the
// threshold rows by sensor direction, the "tank full now" and "reserve now"
// spreads, the bar limits, the lamps and the volt texts.
#include <QString>
#include <array>
#include <cstdint>
#include <optional>

// Message 3 fields 27..32: the six level parameters; 28..31 the thresholds.
constexpr int CampoParLivello = 27;
constexpr int CampoSogliaBassa = 28;
constexpr int CampoSogliaAlta = 31;
// Bit of a level-sensor type's options (and of message 3 field 26): more gas
// gives fewer counts.
constexpr int32_t OpzioneLivelloInvertito = 0x20;
// The bars' range and steps, in counts of the 10-bit input.
constexpr int ContiMinimi = 0;
constexpr int ContiMassimi = 1023;

using ParametriLivello = std::array<int32_t, 6>; // fields 27..32

// The message 3 field a row shows: a normal sensor has the highest count at
// the top (row 0 = field 31), an inverted one the lowest (row 0 = field 28).
int CampoDellaRiga(int riga, bool invertito);

// Counts as volts in hundredths (halves to even) with " (v)": 512 -> "2.5 (v)",
// 128 -> "0.62 (v)", 0 -> "0 (v)". sep is the decimal separator.
QString TestoSogliaVolt(int32_t conti, const QString& sep);
// Counts as volts in thousandths (halves to even), no unit: 64 -> "0.312".
QString TestoLetturaVolt(int32_t conti, const QString& sep);

// "Tank full now" (right-hand button): the six parameters with fields 29..31
// spread in four equal steps from field 28 up to the raw reading, when the
// reading is above field 28; otherwise unchanged.
ParametriLivello SoglieMassimo(const ParametriLivello& attuali, int32_t lettura);
// "Reserve now" (left-hand button): fields 28..30 spread from the reading up
// to field 31, when the reading is below field 31; otherwise unchanged.
ParametriLivello SoglieMinimo(const ParametriLivello& attuali, int32_t lettura);

// A bar moved to `valore`: the value it keeps so that the rows stay ordered
// against their neighbours (barre: the four bars' values, the moved one
// included), and the field it writes.
struct SpostamentoBarra {
    int32_t valore = 0;
    int campo = 0;
};
SpostamentoBarra LimitaBarra(const std::array<int32_t, 4>& barre, int indice, bool invertito);

// Lamps of the four rows (true = green shows) and the reserve marker (true =
// red shows) for the raw reading r and the thresholds t28..t31.
struct SpieLivello {
    std::array<bool, 4> riga{};
    bool riserva = false;
    bool operator==(const SpieLivello&) const = default;
};
SpieLivello CalcolaSpie(const std::array<int32_t, 4>& soglie, int32_t r, bool invertito);
