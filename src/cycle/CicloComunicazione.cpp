#include "cycle/CicloComunicazione.h"

#include "core/PostElaborazione.h"

#include "core/Dialoghi.h"
#include "core/Globali.h"
#include "core/Tempo.h"
#include "core/ImmagineFirmware.h"
#include "core/Lingue.h"
#include "core/Pagine.h"
#include "core/Pipe.h"
#include "cycle/Polling.h"
#include "cycle/Richieste.h"
#include "ecu/Commutazione.h"
#include "ecu/ErroriCompensazioni.h"
#include "ecu/GuardiaAdattamento.h"
#include "ecu/Mappa.h"
#include "ecu/Modifiche.h"
#include "ecu/ScrittureMessaggi.h"
#include "ecu/RisposteSimulate.h"
#include "ecu/Sequenza.h"
#include "ecu/TabellaRetta.h"
#include "ecu/TabelleAdattive.h"
#include "files/Archivio.h"
#include "files/SalvaTutto.h"

#include <QApplication>
#include <exception>

namespace {

bool fineProcessoInviata = false;
// True while the tick's connection search runs (the fitter's clicks run in
// its waits).
bool ricercaInCorso = false;
// The load in the slot was posted by the cycle itself (the default template
// of the first switch to offline): no change of the fitter's.
bool caricamentoDelProgramma = false;

Messaggio* MessaggioN(int n)
{
    if (n < 0 || n >= static_cast<int>(Messaggi.size()))
        return nullptr;
    return &Messaggi[static_cast<size_t>(n)];
}

void ImpostaCampo(int messaggio, int campo, int32_t valore)
{
    Messaggio* m = MessaggioN(messaggio);
    if (m && campo >= 0 && campo < m->NumeroCampi())
        m->Valore[static_cast<size_t>(campo)] = valore;
}

int32_t Campo(int messaggio, int campo)
{
    const Messaggio* m = MessaggioN(messaggio);
    if (m && campo >= 0 && campo < m->NumeroCampi())
        return m->Valore[static_cast<size_t>(campo)];
    return 0;
}

QByteArray RispostaIdentificazione()
{
    const Messaggio* m = MessaggioN(MsgIdFirmware);
    return m ? m->Risposta : QByteArray();
}

// RAII of the re-entry guard: cleared on every way out of the tick.
struct Guardia {
    Guardia() { GuardiaTimer1 = true; }
    ~Guardia() { GuardiaTimer1 = false; }
    Guardia(const Guardia&) = delete;
    Guardia& operator=(const Guardia&) = delete;
};

// Nothing read from an ECU is shown as the car's any more: its live values,
// its identification, the firing order it measured.
void DimenticaLetture()
{
    FonteValoriLive = FonteLive::Nessuna;
    DatiEcuAttuali = false;
    FileDatiEcu.clear();
    IdFirmwareFileDatiEcu.clear();
    OrdineMisuratoInConnessione = false;
    TabelleAdattiveAttuali = false;
}

bool RicercaDaAvviare()
{
    // A close that waits for a request comes before any new search.
    return FlagRicercaEcu == 1 && !AggiornamentoFirmwareInCorso && !ChiusuraDopoRichiesta;
}

// A calibration run or a firmware update armed for the ECU that was lost
// (armed before the search, or while it ran) is not turned into a run on
// whatever ECU the search found: the fitter is told and starts again.
void ScartaLavoriArmati()
{
    const bool taratura = FlagAvvioTaratura == 1;
    const bool firmware = FlagAggiornamentoFirmware == 1;
    if (!taratura && !firmware)
        return;
    if (taratura) {
        FlagAvvioTaratura = 0;
        Chiama(Ciclo.TaraturaScartata);
    }
    if (firmware)
        FlagAggiornamentoFirmware = 0;
    AvvisoRicercaDovuta();
}

// What the cycle posts by itself: re-reads (2, 22, 33) and the OBD start-up
// (20). Nobody is waiting for them; the slot is simply freed.
bool RichiestaDelCiclo(int32_t codice)
{
    return RichiestaPeriodica(codice) || codice == RichiestaInizializzaObd;
}

// The page in front shows the values of the ECU it now has, not the pick
// that was not written (the same refreshes the dispatcher makes after a
// request of that page).
void PaginaDavantiDaiValori()
{
    switch (SchedaCorrente) {
    case 2: case 4: case 22: // setup page (and its level and sequence pop-ups)
        Chiama(Pagine.FrmConfig_AggiornaSelezioni);
        if (SchedaCorrente == 22)
            Chiama(Pagine.FrmSeqInj_AggiornaSelezioni);
        break;
    case 3: // injector pop-up over the setup page
        Chiama(Pagine.FrmConfig_AggiornaSelezioni);
        Chiama(Pagine.FrmInjSetPopUp_AggiornaSelezioni, true);
        break;
    case 11:
        Chiama(Pagine.FrmError_AggiornaAbilitazioni);
        break;
    case 12: case 23:
        Chiama(Pagine.FrmMatrix_AbilitaTasti);
        Chiama(Pagine.FrmMatSim_AbilitaTasti);
        break;
    case 17:
        Chiama(Pagine.FrmConfLambda_AggiornaSelezioni);
        break;
    case 18:
        Chiama(Pagine.FrmMapAdat_AggiornaSelezioni);
        Chiama(Pagine.FrmTuning_AggiornaVisualizzazioni);
        break;
    case 19:
        Chiama(Pagine.FrmObd_AggiornaSelezioniObd);
        break;
    case 20:
        Chiama(Pagine.FrmParam_AggiornaSelezioni);
        break;
    case 21:
        Chiama(Pagine.FrmService_AggiornaVisualizzazioni, true);
        break;
    default:
        break;
    }
}

// A request still in the slot when a search has returned (posted before the
// search, while it ran, or while a close held it back) was made from the
// values of the ECU that was lost: carried out now it would write them into
// whatever ECU answered. It is dropped with everything it would have taken
// along (an edit left in a list would go out with the next, unrelated write
// of that message), the busy indicator stops with the empty slot, the page
// in front shows the car's values and the fitter is told why. The OBD map
// window's hold on the slot (48) is its own to release. Offline (the search
// ended by STOP or the logger's Open) the request runs on the local copies
// as any offline request: no ECU is written.
void ScartaRichiestaPendente()
{
    const int32_t codice = RichiestaPendente;
    if (codice == NessunaRichiesta || codice == RichiestaRiservata)
        return;
    RichiestaPendente = NessunaRichiesta;
    caricamentoDelProgramma = false;
    for (ListaModifiche* lista : {&ModificheMessaggio2, &ModificheMessaggio3, &ModificheMessaggio11,
                                  &ModificheMessaggio12, &ModificheMessaggio14, &ModificheMessaggio15})
        SvuotaModifiche(*lista);
    for (QByteArray* trama : {&TramaColl, &TramaRitCom, &TramaComGas, &TramaComRid, &TramaComPress, &TramaComSmag})
        trama->clear();
    TipoRichiestaIniettori = NessunaRichiestaIniettori;
    StatoRichiestoIniettori = -1;
    FileDaCaricare.clear();
    if (codice == RichiestaSalvaFile) {
        // The title goes back to the file it named before the save.
        FineSalvaTutto(FileDaSalvare, false);
    }
    FileDaSalvare.clear();
    PaginaDavantiDaiValori();
    if (!RichiestaDelCiclo(codice))
        MostraBox(TestoRichiestaPersa(), QMessageBox::Ok, QMessageBox::Warning, TitoloProgramma());
}

// The tick runs inside a wait of the program (a pause, a reply awaited from
// the communication process) or while a modal box or dialog waits for the
// fitter: the caller of that wait is to go on once it ends.
bool DentroUnaAttesa()
{
    if (AtteseInCorso() > 0)
        return true;
    return qobject_cast<QApplication*>(QCoreApplication::instance()) && QApplication::activeModalWidget();
}

void GestisciRicercaEcu()
{
    if (!RicercaDaAvviare())
        return;
    FlagRicercaEcu = 0;
    // Nothing of an earlier connection is shown as the car's until this
    // search has read it.
    DimenticaLetture();
    Chiama(Pagine.MDIFrm_ImpostaTitolo, TitoloCiclo(false));
    Chiama(Pagine.Frmtasti_TxtOffLineVisibile, false);
    StatoComunicazione = 0;
    {
        struct InCorso {
            InCorso() { ricercaInCorso = true; }
            ~InCorso() { ricercaInCorso = false; }
        } inCorso;
        Chiama(Ciclo.RicercaEcu);
    }
    ScartaLavoriArmati();
    if (FlagOffline != 1)
        ScartaRichiestaPendente();
    Chiama(Ciclo.VerificaFirmware, IdFirmwareImmagine, RispostaIdentificazione());
    const bool dovuto =
        FlagRipristinoTaratura == -1 || (Ciclo.RipristinoTaraturaDovuto && Ciclo.RipristinoTaraturaDovuto());
    if (dovuto) {
        FlagRipristinoTaratura = 0;
        if (StatoComunicazione == 2)
            Chiama(Ciclo.RipristinaDopoTaratura);
    }
    // A suspended adaptation this program left on the car just read.
    if (StatoComunicazione == 2)
        SospensioneAllaConnessione();
}

void GestisciOffline()
{
    if (FlagOffline != 1)
        return;
    FlagOffline = 0;
    StatoComunicazione = 4;
    // Offline no ECU sends live values; the last car's data stay for offline
    // work but are no longer shown as an ECU's until a file is loaded.
    DimenticaLetture();
    // The misc page, in front when the fitter chose to work offline, names
    // that car no more.
    Chiama(Pagine.FrmMisc_VisualizzaDatiCentralina, RispostaIdentificazione(), IdFirmwareImmagine);
    QByteArray risposta;
    // Without a communication process (it could not be started) there is
    // nobody to tell: waiting for its reply would only end in a close.
    if (ProcessoComAttivo())
        InviaComando(CmdPipeModoLink, QByteArray(1, '\x02'), AttesaPipe_usec, risposta);
    Chiama(Pagine.MDIFrm_ImpostaTitolo, TitoloCiclo(true));
    Chiama(Pagine.Frmtasti_TxtOffLineVisibile, true);
    AzzeraValoriLive();
    if (PrimoAvvio == 1) {
        PrimoAvvio = 0;
        // The default template is loaded only when the slot takes the request:
        // a trace opened before any connection has already put its own file there.
        RichiediOperazione(RichiestaCaricaFile, true, [] {
            FileDaCaricare = PathConfigDefault;
            SuffissoTitolo.clear();
            caricamentoDelProgramma = true;
        });
    }
    if (FlagRipristinoTaratura == -1)
        Chiama(Ciclo.RipristinoTaraturaAbbandonato);
    FlagRipristinoTaratura = 0;
}

void GestisciAggiornamentoFirmware()
{
    if (FlagAggiornamentoFirmware == 1 && RicercaDovuta()) {
        // A search is due that this tick could not start (a close waits
        // for a request): the ECU is not known to be the fitter's.
        ScartaLavoriArmati();
    } else if (FlagAggiornamentoFirmware == 1) {
        FlagAggiornamentoFirmware = 0;
        Chiama(Pagine.MDIFrm_Clessidra, true);
        if (PreparaAggiornamentoFirmware()) {
            StatoComunicazione = 6;
            // The update reads no live values: the display, whose refresh
            // stops now (its last drawing), is left showing none rather than
            // the last ones.
            FonteValoriLive = FonteLive::Nessuna;
            Chiama(Pagine.FrmFirmware_AggiornamentoInCorso, true);
            Chiama(Pagine.MDIFrm_Timer2Abilitato, false);
            Chiama(Pagine.FrmFirmware_LblMsg, Lingue.TestoSezione(MarcatoreFrmFirmware, 27) + QStringLiteral("\r\n\r\n")
                                                  + Lingue.TestoSezione(MarcatoreFrmFirmware, 28));
        }
        Chiama(Pagine.MDIFrm_Clessidra, false);
    } else if (FlagAggiornamentoFirmware == 2) {
        FlagAggiornamentoFirmware = 0;
        FlagRicercaEcu = 1;
        Chiama(Pagine.FrmFirmware_AggiornamentoInCorso, false);
        Chiama(Pagine.MDIFrm_Timer2Abilitato, true);
    }
}

void GestisciChiusura()
{
    if (FlagChiusura != 1 || AggiornamentoFirmwareInCorso)
        return;
    // The flag stays raised: the main window's close handler lets this close through.
    StatoComunicazione = 5;
    TerminaProcessoCom();
    Chiama(Pagine.MDIFrm_Chiudi);
}

// The user's close that waited: once the request has ended (a request it
// left in the slot, such as the sequence write after its measurement, runs
// first), the close goes on as if it had just been asked for.
void ChiusuraAttesa()
{
    if (!ChiusuraDopoRichiesta || (StatoComunicazione == 2 && RichiestaPendente != 0)
        || StatoComunicazione == 3)
        return;
    ChiusuraDopoRichiesta = false;
    // Nothing closes during a firmware update: the close is not remembered.
    if (StatoComunicazione == 6)
        return;
    FlagChiusura = 1;
    GestisciChiusura();
}

void LavoroDelloStato()
{
    switch (StatoComunicazione) {
    case 2:
        if (RichiestaPendente != 0 && RicercaDovuta()) {
            // A search is due that this tick could not start (a close waits
            // for this request): the ECU on the line is not known to be the
            // one the request was made for.
            ScartaRichiestaPendente();
        } else if (RichiestaPendente != 0) {
            StatoComunicazione = 3;
            Chiama(Pagine.MDIFrm_Clessidra, true);
            EseguiRichiesta();
            StatoComunicazione = 2;
            Chiama(Pagine.MDIFrm_Clessidra, false);
        } else {
            LeggiMessaggiCiclici();
        }
        break;
    case 7:
        if (Ciclo.EseguiTaratura)
            Ciclo.EseguiTaratura();
        else
            StatoComunicazione = 2; // no calibration in this build: back to idle, not stuck in 7
        break;
    case 4:
        EseguiRichiestaOffline();
        break;
    default:
        break;
    }
}

// The requests whose offline execution leaves the copies as they were
// (reads, the save itself, operations on the car alone, the ones with no
// offline action); every other one changes them.
bool CambiaLeCopieOffline(int32_t codice)
{
    switch (codice) {
    case NessunaRichiesta:
    case RichiestaLeggiMessaggio3:
    case RichiestaCancellaErrori:
    case RichiestaSalvaFile:
    case RichiestaCommutazione:
    case RichiestaScriviMessaggio5:
    case RichiestaInizializzaObd:
    case RichiestaLeggiErrori:
    case RichiestaAzzeraTBenz:
    case RichiestaAzzeraTGas:
    case RichiestaLeggiTabelleAdattive:
    case RichiestaScriviModoAdattivo:
    case RichiestaRiservata:
    case RichiestaScriviRisoluzione:
    case RichiestaAcquisisciSequenza:
    case RichiestaScriviModoMappa:
        return false;
    default:
        return true;
    }
}

// Offline edits of a message with an edit list: applied, reply simulated,
// the list emptied (message 11's list is kept).
void ModificheOffline(int messaggio) { ApplicaModificheOffline(messaggio); }

// Offline line write (24, 51): the line model becomes the line-mode map.
void RettaOffline()
{
    MatSoglie[15] = static_cast<uint8_t>(MatSoglie[15] | 0x04);
    CalcolaTabellaCorrezioni(TabellaCorrezioni, Retta);
    ImpaccaTabellaInMappa(MappaCorrezione, TabellaCorrezioni);
    EstraiTabellaDaMappa(MappaCorrezione, TabellaCorrezioni);
    Chiama(Pagine.FrmMappetta_DisponiRegioniCarico);
    Chiama(Pagine.FrmRetta_CalcolaPuntiDaTabellaCorrezioni);
    Chiama(Pagine.FrmRetta_Ridisponi_TabMod);
}

void PassiOffline(int32_t codice)
{
    switch (codice) {
    case RichiestaCaricaFile:
    case RichiestaCaricaFileCompensazioni:
        Chiama(Ciclo.CaricaFileOffline, codice, FileDaCaricare);
        Chiama(Pagine.FrmMisc_VisualizzaDatiCentralina, RispostaIdentificazione(), IdFirmwareImmagine);
        Chiama(Pagine.FrmRetta_CalcolaPuntiDaTabellaCorrezioni);
        Chiama(Pagine.FrmRetta_Ridisponi_TabMod);
        Chiama(Pagine.FrmRetta_DeselezionaPuntiMod);
        Chiama(Pagine.FrmConfig_AggiornaSelezioni);
        break;
    case RichiestaCaricaTRisultDaFile:
        Chiama(Pagine.FrmObd_AggiornaVisualizzazione);
        break;
    default:
        break;
    }
    // A changeover temperature carries its shifted delay table, as request 14.
    // It is applied before message 3, whose edits refresh the setup page: the
    // grid then shows the moved temperatures, and the next delay edit, built
    // from the grid, keeps them.
    if (codice == RichiestaScriviTempCommutazione)
        TramePreparateOffline(RichiestaScriviRitardi);
    if (codice == RichiestaScriviMessaggio3 || codice == RichiestaScriviTempCommutazione
        || codice == RichiestaScriviSondaLambda)
        ModificheOffline(MsgConfigurazione);
    if (codice == RichiestaScriviMessaggio2)
        ModificheOffline(MsgStato);
    // Offline the key is off.
    ImpostaCampo(MsgLive, 37, Campo(MsgLive, 37) & ~0x1);
    if (codice == RichiestaScriviEmulazioneLambda || codice == RichiestaScriviSondaLambda)
        ModificheOffline(MsgLambda);
    if (codice == RichiestaScriviRitardi || codice == RichiestaScriviCompensazioni)
        TramePreparateOffline(codice);
    if (codice == RichiestaImpostaIniettori) {
        // The cylinder count prepared by the setup page, only for a count
        // change: a copy left from an earlier change must not undo a coil
        // change made since. The arguments are then used up, as online.
        if (TipoRichiestaIniettori == RichiestaNumeroCilindri && Messaggio3Cilindri.NumeroCampi() > 1) {
            ImpostaCampo(MsgConfigurazione, 1, Messaggio3Cilindri.Valore[1]);
            ImpostaCampo(MsgConfigurazione, 0, Messaggio3Cilindri.Valore[0]);
        }
        TipoRichiestaIniettori = NessunaRichiestaIniettori;
        StatoRichiestoIniettori = -1;
        AggiornaCilindriAttivi();
        if (Messaggio* m3 = MessaggioN(MsgConfigurazione))
            m3->Risposta = CreaRispostaSimulata(*m3, CodiceRispostaSimulata(MsgConfigurazione));
        Chiama(Pagine.FrmInjSetPopUp_AggiornaSelezioni, true);
        Chiama(Pagine.FrmConfig_AggiornaSelezioni);
    }
    if (codice == RichiestaScriviAssi) {
        Chiama(Pagine.FrmMatrix_CaricaAssiInMatrice);
        Chiama(Pagine.FrmMatSim_CaricaAssiInMatrice);
    }
    if (codice == RichiestaScriviRetta || codice == RichiestaScriviRettaEParametri) {
        RettaOffline();
        if (codice == RichiestaScriviRettaEParametri)
            Chiama(Pagine.MDIFrm_SelezioneScheda, 6);
    }
    if (codice == RichiestaScriviMatSoglie || codice == RichiestaScriviMappaEParametri) {
        CopiaMatSoglie();
        if (codice == RichiestaScriviMappaEParametri) {
            const int pagina = (MatSoglie[15] & 0x04) ? 6 : (MatSoglie[15] & 0x08) ? 23 : 12;
            Chiama(Pagine.MDIFrm_SelezioneScheda, pagina);
        }
        if (SchedaCorrente == 2)
            Chiama(Pagine.FrmConfig_AggiornaSelezioni);
        else if (SchedaCorrente == 20)
            Chiama(Pagine.FrmParam_AggiornaSelezioni);
        Chiama(Pagine.FrmBar_StretchBarra);
    }
    if (codice == RichiestaScriviMessaggio12)
        ModificheOffline(MsgObd);
    if (codice == RichiestaScriviMessaggio14)
        ModificheOffline(MsgObd2);
    if (codice == RichiestaScriviMessaggio15)
        ModificheOffline(MsgStrategia);
    if (codice == RichiestaScriviTipoIniettori) {
        // Both halves of the injector type on the local copies, as online.
        ModificheOffline(MsgConfigurazione);
        ModificheOffline(MsgStrategia);
    }
}

} // namespace

