/*
 * Stands in for the pipe to the communication process within the same process. Scrivi hands each
 * frame to the link and runs every complete request at once, queuing each reply piece at the clock
 * time plus its delay. LeggiDisponibili releases the pieces whose time has come, and AttendiDati
 * sleeps on the shared clock until the next piece. Before each write, LavoroDiFondo lets the link
 * do its polling that is due by now. Both directions are recorded in traccia.
 */
#include "link/CanaleInterno.h"

#include "core/Tempo.h"

#include <algorithm>

CanaleInterno::CanaleInterno(Link& l, OrologioLink& o) : link(l), orologio(o) {}

bool CanaleInterno::Avvia(const QString&)
{
    // Only the test switch decides; the program name is not used.
    attivo = !avvioFallisce;
    avviato = attivo;
    return attivo;
}

void CanaleInterno::LavoroDiFondo()
{
    if (!attivo)
        return;
    // Own exchanges due before now, each at its own time.
    while (true) {
        const double t = link.ProssimoLavoroUsec();
        if (t < 0 || t > orologio.Usec())
            break;
        if (!link.LavoroDiFondo())
            break;
    }
}

bool CanaleInterno::Scrivi(const QByteArray& trama)
{
    if (!attivo)
        return true; // nobody reads it: the time-out tells
    LavoroDiFondo();
    traccia.push_back({orologio.Usec(), true, trama});
    link.RiceviPipe(trama);
    while (link.RichiestaPronta()) {
        const std::vector<PezzoUscita> pezzi = link.Elabora();
        // All pieces of one reply are timed from the moment it was processed, so a delayed or
        // split piece appears later on the clock.
        const double t0 = orologio.Usec();
        for (const PezzoUscita& p : pezzi)
            uscita.push_back({t0 + p.ritardoUsec, p.byte});
        if (link.Finito()) {
            attivo = false;
            codiceUscita = link.CodiceUscita();
            break;
        }
    }
    return true;
}

QByteArray CanaleInterno::LeggiDisponibili()
{
    QByteArray b;
    const double ora = orologio.Usec();
    while (!uscita.empty() && uscita.front().tUsec <= ora) {
        traccia.push_back({uscita.front().tUsec, false, uscita.front().byte});
        b += uscita.front().byte;
        uscita.pop_front();
    }
    return b;
}

void CanaleInterno::AttendiDati(double scadenza)
{
    double fino = scadenza;
    if (!uscita.empty())
        fino = std::min(fino, uscita.front().tUsec);
    // The program's wait: window events run, the shared clock moves.
    AttesaUsec(std::max(0.0, fino - orologio.Usec()));
}
