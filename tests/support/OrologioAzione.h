#pragma once
// A fake clock that runs an action at its n-th wait: the user's keys and
// clicks while a wait processes events (a value dialog, an ECU exchange).
// With `base` it keeps no time of its own and runs on that fake clock (a
// bench's, which the link and the simulated ECU move with).
#include "core/Tempo.h"

#include <functional>
#include <utility>

class OrologioAzione : public OrologioFinto {
public:
    double Usec() override { return base ? base->Usec() : OrologioFinto::Usec(); }
    void AttendiFino(double scadenza) override
    {
        if (base)
            base->AttendiFino(scadenza);
        else
            OrologioFinto::AttendiFino(scadenza);
        ++attese;
        if (azione && (attese == alPasso || (dalMomento > 0 && Usec() >= dalMomento))) {
            auto a = std::move(azione);
            azione = nullptr;
            a();
        }
    }
    int attese = 0;  // waits so far
    int alPasso = 2; // the wait that runs the action
    // When above 0: the action runs at the first wait that ends at or after
    // this time (µs), whatever the count.
    double dalMomento = 0;
    std::function<void()> azione;
    OrologioFinto* base = nullptr;
};
