#pragma once
// Layout of the injector pop-up, kept apart from the widgets: the header row,
// the eight injector rows, the drive panel, the sensitivity row, the bank
// marker and the window's height, all in twips relative to the window, from
// the window's width, the number of rows shown and the height of a mode list.
// Positions keep their fractions (per-mille widths of the window's width);
// they become pixels only when applied.
#include <QString>
#include <array>
#include <optional>

inline constexpr int RigheInjSet = 8;

struct RettInj {
    double x = 0, y = 0, w = 0, h = 0;
    bool operator==(const RettInj&) const = default;
};

// The pieces of one injector row, left to right.
struct RigaInjSet {
    RettInj LblInj, LblTimeBenz, LblTimeGas, LblTimeCor, HScrTime, ChkBank, CmdDefaultTime, CmbSelecT;
};

struct BandieraInjSet {
    bool visibile = false;
    RettInj rett;
};

struct LayoutInjSetEsito {
    double g = 0, g2 = 0; // header gap, offset-column gap
    RettInj LblInjNum, LblTimeB, LblTimeG, LblEnricht, LblInjSet;
    std::array<RigaInjSet, RigheInjSet> righe{};
    double xPannello = 225, yPannello = 225; // FrmPilotaggioInj
    RettInj LblBadBit, LblBadBit_Val, SldBadBit;
    BandieraInjSet ImgFlag;
    double altezzaFinestra = 0;
};

// Designed places of the sensitivity row (twips).
inline constexpr RettInj BadBitProgetto{120, 5400 - 1065, 2415, 315};
inline constexpr double XBadBitVal = 2640, LBadBitVal = 615;
inline constexpr double XSldBadBit = 3315, LSldBadBit = 5640;
inline constexpr double AltezzaBadBitVal = 315, AltezzaSldBadBit = 405;
// The window's designed outer size.
inline constexpr int LarghezzaInjSet = 9390, AltezzaProgettoInjSet = 5400;

// The drive panel's design (twips, inside the panel): its three captions and
// boxes on one line, so that the panel, placed over the header row, ends
// above the first injector row.
struct PannelloPilotaggio {
    double w = 0, h = 0;
    std::array<RettInj, 3> etichette{}, caselle{};
};
inline constexpr PannelloPilotaggio PannelloPilotaggioProgetto{
    5205, 555,
    {RettInj{105, 150, 1230, 270}, RettInj{2205, 150, 780, 270}, RettInj{3735, 150, 720, 270}},
    {RettInj{1365, 120, 720, 315}, RettInj{3015, 120, 600, 315}, RettInj{4485, 120, 600, 315}}};

// The layout. W: the window's outer width; righeMostrate: the leading run of
// rows shown (0..8); altezzaLista: the mode list's own height;
// topBadBit: where the sensitivity caption is now (kept when no row is
// shown); cilindri: the count the bank marker follows; larghezzaModi: the
// width a mode list needs for its items at the page's size (twips): a wider
// need takes up to a third of the offset scroll bars, the mode column moving
// left by as much.
LayoutInjSetEsito CalcolaLayoutInjSet(double W, int righeMostrate, double altezzaLista, double topBadBit,
                                      int cilindri, double larghezzaModi = 0);

// The bank marker by the cylinder count and the rows' tops: rows 3..5 on 6
// cylinders, 4..6 on 7, 4..7 on 8, hidden on any other count; left 45,
// width the left of the first row label minus 90.
BandieraInjSet PosizionaBandiera(int cilindri, const std::array<double, RigheInjSet>& topRighe, double xLblInj0);

// Nearest whole step of 64 µs for an ECU offset, halves to even (96 -> 2,
// 160 -> 2, -32 -> 0).
int PassoOffset(int microsecondi);
// The slider's place for an ECU sensitivity (1..25).
int ValoreSlider(int sensibilita);
// The slider value as the value box shows it: value / 10, the locale's
// separator, no trailing zeros (1 -> 0.1, 10 -> 1).
QString TestoSensibilita(int valore);
