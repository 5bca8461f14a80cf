#pragma once
// Program-wide helpers: files and folders, byte strings and hexadecimal
// text, fixed-point formatting and rounding, the error box, window centring,
// system and locale queries, list filling and the grid clipboard text.
#include "core/Globali.h"

#include <QByteArray>
#include <QString>
#include <cstdint>
#include <vector>

class QComboBox;
class QTableWidget;
class QWidget;

// --- files and folders -------------------------------------------------------
// True when the file can be opened for reading (closed again at once); false
// for a missing file, a folder, a named pipe or a device, a locked file or a
// bad path. The files kept for a car are opened through core/FileProtetti.h.
bool EsisteFile(const QString& path);
// True when the path is an existing folder.
bool EsisteCartella(const QString& path);
// Creates the folder (one level) when it does not exist. Returns true when the
// folder exists afterwards; otherwise false with the system's error text in
// *errore (when given).
bool CreaCartella(const QString& path, QString* errore = nullptr);
// The text before the last "/" when the path holds at least two "/",
// otherwise an empty text. A trailing "/" counts: "/a/b/" gives "/a/b".
QString CartellaPadre(const QString& path);

// --- byte strings and hexadecimal text --------------------------------------
// Each pair of hexadecimal digits (either case) becomes one byte; an odd
// length reads as if it began with "0"; any pair that is not hexadecimal makes
// the whole result empty.
// The value of one hexadecimal digit (either case), -1 for any other character.
int ValoreCifraHex(QChar c);
QByteArray HexInStringa(const QString& hex);
// Each byte as two upper-case hexadecimal digits, no separators.
QString StringaInHex(const QByteArray& dati);
// The array becomes exactly one element per byte; false for an empty string,
// which leaves the array as it was.
bool StringaInByte(const QByteArray& dati, std::vector<uint8_t>& byte);
// The string becomes one byte per element; false (and an empty string) for an
// empty array.
bool ByteInStringa(const std::vector<uint8_t>& byte, QByteArray& dati);

// --- numbers -----------------------------------------------------------------
// Nearest integer, halves to the even neighbour (2.5 -> 2, 3.5 -> 4, -2.5 -> -2).
double ArrotondaPari(double x);
// Largest integer not above x (a shown value times a factor stored into a map).
double ArrotondaGiu(double x);
// Integer part, toward zero (a time divided by the map unit).
double TroncaVersoZero(double x);
// Fixed-point text of v floored to d decimals, zero-padded to at least c
// integer digits, with SeparatoreDecimale (d < 0 counts as 0, c <= 0 as 1).
QString FormattaNumero(double v, int32_t d, int32_t c);
// Decimal text of a value held in thousandths, d decimals (0..3) cut, not
// rounded; a negative value keeps its "-" also when the digits are all zero.
QString FormattaMillesimi(int32_t millesimi, int32_t d);

// --- error box ---------------------------------------------------------------
// A run-time error as the caller caught it (number 0 = none).
struct ErroreEsecuzione {
    int64_t numero = 0;
    QString descrizione;
};
// The text of the error box: prefisso + "Error" + testo + ":" + CR, then, for
// a non-zero number (3146 only for system errors), CR, the number (decimal
// between 1 and 99999, else " = &H" and eight hexadecimal digits), " - " and
// the description.
QString ComponiMessaggioErrore(const QString& testo, const QString& prefisso, bool erroreSistema,
                               int64_t numero, const QString& descrizione);
// Shows the error box (warning icon, OK, title TitoloApplicazione + ": Error")
// with the arrow pointer. With erroreSistema the number is the last system
// error (errno) and the description is empty; otherwise the caller's error.
void MostraErrore(const QString& testo, const QString& prefisso, bool erroreSistema,
                  const ErroreEsecuzione& errore = {});

// --- windows -----------------------------------------------------------------
// Centres the window over the container, 450 twips (30 pixels) above centre;
// a negative position becomes 0.
void CentraForm(QWidget* finestra, const QWidget* contenitore);

// --- system and locale -------------------------------------------------------
// Locale numbers and items understood by LeggiImpostazioneLocale.
constexpr int32_t LocaleUtente = 0;          // the user's default locale
constexpr int32_t LOCALE_USER_DEFAULT = 0x400;
constexpr int32_t LOCALE_SYSTEM_DEFAULT = 0x800;
constexpr int32_t LOCALE_SDECIMAL = 14;
constexpr int32_t LOCALE_STHOUSAND = 15;
// The platform's product name in Nome (old-Windows names never match), its
// version in Versione, the kernel version in Build.
void LeggiVersioneWindows(DatiVersioneWindows& v);
// The locale item's text; empty for an unknown locale or item.
QString LeggiImpostazioneLocale(int32_t locale, int32_t item);

// --- controls ----------------------------------------------------------------
// Clears the list and adds the "|"-separated items in order; with a divisor
// not 0, an item that reads as a number in the user's locale is added as its
// value divided by the divisor (up to 15 significant digits, locale separator).
void RiempiComboDaLista(const QString& lista, QComboBox* k, int32_t divisore);
// The selected block as clipboard text with its header row and header column.
// The grid's row 0 and column 0 are its header cells (as the grid pages lay
// them out); the block spans the current cell and the selection range.
QString CopiaSelezioneGriglia(const QTableWidget* griglia);
