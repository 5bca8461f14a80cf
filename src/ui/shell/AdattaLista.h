#pragma once
// Lists whose items are wider than their field: a smaller font rather than
// a cut item.
#include <QFont>
#include <QStringList>

class QComboBox;

// The least font size a fitter reads at a glance.
constexpr double PuntiMinimiLeggibili = 7;

// The largest size from `massimo` down to `minimo`, by half points, at which
// every text fits `larghezza` pixels on one line; `minimo` when none does.
double PuntiCheEntranoTutti(QFont carattere, const QStringList& testi, int larghezza, double massimo,
                            double minimo = PuntiMinimiLeggibili);

// A list whose items are wider than its field takes a smaller font, down to
// the least readable size, so that the item it shows is not cut; it starts
// from `punti` (its page's size).
void AdattaListaAlCampo(QComboBox* lista, double punti);

// The width (pixels) at which the list shows every item whole at `punti`:
// the widest item and what the list's frame and arrow take beside its field.
int LarghezzaListaPerLeVoci(const QComboBox* lista, double punti);
