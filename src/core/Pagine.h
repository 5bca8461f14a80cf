#pragma once
// The services of the windows (pages, pop-ups, the main window) that the
// start-up, link, ECU operations and communication cycle call. Windows
// register their procedures here when they are created; until a window
// exists its hook is empty and the call does nothing. Tests put recorders in.
#include <QByteArray>
#include <QIcon>
#include <QString>
#include <QStringList>
#include <cstdint>
#include <functional>

struct ServiziPagine {
    // Main window and navigation
    std::function<void(int)> MDIFrm_SelezioneScheda;
    std::function<void(bool)> MDIFrm_AbilitaDisabilitaForm;
    std::function<void(const QString&)> MDIFrm_ImpostaTitolo;
    std::function<void()> MDIFrm_CaricaLingua;      // title and box title again after a language change
    std::function<void(bool)> MDIFrm_Timer2Abilitato;
    std::function<void()> MDIFrm_Chiudi;            // unload the main window (state 5)
    std::function<void(bool)> MDIFrm_Clessidra;     // hourglass pointer on/off
    std::function<void(int, int)> GestioneTastoF2;  // every page's key-up: key code, shift state
    std::function<void(bool)> CornicePagina_Visibile;
    std::function<void()> FrmUpdate_AvviaLampeggio;
    std::function<void(bool)> Frmtasti_TxtOffLineVisibile;
    std::function<void(bool)> Frmtasti_FlagLampeggioUpdate;
    std::function<void(int, bool)> Frmtasti_OptBut;   // key index, value
    std::function<bool(int)> Frmtasti_OptButValore;
    std::function<void(int)> FrmSchermate_TabCorrente;
    std::function<void(bool)> FrmMisc_Visibile;
    std::function<void(bool)> FrmMisc_ElencaPorteDisponibili;
    std::function<void(int)> FrmMisc_SettaPortaDiComunicazione;
    std::function<void(const QByteArray&, const QByteArray&)> FrmMisc_VisualizzaDatiCentralina;
    std::function<void()> FrmMisc_RiempiListe;
    std::function<void()> FrmMisc_AbilitaProduzione; // the production fields offered only while an ECU answers
    std::function<QString()> MDIFrm_Titolo;         // the main window's current title
    std::function<QIcon()> MDIFrm_Icona;            // the main window's icon
    std::function<void()> FrmAbilAutoAdat_Mostra;   // show the adaptivity warning modeless (loads it when closed)
    std::function<void()> FrmAbilAutoAdat_Chiudi;   // unload the adaptivity warning (program's close)
    std::function<void()> FrmAbilAutoAdat_MostraSospesa; // show the shrunk reminder: the adaptation is left suspended on the car
    std::function<void(bool)> FrmSchermate_Visibile;       // the tab strip
    std::function<void(bool)> Frmtasti_Visibile;           // the function-key column
    std::function<void(bool)> OmbraPagina_Visibile;        // the page shadow
    std::function<void(bool)> FrmRicercaPorta_Visibile;    // the port-search window (shown modeless)
    std::function<void(bool)> FrmRicercaPorta_Timer1;      // its 100 ms progress timer
    std::function<void(const QString&)> FrmRicercaPorta_LblTitolo;
    std::function<void()> FrmRicercaPorta_BarraPiena;      // progress shape across the whole box
    std::function<void()> FrmRicercaPorta_InvertiBarra;    // progress shape shown <-> hidden
    std::function<void()> FrmRicercaPorta_CaricaLingua;    // captions again after a language change
    std::function<void()> FrmEnterValue_CaricaLingua;      // captions again after a language change (when loaded)

    // Live views
    std::function<void()> FrmGenerale_VisualizzazioneBarreTempoInj;
    std::function<void()> FrmBar_StretchBarra;
    std::function<void()> FrmBar_Form_Resize;
    std::function<void(bool)> FrmGenerale_Visibile;
    std::function<void(bool)> FrmBar_Visibile;
    std::function<void(bool)> FrmCommutatore_Visibile;
    std::function<void(bool)> FrmBar_LambdaVisibile;   // the two lambda boxes with their captions
    std::function<QString(const QString&)> FrmGenerale_TestoEtichetta; // text of a named caption of the general page

