#include "files/SalvaTutto.h"

#include "core/Dialoghi.h"
#include "core/Globali.h"
#include "core/Lingue.h"
#include "core/Pagine.h"
#include "cycle/CicloComunicazione.h"
#include "cycle/Richieste.h"
#include "files/Archivio.h"
#include "files/FileConfigurazione.h"

#include <QDir>
#include <optional>
#include <utility>

namespace {

const QString MarcatoreMisc = QStringLiteral("[FrmMisc]");
constexpr int VoceSalvataggioNonRiuscito = 15;
constexpr int VoceAltraOperazione = 17;

void Avviso(const QString& testo) { MostraBox(testo, QMessageBox::Ok, QMessageBox::Warning, TitoloProgramma()); }

// The save posted online and still running: its file and the title as it
// was before the dialog, put back when the dispatcher reports a failure.
struct SalvataggioInCorso {
    QString percorso;
    QString titoloPrima;
    QString suffissoPrima;
};
std::optional<SalvataggioInCorso> inCorso;

} // namespace

bool SalvaCopieLocali(const QString& percorso)
{
    if (!SalvaConfigurazioneDaMemoria(percorso))
        return false;
    ModificheOfflineNonSalvate = false;
    return true;
}

bool SalvaModificheOffline(const std::function<void()>& mostraArchivio)
{
    const QString suffissoPrima = SuffissoTitolo;
    FileDaSalvare.clear();
    NotaFile.clear();
    ModoArchivio = 1;
    Chiama(mostraArchivio);
    const QString percorso = std::exchange(FileDaSalvare, QString());
    SuffissoTitolo = suffissoPrima;
    if (percorso.isEmpty())
        return false;
    if (!SalvaCopieLocali(percorso)) {
        Avviso(Lingue.TestoSezione(MarcatoreMisc, VoceSalvataggioNonRiuscito) + QStringLiteral("\r\n\r\n")
               + QDir::toNativeSeparators(percorso));
        return false;
    }
    return true;
}

void AvvisoAltraOperazioneInCorso() { Avviso(Lingue.TestoSezione(MarcatoreMisc, VoceAltraOperazione)); }

EsitoSalvaTutto SalvaTutto(const std::function<void()>& mostraArchivio)
{
    const QString suffissoPrima = SuffissoTitolo;
    const QString titoloPrima = Pagine.MDIFrm_Titolo ? Pagine.MDIFrm_Titolo() : QString();
    FileDaSalvare.clear();
    NotaFile.clear();
    ModoArchivio = 1;
    Chiama(mostraArchivio);
    if (FileDaSalvare.isEmpty()) {
        SuffissoTitolo = suffissoPrima;
        return EsitoSalvaTutto::Annullato;
    }
    const bool presa = RichiediOperazione(RichiestaSalvaFile, true);
    if (StatoComunicazione == 4) {
        // Offline the request has no step of its own: the file is written
        // now, whether or not the slot took the request.
        const QString percorso = FileDaSalvare;
        if (!SalvaCopieLocali(percorso)) {
            SuffissoTitolo = suffissoPrima;
            Avviso(Lingue.TestoSezione(MarcatoreMisc, VoceSalvataggioNonRiuscito) + QStringLiteral("\r\n\r\n")
                   + QDir::toNativeSeparators(percorso));
            return EsitoSalvaTutto::NonScritto;
        }
        Chiama(Pagine.MDIFrm_ImpostaTitolo, TitoloCiclo(true));
        return EsitoSalvaTutto::ScrittoOffline;
    }
    if (!presa) {
        // Taken while the dialog was open: no file is saved, so the title
        // keeps naming the file it named.
        FileDaSalvare.clear();
        SuffissoTitolo = suffissoPrima;
        AvvisoAltraOperazioneInCorso();
        return EsitoSalvaTutto::SlotOccupato;
    }
    inCorso = SalvataggioInCorso{FileDaSalvare, titoloPrima, suffissoPrima};
    Chiama(Pagine.MDIFrm_ImpostaTitolo, TitoloCiclo(false));
    return EsitoSalvaTutto::Postato;
}

void FineSalvaTutto(const QString& percorso, bool salvato)
{
    const std::optional<SalvataggioInCorso> fine = std::exchange(inCorso, std::nullopt);
    if (salvato || !fine || fine->percorso != percorso)
        return;
    // The title named a file that was not written.
    SuffissoTitolo = fine->suffissoPrima;
    Chiama(Pagine.MDIFrm_ImpostaTitolo, fine->titoloPrima.isEmpty() ? TitoloCiclo(false) : fine->titoloPrima);
}
