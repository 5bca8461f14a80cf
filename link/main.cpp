// Trelvo: the communication process. Requests on standard input, replies on
// standard output, one serial line; messages on standard error.
//
// It sleeps in the event loop until a request comes on standard input or its
// own polling is due; nothing wakes it otherwise.
#include "link/Link.h"

#include <QCoreApplication>
#include <QSocketNotifier>
#include <QTimer>
#include <algorithm>
#include <cerrno>
#include <cmath>
#include <csignal>
#include <cstdio>
#include <unistd.h>

namespace {
// Loops until every byte is written, retrying after EINTR. A zero-byte write or any other error
// returns false, which the caller treats as a closed reply pipe.
bool ScriviTutto(int fd, const QByteArray& b)
{
    qsizetype fatto = 0;
    while (fatto < b.size()) {
        const ssize_t n = ::write(fd, b.constData() + fatto, static_cast<size_t>(b.size() - fatto));
        if (n > 0)
            fatto += n;
        else if (n < 0 && errno == EINTR)
            continue;
        else
            return false;
    }
    return true;
}
} // namespace

int main(int argc, char** argv)
{
    // With SIGPIPE ignored, writing to a closed reply pipe makes write fail with an error instead
    // of killing the process, so ScriviTutto can report the failure.
    std::signal(SIGPIPE, SIG_IGN);
    QCoreApplication app(argc, argv);
    const QString file = ImpostazioniLink::FileInUso(QCoreApplication::applicationDirPath());
    OrologioLinkReale orologio;
    Link link(ImpostazioniLink::Leggi(file), orologio, FabbricaPredefinita(orologio));

    QSocketNotifier ingresso(STDIN_FILENO, QSocketNotifier::Read);
    QTimer lavoro; // the link's own polling, when one is due
    lavoro.setSingleShot(true);
    lavoro.setTimerType(Qt::PreciseTimer);
    bool finito = false;
    // The `finito` flag makes repeated calls harmless. Disabling the notifier and stopping the
    // timer keeps further callbacks from running once the loop is asked to exit.
    auto termina = [&](int codice) {
        if (finito)
            return;
        finito = true;
        ingresso.setEnabled(false);
        lavoro.stop();
        app.exit(codice);
    };
    auto pianifica = [&] {
        if (finito)
            return;
        const double prossimo = link.ProssimoLavoroUsec();
        if (prossimo < 0) {
            lavoro.stop();
            return;
        }
        // Rounds the wait up to whole milliseconds so the timer never fires before the polling is
        // due. For example, 2300 µs away gives 3 ms; an overdue time gives 0.
        lavoro.start(std::max(0, static_cast<int>(std::ceil((prossimo - orologio.Usec()) / 1000.0))));
    };
    // Handles each complete request in turn. Piece delays count from t0, after Elabora returns, so
    // delays of 0 and 5000 write the second piece 5 ms after the first.
    auto serviRichieste = [&] {
        while (!finito && link.RichiestaPronta()) {
            const std::vector<PezzoUscita> pezzi = link.Elabora();
            const double t0 = orologio.Usec();
            for (const PezzoUscita& p : pezzi) {
                orologio.DormiFino(t0 + p.ritardoUsec);
                if (!ScriviTutto(STDOUT_FILENO, p.byte)) {
                    std::fprintf(stderr, "Trelvo: the reply pipe is closed\n");
                    termina(1);
                    return;
                }
            }
            if (link.Finito())
                termina(link.CodiceUscita());
        }
    };

    QObject::connect(&ingresso, &QSocketNotifier::activated, [&] {
        char buffer[4096];
        const ssize_t n = ::read(STDIN_FILENO, buffer, sizeof buffer);
        // A zero-byte read is end of file on standard input.
        if (n == 0) {
            termina(0); // the program is gone
            return;
        }
        if (n < 0) {
            if (errno != EINTR && errno != EAGAIN)
                termina(1);
            return;
        }
        link.RiceviPipe(QByteArray(buffer, n));
        serviRichieste();
        pianifica();
    });
    // Requests take precedence: polling runs only when none is waiting, and the next wake-up is
    // always rescheduled.
    QObject::connect(&lavoro, &QTimer::timeout, [&] {
        if (!link.RichiestaPronta())
            link.LavoroDiFondo();
        pianifica();
    });
    pianifica();
    const int codice = app.exec();
    // The event loop has ended, so the port is closed before the process exits.
    link.ChiudiPorta();
    return codice;
}
