/*
 * Builds the design font and the display-only grids; each call returns a new object, the grid
 * owned by `parent`.
 */
#include "ui/shell/Aspetto.h"

#include <QAbstractItemView>
#include <QHeaderView>
#include <QPalette>
#include <QTableWidget>
#include <QWidget>

#include <algorithm>
#include <cmath>

QFont CarattereProgetto(double punti, bool grassetto)
{
    // When no family of this name is installed, the SansSerif style hint lets Qt fall back to the
    // system's sans-serif face.
    QFont f(QStringLiteral("Sans Serif"));
    f.setStyleHint(QFont::SansSerif);
    f.setPointSizeF(punti);
    f.setBold(grassetto);
    return f;
}

QTableWidget* NuovaGrigliaFissa(QWidget* parent, const QString& nome, int righe, int colonne)
{
    auto* g = new QTableWidget(righe, colonne, parent);
    g->setObjectName(nome);
    g->horizontalHeader()->hide();
    g->verticalHeader()->hide();
    // With a minimum of 1 pixel the layout can make rows and columns smaller than the header's
    // default minimum.
    g->horizontalHeader()->setMinimumSectionSize(1);
    g->verticalHeader()->setMinimumSectionSize(1);
    g->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    g->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    g->setEditTriggers(QAbstractItemView::NoEditTriggers);
    g->setWordWrap(false);
    return g;
}
