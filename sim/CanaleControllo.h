#pragma once
// The control channel of the simulated ECU: a Unix socket that takes one
// command per line ("key on", "get 1 32", ...) and answers each with one
// line (SimEcu::control).
//
// The channel is a driver's: the first command it takes that is not a read
// (SimEcu::isReadCommand) and is not refused ends the scenario's timeline,
// so a car that drives on its own is handed over to whoever drives it.
#include <QLocalServer>
#include <QObject>
#include <functional>

namespace sim {

class SimEcu;

class ControlServer : public QObject {
    Q_OBJECT
public:
    // `beforeCommand` runs before each command (the host brings the model
    // up to its present time).
    explicit ControlServer(SimEcu& ecu, std::function<void()> beforeCommand = {}, QObject* parent = nullptr);
    ~ControlServer() override;
    // Listens on `path`. A stale socket at that path is replaced; one that
    // another simulated ECU still serves, or any other kind of file, is left
    // alone and the call fails.
    bool listen(const QString& path, QString* error = nullptr);
    QString path() const { return socketPath; }

private:
    void onConnection();
    SimEcu& ecu;
    std::function<void()> before;
    QLocalServer server;
    QString socketPath;
};

} // namespace sim
