#include "link/GuardiaPorte.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <unistd.h>

namespace {
bool SottoDev(const QString& percorso)
{
    if (percorso.isEmpty())
        return false;
    const QString p = QDir::cleanPath(QFileInfo(percorso).absoluteFilePath());
    return p.startsWith(QLatin1String("/dev/")) && !p.startsWith(QLatin1String("/dev/pts/"));
}
} // namespace

bool DispositivoDellaMacchina(const QString& percorso)
{
    // A link (the interfaces' /dev/serial/by-id names, or one a test made
    // in its own folder) counts for where it leads, also where nothing is
    // now: a device may appear there at any time.
    const QFileInfo info(percorso);
    return SottoDev(percorso) || SottoDev(info.canonicalFilePath()) || (info.isSymLink() && SottoDev(info.symLinkTarget()));
}

bool AperturaConsentita(const QString& dispositivo, QString* perche)
{
    const QString registro = qEnvironmentVariable(VariabileGuardiaPorte);
    if (registro.isEmpty() || !DispositivoDellaMacchina(dispositivo))
        return true;
    const QByteArray riga = dispositivo.toLocal8Bit() + '\t' + qgetenv("LINK_INI") + "\tpid "
                            + QByteArray::number(static_cast<qint64>(::getpid())) + '\n';
    QFile f(registro);
    // One short write in append mode: processes running side by side do
    // not mix their lines.
    if (f.open(QIODevice::WriteOnly | QIODevice::Append))
        f.write(riga);
    if (perche)
        *perche = QStringLiteral("refused: a serial device of this machine while %1 is set")
                      .arg(QLatin1String(VariabileGuardiaPorte));
    return false;
}
