/*
 * Turns what the fitter types into a production field into the value written to the ECU.
 * LeggiNumeroCampo reads the number, and ValoreDaScrivereCampo rounds it and keeps it within 32
 * bits. ValoreAmmessoCampo then divides it by the field's scale, rounds it as the codec does and
 * checks it against the range of the field's type. A refused text gives no value, and with a
 * non-zero scale the accepted range comes back as text.
 */
#include "ui/shell/FrmMiscCampi.h"

#include "core/ModGlobFunct.h"

#include <QLocale>
#include <algorithm>
#include <cmath>
#include <limits>

bool LeggiNumeroCampo(const QString& testo, double* valore)
{
    const QString t = testo.trimmed();
    if (t.isEmpty())
        return false;
    // The user's locale is tried first, then the C locale, so a comma decimal works where the
    // locale uses one and a point works everywhere. Text with a group separator fails in that
    // locale and is retried in the next. Infinity and NaN are refused.
    for (QLocale l : {QLocale(), QLocale::c()}) {
        l.setNumberOptions(QLocale::RejectGroupSeparator);
        bool ok = false;
        const double d = l.toDouble(t, &ok);
        if (ok && std::isfinite(d)) {
            if (valore)
                *valore = d;
            return true;
        }
    }
    return false;
}

bool ValoreAmmessoCampo(const QString& tipo, int32_t scala, int64_t valore, QString* intervallo)
{
    int64_t minimo = 0, massimo = 0;
    bool arrotondaGiu = false;
    if (tipo == QLatin1String("UB")) {
        massimo = 255;
    } else if (tipo == QLatin1String("SB")) {
        minimo = -128;
        massimo = 127;
        arrotondaGiu = true; // the codec floors a signed byte
    } else if (tipo == QLatin1String("UW")) {
        massimo = 65535;
    } else if (tipo == QLatin1String("SW")) {
        minimo = -32768;
        massimo = 32767;
    } else if (tipo == QLatin1String("SL")) {
        minimo = std::numeric_limits<int32_t>::min();
        massimo = std::numeric_limits<int32_t>::max();
    } else {
        // An unknown type is accepted even with scale 0, which is why ValoreDaScrivereCampo checks
        // the 32-bit range itself.
        return true; // the codec does not send a field of another type
    }
    auto testoIntervallo = [&] {
        if (!intervallo)
            return;
        if (scala == 0) {
            *intervallo = QString();
            return;
        }
        const int64_t limite32Min = std::numeric_limits<int32_t>::min();
        const int64_t limite32Max = std::numeric_limits<int32_t>::max();
        // The shown range is the type's limits times the scale, clamped to 32 bits. A negative
        // scale flips them: SB with scale -2 gives 256 and -254, shown as "-254 .. 256".
        int64_t a = std::clamp(minimo * scala, limite32Min, limite32Max);
        int64_t b = std::clamp(massimo * scala, limite32Min, limite32Max);
        if (a > b)
            std::swap(a, b);
        *intervallo = QString::number(a) + QStringLiteral(" .. ") + QString::number(b);
    };
    // Scale 0 would divide by zero, and it leaves the range text empty. The int64 maximum that
    // ValoreDaScrivereCampo passes for unreadable text falls here too.
    if (scala == 0 || valore < std::numeric_limits<int32_t>::min() || valore > std::numeric_limits<int32_t>::max()) {
        testoIntervallo();
        return false;
    }
    // Example: UB with scale 10 and value 2555 gives 255.5, rounded to 256 and refused; 2545 gives
    // 254.5, rounded to 254 and accepted.
    const double q = static_cast<double>(valore) / static_cast<double>(scala);
    const double r = arrotondaGiu ? ArrotondaGiu(q) : ArrotondaPari(q);
    if (r < static_cast<double>(minimo) || r > static_cast<double>(massimo)) {
        testoIntervallo();
        return false;
    }
    return true;
}

std::optional<int32_t> ValoreDaScrivereCampo(const QString& testo, const QString& tipo, int32_t scala,
                                             QString* intervallo)
{
    double numero = 0;
    const bool letto = LeggiNumeroCampo(testo, &numero);
    // Rounded before any check: 2.5 becomes 2 and 3.5 becomes 4.
    const double arrotondato = letto ? ArrotondaPari(numero) : 0.0;
    const bool in32Bit = letto && arrotondato >= double(std::numeric_limits<int32_t>::min())
                         && arrotondato <= double(std::numeric_limits<int32_t>::max());
    // Unreadable or out-of-range text becomes the int64 maximum, so the check below refuses it for
    // every known type and still fills the range text.
    const int64_t valore = in32Bit ? int64_t(arrotondato) : std::numeric_limits<int64_t>::max();
    if (!ValoreAmmessoCampo(tipo, scala, valore, intervallo) || !in32Bit)
        return std::nullopt;
    return int32_t(valore);
}
