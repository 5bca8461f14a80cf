#include "ecu/Transazione.h"

#include "core/Codec.h"
#include "core/Globali.h"
#include "core/ModGlobFunct.h"
#include "core/Pipe.h"
#include "ecu/ScrittureMessaggi.h"

namespace Transazione {

namespace {
// The link's own settings are taken whatever the ECU last did: status byte 3
// of these replies only reports the link's view of the ECU (InviaComando has
// already raised the search flag for it).
bool PresoDalLink(int32_t esito) { return esito == PipeOk || esito == PipeEcuMuta; }

// One bit per message number (the table has fewer than 32 messages).
uint32_t daRileggere = 0;
bool NumeroSegnabile(int n) { return n >= 0 && n < 32; }
} // namespace

void SegnaDaRileggere(int n)
{
    if (NumeroSegnabile(n))
        daRileggere |= uint32_t(1) << n;
}

bool DaRileggere(int n) { return NumeroSegnabile(n) && (daRileggere & (uint32_t(1) << n)) != 0; }

int PrimoDaRileggere()
{
    for (int n = 0; n < 32; ++n)
        if (DaRileggere(n))
            return n;
    return -1;
}

void SegnaRiletto(int n)
{
    if (NumeroSegnabile(n))
        daRileggere &= ~(uint32_t(1) << n);
}

void DimenticaRiletture() { daRileggere = 0; }

int32_t ImpostaModoLink(int32_t modo)
{
    QByteArray r;
    const int32_t esito = InviaComando(CmdPipeModoLink, QByteArray(1, static_cast<char>(modo)), AttesaPipe_usec, r);
    return PresoDalLink(esito) ? int32_t(PipeOk) : esito;
}

bool ImpostaModo(int32_t modo) { return ImpostaModoLink(modo) == PipeOk; }

bool ImpostaAttesa(int32_t millisecondi)
{
    QByteArray r;
    return PresoDalLink(InviaComando(CmdPipeAttesaEcu, TestoAttesaEcu(millisecondi), AttesaPipe_usec, r));
}

bool InviaTrama(const QByteArray& trama, bool statoZero)
{
    // An empty or cut frame would only be refused by the link.
    if (trama.size() < 5)
        return false;
    QByteArray r;
    if (InviaComando(CmdPipeTramaEcu, trama, AttesaPipe_usec, r) != PipeOk)
        return false;
    // The ECU's status byte: anything but 0 means it did not carry the command out.
    return !statoZero || (DatiRisposta.size() > 4 && DatiRisposta[4] == 0);
}

bool CopreMessaggio(const QByteArray& trama, int numeroMessaggio)
{
    if (numeroMessaggio < 0 || numeroMessaggio >= static_cast<int>(Messaggi.size()))
        return false;
    // A reply that leaves fields behind would mix this reply's values with
    // the last one's: decode a copy (no post-processing) to find out.
    Messaggio prova = Messaggi[numeroMessaggio];
    return DecodificaCampi(trama, prova) == 0;
}

bool LeggiMessaggio(int numeroMessaggio)
{
    if (numeroMessaggio < 0 || numeroMessaggio >= static_cast<int>(Messaggi.size()))
        return false;
    Messaggio& m = Messaggi[numeroMessaggio];
    if (!InviaTrama(HexInStringa(m.Richiesta)) || !CopreMessaggio(DatiRisposta, numeroMessaggio))
        return false;
    const QByteArray risposta = DatiRisposta;
    m.Risposta = risposta;
    DecodificaRisposta(risposta, m);
    return true;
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

} // namespace Transazione
