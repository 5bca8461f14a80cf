#pragma once
// The connection search and the firmware identification check.
//
// RicercaEcu finds the ECU through the communication process (port and
// firmware family in turn), identifies it, reads everything the pages show
// (the messages, the correction map with its parameter block, the axes) and
// installs it: on success the communication state is 2 and polling starts at
// the next tick. It runs inside one tick of the 50 ms timer and ends only
// when an ECU of the program's firmware version has been read, the user
// pressed STOP (FlagOffline), the program is to close (FlagChiusura), the ECU
// is in boot mode or its firmware version is not the program's.
//
// VerificaFirmware then compares the ECU's identification record with the
// record of the image the program carries: an older ECU firmware (or boot
// mode) forces the firmware page, a newer one closes the program, an earlier
// build of the same version highlights the firmware key.
#include <QByteArray>
#include <QString>
#include <cstdint>

// The ECU's answer to the identification while it has no application (the
// bootloader): command 0x21, status 0, no data.
inline constexpr const char* RispostaModoBoot = "420104210066";

// The pause after a port attempt that got no answer.
inline constexpr double PausaTraTentativiUsec = 250000.0;

// True when the last search obtained an identification record or the boot
// frame from an ECU; only then is the firmware check meaningful.
inline bool RicercaHaIdentificato = false;
// False until a search has found the communication process running once.
inline bool ProcessoComVistoAttivo = false;

// The port file ("\bin\PortCom.ini", first line only): true with the port in
// *porta when that line is a number; false when the file is missing, its first
// line is empty or is not a number (every port is then tried).
bool LeggiPortaFissa(const QString& path, int32_t* porta);

// The connection procedure (see above). No result: StatoComunicazione is 2
// when connected, otherwise left as it was.
void RicercaEcu();

// The firmware check of an ECU record against the image's record.
void VerificaFirmware(const QByteArray& immagine, const QByteArray& ecu);

// The check as the tick runs it after each search: only when that search
// obtained a record or the boot frame (a search stopped before any ECU
// answered leaves the pages alone).
void VerificaFirmwareDopoRicerca(const QByteArray& immagine, const QByteArray& ecu);

// Puts RicercaEcu and VerificaFirmwareDopoRicerca into the cycle's hooks.
void InstallaRicercaEcu();

// The values above back to their start-up state (tests).
void ReimpostaGlobaliRicerca();
