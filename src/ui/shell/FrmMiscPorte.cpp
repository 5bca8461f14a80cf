/*
 * Builds the list of serial ports the page offers, their captions and the port-file lines. The
 * port file is written whole through a QSaveFile.
 */
#include "ui/shell/FrmMiscPorte.h"

#include <QSaveFile>
#include <algorithm>

std::vector<int> ElencaPorte(const SondaPorta& sonda, int statoEcu, int portaInUso, bool soloUsb)
{
    std::vector<int> porte;
    for (int n = 1; n <= UltimaPortaElencata; ++n)
        if (sonda && sonda(n))
            porte.push_back(n);
    // The port the ECU answered on is held open by the communication
    // process; it belongs to the list although the probe may miss it.
    if (statoEcu != 0 && portaInUso >= 1 && portaInUso <= UltimaPortaElencata
        && std::find(porte.begin(), porte.end(), portaInUso) == porte.end())
        porte.push_back(portaInUso);
    // The list is sorted before it is cut to six, so the lowest port numbers are kept, the port in
    // use included.
    std::sort(porte.begin(), porte.end());
    if (soloUsb)
        porte.clear();
    if (porte.size() > size_t(PorteOfferte))
        porte.resize(size_t(PorteOfferte));
    return porte;
}

QString DidascaliaPorta(int porta)
{
    // Padded to two digits with '0': 3 gives "Com 03", while 12 stays "Com 12".
    return QStringLiteral("Com ") + QStringLiteral("%1").arg(porta, 2, 10, QLatin1Char('0'));
}

QByteArray RigaPortaUsb() { return QByteArrayLiteral(" 0 \r\n"); }
QByteArray RigaPortaSeriale(int porta) { return QByteArray::number(porta) + "\r\n"; }
QByteArray RigaRicercaTutte() { return QByteArrayLiteral("\r\n"); }

bool ScriviFileIntero(const QString& path, const QByteArray& dati, QString* errore)
{
    QSaveFile file(path);
    bool ok = file.open(QIODevice::WriteOnly);
    // A short write counts as a failure. cancelWriting then drops the temporary file and leaves
    // any old file as it was.
    if (ok)
        ok = file.write(dati) == dati.size();
    if (ok)
        ok = file.commit();
    else
        file.cancelWriting();
    if (!ok && errore)
        *errore = file.errorString();
    return ok;
}
