#pragma once
// The main window's windows: every page, pop-up page and panel is created
// once when the main window loads, lives until the program ends and is only
// shown and hidden in between. This table says, for each of them, its name,
// the order in which it is created, loaded (hidden) and shown at start, and
// which class makes it. The load, the page selection, the refresh, the
// layout and the shut-down all walk it.
//
// Every window class has the constructor `explicit FrmX(QWidget* parent)`;
// its line in the table in Finestre.cpp names it as `Vera<FrmX>`.
#include <QPointer>
#include <QStringList>
#include <QWidget>
#include <functional>
#include <vector>

// The handles. Each is empty before the load and after the shut-down (or
// when its window is destroyed).
struct HandleFinestre {
    QPointer<QWidget> Frmtasti;        // function-key column
    QPointer<QWidget> FrmSchermate;    // tab strip
    QPointer<QWidget> FrmCommutatore;  // changeover-switch replica
    QPointer<QWidget> FrmBar;          // status bar
    QPointer<QWidget> FrmGenerale;     // general page
    QPointer<QWidget> FrmMisc;         // miscellaneous page
    QPointer<QWidget> FrmRicercaPorta; // port-search window
    QPointer<QWidget> FrmConfig;       // vehicle configuration page
    QPointer<QWidget> FrmLogger;       // logger page
    QPointer<QWidget> FrmInjSetPopUp;  // injector pop-up
    QPointer<QWidget> FrmSeqInj;       // injection-sequence pop-up
    QPointer<QWidget> FrmLevelPopUp;   // level-sensor pop-up
    QPointer<QWidget> FrmUpdate;       // busy indicator
    QPointer<QWidget> FrmRetta;        // correction map as a line
    QPointer<QWidget> FrmError;        // error pop-up
    QPointer<QWidget> FrmService;      // service pop-up
    QPointer<QWidget> FrmFirmware;     // firmware page
    QPointer<QWidget> FrmCompensa;     // compensation tables pop-up
    QPointer<QWidget> FrmAutoTuning;   // automatic calibration page
    QPointer<QWidget> FrmConfLambda;   // lambda emulation page
    QPointer<QWidget> FrmTuning;       // adaptive-correction settings column
    QPointer<QWidget> FrmMapAdat;      // adaptive maps page
    QPointer<QWidget> FrmObd;          // OBD page
    QPointer<QWidget> OmbraPagina;     // page shadow (a frame shape)
    QPointer<QWidget> CornicePagina;   // page frame (a frame shape)
    QPointer<QWidget> FrmMatrix;       // full correction map
    QPointer<QWidget> FrmMatSim;       // simplified correction map
    QPointer<QWidget> FrmParam;        // strategy parameters page
};
inline HandleFinestre Finestre;

// One window of the table.
struct VoceFinestra {
    const char* nome;                      // the handle's and the window's object name
    QPointer<QWidget> HandleFinestre::*handle;
    int creata;                            // creation order (1..28)
    int caricata;                          // load order; 0: loaded by being shown
    int mostrata;                          // show order at start; 0: stays hidden
    bool popup;                            // a pop-up page (border, caption, close box)
    QWidget* (*crea)(const QString& nome, QWidget* parent); // makes the window
};

// The 28 windows, in creation order.
const std::vector<VoceFinestra>& TabellaFinestre();

// Tests put a maker of their own here: it gets the window's name and the
// client area and returns the window (or nullptr for the table's own).
inline std::function<QWidget*(const QString& nome, QWidget* parent)> FabbricaFinestreProva;

// Load, steps 3 to 5: creates the windows in creation order as children of
// `area`, loads them hidden in load order (a window whose class declares an
// invokable `Carica()` has it run then; the frame and the shadow are sent
// behind every other child and disabled right after their own load; the
// busy indicator is not loaded here), then shows the start windows in order.
void CreaFinestre(QWidget* area);
void CaricaFinestre();
void MostraFinestreIniziali();

// The window with that name (a table window or another window of the main
// window's, such as the raw live-data window); nullptr when there is none.
// The main window searched is `principale`, or the program's one.
QWidget* CercaFinestra(const QString& nome, QWidget* principale = nullptr);

// The shut-down's unload list, in order.
const QStringList& OrdineScaricamento();
// Unloads the windows of the list in order (a window that does not exist is
// skipped): each is closed and its handle emptied; the window itself is
// destroyed with the main window. Then every other window the main window
// still owns is closed. Sets FlagChiusura to 1 first.
void ScaricaFinestre(QWidget* principale);

// The pop-up lock: Enabled := stato on the general page, the tab strip, the
// configuration page, the switch replica, the line page and the full map,
// in this order; nothing while FlagChiusura is 1.
void AbilitaDisabilitaForm(bool stato);

// True for the six pop-up pages.
bool EPopup(const QWidget* finestra);

// Registers the visibility hooks of the table windows in Pagine.
void RegistraServiziFinestre();
