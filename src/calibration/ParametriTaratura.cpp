#include "calibration/Taratura.h"

#include "core/FileCriptati.h"
#include "core/ModGlobFunct.h"

#include <QLocale>
#include <cmath>
#include <cstdint>
#include <optional>

namespace {
enum class Tipo { Intero, Reale, Byte };
struct Chiave {
    const char* nome;
    Tipo tipo;
};
// The file's keys in their table order, with the type each value is read as.
const Chiave chiavi[] = {
    {"Temp taratura", Tipo::Intero},
    {"Rpm minimi", Tipo::Intero},
    {"Attesa minimo ms", Tipo::Reale},
    {"Num Campioni minimo", Tipo::Intero},
    {"Freq Campioni minimo ms", Tipo::Reale},
    {"Attiva tutti i Cil", Tipo::Byte},
    {"Rpm Massimo", Tipo::Intero},
    {"Attesa massimo ms", Tipo::Reale},
    {"Num Campioni massimo", Tipo::Intero},
    {"Freq Campioni massimo ms", Tipo::Reale},
    {"Prima attesa ms", Tipo::Reale},
    {"Attesa corr inj ms", Tipo::Reale},
    {"Num Campioni corr inj", Tipo::Intero},
    {"Freq Campioni corr inj ms", Tipo::Reale},
    {"Cicli in tolleranza inj", Tipo::Intero},
    {"Max cicli non in tolleranza inj", Tipo::Intero},
    {"Tolleranza in correzione inj %", Tipo::Intero},
    {"Step di Correzione inj %", Tipo::Intero},
    {"Massima correzione inj us", Tipo::Intero},
    {"Rpm ritorno minimo", Tipo::Intero},
    {"Attesa ritorno minimo ms", Tipo::Reale},
    {"Attesa corr minimo ms", Tipo::Reale},
    {"Num Campioni corr minimo", Tipo::Intero},
    {"Freq Campioni corr minimo ms", Tipo::Reale},
    {"Cicli in tolleranza minimo", Tipo::Intero},
    {"Max cicli non in tolleranza minimo", Tipo::Intero},
    {"Tolleranza in correzine minimo %", Tipo::Intero},
    {"Step di Correzione minimo %", Tipo::Intero},
    {"Massima correzione minimo us", Tipo::Intero},
    {"Massima Correzione us", Tipo::Intero},
    {"Minima correzione us", Tipo::Intero},
    {"Soglia Rilascio %", Tipo::Intero},
    {"Soglia Secondo Set %", Tipo::Intero},
    {"Soglia Terzo Set %", Tipo::Intero},
    {"Smagrimento Terzo Set %", Tipo::Intero},
    {"Smagrimento Rilascio %", Tipo::Intero},
};

// The locale's number first, then the plain C form; nullopt when neither.
std::optional<double> Numero(const QString& testo)
{
    const QString t = testo.trimmed();
    bool ok = false;
    double v = QLocale().toDouble(t, &ok);
    if (!ok) v = QLocale::c().toDouble(t, &ok);
    if (!ok || !std::isfinite(v)) return std::nullopt;
    return v;
}
} // namespace

const QStringList& ChiaviParametriTaratura()
{
    static const QStringList elenco = [] {
        QStringList l;
        for (const Chiave& c : chiavi) l << QString::fromUtf8(c.nome);
        return l;
    }();
    return elenco;
}

void LeggiParametriTaratura(const QString& percorso, bool cng)
{
    if (!EsisteFile(percorso)) return;
    const QStringList righe = FileCriptato(percorso) ? LeggiFileCriptato(percorso) : LeggiFileTesto(percorso);
    for (const QString& riga : righe) {
        const QStringList pezzi = riga.split(QLatin1Char('='));
        const QString chiave = pezzi.value(0);
        const QString testo = cng ? pezzi.value(2) : pezzi.value(1);
        for (const Chiave& c : chiavi) {
            if (chiave != QString::fromUtf8(c.nome)) continue;
            const auto v = Numero(testo);
            if (!v) break; // a value that is not a number leaves the parameter as it was
            double valore = *v;
            if (c.tipo != Tipo::Reale) {
                valore = std::nearbyint(valore); // halves to even (default rounding mode)
                if (c.tipo == Tipo::Byte && (valore < 0 || valore > 255)) break;
                if (c.tipo == Tipo::Intero && (valore < INT32_MIN || valore > INT32_MAX)) break;
            }
            ValoriParametriTaratura[chiave] = valore;
            break;
        }
    }
}
