#include "sim/democar/FinestraAuto.h"

#include "sim/democar/CanaleAuto.h"

#include <QComboBox>
#include <QFormLayout>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QSignalBlocker>
#include <QSlider>
#include <QSpinBox>
#include <QVBoxLayout>

namespace {

QSlider* percentSlider()
{
    auto* s = new QSlider(Qt::Horizontal);
    s->setRange(0, 100);
    s->setSingleStep(5);
    s->setPageStep(10);
    s->setTickPosition(QSlider::TicksBelow);
    s->setTickInterval(10);
    return s;
}

// Sends the slider's value when it is let go, or at once when it is moved
// by the keyboard.
void sendOnRelease(QSlider* s, QLabel* shown, const std::function<void(int)>& send)
{
    QObject::connect(s, &QSlider::valueChanged, s, [s, shown, send](int v) {
        shown->setText(QStringLiteral("%1 %").arg(v));
        if (!s->isSliderDown())
            send(v);
    });
    QObject::connect(s, &QSlider::sliderReleased, s, [s, send] { send(s->value()); });
}

QString fuelText(const QString& code)
{
    if (code == QLatin1String("0"))
        return QStringLiteral("petrol");
    if (code == QLatin1String("1"))
        return QStringLiteral("changing over to gas");
    if (code == QLatin1String("3"))
        return QStringLiteral("gas");
    return code;
}

} // namespace

QList<int> CarWindow::speedSteps() { return {0, 1500, 2500, 3000, 3500}; }

int CarWindow::heldRpm(int step)
{
    // 2 %: ten times the engine's wander at 2500 rpm, and still a speed the
    // fitter reads as the one named.
    return step <= 0 ? 0 : step + step / 50;
}

