#pragma once
// Injection-sequence acquisition: the ECU measures the firing order while the
// engine runs and reports it in message 15; the order becomes the injection
// sequence (message 15 fields 6..13: the cylinder that follows each cylinder).
#include <cstdint>

// An ECU of the current connection has measured the firing order (message
// 15 fields 78..86 hold its outcome). The ECU computes those fields and
// keeps them nowhere: before a measurement of this connection, offline and
// in a file they say nothing of the car, so nothing shows them as measured.
inline bool OrdineMisuratoInConnessione = false;

// Runs one measurement command (both callers: 0x5C with parameter 4) under the
// long ECU wait, sets the normal wait again, reads message 15 back and empties
// ModificheMessaggio15. True on success. On failure the normal wait is set
// again and, when that worked, the link mode given back; message 15 and its
// list are left as they were.
bool AcquisisciSequenza(uint8_t comando, uint8_t parametro);

// Fills ModificheMessaggio15 with eight assignments of fields 6..13: the
// successor of each cylinder in the measured order (message 15 fields 79..,
// cylinder count message 3 field 1), the identity for the cylinders beyond the
// count. True when that sequence was made.
// When the ECU reports the measurement impossible (message 15 field 78 not 0),
// or the measured order is no cycle of the 2..8 cylinders, it shows the
// injection-sequence page's "impossible" text, leaves the list in its empty
// form (so writing it keeps the fitter's sequence) and gives false: the
// request that measured should then not post the sequence write.
bool CreaSequenzaIniezione();
