#pragma once
// The vehicle archive (".car" files in the data folder, named after the
// vehicle) and the system configuration templates (".xar" files in "lng"):
// names, listings and the small readers that the archive and template dialogs
// use. Nothing here opens a window.
#include <QString>
#include <QStringList>
#include <array>
#include <cstdint>
#include <functional>
#include <vector>

class QWidget;

// --- results of the modal file dialogs ---------------------------------------
// The caller empties the result, sets ModoArchivio, shows the dialog modally
// and acts only when the result is not empty afterwards.
inline uint8_t ModoArchivio = 0;   // 1 save, anything else open
inline QString FileDaSalvare;
inline QString FileDaCaricare;
inline QString NotaFile;
inline QString SuffissoTitolo;     // " - [" + file name + "] ", appended to the main title

void ReimpostaGlobaliArchivio();

// --- archive file names --------------------------------------------------------
// The seven vehicle fields, in the order of the file name.
constexpr int NumeroCampiVeicolo = 7;
using CampiVeicolo = std::array<QString, NumeroCampiVeicolo>;
enum CampoVeicolo { CampoCostruttore, CampoModello, CampoTarga, CampoCilindri, CampoPotenza, CampoId, CampoUgelli };

// True for the characters a vehicle field may hold: blank, digits, letters
// A-Z, a-z and the backquote. "_" and "." never pass, so a name built from
// valid fields splits back into the same fields and cannot leave the folder.
bool CarattereCampoValido(QChar c);
// True when every character of the text passes (an empty text passes).
bool CampoVeicoloValido(const QString& testo);
// The fields joined by "_" and followed by ".car"; fields taken as they are.
QString ComponiNomeArchivio(const CampiVeicolo& campi);
// The entry without its last four characters (when longer than four) split
// at "_" into seven fields: missing ones empty, parts after the seventh
// ignored.
CampiVeicolo DividiNomeArchivio(const QString& voce);
// The full path of an archive entry, or an empty text when the name holds a
// folder separator or the path would not lie directly in the data folder.
QString PercorsoInArchivio(const QString& nome);
// PercorsoInArchivio of an entry whose file exists, otherwise an empty text.
QString FileInArchivio(const QString& nome);
// Deletes the file of an archive entry; false when there is none or it
// cannot be deleted.
bool EliminaDallArchivio(const QString& nome);

// Title suffix naming a file: " - [" + name + "] ".
QString ComponiSuffissoTitolo(const QString& nomeFile);

// --- archive contents ----------------------------------------------------------
// The ".car" files of the data folder whose names begin with the prefix
// (a literal text, compared without regard to case; empty = every file),
// sorted alphabetically without regard to case.
QStringList ElencaArchivio(const QString& prefisso = QString());

// The manufacturers of the list file, one a line split at CR LF, upper-cased;
// a final CR LF gives a last empty item, an empty file no item. A missing file
// is created empty.
QStringList LeggiCostruttori(const QString& path);

// The note of a configuration file: the lines after "[NOTE]" up to the next
// line beginning with "[" (or the end of the file), joined with CR LF. Empty
// when the file has no "[NOTE]" line or cannot be read.
QString LeggiNotaFile(const QString& path);

// --- system configuration templates -----------------------------------------
struct ConfigurazioneSistema {
    QString nome;      // file name without its extension (as the lists show it)
    QString percorso;  // full path
    int32_t id = -1;   // LeggiIdConfigurazione, -1 when the file has none
};
// Every ".xar" file of "lng", in the one order that the template window and
// the setup page share (they are matched by position): by file name without
// regard to case, ties by the exact name.
std::vector<ConfigurazioneSistema> ElencaConfigurazioniSistema();
// The position of the first template with the id, or -1.
int IndiceConfigurazionePerId(const std::vector<ConfigurazioneSistema>& elenco, int32_t id);
// The position of the template of the ECU's configuration id (message 15
// field 47), or -1 (also when no configuration has been read).
int IndiceConfigurazioneEcu(const std::vector<ConfigurazioneSistema>& elenco);
// The full path of the template a list shows under `nome`.
QString PercorsoConfigurazioneSistema(const QString& nome);

// The configuration id of a template: byte 57 of the first line that begins
// with "4201646E" (the line padded with zero bytes). False and -1 when the
// file has no such line.
bool LeggiIdConfigurazione(const QString& path, int32_t& id);

// --- system file dialog ------------------------------------------------------
struct RichiestaDialogoFile {
    bool salva = false;      // save-as dialog, otherwise open
    QString cartella;        // start folder
    QString filtri;          // Qt filter list, first one selected
    // Save: a name typed without extension takes the chosen filter's, so the
    // file shows in the dialogs that list that filter.
    bool estensioneDelFiltro = false;
};
// `percorso` with the extension of the filter's first pattern ("*.vfl") when
// its file name has none; unchanged otherwise, and for a filter of "*.*".
QString ConEstensioneDelFiltro(const QString& percorso, const QString& filtro);
// Shows the system file dialog; returns the chosen full path, empty when the
// user cancels. Tests replace it to answer without a window.
using GestoreDialogoFile = std::function<QString(QWidget* owner, const RichiestaDialogoFile&)>;
inline GestoreDialogoFile DialogoFile;
QString MostraDialogoFile(QWidget* owner, const RichiestaDialogoFile& richiesta);
