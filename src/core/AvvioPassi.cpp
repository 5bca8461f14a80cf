// The real start-up steps of the program.
#include "core/Avvio.h"

#include "core/Globali.h"
#include "core/ConfigScale.h"
#include "core/Dialoghi.h"
#include "core/ImmagineFirmware.h"
#include "core/Lingue.h"
#include "core/TraduzioniQt.h"
#include "core/ModGlobFunct.h"
#include "core/Pipe.h"
#include "core/SetCom.h"
#include "ecu/GuardiaAdattamento.h"
#include "ui/shell/FrmLingua.h"
#include "ui/shell/MDIFrm.h"
#include "ui/shell/Tavolozza.h"

#include <QApplication>
#include <QDir>

PassiAvvio PassiAvvioProgramma()
{
    PassiAvvio p;
    // Before the first window: the language window and the boxes too.
    p.Tavolozza = [] { ApplicaTavolozzaProgramma(); };
    p.Locale = [] { SeparatoreDecimale = LeggiImpostazioneLocale(LocaleUtente, LOCALE_SDECIMAL); };
    p.VersioneSistema = [] {
        LeggiVersioneWindows(VersioneWindows);
        StatoAvvisoAdattativita = AvvisoInAttesa;
    };
    // Everything the program reads or writes lies under the parent of its own
    // folder (the program sits in <base>/bin).
    p.CartellaBase = [] { CartellaBase = CartellaPadre(QCoreApplication::applicationDirPath()); };
    p.Percorsi = [] {
        UltimaPortaCom = 19;
        IndirizzoIdFirmware = "00FFE000";
        ImpostaPercorsi(CartellaBase);
    };
    p.CaricaFileScale = [] { CaricaFileScale(PathConfigScale, RigheConfigScale); };
    p.CartellaDati = [] { CreaCartellaDati(); };
    p.IdFirmware = [] {
        IdFirmwareImmagine = LeggiIdFirmwareImmagine(PathFirmware);
        if (!FirmwareEsternoRifiutato.isEmpty())
            MostraBox(FirmwareEsternoRifiutato, QMessageBox::Ok, QMessageBox::Warning, TitoloProgramma());
    };
    p.ProcessoCom = [] { AvviaProcessoCom(); };
    p.Dizionario = [] {
        Lingue = ClsLingue();
        Lingue.SetPathDizionario(CartellaBase + "/lng/diz.diz");
        Lingue.SetPathAttualeLingua(CartellaBase + "/lng/diz.con");
        Lingue.LoadDizionario();
        // The captions stay empty; the fitter is told once why.
        if (!Lingue.DizionarioLetto())
            MostraBox(QStringLiteral("The dictionary \"%1\" is missing or holds no language: the captions stay empty.")
                          .arg(QDir::toNativeSeparators(CartellaBase + "/lng/diz.diz")),
                      QMessageBox::Ok, QMessageBox::Critical, TitoloProgramma());
    };
    p.SceltaLingua = [] {
        ChiediLinguaSeNonScelta();
        // Qt's own texts (box buttons, file dialog) in the chosen language.
        ApplicaTraduzioniQt();
    };
    p.TabellaMessaggi = [] {
        LeggiSetCom(PathSetCom);
        // Said once here; the connection search then leaves the program offline.
        if (!ErroreTabellaMessaggi.isEmpty())
            MostraBox(ErroreTabellaMessaggi, QMessageBox::Ok, QMessageBox::Critical, TitoloProgramma());
    };
    p.TabelleTipi = [] { LeggiTipo_Inj_SensLevel_Lambda(RigheConfigScale); };
    p.FattoriK = [] { LeggiFattoriK(RigheConfigScale); };
    p.PrimoAvvio = [] { PrimoAvvio = 1; };
    p.FinestraPrincipale = [] {
        // What an earlier run left on cars, for their next connection.
        CaricaSospensioniLasciate();
        // The main window lives until the program ends.
        FinestraPrincipale = new MDIFrm();
        FinestraPrincipale->Carica();
    };
    return p;
}

int EseguiProgramma()
{
    const int esito = Main();
    if (esito != 0)
        return esito;
    const int fine = QApplication::exec();
    // Every window goes with the main window, here where no handler runs.
    delete FinestraPrincipale;
    FinestraPrincipale = nullptr;
    return fine;
}
