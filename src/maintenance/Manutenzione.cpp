/*
 * Turns the ECU's text entries and counter values into what the maintenance page shows, and the
 * fitter's clicks and choices into change lists. Error entries come from the last block between
 * the start and end markers. Counters become hours.minutes text, and the service interval becomes
 * time left or overdue.
 */
#include "maintenance/Manutenzione.h"

#include <cstdlib>

// An entry reads "description?s0|s1|s2?"; text after a second '?' is ignored, and states the entry
// lacks get no text, e.g. "Probe?off|on" gives "Probe", off, on.
VoceErrore AnalizzaVoceErrore(const QString& voce)
{
    VoceErrore e;
    const qsizetype q = voce.indexOf(QLatin1Char('?'));
    e.descrizione = (q < 0 ? voce : voce.left(q)).trimmed();
    if (q < 0)
        return e;
    const qsizetype fine = voce.indexOf(QLatin1Char('?'), q + 1);
    const QString lista = fine < 0 ? voce.mid(q + 1) : voce.mid(q + 1, fine - q - 1);
    const QStringList pezzi = lista.split(QLatin1Char('|'));
    for (int i = 0; i < 3 && i < pezzi.size(); ++i)
        e.stati[static_cast<size_t>(i)] = pezzi[i];
    return e;
}

std::optional<std::vector<VoceErrore>> ElencoErrori(const QStringList& voci)
{
    const qsizetype inizio = voci.lastIndexOf(MarcatoreInizioErrori);
    const qsizetype fine = voci.lastIndexOf(MarcatoreFineErrori);
    // A missing marker, or an end before the start, gives no list, unlike an empty block.
    if (inizio < 0 || fine < 0 || fine < inizio)
        return std::nullopt;
    std::vector<VoceErrore> elenco;
    for (qsizetype i = inizio + 1; i < fine && elenco.size() < NumeroErroriEcu; ++i)
        elenco.push_back(AnalizzaVoceErrore(voci[i]));
    return elenco;
}

QString EtichettaErrore(int k)
{
    return QStringLiteral("Err ") + QStringLiteral("%1").arg(k, 2, 10, QLatin1Char('0'));
}

QString TestoStatoErrore(int k, std::optional<int32_t> v, const std::array<QString, 3>& stati)
{
    if (!v)
        return QString();
    if (k == ErroreIniettore) {
        // A value from 1 to 8 names the injector, e.g. 3 gives " Inj 3" plus the second state
        // text.
        if (*v >= 1 && *v <= 8)
            return QStringLiteral(" Inj ") + QString::number(*v) + stati[1];
        return stati[0];
    }
    if (*v == 1)
        return stati[1];
    if (*v == 2)
        return stati[2];
    return stati[0];
}

int32_t FlagDopoClick(int32_t flag, int colonna)
{
    // Enabled flips bit 0 and clears bit 1; memory flips bit 1 and, when set, sets bit 0 too: 0
    // becomes 3, then 3 becomes 1.
    if (colonna == ColonnaFlagAbilitato)
        return (flag ^ 0x1) & ~0x2;
    if (colonna == ColonnaFlagMemoria) {
        flag ^= 0x2;
        if (flag & 0x2)
            flag |= 0x1;
        return flag;
    }
    return flag;
}

QString TestoOreMinuti(int32_t minuti)
{
    const int64_t m = minuti;
    // E.g. -75 gives ore -1 and resto 15, so "-1.15".
    const int64_t ore = m / 60; // toward zero
    const int64_t resto = std::llabs(m % 60);
    return QString::number(ore) + QLatin1Char('.') + QStringLiteral("%1").arg(resto, 2, 10, QLatin1Char('0'));
}

QString TestoContatore(int32_t ore, int32_t minuti)
{
    if (ore == OreNonImpostate)
        return QStringLiteral(" - - ");
    return QLatin1Char(' ') + TestoOreMinuti(ore * 60 + minuti);
}

std::optional<int32_t> MinutiAlServizio(int32_t intervallo, int32_t oreDalServizio, int32_t minutiGas)
{
    if (intervallo == 0)
        return std::nullopt;
    // Negative once due, e.g. interval 100, 99 hours and 90 gas minutes gives -30.
    return intervallo * 60 - (oreDalServizio * 60 + minutiGas);
}

TestoServizio TestoAlServizio(int32_t intervallo, int32_t oreDalServizio, int32_t minutiGas)
{
    const auto m = MinutiAlServizio(intervallo, oreDalServizio, minutiGas);
    if (!m)
        return {QStringLiteral(" - - "), true, false};
    if (*m >= 0)
        return {QLatin1Char(' ') + TestoOreMinuti(*m), false, false};
    return {QStringLiteral(" - ") + TestoOreMinuti(-*m), false, true};
}

std::optional<std::vector<VoceIntervallo>> VociIntervallo(const QStringList& righe)
{
    const qsizetype intestazione = righe.lastIndexOf(QStringLiteral("[CmbService]"));
    if (intestazione < 0)
        return std::nullopt;
    std::vector<VoceIntervallo> voci;
    // A header without a following line gives an empty list, not none.
    if (intestazione + 1 >= righe.size())
        return voci;
    for (const QString& pezzo : righe[intestazione + 1].split(QLatin1Char('|'))) {
        bool ok = false;
        const int ore = pezzo.trimmed().toInt(&ok);
        if (ok && ore >= 0 && ore <= IntervalloMassimo)
            voci.push_back({pezzo, ore});
    }
    return voci;
}

ListaModifiche ModificheIntervallo(int32_t ore, bool offline)
{
    if (!offline)
        return {Modifica{(ore & IntervalloMassimo) + BitNuovoIntervallo, 9, 0}};
    // The program's copy takes the setting as the ECU reads it back; the
    // count since the service is the ECU's own and restarts only in an ECU.
    return {Modifica{ore & IntervalloMassimo, 9, 0}};
}

ListaModifiche ModificheCancellazione(Contatore contatore, int32_t intervallo)
{
    // Any counter other than gas or petrol sends the interval again as a new ECU setting.
    switch (contatore) {
    case Contatore::Gas:
        return {Modifica{OreNonImpostate, 3, 0}};
    case Contatore::Benzina:
        return {Modifica{OreNonImpostate, 4, 0}};
    case Contatore::AlServizio:
    default:
        return ModificheIntervallo(intervallo, false);
    }
}
