#pragma once
// Layout arithmetic of the OBD page, in twips, without widgets: the two
// frames and the settings controls, the picture and the information box, the
// rows of the fuel data, and the average bar with its scale and marker.
#include <QFont>
#include <QRect>
#include <QSize>
#include <QString>
#include <array>

// The page's frames and the controls of the upper frame (rectangles of the
// controls relative to their frame).
struct LayoutPaginaObd {
    QRect FrmInfo, FrmPid;                     // in the page
    QRect LblTipoObd, LblAbilObd, LblGestObd;  // in FrmInfo
    QRect CmbTipoObd, CmbAbilObd, CmbGestObd;  // combo heights as given
    QRect CmdRunObd;                           // CmdStopObd too
    QRect ChkSpegnispia;
    bool immagineGrande = true;                // ImgObd(0), else ImgObd(1)
    QRect ImgObd;                              // the chosen picture
    QRect LblNumEcuObd;
    int sinistraCmdMappetta = 0;               // in FrmPid: the page's height / 100
};
// larghezza, altezza: the page (twips); altezzaCombo: a list's own height;
// the two picture sizes.
LayoutPaginaObd CalcolaLayoutPaginaObd(int larghezza, int altezza, int altezzaCombo, QSize immagineGrande,
                                       QSize immaginePiccola);

// The three lists grow to the left, their right edges kept, into the room
// their captions leave, so that their items show at the page's size rather
// than in a smaller type: to the width their items need (`larghezzaVoci`,
// twips, the list's frame and arrow included), no nearer their captions than
// the captions' own need (`larghezzaDidascalie`, twips) and the usual gap;
// then, where that is not enough, to the right, the picture and the
// information box keeping their centre in the room left. Where even that
// leaves the items short beside the large picture, the small one
// (`immaginePiccola`, when given) takes its place, and the lists the room it
// leaves.
void AllargaListeObd(LayoutPaginaObd& l, int larghezzaDidascalie, int larghezzaVoci, QSize immaginePiccola = {});

// The lower frame (relative to FrmPid), laid out from its size and the
// height of the bar's title.
struct LayoutDatiObd {
    QRect LblStatusB1, LblStatusB2;
    QRect LblPidVal03_B1, LblPidVal03_B2;
    QRect LblPidVal06, LblPidVal07, LblPidVal08, LblPidVal09;
    QRect LblShortTerm, LblLongTerm;
    QRect ChkBankB2;
    QRect Barra;          // ShpBack(0); band, marker and LblMediaObd share its top and height
    QRect LblMediaObd;
    QRect LblmediaTitolo; // its bottom on the bar's top
    QRect CmdMappetta;
};
// altezzaScala: the height of a scale label under the bar; sinistraMappetta
// and cmdMappetta: the map button's left edge and size. Where the frame is
// too short for the bar and its scale above its bottom, the bar's block (its
// title, the bar, the value box) moves up so the scale stays inside; the map
// button leaves the scale's way by moving up beside the bar's title, over
// the value box.
// larghezzaBanco: what the bank captions need (twips) on one line at the
// page's size; narrower, they widen into the status boxes' room, by at most
// a quarter of it.
LayoutDatiObd CalcolaLayoutDatiObd(int larghezzaPid, int altezzaPid, int altezzaTitolo, int larghezzaTitolo,
                                   int altezzaScala, int sinistraMappetta, QSize cmdMappetta, int larghezzaBanco = 0);

// The scale of the average bar for the target byte (0..255, signed) and the
// minimum difference (message 3 field 50; below 1 counts as 1). The bar's
// width stands for 120 units, target - 60 .. target + 60.
struct ScalaMediaObd {
    int target = 0;                 // signed
    int semiampiezza = 1;           // h >= 1
    double sinistraBanda = 0;       // relative to the bar's left
    double larghezzaBanda = 0;      // h x bar / 60 (may exceed the bar)
    std::array<int, 5> valori{};    // t - 60, t - h, t, t + h, t + 60
    std::array<double, 5> punti{};  // bar left, band left, band centre, band right, bar right
};
ScalaMediaObd CalcolaScalaMediaObd(int targetByte, int campo50, double larghezzaBarra);

// Left edges of the five scale labels (relative to the bar's left): each
// centred on its point, then (1) kept DistanzaEtichetteScala left of (2) and
// (3) as far right of (2) where they would stand closer than that; (0) and
// (4) never move.
// The gap is wide enough that "-3 0 3" never reads as one number.
inline constexpr int DistanzaEtichetteScala = 75;
std::array<double, 5> SinistreEtichetteScala(const ScalaMediaObd& s, const std::array<double, 5>& larghezze);

// Left edge of the marker (relative to the bar's left, in the unit of the
// widths given) for the average text:
// centred for " - - " (or any text that is not a number), moved by
// (average - target) x bar / 120, held between 0 and the bar's width.
double SinistraMarcatoreObd(const QString& testoMedia, int target, double larghezzaBarra, double larghezzaMarcatore);

// Point size for a short caption that must read on one line in a narrow
// label (the bank captions beside the status texts): the base size when the
// text fits the width (pixels, less a small margin), else the largest size
// in half points down to 70 % of the base that fits. When even that does not
// fit, that smallest size, and the label wraps as its last resort.
double DimFontSuUnaRiga(const QFont& base, const QString& testo, int larghezzaPixel);
