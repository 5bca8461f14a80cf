// The live display of the real main window against the simulated ECU in the
// communication process: the program's own main window (every page window,
// the status bar, the changeover-switch replica, offscreen unless a platform
// is chosen), its data loaded by the start-up's own steps from the base
// folder, connects by its own search and polls with its 50 ms cycle. The
// demo car keeps moving (engine speed and throttle change several times a
// second, the gas level sits at the reserve so the replica blinks), so the
// values shown change at every tick.
//
// Phases of the same length: the cycle alone (the display timer stopped),
// the display tick every 100 ms with the general page in front, the same
// with the service pop-up over it and with the line page in front, and the
// cycle alone again. Prints for each the program's CPU time and wake-ups
// per second of wall time, what the display adds over the cycle alone, the
// median and 99th percentile of one display tick (the program's own tick
// and the repaints it causes), the paints per tick of the status bar, the
// replica, the page in front and the rest, and how many ticks changed the
// status bar's engine speed and the replica; each page beside the general
// page, measured in the same run.
// Each phase starts with a line on standard output ("phase ..."), so that
// a trace of the process can be cut by phase.
//   bench_display [seconds per display phase]
#include "core/Avvio.h"
#include "core/CanalePipe.h"
#include "core/ConfigScale.h"
#include "core/Dialoghi.h"
#include "core/Globali.h"
#include "core/Lingue.h"
#include "core/Pagine.h"
#include "core/Pipe.h"
#include "cycle/CicloComunicazione.h"
#include "cycle/Richieste.h"
#include "ecu/Mappa.h"
#include "ui/live/FrmBar.h"
#include "ui/live/FrmCommutatore.h"
#include "ui/shell/Aggiornamento.h"
#include "ui/shell/Finestre.h"
#include "ui/shell/MDIFrm.h"
#include "ui/shell/SelezioneScheda.h"

#include "AvvioBanco.h"
#include "Misure.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFile>
#include <QTemporaryDir>
#include <QTimer>
#include <sys/resource.h>

#include <algorithm>
#include <cstdio>
#include <vector>

