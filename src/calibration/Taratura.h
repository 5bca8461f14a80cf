#pragma once
// What the automatic calibration run, its six phases and the calibration page
// share: the result codes, the run's program-wide values, the parameters read
// from "\lng\ParaTun.txt", the open log, the ECU transactions of the run and
// the page's output surface.
//
// The run and its phases never touch the page's widgets: they write through
// `SuperficieTaratura`, which the page fills in when it is built (tests put
// recorders in). An empty hook does nothing.
#include "core/Messaggio.h"
#include "ecu/Mappa.h"

#include <QString>
#include <QStringList>
#include <array>
#include <cstdint>
#include <functional>
#include <map>
#include <vector>

// --- result of a phase and of the whole run -----------------------------------------
using EsitoTaratura = int32_t;
inline constexpr EsitoTaratura TaraturaRiuscita = 0;
inline constexpr EsitoTaratura TaraturaAnnullata = 1;       // Esc on the page
inline constexpr EsitoTaratura TaraturaRpmPersi = 2;        // engine speed 0 or below "Rpm minimi"
inline constexpr EsitoTaratura TaraturaChiaveSpenta = 3;    // ignition key off
inline constexpr EsitoTaratura TaraturaErroreLink = 4;      // a transaction failed / ECU silent
inline constexpr EsitoTaratura TaraturaFuoriTolleranza = 5; // a correction never settled
inline constexpr EsitoTaratura TaraturaCarburanteErrato = 6;// the ECU commands the other fuel

// --- program-wide values of the run (kept for the program's lifetime) ----------------
inline int32_t FaseTaratura = 0;            // phase now running, 1..6; the start sets 0
inline bool AnnullaTaratura = false;        // set by the page's Esc
inline bool ConfermaTaratura = false;       // set by the page's Ok
inline int32_t CarburanteTaratura = 0;      // 0x20 CNG, 0 LPG
inline int32_t IndiceIniettoreTaratura = -1;// injector type in TipiIniettore
inline int32_t ObdSospesoTaratura = 0;      // 1 = phase 2 switched OBD off
inline int32_t AdattativoSospesoTaratura = 0;
inline int32_t EmulazioneSospesaTaratura = 0;
inline int32_t TempoBenzinaMinimo = 0;      // µs, average petrol time at idle
inline int32_t TempoBenzinaMassimo = 0;     // µs, at the raised speed
inline double TempoBenzinaTara = 0;         // µs, sum then average of the sampling in progress
inline Messaggio CopiaMessaggio2Taratura;   // taken when its Richiesta is not empty
inline Messaggio CopiaMessaggio3Taratura;
inline Messaggio CopiaMessaggio9Taratura;
inline int32_t TentativiRpmTaratura = 10;   // engine-speed countdown
inline int32_t PressioneMediaTaratura = 0;  // average gas pressure of phase 6
// Index of the marker "[Frm_AutoTuning]" among the entries of language 0
// (set by the page when it loads its captions); 0 until then.
inline int32_t OffsetLinguaTune = 0;
inline const QString MarcatoreTaratura = QStringLiteral("[Frm_AutoTuning]");

// True when all three copies of messages 2, 3 and 9 were taken in this run.
bool CopieTaraturaPrese();

// Entry +k of the calibration's section: the entry OffsetLinguaTune + k of the
// current language.
QString TestoTune(int k);

// The longest text the calibration page shows when a run ends: the line lost
// while the result map was being written, every setting the run changes and
// the map still listed as held by the ECU, and how to close the page.
QString TestoTaraturaLineaPersaInScritturaMappa();

// --- calibration parameters -----------------------------------------------------------
// Values by key ("Rpm minimi", "Attesa minimo ms", ...) as last read; a key
// never read is 0. Integer and byte parameters are stored already converted
// (rounded half to even, bytes 0..255), so the accessors only narrow.
inline std::map<QString, double> ValoriParametriTaratura;
double ParametroTaratura(const QString& chiave);
int32_t ParametroInteroTaratura(const QString& chiave);
void ImpostaParametroTaratura(const QString& chiave, double valore);
// Every key the parameter file may name, in the file's table order.
const QStringList& ChiaviParametriTaratura();
// Sets the parameters from the LPG or (cng) the CNG column: the column the
// start of the run checked (CaricaParametriTaratura), without reading the
// file again; before any check, from the file itself (always PathParaTun),
// where a missing file or a value that is no number changes nothing.
void LeggiParametriTaratura(const QString& percorso, bool cng);

