#pragma once
// The program's one rule for texts on controls that are switched off: they
// stay plainly greyed, yet every one of them stands out from the background
// it is drawn on. The application's palette carries the rule for every
// window; a widget that gives itself colours of its own (palette or style
// sheet) is brought to the same rule each time its colours change.
#include "ui/shell/Contrasto.h"

#include <QColor>
#include <QPalette>

class QWidget;

// The contrast the program gives a disabled text against its background: a
// margin over ContrastoMinimoDisabilitato for the thin, smoothed strokes of
// small text, still far below an enabled text's.
inline constexpr double ContrastoTestoDisabilitato = 3.5;

// The pairs of a palette that a control draws a text on: the text role and
// the background role under it.
struct CoppiaTesto {
    QPalette::ColorRole testo;
    QPalette::ColorRole sfondo;
};
inline constexpr CoppiaTesto CoppieTesto[] = {{QPalette::Text, QPalette::Base},
                                              {QPalette::ButtonText, QPalette::Button},
                                              {QPalette::WindowText, QPalette::Window}};

// The disabled text colour `grigio` drawn on `sfondo`: as it is where it
// stands out enough, otherwise moved towards black (or towards white on a
// dark background) just as far as it needs to.
QColor TestoDisabilitatoLeggibile(const QColor& grigio, const QColor& sfondo,
                                  double minimo = ContrastoTestoDisabilitato);

// `p` with each disabled text colour (CoppieTesto) made readable on the
// disabled background it is drawn on, and the disabled highlight (behind a
// selected text, white or near it) darkened or lightened in its own hue as
// far as the selected text needs; the other colours as they are.
QPalette TavolozzaDisabilitatiLeggibili(QPalette p);

// Sets the rule once, at start-up before any window: the application's
// palette (the style's own, disabled texts made readable, the highlight
// behind selected texts and pop-up titles at 4.5:1), and a watch that
// keeps every widget with colours of its own to the same rule whenever its
// colours change. Calling it again changes nothing.
void ApplicaTavolozzaProgramma();
