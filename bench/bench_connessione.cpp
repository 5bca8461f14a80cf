// From start-up to connected and polling: the program's start-up steps that
// the connection needs (message table, firmware image), the start of the
// communication process with the simulated ECU built into it on port 0, the
// connection search of the first 50 ms tick and the first polling step.
// Prints the times (median over the runs) and the pipe traffic the
// connection took: ECU transactions (pipe command 6), port openings with
// the link's identification probe (command 3) and the other commands.
//   bench_connessione [runs]
#include "core/CanalePipe.h"
#include "core/Globali.h"
#include "core/ImmagineFirmware.h"
#include "core/Pagine.h"
#include "core/Pipe.h"
#include "core/SetCom.h"
#include "cycle/CicloComunicazione.h"
#include "cycle/RicercaEcu.h"

#include <QApplication>
#include <QFile>
#include <QTemporaryDir>
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <memory>
#include <vector>

namespace {

// The process channel, counting the requests by pipe command.
class CanaleContato : public CanalePipe {
public:
    explicit CanaleContato(std::unique_ptr<CanalePipe> c) : interno(std::move(c)) {}
    bool Avvia(const QString& programma) override { return interno->Avvia(programma); }
    bool Attivo() override { return interno->Attivo(); }
    bool Scrivi(const QByteArray& trama) override
    {
        if (trama.size() > 2)
            ++conteggio[static_cast<uint8_t>(trama[2])];
        return interno->Scrivi(trama);
    }
    QByteArray LeggiDisponibili() override { return interno->LeggiDisponibili(); }
    std::map<int, int> conteggio;

private:
    std::unique_ptr<CanalePipe> interno;
};

double Ms(std::chrono::steady_clock::time_point a, std::chrono::steady_clock::time_point b)
{
    return std::chrono::duration<double, std::milli>(b - a).count();
}

struct Misura {
    double avvio = 0;     // message table, firmware image, process started
    double ricerca = 0;   // the search to state 2
    double polling = 0;   // first polling step
    double totale = 0;
    int transazioni = 0;  // ECU frames (pipe command 6)
    int aperture = 0;     // port openings (command 3, each with the link's probe)
    int altri = 0;        // commands 2, 10, 4 (map and axis reads), ...
    bool connesso = false;
};

Misura UnaConnessione(const QString& ini)
{
    Misura m;
    ReimpostaGlobaliCore();
    ReimpostaGlobaliCiclo();
    ReimpostaGlobaliRicerca();
    ReimpostaImmagineFirmware();
    Pagine = ServiziPagine();

    const auto t0 = std::chrono::steady_clock::now();
    LeggiSetCom(QStringLiteral(APP_DIR "/bin/SetCom.ini"));
    PathFlash = QStringLiteral(APP_DIR "/bin/Flash.ini");
    IdFirmwareImmagine = LeggiIdFirmwareImmagine(QStringLiteral(APP_DIR "/bin/VeskOBDInj468.dvh"));
    PathPortCom = QStringLiteral(APP_DIR "/bin/PortCom.ini");
    qputenv("LINK_INI", ini.toLocal8Bit());
    CanaleContato canale(CreaCanaleProcesso());
    ImpostaCanale(&canale);
    if (!canale.Avvia(QStringLiteral(APP_DIR "/bin/Trelvo"))) {
        std::printf("cannot start Trelvo\n");
        ImpostaCanale(nullptr);
        return m;
    }
    const auto t1 = std::chrono::steady_clock::now();

    FlagRicercaEcu = 1;
    // The tick as the main window's timer runs it, split at the state change.
    Ciclo.RicercaEcu = [] { RicercaEcu(); };
    auto t2 = t1;
    Ciclo.VerificaFirmware = [&t2](const QByteArray& a, const QByteArray& b) {
        t2 = std::chrono::steady_clock::now();
        VerificaFirmwareDopoRicerca(a, b);
    };
    Timer1Tick();
    const auto t3 = std::chrono::steady_clock::now();

    m.connesso = StatoComunicazione == 2;
    m.avvio = Ms(t0, t1);
    m.ricerca = Ms(t1, t2);
    m.polling = Ms(t2, t3);
    m.totale = Ms(t0, t3);
    for (const auto& [comando, n] : canale.conteggio) {
        if (comando == CmdPipeTramaEcu)
            m.transazioni = n;
        else if (comando == CmdPipeApriPorta)
            m.aperture = n;
        else
            m.altri += n;
    }
    m.transazioni -= 1; // the first polling step's live read is not part of the connection
    TerminaProcessoCom();
    ImpostaCanale(nullptr);
    return m;
}

double Mediana(std::vector<double> v)
{
    std::sort(v.begin(), v.end());
    return v.empty() ? 0 : v[v.size() / 2];
}

} // namespace

int main(int argc, char** argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    const int giri = argc > 1 ? std::max(1, std::atoi(argv[1])) : 5;

    QTemporaryDir dir;
    const QString ini = dir.filePath("Link.ini");
    {
        // The demo's settings: the simulated ECU on port 0 (USB).
        QFile f(ini);
        if (!f.open(QIODevice::WriteOnly))
            return 1;
        f.write("[PORT 0]\nsim\n[SETTLE MS]\n10\n");
    }

    std::vector<double> avvio, ricerca, polling, totale;
    Misura ultima;
    for (int i = 0; i < giri; ++i) {
        ultima = UnaConnessione(ini);
        if (!ultima.connesso) {
            std::printf("run %d: not connected (state %d)\n", i + 1, StatoComunicazione);
            return 1;
        }
        avvio.push_back(ultima.avvio);
        ricerca.push_back(ultima.ricerca);
        polling.push_back(ultima.polling);
        totale.push_back(ultima.totale);
    }
    std::printf("connection to the simulated ECU behind Trelvo, %d runs (median ms)\n", giri);
    std::printf("  start-up (message table, firmware image, process):  %8.1f\n", Mediana(avvio));
    std::printf("  search to connected (state 2):                      %8.1f\n", Mediana(ricerca));
    std::printf("    of which fixed waits of the search:                 1500.0\n");
    std::printf("  first polling step:                                 %8.1f\n", Mediana(polling));
    std::printf("  start-up to connected and polling:                  %8.1f\n", Mediana(totale));
    std::printf("  ECU transactions of the connection: %d (+ %d port opening with the link's probe, %d other pipe commands)\n",
                ultima.transazioni, ultima.aperture, ultima.altri);
    return 0;
}
