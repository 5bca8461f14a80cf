#pragma once
// The test bench of every ECU operation: the program's pipe client
// (InviaComando and everything above it) talks to the link core in the same
// process, the link to the simulated ECU on a SimLine, all on one virtual
// clock (the program's OrologioFinto). Real pipe frames and ECU frames, no
// process, no sleeping, deterministic.
//
//   BancoSim banco;                  // default scenario on port 0 ("sim")
//   banco.Connetti();                // commands 2, 3 (port 0): the ECU answers
//   QByteArray r;
//   InviaComando(6, QByteArray::fromHex("4102030C4C"), AttesaPipe_usec, r);
//   banco.Richieste(), banco.Risposte(), banco.ecu().get(1, 32) ...
//
// The bench installs its clock (ImpostaOrologio) and its channel
// (ImpostaCanale) and gives both back when it goes. Message boxes are
// recorded in `box` (queue answers in box.risposte).
#include "core/Tempo.h"
#include "link/CanaleInterno.h"
#include "link/Link.h"
#include "support/Supporto.h"

#include <QString>
#include <memory>
#include <vector>

namespace sim {
class SimEcu;
struct Scenario;
}

class BancoSim {
public:
    // Settings of the bench's link: port 0 = "sim"; the rest as shipped.
    static ImpostazioniLink ImpostazioniBanco();

    // The simulated ECU with the default scenario, or the given one.
    BancoSim();
    explicit BancoSim(const sim::Scenario& scenario, ImpostazioniLink impostazioni = ImpostazioniBanco());
    // The scenario read from a file (the test fails when it cannot be read).
    explicit BancoSim(const QString& fileScenario, ImpostazioniLink impostazioni = ImpostazioniBanco());
    // Any line behind every port (a fake ECU of the test's own).
    BancoSim(FabbricaLinea fabbrica, ImpostazioniLink impostazioni);
    ~BancoSim();
    BancoSim(const BancoSim&) = delete;
    BancoSim& operator=(const BancoSim&) = delete;

    // The connection as the search makes it: command 2, then command 3 with
    // the port. True when the ECU answered (StatoEcu 1); the link mode and
    // the port are then those of the reply. StatoComunicazione becomes 2.
    bool Connetti(int porta = 0);
    // Moves the clock on by that many ms: the link's own polling runs at its
    // times and the model moves with it.
    void Avanza(double ms);

    // The simulated ECU (only for the constructors that make one).
    sim::SimEcu& ecu();
    // Model time of the clock's present (µs).
    double TempoModelloUsec() const;

    // The pipe trace: every request and every reply piece, with its time.
    const std::vector<VocePipe>& Traccia() const { return canale_->traccia; }
    std::vector<QByteArray> Richieste() const;
    std::vector<QByteArray> Risposte() const;
    // The ECU command byte of every ECU frame sent (pipe command 6), in order.
    std::vector<int> ComandiEcu() const;
    // The texts of the message boxes shown so far.
    std::vector<QString> TestiBox() const;
    void PulisciTraccia() { canale_->traccia.clear(); }

    OrologioFinto orologio;
    RegistroBox box;
    Link& link() { return *link_; }
    // The same clock as the link sees it (for lines of the test's own).
    OrologioLink& OrologioDelLink() { return orologioLink; }
    CanaleInterno& canale() { return *canale_; }

private:
    void Monta(FabbricaLinea fabbrica, ImpostazioniLink impostazioni);

    OrologioLinkCondiviso orologioLink{orologio};
    std::shared_ptr<sim::SimEcu> ecu_;
    double origine = 0;
    std::unique_ptr<Link> link_;
    std::unique_ptr<CanaleInterno> canale_;
};
