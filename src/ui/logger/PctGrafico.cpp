#include "ui/logger/PctGrafico.h"

#include "ui/shell/Twips.h"

#include <QMouseEvent>
#include <QPainter>
#include <cmath>

namespace {

// Step lines are only horizontal and vertical: they are written straight into
// the image's pixels, one device pixel wide, clipped to the image.
void Segmento(QImage& img, int x1, int y1, int x2, int y2, QRgb colore)
{
    const int w = img.width(), h = img.height();
    if (y1 == y2) {
        if (y1 < 0 || y1 >= h)
            return;
        if (x1 > x2)
            std::swap(x1, x2);
        x1 = std::max(x1, 0);
        x2 = std::min(x2, w - 1);
        auto* riga = reinterpret_cast<QRgb*>(img.scanLine(y1));
        for (int x = x1; x <= x2; ++x)
            riga[x] = colore;
    } else if (x1 == x2) {
        if (x1 < 0 || x1 >= w)
            return;
        if (y1 > y2)
            std::swap(y1, y2);
        y1 = std::max(y1, 0);
        y2 = std::min(y2, h - 1);
        uchar* bits = img.bits();
        const qsizetype bpl = img.bytesPerLine();
        for (int y = y1; y <= y2; ++y)
            reinterpret_cast<QRgb*>(bits + bpl * y)[x1] = colore;
    } else {
        QPainter p(&img);
        p.setPen(QPen(QColor::fromRgb(colore), 0));
        p.drawLine(x1, y1, x2, y2);
    }
}

void Punto(QImage& img, int x, int y, QRgb colore)
{
    if (x >= 0 && y >= 0 && x < img.width() && y < img.height())
        reinterpret_cast<QRgb*>(img.scanLine(y))[x] = colore;
}

} // namespace

QColor ColoreLogger(uint32_t c) { return QColor(int(c & 0xFF), int((c >> 8) & 0xFF), int((c >> 16) & 0xFF)); }

PctGrafico::PctGrafico(QWidget* parent)
    : QWidget(parent)
{
    setMouseTracking(true);
    setAttribute(Qt::WA_OpaquePaintEvent);
    setAutoFillBackground(false);
}

double PctGrafico::Scala() const { return devicePixelRatioF() / double(TwipsPerPixel); }

int PctGrafico::Px(int64_t twips) const { return int(std::floor(double(twips) * scala)); }

void PctGrafico::PreparaImmagine()
{
    scala = Scala(); // asked of the screen once per drawing, not per point
    const QSize dimensione = size() * devicePixelRatioF();
    if (immagine.size() != dimensione) {
        immagine = QImage(dimensione.expandedTo(QSize(1, 1)), QImage::Format_RGB32);
        immagine.setDevicePixelRatio(1);
        immagine.fill(Qt::black);
    }
}

