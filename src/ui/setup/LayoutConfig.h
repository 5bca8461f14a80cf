#pragma once
// Layout of the vehicle configuration page: every control's rectangle in
// twips from the page's inner size W x H alone (and the height that the
// lists' font gives them). Two columns of setting rows, each a right-aligned
// caption followed by its list 30 twips after the caption's end, the caption
// 60 twips below its list's top; five headings; the button and status rows
// of the right column; the delay-table panel with its grid. The hidden flag
// panel keeps its design place and is not laid out here.
#include <QRectF>
#include <QString>
#include <map>
#include <vector>

struct LayoutConfig {
    // Control name -> rectangle (twips, fractions kept).
    std::map<QString, QRectF> controlli;
    // Inside the delay panel: the grid's rectangle, its column widths and
    // its row heights (twips, whole).
    QRectF griglia;
    std::vector<int> larghezzeColonne;
    std::vector<int> altezzeRighe;

    QRectF operator[](const QString& nome) const
    {
        const auto it = controlli.find(nome);
        return it == controlli.end() ? QRectF() : it->second;
    }
};

// W, H: the page's size in twips; altezzaLista: a list's height in twips at
// the page's font. The pressure-sensor row starts no higher than the bottom
// of the temperature-sensor list above it (the two rows lie only 35 per
// mille of H apart, less than a list on a small screen). larghezzaStato: the
// width (twips) the ON/OFF text of the injection-sequence status box needs
// with its margins; the box is never narrower, the button beside it gives
// up the difference and keeps its right edge. The level-sensor list is as
// wide as the injector-type list (its sensor names are long), its caption
// as short.
LayoutConfig CalcolaLayoutConfig(double W, double H, double altezzaLista, double larghezzaStato = 0);
