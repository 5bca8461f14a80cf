#pragma once
// Where the demo car's window goes on the screen: docked at an edge of the
// screen, clear of what the program shows there. The window stays above the
// program (the maximised main window would cover it otherwise), so it must
// never hide the program's dialogs, which open centred over the main
// window, nor the status bar's values along its bottom.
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

} // namespace democar