    // Vehicle configuration, injection and sensor settings
    std::function<void()> FrmConfig_AggiornaSelezioni;
    std::function<void()> FrmConfig_RiempiCmbSwtch;
    std::function<void(bool)> FrmInjSetPopUp_AggiornaSelezioni; // Tutte
    std::function<void()> FrmLevelPopUp_CaricaSoglieLivello;
    std::function<void()> FrmSeqInj_AggiornaSelezioni;
    std::function<void()> FrmSeqInj_AggiornaComandi; // the display refresh: Acquire and Reset only while an ECU answers
    std::function<int()> FrmConfig_CmbConfSistemaIndice; // selected row of the system configuration list (-1 none)
    std::function<QString()> FrmSeqInj_STR_IMPOSSIBILE; // "measurement impossible" text of the sequence page
    std::function<QString()> FrmConfig_PercorsoConfSistema; // full path of the template the setup page shows; empty without one

    // Correction maps
    std::function<void()> FrmMatrix_CaricaMatriceInGriglia;
    std::function<void()> FrmMatrix_CaricaGrigliaInMatrice;
    std::function<void()> FrmMatrix_CaricaAssiInMatrice;
    std::function<void()> FrmMatrix_CambiaTipoGriglia;
    std::function<void()> FrmMatrix_AggiornaUndo;
    std::function<void()> FrmMatrix_ReplaceUndo;
    std::function<void()> FrmMatrix_AggiornaCursMappa;
    std::function<void()> FrmMatrix_AbilitaTasti;
    std::function<void()> FrmMatrix_ColoraMatriceVuota;
    std::function<void()> FrmMatSim_CaricaMatriceInGriglia;
    std::function<void()> FrmMatSim_CaricaAssiInMatrice;
    std::function<void()> FrmMatSim_CambiaTipoGriglia;
    std::function<void()> FrmMatSim_AggiornaCursMappaSmall;
    std::function<void()> FrmMatSim_AbilitaTasti;
    std::function<void()> FrmRetta_CalcolaPuntiDaTabellaCorrezioni;
    std::function<void()> FrmRetta_Ridisponi_TabMod;
    std::function<void()> FrmRetta_DeselezionaPuntiMod;

    // Compensation tables and strategy parameters
    std::function<void()> FrmCompensa_Aggiorna;
    std::function<void()> FrmParam_AggiornaSelezioni;
    std::function<void(bool)> FrmCompensa_Visibile;

    // Automatic calibration
    std::function<void()> FrmTuning_AggiornaVisualizzazioni;
    std::function<void()> FrmTuning_AzzeraRiferimenti;
    std::function<void()> FrmAutoTuning_CaricaFamiglieIniettori;

    // Lambda emulation
    std::function<void()> FrmConfLambda_AggiornaSelezioni;

    // OBD and adaptive learning
    std::function<void()> FrmObd_AggiornaVisualizzazione;
    std::function<void()> FrmObd_AggiornaSelezioniObd;
    std::function<void()> FrmObd_AggiornaParametriObd;
    std::function<void()> FrmMapAdat_AggiornaSelezioni;
    std::function<void()> FrmMappetta_DisponiRegioniCarico;
    std::function<void()> FrmTuning_Form_Resize;           // new layout of the adaptive-correction column
    std::function<QString(int)> FrmObd_VoceCmbAbilObd;     // text of an item of the OBD-kind list
    std::function<void()> FrmMappetta_Mostra;              // show the small OBD map, modeless, owned by the main window

    // Logger and replay
    std::function<void()> FrmLogger_DrawLineeRunMode;
    std::function<void()> FrmLogger_ApriFileLogger;
    std::function<void(bool)> FrmLogger_Visibile;

