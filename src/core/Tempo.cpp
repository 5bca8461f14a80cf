#include "core/Tempo.h"

#include <QCoreApplication>
#include <QEventLoop>
#include <QTimer>
#include <chrono>
#include <thread>

namespace {
OrologioReale orologioReale;
Orologio* orologio = &orologioReale;

void ElaboraEventi()
{
    if (QCoreApplication::instance())
        QCoreApplication::processEvents(QEventLoop::AllEvents);
}
} // namespace

double OrologioReale::Usec()
{
    using namespace std::chrono;
    return duration<double, std::micro>(steady_clock::now().time_since_epoch()).count();
}

void OrologioReale::AttendiFino(double scadenza)
{
    const double resto = scadenza - Usec();
    if (resto <= 0)
        return;
    if (resto < 1000.0 || !QCoreApplication::instance()) {
        // Too short for a timer: sleep a little so the wait never spins.
        std::this_thread::sleep_for(std::chrono::microseconds(
            static_cast<long long>(resto < 200.0 ? resto : 200.0)));
        return;
    }
    QEventLoop ciclo;
    QTimer timer;
    timer.setTimerType(Qt::PreciseTimer);
    timer.setSingleShot(true);
    QObject::connect(&timer, &QTimer::timeout, &ciclo, &QEventLoop::quit);
    timer.start(static_cast<int>(resto / 1000.0));
    // One pass that blocks until some event arrives (the timer at the latest).
    ciclo.processEvents(QEventLoop::WaitForMoreEvents);
}

Orologio& OrologioCorrente() { return *orologio; }
void ImpostaOrologio(Orologio* o) { orologio = o ? o : &orologioReale; }

double TempoUsec() { return orologio->Usec(); }

void AttesaUsec(double usec)
{
    const double inizio = TempoUsec();
    const double fine = inizio + usec;
    ElaboraEventi();
    while (TempoUsec() <= fine) {
        orologio->AttendiFino(fine);
        ElaboraEventi();
    }
}

void AttesaSecondi(double secondi)
{
    if (secondi <= 0)
        return;
    const double fine = TempoUsec() + secondi * 1e6;
    while (TempoUsec() < fine) {
        ElaboraEventi();
        orologio->AttendiFino(fine);
    }
}
