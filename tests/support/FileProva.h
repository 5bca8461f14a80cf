#pragma once
// Small file fixtures: write bytes to a file and run the project's scramble
// tool on it.
#include <QByteArray>
#include <QString>

// Writes the bytes exactly (no line-end translation). False on failure.
bool ScriviFileProva(const QString& path, const QByteArray& dati);
QByteArray LeggiFileProva(const QString& path);
// Runs the scramble tool (with -d when `indietro`); true on exit code 0.
bool EseguiScramble(const QString& ingresso, const QString& uscita, bool indietro = false);
