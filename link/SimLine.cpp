#include "link/SimLine.h"

#include "link/LineaTermios.h"
#include "link/Link.h"
#include "sim/CanaleControllo.h"
#include "sim/Layout.h"

#include <QMap>
#include <cstdio>

SimLine::SimLine(std::shared_ptr<sim::SimEcu> e, OrologioLink& o, double orig)
    : ecu(std::move(e)), orologio(o), origine(orig)
{
}

bool SimLine::Staccata()
{
    if (ecu->unplugged())
        return true;
    return staccoAlle >= 0 && orologio.Usec() >= staccoAlle;
}

bool SimLine::Apri(int b)
{
    inArrivo.clear();
    staccoAlle = -1;
    if (ecu->unplugged())
        return false; // the device is gone
    baud = b > 0 ? b : 57600;
    aperta = true;
    return true;
}

void SimLine::Chiudi()
{
    aperta = false;
    inArrivo.clear();
}

bool SimLine::Scrivi(const QByteArray& dati)
{
    if (!aperta || Staccata())
        return false;
    const double fine = orologio.Usec() + dati.size() * UsecByte();
    orologio.DormiFino(fine);
    const int famiglia = ecu->scenario().family;
    if (famiglia != 0 && sim::familyBaud(famiglia) != baud)
        return true; // at another speed the ECU hears only noise
    const sim::Reply r = ecu->receive(dati, TempoModello(fine));
    double t = fine + r.execUs;
    for (int i = 0; i < r.frame.size(); ++i) {
        if (i == r.splitAfter)
            t += r.splitPauseUs;
        t += UsecByte();
        inArrivo.push_back({t, r.frame[i]});
    }
    if (r.unplugAfter)
        staccoAlle = t;
    return true;
}

void SimLine::Svuota()
{
    const double ora = orologio.Usec();
    while (!inArrivo.empty() && inArrivo.front().t <= ora)
        inArrivo.pop_front();
}

QByteArray SimLine::Leggi(double scadenza, bool& errore)
{
    errore = false;
    if (!aperta) {
        errore = true;
        return {};
    }
    const double prossimo = inArrivo.empty() ? 1e300 : inArrivo.front().t;
    if (staccoAlle >= 0 && staccoAlle <= std::min(prossimo, scadenza)) {
        orologio.DormiFino(staccoAlle);
        errore = true;
        return {};
    }
    if (prossimo > scadenza) {
        orologio.DormiFino(scadenza);
        if (ecu->unplugged())
            errore = true;
        return {};
    }
    // The bytes come back to back on the line: hand over the whole run that
    // has arrived by its last byte (or by the deadline), as a serial driver
    // does, instead of waking once per byte. A pause in the reply ends a run.
    const double passo = UsecByte() * 1.5;
    double fine = prossimo;
    for (const Byte& b : inArrivo) {
        if (b.t > scadenza || b.t - fine > passo || (staccoAlle >= 0 && b.t >= staccoAlle))
            break;
        fine = b.t;
    }
    orologio.DormiFino(fine);
    QByteArray b;
    while (!inArrivo.empty() && inArrivo.front().t <= fine) {
        b.append(inArrivo.front().b);
        inArrivo.pop_front();
    }
    return b;
}

void SimLine::Inattivo()
{
    ecu->advanceTo(TempoModello(orologio.Usec()));
}

FabbricaLinea FabbricaPredefinita(OrologioLink& orologio)
{
    // One simulated ECU per settings entry, alive as long as the link: the
    // program reopens its port on every connection search.
    struct Simulata {
        std::shared_ptr<sim::SimEcu> ecu;
        double origine = 0;
        std::shared_ptr<sim::ControlServer> controllo; // "[CONTROL]" of the scenario
    };
    auto ecus = std::make_shared<QMap<QString, Simulata>>();
    return [&orologio, ecus](int, const QString& dispositivo) -> std::unique_ptr<LineaSeriale> {
        if (dispositivo.compare("sim", Qt::CaseInsensitive) == 0 || dispositivo.startsWith("sim:", Qt::CaseInsensitive)) {
            if (!ecus->contains(dispositivo)) {
                sim::Scenario s;
                const QString file = dispositivo.mid(4);
                QString errore;
                if (!file.isEmpty() && !sim::readScenario(file, s, &errore)) {
                    std::fprintf(stderr, "Trelvo: scenario %s: %s\n", qPrintable(file), qPrintable(errore));
                    return nullptr;
                }
                Simulata nuova{std::make_shared<sim::SimEcu>(s), orologio.Usec(), nullptr};
                if (!s.control.isEmpty()) {
                    // Served from the host's event loop; the model is brought
                    // up to the present before each command.
                    sim::SimEcu* e = nuova.ecu.get();
                    const double origine = nuova.origine;
                    nuova.controllo = std::make_shared<sim::ControlServer>(
                        *e, [e, origine, &orologio] { e->advanceTo(orologio.Usec() - origine); });
                    if (!nuova.controllo->listen(s.control, &errore))
                        std::fprintf(stderr, "Trelvo: control socket %s: %s\n", qPrintable(s.control),
                                     qPrintable(errore));
                }
                ecus->insert(dispositivo, nuova);
            }
            const Simulata& x = (*ecus)[dispositivo];
            return std::make_unique<SimLine>(x.ecu, orologio, x.origine);
        }
        return std::make_unique<LineaTermios>(dispositivo, orologio);
    };
}
