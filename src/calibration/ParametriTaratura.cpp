#include "calibration/Taratura.h"

#include "core/FileCriptati.h"
#include "core/ModGlobFunct.h"

#include <QLocale>
#include <cmath>
#include <cstdint>
#include <limits>
#include <optional>

namespace {
enum class Tipo { Intero, Reale, Byte };
constexpr double MinInt = std::numeric_limits<int32_t>::min();
constexpr double MaxInt = std::numeric_limits<int32_t>::max();

// One key of the file: the type its value is read as and the range a run can
// use. A negative count or wait would divide by zero or skip the settling a
// customer's correction needs; a share or tolerance beyond 100 % is no share.
// Every wait, pause, count and speed has an upper limit a real calibration
// stays well within: beyond it a run would only wait for years.
struct Chiave {
    const char* nome;
    Tipo tipo;
    double minimo;
    double massimo;
};
constexpr double MaxAttesaMs = 600'000;  // a settling wait: 10 minutes
constexpr double MaxPausaMs = 60'000;    // a pause between samples: 1 minute
constexpr double MaxCampioni = 1'000;    // samples of a sampling or cycle
constexpr double MaxCicli = 1'000;       // cycles of a correction loop
constexpr double MaxRpm = 10'000;        // engine speeds
constexpr double MaxCorrezioneUs = 20'000; // one correction step, µs
// The file's keys in their table order.
const Chiave chiavi[] = {
    {"Temp taratura", Tipo::Intero, -40, 150},
    {"Rpm minimi", Tipo::Intero, 0, MaxRpm},
    {"Attesa minimo ms", Tipo::Reale, 0, MaxAttesaMs},
    {"Num Campioni minimo", Tipo::Intero, 0, MaxCampioni},
    {"Freq Campioni minimo ms", Tipo::Reale, 0, MaxPausaMs},
    {"Attiva tutti i Cil", Tipo::Byte, 0, 255},
    {"Rpm Massimo", Tipo::Intero, 0, MaxRpm},
    {"Attesa massimo ms", Tipo::Reale, 0, MaxAttesaMs},
    {"Num Campioni massimo", Tipo::Intero, 0, MaxCampioni},
    {"Freq Campioni massimo ms", Tipo::Reale, 0, MaxPausaMs},
    {"Prima attesa ms", Tipo::Reale, 0, MaxAttesaMs},
    {"Attesa corr inj ms", Tipo::Reale, 0, MaxAttesaMs},
    {"Num Campioni corr inj", Tipo::Intero, 0, MaxCampioni},
    {"Freq Campioni corr inj ms", Tipo::Reale, 0, MaxPausaMs},
    {"Cicli in tolleranza inj", Tipo::Intero, 0, MaxCicli},
    {"Max cicli non in tolleranza inj", Tipo::Intero, 0, MaxCicli},
    {"Tolleranza in correzione inj %", Tipo::Intero, 0, 100},
    {"Step di Correzione inj %", Tipo::Intero, 0, 100},
    {"Massima correzione inj us", Tipo::Intero, 0, MaxCorrezioneUs},
    {"Rpm ritorno minimo", Tipo::Intero, 0, MaxRpm},
    {"Attesa ritorno minimo ms", Tipo::Reale, 0, MaxAttesaMs},
    {"Attesa corr minimo ms", Tipo::Reale, 0, MaxAttesaMs},
    {"Num Campioni corr minimo", Tipo::Intero, 0, MaxCampioni},
    {"Freq Campioni corr minimo ms", Tipo::Reale, 0, MaxPausaMs},
    {"Cicli in tolleranza minimo", Tipo::Intero, 0, MaxCicli},
    {"Max cicli non in tolleranza minimo", Tipo::Intero, 0, MaxCicli},
    {"Tolleranza in correzine minimo %", Tipo::Intero, 0, 100},
    {"Step di Correzione minimo %", Tipo::Intero, 0, 100},
    {"Massima correzione minimo us", Tipo::Intero, 0, MaxCorrezioneUs},
    {"Massima Correzione us", Tipo::Intero, MinInt, MaxInt},
    {"Minima correzione us", Tipo::Intero, MinInt, MaxInt},
    {"Soglia Rilascio %", Tipo::Intero, MinInt, MaxInt},
    {"Soglia Secondo Set %", Tipo::Intero, MinInt, MaxInt},
    {"Soglia Terzo Set %", Tipo::Intero, MinInt, MaxInt},
    {"Smagrimento Terzo Set %", Tipo::Intero, MinInt, MaxInt},
    {"Smagrimento Rilascio %", Tipo::Intero, MinInt, MaxInt},
};

const Chiave* CercaChiave(const QString& chiave)
{
    for (const Chiave& c : chiavi)
        if (chiave == QLatin1String(c.nome))
            return &c;
    return nullptr;
}

// A decimal number with "." or "," as its decimal mark, whatever the locale,
// so a file means the same on every machine ("1.5" never becomes 15); spaces
// around it allowed, no grouping, no exponent. nullopt otherwise.
// A plain decimal number: an optional sign, digits with an optional point or
// comma and more digits, or the point or comma and at least one digit.
bool FormaNumero(QStringView t)
{
    qsizetype i = 0;
    if (i < t.size() && (t[i] == QLatin1Char('+') || t[i] == QLatin1Char('-')))
        ++i;
    auto cifre = [&] {
        const qsizetype da = i;
        while (i < t.size() && t[i] >= QLatin1Char('0') && t[i] <= QLatin1Char('9'))
            ++i;
        return i - da;
    };
    const qsizetype intere = cifre();
    if (i < t.size() && (t[i] == QLatin1Char('.') || t[i] == QLatin1Char(','))) {
        ++i;
        if (cifre() == 0 && intere == 0)
            return false;
    } else if (intere == 0) {
        return false;
    }
    return i == t.size();
}

std::optional<double> Numero(const QString& testo)
{
    QString t = testo.trimmed();
    if (!FormaNumero(t))
        return std::nullopt;
    t.replace(QLatin1Char(','), QLatin1Char('.'));
    bool ok = false;
    const double v = QLocale::c().toDouble(t, &ok);
    if (!ok || !std::isfinite(v))
        return std::nullopt;
    return v;
}

// The value as the parameter keeps it: integers and bytes rounded half to
// even (the default rounding mode); nullopt outside the type or the range.
std::optional<double> Valore(const Chiave& c, double v)
{
    if (c.tipo != Tipo::Reale)
        v = std::nearbyint(v);
    if (v < c.minimo || v > c.massimo)
        return std::nullopt;
    return v;
}

QString TestoLimite(double v)
{
    return std::isinf(v) ? QString() : QString::number(v, 'g', 12);
}

// The file read once, plain or scrambled as its first line says.
QStringList RigheParametri(const QString& percorso) { return LeggiRigheFile(percorso); }

// The key, the LPG value and the CNG value of a line; missing pieces empty.
struct Riga {
    QString chiave, gpl, cng;
};
Riga Dividi(const QString& riga)
{
    const QStringList pezzi = riga.split(QLatin1Char('='));
    return {pezzi.value(0), pezzi.value(1), pezzi.value(2)};
}
} // namespace

