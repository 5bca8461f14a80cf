#pragma once
// The developers' export of the message table and of the map parameter block:
// a text file, one item a line, lines ended by CR LF.
//
// Per message: a line holding one space; the id, one space and the name; the
// last reply in upper-case hexadecimal (an empty line without a reply); each
// value in decimal. Then a line holding one space, "# MatSoglie blocco 5",
// "???" and the sixteen bytes of the block in decimal.
#include "core/Messaggio.h"

#include <QByteArray>
#include <array>
#include <cstdint>
#include <vector>

QByteArray TestoExport(const std::vector<Messaggio>& messaggi, const std::array<uint8_t, 16>& matSoglie);
