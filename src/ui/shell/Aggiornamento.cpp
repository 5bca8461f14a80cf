#include "ui/shell/Aggiornamento.h"

#include "core/Globali.h"
#include "core/Pagine.h"
#include "core/ValoreCampo.h"
#include "core/ValoriLive.h"
#include "ecu/GuardiaAdattamento.h"
#include "ui/shell/SelezioneScheda.h"

namespace {

struct InCorso {
    InCorso() { Timer2InCorso = 1; }
    ~InCorso() { Timer2InCorso = 0; }
    InCorso(const InCorso&) = delete;
    InCorso& operator=(const InCorso&) = delete;
};

void PaginaGenerale()
{
    Chiama(Pagine.FrmGenerale_VisualizzazioneBarreTempoInj);
    Chiama(Pagine.FrmGenerale_AggiornaStatoEcu);
}

// The correction indicator of a map page, given the column and the row of
// the cell the engine runs in (message 1 fields 51 and 50); skipped when the
// message table lacks them.
void PuntoMatrice(const std::function<void(int32_t, int32_t)>& hook)
{
    const auto colonna = ValoreCampo(1, 51);
    const auto riga = ValoreCampo(1, 50);
    if (colonna && riga)
        Chiama(hook, *colonna, *riga);
}

// The page in front. A pop-up closed by its close box leaves SchedaCorrente
// on its page, so its refresh, and the periodic re-reads it posts, go on
// until another page is selected.
void PaginaInPrimoPiano()
{
    switch (SchedaCorrente) {
    case SchedaGenerale:
        PaginaGenerale();
        break;
    case SchedaErrori:
        PaginaGenerale();
        Chiama(Pagine.FrmError_VisualizzaErrori);
        Chiama(Pagine.FrmError_RichiediAggiornamentoErrori);
        break;
    case SchedaService:
        PaginaGenerale();
        Chiama(Pagine.FrmService_AggiornaVisualizzazioni, false);
        break;
    case SchedaIniettori:
        Chiama(Pagine.FrmInjSetPopUp_AggiornaTempiInj);
        Chiama(Pagine.FrmInjSetPopUp_RichiediAggiornamentoBlocco3);
        break;
    case SchedaLivello:
        Chiama(Pagine.FrmLevelPopUp_CaricaLivelliAttuale);
        break;
    case SchedaSequenza:
        Chiama(Pagine.FrmSeqInj_AggiornaComandi);
        break;
    case SchedaRetta:
        Chiama(Pagine.FrmRetta_VisualizzaPuntoInjTimeMod);
        break;
    case SchedaCompensazioni:
        Chiama(Pagine.FrmCompensa_VisualizzaPuntoTabella);
        break;
    case SchedaMatrice:
        Chiama(Pagine.FrmMatrix_AggiornaCursMappa);
        PuntoMatrice(Pagine.FrmMatrix_VisualizzaPuntoMatrice);
        break;
    case SchedaMatriceSemplice:
        Chiama(Pagine.FrmMatSim_AggiornaCursMappaSmall);
        PuntoMatrice(Pagine.FrmMatSim_VisualizzaPuntoMatrice);
        break;
    case SchedaLambda:
        Chiama(Pagine.FrmConfLambda_AggiornaVisualizzazioniLambda);
        break;
    case SchedaMappeAdattive:
        // The settings column is hidden here, but its periodic re-read of
        // the adaptive tables goes on.
        Chiama(Pagine.FrmMapAdat_AggiornaVisualizzazioniMappe);
        Chiama(Pagine.FrmTuning_AggiornaVisualizzazioni);
        break;
    case SchedaObd:
        Chiama(Pagine.FrmObd_AggiornaVisualizzazione);
        Chiama(Pagine.FrmTuning_AggiornaVisualizzazioni);
        break;
    case SchedaParametri:
        Chiama(Pagine.FrmParam_AggiornaStatoEcu_FrmParam);
        break;
    case SchedaFirmware:
        Chiama(Pagine.FrmFirmware_ControllaUscita);
        break;
    case SchedaMisc:
        // Nothing live, but the production fields write to the ECU.
        Chiama(Pagine.FrmMisc_AbilitaProduzione);
        break;
    default:
        break; // pages 1, 2, 5, 22: nothing live
    }
}

} // namespace

void Timer2Tick()
{
    if (Timer2InCorso == 1)
        return;
    InCorso guardia;
    // A reading older than the bound is shown as no reading.
    ScadenzaValoriLive();
    // The tick only draws: it never processes events. A cycle tick that is
    // due now runs after it, at the top of the event loop; run in here it
    // would hold this guard for as long as it lasts (a calibration run, a
    // request), and every display tick meanwhile would return at once.
    Chiama(Pagine.FrmBar_VisulizzaBarraVariabili);
    Chiama(Pagine.Frmtasti_VisulizzaErrori);
    Chiama(Pagine.Frmtasti_VisualizzaPdate);
    Chiama(Pagine.FrmCommutatore_VisualizzaStatoCommutatore);
    if (FinestraExpertAperta == -1)
        Chiama(Pagine.FrmExpert_AggiornaValori);
    PaginaInPrimoPiano();
    if (MappettaAperta == 1)
        Chiama(Pagine.FrmMappetta_AggiornaVariabiliMappettaSatellite);
    if (StatoAvvisoAdattativita == AvvisoSospendi)
        Chiama(Pagine.FrmAbilAutoAdat_Lampeggio);
}

void AggiornaVisteLive()
{
    ScadenzaValoriLive();
    Chiama(Pagine.FrmBar_VisulizzaBarraVariabili);
    Chiama(Pagine.Frmtasti_VisulizzaErrori);
    Chiama(Pagine.FrmCommutatore_VisualizzaStatoCommutatore);
    if (FinestraExpertAperta == -1)
        Chiama(Pagine.FrmExpert_AggiornaValori);
    PaginaGenerale();
    if (MappettaAperta == 1)
        Chiama(Pagine.FrmMappetta_AggiornaParametriObdMappettaSatellite);
}
