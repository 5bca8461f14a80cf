#pragma once
// Texts of the OBD values as every window shows them (the OBD page, the small
// OBD map, the status bar): protocol names, fuel trims in per cent, the
// fuel-system status (PID 03) and the OBD average as a signed value.
#include "core/Globali.h"

#include <QString>
#include <cstdint>

// The dictionary section of the OBD texts (status texts at + 2 .. + 7).
inline const QString MarcatoreObd = QStringLiteral("[Frm_MapObd]");
// What a value that is not available shows.
inline const QString TestoObdAssente = QStringLiteral(" - - ");

// Name of OBD protocol 1..11; empty for any other number.
QString NomeProtocolloObd(int protocollo);

// A fuel trim data byte (PIDs 06..09, only the low 8 bits count) as tenths of
// a per cent: byte / 128 x 100 - 100 rounded to one decimal, halves to even
// (136 -> 62, 6.25 % being a true half). Exact: byte x 1000 / 128 is a
// multiple of 1/16, so single and double precision agree on every byte.
int DecimiCorrezioneObd(int32_t dato);
// The same in per cent (136 -> 6.2).
inline float PercentualeCorrezioneObd(int32_t dato) { return static_cast<float>(DecimiCorrezioneObd(dato)) / 10.0f; }
// The same as text: at most one decimal, none when it is 0 ("0", "-100",
// "99.2"), no percent sign. The separator is the user's decimal separator as
// the program read it at start-up, like every number the windows show.
QString TestoCorrezioneObd(int32_t dato, const QString& separatore = SeparatoreDecimale);

// The fuel-system status byte (PID 03) as a code 1..6: the lowest set bit
// among bits 0..4 gives 1..5, none of them 6.
int CodiceStatoObd(int32_t stato);
// Dictionary offset of a status code from the section marker (code k: + 1 + k).
inline int VoceStatoObd(int codice) { return 1 + codice; }
// The status text of a byte in the current language ("[Frm_MapObd]" + 2 .. + 7).
QString TestoStatoObd(int32_t stato);

// The OBD average (a signed byte held as 0..255) as a signed value.
inline int32_t MediaObdConSegno(int32_t valore)
{
    const int32_t b = valore & 0xFF;
    return b >= 128 ? b - 256 : b;
}

// The index of "[Frm_MapObd]" in language 0 plus one, set by the OBD page's
// captions; the status texts are entries OffsetLinguaObd + 1 .. + 6.
inline int OffsetLinguaObd = 0;