const QStringList& ChiaviParametriTaratura()
{
    static const QStringList elenco = [] {
        QStringList l;
        for (const Chiave& c : chiavi)
            l << QString::fromUtf8(c.nome);
        return l;
    }();
    return elenco;
}

bool CaricaParametriTaratura(const QString& percorso, QString& errore)
{
    errore.clear();
    const QString intestazione = TestoTune(48) + QStringLiteral("\r\n\r\n") + percorso + QStringLiteral("\r\n");
    if (!EsisteFile(percorso)) {
        errore = intestazione + TestoTune(50);
        return false;
    }
    // The line each key takes its values from: the last that names it.
    std::map<QString, std::pair<int, Riga>> trovate;
    const QStringList righe = RigheParametri(percorso);
    for (int i = 0; i < righe.size(); ++i) {
        const Riga r = Dividi(righe[i]);
        if (CercaChiave(r.chiave))
            trovate[r.chiave] = {i + 1, r};
    }
    std::array<std::map<QString, double>, 2> colonne;
    for (const Chiave& c : chiavi) {
        const QString nome = QString::fromUtf8(c.nome);
        auto it = trovate.find(nome);
        if (it == trovate.end()) {
            errore = intestazione + QStringLiteral("\"") + nome + QStringLiteral("\"\r\n") + TestoTune(51);
            return false;
        }
        const int linea = it->second.first;
        for (int colonna = 0; colonna < 2; ++colonna) {
            const QString testo = colonna == 0 ? it->second.second.gpl : it->second.second.cng;
            const QString dove = TestoTune(49) + QStringLiteral(" ") + QString::number(linea) + QStringLiteral(": \"")
                                 + nome + QStringLiteral("\" (") + TestoTune(colonna == 0 ? 1 : 2)
                                 + QStringLiteral(")\r\n");
            const auto numero = Numero(testo);
            if (!numero) {
                errore = intestazione + dove + TestoTune(52) + QStringLiteral(" \"") + testo.trimmed()
                         + QStringLiteral("\"");
                return false;
            }
            const auto valore = Valore(c, *numero);
            if (!valore) {
                errore = intestazione + dove + TestoTune(53) + QStringLiteral(" ") + testo.trimmed()
                         + QStringLiteral(" [") + TestoLimite(c.minimo) + QStringLiteral(" .. ")
                         + TestoLimite(c.massimo) + QStringLiteral("]");
                return false;
            }
            colonne[static_cast<size_t>(colonna)][nome] = *valore;
        }
    }
    ColonneParametriTaratura = colonne;
    ParametriTaraturaControllati = true;
    return true;
}

void LeggiParametriTaratura(const QString& percorso, bool cng)
{
    if (ParametriTaraturaControllati) {
        // The values checked when the run was started: the file is not read
        // again, so what was checked is what the run uses.
        for (const auto& [chiave, valore] : ColonneParametriTaratura[cng ? 1 : 0])
            ValoriParametriTaratura[chiave] = valore;
        return;
    }
    if (!EsisteFile(percorso))
        return;
    for (const QString& testoRiga : RigheParametri(percorso)) {
        const Riga r = Dividi(testoRiga);
        const Chiave* c = CercaChiave(r.chiave);
        if (!c)
            continue;
        const auto numero = Numero(cng ? r.cng : r.gpl);
        if (!numero)
            continue; // a value that is not a number leaves the parameter as it was
        const auto valore = Valore(*c, *numero);
        if (valore)
            ValoriParametriTaratura[r.chiave] = *valore;
    }
}
