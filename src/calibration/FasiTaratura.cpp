// Placeholder phases: each succeeds at once until the real phases are built.
#include "calibration/Taratura.h"

EsitoTaratura PreparaTaratura() { return TaraturaRiuscita; }
EsitoTaratura PredisponiEcuTaratura() { return TaraturaRiuscita; }
EsitoTaratura CampionaMinimo() { return TaraturaRiuscita; }
EsitoTaratura CampionaMassimo() { return TaraturaRiuscita; }
EsitoTaratura TaraIniettori() { return TaraturaRiuscita; }
EsitoTaratura TaraMinimo() { return TaraturaRiuscita; }
