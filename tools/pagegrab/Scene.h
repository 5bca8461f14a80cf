#pragma once
// The states of the pages that the plain selection does not show: the small
// windows opened from a page, the hidden panels opened by their key chord, the
// lambda page with the emulation running, a pop-up page over a page of
// choice, and a demo car whose firmware is older or in boot mode.
#include <QImage>
#include <QList>
#include <QMap>
#include <QString>
#include <QStringList>
#include <functional>

class MDIFrm;
class QWidget;

// A line on stderr.
void Scrivi(const QString& riga);

// Runs the event loop for that long (the program's timers run meanwhile).
void Attendi(int ms);

// Runs the event loop until the condition holds or the time is up; a time
// that is up is written out with `cosa`, what the wait was for.
bool AttendiFinche(const std::function<bool()>& condizione, int ms, const QString& cosa);

// The times of the watchdog for a run whose test entry ends it after
// `limiteMs` (0: no limit, a run by hand). Every time is on the run's clock,
// from the program's start; -1: none.
struct TempiSorveglianza {
    qint64 fineAttese = -1;           // every wait of the run ends by then
    qint64 oltreTempo = 60'000;       // a wait held this long past its time is named
    qint64 uscitaDopoChiusura = 20'000; // the run ends this long after it asked the program to close
    qint64 fineCorsa = -1;            // the run ends then, whatever holds it
};
TempiSorveglianza TempiPerLimite(qint64 limiteMs);
// How long a wait asked for `richiesta` ms at `ora` may last: as asked, but
// not past the time for waits.
qint64 DurataConcessa(qint64 richiesta, qint64 ora, const TempiSorveglianza& t);

// Every wait of the run ends. The program runs inside these waits, and a
// wait of its own nested in one (its search for a lost ECU lasts until an ECU
// answers) holds it past its time: that long past the time of a wait held
// so, the run writes what that wait was for and asks the program to close,
// which ends its search; a little later the run ends outright. With a limit
// (the test entry's, in ms), each wait is cut to end by the time for waits,
// and at the last resort the run ends, saying what it was waiting for,
// whatever holds it: all well inside the limit, so that a hang is named.
void SorvegliaAttese(qint64 limiteMs);
// How many waits the watchdog found held past their time: each fails the run.
int AtteseTrattenute();
// A pause cut short (the run past its time for waits) is said on stderr at
// once. The picture taken next, `figura`, may then show the page before the
// refreshes its pause was for: it is said as FAILED, with the pauses, and
// counted (true). Every picture the run writes is looked at so.
bool FiguraDopoPauseTagliate(const QString& figura);
// The pictures taken after a pause cut short: each fails the run.
int FigureSenzaPausa();
// The watchdog's own test, of its times for the entries' limits: failures,
// said on stderr.
int ProvaSorveglianza();

// Where the pictures of one window size go, and how many failed.
struct ContestoScene {
    MDIFrm* mdi = nullptr;
    QString cartella;
    int errori = 0;

    // Writes <cartella>/<nome>.png and reads it back; a failure is counted.
    bool Salva(const QImage& figura, const QString& nome);
};

// A top-level window shown, by its object name; nullptr without one.
QWidget* FinestraAperta(const QString& nome);

// A window of its own that the program shows without placing it, put where
// a window system puts such a window: centred over the window that owns it
// (as Qt centres a dialog over its parent), within that window, which fills
// the screen of the pictures; with no owner, centred on its screen. A
// window the program placed (it moved it) stays where it is.
void PostoDelSistema(QWidget* finestra);

// Page 19: the small OBD map opened through its hook, then the threshold hint
// opened from the adaptive column's info button; each closed afterwards.
// `nome`: the picture name of the page, the windows are appended to it.
void ScenaFinestreObd(ContestoScene& c, const QString& nome);

// The adaptation suspended as the fitter does it (the guard's question
// answered Yes): the main window pictured with the shrunk warning where the
// program placed it for this size ("_adaptation"), then Replace and the
// car's adaptation bits set back. Nothing offline or while it is shrunk.
void ScenaAvvisoRidotto(ContestoScene& c, const QString& nome);

// The windows of their own a fitter may keep open over any page, opened as
// he opens them: the small OBD map and the threshold hint from page 19, the
// raw-data window by the general page's key chord, and (connected, on a car
// whose adaptation is on) the adaptation suspended, its warning shrunk to
// "Restore adaptation". `mostra` brings a page to the front. What did not
// open is said on stderr and counted.
struct FinestreAperte {
    int32_t adattamento = 0; // the adaptation bits suspended, to set back
};
FinestreAperte ApriFinestreProprie(ContestoScene& c, const std::function<void(int)>& mostra);
// Closes them as the fitter does (Replace for the shrunk warning, the car's
// adaptation bits set back).
void ChiudiFinestreProprie(ContestoScene& c, const FinestreAperte& aperte);

