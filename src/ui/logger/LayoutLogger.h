#pragma once
// Layout of the logger page in twips: the toolbar along the top, the channel
// column on the left, the chart filling the rest.
#include <QRect>
#include <QString>
#include <utility>
#include <vector>

struct LayoutLogger {
    std::vector<std::pair<QString, QRect>> controlli; // object name -> rectangle (twips, in the page)
    QRect pct;                                        // the chart
    QRect frame1;                                     // the toolbar frame
};

inline constexpr int LatoPulsanteLogger = 450;
inline constexpr int LarghezzaColonnaLogger = 4200; // the longest channel name with its scale, in either language

// The toolbar buttons in their order; an empty name is a gap.
const std::vector<QString>& PulsantiBarraLogger();

// W and H of the page, the height of one text line of the page's font.
LayoutLogger CalcolaLayoutLogger(int larghezza, int altezza, int rigaTesto);
