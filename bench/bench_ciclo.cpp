// The program's 50 ms cycle polling the simulated ECU through the real
// communication process (Trelvo, port 0 = the built-in simulated ECU), for a
// minute by default. Prints the live blocks read per second, and the CPU and
// wake-ups a second of the program, of the communication process and of an
// idle Qt program with a 50 ms timer run beside as the baseline, with the
// load average.
//   bench_ciclo [seconds]
#include "core/CanalePipe.h"
#include "core/Globali.h"
#include "core/Pipe.h"
#include "core/SetCom.h"
#include "cycle/CicloComunicazione.h"
#include "cycle/Polling.h"

#include "Misure.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>
#include <QProcess>
#include <QThread>
#include <QTimer>
#include <sys/resource.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>

namespace {

// The baseline: an idle Qt program with a 50 ms timer that does nothing.
int ProgrammaInattivo(int argc, char** argv, int secondi)
{
    QCoreApplication app(argc, argv);
    QTimer t;
    QObject::connect(&t, &QTimer::timeout, [] {});
    t.start(50);
    QTimer::singleShot(secondi * 1000, &app, &QCoreApplication::quit);
    return app.exec();
}

} // namespace

int main(int argc, char** argv)
{
    if (argc > 2 && QByteArray(argv[1]) == "--idle")
        return ProgrammaInattivo(argc, argv, atoi(argv[2]));
    QCoreApplication app(argc, argv);
    const int secondi = argc > 1 ? std::max(5, atoi(argv[1])) : 60;
    misure::StampaCarico("at the start");

    LeggiSetCom(QStringLiteral(SOURCE_DIR "/data/bin/SetCom.ini"));
    if (Messaggi.size() < 16) {
        std::printf("message table not read\n");
        return 1;
    }
    QTemporaryDir dir;
    const QString ini = dir.filePath("Link.ini");
    {
        QFile f(ini);
        if (!f.open(QIODevice::WriteOnly) || f.write("[PORT 0]\nsim\n") <= 0) {
            std::printf("cannot write %s\n", qPrintable(ini));
            return 1;
        }
    }
    qputenv("LINK_INI", ini.toLocal8Bit());
    auto canale = CreaCanaleProcesso();
    ImpostaCanale(canale.get());
    if (!canale->Avvia(QStringLiteral(APP_DIR "/bin/Trelvo"))) {
        std::printf("cannot start %s\n", APP_DIR "/bin/Trelvo");
        return 1;
    }
    // The connection as the search makes it: reset, then port 0.
    QByteArray r;
    InviaComando(CmdPipeReset, QByteArray(1, '\0'), AttesaPipe_usec, r);
    if (InviaComando(CmdPipeApriPorta, QByteArray(1, '\0'), AttesaPipe_usec, r) != PipeOk || StatoEcu != 1) {
        std::printf("no ECU on port 0\n");
        return 1;
    }
    StatoComunicazione = 2;
    PrimoAvvio = 0;

    // One tick of the main window's timer; a live block counts when the
    // tick stored a new reply of message 1.
    long tick = 0, blocchiLive = 0, altriBlocchi = 0;
    QTimer timer1;
    timer1.setInterval(50);
    QObject::connect(&timer1, &QTimer::timeout, [&] {
        if (GuardiaTimer1)
            return;
        ++tick;
        Messaggi[MsgLive].Risposta.clear();
        const QByteArray stato = Messaggi[MsgStato].Risposta;
        Timer1Tick();
        if (!Messaggi[MsgLive].Risposta.isEmpty())
            ++blocchiLive;
        if (Messaggi[MsgStato].Risposta.constData() != stato.constData())
            ++altriBlocchi;
    });

    // The idle baseline runs beside, under the same load.
    QProcess inattivo;
    inattivo.start(QCoreApplication::applicationFilePath(), {"--idle", QString::number(secondi + 5)});
    if (!inattivo.waitForStarted(5000)) {
        std::printf("cannot start the idle baseline\n");
        return 1;
    }
    const pid_t pidInattivo = static_cast<pid_t>(inattivo.processId());
    const pid_t pidTrelvo = misure::Figlio("Trelvo");
    QThread::msleep(500); // past its start-up

    const misure::Campione prog0 = misure::Leggi(getpid());
    const misure::Campione link0 = misure::Leggi(pidTrelvo);
    const misure::Campione idle0 = misure::Leggi(pidInattivo);
    QElapsedTimer orologio;
    orologio.start();
    timer1.start();
    QTimer::singleShot(secondi * 1000, &app, &QCoreApplication::quit);
    app.exec();
    timer1.stop();
    const double wall = orologio.nsecsElapsed() / 1e9;
    const misure::Campione prog1 = misure::Leggi(getpid());
    const misure::Campione link1 = misure::Leggi(pidTrelvo);
    const misure::Campione idle1 = misure::Leggi(pidInattivo);
    inattivo.kill();
    inattivo.waitForFinished(2000);

    std::printf("cycle against the simulated ECU in Trelvo, %.1f s of polling\n", wall);
    std::printf("  ticks %ld (%.1f/s), live blocks %ld (%.2f/s), status blocks read %ld, state %d, search flag %d\n",
                tick, tick / wall, blocchiLive, blocchiLive / wall, altriBlocchi, StatoComunicazione, FlagRicercaEcu);
    misure::StampaRiga("program (polling)", prog0, prog1, wall);
    misure::StampaRiga("Trelvo (built-in simulated ECU)", link0, link1, wall);
    misure::StampaRiga("idle Qt program, 50 ms timer", idle0, idle1, wall);
    const double cpuProg = 100.0 * (prog1.cpu - prog0.cpu) / wall;
    const double cpuLink = 100.0 * (link1.cpu - link0.cpu) / wall;
    const double cpuIdle = 100.0 * (idle1.cpu - idle0.cpu) / wall;
    const double risvegliProg = (prog1.risvegli - prog0.risvegli) / wall;
    std::printf("  program / idle CPU ratio %.2f (goal under 3); program CPU %s 2 %%; wake-ups %s 60 a second; "
                "Trelvo CPU %s 3 %%\n",
                cpuIdle > 0 ? cpuProg / cpuIdle : 0.0, cpuProg < 2 ? "under" : "OVER",
                risvegliProg < 60 ? "under" : "OVER", cpuLink < 3 ? "under" : "OVER");
    misure::StampaCarico("at the end");

    InviaComando(CmdPipeFine, QByteArray(), AttesaPipe_usec, r);
    ImpostaCanale(nullptr);
    return 0;
}
