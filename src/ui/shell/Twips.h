#pragma once
// Window geometry is worked out in twips, as the layouts are written; the
// screen takes pixels at 15 twips to a pixel. Keep every layout formula in
// twips and convert only when a rectangle is applied to a widget.
#include <QPoint>
#include <QRect>
#include <QSize>

constexpr int TwipsPerPixel = 15;

// Twips to pixels, truncated toward zero as an integer division does.
constexpr int Pixel(int twips) { return twips / TwipsPerPixel; }
constexpr int Twips(int pixel) { return pixel * TwipsPerPixel; }

// A rectangle given in twips (left, top, width, height), in pixels.
inline QRect RettangoloPixel(int sinistra, int alto, int larghezza, int altezza)
{
    return QRect(Pixel(sinistra), Pixel(alto), Pixel(larghezza), Pixel(altezza));
}
inline QRect RettangoloPixel(const QRect& twips)
{
    return RettangoloPixel(twips.x(), twips.y(), twips.width(), twips.height());
}
// A widget's rectangle in pixels, in twips.
inline QRect RettangoloTwips(const QRect& pixel)
{
    return QRect(Twips(pixel.x()), Twips(pixel.y()), Twips(pixel.width()), Twips(pixel.height()));
}
