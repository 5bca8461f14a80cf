#pragma once
// Geometry of the miscellaneous page, worked out in twips from the page's
// size alone so that it can be checked without a window. Positions of the
// controls inside a frame are relative to that frame.
#include <QRect>
#include <array>

// The production-data panel keeps its own size, whatever the page's.
inline constexpr int LarghezzaFrmLotto = 2565;
inline constexpr int AltezzaFrmLotto = 3255;
// The export button's designed size, and its gap to the panel's left.
inline constexpr int LarghezzaCmdExport = 1155;
inline constexpr int AltezzaCmdExport = 375;
inline constexpr int SpazioCmdExport = 60;

struct LayoutFrmMisc {
    // Port frame and what it holds.
    QRect FrmCom;
    std::array<QRect, 7> OptCom;
    QRect CmdSearchCom, CmdRun, CmdReplay;
    QRect LblRicercaPorta, LblOffline, LblPlayBack;
    // Language frame.
    QRect FrmLingua;
    std::array<QRect, 9> OptLng;
    // Configuration-file frame.
    QRect Frmtasti;
    QRect CmdApriTutto, CmdSave, CmdRipristinaTutto;
    QRect LblApri, LblSalva, LblRipristina;
    // Information frame, its text and the production-data panel in it.
    QRect FrmInfo, LblInfo, FrmLotto;
    // The export button on the page, beside the panel; the panel's rows.
    QRect CmdExport;
    std::array<QRect, 8> Label1, Text1;
};

// The layout of a page `larghezza` x `altezza` twips. A rectangle may come
// out with a negative width or height on a very small page: such a control
// is left where it was.
LayoutFrmMisc CalcolaLayoutFrmMisc(int larghezza, int altezza);
