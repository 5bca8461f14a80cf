// Draws the six function-key icons (general page, setup, calibration,
// ECU/firmware, miscellaneous, errors) as 32 x 32 and 16 x 16 .ico files on
// a white ground. Pure white marks the transparent part, so the drawings use
// no pure white of their own.
#include <QCoreApplication>
#include <QDir>
#include <QImage>
#include <QImageWriter>
#include <QPainter>
#include <QPainterPath>
#include <QtMath>
#include <cstdio>
#include <functional>

namespace {

// This dark ink draws the outlines and marks in most of the icons.
const QColor Inchiostro(0x20, 0x30, 0x60);
const QColor Chiaro(0xF4, 0xF4, 0xF0); // near-white, stays opaque

using Disegno = std::function<void(QPainter&)>;

// Each drawing works on a 32 x 32 grid.
void Quadrante(QPainter& p)
{
    p.setPen(QPen(Inchiostro, 2.5));
    p.setBrush(Chiaro);
    p.drawEllipse(QRectF(3, 3, 26, 26));
    p.setPen(QPen(Inchiostro, 1.5));
    for (int i = 0; i <= 6; ++i) {
        // The seven ticks run from 210 degrees down to -30 degrees in 40-degree steps. The sine is
        // subtracted because y grows downward, so i = 0 falls at lower left and i = 6 at lower
        // right.
        const double a = qDegreesToRadians(210.0 - i * 40.0);
        // Each tick spans radius 9 to 12 around the centre (16, 16), inside the dial's rim at 13.
        p.drawLine(QPointF(16 + 9 * qCos(a), 16 - 9 * qSin(a)), QPointF(16 + 12 * qCos(a), 16 - 12 * qSin(a)));
    }
    p.setPen(QPen(QColor(0xD0, 0x20, 0x20), 2.5, Qt::SolidLine, Qt::RoundCap));
    p.drawLine(QPointF(16, 16), QPointF(23, 9));
    p.setPen(Qt::NoPen);
    p.setBrush(Inchiostro);
    p.drawEllipse(QPointF(16, 16), 2.5, 2.5);
}

void Ingranaggio(QPainter& p)
{
    QPainterPath denti;
    // Eight teeth, one every 45 degrees, are each a 6 x 8 rectangle from 15 to 7 units above the
    // centre, rotated about it. The body's radius of 10.5 covers their inner end, so each tooth
    // sticks out 4.5 units.
    for (int i = 0; i < 8; ++i) {
        const double a = i * 45.0;
        QTransform t;
        t.translate(16, 16);
        t.rotate(a);
        QPainterPath d;
        d.addRect(QRectF(-3, -15, 6, 8));
        denti.addPath(t.map(d));
    }
    QPainterPath corpo;
    corpo.addEllipse(QPointF(16, 16), 10.5, 10.5);
    corpo = corpo.united(denti);
    QPainterPath foro;
    foro.addEllipse(QPointF(16, 16), 4, 4);
    // The hole is cut out of the outline rather than painted, so the white ground shows through
    // it.
    corpo = corpo.subtracted(foro);
    p.setPen(QPen(Inchiostro, 1.2));
    p.setBrush(QColor(0x70, 0x80, 0x98));
    p.drawPath(corpo);
}

void Curva(QPainter& p)
{
    p.setPen(QPen(Inchiostro, 2));
    p.drawLine(QPointF(5, 4), QPointF(5, 27));
    p.drawLine(QPointF(5, 27), QPointF(29, 27));
    QPainterPath c;
    c.moveTo(6, 24);
    c.cubicTo(14, 23, 16, 8, 28, 6);
    p.setPen(QPen(QColor(0x10, 0x90, 0x30), 3, Qt::SolidLine, Qt::RoundCap));
    p.setBrush(Qt::NoBrush);
    p.drawPath(c);
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(0xD0, 0x20, 0x20));
    p.drawEllipse(QPointF(17, 15), 2.5, 2.5);
}

