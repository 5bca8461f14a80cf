#pragma once
// The layout of the compensation tables pop-up, in twips: four frames one
// below the other, each with its enable box and its grid, the restore button
// and its label below them. Pure arithmetic, so it is tested alone.
#include <QRect>
#include <array>

// Client area of the pop-up (below its caption row): the height is fixed,
// the width is the design's.
inline constexpr int AltezzaCompensa = 8205;
inline constexpr int LarghezzaCompensa = 10200;
// Left margin of the frames.
inline constexpr int MargineCompensa = 120;
// The restore button (a square picture button).
inline constexpr int LatoRipristina = 480;
// The live marker picture.
inline constexpr int LatoMarcatore = 165;

struct LayoutCompensaTwips {
    std::array<QRect, 4> cornici;   // frames, in the client area
    QRect casella;                  // enable box, inside a frame (all alike)
    QRect griglia;                  // grid, inside a frame (all alike)
    int larghezzaColonna0 = 0;      // the label column
    int larghezzaColonna = 0;       // columns 1..15
    int altezzaRiga = 0;            // both rows
    int altoMarcatore = 0;          // marker top, inside a frame
    QRect ripristina;               // restore button, in the client area
    QRect etichettaRipristina;      // its label
    // Lean-out frame: the count list and the two fill buttons.
    QRect conteggio, riempiAsse, riempiPercento;
};

// The layout for a client area of that width and height (twips). Every
// length is rounded to whole twips.
LayoutCompensaTwips LayoutCompensa(int larghezza, int altezza);
// Left edge of the marker of live column k inside its frame.
int SinistraMarcatore(const LayoutCompensaTwips& l, int k);
