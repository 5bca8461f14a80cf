#pragma once
// Play-back of a loaded trace (ReplayTempi, ReplayRisposte, ReplayIndice) at
// its recorded pace, scaled by the speed setting, or at once. The clock and
// what playing a frame means are given from outside, so the pacing can be
// tested on a fake clock and the frames go wherever the caller wants.
//
// Every frame is played, the first and the last included; frame i + 1 is due
// the recorded gap after frame i, times Velocita / 100. Normal play arms a
// precise single-shot timer for the next due frame; fast play plays frames in
// batches of a few milliseconds per timer tick, so the window stays
// responsive without a nested event loop.
#include <QObject>
#include <QString>
#include <cstdint>
#include <functional>

class QTimer;

class ReplayPlayer : public QObject {
    Q_OBJECT
public:
    using Orologio = std::function<double()>;                          // microseconds
    using Suona = std::function<void(int32_t indice)>;                 // plays frame `indice`

    ReplayPlayer(Orologio orologio, Suona suona, QObject* parent = nullptr);

    void Play();
    void PlayVeloce();
    // Normal play stops at once; fast play stops after one more frame.
    void Stop();
    // Stops at once, fast play too (the window closes).
    void Interrompi();
    bool InRiproduzione() const { return attivo; }
    bool Veloce() const { return veloce; }

    int Velocita = 100;                    // 1 .. 199: per cent of the recorded pace's durations
    double DurataLotto = 4000;             // fast play: microseconds of frames per timer tick
    double ProssimoPassoReplay = 0;        // when the next frame is due (microseconds)

    // One timer tick (the timer calls it; tests on a fake clock may too).
    void Tick();

signals:
    void FramePlayed(int32_t indice);
    void Finito(); // the last frame was played; the position is back at 0

private:
    void Arma();
    void Fine();
    bool SuonaProssimo(); // false at the end of the list

    Orologio orologio;
    Suona suona;
    QTimer* timer = nullptr;
    bool attivo = false;
    bool veloce = false;
    bool fermaDopoUno = false;
};