// The hidden panel of the window in front (pop-up first) opened by
// Shift+Ctrl+Alt+X as the fitter opens it, pictured ("_hidden"), then closed.
// Nothing when no window in front has one.
void ScenaPannelloNascosto(ContestoScene& c, const QString& nome);

// What a scene changes and puts back, as one text: the hidden panels and
// their shared flag, the adaptive maps' numbers, the expert window, the
// ECU's OBD and emulation switches and OBD protocol.
QString StatoScene();

// A scene run so that nothing of it stays for the pictures after it: the
// state is the same afterwards, else the scene `nome` is said on stderr
// and counted as a failure.
void EseguiScena(ContestoScene& c, const QString& nome, const std::function<void()>& scena);

// Page 17 with the emulation switched on as the list switches it, grabbed
// after the outputs have moved ("_emulation"), then switched off again. Not
// done (said on stderr) where OBD is on: the page then refuses the switch.
void ScenaEmulazioneLambda(ContestoScene& c, const QString& nome);

// The pop-up page id of a pop-up window name, -1 when it is none.
int IdPopup(const QString& finestra);
QStringList NomiPopup();

// The pop-up page `idPopup` over the page in front, prepared as its own
// selection prepares it; the page underneath stays. Grabbed under the name
// `nome` gives once the pop-up is shown; page `idPagina` is selected again
// afterwards.
void ScenaPopupSopra(ContestoScene& c, int idPagina, int idPopup, const std::function<QString()>& nome);

// A variant of the demo car for the firmware page, written into `cartella`
// with the link settings that put it on port 0 (LINK_INI is set to them):
// "offered" an ECU built before the carried image (and "updatelost": the
// same car, whose update the run cuts off), "required" an older version,
// "boot" an ECU in boot mode, "unfinished" the demo car as shipped (its
// backups are written once it is connected); "noobd" (not a firmware
// state) the demo car whose OBD unit never answers. False when a file cannot be written
// or the state is unknown.
bool PreparaAutoFirmware(const QString& base, const QString& cartella, const QString& stato);
// The scenario lines that give a car of this run a control socket of its
// own in `cartella`, so that a demo run or the tests beside it keep theirs.
QByteArray ControlloProprio(const QString& cartella);
// The link settings' lines that leave ports 1..19 without a device: the
// run's car is behind port 0, and a search after a lost line must reach no
// serial device of the machine.
QByteArray AltrePorteSenzaDispositivo();

// The main window's picture with every window of its own that it owns and
// that is shown (the shrunk "Restore adaptation" window, the small OBD map,
// the threshold hint, the raw-data window, ...) drawn where it stands on the
// screen, each framed as a desktop frames it, in the order they were
// shown; a part beyond the main window is left out, as the screen of the
// pictures is the main window's. A window the program did not place is put
// where a window system puts it first (PostoDelSistema). The fit check of
// the picture measures what each covers of the main window's texts
// (FinestreSopraFigura). The picture keeps the main window's size.
// Set for a run of the connected car: a picture then waits for the car's
// live values to be fresh (see FiguraPrincipale).
extern bool FigureConAutoInLinea;

QImage FiguraPrincipale(MDIFrm* mdi);
// The windows FiguraPrincipale draws over the main window, the one in
// front last: in the order they were last shown or raised (as a window
// system stacks them), once SeguiOrdineFinestre has started following it.
QList<QWidget*> FinestreProprie(MDIFrm* mdi);
void SeguiOrdineFinestre();
// The adaptation suspended as a fitter suspends it: the guard of a hand edit
// asks, Yes is clicked, and the window shrinks to its Replace button once
// the write is through. False when the ECU's adaptation is off or the
// window did not shrink.
bool SospendiAdattamento();
QStringList StatiFirmware();
// One command line to the simulated ECU through the control channel of the
// run's car (`presa`: its socket), as the demo car's window sends it; the
// reply line ("ok", a value or "error ..."), empty when none came within 5 s.
QString ComandoAuto(const QString& presa, const QString& comando);
// "unfinished": the backups of an update of the connected car that did not
// end, written into the run's folder; the next search brings page 13.
bool PreparaAggiornamentoIncompiuto(const QString& cartella);

// Every file under a folder (the programs among them) with its size, its
// permissions and its time of change.
QMap<QString, QString> ContenutoCartella(const QString& cartella);
// The files added, removed or changed between two looks at a folder.
QStringList Cambiati(const QMap<QString, QString>& prima, const QMap<QString, QString>& dopo);
// The base-folder check's own test: a data file and a program changed,
// added or removed are found; a folder looked at twice is unchanged.
// Returns the number of failures, said on stderr.
int ProvaCartellaBase();
