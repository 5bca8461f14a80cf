#pragma once
// The switch of the correction map between matrix and line mode, shared by
// the three map pages: the same guards and question on every page, then the
// new map contents in memory and one request that writes map and block
// together. The data change only when the request slot takes the request.
#include "ecu/Mappa.h"
#include "ecu/TabellaRetta.h"

#include <QString>

// Nothing while a request is pending; dictionary entry 16 (OK) while the key
// is on and gas is commanded or in use; else the Yes/No question titled with
// the main window's caption. True when the switch may go on.
bool ConsentiCambioModo(const QString& domanda);
// Matrix to line (full and simplified map pages): the default model, the
// map's diagonal into the table, the model rebuilt and kept valid, the line
// page drawn animated, block byte 15 bit 2 set, request 51. True when the
// request was taken.
bool PassaARetta();
// Line to matrix (line page): the table into every row of the map, block
// byte 15 bit 2 cleared, request 50. With `rettaNonScritta` the line model
// (changes not yet written) first becomes the table. True when the request
// was taken.
bool PassaAMatrice(bool rettaNonScritta = false);
// The correction step of the map now: 64 µs with the fine resolution
// (message 3 field 49 bit 1), else 128.
int PassoCorrezioneAttuale();

// --- the line page's reset to the system configuration ---------------------

enum class EsitoTemplateRetta { Letto, NessunaConfigurazione, FileNonLeggibile, NonInModoRetta };
// The map of a system configuration file as a line: only a file whose
// parameter block ("[BLK_5]" byte 15 bit 2) is in line mode gives its map
// and table; otherwise both are left as they were and the reason returned.
EsitoTemplateRetta LeggiTemplateRetta(const QString& path, TipoMappa& mappa, TipoTabellaCorrezioni& tabella);
