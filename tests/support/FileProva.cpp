/*
 * Whole-file read and write through QFile, port-setting lines, and the scramble tool run as a
 * child process.
 */
#include "support/FileProva.h"

#include <QFile>
#include <QProcess>
#include <QStringList>

bool ScriviFileProva(const QString& path, const QByteArray& dati)
{
    QFile f(path);
    // True only when the open succeeds and every byte is written.
    return f.open(QIODevice::WriteOnly | QIODevice::Truncate) && f.write(dati) == dati.size();
}

QByteArray LeggiFileProva(const QString& path)
{
    QFile f(path);
    // An unreadable file gives an empty array, the same as an empty file.
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

QByteArray PorteSenzaDispositivo(int da)
{
    QByteArray righe;
    // For example, da 18 gives "[PORT 18]\nnone\n[PORT 19]\nnone\n". Any da above 19 gives an
    // empty array.
    for (int porta = da; porta <= 19; ++porta)
        righe += "[PORT " + QByteArray::number(porta) + "]\nnone\n";
    return righe;
}

bool EseguiScramble(const QString& ingresso, const QString& uscita, bool indietro)
{
    QStringList argomenti;
    if (indietro)
        argomenti << QStringLiteral("-d");
    argomenti << ingresso << uscita;
    QProcess p;
    p.start(QStringLiteral(TOOLS_DIR "/scramble"), argomenti);
    // A run that takes longer than 30 s counts as a failure.
    if (!p.waitForFinished(30000))
        return false;
    return p.exitStatus() == QProcess::NormalExit && p.exitCode() == 0;
}
