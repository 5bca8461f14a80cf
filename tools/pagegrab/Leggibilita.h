#pragma once
// The fit check of the page pictures: every text a fitter reads on a page
// (labels, buttons, check boxes, option buttons, lists, grid cells, the
// status bar's captions and boxes) fits its control at its own font, is not
// drawn too small to read, stands out from its background, and no control
// lies over a sibling or outside its parent unless the layout places it there
// on purpose (the list below).
#include "MisureTesto.h"

#include <QColor>
#include <QFont>
#include <QImage>
#include <QList>
#include <QPointer>
#include <QRegion>
#include <QRect>
#include <QSize>
#include <QString>
#include <QStringList>

class QWidget;

// What a measure may exceed its room by before it counts as cut: rounding of
// the twip layout and of the font engine's advances, not a cut glyph.
struct Tolleranza {
    int larghezza = 2; // pixels
    int altezza = 3;   // pixels: a line's ascent and descent hold room above the ink
};

// The smallest font a fitter reads at a glance, in points (a little over
// 9 pixels on a 96 dpi screen).
constexpr double PuntiMinimiTesto = 7;

// The least contrast a text must keep against its background: 4.5:1 for a
// text of ordinary size, bold or not; 3:1 for a large one (18 points, or 14
// points bold) and for a text on a control that is switched off. `esente`: a
// text greyed together with its page while a pop-up page lies over it; it
// may stay fainter (0: no least contrast).
double ContrastoMinimo(const QFont& font, bool disabilitato, bool esente = false);

// Whether a text of that need fits its room.
bool Entra(const QSize& serve, const QSize& spazio, const Tolleranza& t = {});

// A text with its mnemonic ampersands taken out ("&&" stays one "&").
QString SenzaMnemonico(const QString& testo);

// One finding: the control (its path of object names) and what is wrong.
struct Reperto {
    QString controllo;
    QString motivo;
};

// Two sibling controls laid over each other on purpose, with the reason.
// Each is named: a name ending in "*" matches the names that begin so (the
// line chart's numbered points), and a lone "*", which would let any sibling
// lie over any text, is refused by the self-test. `genitore` is the object
// name of their parent.
struct SovrapposizionePermessa {
    const char* genitore;
    const char* a;
    const char* b;
    const char* motivo;
};
const QList<SovrapposizionePermessa>& SovrapposizioniPermesse();

// Controls whose text the program itself may cut short with an ellipsis
// where even its smallest readable font is too wide, with the reason; any
// other text ending in an ellipsis is a finding.
struct ElisionePermessaVoce {
    const char* controllo;
    const char* motivo;
};
const QList<ElisionePermessaVoce>& ElisioniPermesse();

// Findings looked at and not mended yet, each with what stands in the way:
// said in the report as "known" and on stderr, not counted. `controllo` is
// the end of the control's path ("FrmObd/FrmInfo/CmbAbilObd"); `tipo`, a
// piece of the finding's text ("contrast", "lies under CmdExport"), so that
// a known finding of one kind hides no other finding of the same control.
struct RepertoNoto {
    const char* controllo;
    const char* tipo;
    const char* motivo;
};
const QList<RepertoNoto>& RepertiNoti();

// The check over one window and everything visible inside it; `controllati`
// grows by the texts measured.
QList<Reperto> ControllaFinestra(QWidget* finestra, int& controllati, const Tolleranza& t = {});

// What the windows of their own `sopra`, lying over the window `sotto`,
// cover of the texts `sotto` shows (each part a fitter reads, on the
// screen): one finding for each text covered, naming the window over it and
// the size of the cover.
QList<Reperto> ControllaCoperture(QWidget* sotto, const QList<QWidget*>& sopra, const Tolleranza& t = {});

// The windows of their own that the picture being checked shows over the
// main window, where they stand (the shrunk adaptation warning, the small
// OBD map, the threshold hint, the raw-data window): the check measures what
// each covers of the texts beneath it. Set by whoever draws the picture, at
// every picture.
inline QList<QPointer<QWidget>> FinestreSopraFigura;

// The check over every window shown, written to `report` (one line per
// finding, or the count of texts that fit); the findings are returned.
QList<Reperto> ControllaFigura(const QString& report);

// The check over every window shown when the picture `figura` (a PNG file)
// was taken: its report goes beside it as "<name>.fit.txt" and each finding
// is said on stderr. Returns the number of findings, also added to
// `RepertiLeggibilita`.
int VerificaFigura(const QString& figura);
inline int RepertiLeggibilita = 0;

// The sans-serif and fixed families of the program's design fonts resolved
// to DejaVu when the machine has it, so that pictures and measures are the
// same on every machine; the text says which families the fonts resolve to.
QString FissaCaratteri();

// The check's own test: controls of each kind sized to their text pass, and
// each fails with its text made one word longer; overlaps are found, and the
// permitted ones are not, and no permitted overlap names "*" for a partner;
// a faint text is found. Returns the number of failures, said on stderr.
int ProvaLeggibilita();
