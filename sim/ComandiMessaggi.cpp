// Identification and the reads of the message blocks.
#include "sim/Comandi.h"

namespace sim {

namespace {

Result readMessage(SimEcu& ecu, const QByteArray& payload, int msg)
{
    Result r;
    if (!payload.isEmpty()) {
        r.status = StBadLength;
        return r;
    }
    r.data = ecu.messageData(msg);
    return r;
}

} // namespace

void installMessageCommands(CommandTable& t)
{
    // Identification: the record in flash; the bootloader answers without data.
    t.add(0x21, 2,
          [](SimEcu& ecu, const QByteArray& p) { return readMessage(ecu, p, 0); },
          [](SimEcu&, const QByteArray&) { return Result{}; });

    for (int msg = 1; msg < kMessages; ++msg) {
        const uint8_t cmd = layout(msg).readCmd;
        Handler read = [msg](SimEcu& ecu, const QByteArray& p) { return readMessage(ecu, p, msg); };
        // The production data are read by the firmware update in boot mode too.
        t.add(cmd, 2, read, msg == 5 ? read : Handler());
    }

    // The bootloader's commands are refused while the application runs; the
    // firmware-update group installs their boot-mode side.
    const Handler refused = [](SimEcu&, const QByteArray&) { return Result{StRefused, {}, -1, false, 0}; };
    for (uint8_t cmd : {uint8_t(0x07), uint8_t(0x08), uint8_t(0x0A)}) t.add(cmd, 2, refused);
}

} // namespace sim