namespace {

double CpuProgrammaS()
{
    rusage u{};
    getrusage(RUSAGE_SELF, &u);
    return u.ru_utime.tv_sec + u.ru_utime.tv_usec / 1e6 + u.ru_stime.tv_sec + u.ru_stime.tv_usec / 1e6;
}

QByteArray CaricoMedio()
{
    QFile f(QStringLiteral("/proc/loadavg"));
    if (!f.open(QIODevice::ReadOnly))
        return "?";
    return f.readAll().trimmed();
}

// Runs the event loop for that long (quitting the application would close
// its windows).
void Attendi(int ms)
{
    QEventLoop ciclo;
    QTimer::singleShot(ms, &ciclo, &QEventLoop::quit);
    ciclo.exec();
}

double Percentile(std::vector<double> v, double p)
{
    if (v.empty())
        return 0;
    std::sort(v.begin(), v.end());
    const size_t i = std::min(v.size() - 1, static_cast<size_t>(p * (v.size() - 1) + 0.5));
    return v[i];
}

// Counts every paint of every widget, by where the widget sits.
struct ContaPitture : QObject {
    enum Gruppo { Barra, Replica, Pagina, Altro, Gruppi };
    QWidget* barra = nullptr;
    QWidget* replica = nullptr;
    QWidget* pagina = nullptr;
    std::array<long, Gruppi> n{};
    bool eventFilter(QObject* o, QEvent* e) override
    {
        if (e->type() != QEvent::Paint || !o->isWidgetType())
            return false;
        auto* w = static_cast<QWidget*>(o);
        auto dentro = [w](QWidget* g) { return g && (g == w || g->isAncestorOf(w)); };
        ++n[dentro(barra) ? Barra : dentro(replica) ? Replica : dentro(pagina) ? Pagina : Altro];
        return false;
    }
};

struct Fase {
    const char* nome = "";
    double wall = 0;
    double cpu = 0;
    long liveLetti = 0;
    std::vector<double> tickUs;
    std::array<long, ContaPitture::Gruppi> pitture{};
    long cambiBarra = 0;
    long cambiReplica = 0;
    long long risvegli = 0; // context switches of the program, all threads
};

std::vector<QColor> ColoriReplica(const FrmCommutatore* c)
{
    std::vector<QColor> v;
    for (const auto* led : c->ShpLevAct)
        v.push_back(led->Riempimento());
    return v;
}

// The main window's cycle runs for that long; with `display` the program's
// display tick runs every 100 ms.
Fase Esegui(const char* nome, MDIFrm& mdi, int secondi, bool display, ContaPitture& pitture, FrmBar* barra,
            FrmCommutatore* replica)
{
    std::printf("phase %s\n", nome);
    std::fflush(stdout);
    Fase f;
    f.nome = nome;
    // After the main window's own tick: a live block counts when the tick
    // stored a reply of message 1 other than the last one (the reply stays:
    // the status bar shows values only while there is one).
    QByteArray ultima = Messaggi[MsgLive].Risposta;
    QMetaObject::Connection conta = QObject::connect(&mdi.Timer1, &QTimer::timeout, [&] {
        const QByteArray& r = Messaggi[MsgLive].Risposta;
        if (!r.isEmpty() && r != ultima)
            ++f.liveLetti;
        ultima = r;
    });
    QString rpm = barra->TxtBarRpm->Testo();
    std::vector<QColor> colori = ColoriReplica(replica);
    QTimer timer2;
    timer2.setInterval(100);
    QElapsedTimer t;
    QObject::connect(&timer2, &QTimer::timeout, [&] {
        t.start();
        Timer2Tick();
        // The repaints the tick asked for, done now.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::UpdateRequest);
        f.tickUs.push_back(t.nsecsElapsed() / 1e3);
        if (barra->TxtBarRpm->Testo() != rpm)
            ++f.cambiBarra;
        rpm = barra->TxtBarRpm->Testo();
        const std::vector<QColor> ora = ColoriReplica(replica);
        if (ora != colori)
            ++f.cambiReplica;
        colori = ora;
    });

    pitture.n = {};
    const long long risvegli0 = misure::Risvegli(getpid());
    const double cpu0 = CpuProgrammaS();
    QElapsedTimer orologio;
    orologio.start();
    if (display)
        timer2.start();
    Attendi(secondi * 1000);
    timer2.stop();
    f.wall = orologio.nsecsElapsed() / 1e9;
    f.cpu = CpuProgrammaS() - cpu0;
    f.risvegli = misure::Risvegli(getpid()) - risvegli0;
    f.pitture = pitture.n;
    QObject::disconnect(conta);
    return f;
}

// `pagina`: the general page's phase, which the other pages are set against.
void Stampa(const Fase& f, const Fase& base, const Fase* pagina = nullptr)
{
    const double quota = 100.0 * f.cpu / f.wall;
    const double quotaBase = 100.0 * base.cpu / base.wall;
    std::printf("  %-22s %5.1f s, %4ld live blocks, program CPU %5.1f ms/s = %.2f %% of one core", f.nome, f.wall,
                f.liveLetti, 1000.0 * f.cpu / f.wall, quota);
    if (&f != &base)
        std::printf(", display adds %.2f %% of one core (%.2f x the cycle alone)", quota - quotaBase,
                    quotaBase > 0 ? quota / quotaBase : 0.0);
    std::printf("\n      wake-ups %.1f a second", f.risvegli / f.wall);
    if (&f != &base)
        std::printf(" (cycle alone %.1f)", base.risvegli / base.wall);
    if (pagina && pagina != &f && pagina->risvegli > 0 && !pagina->tickUs.empty() && !f.tickUs.empty()) {
        std::printf(", %.2f x the general page's", (f.risvegli / f.wall) / (pagina->risvegli / pagina->wall));
        std::printf("\n      tick median %.2f x the general page's, display CPU %.2f x the general page's",
                    Percentile(f.tickUs, 0.5) / std::max(1.0, Percentile(pagina->tickUs, 0.5)),
                    (quota - quotaBase) / std::max(1e-9, 100.0 * pagina->cpu / pagina->wall - quotaBase));
    }
    std::printf("\n");
    if (f.tickUs.empty()) {
        std::printf("      paints: status bar %ld, replica %ld, page %ld, other %ld\n", f.pitture[0], f.pitture[1],
                    f.pitture[2], f.pitture[3]);
        return;
    }
    const double n = double(f.tickUs.size());
    std::printf("      ticks %zu: median %.0f us, p99 %.0f us, max %.0f us\n", f.tickUs.size(),
                Percentile(f.tickUs, 0.5), Percentile(f.tickUs, 0.99), Percentile(f.tickUs, 1.0));
    std::printf("      paints per tick: status bar %.1f, replica %.1f, page %.1f, other %.1f\n", f.pitture[0] / n,
                f.pitture[1] / n, f.pitture[2] / n, f.pitture[3] / n);
    std::printf("      ticks that changed the engine speed shown %.0f %%, the replica %.0f %%\n",
                100.0 * f.cambiBarra / n, 100.0 * f.cambiReplica / n);
}

} // namespace

