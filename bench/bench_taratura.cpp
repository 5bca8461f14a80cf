// A whole calibration as the program runs it (the page's parameter check,
// then the run: logs, pending-restore file, phases 1 to 6, the final read;
// the fast parameter file and the shipped system configurations, Ok pressed
// at once) against the simulated engine on virtual time, in process: the
// program's pipe client, the link core and the simulated ECU on one clock.
// Prints the CPU time the run takes (and its user and system shares), its
// virtual time and its pipe transactions, and as the baseline the CPU time
// of the same transactions sent at the same virtual times on a fresh bench
// (the engine model does the same work in both): plain, as the polling
// cycle reads them, and as the cycle polls them (its read, and one event
// pass per tick of its timer), measured in the same run, with the load
// average.
//   bench_taratura [runs]
#include "calibration/FasiTaratura.h"
#include "calibration/Taratura.h"
#include "core/ConfigScale.h"
#include "core/Globali.h"
#include "core/Lingue.h"
#include "core/ModGlobFunct.h"
#include "core/Pipe.h"
#include "core/PostElaborazione.h"
#include "core/SetCom.h"
#include "core/Tempo.h"
#include "cycle/Polling.h"
#include "ecu/Mappa.h"
#include "ecu/Transazione.h"
#include "link/CanaleInterno.h"
#include "link/Link.h"
#include "link/SimLine.h"
#include "sim/SimEcu.h"

#include "Misure.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <algorithm>
#include <cstdio>
#include <ctime>
#include <memory>
#include <sys/resource.h>

namespace {

// CPU time of this thread (ms): on a shared machine the wall clock also
// counts the time other processes held the core.
double CpuMs()
{
    timespec ts{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &ts);
    return double(ts.tv_sec) * 1e3 + double(ts.tv_nsec) / 1e6;
}

// User and system CPU time of this thread (ms). The kernel counts the split
// at its tick (4 ms here): it is a sample, right only over many runs, while
// CpuMs is exact.
struct UtenteSistema {
    double utente = 0, sistema = 0;
};

UtenteSistema UtenteSistemaMs()
{
    rusage u{};
    getrusage(RUSAGE_THREAD, &u);
    return {double(u.ru_utime.tv_sec) * 1e3 + double(u.ru_utime.tv_usec) / 1e3,
            double(u.ru_stime.tv_sec) * 1e3 + double(u.ru_stime.tv_usec) / 1e3};
}

// CPU time of a stretch of work, whole and split.
struct Cpu {
    double ms = 0;
    UtenteSistema split;
    Cpu& operator+=(const Cpu& c)
    {
        ms += c.ms;
        split.utente += c.split.utente;
        split.sistema += c.split.sistema;
        return *this;
    }
};

class MisuraCpu {
public:
    MisuraCpu() : c0(CpuMs()), s0(UtenteSistemaMs()) {}
    Cpu Fine() const
    {
        const double c = CpuMs();
        const UtenteSistema s = UtenteSistemaMs();
        return {c - c0, {s.utente - s0.utente, s.sistema - s0.sistema}};
    }

private:
    double c0;
    UtenteSistema s0;
};

struct Banco {
    OrologioFinto orologio;
    OrologioLinkCondiviso orologioLink{orologio};
    std::shared_ptr<sim::SimEcu> ecu;
    std::unique_ptr<Link> link;
    std::unique_ptr<CanaleInterno> canale;

