#pragma once
// The busy indicator: a small red "UPDATE" box in the middle of the main
// window that blinks while an ECU request is pending and goes 250 ms after
// the last tick that saw the request. Posting a request with the indicator
// starts it (Pagine.FrmUpdate_AvviaLampeggio); it stops by itself. A page
// selection hides it; while a request is still pending its next tick shows
// it again.
#include <QTimer>
#include <QWidget>

class QLabel;

class FrmUpdate : public QWidget {
    Q_OBJECT
public:
    // `parent`: the main window's client area.
    explicit FrmUpdate(QWidget* parent = nullptr);
    ~FrmUpdate() override;

    // One tick of the 30 ms timer.
    void Timer1_Timer();

    QLabel* Label1 = nullptr;
    QTimer Timer1;
    // When the indicator goes (microseconds on the program's clock); 0: not set.
    double TempoNascondi_usec = 0;

    static constexpr double Permanenza_usec = 250'000;

protected:
    void resizeEvent(QResizeEvent* evento) override;
};
