#pragma once
// The rule for a text on a control that is switched off, as arithmetic on
// colours and palettes: plainly greyed, yet standing out from the background
// it is drawn on. Pure functions, shared by every window program (the
// program's windows, the demo car's): no widget, no application.
#include "ui/shell/Contrasto.h"

#include <QColor>
#include <QPalette>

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
// dark background) just as far as it needs to: the least move, found to a
// fraction of a colour step.
QColor TestoDisabilitatoLeggibile(const QColor& grigio, const QColor& sfondo,
                                  double minimo = ContrastoTestoDisabilitato);

// `p` with each disabled text colour (CoppieTesto) made readable on the
// disabled background it is drawn on, and the disabled highlight (behind a
// selected text, white or near it) darkened or lightened in its own hue as
// far as the selected text needs; the other colours as they are.
QPalette TavolozzaDisabilitatiLeggibili(QPalette p);
