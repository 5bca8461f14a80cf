/*
 * Writes the message table and the map parameter block as CR LF lines, in the order given in the
 * header.
 */
#include "ui/shell/FrmMiscExport.h"

QByteArray TestoExport(const std::vector<Messaggio>& messaggi, const std::array<uint8_t, 16>& matSoglie)
{
    const QByteArray fine = QByteArrayLiteral("\r\n");
    QByteArray testo;
    for (const Messaggio& m : messaggi) {
        testo += " " + fine;
        testo += QByteArray::number(m.Tipo) + " " + m.Nome.toUtf8() + fine;
        // An empty reply converts to an empty hex string, so a message without a reply leaves an
        // empty line.
        testo += m.Risposta.toHex().toUpper() + fine;
        for (int32_t valore : m.Valore)
            testo += QByteArray::number(valore) + fine;
    }
    testo += " " + fine;
    testo += "# MatSoglie blocco 5" + fine;
    testo += "???" + fine;
    for (uint8_t b : matSoglie)
        testo += QByteArray::number(b) + fine;
    return testo;
}