void Circuito(QPainter& p)
{
    p.setPen(QPen(Inchiostro, 1.5));
    for (int i = 0; i < 4; ++i) {
        // The lines fall at 9.5, 14, 18.5 and 23. The chip from 7 to 25 is drawn over all of them,
        // so they show only as pins outside its edges.
        const double s = 9.5 + i * 4.5;
        p.drawLine(QPointF(s, 2), QPointF(s, 30));
        p.drawLine(QPointF(2, s), QPointF(30, s));
    }
    p.setPen(QPen(Inchiostro, 1));
    p.setBrush(QColor(0x30, 0x38, 0x40));
    p.drawRoundedRect(QRectF(7, 7, 18, 18), 2, 2);
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(0xE0, 0xB0, 0x20));
    p.drawEllipse(QPointF(11, 11), 1.6, 1.6);
}

void Cartella(QPainter& p)
{
    p.setPen(QPen(QColor(0x80, 0x60, 0x10), 1.5));
    p.setBrush(QColor(0xE8, 0xB8, 0x30));
    QPainterPath dorso;
    dorso.moveTo(3, 8);
    dorso.lineTo(12, 8);
    dorso.lineTo(14, 11);
    dorso.lineTo(29, 11);
    dorso.lineTo(29, 27);
    dorso.lineTo(3, 27);
    dorso.closeSubpath();
    // The back is drawn first so the lighter front covers its lower part.
    p.drawPath(dorso);
    p.setBrush(QColor(0xF8, 0xD8, 0x60));
    QPainterPath fronte;
    fronte.moveTo(3, 27);
    fronte.lineTo(7, 15);
    fronte.lineTo(31, 15);
    fronte.lineTo(29, 27);
    fronte.closeSubpath();
    p.drawPath(fronte);
}

void Avviso(QPainter& p)
{
    QPainterPath t;
    t.moveTo(16, 2.5);
    t.lineTo(30, 28);
    t.lineTo(2, 28);
    t.closeSubpath();
    p.setPen(QPen(QColor(0xB0, 0x10, 0x10), 2.5, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    p.setBrush(QColor(0xF8, 0xD0, 0x20));
    p.drawPath(t);
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(0x20, 0x20, 0x20));
    // The bar and the dot form the mark inside the triangle.
    p.drawRoundedRect(QRectF(14.5, 10, 3, 10), 1.2, 1.2);
    p.drawEllipse(QPointF(16, 24), 1.8, 1.8);
}

bool Scrivi(const QString& cartella, const char* nome, const Disegno& disegno, int lato)
{
    QImage immagine(lato, lato, QImage::Format_ARGB32);
    immagine.fill(Qt::white);
    {
        QPainter p(&immagine);
        // The 16-pixel icon is drawn without antialiasing, so its edge pixels are not blended with
        // the white ground.
        p.setRenderHint(QPainter::Antialiasing, lato >= 32);
        // The drawings use a 32-unit grid, so the 16-pixel icon is drawn at scale 0.5.
        p.scale(lato / 32.0, lato / 32.0);
        disegno(p);
    }
    // For example, the gear at 16 pixels becomes "cp_16.ico".
    const QString percorso = cartella + QStringLiteral("/%1_%2.ico").arg(QString::fromLatin1(nome)).arg(lato);
    // Writing needs an image-format plugin for "ico". If none can be used, write fails and the
    // writer's error text is printed.
    QImageWriter w(percorso, "ico");
    if (!w.write(immagine)) {
        std::fprintf(stderr, "icongen: %s: %s\n", qPrintable(percorso), qPrintable(w.errorString()));
        return false;
    }
    return true;
}

} // namespace

int main(int argc, char** argv)
{
    // The application object lets Qt locate the image-format plugins that QImageWriter loads.
    QCoreApplication app(argc, argv);
    if (argc != 2) {
        std::fprintf(stderr, "usage: icongen <output folder>\n");
        return 2;
    }
    const QString cartella = QString::fromLocal8Bit(argv[1]);
    if (!QDir().mkpath(cartella)) {
        std::fprintf(stderr, "icongen: cannot create %s\n", argv[1]);
        return 1;
    }
    // Each file name is paired with its drawing; both sizes are written for every pair.
    const struct {
        const char* nome;
        Disegno disegno;
    } icone[] = {{"Ns", Quadrante}, {"cp", Ingranaggio}, {"n", Curva},
                 {"ha", Circuito},  {"ma", Cartella},    {"O", Avviso}};
    // The first failed write ends the run with 1, and any icons already written stay in the
    // folder.
    for (const auto& i : icone)
        for (int lato : {32, 16})
            if (!Scrivi(cartella, i.nome, i.disegno, lato))
                return 1;
    return 0;
}
