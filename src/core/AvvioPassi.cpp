// The real start-up steps of the program.
#include "core/Avvio.h"

#include "core/Globali.h"
#include "core/ConfigScale.h"
#include "core/ImmagineFirmware.h"
#include "core/Lingue.h"
#include "core/ModGlobFunct.h"
#include "core/Pipe.h"
#include "core/SetCom.h"
#include "ecu/GuardiaAdattamento.h"
#include "ui/shell/FrmLingua.h"
#include "ui/shell/MDIFrm.h"

#include <QCoreApplication>

PassiAvvio PassiAvvioProgramma()
{
    PassiAvvio p;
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
    p.IdFirmware = [] { IdFirmwareImmagine = LeggiIdFirmwareImmagine(PathFirmware); };
    p.ProcessoCom = [] { AvviaProcessoCom(); };
    p.Dizionario = [] {
        Lingue = ClsLingue();
        Lingue.SetPathDizionario(CartellaBase + "/lng/diz.diz");
        Lingue.SetPathAttualeLingua(CartellaBase + "/lng/diz.con");
        Lingue.LoadDizionario();
    };
    p.SceltaLingua = [] { ChiediLinguaSeNonScelta(); };
    p.TabellaMessaggi = [] { LeggiSetCom(PathSetCom); };
    p.TabelleTipi = [] { LeggiTipo_Inj_SensLevel_Lambda(RigheConfigScale); };
    p.FattoriK = [] { LeggiFattoriK(RigheConfigScale); };
    p.PrimoAvvio = [] { PrimoAvvio = 1; };
    p.FinestraPrincipale = [] {
        // The main window lives until the program ends.
        FinestraPrincipale = new MDIFrm();
        FinestraPrincipale->Carica();
    };
    return p;
}
