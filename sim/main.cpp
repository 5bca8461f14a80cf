// ecu-sim: the simulated ECU on a pseudo-terminal, so the communication
// process can be tested over its real serial code.
//
//   ecu-sim --pty <link path> [--scenario <file>] [--control <socket>] [--pace]
#include "sim/CanaleControllo.h"
#include "sim/Framer.h"
#include "sim/SimEcu.h"

#include <QCoreApplication>
#include <QSocketNotifier>
#include <QTimer>

#include <cerrno>
#include <chrono>
#include <cmath>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <termios.h>
#include <unistd.h>

namespace {

// A plain buffer rather than a QString, so that the signal handler can read it without allocating;
// it stays zeroed until main copies the link path in after the pty has opened, and the handler
// skips unlink while its first byte is zero.
char gLinkPath[4096];

// On SIGINT or SIGTERM it removes the link and leaves at once with status 0; _exit skips
// destructors, so PtyHost's own unlink never runs on this path.
void onSignal(int)
{
    // Only async-signal-safe calls here.
    if (gLinkPath[0]) unlink(gLinkPath);
    _exit(0);
}

// Microseconds since the first call; the static start point is fixed then, which is why main calls
// it once before the host and its tick exist.
double monotonicUs()
{
    using namespace std::chrono;
    static const auto t0 = steady_clock::now();
    return double(duration_cast<microseconds>(steady_clock::now() - t0).count());
}

// Any speed outside these five gives 0, which lineBaud passes on as unknown.
int baudOf(speed_t s)
{
    switch (s) {
    case B9600: return 9600;
    case B19200: return 19200;
    case B38400: return 38400;
    case B57600: return 57600;
    case B115200: return 115200;
    default: return 0;
    }
}

// Holds the master side of a pseudo-terminal: bytes read from it go through the framer to the ECU
// model, and each reply byte is queued with the time it is due and written out by timers. A 10 ms
// tick advances the model and opens or closes the line as the model's plug state changes.
class PtyHost : public QObject {
public:
    PtyHost(sim::SimEcu& e, QString link, bool pace) : ecu(e), linkPath(std::move(link)), paced(pace)
    {
        tick.setInterval(10);
        connect(&tick, &QTimer::timeout, this, [this] { onTick(); });
        tick.start();
    }
    ~PtyHost() override
    {
        closePty();
        unlink(linkPath.toLocal8Bit().constData());
    }

    bool open(QString* error)
    {
        // Any early return below leaves whatever descriptors were already opened in place;
        // closePty closes them later.
        master = posix_openpt(O_RDWR | O_NOCTTY);
        if (master < 0 || grantpt(master) != 0 || unlockpt(master) != 0) {
            *error = QStringLiteral("posix_openpt: %1").arg(strerror(errno));
            return false;
        }
        const char* name = ptsname(master);
        if (!name) {
            *error = QStringLiteral("ptsname: %1").arg(strerror(errno));
            return false;
        }
        // Our own slave descriptor keeps the master readable while the link
        // has the port closed; raw, so nothing is echoed back to us.
        slave = ::open(name, O_RDWR | O_NOCTTY);
        if (slave < 0) {
            *error = QStringLiteral("open %1: %2").arg(name, strerror(errno));
            return false;
        }
        termios t {};
        tcgetattr(slave, &t);
        cfmakeraw(&t);
        cfsetspeed(&t, B57600);
        tcsetattr(slave, TCSANOW, &t);
        // Non-blocking, so onReadable's loop ends on EAGAIN instead of waiting for more bytes.
        fcntl(master, F_SETFL, fcntl(master, F_GETFL) | O_NONBLOCK);

        // Replace an old symlink at the link path, never a regular file.
        const QByteArray lp = linkPath.toLocal8Bit();
        struct stat st {};
        // lstat examines the link itself, not the file it points to.
        if (lstat(lp.constData(), &st) == 0) {
            if (!S_ISLNK(st.st_mode)) {
                *error = QStringLiteral("%1 exists and is not a symlink").arg(linkPath);
                return false;
            }
            unlink(lp.constData());
        }
        if (symlink(name, lp.constData()) != 0) {
            *error = QStringLiteral("symlink %1: %2").arg(linkPath, strerror(errno));
            return false;
        }
        // A new notifier for each opening; closePty deletes the previous one.
        notifier = new QSocketNotifier(master, QSocketNotifier::Read, this);
        connect(notifier, &QSocketNotifier::activated, this, [this] { onReadable(); });
        // A request half received before a replug is not joined to the new line's bytes.
        framer.reset();
        return true;
    }

private:
    void closePty()
    {
        delete notifier;
        notifier = nullptr;
        if (slave >= 0) ::close(slave);
        if (master >= 0) ::close(master);
        slave = master = -1;
        // Any timer already scheduled captured the old generation, and on firing it clears the
        // queue instead of writing.
        ++generation; // pending replies of the old line are dropped
    }

