// The 50 ms tick: re-entry guard, the order of the flags within one tick, the
// firmware-update and close flags, the switch to offline and the offline
// execution of requests on the local copies.
#include "FixtureCiclo.h"

#include "ecu/Commutazione.h"
#include "files/SalvaTutto.h"

#include <QStringList>
#include <algorithm>
#include <functional>
#include <set>
#include <stdexcept>

namespace {

// Adds a shared `log` to the cycle fixture, so a test can compare the exact order of the hooks one
// tick calls.
class Ciclo_ : public FixtureCiclo {
protected:
    // Every hook the tick touches writes one line into `log`.
    void RegistraTutto()
    {
        Pagine.MDIFrm_ImpostaTitolo = [this](const QString& t) { log << "titolo " + t; };
        Pagine.Frmtasti_TxtOffLineVisibile = [this](bool v) { log << QString("offline %1").arg(v); };
        // Records the communication state at the moment of the call, so a test can tell which
        // state showed or hid the hourglass.
        Pagine.MDIFrm_Clessidra = [this](bool v) { log << QString("clessidra %1 stato %2").arg(v).arg(StatoComunicazione); };
        Pagine.MDIFrm_Timer2Abilitato = [this](bool v) { log << QString("timer2 %1").arg(v); };
        Pagine.FrmFirmware_LblMsg = [this](const QString& t) { log << "lblmsg " + t; };
        Pagine.FrmFirmware_AggiornamentoInCorso = [this](bool v) { log << QString("firmware %1").arg(v); };
        // Records the state at the close, which the close tests expect to be 5.
        Pagine.MDIFrm_Chiudi = [this] { log << QString("chiudi stato %1").arg(StatoComunicazione); };
        Pagine.FrmUpdate_AvviaLampeggio = [this] { log << "lampeggio"; };
        // Records the state the search starts from; the expected logs show 0 here.
        Ciclo.RicercaEcu = [this] { log << QString("ricerca stato %1").arg(StatoComunicazione); };
        Ciclo.VerificaFirmware = [this](const QByteArray&, const QByteArray&) { log << "verifica"; };
        Ciclo.EseguiTaratura = [this] { log << "taratura"; };
        Ciclo.CaricaFileOffline = [this](int32_t c, const QString& p) { log << QString("carica %1 %2").arg(c).arg(p); };
    }
    // Builds the expected title line; for example, Titolo(" - [x] ") gives "titolo Voce 0", then
    // VersioneProgramma, then " - [x] ".
    QString Titolo(const QString& extra) const { return "titolo Voce 0" + VersioneProgramma + extra; }

