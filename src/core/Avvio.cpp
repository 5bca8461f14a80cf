/*
 * Runs the start-up steps in their fixed order and turns any exception one of them throws into a
 * critical message box, so start-up stops at the first failing step. Unset steps are skipped.
 * CreaCartellaDati is one such step: it reports failure only by throwing ErroreAvvio, which the
 * runner shows. Main binds the runner to the program's real steps.
 */
#include "core/Avvio.h"

#include "core/Dialoghi.h"
#include "core/Globali.h"
#include "core/ModGlobFunct.h"

#include <QMessageBox>
#include <exception>

namespace {
void Esegui(const std::function<void()>& passo)
{
    // Calling an empty std::function would throw std::bad_function_call, so an unset step is
    // passed over.
    if (passo)
        passo();
}
} // namespace

int EseguiAvvio(const PassiAvvio& passi)
{
    try {
        Esegui(passi.Tavolozza);
        Esegui(passi.Locale);
        Esegui(passi.VersioneSistema);
        Esegui(passi.CartellaBase);
        Esegui(passi.Percorsi);
        Esegui(passi.CaricaFileScale);
        Esegui(passi.CartellaDati);
        Esegui(passi.IdFirmware);
        Esegui(passi.ProcessoCom);
        Esegui(passi.Dizionario);
        Esegui(passi.SceltaLingua);
        Esegui(passi.TabellaMessaggi);
        Esegui(passi.TabelleTipi);
        Esegui(passi.FattoriK);
        Esegui(passi.PrimoAvvio);
        Esegui(passi.FinestraPrincipale);
        return 0;
    } catch (const ErroreAvvio& e) {
        MostraBox(e.Testo(), QMessageBox::Ok, QMessageBox::Critical,
                  TitoloApplicazione.isEmpty() ? QStringLiteral("Start-up error") : TitoloApplicazione + ": Error");
    } catch (const std::exception& e) {
        MostraBox(QStringLiteral("The program cannot start:\n") + QString::fromLocal8Bit(e.what()),
                  QMessageBox::Ok, QMessageBox::Critical,
                  TitoloApplicazione.isEmpty() ? QStringLiteral("Start-up error") : TitoloApplicazione + ": Error");
    }
    return 1;
}

void CreaCartellaDati()
{
    QString errore;
    if (!CreaCartella(CartellaDati, &errore))
        throw ErroreAvvio(QStringLiteral("The program cannot start: the data folder \"%1\" cannot be created (%2).")
                              .arg(CartellaDati, errore));
}

int Main() { return EseguiAvvio(PassiAvvioProgramma()); }
