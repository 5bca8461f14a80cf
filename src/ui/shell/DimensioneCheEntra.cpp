#include "ui/shell/DimensioneCheEntra.h"

#include <algorithm>
#include <cmath>

std::optional<double> DimensioneMassimaCheEntra(double massimo, double minimo, double passo, double spazio,
                                                const std::function<double(double)>& misura)
{
    if (passo <= 0 || massimo < minimo)
        return std::nullopt;
    // The sizes by their step's number: 0 is `massimo`, `ultimo` the least.
    const int ultimo = static_cast<int>(std::floor((massimo - minimo) / passo + 1e-9));
    const auto dimensione = [&](int i) { return massimo - i * passo; };
    const auto entra = [&](int i) { return misura(dimensione(i)) <= spazio; };

    const double piena = misura(massimo);
    if (piena <= spazio)
        return massimo;
    if (ultimo == 0)
        return std::nullopt;
    // Where the measure, in proportion to the size, meets the room.
    int i = ultimo;
    if (piena > 0 && spazio > 0) {
        const double stima = massimo * spazio / piena;
        i = std::clamp(static_cast<int>(std::ceil((massimo - stima) / passo - 1e-9)), 1, ultimo);
    }
    if (entra(i)) {
        // Up while the next larger size fits too (size 0 does not).
        while (i > 1 && entra(i - 1))
            --i;
        return dimensione(i);
    }
    while (++i <= ultimo)
        if (entra(i))
            return dimensione(i);
    return std::nullopt;
}
