#pragma once
// The display refresh: every 100 ms the main window's Timer2 redraws what is
// in sight from values already in memory. The tick never talks to the ECU;
// some page procedures it calls post requests of their own (periodic
// re-reads, marked settings), and the tick is what drives them.
#include <cstdint>

// 1 while a tick runs: a tick that starts meanwhile (a page procedure that
// let events through would let a second expiry in) does nothing at all.
inline uint8_t Timer2InCorso = 0;

// One tick of Timer2: the status bar, the two highlights of the function-key
// column, the switch replica, the raw live-data window while open, the page
// in front by SchedaCorrente, the small OBD map while open, and the blink of
// the shrunk adaptivity warning.
void Timer2Tick();

// What stays in sight of the live values drawn once more, outside the tick
// and posting nothing: the status bar, the error highlight, the switch
// replica, the general page's lamps and bars, the raw live-data and small
// OBD map windows while open. The refresh draws it before it stops, so that
// nothing stays lit from a reading that is no longer there.
void AggiornaVisteLive();
