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
    g->horizontalHeader()->setMinimumSectionSize(1);
    g->verticalHeader()->setMinimumSectionSize(1);
    g->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    g->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    g->setEditTriggers(QAbstractItemView::NoEditTriggers);
    g->setWordWrap(false);
    return g;
}

QColor TestoDisabilitatoLeggibile(const QColor& grigio, const QColor& sfondo, double minimo)
{
    if (RapportoContrasto(grigio, sfondo) >= minimo)
        return grigio;
    // Towards the end that stands further from the background.
    const QColor meta = RapportoContrasto(Qt::black, sfondo) >= RapportoContrasto(Qt::white, sfondo)
                            ? QColor(Qt::black)
                            : QColor(Qt::white);
    const QColor g = grigio.toRgb();
    QColor c = g;
    for (int passo = 1; passo <= 32 && RapportoContrasto(c, sfondo) < minimo; ++passo) {
        const double t = passo / 32.0;
        c = QColor::fromRgbF(float(g.redF() + (meta.redF() - g.redF()) * t),
                             float(g.greenF() + (meta.greenF() - g.greenF()) * t),
                             float(g.blueF() + (meta.blueF() - g.blueF()) * t));
    }
    return c;
}

void DisabilitatoLeggibile(QWidget* w)
{
    QPalette p = w->palette();
    for (auto [testo, sfondo] : {std::pair{QPalette::Text, QPalette::Base}, std::pair{QPalette::ButtonText, QPalette::Button},
                                 std::pair{QPalette::WindowText, QPalette::Window}})
        p.setColor(QPalette::Disabled, testo,
                   TestoDisabilitatoLeggibile(p.color(QPalette::Disabled, testo), p.color(QPalette::Disabled, sfondo)));
    w->setPalette(p);
}
