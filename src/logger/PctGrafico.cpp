/*
 * Keeps the logger chart in an off-screen image at device pixels and paints that image onto the
 * widget, turning every twip coordinate into pixels through Scala and Px. Ridisegna rebuilds the
 * whole image from a DisegnoGrafico. PulisciBanda, Punto, Linea and TickCampione draw into the
 * same image piece by piece without clearing it. Each drawing entry calls PreparaImmagine first,
 * so the image matches the widget's current size. paintEvent shows the image and then XORs a green
 * cursor line at cursoreX, and mouse moves report their x in twips through MouseMosso.
 */
#include "logger/PctGrafico.h"

#include "ui/shell/Twips.h"

#include <QMouseEvent>
#include <QPainter>
#include <cmath>

// Colours are stored with red in the low byte, green in the next and blue in the third, so
// 0x0000FF is red and 0xFFFFFF white.
QColor ColoreLogger(uint32_t c) { return QColor(int(c & 0xFF), int((c >> 8) & 0xFF), int((c >> 16) & 0xFF)); }

PctGrafico::PctGrafico(QWidget* parent)
    : QWidget(parent)
{
    // Moves arrive even with no button held, so the cursor readout follows the pointer.
    setMouseTracking(true);
    // Qt skips filling the background before paintEvent; paintEvent must cover every pixel itself.
    setAttribute(Qt::WA_OpaquePaintEvent);
    setAutoFillBackground(false);
}

// Twips to device pixels: the device pixel ratio divided by the twips of one logical pixel, so a
// ratio of 2 doubles the pixels a twip length covers.
double PctGrafico::Scala() const { return devicePixelRatioF() / double(TwipsPerPixel); }

// Floors rather than rounds, so a coordinate lands in the pixel column it falls inside.
int PctGrafico::Px(int64_t twips) const { return int(std::floor(double(twips) * Scala())); }

void PctGrafico::PreparaImmagine()
{
    const QSize dimensione = size() * devicePixelRatioF();
    // The image is reallocated only when the device size changes, so piecewise drawing survives
    // between calls. A new image starts black, and a zero-size widget still gets a 1x1 image.
    if (immagine.size() != dimensione) {
        immagine = QImage(dimensione.expandedTo(QSize(1, 1)), QImage::Format_RGB32);
        // Ratio 1 makes painter coordinates raw device pixels, the unit Px returns.
        immagine.setDevicePixelRatio(1);
        immagine.fill(Qt::black);
    }
}

void PctGrafico::Ridisegna(const DisegnoGrafico& d, const TabellaCanali& canali,
                           const std::array<int32_t, NumeroCanaliLogger>& basi)
{
    PreparaImmagine();
    ++ridisegni;
    // A full redraw clears the image even when its size did not change.
    immagine.fill(Qt::black);
    QPainter p(&immagine);
    p.setRenderHint(QPainter::Antialiasing, false);
    // Widget height in twips; the axis, labels and sample ticks are placed measuring up from this
    // bottom edge.
    const int h = Twips(height());

    // Dotted base lines.
    for (int v = 0; v < NumeroCanaliLogger; ++v) {
        if (!canali[v].Visibile)
            continue;
        p.setPen(QPen(ColoreLogger(canali[v].Colore), 0));
        const int y = Px(basi[v]);
        for (int32_t x : d.colonnePuntini)
            p.drawPoint(Px(x), y);
    }

    const QColor bianco(255, 255, 255);
    p.setPen(QPen(bianco, 0));
    // Axis ticks span h-450 to h-330, the axis line runs along h-330 from the first tick (or 0) to
    // XFineGrafico, and the labels' tops sit at h-300.
    if (d.asseVisibile) {
        std::vector<QLine> tick;
        tick.reserve(d.tickAsse.size());
        for (int32_t x : d.tickAsse)
            tick.emplace_back(Px(x), Px(h - 450), Px(x), Px(h - 330));
        p.drawLines(tick.data(), int(tick.size()));
        p.drawLine(Px(d.tickAsse.empty() ? 0 : d.tickAsse.front()), Px(h - 330), Px(d.XFineGrafico), Px(h - 330));
        p.setPen(QPen(QColor(0, 255, 0), 0));
        p.setFont(font());
        const QFontMetrics fm(font());
        for (const EtichettaTempo& e : d.etichette) {
            // Centred on its tick, kept inside the chart at both ends.
            const int larghezza = fm.horizontalAdvance(e.testo);
            // The right-edge limit is applied before the left one, so a label wider than the image
            // starts at 0.
            int sinistra = std::min(Px(e.x) - larghezza / 2, immagine.width() - larghezza - 1);
            if (sinistra < 0)
                sinistra = 0;
            p.drawText(sinistra, Px(h - 300) + fm.ascent(), e.testo);
        }
        p.setPen(QPen(bianco, 0));
    }
    {
        std::vector<QLine> tick;
        tick.reserve(d.tickCampioni.size());
        const int y1 = Px(h - 50), y2 = Px(h - 75);
        // Starting below any real column makes the first tick always drawn.
        int ultimo = INT32_MIN;
        for (int32_t x : d.tickCampioni) {
            const int px = Px(x);
            if (px != ultimo) // one tick a pixel column is enough
                tick.emplace_back(px, y1, px, y2);
            ultimo = px;
        }
        p.drawLines(tick.data(), int(tick.size()));
    }
    std::vector<QPoint> punti;
    for (int v = 0; v < NumeroCanaliLogger; ++v) {
        const auto& t = d.tracce[v];
        if (t.empty())
            continue;
        p.setPen(QPen(ColoreLogger(canali[v].Colore), 0));
        // Two equal points are drawn as one dot, because a zero-length polyline might draw
        // nothing.
        if (t.size() == 2 && t[0] == t[1]) {
            p.drawPoint(Px(t[0].x()), Px(t[0].y()));
            continue;
        }
        punti.clear();
        punti.reserve(t.size());
        for (const QPoint& q : t) {
            const QPoint r(Px(q.x()), Px(q.y()));
            // Consecutive points on the same pixel add nothing to the line.
            if (punti.empty() || punti.back() != r)
                punti.push_back(r);
        }
        // When merging leaves a single pixel, it is drawn as a point.
        if (punti.size() == 1)
            p.drawPoint(punti[0]);
        else
            p.drawPolyline(punti.data(), int(punti.size()));
    }
    p.end();
    update();
}

