#include "sim/democar/FinestraAuto.h"

#include "sim/democar/CanaleAuto.h"
#include "sim/democar/PosizioneAuto.h"
#include "ui/shell/TavolozzaLeggibile.h"

#include <QApplication>
#include <QComboBox>
#include <QEnterEvent>
#include <QFontInfo>
#include <QFontMetrics>
#include <QFormLayout>
#include <QFrame>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPushButton>
#include <QSignalBlocker>
#include <QSlider>
#include <QSpinBox>
#include <QTabWidget>
#include <QVBoxLayout>
#include <algorithm>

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

// The window's name in white on dark blue, or on dark red while the car
// cannot be reached.
QColor stripColour(bool reached) { return reached ? QColor(0x1f, 0x4e, 0x79) : QColor(0xb0, 0x00, 0x00); }

// The folded window's face: its name written down the strip, in the
// colours above.
class FoldStrip : public QWidget {
public:
    explicit FoldStrip(QWidget* parent) : QWidget(parent) {}
    QString text;
    QFont textFont;
    bool reached = false;
    static constexpr int Padding = 8; // at either end of the text

    int length() const { return QFontMetrics(textFont).horizontalAdvance(text) + 2 * Padding; }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter p(this);
        p.fillRect(rect(), stripColour(reached));
        p.setPen(Qt::white);
        p.setFont(textFont);
        // Read from the top down, as the spine of a book.
        p.translate(width(), 0);
        p.rotate(90);
        p.drawText(QRect(0, 0, height(), width()), Qt::AlignCenter, text);
    }
};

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
    // maximised main window must not cover it. It never takes the keyboard
    // from the program either (the calibration's Esc key, a text being
    // typed): the window is not activated when it shows, the window manager
    // is told that it takes no focus, and none of its controls takes the
    // focus on a click. Its controls work by the mouse alone.
    setWindowFlag(Qt::WindowStaysOnTopHint);
    setWindowFlag(Qt::WindowDoesNotAcceptFocus);
    setAttribute(Qt::WA_ShowWithoutActivating);
    // Folded to a strip narrower than any window manager's title bar is
    // tall, the window draws its own face: no frame around it.
    setWindowFlag(Qt::FramelessWindowHint);
    // Greyed while the car cannot be reached, yet read at a glance.
    setPalette(TavolozzaDisabilitatiLeggibili(palette()));
    // Opened, it shows itself as a window of its own over the program: a
    // line around it and its name along its top, in the strip's colours.
    auto* frame = new QFrame(this);
    frame->setFrameShape(QFrame::Box);
    frame->setFrameShadow(QFrame::Plain);
    frame->setLineWidth(1);
    panel = frame;
    auto* outer = new QVBoxLayout(panel);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->setSpacing(0);
    header = new QLabel(QStringLiteral("Demo car"));
    header->setAutoFillBackground(true);
    header->setContentsMargins(6, 2, 6, 2);
    QFont headerFont = header->font();
    headerFont.setBold(true);
    header->setFont(headerFont);
    outer->addWidget(header);
    auto* top = new QVBoxLayout;
    top->setContentsMargins(6, 6, 6, 6);
    top->setSpacing(4);
    outer->addLayout(top);

    channelLine = new QLabel;
    channelLine->setWordWrap(true);
    top->addWidget(channelLine);

    // Compact: what a walk-through needs all the time (the key, the starter,
    // the speed steps and what the car does) on the first tab, the rest on
    // the others.
    auto* tabs = new QTabWidget;
    tabs->setDocumentMode(true);
    top->addWidget(tabs);

    auto* drive = new QWidget;
    auto* dv = new QVBoxLayout(drive);
    dv->setContentsMargins(0, 4, 0, 0);
    auto* engineBox = new QGroupBox(QStringLiteral("Ignition and engine"));
    auto* eg = new QGridLayout(engineBox);
    keyOn = new QPushButton(QStringLiteral("Key on"));
    keyOff = new QPushButton(QStringLiteral("Key off"));
    start = new QPushButton(QStringLiteral("Start engine"));
    stop = new QPushButton(QStringLiteral("Stop engine"));
    eg->addWidget(keyOn, 0, 0);
    eg->addWidget(keyOff, 0, 1);
    eg->addWidget(start, 1, 0);
    eg->addWidget(stop, 1, 1);
    connect(keyOn, &QPushButton::clicked, this, [this] { command(QStringLiteral("key on")); });
    connect(keyOff, &QPushButton::clicked, this, [this] { command(QStringLiteral("key off")); });
    connect(start, &QPushButton::clicked, this, [this] { command(QStringLiteral("start")); });
    connect(stop, &QPushButton::clicked, this, [this] { command(QStringLiteral("stop")); });
    dv->addWidget(engineBox);

    auto* driveBox = new QGroupBox(QStringLiteral("Driver"));
    auto* dg = new QGridLayout(driveBox);
    dg->addWidget(new QLabel(QStringLiteral("Engine speed")), 0, 0, 1, 3);
    // The five steps in two rows of three, each button as wide as a third.
    auto* steps = new QGridLayout;
    steps->setSpacing(2);
    for (int rpm : speedSteps()) {
        auto* b = new QPushButton(rpm == 0 ? QStringLiteral("Idle") : QString::number(rpm));
        b->setMinimumWidth(b->fontMetrics().horizontalAdvance(b->text()) + 8);
        b->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
        connect(b, &QPushButton::clicked, this,
                [this, rpm] { command(QStringLiteral("rpm %1").arg(heldRpm(rpm))); });
        steps->addWidget(b, int(speed.size()) / 3, int(speed.size()) % 3);
        speed << b;
    }
    dg->addLayout(steps, 1, 0, 1, 3);
    dg->addWidget(new QLabel(QStringLiteral("Throttle")), 2, 0);
    throttle = percentSlider();
    throttleShown = new QLabel(QStringLiteral("0 %"));
    sendOnRelease(throttle, throttleShown, [this](int v) { command(QStringLiteral("throttle %1").arg(v)); });
    dg->addWidget(throttle, 2, 1);
    dg->addWidget(throttleShown, 2, 2);
    dg->setColumnStretch(1, 1);
    dv->addWidget(driveBox);
    tabs->addTab(drive, QStringLiteral("Drive"));

    // The tank, the weather and faults for the maintenance pages.
    auto* carTab = new QWidget;
    auto* cv = new QVBoxLayout(carTab);
    cv->setContentsMargins(0, 4, 0, 0);
    auto* tankBox = new QGroupBox(QStringLiteral("Tank and weather"));
    auto* tg = new QGridLayout(tankBox);
    tg->addWidget(new QLabel(QStringLiteral("Gas level")), 0, 0);
    level = percentSlider();
    level->setValue(50);
    levelShown = new QLabel(QStringLiteral("50 %"));
    sendOnRelease(level, levelShown, [this](int v) { command(QStringLiteral("level %1").arg(v)); });
    tg->addWidget(level, 0, 1);
    tg->addWidget(levelShown, 0, 2);
    tg->addWidget(new QLabel(QStringLiteral("Outside")), 1, 0);
    ambient = new QSpinBox;
    ambient->setRange(-30, 50);
    ambient->setValue(20);
    ambient->setSuffix(QStringLiteral(" °C"));
    ambient->setKeyboardTracking(false); // sent on Enter or a step, not on every digit
    connect(ambient, &QSpinBox::valueChanged, this, [this](int c) { command(QStringLiteral("ambient %1").arg(c)); });
    tg->addWidget(ambient, 1, 1, 1, 2);
    tg->setColumnStretch(1, 1);
    cv->addWidget(tankBox);

    auto* faultBox = new QGroupBox(QStringLiteral("Faults"));
    auto* fg = new QGridLayout(faultBox);
    // Two columns of equal width: each button wide enough for its text in
    // the narrow window, the line's two buttons one below the other.
    fg->addWidget(new QLabel(QStringLiteral("Error code")), 0, 0);
    errorCode = new QSpinBox;
    errorCode->setRange(0, 31);
    fg->addWidget(errorCode, 0, 1);
    fg->addWidget(new QLabel(QStringLiteral("State")), 1, 0);
    errorState = new QComboBox;
    errorState->addItem(QStringLiteral("state 1"), 1);
    errorState->addItem(QStringLiteral("state 2"), 2);
    fg->addWidget(errorState, 1, 1);
    errorSet = new QPushButton(QStringLiteral("Set error"));
    errorClear = new QPushButton(QStringLiteral("Clear error"));
    fg->addWidget(errorSet, 2, 0);
    fg->addWidget(errorClear, 2, 1);
    fg->setColumnStretch(0, 1);
    fg->setColumnStretch(1, 1);
    connect(errorSet, &QPushButton::clicked, this, [this] {
        command(QStringLiteral("error %1 %2").arg(errorCode->value()).arg(errorState->currentData().toInt()));
    });
    connect(errorClear, &QPushButton::clicked, this,
            [this] { command(QStringLiteral("error %1 0").arg(errorCode->value())); });
    unplug = new QPushButton(QStringLiteral("Unplug the line"));
    replug = new QPushButton(QStringLiteral("Plug it back"));
    fg->addWidget(unplug, 3, 0, 1, 2);
    fg->addWidget(replug, 4, 0, 1, 2);
    connect(unplug, &QPushButton::clicked, this, [this] { command(QStringLiteral("unplug")); });
    connect(replug, &QPushButton::clicked, this, [this] { command(QStringLiteral("replug")); });
    cv->addWidget(faultBox);
    cv->addStretch(1);
    tabs->addTab(carTab, QStringLiteral("Car"));

    // What the car reports.
    auto* readTab = new QWidget;
    auto* rf = new QFormLayout(readTab);
    rf->setContentsMargins(4, 4, 4, 0);
    rf->setVerticalSpacing(1);
    auto value = [rf](const QString& name) {
        auto* l = new QLabel;
        l->setWordWrap(true);
        rf->addRow(name, l);
        return l;
    };
    keyValue = value(QStringLiteral("Ignition key"));
    engineValue = value(QStringLiteral("Engine"));
    rpmValue = value(QStringLiteral("Engine speed"));
    fuelValue = value(QStringLiteral("Fuel in use"));
    levelValue = value(QStringLiteral("Gas level"));
    reducerValue = value(QStringLiteral("Reducer"));
    ecuValue = value(QStringLiteral("ECU"));
    lineValue = value(QStringLiteral("Line"));
    driverValue = value(QStringLiteral("Driven by"));
    tabs->addTab(readTab, QStringLiteral("Reports"));

    // The few read-outs a walk-through looks at, below the tabs.
    summary = new QLabel;
    summary->setWordWrap(true);
    top->addWidget(summary);
    lastReply = new QLabel;
    lastReply->setWordWrap(true);
    top->addWidget(lastReply);
    top->addStretch(1);

    // No control takes the focus, by a click or by the tab key.
    for (QWidget* w : findChildren<QWidget*>())
        w->setFocusPolicy(Qt::NoFocus);
    setFocusPolicy(Qt::NoFocus);

    // Narrow enough to stand beside the widest dialog the program centres
    // on a 1280-pixel screen (its configuration's save window, 787 pixels),
    // wider only where a larger font leaves a button's text no room; and
    // of one size whatever it shows, so that it stays where it was docked:
    // texts wrap, room is kept for two lines of the last reply. A wrapped
    // label measures its height at its widest: the window's own width
    // within its margins.
    const int width = std::max(WindowWidth, panel->minimumSizeHint().width());
    for (QLabel* l : {channelLine, summary, lastReply})
        l->setMaximumWidth(width - 2 * frame->frameWidth() - 12);
    panel->setFixedWidth(width);

    auto* face = new FoldStrip(this);
    face->text = stripText();
    face->textFont = stripFont();
    face->hide();
    strip = face;

    controls = {engineBox, driveBox, tankBox, faultBox};
    connect(&channel, &CarChannel::connectedChanged, this, &CarWindow::onConnected);
    connect(&channel, &CarChannel::replied, this, &CarWindow::onReply);
    readTimer.setInterval(1000);
    connect(&readTimer, &QTimer::timeout, this, &CarWindow::refresh);
    readTimer.start();
    onConnected(channel.isConnected());

    // The height the window needs with its longest texts (the channel line
    // while the car cannot be reached, the longest summary and reply, the
    // longest reports), each wrapped at the width it has.
    const QString line = channelLine->text();
    channelLine->setText(QStringLiteral("The demo car cannot be reached yet at %1: it comes when the program "
                                        "connects to it (./run.sh starts both). Trying every second.")
                             .arg(channel.path().isEmpty() ? QStringLiteral("(no control channel named)")
                                                           : channel.path()));
    summary->setText(QStringLiteral("3570 rpm · changing over to gas · driven by ")
                     + driverText(QStringLiteral("none"), QStringLiteral("0"), false));
    lastReply->setText(QStringLiteral("Not sent (the car cannot be reached): error 31 2"));
    fuelValue->setText(fuelText(QStringLiteral("1")));
    ecuValue->setText(QStringLiteral("boot mode (no engine control)"));
    driverValue->setText(driverText(QStringLiteral("none"), QStringLiteral("0"), false));
    // The tabs take the height of their tallest page; the reports' values
    // wrap beside their names, as tall as the page's width makes them.
    readTab->setMinimumHeight(readTab->heightForWidth(width - 2 * frame->frameWidth() - 12));
    // Measured afresh with these texts (a layout keeps what it measured
    // last until it is told).
    top->invalidate();
    outer->invalidate();
    panel->setFixedHeight(std::max(panel->sizeHint().height(), panel->minimumSizeHint().height()));
    channelLine->setText(line);
    summary->clear();
    lastReply->clear();
    showState(state);
    setFixedSize(panel->size());

    foldTimer.setSingleShot(true);
    foldTimer.setInterval(FoldDelayMs);
    connect(&foldTimer, &QTimer::timeout, this, &CarWindow::foldWhenAway);
}

