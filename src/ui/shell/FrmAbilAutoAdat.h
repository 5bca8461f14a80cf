#pragma once
// The adaptivity warning window: opened modeless by the hand-edit guard
// (ecu/GuardiaAdattamento.h) while the ECU's automatic adaptation is on. It
// leaves its answer in StatoAvvisoAdattativita:
//   Yes      -> 2: the guard suspends the adaptation; the window shrinks to a
//               blinking Replace button at the status bar's left end, in
//               room the main window's layout keeps for it there;
//   No       -> 1, and the guard stops asking until the next page change;
//   Replace  -> 1: the adaptation bits found on are set again (request 27);
//               while another request holds the slot the window stays
//               suspended and the user is told to press again;
//   closed   -> 1; closed by hand while suspended: as Replace (refused, with
//               the same message, while the slot is taken).
//   Replace and the close by hand are refused, with the reason, while no ECU
//   answers and the suspension is on a car (RipristinoPossibileOAvvisa).
// The window is loaded by a show when it is not open (design size, texts,
// answer 0) and unloaded (hidden) by No, Replace and any close.
#include <QList>
#include <QTimer>
#include <QWidget>

class QPushButton;
class QTextEdit;

class FrmAbilAutoAdat : public QWidget {
    Q_OBJECT
public:
    explicit FrmAbilAutoAdat(QWidget* proprietario = nullptr);

    // Shows the window modeless over its owner; loads it first when it is
    // not loaded.
    void Mostra();
    // The reminder of a suspension the car still holds: shown shrunk, with
    // the answer 2, as after Yes (nothing is posted).
    void MostraSospesa();
    // Unloads the window as the program does it (no request is posted).
    void Chiudi();
    // Toggles the back colour: yellow becomes the button face, anything else
    // yellow. The display timer calls it every tick while the answer is 2.
    void Lampeggio();
    bool Caricata() const { return caricata; }
    // Places the shrunk window in the room the main window's layout keeps
    // for it between the switch replica and the status bar, where it covers
    // neither the page nor the bar (PostoAvvisoRidotto, ui/shell/
    // PostoFinestre.h). Yes does it, and again whenever the main window
    // moves, is resized or maximised, or its bar is laid out again, until
    // the window closes; nothing while not shrunk.
    void Ricolloca();
    // The window's size with the frame the window system draws around it.
    QSize DimensioneConCornice() const;

    QTextEdit* TxtMsg = nullptr;
    QPushButton* CmdSi = nullptr;
    QPushButton* CmdNo = nullptr;
    QPushButton* CmdReplace = nullptr;

protected:
    void closeEvent(QCloseEvent* evento) override;
    bool eventFilter(QObject* oggetto, QEvent* evento) override;
    // A language chosen while the window is loaded: its texts at once.
    void changeEvent(QEvent* evento) override;

private:
    void Carica();
    void CaricaTestiAvviso();
    void Scarica();
    void Si();
    void No();
    void Replace();
    // Starts or stops following the main window and its status bar.
    void SeguiPrincipale(bool segui);

    bool caricata = false;
    QTimer ricollocazione; // one placement once the main window's layout has run
    bool chiusuraDalProgramma = false;
};

// The room (twips) the main window's layout keeps between the switch replica
// and the status bar for the shrunk window while it is open; 0 otherwise.
// Yes lays the main window out again to make it, any close to give it back.
int RiservaBarraAvviso();

// The status bar's texts a fitter reads (captions and value boxes shown), on
// the screen.
QList<QRect> TestiBarra(const QWidget* bar);
// The shrunk window's size from CmdReplace's place and size (twips): the
// button with the same margin on every side, the title bar below it.
QSize DimensioneAvvisoRidotto(const QRect& replaceTwips);
// The shrunk window's place on the screen, in pixels, for a window of
// `finestra` (its frame included) on a screen whose free area is `schermo`,
// the status bar `barra` and its texts `valori` (captions and value boxes, all
// on the screen). 225 twips in from the bar's left and 45 below the bottom of
// its texts (below the bar when it has none), so that it covers none, when
// the whole window lies on the screen there; otherwise 45 twips above the
// bar, over the page's corner, moved onto the screen where it would leave it.
// Only where the layout keeps no room beside the bar (PostoAvvisoRidotto).
QPoint PosizioneAvvisoRidotto(const QSize& finestra, const QRect& schermo, const QRect& barra,
                              const QList<QRect>& valori);

// The one warning window: created with the main window as owner and its
// services registered in Pagine (FrmAbilAutoAdat_Mostra, _Chiudi). The main
// window calls it once while it creates its windows; later calls return the
// same window.
FrmAbilAutoAdat* CreaFrmAbilAutoAdat(QWidget* proprietario);
// The window, when created (nullptr otherwise).
FrmAbilAutoAdat* FinestraAvvisoAdattativita();
// The display timer's step: blinks the window while the answer is 2.
void LampeggiaAvvisoAdattativita();
