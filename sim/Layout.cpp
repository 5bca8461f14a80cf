/*
 * Parses the built-in message table once, on first use, into a static TableLayout that every
 * lookup reads through table(). A missing or malformed table ends the program. Fields are stored
 * as offsets into a message's data bytes. readField and writeField convert them as little-endian
 * values, sign-extending the signed types.
 */
#include "sim/Layout.h"

#include "sim/Testo.h"

#include <QFile>
#include <QList>
#include <QStringList>
#include <cstdlib>
#include <string>
#include <vector>

// Resources of a static library must be registered by name.
static void registerTableResource() { Q_INIT_RESOURCE(TabellaMessaggi); }

namespace sim {

namespace {

const TableLayout& table()
{
    // Filled in place: the layouts point into the type strings.
    static TableLayout t;
    // A function-local static initialiser runs once and thread-safely, so the resource is
    // registered and parsed on the first lookup only.
    static const bool loaded = [] {
        registerTableResource();
        QFile f(QStringLiteral(":/sim/SetCom.ini"));
        QString why = QStringLiteral("the built-in message table is missing");
        if (!f.open(QIODevice::ReadOnly) || !parseMessageTable(f.readAll(), t, &why))
            qFatal("simulated ECU: %s", qPrintable(why));
        return true;
    }();
    (void)loaded;
    return t;
}

} // namespace

bool parseMessageTable(const QByteArray& text, TableLayout& out, QString* error)
{
    const QList<QByteArray> lines = textLines(text);
    auto fail = [&](int m, const QString& why) {
        if (error) *error = QStringLiteral("message table, record %1: %2").arg(m).arg(why);
        return false;
    };
    int m = 0;
    // A record begins at a "[MSG]" line; its request, WR, LEN and field lines sit 3, 5, 6 and 7
    // lines below, and all other lines are ignored.
    for (int i = 0; i < lines.size(); ++i) {
        if (lines[i] != "[MSG]") continue;
        if (m >= kMessages) return fail(m, QStringLiteral("more than %1 records").arg(kMessages));
        if (i + 7 >= lines.size()) return fail(m, QStringLiteral("incomplete"));
        const QByteArray request = QByteArray::fromHex(lines[i + 3]);
        // The read command is the request's fourth byte.
        if (request.size() != 5 || uint8_t(request[0]) != 0x41 || uint8_t(request[1]) != 0x02)
            return fail(m, QStringLiteral("the request is not a read frame"));
        const QByteArray wr = lines[i + 5], len = lines[i + 6];
        if (!wr.startsWith("WR ") || !len.startsWith("LEN ")) return fail(m, QStringLiteral("no WR / LEN lines"));
        bool ok = true;
        // "--" marks a read-only message; otherwise the value is hexadecimal.
        const int writeCmd = wr.mid(3).trimmed() == "--" ? -1 : wr.mid(3).trimmed().toInt(&ok, 16);
        if (!ok || writeCmd > 255) return fail(m, QStringLiteral("bad WR line"));
        const int length = len.mid(4).trimmed().toInt(&ok);
        if (!ok || length <= 0 || length > kMaxReplyData) return fail(m, QStringLiteral("bad LEN line"));
        std::string types;
        std::vector<FieldPos> fields;
        for (const QByteArray& f : lines[i + 7].split(';')) {
            if (f.trimmed().isEmpty()) continue;
            const QList<QByteArray> p = f.split(',');
            if (p.size() != 3) return fail(m, QStringLiteral("bad field '%1'").arg(QString::fromLatin1(f)));
            const QByteArray t = p[0].trimmed().toUpper();
            char c;
            if (t == "UB") c = 'b';
            else if (t == "SB") c = 'c';
            else if (t == "UW") c = 'w';
            else if (t == "SW") c = 's';
            else return fail(m, QStringLiteral("type '%1' is not UB, SB, UW or SW").arg(QString::fromLatin1(t)));
            const int pos = p[1].trimmed().toInt(&ok);
            const int width = (c == 'w' || c == 's') ? 2 : 1;
            // Position 6 is the first data byte: "UW,8,x" gives offset 2 and width 2, and needs a
            // LEN of at least 4.
            if (!ok || pos < 6 || pos - 6 + width > length)
                return fail(m, QStringLiteral("field %1 lies outside the data").arg(fields.size()));
            types += c;
            fields.push_back(FieldPos{pos - 6, width, c == 'c' || c == 's'});
        }
        out.types[m] = types;
        out.fields[m] = fields;
        out.msg[m] = MessageLayout{uint8_t(request[3]), writeCmd, length, nullptr};
        ++m;
    }
    // Exactly sixteen records are required; on failure out keeps the records already parsed.
    if (m != kMessages) return fail(m, QStringLiteral("only %1 records").arg(m));
    // The type pointers are set only once every string holds its final text.
    for (int k = 0; k < kMessages; ++k) out.msg[k].types = out.types[k].c_str();
    return true;
}

// No range check: msg must be 0 to 15.
const MessageLayout& layout(int msg) { return table().msg[msg]; }

int messageForReadCmd(uint8_t cmd)
{
    for (int m = 0; m < kMessages; ++m)
        if (table().msg[m].readCmd == cmd) return m;
    return -1;
}

int messageForWriteCmd(uint8_t cmd)
{
    // First match wins; a write command of -1 never equals a byte value.
    for (int m = 0; m < kMessages; ++m)
        if (table().msg[m].writeCmd == cmd) return m;
    return -1;
}

int fieldCount(int msg)
{
    if (msg < 0 || msg >= kMessages) return 0;
    return int(table().fields[msg].size());
}

std::optional<FieldPos> fieldPos(int msg, int field)
{
    if (field < 0 || field >= fieldCount(msg)) return std::nullopt;
    return table().fields[msg][std::size_t(field)];
}

qint64 readField(const QByteArray& data, int msg, int field)
{
    const auto p = fieldPos(msg, field);
    // An unknown field, or data too short for it, reads as 0.
    if (!p || p->offset + p->width > data.size()) return 0;
    const auto* d = reinterpret_cast<const uint8_t*>(data.constData()) + p->offset;
    if (p->width == 1) return p->isSigned ? qint64(int8_t(d[0])) : qint64(d[0]);
    // Example: bytes FE FF read as 65534 for UW and -2 for SW.
    const uint16_t v = uint16_t(d[0] | (d[1] << 8));
    return p->isSigned ? qint64(int16_t(v)) : qint64(v);
}

void writeField(QByteArray& data, int msg, int field, qint64 value)
{
    const auto p = fieldPos(msg, field);
    if (!p || p->offset + p->width > data.size()) return;
    // Values are cut to the field's width without range checks; an unknown field or short data
    // leaves data untouched.
    data[p->offset] = char(value & 0xFF);
    if (p->width == 2) data[p->offset + 1] = char((value >> 8) & 0xFF);
}

int familyBaud(int code)
{
    switch (code) {
    case 1: return 57600;
    case 2: return 115200;
    case 3: return 38400;
    case 4: return 19200;
    case 5: return 9600;
    default: return 0;
    }
}

} // namespace sim
