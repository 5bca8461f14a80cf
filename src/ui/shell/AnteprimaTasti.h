#pragma once
// Key preview of a window: every key release inside the window, whichever of
// its controls has the focus, reaches the window's key-up handler once, with
// the key code and the shift state as the pages expect them.
#include <functional>

class QKeyEvent;
class QWidget;

// Shift state bits.
constexpr int ShiftMask = 1;
constexpr int CtrlMask = 2;
constexpr int AltMask = 4;

// Key codes of the keys the pages use (the rest are mapped by CodiceTasto).
constexpr int TastoBackspace = 8;
constexpr int TastoTab = 9;
constexpr int TastoInvio = 13; // Return and Enter alike
constexpr int TastoEsc = 27;
constexpr int TastoF1 = 112;
constexpr int TastoF2 = 113;

using GestoreTastoSu = std::function<void(int codice, int shift)>;

// The key code of a key event (letters and digits as their upper-case ASCII
// codes, F1..F12 as 112..123, keypad keys as their own codes); 0 when the
// key has no code.
int CodiceTasto(const QKeyEvent& evento);
// Shift, Ctrl and Alt of a key event as ShiftMask | CtrlMask | AltMask; the
// keypad and meta modifiers are left out.
int StatoShift(const QKeyEvent& evento);
// The step sign of a key (a Qt::Key): +1 for plus, -1 for minus, 0 for any
// other key. The plus and minus keys of the keypad and of the main keyboard
// count, also without the shift that the main keyboard's plus needs ("=")
// and with the shift that its minus does not ("_").
int SegnoTasto(int tasto);

// What a window with key preview is in its main window.
enum class RuoloAnteprima {
    Pagina,   // a page or pop-up page: while in front its keys are its own
    Contorno, // the frame around the pages (key column, tab strip, switch,
              // status bar, a settings column beside a page): it gets a key
              // only while no page is in front
};

// Installs the preview of `finestra`: every key release in its main window
// reaches the handler of the page in front, wherever the focus was left (a
// control inside the page, also one hidden or switched off since it took the
// focus; the key column itself; a control of the frame switched off or
// hidden; a page hidden since; none), once; a working control of the frame
// holding the focus (a tab clicked) gives the key to the frame's window,
// which passes it on to the page in front. Auto-repeated
// releases are ignored. The handler is called before the control gets the
// key (the control still gets it).
void InstallaAnteprimaTasti(QWidget* finestra, GestoreTastoSu tastoSu,
                            RuoloAnteprima ruolo = RuoloAnteprima::Pagina);
// For the frame's windows: hands a key on to the handler of the page in
// front in the main window of `da`; false when no page is in front (the
// frame then handles it itself).
bool PassaAllaPaginaDavanti(QWidget* da, int codice, int shift);
// A frame's window whose keys go on to the page in front, or to `altrimenti`
// when no page is in front.
void InstallaAnteprimaContorno(QWidget* finestra, GestoreTastoSu altrimenti);
