#include "cycle/Richieste.h"

#include "core/Dialoghi.h"
#include "core/Globali.h"
#include "core/Lingue.h"
#include "core/Pagine.h"
#include "core/PostElaborazione.h"
#include "cycle/CicloComunicazione.h"
#include "cycle/Polling.h"
#include "ecu/Assi.h"
#include "ecu/Commutazione.h"
#include "ecu/ErroriCompensazioni.h"
#include "ecu/Mappa.h"
#include "ecu/Modifiche.h"
#include "ecu/ScrittureMessaggi.h"
#include "ecu/Sequenza.h"
#include "ecu/TabellaRetta.h"
#include "ecu/TabelleAdattive.h"
#include "files/Archivio.h"
#include "files/FileConfigurazione.h"
#include "files/SalvaTutto.h"

#include <exception>
#include <optional>
#include <utility>

bool RichiediOperazione(int32_t codice, bool indicatore, const std::function<void()>& datiRichiesta)
{
    if (RichiestaPendente != 0)
        return false;
    if (datiRichiesta)
        datiRichiesta();
    RichiestaPendente = codice;
    if (indicatore)
        Chiama(Pagine.FrmUpdate_AvviaLampeggio);
    return true;
}

bool RichiestaPeriodica(int32_t codice)
{
    return codice == RichiestaLeggiMessaggio3 || codice == RichiestaLeggiErrori
           || codice == RichiestaLeggiTabelleAdattive;
}

bool SlotLiberoPerUtente()
{
    // While the dispatcher carries a read out (state 3) it holds the slot to
    // the end: the slot's single exit would drop what replaced it.
    return RichiestaPendente == 0 || (RichiestaPeriodica(RichiestaPendente) && StatoComunicazione != 3);
}

bool RichiediOperazioneUtente(int32_t codice, bool indicatore, const std::function<void()>& datiRichiesta)
{
    if (!SlotLiberoPerUtente())
        return false;
    // The read that gave way is simply not made now; its page asks again.
    RichiestaPendente = 0;
    return RichiediOperazione(codice, indicatore, datiRichiesta);
}

namespace {

// The request of the fitter's that waits for the read being carried out.
struct RichiestaInCoda {
    int32_t codice = NessunaRichiesta;
    bool indicatore = true;
    std::function<void()> dati;
    std::function<void()> persa;
};
std::optional<RichiestaInCoda> inCoda;

} // namespace

EsitoRichiestaUtente RichiediOperazioneUtenteInCoda(int32_t codice, bool indicatore,
                                                    std::function<void()> datiRichiesta,
                                                    std::function<void()> persa)
{
    if (RichiediOperazioneUtente(codice, indicatore, datiRichiesta))
        return EsitoRichiestaUtente::Presa;
    // Only a read the dispatcher is carrying out is waited for: it ends on
    // its own within the tick. A request of the fitter's in the slot, or one
    // already waiting, keeps its place.
    if (inCoda || StatoComunicazione != 3 || !RichiestaPeriodica(RichiestaPendente))
        return EsitoRichiestaUtente::Rifiutata;
    inCoda = RichiestaInCoda{codice, indicatore, std::move(datiRichiesta), std::move(persa)};
    return EsitoRichiestaUtente::InCoda;
}

bool RichiestaUtenteInCoda() { return inCoda.has_value(); }

void InoltraRichiestaInCoda()
{
    if (!inCoda)
        return;
    RichiestaInCoda r = std::move(*inCoda);
    inCoda.reset();
    // Made for the car in line when it was asked for: it goes only to that
    // car, never to whatever answers after a search, nor onto the copies.
    const bool va = RichiestaPendente == NessunaRichiesta && EcuInLinea() && !RicercaDovuta() && FlagOffline != 1
                    && FlagChiusura != 1;
    if (!va || !RichiediOperazione(r.codice, r.indicatore, r.dati)) {
        if (r.persa)
            r.persa();
    }
}

void DimenticaRichiestaInCoda() { inCoda.reset(); }

void MostraFallimentoRichiesta(int32_t codice)
{
    const bool voce9 = codice == RichiestaScriviAssi || codice == RichiestaScriviRisoluzione
                       || codice == RichiestaScriviTipoIniettori;
    MostraBox(Lingue.Voce(voce9 ? 9 : 29), QMessageBox::Ok, QMessageBox::NoIcon, QString());
}

