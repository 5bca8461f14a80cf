#pragma once
// The demo car's window: the ignition key, the starter, the driver's foot
// (engine speed steps and throttle), the tank level and the weather, and a
// few faults for the maintenance pages, sent to the simulated ECU through
// its control channel; below them what the car reports, asked once a second.
// A tool of the simulated car beside the program, never part of it.
#include <QList>
#include <QMap>
#include <QTimer>
#include <QWidget>

class CarChannel;
class QComboBox;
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

    explicit CarWindow(CarChannel& channel, QWidget* parent = nullptr);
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

private:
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
};
