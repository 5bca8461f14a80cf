#pragma once
// Opening a whole configuration file the fitter chooses in the vehicle
// archive dialog: the one open behind every page's open button. Online the
// file is written into the ECU (request 18, then a new connection reads it
// back); offline it is loaded into the copies in memory.
#include <functional>

enum class EsitoApriTutto {
    Occupato,        // online, another request held the slot before the dialog; the fitter was told
    Annullato,       // the dialog was cancelled: nothing
    FirmwareDiverso, // the file was saved with another firmware version; the fitter was told
    NonConfermato,   // online, the fitter did not confirm the write into the ECU
    SlotOccupato,    // another request took the slot meanwhile; the fitter was told
    Postato,         // request 18 posted with the file in FileDaCaricare
};

// Sets ModoArchivio to open, shows the archive dialog through
// `mostraArchivio` (modal; its OK fills FileDaCaricare and SuffissoTitolo),
// lets pending events run once, then:
// - refuses a file whose firmware version is not the default template's
//   (the path named in a warning);
// - online asks before the file replaces every setting of the ECU;
// - posts request 18 with the busy indicator, FileDaCaricare holding the file.
// Online, a request already pending when the button is pressed is said at
// once, before the dialog. Whenever nothing is posted, FileDaCaricare is
// empty and SuffissoTitolo is put back as it was, so that the title never
// names a file that was not opened.
EsitoApriTutto ApriTutto(const std::function<void()>& mostraArchivio);