    QStringList log;
};

// A nested tick started while the search hook runs must change nothing. Flags it finds are handled
// by the outer tick or left for the next one.
TEST_F(Ciclo_, ATickStartedWhileOneRunsReturnsAtOnce)
{
    int ricerche = 0;
    bool offlineDentro = false;
    // Simulates timer events delivered inside the search: the hook raises both flags and calls the
    // tick itself while the outer tick still holds the guard.
    Ciclo.RicercaEcu = [&] {
        ++ricerche;
        // Timer events run inside the search's waits: they must find the guard.
        FlagRicercaEcu = 1;
        FlagOffline = 1;
        Timer1Tick();
        // True only if the nested tick left the offline flag pending and the state at 0, so it
        // returned without doing anything.
        offlineDentro = FlagOffline == 1 && StatoComunicazione == 0;
    };
    FlagRicercaEcu = 1;
    Timer1Tick();
    // One call shows that the nested tick did not start a second search.
    EXPECT_EQ(ricerche, 1);
    EXPECT_TRUE(offlineDentro);
    // The flags raised meanwhile: offline taken by the same tick (it comes
    // after the search), the new search left for the next one.
    EXPECT_EQ(StatoComunicazione, 4);
    // The search flag raised during the search stays set; it is not consumed by the search that
    // was already running.
    EXPECT_EQ(FlagRicercaEcu, 1);
    // The guard is cleared when the outer tick ends; otherwise every later tick would return at
    // once.
    EXPECT_FALSE(GuardiaTimer1);
    Timer1Tick();
    // With the guard cleared, the next tick runs the pending search.
    EXPECT_EQ(ricerche, 2);
}

TEST_F(Ciclo_, AnExceptionOfANeighbourStillClearsTheGuard)
{
    // The search throws, so the tick ends through an exception path rather than a normal return.
    Ciclo.RicercaEcu = [] { throw std::runtime_error("search"); };
    FlagRicercaEcu = 1;
    Timer1Tick();
    // Even on that path, the guard must end cleared.
    EXPECT_FALSE(GuardiaTimer1);
}

// Every flag raised before one tick, with and without the search flag among
// them. With it, the calibration start and the update were armed for the ECU
// that was lost: the search drops both (the fitter told why) rather than run
// them on whatever ECU it finds.
struct CasoFlagInsieme {
    const char* nome;
    bool ricerca;
    // Builds the expected log from the connected title line and the offline title line; each case
    // uses only the ones it needs.
    QStringList (*atteso)(const QString& titolo, const QString& titoloOffline);
    // How many times the message box about a search being due should appear.
    int boxRicerca;
};
const CasoFlagInsieme casiFlagInsieme[] = {
    {"SearchDue", true,
     [](const QString& t, const QString& o) {
         // With a search due: the title, the offline text hidden, the search in state 0 and the
         // firmware check come first. Then the offline switch and the close in state 5 follow.
         // Neither the calibration nor the update appears.
         return QStringList{t, "offline 0", "ricerca stato 0", "verifica", o, "offline 1", "chiudi stato 5"};
     },
     1},
    {"NoSearchDue", false,
     [](const QString&, const QString& o) {
         // The calibration start finds the program offline: it is dropped.
         return QStringList{o, "offline 1", "clessidra 1 stato 4", "clessidra 0 stato 4", "chiudi stato 5"};
     },
     0},
};

// Combines the logging fixture with one CasoFlagInsieme per instantiation.
class CicloFlagInsieme : public Ciclo_, public ::testing::WithParamInterface<CasoFlagInsieme> {};

TEST_P(CicloFlagInsieme, FlagsRaisedTogetherAreHandledInTheirOrderWithinOneTick)
{
    const CasoFlagInsieme& c = GetParam();
    Connetti();
    RegistraTutto();
    // A suffix that is already set, so the expected offline title can show where the offline tag
    // goes in front of it.
    SuffissoTitolo = " - [x] ";
    FlagRicercaEcu = c.ricerca ? 1 : 0;
    FlagOffline = 1;
    FlagAvvioTaratura = 1;
    FlagAggiornamentoFirmware = 1; // engine stopped: the update starts
    FlagChiusura = 1;
    // With PrimoAvvio at 0, the offline switch loads no default template, which is why neither
    // expected log has a "carica" line.
    PrimoAvvio = 0;
    Timer1Tick();
    EXPECT_EQ(log, c.atteso(Titolo(" - [x] "), Titolo(" - [Voce 47]  - [x] ")));
    // The close was asked first: nothing is sent any more (the offline switch's
    // link mode and the update's preparation fail at once, so the update does
    // not start), only the end of the process.
    EXPECT_EQ(Comandi(), (std::vector<int>{1}));
    // The close flag is not consumed, unlike every other flag checked below.
    EXPECT_EQ(FlagChiusura, 1);
    // The offline, calibration and update flags are each cleared in this one tick, whether they
    // ran or were dropped.
    EXPECT_EQ(FlagOffline + FlagAvvioTaratura + FlagAggiornamentoFirmware, 0);
    const std::vector<QString> box = TestiBox();
    // The message box about the search appears once when the search dropped the armed calibration
    // and update, and never otherwise.
    EXPECT_EQ(std::count(box.begin(), box.end(), TestoRicercaDovuta()), c.boxRicerca);
}

// Each instance is named after its case's `nome`.
INSTANTIATE_TEST_SUITE_P(Ciclo_, CicloFlagInsieme, ::testing::ValuesIn(casiFlagInsieme),
                         [](const auto& info) { return std::string(info.param.nome); });

// Drives the program through every flag in turn and collects every communication state seen, both
// inside the hooks and after each tick.
TEST_F(Ciclo_, OnlyTheStatesZeroAndTwoToSevenOccur)
{
    std::set<int32_t> visti;
    // Stores the current state; it is called from the hooks and after every tick.
    auto nota = [&] { visti.insert(StatoComunicazione); };
    // Both hooks report the state they were called in and then leave the program connected (state
    // 2), as a successful search or calibration would.
    Ciclo.RicercaEcu = [&] { nota(); StatoComunicazione = 2; };
    Ciclo.EseguiTaratura = [&] { nota(); StatoComunicazione = 2; };
    // The error page is shown while the read-errors request runs, so the state recorded here is
    // the request's own.
    Pagine.FrmError_VisualizzaErrori = nota;
    Pagine.MDIFrm_Chiudi = nota;
    banco->Connetti(0);
    // Each step arms one flag or request before a single tick: search, read errors, an idle tick,
    // calibration, offline, search again, update start, update end and close.
    const std::vector<std::function<void()>> passi{
        [] { FlagRicercaEcu = 1; },
        [] { RichiediOperazione(RichiestaLeggiErrori, false); },
        [] {},
        [] { FlagAvvioTaratura = 1; },
        [] { FlagOffline = 1; },
        [] { FlagRicercaEcu = 1; },
        [] { FlagAggiornamentoFirmware = 1; },
        [] { FlagAggiornamentoFirmware = 2; },
        [] { FlagChiusura = 1; },
    };
    for (const auto& p : passi) {
        p();
        Timer1Tick();
        nota();
    }
    // Every state recorded is 0 or 2 through 7; state 1 never shows.
    for (int32_t s : visti)
        EXPECT_TRUE(s == 0 || (s >= 2 && s <= 7)) << s;
    EXPECT_TRUE(visti.count(3)) << "the request ran in state 3";
    EXPECT_TRUE(visti.count(6)) << "the update started";
    EXPECT_TRUE(visti.count(5));
}

// With the key bit set in the live block, the tick refuses the update and stays connected and
// idle.
TEST_F(Ciclo_, FirmwareUpdateWithTheEngineRunningIsRefusedAndTheStateStays)
{
    Connetti();
    RegistraTutto();
    // A value of 1 in field 37 is what this test treats as the key being on.
    Messaggi[MsgLive].Valore[37] = 1; // key on
    FlagAggiornamentoFirmware = 1;
    Timer1Tick();
    // The refused update still consumes its flag, so it is not retried on the next tick.
    EXPECT_EQ(FlagAggiornamentoFirmware, 0);
    EXPECT_EQ(StatoComunicazione, 2);
    EXPECT_TRUE(log.contains("lblmsg Voce 38"));
    // Timer2 is not stopped and the firmware page is not put in progress, so the refusal leaves
    // the UI as it was.
    EXPECT_FALSE(log.contains("timer2 0"));
    EXPECT_FALSE(log.contains("firmware 1"));
    // The hourglass surrounds the whole refusal, and both calls see state 2.
    EXPECT_EQ(log.first(), "clessidra 1 stato 2");
    EXPECT_EQ(log.last(), "clessidra 0 stato 2");
    // Still connected and idle: the same tick polled.
    EXPECT_EQ(ComandiEcu(), (std::vector<int>{0x0C}));
}

// Starting the update moves to state 6 and sends command 4. Ending it (flag value 2) restores the
// UI and arms a new search.
TEST_F(Ciclo_, FirmwareUpdateStartsWithTheEngineStoppedAndItsEndSearchesAgain)
{
    Connetti();
    RegistraTutto();
    FlagAggiornamentoFirmware = 1;
    Timer1Tick();
    EXPECT_EQ(StatoComunicazione, 6);
    EXPECT_TRUE(log.contains("firmware 1"));
    EXPECT_TRUE(log.contains("timer2 0"));
    EXPECT_EQ(Comandi(), (std::vector<int>{4}));
    // The last request sent carries a single byte of value 2 as its text.
    EXPECT_EQ(TestoDi(banco->Richieste().back()), QByteArray(1, 2));
    // Nothing is polled while the firmware page works.
    banco->PulisciTraccia();
    RichiediOperazione(RichiestaScriviMessaggio3);
    Timer1Tick();
    EXPECT_TRUE(Comandi().empty());
    // In state 6 a posted request is neither run nor dropped: it stays in the slot.
    EXPECT_EQ(RichiestaPendente, RichiestaScriviMessaggio3);
    // Empties the slot by hand so the ticks below do not run the write.
    RichiestaPendente = 0;

    log.clear();
    FlagAggiornamentoFirmware = 2;
    Timer1Tick();
    // Ending the update turns the firmware page off, then restarts Timer2, and logs nothing else.
    EXPECT_EQ(log, (QStringList{"firmware 0", "timer2 1"}));
    EXPECT_EQ(FlagRicercaEcu, 1);
    // The search armed by the end of the update runs on the following tick, starting in state 0.
    Timer1Tick();
    EXPECT_TRUE(log.contains("ricerca stato 0"));
}

TEST_F(Ciclo_, CloseFlagSetsStateFiveEndsTheProcessOnceAndUnloadsTheWindow)
{
    Connetti();
    RegistraTutto();
    FlagChiusura = 1;
    Timer1Tick();
    EXPECT_EQ(StatoComunicazione, 5);
    EXPECT_EQ(Comandi(), (std::vector<int>{1}));
    // Command 1 is sent with empty text.
    EXPECT_TRUE(TestoDi(banco->Richieste().back()).isEmpty());
    EXPECT_TRUE(log.contains("chiudi stato 5"));
    // A second tick while the close flag is still set must not send command 1 again.
    Timer1Tick();
    EXPECT_EQ(Comandi(), (std::vector<int>{1})) << "command 1 is sent once";
}

// The first offline switch (PrimoAvvio 1) loads the default configuration with code 18. Later
// switches load nothing and do not start the flashing.
TEST_F(Ciclo_, FirstSwitchToOfflineLoadsTheDefaultTemplateTheSecondLoadsNothing)
{
    RegistraTutto();
    SuffissoTitolo = " - [old] ";
    // Seeds a live value and the identification record, so their clearing at the switch is
    // visible.
    Messaggi[MsgLive].Valore[5] = 99;
    Messaggi[MsgIdFirmware].Risposta = "record";
    ASSERT_EQ(PrimoAvvio, 1);
    FlagOffline = 1;
    Timer1Tick();
    EXPECT_EQ(StatoComunicazione, 4);
    EXPECT_EQ(PrimoAvvio, 0);
    EXPECT_TRUE(log.contains(Titolo(" - [Voce 47]  - [old] ")));
    EXPECT_TRUE(log.contains("offline 1"));
    EXPECT_TRUE(log.contains("lampeggio"));
    // The default configuration is loaded through code 18 from PathConfigDefault.
    EXPECT_TRUE(log.contains("carica 18 " + PathConfigDefault));
    // The old suffix is shown once after the offline tag, then cleared.
    EXPECT_EQ(SuffissoTitolo, "");
    EXPECT_EQ(RichiestaPendente, 0);
    EXPECT_EQ(Messaggi[MsgLive].Valore[5], 0);
    EXPECT_TRUE(Messaggi[MsgIdFirmware].Risposta.isEmpty());
    // Command 4 is the only command the switch sends.
    EXPECT_EQ(Comandi(), (std::vector<int>{4}));

    log.clear();
    // Clears the file slot, so any load in the second switch would have to come from the switch
    // itself.
    FileDaCaricare.clear();
    FlagOffline = 1;
    Timer1Tick();
    EXPECT_EQ(StatoComunicazione, 4);
    EXPECT_TRUE(log.filter("carica").isEmpty());
    EXPECT_FALSE(log.contains("lampeggio"));
    EXPECT_EQ(RichiestaPendente, 0);
}

// When the logger page opens a trace before any connection, its file replaces the default
// configuration, and the trace is opened only after the load.
TEST_F(Ciclo_, TraceOpenedBeforeAnyConnectionLoadsItsOwnFileThenOpensTheTrace)
{
    RegistraTutto();
    Pagine.FrmLogger_ApriFileLogger = [this] { log << "apri traccia"; };
    // The logger page's Open: offline flag, its file stored straight into the slot.
    FlagOffline = 1;
    ApriLoggerRichiesto = true;
    // Stores the file and posts the load request directly, as the logger page's Open does.
    FileDaCaricare = "/data/trace.vfl.car";
    RichiestaPendente = RichiestaCaricaFile;
    Timer1Tick();
    EXPECT_TRUE(log.contains("carica 18 /data/trace.vfl.car"));
    // Even though this is the first switch, PathConfigDefault is never loaded.
    EXPECT_TRUE(log.filter(PathConfigDefault).isEmpty());
    // The trace is opened after the load has logged its line.
    EXPECT_GT(log.indexOf("apri traccia"), log.indexOf("carica 18 /data/trace.vfl.car"));
    EXPECT_FALSE(ApriLoggerRichiesto);
    EXPECT_EQ(RichiestaPendente, 0);
}

TEST_F(Ciclo_, CalibrationFlagRunsTheCalibrationInTheSameTick)
{
    RegistraTutto();
    // Logs the state the calibration runs in, then sets 2, as a finished calibration would.
    Ciclo.EseguiTaratura = [this] { log << QString("taratura stato %1").arg(StatoComunicazione); StatoComunicazione = 2; };
    StatoComunicazione = 2;
    FlagAvvioTaratura = 1;
    Timer1Tick();
    // The calibration runs in state 7, in the same tick that saw the flag.
    EXPECT_EQ(log, QStringList{"taratura stato 7"});
    EXPECT_EQ(StatoComunicazione, 2);
}

// A restore armed with -1 is consumed by the next search. It runs only when that search leaves the
// program connected (state 2).
TEST_F(Ciclo_, CalibrationRestoreRunsOnlyAfterASearchThatConnected)
{
    int ripristini = 0;
    Ciclo.RipristinaDopoTaratura = [&] { ++ripristini; };
    for (bool connette : {false, true}) {
        Ciclo.RicercaEcu = [connette] { StatoComunicazione = connette ? 2 : 0; };
        // Re-arms the restore before each search, so both passes start alike.
        FlagRipristinoTaratura = -1;
        FlagRicercaEcu = 1;
        Timer1Tick();
        // The flag reads 0 after the search whether the restore ran or not.
        EXPECT_EQ(FlagRipristinoTaratura, 0);
        EXPECT_EQ(ripristini, connette ? 1 : 0);
    }
}

// --- offline execution ---------------------------------------------------------------

// Every code posted offline: only local copies change (no pipe traffic), the
// slot is emptied in the same tick, the live values 0..32 and the
// identification record read 0 afterwards and the key bit is off.
TEST_F(Ciclo_, EveryOfflineRequestClearsTheLiveValuesAndTheSlot)
{
    // Every code that can be posted offline; the same list appears in the not-saved test below.
    const int32_t codici[] = {2,  4,  7,  8,  11, 12, 13, 14, 15, 16, 18, 19, 20, 21, 22, 23, 24, 25, 27,
                              28, 31, 32, 33, 36, 38, 39, 40, 41, 48, 49, 50, 51, 53, 54, 55, 56, 57, 58};
    for (int32_t codice : codici) {
        SCOPED_TRACE(codice);
        StatoComunicazione = 4;
        Messaggio& live = Messaggi[MsgLive];
        // Fills every field with 7, so fields the request clears stand out.
        std::fill(live.Valore.begin(), live.Valore.end(), 7);
        // After the tick, 0x13 is expected to read 0x12: only bit 0 (the key bit) is cleared.
        live.Valore[37] = 0x13;
        Messaggi[MsgIdFirmware].Risposta = "id";
        banco->PulisciTraccia();
        ASSERT_TRUE(RichiediOperazione(codice));
        Timer1Tick();
        EXPECT_EQ(RichiestaPendente, 0);
        EXPECT_EQ(StatoComunicazione, 4);
        for (int f = 0; f < live.NumeroCampi(); ++f)
            EXPECT_EQ(live.Valore[f], f <= 32 ? 0 : f == 37 ? 0x12 : 7) << "field " << f;
        EXPECT_TRUE(Messaggi[MsgIdFirmware].Risposta.isEmpty());
        // No command reaches the link offline.
        EXPECT_TRUE(Comandi().empty());
    }
}

// What the fitter changes offline stays "not saved" until a file holds it:
// every code whose offline execution changes the copies marks it, the
// others (reads, the save itself, operations on the car alone, codes with
// no offline action) do not; a save of the copies clears it.
TEST_F(Ciclo_, OfflineChangesCountAsNotSavedUntilAFileHoldsThem)
{
    // A no-op loader, so codes that load files leave only the flag to check.
    Ciclo.CaricaFileOffline = [](int32_t, const QString&) {};
    // Codes whose offline run leaves ModificheOfflineNonSalvate false; each other code in the list
    // sets it.
    const std::set<int32_t> nessunCambio = {2, 4, 8, 12, 19, 20, 22, 31, 32, 33, 36, 48, 55, 56, 58};
    const int32_t codici[] = {2,  4,  7,  8,  11, 12, 13, 14, 15, 16, 18, 19, 20, 21, 22, 23, 24, 25, 27,
                              28, 31, 32, 33, 36, 38, 39, 40, 41, 48, 49, 50, 51, 53, 54, 55, 56, 57, 58};
    PrimoAvvio = 0;
    for (int32_t codice : codici) {
        SCOPED_TRACE(codice);
        StatoComunicazione = 4;
        // Reset before each code, so each result comes from that code alone.
        ModificheOfflineNonSalvate = false;
        ASSERT_TRUE(RichiediOperazione(codice));
        Timer1Tick();
        EXPECT_EQ(ModificheOfflineNonSalvate, nessunCambio.count(codice) == 0);
    }

    // Saved into a file: nothing is left to lose.
    ModificheOfflineNonSalvate = true;
    // A successful save of the local copies clears the not-saved flag.
    ASSERT_TRUE(SalvaCopieLocali(dir.filePath("saved.car")));
    EXPECT_FALSE(ModificheOfflineNonSalvate);
    // A file that cannot be written saves nothing.
    ModificheOfflineNonSalvate = true;
    // The directory does not exist, so the save fails and the flag stays set.
    EXPECT_FALSE(SalvaCopieLocali(dir.filePath("missing/saved.car")));
    EXPECT_TRUE(ModificheOfflineNonSalvate);
}

// The loads the program makes by itself are no change of the fitter's: the
// default template of the first switch to offline, the configuration beside
// a trace being opened. A file the fitter opens is.
TEST_F(Ciclo_, OnlyTheFittersLoadsCountAsOfflineChanges)
{
    RegistraTutto();
    FlagOffline = 1;
    Timer1Tick();
    ASSERT_TRUE(log.contains("carica 18 " + PathConfigDefault));
    // The default configuration loaded by the first offline switch leaves the flag false.
    EXPECT_FALSE(ModificheOfflineNonSalvate) << "the default template";

    Pagine.FrmLogger_ApriFileLogger = [] {};
    ApriLoggerRichiesto = true;
    // Posts the trace's configuration the way the logger page does, without RichiediOperazione.
    FileDaCaricare = "/data/trace.vfl.car";
    RichiestaPendente = RichiestaCaricaFile;
    Timer1Tick();
    ASSERT_TRUE(log.contains("carica 18 /data/trace.vfl.car"));
    EXPECT_FALSE(ModificheOfflineNonSalvate) << "the configuration of a trace";

    for (int32_t codice : {RichiestaCaricaFile, RichiestaCaricaFileCompensazioni}) {
        SCOPED_TRACE(codice);
        ModificheOfflineNonSalvate = false;
        // These two load codes, posted through RichiediOperazione with a file, set the flag.
        ASSERT_TRUE(RichiediOperazione(codice, true, [] { FileDaCaricare = "/data/car.car"; }));
        Timer1Tick();
        EXPECT_TRUE(ModificheOfflineNonSalvate) << "a file the fitter opened";
    }
}

struct CasoOffline {
    int32_t codice;
    // Sets up the inputs the code reads before the request is posted.
    std::function<void()> prepara;
    // Checks the local copies and the page-hook log the code produced.
    std::function<void(const QStringList& log)> verifica;
};

TEST_F(Ciclo_, EachOfflineCodeChangesWhatItsRowSays)
{
    // True when the reply starts with 42 01, then its length minus 2, then the command byte, then
    // 0. For example, a 40-byte reply with command 0x0E must start 42 01 26 0E 00.
    auto inizio = [](int m, uint8_t cmd) {
        return Messaggi[m].Risposta.left(5) == QByteArray::fromHex("4201") + char(Messaggi[m].Risposta.size() - 2) + char(cmd) + '\0';
    };
    // A modification list counts as emptied when it holds a single entry whose Campo is -1.
    auto vuota = [](const ListaModifiche& l) { return l.size() == 1 && l[0].Campo == -1; };
    const QByteArray tramaRit = QByteArray::fromHex("410206" "3D" "0102030A");
    const std::vector<CasoOffline> casi{
        {7, [] { ModificheMessaggio3 = {{5, 2, 0}}; },
         [&](const QStringList&) {
             // Code 7 writes value 5 into field 2 of message 3, rebuilds the reply with command
             // 0x0E and empties the list.
             EXPECT_EQ(Messaggi[3].Valore[2], 5);
             EXPECT_TRUE(inizio(3, 0x0E));
             EXPECT_TRUE(vuota(ModificheMessaggio3));
         }},
        {16, [] { ModificheMessaggio3 = {{6, 2, 0}}; }, [](const QStringList&) { EXPECT_EQ(Messaggi[3].Valore[2], 6); }},
        {27, [] { ModificheMessaggio2 = {{1, 2, 0x10}}; },
         [&](const QStringList&) {
             // After code 27, bit 0x10 of message 2's field 2 must be set, and the reply is
             // rebuilt with command 0x0D.
             EXPECT_EQ(Messaggi[2].Valore[2] & 0x10, 0x10);
             EXPECT_TRUE(inizio(2, 0x0D));
         }},
        {40, [] { ModificheMessaggio11 = {{9, 1, 0}}; },
         [&](const QStringList&) {
             EXPECT_EQ(Messaggi[11].Valore[1], 9);
             EXPECT_TRUE(inizio(11, 0x41));
             // Code 40 applies message 11's list but, unlike code 7, keeps it.
             EXPECT_EQ(ModificheMessaggio11.size(), 1u);
             EXPECT_EQ(ModificheMessaggio11[0].Campo, 1) << "message 11's list is kept";
         }},
        {41, [] { ModificheMessaggio3 = {{3, 38, 0}}; ModificheMessaggio11 = {{4, 1, 0}}; },
         [](const QStringList&) {
             // Code 41 applies both lists, message 3's and message 11's.
             EXPECT_EQ(Messaggi[3].Valore[38], 3);
             EXPECT_EQ(Messaggi[11].Valore[1], 4);
         }},
        {21, [] { ModificheMessaggio12 = {{2, 0, 0}}; }, [&](const QStringList&) { EXPECT_EQ(Messaggi[12].Valore[0], 2); EXPECT_TRUE(inizio(12, 0x44)); }},
        {49, [] { ModificheMessaggio14 = {{2, 0, 0}}; }, [&](const QStringList&) { EXPECT_EQ(Messaggi[14].Valore[0], 2); EXPECT_TRUE(inizio(14, 0x62)); }},
        {54, [] { ModificheMessaggio15 = {{2, 0, 0}}; }, [&](const QStringList&) { EXPECT_EQ(Messaggi[15].Valore[0], 2); EXPECT_TRUE(inizio(15, 0x6E)); }},
        {14, [&] { TramaRitCom = tramaRit; },
         [](const QStringList&) {
             // Code 14 builds message 6's reply. Bytes 5 to 7 are copies of bytes 4 to 6 of
             // tramaRit, and the frame is consumed.
             EXPECT_EQ(Messaggi[6].Risposta.left(2), QByteArray::fromHex("4201"));
             EXPECT_EQ(Messaggi[6].Risposta.mid(3, 2), QByteArray::fromHex("3C00"));
             EXPECT_EQ(Messaggi[6].Risposta.mid(5, 3), QByteArray::fromHex("010203"));
             EXPECT_TRUE(TramaRitCom.isEmpty());
         }},
        {15, [&] { CompensazioneScelta = 1; TramaComGas = tramaRit; TramaComRid = tramaRit; },
         [&](const QStringList&) {
             EXPECT_EQ(Messaggi[8].Risposta.mid(3, 2), QByteArray::fromHex("3700"));
             EXPECT_TRUE(TramaComGas.isEmpty());
             // With CompensazioneScelta 1, only the gas frame is used and consumed.
             EXPECT_EQ(TramaComRid, tramaRit) << "not chosen";
         }},
        {28, [] { MatSoglieNuova.fill(3); SchedaCorrente = 20; },
         [](const QStringList& log) {
             EXPECT_EQ(MatSoglie[0], 3);
             // Code 28 copies the new thresholds, refreshes the parameter page and stretches the
             // bar, in that order.
             EXPECT_EQ(log, (QStringList{"param", "barra"}));
         }},
        {50, [] { MatSoglieNuova.fill(0); MatSoglieNuova[15] = 0x08; SchedaCorrente = 2; },
         [](const QStringList& log) {
             EXPECT_EQ(MatSoglie[15], 0x08);
             EXPECT_EQ(log, (QStringList{"scheda 23", "config", "barra"}));
         }},
        {24, [] { Retta.Offset = 1; },
         [](const QStringList& log) {
             // Code 24 sets bit 0x04 of MatSoglie[15], writes 1.0 into entry 180 of the correction
             // table and calls the three page hooks in order.
             EXPECT_EQ(MatSoglie[15] & 0x04, 0x04);
             EXPECT_FLOAT_EQ(TabellaCorrezioni[180], 1.0f);
             EXPECT_EQ(log, (QStringList{"mappetta", "punti", "ridisponi"}));
         }},
        {51, [] {}, [](const QStringList& log) { EXPECT_EQ(log.last(), "scheda 6"); }},
        {23, [] {}, [](const QStringList& log) { EXPECT_EQ(log, (QStringList{"assi", "assi small"})); }},
        {38, [] {}, [](const QStringList& log) { EXPECT_EQ(log, QStringList{"obd vista"}); }},
        {53, [] { FileDaCaricare = "/x.xar"; },
         [](const QStringList& log) { EXPECT_EQ(log.first(), "carica 53 /x.xar"); EXPECT_TRUE(log.contains("config")); }},
        {13, [] {
             // Count request: the copy says 3 cylinders, and the request carries state 3.
             Messaggio3Cilindri = Messaggi[3];
             Messaggio3Cilindri.Valore[0] = 3;
             Messaggio3Cilindri.Valore[1] = 3;
             TipoRichiestaIniettori = RichiestaNumeroCilindri;
             StatoRichiestoIniettori = 3;
         },
         [&](const QStringList& log) {
             EXPECT_EQ(Messaggi[3].Valore[1], 3);
             EXPECT_EQ(Messaggi[3].Valore[0], 3);
             for (int i = 0; i < 8; ++i)
                 EXPECT_EQ(Messaggi[3].Valore[16 - i], i < 3 ? 1 : 0) << i;
             EXPECT_TRUE(inizio(3, 0x0E));
             EXPECT_EQ(log, (QStringList{"iniettori", "config"}));
             // The request's type and state are reset after use, so a later code 13 cannot replay
             // them.
             EXPECT_EQ(TipoRichiestaIniettori, NessunaRichiestaIniettori) << "arguments used up";
             EXPECT_EQ(StatoRichiestoIniettori, -1);
         }},
        // A mode change of one injector after a count change: the old copy
        // must not bring its count (and coils) back.
        {13, [] {
             Messaggi[3].Valore[1] = 3;
             Messaggi[3].Valore[0] = 2;
             Messaggio3Cilindri = Messaggi[3];
             // The stored copy says 6 cylinders, while the live message says 3 and 2.
             Messaggio3Cilindri.Valore[0] = 6;
             Messaggio3Cilindri.Valore[1] = 6;
             TipoRichiestaIniettori = RichiestaUnIniettore;
             ValoreRichiestaIniettori = 1;
             StatoRichiestoIniettori = 4;
         },
         [&](const QStringList&) {
             // A one-injector request keeps the live count and mode instead of taking them from
             // the older copy.
             EXPECT_EQ(Messaggi[3].Valore[1], 3);
             EXPECT_EQ(Messaggi[3].Valore[0], 2);
             EXPECT_EQ(TipoRichiestaIniettori, NessunaRichiestaIniettori);
         }},
        {11, [] {}, [](const QStringList& log) { EXPECT_TRUE(log.isEmpty()); }},
        // The injector type: both halves on the local copies, as online.
        {57, [] {
             ModificheMessaggio3 = {{301, 4, 0}, {2400, 36, 0}};
             ModificheMessaggio15 = {{1300, 0, 0}};
         },
         [&](const QStringList&) {
             EXPECT_EQ(Messaggi[3].Valore[4], 301);
             EXPECT_EQ(Messaggi[3].Valore[36], 2400);
             EXPECT_EQ(Messaggi[15].Valore[0], 1300);
             EXPECT_TRUE(inizio(3, 0x0E));
             EXPECT_TRUE(inizio(15, 0x6E));
             EXPECT_TRUE(vuota(ModificheMessaggio3));
             EXPECT_TRUE(vuota(ModificheMessaggio15));
         }},
    };
    for (const CasoOffline& c : casi) {
        SCOPED_TRACE(c.codice);
        QStringList log;
        // Resets every page hook, so a hook set for one case cannot log during the next.
        Pagine = ServiziPagine();
        Pagine.FrmParam_AggiornaSelezioni = [&] { log << "param"; };
        Pagine.FrmConfig_AggiornaSelezioni = [&] { log << "config"; };
        Pagine.FrmBar_StretchBarra = [&] { log << "barra"; };
        Pagine.MDIFrm_SelezioneScheda = [&](int p) { log << QString("scheda %1").arg(p); };
        Pagine.FrmMappetta_DisponiRegioniCarico = [&] { log << "mappetta"; };
        Pagine.FrmRetta_CalcolaPuntiDaTabellaCorrezioni = [&] { log << "punti"; };
        Pagine.FrmRetta_Ridisponi_TabMod = [&] { log << "ridisponi"; };
        Pagine.FrmMatrix_CaricaAssiInMatrice = [&] { log << "assi"; };
        Pagine.FrmMatSim_CaricaAssiInMatrice = [&] { log << "assi small"; };
        Pagine.FrmObd_AggiornaVisualizzazione = [&] { log << "obd vista"; };
        Pagine.FrmInjSetPopUp_AggiornaSelezioni = [&](bool) { log << "iniettori"; };
        Ciclo.CaricaFileOffline = [&](int32_t k, const QString& p) { log << QString("carica %1 %2").arg(k).arg(p); };
        // Each case starts on page 0 and offline, so page changes and offline runs are comparable
        // across cases.
        SchedaCorrente = 0;
        StatoComunicazione = 4;
        c.prepara();
        ASSERT_TRUE(RichiediOperazione(c.codice, false));
        Timer1Tick();
        EXPECT_EQ(RichiestaPendente, 0);
        c.verifica(log);
    }
}

// Derives the active-cylinder flags in fields 16 down to 9 from the count in field 1 of the
// configuration message.
TEST_F(Ciclo_, ActiveCylindersFollowTheCylinderCount)
{
    Messaggio& m3 = Messaggi[MsgConfigurazione];
    m3.Valore[1] = 3;
    // Fills fields 9 to 16 with 7, so both the 1s and the 0s written back are visible.
    for (int i = 9; i <= 16; ++i)
        m3.Valore[i] = 7;
    AggiornaCilindriAttivi();
    for (int i = 0; i < 8; ++i)
        EXPECT_EQ(m3.Valore[16 - i], i < 3 ? 1 : 0) << i;
}

} // namespace