    // ECU maintenance
    std::function<void()> FrmError_VisualizzaErrori;
    std::function<void()> FrmError_AggiornaAbilitazioni;
    std::function<void(bool)> FrmService_AggiornaVisualizzazioni;
    std::function<void(const QString&)> FrmFirmware_LblMsg;
    std::function<void(bool)> FrmFirmware_AggiornamentoInCorso; // true: CmdCancel, CmdOk on, CmdUpdate off; false: the reverse

    // Captions in the current language, called by the language change of the
    // miscellaneous page (the list fillers read RigheConfigScale themselves)
    std::function<void()> FrmMisc_CaricaLingua;
    std::function<void()> FrmError_CaricaLingua;
    std::function<void()> FrmService_CaricaLingua;
    std::function<void()> FrmService_RiempiCmbSwtch;
    std::function<void()> FrmBar_CaricaLingua;
    std::function<void()> FrmConfig_CaricaLingua;
    std::function<void()> FrmConfLambda_CaricaLingua;
    std::function<void()> FrmConfLambda_RiempiCmbSwtch;
    std::function<void()> FrmFirmware_CaricaLingua;
    std::function<void()> FrmInjSetPopUp_CaricaLingua;
    std::function<void()> FrmObd_CaricaLingua;
    std::function<void()> FrmMapAdat_CaricaLingua;
    std::function<void()> FrmAutoTuning_CaricaLingua;
    std::function<void()> FrmLevelPopUp_CaricaLingua;
    std::function<void()> FrmLogger_CaricaLingua;
    std::function<void()> FrmTuning_CaricaLingua;
    std::function<void()> FrmRetta_CaricaLingua;
    std::function<void()> FrmMatrix_CaricaLingua;
    std::function<void()> FrmParam_CaricaLingua;
    std::function<void()> FrmSeqInj_CaricaLingua;
    std::function<void()> FrmMatSim_CaricaLingua;
    // (Frmtasti_CaricaLingua, FrmGenerale_CaricaLingua_Gen,
    // FrmEnterValue_CaricaLingua and FrmRicercaPorta_CaricaLingua are declared
    // with their windows' hooks.)

    // --- main window load, page selection and display refresh -----------------
    std::function<void()> FrmPrima_Mostra;                   // the splash, modeless, owned by the main window
    std::function<void()> FrmMisc_ElencaSelezionaLingue;     // list the dictionary's languages, mark the current one
    std::function<int()> FrmSchermate_PosLingua;             // first entry after the tab strip's section marker
    // The tab strip as every selection leaves it: 12 tabs, 6 to a row, these
    // 12 captions, tabs 0..10 visible, tab 11 hidden; the current tab stays
    // and no tab click is raised.
    std::function<void(const QStringList&)> FrmSchermate_ImpostaSchede;
    std::function<void()> FrmGenerale_CaricaLingua_Gen;
    std::function<void()> FrmGenerale_AggiornaStatoEcu;
    std::function<void()> FrmBar_VisulizzaBarraVariabili;
    std::function<void()> Frmtasti_VisulizzaErrori;
    std::function<void()> Frmtasti_VisualizzaPdate;
    std::function<void()> FrmCommutatore_VisualizzaStatoCommutatore;
    std::function<void()> FrmExpert_AggiornaValori;
    std::function<void()> FrmAbilAutoAdat_Lampeggio;
    std::function<void()> FrmInjSetPopUp_AggiornaTempiInj;
    std::function<void()> FrmInjSetPopUp_RichiediAggiornamentoBlocco3;
    std::function<void()> FrmLevelPopUp_CaricaLivelliAttuale;
    std::function<void()> FrmRetta_VisualizzaPuntoInjTimeMod;
    std::function<void(int32_t, int32_t)> FrmMatrix_VisualizzaPuntoMatrice; // column, row of the operating cell
    std::function<void(int32_t, int32_t)> FrmMatSim_VisualizzaPuntoMatrice;
    std::function<void()> FrmCompensa_CaricaLingua;
    std::function<void()> FrmCompensa_AggiornaTabelledaVettori;
    std::function<void()> FrmCompensa_VisualizzaPuntoTabella;
    std::function<void()> FrmParam_AggiornaStatoEcu_FrmParam;
    std::function<void()> FrmConfLambda_AggiornaVisualizzazioniLambda;
    std::function<void()> FrmMapAdat_AggiornaVisualizzazioniMappe;
    std::function<void()> FrmMappetta_AggiornaVariabiliMappettaSatellite;
    std::function<void()> FrmError_RichiediAggiornamentoErrori;
    std::function<void(const QByteArray&, const QByteArray&)> FrmFirmware_CaricaVersioneCentralina; // ECU record, image record
    std::function<void(int)> FrmLogger_OptRun_Click;         // a run button selected by code

