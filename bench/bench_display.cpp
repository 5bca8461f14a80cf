// The live display against the simulated ECU in the real communication
// process: the 50 ms cycle polls while the 100 ms display refresh redraws the
// status bar and the changeover-switch replica (real windows, offscreen unless
// a platform is chosen), with the general page when one is registered. First
// a baseline with the cycle alone, then the same with the display, each for
// the given time. Prints the program's CPU time per second of wall time for
// both, and the median and 99th percentile of one display tick (the refresh
// calls and the repaint they cause).
//   bench_display [seconds]
#include "core/CanalePipe.h"
#include "core/FiltroLive.h"
#include "core/Globali.h"
#include "core/Pagine.h"
#include "core/Pipe.h"
#include "core/SetCom.h"
#include "core/ImmagineFirmware.h"
#include "cycle/CicloComunicazione.h"
#include "cycle/RicercaEcu.h"
#include "cycle/Richieste.h"
#include "core/Dialoghi.h"
#include "ecu/Mappa.h"
#include "ui/live/FrmBar.h"
#include "ui/live/FrmCommutatore.h"
#include "ui/shell/LayoutPrincipale.h"
#include "ui/shell/Twips.h"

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

struct Fase {
    double wall = 0;
    double cpu = 0;
    long tick1 = 0;
    long liveLetti = 0;
};

// Runs the cycle (and the display when `display`) for `secondi`.
Fase Esegui(int secondi, const std::function<void()>& display)
{
    Fase f;
    QTimer timer1;
    timer1.setInterval(50);
    QObject::connect(&timer1, &QTimer::timeout, [&] {
        if (GuardiaTimer1)
            return;
        ++f.tick1;
        Messaggi[MsgLive].Risposta.clear();
        Timer1Tick();
        if (!Messaggi[MsgLive].Risposta.isEmpty())
            ++f.liveLetti;
    });
    QTimer timer2;
    timer2.setInterval(100);
    if (display)
        QObject::connect(&timer2, &QTimer::timeout, display);

    const double cpu0 = CpuProgrammaS();
    QElapsedTimer orologio;
    orologio.start();
    timer1.start();
    if (display)
        timer2.start();
    // A loop of its own: quitting the application would close the windows.
    QEventLoop ciclo;
    QTimer::singleShot(secondi * 1000, &ciclo, &QEventLoop::quit);
    ciclo.exec();
    timer1.stop();
    timer2.stop();
    f.wall = orologio.nsecsElapsed() / 1e9;
    f.cpu = CpuProgrammaS() - cpu0;
    return f;
}

// Counts the paints of the bar's controls, to show that a tick repaints.
struct ContaPitture : QObject {
    long n = 0;
    bool eventFilter(QObject*, QEvent* e) override
    {
        if (e->type() == QEvent::Paint)
            ++n;
        return false;
    }
};

double Percentile(std::vector<double> v, double p)
{
    if (v.empty())
        return 0;
    std::sort(v.begin(), v.end());
    const size_t i = std::min(v.size() - 1, static_cast<size_t>(p * (v.size() - 1) + 0.5));
    return v[i];
}

} // namespace

