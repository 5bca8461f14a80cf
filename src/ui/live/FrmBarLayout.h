#pragma once
// The arithmetic of the status bar, kept apart from the widgets so that it can
// be checked case by case: where the value boxes, their captions and the
// indicator panel go for a bar of a given size and which font sizes they
// take. Everything is in twips.
#include <QRect>
#include <QString>

#include <array>
#include <cstdint>
#include <functional>
#include <vector>

// The items of the bar in their left-to-right order: nine plain boxes, the two
// OBD boxes, then the indicator panel.
enum ElementoBarra : int {
    ElRpm = 0,
    ElPre,
    ElVac,
    ElIpt,
    ElIGa,
    ElTVa,
    ElTGa,
    ElLam,
    ElLam1,
    ElPidVal,
    ElPidBk2Val,
    ElFlag,
    NumElementiBarra
};
constexpr int NumCaselleSemplici = 9;
// Captions: one per plain box (same index), then the caption of the OBD boxes.
constexpr int DidShortTerm = 9;
constexpr int NumDidascalieBarra = 10;

// Fixed gap of the stretch between items, and the design top of the captions.
constexpr int SpazioStretch = 150;
constexpr int AltoDidascalie = 240;
// Margin of the outlines around the petrol and gas caption and box.
constexpr int MargineContorno = 45;

// Every rectangle of the bar's frame, in twips, relative to the frame.
struct GeometriaFrmBar {
    std::array<QRect, NumElementiBarra> elementi{};   // boxes, then the panel
    std::array<QRect, NumDidascalieBarra> didascalie{};
    QRect cornice;      // the frame inside the bar's window
    QRect contornoIpt;  // outline around the petrol caption and box
    QRect contornoIGa;  // outline around the gas caption and box
};

// A rectangle keeps its old width (or height) when the new one is negative:
// the window system refuses such a size and the control stays as it was.
void ImpostaLarghezza(QRect& r, int larghezza);
void ImpostaAltezza(QRect& r, int altezza);

// The preliminary layout of a bar W x H twips: frame, caption row, box row,
// the panel's top and height; horizontal places chained with a gap of W/100.
// The stretch then replaces the places of every visible item.
void PosizioniPreliminari(int W, int H, GeometriaFrmBar& g);

// True when MatSoglie byte 15 configures a strategy with an indicator, so
// that the indicator panel is shown.
constexpr bool PannelloIndicatoriVisibile(uint8_t byte15) { return (byte15 & 0xF0) != 0; }

// Spreads the visible items over the width W: one common width
// (W - (n + 1) * 150) / n rounded half to even, 150 twips apart. `visibili`
// holds the visibility of the twelve items (the panel's entry is the one the
// stretch has just decided). Hidden items keep their place and take no room;
// the first box is placed whether visible or not. No visible item: nothing
// moves. The OBD caption stands over the OBD boxes that show (bank 1 alone or
// both banks) and reaches half a gap into the room on either side.
void StiraBarra(int W, const std::array<bool, NumElementiBarra>& visibili, GeometriaFrmBar& g);

// Font sizes of the bar's controls.
struct CaratteriBarra {
    double didascalie = 0;  // the ten captions
    double rpm = 0;         // asked of the engine for the speed box
    double caselle = 0;     // the other plain boxes: the size the engine gave the speed box
    double pidVal = 0;      // bank 1 box
    double pidBk2Val = 0;   // bank 2 box (only set while it shows)
    bool bk2 = false;       // bank 2 shows: both OBD boxes at the caption size
};
// The sizes from the pages' font size; `rpmRiportata` is the size the font
// engine reports for the speed box after it was asked for `rpm`.
// `massimoCaselle` is the largest size whose digits fit the boxes
// (`DimCifreNellaCasella`): no box is asked for more.
CaratteriBarra CaratteriDaDimensione(int dimFontSchede, double rpmRiportata, bool bk2Visibile,
                                     double massimoCaselle = 1e9);

