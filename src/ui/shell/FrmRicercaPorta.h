#pragma once
// The port-search window: shown in place of the pages while the program looks
// for the ECU and reads it. It shows what is being done, a progress bar that
// runs across its box, and a STOP button that abandons the search and puts
// the program offline. The connection search drives it through its hooks
// (core/Pagine.h); the window itself never talks to the link. While it is
// shown nothing covers it: a page or pop-up shown or raised beside it goes
// under it, and a window of its own of the program (the small OBD map, the
// raw data, the shrunk adaptation warning) lying over it is set aside until
// the search ends, so its title and STOP stay in sight and in reach, also
// under a window manager.
#include <QHash>
#include <QList>
#include <QPoint>
#include <QPointer>
#include <QRect>
#include <QSize>
#include <QTimer>
#include <QWidget>

class QFrame;
class QLabel;
class QPushButton;

// The places of the window's controls (twips) for a window W x H and a STOP
// button of size `stop`: the frame across the middle, the box and the title
// inside it (frame coordinates), the bar at the box's left, STOP centred
// below. Sizes may come out negative in a window too small; they are applied
// as they are.
struct LayoutRicercaPorta {
    QRect FrmReading, LblReading_n, LblTitolo, ShpReading, CmdStop;
};
LayoutRicercaPorta CalcolaLayoutRicercaPorta(int larghezza, int altezza, QSize stop);
// The bar's width after one progress tick (twips): 60 more while it is
// narrower than the box less 90, else 30 (it starts over).
int PassoBarraRicerca(int larghezzaBox, int larghezzaBarra);
// Whether `finestra`, a window of its own, covers the search window lying at
// `ricerca` (screen pixels) in `principale`: shown, owned by the main window,
// not a question waiting for its answer (modal), its frame over the search.
bool FinestraCheCopreLaRicerca(const QWidget* finestra, const QWidget* principale, const QRect& ricerca);

class FrmRicercaPorta : public QWidget {
    Q_OBJECT
public:
    explicit FrmRicercaPorta(QWidget* parent = nullptr);
    ~FrmRicercaPorta() override;

    QTimer Timer1;             // 100 ms: grows the progress bar
    QFrame* FrmReading;
    QLabel* LblReading_n;      // the box the bar runs in
    QFrame* ShpReading;        // the bar
    QLabel* LblTitolo;         // what is being done
    QPushButton* CmdStop;

    // One tick of the progress timer: the bar grows by 60 twips, and starts
    // again at 30 when it reaches the box's width less 90.
    void Timer1_Timer();
    // The bar across the whole box (reading completed).
    void BarraPiena();
    // The captions of STOP and of the title (entries 50 and 48) in the
    // current language: at creation and at every language change
    // (Pagine.FrmRicercaPorta_CaricaLingua).
    void CaricaLingua();

protected:
    void resizeEvent(QResizeEvent* evento) override;
    void moveEvent(QMoveEvent* evento) override;
    void showEvent(QShowEvent* evento) override;
    void hideEvent(QHideEvent* evento) override;
    // Keeps the window over its siblings while it is shown, and the
    // program's windows of their own off it.
    bool eventFilter(QObject* oggetto, QEvent* evento) override;

private:
    void RegistraServizi();
    void ImpostaLarghezzaBarra(int twips);
    // Hides every window of its own of the program that lies over the
    // search, remembering it; shows them again when the search is hidden.
    void SgombraFinestre();
    void RimettiFinestre();

    int larghezzaBarra = 375; // twips
    QTimer sgombero;
    QList<QPointer<QWidget>> messeDaParte;
    QHash<QWidget*, QPoint> posti; // where each was when set aside
};
