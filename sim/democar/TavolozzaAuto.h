#pragma once
// The demo car's window greys its controls while the car cannot be reached;
// a greyed text must still be read at a glance. Pure arithmetic on colours.
#include <QColor>
#include <QPalette>

namespace democar {

// The contrast of two colours as a reader perceives it: the ratio of their
// relative luminances (sRGB made linear, weighted by the eye's sensitivity),
// 1 for equal colours up to 21 for black on white.
double contrastRatio(const QColor& a, const QColor& b);

// The least contrast a greyed text keeps against its background, and the
// one the window gives it: a margin over the least for thin, smoothed
// strokes, still plainly paler than an enabled text.
inline constexpr double LeastDisabledContrast = 3.0;
inline constexpr double DisabledTextContrast = 3.5;

// `p` with each greyed text (on a field, on a button, on the window) moved
// towards black, or towards white on a dark background, just as far as it
// needs to stand at `minimum` against the greyed background it is drawn on;
// a text that already stands out enough, and every other colour, as it is.
QPalette withReadableDisabledTexts(QPalette p, double minimum = DisabledTextContrast);

} // namespace democar
