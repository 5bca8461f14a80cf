#pragma once
// The main window.
#include <QMainWindow>
#include <QString>
#include <QTimer>

class MDIFrm : public QMainWindow {
    Q_OBJECT
public:
    explicit MDIFrm(QWidget* parent = nullptr);
    ~MDIFrm() override;
    // The window's load: title, connection flag, timers; shown maximised.
    void Carica();

    // The title: dictionary entry 0, the version text, then the suffix.
    static QString Titolo(const QString& suffisso = QString());

    QTimer Timer1; // 50 ms: communication state machine
    QTimer Timer2; // 100 ms: display refresh

protected:
    // Closing: refused during a firmware update; any other close is deferred
    // to the next tick of Timer1 (FlagChiusura), whose own close (state 5)
    // goes through.
    void closeEvent(QCloseEvent* evento) override;
};

// The one main window, created by start-up; it lives until the program ends.
inline MDIFrm* FinestraPrincipale = nullptr;
