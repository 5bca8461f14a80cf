#pragma once
// The simulated ECU behind the serial-line interface. Bytes take their wire
// time (10 bits a byte at the line speed); the reply starts after the
// command's execution time; the model's line shaping (split, unplug) is
// played out on the link's clock. Model time = link clock - origin.
#include "link/LineaSeriale.h"
#include "link/OrologioLink.h"
#include "sim/SimEcu.h"

#include <deque>
#include <memory>

class SimLine : public LineaSeriale {
public:
    SimLine(std::shared_ptr<sim::SimEcu> ecu, OrologioLink& orologio, double origineUsec);
    bool Apri(int baud) override;
    void Chiudi() override;
    bool Aperta() const override { return aperta; }
    bool Scrivi(const QByteArray& dati) override;
    void Svuota() override;
    QByteArray Leggi(double scadenzaUsec, bool& errore) override;
    void Inattivo() override;

    sim::SimEcu& Ecu() { return *ecu; }
    double TempoModello(double usecOrologio) const { return usecOrologio - origine; }

private:
    double UsecByte() const { return 10.0 * 1e6 / baud; }
    bool Staccata();

    std::shared_ptr<sim::SimEcu> ecu;
    OrologioLink& orologio;
    double origine;
    bool aperta = false;
    int baud = 57600;
    struct Byte {
        double t;
        char b;
    };
    std::deque<Byte> inArrivo;
    double staccoAlle = -1; // the line hangs up at this clock time (negative: no)
};

