/*
 * Paints the line page's chart as one widget from the scene fields the page fills in (scale, axes,
 * points, segments, reference line, trail, band), all held in twips and divided by 15 into logical
 * pixels. Each paint first calls PreparaImmagini, which redraws the background image or the line
 * image only when the data it was drawn from differs. It then lays down, in order, the background
 * image, the older trail circles, the line image, the newest circle with the bar, and last the
 * minimum-opening band. Clicks and tooltips find their point through PuntoIn, which looks only at
 * visible labels. Testi reports the same numbers and tick texts that the paint draws, with their
 * pixel rectangles and fonts.
 */
#include "ui/maps/GraficoRetta.h"

#include <QFontMetrics>
#include <QHelpEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QToolTip>
#include <algorithm>

namespace {

// Scene positions (twips) on the chart, in fractional pixels.
QRectF PixelF(const QRect& twips)
{
    // Fifteen twips per logical pixel, kept fractional here; for example an x of 330 twips becomes
    // 22 px. The device pixel ratio is not applied here: the painter and the images take care of
    // it.
    return QRectF(twips.x() / 15.0, twips.y() / 15.0, twips.width() / 15.0, twips.height() / 15.0);
}
QPointF PixelF(const QPointF& twips) { return twips / 15.0; }

// The tick labels' size; the point labels' least size.
constexpr double PuntiTacche = 7.5;

} // namespace

GraficoRetta::GraficoRetta(QWidget* parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("FrmMod"));
    setAttribute(Qt::WA_OpaquePaintEvent, false);
}

QFont GraficoRetta::CarattereTacche() const
{
    QFont f = font();
    f.setPointSizeF(PuntiTacche);
    return f;
}

QFont GraficoRetta::CarattereEtichette() const
{
    QFont f = font();
    // The widget's own size is used unless it is smaller: a 6 pt font becomes 7.5 pt, while a 9 pt
    // font stays 9 pt.
    f.setPointSizeF(std::max(PuntiTacche, f.pointSizeF()));
    f.setBold(true);
    return f;
}

int GraficoRetta::LatoEtichette() const
{
    const QFontMetrics fm(CarattereEtichette());
    int largo = 0;
    // Takes the widest of the numbers 0..8 at the bold label font. LatoEtichettaLeggibile then
    // uses the larger of that width and the font height, so every label is the same square.
    for (std::size_t i = 0; i < punti.size(); ++i)
        largo = std::max(largo, fm.horizontalAdvance(QString::number(i)));
    return LatoEtichettaLeggibile(QSize(largo, fm.height()));
}

QList<TestoDisegnato> GraficoRetta::Testi() const
{
    QList<TestoDisegnato> t;
    const QFont numeri = CarattereEtichette(), piccolo = CarattereTacche();
    // Labels hidden while the animation runs are left out here, just as the paint skips them.
    for (std::size_t i = 0; i < punti.size(); ++i)
        if (punti[i].visibile)
            t.append({QStringLiteral("LblPntMod(%1)").arg(i), QString::number(i), PixelF(punti[i].rett).toRect(),
                      numeri, Qt::AlignCenter});
    for (std::size_t j = 0; j < assi.tacchetteX.size(); ++j)
        t.append({QStringLiteral("LblXMod(%1)").arg(j), assi.tacchetteX[j].testo,
                  PixelF(assi.tacchetteX[j].rett).toRect(), piccolo, Qt::AlignHCenter | Qt::AlignTop});
    for (std::size_t j = 0; j < assi.tacchetteY.size(); ++j)
        t.append({QStringLiteral("LblYMod(%1)").arg(j), assi.tacchetteY[j].testo,
                  PixelF(assi.tacchetteY[j].rett).toRect(), piccolo, Qt::AlignRight | Qt::AlignVCenter});
    return t;
}

int GraficoRetta::PuntoIn(const QPoint& pixel) const
{
    // The labels are in front of everything, the higher index on top.
    for (int i = int(punti.size()) - 1; i >= 0; --i)
        if (punti[std::size_t(i)].visibile && PixelF(punti[std::size_t(i)].rett).contains(QPointF(pixel)))
            return i;
    return -1;
}

