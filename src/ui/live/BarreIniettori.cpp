#include "ui/live/BarreIniettori.h"

#include "core/ModGlobFunct.h"
#include "ui/shell/Twips.h"

#include <QPaintEvent>
#include <QPainter>
#include <algorithm>
#include <limits>

QColor ColoreBGR(uint32_t bgr)
{
    return QColor(static_cast<int>(bgr & 0xFF), static_cast<int>((bgr >> 8) & 0xFF),
                  static_cast<int>((bgr >> 16) & 0xFF));
}

GeometriaBarra GeometriaDaAltezza(int altezzaPicture)
{
    GeometriaBarra g;
    g.Basso = altezzaPicture - 90;
    g.Mezzo = static_cast<int>(ArrotondaPari(g.Basso / 2.0));
    return g;
}

namespace {

// Lengths are clamped so that the corner arithmetic below stays in range
// whatever a live field holds; the picture is never that wide.
constexpr int LimiteTwips = 100'000'000;

int Limita(int64_t v)
{
    return static_cast<int>(std::clamp<int64_t>(v, -LimiteTwips, LimiteTwips));
}

void MezzaBarra(RettangoliBarra& r, int base, const GeometriaBarra& g, int W, int L, int M,
                const ColoriMezzaBarra& c, bool superiore)
{
    const int X0 = g.Sinistra;
    const int ya = superiore ? g.Alto : g.Mezzo;
    const int yb = superiore ? g.Mezzo : g.Basso;
    L = Limita(L);
    M = Limita(M);
    int k = base;
    auto box = [&](int x1, int y1, int x2, int y2, uint32_t col) { r[k++] = {x1, y1, x2, y2, col}; };
    box(X0, ya, L, yb, c.Corpo);
    box(X0, ya + 30, L, ya + 45, c.Luce);
    box(X0 + 30, ya, X0 + 45, yb, c.Luce);
    box(X0, ya, L, ya + 15, c.Ombra);
    box(X0, ya, X0 + 15, yb, c.Ombra);
    box(X0, yb - 30, L, yb - 45, c.Ombra);
    // The upper half's right-hand lines lie 15 twips further right, and its
    // clearing starts 15 twips later.
    if (superiore)
        box(L - 30, ya, L - 45, yb, c.Ombra);
    else
        box(L - 45, ya, L - 60, yb, c.Ombra);
    box(X0, yb, L, yb - 15, c.Bordo);
    if (superiore)
        box(L, yb, L - 15, ya, c.Bordo);
    else
        box(L - 15, ya, L - 30, yb, c.Bordo);
    if (superiore)
        box(L + 15, yb, W, ya, BiancoBGR);
    else
        box(L, ya, W, yb, BiancoBGR);
    box(M + 60, ya, M + 15, yb, c.Cornice);
    box(M + 45, ya + 15, M + 30, yb - 15, c.Nucleo);
}

} // namespace

RettangoliBarra CalcolaRettangoliBarra(const GeometriaBarra& g, int larghezza, int lBenz,
                                       const ColoriMezzaBarra& cBenz, int mBenz, int lGas,
                                       const ColoriMezzaBarra& cGas, int mGas)
{
    RettangoliBarra r{};
    MezzaBarra(r, 0, g, larghezza, lBenz, mBenz, cBenz, true);
    MezzaBarra(r, 12, g, larghezza, lGas, mGas, cGas, false);
    return r;
}

QRect RettangoloPixelPieno(const RettangoloBarra& r)
{
    const int ax = Pixel(r.x1), bx = Pixel(r.x2), ay = Pixel(r.y1), by = Pixel(r.y2);
    return QRect(QPoint(std::min(ax, bx), std::min(ay, by)), QPoint(std::max(ax, bx), std::max(ay, by)));
}

int32_t LunghezzaBarra(int larghezzaTwips, int32_t tempo_usec)
{
    const double v = ArrotondaPari(larghezzaTwips / FondoScalaBarra_usec * tempo_usec);
    return static_cast<int32_t>(std::clamp<double>(v, -LimiteTwips, LimiteTwips));
}

int32_t MarcaFiltrata(int32_t lunghezza, int32_t marcaPrecedente, int32_t kDecimi)
{
    const double k = kDecimi / 10.0;
    const double v = ArrotondaPari(k * lunghezza + (1 - k) * marcaPrecedente);
    return static_cast<int32_t>(std::clamp<double>(v, -LimiteTwips, LimiteTwips));
}

PctBarra::PctBarra(QWidget* parent) : QWidget(parent)
{
    setAttribute(Qt::WA_OpaquePaintEvent);
}

QImage& PctBarra::ImmagineDellaMisura()
{
    // Made when it is first drawn into at a size, not at every resize: the
    // page is laid out several times while the main window is created, and
    // only the last size is ever drawn. The drawing so far stays where it
    // was; new room is white.
    const QSize misura = size().expandedTo(QSize(1, 1));
    if (immagine.size() != misura) {
        QImage nuova(misura, QImage::Format_RGB32);
        nuova.fill(ColoreBGR(BiancoBGR));
        if (!immagine.isNull()) {
            QPainter p(&nuova);
            p.drawImage(0, 0, immagine);
        }
        immagine = std::move(nuova);
    }
    return immagine;
}

void PctBarra::Riempi(const RettangoliBarra& rettangoli)
{
    QImage& img = ImmagineDellaMisura();
    QPainter p(&img);
    const QRect area = img.rect();
    for (const auto& r : rettangoli) {
        const QRect box = RettangoloPixelPieno(r).intersected(area);
        if (!box.isEmpty())
            p.fillRect(box, ColoreBGR(r.Colore));
    }
    p.end();
    update();
}

void PctBarra::Pulisci()
{
    if (!immagine.isNull())
        immagine.fill(ColoreBGR(BiancoBGR));
    update();
}

const QImage& PctBarra::Immagine()
{
    return ImmagineDellaMisura();
}

void PctBarra::paintEvent(QPaintEvent* evento)
{
    // Nothing drawn yet: white, without making an image for it.
    const QImage* img = immagine.isNull() ? nullptr : &ImmagineDellaMisura();
    QPainter p(this);
    // One rectangle at a time: under a pop-up page the part to paint is not
    // one rectangle, and an image drawn through such a clip goes row by row,
    // handed out to worker threads at every tick; through a rectangle it is
    // a plain copy.
    for (const QRect& r : evento->region()) {
        p.setClipRect(r);
        if (img)
            p.drawImage(0, 0, *img);
        else
            p.fillRect(r, ColoreBGR(BiancoBGR));
    }
}
