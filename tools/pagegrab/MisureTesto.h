#pragma once
// The measures the fit check takes of a text, in one place for the check
// and for the widget tests that ask the same of a page: the size a text
// needs at a font, the room a label lays its text out in and where the text
// lies in it, and the ink and background a drawn text shows in a picture.
// Pure functions of fonts, widgets' settings and pictures.
#include <QColor>
#include <QFont>
#include <QImage>
#include <QRect>
#include <QRegion>
#include <QSize>
#include <QString>

class QLabel;

// Size a text needs at a font. `aCapo`: wrapped at `larghezza` (the height
// then grows with the lines); otherwise each of its own lines stays one line.
QSize MisuraTesto(const QFont& font, const QString& testo, bool aCapo, int larghezza);

// The room a label lays its text out in, in its own coordinates: inside its
// frame, its margin and, on the sides its alignment names, its indent (half
// an "x" where a framed label sets none), as the label itself narrows it.
QRect StanzaEtichetta(const QLabel* l);

// Where a label's text lies, in its own coordinates: the text's size at the
// label's font placed in its room by its alignment, cut to the room. Empty
// for a label with no text or with a picture.
QRect TestoEtichetta(const QLabel* l);

// The ink and the background of a text, as they are drawn: `figura` is the
// picture, `area` where the text's glyphs lie in it (only the pixels inside
// `area` count). The background is the colour most pixels have; the ink the
// colour of the pixel that stands second furthest from it (an anti-aliased
// glyph's core is more than one pixel; a single stray pixel is no text). No
// ink (a single colour): the ink is the background.
struct InchiostroSfondo {
    QColor inchiostro;
    QColor sfondo;
    int pixel = 0; // pixels looked at
};
InchiostroSfondo MisuraInchiostro(const QImage& figura, const QRegion& area);
