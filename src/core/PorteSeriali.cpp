/*
 * Maps the program's port numbers to serial device paths: port 0 searches for a USB adapter, ports
 * 1 to 19 map to fixed /dev/ttyS devices, and PortaPresente checks that the mapped path exists.
 */
#include "core/PorteSeriali.h"

#include <QDir>
#include <QFileInfo>

QString DispositivoPredefinitoPorta(int porta)
{
    if (porta == 0) {
        const QDir perId("/dev/serial/by-id");
        const QStringList nomi = perId.entryList(QDir::System | QDir::Files | QDir::NoDotAndDotDot, QDir::Name);
        if (!nomi.isEmpty())
            return perId.filePath(nomi.first());
        for (const char* radice : {"/dev/ttyUSB", "/dev/ttyACM"})
            for (int i = 0; i < 8; ++i) {
                const QString d = QString::fromLatin1(radice) + QString::number(i);
                if (QFileInfo::exists(d))
                    return d;
            }
        return QString();
    }
    // Port 1 is /dev/ttyS0 and port 19 is /dev/ttyS18; any other number has no device.
    if (porta >= 1 && porta <= 19)
        return QStringLiteral("/dev/ttyS%1").arg(porta - 1);
    return QString();
}

bool PortaPresente(int porta)
{
    const QString d = DispositivoPredefinitoPorta(porta);
    return !d.isEmpty() && QFileInfo::exists(d);
}
