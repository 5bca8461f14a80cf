#include "ui/setup/CalcoliLivello.h"

#include <cmath>

namespace {

// A whole number of `unita` units of `conti * volt / 1024`, halves to even:
// the product fits a double exactly and 1024 is a power of two, so the only
// rounding is the one asked for.
int64_t Arrotonda(int64_t conti, int64_t scala)
{
    return static_cast<int64_t>(std::nearbyint(static_cast<double>(conti * scala) / 1024.0));
}

// A value held in 10^-decimali units as plain decimal text, no trailing zeros.
QString TestoDecimale(int64_t valore, int decimali, const QString& sep)
{
    const bool negativo = valore < 0;
    const uint64_t assoluto = negativo ? 0 - static_cast<uint64_t>(valore) : static_cast<uint64_t>(valore);
    uint64_t divisore = 1;
    for (int i = 0; i < decimali; ++i)
        divisore *= 10;
    QString testo = QString::number(assoluto / divisore);
    QString frazione = QString::number(assoluto % divisore).rightJustified(decimali, QLatin1Char('0'));
    while (frazione.endsWith(QLatin1Char('0')))
        frazione.chop(1);
    if (!frazione.isEmpty())
        testo += sep + frazione;
    if (negativo && assoluto != 0)
        testo.prepend(QLatin1Char('-'));
    return testo;
}

int32_t QuartoArrotondato(int64_t differenza)
{
    return static_cast<int32_t>(std::nearbyint(static_cast<double>(differenza) / 4.0));
}

} // namespace

int CampoDellaRiga(int riga, bool invertito)
{
    return invertito ? CampoSogliaBassa + riga : CampoSogliaAlta - riga;
}

QString TestoSogliaVolt(int32_t conti, const QString& sep)
{
    return TestoDecimale(Arrotonda(conti, 500), 2, sep) + QStringLiteral(" (v)");
}

QString TestoLetturaVolt(int32_t conti, const QString& sep)
{
    return TestoDecimale(Arrotonda(conti, 5000), 3, sep);
}

ParametriLivello SoglieMassimo(const ParametriLivello& attuali, int32_t lettura)
{
    ParametriLivello p = attuali;
    const int64_t t28 = attuali[1];
    if (lettura > t28) {
        const int64_t d = QuartoArrotondato(lettura - t28);
        for (int k = 1; k <= 3; ++k)
            p[static_cast<size_t>(1 + k)] = static_cast<int32_t>(t28 + k * d);
    }
    return p;
}

ParametriLivello SoglieMinimo(const ParametriLivello& attuali, int32_t lettura)
{
    ParametriLivello p = attuali;
    const int64_t t31 = attuali[4];
    if (lettura < t31) {
        const int64_t d = QuartoArrotondato(t31 - lettura);
        for (int k = 1; k <= 3; ++k)
            p[static_cast<size_t>(k)] = static_cast<int32_t>(lettura + k * d);
    }
    return p;
}

SpostamentoBarra LimitaBarra(const std::array<int32_t, 4>& barre, int indice, bool invertito)
{
    const size_t i = static_cast<size_t>(indice);
    int32_t v = barre[i];
    if (!invertito) {
        // Rows hold decreasing counts from top to bottom.
        if (indice > 0 && v > barre[i - 1])
            v = barre[i - 1];
        if (indice < 3 && v < barre[i + 1])
            v = barre[i + 1];
    } else {
        if (indice > 0 && v < barre[i - 1])
            v = barre[i - 1];
        if (indice < 3 && v > barre[i + 1])
            v = barre[i + 1];
    }
    return {v, CampoDellaRiga(indice, invertito)};
}

SpieLivello CalcolaSpie(const std::array<int32_t, 4>& soglie, int32_t r, bool invertito)
{
    SpieLivello s;
    for (size_t i = 0; i < 4; ++i) {
        // Row 3 - i: lit when the reading lies beyond its threshold on the full side.
        s.riga[3 - i] = invertito ? r < soglie[3 - i] : soglie[i] < r;
    }
    s.riserva = invertito ? !(r < soglie[3]) : !(soglie[0] < r);
    return s;
}
