// A whole calibration as the program runs it (the page's parameter check,
// then the run: logs, pending-restore file, phases 1 to 6, the final read;
// the fast parameter file, Ok pressed at once) against the simulated engine
// on virtual time, in process: the
// program's pipe client, the link core and the simulated ECU on one clock.
// Prints the real time the run takes, its virtual time and its pipe
// transactions, and as the baseline the real time of the same number of
// plain live-value reads on the same bench, measured in the same run, with
// the load average.
//   bench_taratura [runs]
#include "calibration/FasiTaratura.h"
#include "calibration/Taratura.h"
#include "core/ConfigScale.h"
#include "core/Globali.h"
#include "core/Lingue.h"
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
#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>

#include <cstdio>
#include <memory>

namespace {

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

struct Esito {
    double realeMs = 0, virtualeS = 0;
    std::size_t transazioni = 0;
    EsitoTaratura risultato = -1;
};

Esito UnaTaratura()
{
    ReimpostaTaratura();
    sim::Scenario s;
    s.warmupS = 30;
    Banco b(s);
    Esito e;
    if (!b.Connetti())
        return e;
    b.ecu->keyOn();
    b.ecu->start();
    b.Avanza(300'000);
    for (int m : {3, 15, 2, 9, 1})
        Transazione::LeggiMessaggio(m);
    FattoreRpm = CalcolaFattoreRpm(Messaggi[3].Valore[1], Messaggi[3].Valore[0]);
    AggiornaPassoCorrezione();
    LeggiMappa(MappaCorrezione, MatSoglie);
    Transazione::LeggiMessaggio(MsgProduzione);
    PaginaTaratura.Visibile = [](const QString& c, bool v) {
        if (c == QLatin1String("CmdCalOk") && v)
            ConfermaTaratura = true;
    };
    static bool riuscita;
    riuscita = false;
    PaginaTaratura.MostraMappa = [](int) { riuscita = true; };
    b.canale->traccia.clear();
    const double v0 = b.orologio.Usec();
    QElapsedTimer t;
    t.start();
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
    e.realeMs = double(t.nsecsElapsed()) / 1e6;
    e.virtualeS = (b.orologio.Usec() - v0) / 1e6;
    e.risultato = riuscita ? TaraturaRiuscita : TaraturaErroreLink;
    for (const VocePipe& x : b.canale->traccia)
        e.transazioni += x.richiesta ? 1 : 0;
    return e;
}

// The baseline: that many reads of message 1 on a fresh bench.
double Letture(std::size_t n)
{
    sim::Scenario s;
    Banco b(s);
    b.Connetti();
    b.ecu->keyOn();
    b.ecu->start();
    b.Avanza(1000);
    QElapsedTimer t;
    t.start();
    for (std::size_t k = 0; k < n; ++k)
        Transazione::LeggiMessaggio(1);
    return double(t.nsecsElapsed()) / 1e6;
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
    Lingue.SetPathDizionario(QStringLiteral(APP_DIR "/lng/diz.diz"));
    Lingue.LoadDizionario();

    double reale = 0, base = 0;
    for (int g = 0; g < giri; ++g) {
        const Esito e = UnaTaratura();
        const double l = Letture(e.transazioni);
        std::printf("run %d: result %d, %.1f s virtual, %zu transactions, %.1f ms real; %zu plain reads %.1f ms\n", g + 1,
                    e.risultato, e.virtualeS, e.transazioni, e.realeMs, e.transazioni, l);
        reale += e.realeMs;
        base += l;
    }
    std::printf("calibration %.1f ms a run, baseline %.1f ms: ratio %.2f\n", reale / giri, base / giri,
                base > 0 ? reale / base : 0.0);
    misure::StampaCarico("at the end");
    return 0;
}
