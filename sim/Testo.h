#pragma once
// The lines of a text file as the ECU's tools store them: plain, or
// scrambled (the first line the scrambled word "PELIDRANO", then every line
// scrambled; a line that does not descramble reads as empty).
#include <QByteArray>
#include <QList>
#include <QString>

namespace sim {

QList<QByteArray> textLines(const QByteArray& text);
// The same from a file; false with a reason when it cannot be read.
bool readTextLines(const QString& path, QList<QByteArray>& lines, QString* error = nullptr);

} // namespace sim
