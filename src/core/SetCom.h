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
//
// Sets ErroreTabellaMessaggi when the table cannot serve the program: the
// file is missing, it holds fewer than the 16 messages the program gives
// roles to, or a field lies outside the longest ECU frame (such a field is
// refused: its position becomes 0 and nothing is read for it).
void LeggiSetCom(const QString& path);

// The longest ECU frame: a 255 length byte plus the two bytes before it,
// and room for the 4-byte field read after its position.
inline constexpr int32_t PosizioneMassimaCampo = 260;
// The messages the program gives fixed roles to.
inline constexpr int NumeroMessaggiRichiesti = 16;

// Empty when the last LeggiSetCom gave a usable table; otherwise the text
// the start-up shows once (the program then starts offline).
inline QString ErroreTabellaMessaggi;
