#pragma once
// Careful access to the files the program keeps for a car (a calibration's
// restore record, an update's backups and marker, a saved configuration):
// a name is looked at as it is (a link is never followed), only a regular
// file is opened, no open ever waits (a named pipe, a device), and a file is
// written whole or not at all.
#include <QByteArray>
#include <QString>

#include <functional>

// What lies at a name, the name itself looked at: a link is a link, also one
// to nothing.
enum class CosaAlNome { Niente, File, Cartella, Collegamento, Pipe, Altro /* a socket or a device */, Ignoto };
// Ignoto: the name could not be looked at (a folder on the way refused);
// *errore then holds the system's error number.
CosaAlNome GuardaNome(const QString& percorso, int* errore = nullptr);
// A regular file lies at this name (a link to one is not).
bool FileRegolare(const QString& percorso);
// Something lies at this name (a file, a folder, a link to nothing too, a
// pipe...): a file moved or made there would fail or go over it.
bool NomeOccupato(const QString& percorso);
// "a folder is in its place" and so on, for what is not a file.
QString DescriviNonFile(CosaAlNome cosa);
// The system's words for an error number.
QString ErroreSistema(int numero);

enum class EsitoLettura { Assente, Letta, Rifiutata };
// Reads the regular file at `percorso`. Anything else in its place is refused
// before it is opened: a folder, a link (to nothing too), a named pipe (whose
// open would wait for a writer), a socket or a device; `motivo` says which.
EsitoLettura LeggiFileRegolare(const QString& percorso, QByteArray& dati, QString& motivo);

// Writes the file whole in one step that survives a power cut: the bytes go
// to a file made new beside it ("<name>.new"), which is synced, renamed over
// the file, and the folder synced, so that when it returns true the new
// content is on disk under the file's name. A cut at any moment leaves the
// old content or the new one, never a mix. Whatever lies at "<name>.new" (a
// stray file a cut left, a link, a pipe, a device) is removed as it is,
// never opened nor followed; a folder there refuses the write. False when
// any step fails, and *errore (when given) says what is true of the file:
// before the rename, the file keeps its old content (the system's words);
// when only the folder's sync after the rename failed, the name already
// holds the new content, which a power cut may undo (the words say so).
bool ScriviFileAtomico(const QString& path, const QByteArray& dati, QString* errore = nullptr);

// What an atomic write left under the file's name.
enum class EsitoScrittura {
    Scritta,          // the new content, on disk
    NonSincronizzata, // the new content, renamed into place; the folder's sync failed: a power cut may bring the old content back
    Fallita,          // nothing renamed: the old content (or nothing) as before
};
struct ScritturaAtomica {
    EsitoScrittura esito = EsitoScrittura::Fallita;
    QString nome;   // the name the failed step was about: the file, or its temporary "<name>.new"
    QString errore; // why, in the system's words (the folder's sync: said as such)
    bool Riuscita() const { return esito == EsitoScrittura::Scritta; }
};
// The same write, saying which name a failure was about and whether the
// new content is under the name.
ScritturaAtomica ScriviFileAtomicoEsito(const QString& path, const QByteArray& dati);
// The words of a write that did not end on disk when only the folder's
// sync failed (the system's words follow them).
QString TestoNonSincronizzata();

// The syncs of an atomic write: the new file's data before the rename, the
// folder after it. 0, or -1 with errno set. Only a test puts its own here
// (to see both asked for, or one fail); empty: the system's.
enum class Sincronia { File, Cartella };
using SincroniaFile = std::function<int(int fd, Sincronia quale)>;
void ImpostaSincronia(SincroniaFile sincronia);

// The file's bytes replaced where they lie, for when no new file can be made
// (a full disk, the temporary name taken): only for a text no longer than
// the file, so it needs no new space. Not atomic: a cut or a failure during
// it may leave a mix of old and new bytes.
bool RiscriviSulPosto(const QString& percorso, const QByteArray& dati, QString* errore = nullptr);
