#include "link/LineaTermios.h"

#include "link/GuardiaPorte.h"

#include <cerrno>
#include <cmath>
#include <cstring>
#include <fcntl.h>
#include <linux/serial.h>
#include <sys/file.h>
#include <poll.h>
#include <sys/ioctl.h>
#include <termios.h>
#include <unistd.h>

namespace {
// The speed constant of a baud rate; false for a rate the line cannot take
// (it must not silently become another speed).
bool Velocita(int baud, speed_t& v)
{
    switch (baud) {
    case 1200: v = B1200; return true;
    case 2400: v = B2400; return true;
    case 4800: v = B4800; return true;
    case 9600: v = B9600; return true;
    case 19200: v = B19200; return true;
    case 38400: v = B38400; return true;
    case 57600: v = B57600; return true;
    case 115200: v = B115200; return true;
    case 230400: v = B230400; return true;
    default: return false;
    }
}

// Asks the driver to hand over received bytes at once (USB adapters and
// UARTs that offer it); a line without the option is no error.
void ChiediBassaLatenza(int fd)
{
    serial_struct s{};
    if (::ioctl(fd, TIOCGSERIAL, &s) == 0 && !(s.flags & ASYNC_LOW_LATENCY)) {
        s.flags |= ASYNC_LOW_LATENCY;
        ::ioctl(fd, TIOCSSERIAL, &s);
    }
}
} // namespace

LineaTermios::LineaTermios(QString d, OrologioLink& o) : dispositivo(std::move(d)), orologio(o) {}

LineaTermios::~LineaTermios() { Chiudi(); }

bool LineaTermios::Apri(int baud)
{
    Chiudi();
    errore.clear();
    if (!AperturaConsentita(dispositivo, &errore))
        return false;
    speed_t velocita = B0;
    if (!Velocita(baud, velocita)) {
        errore = QStringLiteral("unsupported baud rate %1").arg(baud);
        return false;
    }
    const QByteArray percorso = dispositivo.toLocal8Bit();
    const int f = ::open(percorso.constData(), O_RDWR | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
    if (f < 0) {
        errore = QString::fromLocal8Bit(std::strerror(errno));
        return false;
    }
    auto rinuncia = [&](const QString& perche) {
        errore = perche;
        ::close(f);
        return false;
    };
    // The line is ours alone: no second process (another link, a terminal
    // program) may share it and read our replies.
    if (::flock(f, LOCK_EX | LOCK_NB) != 0)
        return rinuncia(QStringLiteral("the port is in use by another process"));
    termios t{};
    if (::ioctl(f, TIOCEXCL) != 0 || ::tcgetattr(f, &t) != 0)
        return rinuncia(QString::fromLocal8Bit(std::strerror(errno)));
    ::cfmakeraw(&t);
    t.c_cflag &= ~(CSIZE | PARENB | CSTOPB | CRTSCTS);
    t.c_cflag |= CS8 | CLOCAL | CREAD;
    t.c_iflag &= ~(IXON | IXOFF | IXANY);
    t.c_cc[VMIN] = 0;
    t.c_cc[VTIME] = 0;
    ::cfsetispeed(&t, velocita);
    ::cfsetospeed(&t, velocita);
    if (::tcsetattr(f, TCSANOW, &t) != 0)
        return rinuncia(QString::fromLocal8Bit(std::strerror(errno)));
    // tcsetattr succeeds when any part was taken: read the settings back.
    termios letti{};
    if (::tcgetattr(f, &letti) != 0 || ::cfgetispeed(&letti) != velocita || ::cfgetospeed(&letti) != velocita
        || (letti.c_cflag & (CSIZE | PARENB | CSTOPB)) != CS8)
        return rinuncia(QStringLiteral("the line did not take %1 baud 8N1").arg(baud));
    ChiediBassaLatenza(f);
    int linee = TIOCM_DTR | TIOCM_RTS;
    ::ioctl(f, TIOCMBIS, &linee); // a pseudo-terminal has no modem lines: not an error
    ::tcflush(f, TCIOFLUSH);
    fd = f;
    return true;
}

void LineaTermios::Chiudi()
{
    if (fd >= 0)
        ::close(fd);
    fd = -1;
}

bool LineaTermios::Scrivi(const QByteArray& dati)
{
    if (fd < 0)
        return false;
    qsizetype fatto = 0;
    while (fatto < dati.size()) {
        const ssize_t n = ::write(fd, dati.constData() + fatto, static_cast<size_t>(dati.size() - fatto));
        if (n > 0) {
            fatto += n;
            continue;
        }
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0 && errno == EAGAIN) {
            pollfd p{fd, POLLOUT, 0};
            if (::poll(&p, 1, 1000) <= 0 || (p.revents & (POLLERR | POLLHUP)))
                return false;
            continue;
        }
        return false;
    }
    return ::tcdrain(fd) == 0;
}

void LineaTermios::Svuota()
{
    if (fd < 0)
        return;
    ::tcflush(fd, TCIFLUSH);
    char b[256];
    while (::read(fd, b, sizeof b) > 0) {
    }
}

QByteArray LineaTermios::Leggi(double scadenza, bool& errore)
{
    errore = false;
    if (fd < 0) {
        errore = true;
        return {};
    }
    while (true) {
        const double resto = scadenza - orologio.Usec();
        const int ms = resto <= 0 ? 0 : static_cast<int>(std::ceil(resto / 1000.0));
        pollfd p{fd, POLLIN, 0};
        const int r = ::poll(&p, 1, ms);
        if (r < 0 && errno == EINTR)
            continue;
        if (r < 0) {
            errore = true;
            return {};
        }
        if (r == 0)
            return {};
        if (p.revents & POLLIN) {
            char b[512];
            const ssize_t n = ::read(fd, b, sizeof b);
            if (n > 0)
                return QByteArray(b, n);
            if (n < 0 && (errno == EAGAIN || errno == EINTR))
                continue;
            errore = true; // end of file or read error: the line is gone
            return {};
        }
        if (p.revents & (POLLERR | POLLHUP | POLLNVAL)) {
            errore = true;
            return {};
        }
    }
}
