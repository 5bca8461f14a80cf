/*
 * Measures text with QFontMetrics, either as a one-line size or as the bounding box of a
 * word-wrapped layout. TestoEtichetta narrows a label's contents rectangle by margin and indent
 * through StanzaEtichetta, measures the text at that width and aligns the size inside it.
 * MisuraInchiostro counts colours over the region, takes the most frequent as background and ranks
 * the other pixels by contrast against it.
 */
#include "MisureTesto.h"

#include "ui/shell/Contrasto.h"

#include <QFontMetrics>
#include <QHash>
#include <QLabel>
#include <QStyle>
#include <algorithm>
#include <utility>
#include <vector>

QSize MisuraTesto(const QFont& font, const QString& testo, bool aCapo, int larghezza)
{
    const QFontMetrics fm(font);
    if (!aCapo)
        return fm.size(Qt::TextExpandTabs, testo);
    // The height 1 << 20 leaves the wrapped text unbounded downward, and qMax keeps a zero or
    // negative width at one pixel.
    const QRect r = fm.boundingRect(QRect(0, 0, qMax(1, larghezza), 1 << 20),
                                    Qt::AlignLeft | Qt::AlignTop | Qt::TextWordWrap | Qt::TextExpandTabs, testo);
    return r.size();
}

QRect StanzaEtichetta(const QLabel* l)
{
    const int m = l->margin();
    QRect r = l->contentsRect().adjusted(m, m, -m, -m);
    int rientro = l->indent();
    // Margin is subtracted because it was already taken off the rectangle above.
    if (rientro < 0 && l->frameWidth() > 0)
        rientro = l->fontMetrics().horizontalAdvance(QLatin1Char('x')) / 2 - m;
    if (rientro > 0) {
        const Qt::Alignment a = QStyle::visualAlignment(l->layoutDirection(), l->alignment());
        if (a & Qt::AlignLeft)
            r.setLeft(r.left() + rientro);
        if (a & Qt::AlignRight)
            r.setRight(r.right() - rientro);
        if (a & Qt::AlignTop)
            r.setTop(r.top() + rientro);
        if (a & Qt::AlignBottom)
            r.setBottom(r.bottom() - rientro);
    }
    return r;
}

QRect TestoEtichetta(const QLabel* l)
{
    if (l->text().trimmed().isEmpty() || !l->pixmap().isNull())
        return {};
    const QRect c = StanzaEtichetta(l);
    const QSize t = MisuraTesto(l->font(), l->text(), l->wordWrap(), c.width());
    return QStyle::alignedRect(l->layoutDirection(), l->alignment(), t, c).intersected(c);
}

InchiostroSfondo MisuraInchiostro(const QImage& figura, const QRegion& area)
{
    InchiostroSfondo m;
    QHash<QRgb, int> conti;
    for (const QRect& r : area.intersected(figura.rect())) {
        for (int y = r.top(); y <= r.bottom(); ++y) {
            const QRgb* riga = reinterpret_cast<const QRgb*>(figura.constScanLine(y));
            for (int x = r.left(); x <= r.right(); ++x)
                ++conti[riga[x] | 0xff000000u];
        }
        m.pixel += r.width() * r.height();
    }
    if (conti.isEmpty())
        return m;
    // Equal counts go to the smaller RGB value, so the result does not depend on hash order.
    QRgb sfondo = conti.constBegin().key();
    for (auto it = conti.constBegin(); it != conti.constEnd(); ++it)
        if (it.value() > conti.value(sfondo) || (it.value() == conti.value(sfondo) && it.key() < sfondo))
            sfondo = it.key();
    // The glyphs' pixels, the most contrasting first: the ink is the second,
    // so that a single stray pixel does not darken it; a glyph's core is
    // more than one pixel, however anti-aliased its edges.
    std::vector<std::pair<double, QRgb>> tinte;
    for (auto it = conti.constBegin(); it != conti.constEnd(); ++it)
        if (it.key() != sfondo)
            tinte.insert(tinte.end(), static_cast<size_t>(it.value()),
                         {RapportoContrasto(QColor::fromRgb(it.key()), QColor::fromRgb(sfondo)), it.key()});
    QRgb inchiostro = sfondo;
    if (!tinte.empty()) {
        std::sort(tinte.begin(), tinte.end(), [](const auto& x, const auto& y) {
            return x.first != y.first ? x.first > y.first : x.second < y.second;
        });
        // Index 1, or index 0 when a single pixel differs from the background.
        inchiostro = tinte[std::min<size_t>(2, tinte.size()) - 1].second;
    }
    m.sfondo = QColor::fromRgb(sfondo);
    m.inchiostro = QColor::fromRgb(inchiostro);
    return m;
}
