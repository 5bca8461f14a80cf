#pragma once
// The firmware's memory layout: the sixteen message blocks as the shipped
// message table ("SetCom.ini", built in) gives them: the read command from
// each record's request frame, the write command and data length from its
// "WR" and "LEN" lines, every field's type and position from its field list;
// and the sizes of the other areas.
#include <QByteArray>
#include <QString>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace sim {

constexpr int kMessages = 16;
constexpr int kMapBytes = 552;
constexpr int kMapBlockBytes = 16;
constexpr int kRpmVectorBytes = 128;
constexpr int kTinjVectorBytes = 180;
constexpr int kAdaptiveCells = 120;
constexpr int kIdRecordBytes = 38;
constexpr int kMaxReplyData = 251;

struct MessageLayout {
    uint8_t readCmd;
    int writeCmd;       // -1: read only (message 5: 0x2C, stored by 0x15)
    int dataLength;
    const char* types;  // one letter per field: b UB, c SB, w UW, s SW
};



// Indexed by message number.
const MessageLayout& layout(int msg);
// Message whose read command is cmd, or -1.
int messageForReadCmd(uint8_t cmd);
// Message whose write command is cmd, or -1.
int messageForWriteCmd(uint8_t cmd);

// Byte offset of field f in the data bytes and its width; nullopt when the
// message or field does not exist.
struct FieldPos {
    int offset;
    int width;
    bool isSigned;
};
std::optional<FieldPos> fieldPos(int msg, int field);
int fieldCount(int msg);

// Line speed of a firmware-family code (byte 0 of a family entry: 1 57600,
// 2 115200, 3 38400, 4 19200, 5 9600); 0 for any other code. The ECU answers
// at its family's speed and the communication process opens the line at it.
int familyBaud(int code);

// Raw field access on a message's data bytes (little-endian, signed types
// sign-extended; writes keep the low 8 or 16 bits).
qint64 readField(const QByteArray& data, int msg, int field);
void writeField(QByteArray& data, int msg, int field, qint64 value);

// Reads a message table's text (plain, or scrambled under the "PELIDRANO"
// header line) into 16 layouts; false with a reason on anything malformed:
// a record missing, a request that is not a read frame, a field beyond the
// data length, an unknown type. The layouts point into the type strings:
// parse into the object that is kept, never copy it.
struct TableLayout {
    TableLayout() = default;
    TableLayout(const TableLayout&) = delete;
    TableLayout& operator=(const TableLayout&) = delete;
    MessageLayout msg[kMessages];
    std::string types[kMessages];
    std::vector<FieldPos> fields[kMessages];
};
bool parseMessageTable(const QByteArray& text, TableLayout& out, QString* error);

} // namespace sim
