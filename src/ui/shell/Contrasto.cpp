/*
 * Computes relative luminance and contrast ratio, then picks text colours from them. NeroOBiancoSu
 * and StessaTintaConContrasto both decide through RapportoContrasto, which rests on
 * LuminanzaRelativa.
 */
#include "ui/shell/Contrasto.h"

#include <algorithm>
#include <cmath>
#include <optional>

double LuminanzaRelativa(const QColor& c)
{
    // sRGB channel to linear light: a straight segment up to 0.04045, a 2.4 power above it. For
    // example, 0.5 gives ((0.5 + 0.055) / 1.055)^2.4 ≈ 0.214.
    auto lineare = [](double v) { return v <= 0.04045 ? v / 12.92 : std::pow((v + 0.055) / 1.055, 2.4); };
    const QColor r = c.toRgb();
    return 0.2126 * lineare(r.redF()) + 0.7152 * lineare(r.greenF()) + 0.0722 * lineare(r.blueF());
}

double RapportoContrasto(const QColor& a, const QColor& b)
{
    const double la = LuminanzaRelativa(a), lb = LuminanzaRelativa(b);
    // The 0.05 offset keeps black (luminance 0) from dividing by zero. White on black gives 1.05 /
    // 0.05 = 21.
    return (std::max(la, lb) + 0.05) / (std::min(la, lb) + 0.05);
}

QColor NeroOBiancoSu(const QColor& sfondo)
{
    // On a tie black wins.
    return RapportoContrasto(Qt::black, sfondo) >= RapportoContrasto(Qt::white, sfondo) ? QColor(Qt::black)
                                                                                          : QColor(Qt::white);
}

QColor StessaTintaConContrasto(const QColor& colore, const QColor& contro, double minimo)
{
    if (RapportoContrasto(colore, contro) >= minimo)
        return colore;
    const QColor hsl = colore.toHsl();
    const int tinta = hsl.hslHue(), saturazione = hsl.hslSaturation(), luce = hsl.lightness();
    auto con = [&](int l) { return QColor::fromHsl(tinta, saturazione, l, colore.alpha()).toRgb(); };
    // Lightness moves luminance one way only, so the first step that reaches
    // the minimum in each direction is the nearest one there.
    auto cerca = [&](int verso) -> std::optional<int> {
        // The search starts one step past the current lightness and stops at the ends 0 and 255.
        for (int l = luce + verso; l >= 0 && l <= 255; l += verso)
            if (RapportoContrasto(con(l), contro) >= minimo)
                return l;
        return std::nullopt;
    };
    const std::optional<int> scuro = cerca(-1), chiaro = cerca(+1);
    if (scuro && chiaro)
        return con(luce - *scuro <= *chiaro - luce ? *scuro : *chiaro);
    if (scuro)
        return con(*scuro);
    if (chiaro)
        return con(*chiaro);
    // Neither direction reaches `minimo`: take lightness 0 or 255, whichever end black or white
    // stands further from `contro`.
    return NeroOBiancoSu(contro) == QColor(Qt::black) ? con(0) : con(255);
}
