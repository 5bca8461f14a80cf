#pragma once
// Contrast arithmetic between two colours, as a reader perceives it: the
// ratio of their relative luminances (sRGB made linear, weighted by the eye's
// sensitivity to red, green and blue), 1 for equal colours to 21 for black on
// white. Pure functions of the colours: no widget, no style, no platform.
#include <QColor>

// The relative luminance of `c`, 0 (black) to 1 (white).
double LuminanzaRelativa(const QColor& c);

// The contrast ratio of two colours, 1 (the same) to 21 (black on white);
// symmetric in its arguments.
double RapportoContrasto(const QColor& a, const QColor& b);

// The least contrast a text on a control that is switched off keeps against
// its background: plainly paler than an enabled text, yet read without effort.
inline constexpr double ContrastoMinimoDisabilitato = 3.0;

// The least contrast of a small text (bold or not) against its background.
inline constexpr double ContrastoMinimoTestoPiccolo = 4.5;

// The contrast a colour keeps behind a small light digit that must read at
// ContrastoMinimoTestoPiccolo: at the smaller window sizes the digit's thin,
// smoothed strokes never come out in their full colour, and what is drawn
// stands out about a tenth less than the two colours.
inline constexpr double ContrastoFondoCifraPiccola = 6.0;

// Black or white, whichever stands further from `sfondo`: the text colour for
// a label on a fixed colour that must stay as it is.
QColor NeroOBiancoSu(const QColor& sfondo);

// `colore` with the same hue and saturation (HSL) and its lightness moved the
// least distance that brings it to `minimo` against `contro`: `colore` itself
// where it already stands out enough; otherwise the nearer lightness, darker
// or lighter, that reaches `minimo` (the end, black or white, that stands
// further from `contro` when neither does).
QColor StessaTintaConContrasto(const QColor& colore, const QColor& contro, double minimo);
