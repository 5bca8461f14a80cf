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

// Installs the preview on `finestra` and all its descendants, also those
// added later. Auto-repeated releases are ignored. The handler is called
// before the control gets the key (the control still gets it).
void InstallaAnteprimaTasti(QWidget* finestra, GestoreTastoSu tastoSu);
