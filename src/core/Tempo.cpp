#include "core/Tempo.h"

#include <QCoreApplication>
#include <QEventLoop>
#include <QTimer>
#include <algorithm>
#include <chrono>
#include <cmath>
#include <thread>

namespace {
OrologioReale orologioReale;
Orologio* orologio = &orologioReale;
int atteseInCorso = 0;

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
    if (!QCoreApplication::instance()) {
        // No event loop to serve: just sleep to the deadline (in slices of
        // at most a minute, so the count always fits).
        std::this_thread::sleep_for(std::chrono::microseconds(static_cast<long long>(std::ceil(std::min(resto, 60e6)))));
        return;
    }
    if (resto < 1000.0) {
        // Below a timer's resolution: sleep the rest, events wait for the
        // next pass (less than a millisecond).
        std::this_thread::sleep_for(std::chrono::microseconds(static_cast<long long>(std::ceil(resto))));
        return;
    }
    // One event loop for the whole wait: window events run in it as they
    // come, and the timer at the deadline ends it (its whole milliseconds;
    // the sub-millisecond rest is slept on the next pass).
    QEventLoop ciclo;
    QTimer timer;
    timer.setTimerType(Qt::PreciseTimer);
    timer.setSingleShot(true);
    QObject::connect(&timer, &QTimer::timeout, &ciclo, &QEventLoop::quit);
    timer.start(static_cast<int>(std::min(resto / 1000.0, 2'000'000'000.0)));
    cicli.push_back(&ciclo);
    const int esito = ciclo.exec();
    cicli.pop_back();
    if (esito == -1) {
        // The application is quitting: no loop runs any more; sleep instead
        // of coming back at once (the caller would spin to its deadline).
        const double ancora = scadenza - Usec();
        if (ancora > 0)
            std::this_thread::sleep_for(std::chrono::microseconds(static_cast<long long>(std::ceil(std::min(ancora, 60e6)))));
    }
}

void OrologioReale::Sveglia()
{
    for (QEventLoop* c : cicli)
        c->quit();
}

Orologio& OrologioCorrente() { return *orologio; }
void ImpostaOrologio(Orologio* o) { orologio = o ? o : &orologioReale; }

AttesaInCorso::AttesaInCorso() { ++atteseInCorso; }
AttesaInCorso::~AttesaInCorso() { --atteseInCorso; }
int AtteseInCorso() { return atteseInCorso; }

double TempoUsec() { return orologio->Usec(); }

void AttesaUsec(double usec)
{
    const AttesaInCorso attesa;
    const double fine = TempoUsec() + usec;
    ElaboraEventi();
    while (TempoUsec() < fine) {
        orologio->AttendiFino(fine);
        ElaboraEventi();
    }
}

void AttesaSecondi(double secondi)
{
    if (!(secondi > 0))
        return;
    const AttesaInCorso attesa;
    const double fine = TempoUsec() + secondi * 1e6;
    while (TempoUsec() < fine) {
        ElaboraEventi();
        orologio->AttendiFino(fine);
    }
}

void ElaboraEventiPendenti()
{
    const AttesaInCorso attesa;
    ElaboraEventi();
}
