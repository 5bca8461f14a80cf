/*
 * Holds one entry per command byte and builds the full table once, on first use.
 */
#include "sim/Comandi.h"

namespace sim {

void CommandTable::add(uint8_t cmd, double timeMs, Handler app, Handler boot)
{
    entries[cmd] = CommandEntry{std::move(app), std::move(boot), timeMs};
    present[cmd] = true;
}

const CommandEntry* CommandTable::find(uint8_t cmd) const
{
    return present[cmd] ? &entries[cmd] : nullptr;
}

const CommandTable& commands()
{
    // A later add for the same byte replaces its entry, so install order matters: the boot group,
    // installed after the message group, replaces that group's refusals for 0x07, 0x08 and 0x0A.
    static const CommandTable table = [] {
        CommandTable t;
        installMessageCommands(t);
        installMapCommands(t);
        installAdaptiveCommands(t);
        installWriteCommands(t);
        installFuelLogic(t);
        installObdCommands(t);
        installBootCommands(t);
        // Further groups (writes, map memory, adaptive tables, firmware
        // update, ...) are installed here.
        return t;
    }();
    return table;
}

} // namespace sim
