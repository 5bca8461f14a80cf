/*
 * Splits text into trimmed lines; when the first line descrambles to the marker word, that line is
 * dropped and every other line becomes its descrambled, trimmed bytes, or empty where descrambling
 * fails. readTextLines feeds a whole file through the same path.
 */
#include "sim/Testo.h"

#include <QFile>

namespace sim {

namespace {

// Groups of three digits (the byte, offset by its place) and a check digit.
bool descramble(const QByteArray& line, QByteArray& out)
{
    out.clear();
    // A line is whole four-digit groups, so any other length or any non-digit rejects the whole
    // line.
    if (line.size() % 4 != 0) return false;
    for (int i = 0; i < line.size() / 4; ++i) {
        const char* g = line.constData() + 4 * i;
        for (int k = 0; k < 4; ++k)
            if (g[k] < '0' || g[k] > '9') return false;
        const int d1 = g[0] - '0', d2 = g[1] - '0', d3 = g[2] - '0', check = g[3] - '0';
        const int v = 100 * d1 + 10 * d2 + d3;
        if (v > 255 || (d1 + 3 * d2 + 7 * d3 + i) % 10 != check) return false;
        // Example: group "1135" at i=0 gives v=113, and the check (1+3+21+0)%10=5 matches, so it
        // yields byte (113-0-113)=0.
        out.append(char(((v - 7 * i - 113) % 256 + 256) % 256));
    }
    return true;
}

} // namespace

QList<QByteArray> textLines(const QByteArray& text)
{
    QList<QByteArray> lines = text.split('\n');
    for (QByteArray& l : lines) l = l.trimmed();
    QByteArray first;
    if (!lines.isEmpty() && descramble(lines[0], first) && first == "PELIDRANO") {
        lines.removeFirst();
        for (QByteArray& l : lines) {
            QByteArray plain;
            l = descramble(l, plain) ? plain.trimmed() : QByteArray();
        }
    }
    return lines;
}

bool readTextLines(const QString& path, QList<QByteArray>& lines, QString* error)
{
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly)) {
        if (error) *error = QStringLiteral("cannot read %1").arg(path);
        return false;
    }
    lines = textLines(f.readAll());
    return true;
}

} // namespace sim
