#include "ui/obd/FrmObdBarra.h"

#include "ui/shell/Twips.h"

#include <QPainter>
#include <cmath>

BarraMediaObd::BarraMediaObd(QWidget* parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("ShpBack_0"));
    setAttribute(Qt::WA_TransparentForMouseEvents);
}

int BarraMediaObd::LarghezzaMarcatore() { return std::max(3, Pixel(90)); }

void BarraMediaObd::ImpostaBarra(int larghezzaBarra)
{
    barra = std::max(0, larghezzaBarra);
    update();
}

void BarraMediaObd::ImpostaBanda(double sinistra, double larghezza)
{
    bandaX = sinistra;
    bandaL = larghezza;
    update();
}

void BarraMediaObd::ImpostaMarcatore(double sinistra, bool visibile)
{
    marcatoreX = sinistra;
    marcatoreVisibile = visibile;
    update();
}

void BarraMediaObd::paintEvent(QPaintEvent*)
{
    QPainter g(this);
    const int h = height();
    if (barra <= 0 || h <= 0)
        return;
    // The scale, with its border.
    g.setPen(Qt::black);
    g.setBrush(QColor(255, 255, 128));
    g.drawRect(0, 0, barra - 1, h - 1);
    // The band, as wide as it is (wider than the bar when the difference is
    // above 60), kept inside the widget.
    g.setClipRect(0, 0, barra, h);
    g.fillRect(QRectF(bandaX, 1, bandaL, h - 2), QColor(0, 192, 0));
    g.setClipping(false);
    // The centre line.
    g.fillRect(QRect(barra / 2, 0, std::max(1, Pixel(15)), h), Qt::black);
    // The marker.
    if (!marcatoreVisibile)
        return;
    const int lm = LarghezzaMarcatore();
    g.setPen(Qt::black);
    g.setBrush(QColor(255, 0, 0));
    g.drawRect(QRectF(std::round(marcatoreX), 0, lm - 1, h - 1));
}