QString TitoloCiclo(bool offline)
{
    QString titolo = Lingue.Voce(0) + VersioneProgramma;
    if (offline)
        titolo += QStringLiteral(" - [") + Lingue.Voce(47) + QStringLiteral("] ");
    return titolo + SuffissoTitolo;
}

void Timer1Tick()
{
    if (GuardiaTimer1)
        return;
    // A search runs until an ECU answers. Started by a timer event inside
    // another wait of the program (a page's pause, a box, a reply from the
    // communication process), it would hold that wait for as long: the wait
    // could not end, nor its caller go on, until some ECU was found. The
    // search, and this tick with it, waits for a tick that comes from no
    // wait; until then nothing is shown as read from the car.
    if (RicercaDaAvviare() && DentroUnaAttesa()) {
        DimenticaLetture();
        return;
    }
    Guardia guardia;
    try {
        GestisciRicercaEcu();
        GestisciOffline();
        if (FlagAvvioTaratura == 1) {
            // A start armed just before the switch to offline work finds no
            // ECU to calibrate: it is dropped rather than run against nothing.
            if (StatoComunicazione == 4) {
                FlagAvvioTaratura = 0;
                Chiama(Ciclo.TaraturaScartata);
            } else if (RicercaDovuta()) {
                // A search is due that this tick could not start (a close
                // waits for a request): the run is not started on whatever
                // answers next.
                ScartaLavoriArmati();
            } else {
                FlagAvvioTaratura = 0;
                StatoComunicazione = 7;
            }
        }
        GestisciAggiornamentoFirmware();
        GestisciChiusura();
        LavoroDelloStato();
        SeguiSospensioneLasciata();
        ChiusuraAttesa();
    } catch (...) {
        // A run-time error of a neighbour ends this tick; the next one starts clean.
    }
}

