#pragma once
// The transport under the pipe protocol: the communication process started
// as a child with its standard input and output on two pipes (QProcess), or
// an in-process link in tests.
#include <QByteArray>
#include <QString>
#include <memory>

class CanalePipe {
public:
    virtual ~CanalePipe() = default;
    // Starts the process (programma: its full path). False when it cannot.
    virtual bool Avvia(const QString& programma) = 0;
    // True while the child that was started runs.
    virtual bool Attivo() = 0;
    // Writes one request frame whole. False when the write fails.
    virtual bool Scrivi(const QByteArray& trama) = 0;
    // Takes every byte that has arrived so far without waiting.
    virtual QByteArray LeggiDisponibili() = 0;
    // Blocks, processing window events, until bytes may have arrived, the
    // process ended, or the clock reached the deadline (microseconds on the
    // program's clock). It may return earlier; callers look and wait again.
    // The default waits one millisecond at most.
    virtual void AttendiDati(double scadenzaUsec);
    // True when the child was started and has ended since.
    virtual bool Terminato() { return false; }
    // How the child ended (its exit code or the signal), for the fitter.
    virtual QString StatoUscita() { return QString(); }
};

// The channel in use (by default the QProcess one); ImpostaCanale(nullptr)
// gives back the default.
CanalePipe& CanaleCorrente();
void ImpostaCanale(CanalePipe* canale);
// A new channel of the default kind (a child process through QProcess).
std::unique_ptr<CanalePipe> CreaCanaleProcesso();
