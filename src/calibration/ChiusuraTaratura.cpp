// The closing steps of a calibration whose result map is already in the ECU,
// finished after a reconnection when the ECU stopped answering part-way. The
// copies taken at the start are never written back over the new map: what is
// left is done forward, in phase 6's order.
#include "calibration/FasiTaratura.h"
#include "calibration/Taratura.h"
#include "core/Globali.h"
#include "ecu/ErroriCompensazioni.h"
#include "ecu/TabelleAdattive.h"

namespace {

bool Fai(const QString& passo)
{
    if (passo == PassoChiusuraTabelle)
        return AzzeraTGas() == 0 && AzzeraTRisult() == 0 && AzzeraTIsto() == 0;
    if (passo == PassoChiusuraErrori)
        return CancellaErrori();
    if (passo == PassoChiusuraFunzioni) {
        // The flags phase 6 meant to leave, on the message 2 the ECU holds now.
        if (!TransazioneTaraturaRiuscita(LeggiMessaggioTaratura(MsgStato)))
            return false;
        Messaggio m = Messaggi[MsgStato];
        if (m.Valore.size() < 3 || Messaggio2ChiusuraTaratura.Valore.size() < 3)
            return false;
        m.Valore[2] = Messaggio2ChiusuraTaratura.Valore[2];
        return TransazioneTaraturaRiuscita(ScriviMessaggioTaratura(m, 0x10))
            && TransazioneTaraturaRiuscita(LeggiMessaggioTaratura(MsgStato));
    }
    if (passo == PassoChiusuraPressione) {
        if (Messaggio9ChiusuraTaratura.Valore.empty())
            return false;
        return TransazioneTaraturaRiuscita(ScriviMessaggioTaratura(Messaggio9ChiusuraTaratura, 0x3B))
            && TransazioneTaraturaRiuscita(LeggiMessaggioTaratura(MsgCompPressione));
    }
    return false; // a step this program does not know is never reported as done
}

} // namespace

bool CompletaPassiChiusuraTaratura()
{
    if (!TransazioneTaraturaRiuscita(ModoLinkTaratura(2)))
        return false;
    while (!PassiChiusuraMancantiTaratura.isEmpty()) {
        if (!Fai(PassiChiusuraMancantiTaratura.front()))
            return false;
        PassiChiusuraMancantiTaratura.removeFirst();
    }
    ModoLinkTaratura(0);
    return true;
}
