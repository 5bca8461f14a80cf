#pragma once
// The ECU's factory configuration: the built-in defaults, or a configuration
// file (sections of reply frames in hexadecimal) laid into the memory areas.
#include "sim/SimEcu.h"

namespace sim {

// The 38-byte identification record of the firmware the ECU is flashed with.
QByteArray defaultIdRecord();
// Fills every configuration area with the built-in factory configuration.
void loadDefaultConfiguration(Memory& m);
// Lays the sections of a configuration file over `m` (sections missing from
// the file leave the areas as they are). False when the file cannot be read.
bool loadConfigurationFile(const QString& path, Memory& m, QString* error = nullptr);
// The same from the file's text.
void loadConfigurationText(const QByteArray& text, Memory& m);

} // namespace sim