CarWindow::CarWindow(CarChannel& ch, QWidget* parent) : QWidget(parent), channel(ch)
{
    setWindowTitle(QStringLiteral("Demo car"));
    // A control panel of the car beside the program: the program's
    // maximised main window must not cover it.
    setWindowFlag(Qt::WindowStaysOnTopHint);
    auto* top = new QVBoxLayout(this);

    channelLine = new QLabel;
    channelLine->setWordWrap(true);
    top->addWidget(channelLine);

    // Ignition and engine.
    auto* engineBox = new QGroupBox(QStringLiteral("Ignition and engine"));
    auto* eg = new QHBoxLayout(engineBox);
    keyOn = new QPushButton(QStringLiteral("Key on"));
    keyOff = new QPushButton(QStringLiteral("Key off"));
    start = new QPushButton(QStringLiteral("Start engine"));
    stop = new QPushButton(QStringLiteral("Stop engine"));
    for (QPushButton* b : {keyOn, keyOff, start, stop})
        eg->addWidget(b);
    connect(keyOn, &QPushButton::clicked, this, [this] { command(QStringLiteral("key on")); });
    connect(keyOff, &QPushButton::clicked, this, [this] { command(QStringLiteral("key off")); });
    connect(start, &QPushButton::clicked, this, [this] { command(QStringLiteral("start")); });
    connect(stop, &QPushButton::clicked, this, [this] { command(QStringLiteral("stop")); });
    top->addWidget(engineBox);

    // The driver.
    auto* driveBox = new QGroupBox(QStringLiteral("Driver"));
    auto* dg = new QGridLayout(driveBox);
    dg->addWidget(new QLabel(QStringLiteral("Engine speed")), 0, 0);
    auto* steps = new QHBoxLayout;
    for (int rpm : speedSteps()) {
        auto* b = new QPushButton(rpm == 0 ? QStringLiteral("Idle") : QString::number(rpm));
        connect(b, &QPushButton::clicked, this,
                [this, rpm] { command(QStringLiteral("rpm %1").arg(heldRpm(rpm))); });
        steps->addWidget(b);
        speed << b;
    }
    dg->addLayout(steps, 0, 1, 1, 2);
    dg->addWidget(new QLabel(QStringLiteral("Throttle")), 1, 0);
    throttle = percentSlider();
    throttleShown = new QLabel(QStringLiteral("0 %"));
    sendOnRelease(throttle, throttleShown, [this](int v) { command(QStringLiteral("throttle %1").arg(v)); });
    dg->addWidget(throttle, 1, 1);
    dg->addWidget(throttleShown, 1, 2);
    dg->addWidget(new QLabel(QStringLiteral("Gas level")), 2, 0);
    level = percentSlider();
    level->setValue(50);
    levelShown = new QLabel(QStringLiteral("50 %"));
    sendOnRelease(level, levelShown, [this](int v) { command(QStringLiteral("level %1").arg(v)); });
    dg->addWidget(level, 2, 1);
    dg->addWidget(levelShown, 2, 2);
    dg->addWidget(new QLabel(QStringLiteral("Outside temperature")), 3, 0);
    ambient = new QSpinBox;
    ambient->setRange(-30, 50);
    ambient->setValue(20);
    ambient->setSuffix(QStringLiteral(" °C"));
    ambient->setKeyboardTracking(false); // sent on Enter or a step, not on every digit
    connect(ambient, &QSpinBox::valueChanged, this, [this](int c) { command(QStringLiteral("ambient %1").arg(c)); });
    dg->addWidget(ambient, 3, 1);
    dg->setColumnStretch(1, 1);
    top->addWidget(driveBox);

    // Faults for the maintenance pages.
    auto* faultBox = new QGroupBox(QStringLiteral("Faults"));
    auto* fg = new QGridLayout(faultBox);
    fg->addWidget(new QLabel(QStringLiteral("Error code")), 0, 0);
    errorCode = new QSpinBox;
    errorCode->setRange(0, 31);
    fg->addWidget(errorCode, 0, 1);
    errorState = new QComboBox;
    errorState->addItem(QStringLiteral("state 1"), 1);
    errorState->addItem(QStringLiteral("state 2"), 2);
    fg->addWidget(errorState, 0, 2);
    errorSet = new QPushButton(QStringLiteral("Set error"));
    errorClear = new QPushButton(QStringLiteral("Clear error"));
    fg->addWidget(errorSet, 0, 3);
    fg->addWidget(errorClear, 0, 4);
    connect(errorSet, &QPushButton::clicked, this, [this] {
        command(QStringLiteral("error %1 %2").arg(errorCode->value()).arg(errorState->currentData().toInt()));
    });
    connect(errorClear, &QPushButton::clicked, this,
            [this] { command(QStringLiteral("error %1 0").arg(errorCode->value())); });
    unplug = new QPushButton(QStringLiteral("Unplug the line"));
    replug = new QPushButton(QStringLiteral("Plug the line back"));
    fg->addWidget(unplug, 1, 0, 1, 2);
    fg->addWidget(replug, 1, 2, 1, 3);
    connect(unplug, &QPushButton::clicked, this, [this] { command(QStringLiteral("unplug")); });
    connect(replug, &QPushButton::clicked, this, [this] { command(QStringLiteral("replug")); });
    top->addWidget(faultBox);

    // What the car reports.
    auto* readBox = new QGroupBox(QStringLiteral("The car reports"));
    auto* rf = new QFormLayout(readBox);
    auto value = [rf](const QString& name) {
        auto* l = new QLabel;
        rf->addRow(name, l);
        return l;
    };
    keyValue = value(QStringLiteral("Ignition key"));
    engineValue = value(QStringLiteral("Engine"));
    rpmValue = value(QStringLiteral("Engine speed"));
    fuelValue = value(QStringLiteral("Fuel in use"));
    levelValue = value(QStringLiteral("Gas level"));
    reducerValue = value(QStringLiteral("Reducer temperature"));
    ecuValue = value(QStringLiteral("ECU"));
    lineValue = value(QStringLiteral("Line"));
    driverValue = value(QStringLiteral("Driven by"));
    top->addWidget(readBox);

    lastReply = new QLabel;
    lastReply->setWordWrap(true);
    top->addWidget(lastReply);
    top->addStretch(1);

    controls = {engineBox, driveBox, faultBox};
    connect(&channel, &CarChannel::connectedChanged, this, &CarWindow::onConnected);
    connect(&channel, &CarChannel::replied, this, &CarWindow::onReply);
    readTimer.setInterval(1000);
    connect(&readTimer, &QTimer::timeout, this, &CarWindow::refresh);
    readTimer.start();
    onConnected(channel.isConnected());
}