QString CarWindow::stripText() { return QStringLiteral("Demo car"); }

QFont CarWindow::stripFont() const
{
    // The window's own font, made smaller only as far as a line of it
    // needs to fit across the strip.
    QFont f = font();
    int px = QFontInfo(f).pixelSize();
    f.setPixelSize(px);
    while (px > 6 && QFontMetrics(f).height() > democar::StripWidth - 2)
        f.setPixelSize(--px);
    return f;
}

void CarWindow::dock(const QRect& available)
{
    openedRect = democar::dockedGeometry(available, panel->size(), democar::keepClear(available));
    foldedRect = democar::foldedGeometry(available, openedRect, democar::StripWidth,
                                         static_cast<FoldStrip*>(strip)->length());
    fold();
}

void CarWindow::fold()
{
    foldTimer.stop();
    if (foldedRect.isNull())
        return;
    folded = true;
    panel->hide();
    strip->setGeometry(QRect(QPoint(0, 0), foldedRect.size()));
    strip->show();
    setFixedSize(foldedRect.size());
    move(foldedRect.topLeft());
}

void CarWindow::unfold()
{
    foldTimer.stop();
    folded = false;
    strip->hide();
    panel->show();
    setFixedSize(panel->size());
    if (!openedRect.isNull())
        move(openedRect.topLeft());
}