int main(int argc, char** argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    const int secondi = argc > 1 ? std::max(5, atoi(argv[1])) : 60;
    std::printf("load average at start: %s\n", CaricoMedio().constData());

    LeggiSetCom(QStringLiteral(SOURCE_DIR "/data/bin/SetCom.ini"));
    if (Messaggi.size() < 16) {
        std::printf("message table not read\n");
        return 1;
    }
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
        QFile s(sim), f(ini);
        if (!s.open(QIODevice::WriteOnly) || s.write(scenario) <= 0 || !f.open(QIODevice::WriteOnly)
            || f.write("[PORT 0]\nsim:" + sim.toLocal8Bit() + "\n") <= 0) {
            std::printf("cannot write %s\n", qPrintable(ini));
            return 1;
        }
    }
    PathFlash = QStringLiteral(APP_DIR "/bin/Flash.ini");
    IdFirmwareImmagine = LeggiIdFirmwareImmagine(QStringLiteral(APP_DIR "/bin/VeskOBDInj468.dvh"));
    PathPortCom = dir.filePath("PortCom.ini"); // none: the search starts at port 0
    qputenv("LINK_INI", ini.toLocal8Bit());
    auto canale = CreaCanaleProcesso();
    ImpostaCanale(canale.get());
    if (!canale->Avvia(QStringLiteral(APP_DIR "/bin/Trelvo"))) {
        std::printf("cannot start %s\n", APP_DIR "/bin/Trelvo");
        return 1;
    }
    // Every indicator of the bar configured, so that the panel shows too.

    // The windows as the main window lays them out on a 1280 x 800 client area.
    QWidget principale;
    principale.resize(1280, 800);
    DimFontSchede = 9;
    auto* commutatore = new FrmCommutatore(&principale);
    auto* barra = new FrmBar(&principale);
    const int H = Twips(800);
    const int altezzaBarra = H * 15 / 100;
    const int altoBarra = H - (altezzaBarra + 570);
    commutatore->move(Pixel(60), Pixel(altoBarra) + (Pixel(altezzaBarra) - commutatore->height()) / 2);
    barra->setGeometry(commutatore->x() + commutatore->width() + Pixel(90), Pixel(altoBarra),
                       1280 - commutatore->width() - Pixel(300), Pixel(altezzaBarra));
    principale.show();

    // The connection as the program makes it: the search reads the whole
    // ECU and shows the bar's lambda boxes when a probe is configured.
    FlagRicercaEcu = 1;
    InstallaRicercaEcu();
    Timer1Tick();
    if (StatoComunicazione != 2) {
        std::printf("no ECU on port 0\n");
        return 1;
    }

    // Every indicator of the bar configured, so that the panel shows too.
    MatSoglie[15] = static_cast<uint8_t>(MatSoglie[15] | 0xF0);
    barra->StretchBarra();

    // A failure box must not wait for a click nobody gives: count it instead.
    int boxMostrati = 0;
    ImpostaGestoreBox([&](const RichiestaBox&) {
        ++boxMostrati;
        return QMessageBox::Ok;
    });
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

    // Baseline: the cycle alone.
    const Fase base = Esegui(std::max(5, secondi / 3), {});
    std::printf("load average after the baseline: %s\n", CaricoMedio().constData());

    ContaPitture pitture;
    for (int i = 0; i < NumElementiBarra - 1; ++i)
        barra->Casella(i)->installEventFilter(&pitture);
    for (auto* led : commutatore->ShpLevAct)
        led->installEventFilter(&pitture);
    std::vector<double> tickUs;
    tickUs.reserve(static_cast<size_t>(secondi) * 12);
    QElapsedTimer t;
    const Fase misura = Esegui(secondi, [&] {
        t.start();
        barra->VisulizzaBarraVariabili();
        commutatore->VisualizzaStatoCommutatore();
        Chiama(Pagine.FrmGenerale_AggiornaStatoEcu);
        Chiama(Pagine.FrmGenerale_VisualizzazioneBarreTempoInj);
        // The repaints the refresh asked for, done now.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::UpdateRequest);
        tickUs.push_back(t.nsecsElapsed() / 1e3);
    });

    std::printf("display against the simulated ECU in Trelvo (%s platform)\n", qPrintable(app.platformName()));
    std::printf("  baseline, cycle alone: %.1f s, %ld ticks, %ld live blocks, program CPU %.1f ms/s = %.2f %% of one core\n",
                base.wall, base.tick1, base.liveLetti, 1000.0 * base.cpu / base.wall, 100.0 * base.cpu / base.wall);
    std::printf("  cycle + display:       %.1f s, %ld ticks, %ld live blocks, program CPU %.1f ms/s = %.2f %% of one core\n",
                misura.wall, misura.tick1, misura.liveLetti, 1000.0 * misura.cpu / misura.wall,
                100.0 * misura.cpu / misura.wall);
    std::printf("  display ticks %zu: median %.0f us, p99 %.0f us, max %.0f us\n", tickUs.size(),
                Percentile(tickUs, 0.5), Percentile(tickUs, 0.99), Percentile(tickUs, 1.0));
    std::printf("  changeover requests %d, message boxes %d, fuel at the end %d\n", commutazioni, boxMostrati,
                Messaggi[MsgStato].Valore.size() > 1 ? Messaggi[MsgStato].Valore[1] : -1);
    std::printf("  value boxes and LEDs painted %ld times (%.1f per tick)\n", pitture.n,
                tickUs.empty() ? 0.0 : double(pitture.n) / tickUs.size());
    std::printf("  last values: rpm \"%s\", pressure \"%s\", petrol \"%s\", gas \"%s\", reducer \"%s\" C\n",
                qPrintable(barra->TxtBarRpm->Testo()), qPrintable(barra->TxtBarPre->Testo()),
                qPrintable(barra->TxtBarIpt->Testo()), qPrintable(barra->TxtBarIGa->Testo()),
                qPrintable(barra->TxtBarlTVa->Testo()));
    std::printf("load average at the end: %s\n", CaricoMedio().constData());

    TerminaProcessoCom();
    ImpostaCanale(nullptr);
    return 0;
}
