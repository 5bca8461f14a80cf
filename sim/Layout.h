#pragma once
// The firmware's memory layout: the sixteen message blocks (read and write
// command, data length, field types back to back from data byte 0) and the
// sizes of the other areas.
#include <QByteArray>
#include <cstdint>
#include <optional>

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

} // namespace sim
