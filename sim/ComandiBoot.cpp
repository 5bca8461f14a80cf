// Boot mode and the bootloader: prepare (0x06), erase (0x07), block writes
// (0x08) and restart (0x0A).
#include "sim/Comandi.h"

namespace sim {

namespace {

Result stato(uint8_t s) { return Result{s, {}, -1, false, 0}; }

Result refused(SimEcu&, const QByteArray&) { return stato(StRefused); }

} // namespace

void installBootCommands(CommandTable& t)
{
    // Prepare for programming: refused with the key on or the engine
    // running; otherwise the reply goes out and the bootloader takes over.
    t.add(0x06, 50,
          [](SimEcu& ecu, const QByteArray& p) {
              if (!p.isEmpty()) return stato(StBadLength);
              if (ecu.engine().key || ecu.engine().running) return stato(StRefused);
              ecu.enterBoot();
              return Result{};
          },
          [](SimEcu&, const QByteArray& p) { return p.isEmpty() ? Result{} : stato(StBadLength); });

    t.add(0x07, 1200, refused, [](SimEcu& ecu, const QByteArray& p) {
        if (!p.isEmpty()) return stato(StBadLength);
        ecu.flash().erase();
        ecu.factoryReset();
        return Result{};
    });

    t.add(0x08, 8, refused, [](SimEcu& ecu, const QByteArray& p) {
        if (p.size() != 4 + 128) return stato(StBadLength);
        if (p[0] != 0) return stato(StOutOfRange);
        const uint32_t a = (uint32_t(uint8_t(p[1])) << 16) | (uint32_t(uint8_t(p[2])) << 8) | uint8_t(p[3]);
        switch (ecu.flash().write(a, p.mid(4))) {
        case Flash::Write::Done: return Result{};
        case Flash::Write::OutOfRange: return stato(StOutOfRange);
        case Flash::Write::NotErased: return stato(StRefused);   // and the update has failed
        }
        return stato(StRefused);
    });

    // Restart: the reply, then silence while the ECU starts again from NV,
    // into the application when it is valid, else into boot mode.
    const Handler restart = [](SimEcu& ecu, const QByteArray& p) {
        if (!p.isEmpty()) return stato(StBadLength);
        ecu.restart();
        Result r;
        r.silentUs = ecu.scenario().restartMs * 1000.0;
        return r;
    };
    t.add(0x0A, 5, refused, restart);
}

} // namespace sim
