#pragma once
// The smoothed copy of the live block and the constants that shape the live
// values. The scale file sets the constants at start-up; the reply decoder
// remakes the smoothed copy at every live decode.
#include "core/Messaggio.h"

#include <cstdint>

// Smoothing constants in tenths, 1 to 10 (10 = no smoothing).
inline int32_t KLambda = 10;   // lambda and emulated-output fields 35, 36, 38, 39
inline int32_t KPressure = 10; // pressure fields 33 and 48
inline int32_t KBarre = 10;    // injector bars of the general page
// Fixed offset added to every measured petrol time of at least 1 µs.
inline float SommaTempoInj_usec = 0;

// The live block with fields 33, 35, 36, 38, 39 and 48 smoothed; every other
// field and the reply are the last live block's own.
inline Messaggio MessaggioLiveFiltrato;

// Back to the start-up defaults (tests use it between cases).
inline void ReimpostaFiltroLive()
{
    KLambda = KPressure = KBarre = 10;
    SommaTempoInj_usec = 0;
    MessaggioLiveFiltrato = Messaggio{};
}
