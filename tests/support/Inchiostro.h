#pragma once
// What a person reads of a text drawn on a widget, whatever the font: the
// pixel of a region that stands furthest from the background, and its
// contrast with it (1 when nothing is drawn there).
#include "ui/shell/Aspetto.h"

#include <QImage>
#include <QWidget>
#include <algorithm>

inline double ContrastoInchiostro(QWidget* w, const QRect& zona, const QColor& sfondo)
{
    const QImage img = w->grab(zona).toImage();
    double massimo = 1;
    for (int y = 0; y < img.height(); ++y)
        for (int x = 0; x < img.width(); ++x)
            massimo = std::max(massimo, RapportoContrasto(img.pixelColor(x, y), sfondo));
    return massimo;
}
