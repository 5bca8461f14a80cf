#pragma once
// The production-data fields of the miscellaneous page: what the fitter types
// into one, read as a number and checked against the field of message 5 it
// is written to, before any frame is built.
#include <QString>
#include <cstdint>
#include <optional>

// Whether a value fits a field of the message table as the codec sends it
// (type "UB", "SB", "UW", "SW" or "SL" after division by the field's scale).
// When it does not, *intervallo gets the values the field takes, as text.
bool ValoreAmmessoCampo(const QString& tipo, int32_t scala, int64_t valore, QString* intervallo);

// A production field's text as a number: the user's locale first, then "."
// as the decimal point; group separators are refused.
bool LeggiNumeroCampo(const QString& testo, double* valore);

// The value to write for a field's text: the number rounded half to even,
// refused (none, with the field's range in *intervallo) when the text is no
// number, lies outside 32 bits or does not fit the field; never cut to the
// field's low bits.
std::optional<int32_t> ValoreDaScrivereCampo(const QString& testo, const QString& tipo, int32_t scala,
                                             QString* intervallo);
