#pragma once
// Where the program puts the small windows of its own that float over the
// main window: the shrunk adaptivity warning (its Restore button, open while
// the fitter edits a map), the raw live-data window, and the small OBD map
// and the threshold hint, which stay open from page to page. A fitter must
// not find one of them over what he reads or presses, so each is placed from
// the main window's geometry: the page area, the status bar with its boxes,
// the switch replica, the pop-up pages and the screen; the last two also
// from the page in front, where it leaves room.
//
// The arithmetic is pure (rectangles in, rectangle out, pixels on the
// screen) so that it can be checked at every screen size; AmbienteDi reads
// the rectangles off the real windows.
#include <QList>
#include <QMargins>
#include <QRect>
#include <QObject>
#include <QSize>

#include <optional>

class QTimer;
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
    QList<QRect> popup;       // the pop-up pages where the selection centres them, shown or not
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
// list. It stays open while pop-up pages come and go: where the strip beside
// the widest pop-up page is narrower than `larghezza` but not than
// `minima`, it takes that strip's width, so that it covers no pop-up page.
QRect PostoDatiLive(int larghezza, const AmbientePrincipale& a, int minima = 0);

// The rectangles of the real main window `principale` and of its windows
// (the page in front is read from the frame around the page area).
AmbientePrincipale AmbienteDi(const QWidget* principale);

// The frame on the screen of a window of its own that the fitter keeps open
// while he goes from page to page (the small OBD map, the threshold hint),
// `finestra` its size with the frame, `occupati` what the fitter reads or
// works on now (OccupatiNellaPagina). Beside the main window when the
// screen has room there (right, else left), level with the page's top;
// otherwise inside the page area, clear of the tabs, the status bar and the
// switch replica: the free place nearest to the page area's bottom right
// that covers none of `occupati` (PostoLibero, ui/shell/PostoPannello.h),
// else, where the page in front leaves no such room, the place that covers
// the least of them (by area), the nearest to that corner among equals.
QRect PostoFinestraPropria(const QSize& finestra, const AmbientePrincipale& a, const QList<QRect>& occupati);
// The room a window of its own may take over a main window that leaves no
// room beside it on the screen: the page area, down to the status bar.
QRect AreaFinestrePropria(const AmbientePrincipale& a);

// What a fitter reads or works on now in the main window `principale`, on
// the screen: the texts, lists, fields, buttons, grids and drawn controls of
// the pages and pop-up pages shown, and the frames of the other windows of
// its own shown over it; `escluso` (the window being placed) left out.
QList<QRect> OccupatiNellaPagina(const QWidget* principale, const QWidget* escluso);

// Keeps a window of its own where it covers nothing the fitter works on, or
// the least of it (PostoFinestraPropria): placed when it is shown, and again whenever the
// page in front changes or the main window moves or changes its size. The
// window's own frame, as the window system draws it, is counted once known;
// before that the main window's stands in for it. Once the fitter moves it
// elsewhere (or a window puts it back where he had it), it stays where he
// put it.
class SeguePagina : public QObject {
public:
    // Follows for `finestra` (a window of its own of the main window), whose
    // child it becomes. `adatta`: a sizable window larger than the page area
    // it stands in is made no larger than that area.
    explicit SeguePagina(QWidget* finestra, bool adatta = false);
    // Places it now (before it is first shown, so that it appears there).
    void Colloca();

protected:
    bool eventFilter(QObject* oggetto, QEvent* evento) override;

private:
    QWidget* finestra;
    bool adatta;
    QTimer* ritardo;
    bool collocando = false;
    bool corniceNota = true; // placed with its own frame, not the main window's
    std::optional<QPoint> posato; // where it last placed the window's frame
    bool segue = true;            // false once moved elsewhere: it stays there
};