// i must be 0..8; it is used as an index with no check.
QPoint GraficoRetta::CentroPunto(int i) const { return PixelF(punti[std::size_t(i)].rett).center().toPoint(); }

bool GraficoRetta::event(QEvent* e)
{
    // The tooltip event is consumed even over empty chart, so any tip shown before is hidden
    // there.
    if (e->type() == QEvent::ToolTip) {
        auto* h = static_cast<QHelpEvent*>(e);
        const int i = PuntoIn(h->pos());
        if (i >= 0)
            QToolTip::showText(h->globalPos(), punti[std::size_t(i)].tooltip, this);
        else
            QToolTip::hideText();
        return true;
    }
    return QWidget::event(e);
}

void GraficoRetta::mousePressEvent(QMouseEvent* e)
{
    // A press off every label emits nothing. The event still goes on to QWidget either way.
    const int i = PuntoIn(e->position().toPoint());
    if (i >= 0)
        emit puntoCliccato(i);
    QWidget::mousePressEvent(e);
}

namespace {

void Linea(QPainter& p, const LineaScena& l)
{
    // The pen width is in pixels and is not scaled with the chart.
    p.setPen(QPen(l.colore, l.spessorePixel, l.tratteggiata ? Qt::DotLine : Qt::SolidLine));
    p.drawLine(PixelF(l.a), PixelF(l.b));
}

// A transparent image of the widget's size at its device pixels.
QImage ImmagineVuota(QSize dimensione, qreal dpr)
{
    // expandedTo(1,1) keeps a zero-sized widget from producing a null image. A null image would
    // make the isNull tests below true on every paint and force a full redraw each time. The image
    // is sized in device pixels and carries the ratio, so the painter keeps working in logical
    // pixels.
    QImage im((QSizeF(dimensione.expandedTo(QSize(1, 1))) * dpr).toSize(), QImage::Format_ARGB32_Premultiplied);
    im.setDevicePixelRatio(dpr);
    im.fill(Qt::transparent);
    return im;
}

} // namespace

void GraficoRetta::PreparaImmagini()
{
    const qreal dpr = devicePixelRatioF();
    const QFont piccolo = CarattereTacche();
    DatiFondo f{assi, riferimento, size(), dpr, piccolo, palette().color(QPalette::WindowText)};
    // The comparison covers size, pixel ratio, font and text colour as well as the scene. A
    // resize, a move to another screen or a palette change therefore also rebuilds the image, and
    // each rebuild is counted.
    if (fondo.isNull() || !(f == datiFondo)) {
        datiFondo = std::move(f);
        ++ridisegniFondo;
        fondo = ImmagineVuota(size(), dpr);
        QPainter p(&fondo);
        // Background, reference line, grid.
        p.fillRect(PixelF(assi.sfondo), QColor(0xE0, 0xE0, 0xE0));
        p.setRenderHint(QPainter::Antialiasing, true);
        // The reference line is drawn first, so the grid and the axes lie over it.
        Linea(p, riferimento);
        p.setRenderHint(QPainter::Antialiasing, false);
        // These loops draw only the dashed grid lines. The solid border lines, the last vertical
        // and the closing horizontal from CostruisciAssi, are drawn after the axes below.
        for (const LineaScena& l : assi.verticali)
            if (l.tratteggiata)
                Linea(p, l);
        for (const LineaScena& l : assi.orizzontali)
            if (l.tratteggiata)
                Linea(p, l);
        Linea(p, assi.asseX);
        Linea(p, assi.asseY);
        if (!assi.verticali.empty())
            Linea(p, assi.verticali.back());
        if (!assi.orizzontali.empty())
            Linea(p, assi.orizzontali.back());
        // The tick colour comes from the stored data, so it matches what the comparison tested.
        p.setPen(datiFondo.testo);
        p.setFont(piccolo);
        for (const TestoScena& t : assi.tacchetteX)
            p.drawText(PixelF(t.rett), Qt::AlignHCenter | Qt::AlignTop, t.testo);
        for (const TestoScena& t : assi.tacchetteY)
            p.drawText(PixelF(t.rett), Qt::AlignRight | Qt::AlignVCenter, t.testo);
    }

    const QFont numeri = CarattereEtichette();
    DatiLinea d{punti, segmenti, size(), dpr, numeri};
    // This image is kept apart from the background, so moving a point or changing the selection
    // redraws only the segments and labels, not the grid.
    if (linea.isNull() || !(d == datiLinea)) {
        datiLinea = std::move(d);
        ++ridisegniLinea;
        linea = ImmagineVuota(size(), dpr);
        QPainter p(&linea);
        // The line's segments and points.
        p.setRenderHint(QPainter::Antialiasing, true);
        p.setPen(QPen(QColor(255, 0, 0), 2));
        for (std::size_t i = 0; i < segmenti.size(); ++i)
            if (segmenti[i].visibile)
                p.drawLine(PixelF(QPointF(segmenti[i].a)), PixelF(QPointF(segmenti[i].b)));
        p.setRenderHint(QPainter::Antialiasing, false);
        p.setFont(numeri);
        for (std::size_t i = 0; i < punti.size(); ++i) {
            if (!punti[i].visibile)
                continue;
            const QRectF r = PixelF(punti[i].rett);
            // Selection is shown only by the label's fill colour; the number is always black.
            p.fillRect(r, punti[i].selezionato ? ColoreSelezionato : ColoreNonSelezionato);
            p.setPen(Qt::black);
            p.drawText(r, Qt::AlignCenter, QString::number(i));
        }
    }
}