    int lineBaud() const
    {
        termios t {};
        // 0 while the line is closed or its settings cannot be read.
        if (master < 0 || tcgetattr(master, &t) != 0) return 0;
        return baudOf(cfgetospeed(&t));
    }

    void onTick()
    {
        ecu.advanceTo(monotonicUs());
        followPlug();
    }

    // The model pulled or put back the line.
    void followPlug()
    {
        // Closing the pty and removing the link makes the port disappear for whoever uses it;
        // putting the line back creates a new pty and points a new link at it.
        if (ecu.unplugged() && master >= 0) {
            closePty();
            unlink(linkPath.toLocal8Bit().constData());
        } else if (!ecu.unplugged() && master < 0) {
            QString why;
            if (!open(&why)) fprintf(stderr, "ecu-sim: replug: %s\n", qPrintable(why));
        }
    }

    void onReadable()
    {
        char b[512];
        for (;;) {
            const ssize_t n = ::read(master, b, sizeof b);
            if (n > 0) {
                const double t = monotonicUs();
                for (const QByteArray& f : framer.feed(QByteArray(b, int(n)), t)) handle(f, t);
                continue;
            }
            if (n < 0 && errno == EINTR) continue;
            break; // EAGAIN, or EIO while no one holds the slave
        }
    }

    void handle(const QByteArray& frame, double t)
    {
        const int want = sim::familyBaud(ecu.scenario().family);
        // A frame arriving at a speed other than the family's gets no reply at all; a family with
        // no speed (0) accepts any.
        if (want && lineBaud() != want) return; // the ECU cannot read this speed
        const sim::Reply r = ecu.receive(frame, t);
        // A frame that pulls the line takes effect at once, before the next tick, and its reply is
        // never sent.
        if (ecu.unplugged()) {
            followPlug();
            return;
        }
        if (r.frame.isEmpty()) return;
        const int gen = generation;
        const int baud = lineBaud() > 0 ? lineBaud() : 57600;
        // Ten bit times per byte (start, eight data bits, stop): at 57600 baud, 10e6 / 57600 ≈
        // 173.6 µs; without --pace all bytes share one due time.
        const double byteUs = paced ? 10e6 / baud : 0;
        // Each byte leaves at its own time: the execution time, then the wire
        // time (with --pace), and a pause after the split point.
        double at = t + r.execUs;
        for (int i = 0; i < r.frame.size(); ++i) {
            // The pause falls before the byte at index splitAfter: with splitAfter 2 and four
            // bytes, bytes 0 and 1 follow the execution time one byte time apart, then the pause,
            // then bytes 2 and 3.
            if (i == r.splitAfter) at += r.splitPauseUs;
            at += byteUs;
            pending.push_back({at, r.frame[i]});
        }
        schedule(gen);
    }

    struct Out {
        double atUs;
        char byte;
    };