// The value boxes: their digits stand clear of the box's border by
// `MargineCifre` above and below. The largest size from `richiesta` down by
// half points (not below `DimMinimaDidascaliaObd`) at which the digits' ink
// (`altezzaCifre(dimensione)`, twips) fits the box's height (twips) less its
// border and those margins.
constexpr int BordoCasella = 15;
constexpr int MargineCifre = 30;
double DimCifreNellaCasella(double richiesta, int altezzaCasella, const std::function<int(double)>& altezzaCifre);

// A caption's text where a piece made of signs only (";", "(%)") is glued to
// the word before it by a no-break space, so that a wrapped caption never
// starts a line with it nor leaves it alone on its line; a piece of signs
// between two words holds the word after it too ("ST ; LT" stays whole), so
// that a wrapped caption breaks between its meanings, not inside one.
QString IncollaSegni(const QString& testo);

// The OBD caption carries two lines written for two boxes: a title ("OBD
// trim ST ; LT (%)") and the names of the banks set apart by a run of spaces
// ("Bank 1          Bank 2"). The title wraps at its words over the whole
// caption; each bank name stands centred over its own box, on one line, and
// the name of a bank whose box is hidden is left out. Taller than its row,
// the caption grows upwards into the empty strip above the caption row, down
// to `MargineAltoDidascaliaObd` from the frame's top; its font shrinks by
// whole points (not below `DimMinimaDidascaliaObd`, the least a fitter reads
// at a glance) until the whole text fits.
constexpr int MargineAltoDidascaliaObd = 30;
constexpr int DimMinimaDidascaliaObd = 7;
// A piece of a caption: its text in its own room, in twips from the
// caption's corner; one line unless `aCapo`.
struct PezzoDidascalia {
    QRect rettangolo;
    QString testo;
    bool aCapo = false;
};
struct DidascaliaObdAdattata {
    QRect rettangolo;      // the caption's place, bottom on the boxes' top
    double dimensione = 0; // its font size
    std::vector<PezzoDidascalia> pezzi; // empty: the text as one piece
};
// `posto` is the caption's place from the stretch, `caselle` the OBD boxes
// that show (bank 1, then bank 2), `testo` the caption's two lines;
// `misura(dimensione, testo, larghezza)` the size in twips of a text at that
// font size, wrapped at `larghezza` twips (0: one line).
DidascaliaObdAdattata AdattaDidascaliaObd(const QRect& posto, const std::vector<QRect>& caselle, int dimFontSchede,
                                          const QString& testo,
                                          const std::function<QSize(double, const QString&, int)>& misura);

// A caption of the row over its own box: the largest size, from the pages'
// size down by whole points to `DimMinimaDidascaliaObd`, at which its text,
// wrapped at its words over the caption's width, fits the caption's room
// (`posto`, twips); the least size when none does. Each caption is fitted on
// its own: a long caption elsewhere in the row makes no other smaller.
// `misura(dimensione)` is the size in twips of the caption's text at that
// font size, wrapped at the caption's width.
double DimensioneDidascaliaBarra(int dimFontSchede, const QSize& posto, const std::function<QSize(double)>& misura);

// The captions of the indicator panel stand right of their lamps, 180 twips
// in, across the rest of the panel, which is as wide as a box: a caption
// wider than that takes a smaller font, by whole points from its design size
// 9.75 down to `DimMinimaDidascaliaObd`, and is cut short with an ellipsis
// (`elisa`) only when even that is too wide.
constexpr int SinistraDidascaliaIndicatore = 180;
constexpr double DimDidascaliaIndicatore = 9.75;
struct DidascaliaIndicatoreAdattata {
    int larghezza = 0;     // twips
    double dimensione = 0; // font size
    bool elisa = false;
};
// `pannello` is the panel's width in twips, `misura(dimensione)` the width in
// twips of the caption's text on one line at that size.
DidascaliaIndicatoreAdattata AdattaDidascaliaIndicatore(int pannello, const std::function<int(double)>& misura);
