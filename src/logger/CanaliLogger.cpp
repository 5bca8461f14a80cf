/*
 * Reads and writes the logger's channel setup text and its signal list, and joins the two by field
 * number. Both readers split text with Righe, which drops a leading byte-order mark and turns CR
 * LF into LF. Intero reads each numeric line, and RigaValore formats each number on writing. The
 * setup reader starts from the shipped defaults, so channels without a section keep them.
 * ApplicaListaSegnali then gives the channels scale, unit and name from the list, and
 * RinominaCanali changes only the names when the language changes.
 */
#include "logger/CanaliLogger.h"

#include <QFile>
#include <QSaveFile>
#include <QStringList>
#include <cmath>

namespace {

// One shipped channel. The colour uses the &H00BBGGRR form of CanaleLogger.
struct Predefinito {
    int32_t campo;
    uint32_t colore;
    int32_t offset;
    int32_t zoom;
};

// Petrol and gas time of injector 1, gas pressure, manifold pressure,
// lambda 1, reducer and gas temperature, engine speed.
constexpr Predefinito Predefiniti[NumeroCanaliLogger] = {
    {15, 65535, 11, 100},     {7, 16762880, 22, 100},   {33, 65280, 33, 500},
    {48, 33023, 44, 1000},    {35, 16711935, 55, 1000}, {42, 4210943, 66, 10000},
    {43, 10526975, 77, 10000}, {32, 16777215, 88, 200},
};

// Text ending in a line end gives a final empty item. The setup reader ignores it because it only
// looks for "[Var]"; the list reader removes it. A lone CR stays inside its line.
QStringList Righe(const QByteArray& testo)
{
    QString t = QString::fromUtf8(testo);
    if (t.startsWith(QChar(0xFEFF)))
        t.remove(0, 1);
    t.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    return t.split(QLatin1Char('\n'));
}

// A whole decimal number (blanks around it allowed); 0 for anything else.
int32_t Intero(const QString& riga)
{
    bool ok = false;
    const qlonglong v = riga.trimmed().toLongLong(&ok);
    // A number that parses but lies outside int32, such as 99999999999, reads as 0 rather than
    // being truncated.
    if (!ok || v < INT32_MIN || v > INT32_MAX)
        return 0;
    return static_cast<int32_t>(v);
}

QByteArray RigaValore(qlonglong v)
{
    // One blank before the digits (the minus sign takes its place) and one after.
    QByteArray r = QByteArray::number(v);
    // For example, 5 gives " 5 " and -1 gives "-1 ".
    if (v >= 0)
        r.prepend(' ');
    r.append(' ');
    return r;
}

} // namespace

TabellaCanali CanaliPredefiniti()
{
    TabellaCanali t;
    for (int i = 0; i < NumeroCanaliLogger; ++i) {
        t[i].Id = i;
        t[i].Campo = Predefiniti[i].campo;
        t[i].Visibile = true;
        t[i].Colore = Predefiniti[i].colore;
        t[i].Offset = Predefiniti[i].offset;
        t[i].Zoom = Predefiniti[i].zoom;
    }
    return t;
}

LetturaSetup LeggiSetupCanaliDaTesto(const QByteArray& testo, TabellaCanali& canali)
{
    LetturaSetup esito;
    esito.trovato = true;
    const TabellaCanali predefiniti = CanaliPredefiniti();
    TabellaCanali letti = predefiniti;
    const QStringList righe = Righe(testo);
    for (int i = 0; i < righe.size(); ++i) {
        if (righe[i].trimmed() != QLatin1String("[Var]"))
            continue;
        // Every "[Var]" is counted, including those past the eighth, so the caller sees the file's
        // true count; only the first eight are stored.
        const int n = esito.sezioni++;
        if (n >= NumeroCanaliLogger)
            continue;
        CanaleLogger c; // a section cut short leaves its missing values 0
        // Values are taken by position: Id is at i+1 and Zoom at i+6, with no check for the next
        // header. A line past the end reads as empty, which gives 0.
        const auto valore = [&](int k) { return i + k < righe.size() ? righe[i + k] : QString(); };
        c.Id = Intero(valore(1));
        c.Campo = Intero(valore(2));
        // Only "-1" means visible; "1" or "0" both read as hidden.
        c.Visibile = valore(3).trimmed() == QLatin1String("-1");
        c.Colore = static_cast<uint32_t>(Intero(valore(4)));
        c.Offset = Intero(valore(5));
        c.Zoom = Intero(valore(6));
        letti[n] = c;
    }
    // The whole table is replaced, even when no section was found. Scale, unit and signal name go
    // back to their defaults (scale 0), so the signal list must be applied again afterwards.
    canali = letti;
    return esito;
}

