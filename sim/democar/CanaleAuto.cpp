#include "sim/democar/CanaleAuto.h"

CarChannel::CarChannel(QString path, QObject* parent) : QObject(parent), socketPath(std::move(path))
{
    retry.setInterval(1000);
    connect(&retry, &QTimer::timeout, this, &CarChannel::connectNow);
    connect(&socket, &QLocalSocket::connected, this, [this] {
        retry.stop();
        connected = true;
        emit connectedChanged(true);
    });
    connect(&socket, &QLocalSocket::disconnected, this, &CarChannel::lost);
    connect(&socket, &QLocalSocket::errorOccurred, this, [this](QLocalSocket::LocalSocketError) { lost(); });
    connect(&socket, &QLocalSocket::readyRead, this, &CarChannel::onReadyRead);
    retry.start();
    connectNow();
}

CarChannel::~CarChannel()
{
    // The socket closes after the timer is gone: its last signals find no one.
    socket.disconnect(this);
}

void CarChannel::connectNow()
{
    if (connected || socket.state() != QLocalSocket::UnconnectedState || socketPath.isEmpty())
        return;
    socket.connectToServer(socketPath);
}

bool CarChannel::send(const QString& command)
{
    if (!connected)
        return false;
    sent.push_back(command);
    socket.write(command.toUtf8() + '\n');
    socket.flush();
    return true;
}

void CarChannel::onReadyRead()
{
    while (socket.canReadLine()) {
        const QString reply = QString::fromUtf8(socket.readLine()).trimmed();
        if (sent.empty())
            continue; // nothing was asked: not a reply of ours
        const QString command = sent.front();
        sent.pop_front();
        emit replied(command, reply);
    }
}

void CarChannel::lost()
{
    // A failed attempt lands here too: only a channel that was reached is
    // reported as lost.
    sent.clear();
    if (socket.state() != QLocalSocket::UnconnectedState)
        socket.abort();
    if (!retry.isActive())
        retry.start();
    if (connected) {
        connected = false;
        emit connectedChanged(false);
    }
}
