/*
 * Lays out the compensation pop-up in whole twips. Four frames stack down the client area, each
 * 19% of its height with a 2% gap, and the restore row follows. The box, grid, count list and fill
 * buttons are frame-relative and shared by all four frames. SinistraMarcatore reuses the grid's
 * column widths.
 */
#include "ui/tuning/LayoutCompensa.h"

#include <cmath>

namespace {
// Rounds halves away from zero to a whole twip.
int R(double v) { return static_cast<int>(std::lround(v)); }
} // namespace

LayoutCompensaTwips LayoutCompensa(int larghezza, int altezza)
{
    LayoutCompensaTwips l;
    const int largoCornice = larghezza - 2 * MargineCompensa;
    const int altoCornice = R(altezza * 0.19);
    const int G = R(altezza * 0.02);
    int y = G;
    for (QRect& c : l.cornici) {
        c = QRect(MargineCompensa, y, largoCornice, altoCornice);
        // For height 8205, frames are 1559 high with a gap of 164. They start at 164, 1887, 3610
        // and 5333, which leaves y at 7056.
        y += altoCornice + G;
    }
    // y is now G below the lean-out frame.
    l.ripristina = QRect(MargineCompensa, y, LatoRipristina, LatoRipristina);
    const int altoEtichetta = 255;
    // Integer division centres the 255-high label on the 480 button: it sits 112 below the button
    // top.
    l.etichettaRipristina = QRect(MargineCompensa + LatoRipristina + 75, y + (LatoRipristina - altoEtichetta) / 2,
                                  largoCornice - LatoRipristina - 75, altoEtichetta);

    const int largoGriglia = R(largoCornice * 0.98);
    const int altoGriglia = R(altoCornice * 0.52);
    const int g = R(altoCornice * 0.02);
    const int altoCasella = R(altoCornice * 0.24);
    l.casella = QRect(R((largoCornice - largoGriglia) / 2.0), g + 300, R(largoGriglia * 0.35), altoCasella);
    l.griglia = QRect(l.casella.x(), l.casella.y() + altoCasella + g, largoGriglia, altoGriglia);
    l.altezzaRiga = R((altoGriglia - 60) / 2.0);
    // For width 10200 the grid is 9761. The label column is 781, and each of the 15 value columns
    // is 586, which fills 9571.
    l.larghezzaColonna0 = R(largoGriglia * 0.08);
    l.larghezzaColonna = R(largoGriglia * 0.06);
    l.altoMarcatore = l.griglia.y() + 15;

    // The count list and the fill buttons on the box's line, right of it.
    const int x0 = l.casella.right() + 1 + 240;
    l.conteggio = QRect(x0, l.casella.y(), 900, altoCasella);
    // QRect::right() is one short of the edge, hence the +1. The space after the count list is
    // split into two equal buttons with a 120 gap.
    const int largoBottone = (l.griglia.right() + 1 - (x0 + 900 + 240) - 120) / 2;
    l.riempiAsse = QRect(x0 + 900 + 240, l.casella.y(), largoBottone, altoCasella);
    l.riempiPercento = QRect(l.riempiAsse.right() + 1 + 120, l.casella.y(), largoBottone, altoCasella);
    return l;
}

int SinistraMarcatore(const LayoutCompensaTwips& l, int k)
{
    // k 0 lands on the left edge of the first value column, just right of the label column.
    return l.griglia.x() + l.larghezzaColonna0 + k * l.larghezzaColonna;
}
