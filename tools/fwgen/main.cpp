// fwgen: writes the firmware image the program carries.
//
//   fwgen SOURCE.json FLASH.ini OUTDIR [--record HEX]
//
// From the source (identification record, code seed, record layout) and the
// sector table it writes, into OUTDIR:
//   VeskOBDInj468.dvh  the plain S-record text (the external firmware file;
//                      used by tests, never shipped)
//   firmware.scr       the same lines scrambled, header line first, every
//                      line ended by CR LF (the program's built-in image)
// --record replaces the whole 38-byte identification record (hexadecimal),
// for test variants of the image.
//
// The image is checked against the sector table before anything is written:
// every byte inside a sector, the image a whole number of 128-byte blocks,
// and the identification record in the highest block that holds data, so
// that an update cut short leaves the record blank.
#include "core/FileCriptati.h"

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QRegularExpression>
#include <QStringList>
#include <cstdio>
#include <vector>

namespace {

constexpr int LunghezzaRecordId = 38;
constexpr int Blocco = 128;

struct Settore {
    int64_t inizio = 0;
    int64_t fine = 0;
};

[[noreturn]] void Errore(const QString& testo)
{
    std::fprintf(stderr, "fwgen: %s\n", qPrintable(testo));
    std::exit(1);
}

QByteArray LeggiFile(const QString& path)
{
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        Errore("cannot read " + path);
    return f.readAll();
}

void ScriviFile(const QString& path, const QByteArray& dati)
{
    QFile f(path);
    if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate) || f.write(dati) != dati.size())
        Errore("cannot write " + path);
}

int64_t Hex(const QString& testo, const QString& cosa)
{
    bool ok = false;
    const int64_t v = testo.toLongLong(&ok, 16);
    if (!ok || testo.isEmpty())
        Errore(cosa + " is not hexadecimal: " + testo);
    return v;
}

std::vector<Settore> LeggiSettori(const QString& path)
{
    std::vector<Settore> settori;
    static const QRegularExpression formato("^H([0-9A-F]{8}) H([0-9A-F]{8})$");
    for (const QByteArray& riga : LeggiFile(path).split('\n')) {
        QString r = QString::fromLatin1(riga);
        if (r.endsWith('\r'))
            r.chop(1);
        if (r.isEmpty())
            continue;
        const auto m = formato.match(r);
        if (!m.hasMatch())
            Errore("sector line not of the form \"H%08X H%08X\": " + r);
        Settore s{Hex(m.captured(1), "sector start"), Hex(m.captured(2), "sector end")};
        if (s.inizio == 0 || s.fine < s.inizio)
            Errore("bad sector " + r);
        if (!settori.empty() && s.inizio <= settori.back().fine)
            Errore("sectors not in ascending order at " + r);
        settori.push_back(s);
    }
    if (settori.empty() || settori.size() > 14)
        Errore("the sector table needs 1 to 14 sectors");
    const int64_t byte = settori.back().fine - settori.front().inizio + 1;
    if (byte % Blocco != 0)
        Errore("the image is not a whole number of 128-byte blocks");
    return settori;
}

bool InSettore(int64_t a, const std::vector<Settore>& settori)
{
    for (const Settore& s : settori)
        if (s.inizio <= a && a <= s.fine)
            return true;
    return false;
}

// "S" + type + byte count + address + data + checksum, upper-case hexadecimal.
QString RecordS(char tipo, int byteIndirizzo, int64_t indirizzo, const QByteArray& dati)
{
    QByteArray corpo;
    corpo.append(static_cast<char>(byteIndirizzo + dati.size() + 1));
    for (int i = byteIndirizzo - 1; i >= 0; --i)
        corpo.append(static_cast<char>((indirizzo >> (8 * i)) & 0xFF));
    corpo.append(dati);
    unsigned somma = 0;
    for (char c : corpo)
        somma += static_cast<uint8_t>(c);
    corpo.append(static_cast<char>(~somma & 0xFF));
    return QString("S") + tipo + QString::fromLatin1(corpo.toHex().toUpper());
}

// Two BCD digits from two decimal characters.
char Bcd(const QString& cifre, const QString& cosa)
{
    if (cifre.size() != 2 || !cifre[0].isDigit() || !cifre[1].isDigit())
        Errore(cosa + " needs two decimal digits: " + cifre);
    return static_cast<char>(((cifre[0].unicode() - '0') << 4) | (cifre[1].unicode() - '0'));
}

