/*
 * Draws the 16-pin diagnostic socket into a transparent pixmap and sets it as the label's picture.
 * Each draw also keeps both captions' texts, rectangles and font in `didascalie`, in picture
 * pixels. `Testi` shifts those rectangles by the place the label's alignment gives the picture, so
 * it has nothing to report until `Disegna` has run at least once. The two caption colours come
 * from `Inchiostro`, which the static accessors expose so that other code can get the same inks
 * for a given background.
 */
#include "ui/obd/ImmagineConnettoreObd.h"

#include "ui/shell/Aspetto.h"
#include "ui/shell/Contrasto.h"

#include <QPainter>
#include <QPainterPath>
#include <QStyle>
#include <algorithm>

namespace {
const QColor Can(255, 140, 0), Kl(40, 140, 255);
} // namespace

ImmagineConnettoreObd::ImmagineConnettoreObd(QWidget* parent) : QLabel(parent)
{
    setAlignment(Qt::AlignCenter);
}

namespace {
// A caption's ink in its pins' hue: dark enough on the window's colour and
// on the shade a little darker that the frame around the picture may fill
// itself with.
QColor Inchiostro(const QColor& tinta, const QColor& sfondo)
{
    // The hue is first brought to contrast against the background, then that result against a
    // shade 5% darker.
    const QColor scuro = sfondo.darker(105);
    return StessaTintaConContrasto(StessaTintaConContrasto(tinta, sfondo, ContrastoMinimoTestoPiccolo), scuro,
                                   ContrastoMinimoTestoPiccolo);
}
} // namespace

QColor ImmagineConnettoreObd::InchiostroCan(const QColor& sfondo) { return Inchiostro(Can, sfondo); }

QColor ImmagineConnettoreObd::InchiostroKl(const QColor& sfondo) { return Inchiostro(Kl, sfondo); }

void ImmagineConnettoreObd::Disegna(QSize dimensioni)
{
    QPixmap f(dimensioni);
    f.fill(Qt::transparent);
    QPainter g(&f);
    g.setRenderHint(QPainter::Antialiasing);
    const double W = dimensioni.width(), H = dimensioni.height();
    // Body.
    const double alto = H * 0.08, basso = H * 0.62;
    QPainterPath corpo;
    corpo.moveTo(W * 0.04, alto);
    corpo.lineTo(W * 0.96, alto);
    corpo.lineTo(W * 0.88, basso);
    corpo.lineTo(W * 0.12, basso);
    corpo.closeSubpath();
    g.setPen(QPen(QColor(40, 40, 40), std::max(1.0, W / 120)));
    g.setBrush(QColor(70, 70, 75));
    g.drawPath(corpo);
    const double r = std::max(2.0, W / 48);
    // Pins 6 and 14 are orange (CAN) and 7 and 15 are blue (K/L). Every other pin is pale grey.
    auto colore = [&](int pin) { return pin == 6 || pin == 14 ? Can : pin == 7 || pin == 15 ? Kl : QColor(210, 210, 200); };
    for (int riga = 0; riga < 2; ++riga) {
        const double y = riga == 0 ? alto + (basso - alto) * 0.32 : alto + (basso - alto) * 0.72;
        const double margine = riga == 0 ? W * 0.14 : W * 0.19;
        for (int i = 0; i < 8; ++i) {
            // The top row holds pins 1..8 and the bottom row pins 9..16. The bottom row's wider
            // margin makes it narrower, following the tapered body. With W = 480, the top-row pins
            // sit 49.4 px apart, starting at x = 67.2.
            const int pin = riga * 8 + i + 1;
            const double x = margine + (W - 2 * margine) * i / 7.0;
            g.setPen(QPen(Qt::black, 1));
            g.setBrush(colore(pin));
            g.drawEllipse(QPointF(x, y), r, r);
        }
    }
    // Legend under the body, on the page's own background.
    QFont t = CarattereProgetto(std::max(5.0, H / 11.0), true);
    // A pixel size replaces the point size chosen just above, and it never goes below 7 px. For
    // example, H = 80 gives 10 px.
    t.setPixelSize(std::max(7, int(H / 8)));
    g.setFont(t);
    const int sotto = int(basso + H * 0.06);
    const QRect sinistra(0, sotto, int(W) / 2, int(H) - sotto);
    // The right half takes W - W/2, so an odd width loses no column. With W = 101 the halves are
    // 50 and 51 px wide.
    const QRect destra(int(W) / 2, sotto, int(W) - int(W) / 2, int(H) - sotto);
    const QColor sfondo = palette().color(backgroundRole());
    didascalie = {{QStringLiteral("DidascaliaCan"), QStringLiteral("CAN 6-14"), sinistra, t, Qt::AlignCenter},
                  {QStringLiteral("DidascaliaKl"), QStringLiteral("K/L 7-15"), destra, t, Qt::AlignCenter}};
    g.setPen(InchiostroCan(sfondo));
    g.drawText(sinistra, Qt::AlignCenter, didascalie[0].testo);
    g.setPen(InchiostroKl(sfondo));
    g.drawText(destra, Qt::AlignCenter, didascalie[1].testo);
    g.end();
    setPixmap(f);
}

QList<TestoDisegnato> ImmagineConnettoreObd::Testi() const
{
    // No picture has been drawn yet, so there are no captions to report.
    if (pixmap().isNull())
        return {};
    // The picture stands where the label's alignment puts it.
    const QSize dimensione = pixmap().deviceIndependentSize().toSize();
    // This is the same placement QLabel uses for an aligned pixmap inside its contents rectangle.
    // Translating by its corner turns the stored picture coordinates into label coordinates.
    const QPoint angolo = QStyle::alignedRect(layoutDirection(), alignment(), dimensione, contentsRect()).topLeft();
    QList<TestoDisegnato> t = didascalie;
    for (TestoDisegnato& d : t)
        d.rettangolo.translate(angolo);
    return t;
}
