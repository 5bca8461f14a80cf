#include "ecu/ErroriCompensazioni.h"

#include "core/Codec.h"
#include "core/Globali.h"
#include "core/ModGlobFunct.h"
#include "core/Tempo.h"
#include "ecu/RisposteSimulate.h"
#include "ecu/Transazione.h"

using namespace Transazione;

void LeggiErrori()
{
    const int32_t modoSalvato = ::ModoLink;
    if (!ImpostaModo(2))
        return;
    if (!LeggiMessaggio(MsgErrori))
        return;
    ImpostaModo(modoSalvato);
}

bool CancellaErrori()
{
    const int32_t modoSalvato = ::ModoLink;
    if (!ImpostaModo(2))
        return false;
    if (!InviaTrama(CreaTrama(0x41, 0x02, 0x14, QByteArray()), true))
        return false;
    // The ECU needs a moment before the cleared block reads back.
    AttesaUsec(250000);
    if (!LeggiMessaggio(MsgErrori))
        return false;
    ImpostaModo(modoSalvato);
    return true;
}

bool ScriviRitardoCommutazione()
{
    return InviaTrama(TramaRitCom, true) && LeggiMessaggio(MsgRitardiCommutazione);
}

bool ScriviCompensazioni()
{
    if (CompensazioneScelta < 0 || CompensazioneScelta > 4)
        return false;
    struct Voce {
        int scelta;
        const QByteArray* trama;
        int messaggio;
    };
    const Voce voci[] = {
        {1, &TramaComGas, MsgCompGas},
        {2, &TramaComRid, MsgCompRiduttore},
        {3, &TramaComPress, MsgCompPressione},
        {4, &TramaComSmag, MsgCompSmagrimento},
    };
    for (const Voce& v : voci) {
        if (CompensazioneScelta != 0 && CompensazioneScelta != v.scelta)
            continue;
        const bool suMessaggio = v.messaggio < static_cast<int>(Messaggi.size());
        if (!InviaTrama(*v.trama, true)) {
            // A reply lost on its way back may hide a write the ECU did take.
            if (suMessaggio)
                SegnaDaRileggere(v.messaggio);
            return false;
        }
        if (!suMessaggio)
            continue;
        // The table is written. A read-back that fails or that does not hold
        // the whole message leaves the table as it was written, so that the
        // page and the next edit build on it and never send the old points
        // back; the message is read again at the next polling step or
        // connection. A short read-back does not stop the remaining tables.
        const bool letta = InviaTrama(HexInStringa(Messaggi[v.messaggio].Richiesta));
        if (letta && CopreMessaggio(DatiRisposta, v.messaggio)) {
            const QByteArray r = DatiRisposta;
            Messaggi[v.messaggio].Risposta = r;
            DecodificaRisposta(r, Messaggi[v.messaggio]);
            SegnaRiletto(v.messaggio);
        } else {
            ValoriDaTramaScritta(*v.trama, Messaggi[v.messaggio]);
            SegnaDaRileggere(v.messaggio);
        }
        if (!letta)
            return false;
    }
    return true;
}

void PreparaTramaComPress(int32_t valore)
{
    Messaggio copia;
    if (MsgCompPressione < static_cast<int>(Messaggi.size()))
        copia = Messaggi[MsgCompPressione];
    if (!copia.Valore.empty())
        copia.Valore.back() = valore;
    QByteArray payload;
    CodificaMessaggio(payload, copia);
    TramaComPress = CreaTrama(0x41, 0x02, 0x3B, payload);
}
