#pragma once
// The demo car's end of the simulated ECU's control channel: one command
// line out, one reply line back, in order. The channel is tried again every
// second while it cannot be reached (the simulated ECU opens it only when
// the program first connects to the car, and goes with the program).
#include <QLocalSocket>
#include <QObject>
#include <QString>
#include <QTimer>
#include <deque>

class CarChannel : public QObject {
    Q_OBJECT
public:
    explicit CarChannel(QString path, QObject* parent = nullptr);
    ~CarChannel() override;
    QString path() const { return socketPath; }
    bool isConnected() const { return connected; }
    // Sends one command line. False, and nothing sent, while the channel is
    // not reached.
    bool send(const QString& command);
    // Commands sent and not answered yet.
    int pending() const { return int(sent.size()); }
    // Tries to reach the channel now (otherwise once a second).
    void connectNow();

signals:
    void connectedChanged(bool connected);
    // The reply to a command, in the order the commands were sent.
    void replied(const QString& command, const QString& reply);

private:
    void onReadyRead();
    void lost();

    QString socketPath;
    QLocalSocket socket;
    QTimer retry;
    bool connected = false;
    std::deque<QString> sent;
};
