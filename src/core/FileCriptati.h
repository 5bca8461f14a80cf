#pragma once
// The program's text files may be stored scrambled: a file whose first line
// descrambles to "PELIDRANO" is read line by line descrambled, any other file
// as plain text. Lines are split at CR LF.
#include <QByteArray>
#include <QString>
#include <QStringList>
#include <cstdint>

bool FileCriptato(const QString& path);
QStringList LeggiFileCriptato(const QString& path);
QStringList LeggiFileTesto(const QString& path);
void CaricaRisorsaCriptata(QStringList& righe, int32_t id, const QString& tipo);
bool DecriptaRiga(const QString& riga, QString& testo);
// The inverse of DecriptaRiga (used by the project's scramble tool and tests).
QString CriptaRiga(const QString& testo);
// The usual reading: descrambled when scrambled, plain otherwise; empty when missing.
QStringList LeggiRigheFile(const QString& path);
// The lines of a built-in resource's bytes: one descrambled element per
// CR LF-ended piece (an invalid piece gives an empty element), a last piece
// without CR LF dropped, one empty element when there is no CR LF at all.
QStringList DecriptaRigheRisorsa(const QByteArray& dati);