namespace {

// "[Frm_Matrix]" + 13: the step changed, its dependent settings were not written.
constexpr int VoceDipendentiNonScritti = 13;

int32_t Campo(int messaggio, int campo)
{
    if (messaggio < 0 || messaggio >= static_cast<int>(Messaggi.size()))
        return 0;
    const Messaggio& m = Messaggi[static_cast<size_t>(messaggio)];
    return campo >= 0 && campo < m.NumeroCampi() ? m.Valore[static_cast<size_t>(campo)] : 0;
}

QByteArray RispostaIdentificazione()
{
    return Messaggi.empty() ? QByteArray() : Messaggi[MsgIdFirmware].Risposta;
}

// After a failed axis write the ECU may hold the old axes or part of the new
// ones: the breakpoints follow what it reads back, so the map headers never
// show axes the ECU does not have. When even the read fails they stay as
// posted (the next connection reads the axes again).
void AssiDopoScritturaFallita()
{
    TipoVettoreRpm rpm = VettoreAsseRpm;
    TipoVettoreTinj tinj = VettoreAsseTinj;
    if (LeggiScriviAssi(rpm, tinj, false) != 0)
        return;
    if (ConvertiAssi(rpm, tinj, AsseRpm, AsseTinj, -1)) {
        VettoreAsseRpm = rpm;
        VettoreAsseTinj = tinj;
    }
}

// One request being carried out: its steps report failures with the box of
// its code and go on.
class Esecuzione {
public:
    explicit Esecuzione(int32_t codice) : codice(codice) {}

    // A Boolean step: false shows the box.
    void Passo(bool riuscito) const
    {
        if (!riuscito) {
            MostraFallimentoRichiesta(codice);
            fallita = true;
        }
    }
    // A status step: anything but 0 shows the box.
    void Stato(int32_t stato) const { Passo(stato == 0); }

    // The whole branch of the code. False when the slot must not be emptied
    // (a successful 56 leaves 54 in it).
    bool Esegui();

private:
    void MappaRicaricata();
    bool Retta();
    void MappaNonScritta();
    void MatSoglie28();
    void PaginaMappa();

