#pragma once
// The OBD fuel values as the OBD windows show them.
#include <QString>
#include <cstdint>

namespace FormatoObd {

// Fuel trim of a PID 06..09 data byte: byte / 128 x 100 - 100 per cent,
// computed in single precision, one decimal with halves to even, the
// locale's separator, no percent sign ("0", "9.4", "-100").
QString TestoTrim(int32_t byte);
// The status case 1..6 of a PID 03 byte: the lowest set bit of 0x01, 0x02,
// 0x04, 0x08, 0x10 gives 1..5, no such bit 6.
int CasoStatoPid03(int32_t byte);

} // namespace FormatoObd
