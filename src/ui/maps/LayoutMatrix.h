#pragma once
// Layout of the full map page, in twips, from the page's size.
#include <QRect>

struct EsitoLayoutMatrix {
    QRect Shape1, GrdInj;
    int larghezzaColonna = 0; // every one of the 25 columns
    int altezzaRiga = 0;      // every one of the 24 rows
    int puntiGriglia = 8;     // grid font size
    QRect Lblms, LblRpm;
    QRect CmdSwictMap, CmdTableComp, CmdDw, CmdUp, CmdUndo, PctCorr, ChkSIM, Chk64, CmdChgAxis;
};

// Fixed places of the page's design.
inline constexpr int SinistraGrigliaMatrix = 900;
inline constexpr int AltoGrigliaMatrix = 180;
inline constexpr int SinistraColonnaMatrix = 60;
inline constexpr int LarghezzaColonnaComandi = 780;
inline constexpr int AltezzaPulsanteFisso = 540;  // CmdSwictMap, CmdTableComp
inline constexpr int AltezzaCasella = 300;        // ChkSIM, Chk64, CmdChgAxis

// The grid font size for a column width: 14 above 570, 12 above 450, 10
// above 405, else 8.
int PuntiGrigliaMappa(int larghezzaColonna);

// The three small controls under the correction bar (`ChkSIM`, `Chk64`,
// `CmdChgAxis`), 45 below the bar and 30 apart: two thirds of a step button
// high and not below their design `AltezzaCasella`, so that their pictures
// and caption read; the bar gives up what they need to stay 45 inside the
// page's bottom (`H`), never more than its height.
struct ControlliSottoBarra {
    int altezzaBarra = 0;
    QRect ChkSIM, Chk64, CmdChgAxis;
};
ControlliSottoBarra DisponiSottoBarra(int altoBarra, int altezzaBarra, int altezzaPulsante, int H);

// The layout for a page of W x H twips (the page's client size).
EsitoLayoutMatrix LayoutMatrix(int W, int H);
