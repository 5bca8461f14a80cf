#pragma once
// The live values in memory as the cases about what a view shows of them
// need them: an ECU's that answers in this connection, fresh at every
// refresh of the case whatever its clock does (as the polling keeps them).
// Cases about how long a reading stays fresh use the cycle's own records.
#include "core/Globali.h"
#include "core/ValoriLive.h"

#include <limits>

inline void ValoriLiveDiEcuCheRisponde()
{
    FonteValoriLive = FonteLive::Ecu;
    IstanteValoriLive_usec = std::numeric_limits<double>::infinity();
}