QByteArray RecordIdentificazione(const QJsonObject& id)
{
    static const QRegularExpression versione("^(\\d\\d)\\.(\\d\\d)$");
    static const QRegularExpression data("^(\\d\\d)/(\\d\\d)/(\\d\\d)(\\d\\d)$");
    const auto v = versione.match(id["version"].toString());
    const auto d = data.match(id["date"].toString());
    if (!v.hasMatch())
        Errore("id_record.version must read MM.mm");
    if (!d.hasMatch())
        Errore("id_record.date must read DD/MM/YYYY");
    QByteArray r;
    r.append(Bcd(v.captured(1), "major"));
    r.append(Bcd(v.captured(2), "minor"));
    r.append(Bcd(d.captured(1), "day"));
    r.append(Bcd(d.captured(2), "month"));
    r.append(Bcd(d.captured(3), "year"));
    r.append(Bcd(d.captured(4), "year"));
    const QByteArray hw = QByteArray::fromHex(id["hardware"].toString().toLatin1());
    if (hw.size() != 2)
        Errore("id_record.hardware must be four hexadecimal digits");
    r.append(hw);
    QByteArray descr = id["description"].toString().toLatin1();
    const int spazio = id["description_bytes"].toInt();
    if (descr.size() > spazio)
        Errore("id_record.description longer than description_bytes");
    descr.append(QByteArray(spazio - descr.size(), ' '));
    r.append(descr);
    if (r.size() != LunghezzaRecordId)
        Errore(QString("the identification record has %1 bytes, not 38").arg(r.size()));
    // The record written out in full, for readers that take the bytes as they are.
    if (QByteArray::fromHex(id["bytes"].toString().toLatin1()) != r)
        Errore("id_record.bytes differs from the record its fields give: " + QString::fromLatin1(r.toHex().toUpper()));
    return r;
}

} // namespace

int main(int argc, char** argv)
{
    QStringList arg;
    for (int i = 1; i < argc; ++i)
        arg << QString::fromLocal8Bit(argv[i]);
    QByteArray recordForzato;
    if (const int i = arg.indexOf("--record"); i >= 0) {
        if (i + 1 >= arg.size())
            Errore("--record needs a value");
        recordForzato = QByteArray::fromHex(arg[i + 1].toLatin1());
        if (recordForzato.size() != LunghezzaRecordId)
            Errore("--record needs 38 bytes");
        arg.remove(i, 2);
    }
    if (arg.size() != 3) {
        std::fprintf(stderr, "usage: fwgen SOURCE.json FLASH.ini OUTDIR [--record HEX]\n");
        return 2;
    }

    QJsonParseError errore{};
    const QJsonDocument doc = QJsonDocument::fromJson(LeggiFile(arg[0]), &errore);
    if (!doc.isObject())
        Errore("bad JSON in " + arg[0] + ": " + errore.errorString());
    const QJsonObject src = doc.object();
    const std::vector<Settore> settori = LeggiSettori(arg[1]);
    const int64_t base = settori.front().inizio;

    const QString indirizzoIdTesto = src["id_address"].toString();
    if (indirizzoIdTesto.size() != 8)
        Errore("id_address needs eight hexadecimal digits");
    const int64_t indirizzoId = Hex(indirizzoIdTesto, "id_address");
    const QByteArray record = recordForzato.isEmpty() ? RecordIdentificazione(src["id_record"].toObject())
                                                      : recordForzato;
    const QJsonObject codice = src["code"].toObject();
    const int64_t inizioCodice = Hex(codice["start"].toString(), "code.start");
    const int64_t byteCodice = codice["bytes"].toInteger();
    const int perRecord = src["record_data_bytes"].toInt();
    if (perRecord < 1 || perRecord > 250 || byteCodice < 1)
        Errore("bad code size or record_data_bytes");

    // Every byte the image sets must lie in the flash.
    for (int64_t a : {inizioCodice, inizioCodice + byteCodice - 1, indirizzoId,
                      indirizzoId + LunghezzaRecordId - 1})
        if (!InSettore(a, settori))
            Errore(QString("address %1 lies outside every sector").arg(a, 6, 16, QChar('0')));
    if (indirizzoId < inizioCodice + byteCodice && inizioCodice < indirizzoId + LunghezzaRecordId)
        Errore("the code overlaps the identification record");
    if ((indirizzoId - base) / Blocco <= (inizioCodice + byteCodice - 1 - base) / Blocco)
        Errore("the identification record must lie in a block above all code");

    QStringList righe;
    righe << "[AdrFrmwarEcu]" << indirizzoIdTesto.toUpper();
    righe << RecordS('0', 2, 0, src["module"].toString().toLatin1());
    // Code bytes: x <- (1103515245 x + 12345) mod 2^31, byte = (x >> 16) & 0xFF.
    uint64_t x = static_cast<uint64_t>(codice["seed"].toInteger());
    QByteArray dati;
    int64_t indirizzoRecord = inizioCodice;
    for (int64_t i = 0; i < byteCodice; ++i) {
        x = (1103515245ULL * x + 12345ULL) % (1ULL << 31);
        dati.append(static_cast<char>((x >> 16) & 0xFF));
        if (dati.size() == perRecord || i == byteCodice - 1) {
            righe << RecordS('2', 3, indirizzoRecord, dati);
            indirizzoRecord += dati.size();
            dati.clear();
        }
    }
    righe << RecordS('2', 3, indirizzoId, record);
    righe << RecordS('8', 3, Hex(src["entry"].toString(), "entry"), QByteArray());

    QByteArray testo, criptato;
    criptato += CriptaRiga(QStringLiteral("PELIDRANO")).toLatin1() + "\r\n";
    for (const QString& r : righe) {
        testo += r.toLatin1() + "\r\n";
        criptato += CriptaRiga(r).toLatin1() + "\r\n";
    }
    if (!QDir().mkpath(arg[2]))
        Errore("cannot create " + arg[2]);
    ScriviFile(arg[2] + "/VeskOBDInj468.dvh", testo);
    ScriviFile(arg[2] + "/firmware.scr", criptato);
    return 0;
}
