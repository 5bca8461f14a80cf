#pragma once
// The pipe steps of the map, axis and adaptive-table transfers, with the
// link's result codes (0 good, 1..5 as InviaComando) so that the operations
// can report the status of the step that failed.
#include <QByteArray>
#include <cstdint>

namespace TrasferimentoEcu {

// Pipe command 4 with the mode; InviaComando's result.
int32_t ImpostaModoLink(int32_t modo);

// One ECU frame (header 0x41, address 0x02) with pipe command 6 and
// AttesaPipe_usec. 0 when the ECU took the command (status byte 0) and its
// reply carries at least `datiAttesi` data bytes; the reply frame is then in
// `trama` (data from byte 5). InviaComando's result when the link failed;
// PipeDatiCorti (3) for a refusal or a reply too short for its data, so a
// reply is never read beyond its end.
int32_t Comando(uint8_t comando, const QByteArray& payload, int datiAttesi, QByteArray& trama);

// First data byte of a reply frame.
inline constexpr int InizioDatiRisposta = 5;

} // namespace TrasferimentoEcu
