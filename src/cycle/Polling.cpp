#include "cycle/Polling.h"

#include "core/Codec.h"
#include "core/Globali.h"
#include "core/ModGlobFunct.h"
#include "core/Pipe.h"
#include "core/ValoriLive.h"
#include "ecu/ScrittureMessaggi.h"

namespace {

Messaggio* MessaggioN(int n)
{
    if (n < 0 || n >= static_cast<int>(Messaggi.size()))
        return nullptr;
    return &Messaggi[static_cast<size_t>(n)];
}

// Bit 0x4 of message 2 field 2: the ECU's OBD function is enabled.
bool ObdAbilitato()
{
    const Messaggio* stato = MessaggioN(MsgStato);
    return stato && stato->NumeroCampi() > 2 && (stato->Valore[2] & 0x4) != 0;
}

// Pipe command 11: the communication process polls message 12 on its own (or stops).
bool ComandoPollingObd(bool avvia)
{
    QByteArray testo;
    testo.append(char(MsgObd));
    testo.append(char(avvia ? 1 : 0));
    // The process changes its list whatever it last saw of the ECU: byte 3
    // of its answer is only that view.
    QByteArray risposta;
    const int32_t esito = InviaComando(CmdPipePolling, testo, AttesaPipe_usec, risposta);
    return esito == PipeOk || esito == PipeEcuMuta;
}

} // namespace

bool LeggiMessaggioCiclico(int n)
{
    Messaggio* m = MessaggioN(n);
    if (!m)
        return false;
    QByteArray risposta;
    if (InviaComando(CmdPipeTramaEcu, HexInStringa(m->Richiesta), AttesaPipe_usec, risposta) != PipeOk)
        return false;
    // A reply too short for the message is a failed read: storing it would
    // mix its values with the last reply's (and a file saved from it would
    // be refused later).
    if (!RispostaCopreCampi(DatiRisposta, *m))
        return false;
    m->Risposta = DatiRisposta;
    DecodificaRisposta(m->Risposta, *m);
    // The ECU sent its live block in this connection.
    if (n == MsgLive && StatoEcu == 1)
        ValoriLiveRicevuti(FonteLive::Ecu);
    return true;
}

void LeggiMessaggiCiclici()
{
    LeggiMessaggioCiclico(MsgLive);
    // A write whose read-back failed left a message to read again.
    RileggiMessaggioInSospeso();
    if (ContatorePolling == 6) {
        ContatorePolling = 0;
        LeggiMessaggioCiclico(MsgStato);
    }
    if (ContatorePolling == 3) {
        Messaggio* obd = MessaggioN(MsgObd);
        if (ObdAbilitato()) {
            // A failed start leaves the flag down, so it is sent again six calls later.
            if (obd && !obd->PollingAttivo && ComandoPollingObd(true))
                obd->PollingAttivo = true;
            LeggiMessaggioCiclico(MsgObd);
        } else if (obd && obd->PollingAttivo && ComandoPollingObd(false)) {
            obd->PollingAttivo = false;
        }
    }
    ++ContatorePolling;
}

void FermaPollingObd()
{
    Messaggio* obd = MessaggioN(MsgObd);
    if (obd && obd->PollingAttivo && ComandoPollingObd(false))
        obd->PollingAttivo = false;
}