void PctGrafico::Ridisegna(const DisegnoGrafico& d, const TabellaCanali& canali,
                           const std::array<int32_t, NumeroCanaliLogger>& basi)
{
    PreparaImmagine();
    ++ridisegni;
    testi.clear();
    immagine.fill(Qt::black);
    QPainter p(&immagine);
    p.setRenderHint(QPainter::Antialiasing, false);
    const int h = Twips(height());

    // Dotted base lines.
    for (int v = 0; v < NumeroCanaliLogger; ++v) {
        if (!canali[v].Visibile)
            continue;
        const QRgb c = ColoreLogger(canali[v].Colore).rgb();
        const int y = Px(basi[v]);
        for (int32_t x : d.colonnePuntini)
            ::Punto(immagine, Px(x), y, c);
    }

    const QColor bianco(255, 255, 255);
    p.setPen(QPen(bianco, 0));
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
        const double dpr = devicePixelRatioF();
        // A blank's width clear of the chart's edges.
        const int margine = fm.horizontalAdvance(QLatin1Char(' '));
        for (const EtichettaTempo& e : d.etichette) {
            // Centred on its tick; at the left end moved in from the edge. A
            // label that would end against the right edge is left out: a
            // label away from its tick would name another tick's time.
            const int larghezza = fm.horizontalAdvance(e.testo);
            const int sinistra = std::max(Px(e.x) - larghezza / 2, margine);
            if (sinistra + larghezza > immagine.width() - margine)
                continue;
            p.drawText(sinistra, Px(h - 300) + fm.ascent(), e.testo);
            testi.append({QStringLiteral("LblTempo(%1)").arg(testi.size()), e.testo,
                          QRectF(sinistra / dpr, Px(h - 300) / dpr, larghezza / dpr, fm.height() / dpr).toAlignedRect(),
                          font(), Qt::AlignLeft | Qt::AlignTop});
        }
        p.setPen(QPen(bianco, 0));
    }
    p.end();
    {
        const int y1 = Px(h - 50), y2 = Px(h - 75);
        const QRgb b = bianco.rgb();
        int ultimo = INT32_MIN;
        for (int32_t x : d.tickCampioni) {
            const int px = Px(x);
            if (px != ultimo) // one tick a pixel column is enough
                Segmento(immagine, px, y1, px, y2, b);
            ultimo = px;
        }
    }
    std::vector<QPoint> punti;
    for (int v = 0; v < NumeroCanaliLogger; ++v) {
        const auto& t = d.tracce[v];
        if (t.empty())
            continue;
        const QRgb c = ColoreLogger(canali[v].Colore).rgb();
        if (t.size() == 2 && t[0] == t[1]) {
            ::Punto(immagine, Px(t[0].x()), Px(t[0].y()), c);
            continue;
        }
        // A dense trace puts many samples into one pixel column. Inside a
        // column the line covers every pixel between its lowest and highest
        // point, and it enters and leaves at its first and last point: those
        // four points draw the same pixels as all of them.
        punti.clear();
        punti.reserve(std::min<size_t>(t.size(), size_t(4 * immagine.width() + 8)));
        size_t i = 0;
        while (i < t.size()) {
            const int x = Px(t[i].x());
            const int primo = Px(t[i].y());
            int minimo = primo, massimo = primo, ultimo = primo;
            size_t j = i + 1;
            for (; j < t.size() && Px(t[j].x()) == x; ++j) {
                ultimo = Px(t[j].y());
                minimo = std::min(minimo, ultimo);
                massimo = std::max(massimo, ultimo);
            }
            const auto aggiungi = [&](int y) {
                const QPoint r(x, y);
                if (punti.empty() || punti.back() != r)
                    punti.push_back(r);
            };
            aggiungi(primo);
            if (primo <= ultimo) {
                aggiungi(minimo);
                aggiungi(massimo);
            } else {
                aggiungi(massimo);
                aggiungi(minimo);
            }
            aggiungi(ultimo);
            i = j;
        }
        if (punti.size() == 1)
            ::Punto(immagine, punti[0].x(), punti[0].y(), c);
        for (size_t k = 1; k < punti.size(); ++k)
            Segmento(immagine, punti[k - 1].x(), punti[k - 1].y(), punti[k].x(), punti[k].y(), c);
    }
    update();
}

void PctGrafico::PulisciBanda(int32_t x, int32_t larghezza)
{
    PreparaImmagine();
    QPainter p(&immagine);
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
    Linea(x, h - 50, x, h - 75, 0xFFFFFF);
}

void PctGrafico::ImpostaCursore(double x)
{
    if (x == cursoreX)
        return;
    const int vecchio = int(std::floor(cursoreX / TwipsPerPixel));
    cursoreX = x;
    const int nuovo = int(std::floor(cursoreX / TwipsPerPixel));
    update(QRect(vecchio - 1, 0, 3, height()));
    update(QRect(nuovo - 1, 0, 3, height()));
}

void PctGrafico::paintEvent(QPaintEvent* e)
{
    QPainter p(this);
    if (immagine.isNull()) {
        p.fillRect(e->rect(), Qt::black);
    } else {
        // The image is at device pixels: drawn over the widget's logical
        // size it lands 1:1 on the screen, without a copy of the image.
        const QRectF coperto(QPointF(0, 0), QSizeF(immagine.size()) / devicePixelRatioF());
        p.drawImage(coperto, immagine, QRectF(immagine.rect()));
        if (!coperto.toAlignedRect().contains(e->rect()))
            p.fillRect(QRegion(e->rect()).subtracted(coperto.toAlignedRect()).boundingRect(), Qt::black);
    }
    // The cursor: a green line merged with what lies under it. It passes
    // behind the time axis's labels, so that a label under it reads whole.
    const int x = int(std::floor(cursoreX / TwipsPerPixel));
    QRegion linea(x, 0, 1, height());
    for (const TestoDisegnato& t : testi)
        linea -= t.rettangolo.adjusted(-1, -1, 1, 1);
    p.setClipRegion(linea);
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
    PreparaImmagine();
}
