#pragma once
// Where the program puts the small windows of its own that float over the
// main window: the shrunk adaptivity warning (its Restore button, open while
// the fitter edits a map) and the raw live-data window. A fitter must never
// find one of them over what he reads or presses, so each is placed from the
// main window's geometry: the page area, the status bar with its boxes, the
// switch replica and the screen.
//
// The arithmetic is pure (rectangles in, rectangle out, pixels on the
// screen) so that it can be checked at every screen size; AmbienteDi reads
// the rectangles off the real windows.
#include <QList>
#include <QMargins>
#include <QRect>
#include <QSize>

class QWidget;

// The main window as the placement sees it, every rectangle on the screen.
struct AmbientePrincipale {
    QRect schermo;            // the screen's free area
    QRect principale;         // the main window with its frame
    QRect cliente;            // the main window's inside
    QRect pagina;             // the page area with its frame and shadow; empty: not known
    QRect barra;              // the status bar; empty: none
    QList<QRect> testiBarra;  // the bar's captions and value boxes that show
    QRect commutatore;        // the changeover-switch replica; empty: none
};

// Gap (twips) between the shrunk warning and the switch replica on its left
// and the status bar on its right.
constexpr int SpazioAvvisoRidotto = 90;
// The shrunk warning's offset (twips) from the corner it is put at where the
// layout keeps it no room.
constexpr int ScostamentoRidotta = 225;

// The frame the window system draws around a top-level window, as it stands
// now (none before it is first shown).
QMargins CorniceDi(const QWidget* finestra);

// The room (twips) the main window's layout leaves between the switch replica
// and the status bar while the shrunk warning is open: the window's width
// with its frame (pixels) and a gap. The bar's boxes spread over what is left.
int RiservaBarraPerAvviso(int larghezzaFinestra);

// The shrunk warning's frame on the screen, `finestra` its size with the
// frame. Its place is the room the layout keeps left of the status bar,
// right of the switch replica: the bar's own height, centred on it as the
// switch is, never above the page area's foot nor below the main window's
// inside, on the screen. Where there is no such room (the layout keeps none:
// no bar yet laid out with it), under the bar's texts when the screen has
// room there, else just above the bar (PosizioneAvvisoRidotto).
QRect PostoAvvisoRidotto(const QSize& finestra, const AmbientePrincipale& a);

// The raw live-data window's frame on the screen, `larghezza` its width with
// the frame. Beside the main window when the screen has room there (right,
// else left), as tall as the main window; otherwise inside the page area at
// its right edge, from the page's top to the status bar, so that it covers
// neither the tabs, nor the status bar, nor the switch replica; on the
// general page, where it is opened, that strip is empty beside the state
// list.
QRect PostoDatiLive(int larghezza, const AmbientePrincipale& a);

// The rectangles of the real main window `principale` and of its windows
// (the page in front is read from the frame around the page area).
AmbientePrincipale AmbienteDi(const QWidget* principale);
