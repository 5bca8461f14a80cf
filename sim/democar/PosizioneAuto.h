#pragma once
// Where the demo car's window goes on the screen: docked at an edge of the
// screen, clear of what the program shows there. The window stays above the
// program (the maximised main window would cover it otherwise), so it must
// never hide the program's texts. Folded, it is a narrow strip in the band
// along the screen's right edge that the program's main window leaves
// empty; opened (while the pointer is over it) it never hides the
// program's dialogs, which open centred over the main window, nor the
// status bar's values along its bottom.
//
// Pure arithmetic on rectangles, in pixels of the screen.
#include <QList>
#include <QRect>
#include <QSize>

namespace democar {

// A dialog of the program as it opens: its outer size (frame included).
struct ProgramDialog {
    const char* name;
    QSize size;
};

// The dialogs the README's walk-through opens, at their largest outer size
// on the screens the program is used on (the file dialogs, the boxes of the
// map, the calibration and the firmware update, the configuration's save
// window, the language window, the small "Restore adaptation" window).
QList<ProgramDialog> walkThroughDialogs();

// Where a dialog of `size` opens on a screen whose available area is
// `available`: centred over the maximised main window. `titleBar` is the
// height of the window manager's title bar above the main window's client
// area.
QRect centredDialog(const QRect& available, const QSize& size, int titleBar);

// The band along the bottom of the maximised main window that its status
// bar takes (15 % of the main window's height, 570 twips above its bottom
// edge), down to the bottom of the screen.
QRect statusBarBand(const QRect& available);

// What the window must leave clear on that screen: every dialog of
// walkThroughDialogs() as it opens, grown by `margin` on every side (the
// window manager's frame and its placement may move a dialog by a few
// pixels), and the status bar's band.
QList<QRect> keepClear(const QRect& available, int titleBar = 30, int margin = 24);

// The window's outer rectangle (frame included) of outer size `window`:
// docked against the right edge of `available` as low as it goes above the
// status bar, else as high as it goes, else the same against the left edge;
// the first place, scanned from the bottom up in steps of `step` pixels,
// whose rectangle meets none of `clear`. When no place is clear, the top
// right corner.
QRect dockedGeometry(const QRect& available, const QSize& window, const QList<QRect>& clear, int step = 4);

// The band along the right edge of the maximised main window where the
// program draws no text, in pixels: its tab strip ends 225 twips (15 pixels)
// short of the window's right edge, with its last tab still further left;
// the pages' frames and shadows and the status bar end 285 twips (19
// pixels) short of it, the pages' own texts further left still. Whatever
// the size of the screen: these margins are fixed in twips.
inline constexpr int FreeRightBand = 19;

// The folded window's width: the band less a few pixels to spare.
inline constexpr int StripWidth = 16;

// The folded window's outer rectangle, a strip `width` x `length`: at the
// edge of `available` the opened window `opened` is docked against (its
// right edge, else its left), level with the opened window's top, so that
// the pointer that opens it stands over the opened window.
QRect foldedGeometry(const QRect& available, const QRect& opened, int width, int length);

} // namespace democar
