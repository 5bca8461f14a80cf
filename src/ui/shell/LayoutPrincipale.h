#pragma once
// Layout of the main window: where the tab strip, the page with its frame and
// shadow, the status bar with the switch replica, the busy indicator, the
// port-search window and the pop-up pages go, worked out from the main
// window's outer size W x H alone, and the font size of the pages.
//
// The arithmetic is kept apart from the widgets: LayoutPrincipale takes the
// rectangles the windows have now (in twips) and gives back the rectangles
// they get, statement by statement, each later rule reading back what the
// earlier ones left, as the windows themselves would report it. A statement
// that would give a window a negative width or height is skipped and the
// window keeps what it had; the layout goes on with the next statement.
#include <QRect>
#include <QSize>
#include <array>
#include <cstdint>

class QWidget;

// The font size of the page windows (9 to 12), chosen by the main window's
// layout from its width; 0 before the first layout.
inline int32_t DimFontSchede = 0;

// Below this size (twips) the layout leaves every window where it is.
constexpr int LarghezzaMinimaPrincipale = 11700;
constexpr int AltezzaMinimaPrincipale = 6000;

// A rectangle in twips. Left and Top may be negative; Width and Height as
// the layout leaves them are never negative.
struct RettTwips {
    int Left = 0;
    int Top = 0;
    int Width = 0;
    int Height = 0;
    bool operator==(const RettTwips&) const = default;
    QRect Rect() const { return QRect(Left, Top, Width, Height); }
    static RettTwips Da(const QRect& r) { return {r.x(), r.y(), r.width(), r.height()}; }
};

// The windows the layout places, in the order of its rules.
enum FinestraLayout : int {
    LayFrmtasti,
    LayFrmSchermate,
    LayFrmBar,
    LayFrmGenerale, // carries the page rectangle
    LayFrmCommutatore,
    LayFrmMisc,
    LayFrmLogger,
    LayFrmUpdate,
    LayFrmRetta,
    LayFrmMatrix,
    LayFrmMatSim,
    LayFrmParam,
    LayFrmFirmware,
    LayFrmAutoTuning,
    LayFrmTuning,
    LayFrmObd,
    LayOmbraPagina,
    LayCornicePagina,
    LayFrmConfig,
    LayFrmConfLambda,
    LayFrmRicercaPorta,
    LayFrmMapAdat,
    LayFrmError,
    LayFrmService,
    LayFrmInjSetPopUp,
    LayFrmSeqInj,
    LayFrmLevelPopUp,
    LayFrmCompensa,
    NumeroFinestreLayout
};

using RettangoliLayout = std::array<RettTwips, NumeroFinestreLayout>;

struct EsitoLayout {
    bool eseguito = false;   // false: the window was below its minimum size
    int32_t dimFont = 0;     // DimFontSchede after the layout
    RettangoliLayout finestre{};
};

// The font size for a main window W twips wide: 12 above 19000, 11 above
// 17625, 10 above 15765, else 9.
int32_t DimFontDaLarghezza(int W);

// The whole layout. `attuali` are the windows' rectangles as they are now
// (the windows that keep their own size, the switch replica, the tab strip's
// height and the pop-ups, are read from them); dimFont is DimFontSchede now.
// `riservaBarra` (twips) is room kept free between the switch replica and the
// status bar, for a small window that must cover neither the page nor the
// bar (the shrunk adaptivity warning): the bar starts that much further right
// and is that much narrower, its right end where it was.
EsitoLayout LayoutPrincipale(int W, int H, const RettangoliLayout& attuali, int32_t dimFont, int riservaBarra = 0);

// Single rules, also used on their own.
// The adaptive-settings column along the right side of the page.
RettTwips ColonnaAdattiva(const RettTwips& pagina);
// CentraForm: a w x h pop-up in a W x H container, 450 twips above the
// centre, a negative place set to 0. Only Left and Top change.
RettTwips Centrata(int W, int H, const RettTwips& finestra);

// The two outlines of a frame/shadow window w x h twips: Shape1 (window-text
// colour) and Shape2 (grey), both starting one pixel above the window so
// that their top edges are not drawn.
struct ContorniShape {
    RettTwips Shape1, Shape2;
};
ContorniShape LayoutFrmShape(int w, int h);

// Applies the layout to the real windows: reads W and H of `principale`
// (outer size) and the windows' rectangles, runs LayoutPrincipale, sets
// DimFontSchede and moves every window whose rectangle changed. Null entries
// are windows that do not exist and are left out.
void ApplicaLayoutPrincipale(const QWidget* principale,
                             const std::array<QWidget*, NumeroFinestreLayout>& finestre, int riservaBarra = 0);

// The layout of the main window's own windows (ui/shell/Finestre.h): what
// the main window's resize runs. It keeps room beside the status bar while
// the shrunk adaptivity warning is open (RiservaBarraAvviso).
void LayoutFinestrePrincipali(const QWidget* principale);
