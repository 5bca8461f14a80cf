// Trelvo: the communication process. Requests on standard input, replies on
// standard output, one serial line; messages on standard error.
#include "link/Link.h"

#include <QCoreApplication>
#include <cerrno>
#include <cmath>
#include <csignal>
#include <cstdio>
#include <poll.h>
#include <unistd.h>

namespace {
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
    std::signal(SIGPIPE, SIG_IGN);
    QCoreApplication app(argc, argv);
    const QString file = ImpostazioniLink::FileInUso(QCoreApplication::applicationDirPath());
    OrologioLinkReale orologio;
    Link link(ImpostazioniLink::Leggi(file), orologio, FabbricaPredefinita(orologio));

    char buffer[4096];
    while (true) {
        while (link.RichiestaPronta()) {
            const std::vector<PezzoUscita> pezzi = link.Elabora();
            const double t0 = orologio.Usec();
            for (const PezzoUscita& p : pezzi) {
                orologio.DormiFino(t0 + p.ritardoUsec);
                if (!ScriviTutto(STDOUT_FILENO, p.byte)) {
                    std::fprintf(stderr, "Trelvo: the reply pipe is closed\n");
                    return 1;
                }
            }
            if (link.Finito())
                return 0;
        }
        int attesaMs = -1;
        const double prossimo = link.ProssimoLavoroUsec();
        if (prossimo >= 0)
            attesaMs = std::max(0, static_cast<int>(std::ceil((prossimo - orologio.Usec()) / 1000.0)));
        if (link.Linea()) // a simulated ECU keeps its model time moving
            attesaMs = attesaMs < 0 ? 10 : std::min(attesaMs, 10);
        pollfd p{STDIN_FILENO, POLLIN, 0};
        const int r = ::poll(&p, 1, attesaMs);
        // The control socket of a built-in simulated ECU lives on Qt's loop.
        QCoreApplication::processEvents();
        if (r < 0) {
            if (errno == EINTR)
                continue;
            return 1;
        }
        if (r > 0) {
            const ssize_t n = ::read(STDIN_FILENO, buffer, sizeof buffer);
            if (n == 0)
                return 0; // the program is gone
            if (n < 0) {
                if (errno == EINTR || errno == EAGAIN)
                    continue;
                return 1;
            }
            link.RiceviPipe(QByteArray(buffer, n));
            continue;
        }
        if (link.Linea())
            link.Linea()->Inattivo();
        link.LavoroDiFondo();
    }
}
