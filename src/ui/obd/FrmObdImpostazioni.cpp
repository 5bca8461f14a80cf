/*
 * Converts between the OBD-kind list items and the ECU bits in both directions, and parses the
 * protocol rows of the scale file, falling back to the single generic row when nothing usable is
 * found.
 */
#include "ui/obd/FrmObdImpostazioni.h"

int VoceTipoObd(int32_t campo2, int32_t campo49)
{
    const bool obd = campo2 & 0x4, adattivo = campo2 & 0x8, dinamica = campo2 & 0x20;
    if (dinamica)
        return -1;
    if (!obd && !adattivo)
        return 0;
    if (adattivo && !obd)
        return 2;
    if (obd && !adattivo)
        return 3;
    // Both OBD and adaptive learning are set here, so bit 0 of field 49 (OBD closed loop) tells
    // item 1 from item 4.
    return (campo49 & 1) ? 1 : 4;
}

BitTipoObd BitDaVoceTipoObd(int voce, bool scelta)
{
    BitTipoObd b;
    if (!scelta)
        return b;
    b.obd = voce == 1 || voce == 3 || voce == 4;
    b.adattivo = voce == 1 || voce == 2 || voce == 4;
    b.anelloObd = voce == 1 || voce == 3;
    return b;
}

std::vector<VoceProtocolloObd> LeggiProtocolliObd(const QStringList& righe)
{
    const std::vector<VoceProtocolloObd> generico{{QStringLiteral("GENERIC"), 11}};
    const int i = righe.indexOf(QStringLiteral("[init obd]"));
    if (i < 0 || i + 1 >= righe.size())
        return generico;
    const QStringList voci = righe[i + 1].split(QLatin1Char('|'));
    std::vector<VoceProtocolloObd> t;
    // Reads name|number pairs. A trailing name with no number is dropped, so "A|1|B" gives one
    // row.
    for (int k = 0; k + 1 < voci.size(); k += 2) {
        bool ok = false;
        const int n = voci[k + 1].trimmed().toInt(&ok);
        if (ok)
            t.push_back({voci[k], n});
    }
    return t.empty() ? generico : t;
}
