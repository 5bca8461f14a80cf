#pragma once
// The calibration's result map: the final idle correction (message 2 field 6)
// turned into the ECU's correction map, as a full matrix shaped by the fuel's
// coefficient profile around the operating cell, or in line mode as the line
// of the system configuration shifted through the correction at the idle
// petrol time; then written into the ECU.
#include "ecu/Mappa.h"
#include "ecu/SupportoTaratura.h"
#include "ecu/TabellaRetta.h"

#include <QString>
#include <cstdint>

// The correction in whole steps, rounded down (-1.5 steps give -2).
int32_t PassiMappaTaratura(int32_t correzione, int32_t passo);

// Matrix mode, after the profile: every cell moved by the difference between
// b and the profiled cell at the operating point (colonna = injection-time
// index, riga = rpm index), limited to -128..127; the operating cell holds b.
void RiempiMappaTaratura(const TabellaCorrezione& profilata, int32_t b, int colonna, int riga, TipoMappa& mappa);

// Line mode: entries 0..172 moved so that the entry of the idle petrol time
// (trunc(tempoTara / 128)) holds the correction in ms, none below 0; entry
// 180 (the offset) = entry 0; the rest untouched. False, nothing changed,
// when the idle petrol time lies beyond entry 179.
bool SpostaTabellaTaratura(int32_t correzione, double tempoTara, TipoTabellaCorrezioni& tabella);

// Builds MappaCorrezione (and, in line mode, TabellaCorrezioni and the line
// bit of MatSoglie) from message 2 field 6, the operating point of message 1
// (fields 50, 51), TempoBenzinaTara and CarburanteTaratura; in matrix mode
// the undo copy becomes 0xFF in every cell. False, with nothing changed,
// when the operating point or the idle petrol time lies outside the map.
// *nota receives, in the page's language, what the fitter should know (a
// profile refused, no system configuration for the line), empty otherwise.
// In line mode the line page goes back to its default points and then draws
// the new line animated.
bool CostruisciMappaTaratura(QString* nota);

// Writes the map and its block (every chunk, forced) and reads them back;
// then the undo copy (matrix) or the line table (line mode) follows what the
// ECU holds. False when a transaction failed.
bool ScriviMappaTaratura();

// The ".xar" of the system configuration the ECU reports (message 15 field
// 47); empty when no file has that id.
QString FileConfigurazioneSistemaEcu();