QRegion GraficoRetta::RegioneScia() const
{
    QRegion r;
    if (!scia)
        return r;
    for (const CerchioScena& c : scia->Cerchi())
        r += PixelF(c.rett).toAlignedRect().adjusted(-2, -2, 2, 2);
    if (scia->BarraVisibile())
        r += PixelF(scia->Barra(scala)).toAlignedRect().adjusted(-1, -1, 1, 1);
    return r;
}

void GraficoRetta::AggiornaScia()
{
    // The union of the old and new regions clears where the trail was and paints where it is now,
    // without repainting the whole chart.
    update(sciaDipinta + RegioneScia());
}

void GraficoRetta::paintEvent(QPaintEvent*)
{
    PreparaImmagini();
    QPainter p(this);
    p.drawImage(QPointF(0, 0), fondo);

    // Trail, oldest first, between the chart and the line.
    p.setRenderHint(QPainter::Antialiasing, true);
    if (scia) {
        const auto& c = scia->Cerchi();
        p.setPen(QPen(Qt::black, 1));
        // Goes from the oldest circle down to index 1, so newer circles cover older ones. Index 0
        // is drawn later, over the line image.
        for (int j = ElementiScia - 1; j >= 1; --j) {
            p.setBrush(c[std::size_t(j)].riempimento);
            p.drawEllipse(PixelF(c[std::size_t(j)].rett));
        }
    }
    p.drawImage(QPointF(0, 0), linea);
    // The newest point in front, with the petrol reference bar.
    if (scia) {
        p.setPen(QPen(Qt::black, 1));
        p.setBrush(coloreMarcatore);
        p.drawEllipse(PixelF(scia->Cerchi()[0].rett));
        if (scia->BarraVisibile())
            p.fillRect(PixelF(scia->Barra(scala)), Qt::black);
    }
    p.setRenderHint(QPainter::Antialiasing, false);
    // Stored for the next AggiornaScia, which must also repaint this area once the trail has moved
    // on.
    sciaDipinta = RegioneScia();
    // The minimum-opening band: its colour and what lies under it combined.
    if (zona.height() > 0) {
        // A raster AND with the colour keeps the red channel underneath and masks green and blue,
        // tinting whatever lies in the band. A band of zero height draws nothing.
        p.setCompositionMode(QPainter::RasterOp_SourceAndDestination);
        p.fillRect(PixelF(zona), QColor(0xFF, 0x80, 0x80));
        p.setCompositionMode(QPainter::CompositionMode_SourceOver);
    }
}
