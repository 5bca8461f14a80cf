#pragma once
// Configuration files: a complete snapshot of what the ECU holds as
// configuration and calibration, stored as the ECU's own reply frames, one
// frame a section, in upper-case hexadecimal text with CR LF lines:
//
//   [INFO]            information line (title, version, date; for people)
//   [NOTE]            the note, one or more lines (escaped, see below)
//   [FW]              data line: reply frame 42 01 L cmd 00 data X
//   ...               one header and one data line per section
//
// The same format serves the vehicle archive (".car"), the system templates
// (".xar" in "lng"), the backup before a firmware update and the ".tun" files
// of the small OBD map. Only the writer into the ECU adapts a file, and only
// a shipped template: a ".xar" of the templates folder (EModelloDaAdattare).
//
// Every reader checks the whole file before it uses any of it (and the writer
// into the ECU before any ECU traffic): a file with one bad section is
// refused as a whole, with a message that names that section.
#include <QByteArray>
#include <QString>
#include <QStringList>
#include <array>
#include <cstdint>
#include <map>
#include <utility>
#include <vector>

#include "ecu/Assi.h"
#include "ecu/Mappa.h"
#include "ecu/TabellaRetta.h"

// --- sections ------------------------------------------------------------------
// The 30 section headers in the order of a save from the ECU.
extern const std::array<const char*, 30> IntestazioniSezioni;
// The order of a save from memory: "[BLK_6]" before "[BLK_5]", no vectors (26).
extern const std::array<const char*, 26> IntestazioniSezioniMemoria;

// The data line of every section of a file, read the way every reader reads
// it: the lines after "[NOTE]" up to the first line beginning with "[" are the
// note and never a section; a line equal to a header makes the next line that
// section's data line (a later occurrence replaces an earlier one); every
// other line is skipped. Lines end at CR LF (a lone LF also ends a line).
struct SezioniConfigurazione {
    std::map<QString, QString> linee; // header -> data line (last occurrence)
    std::vector<std::pair<QString, QString>> tutte; // every (header, data line), in file order
    QString primoFw;                   // data line of the first "[FW]"
    bool haFw = false;

    // True when the file holds the section with a non-empty data line.
    bool Ha(const QString& intestazione) const;
    // The data line, empty when missing.
    QString Linea(const QString& intestazione) const;
};
SezioniConfigurazione SezioniDaTesto(const QByteArray& testo);
// How a configuration file is read. A file the program keeps for a car (an
// update's saved settings) only as the regular file at its own name: a link
// there is never followed (it may name another car's or the template's
// file), a pipe never waited on. Any other file (a fitter's pick, the
// template) as the system opens it.
enum class LetturaFile { Comune, Custodita };
// False when the file cannot be read.
bool LeggiSezioniConfigurazione(const QString& path, SezioniConfigurazione& sezioni,
                                LetturaFile lettura = LetturaFile::Comune);

// What a use of the file needs besides well-formed sections.
enum class UsoFileConfigurazione {
    ScritturaEcu,        // request 18 into the ECU: "[BLK_2]", "[BLK_3]"; map and vectors all or none
    ScritturaEcuCompensazioni, // request 53 into the ECU: "[BLK_2]", "[BLK_3]"
    CaricamentoOffline,  // request 18 offline: "[BLK_5]" and the five map sections; vectors all or none
    CaricamentoOfflineCompensazioni, // request 53 offline: nothing more
    SoloMappa,           // LeggiMappaDaFile: the five map sections
};

// The whole-file check. Every section the file holds (every occurrence, with a
// non-empty data line) must be hexadecimal, start 42 01, have a length byte
// equal to its length less 2, a status byte 0, XOR to 0, carry the section's
// read command and the data length of the message table (of the fixed layout
// for map, block, tables, vectors; "[FW]" 38 bytes, or none when no record was
// held); "[BLK_3]" must also hold a cylinder count 1..8 (data byte 1) and
// injector state codes 0..4 (data bytes 14..21); then
// the sections the use needs must be there. True when the file passes;
// otherwise false with the header of the first bad or missing section (in
// section order) in *sezioneErrata.
bool ControllaFileConfigurazione(const SezioniConfigurazione& sezioni, UsoFileConfigurazione uso,
                                 QString* sezioneErrata = nullptr);
// The check of one data line of a section (an empty line passes).
bool ControllaLineaSezione(const QString& intestazione, const QString& linea);
// The read command and data length a section's frame must have; false for a
// header that is not a section (or a message the table does not hold).
bool FormaSezione(const QString& intestazione, uint8_t& comando, int& lunghezzaDati);

// Reply frame 42 01 L cmd 00 data X (L = data + 4, X = XOR of all before).
QByteArray TramaRisposta(uint8_t comando, const QByteArray& dati);

// --- the note -------------------------------------------------------------------
// A note line beginning with "[" or "\" is written with a "\" before it, so
// that no note line can be taken for a section header; SbloccaRigaNota takes
// that "\" away again.
QString ProteggiNota(const QString& nota);       // whole note -> lines joined with CR LF
QString SbloccaRigaNota(const QString& riga);

