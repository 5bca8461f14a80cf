#pragma once
// The firmware's command table: one handler per ECU command byte. Groups of
// commands live in their own source files, each with an install function that
// Comandi.cpp calls (add a line there for a new group).
#include "sim/SimEcu.h"

#include <cstdint>
#include <functional>

namespace sim {

// A handler gets the request payload and returns the status and data of the
// reply (and may change the ECU). The execution time defaults to the
// command's entry; a handler may set it (timeUs >= 0) or suppress the reply.
struct Result {
    uint8_t status = StDone;
    QByteArray data;
    double timeUs = -1;   // < 0: the table's time
    bool noReply = false;
    double silentUs = 0;  // restart: frames ignored for this long after the reply
};

using Handler = std::function<Result(SimEcu& ecu, const QByteArray& payload)>;

struct CommandEntry {
    Handler app;          // in application mode (null: unknown there, status 01)
    Handler boot;         // in boot mode (null: no answer)
    double timeMs = 2;
};

class CommandTable {
public:
    void add(uint8_t cmd, double timeMs, Handler app, Handler boot = nullptr);
    const CommandEntry* find(uint8_t cmd) const;

private:
    CommandEntry entries[256];
    bool present[256] = {};
};

// The table with every installed group (built once).
const CommandTable& commands();

// Groups.
void installMessageCommands(CommandTable& t);   // 0x21 and the message reads
void installMapCommands(CommandTable& t);       // map memory, block, axis vectors
void installAdaptiveCommands(CommandTable& t);  // adaptive tables
void installWriteCommands(CommandTable& t);     // message writes, production data and store, 0x14, 0x5C
void installFuelLogic(CommandTable& t);
void installBootCommands(CommandTable& t);      // prepare, erase, block writes, restart         // fuel and injector logic on the writes of messages 2, 3, 15 (after the writes)

} // namespace sim
