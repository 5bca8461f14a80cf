#include "files/ApriTutto.h"

#include "core/Dialoghi.h"
#include "core/Globali.h"
#include "core/Lingue.h"
#include "core/Pagine.h"
#include "core/Tempo.h"
#include "cycle/Richieste.h"
#include "files/Archivio.h"
#include "files/FileConfigurazione.h"
#include "files/SalvaTutto.h"

#include <QDir>
#include <utility>

namespace {

const QString MarcatoreMisc = QStringLiteral("[FrmMisc]");
constexpr int VoceFirmwareDiverso = 10;
constexpr int VoceScriviInEcu = 18;
const QString Accapo = QStringLiteral("\r\n");

} // namespace

EsitoApriTutto ApriTutto(const std::function<void()>& mostraArchivio)
{
    // Online a request still pending would run while the dialog is open and
    // read the file name the dialog is about to change. Offline the slot is
    // emptied at every tick.
    if (RichiestaPendente != 0 && StatoComunicazione != 4) {
        AvvisoAltraOperazioneInCorso();
        return EsitoApriTutto::Occupato;
    }
    const QString suffissoPrima = SuffissoTitolo;
    FileDaCaricare.clear();
    ModoArchivio = 2;
    Chiama(mostraArchivio);
    ElaboraEventiPendenti();
    // The file is handed to the request only when the request is taken.
    const QString percorso = std::exchange(FileDaCaricare, QString());
    auto nienteAperto = [&](EsitoApriTutto esito) {
        SuffissoTitolo = suffissoPrima;
        return esito;
    };
    if (percorso.isEmpty())
        return nienteAperto(EsitoApriTutto::Annullato);
    if (!FirmwareCompatibile(percorso)) {
        MostraBox(Lingue.TestoSezione(MarcatoreMisc, VoceFirmwareDiverso) + Accapo + Accapo
                      + QDir::toNativeSeparators(percorso),
                  QMessageBox::Ok, QMessageBox::Warning, TitoloProgramma());
        return nienteAperto(EsitoApriTutto::FirmwareDiverso);
    }
    // Written into the ECU, the file replaces every setting of the car: only
    // when the fitter confirms. Offline it only goes into the copies.
    if (StatoComunicazione != 4
        && MostraBox(Lingue.TestoSezione(MarcatoreMisc, VoceScriviInEcu) + Accapo + Accapo
                         + QDir::toNativeSeparators(percorso),
                     QMessageBox::Yes | QMessageBox::No, QMessageBox::Question, TitoloProgramma(), QMessageBox::No)
               != QMessageBox::Yes)
        return nienteAperto(EsitoApriTutto::NonConfermato);
    if (!RichiediOperazione(RichiestaCaricaFile, true, [&] { FileDaCaricare = percorso; })) {
        AvvisoAltraOperazioneInCorso();
        return nienteAperto(EsitoApriTutto::SlotOccupato);
    }
    return EsitoApriTutto::Postato;
}
