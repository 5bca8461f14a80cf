/*
 * Serves the simulated ECU's control commands over a local socket. listen prepares the path and
 * starts the server, and onConnection wires up each new client. Each complete line a client sends
 * runs the `before` hook, is passed to SimEcu::control, and gets its reply written back as one
 * line.
 */
#include "sim/CanaleControllo.h"

#include "sim/SimEcu.h"

#include <QLocalSocket>
#include <sys/stat.h>

namespace sim {

ControlServer::ControlServer(SimEcu& e, std::function<void()> beforeCommand, QObject* parent)
    : QObject(parent), ecu(e), before(std::move(beforeCommand))
{
    connect(&server, &QLocalServer::newConnection, this, &ControlServer::onConnection);
}

ControlServer::~ControlServer()
{
    server.close();
}

bool ControlServer::listen(const QString& path, QString* error)
{
    struct stat st {};
    const QByteArray native = path.toLocal8Bit();
    // lstat judges a symlink at the path as itself, so a link is refused rather than followed.
    if (lstat(native.constData(), &st) == 0) {
        if (!S_ISSOCK(st.st_mode)) {
            if (error) *error = QStringLiteral("%1 exists and is not a socket").arg(path);
            return false;
        }
        // If a server answers within 200 ms, the socket is live; otherwise it is stale and gets
        // removed.
        QLocalSocket probe;
        probe.connectToServer(path);
        if (probe.waitForConnected(200)) {
            if (error) *error = QStringLiteral("%1 is served by another simulated ECU").arg(path);
            return false;
        }
        QLocalServer::removeServer(path);
    }
    // UserAccessOption restricts connections to the same user.
    server.setSocketOptions(QLocalServer::UserAccessOption);
    if (!server.listen(path)) {
        if (error) *error = server.errorString();
        return false;
    }
    socketPath = path;
    return true;
}

void ControlServer::onConnection()
{
    while (QLocalSocket* s = server.nextPendingConnection()) {
        connect(s, &QLocalSocket::disconnected, s, &QObject::deleteLater);
        connect(s, &QLocalSocket::readyRead, this, [this, s] {
            while (s->canReadLine()) {
                const QString line = QString::fromUtf8(s->readLine()).trimmed();
                if (line.isEmpty()) continue;
                if (before) before();
                const QString reply = ecu.control(line);
                // The timeline ends only for a non-read command whose reply does not start with
                // "error".
                if (!SimEcu::isReadCommand(line) && !reply.startsWith(QLatin1String("error")))
                    ecu.endTimeline();
                s->write(reply.toUtf8() + '\n');
            }
            // A client that never ends its line cannot grow the buffer without bound.
            if (s->bytesAvailable() > 4096) s->abort();
        });
    }
}

} // namespace sim
