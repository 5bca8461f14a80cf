/*
 * Builds the communication process's settings from a file of key and value line pairs, then adds
 * the faults named in LINK_FAULT. Leggi walks the lines. A known key takes the next line as its
 * value and skips it, while an unknown line moves on by one only, so the line after it may still
 * be a key. Relative paths are resolved against the file's folder. DispositivoPorta falls back to
 * the default device mapping for ports with no entry.
 */
#include "link/ImpostazioniLink.h"

#include "core/PorteSeriali.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>

ImpostazioniLink::ImpostazioniLink()
{
    // Message 12 is always listed, so command 11 can enable it without a [POLL 12] entry; a file
    // entry for 12 replaces it.
    poll.insert(12, QByteArray::fromHex("4102034404"));
}

namespace {
int Intero(const QString& v, int predefinito)
{
    bool ok = false;
    const int n = v.trimmed().toInt(&ok);
    // Unreadable or negative values keep the default: " 250 " gives 250, while "-1" or "abc" gives
    // predefinito.
    return ok && n >= 0 ? n : predefinito;
}

QString Assoluto(const QString& percorso, const QDir& cartella)
{
    if (percorso.isEmpty() || QFileInfo(percorso).isAbsolute())
        return percorso;
    return QDir::cleanPath(cartella.absoluteFilePath(percorso));
}
} // namespace

ImpostazioniLink ImpostazioniLink::Leggi(const QString& file)
{
    ImpostazioniLink s;
    QFile f(file);
    if (!file.isEmpty() && f.open(QIODevice::ReadOnly | QIODevice::Text)) {
        const QDir cartella = QFileInfo(file).absoluteDir();
        QStringList righe;
        while (!f.atEnd())
            righe << QString::fromUtf8(f.readLine()).trimmed();
        static const QRegularExpression rePorta(R"(^\[PORT\s+(\d+)\]$)", QRegularExpression::CaseInsensitiveOption);
        static const QRegularExpression rePoll(R"(^\[POLL\s+(\d+)\]$)", QRegularExpression::CaseInsensitiveOption);
        // The last line can never be a key, since a key needs a value line after it.
        for (int i = 0; i + 1 < righe.size(); ++i) {
            const QString chiave = righe[i].toUpper();
            const QString v = righe[i + 1];
            bool presa = true;
            if (auto m = rePorta.match(righe[i]); m.hasMatch()) {
                const int n = m.captured(1).toInt();
                QString d = v;
                // For a file in /etc/link, "sim:scen.txt" becomes "sim:/etc/link/scen.txt"; a
                // plain "sim" or "none" stays as written.
                if (d.startsWith("sim:", Qt::CaseInsensitive))
                    d = "sim:" + Assoluto(d.mid(4).trimmed(), cartella);
                else if (d.compare("sim", Qt::CaseInsensitive) != 0 && d.compare("none", Qt::CaseInsensitive) != 0)
                    d = Assoluto(d, cartella);
                // A port number above 19 still consumes its value line but is not stored.
                if (n >= 0 && n <= 19)
                    s.porte.insert(n, d);
            } else if (auto p = rePoll.match(righe[i]); p.hasMatch()) {
                // Only a whole request frame: its length byte says the rest,
                // and its command byte is what the reply must echo.
                const QByteArray trama = QByteArray::fromHex(v.toLatin1());
                // Example: 41 02 03 44 04 has size 5 and length byte 3, and 3 + 2 = 5, so it is
                // accepted; a frame whose length byte disagrees with its size is ignored.
                if (trama.size() >= 5 && trama.size() == static_cast<uint8_t>(trama[2]) + 2)
                    s.poll.insert(p.captured(1).toInt(), trama);
            } else if (chiave == "[BAUD]") s.baud = Intero(v, s.baud);
            else if (chiave == "[ECU WAIT MS]") s.attesaEcuMs = Intero(v, s.attesaEcuMs);
            else if (chiave == "[PROBE MS]") s.probeMs = Intero(v, s.probeMs);
            else if (chiave == "[SETTLE MS]") s.settleMs = Intero(v, s.settleMs);
            else if (chiave == "[INTERBYTE MS]") s.interbyteMs = Intero(v, s.interbyteMs);
            else if (chiave == "[PIPE TIMEOUT MS]") s.attesaPipeMs = Intero(v, s.attesaPipeMs);
            else if (chiave == "[PIPE INTERBYTE MS]") s.interbytePipeMs = Intero(v, s.interbytePipeMs);
            else if (chiave == "[ECHO]") s.eco = Intero(v, 0) == 1;
            else if (chiave == "[POLL PERIOD MS]") s.pollPeriodMs = Intero(v, s.pollPeriodMs);
            else if (chiave == "[POLL FRESH MS]") s.pollFreshMs = Intero(v, s.pollFreshMs);
            else if (chiave == "[REOPEN MS]") s.reopenMs = Intero(v, s.reopenMs);
            else if (chiave == "[LOG]") s.log = Assoluto(v, cartella);
            else if (chiave == "[FAULT]") { if (!v.isEmpty()) s.guasti << v; }
            else presa = false;
            if (presa)
                ++i;
        }
    }
    const QString env = qEnvironmentVariable("LINK_FAULT");
    // Environment faults are separated by semicolons or newlines and are added after the file's,
    // so both sets apply.
    for (const QString& g : env.split(QRegularExpression("[;\n]"), Qt::SkipEmptyParts))
        s.guasti << g.trimmed();
    return s;
}

QString ImpostazioniLink::FileInUso(const QString& cartellaEseguibile)
{
    const QString env = qEnvironmentVariable("LINK_INI");
    if (!env.isEmpty())
        return env;
    return QDir(cartellaEseguibile).filePath("Link.ini");
}

QString ImpostazioniLink::DispositivoPorta(int porta) const
{
    if (porte.contains(porta))
        return porte.value(porta);
    return DispositivoPredefinitoPorta(porta);
}
