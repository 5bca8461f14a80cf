#pragma once
// Microsecond clock and the waits that keep the window responsive.
//
// Every wait in the program processes window events while it waits (timer
// ticks and clicks run inside it), but blocks for events between passes
// instead of spinning. The clock sits behind an interface so tests can
// drive time.

#include <vector>

class QEventLoop;

class Orologio {
public:
    virtual ~Orologio() = default;
    // Monotonic microseconds; only differences are meaningful.
    virtual double Usec() = 0;
    // Blocks until the deadline (microseconds on this clock), processing the
    // events that arrive meanwhile; it may return a little early (under a
    // millisecond). A fake clock may simply move time forward.
    virtual void AttendiFino(double scadenzaUsec) = 0;
    // Ends the wait in progress now, and any wait nested in it: a waiter that
    // must act on an event (a stop button, the close) does not sit out its
    // deadline. The waiter looks itself at why it was woken. Without a wait in
    // progress it does nothing.
    virtual void Sveglia() {}
};

// The real clock: std::chrono::steady_clock and the Qt event loop.
class OrologioReale : public Orologio {
public:
    double Usec() override;
    void AttendiFino(double scadenzaUsec) override;
    void Sveglia() override;

private:
    std::vector<QEventLoop*> cicli; // the waits in progress, nested
};

// A clock for tests: time moves only when a wait asks it to (or by Avanza).
class OrologioFinto : public Orologio {
public:
    double t = 1'000'000.0;
    double Usec() override { return t; }
    void AttendiFino(double scadenzaUsec) override { if (scadenzaUsec > t) t = scadenzaUsec; }
    void Avanza(double usec) { t += usec; }
};

// The clock in use; ImpostaOrologio(nullptr) gives back the real one.
Orologio& OrologioCorrente();
void ImpostaOrologio(Orologio* o);

// A wait of the program that runs the window events inside it (a pause, a
// box waiting for the fitter) is marked while it lasts. The connection search
// waits for an ECU for as long as it takes, and an event loop cannot return
// while one nested in it runs: a search started inside such a wait would hold
// that wait, and what its caller does next, until some ECU answered. The
// cycle therefore starts no search while one of these is in progress.
class AttesaInCorso {
public:
    AttesaInCorso();
    ~AttesaInCorso();
    AttesaInCorso(const AttesaInCorso&) = delete;
    AttesaInCorso& operator=(const AttesaInCorso&) = delete;
};
// How many marked waits are in progress now (nested ones each count).
int AtteseInCorso();

double TempoUsec();
// Waits that long while processing window events; 0 or less still processes
// events once. A marked wait.
void AttesaUsec(double usec);
// Waits that long on the monotonic clock while processing window events;
// 0 or less returns at once without processing events. A marked wait.
void AttesaSecondi(double secondi);
// Runs the window events that are pending now, once (a handler that lets a
// repaint or a click through before its own work): the marked wait with no
// deadline. The program's only way to run window events outside a wait
// with a deadline.
void ElaboraEventiPendenti();
