#pragma once
// Layout of the line page, in twips, from the page's size and the room its
// texts need: the point frame (3150 twips wide, wider for long captions) and
// the line frame below it on the right, the chart frame filling the rest.
// Rectangles of controls inside a frame are relative to that frame.
#include <QRect>
#include <array>

struct EsitoLayoutRetta {
    QRect FrmModPnt, FrmModLine, FrmMod, TxtGasMod;
    // In the point frame.
    QRect CmdModOpen, CmdModSave, LblPlace, LblMul;
    std::array<QRect, 8> LblXPos{}, TxtXPos{}, TxtYPos{};
    QRect CmdUp, CmdRight, CmdResetLine, CmdLeft, CmdDown, CmdSwictMap, CmdTableComp;
    // In the line frame.
    QRect LblAlfa, LblOffset, TxtALfaPos, TxtOffsetPos, CmdAlfaDown, CmdAlfaUp, CmdOffsetDown, CmdOffsetUp;
    QRect CmdReset, LblTDead, LblMinOn;
};

inline constexpr int LarghezzaCorniceRetta = 3150;
// Right margin of the frames and the gap between chart and frames.
inline constexpr int MargineDestroRetta = 225;
inline constexpr int DistanzaGraficoRetta = 150;
// The chart frame's distance from the page's left edge: room for the whole
// gas tick labels, right-aligned 120 twips left of the axis.
inline constexpr int SinistraGraficoRetta = 150;

// larghezzaColonna: the widest caption of the table columns and the slope
// and offset boxes, twips; larghezzaEtichette: the widest of the dead-time
// and minimum-opening labels, twips.
EsitoLayoutRetta LayoutRetta(int W, int H, int larghezzaColonna, int larghezzaEtichette);
// The x axis caption at the chart frame's bottom right corner, just below
// the band of the tick labels (it hides none of them).
QRect PosizioneDidascaliaBenzina(const QRect& frmMod, QSize didascalia);
