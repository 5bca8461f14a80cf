#pragma once
// The main window.
#include <QMainWindow>
#include <QTimer>

class MDIFrm : public QMainWindow {
    Q_OBJECT
public:
    explicit MDIFrm(QWidget* parent = nullptr);
    // The window's load: pages, start values, timers; shown maximised.
    void Carica();

    QTimer Timer1; // 50 ms: communication state machine
    QTimer Timer2; // 100 ms: display refresh
};
