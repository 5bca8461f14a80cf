#pragma once
// A fake clock that runs an action at its n-th wait: the user's keys and
// clicks while a wait processes events (a value dialog, an ECU exchange).
#include "core/Tempo.h"

#include <functional>
#include <utility>

class OrologioAzione : public OrologioFinto {
public:
    void AttendiFino(double scadenza) override
    {
        OrologioFinto::AttendiFino(scadenza);
        ++attese;
        if (azione && attese == alPasso) {
            auto a = std::move(azione);
            azione = nullptr;
            a();
        }
    }
    int attese = 0;  // waits so far
    int alPasso = 2; // the wait that runs the action
    std::function<void()> azione;
};
