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

// --- W and H of the layouts -----------------------------------------------
// The layout rules of a window read its outer size, frame and title bar
// included (W and H), and place its child windows in its client area. This
// is the one place that decides how the toolkit's sizes map onto W and H.
#include <QWidget>

// W and H of a window, in twips: the outer size of its top-level frame.
inline QSize DimensioniEsterneTwips(const QWidget* finestra)
{
    if (!finestra)
        return QSize();
    const QRect esterno = finestra->window()->frameGeometry();
    return QSize(Twips(esterno.width()), Twips(esterno.height()));
}

// Places a window at a rectangle given in twips in its parent's client area.
// A child widget takes it as its geometry; a window of its own (a pop-up
// with its own frame) is moved to the same place on the screen.
inline void ApplicaRettangoloTwips(QWidget* finestra, const QRect& twips)
{
    if (!finestra)
        return;
    const QRect pixel = RettangoloPixel(twips);
    if (finestra->isWindow() && finestra->parentWidget()) {
        finestra->resize(pixel.size());
        finestra->move(finestra->parentWidget()->mapToGlobal(pixel.topLeft()));
    } else if (finestra->geometry() != pixel) {
        finestra->setGeometry(pixel);
    }
}

// A window's rectangle in twips as ApplicaRettangoloTwips takes it.
inline QRect RettangoloTwipsDi(const QWidget* finestra)
{
    if (!finestra)
        return QRect();
    if (finestra->isWindow() && finestra->parentWidget()) {
        const QPoint p = finestra->parentWidget()->mapFromGlobal(finestra->pos());
        return RettangoloTwips(QRect(p, finestra->size()));
    }
    return RettangoloTwips(finestra->geometry());
}
