/*
 * Draws the line page's button pictures into 48 x 48 transparent pixmaps and builds buttons that
 * show them. The four arrows are one shape, drawn pointing up about the centre and rotated 0, 90,
 * 180 or 270 degrees. The given colour fills the arrows and strokes plus and minus; the other
 * pictures use fixed colours. PulsanteFigura sets an empty Tag and applies a back colour to the
 * palette only when a valid one is given.
 */
#include "ui/maps/FigureRetta.h"

#include <QPainter>
#include <QPainterPath>
#include <QPixmap>
#include <QPushButton>

QIcon Disegna(Figura f, QColor colore)
{
    QPixmap pm(48, 48);
    pm.fill(Qt::transparent);
    QPainter p(&pm);
    p.setRenderHint(QPainter::Antialiasing);
    const QColor scuro(40, 40, 40);
    p.setPen(QPen(scuro, 2, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    // save and restore keep each arrow's translation, rotation and brush from carrying over to
    // later drawing.
    auto freccia = [&](int gradi) {
        p.save();
        p.translate(24, 24);
        // Positive degrees turn clockwise on screen, so Freccia90 points right and Freccia180
        // points down.
        p.rotate(gradi);
        QPainterPath a;
        a.moveTo(0, -18);
        a.lineTo(16, 0);
        a.lineTo(6, 0);
        a.lineTo(6, 18);
        a.lineTo(-6, 18);
        a.lineTo(-6, 0);
        a.lineTo(-16, 0);
        a.closeSubpath();
        p.setBrush(colore);
        p.drawPath(a);
        p.restore();
    };
    switch (f) {
    case Figura::Freccia0:
        freccia(0);
        break;
    case Figura::Freccia90:
        freccia(90);
        break;
    case Figura::Freccia180:
        freccia(180);
        break;
    case Figura::Freccia270:
        freccia(270);
        break;
    case Figura::Piu:
    case Figura::Meno:
        // Plus and minus share the horizontal stroke; only plus adds the vertical one.
        p.setPen(QPen(colore, 6, Qt::SolidLine, Qt::RoundCap));
        p.drawLine(10, 24, 38, 24);
        if (f == Figura::Piu)
            p.drawLine(24, 10, 24, 38);
        break;
    case Figura::RipristinaRetta:
        p.setBrush(QColor(60, 170, 60));
        p.drawEllipse(QRect(4, 4, 40, 40));
        p.setPen(QPen(Qt::white, 3, Qt::SolidLine, Qt::RoundCap));
        // A rising line with three dots on it, in white on the green disc.
        p.drawLine(12, 34, 36, 14);
        p.setBrush(Qt::white);
        for (QPoint c : {QPoint(14, 32), QPoint(24, 24), QPoint(34, 16)})
            p.drawEllipse(c, 3, 3);
        break;
    case Figura::Ripristina: {
        p.setBrush(QColor(200, 40, 40));
        p.drawEllipse(QRect(4, 4, 40, 40));
        p.setPen(QPen(Qt::white, 3, Qt::SolidLine, Qt::RoundCap));
        p.setBrush(Qt::NoBrush);
        // An open white arc on the red disc, with a filled triangle near its top as the arrowhead.
        p.drawArc(QRect(13, 13, 22, 22), 100 * 16, 280 * 16);
        QPainterPath t;
        t.moveTo(24, 8);
        t.lineTo(30, 14);
        t.lineTo(22, 17);
        t.closeSubpath();
        p.setBrush(Qt::white);
        p.drawPath(t);
        break;
    }
    case Figura::Apri: {
        p.setBrush(QColor(240, 200, 90));
        QPainterPath c;
        // The folder's back with its tab, overlaid by a lighter front flap slanting up to the
        // right.
        c.moveTo(4, 12);
        c.lineTo(18, 12);
        c.lineTo(22, 16);
        c.lineTo(40, 16);
        c.lineTo(40, 40);
        c.lineTo(4, 40);
        c.closeSubpath();
        p.drawPath(c);
        p.setBrush(QColor(250, 225, 130));
        QPainterPath a;
        a.moveTo(10, 22);
        a.lineTo(46, 22);
        a.lineTo(40, 40);
        a.lineTo(4, 40);
        a.closeSubpath();
        p.drawPath(a);
        break;
    }
    case Figura::Matrice:
        // A matrix of cells: the map back as a grid.
        p.setPen(QPen(scuro, 1));
        for (int r = 0; r < 4; ++r)
            for (int c = 0; c < 4; ++c) {
                // Cells alternate colours by the parity of row plus column, giving a checkerboard.
                p.setBrush((r + c) % 2 ? QColor(120, 170, 230) : QColor(230, 240, 250));
                p.drawRect(QRect(6 + 9 * c, 6 + 9 * r, 9, 9));
            }
        break;
    case Figura::Salva:
        p.setBrush(QColor(60, 90, 170));
        p.drawRoundedRect(QRect(6, 6, 36, 36), 3, 3);
        p.setBrush(Qt::white);
        p.drawRect(QRect(13, 6, 22, 13));
        p.setBrush(QColor(200, 200, 200));
        p.drawRect(QRect(12, 27, 24, 15));
        break;
    }
    return QIcon(pm);
}

QPushButton* PulsanteFigura(QWidget* genitore, const char* nome, Figura f, QColor colore, QColor sfondo)
{
    auto* b = new QPushButton(genitore);
    b->setObjectName(QLatin1String(nome));
    b->setIcon(Disegna(f, colore));
    // The Tag is empty here, unlike the "0" that Pulsante sets.
    b->setProperty("Tag", QString());
    // The default QColor() is invalid, so without a back colour the palette stays untouched.
    if (sfondo.isValid()) {
        QPalette pal = b->palette();
        pal.setColor(QPalette::Button, sfondo);
        b->setPalette(pal);
        b->setAutoFillBackground(true);
    }
    return b;
}
