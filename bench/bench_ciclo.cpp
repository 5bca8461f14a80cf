// The program's 50 ms cycle polling the simulated ECU through the real
// communication process (Trelvo, port 0 = the built-in simulated ECU), for a
// minute by default. Prints the live blocks read per second and the CPU time
// the program (and, apart, the communication process) used per second of
// wall time.
//   bench_ciclo [seconds]
#include "core/CanalePipe.h"
#include "core/Globali.h"
#include "core/Pipe.h"
#include "core/SetCom.h"
#include "cycle/CicloComunicazione.h"
#include "cycle/Polling.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>
#include <QTimer>
#include <sys/resource.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>

namespace {

double CpuProgrammaS()
{
    rusage u{};
    getrusage(RUSAGE_SELF, &u);
    return u.ru_utime.tv_sec + u.ru_utime.tv_usec / 1e6 + u.ru_stime.tv_sec + u.ru_stime.tv_usec / 1e6;
}

// CPU seconds of our child named Trelvo (from /proc), -1 when not found.
double CpuTrelvoS()
{
    const QDir proc("/proc");
    for (const QString& voce : proc.entryList(QDir::Dirs | QDir::NoDotAndDotDot)) {
        bool numero = false;
        voce.toInt(&numero);
        if (!numero)
            continue;
        QFile f(proc.filePath(voce + "/stat"));
        if (!f.open(QIODevice::ReadOnly))
            continue;
        const QByteArray stat = f.readAll();
        const int chiusa = stat.lastIndexOf(')');
        if (chiusa < 0 || !stat.left(chiusa).contains("(Trelvo"))
            continue;
        const QList<QByteArray> campi = stat.mid(chiusa + 2).split(' ');
        // After the name: state, ppid, ... utime is field 14 and stime 15 of the whole line.
        if (campi.size() < 13 || campi[1].toLongLong() != getpid())
            continue;
        const double tick = static_cast<double>(sysconf(_SC_CLK_TCK));
        return (campi[11].toLongLong() + campi[12].toLongLong()) / tick;
    }
    return -1;
}

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    const int secondi = argc > 1 ? std::max(5, atoi(argv[1])) : 60;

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

    const double cpu0 = CpuProgrammaS();
    const double cpuLink0 = CpuTrelvoS();
    QElapsedTimer orologio;
    orologio.start();
    timer1.start();
    QTimer::singleShot(secondi * 1000, &app, &QCoreApplication::quit);
    app.exec();
    timer1.stop();
    const double wall = orologio.nsecsElapsed() / 1e9;
    const double cpu = CpuProgrammaS() - cpu0;
    const double cpuLink = CpuTrelvoS() - cpuLink0;

    std::printf("cycle against the simulated ECU in Trelvo, %.1f s of polling\n", wall);
    std::printf("  ticks %ld (%.1f/s), live blocks %ld (%.2f/s), status blocks read %ld, state %d, search flag %d\n",
                tick, tick / wall, blocchiLive, blocchiLive / wall, altriBlocchi, StatoComunicazione, FlagRicercaEcu);
    std::printf("  program CPU %.3f s = %.2f %% of one core (%.1f ms per second of wall time)\n", cpu,
                100.0 * cpu / wall, 1000.0 * cpu / wall);
    if (cpuLink0 >= 0)
        std::printf("  Trelvo CPU  %.3f s = %.2f %% of one core\n", cpuLink, 100.0 * cpuLink / wall);

    InviaComando(CmdPipeFine, QByteArray(), AttesaPipe_usec, r);
    ImpostaCanale(nullptr);
    return 0;
}
