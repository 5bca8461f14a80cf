#pragma once
// The link core as the program's pipe channel, in the same process: what the
// program writes is handed to the link at once, the link's reply pieces
// become readable when the shared clock reaches their time. Tests and
// benchmarks plug it in with ImpostaCanale.
#include "core/CanalePipe.h"
#include "link/Link.h"

#include <deque>
#include <functional>
#include <vector>

struct VocePipe {
    double tUsec = 0;
    bool richiesta = false; // true: program -> link; false: link -> program
    QByteArray byte;
};

class CanaleInterno : public CanalePipe {
public:
    CanaleInterno(Link& link, OrologioLink& orologio);
    bool Avvia(const QString& programma) override;
    bool Attivo() override { return attivo; }
    bool Scrivi(const QByteArray& trama) override;
    QByteArray LeggiDisponibili() override;
    // Sleeps (on the shared clock) to the next reply piece or the deadline.
    void AttendiDati(double scadenzaUsec) override;
    bool Terminato() override { return avviato && !attivo; }
    QString StatoUscita() override { return QStringLiteral("exit code %1").arg(codiceUscita); }

    // Lets the link do its own polling up to the clock's present time.
    void LavoroDiFondo();
    // Every frame written by the program and every piece the link wrote.
    std::vector<VocePipe> traccia;
    // Test switches: starting fails; the link is gone (as after its exit).
    bool avvioFallisce = false;
    // As a process that was never started (start-up said so already).
    void Termina() { attivo = false; avviato = false; }
    // As a process that ran and then ended with that code.
    void Esci(int codice) { attivo = false; codiceUscita = codice; }

private:
    Link& link;
    OrologioLink& orologio;
    bool attivo = false;
    bool avviato = false;
    int codiceUscita = 0;
    struct InAttesa {
        double tUsec;
        QByteArray byte;
    };
    std::deque<InAttesa> uscita;
};