bool RicercaDovuta() { return FlagRicercaEcu == 1 || ricercaInCorso; }

QString TestoRicercaDovuta()
{
    return Lingue.TestoSezione(MarcatoreTesti, VoceRicercaDovuta);
}

QString TestoRichiestaPersa()
{
    return Lingue.TestoSezione(MarcatoreTesti, VoceRichiestaPersa);
}

bool ChiediPrimaDiSostituireCopie()
{
    while (ModificheOfflineNonSalvate) {
        const QMessageBox::StandardButton scelta =
            MostraBox(Lingue.TestoSezione(QStringLiteral("[FrmMisc]"), VoceModificheOffline),
                      QMessageBox::Yes | QMessageBox::No | QMessageBox::Cancel, QMessageBox::Warning,
                      TitoloProgramma(), QMessageBox::Yes);
        if (scelta == QMessageBox::Cancel) {
            // Back to the offline work, as after STOP: the copies stay.
            FlagOffline = 1;
            return false;
        }
        if (scelta != QMessageBox::Yes) {
            // The fitter lets them go.
            ModificheOfflineNonSalvate = false;
            return true;
        }
        // Saved, the question is over; a cancelled dialog or a file that
        // could not be written asks again.
        SalvaModificheOffline(Pagine.FrmMisc_MostraArchivio);
    }
    return true;
}

