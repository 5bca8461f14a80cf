#pragma once
// A real serial device (or a pseudo-terminal) through termios. Opening
// refuses a baud rate the line has no constant for, checks the settings by
// reading them back, and locks the port (TIOCEXCL and flock) against a
// second process; low-latency mode is asked for where the driver offers it.
// While the test guard is on (link/GuardiaPorte.h) a device of the machine
// is refused before anything touches it.
#include "link/LineaSeriale.h"
#include "link/OrologioLink.h"

#include <QString>

class LineaTermios : public LineaSeriale {
public:
    LineaTermios(QString dispositivo, OrologioLink& orologio);
    ~LineaTermios() override;
    bool Apri(int baud) override;
    void Chiudi() override;
    bool Aperta() const override { return fd >= 0; }
    bool Scrivi(const QByteArray& dati) override;
    void Svuota() override;
    QByteArray Leggi(double scadenzaUsec, bool& errore) override;
    // Why the last Apri failed (empty after a good one).
    QString UltimoErrore() const { return errore; }

private:
    QString errore;
    QString dispositivo;
    OrologioLink& orologio;
    int fd = -1;
};
