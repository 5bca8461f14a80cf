#pragma once
// The steps every ECU operation is made of, each through the link with
// AttesaPipe_usec: link mode, ECU wait, one ECU frame, the read of a message.
// An ECU frame is good only when the link answered well, the ECU answered and
// its reply is a valid frame answering the request.
#include <QByteArray>
#include <cstdint>

namespace Transazione {

// Pipe command 4 with the mode (0, 1, 2). PipeOk when the link took it (a
// well-formed reply, whether or not its last exchange with the ECU was
// answered), else InviaComando's result.
int32_t ImpostaModoLink(int32_t modo);
// The same as a Boolean.
bool ImpostaModo(int32_t modo);
// Pipe command 8 with the ECU wait in ms (see TestoAttesaEcu); true as above.
bool ImpostaAttesa(int32_t millisecondi);
// Pipe command 6 with one ECU request frame; the reply frame is then in
// DatiRisposta. With `statoZero` the ECU's status byte must also be 0 (it
// took the command).
bool InviaTrama(const QByteArray& trama, bool statoZero = false);
// True when the reply frame holds every field of the message (nothing would
// stay behind at a decode).
bool CopreMessaggio(const QByteArray& trama, int numeroMessaggio);
// Read message N: pipe command 6 with its request frame; when the reply is
// good and holds every field it is stored as the message's Risposta and
// decoded. False otherwise, the message left as it was.
bool LeggiMessaggio(int numeroMessaggio);

// One ECU frame (header 0x41, address 0x02) built from command and payload,
// for the transfers that report the status of the step that failed (map,
// axes, adaptive tables, configuration files). PipeOk when the ECU took the
// command (status byte 0) and its reply carries at least `datiAttesi` data
// bytes; the reply frame is then in `trama` (data from byte 5). InviaComando's
// result when the link failed; PipeDatiCorti (3) for a refusal or a reply too
// short for its data, so a reply is never read beyond its end.
int32_t Comando(uint8_t comando, const QByteArray& payload, int datiAttesi, QByteArray& trama);
// First data byte of a reply frame.
inline constexpr int InizioDatiRisposta = 5;

// Messages whose copy in memory may not be what the ECU holds: a write went
// out but reading the message back failed. The next polling step or
// connection reads them again (see RileggiMessaggioInSospeso).
void SegnaDaRileggere(int numeroMessaggio);
bool DaRileggere(int numeroMessaggio);
// The lowest marked message, -1 when none.
int PrimoDaRileggere();
void SegnaRiletto(int numeroMessaggio);
// A connection has read every message afresh.
void DimenticaRiletture();

} // namespace Transazione