int main(int argc, char** argv)
{
    PreparaPiattaformaBanco();
    QApplication app(argc, argv);
    const int secondi = argc > 1 ? std::max(5, atoi(argv[1])) : 60;
    std::printf("load average at start: %s\n", CaricoMedio().constData());

    QTemporaryDir dir;
    // The demo car in line mode with the key on, the engine started, the gas
    // level at the reserve (its LED blinks), engine speed and throttle
    // changing several times a second.
    QByteArray scenario = "[SEED]\n1\n[WARMUP S]\n30\n[CONFIG]\n" APP_DIR "/lng/02_lpg_1bar_line.xar\n"
                          "[TIME]\n100 level 0\n[TIME]\n200 key on\n[TIME]\n600 start\n";
    const int durata = 4 * secondi + 2 * std::max(5, secondi / 2) + 120;
    for (int i = 0; i < 3 * durata; ++i) {
        const int ms = 3000 + i * 333;
        scenario += "[TIME]\n" + QByteArray::number(ms) + " rpm " + QByteArray::number(900 + (i * 733) % 2600) + "\n";
        if (i % 2)
            scenario += "[TIME]\n" + QByteArray::number(ms + 150) + " throttle "
                        + QByteArray::number(10 + (i * 17) % 60) + "\n";
    }
    const QString sim = dir.filePath("Banco.sim");
    const QString ini = dir.filePath("Link.ini");
    {
        QFile s(sim), f(ini), c(dir.filePath("diz.con"));
        if (!s.open(QIODevice::WriteOnly) || s.write(scenario) <= 0 || !f.open(QIODevice::WriteOnly)
            || f.write("[PORT 0]\nsim:" + sim.toLocal8Bit() + "\n") <= 0 || !c.open(QIODevice::WriteOnly)
            || c.write("0\r\n") <= 0) {
            std::printf("cannot write the settings in %s\n", qPrintable(dir.path()));
            return 1;
        }
    }
    // A failure box must not wait for a click nobody gives: count it instead.
    int boxMostrati = 0;
    ImpostaGestoreBox([&](const RichiestaBox& b) {
        ++boxMostrati;
        std::printf("  box: %s\n", qPrintable(QString(b.testo).replace(QLatin1Char('\n'), QLatin1Char(' '))));
        return QMessageBox::Ok;
    });

    // The start-up's own steps on the shipped base folder, up to the main
    // window; the dictionary with language 0 from a current-language file of
    // its own, the port search starting at port 0.
    if (!PassiAvvioBanco(dir.filePath("diz.con"), dir.filePath("PortCom.ini")))
        return 1;
    qputenv("LINK_INI", ini.toLocal8Bit());
    auto canale = CreaCanaleProcesso();
    ImpostaCanale(canale.get());
    if (!canale->Avvia(QStringLiteral(APP_DIR "/bin/Trelvo"))) {
        std::printf("cannot start %s\n", APP_DIR "/bin/Trelvo");
        return 1;
    }

    // The program's main window: its load creates every window and starts
    // both timers; the first cycle tick runs the connection search.
    MDIFrm mdi;
    FinestraPrincipale = &mdi;
    mdi.Carica();
    std::printf("message boxes at window creation: %d\n", boxMostrati);
    // A common laptop screen rather than the offscreen platform's default.
    mdi.showNormal();
    mdi.resize(1280, 800);
    for (int i = 0; i < 300 && StatoComunicazione != 2; ++i)
        Attendi(100);
    mdi.Timer2.stop();
    if (StatoComunicazione != 2) {
        std::printf("no ECU on port 0\n");
        return 1;
    }
    auto* barra = qobject_cast<FrmBar*>(Finestre.FrmBar.data());
    auto* commutatore = qobject_cast<FrmCommutatore*>(Finestre.FrmCommutatore.data());
    if (!barra || !commutatore || !Finestre.FrmGenerale || !Finestre.FrmRetta) {
        std::printf("a window of the display is not the real one\n");
        return 1;
    }

    // The fitter presses the switch until the car runs on gas (the ECU
    // refuses while the reducer is cold), so the gas values show and move.
    int commutazioni = 0;
    QTimer pulsante;
    pulsante.setInterval(3000);
    QObject::connect(&pulsante, &QTimer::timeout, [&] {
        if (Messaggi[MsgStato].Valore.size() > 1 && Messaggi[MsgStato].Valore[1] == 0
            && RichiediOperazione(RichiestaCommutazione, false))
            ++commutazioni;
    });
    pulsante.start();

    ContaPitture pitture;
    pitture.barra = barra;
    pitture.replica = commutatore;
    app.installEventFilter(&pitture);
    const int base = std::max(5, secondi / 2);

    SelezioneScheda(SchedaGenerale);
    pitture.pagina = Finestre.FrmGenerale;
    const Fase prima = Esegui("cycle alone", mdi, base, false, pitture, barra, commutatore);
    const Fase generale = Esegui("general page", mdi, secondi, true, pitture, barra, commutatore);
    SelezioneScheda(SchedaService);
    pitture.pagina = Finestre.FrmService;
    QCoreApplication::processEvents();
    const Fase servizio = Esegui("service page", mdi, secondi, true, pitture, barra, commutatore);
    SelezioneScheda(SchedaRetta);
    pitture.pagina = Finestre.FrmRetta;
    QCoreApplication::processEvents();
    const Fase retta = Esegui("line page", mdi, secondi, true, pitture, barra, commutatore);
    const Fase dopo = Esegui("cycle alone again", mdi, base, false, pitture, barra, commutatore);

    std::printf("main window against the simulated ECU in Trelvo (%s platform, %dx%d)\n",
                qPrintable(app.platformName()), mdi.width(), mdi.height());
    Fase insieme = prima;
    insieme.nome = "cycle alone, both";
    insieme.wall += dopo.wall;
    insieme.cpu += dopo.cpu;
    insieme.liveLetti += dopo.liveLetti;
    for (const Fase* f : {&prima, &dopo})
        Stampa(*f, *f);
    Stampa(generale, insieme);
    Stampa(servizio, insieme, &generale);
    Stampa(retta, insieme, &generale);
    std::printf("  changeover requests %d, message boxes %d, fuel at the end %d\n", commutazioni, boxMostrati,
                Messaggi[MsgStato].Valore.size() > 1 ? Messaggi[MsgStato].Valore[1] : -1);
    std::printf("  last values: rpm \"%s\", pressure \"%s\", petrol \"%s\", gas \"%s\", reducer \"%s\" C\n",
                qPrintable(barra->TxtBarRpm->Testo()), qPrintable(barra->TxtBarPre->Testo()),
                qPrintable(barra->TxtBarIpt->Testo()), qPrintable(barra->TxtBarIGa->Testo()),
                qPrintable(barra->TxtBarlTVa->Testo()));
    std::printf("load average at the end: %s\n", CaricoMedio().constData());

    app.removeEventFilter(&pitture);
    mdi.Timer1.stop();
    TerminaProcessoCom();
    ImpostaCanale(nullptr);
    FinestraPrincipale = nullptr;
    return 0;
}
