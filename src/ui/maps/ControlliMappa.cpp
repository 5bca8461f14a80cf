/*
 * Draws button pictures into 48 x 48 transparent pixmaps with QPainter and builds push buttons
 * around them. It also fits font sizes to boxes and paints the graphical check box. Pulsante
 * creates the button, gives it its drawn icon and sets a "Tag" property. PuntiCheEntrano steps a
 * font down in half points until the text fits. CasellaGrafica draws the style's bevel, then its
 * icon and caption inside the narrower RettangoloTesto.
 */
#include "ui/maps/ControlliMappa.h"

#include "ui/shell/AdattaLista.h"

#include <algorithm>
#include <QFontMetrics>

#include <QPainter>
#include <QPainterPath>
#include <QPushButton>
#include <QStyleOptionButton>
#include <QStylePainter>

namespace {
// The Tag is stored as a string property on the widget.
void ImpostaTag(QWidget* w, const char* v) { w->setProperty("Tag", QString::fromLatin1(v)); }
} // namespace

// --- the pictures of the graphical buttons, drawn here -----------------------

QIcon Icona(Disegno d)
{
    // One fixed size for every picture, which the icon then scales for the button.
    QPixmap pm(48, 48);
    pm.fill(Qt::transparent);
    QPainter p(&pm);
    p.setRenderHint(QPainter::Antialiasing);
    const QColor scuro(40, 40, 40);
    p.setPen(QPen(scuro, 3, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    switch (d) {
    case Disegno::Su:
    case Disegno::Giu: {
        const bool su = d == Disegno::Su;
        QPainterPath f;
        // Su has its tip at y 6, the head's base at 26 and the shaft down to 42; Giu is the mirror
        // image, with its tip at 42, base at 22 and shaft up to 6.
        const int punta = su ? 6 : 42, base = su ? 26 : 22;
        f.moveTo(24, punta);
        f.lineTo(42, base);
        f.lineTo(31, base);
        f.lineTo(31, su ? 42 : 6);
        f.lineTo(17, su ? 42 : 6);
        f.lineTo(17, base);
        f.lineTo(6, base);
        f.closeSubpath();
        p.setBrush(su ? QColor(200, 40, 40) : QColor(40, 90, 200));
        p.drawPath(f);
        break;
    }
    case Disegno::Annulla: {
        p.setBrush(Qt::NoBrush);
        // Angles are in sixteenths of a degree: the arc starts at the top (90°) and sweeps 250°
        // clockwise, since the span is negative.
        p.drawArc(QRect(10, 12, 30, 28), 90 * 16, -250 * 16);
        QPainterPath f;
        f.moveTo(25, 4);
        f.lineTo(25, 20);
        // A filled triangle at the arc's start forms the arrowhead.
        f.lineTo(13, 12);
        f.closeSubpath();
        p.setBrush(scuro);
        p.drawPath(f);
        break;
    }
    case Disegno::Retta:
        p.drawLine(6, 42, 6, 6);
        p.drawLine(6, 42, 42, 42);
        p.setPen(QPen(QColor(200, 40, 40), 3));
        p.drawLine(8, 38, 42, 10);
        break;
    case Disegno::Tabelle:
    case Disegno::Semplice: {
        // Tabelle is split into 4 x 4 cells and Semplice into 3 x 3; with n = 3, integer division
        // puts the lines at 18 and 30.
        const int n = d == Disegno::Tabelle ? 4 : 3;
        p.setPen(QPen(scuro, 2));
        p.setBrush(d == Disegno::Tabelle ? QColor(250, 240, 200) : QColor(220, 235, 250));
        p.drawRect(6, 6, 36, 36);
        for (int i = 1; i < n; ++i) {
            p.drawLine(6 + 36 * i / n, 6, 6 + 36 * i / n, 42);
            p.drawLine(6, 6 + 36 * i / n, 42, 6 + 36 * i / n);
        }
        break;
    }
    case Disegno::Assi: {
        // Drawn bold: the button shows it at about 20 px, where thin ticks vanish.
        p.setPen(QPen(scuro, 5, Qt::SolidLine, Qt::FlatCap, Qt::MiterJoin));
        p.drawLine(10, 38, 10, 12);
        p.drawLine(10, 38, 36, 38);
        p.setPen(Qt::NoPen);
        p.setBrush(scuro);
        // Filled triangles cap both axes as arrowheads.
        p.drawPolygon(QPolygon({QPoint(10, 2), QPoint(18, 14), QPoint(2, 14)}));
        p.drawPolygon(QPolygon({QPoint(46, 38), QPoint(34, 30), QPoint(34, 46)}));
        // The breakpoints the axis editor moves, as dots on each axis.
        p.setBrush(QColor(40, 90, 200));
        for (int x : {21, 31})
            p.drawEllipse(QPoint(x, 38), 5, 5);
        for (int y : {27, 17})
            p.drawEllipse(QPoint(10, y), 5, 5);
        break;
    }
    }
    return QIcon(pm);
}

QPushButton* Pulsante(const char* nome, Disegno d, QWidget* genitore)
{
    auto* b = new QPushButton(genitore);
    b->setObjectName(QLatin1String(nome));
    b->setIcon(Icona(d));
    // Every button starts with Tag "0".
    ImpostaTag(b, "0");
    return b;
}

void Punti(QWidget* w, double punti)
{
    // Sizes of zero or less are ignored and the font stays as it is.
    if (punti <= 0)
        return;
    QFont f = w->font();
    // The font is set only when the size changes, which avoids a needless font change on the
    // widget.
    if (f.pointSizeF() != punti) {
        f.setPointSizeF(punti);
        w->setFont(f);
    }
}

double PuntiCheEntrano(QFont carattere, const QString& testo, int larghezza, int altezza, double massimo,
                       int margine)
{
    double punti = massimo;
    // Tries sizes from the maximum down in steps of 0.5 and stops at the first that fits. If none
    // fits above the minimum, the loop ends at or below it and max returns the minimum; a maximum
    // already below the minimum is not tried at all.
    for (; punti > PuntiMinimiLeggibili; punti -= 0.5) {
        carattere.setPointSizeF(punti);
        const QFontMetrics fm(carattere);
        // The margin counts against the width only; the height is one line of the font.
        if (fm.horizontalAdvance(testo) + margine <= larghezza && fm.height() <= altezza)
            break;
    }
    return std::max(punti, PuntiMinimiLeggibili);
}

void CasellaGrafica::paintEvent(QPaintEvent*)
{
    QStylePainter p(this);
    QStyleOptionButton o;
    o.initFrom(this);
    o.text = text();
    o.icon = icon();
    o.iconSize = iconSize();
    // Checked shows as pressed in (On and Sunken), unchecked as raised; holding the mouse down
    // also sinks it.
    o.state |= isChecked() ? QStyle::State_On | QStyle::State_Sunken : QStyle::State_Raised;
    if (isDown())
        o.state |= QStyle::State_Sunken;
    // Only the bevel is drawn by the style, so the push button's own label margins never apply;
    // icon and text go into RettangoloTesto.
    p.drawControl(QStyle::CE_PushButtonBevel, o);
    const QRect r = RettangoloTesto();
    if (!icon().isNull()) {
        const QIcon::Mode modo = isEnabled() ? QIcon::Normal : QIcon::Disabled;
        // The pixmap follows the screen's pixel ratio and greys out in Disabled mode.
        p.drawItemPixmap(r, Qt::AlignCenter, icon().pixmap(iconSize(), devicePixelRatio(), modo));
    }
    if (!text().isEmpty())
        p.drawItemText(r, Qt::AlignCenter | Qt::TextShowMnemonic, palette(), isEnabled(), text(), QPalette::ButtonText);
}
