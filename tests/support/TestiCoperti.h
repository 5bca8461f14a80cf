#pragma once
// The texts of a page that a panel opened over it hides: every visible label
// with a text (where its text is drawn), button, list, field and frame title
// (its strip) of the page outside the panel that the panel's rectangle
// meets. Names, for the message of a failing test.
#include "MisureTesto.h"

#include <QAbstractButton>
#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QStringList>
#include <QWidget>

inline QStringList TestiCoperti(const QWidget* pagina, const QWidget* pannello)
{
    const QRect sopra(pannello->mapTo(pagina, QPoint(0, 0)), pannello->size());
    QStringList coperti;
    for (const QWidget* w : pagina->findChildren<QWidget*>()) {
        if (!w->isVisible() || w == pannello || pannello->isAncestorOf(w) || w->isAncestorOf(pannello))
            continue;
        QRect testo;
        if (const auto* l = qobject_cast<const QLabel*>(w)) {
            testo = TestoEtichetta(l); // where the fit check finds it
            if (testo.isEmpty())
                continue;
        } else if (const auto* g = qobject_cast<const QGroupBox*>(w)) {
            if (g->title().isEmpty())
                continue;
            testo = QRect(0, 0, g->fontMetrics().horizontalAdvance(g->title()) + 20, g->fontMetrics().height());
        } else if (qobject_cast<const QAbstractButton*>(w) || qobject_cast<const QComboBox*>(w)
                   || qobject_cast<const QLineEdit*>(w)) {
            testo = w->rect();
        } else {
            continue;
        }
        if (QRect(w->mapTo(pagina, testo.topLeft()), testo.size()).intersects(sopra))
            coperti.append(w->objectName() + QStringLiteral(" \"")
                           + (qobject_cast<const QLabel*>(w) ? qobject_cast<const QLabel*>(w)->text() : QString())
                           + QLatin1Char('"'));
    }
    return coperti;
}
