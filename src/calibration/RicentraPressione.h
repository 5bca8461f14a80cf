#pragma once
// The pressure compensation table (message 9) re-centred on the average gas
// pressure measured during the idle calibration: taken again from the
// system configuration the ECU reports, moved along its pressure axis so that
// the pressure lies halfway between the last point before the table's
// zero-compensation point and that point, and switched on.
#include "core/Messaggio.h"

#include <QString>
#include <cstdint>
#include <vector>

// The values of message 9 (15 pressure / per-cent pairs, the enable, the
// zero-point index) re-centred in place. The zero point is the first pair
// with 0 %; with none, pair 6. At pair 0 there is no point before it: the
// pressures stay as they are. Pressures never go below 0. Afterwards the
// enable is 1 and the last value the zero-point index. Fewer than 17 values
// (no pair to move) leave the values alone.
void RicentraValoriPressione(int32_t pressione, std::vector<int32_t>& valori);

// Loads the "[COM_PRESS]" line of a configuration file into msg (reply and
// values). False, msg unchanged, when the file cannot be read, has no such
// line, or the line is no valid message-9 frame; *motivo then says which.
bool LeggiComPressDaFile(const QString& path, Messaggio& msg, QString* motivo = nullptr);

// The table of the ECU's system configuration (message 15 field 47) loaded
// into msg when there is one, then re-centred. *nota says why the table in
// memory was used instead (empty when the file's table was).
void RicentraTabellaPressione(int32_t pressione, Messaggio& msg, QString* nota = nullptr);
