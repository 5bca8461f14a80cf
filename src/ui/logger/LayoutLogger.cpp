/*
 * Computes the logger page layout in twips from the page size and one text line's height. The
 * toolbar frame spans the top, and its buttons run left to right in PulsantiBarraLogger order,
 * with empty names adding a wider gap. Under it, the left column holds eight channel labels, each
 * with a visibility box in its own coordinates, and then the time and OBD labels. The chart takes
 * the space right of the column. Every rectangle is returned under its object name.
 */
#include "ui/logger/LayoutLogger.h"

#include <algorithm>

const std::vector<QString>& PulsantiBarraLogger()
{
    static const std::vector<QString> nomi = {
        QStringLiteral("CmdOpen"),   QStringLiteral("CmdSaveLogOsc"), QStringLiteral("CmdEsporta"), QString(),
        QStringLiteral("OptRun_0"),  QStringLiteral("OptRun_1"),      QString(),
        QStringLiteral("CmdZoomOut"), QStringLiteral("CmdZoomIn"),    QStringLiteral("CmdUp"),
        QStringLiteral("CmdDw"),     QString(),                       QStringLiteral("CmdPrev"),
        QStringLiteral("CmdZOut"),   QStringLiteral("CmdReset"),      QStringLiteral("CmdZin"),
        QStringLiteral("CmdNext"),
    };
    return nomi;
}

LayoutLogger CalcolaLayoutLogger(int larghezza, int altezza, int rigaTesto)
{
    LayoutLogger l;
    const int margine = 60;
    const int spazio = 60;
    const int altoBarra = LatoPulsanteLogger + 2 * margine;
    // Clamped to 0 when the page is narrower than its two margins.
    l.frame1 = QRect(margine, margine, std::max(0, larghezza - 2 * margine), altoBarra);
    l.controlli.emplace_back(QStringLiteral("Frame1"), l.frame1);
    int x = margine;
    for (const QString& nome : PulsantiBarraLogger()) {
        if (nome.isEmpty()) {
            // Adds 180 to the usual 60, so groups are 240 apart. The first three buttons sit at
            // 60, 570 and 1080, and OptRun_0 sits at 1770.
            x += 3 * spazio; // a gap between groups
            continue;
        }
        // Buttons are placed inside the frame.
        l.controlli.emplace_back(nome, QRect(x, margine, LatoPulsanteLogger, LatoPulsanteLogger));
        x += LatoPulsanteLogger + spazio;
    }

    // QRect bottom is top + height - 1, so alto = 60 + 570 + 60 = 690.
    const int alto = l.frame1.bottom() + 1 + margine;
    // Two text lines plus 90. With rigaTesto 240 a label is 570 high, and the rows step by 600.
    const int altoEtichetta = 2 * rigaTesto + 90;
    int y = alto;
    for (int i = 0; i < 8; ++i) {
        l.controlli.emplace_back(QStringLiteral("LblSignal_%1").arg(i),
                                 QRect(margine, y, LarghezzaColonnaLogger, altoEtichetta));
        // The visibility box sits in the label's top right corner (label coordinates).
        l.controlli.emplace_back(QStringLiteral("PctMostra_%1").arg(i),
                                 QRect(LarghezzaColonnaLogger - 240, 45, 180, 180));
        y += altoEtichetta + 30;
    }
    y += 90;
    l.controlli.emplace_back(QStringLiteral("LblTime2"), QRect(margine, y, LarghezzaColonnaLogger, rigaTesto + 60));
    y += rigaTesto + 120;
    l.controlli.emplace_back(QStringLiteral("LblObdVal"),
                             QRect(margine, y, LarghezzaColonnaLogger, 4 * rigaTesto + 90));

    const int sinistraPct = margine + LarghezzaColonnaLogger + margine;
    // Starts at 4320 and leaves 120 on the right and 180 at the bottom, clamped at 0 for small
    // pages.
    l.pct = QRect(sinistraPct, alto, std::max(0, larghezza - (sinistraPct + 120)), std::max(0, altezza - alto - 180));
    l.controlli.emplace_back(QStringLiteral("Pct"), l.pct);
    return l;
}