    // Function-key column and tab strip (navigation)
    std::function<void()> Frmtasti_CaricaLingua;           // button captions and the offline word
    std::function<void(bool)> Frmtasti_Abilitato;          // the whole column
    std::function<void(bool)> Frmtasti_FrmLeftAbilitato;   // the frame of the six buttons
    std::function<void()> Frmtasti_Focus;                  // give the column the focus
    std::function<int()> FrmSchermate_Tab;                 // the current tab
    std::function<int()> FrmSchermate_NumeroSchede;        // the number of tabs
    std::function<bool(int)> FrmSchermate_SchedaVisibile;  // tab k visible
    std::function<void(bool)> FrmSchermate_SSTab1Abilitato; // the tab control
    std::function<void()> MDIFrm_MDIForm_Resize;           // lay the main window out again

    // Configuration files and play-back (miscellaneous page)
    std::function<void()> FrmReplay_Mostra;                // the play-back window, modeless, owned by the main window
    std::function<void()> FrmMappetta_AggiornaParametriObdMappettaSatellite; // the small OBD map after a replayed OBD frame
    std::function<void()> FrmReplay_Chiudi;                // close the play-back window (stops the play first)
    // The vehicle archive dialog, modal, in the mode of ModoArchivio (its
    // results are the globals of files/Archivio.h): the save of the offline
    // changes that a connection asks for.
    std::function<void()> FrmMisc_MostraArchivio;

    // The correction map was replaced by a read (the connection's map read,
    // an offline file load): each map grid shows the new map and Undo is
    // withdrawn, so no grid writes old cells back and Undo never sends a map
    // from before the read.
    std::function<void()> FrmMatrix_MappaSostituita;
    std::function<void()> FrmMatSim_MappaSostituita;

    // Injection sequence and the setup page's advanced-sequence box
    std::function<bool()> FrmSeqInj_SonoAnticipato;        // the sequence is advanced (also sets the page's check box)
    std::function<void(bool)> FrmConfig_MostraStatoAnticipo; // the setup page's ON/OFF box: true = ON

    // Line page: the model drawn animated with its table, no selection (the
    // switch from matrix to line, while the page may be hidden); and the map
    // replaced by a read (the connection): the model rebuilt from the table
    // and the page drawn again, so no later write sends a line of another map.
    std::function<void()> FrmRetta_PlottaAnimata;
    std::function<void()> FrmRetta_MappaSostituita;
    // Firmware update: the engine checked with values read now (the start
    // step asks it after its own check; false: refused, LblMsg says why).
    std::function<bool()> FrmFirmware_MotoreFermoOra;
    // Firmware page in front (refresh tick): a lock without an enabled way
    // on (Update, Ok, Cancel) is released.
    std::function<void()> FrmFirmware_ControllaUscita;
};

// The one table of window services.
inline ServiziPagine Pagine;

// 1 while a hidden developer panel of a page is open; one byte for all pages,
// so the chord that opens one page's panel closes another's.
inline uint8_t PannelloNascostoAperto = 0;
// -1 while the raw live-data window is open, 0 otherwise.
inline int16_t FinestraExpertAperta = 0;
// 1 while the small OBD map window is open.
inline uint8_t MappettaAperta = 0;

// Calls a hook when a window has registered it.
template <typename F, typename... A>
inline void Chiama(const F& hook, A&&... a)
{
    if (hook)
        hook(std::forward<A>(a)...);
}
