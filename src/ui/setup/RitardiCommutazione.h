#pragma once
// The changeover delay table held in message 6: eight pairs of a temperature
// (even fields) and a delay in milliseconds (odd fields).
#include "core/Messaggio.h"

#include <QByteArray>
#include <QStringList>
#include <optional>
#include <cstdint>

constexpr int CoppieRitardi = 8;
constexpr int32_t TemperaturaRitardiMin = -20;
constexpr int32_t TemperaturaRitardiMax = 120;

// Moves the eight pair temperatures (fields 0, 2 .. 14) so that the reference
// pair takes `nuovaTemperatura`, each clamped to the row's limits; every
// other field is left as it is. A message without the reference field is
// left unchanged.
void SpostaTemperatureRitardi(int32_t nuovaTemperatura, int coppiaRiferimento, Messaggio& msg);

// The write frame of message 6 (command 0x3D) for the whole message.
QByteArray TramaRitardi(const Messaggio& msg);

constexpr int32_t RitardoMin = 0;
constexpr int32_t RitardoMax = 180; // seconds

// A cell's text read as a number in the user's locale.
std::optional<double> NumeroCella(const QString& testo);
// A cell's text rounded to a whole number, halves to even.
std::optional<int32_t> InteroCella(const QString& testo);

// The text the delay row shows for a stored delay: whole seconds, halves to even.
QString TestoRitardo(int32_t millisecondi);

// Message 6 as the grid shows it: `temperature` and `ritardi` are the texts of
// the two rows (pair 0 first). A delay cell that still shows the stored
// delay keeps its milliseconds, unless `ogniRitardo` (a value chosen for
// every pair: each pair takes it, to the millisecond); a changed one travels
// as whole seconds. Fields after the table travel unchanged. No value when
// the message has fewer than 16 fields or a cell is no number.
std::optional<Messaggio> MessaggioDaTabella(const Messaggio& m6, const QStringList& temperature,
                                            const QStringList& ritardi, bool ogniRitardo = false);

// One step of a held plus or minus key: +/-10 with Shift alone, +/-1
// otherwise, clamped to the row's limits (row 0 temperatures, row 1 delays).
int32_t PassoCellaRitardi(int riga, int32_t valore, bool piu, bool dieci);
// Clamps an entered value to the row's limits and rounds it, halves to even.
int32_t LimitaCellaRitardi(int riga, double valore);