// --- the open log ("\Tune\SatoTun.txt") ------------------------------------------------
// Appends one line (CR LF added) to the open log; nothing when no log is open.
void ScriviLogTaratura(const QString& riga);
// A data line: every value as "#" and its decimal text, nothing between.
QString RigaDatiLog(std::initializer_list<int64_t> valori);
// Appends that data line to the open log.
void ScriviRigaDatiLog(std::initializer_list<int64_t> valori);
// What the log holds so far goes to the file (lines are buffered).
void SvuotaLogTaratura();
bool LogTaraturaAperto();
// Opens the log anew (an existing file is emptied); false when it cannot be created.
bool ApriLogTaratura(const QString& percorso);
void ChiudiLogTaratura();

// --- the run's ECU transactions (all with AttesaPipe_usec) -----------------------------
// Read message N: its request frame with pipe command 6; on pipe result 0 the
// reply is stored as its Risposta and decoded. A reply that does not hold
// every field of the message is refused (result 3) and nothing is decoded.
// Returns the pipe result.
int32_t LeggiMessaggioTaratura(int numeroMessaggio);
// Write a message: its values encoded, framed with 0x41, 0x02 and the ECU
// command (0x10 message 2, 0x11 message 3, 0x3B message 9, 0x6F message 15),
// sent with pipe command 6. Returns the pipe result.
int32_t ScriviMessaggioTaratura(const Messaggio& messaggio, uint8_t comando);
// Link mode M: pipe command 4 with the single byte M. Returns the pipe result.
int32_t ModoLinkTaratura(int32_t modo);
// The usual test of a transaction: pipe result 0 and the ECU answered (StatoEcu 1).
bool TransazioneTaraturaRiuscita(int32_t risultatoPipe);

// --- the page's output surface ------------------------------------------------------------
struct SuperficieTaratura {
    // Caption of a label, frame or button named as on the page (LblCalMsg,
    // LblCalStep, LblTaraAdjust, ...).
    std::function<void(const QString& controllo, const QString& testo)> Testo;
    // Present caption of such a control (the run appends to LblCalMsg).
    std::function<QString(const QString& controllo)> LeggiTesto;
    // The Tag of a control (LblTaraAdjust keeps its caption prefix there).
    std::function<QString(const QString& controllo)> LeggiTag;
    std::function<void(const QString& controllo, bool visibile)> Visibile;
    std::function<void(const QString& controllo, bool abilitato)> Abilitato;
    std::function<void(int32_t tempoUsec, bool attivo)> VisualizzaTempiCampionamentoBenzina;
    std::function<void(int32_t tempoUsec, bool attivo)> VisualizzaTempiCampionamentoGas;
    std::function<void(bool spento)> LampeggioInTaratura;
    std::function<void()> CaricaFamiglieIniettori;
    std::function<void(const QString& nomeFamiglia)> CaricaIniettoriDellaFamiglia;
    // Caption and Tag of CmdJet(k); empty when k is beyond the list.
    std::function<QString(int k)> CaptionCmdJet;
    std::function<QString(int k)> TagCmdJet;
    std::function<int()> NumeroCmdJet;
    // The main window's caption (first log line, message-box titles).
    std::function<QString()> TitoloFinestra;
    // After a successful run: advances the tab strip from the calibration tab
    // to the map tab and selects the page id given (6 line, 12 matrix).
    std::function<void(int pagina)> MostraMappa;
    // Loads MappaCorrezione into both map grids with the resolution factor.
    std::function<void(int fattore)> CaricaMappaNelleGriglie;
    // Disables (false) or enables (true) the navigation: function keys,
    // tab strip and changeover window.
    std::function<void(bool abilitata)> Navigazione;
};
inline SuperficieTaratura PaginaTaratura;

// Calls a surface hook when it is set.
template <typename F, typename... A>
auto SuTaratura(const F& hook, A&&... argomenti) -> decltype(hook(std::forward<A>(argomenti)...))
{
    using R = decltype(hook(std::forward<A>(argomenti)...));
    if (!hook) {
        if constexpr (std::is_void_v<R>) return;
        else return R{};
    }
    return hook(std::forward<A>(argomenti)...);
}

