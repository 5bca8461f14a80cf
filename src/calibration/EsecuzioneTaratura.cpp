// Placeholder run: until the run is built, a started calibration ends at once
// and hands the cycle back.
#include "calibration/Taratura.h"
#include "core/Globali.h"

void EseguiTaratura() { StatoComunicazione = 2; }
void RipristinaDopoTaratura() {}