void AvvisoRicercaDovuta()
{
    MostraBox(TestoRicercaDovuta(), QMessageBox::Ok, QMessageBox::Warning, TitoloProgramma());
}

void ChiusuraUtente()
{
    if (StatoComunicazione == 3 || (StatoComunicazione == 2 && RichiestaPendente != 0)) {
        ChiusuraDopoRichiesta = true;
        return;
    }
    FlagChiusura = 1;
    // A calibration pausing now looks at the close at once.
    OrologioCorrente().Sveglia();
}

void AnnullaChiusuraAttesa()
{
    if (!ChiusuraDopoRichiesta)
        return;
    ChiusuraDopoRichiesta = false;
    // The close stopped the live display when it was asked for.
    Chiama(Pagine.MDIFrm_Timer2Abilitato, true);
}

void EseguiRichiestaOffline()
{
    const int32_t codice = RichiestaPendente;
    if (codice != 0) {
        // A load the program made for itself (the default template, the
        // configuration beside a trace being opened) is no change of the
        // fitter's; whatever else changes the copies is, until a file holds it.
        const bool delProgramma =
            caricamentoDelProgramma || (codice == RichiestaCaricaFile && ApriLoggerRichiesto);
        caricamentoDelProgramma = false;
        if (!delProgramma && CambiaLeCopieOffline(codice))
            ModificheOfflineNonSalvate = true;
        try {
            PassiOffline(codice);
        } catch (...) {
            // The request ends here; the common closing steps still run.
        }
        AzzeraValoriLive();
        if (SchedaCorrente == 12 || SchedaCorrente == 23) {
            Chiama(Pagine.FrmMatrix_AbilitaTasti);
            Chiama(Pagine.FrmMatSim_AbilitaTasti);
        }
        RichiestaPendente = 0;
    }
    if (ApriLoggerRichiesto) {
        Chiama(Pagine.FrmLogger_ApriFileLogger);
        ApriLoggerRichiesto = false;
    }
}

