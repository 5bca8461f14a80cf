#pragma once
// The ECU's application flash: the sectors of the sector table ("Flash.ini":
// one line per sector, "H" + eight hexadecimal digits for its first and its
// last address), the bytes the firmware image laid into them, and the
// identification record read from them.
#include <QByteArray>
#include <QString>
#include <cstdint>
#include <utility>
#include <vector>

namespace sim {

class Flash {
public:
    // The shipped table: 14 sectors at 0xFC0000-0xFFEFFF, all erased.
    Flash();

    // Reads a sector table; false (with a reason) when it cannot be read or
    // a line is malformed. The flash is erased.
    bool loadSectors(const QString& path, QString* error = nullptr);
    // Lays an S-record file ("[AdrFrmwarEcu]" with the record's address,
    // then S2 records) into the sectors; records outside them are skipped.
    bool loadImage(const QString& path, QString* error = nullptr);
    // The firmware this project carries: 16 KB of code at the start of the
    // flash and the identification record 04.68 - 15/02/2011.
    void loadBuiltInImage();

    uint32_t base() const { return first; }
    uint32_t last() const { return first + uint32_t(bytes.size()) - 1; }
    // True when [address, address + length) lies in the sectors.
    bool inSectors(uint32_t address, int length) const;
    QByteArray read(uint32_t address, int length) const;

    // The bootloader's view.
    void erase();
    enum class Write { Done, OutOfRange, NotErased };
    Write write(uint32_t address, const QByteArray& data);
    // Valid: the record's six version and date bytes are not blank and no
    // block write failed since the last erase.
    bool valid() const;
    bool writeFailed() const { return failed; }
    void markFailed() { failed = true; }

    uint32_t recordAddress() const { return recordAt; }
    QByteArray record() const { return read(recordAt, 38); }
    void setRecordPrefix(const QByteArray& six);
    const QByteArray& image() const { return bytes; }

private:
    std::vector<std::pair<uint32_t, uint32_t>> sectors;
    uint32_t first = 0;
    QByteArray bytes;
    uint32_t recordAt = 0xFFE000;
    bool failed = false;
};

} // namespace sim
