// scramble: turns a plain CR LF text file into the program's scrambled form
// (header line first), or back with -d.
//
//   scramble [-d] INPUT OUTPUT
//
// Scrambling keeps the line structure: a plain file and its scrambled form
// give the program the same list of lines. An empty input gives the header
// line alone. Unscrambling fails (exit 2) on a wrong header or an invalid
// line, so a damaged file is never turned silently into empty lines.
#include "core/FileCriptati.h"

#include <QByteArray>
#include <QFile>
#include <QString>
#include <QStringList>
#include <cstdio>

namespace {

const QString Intestazione = QStringLiteral("PELIDRANO");
const QString FineRiga = QStringLiteral("\r\n");

int Uso()
{
    std::fprintf(stderr, "usage: scramble [-d] INPUT OUTPUT\n");
    return 1;
}

bool Leggi(const QString& path, QByteArray& dati)
{
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly)) {
        std::fprintf(stderr, "scramble: cannot read %s\n", qPrintable(path));
        return false;
    }
    dati = f.readAll();
    if (dati.startsWith("\xEF\xBB\xBF"))
        dati.remove(0, 3);
    return true;
}

bool Scrivi(const QString& path, const QByteArray& dati)
{
    QFile f(path);
    if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate) || f.write(dati) != dati.size()) {
        std::fprintf(stderr, "scramble: cannot write %s\n", qPrintable(path));
        return false;
    }
    return true;
}

} // namespace

int main(int argc, char** argv)
{
    QStringList arg;
    for (int i = 1; i < argc; ++i)
        arg << QString::fromLocal8Bit(argv[i]);
    bool indietro = false;
    if (!arg.isEmpty() && arg.front() == QLatin1String("-d")) {
        indietro = true;
        arg.removeFirst();
    }
    if (arg.size() != 2)
        return Uso();

    QByteArray dati;
    if (!Leggi(arg[0], dati))
        return 1;
    const QStringList righe =
        dati.isEmpty() ? QStringList() : QString::fromUtf8(dati).split(FineRiga);

    QStringList uscita;
    if (!indietro) {
        uscita << CriptaRiga(Intestazione);
        for (const QString& r : righe)
            uscita << CriptaRiga(r);
    } else {
        QString testo;
        if (righe.isEmpty() || !DecriptaRiga(righe.front(), testo) || testo != Intestazione) {
            std::fprintf(stderr, "scramble: %s is not a scrambled file\n", qPrintable(arg[0]));
            return 2;
        }
        for (qsizetype k = 1; k < righe.size(); ++k) {
            if (!DecriptaRiga(righe[k], testo)) {
                std::fprintf(stderr, "scramble: line %lld is not valid\n", static_cast<long long>(k + 1));
                return 2;
            }
            uscita << testo;
        }
    }
    return Scrivi(arg[1], uscita.join(FineRiga).toUtf8()) ? 0 : 1;
}
