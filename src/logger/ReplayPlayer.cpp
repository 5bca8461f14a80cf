/*
 * Plays the loaded frames one by one with a single single-shot timer. Play and PlayVeloce set the
 * mode and call Arma, which schedules Tick. Tick calls SuonaProssimo for each frame now due; that
 * plays the frame, moves ReplayIndice on and pushes ProssimoPassoReplay forward by the scaled gap.
 * The flags attivo, veloce and fermaDopoUno are shared by every method and checked again after
 * each frame, since a frame's handler may stop the play.
 */
#include "logger/ReplayPlayer.h"

#include "logger/Replay.h"

#include <QTimer>
#include <algorithm>
#include <cmath>

ReplayPlayer::ReplayPlayer(Orologio o, Suona s, QObject* parent)
    : QObject(parent)
    , orologio(std::move(o))
    , suona(std::move(s))
{
    timer = new QTimer(this);
    timer->setSingleShot(true);
    timer->setTimerType(Qt::PreciseTimer);
    connect(timer, &QTimer::timeout, this, [this] { Tick(); });
}

void ReplayPlayer::Play()
{
    if (ReplayRisposte.empty())
        return;
    if (ReplayIndice < 0 || ReplayIndice >= int32_t(ReplayRisposte.size()))
        ReplayIndice = 0;
    // A Play while already playing keeps the pending due time; only a start from idle bases it on
    // the clock.
    if (!attivo)
        ProssimoPassoReplay = orologio(); // the next frame at once
    attivo = true;
    fermaDopoUno = false;
    Arma();
}

void ReplayPlayer::PlayVeloce()
{
    veloce = true;
    Play();
}

void ReplayPlayer::Stop()
{
    if (attivo && veloce) {
        fermaDopoUno = true; // the frame due now is still played
        timer->start(0);
        return;
    }
    attivo = false;
    veloce = false;
    timer->stop();
}

void ReplayPlayer::Interrompi()
{
    attivo = veloce = fermaDopoUno = false;
    timer->stop();
}

void ReplayPlayer::Arma()
{
    if (!attivo)
        return;
    if (veloce) {
        timer->start(0);
        return;
    }
    const double attesaMs = (ProssimoPassoReplay - orologio()) / 1000.0;
    // Example: 2500.4 µs left is 2.5004 ms, rounded up to 3 ms so the timer does not fire early; a
    // due time already past gives 0.
    timer->start(int(std::clamp(std::ceil(attesaMs), 0.0, 3'600'000.0)));
}

void ReplayPlayer::Fine()
{
    attivo = false;
    veloce = false;
    fermaDopoUno = false;
    timer->stop();
    ReplayIndice = 0;
    emit Finito();
}

bool ReplayPlayer::SuonaProssimo()
{
    const int32_t n = int32_t(std::min(ReplayRisposte.size(), ReplayTempi.size()));
    const int32_t i = ReplayIndice;
    // n is the shorter of the two lists, so ReplayTempi[i + 1] below stays in range; empty lists
    // end the play here.
    if (i < 0 || i >= n) {
        Fine();
        return false;
    }
    if (suona)
        suona(i);
    emit FramePlayed(i);
    if (!attivo)
        return false; // the frame's handler stopped the play (the window closed)
    if (i + 1 >= n) {
        Fine();
        return false;
    }
    ReplayIndice = i + 1;
    // The recorded gap to the next frame, scaled by the speed setting.
    const double gapMs = std::max(0.0, double(ReplayTempi[size_t(i) + 1]) - double(ReplayTempi[size_t(i)]));
    // Example: a recorded gap of 40 ms at Velocita 50 adds 40 × 1000 × 50 / 100 = 20000 µs.
    ProssimoPassoReplay += gapMs * 1000.0 * std::clamp(Velocita, 1, 199) / 100.0;
    return true;
}

void ReplayPlayer::Tick()
{
    if (!attivo)
        return;
    if (veloce) {
        ProssimoPassoReplay = 0;
        if (fermaDopoUno) {
            SuonaProssimo();
            // The frame Stop left pending has played; the play ends without Fine, so the position
            // stays past it.
            attivo = veloce = fermaDopoUno = false;
            return;
        }
        const double inizio = orologio();
        do {
            if (!SuonaProssimo())
                return;
        } while (attivo && orologio() - inizio < DurataLotto);
        if (attivo)
            timer->start(0);
        return;
    }
    // Normal play: every frame now due (more than one only when late).
    while (attivo && orologio() >= ProssimoPassoReplay)
        if (!SuonaProssimo())
            return;
    Arma();
}