LetturaSetup LeggiSetupCanali(const QString& path, TabellaCanali& canali)
{
    QFile f(path);
    // A default LetturaSetup (trovato false) leaves the table untouched.
    if (!f.open(QIODevice::ReadOnly))
        return {};
    return LeggiSetupCanaliDaTesto(f.readAll(), canali);
}

QByteArray TestoSetupCanali(const TabellaCanali& canali)
{
    QByteArray t;
    const auto riga = [&t](const QByteArray& r) { t += r; t += "\r\n"; };
    // This is the description block; its final "" writes a blank line.
    for (const char* d : {"[Desc]", "id", "id_grandezza_blocco1", "Visibile", "Colore",
                          "offset_%_altezza_video", "zoom_percentuale", ""})
        riga(d);
    for (const CanaleLogger& c : canali) {
        riga("[Var]");
        riga(RigaValore(c.Id));
        riga(RigaValore(c.Campo));
        // Visibility is written as -1 or 0, the same "-1" the reader tests for.
        riga(RigaValore(c.Visibile ? -1 : 0));
        riga(RigaValore(static_cast<qlonglong>(c.Colore)));
        riga(RigaValore(c.Offset));
        riga(RigaValore(c.Zoom));
        riga("");
    }
    return t;
}

bool SalvaSetupCanali(const QString& path, const TabellaCanali& canali)
{
    QSaveFile f(path);
    if (!f.open(QIODevice::WriteOnly))
        return false;
    const QByteArray t = TestoSetupCanali(canali);
    // A short write is cancelled, so the file on disk stays as it was.
    if (f.write(t) != t.size()) {
        f.cancelWriting();
        return false;
    }
    return f.commit();
}

std::vector<SegnaleLogger> LeggiListaSegnaliDaTesto(const QByteArray& testo)
{
    std::vector<SegnaleLogger> lista;
    QStringList righe = Righe(testo);
    if (!righe.isEmpty() && righe.last().isEmpty())
        righe.removeLast(); // the empty text after the final line end
    for (int i = 0; i < righe.size(); ++i) {
        // Matched exactly with no trimming, unlike the setup reader, so "[Var] " with a trailing
        // blank starts no record.
        if (righe[i] != QLatin1String("[Var]"))
            continue;
        // A record needs four lines after its header. With the header at i and only i+4 lines in
        // all, reading stops.
        if (i + 4 >= righe.size())
            break; // the last record is cut short by the end of the file
        SegnaleLogger s;
        s.Nomi = righe[i + 1];
        s.Campo = Intero(righe[i + 2]);
        QString d = righe[i + 3].trimmed();
        d.replace(QLatin1Char(','), QLatin1Char('.'));
        bool ok = false;
        const double divisore = d.toDouble(&ok);
        // For example, "2,5" reads as 2.5 and gives scale 0.4; a divisor of 0, infinity or text
        // gives 1.
        s.Scala = (ok && divisore != 0 && std::isfinite(divisore)) ? static_cast<float>(1.0 / divisore) : 1.0f;
        s.Unita = righe[i + 4];
        lista.push_back(s);
    }
    return lista;
}

std::vector<SegnaleLogger> LeggiListaSegnali(const QString& path)
{
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        return {};
    return LeggiListaSegnaliDaTesto(f.readAll());
}

QString EstraiNomeSegnale(const SegnaleLogger& segnale, int lingua)
{
    // For example, Nomi "Giri,Speed" with lingua 1 gives "Speed".
    const QStringList nomi = segnale.Nomi.split(QLatin1Char(','));
    if (lingua < 0 || lingua >= nomi.size())
        return QString();
    return nomi[lingua];
}

void ApplicaListaSegnali(TabellaCanali& canali, const std::vector<SegnaleLogger>& segnali, int lingua)
{
    for (CanaleLogger& c : canali)
        for (const SegnaleLogger& s : segnali)
            if (s.Campo == c.Campo) {
                // There is no break, so a later signal with the same field overwrites an earlier
                // one.
                c.Scala = s.Scala;
                c.Unita = s.Unita;
                c.NomeSegnale = EstraiNomeSegnale(s, lingua);
            }
}

void RinominaCanali(TabellaCanali& canali, const std::vector<SegnaleLogger>& segnali, int linguaPrima, int lingua)
{
    for (CanaleLogger& c : canali) {
        const SegnaleLogger* stesso = nullptr;
        const SegnaleLogger* ultimo = nullptr;
        for (const SegnaleLogger& s : segnali) {
            if (s.Campo != c.Campo)
                continue;
            ultimo = &s;
            // Of several signals whose old-language name matches, the last is kept. With no match,
            // the last signal of the field is used.
            if (EstraiNomeSegnale(s, linguaPrima) == c.NomeSegnale)
                stesso = &s;
        }
        if (const SegnaleLogger* scelto = stesso ? stesso : ultimo)
            c.NomeSegnale = EstraiNomeSegnale(*scelto, lingua);
    }
}
