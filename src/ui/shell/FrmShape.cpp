#include "ui/shell/FrmShape.h"

#include "ui/shell/Twips.h"

#include <QPainter>
#include <QPalette>

namespace {
// Outline colours: the window text and grey (&H808080).
const QColor Grigio(0x80, 0x80, 0x80);

// An outline of a rectangle in twips: its edges are the first and last
// pixel rows and columns of the rectangle.
void Contorno(QPainter& p, const RettTwips& r, const QColor& colore)
{
    const QRect px = RettangoloPixel(r.Rect());
    if (px.width() <= 0 || px.height() <= 0)
        return;
    p.setPen(QPen(colore, 1));
    p.setBrush(Qt::NoBrush);
    p.drawRect(px.adjusted(0, 0, -1, -1));
}
} // namespace

FrmShape::FrmShape(QWidget* parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("FrmShape"));
    QPalette p = palette();
    p.setColor(QPalette::Window, p.color(QPalette::Button));
    setPalette(p);
    setAutoFillBackground(true);
}

ContorniShape FrmShape::Contorni() const { return LayoutFrmShape(Twips(width()), Twips(height())); }

void FrmShape::paintEvent(QPaintEvent*)
{
    // Laid out from the window's own size at every paint.
    const ContorniShape c = Contorni();
    QPainter p(this);
    // The window is kept disabled behind the pages; its outline keeps its colour.
    Contorno(p, c.Shape1, palette().color(QPalette::Active, QPalette::WindowText));
    Contorno(p, c.Shape2, Grigio);
}
