/*
 * Builds the program's data paths from one base folder and stamps where the live values came from
 * and when, so ScadenzaValoriLive can later lower an ECU source that stopped sending. It also
 * warns, or greys out controls, while no ECU answers, places the settings files, and puts the
 * core's program-wide values back to their start-up defaults.
 */
#include "core/Globali.h"

#include "core/Dialoghi.h"

#include "core/Lingue.h"
#include "core/Pagine.h"
#include "core/Pipe.h"
#include "core/SetCom.h"
#include "core/Tempo.h"
#include "core/ValoriLive.h"

#include <QStandardPaths>
#include <QWidget>

// Each path is the base plus a relative part that starts with "/", so the base is given without a
// trailing slash: a base of "/opt/v" gives "/opt/v/bin/PortCom.ini". CartellaDati keeps its
// trailing slash for names appended to it.
void ImpostaPercorsi(const QString& base)
{
    CartellaBase = base;
    auto p = [&](const char* rel) { return base + QString::fromLatin1(rel); };
    PathPortCom = p("/bin/PortCom.ini");
    PathSetCom = p("/bin/SetCom.ini");
    PathConfigScale = p("/lng/ConfigScale.ini");
    PathFlash = p("/bin/Flash.ini");
    PathFirmware = p("/bin/VeskOBDInj468.dvh");
    PathOsciSetUp = p("/lng/OsciSetUp.ini");
    PathOsciList = p("/lng/OsciList.ini");
    PathParaTun = p("/lng/ParaTun.txt");
    PathSatoTun = p("/Tune/SatoTun.txt");
    PathSatoTun1 = p("/Tune/SatoTun1.txt");
    PathSatoTun2 = p("/Tune/SatoTun2.txt");
    PathSatoTun3 = p("/Tune/SatoTun3.txt");
    PathSatoTun4 = p("/Tune/SatoTun4.txt");
    PathConfigDefault = p("/lng/01_lpg_1bar_Rovodu34.xar");
    PathBackupAggiornamento = p("/bin/up.xar");
    CartellaDati = p("/Data/");
    PathCostruttori = p("/Data/Costruttori.txt");
    PathLoggerTmp = p("/bin/Logger.tmp");
    EstensioneTemplate = ".xar";
}

void ValoriLiveRicevuti(FonteLive fonte)
{
    FonteValoriLive = fonte;
    IstanteValoriLive_usec = TempoUsec();
}

void ScadenzaValoriLive()
{
    // Only an ECU source lapses, and only once strictly more than DurataValoriLive_usec has passed
    // since the last stamp. A trace played back stays until something else sets the source.
    if (FonteValoriLive == FonteLive::Ecu && TempoUsec() - IstanteValoriLive_usec > DurataValoriLive_usec)
        FonteValoriLive = FonteLive::Nessuna;
}

QString TestoNessunaEcuRisponde() { return Lingue.TestoSezione(MarcatoreTesti, 46); }

// True at once while the ECU's live block is in. Otherwise it shows a warning box with text 46 of
// the texts section and returns false.
bool EcuRispondeOAvvisa(const QString& titolo)
{
    if (EcuInLinea())
        return true;
    MostraBox(TestoNessunaEcuRisponde(), QMessageBox::Ok, QMessageBox::Warning, titolo);
    return false;
}

bool EcuRispondeOAvvisa()
{
    // Uses the main window's title when that page provides it, the application's title otherwise.
    return EcuRispondeOAvvisa(Pagine.MDIFrm_Titolo ? Pagine.MDIFrm_Titolo() : TitoloApplicazione);
}

void AbilitaSeEcuRisponde(QWidget* controllo)
{
    // A null control is ignored, and the state is set only when it differs from the current one.
    const bool risponde = EcuInLinea();
    if (controllo && controllo->isEnabled() != risponde)
        controllo->setEnabled(risponde);
}

QString PathImpostazioni(const QString& nome)
{
    // With CartellaImpostazioni "/tmp/t" and nome "a.ini" the result is "/tmp/t/a.ini". When it is
    // empty, the platform's writable config folder of the application is used.
    const QString cartella = CartellaImpostazioni.isEmpty()
                                 ? QStandardPaths::writableLocation(QStandardPaths::AppConfigLocation)
                                 : CartellaImpostazioni;
    return cartella + QLatin1Char('/') + nome;
}

// CartellaBase and the paths built by ImpostaPercorsi are left as they are. The pipe's state is
// reset as well, through ReimpostaStatoPipe.
void ReimpostaGlobaliCore()
{
    CartellaImpostazioni.clear();
    SeparatoreDecimale = ".";
    VersioneWindows = {};
    UltimaPortaCom = 19;
    IndirizzoIdFirmware = "00FFE000";
    PrimoAvvio = 1;
    Messaggi.clear();
    AttesaPipe_usec = 0;
    AttesaGlobale_usec = 0;
    MolAttesaGlobale = 0;
    SoloUsb = false;
    ElencoFirmware = {QByteArray()};
    ElencoFirmwareVecchi = {QString()};
    TipoRisposta = StatoEcu = ModoLink = PortaInUso = 0;
    DatiRisposta.clear();
    StatoComunicazione = 0;
    FlagRicercaEcu = FlagChiusura = FlagOffline = FlagAvvioTaratura = FlagAggiornamentoFirmware = 0;
    RichiestaPendente = 0;
    SchedaCorrente = 0;
    FonteValoriLive = FonteLive::Nessuna;
    IstanteValoriLive_usec = 0;
    DatiEcuAttuali = false;
    FileDatiEcu.clear();
    IdFirmwareFileDatiEcu.clear();
    IdFirmwareCopie.clear();
    FattoreRpm = 0;
    PassoCorrezione = 128;
    IdFirmwareImmagine.clear();
    ReimpostaStatoPipe();
    ErroreTabellaMessaggi.clear();
}
