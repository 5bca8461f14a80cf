#pragma once
// Where a developer panel opened over a page goes: the page's texts (captions,
// button texts, list values, frame titles) stay in sight, so the panel takes
// the free place nearest to its designed one.
#include "ui/shell/Contrasto.h"

#include <QColor>
#include <QList>
#include <QPoint>
#include <QRect>
#include <QSize>

#include <optional>

class QWidget;

// The rooms of the texts a fitter reads on `pagina` that are visible now, in
// the page's coordinates: a label's text as it is drawn, a button, a list or
// a field whole, a frame's title strip. `escluso` and what it holds are left
// out (the panel itself), and so are the widgets it lies in.
QList<QRect> RettangoliTesti(const QWidget* pagina, const QWidget* escluso);

// The top-left corner of a panel of `dimensione` inside `area` that hides
// none of `occupati`: of the corners on a grid `passo` apart through
// `preferito`, the one nearest to it (the first in reading order among the
// equally near) that stays `margine` clear of each of them; where a page
// leaves no such room (long captions on a small screen), the nearest that
// lies over none of them, however close, since a panel put back in its
// designed place would hide a text. None when neither exists.
std::optional<QPoint> PostoLibero(const QRect& area, const QSize& dimensione, const QPoint& preferito,
                                  const QList<QRect>& occupati, int passo, int margine = 0);

// The green the developers' hidden flag panels write their captions in, on
// the panel's background `sfondo`: the designed green (0, 192, 0) darkened
// until a small text reads (4.5:1) on it and on the shade a little darker
// that a framed panel fills itself with.
inline QColor VerdePannelloNascosto(const QColor& sfondo)
{
    const QColor verde = StessaTintaConContrasto(QColor(0, 192, 0), sfondo, ContrastoMinimoTestoPiccolo);
    return StessaTintaConContrasto(verde, sfondo.darker(105), ContrastoMinimoTestoPiccolo);
}
