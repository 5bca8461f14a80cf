// Phases 5 and 6 until they are built: each succeeds at once.
#include "calibration/FasiTaratura.h"

EsitoTaratura TaraIniettori() { return TaraturaRiuscita; }
EsitoTaratura TaraMinimo() { return TaraturaRiuscita; }
