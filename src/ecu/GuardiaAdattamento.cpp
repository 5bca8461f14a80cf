#include "ecu/GuardiaAdattamento.h"

#include "core/Dialoghi.h"
#include "core/Globali.h"
#include "core/Lingue.h"
#include "core/Pagine.h"
#include "core/Tempo.h"
#include "core/ValoreCampo.h"
#include "core/ValoriLive.h"
#include "cycle/Richieste.h"
#include "ecu/Modifiche.h"

namespace {

// Page number of the full map page: its grid is shown empty while the
// question is open, so the user does not take the old values for new ones.
constexpr int32_t SchedaMatrice = 12;

int32_t FlagsMessaggio2()
{
    if (Messaggi.size() <= static_cast<std::size_t>(MsgStato) || Messaggi[MsgStato].NumeroCampi() <= 2)
        return 0;
    return Messaggi[MsgStato].Valore[2];
}

// The suspension just taken is the connected car's: remembered with that
// car, so that neither a closed window nor a new connection loses it.
void RicordaSospensione()
{
    if (EcuCollegata() && DatiEcuAttuali)
        AdattamentoLasciatoSospeso = SospensioneLasciata{IdentitaEcuCollegata(), BitAdattativitaSospesa};
}

bool SospensioneDiQuestaEcu()
{
    return AdattamentoLasciatoSospeso && DatiEcuAttuali && AdattamentoLasciatoSospeso->ecu == IdentitaEcuCollegata();
}

} // namespace

QByteArray IdentitaEcuCollegata()
{
    QByteArray id;
    if (Messaggi.size() > static_cast<std::size_t>(MsgIdFirmware))
        id = Messaggi[MsgIdFirmware].Risposta;
    // The production data tell one unit from another of the same firmware;
    // the cylinder count and the hardware bits a write may change are left out.
    for (int campo = 0; campo <= 5; ++campo)
        id += '/' + QByteArray::number(ValoreCampo(MsgProduzione, campo).value_or(-1));
    return id;
}

bool RipristinoPossibileOAvvisa()
{
    return !AdattamentoLasciatoSospeso || EcuRispondeOAvvisa();
}

void SospensioneAllaConnessione()
{
    if (SospensioneDiQuestaEcu()) {
        const int32_t bit = AdattamentoLasciatoSospeso->bit;
        if ((FlagsMessaggio2() & bit) == 0) {
            // The car still holds what the program left: the reminder again.
            BitAdattativitaSospesa = bit;
            Chiama(Pagine.FrmAbilAutoAdat_MostraSospesa);
            return;
        }
    }
    // Whatever a shrunk window offers to restore is not this car's now (a
    // suspension the car no longer holds, the next tick forgets).
    if (StatoAvvisoAdattativita == AvvisoSospendi)
        Chiama(Pagine.FrmAbilAutoAdat_Chiudi);
}

void SeguiSospensioneLasciata()
{
    // Only from a reading of the car in line, with no write on its way
    // (the suspension's own write is still to run while it is pending) and
    // no reminder up.
    if (!AdattamentoLasciatoSospeso || !EcuInLinea() || RichiestaPendente != 0
        || StatoAvvisoAdattativita == AvvisoSospendi)
        return;
    const int32_t bit = AdattamentoLasciatoSospeso->bit;
    if ((FlagsMessaggio2() & bit) != 0 && SospensioneDiQuestaEcu())
        AdattamentoLasciatoSospeso.reset();
}

bool ControllaAutoAdattamento()
{
    if (NonChiedereAdattativita == 1)
        return false;
    const int32_t flags = FlagsMessaggio2();
    if ((flags & (BitAdattamentoObd | BitMappaDinamica)) == 0)
        return false;

    if (SchedaCorrente == SchedaMatrice)
        Chiama(Pagine.FrmMatrix_ColoraMatriceVuota);
    // Every adaptation bit found on is restored later, not only the first.
    BitAdattativitaSospesa = flags & (BitAdattamentoObd | BitMappaDinamica);

    // Showing the window loads it when it is not open, which sets the answer
    // to "waiting"; an open shrunk window keeps its answer (Yes), so the
    // suspension is simply asked for again.
    Chiama(Pagine.FrmAbilAutoAdat_Mostra);
    // Without a window nobody could ever answer: take that as "no".
    if (!Pagine.FrmAbilAutoAdat_Mostra)
        StatoAvvisoAdattativita = AvvisoRisposto;
    while (StatoAvvisoAdattativita == AvvisoInAttesa)
        AttesaUsec(AttesaAvvisoAdattativita_usec);

    if (StatoAvvisoAdattativita != AvvisoSospendi)
        return true;

    // Yes: clear both bits with one write of message 2. The edits are queued
    // only when the request is taken: a list left behind by a dropped request
    // would be written by some later, unrelated write of message 2.
    const bool presa = RichiediOperazione(RichiestaScriviMessaggio2, true, [] {
        ModificheMessaggio2 = {Modifica{0, 2, BitAdattamentoObd}, Modifica{0, 2, BitMappaDinamica}};
    });
    if (presa) {
        RicordaSospensione();
    } else {
        // Nothing was suspended: the shrunk window would offer to restore
        // what was never cleared.
        Chiama(Pagine.FrmAbilAutoAdat_Chiudi);
        StatoAvvisoAdattativita = AvvisoRisposto;
        MostraBox(Lingue.TestoSezione(MarcatoreAvvisoAdattativita, 6), QMessageBox::Ok,
                  QMessageBox::Warning, TitoloApplicazione);
    }
    return true;
}

bool AccodaRipristinoAdattamento()
{
    // Queued only with the request: an edit left in the list of a dropped
    // request would make the user believe the adaptation is back, and would
    // go out with some later, unrelated write of message 2.
    return RichiediOperazione(RichiestaScriviMessaggio2, true, [] {
        ModificheMessaggio2 = {Modifica{1, 2, BitAdattativitaSospesa}};
    });
}

void ReimpostaGlobaliGuardiaAdattamento()
{
    NonChiedereAdattativita = 0;
    BitAdattativitaSospesa = 0;
    StatoAvvisoAdattativita = AvvisoInAttesa;
    AdattamentoLasciatoSospeso.reset();
}
