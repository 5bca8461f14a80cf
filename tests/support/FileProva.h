#pragma once
// Small file fixtures: write bytes to a file and run the project's scramble
// tool on it.
#include <QByteArray>
#include <QString>

// Writes the bytes exactly (no line-end translation). False on failure.
bool ScriviFileProva(const QString& path, const QByteArray& dati);
QByteArray LeggiFileProva(const QString& path);
// Lines of the link's settings that put no device behind ports `da`..19: a
// test's link that searches the ports reaches no serial device of the
// machine (the default mapping would name /dev/ttyS0 and on).
QByteArray PorteSenzaDispositivo(int da = 1);
// Runs the scramble tool (with -d when `indietro`); true on exit code 0.
bool EseguiScramble(const QString& ingresso, const QString& uscita, bool indietro = false);