// --- the run and its phases (each phase returns its result) ---------------------------
// The run calls the phases through this table (1..6 at 0..5); tests replace
// entries to stage a phase's outcome.
extern std::array<std::function<EsitoTaratura()>, 6> FasiTaratura;
void EseguiTaratura();
void RipristinaDopoTaratura();
// Registers the run and the restore as the cycle's Ciclo.EseguiTaratura and
// Ciclo.RipristinaDopoTaratura (the main window does it when it loads).
void InstallaTaratura();
// A start found offline by the tick: the page back to idle, nothing sent.
void ScartaAvvioTaratura();
// Going offline with a restore still due: one box says what the ECU still
// holds (the messages the calibration changed, or the closing steps left).
void AvvisaRipristinoAbbandonato();
EsitoTaratura PreparaTaratura();        // phase 1
EsitoTaratura PredisponiEcuTaratura();  // phase 2
EsitoTaratura CampionaMinimo();         // phase 3
EsitoTaratura CampionaMassimo();        // phase 4
EsitoTaratura TaraIniettori();          // phase 5
EsitoTaratura TaraMinimo();             // phase 6

// --- the run's waits, copies and commit mark ---------------------------------------------
// The copy of message 15 (the fitter's gas dead time), taken with the other three.
inline Messaggio CopiaMessaggio15Taratura;
// Reads messages 2, 3, 9 and 15 in this order, copying each whole record right
// after its read (CopiaMessaggio2Taratura .. CopiaMessaggio15Taratura). Phase 2
// calls it before its first write. TaraturaErroreLink at the first read that
// fails (the copies taken so far stay), else TaraturaRiuscita.
EsitoTaratura CopiaMessaggiTaratura();
// Every wait of the run and of its phases: waits that long processing window
// events, then looks at the page's Esc and at the program's close. True when
// the run must end now (AnnullaTaratura is then set: the fitter's close counts
// as Esc, and the run closes the program itself once it has put the ECU back).
// Nothing is waited when the run must already end.
bool AttesaTaratura(double usec);
// The page's Esc: the run ends, and the pause it is in ends now.
void FermaTaratura();
// The page's Ok: ConfermaTaratura, and the wait for it ends now.
void OkTaratura();
// True when the run must end (Esc pressed or the program closing), without waiting.
bool TaraturaDaFermare();
// Set by phase 6 once it has written the result map and block and read them
// back: from then on the copies are never written back over the new map.
inline bool MappaTaraturaScritta = false;
// What phase 6 wrote: the final read of the run must return exactly these.
inline TipoMappa MappaScrittaTaratura{};
inline TipoMatSoglie BloccoScrittoTaratura{};
// After the mark: the closing steps of phase 6 not yet carried out (texts for
// the page), and the procedure that carries them out (phase 6 registers it;
// the restore after a reconnection calls it instead of writing the copies
// back). True when every step was done.
inline QStringList PassiChiusuraMancantiTaratura;
inline std::function<bool()> CompletaChiusuraTaratura;
// What phase 6 means the ECU to hold at its end (message 2 with the flags of
// its closing step, the re-centred message 9), filled from the map write on,
// for the completion after a reconnection.
inline Messaggio Messaggio2ChiusuraTaratura;
inline Messaggio Messaggio9ChiusuraTaratura;
// Phase 6's name for the closing steps still to do.
inline QStringList& PassiChiusuraMancanti = PassiChiusuraMancantiTaratura;
// The closing steps still to do, carried out after a reconnection in their
// order (phase 6 registers it as CompletaChiusuraTaratura): each done step
// leaves the list; false at the first that fails.
bool CompletaPassiChiusuraTaratura();

