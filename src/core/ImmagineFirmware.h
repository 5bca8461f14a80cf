#pragma once
// The firmware the program carries: Motorola S-records laid out as a memory
// image of the ECU's flash (sectors from "\bin\Flash.ini"), and the firmware
// identification record read from that image.
//
// The image is later written into a device, so it is accepted only whole:
// every S-record must carry a correct byte count and checksum, and the
// identification record must be given by the records. Anything else leaves
// the placeholder record, which the firmware page treats as "no image".
#include <QByteArray>
#include <QString>
#include <QStringList>
#include <array>
#include <cstdint>

struct SettoreFlash {
    int32_t Inizio = 0; // first address, inclusive
    int32_t Fine = 0;   // last address, inclusive
};
inline constexpr int NumeroSettoriFlash = 14;
using TabellaSettori = std::array<SettoreFlash, NumeroSettoriFlash>;

// Length of an identification record (bytes 0-5 version and date in BCD).
inline constexpr int LunghezzaIdFirmware = 38;
// The record of a missing firmware: 36 characters "0" (not 38 bytes).
QByteArray IdFirmwareMancante();
inline constexpr const char* IndirizzoIdPredefinito = "00FFE000";
// The built-in image: resource type "FW", number 101.
inline constexpr int32_t IdRisorsaFirmware = 101;
inline constexpr const char* TipoRisorsaFirmware = "FW";

// --- program-wide values (IndirizzoIdFirmware and IdFirmwareImmagine are in Globali.h)
inline TabellaSettori SettoriFlash{};
inline int32_t DimensioneFirmware = 0;  // last sector's end - first sector's start
inline QByteArray ImmagineFirmware;     // index i = ECU address (start of sector 0 + i)

// Resets the values above (tests).
void ReimpostaImmagineFirmware();   // also the kept addresses and source

// Fills the table from the sector file and sets the size. A missing file
// changes nothing and is no failure; false on a failure (a field that is not
// "H" and eight hexadecimal digits, more than 14 sector lines, none).
bool LeggiSettoriFlash(const QString& path, TabellaSettori& settori, int32_t& dimensione);
// Makes ImmagineFirmware size + 1 bytes; nothing for a negative size.
void DimensionaImmagineFirmware(int32_t dimensione);
// True when a sector whose start and end are both non-zero holds the address.
bool IndirizzoInFlash(int32_t indirizzo, const TabellaSettori& settori);

// The firmware source lines: the file when it exists (scrambled or plain),
// otherwise the built-in image.
QStringList RigheSorgenteFirmware(const QString& pathFirmware);

// One flash image built from source lines, independent of the program-wide
// values (the simulated ECU lays its own flash with it).
struct ImmagineFlash {
    TabellaSettori Settori{};
    int32_t Dimensione = 0;
    QByteArray Byte;                            // Dimensione + 1 bytes
    QString IndirizzoId = IndirizzoIdPredefinito; // hexadecimal digits
};
// Reads the sector file into the image's table, lays the records out and
// returns the identification record, or the placeholder on any failure
// (the image then stays as far as it was built; a refused source leaves it
// all 0xFF).
// `rigaRifiutata`, when given, receives the 1-based line that refused the
// source (0 when the failure is not one line's).
QByteArray CostruisciImmagineFlash(const QStringList& righe, const QString& pathFlash,
                                   ImmagineFlash& immagine, int* rigaRifiutata = nullptr);

// True when the line is a well-formed S-record ("S", type digit, byte count,
// address, data, checksum) whose byte count and checksum are right.
bool RecordSValido(const QString& riga);

// Builds ImmagineFirmware from the firmware source (PathFlash for the
// sectors) and returns the identification record or the placeholder. An
// external file that is refused gives way to the built-in image when that
// one is good; FirmwareEsternoRifiutato then says which file and line.
QByteArray LeggiIdFirmwareImmagine(const QString& pathFirmware);
// Set by LeggiIdFirmwareImmagine (empty otherwise): shown once at start-up.
inline QString FirmwareEsternoRifiutato;

// What LeggiIdFirmwareImmagine accepted, kept for the update: the S2 record
// addresses of the source it built the image from (six hexadecimal digits
// each, in source order), and which source that was. The update writes only
// this image and refuses when the firmware file on disk is no longer what
// was read at start-up.
struct SorgenteFirmware {
    QString Path;              // the firmware file looked at
    bool FileEsterno = false;  // the image came from that file (else built in)
    bool FileEsisteva = false; // the file existed at start-up
    QByteArray Impronta;       // SHA-256 of the file's bytes at start-up
};
inline QStringList IndirizziRecordFirmware;
inline SorgenteFirmware SorgenteFirmwareAvvio;
// The S2 record addresses of source lines, in order.
QStringList IndirizziRecordS2(const QStringList& righe);
// SHA-256 of a file's bytes; empty when it cannot be read.
QByteArray ImprontaFile(const QString& path);
// True when the firmware file on disk is as it was at start-up (still
// missing when it was missing).
bool SorgenteFirmwareInvariata();

// "major.minor - day/month/year" of a record; "00.00 - 00/00/0000" when it
// is shorter than 12 characters.
QString VersioneFirmware(const QByteArray& record);
int16_t FirmwareMaggiore(const QByteArray& record);
int16_t FirmwareMinore(const QByteArray& record);
int16_t FirmwareGiorno(const QByteArray& record);
int16_t FirmwareMese(const QByteArray& record);
// The BCD year (0x20 0x11 gives 2011); 0 when shorter than 7 characters or
// when the year bytes are not BCD digits.
int16_t FirmwareAnno(const QByteArray& record);

// Before a firmware update: true when the engine is stopped (key off, no
// engine speed; an ECU in boot mode runs no engine) and the communication
// process has taken link mode 2. Every refusal is said on the firmware page.
bool PreparaAggiornamentoFirmware();
