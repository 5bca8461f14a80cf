#pragma once
// The program's one rule for texts on controls that are switched off: they
// stay plainly greyed, yet every one of them stands out from the background
// it is drawn on. The application's palette carries the rule for every
// window; a widget that gives itself colours of its own (palette or style
// sheet) is brought to the same rule each time its colours change.
#include "ui/shell/TavolozzaLeggibile.h"

// Sets the rule once, at start-up before any window: the application's
// palette (the style's own, disabled texts made readable, the highlight
// behind selected texts and pop-up titles at 4.5:1), and a watch that
// keeps every widget with colours of its own to the same rule whenever its
// colours change. Calling it again changes nothing.
void ApplicaTavolozzaProgramma();
