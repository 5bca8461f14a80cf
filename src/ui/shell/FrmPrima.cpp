/*
 * Runs the splash window. MostraSplash builds a FrmPrima, and Carica loads the picture, sizes and
 * centres the window and starts the 1 ms timer. Each Timer1_Timer tick compares the clock with
 * fine_usec: it closes the window once that time is reached, otherwise it sets the opacity from
 * OpacitaSplash. Esc moves fine_usec to now, so the next tick closes it, and WA_DeleteOnClose then
 * deletes it.
 */
#include "ui/shell/FrmPrima.h"

#include "core/Globali.h"
#include "core/Tempo.h"
#include "ui/shell/AnteprimaTasti.h"

#include <QCoreApplication>
#include <QFileInfo>
#include <QGuiApplication>
#include <QLabel>
#include <QPixmap>
#include <QScreen>
#include <algorithm>
#include <cmath>

namespace {
constexpr double Dissolvenza_usec = 800'000;
}

int OpacitaSplash(double rimanente_usec)
{
    // Example: exactly 800,000 left stays 255; 400,000 left gives 127.5, rounded to 128.
    if (rimanente_usec > Dissolvenza_usec)
        return 255;
    // nearbyint rounds half to even in the default rounding mode.
    const double a = std::nearbyint(255.0 * rimanente_usec / Dissolvenza_usec);
    // A negative time left would give a negative value, which is clamped to 0.
    return static_cast<int>(std::clamp(a, 0.0, 255.0));
}

FrmPrima::FrmPrima(QWidget* parent)
    : QWidget(parent, Qt::SplashScreen | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint)
{
    setObjectName(QStringLiteral("FrmPrima"));
    setAttribute(Qt::WA_DeleteOnClose);
    Image1 = new QLabel(this);
    Image1->setObjectName(QStringLiteral("Image1"));
    Image1->setFrameShape(QFrame::Box);
    Image1->setLineWidth(1);
    Image1->move(0, 0);

    Timer1.setInterval(1);
    connect(&Timer1, &QTimer::timeout, this, &FrmPrima::Timer1_Timer);
    // Esc ends the splash at the next tick, without the fade.
    InstallaAnteprimaTasti(this, [this](int codice, int) {
        if (codice == TastoEsc)
            fine_usec = TempoUsec();
    });
}

bool FrmPrima::Carica(const QString& percorso)
{
    const QPixmap immagine(percorso);
    if (immagine.isNull())
        return false;
    Image1->setPixmap(immagine);
    // Two pixels more each way make room for the label's one-pixel box border.
    Image1->resize(immagine.size() + QSize(2, 2)); // the picture inside its border
    setFixedSize(Image1->size());
    // Before the window is shown screen() may be null, so the primary screen is used instead.
    if (const QScreen* schermo = screen() ? screen() : QGuiApplication::primaryScreen())
        move(schermo->geometry().center() - QPoint(width() / 2, height() / 2));
    opacita = 255;
    setWindowOpacity(1.0);
    fine_usec = TempoUsec() + Durata_usec;
    Timer1.start();
    return true;
}

void FrmPrima::Timer1_Timer()
{
    const double ora = TempoUsec();
    if (ora >= fine_usec) {
        Timer1.stop();
        close();
        return;
    }
    const int nuova = OpacitaSplash(std::nearbyint(fine_usec - ora));
    // The opacity is set only when its 0..255 step changes, not on every 1 ms tick.
    if (nuova != opacita) {
        opacita = nuova;
        setWindowOpacity(opacita / 255.0);
    }
}

FrmPrima* MostraSplash(QWidget* proprietario)
{
    const QString percorso = CartellaBase + QStringLiteral("/img/logo.jpg");
    // An empty base folder would make the path rooted at "/img", so it is refused first.
    if (CartellaBase.isEmpty() || !QFileInfo(percorso).isFile())
        return nullptr;
    auto* splash = new FrmPrima(proprietario);
    if (!splash->Carica(percorso)) {
        delete splash;
        return nullptr;
    }
    splash->show();
    splash->raise();
    splash->activateWindow();
    // Pending events are handled here so the splash paints before the main window goes on creating
    // its pages.
    ElaboraEventiPendenti();
    return splash;
}
