#pragma once
// The OBD page's settings as ECU bits: the five items of the OBD-kind list
// against message 2 field 2 (bits 0x4 OBD on, 0x8 adaptive learning, 0x20
// dynamic map) and message 3 field 49 bit 0 (OBD closed loop), and the
// protocol list read from the scale file.
#include <QString>
#include <QStringList>
#include <cstdint>
#include <vector>

// The item that message 2 field 2 and message 3 field 49 stand for; -1 (no
// selection) with the dynamic-map bit set.
int VoceTipoObd(int32_t campo2, int32_t campo49);

// The bits an OBD-kind item asks for; with no item chosen (Stop) all clear.
struct BitTipoObd {
    bool obd = false;        // m2 f2 0x4
    bool adattivo = false;   // m2 f2 0x8
    bool anelloObd = false;  // m3 f49 bit 0
};
BitTipoObd BitDaVoceTipoObd(int voce, bool scelta);

// One row of the protocol list.
struct VoceProtocolloObd {
    QString NomeProtocollo;
    int32_t NumeroProtocollo = 0;
};
// The protocols the list offers. Before the scale file is read (or when its
// "[init obd]" section is missing) the single generic row: number 11, so
// that no K-line protocol is ever written by mistake.
inline std::vector<VoceProtocolloObd> TabellaProtocolliObd{{QStringLiteral("GENERIC"), 11}};
// The rows of "[init obd]" (name|number|name|number...) of the scale-file
// lines; the generic row alone when the section is missing or gives no
// whole pair. A number text that does not convert gives no row.
std::vector<VoceProtocolloObd> LeggiProtocolliObd(const QStringList& righe);
