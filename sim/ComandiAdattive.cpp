// The adaptive tables: reads, clears and the write of the result table.
#include "sim/Comandi.h"

namespace sim {

namespace {

// A reply with only a status: no data, and the table's execution time.
Result stato(uint8_t s) { return Result{s, {}, -1, false, 0}; }

// Index into Memory::adaptive.
enum Tabella { Benzina = 0, Gas = 1, Risultato = 2, Istogramma = 3 };

// Data byte 0 is the number of non-zero cells, then the 120 cells.
Result readTable(const SimEcu& ecu, const QByteArray& payload, int tabella)
{
    if (!payload.isEmpty())
        return stato(StBadLength);
    const QByteArray& celle = ecu.ram().adaptive[std::size_t(tabella)];
    // Counts cells holding any non-zero byte; e.g. three non-zero cells give data byte 0 = 3,
    // followed by every cell of the table.
    int nonZero = 0;
    for (char c : celle)
        nonZero += c != 0;
    Result r;
    r.data = QByteArray(1, char(nonZero)) + celle;
    return r;
}

Result clearTable(SimEcu& ecu, const QByteArray& payload, int tabella)
{
    if (!payload.isEmpty())
        return stato(StBadLength);
    // Refills the table with kAdaptiveCells zero bytes, so a later read reports a count of 0.
    ecu.ram().adaptive[std::size_t(tabella)] = QByteArray(kAdaptiveCells, 0);
    Result r;
    return r;
}

} // namespace

void installAdaptiveCommands(CommandTable& t)
{
    // Reads cover all four tables, while the clears below leave out the result table, which only
    // 0x40 replaces.
    const std::pair<uint8_t, int> letture[] = {{0x1B, Benzina}, {0x1C, Gas}, {0x20, Risultato}, {0x1F, Istogramma}};
    for (auto [cmd, tab] : letture)
        t.add(cmd, 2, [tab](SimEcu& ecu, const QByteArray& p) { return readTable(ecu, p, tab); });
    const std::pair<uint8_t, int> azzeramenti[] = {{0x1D, Benzina}, {0x1E, Gas}, {0x3F, Istogramma}};
    for (auto [cmd, tab] : azzeramenti)
        t.add(cmd, 10, [tab](SimEcu& ecu, const QByteArray& p) { return clearTable(ecu, p, tab); });
    t.add(0x40, 10, [](SimEcu& ecu, const QByteArray& p) {
        // The result table is written only as a whole: the payload must be exactly kAdaptiveCells
        // bytes, stored as it is.
        if (p.size() != kAdaptiveCells)
            return stato(StBadLength);
        ecu.ram().adaptive[Risultato] = p;
        return Result{};
    });
}

} // namespace sim