void AzzeraValoriLive()
{
    if (Messaggio* live = MessaggioN(MsgLive)) {
        const int n = std::min(33, live->NumeroCampi());
        for (int i = 0; i < n; ++i)
            live->Valore[static_cast<size_t>(i)] = 0;
    }
    if (Messaggio* id = MessaggioN(MsgIdFirmware))
        id->Risposta.clear();
}

void AggiornaCilindriAttivi()
{
    const int32_t cilindri = Campo(MsgConfigurazione, 1);
    for (int i = 0; i < 8; ++i)
        ImpostaCampo(MsgConfigurazione, 16 - i, i < cilindri ? 1 : 0);
}

void CopiaMatSoglie() { MatSoglie = MatSoglieNuova; }

void TerminaProcessoCom()
{
    // A process that left the last request unanswered would only make the
    // close wait once more for nothing.
    if (fineProcessoInviata || !ProcessoComAttivo() || !ProcessoComRisponde())
        return;
    fineProcessoInviata = true;
    QByteArray risposta;
    InviaComando(CmdPipeFine, QByteArray(), AttesaPipe_usec, risposta);
}

void ReimpostaGlobaliCiclo()
{
    Ciclo = ServiziCiclo();
    DimenticaRichiestaInCoda();
    GuardiaTimer1 = false;
    FlagRipristinoTaratura = 0;
    ApriLoggerRichiesto = false;
    AggiornamentoFirmwareInCorso = false;
    ChiusuraDopoRichiesta = false;
    ContatorePolling = 0;
    fineProcessoInviata = false;
    ricercaInCorso = false;
    caricamentoDelProgramma = false;
    ModificheOfflineNonSalvate = false;
    OrdineMisuratoInConnessione = false;
}

// Start values of the local copies, so that offline work is possible
// before any ECU contact.
void ValoriInizialiCopieLocali()
{
    auto imposta = [](size_t messaggio, size_t campo, int32_t valore) {
        if (messaggio < Messaggi.size() && campo < Messaggi[messaggio].Valore.size())
            Messaggi[messaggio].Valore[campo] = valore;
    };
    imposta(MsgConfigurazione, 0, 8);
    imposta(MsgConfigurazione, 1, 8);
    imposta(MsgConfigurazione, 42, 1);
    imposta(MsgProduzione, 6, 8);
    FattoreRpm = CalcolaFattoreRpm(8, 8);
}