// --- the map before the run, the ECU's identity and the pending restore -----------------
// The map and block the ECU held before phase 6 began to write its result
// map (read just before the write: nothing of the run changes the map
// earlier). Written back, with the four messages, when the write may have
// reached the ECU and did not complete.
inline TipoMappa CopiaMappaTaratura{};
inline TipoMatSoglie CopiaBloccoTaratura{};
inline bool CopiaMappaTaraturaPresa = false;
// The program's map, block and line (and the map pages) back to the copy
// above, which the ECU holds: after the copy was written back, or when the
// result map built in memory was never sent.
void RiprendiMappaTaraturaInMemoria();
// Set just before the first map chunk is sent, cleared once the whole map is
// written and read back: while set, the ECU's map may be partly new.
inline bool MappaTaraturaToccata = false;
// The production data (message 5 fields 0..3: serial, batch, week, year) of
// the ECU the run started on; a restore is written only into that ECU.
inline std::array<int32_t, 4> IdentitaEcuTaratura{};
// The pending restore came from the file of an earlier session, or the
// fitter answered No to it: it is offered before it is run.
inline bool RipristinoTaraturaDaFile = false;
// The pending restore is a block known to be out of date (marked so in the
// record, or noted): offered with No on Enter, and kept marked when saved.
inline bool RipristinoTaraturaSuperato = false;
// The file beside the calibration log that keeps a pending restore.
QString PathRipristinoTaratura();
// The production data of the ECU now connected (message 5 as last read).
std::array<int32_t, 4> IdentitaEcuCorrente();
// Writes the pending-restore file from the values above: true when what is
// due is on disk (ErroreRipristinoTaratura says why when not).
bool SalvaRipristinoTaratura();
// The run's save points: the file is saved before the run writes on into
// the ECU.
enum class PuntoSalvataggioTaratura {
    Copie,              // phase 2, the copies taken, before its first write
    DopoFase,           // after each phase (FaseTaratura), before the next
    PrimaDellaMappa,    // phase 6, before the first map chunk
    PrimaDellaChiusura, // phase 6, the map written, before the closing steps
};
// A save point: true when saved. When not, the run must write nothing more
// into the ECU: RipristinoNonSalvatoTaratura then holds the file and the
// reason, and the run's end puts back what it wrote and says why in a box.
bool SalvaPrimaDiScrivereTaratura(PuntoSalvataggioTaratura punto);
// Empty while every save of this run succeeded (the run's start empties it).
inline QString RipristinoNonSalvatoTaratura;
// Called at each save point just before its save (tests put something in
// the file's place there); empty in the program.
inline std::function<void(PuntoSalvataggioTaratura)> PrimaDelSalvataggioTaratura;
// Nothing is due any more: the file goes, and the copies, the map copy and
// the closing steps no longer count as a restore to do. When the file
// cannot be rewritten without this car's block, it is rewritten in its own
// place (it only gets shorter); when that fails too, the block stays in the
// file, is never offered while the program runs, and AvvisoBlocchiNonTolti
// names its car.
void CancellaRipristinoTaratura();
// The cars whose block the file still holds though nothing is due for them
// (the rewrite that drops it failed), with the file and the reason; each car
// said once. Empty when there is none to say.
QString AvvisoBlocchiNonTolti();
// Says that text in a box, when there is one. The same text also says, once,
// a record that a rewrite in its own place left damaged, naming the cars
// whose restores it held.
void AvvisaBlocchiNonTolti();
// The program's settings (PathImpostazioni, writable when the record's
// folder is not) keep its notes for the user across starts: the blocks a
// session could not drop from the record, each with the record it is about;
// notes that cannot be written there go beside the record.
// The restore now offered is a block a session could not drop after its car
// was put back or its state kept (marked so in the record, or noted): its
// values may be out of date.
bool RipristinoForseSuperatoTaratura();
// Whether the restore now offered is out of date cannot be known: the notes
// that would say so cannot be read or written (the files and why; empty
// when it can be known).
QString FreschezzaIgnotaTaratura();
// When the record of the restore now offered could not be saved: what a
// close of the program would leave of it, as the file on disk holds it.
QString TestoRipristinoNonSalvato();
// The fitter keeps the calibration's state of the car whose restore is
// offered: its block leaves the file and is kept, in the same form, in a
// file of its own beside it ("RipTun-kept-<serial>-<date>-<time>.txt", its
// path in `file`); the restore is no longer due. False, nothing changed and
// ErroreRipristinoTaratura saying why, when that file cannot be made.
bool TieniStatoTaratura(QString& file);
// Replaces the rewrite of the file in its own place (tests make it fail as
// a read-only disk does); empty in the program.
inline std::function<bool(const QString& percorso, const QByteArray& dati, QString* errore)>
    RiscritturaSulPostoTaratura;
// Loads a pending restore kept by an earlier session (the main window does it
// when it loads): the copies, the map, the identity and the closing steps.
// False, nothing changed, when there is no such file or it is damaged.
bool CaricaRipristinoTaratura();
// Something of the ECU is still as the calibration left it: a restore due
// (copies taken and not put back, or closing steps left after the map was
// written). A run that ends with nothing to restore drops its copies. While
// due, the copies and the closing steps are also kept in
// PathRipristinoTaratura(), so they survive the program's close.
bool RipristinoTaraturaDovuto();
// The list of what the ECU still holds, one "- item" a line.
QString ElencoRipristinoTaratura();
// Before the program closes while a restore is due (for any car): true when
// the program may close. The car of the last connection is asked about
// (Enter answers No when its record is not on disk); a restore that waits
// on disk only for other cars loses nothing and is said, not asked.
bool ChiusuraConfermataTaratura();

