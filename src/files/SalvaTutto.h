#pragma once
// Saving the whole configuration into a file the fitter names in the vehicle
// archive dialog: the one save behind every page's save button that offers
// it. Online the save is posted as request 8 and the dispatcher reads the ECU
// into the file (SalvaConfigurazioneDaEcu); offline the request is posted all
// the same (the main timer drops it) and the file is written at once from the
// copies in memory (SalvaConfigurazioneDaMemoria).
#include <QString>
#include <functional>

enum class EsitoSalvaTutto {
    Annullato,      // the dialog was cancelled: nothing saved
    ScrittoOffline, // offline, the file written
    NonScritto,     // offline, the file could not be written; the fitter was told
    SlotOccupato,   // online, another request took the slot while the dialog was open; the fitter was told
    Postato,        // online, the save posted; the dispatcher writes the file
};

// Empties FileDaSalvare and NotaFile, sets ModoArchivio to save and shows the
// archive dialog through `mostraArchivio` (modal; its OK fills FileDaSalvare,
// NotaFile and SuffissoTitolo). Then, when a file was named, posts request 8
// with the busy indicator and:
// - offline writes the file from memory; the main window's title says
//   offline and names the file, or, when the file cannot be written, a warning
//   names it;
// - online, when the slot took the request, the title names the file at once;
//   when it did not, nothing is saved and a warning says another operation is
//   in progress.
// Whenever no file is (or is going to be) written, SuffissoTitolo is put back
// as it was before the dialog, so that the title never names a file that was
// not saved. Whether the slot may be taken before the dialog opens is the
// caller's to decide.
EsitoSalvaTutto SalvaTutto(const std::function<void()>& mostraArchivio);

// The dispatcher's end of request 8 for the file `percorso`: when the save
// that SalvaTutto posted for that file failed, the main window's title and
// its suffix go back to what they were before the save. Any end forgets the
// save (so a later failed save of another page puts back no stale title).
void FineSalvaTutto(const QString& percorso, bool salvato);

// Writes the copies in memory into `percorso` (SalvaConfigurazioneDaMemoria).
// Written, the changes made offline count as saved (ModificheOfflineNonSalvate).
bool SalvaCopieLocali(const QString& percorso);

// The save of the offline changes that a connection asks for before the
// ECU's values replace them: the archive dialog in save mode through
// `mostraArchivio`, then the copies written into the file named. True when
// a file now holds them; false when the dialog was cancelled, or after a
// warning naming the file when it could not be written. The title's suffix
// stays as it was (the copies are about to become the ECU's, not the file's).
bool SalvaModificheOffline(const std::function<void()>& mostraArchivio);

// The warning that another request holds the slot ("[FrmMisc]" + 17): the
// pages' file buttons show it when the slot did not take their request.
void AvvisoAltraOperazioneInCorso();
