#pragma once
// The line page's chart frame.
#include "ui/maps/LineaRetta.h"
#include "ui/shell/TestiDisegnati.h"

#include <QColor>
#include <QFont>
#include <QImage>
#include <QRegion>
#include <QWidget>
#include <array>

// The chart frame: one painted widget drawn from the page's scene. Point
// labels are hit-tested; a click on one reports its index. What moves only
// when the fitter edits the line (background, grid, axes, ticks, reference
// line; segments and point labels) is kept in two images, drawn again only
// when what they show changes; a refresh of the live trail paints the trail
// and the bar between and over them, in the part of the chart they cover.
class GraficoRetta : public QWidget, public TestiDisegnati {
    Q_OBJECT
    Q_INTERFACES(TestiDisegnati)
public:
    explicit GraficoRetta(QWidget* parent = nullptr);

    ScalaRetta scala;
    AssiScena assi;
    std::array<PuntoScena, 9> punti{};
    std::array<SegmentoScena, 8> segmenti{};
    LineaScena riferimento;
    const ScieRetta* scia = nullptr;
    QColor coloreMarcatore = ColoreMarcatoreArancio;
    QRect zona;

    // The point labels' numbers: the chart's own font, bold, never below
    // the least a fitter reads at a glance.
    QFont CarattereEtichette() const;
    // The side of every point label (twips): room for the widest number at
    // that font, the labels being as large as their number needs.
    int LatoEtichette() const;
    // Index of the point label under a position in pixels; -1 none.
    int PuntoIn(const QPoint& pixel) const;
    // The label's centre in pixels (for clicks).
    QPoint CentroPunto(int i) const;
    // Repaints what the trail and the bar cover now and covered at the last
    // paint (the trail refresh calls it).
    void AggiornaScia();

    // How many times each kept image was drawn whole (tests count them).
    int RidisegniFondo() const { return ridisegniFondo; }
    int RidisegniLinea() const { return ridisegniLinea; }

    // The numbers of the visible point labels and the tick labels, where
    // and at which font they are drawn.
    QList<TestoDisegnato> Testi() const override;

signals:
    void puntoCliccato(int indice);

protected:
    void paintEvent(QPaintEvent*) override;
    void mousePressEvent(QMouseEvent* evento) override;
    bool event(QEvent* evento) override;

private:
    // What each kept image was drawn from: a paint draws it again only when
    // this differs.
    struct DatiFondo {
        AssiScena assi;
        LineaScena riferimento;
        QSize dimensione;
        qreal dpr = 0;
        QFont carattere;
        QColor testo;
        bool operator==(const DatiFondo&) const = default;
    };
    struct DatiLinea {
        std::array<PuntoScena, 9> punti{};
        std::array<SegmentoScena, 8> segmenti{};
        QSize dimensione;
        qreal dpr = 0;
        QFont carattere;
        bool operator==(const DatiLinea&) const = default;
    };
    QFont CarattereTacche() const;
    void PreparaImmagini();
    // The trail's and the bar's pixels, a little larger for the pens.
    QRegion RegioneScia() const;

    QImage fondo; // background, reference line, grid, axes, borders, ticks
    QImage linea; // segments and point labels over a transparent ground
    DatiFondo datiFondo;
    DatiLinea datiLinea;
    QRegion sciaDipinta;
    int ridisegniFondo = 0;
    int ridisegniLinea = 0;
};
