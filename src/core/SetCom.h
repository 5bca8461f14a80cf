#pragma once
// The message table and the link settings, read once at start-up from
// "bin/SetCom.ini" (plain or scrambled).
#include <QString>
#include <cstdint>

// Time-out of the communication process when the file gives none: without it
// every request would give up after its first look at the reply pipe.
inline constexpr int32_t AttesaPipePredefinita_usec = 3000000;

// Fills Messaggi, AttesaPipe_usec, AttesaGlobale_usec, MolAttesaGlobale,
// SoloUsb, ElencoFirmware and ElencoFirmwareVecchi. A missing file leaves one
// empty message and one empty entry in each firmware list. Lines that are no
// key are skipped; a value that cannot be read leaves the setting as it was.
void LeggiSetCom(const QString& path);
