#pragma once
// The main window: a maximised frame whose client area holds every page,
// pop-up page and panel (ui/shell/Finestre.h). Its load creates them all,
// its two timers drive the program (Timer1: the communication cycle every
// 50 ms; Timer2: the display refresh every 100 ms) and its close ends the
// program in order through the communication cycle.
#include <QMainWindow>
#include <QString>
#include <QTimer>
#include <cstdint>

class MDIFrm : public QMainWindow {
    Q_OBJECT
public:
    explicit MDIFrm(QWidget* parent = nullptr);
    ~MDIFrm() override;
    // The window's load: splash, every window created, loaded hidden and the
    // start ones shown, the local start values, page 0, the language list,
    // then Timer1 and Timer2.
    void Carica();

    // The title: dictionary entry 0, the version text, then the suffix.
    static QString Titolo(const QString& suffisso = QString());

    // The client area: the parent of every page and pop-up page.
    QWidget* AreaClient() const { return areaClient; }

    // The page in front (ui/shell/SelezioneScheda.h).
    void SelezioneScheda(int32_t id);
    // The pop-up lock (ui/shell/Finestre.h).
    void AbilitaDisabilitaForm(bool stato);
    // The layout of every window from the window's size (ui/shell/LayoutPrincipale.h).
    void MDIForm_Resize();

    // The close from code (the communication cycle's state 5, a system
    // shut-down): no deferral; the communication process is told to end and
    // every window is unloaded. Refused only during a firmware update.
    void ChiudiDalProgramma();
    // The end of the session (system shut-down, log-off, the application
    // quitting): the program's close, unless the window has already gone.
    void FineSessione();

    QTimer Timer1; // 50 ms: communication state machine
    QTimer Timer2; // 100 ms: display refresh

protected:
    // The user's close is refused and remembered (ChiusuraUtente): the next
    // tick of Timer1 closes between two ECU operations, after the request
    // that is writing into the ECU has ended. Nothing closes the window
    // during a firmware update.
    void closeEvent(QCloseEvent* evento) override;
    void resizeEvent(QResizeEvent* evento) override;

private:
    void Scarica();
    void Clessidra(bool attiva);

    QWidget* areaClient;
    bool chiusuraDaCodice = false;
    bool scaricata = false;
    bool clessidra = false;
};

// The one main window, created by start-up; it lives until the program ends.
inline MDIFrm* FinestraPrincipale = nullptr;

// A screen position given in twips from the main window's outer corner.
// Windows that are placed on the screen rather than in the client area (the
// splash, the raw live-data window, the shrunk adaptivity warning) use it,
// so they stay with the main window wherever it is.
QPoint PuntoSchermo(int sinistraTwips, int altoTwips);
