#pragma once
// The paste of a block of numbers into a map grid (either map page): the
// clipboard text as a spreadsheet or the pages' own copy gives it, read into
// the cells it lands on. Pure: the page writes the cells and converts.
#include <QLocale>
#include <QString>
#include <vector>

struct CellaIncollata {
    int riga = 0;
    int colonna = 0;
    int valore = 0; // whole display units, -128..127
};

// True for the grid pages' own copy: the first line starts with a tab and
// the text ends with a tab (a header line, and a header field in front of
// every line).
bool FormatoCopiaGriglia(const QString& testo);

// The cells a paste at (riga, colonna) writes into a grid of `righe` x
// `colonne` (header row and column included in the counts). The text is
// split into lines at CR LF and each line into fields at tabs (a lone CR or
// LF is no separator). The pages' own copy is read without its header line
// and without each line's first field, so a copy comes back in place.
// Empty fields, fields that are not a number in the locale's notation and
// fields beyond the grid's lower and right edges are left out; a value is
// rounded half to even and held to -128..127.
std::vector<CellaIncollata> LeggiBloccoIncollato(const QString& testo, int riga, int colonna, int righe,
                                                 int colonne, const QLocale& locale = QLocale());
