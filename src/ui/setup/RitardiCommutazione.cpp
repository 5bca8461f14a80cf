/*
 * Converts between the fields of message 6 and the texts of the delay grid, and builds the frame
 * that writes the message back. MessaggioDaTabella reads each cell through NumeroCella or
 * InteroCella. It compares each delay cell with TestoRitardo of the stored value, so a cell left
 * as shown keeps its milliseconds. PassoCellaRitardi and LimitaCellaRitardi keep edited cells
 * within each row's limits, and SpostaTemperatureRitardi shifts every temperature together.
 */
#include "ui/setup/RitardiCommutazione.h"

#include "core/Codec.h"
#include "core/ModGlobFunct.h"

#include <QLocale>
#include <cmath>
#include <limits>

#include <algorithm>

void SpostaTemperatureRitardi(int32_t nuovaTemperatura, int coppiaRiferimento, Messaggio& msg)
{
    const size_t riferimento = static_cast<size_t>(2 * coppiaRiferimento);
    if (coppiaRiferimento < 0 || riferimento >= msg.Valore.size())
        return;
    // The shift is taken in 64 bits. For example, a reference pair at 20 moved to 35 gives +15, so
    // a pair at 110 becomes 125 and is clamped to 120 while the others keep their spacing.
    const int64_t delta = static_cast<int64_t>(nuovaTemperatura) - msg.Valore[riferimento];
    // The loop stops at whichever ends first, the table or the message.
    for (size_t k = 0; k < static_cast<size_t>(2 * CoppieRitardi) && k < msg.Valore.size(); k += 2) {
        const int64_t t = msg.Valore[k] + delta;
        msg.Valore[k] = static_cast<int32_t>(std::clamp<int64_t>(t, TemperaturaRitardiMin, TemperaturaRitardiMax));
    }
}

QByteArray TramaRitardi(const Messaggio& msg)
{
    QByteArray payload;
    CodificaMessaggio(payload, msg);
    return CreaTrama(0x41, 0x02, 0x3D, payload);
}

std::optional<double> NumeroCella(const QString& testo)
{
    bool ok = false;
    const double v = QLocale().toDouble(testo.trimmed(), &ok);
    if (!ok || !std::isfinite(v))
        return std::nullopt;
    return v;
}

std::optional<int32_t> InteroCella(const QString& testo)
{
    const auto v = NumeroCella(testo);
    if (!v)
        return std::nullopt;
    // Rounding comes before the range check. Text beyond the int32 range yields no value, so the
    // cast below never sees an out-of-range number.
    const double r = ArrotondaPari(*v);
    if (r < std::numeric_limits<int32_t>::min() || r > std::numeric_limits<int32_t>::max())
        return std::nullopt;
    return static_cast<int32_t>(r);
}

QString TestoRitardo(int32_t millisecondi)
{
    // Halves go to even: 2500 ms shows "2" and 3500 ms shows "4".
    return QString::number(static_cast<int64_t>(ArrotondaPari(millisecondi / 1000.0)));
}

std::optional<Messaggio> MessaggioDaTabella(const Messaggio& m6, const QStringList& temperature,
                                            const QStringList& ritardi, bool ogniRitardo)
{
    if (m6.NumeroCampi() < 2 * CoppieRitardi || temperature.size() < CoppieRitardi || ritardi.size() < CoppieRitardi)
        return std::nullopt;
    // Working on a copy leaves the fields after the table unchanged and lets a failing cell return
    // with nothing written.
    Messaggio copia = m6;
    for (int k = 0; k < CoppieRitardi; ++k) {
        const auto t = InteroCella(temperature[k]);
        const auto s = NumeroCella(ritardi[k]);
        if (!t || !s)
            return std::nullopt;
        const size_t campo = static_cast<size_t>(2 * k);
        copia.Valore[campo] = *t;
        // For example, a stored 2400 ms shows "2", so a cell still reading "2" keeps 2400, while
        // "3" becomes 3000.
        if (ogniRitardo || ritardi[k].trimmed() != TestoRitardo(m6.Valore[campo + 1])) {
            const double ms = ArrotondaPari(*s * 1000.0);
            if (ms < std::numeric_limits<int32_t>::min() || ms > std::numeric_limits<int32_t>::max())
                return std::nullopt;
            copia.Valore[campo + 1] = static_cast<int32_t>(ms);
        }
    }
    return copia;
}

int32_t PassoCellaRitardi(int riga, int32_t valore, bool piu, bool dieci)
{
    // The sum is done in 64 bits, so it cannot overflow before the clamp. For example, a delay of
    // 178 plus 10 gives 188, which is clamped to 180.
    const int64_t passo = dieci ? 10 : 1;
    const int64_t n = static_cast<int64_t>(valore) + (piu ? passo : -passo);
    return riga == 0 ? static_cast<int32_t>(std::clamp<int64_t>(n, TemperaturaRitardiMin, TemperaturaRitardiMax))
                     : static_cast<int32_t>(std::clamp<int64_t>(n, RitardoMin, RitardoMax));
}

int32_t LimitaCellaRitardi(int riga, double valore)
{
    const double basso = riga == 0 ? TemperaturaRitardiMin : RitardoMin;
    const double alto = riga == 0 ? TemperaturaRitardiMax : RitardoMax;
    // NaN or infinity gives the row's low limit, for example -20 for a temperature.
    if (!std::isfinite(valore))
        return static_cast<int32_t>(basso);
    return static_cast<int32_t>(ArrotondaPari(std::clamp(valore, basso, alto)));
}