// --- one pending restore per car ---------------------------------------------------------
// Everything a restore of one car needs, as the values above hold it for the
// car of the run (or of the restore now offered).
struct RipristinoAuto {
    std::array<int32_t, 4> Identita{};
    Messaggio Copia2, Copia3, Copia9, Copia15;
    Messaggio Chiusura2, Chiusura9;
    bool MappaToccata = false; // the map before the run is kept: its write may have reached the ECU
    TipoMappa Mappa{};
    TipoMatSoglie Blocco{};
    bool MappaScritta = false;
    QStringList Passi; // closing steps left after the map was written
    bool DaFile = false;
    bool Superato = false; // known to be out of date: "[OLD]" in the record
};
// The restores due for other cars than the one above: a run started on
// another car sets the due restore aside instead of dropping it, and the
// file may keep several. Each waits for the car of its production data and
// is offered when that car is connected again.
inline std::vector<RipristinoAuto> RipristiniAltreAuto;
// A restore is due for some car: the one above or one set aside.
bool RipristinoTaraturaInAttesa();
// Of the restores set aside, the one of the ECU now connected becomes the
// restore above (the one above, when due for another car, is set aside in
// its place). False when none is this car's.
bool PrendiRipristinoDiQuestaAuto();
// The due restore above set aside for its car (a run starts on another car).
void MettiDaParteRipristino();
// The restore is of the ECU of the last connection (its production data as
// last read).
bool RipristinoDiQuestaAuto(const RipristinoAuto& r);
// The restores due for other cars than the ECU connected, when one of them
// has not been said to this ECU yet in this start (then all of them, and
// they count as said); empty otherwise.
std::vector<RipristinoAuto> AltreAutoDaDire();
// The pending-restore file found at start-up but refused (damaged, cut,
// written by an earlier version without its end line and check value, or
// anything in its place that is not a regular file or cannot be read: a
// folder, a link, a named pipe): the path it
// was moved to, kept for the fitter. Nothing of such a file is ever loaded.
inline QString FileRipristinoScartato;
inline QString FileRipristinoScartatoOrigine;
// Why the file was refused (for the log and the tests).
inline QString MotivoRipristinoScartato;
// The files kept aside (names in the file's folder) whose notice the fitter
// has not answered yet: every refused file is said at a connection, again at
// each start until its box was answered with Ok. The answered ones are kept
// in "RipTun-seen.txt" beside them.
QStringList FileRipristinoDaAvvisare();
// A notice of a refused file is still to be given.
bool AvvisoFileRipristinoDovuto();
// Says every refused file not yet seen in one box (each with the place it
// was kept, what it holds and what the fitter must put back by hand if the
// car still holds the calibration's set-up); remembers them as seen only
// once the box was answered.
void AvvisaFileRipristinoScartato();
// Why the last save of the pending-restore file failed: the file, CR LF and
// the reason. Empty once a save succeeded.
inline QString ErroreRipristinoTaratura;
// The strict reading of the file's bytes: every car's restore, or false and
// why. Nothing outside `restori` changes.
bool LeggiFileRipristino(const QByteArray& dati, std::vector<RipristinoAuto>& restori, QString& motivo);
// The file's bytes for these restores (each car's block, the end line and
// the check value).
QByteArray TestoFileRipristino(const std::vector<RipristinoAuto>& restori);
// Every restore due, the one above first.
std::vector<RipristinoAuto> RipristiniDovuti();
// What a restore still has to put back, one "- item" a line.
QString ElencoRipristino(const RipristinoAuto& r);
// Each car with its production data and its list, a blank line between.
QString ElencoPerAuto(const std::vector<RipristinoAuto>& restori);
// The production data as the boxes name them.
QString TestoIdentita(const std::array<int32_t, 4>& id);
// The program's own knowledge of the file forgotten (a restart, in tests).
void DimenticaFileRipristino();

// --- checked parameters ---------------------------------------------------------------------
// Reads and checks the parameter file once for both columns (the start of a
// run does it): every key present, every value a number in its range. On
// success both columns are kept and true returned; later calls of
// LeggiParametriTaratura take their column from them without reading the
// file again. On failure nothing changes and `errore` says which file, line
// and key, and why.
bool CaricaParametriTaratura(const QString& percorso, QString& errore);
// The two checked columns (0 LPG, 1 CNG) and whether a check has filled them.
inline std::array<std::map<QString, double>, 2> ColonneParametriTaratura;
inline bool ParametriTaraturaControllati = false;

// Every value above back to its start-up state (tests use it between cases).
void ReimpostaTaratura();
