#pragma once
// The communication state machine: one tick of the main window's 50 ms timer
// turns the flags raised by pages and procedures into changes of
// StatoComunicazione (core/Globali.h), then does the work of the state:
// carrying out a posted request (online or on the local copies), one polling
// step, or the calibration run. Every ECU conversation of the program, except
// the firmware page's own work during an update, starts from a tick.
//
// States: 0 connecting (also at start and after a search that did not
// connect), 2 connected and idle, 3 executing a request, 4 offline, 5 closing,
// 6 firmware update running, 7 calibration running. 1 is never used.
#include <QByteArray>
#include <QString>
#include <cstdint>
#include <functional>

// Operations of later parts of the program that the tick and the dispatcher
// call. Each is registered by its owner; until then the hook is empty and the
// call does nothing (tests put recorders in).
struct ServiziCiclo {
    // The connection search: runs to its end; sets state 2 when it has
    // identified and read an ECU of the program's firmware version, leaves 0
    // otherwise, returns early when FlagOffline or FlagChiusura is raised.
    std::function<void()> RicercaEcu;
    // The firmware identification check after each search (image record, ECU record).
    std::function<void(const QByteArray& idImmagine, const QByteArray& idEcu)> VerificaFirmware;
    // After a reconnection: writes back what an interrupted calibration saved.
    std::function<void()> RipristinaDopoTaratura;
    // The whole calibration run, inside one tick; ends in state 2.
    std::function<void()> EseguiTaratura;
    // Offline load of a configuration file into the local copies (18 the
    // whole file, 53 the compensation sections).
    std::function<void(int32_t codice, const QString& percorso)> CaricaFileOffline;
    // The OBD start-up of request 20 (its result is not looked at).
    std::function<void()> InizializzaObd;
    // A calibration start that a tick finds offline: dropped, its page back
    // to idle (nothing is sent).
    std::function<void()> TaraturaScartata;
    // The switch to offline work drops a restore still due after a
    // calibration: the fitter is told once what the ECU still holds.
    std::function<void()> RipristinoTaraturaAbbandonato;
    // A calibration's restore is still due (also one kept from an earlier
    // session): every search that connects runs the restore, not only the
    // first after the run.
    std::function<bool()> RipristinoTaraturaDovuto;
    // An update of the connected ECU's firmware did not end (its backups are
    // kept for it): the firmware check brings the fitter back to the
    // firmware page.
    std::function<bool()> AggiornamentoFirmwareIncompiuto;
    // After a search that identified an ECU: what is said of the backups of
    // an unfinished firmware update that are not known to be this ECU's.
    std::function<void()> AvvisoAggiornamentoIncompiuto;
};

inline ServiziCiclo Ciclo;

// --- program-wide values of the cycle ---------------------------------------------
// True while a tick runs: a tick that starts meanwhile (a wait processes
// events) returns at once.
inline bool GuardiaTimer1 = false;
// -1 when a calibration was interrupted by a lost ECU (set by the
// calibration), 0 otherwise.
inline int32_t FlagRipristinoTaratura = 0;
// Raised by the logger page's Open: the chosen trace is opened by the next
// offline tick.
inline bool ApriLoggerRichiesto = false;
// True while the firmware page's update runs (inside its Ok click). The
// ticks that run during its waits neither search nor close meanwhile: a
// search would talk to a half-written ECU, a close would pull the page away
// under the running update. Both happen at the first tick after it.
inline bool AggiornamentoFirmwareInCorso = false;
// True while the user's close waits for the end of the request that writes
// into the ECU (or is posted to): a configuration, a map, a table cut by the
// close would leave the ECU half written. The tick closes once the request
// has ended.
inline bool ChiusuraDopoRichiesta = false;
// The local copies hold changes made offline (an edit carried out on them,
// a file or a system configuration the fitter loaded into them) that no file
// holds yet. Set by the offline execution of requests; cleared by a save of
// the copies into a file, or when the fitter lets a connection replace them:
// a connection asks before it does (ChiediPrimaDiSostituireCopie).
inline bool ModificheOfflineNonSalvate = false;

// The dictionary section of the firmware page (its update texts are entries 27, 28 after it).
inline const QString MarcatoreFrmFirmware = QStringLiteral("[Frm_Firmware]");

// The ECU in front of the fitter may not be the one the last search
// identified: a search is due (the ECU went silent, a load asked for a fresh
// read, the program has just started) or runs now. A job the fitter arms now
// (a calibration run, a firmware update) would run on whatever ECU the search
// finds: the pages refuse to arm one, and the tick drops one armed before a
// search (both with AvvisoRicercaDovuta). After a search that found an ECU it
// cannot connect (in boot mode, another firmware version) the state stays 0
// and no search is due: that ECU's firmware update is what the fitter is
// brought to.
bool RicercaDovuta();
// Why a job is refused while a search is due (an entry of "[Testi]"), and
// the box that says it.
inline constexpr int VoceRicercaDovuta = 72;
QString TestoRicercaDovuta();
void AvvisoRicercaDovuta();

// Why a change the fitter made is not written: the connection was lost
// before it was sent, and a request still pending when a search returns (or
// while a search is due) is dropped rather than carried out on whatever ECU
// answers. An entry of "[Testi]".
inline constexpr int VoceRichiestaPersa = 76;
QString TestoRichiestaPersa();

// The question of a connection whose ECU is about to replace copies that
// hold offline changes not saved ("[FrmMisc]" + 19): Yes saves them into a
// file first (the archive dialog; asked again when it is cancelled or the
// file cannot be written), No lets the ECU's values replace them, Cancel
// stays offline (FlagOffline, as STOP). True: the connection goes on. Asks
// nothing, and is true, without such changes.
bool ChiediPrimaDiSostituireCopie();
inline constexpr int VoceModificheOffline = 19;

// One tick of Timer1 (the main window connects its timer here).
void Timer1Tick();
// The same tick under its descriptive name.
inline void EseguiTickTimer1() { Timer1Tick(); }

// The user's close of the main window: at once (FlagChiusura) when no
// request runs or waits to run against the ECU, otherwise once that request
// has ended (ChiusuraDopoRichiesta). Never cuts a write.
void ChiusuraUtente();
// The user's close that waits for a request is called off (the request it
// waited for, the restore of the adaptation, could not go): the program
// stays, and its live display runs again.
void AnnullaChiusuraAttesa();

// The offline execution of the pending request on the local copies (state 4),
// then the trace open asked for by the logger page. Called by the tick.
void EseguiRichiestaOffline();

// Start values of the local copies (cylinders and coils 8, ...), so that
// offline work is possible before any ECU contact; the main window sets them
// when it loads.
void ValoriInizialiCopieLocali();

// Message 1 fields 0..32 := 0 (every live value the pages show) and the
// stored identification reply (message 0) emptied.
void AzzeraValoriLive();
// Message 3 field 16 - i := 1 for the cylinders i below the count (message 3
// field 1), 0 for the others (i = 0..7).
void AggiornaCilindriAttivi();
// MatSoglie := MatSoglieNuova (16 bytes).
void CopiaMatSoglie();

// The main window's title: dictionary entry 0, the version text, then the
// suffix; offline " - [" + entry 47 + "] " stands before the suffix.
QString TitoloCiclo(bool offline);

// Tells the communication process to end (pipe command 1 with an empty text)
// when it still runs; the result is not looked at. Sent once per run.
void TerminaProcessoCom();

// Every value above (and the hooks) back to the start-up state, the
// polling counter included. Tests use it between cases.
void ReimpostaGlobaliCiclo();