    // Only one timer is pending at a time; when it fires it writes every byte already due in one
    // chunk, then schedules itself again for the next byte still waiting.
    void schedule(int gen)
    {
        if (pending.empty() || flushing) return;
        flushing = true;
        const double waitUs = pending.front().atUs - monotonicUs();
        // Never early: the ECU takes the next frame only once it has finished
        // (and sent) this reply, so a byte sent before its time lets a quick
        // master's next request fall into the busy window and be dropped.
        QTimer::singleShot(std::max(0, int(std::ceil(waitUs / 1000))), Qt::PreciseTimer, this, [this, gen] {
            flushing = false;
            if (gen != generation) {
                pending.clear();
                return;
            }
            QByteArray chunk;
            const double t = monotonicUs();
            while (!pending.empty() && pending.front().atUs <= t) {
                chunk.append(pending.front().byte);
                pending.erase(pending.begin());
            }
            // Because the master is non-blocking, a write that returns EAGAIN or an error drops
            // the rest of this chunk.
            if (!chunk.isEmpty() && master >= 0) {
                qint64 off = 0;
                while (off < chunk.size()) {
                    const ssize_t n = ::write(master, chunk.constData() + off, size_t(chunk.size() - off));
                    if (n > 0) off += n;
                    else if (n < 0 && errno == EINTR) continue;
                    else break;
                }
            }
            schedule(gen);
        });
    }

    sim::SimEcu& ecu;
    QString linkPath;
    bool paced;
    int master = -1, slave = -1;
    int generation = 0;
    QSocketNotifier* notifier = nullptr;
    QTimer tick;
    sim::RequestFramer framer;
    std::vector<Out> pending;
    bool flushing = false;
};

int usage()
{
    fprintf(stderr, "usage: ecu-sim --pty <link path> [--scenario <file>] [--control <socket>] [--pace]\n");
    return 2;
}

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    QString link, scenarioFile, control;
    bool pace = false;
    const QStringList args = app.arguments();
    for (int i = 1; i < args.size(); ++i) {
        const QString& a = args[i];
        if (a == "--pty" && i + 1 < args.size()) link = args[++i];
        else if (a == "--scenario" && i + 1 < args.size()) scenarioFile = args[++i];
        else if (a == "--control" && i + 1 < args.size()) control = args[++i];
        else if (a == "--pace") pace = true;
        else return usage();
    }
    // --pty is the only option the program cannot do without.
    if (link.isEmpty()) return usage();

    sim::Scenario scenario;
    QString why;
    // Without --scenario the default-constructed scenario is used.
    if (!scenarioFile.isEmpty() && !sim::readScenario(scenarioFile, scenario, &why)) {
        fprintf(stderr, "ecu-sim: %s\n", qPrintable(why));
        return 1;
    }
    if (control.isEmpty()) control = scenario.control;

    sim::SimEcu ecu(scenario);
    // Time zero is the program's start, before the host's tick first advances the model.
    monotonicUs();
    PtyHost host(ecu, link, pace);
    if (!host.open(&why)) {
        fprintf(stderr, "ecu-sim: %s\n", qPrintable(why));
        return 1;
    }
    const QByteArray lp = link.toLocal8Bit();
    // snprintf truncates a path longer than the buffer rather than overrunning it.
    snprintf(gLinkPath, sizeof gLinkPath, "%s", lp.constData());
    std::signal(SIGINT, onSignal);
    std::signal(SIGTERM, onSignal);
    // A write to a peer that has gone then fails with an error instead of ending the process.
    std::signal(SIGPIPE, SIG_IGN);

    // The callback brings the model up to the present moment for the server.
    sim::ControlServer server(ecu, [&ecu] { ecu.advanceTo(monotonicUs()); });
    // With no control channel named here or in the scenario, no server listens and the ECU runs
    // only from the serial line.
    if (!control.isEmpty() && !server.listen(control, &why)) {
        fprintf(stderr, "ecu-sim: control %s: %s\n", qPrintable(control), qPrintable(why));
        return 1;
    }
    fprintf(stderr, "ecu-sim: serving %s\n", lp.constData());
    return app.exec();
}
