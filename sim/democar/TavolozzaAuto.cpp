#include "sim/democar/TavolozzaAuto.h"

#include <algorithm>
#include <cmath>

namespace democar {

namespace {

double linear(double c)
{
    return c <= 0.04045 ? c / 12.92 : std::pow((c + 0.055) / 1.055, 2.4);
}

double luminance(const QColor& c)
{
    const QColor rgb = c.toRgb();
    return 0.2126 * linear(rgb.redF()) + 0.7152 * linear(rgb.greenF()) + 0.0722 * linear(rgb.blueF());
}

// `text` mixed towards `end` by `t` (0: as it is, 1: `end`).
QColor mix(const QColor& text, const QColor& end, double t)
{
    auto m = [t](double a, double b) { return a + (b - a) * t; };
    return QColor::fromRgbF(float(m(text.redF(), end.redF())), float(m(text.greenF(), end.greenF())),
                            float(m(text.blueF(), end.blueF())), float(text.alphaF()));
}

QColor readable(const QColor& text, const QColor& background, double minimum)
{
    if (contrastRatio(text, background) >= minimum)
        return text;
    // Darker on a light background, lighter on a dark one: the end that
    // stands further from the background.
    const QColor end = contrastRatio(Qt::black, background) >= contrastRatio(Qt::white, background)
                           ? QColor(Qt::black)
                           : QColor(Qt::white);
    // The least move that reaches the contrast: contrast grows steadily
    // along the way to the end, so halve the interval.
    double lo = 0, hi = 1;
    for (int i = 0; i < 30; ++i) {
        const double mid = (lo + hi) / 2;
        (contrastRatio(mix(text, end, mid), background) >= minimum ? hi : lo) = mid;
    }
    return mix(text, end, hi).toRgb();
}

} // namespace

double contrastRatio(const QColor& a, const QColor& b)
{
    const double la = luminance(a), lb = luminance(b);
    return (std::max(la, lb) + 0.05) / (std::min(la, lb) + 0.05);
}

QPalette withReadableDisabledTexts(QPalette p, double minimum)
{
    const QPalette::ColorRole pairs[][2] = {{QPalette::Text, QPalette::Base},
                                            {QPalette::ButtonText, QPalette::Button},
                                            {QPalette::WindowText, QPalette::Window}};
    for (const auto& pair : pairs)
        p.setColor(QPalette::Disabled, pair[0],
                   readable(p.color(QPalette::Disabled, pair[0]), p.color(QPalette::Disabled, pair[1]), minimum));
    return p;
}

} // namespace democar
