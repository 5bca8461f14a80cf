#pragma once
// The logger's chart picture: a black widget whose chart layer is kept in an
// image at device pixels and redrawn only when the page asks for it; the
// cursor line is painted over the image, so moving the mouse draws no chart.
#include "logger/GraficoLogger.h"
#include "ui/shell/TestiDisegnati.h"

#include <QImage>
#include <QWidget>
#include <functional>

class PctGrafico : public QWidget, public TestiDisegnati {
    Q_OBJECT
    Q_INTERFACES(TestiDisegnati)
public:
    explicit PctGrafico(QWidget* parent = nullptr);

    // The chart layer drawn again from a computed redraw.
    void Ridisegna(const DisegnoGrafico& d, const TabellaCanali& canali,
                   const std::array<int32_t, NumeroCanaliLogger>& basi);
    // Run-mode drawing straight into the chart layer (twips).
    void PulisciBanda(int32_t x, int32_t larghezza);
    void Punto(int32_t x, int32_t y, uint32_t colore);
    void Linea(int32_t x1, int32_t y1, int32_t x2, int32_t y2, uint32_t colore);
    void TickCampione(int32_t x);
    void Aggiorna() { update(); }

    // Cursor line, x in twips.
    void ImpostaCursore(double x);
    double Cursore() const { return cursoreX; }

    // How many times the chart layer was drawn whole (tests count redraws).
    int RidisegniCompleti() const { return ridisegni; }
    const QImage& Immagine() const { return immagine; }

    std::function<void(double)> MouseMosso; // x in twips

    // The time axis's labels of the last whole drawing, where they lie.
    QList<TestoDisegnato> Testi() const override { return testi; }

protected:
    void paintEvent(QPaintEvent*) override;
    void mouseMoveEvent(QMouseEvent* e) override;
    void resizeEvent(QResizeEvent* e) override;

private:
    double Scala() const; // device pixels per twip
    int Px(int64_t twips) const;
    void PreparaImmagine();

    QImage immagine;
    QList<TestoDisegnato> testi;
    double cursoreX = 150;
    double scala = 1.0 / 15; // device pixels per twip, as of the last drawing
    int ridisegni = 0;
};

// &H00BBGGRR as a colour.
QColor ColoreLogger(uint32_t colore);