void CarWindow::enterEvent(QEnterEvent* event)
{
    QWidget::enterEvent(event);
    if (folded)
        unfold();
    foldTimer.stop();
}

void CarWindow::leaveEvent(QEvent* event)
{
    QWidget::leaveEvent(event);
    if (!foldedRect.isNull() && !folded)
        foldTimer.start();
}

void CarWindow::foldWhenAway()
{
    // A list of the window opened under the pointer, or a slider still
    // held while the pointer strays off the window, still belongs to it.
    if (QApplication::activePopupWidget() || QApplication::mouseButtons() != Qt::NoButton) {
        foldTimer.start();
        return;
    }
    fold();
}

QString CarWindow::driverText(const QString& driver, const QString& timeline, bool thisWindowDrove)
{
    // A car of an older simulated ECU names no driver: its timeline flag
    // alone tells whether the timeline still drives.
    const QString who = !driver.isEmpty()                 ? driver
                        : timeline == QLatin1String("1") ? QStringLiteral("timeline")
                                                          : QStringLiteral("channel");
    if (who == QLatin1String("timeline"))
        return QStringLiteral("the demo's own timeline (any control here takes over)");
    if (who == QLatin1String("none"))
        return QStringLiteral("nobody: the demo's own timeline is over (the car keeps what it was left doing)");
    return thisWindowDrove ? QStringLiteral("this window")
                           : QStringLiteral("another client of the car's control channel");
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
    if (auto* face = dynamic_cast<FoldStrip*>(strip)) {
        face->reached = connected;
        face->update();
    }
    // Colours and fonts set directly, not by a style sheet: they count at
    // once, in the sizes the window is measured with.
    QPalette h = header->palette();
    h.setColor(QPalette::Window, stripColour(connected));
    h.setColor(QPalette::WindowText, Qt::white);
    header->setPalette(h);
    QPalette c = palette();
    if (!connected)
        c.setColor(QPalette::WindowText, stripColour(false));
    channelLine->setPalette(c);
    QFont bold = font();
    bold.setBold(!connected);
    channelLine->setFont(bold);
    stateAsked = false;
    inputsTaken = false;
    drove = false; // a car found again may be another car (a program started anew)
    if (connected) {
        channelLine->setText(QStringLiteral("Connected to the demo car (%1).").arg(channel.path()));
        channelLine->setToolTip(channel.path());
        refresh();
    } else {
        const QString where = channel.path().isEmpty() ? QStringLiteral("(no control channel named)") : channel.path();
        // A path has no blanks to wrap at: wrapped anywhere, in the narrow window.
        channelLine->setText(QStringLiteral("The demo car cannot be reached yet at %1: it comes when the program "
                                            "connects to it (./run.sh starts both). Trying every second.")
                                 .arg(where));
        channelLine->setToolTip(where);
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
    // A command the car took drives it (the channel's rule): from then on
    // this window is the driver the car names.
    if (!reply.startsWith(QLatin1String("error")))
        drove = true;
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
    driverValue->setText(known ? driverText(v("driver"), v("timeline"), drove) : none);
    summary->setText(known ? QStringLiteral("%1 · %2 · driven by %3")
                                 .arg(rpmValue->text(), fuelValue->text(), driverValue->text())
                           : QString());
}
