#pragma once
// The serial line as the link core sees it: a real device (termios), or the
// simulated ECU behind the same interface (SimLine). Every call that waits
// waits on the link's clock, so a simulated line on a virtual clock never
// sleeps.
#include <QByteArray>

class LineaSeriale {
public:
    virtual ~LineaSeriale() = default;
    // Opens the line at the given speed (raw, 8N1, no flow control, DTR and
    // RTS asserted, exclusive, both directions flushed). False when the
    // device is missing or cannot be opened.
    virtual bool Apri(int baud) = 0;
    virtual void Chiudi() = 0;
    virtual bool Aperta() const = 0;
    // Writes every byte and returns once the last one has left the line.
    // False on a write error or a hang-up.
    virtual bool Scrivi(const QByteArray& dati) = 0;
    // Throws away whatever waits on the input.
    virtual void Svuota() = 0;
    // Waits until bytes are available or the link clock reaches the deadline
    // (microseconds), then returns what is available (empty at the deadline).
    // Sets errore on a read error or a hang-up.
    virtual QByteArray Leggi(double scadenzaUsec, bool& errore) = 0;
    // Called by the host while the link is idle, so a simulated ECU can keep
    // its model time moving. Nothing to do on a real line.
    virtual void Inattivo() {}
};
