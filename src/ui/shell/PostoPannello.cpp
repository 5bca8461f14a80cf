/*
 * Finds where a panel can sit on a page without hiding what the fitter reads. RettangoliTesti
 * collects, in page coordinates, the rooms of visible captions, pictures, frame titles, buttons,
 * lists and fields. PostoLibero passes such a list to PostoLontanoDa. That routine walks a grid of
 * candidate corners and keeps the clear one nearest the preferred point. With a margin,
 * PostoLibero searches first with every room grown by it, and again with the plain rooms if that
 * finds nothing.
 */
#include "ui/shell/PostoPannello.h"

#include <QAbstractButton>
#include <QComboBox>
#include <QFontMetrics>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>

#include <algorithm>
#include <cmath>
#include <limits>

QList<QRect> RettangoliTesti(const QWidget* pagina, const QWidget* escluso)
{
    QList<QRect> r;
    for (const QWidget* w : pagina->findChildren<QWidget*>()) {
        // An ancestor of the excluded panel is skipped along with the panel and its children,
        // since the ancestor's own room holds the panel and would count it as occupied.
        if (!w->isVisible() || w == escluso || (escluso && (escluso->isAncestorOf(w) || w->isAncestorOf(escluso))))
            continue;
        QRect stanza;
        if (const auto* l = qobject_cast<const QLabel*>(w)) {
            if (!l->text().isEmpty()) {
                const int a = int(l->alignment()) | (l->wordWrap() ? Qt::TextWordWrap : 0);
                // Only the text as it is laid out counts: its bounding box inside the contents
                // rectangle, with the label's alignment and word wrap. A wide label with a short
                // caption blocks just the caption.
                stanza = l->fontMetrics().boundingRect(l->contentsRect(), a, l->text());
            } else if (!l->pixmap().isNull()) {
                // A label with no text but a picture counts whole; one with neither adds nothing.
                stanza = l->rect();
            }
        } else if (const auto* g = qobject_cast<const QGroupBox*>(w)) {
            // A group box blocks only a strip one font line high across its top, where the title
            // is drawn, so its inside stays free for the panel.
            if (!g->title().isEmpty())
                stanza = QRect(0, 0, g->width(), g->fontMetrics().height());
        } else if (qobject_cast<const QAbstractButton*>(w) || qobject_cast<const QComboBox*>(w)
                   || qobject_cast<const QLineEdit*>(w)) {
            stanza = w->rect();
        }
        // Any other kind of widget, and an empty room, adds nothing; the room is moved from the
        // widget's coordinates to the page's.
        if (!stanza.isEmpty())
            r.append(QRect(w->mapTo(pagina, stanza.topLeft()), stanza.size()));
    }
    return r;
}

namespace {

std::optional<QPoint> PostoLontanoDa(const QRect& area, const QSize& dimensione, const QPoint& preferito,
                                     const QList<QRect>& occupati, int passo)
{
    // The grid's columns and rows that keep the panel inside the area.
    const auto primo = [&](int inizio, int p) { return p - int(std::floor(double(p - inizio) / passo)) * passo; };
    const int x0 = primo(area.left(), preferito.x());
    const int y0 = primo(area.top(), preferito.y());
    // The last corner that still keeps the panel inside the area; when it falls before the first
    // grid line, the loops run zero times and there is no result.
    const int xMax = area.right() + 1 - dimensione.width();
    const int yMax = area.bottom() + 1 - dimensione.height();
    std::optional<QPoint> migliore;
    double distanza = std::numeric_limits<double>::max();
    for (int y = y0; y <= yMax; y += passo) {
        for (int x = x0; x <= xMax; x += passo) {
            const double d = std::hypot(double(x - preferito.x()), double(y - preferito.y()));
            // Only strictly nearer corners are tested, so among equally near ones the first met in
            // reading order (rows top down, columns left to right) is kept.
            if (d >= distanza)
                continue;
            const QRect r(QPoint(x, y), dimensione);
            // QRect::intersects needs a shared area, so a panel may touch an occupied room edge to
            // edge.
            if (std::none_of(occupati.begin(), occupati.end(), [&](const QRect& o) { return o.intersects(r); })) {
                migliore = QPoint(x, y);
                distanza = d;
            }
        }
    }
    return migliore;
}

} // namespace

std::optional<QPoint> PostoLibero(const QRect& area, const QSize& dimensione, const QPoint& preferito,
                                  const QList<QRect>& occupati, int passo, int margine)
{
    // A step of zero or less, or a panel wider or taller than the area, gives no place at all.
    if (passo <= 0 || dimensione.width() > area.width() || dimensione.height() > area.height())
        return std::nullopt;
    if (margine > 0) {
        // The grown rooms are a copy; the caller's list is left as it is and serves the second
        // search.
        QList<QRect> larghi = occupati;
        for (QRect& t : larghi)
            t.adjust(-margine, -margine, margine, margine);
        if (const std::optional<QPoint> p = PostoLontanoDa(area, dimensione, preferito, larghi, passo))
            return p;
    }
    // Reached with no margin, or when the margin left no room: the nearest corner that merely
    // avoids overlapping.
    return PostoLontanoDa(area, dimensione, preferito, occupati, passo);
}
