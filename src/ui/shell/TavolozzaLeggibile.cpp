/*
 * Makes greyed texts readable: a colour short of the contrast minimum is moved along a straight
 * line towards black or white. The end chosen is the one further from the background, and a
 * bisection finds the smallest move that reaches the minimum. TavolozzaDisabilitatiLeggibili
 * applies this to each disabled text and background pair of CoppieTesto, then retints the disabled
 * highlight against its highlighted text.
 */
#include "ui/shell/TavolozzaLeggibile.h"

QColor TestoDisabilitatoLeggibile(const QColor& grigio, const QColor& sfondo, double minimo)
{
    // A colour already at the minimum comes back unchanged, so a palette that needs nothing
    // compares equal to the one given.
    if (RapportoContrasto(grigio, sfondo) >= minimo)
        return grigio;
    // Towards the end that stands further from the background.
    const QColor meta = RapportoContrasto(Qt::black, sfondo) >= RapportoContrasto(Qt::white, sfondo)
                            ? QColor(Qt::black)
                            : QColor(Qt::white);
    const QColor g = grigio.toRgb();
    auto verso = [&](double t) {
        return QColor::fromRgbF(float(g.redF() + (meta.redF() - g.redF()) * t),
                                float(g.greenF() + (meta.greenF() - g.greenF()) * t),
                                float(g.blueF() + (meta.blueF() - g.blueF()) * t), float(g.alphaF()));
    };
    // The contrast grows steadily along the way to the end: halve the way
    // until the least move that reaches the minimum is known.
    double basso = 0, alto = 1;
    // Thirty halvings narrow the move to under a billionth of the way. If even pure black or white
    // falls short, alto stays 1 and that end is returned.
    for (int i = 0; i < 30; ++i) {
        const double medio = (basso + alto) / 2;
        (RapportoContrasto(verso(medio), sfondo) >= minimo ? alto : basso) = medio;
    }
    // alto, not the midpoint, because alto is the last move known to reach the minimum.
    return verso(alto).toRgb();
}

QPalette TavolozzaDisabilitatiLeggibili(QPalette p)
{
    for (const CoppiaTesto& c : CoppieTesto) {
        const QColor ora = p.color(QPalette::Disabled, c.testo);
        const QColor leggibile = TestoDisabilitatoLeggibile(ora, p.color(QPalette::Disabled, c.sfondo));
        if (leggibile != ora)
            p.setColor(QPalette::Disabled, c.testo, leggibile);
    }
    const QColor evidenza = p.color(QPalette::Disabled, QPalette::Highlight);
    // The disabled highlight keeps its hue and is set only where its lightness must change to hold
    // ContrastoTestoDisabilitato against the highlighted text.
    const QColor sotto = StessaTintaConContrasto(evidenza, p.color(QPalette::Disabled, QPalette::HighlightedText),
                                                 ContrastoTestoDisabilitato);
    if (sotto != evidenza)
        p.setColor(QPalette::Disabled, QPalette::Highlight, sotto);
    return p;
}
