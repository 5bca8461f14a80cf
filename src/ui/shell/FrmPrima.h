#pragma once
// The splash: the picture "img/logo.jpg" of the base folder, shown while the
// main window creates its pages, for 4 seconds, fading out over the last 0.8
// seconds. Esc closes it at its next tick. Without the picture there is no
// splash at all.
#include <QTimer>
#include <QWidget>

class QLabel;

// Opacity (0..255) of the splash with `rimanente_usec` microseconds left:
// opaque down to 800,000, then falling in proportion to 0 (rounded half to even).
int OpacitaSplash(double rimanente_usec);

class FrmPrima : public QWidget {
    Q_OBJECT
public:
    // `parent` is the owner (the main window); the splash is a window of its own.
    explicit FrmPrima(QWidget* parent = nullptr);

    // Shows the picture at `percorso` and takes its size; the 4 seconds start
    // now. False when the picture cannot be read.
    bool Carica(const QString& percorso);
    // One tick of the 1 ms timer: closes the splash at the end, otherwise
    // sets the opacity for the time left.
    void Timer1_Timer();
    int Opacita() const { return opacita; }

    QLabel* Image1 = nullptr;
    QTimer Timer1;

    static constexpr double Durata_usec = 4'000'000;

private:
    double fine_usec = 0;
    int opacita = 255;
};

// The main window's load: shows the splash, centred on the screen, when
// "img/logo.jpg" exists in the base folder and can be read, and lets it
// paint once; nullptr otherwise. The splash closes and deletes itself.
FrmPrima* MostraSplash(QWidget* proprietario);
