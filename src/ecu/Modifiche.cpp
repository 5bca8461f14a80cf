/*
 * Holds the pending field edits of the writable messages and turns them into value changes.
 * ListaDelMessaggio maps a message number to its global list. The writers go through
 * ApplicaListaAiValori, which applies all of a list or none of it. The offline path uses
 * ApplicaModifiche, which skips bad entries and then refreshes the open page. An entry with a
 * negative Campo is inert, and the one-entry form that SvuotaModifiche builds relies on that.
 */
#include "ecu/Modifiche.h"

#include "core/Globali.h"
#include "core/Pagine.h"
#include "ecu/ErroriCompensazioni.h"
#include "ecu/ScrittureMessaggi.h"
#include "ecu/Transazione.h"

ListaModifiche* ListaDelMessaggio(int numeroMessaggio)
{
    switch (numeroMessaggio) {
    case MsgStato: return &ModificheMessaggio2;
    case MsgConfigurazione: return &ModificheMessaggio3;
    case MsgLambda: return &ModificheMessaggio11;
    case MsgObd: return &ModificheMessaggio12;
    case MsgObd2: return &ModificheMessaggio14;
    case MsgStrategia: return &ModificheMessaggio15;
    default: return nullptr;
    }
}

void SvuotaModifiche(ListaModifiche& lista)
{
    // Campo -1, not 0: an entry {0, 0, 0} would assign 0 to field 0.
    lista.assign(1, Modifica{0, -1, 0});
}

bool ModificheVuote(const ListaModifiche& lista)
{
    for (const Modifica& m : lista)
        if (m.Campo >= 0)
            return false;
    return true;
}

namespace {

void ApplicaUna(int32_t& valore, const Modifica& m)
{
    // A Maschera of 0 or below means the whole value is assigned; otherwise only the mask bits
    // move. For example, valore 5 with Maschera 4 and Valore 0 gives 5 & ~4 = 1, while Valore 9
    // with the same mask gives 5 | 4 = 5.
    if (m.Maschera < 1)
        valore = m.Valore;
    else if (m.Valore != 0)
        valore |= m.Maschera;
    else
        valore &= ~m.Maschera;
}

bool CampoValido(const Messaggio& messaggio, const Modifica& m)
{
    // Only the upper bound is checked; both callers skip negative Campo before asking.
    return m.Campo < messaggio.NumeroCampi();
}

} // namespace

bool ApplicaListaAiValori(Messaggio& messaggio, const ListaModifiche& modifiche)
{
    // The first pass checks every entry, so one bad field leaves the message with no partial
    // changes.
    for (const Modifica& m : modifiche)
        if (m.Campo >= 0 && !CampoValido(messaggio, m))
            return false;
    for (const Modifica& m : modifiche)
        if (m.Campo >= 0)
            ApplicaUna(messaggio.Valore[static_cast<size_t>(m.Campo)], m);
    return true;
}

void ApplicaModifiche(Messaggio& messaggio, const ListaModifiche& modifiche)
{
    for (const Modifica& m : modifiche)
        if (m.Campo >= 0 && CampoValido(messaggio, m))
            ApplicaUna(messaggio.Valore[static_cast<size_t>(m.Campo)], m);

    switch (SchedaCorrente) {
    case 3: Chiama(Pagine.FrmInjSetPopUp_AggiornaSelezioni, true); break;
    case 4: Chiama(Pagine.FrmLevelPopUp_CaricaSoglieLivello); break;
    case 2: Chiama(Pagine.FrmConfig_AggiornaSelezioni); break;
    case 19:
        Chiama(Pagine.FrmObd_AggiornaSelezioniObd);
        Chiama(Pagine.FrmObd_AggiornaVisualizzazione);
        break;
    case 17: Chiama(Pagine.FrmConfLambda_AggiornaSelezioni); break;
    case 11: Chiama(Pagine.FrmError_AggiornaAbilitazioni); break;
    case 21: Chiama(Pagine.FrmService_AggiornaVisualizzazioni, true); break;
    default: break;
    }
}

void ReimpostaGlobaliScritture()
{
    // clear() leaves zero entries rather than the one-entry form, and ModificheVuote reports both
    // as empty.
    ModificheMessaggio2.clear();
    ModificheMessaggio3.clear();
    ModificheMessaggio11.clear();
    ModificheMessaggio12.clear();
    ModificheMessaggio14.clear();
    ModificheMessaggio15.clear();
    TramaColl.clear();
    TramaRitCom.clear();
    TramaComGas.clear();
    TramaComRid.clear();
    TramaComPress.clear();
    TramaComSmag.clear();
    CompensazioneScelta = 0;
    Transazione::DimenticaRiletture();
}
