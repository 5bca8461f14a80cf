// The live display of the real main window against the simulated ECU in the
// communication process: the program's own main window (every page window,
// the status bar, the changeover-switch replica, the general page in front,
// offscreen unless a platform is chosen) connects by its own search and polls
// with its 50 ms cycle. First a baseline with the cycle alone (the display
// timer stopped), then the same time again with a display tick every 100 ms.
// Prints the program's CPU time per second of wall time for both, and the
// median and 99th percentile of one display tick: the refresh procedures the
// tick calls on the general page and the repaints they cause (the tick's own
// pass over pending events, where a due cycle tick would run, is left out).
//   bench_display [seconds]
#include "core/CanalePipe.h"
#include "core/Dialoghi.h"
#include "core/Globali.h"
#include "core/ImmagineFirmware.h"
#include "core/Lingue.h"
#include "core/Pagine.h"
#include "core/Pipe.h"
#include "core/SetCom.h"
#include "cycle/CicloComunicazione.h"
#include "cycle/Richieste.h"
#include "ecu/Mappa.h"
#include "ui/live/FrmBar.h"
#include "ui/live/FrmCommutatore.h"
#include "ui/shell/Finestre.h"
#include "ui/shell/MDIFrm.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFile>
#include <QTemporaryDir>
#include <QTimer>
#include <sys/resource.h>

#include <algorithm>
#include <cstdio>
#include <functional>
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

struct Fase {
    double wall = 0;
    double cpu = 0;
    long liveLetti = 0;
};

// The main window's cycle runs; `display` (when given) every 100 ms.
Fase Esegui(MDIFrm& mdi, int secondi, const std::function<void()>& display)
{
    Fase f;
    // After the main window's own tick: a live block counts when the tick
    // stored a new reply of message 1.
    QMetaObject::Connection conta = QObject::connect(&mdi.Timer1, &QTimer::timeout, [&] {
        if (!Messaggi[MsgLive].Risposta.isEmpty())
            ++f.liveLetti;
        Messaggi[MsgLive].Risposta.clear();
    });
    QTimer timer2;
    timer2.setInterval(100);
    if (display)
        QObject::connect(&timer2, &QTimer::timeout, display);

    const double cpu0 = CpuProgrammaS();
    QElapsedTimer orologio;
    orologio.start();
    if (display)
        timer2.start();
    Attendi(secondi * 1000);
    timer2.stop();
    f.wall = orologio.nsecsElapsed() / 1e9;
    f.cpu = CpuProgrammaS() - cpu0;
    QObject::disconnect(conta);
    return f;
}

double Percentile(std::vector<double> v, double p)
{
    if (v.empty())
        return 0;
    std::sort(v.begin(), v.end());
    const size_t i = std::min(v.size() - 1, static_cast<size_t>(p * (v.size() - 1) + 0.5));
    return v[i];
}

// Counts the paints of the watched controls, to show that the ticks repaint.
struct ContaPitture : QObject {
    long n = 0;
    bool eventFilter(QObject*, QEvent* e) override
    {
        if (e->type() == QEvent::Paint)
            ++n;
        return false;
    }
};

} // namespace