void CarWindow::command(const QString& line)
{
    if (!channel.send(line))
        lastReply->setText(QStringLiteral("Not sent (the car cannot be reached): %1").arg(line));
}

void CarWindow::refresh()
{
    if (stateAsked || !channel.isConnected())
        return;
    stateAsked = channel.send(QStringLiteral("state"));
}

void CarWindow::onConnected(bool connected)
{
    for (QWidget* w : controls)
        w->setEnabled(connected);
    stateAsked = false;
    inputsTaken = false;
    if (connected) {
        channelLine->setText(QStringLiteral("Connected to the demo car (%1).").arg(channel.path()));
        channelLine->setStyleSheet(QString());
        refresh();
    } else {
        channelLine->setText(
            QStringLiteral("The demo car cannot be reached at %1. It opens its control channel when the program "
                           "first connects to it (start both with ./run.sh); this window keeps trying every "
                           "second.")
                .arg(channel.path().isEmpty() ? QStringLiteral("(no control channel named)") : channel.path()));
        channelLine->setStyleSheet(QStringLiteral("color: #b00000; font-weight: bold;"));
        showState({});
    }
}

void CarWindow::onReply(const QString& command, const QString& reply)
{
    if (command == QLatin1String("state")) {
        stateAsked = false;
        QMap<QString, QString> s;
        for (const QString& pair : reply.split(QLatin1Char(' '), Qt::SkipEmptyParts)) {
            const int eq = pair.indexOf(QLatin1Char('='));
            if (eq > 0)
                s.insert(pair.left(eq), pair.mid(eq + 1));
        }
        if (!inputsTaken && !s.isEmpty())
            takeInputs(s);
        showState(s);
        return;
    }
    lastReply->setText(reply == QLatin1String("ok") ? QStringLiteral("%1: done").arg(command)
                                                    : QStringLiteral("%1: %2").arg(command, reply));
    refresh(); // the effect shows at once, not a second later
}

void CarWindow::takeInputs(const QMap<QString, QString>& s)
{
    inputsTaken = true;
    const QSignalBlocker a(throttle), b(level), c(ambient);
    throttle->setValue(s.value(QStringLiteral("throttle")).toInt());
    level->setValue(s.value(QStringLiteral("level")).toInt());
    ambient->setValue(s.value(QStringLiteral("ambient")).toInt());
    throttleShown->setText(QStringLiteral("%1 %").arg(throttle->value()));
    levelShown->setText(QStringLiteral("%1 %").arg(level->value()));
}

void CarWindow::showState(const QMap<QString, QString>& s)
{
    state = s;
    auto v = [&s](const char* name) { return s.value(QLatin1String(name)); };
    const bool known = !s.isEmpty();
    const QString none = QStringLiteral("-");
    keyValue->setText(known ? (v("key") == QLatin1String("1") ? QStringLiteral("on") : QStringLiteral("off")) : none);
    engineValue->setText(known ? (v("engine") == QLatin1String("1") ? QStringLiteral("running")
                                                                    : QStringLiteral("stopped"))
                               : none);
    rpmValue->setText(known ? v("rpm") + QStringLiteral(" rpm") : none);
    fuelValue->setText(known ? fuelText(v("fuel")) : none);
    levelValue->setText(known ? v("level") + QStringLiteral(" %") : none);
    reducerValue->setText(known ? v("reducer") + QStringLiteral(" °C") : none);
    ecuValue->setText(known ? (v("boot") == QLatin1String("1") ? QStringLiteral("boot mode (no engine control)")
                                                               : QStringLiteral("application running"))
                            : none);
    lineValue->setText(known ? (v("unplugged") == QLatin1String("1") ? QStringLiteral("unplugged")
                                                                     : QStringLiteral("plugged in"))
                             : none);
    driverValue->setText(known ? (v("timeline") == QLatin1String("1")
                                      ? QStringLiteral("the demo's own timeline (any control here takes over)")
                                      : QStringLiteral("this window"))
                               : none);
}
