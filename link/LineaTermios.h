#pragma once
// A real serial device (or a pseudo-terminal) through termios.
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

private:
    QString dispositivo;
    OrologioLink& orologio;
    int fd = -1;
};
