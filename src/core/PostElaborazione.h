#pragma once
// Second stage of the reply decode: turns freshly decoded values into the
// units every page uses, keeps the smoothed live copy and the map step in
// line, and feeds the logger while it records.
#include "core/Messaggio.h"

#include <cstdint>
#include <vector>

// Runs the post-processing chosen by the message's Tipo: 1 live block
// (injection offset, millivolts, engine speed, smoothed copy, live sample),
// 3 AggiornaPassoCorrezione, 5 cylinder count forced into 4/6/8, 12 OBD sample.
// `decodificati` marks the fields the last reply carried; the unit
// conversions touch only those, so a field kept from an earlier decode is
// never converted twice. Empty means every field is fresh.
void PostElaboraRisposta(Messaggio& messaggio, const std::vector<bool>& decodificati = {});
// The unit conversions alone, for a private copy of a message (a trace being
// read): no smoothed copy, no logger sample, no other program-wide effect.
void PostElaboraRispostaPrivata(Messaggio& messaggio, const std::vector<bool>& decodificati = {});
// The live fields the unit conversion of field `campo` reads: the field
// itself and, for the engine speed, the key state. A reader that decodes
// only some fields decodes these for each field it looks at.
std::vector<int> CampiConversioneLive(int campo);

// The rpm constant: coils * 240000000 / (cylinders * 16); 1 when coils > 8,
// cylinders > 8 or cylinders == 0. Callers pass message 3 field 1 first.
float CalcolaFattoreRpm(int32_t cilindri, int32_t bobine);

// The period constant of the rpm-signal factor: 7500000 for 2, else 15000000.
int32_t FattoreRpmBase(int32_t fattore);

// PassoCorrezione := 64 when bit 1 of message 3 field 49 is set, else 128.
void AggiornaPassoCorrezione();