    explicit Banco(const sim::Scenario& s) : ecu(std::make_shared<sim::SimEcu>(s))
    {
        ImpostaOrologio(&orologio);
        ImpostazioniLink cfg;
        cfg.porte.insert(0, "sim");
        auto e = ecu;
        OrologioLink* ol = &orologioLink;
        link = std::make_unique<Link>(cfg, orologioLink, [e, ol](int, const QString& d) -> std::unique_ptr<LineaSeriale> {
            if (d != QLatin1String("sim"))
                return nullptr;
            return std::make_unique<SimLine>(e, *ol, 0.0);
        });
        canale = std::make_unique<CanaleInterno>(*link, orologioLink);
        ImpostaCanale(canale.get());
        canale->Avvia(QString());
    }
    ~Banco()
    {
        ImpostaCanale(nullptr);
        ImpostaOrologio(nullptr);
    }
    void Avanza(double ms)
    {
        const double fine = orologio.Usec() + ms * 1000.0;
        while (true) {
            const double t = link->ProssimoLavoroUsec();
            if (t < 0 || t > fine)
                break;
            if (t > orologio.Usec())
                orologio.t = t;
            if (!link->LavoroDiFondo())
                break;
        }
        if (orologio.Usec() < fine)
            orologio.t = fine;
        if (link->Linea())
            link->Linea()->Inattivo();
    }
    bool Connetti()
    {
        QByteArray r;
        InviaComando(2, QByteArray(1, '\0'), AttesaPipe_usec, r);
        InviaComando(3, QByteArray(1, '\0'), AttesaPipe_usec, r);
        return StatoEcu == 1;
    }
};

// One pipe transaction of the run: when it was sent (after the run's start)
// and what.
struct Registrata {
    double dopoUsec = 0;
    int comando = 0;
    QByteArray dati;
    int messaggio = -1; // a message read: the message whose request it is
};

// The message a frame reads, as the polling cycle would read it (-1: none).
int MessaggioLetto(int comando, const QByteArray& dati)
{
    if (comando != CmdPipeTramaEcu)
        return -1;
    for (std::size_t m = 0; m < Messaggi.size(); ++m)
        if (!Messaggi[m].Richiesta.isEmpty() && HexInStringa(Messaggi[m].Richiesta) == dati)
            return int(m);
    return -1;
}

struct Esito {
    Cpu cpu;
    double virtualeS = 0;
    std::vector<Registrata> transazioni;
    EsitoTaratura risultato = -1;
};

sim::Scenario ScenarioBanco()
{
    sim::Scenario s;
    s.warmupS = 30;
    return s;
}

// Connected, engine running and warm, the messages read as a connection reads them.
bool Prepara(Banco& b)
{
    if (!b.Connetti())
        return false;
    b.ecu->keyOn();
    b.ecu->start();
    b.Avanza(300'000);
    for (int m : {3, 15, 2, 9, 1})
        Transazione::LeggiMessaggio(m);
    Transazione::LeggiMessaggio(MsgProduzione);
    FattoreRpm = CalcolaFattoreRpm(Messaggi[3].Valore[1], Messaggi[3].Valore[0]);
    AggiornaPassoCorrezione();
    LeggiMappa(MappaCorrezione, MatSoglie);
    return true;
}

Esito UnaTaratura()
{
    ReimpostaTaratura();
    Banco b(ScenarioBanco());
    Esito e;
    if (!Prepara(b))
        return e;
    PaginaTaratura.Visibile = [](const QString& c, bool v) {
        if (c == QLatin1String("CmdCalOk") && v)
            ConfermaTaratura = true;
    };
    static bool riuscita;
    riuscita = false;
    PaginaTaratura.MostraMappa = [](int) { riuscita = true; };
    b.canale->traccia.clear();
    const double v0 = b.orologio.Usec();
    const MisuraCpu misura;
    // What the page's Start does (the parameter file checked once), then
    // the whole run as the tick runs it: logs, pending-restore file, the six
    // phases, the final read and the page's ending.
    QString errore;
    CaricaParametriTaratura(PathParaTun, errore);
    ImpostaParametroTaratura(QStringLiteral("Temp taratura"), 50);
    ImpostaParametroTaratura(QStringLiteral("Rpm minimi"), 200);
    AnnullaTaratura = false;
    FaseTaratura = 0;
    StatoComunicazione = 7;
    EseguiTaratura();
    e.cpu = misura.Fine();
    e.virtualeS = (b.orologio.Usec() - v0) / 1e6;
    e.risultato = riuscita ? TaraturaRiuscita : TaraturaErroreLink;
    for (const VocePipe& x : b.canale->traccia)
        if (x.richiesta && x.byte.size() >= 8)
            e.transazioni.push_back({x.tUsec - v0, static_cast<uint8_t>(x.byte[2]), x.byte.mid(8)});
    for (Registrata& r : e.transazioni)
        r.messaggio = MessaggioLetto(r.comando, r.dati);
    return e;
}

// The baseline: the run's own pipe transactions sent again at the same
// virtual times on a fresh bench set up the same way. The engine model goes
// through the same drive (the same writes at the same moments), so what is
// left between the two is the program's own work around the transactions.
// Plain: every frame sent as it is and its reply left alone (stricter than
// polling). As polling: a message read goes through the read the program
// uses for a single message (its request made from the message, its reply
// checked and decoded into the message), the other frames plain; neither
// returns to the event loop between transactions. As the cycle polls: the
// program's polling runs from the main window's 50 ms timer, each tick one
// pass of the event loop (the timer's wake-up) before its reads, and reads
// a message with the cycle's own read; so here one event pass at every tick
// of the run's virtual time, then the transactions of that tick, message
// reads through the cycle's read, the other frames plain.
enum class ModoReplica { Piana, ComePolling, ComeCiclo };

constexpr double TickCicloUsec = 50'000; // the main window's timer

// The measured part of a baseline, apart so that a profiler (callgrind's
// --toggle-collect) can count it alone, without the bench's set-up.
[[gnu::noinline]] void Ripeti(Banco& b, const std::vector<Registrata>& transazioni, double durataUsec, ModoReplica modo)
{
    const double t0 = b.orologio.Usec();
    double prossimoTick = t0;
    auto tick = [&](double finoA) {
        for (; prossimoTick <= finoA; prossimoTick += TickCicloUsec) {
            if (b.orologio.t < prossimoTick)
                b.orologio.t = prossimoTick;
            AttesaUsec(0); // one pass of the event loop
        }
    };
    QByteArray r;
    for (const Registrata& x : transazioni) {
        if (modo == ModoReplica::ComeCiclo)
            tick(t0 + x.dopoUsec);
        if (b.orologio.t < t0 + x.dopoUsec)
            b.orologio.t = t0 + x.dopoUsec;
        if (modo == ModoReplica::ComePolling && x.messaggio >= 0)
            Transazione::LeggiMessaggio(x.messaggio);
        else if (modo == ModoReplica::ComeCiclo && x.messaggio >= 0)
            LeggiMessaggioCiclico(x.messaggio);
        else
            InviaComando(x.comando, x.dati, AttesaPipe_usec, r);
    }
    if (modo == ModoReplica::ComeCiclo)
        tick(t0 + durataUsec);
    asm volatile("" ::: "memory");
}

Cpu Replica(const std::vector<Registrata>& transazioni, double durataUsec, ModoReplica modo)
{
    Banco b(ScenarioBanco());
    Prepara(b);
    const MisuraCpu misura;
    Ripeti(b, transazioni, durataUsec, modo);
    return misura.Fine();
}

// Kept apart (not inlined, nor a tail call) so that a profiler shows each
// baseline on its own.
[[gnu::noinline]] Cpu ReplicaPiana(const std::vector<Registrata>& t, double d)
{
    Cpu c = Replica(t, d, ModoReplica::Piana);
    asm volatile("" ::: "memory");
    return c;
}
[[gnu::noinline]] Cpu ReplicaComePolling(const std::vector<Registrata>& t, double d)
{
    Cpu c = Replica(t, d, ModoReplica::ComePolling);
    asm volatile("" ::: "memory");
    return c;
}
[[gnu::noinline]] Cpu ReplicaComeCiclo(const std::vector<Registrata>& t, double d)
{
    Cpu c = Replica(t, d, ModoReplica::ComeCiclo);
    asm volatile("" ::: "memory");
    return c;
}

double Mediana(std::vector<double> v)
{
    if (v.empty())
        return 0;
    std::sort(v.begin(), v.end());
    const std::size_t n = v.size();
    return n % 2 ? v[n / 2] : (v[n / 2 - 1] + v[n / 2]) / 2;
}

// The ratio of the sums, and the median of each run's own ratio: a run and
// its baselines are measured one right after the other, so the median is
// the one a neighbour that comes and goes on a shared machine sways least.
void StampaRapporto(const char* nome, const Cpu& base, const Cpu& run, const std::vector<double>& rapporti, int giri)
{
    std::printf("baseline %s %.2f ms a run (user %.2f, system %.2f): ratio %.2f, median of the runs' ratios %.2f\n",
                nome, base.ms / giri, base.split.utente / giri, base.split.sistema / giri,
                base.ms > 0 ? run.ms / base.ms : 0.0, Mediana(rapporti));
}

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    const int giri = argc > 1 ? std::max(1, atoi(argv[1])) : 5;
    misure::StampaCarico("at the start");
    LeggiSetCom(QStringLiteral(SOURCE_DIR "/data/bin/SetCom.ini"));
    CaricaFileScale(QStringLiteral(SOURCE_DIR "/data/lng/ConfigScale.ini"), RigheConfigScale);
    LeggiTipo_Inj_SensLevel_Lambda(RigheConfigScale);
    AttesaPipe_usec = 3'000'000;
    AttesaGlobale_usec = 100'000;
    MolAttesaGlobale = 20;
    QTemporaryDir dir;
    ImpostaPercorsi(dir.path());
    QDir(dir.path()).mkpath("lng");
    QDir(dir.path()).mkpath("Tune");
    QFile::copy(QStringLiteral(SOURCE_DIR "/tests/data/paratun/fast.txt"), PathParaTun);
    for (const QString& f : QDir(QStringLiteral(APP_DIR "/lng")).entryList({QStringLiteral("*.xar")}))
        QFile::copy(QStringLiteral(APP_DIR "/lng/") + f, dir.filePath(QStringLiteral("lng/") + f));
    Lingue.SetPathDizionario(QStringLiteral(APP_DIR "/lng/diz.diz"));
    Lingue.LoadDizionario();

    Cpu reale, base, basePolling, baseCiclo;
    std::vector<double> rapportiPiana, rapportiPolling, rapportiCiclo;
    for (int g = 0; g < giri; ++g) {
        const Esito e = UnaTaratura();
        const double durata = e.virtualeS * 1e6;
        const Cpu l = ReplicaPiana(e.transazioni, durata);
        const Cpu p = ReplicaComePolling(e.transazioni, durata);
        const Cpu c = ReplicaComeCiclo(e.transazioni, durata);
        const auto letti = std::count_if(e.transazioni.begin(), e.transazioni.end(),
                                         [](const Registrata& x) { return x.messaggio >= 0; });
        std::printf("run %d: result %d, %.1f s virtual, %zu transactions (%td message reads), %.1f ms CPU; "
                    "the same transactions plain %.1f ms CPU, as polling %.1f ms CPU, as the cycle polls %.1f ms CPU\n",
                    g + 1, e.risultato, e.virtualeS, e.transazioni.size(), letti, e.cpu.ms, l.ms, p.ms, c.ms);
        reale += e.cpu;
        rapportiPiana.push_back(e.cpu.ms / l.ms);
        rapportiPolling.push_back(e.cpu.ms / p.ms);
        rapportiCiclo.push_back(e.cpu.ms / c.ms);
        base += l;
        basePolling += p;
        baseCiclo += c;
    }
    std::printf("calibration %.2f ms a run (user %.2f, system %.2f; the split is the kernel's tick sample)\n",
                reale.ms / giri, reale.split.utente / giri, reale.split.sistema / giri);
    StampaRapporto("plain", base, reale, rapportiPiana, giri);
    StampaRapporto("as polling", basePolling, reale, rapportiPolling, giri);
    StampaRapporto("as the cycle polls", baseCiclo, reale, rapportiCiclo, giri);
    misure::StampaCarico("at the end");
    return 0;
}
