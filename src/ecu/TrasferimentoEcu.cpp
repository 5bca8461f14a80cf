#include "ecu/TrasferimentoEcu.h"

#include "core/Codec.h"
#include "core/Globali.h"
#include "core/Pipe.h"

namespace TrasferimentoEcu {

int32_t ImpostaModoLink(int32_t modo)
{
    QByteArray risposta;
    return InviaComando(CmdPipeModoLink, QByteArray(1, static_cast<char>(modo)), AttesaPipe_usec, risposta);
}

int32_t Comando(uint8_t comando, const QByteArray& payload, int datiAttesi, QByteArray& trama)
{
    trama.clear();
    const QByteArray richiesta = CreaTrama(0x41, 0x02, comando, payload);
    if (richiesta.isEmpty())
        return PipeDatiCorti; // cannot be framed: nothing is sent
    QByteArray risposta;
    const int32_t esito = InviaComando(CmdPipeTramaEcu, richiesta, AttesaPipe_usec, risposta);
    if (esito != PipeOk)
        return esito;
    // Header (5 bytes), the data, the checksum; status byte 4 must say done.
    if (DatiRisposta.size() < InizioDatiRisposta + datiAttesi + 1 || DatiRisposta[4] != 0)
        return PipeDatiCorti;
    trama = DatiRisposta;
    return PipeOk;
}

} // namespace TrasferimentoEcu
