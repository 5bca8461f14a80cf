/*
 * Builds the bench's link and in-process channel on its fake clock, moves that clock through the
 * link's scheduled work, and splits the channel's pipe trace into requests, replies and ECU
 * command bytes. Monta installs the clock before it makes the link and the channel, then installs
 * the channel. The destructor uninstalls both.
 */
#include "support/BancoSim.h"

#include "core/Globali.h"
#include "core/Pipe.h"

#include <gtest/gtest.h>

ImpostazioniLink BancoSim::ImpostazioniBanco()
{
    ImpostazioniLink s;
    s.porte.insert(0, "sim");
    return s;
}

BancoSim::BancoSim(FabbricaLinea fabbrica, ImpostazioniLink impostazioni)
{
    Monta(std::move(fabbrica), std::move(impostazioni));
}

void BancoSim::Monta(FabbricaLinea fabbrica, ImpostazioniLink impostazioni)
{
    ImpostaOrologio(&orologio);
    // The link reads time through orologioLink, which wraps orologio, so the clock must already be
    // installed when the link is made.
    link_ = std::make_unique<Link>(std::move(impostazioni), orologioLink, std::move(fabbrica));
    canale_ = std::make_unique<CanaleInterno>(*link_, orologioLink);
    ImpostaCanale(canale_.get());
    canale_->Avvia(QString());
    // The shipped link settings of the message table, when no test set them.
    if (AttesaPipe_usec == 0)
        AttesaPipe_usec = 3'000'000;
    if (AttesaGlobale_usec == 0)
        AttesaGlobale_usec = 100'000;
    if (MolAttesaGlobale == 0)
        MolAttesaGlobale = 20;
}

BancoSim::~BancoSim()
{
    ImpostaCanale(nullptr);
    ImpostaOrologio(nullptr);
}

bool BancoSim::Connetti(int porta)
{
    QByteArray r;
    // Both replies land in the same array and are discarded. Success is judged only from StatoEcu
    // once the reset and the port command have run.
    InviaComando(CmdPipeReset, QByteArray(1, '\0'), AttesaPipe_usec, r);
    InviaComando(CmdPipeApriPorta, QByteArray(1, char(porta)), AttesaPipe_usec, r);
    const bool ok = StatoEcu == 1;
    if (ok)
        StatoComunicazione = 2;
    return ok;
}

void BancoSim::Avanza(double ms)
{
    // For example, with the clock at 1000 µs and ms 2.5, fine is 3500. Work due at 1200 runs with
    // the clock set to 1200. Work due at 4000 is left for later, and the clock ends at 3500.
    const double fine = orologio.Usec() + ms * 1000.0;
    while (true) {
        const double t = link_->ProssimoLavoroUsec();
        if (t < 0 || t > fine)
            break;
        // Work already overdue runs at the present time, so the clock never moves backwards.
        if (t > orologio.Usec())
            orologio.t = t;
        // A false return ends the loop, so work that stays due cannot keep it turning.
        if (!link_->LavoroDiFondo())
            break;
    }
    if (orologio.Usec() < fine)
        orologio.t = fine;
    // The line is told it is idle once, after all the work up to the end time.
    if (link_->Linea())
        link_->Linea()->Inattivo();
}

std::vector<QByteArray> BancoSim::Richieste() const
{
    std::vector<QByteArray> v;
    for (const VocePipe& x : canale_->traccia)
        if (x.richiesta)
            v.push_back(x.byte);
    return v;
}

std::vector<int> BancoSim::ComandiEcu() const
{
    std::vector<int> v;
    for (const QByteArray& r : Richieste())
        if (r.size() > 11 && static_cast<uint8_t>(r[2]) == 6)
            v.push_back(static_cast<uint8_t>(r[11]));
    return v;
}

std::vector<QString> BancoSim::TestiBox() const { return box.Testi(); }

std::vector<QByteArray> BancoSim::Risposte() const
{
    std::vector<QByteArray> v;
    for (const VocePipe& x : canale_->traccia)
        if (!x.richiesta)
            v.push_back(x.byte);
    return v;
}
