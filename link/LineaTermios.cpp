#include "link/LineaTermios.h"

#include <cerrno>
#include <cmath>
#include <fcntl.h>
#include <poll.h>
#include <sys/ioctl.h>
#include <termios.h>
#include <unistd.h>

namespace {
speed_t Velocita(int baud)
{
    switch (baud) {
    case 9600: return B9600;
    case 19200: return B19200;
    case 38400: return B38400;
    case 115200: return B115200;
    default: return B57600;
    }
}
} // namespace

LineaTermios::LineaTermios(QString d, OrologioLink& o) : dispositivo(std::move(d)), orologio(o) {}

LineaTermios::~LineaTermios() { Chiudi(); }

bool LineaTermios::Apri(int baud)
{
    Chiudi();
    const QByteArray percorso = dispositivo.toLocal8Bit();
    const int f = ::open(percorso.constData(), O_RDWR | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
    if (f < 0)
        return false;
    termios t{};
    if (::ioctl(f, TIOCEXCL) != 0 || ::tcgetattr(f, &t) != 0) {
        ::close(f);
        return false;
    }
    ::cfmakeraw(&t);
    t.c_cflag &= ~(CSIZE | PARENB | CSTOPB | CRTSCTS);
    t.c_cflag |= CS8 | CLOCAL | CREAD;
    t.c_iflag &= ~(IXON | IXOFF | IXANY);
    t.c_cc[VMIN] = 0;
    t.c_cc[VTIME] = 0;
    ::cfsetispeed(&t, Velocita(baud));
    ::cfsetospeed(&t, Velocita(baud));
    if (::tcsetattr(f, TCSANOW, &t) != 0) {
        ::close(f);
        return false;
    }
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
