#include "core/FileCriptati.h"

#include "core/Dialoghi.h"

#include <QByteArray>
#include <QFile>
#include <QFileInfo>

// Scheme of a scrambled line: byte i of the text's UTF-8 form becomes one
// group of four decimal digits, the value v = (b + 7i + 113) mod 256 in three
// digits and a check digit (v1 + 3 v2 + 7 v3 + i) mod 10. The check digit
// catches every single-digit change of a group; a line with any bad group is
// rejected whole.

namespace {

const QString ParolaIntestazione = QStringLiteral("PELIDRANO");
constexpr int CifreGruppo = 4;
constexpr int PassoIndice = 7;
constexpr int Scostamento = 113;

// The resource that stands for the built-in data of the given id and type.
QString PercorsoRisorsa(int32_t id, const QString& tipo)
{
    if (id == 101 && tipo.compare(QLatin1String("FW"), Qt::CaseInsensitive) == 0)
        return QStringLiteral(":/fw/firmware.scr");
    return QStringLiteral(":/%1/%2").arg(tipo.toLower()).arg(id);
}

int CifraControllo(int v, int indice)
{
    const int v1 = v / 100;
    const int v2 = (v / 10) % 10;
    const int v3 = v % 10;
    return (v1 + 3 * v2 + 7 * v3 + indice) % 10;
}

bool EsisteFileRegolare(const QString& path)
{
    const QFileInfo info(path);
    return info.exists() && info.isFile();
}

// Reads the whole file as UTF-8 text without a byte-order mark and splits it
// at CR LF. An empty file has no lines. Missing or unreadable: no lines.
QStringList RigheDelFile(const QString& path)
{
    QFile f(path);
    if (!EsisteFileRegolare(path) || !f.open(QIODevice::ReadOnly))
        return {};
    QByteArray dati = f.readAll();
    if (dati.startsWith("\xEF\xBB\xBF"))
        dati.remove(0, 3);
    if (dati.isEmpty())
        return {};
    return QString::fromUtf8(dati).split(QStringLiteral("\r\n"));
}

} // namespace

namespace {

int Cifra(QChar c) { return c >= QLatin1Char('0') && c <= QLatin1Char('9') ? c.unicode() - '0' : -1; }
int Cifra(char c) { return c >= '0' && c <= '9' ? c - '0' : -1; }

// One scrambled line, read from the text or straight from the bytes of a
// resource (no copy of the line as text first).
template <typename Vista>
bool DecriptaGruppi(Vista riga, QString& testo)
{
    testo.clear();
    if (riga.size() % CifreGruppo != 0)
        return false;
    QByteArray byte;
    byte.reserve(riga.size() / CifreGruppo);
    for (qsizetype g = 0; g < riga.size(); g += CifreGruppo) {
        int cifre[CifreGruppo];
        for (int j = 0; j < CifreGruppo; ++j) {
            cifre[j] = Cifra(riga[g + j]);
            if (cifre[j] < 0)
                return false;
        }
        const int indice = static_cast<int>(g / CifreGruppo);
        const int v = cifre[0] * 100 + cifre[1] * 10 + cifre[2];
        if (v > 255 || cifre[3] != CifraControllo(v, indice % 10))
            return false;
        const int b = ((v - PassoIndice * (indice % 256) - Scostamento) % 256 + 512) % 256;
        byte.append(static_cast<char>(b));
    }
    testo = QString::fromUtf8(byte);
    return true;
}

} // namespace

bool DecriptaRiga(const QString& riga, QString& testo) { return DecriptaGruppi(QStringView(riga), testo); }

namespace {
// The lines after the header, descrambled; an invalid line stays an empty element.
QStringList RigheDopoIntestazione(const QStringList& righe)
{
    QStringList risultato;
    risultato.reserve(righe.size() - 1);
    for (qsizetype k = 1; k < righe.size(); ++k) {
        QString testo;
        DecriptaRiga(righe[k], testo);
        risultato.append(testo);
    }
    return risultato;
}
} // namespace

QString CriptaRiga(const QString& testo)
{
    const QByteArray byte = testo.toUtf8();
    QString riga;
    riga.reserve(byte.size() * CifreGruppo);
    for (qsizetype i = 0; i < byte.size(); ++i) {
        const int indice = static_cast<int>(i);
        const int b = static_cast<uint8_t>(byte[i]);
        const int v = (b + PassoIndice * (indice % 256) + Scostamento) % 256;
        riga += QStringLiteral("%1%2").arg(v, 3, 10, QLatin1Char('0')).arg(CifraControllo(v, indice % 10));
    }
    return riga;
}

bool FileCriptato(const QString& path)
{
    const QStringList righe = RigheDelFile(path);
    if (righe.isEmpty() || righe.front().isEmpty())
        return false;
    QString testo;
    if (!DecriptaRiga(righe.front(), testo))
        return false;
    return testo == ParolaIntestazione;
}

QStringList LeggiFileCriptato(const QString& path)
{
    if (!EsisteFileRegolare(path))
        return {};
    const QStringList righe = RigheDelFile(path);
    QString intestazione;
    if (righe.isEmpty() || !DecriptaRiga(righe.front(), intestazione)
        || intestazione != ParolaIntestazione) {
        MostraBox(QStringLiteral("HEADER WRONG "), QMessageBox::Ok, QMessageBox::Information,
                  QStringLiteral("FileExist"));
        return {};
    }
    return RigheDopoIntestazione(righe);
}

QStringList LeggiFileTesto(const QString& path) { return RigheDelFile(path); }

QStringList DecriptaRigheRisorsa(const QByteArray& dati)
{
    // Every line ended by CR LF; what follows the last one is not a line.
    QStringList righe;
    const QByteArrayView tutto(dati);
    qsizetype inizio = 0;
    for (qsizetype fine = tutto.indexOf("\r\n"); fine >= 0; fine = tutto.indexOf("\r\n", inizio)) {
        righe.append(QString());
        DecriptaGruppi(tutto.sliced(inizio, fine - inizio), righe.back());
        inizio = fine + 2;
    }
    if (righe.isEmpty())
        righe.append(QString());
    return righe;
}

void CaricaRisorsaCriptata(QStringList& righe, int32_t id, const QString& tipo)
{
    QByteArray dati;
    QFile f(PercorsoRisorsa(id, tipo));
    if (f.open(QIODevice::ReadOnly))
        dati = f.readAll();
    righe = DecriptaRigheRisorsa(dati);
}

QStringList LeggiRigheFile(const QString& path)
{
    // One reading of the file: its first line decides how the rest is read.
    QStringList righe = RigheDelFile(path);
    QString intestazione;
    if (righe.isEmpty() || righe.front().isEmpty() || !DecriptaRiga(righe.front(), intestazione)
        || intestazione != ParolaIntestazione)
        return righe;
    return RigheDopoIntestazione(righe);
}
