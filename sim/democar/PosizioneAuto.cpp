#include "sim/democar/PosizioneAuto.h"

#include <algorithm>
#include <cmath>

namespace democar {

QList<ProgramDialog> walkThroughDialogs()
{
    // Outer sizes (a window manager's frame of about 25 pixels included),
    // rounded up: the program's own windows from their fixed sizes, Qt's
    // file dialog and message boxes as they opened with the walk-through's
    // texts at 1280x800, 1366x768 and 1920x1080 (626 x 437 and at most
    // 502 x 107), with room for larger fonts.
    return {
        {"language window (first start)", {450, 240}},
        {"map: suspend the automatic adaptation?", {560, 160}},
        {"map: Restore adaptation (392 x 152)", {400, 180}},
        {"logger: Save the trace (file dialog)", {660, 460}},
        {"logger: Open a trace (file dialog)", {660, 460}},
        {"misc: Save all (787 x 459)", {790, 486}},
        {"misc: Open all (file dialog)", {660, 460}},
        {"firmware: keep the ignition off", {420, 160}},
        {"firmware: write the firmware?", {560, 160}},
        {"a box of a stopped run or a lost line", {560, 220}},
    };
}

QRect centredDialog(const QRect& available, const QSize& size, int titleBar)
{
    // The main window's client area lies below its title bar; a dialog
    // opens centred over it, its own title bar included in its outer size.
    const QRect client(available.left(), available.top() + titleBar, available.width(),
                       available.height() - titleBar);
    QRect r(QPoint(0, 0), size);
    r.moveCenter(client.center());
    return r;
}

QRect statusBarBand(const QRect& available)
{
    // The bar's top: 15 % of the main window's height above a point 570
    // twips (38 pixels) above its bottom edge. Taken from the top of the
    // screen's available area (a main window below a title bar sits lower
    // still), so that the band is never too short.
    const int top = available.top() + int(std::floor(available.height() * 85 / 100.0)) - 38;
    return QRect(QPoint(available.left(), top), available.bottomRight());
}

QList<QRect> keepClear(const QRect& available, int titleBar, int margin)
{
    QList<QRect> out;
    for (const ProgramDialog& d : walkThroughDialogs())
        out << centredDialog(available, d.size, titleBar).adjusted(-margin, -margin, margin, margin);
    out << statusBarBand(available).adjusted(0, -margin, 0, 0);
    return out;
}

namespace {

bool isClear(const QRect& r, const QList<QRect>& clear)
{
    for (const QRect& c : clear)
        if (r.intersects(c))
            return false;
    return true;
}

} // namespace

QRect dockedGeometry(const QRect& available, const QSize& window, const QList<QRect>& clear, int step)
{
    step = std::max(1, step);
    const int right = available.right() + 1 - window.width();
    const int bottom = available.bottom() + 1 - window.height();
    for (const int x : {right, available.left()}) {
        for (int y = bottom; y >= available.top(); y -= step) {
            const QRect r(QPoint(x, y), window);
            if (isClear(r, clear))
                return r;
        }
        const QRect top(QPoint(x, available.top()), window);
        if (isClear(top, clear))
            return top;
    }
    return QRect(QPoint(right, available.top()), window);
}

QRect foldedGeometry(const QRect& available, const QRect& opened, int width, int length)
{
    const bool right = opened.right() >= available.right();
    const int x = right ? available.right() + 1 - width : available.left();
    return QRect(x, opened.top(), width, std::min(length, opened.height()));
}

} // namespace democar
