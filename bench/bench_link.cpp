// Round trip of one ECU request through the program's link (InviaComando),
// the communication process and the simulated ECU: built into the process,
// and on a pseudo-terminal served by ecu-sim. Prints median and spread.
//   bench_link [requests]
#include "core/CanalePipe.h"
#include "core/Globali.h"
#include "core/Pipe.h"
#include "core/Tempo.h"

#include "Misure.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <vector>

namespace {
const QByteArray LeggiLive = QByteArray::fromHex("4102030C4C");

bool Scrivi(const QString& file, const QByteArray& testo)
{
    QFile f(file);
    return f.open(QIODevice::WriteOnly) && f.write(testo) == testo.size();
}

// Writes a link settings file naming port 0 and a 10 ms settle, starts the communication process
// on it, resets and opens port 0, then times n identical requests. The CPU time and wake-ups of
// both processes are sampled just around the timed loop, so the per-request figures leave out
// start-up and shutdown.
void Misura(const char* nome, const QString& porta0, const QTemporaryDir& dir, int n)
{
    const QString ini = dir.filePath(QStringLiteral("Link-%1.ini").arg(nome));
    Scrivi(ini, "[PORT 0]\n" + porta0.toUtf8() + "\n[SETTLE MS]\n10\n");
    // Set before the process is started, so the started process inherits the path of this run's
    // settings file.
    qputenv("LINK_INI", ini.toLocal8Bit());
    auto canale = CreaCanaleProcesso();
    ImpostaCanale(canale.get());
    if (!canale->Avvia(QStringLiteral(APP_DIR "/bin/Trelvo"))) {
        std::printf("%s: cannot start Trelvo\n", nome);
        return;
    }
    QByteArray r;
    InviaComando(CmdPipeReset, QByteArray(1, '\0'), AttesaPipe_usec, r);
    if (InviaComando(CmdPipeApriPorta, QByteArray(1, '\0'), AttesaPipe_usec, r) != PipeOk) {
        std::printf("%s: no ECU on port 0\n", nome);
        return;
    }
    InviaComando(CmdPipeModoLink, QByteArray(1, '\2'), AttesaPipe_usec, r); // no own polling
    std::vector<double> t;
    t.reserve(n);
    int falliti = 0;
    const pid_t trelvo = misure::Figlio("Trelvo");
    const misure::Campione prog0 = misure::Leggi(getpid());
    const misure::Campione link0 = misure::Leggi(trelvo);
    for (int i = 0; i < n; ++i) {
        const auto a = std::chrono::steady_clock::now();
        // A failed request is still timed and kept in t, so the percentiles include failures.
        if (InviaComando(CmdPipeTramaEcu, LeggiLive, AttesaPipe_usec, r) != PipeOk)
            ++falliti;
        t.push_back(std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - a).count());
    }
    const misure::Campione prog1 = misure::Leggi(getpid());
    const misure::Campione link1 = misure::Leggi(trelvo);
    InviaComando(CmdPipeFine, QByteArray(), AttesaPipe_usec, r);
    ImpostaCanale(nullptr);
    std::sort(t.begin(), t.end());
    // Nearest rank by truncation: with n = 2000, p = 0.99 picks index floor(0.99 × 1999) = 1979.
    // The caller keeps n at 10 or more, so t is never empty here.
    auto q = [&](double p) { return t[static_cast<size_t>(p * (t.size() - 1))]; };
    std::printf("%-22s n=%d failed=%d  median %.3f ms  p10 %.3f  p90 %.3f  p99 %.3f  min %.3f  max %.3f\n", nome, n,
                falliti, q(0.5), q(0.1), q(0.9), q(0.99), t.front(), t.back());
    std::printf("%-22s per request: program %.0f us CPU, %.1f wake-ups; Trelvo %.0f us CPU, %.1f wake-ups\n", "",
                1e6 * (prog1.cpu - prog0.cpu) / n, double(prog1.risvegli - prog0.risvegli) / n,
                1e6 * (link1.cpu - link0.cpu) / n, double(link1.risvegli - link0.risvegli) / n);
}
} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    // A count below 10, or an argument atoi cannot read (giving 0), becomes 10.
    const int n = argc > 1 ? std::max(10, atoi(argv[1])) : 2000;
    AttesaPipe_usec = 3'000'000;
    QTemporaryDir dir;
    misure::StampaCarico("at the start");
    // 106 bytes × 10 bits at 57600 baud is about 18.40 ms on the wire, plus 2 ms of execution,
    // about 20.40 ms in all.
    std::printf("message 1 read (5-byte request, 101-byte reply), 57600 baud wire time modelled; floor %.2f ms "
                "(106 bytes at 174 us and 2 ms of ECU execution)\n",
                106 * 10e3 / 57600 + 2.0);
    Misura("built-in simulated ECU", "sim", dir, n);

    const QString ecuSim = QStringLiteral(APP_DIR "/../tools/ecu-sim");
    if (!QFileInfo::exists(ecuSim)) {
        std::printf("pseudo-terminal: ecu-sim not built\n");
        return 0;
    }
    const QString tty = dir.filePath("ecu.tty");
    QProcess ecu;
    ecu.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    ecu.start(ecuSim, {"--pty", tty, "--pace"});
    ecu.waitForStarted(5000);
    // Polls up to 500 × 10 ms, about 5 s, for ecu-sim to create the pseudo-terminal. The
    // measurement goes ahead even if it never appears.
    for (int i = 0; i < 500 && !QFileInfo::exists(tty); ++i)
        AttesaUsec(10'000);
    Misura("pseudo-terminal, paced", tty, dir, n);
    ecu.terminate();
    ecu.waitForFinished(3000);
    misure::StampaCarico("at the end");
    return 0;
}
