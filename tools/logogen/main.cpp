// logogen: draws the splash picture of the program.
//
//   logogen <logo.jpg>
//
// A plain picture: a dark blue field, a ring like a gauge with its scale and
// needle, and a blue flame in its middle. No text: the splash carries none.
#include <QGuiApplication>
#include <QImage>
#include <QImageWriter>
#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>
#include <QRadialGradient>
#include <cmath>
#include <cstdio>

namespace {

constexpr int Larghezza = 480;
constexpr int Altezza = 300;

void DisegnaFondo(QPainter& p)
{
    QLinearGradient g(0, 0, 0, Altezza);
    g.setColorAt(0.0, QColor(12, 32, 70));
    g.setColorAt(1.0, QColor(4, 12, 30));
    p.fillRect(0, 0, Larghezza, Altezza, g);
    // Thin horizontal lines, as on an instrument panel.
    p.setPen(QPen(QColor(255, 255, 255, 14), 1));
    for (int y = 8; y < Altezza; y += 8)
        p.drawLine(0, y, Larghezza, y);
}

void DisegnaQuadrante(QPainter& p, QPointF c, double r)
{
    QRadialGradient alone(c, r * 1.4);
    alone.setColorAt(0.0, QColor(40, 120, 200, 90));
    alone.setColorAt(1.0, QColor(40, 120, 200, 0));
    p.setPen(Qt::NoPen);
    p.setBrush(alone);
    p.drawEllipse(c, r * 1.4, r * 1.4);

    p.setBrush(Qt::NoBrush);
    p.setPen(QPen(QColor(200, 215, 235), 6));
    p.drawEllipse(c, r, r);
    // The scale: 225 degrees to -45, a long tick every fifth.
    for (int i = 0; i <= 30; ++i) {
        const double a = (225.0 - i * 9.0) * M_PI / 180.0;
        const double dentro = i % 5 == 0 ? r - 22 : r - 14;
        const QPointF u(std::cos(a), -std::sin(a));
        p.setPen(QPen(i >= 25 ? QColor(230, 80, 60) : QColor(200, 215, 235), i % 5 == 0 ? 3 : 1.5));
        p.drawLine(c + u * dentro, c + u * (r - 6));
    }
    // The needle, two thirds up the scale.
    const double a = (225.0 - 18 * 9.0) * M_PI / 180.0;
    const QPointF u(std::cos(a), -std::sin(a));
    p.setPen(QPen(QColor(255, 170, 40), 4, Qt::SolidLine, Qt::RoundCap));
    p.drawLine(c - u * 12, c + u * (r - 26));
}

void DisegnaFiamma(QPainter& p, QPointF base, double h)
{
    auto fiamma = [&](double scala, QColor dentro, QColor fuori) {
        const double w = h * 0.42 * scala, alt = h * scala;
        QPainterPath f;
        f.moveTo(base);
        f.cubicTo(base + QPointF(-w, -alt * 0.15), base + QPointF(-w * 0.9, -alt * 0.65), base + QPointF(0, -alt));
        f.cubicTo(base + QPointF(w * 0.9, -alt * 0.65), base + QPointF(w, -alt * 0.15), base);
        QLinearGradient g(base, base - QPointF(0, alt));
        g.setColorAt(0.0, dentro);
        g.setColorAt(1.0, fuori);
        p.setPen(Qt::NoPen);
        p.setBrush(g);
        p.drawPath(f);
    };
    fiamma(1.0, QColor(30, 90, 255), QColor(120, 200, 255));
    fiamma(0.55, QColor(200, 235, 255), QColor(90, 170, 255));
}

} // namespace

int main(int argc, char** argv)
{
    QGuiApplication app(argc, argv);
    if (argc != 2) {
        std::fprintf(stderr, "usage: logogen <logo.jpg>\n");
        return 2;
    }
    QImage img(Larghezza, Altezza, QImage::Format_RGB32);
    QPainter p(&img);
    p.setRenderHint(QPainter::Antialiasing);
    DisegnaFondo(p);
    const QPointF centro(Larghezza / 2.0, Altezza / 2.0 + 10);
    DisegnaQuadrante(p, centro, 110);
    DisegnaFiamma(p, centro + QPointF(0, 40), 95);
    // A bar of the program's green along the bottom.
    p.fillRect(QRectF(0, Altezza - 10, Larghezza, 10), QColor(0, 160, 70));
    p.end();

    QImageWriter w(QString::fromLocal8Bit(argv[1]), "jpg");
    w.setQuality(90);
    if (!w.write(img)) {
        std::fprintf(stderr, "logogen: %s\n", qPrintable(w.errorString()));
        return 1;
    }
    return 0;
}