    int32_t codice;
    mutable bool fallita = false; // a step showed the failure box
};

// Map grids reloaded after a map write (11, 50).
void Esecuzione::MappaRicaricata()
{
    Chiama(Pagine.FrmMatrix_CaricaMatriceInGriglia);
    Chiama(Pagine.FrmMatSim_CaricaMatriceInGriglia);
    Chiama(Pagine.FrmMatrix_AbilitaTasti);
    Chiama(Pagine.FrmMatSim_AbilitaTasti);
    // The small OBD map window lays out its load regions only while it is open.
    Chiama(Pagine.FrmMappetta_DisponiRegioniCarico);
}

// The line written as the line-mode map (24, and the first part of 51).
// A failed map write ends the chain: the ECU's map is then unknown, so the
// failure is shown, a new connection reads map and block back (the pages
// then show what the ECU holds), and the line page's frames come back.
bool Esecuzione::Retta()
{
    CalcolaTabellaCorrezioni(TabellaCorrezioni, ::Retta);
    ImpaccaTabellaInMappa(MappaCorrezione, TabellaCorrezioni);
    if (!ScriviMappa(MappaCorrezione, MappaCorrezioneUndo, MatSoglie, MatSogliePrecedente, true)) {
        MappaNonScritta();
        Chiama(Pagine.FrmRetta_Ridisponi_TabMod);
        return false;
    }
    EstraiTabellaDaMappa(MappaCorrezione, TabellaCorrezioni);
    Chiama(Pagine.FrmMappetta_DisponiRegioniCarico);
    Chiama(Pagine.FrmRetta_CalcolaPuntiDaTabellaCorrezioni);
    Chiama(Pagine.FrmRetta_Ridisponi_TabMod);
    return true;
}

// A whole-map write of 24, 50 or 51 failed: the mode bit is not written
// (map and block would disagree), and the next tick reconnects and reads
// back what the ECU holds.
void Esecuzione::MappaNonScritta()
{
    Passo(false);
    FlagRicercaEcu = 1;
}

// The parameter block write of 28 (also the tail of 25 and the head of 58).
void Esecuzione::MatSoglie28()
{
    Passo(ScriviMatSoglie(MatSoglieNuova, ::MatSoglie));
    Chiama(Pagine.FrmTuning_AzzeraRiferimenti);
    Chiama(Pagine.FrmTuning_AggiornaVisualizzazioni);
    if (SchedaCorrente == 2)
        Chiama(Pagine.FrmConfig_AggiornaSelezioni);
    else if (SchedaCorrente == 20)
        Chiama(Pagine.FrmParam_AggiornaSelezioni);
    Chiama(Pagine.FrmBar_StretchBarra);
}

// The map page that fits the block's mode: simplified (bit 3) or full.
void Esecuzione::PaginaMappa()
{
    Chiama(Pagine.MDIFrm_SelezioneScheda, (::MatSoglie[15] & 0x08) ? 23 : 12);
}

bool Esecuzione::Esegui()
{
    switch (codice) {
    case RichiestaLeggiMessaggio3:
        LeggiMessaggioCiclico(MsgConfigurazione); // no box
        Chiama(Pagine.FrmInjSetPopUp_AggiornaSelezioni, false);
        break;
    case RichiestaCancellaErrori:
        Passo(CancellaErrori());
        Chiama(Pagine.FrmError_VisualizzaErrori);
        break;
    case RichiestaScriviMessaggio3:
        Passo(ScriviMessaggio3());
        if (SchedaCorrente == 18) {
            Chiama(Pagine.FrmMapAdat_AggiornaSelezioni);
            Chiama(Pagine.FrmTuning_AggiornaVisualizzazioni);
        }
        break;
    case RichiestaSalvaFile: {
        const bool salvato = SalvaConfigurazioneDaEcu(FileDaSalvare);
        Passo(salvato);
        FineSalvaTutto(FileDaSalvare, salvato);
        FileDaSalvare.clear();
        break;
    }
    case RichiestaScriviMappa:
        if (!ScriviMappa(MappaCorrezione, MappaCorrezioneUndo, ::MatSoglie, MatSogliePrecedente, false)) {
            Passo(false);
            // The grids must not show an edit the ECU may not hold: take the
            // map the ECU holds now, or the one before the edit when even
            // that read fails.
            if (LeggiMappa(MappaCorrezione, ::MatSoglie) != 0)
                CopiaMappa(MappaCorrezioneUndo, MappaCorrezione);
        }
        MappaRicaricata();
        break;
    case RichiestaCommutazione:
        if (!CommutaCarburante()) {
            // An ECU that kept its fuel answered every frame: say so, not
            // that the communication failed.
            if (CarburanteNonCambiato)
                MostraBox(Lingue.Voce(VoceCarburanteNonCambiato), QMessageBox::Ok, QMessageBox::Warning,
                          QString());
            else
                Passo(false);
        }
        break;
    case RichiestaImpostaIniettori:
        if (ImpostaIniettori()) {
            // New injector states: no group of injectors edited together any more.
            ::MatSoglie[14] = 0;
            Passo(ScriviMatSoglie(::MatSoglie, ::MatSoglie));
            FattoreRpm = CalcolaFattoreRpm(Campo(MsgConfigurazione, 1), Campo(MsgConfigurazione, 0));
        } else {
            Passo(false);
        }
        Chiama(Pagine.FrmInjSetPopUp_AggiornaSelezioni, true);
        Chiama(Pagine.FrmConfig_AggiornaSelezioni);
        break;
    case RichiestaScriviRitardi:
        Passo(ScriviRitardoCommutazione());
        // Good or failed, the setup page shows the delays the ECU holds.
        if (SchedaCorrente == 2)
            Chiama(Pagine.FrmConfig_AggiornaSelezioni);
        break;
    case RichiestaScriviCompensazioni:
        Passo(ScriviCompensazioni());
        break;
    case RichiestaScriviTempCommutazione:
        // A new changeover temperature, then the pressure compensation and the
        // delay table whose temperatures follow it; the first failed step ends
        // the request, so the ECU never holds a table for another temperature.
        if (!ScriviMessaggio3()) {
            Passo(false);
            break;
        }
        PreparaTramaComPress(Campo(MsgConfigurazione, 2) + 1);
        CompensazioneScelta = 3;
        if (!ScriviCompensazioni()) {
            Passo(false);
            break;
        }
        if (TramaRitCom.size() > 6)
            Passo(ScriviRitardoCommutazione());
        if (SchedaCorrente == 2)
            Chiama(Pagine.FrmConfig_AggiornaSelezioni);
        break;
    case RichiestaCaricaFile:
    case RichiestaCaricaFileCompensazioni:
        if (ScriviConfigurazioneInEcu(FileDaCaricare))
            FlagRicercaEcu = 1; // the next tick reconnects and reads everything back
        else if (!ErroreConfigurazioneSegnalato)
            Passo(false);
        FileDaCaricare.clear();
        break;
    case RichiestaScriviMessaggio5:
        Passo(ScriviMessaggio5(TramaColl));
        break;
    case RichiestaInizializzaObd:
        Chiama(Ciclo.InizializzaObd); // its result is not looked at
        Chiama(Pagine.FrmObd_AggiornaParametriObd);
        Chiama(Pagine.FrmObd_AggiornaSelezioniObd);
        break;
    case RichiestaScriviMessaggio12:
        ScriviMessaggio12(); // no box
        Chiama(Pagine.FrmObd_AggiornaSelezioniObd);
        break;
    case RichiestaLeggiErrori:
        LeggiErrori(); // no box
        Chiama(Pagine.FrmError_VisualizzaErrori);
        break;
    case RichiestaScriviAssi:
        // Breakpoints the conversion refuses (it shows why) are not written.
        if (ConvertiAssi(VettoreAsseRpm, VettoreAsseTinj, AsseRpm, AsseTinj, 0)) {
            if (LeggiScriviAssi(VettoreAsseRpm, VettoreAsseTinj, true) == 4) {
                Passo(false);
                AssiDopoScritturaFallita();
            } else {
                ConvertiAssi(VettoreAsseRpm, VettoreAsseTinj, AsseRpm, AsseTinj, -1);
            }
        }
        Chiama(Pagine.FrmMatrix_CaricaAssiInMatrice);
        Chiama(Pagine.FrmMatSim_CaricaAssiInMatrice);
        break;
    case RichiestaScriviRetta:
        Retta();
        break;
    case RichiestaScriviMessaggio3EMatSoglie:
        Passo(ScriviMessaggio3());
        MatSoglie28();
        break;
    case RichiestaScriviMessaggio2:
        Passo(ScriviMessaggio2());
        switch (SchedaCorrente) {
        case 18:
            Chiama(Pagine.FrmMapAdat_AggiornaSelezioni);
            Chiama(Pagine.FrmTuning_AggiornaVisualizzazioni);
            break;
        case 19:
            Chiama(Pagine.FrmObd_AggiornaSelezioniObd);
            break;
        case 17:
            Chiama(Pagine.FrmConfLambda_AggiornaSelezioni);
            break;
        case 10:
            Chiama(Pagine.FrmMisc_VisualizzaDatiCentralina, RispostaIdentificazione(), IdFirmwareImmagine);
            break;
        case 21:
            Chiama(Pagine.FrmService_AggiornaVisualizzazioni, true);
            break;
        default:
            break;
        }
        break;
    case RichiestaScriviMatSoglie:
        MatSoglie28();
        break;
    case RichiestaAzzeraTBenz:
        Stato(AzzeraTBenz());
        Stato(AzzeraTIsto());
        Stato(LeggiTabelleAdattive(TBenz, TGas, TRisult, TIsto));
        break;
    case RichiestaAzzeraTGas:
        Stato(AzzeraTGas());
        Stato(AzzeraTRisult());
        Stato(AzzeraTIsto());
        Stato(LeggiTabelleAdattive(TBenz, TGas, TRisult, TIsto));
        break;
    case RichiestaLeggiTabelleAdattive:
        Stato(LeggiTabelleAdattive(TBenz, TGas, TRisult, TIsto));
        break;
    case RichiestaScriviModoAdattivo:
        Passo(ScriviMessaggio3());
        Passo(ScriviMatSoglie(::MatSoglie, ::MatSoglie));
        Passo(ScriviMessaggio2());
        if (SchedaCorrente == 19) {
            Chiama(Pagine.FrmObd_AggiornaSelezioniObd);
        } else {
            Chiama(Pagine.FrmMapAdat_AggiornaSelezioni);
            Chiama(Pagine.FrmTuning_AggiornaVisualizzazioni);
        }
        break;
    case RichiestaCaricaTRisultDaFile:
        Stato(LeggiMappeVcmRpmDafileEScarica(FileDaCaricare));
        Chiama(Pagine.FrmObd_AggiornaSelezioniObd);
        break;
    case RichiestaScriviGruppoIniettori:
        Passo(ScriviMatSoglie(::MatSoglie, ::MatSoglie));
        Chiama(Pagine.FrmInjSetPopUp_AggiornaSelezioni, true);
        break;
    case RichiestaScriviEmulazioneLambda:
        Passo(ScriviMessaggio11());
        Chiama(Pagine.FrmConfLambda_AggiornaSelezioni);
        break;
    case RichiestaScriviSondaLambda:
        Passo(ScriviMessaggio3());
        Passo(ScriviMessaggio11());
        // Emulation on with no probe type: the emulation is switched off.
        if ((Campo(MsgStato, 2) & 0x10) != 0 && Campo(MsgConfigurazione, 38) == 0) {
            ModificheMessaggio2 = ListaModifiche{Modifica{0, 2, 0x10}};
            Passo(ScriviMessaggio2());
        }
        Chiama(Pagine.FrmConfLambda_AggiornaSelezioni);
        break;
    case RichiestaScriviMessaggio14:
        ScriviMessaggio14(); // no box
        Chiama(Pagine.FrmObd_AggiornaSelezioniObd);
        Chiama(Pagine.FrmTuning_Form_Resize);
        break;
    case RichiestaScriviMappaEParametri:
        if (!ScriviMappa(MappaCorrezione, MappaCorrezioneUndo, ::MatSoglie, MatSogliePrecedente, true)) {
            MappaNonScritta();
            break;
        }
        MappaRicaricata();
        Passo(ScriviMatSoglie(MatSoglieNuova, ::MatSoglie));
        PaginaMappa();
        break;
    case RichiestaScriviRettaEParametri:
        if (!Retta())
            break;
        Passo(ScriviMatSoglie(MatSoglieNuova, ::MatSoglie));
        Chiama(Pagine.MDIFrm_SelezioneScheda, 6);
        break;
    case RichiestaScriviMessaggio15:
        Passo(ScriviMessaggio15());
        switch (SchedaCorrente) {
        case 20:
            Chiama(Pagine.FrmParam_AggiornaSelezioni);
            break;
        case 2:
            Chiama(Pagine.FrmConfig_AggiornaSelezioni);
            break;
        case 11:
            Chiama(Pagine.FrmError_AggiornaAbilitazioni);
            break;
        case 22:
            Chiama(Pagine.FrmSeqInj_AggiornaSelezioni);
            break;
        default:
            break;
        }
        break;
    case RichiestaScriviRisoluzione:
        // Message 14 follows the step only once message 3 took it, so that a
        // failed first write leaves both as they were; its settings, made for
        // a step the ECU did not take, are dropped then. A failed second write
        // keeps its edit list: the map page posts it again (request 49).
        if (!ScriviMessaggio3()) {
            SvuotaModifiche(ModificheMessaggio14);
            Passo(false);
        } else if (!ScriviMessaggio14()) {
            MostraBox(Lingue.TestoSezione(QStringLiteral("[Frm_Matrix]"), VoceDipendentiNonScritti),
                      QMessageBox::Ok, QMessageBox::NoIcon, QString());
            fallita = true;
        }
        if (SchedaCorrente == 6 || SchedaCorrente == 12 || SchedaCorrente == 23) {
            Chiama(Pagine.FrmMatrix_CambiaTipoGriglia);
            Chiama(Pagine.FrmMatSim_CambiaTipoGriglia);
        }
        break;
    case RichiestaAcquisisciSequenza:
        if (!AcquisisciSequenza(0x5C, 4)) {
            Passo(false);
        } else {
            // The outcome read back is this connection's measurement.
            OrdineMisuratoInConnessione = true;
            // The measured order becomes the sequence write of the next tick.
            // When no sequence could be made of it (the page has said why)
            // nothing is written.
            if (CreaSequenzaIniezione()) {
                RichiestaPendente = RichiestaScriviMessaggio15;
                return false;
            }
        }
        // No write follows: the sequence page shows the outcome now.
        if (SchedaCorrente == 22)
            Chiama(Pagine.FrmSeqInj_AggiornaSelezioni);
        break;
    case RichiestaScriviTipoIniettori:
        // The two halves of one injector type: when message 3 was not taken,
        // message 15 is not written either, so the ECU never holds half of a
        // type (one box).
        if (ScriviMessaggio3())
            Passo(ScriviMessaggio15());
        else
            Passo(false);
        break;
    case RichiestaScriviModoMappa:
        MatSoglie28();
        PaginaMappa();
        break;
    default:
        // 48 (reserved) and codes nothing posts: no ECU work.
        break;
    }
    // A setting that could not be written: the setup page (in front, or under
    // the injector pop-up) shows again what the ECU holds, not the refused pick.
    if (fallita && (SchedaCorrente == 2 || SchedaCorrente == 3)
        && (codice == RichiestaScriviMessaggio3 || codice == RichiestaScriviTempCommutazione
            || codice == RichiestaScriviMessaggio2 || codice == RichiestaScriviTipoIniettori))
        Chiama(Pagine.FrmConfig_AggiornaSelezioni);
    return true;
}

} // namespace

void EseguiRichiesta()
{
    bool svuota = true;
    try {
        svuota = Esecuzione(RichiestaPendente).Esegui();
    } catch (...) {
        // A run-time error ends the request silently.
        svuota = true;
    }
    // The single exit.
    if (svuota)
        RichiestaPendente = 0;
    // A request of the fitter's that waited for this one goes next.
    InoltraRichiestaInCoda();
}
