// A whole calibration as the program runs it (the page's parameter check,
// then the run: logs, pending-restore file, phases 1 to 6, the final read;
// the fast parameter file and the shipped system configurations, Ok pressed
// at once) against the simulated engine on virtual time, in process: the
// program's pipe client, the link core and the simulated ECU on one clock.
// Prints the CPU time the run takes, its virtual time and its pipe
// transactions, and as the baseline the CPU time of the same transactions
// sent at the same virtual times on a fresh bench (the engine model does the
// same work in both), plain and as the polling cycle reads them, measured in
// the same run, with the load average.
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

namespace {

// CPU time of this thread (ms): on a shared machine the wall clock also
// counts the time other processes held the core.
double CpuMs()
{
    timespec ts{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &ts);
    return double(ts.tv_sec) * 1e3 + double(ts.tv_nsec) / 1e6;
}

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
    double realeMs = 0, virtualeS = 0;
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
    const double c0 = CpuMs();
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
    e.realeMs = CpuMs() - c0;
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
// polling). As polling: a message read goes through the polling cycle's own
// read (its request made from the message, its reply checked and decoded
// into the message), the other frames plain.
double Replica(const std::vector<Registrata>& transazioni, bool comePolling)
{
    Banco b(ScenarioBanco());
    Prepara(b);
    const double t0 = b.orologio.Usec();
    QByteArray r;
    const double c0 = CpuMs();
    for (const Registrata& x : transazioni) {
        if (b.orologio.t < t0 + x.dopoUsec)
            b.orologio.t = t0 + x.dopoUsec;
        if (comePolling && x.messaggio >= 0)
            Transazione::LeggiMessaggio(x.messaggio);
        else
            InviaComando(x.comando, x.dati, AttesaPipe_usec, r);
    }
    return CpuMs() - c0;
}

// Kept apart (not inlined) so that a profiler shows each baseline on its own.
[[gnu::noinline]] double ReplicaPiana(const std::vector<Registrata>& t) { return Replica(t, false); }
[[gnu::noinline]] double ReplicaComePolling(const std::vector<Registrata>& t) { return Replica(t, true); }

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

    double reale = 0, base = 0, basePolling = 0;
    for (int g = 0; g < giri; ++g) {
        const Esito e = UnaTaratura();
        const double l = ReplicaPiana(e.transazioni);
        const double p = ReplicaComePolling(e.transazioni);
        const auto letti = std::count_if(e.transazioni.begin(), e.transazioni.end(),
                                         [](const Registrata& x) { return x.messaggio >= 0; });
        std::printf("run %d: result %d, %.1f s virtual, %zu transactions (%td message reads), %.1f ms CPU; "
                    "the same transactions plain %.1f ms CPU, as polling %.1f ms CPU\n",
                    g + 1, e.risultato, e.virtualeS, e.transazioni.size(), letti, e.realeMs, l, p);
        reale += e.realeMs;
        base += l;
        basePolling += p;
    }
    std::printf("calibration %.1f ms a run; baseline plain %.1f ms: ratio %.2f; baseline as polling %.1f ms: ratio %.2f\n",
                reale / giri, base / giri, base > 0 ? reale / base : 0.0, basePolling / giri,
                basePolling > 0 ? reale / basePolling : 0.0);
    misure::StampaCarico("at the end");
    return 0;
}
