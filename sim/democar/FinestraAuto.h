#pragma once
// The demo car's window: the ignition key, the starter, the driver's foot
// (engine speed steps and throttle), the tank level and the weather, and a
// few faults for the maintenance pages, sent to the simulated ECU through
// its control channel; below them what the car reports, asked once a second.
// A tool of the simulated car beside the program, never part of it.
//
// It stays above the program, so that it can be reached over the maximised
// main window, and so it must not hide the program's texts: docked, it
// folds to a narrow strip "Demo car" at the screen's right edge, in the
// band the main window leaves empty, and opens while the pointer is over
// it.
#include <QFont>
#include <QList>
#include <QRect>
#include <QMap>
#include <QTimer>
#include <QWidget>

class CarChannel;
class QComboBox;
class QEnterEvent;
class QLabel;
class QPushButton;
class QSlider;
class QSpinBox;

class CarWindow : public QWidget {
    Q_OBJECT
public:
    // The engine-speed steps (0 = idle), as their buttons name them.
    static QList<int> speedSteps();
    // The window's width in pixels (its frame aside).
    static constexpr int WindowWidth = 212;
    // The speed a step holds the engine at: its named speed or a little
    // above, as a driver's foot holds a speed the page asks for. The engine
    // wanders by a few rpm around what it is held at; a calibration counts
    // every reading below the asked speed as not there yet, so the step
    // keeps the wandering above the name. Idle is left to the engine.
    static int heldRpm(int step);

    // Who drives the car, in words: from the car's "driver" (timeline,
    // channel or none; empty from a car that names none, then from its
    // "timeline" flag) and whether this window has driven it.
    static QString driverText(const QString& driver, const QString& timeline, bool thisWindowDrove);

    // How long the window stays open after the pointer left it: a pointer
    // that slips off its edge for a moment does not fold it.
    static constexpr int FoldDelayMs = 400;

    explicit CarWindow(CarChannel& channel, QWidget* parent = nullptr);
    // Docks the window at the edge of a screen whose available area is
    // `available`, folded; it opens when the pointer comes over it and
    // folds again when the pointer has left it. Before the window is docked
    // it stays open where it is.
    void dock(const QRect& available);
    bool isFolded() const { return folded; }
    // Where the window stands opened and folded (empty before dock()).
    QRect openedGeometry() const { return openedRect; }
    QRect foldedGeometry() const { return foldedRect; }
    // Opens or folds the window now.
    void unfold();
    void fold();
    // Asks the car for its state now (the window does it once a second).
    void refresh();
    // The last state the car reported, by name ("key", "rpm", "fuel", ...;
    // empty before the first one and while the channel is not reached).
    const QMap<QString, QString>& reported() const { return state; }

    QPushButton *keyOn, *keyOff, *start, *stop;
    QList<QPushButton*> speed; // one per step
    QSlider *throttle, *level;
    QSpinBox *ambient, *errorCode;
    QComboBox* errorState;
    QPushButton *errorSet, *errorClear, *unplug, *replug;
    QLabel *channelLine, *lastReply, *throttleShown, *levelShown;
    QLabel *keyValue, *engineValue, *rpmValue, *fuelValue, *levelValue, *reducerValue, *ecuValue, *lineValue,
        *driverValue;
    // The engine speed, the fuel in use and the driver in one line below
    // the tabs.
    QLabel* summary;
    // The window's name along its top while it is opened.
    QLabel* header;
    // The window's face opened (every control) and folded (the strip).
    QWidget *panel, *strip;
    // The strip's font and its text ("Demo car").
    QFont stripFont() const;
    static QString stripText();

protected:
    void enterEvent(QEnterEvent* event) override;
    void leaveEvent(QEvent* event) override;

private:
    // Folds once the pointer is away from the window and no pop-up list or
    // held mouse button still belongs to it; otherwise looks again later.
    void foldWhenAway();
    void command(const QString& line);
    void onConnected(bool connected);
    void onReply(const QString& command, const QString& reply);
    void showState(const QMap<QString, QString>& s);
    // The driver's controls set to what the car holds (first state after a connection).
    void takeInputs(const QMap<QString, QString>& s);

    CarChannel& channel;
    QTimer readTimer;
    bool stateAsked = false;
    bool inputsTaken = false;
    bool drove = false; // a command of this window was taken by the car
    QMap<QString, QString> state;
    QList<QWidget*> controls;
    QTimer foldTimer;
    bool folded = false;
    QRect openedRect, foldedRect;
};
