#pragma once
// Layout of the general page as arithmetic on twips: every position and size
// follows from the page's width and height and, for the bar rows, from the
// cylinder count. The page applies the result in its resize; positions of
// controls inside a frame are relative to that frame.
#include "ui/live/BarreIniettori.h"

#include <QRect>
#include <QSize>
#include <array>
#include <cstdint>
#include <optional>

// Number of state rows and of injector rows (the bar area also has a hidden
// heading row at index 8).
inline constexpr int RigheStato = 14;
inline constexpr int RigheIniettori = 8;

// k thousandths of a length, cut down to a multiple of 15 twips.
int MillesimiTwips(int lunghezza, int k);

struct IngressoLayoutGenerale {
    int Larghezza = 0;               // W of the page, twips
    int Altezza = 0;                 // H of the page, twips
    std::optional<int32_t> Cilindri; // m3[1]; no value when the table lacks it
    // What a step that cannot be worked out keeps: the current row height
    // (LblInjNum(0)) and value-label height (LblInjTime(0)).
    int AltezzaRigaAttuale = 0;
    int AltezzaValoreAttuale = 0;
    int LarghezzaIcona = 330;
    QSize CmdErrori{735, 615};
    QSize CmdTimer{735, 615};
    QSize LblErrori;                 // the two labels' own size for their caption
    QSize LblTimer;
    int AltezzaCombo = 0;            // CmbSelzTipoBarre
    int LarghezzaLblInjLoad = 0;
};

struct LayoutGenerale {
    int Gx = 0, Gy = 0;
    QRect FrmInjBar, FrmStatus;                 // in the page
    std::array<QRect, RigheStato> Icone;        // in FrmStatus, rows in list order
    std::array<QRect, RigheStato> Etichette;
    QRect CmdErrori, LblErrori, CmdTimer, LblTimer;
    int AltezzaRiga = 0;                         // R, the bar row height in force
    std::array<QRect, RigheIniettori + 1> LblInjNum;  // in FrmInjBar; [8] the heading
    std::array<QRect, RigheIniettori + 1> LblInjTime;
    std::array<QRect, RigheIniettori> LblInjTimeG;
    std::array<QRect, RigheIniettori> PctInjLoad;
    int SinistraLblInjLoad = 0;                  // in each bar picture
    QRect CmbSelzTipoBarre;
    GeometriaBarra Barra;
};

// The whole layout. A step that cannot be worked out (a row count of 0, a
// negative height) keeps the current value given in the input and the
// following steps go on from it.
LayoutGenerale CalcolaLayoutGenerale(const IngressoLayoutGenerale& in);