void PctGrafico::PulisciBanda(int32_t x, int32_t larghezza)
{
    PreparaImmagine();
    QPainter p(&immagine);
    // Fills full-height black from Px(x) to Px(x + larghezza), at least one pixel wide; the sum is
    // taken in 64 bits so it cannot overflow.
    p.fillRect(QRect(Px(x), 0, std::max(1, Px(int64_t(x) + larghezza) - Px(x)), immagine.height()), Qt::black);
}

void PctGrafico::Punto(int32_t x, int32_t y, uint32_t colore)
{
    PreparaImmagine();
    QPainter p(&immagine);
    p.setPen(QPen(ColoreLogger(colore), 0));
    p.drawPoint(Px(x), Px(y));
}

void PctGrafico::Linea(int32_t x1, int32_t y1, int32_t x2, int32_t y2, uint32_t colore)
{
    PreparaImmagine();
    QPainter p(&immagine);
    p.setPen(QPen(ColoreLogger(colore), 0));
    p.drawLine(Px(x1), Px(y1), Px(x2), Px(y2));
}

void PctGrafico::TickCampione(int32_t x)
{
    const int h = Twips(height());
    // Same rows and colour as the sample ticks of Ridisegna.
    Linea(x, h - 50, x, h - 75, 0xFFFFFF);
}

void PctGrafico::ImpostaCursore(double x)
{
    if (x == cursoreX)
        return;
    const int vecchio = int(std::floor(cursoreX / TwipsPerPixel));
    cursoreX = x;
    const int nuovo = int(std::floor(cursoreX / TwipsPerPixel));
    // Repaints a 3-pixel strip around the old and the new column: the old one gets back the image
    // without the line, the new one gets the line.
    update(QRect(vecchio - 1, 0, 3, height()));
    update(QRect(nuovo - 1, 0, 3, height()));
}

void PctGrafico::paintEvent(QPaintEvent* e)
{
    QPainter p(this);
    if (immagine.isNull()) {
        p.fillRect(e->rect(), Qt::black);
    } else {
        // The image is at device pixels: draw it 1:1 over the widget.
        QImage vista = immagine;
        // A copy is given the widget's ratio so drawImage places each stored device pixel on one
        // screen pixel; the stored image keeps ratio 1 for Px.
        vista.setDevicePixelRatio(devicePixelRatioF());
        p.drawImage(QPoint(0, 0), vista);
        const QRect coperto(QPoint(0, 0), vista.deviceIndependentSize().toSize());
        // Any part of the dirty area beyond the image is filled black, as the opaque-paint
        // attribute requires.
        if (!coperto.contains(e->rect()))
            p.fillRect(QRegion(e->rect()).subtracted(coperto).boundingRect(), Qt::black);
    }
    // The cursor: a green line merged with what lies under it.
    const int x = int(std::floor(cursoreX / TwipsPerPixel));
    // XOR flips the green bits of whatever lies under the cursor, so the line shows on any colour.
    p.setCompositionMode(QPainter::RasterOp_SourceXorDestination);
    p.setPen(QPen(QColor(0, 255, 0), 0));
    p.drawLine(x, 0, x, height() - 1);
}

void PctGrafico::mouseMoveEvent(QMouseEvent* e)
{
    if (MouseMosso)
        MouseMosso(Twips(1) * e->position().x());
    QWidget::mouseMoveEvent(e);
}

void PctGrafico::resizeEvent(QResizeEvent* e)
{
    QWidget::resizeEvent(e);
    // A size change reallocates a black image at once; it stays black until the next Ridisegna.
    PreparaImmagine();
}