int main(int argc, char** argv)
{
    // The offscreen platform warns at every step of the splash's fade.
    qInstallMessageHandler([](QtMsgType, const QMessageLogContext&, const QString& m) {
        if (!m.startsWith(QLatin1String("This plugin does not support")))
            std::fprintf(stderr, "%s\n", qPrintable(m));
    });
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    const int secondi = argc > 1 ? std::max(5, atoi(argv[1])) : 60;
    std::printf("load average at start: %s\n", CaricoMedio().constData());

    QTemporaryDir dir;
    // The demo car with the key on, the engine started and the speed and
    // throttle changing every few seconds, so that the shown values move.
    QByteArray scenario = "[SEED]\n1\n[WARMUP S]\n30\n[TIME]\n200 key on\n[TIME]\n600 start\n";
    for (int i = 0; i < 2 * secondi; ++i) {
        const int ms = 3000 + i * 2000;
        scenario += "[TIME]\n" + QByteArray::number(ms) + (i % 2 ? " rpm 900\n" : " rpm 3200\n");
        scenario += "[TIME]\n" + QByteArray::number(ms + 700) + " throttle " + QByteArray::number(10 + (i * 17) % 60) + "\n";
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
    // The shipped data of the base folder; the port search starts at port 0.
    CartellaBase = QStringLiteral(APP_DIR);
    Lingue.SetPathDizionario(QStringLiteral(APP_DIR "/lng/diz.diz"));
    Lingue.SetPathAttualeLingua(dir.filePath("diz.con"));
    Lingue.LoadDizionario();
    LeggiSetCom(QStringLiteral(APP_DIR "/bin/SetCom.ini"));
    if (Messaggi.size() < 16) {
        std::printf("message table not read\n");
        return 1;
    }
    PathFlash = QStringLiteral(APP_DIR "/bin/Flash.ini");
    IdFirmwareImmagine = LeggiIdFirmwareImmagine(QStringLiteral(APP_DIR "/bin/VeskOBDInj468.dvh"));
    PathPortCom = dir.filePath("PortCom.ini");
    qputenv("LINK_INI", ini.toLocal8Bit());
    auto canale = CreaCanaleProcesso();
    ImpostaCanale(canale.get());
    if (!canale->Avvia(QStringLiteral(APP_DIR "/bin/Trelvo"))) {
        std::printf("cannot start %s\n", APP_DIR "/bin/Trelvo");
        return 1;
    }
    // A failure box must not wait for a click nobody gives: count it instead.
    int boxMostrati = 0;
    ImpostaGestoreBox([&](const RichiestaBox&) {
        ++boxMostrati;
        return QMessageBox::Ok;
    });

    // The program's main window: its load creates every window and starts
    // both timers; the first cycle tick runs the connection search.
    MDIFrm mdi;
    FinestraPrincipale = &mdi;
    mdi.Carica();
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
    if (!barra || !commutatore) {
        std::printf("the status bar or the switch replica is not the real window\n");
        return 1;
    }
    const bool generale = static_cast<bool>(Pagine.FrmGenerale_AggiornaStatoEcu);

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

    // Baseline: the cycle alone, every window in place.
    const Fase base = Esegui(mdi, std::max(5, secondi / 3), {});
    std::printf("load average after the baseline: %s\n", CaricoMedio().constData());

    ContaPitture pitture;
    for (int i = 0; i < NumElementiBarra - 1; ++i)
        barra->Casella(i)->installEventFilter(&pitture);
    for (auto* led : commutatore->ShpLevAct)
        led->installEventFilter(&pitture);
    std::vector<double> tickUs;
    tickUs.reserve(static_cast<size_t>(secondi) * 12);
    QElapsedTimer t;
    const Fase misura = Esegui(mdi, secondi, [&] {
        t.start();
        // What the display tick draws on the general page.
        Chiama(Pagine.FrmBar_VisulizzaBarraVariabili);
        Chiama(Pagine.Frmtasti_VisulizzaErrori);
        Chiama(Pagine.Frmtasti_VisualizzaPdate);
        Chiama(Pagine.FrmCommutatore_VisualizzaStatoCommutatore);
        Chiama(Pagine.FrmGenerale_VisualizzazioneBarreTempoInj);
        Chiama(Pagine.FrmGenerale_AggiornaStatoEcu);
        // The repaints the refresh asked for, done now.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::UpdateRequest);
        tickUs.push_back(t.nsecsElapsed() / 1e3);
    });

    std::printf("main window against the simulated ECU in Trelvo (%s platform, %dx%d), general page %s\n",
                qPrintable(app.platformName()), mdi.width(), mdi.height(),
                generale ? "refreshed" : "not built yet (placeholder)");
    std::printf("  baseline, cycle alone: %.1f s, %ld live blocks, program CPU %.1f ms/s = %.2f %% of one core\n",
                base.wall, base.liveLetti, 1000.0 * base.cpu / base.wall, 100.0 * base.cpu / base.wall);
    std::printf("  cycle + display:       %.1f s, %ld live blocks, program CPU %.1f ms/s = %.2f %% of one core\n",
                misura.wall, misura.liveLetti, 1000.0 * misura.cpu / misura.wall, 100.0 * misura.cpu / misura.wall);
    std::printf("  display ticks %zu: median %.0f us, p99 %.0f us, max %.0f us\n", tickUs.size(),
                Percentile(tickUs, 0.5), Percentile(tickUs, 0.99), Percentile(tickUs, 1.0));
    std::printf("  changeover requests %d, message boxes %d, fuel at the end %d\n", commutazioni, boxMostrati,
                Messaggi[MsgStato].Valore.size() > 1 ? Messaggi[MsgStato].Valore[1] : -1);
    std::printf("  bar boxes and LEDs painted %ld times (%.1f per tick)\n", pitture.n,
                tickUs.empty() ? 0.0 : double(pitture.n) / tickUs.size());
    std::printf("  last values: rpm \"%s\", pressure \"%s\", petrol \"%s\", gas \"%s\", reducer \"%s\" C\n",
                qPrintable(barra->TxtBarRpm->Testo()), qPrintable(barra->TxtBarPre->Testo()),
                qPrintable(barra->TxtBarIpt->Testo()), qPrintable(barra->TxtBarIGa->Testo()),
                qPrintable(barra->TxtBarlTVa->Testo()));
    std::printf("load average at the end: %s\n", CaricoMedio().constData());

    mdi.Timer1.stop();
    TerminaProcessoCom();
    ImpostaCanale(nullptr);
    FinestraPrincipale = nullptr;
    return 0;
}