// The information line: dictionary entry 0 of language 0, the version text,
// " ", ", file created " and the date and time (short regional format).
QString RigaInformazioni(const QString& dataOra = QString());

// Writes a whole configuration file atomically (a temporary file renamed into
// place; a failure leaves an existing file as it was): "[INFO]", the
// information line, "[NOTE]", the escaped note, then each section with its
// frame as upper-case hexadecimal (an empty frame gives an empty line).
// False when the file could not be written.
using SezioneDaScrivere = std::pair<QString, QByteArray>;
// `perche` (when given) gets, on a failed write, the name it was about and
// the reason.
bool ScriviFileConfigurazione(const QString& path, const QString& rigaInfo, const QString& nota,
                              const std::vector<SezioneDaScrivere>& sezioni, QString* perche = nullptr);

// --- saving -----------------------------------------------------------------------
// Reads the whole configuration from the ECU (link mode 2, 30 reads in the
// order of the sections' source, the adaptive tables through
// LeggiTabelleAdattive, the link mode given back) and then writes path with
// NotaFile. "[BLK_3]" keeps only the injector codes 0 and 1 (injector 1
// always 1) and gets its checksum recomputed. True when every read, the
// restore of the link mode and the file succeeded; false at the first failed
// step (link mode 2 left in force), and then no file is created or changed.
// `perche` (when given) gets the failed write's name and reason (empty when
// a read failed).
bool SalvaConfigurazioneDaEcu(const QString& path, QString* perche = nullptr);

// Writes the configuration held in memory (offline) to path with NotaFile:
// the stored replies, the map (the full map page's grid taken over first), the
// block and the adaptive tables; no vector sections. Nothing is sent. False
// when the file could not be written (an existing file is then unchanged).
bool SalvaConfigurazioneDaMemoria(const QString& path);

// --- writing into the ECU ---------------------------------------------------------
// Writes a configuration file into the ECU for the code in RichiestaPendente
// (18 everything, 53 the four compensation tables). The file is checked whole
// first: a damaged file is refused with a message naming its first bad
// section, before any changeover and any frame. On gas the write is framed by
// two changeovers. True when every step succeeded.
//
// A failure after the first section frame tries to change back to the fuel
// it started on, gives the link mode back, raises FlagRicercaEcu (the ECU's
// true state is read again) and tells the fitter that the ECU holds a partial
// configuration and which section failed.
bool ScriviConfigurazioneInEcu(const QString& path, LetturaFile lettura = LetturaFile::Comune);

// The folder of the shipped system templates: "lng" under CartellaBase.
QString CartellaModelli();
// True for a file the writer adapts to the ECU's cylinder count (message 5
// field 6): a shipped template, that is a file whose name ends in
// EstensioneTemplate (compared with case) and which lies in
// CartellaModelli() (a link by where it leads). Any other file - the firmware
// update's kept sets "up.xar", "up-N.xar", a vehicle file, a template copied
// elsewhere - holds one car's settings and goes back as it was saved.
bool EModelloDaAdattare(const QString& path);

// After a write of path into the ECU: reads back every section the write
// sent and compares it with what was sent, the fields the ECU keeps or
// changes by itself apart (fuel in use and hour counters of message 2, OBD
// live fields, firing-order outcome). The headers of the sections that
// differ or could not be read, in write order; empty when all came back.
// An unreadable file gives its own path.
QStringList SezioniNonRipristinate(const QString& path, LetturaFile lettura = LetturaFile::Comune);

// Set by ScriviConfigurazioneInEcu when it has itself told the fitter why it
// failed (a refused file, a partial write): the caller shows nothing more.
inline bool ErroreConfigurazioneSegnalato = false;

// --- offline loading and section readers -----------------------------------------
// Loads a file into the local copies (offline): 18 the whole file, 53 the
// compensation and OBD sections. Nothing when the file does not exist; a
// damaged file is refused as a whole with a message (nothing loaded). Then
// the pages that are not redrawn from the values are refreshed. True when the
// file was loaded.
bool CaricaFileOffline(int32_t codice, const QString& path);

// The two axis lookup vectors of a file. With any of the four vector sections
// missing or empty (or a file that cannot be read) dictionary entry 360 is
// shown; a damaged vector section is refused with the file message; in both
// cases the arrays are unchanged and the result is false.
bool LeggiVettoriAssiDaFile(TipoVettoreRpm& giri, TipoVettoreTinj& tinj, const QString& path);

// True when the file's first "[FW]" has the same firmware major and minor
// version (data bytes 0 and 1) as the default template's first "[FW]". False
// when either file is missing or its "[FW]" line is 20 characters or fewer.
bool FirmwareCompatibile(const QString& path);

// The correction map of a file and the line table derived from it. Needs all
// five map sections, each at its own offset; false (both unchanged) for a
// missing or damaged file or a missing map section.
bool LeggiMappaDaFile(const QString& path, TipoMappa& mappa, TipoTabellaCorrezioni& tabella);

// Puts CaricaFileOffline into the communication cycle's hook.
void InstallaFileConfigurazione();

// Dictionary entries of the file messages (text + " " + section header).
inline constexpr int VoceFileDanneggiato = 361;
inline constexpr int VoceScritturaParziale = 362;
