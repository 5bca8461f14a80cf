// The miscellaneous page's configuration-file, offline and play-back buttons,
// clicked on the real page with the dialogs answered by stand-ins; online
// requests run through the real dispatcher against the simulated ECU.
#include "cycle/FixtureCiclo.h"
#include "core/Dialoghi.h"
#include "files/FileConfigurazione.h"
#include "logger/Replay.h"
#include "files/ApriTutto.h"
#include "ui/maps/FrmRetta.h"
#include "ui/shell/FrmMisc.h"

#include <QApplication>
#include <QDir>
#include <QFileInfo>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <QDialog>

namespace {

constexpr int Marcatore = 120; // "[FrmMisc]"

// A 38-byte identification record whose firmware bytes 0 and 1 are given.
QByteArray RigaFw(uint8_t maggiore, uint8_t minore)
{
    // 38 bytes all 0x01 except the two firmware bytes. They are framed as a 0x21 reply and written
    // as upper-case hex, the form of a configuration file's [FW] line.
    QByteArray dati(38, '\x01');
    dati[0] = char(maggiore);
    dati[1] = char(minore);
    return TramaRisposta(0x21, dati).toHex().toUpper();
}

class FrmMiscFile : public FixtureCiclo {
protected:
    void SetUp() override
    {
        FixtureCiclo::SetUp();
        AssicuraApplicazione();
        ReimpostaReplay();
        // The dictionary has 200 lines. Line i reads "Voce i", except 100 and 120, which open
        // sections, and 121 .. 139, which read M_1 .. M_19. Texts such as "Voce 29" therefore name
        // general entries by index.
        QByteArray diz = "###\r\n#English\r\n";
        for (int i = 0; i < 200; ++i) {
            QByteArray voce = "Voce " + QByteArray::number(i);
            if (i == 100)
                voce = "[Frm_Firmware]";
            else if (i == Marcatore)
                voce = "[FrmMisc]";
            else if (i > Marcatore && i <= Marcatore + 19)
                voce = "M_" + QByteArray::number(i - Marcatore);
            diz += voce + "\r\n";
        }
        ASSERT_TRUE(ScriviFileProva(dir.filePath("diz.diz"), diz));
        Lingue = ClsLingue();
        Lingue.SetPathDizionario(dir.filePath("diz.diz"));
        Lingue.SetPathAttualeLingua(dir.filePath("diz.con"));
        Lingue.LoadDizionario();
        TitoloApplicazione = QStringLiteral("App");
        CartellaBase = dir.path();
        CartellaDati = dir.filePath("Data");
        ASSERT_TRUE(QDir(dir.path()).mkpath("Data"));
        PathConfigDefault = dir.filePath("default.xar");
        // The default configuration carries firmware 4.6. Files written with RigaFw(4, 6) are
        // accepted and RigaFw(4, 7) is refused.
        ASSERT_TRUE(ScriviFileProva(PathConfigDefault, "[FW]\r\n" + RigaFw(4, 6) + "\r\n"));

        // "Before" is the title a test expects back whenever nothing was saved or opened.
        titolo = QStringLiteral("Before");
        Pagine.MDIFrm_Titolo = [this] { return titolo; };
        Pagine.MDIFrm_ImpostaTitolo = [this](const QString& t) { titolo = t; };
        Pagine.FrmUpdate_AvviaLampeggio = [this] { ++lampeggi; };
        // Records whether a busy cursor was still set when the play-back window appeared.
        Pagine.FrmReplay_Mostra = [this] {
            ++finestreReplay;
            cursoreAlMostra = QApplication::overrideCursor() != nullptr;
        };

        pagina = std::make_unique<FrmMisc>();
        // A null rispostaArchivio leaves the dialog unanswered, which the page reads as a cancel.
        pagina->MostraArchivio = [this] {
            ++archivi;
            modoVisto = ModoArchivio;
            // The real dialog empties the suffix before it asks.
            SuffissoTitolo.clear();
            if (rispostaArchivio)
                rispostaArchivio();
        };
        // Clearing FileDaCaricare first means a cancelled selection leaves no file name behind.
        pagina->MostraSelezAlim = [this] {
            ++selezioni;
            FileDaCaricare.clear();
            if (rispostaSelez)
                rispostaSelez();
        };
        // The page is shown and exposed so the mouse clicks reach real buttons.
        pagina->resize(1200, 600);
        pagina->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(pagina.get()));
        // Set after the page is built, so each test can see whether a click changed it.
        SuffissoTitolo = QStringLiteral(" - [old.car] ");
    }
    void TearDown() override
    {
        // The page goes before the globals are reset, and every override cursor is popped, so none
        // leaks into the next test.
        pagina.reset();
        DialogoFile = nullptr;
        ReimpostaReplay();
        while (QApplication::overrideCursor())
            QApplication::restoreOverrideCursor();
        FixtureCiclo::TearDown();
    }

    void Clic(QPushButton* b) { QTest::mouseClick(b, Qt::LeftButton); }

    // The OK of the archive dialog in save mode.
    void SalvaCome(const QString& percorso, const QString& nota = QStringLiteral("note"))
    {
        rispostaArchivio = [=] {
            FileDaSalvare = percorso;
            NotaFile = nota;
            SuffissoTitolo = ComponiSuffissoTitolo(QFileInfo(percorso).fileName());
        };
    }
    // The same for the open mode, leaving the file to load.
    void ApriCome(const QString& percorso)
    {
        rispostaArchivio = [=] {
            FileDaCaricare = percorso;
            SuffissoTitolo = ComponiSuffissoTitolo(QFileInfo(percorso).fileName());
        };
    }

    // The expected title is entry 0, the program version, the offline marker when offline, then
    // the suffix.
    QString Titolo(bool offline, const QString& suffisso) const
    {
        return QStringLiteral("Voce 0") + VersioneProgramma + (offline ? QStringLiteral(" - [Voce 47] ") : QString())
               + suffisso;
    }

    std::unique_ptr<FrmMisc> pagina;
    QString titolo;
    int lampeggi = 0, archivi = 0, selezioni = 0, finestreReplay = 0;
    int modoVisto = -1;
    bool cursoreAlMostra = false;
    std::function<void()> rispostaArchivio, rispostaSelez;
};

// --- save all --------------------------------------------------------------------

TEST_F(FrmMiscFile, SaveAllCancelledPostsNothingAndEmptiesTheNames)
{
    // The names are filled first so the cancel is seen emptying them. Mode 1 is the one the save
    // button shows; the open buttons show mode 2.
    FileDaSalvare = QStringLiteral("/x.car");
    NotaFile = QStringLiteral("old note");
    Clic(pagina->CmdSave);
    EXPECT_EQ(archivi, 1);
    EXPECT_EQ(modoVisto, 1);
    EXPECT_EQ(RichiestaPendente, 0);
    EXPECT_EQ(FileDaSalvare, "");
    EXPECT_EQ(NotaFile, "");
    EXPECT_EQ(SuffissoTitolo, " - [old.car] ");
    EXPECT_EQ(titolo, "Before");
    EXPECT_TRUE(banco->box.mostrati.empty());
}

TEST_F(FrmMiscFile, SaveAllOnlinePostsTheSaveNamesTheFileAndTheDispatcherWritesIt)
{
    // Online, the click only posts the request, sets the title and starts the blink. The file is
    // written by the dispatcher on the next Timer1Tick.
    Connetti();
    const QString percorso = dir.filePath("Data/FIAT_PUNTO_AB123CD_4_55_1_4.car");
    SalvaCome(percorso);
    Clic(pagina->CmdSave);
    EXPECT_EQ(RichiestaPendente, RichiestaSalvaFile);
    EXPECT_EQ(lampeggi, 1);
    EXPECT_EQ(titolo, Titolo(false, " - [FIAT_PUNTO_AB123CD_4_55_1_4.car] "));
    EXPECT_FALSE(QFileInfo::exists(percorso)) << "online the page itself writes nothing";

    Timer1Tick();
    EXPECT_EQ(RichiestaPendente, 0);
    EXPECT_TRUE(QFileInfo::exists(percorso));
    EXPECT_TRUE(banco->box.mostrati.empty());
    EXPECT_EQ(titolo, Titolo(false, " - [FIAT_PUNTO_AB123CD_4_55_1_4.car] "));
}

TEST_F(FrmMiscFile, ASaveTheDispatcherReportsFailedPutsTheEarlierTitleBack)
{
    Connetti();
    // The missing folder makes the dispatcher's write fail. It shows "Voce 29" and puts back the
    // title and suffix from before the click.
    SalvaCome(dir.filePath("Data/missing/a.car"));
    Clic(pagina->CmdSave);
    EXPECT_EQ(titolo, Titolo(false, " - [a.car] "));
    Timer1Tick();
    ASSERT_EQ(TestiBox(), std::vector<QString>{"Voce 29"});
    EXPECT_EQ(titolo, "Before");
    EXPECT_EQ(SuffissoTitolo, " - [old.car] ");
}

TEST_F(FrmMiscFile, AFailedSaveOfAnotherPageAfterASavedOneLeavesTheTitle)
{
    Connetti();
    SalvaCome(dir.filePath("Data/a.car"));
    Clic(pagina->CmdSave);
    Timer1Tick();
    ASSERT_TRUE(QFileInfo::exists(dir.filePath("Data/a.car")));
    ASSERT_EQ(titolo, Titolo(false, " - [a.car] "));

    // Another page's own save (a file of its choice, no archive dialog)
    // fails: the title still names the file saved before.
    ASSERT_TRUE(RichiediOperazione(RichiestaSalvaFile, true, [&] { FileDaSalvare = dir.filePath("Data/missing/b.car"); }));
    Timer1Tick();
    ASSERT_EQ(TestiBox(), std::vector<QString>{"Voce 29"});
    EXPECT_EQ(titolo, Titolo(false, " - [a.car] "));
    EXPECT_EQ(SuffissoTitolo, " - [a.car] ");
}

TEST_F(FrmMiscFile, SaveAllWithTheSlotTakenSaysSoAndChangesNothing)
{
    Connetti();
    // Taken before the click: the dialog is not even shown.
    RichiestaPendente = RichiestaLeggiErrori;
    Clic(pagina->CmdSave);
    EXPECT_EQ(archivi, 0);
    ASSERT_EQ(TestiBox(), std::vector<QString>{"M_17"});
    EXPECT_EQ(RichiestaPendente, RichiestaLeggiErrori);

    // Taken while the dialog was open (a tick posted a re-read meanwhile).
    RichiestaPendente = 0;
    banco->box.mostrati.clear();
    SalvaCome(dir.filePath("Data/a.car"));
    // The OK is copied out first because the new lambda replaces rispostaArchivio. The copy lives
    // in this scope until the click returns.
    auto ok = rispostaArchivio;
    rispostaArchivio = [&] {
        ok();
        RichiestaPendente = RichiestaLeggiErrori;
    };
    Clic(pagina->CmdSave);
    ASSERT_EQ(TestiBox(), std::vector<QString>{"M_17"});
    EXPECT_EQ(RichiestaPendente, RichiestaLeggiErrori);
    // The slot was taken after the dialog closed. The names it left are emptied and neither title
    // nor blink changes.
    EXPECT_EQ(FileDaSalvare, "");
    EXPECT_EQ(titolo, "Before");
    EXPECT_EQ(SuffissoTitolo, " - [old.car] ");
    EXPECT_EQ(lampeggi, 0);
}

TEST_F(FrmMiscFile, SaveAllOfflineWritesAtOnceFromMemoryUnderTheOfflineTitle)
{
    // State 4 is offline, and ValoriInizialiCopieLocali fills the local copies the file is written
    // from.
    StatoComunicazione = 4;
    ValoriInizialiCopieLocali();
    const QString percorso = dir.filePath("Data/offline.car");
    SalvaCome(percorso, QStringLiteral("a note"));
    Clic(pagina->CmdSave);
    EXPECT_EQ(titolo, Titolo(true, " - [offline.car] "));
    ASSERT_TRUE(QFileInfo::exists(percorso));
    EXPECT_TRUE(banco->box.mostrati.empty());

    // The same as a save from memory (the information line carries the time).
    NotaFile = QStringLiteral("a note");
    const QString confronto = dir.filePath("Data/confronto.car");
    ASSERT_TRUE(SalvaConfigurazioneDaMemoria(confronto));
    // Line index 1 is dropped from both files before comparing, since it carries the time.
    auto senzaInfo = [](QByteArray t) {
        QList<QByteArray> righe = t.split('\n');
        righe.removeAt(1);
        return righe;
    };
    EXPECT_EQ(senzaInfo(LeggiFileProva(percorso)), senzaInfo(LeggiFileProva(confronto)));
}

TEST_F(FrmMiscFile, AnOfflineSaveThatCannotWriteSaysSoAndKeepsTheTitle)
{
    StatoComunicazione = 4;
    const QString percorso = dir.filePath("Data/missing/offline.car");
    SalvaCome(percorso);
    Clic(pagina->CmdSave);
    // The failure text is M_15, a blank line, then the path with native separators.
    ASSERT_EQ(TestiBox(), std::vector<QString>{"M_15\r\n\r\n" + QDir::toNativeSeparators(percorso)});
    EXPECT_EQ(titolo, "Before");
    EXPECT_EQ(SuffissoTitolo, " - [old.car] ");
    EXPECT_FALSE(QFileInfo::exists(percorso));
}

// --- open all and restore all ---------------------------------------------------------

TEST_F(FrmMiscFile, OpenAllPostsACompatibleFileAndRefusesAnotherFirmware)
{
    Connetti();
    const QString buono = dir.filePath("Data/good.car");
    ASSERT_TRUE(ScriviFileProva(buono, "[FW]\r\n" + RigaFw(4, 6) + "\r\n"));
    ApriCome(buono);
    // Written into the ECU, the file replaces every setting: asked first.
    banco->box.risposte = {QMessageBox::Yes};
    Clic(pagina->CmdApriTutto);
    EXPECT_EQ(modoVisto, 2);
    EXPECT_EQ(RichiestaPendente, RichiestaCaricaFile);
    EXPECT_EQ(FileDaCaricare, buono);
    EXPECT_EQ(lampeggi, 1);
    EXPECT_EQ(TestiBox(), std::vector<QString>{"M_18\r\n\r\n" + QDir::toNativeSeparators(buono)});
    banco->box.mostrati.clear();

    // Another firmware; the path's markup-like text is shown as it stands.
    RichiestaPendente = 0;
    // The folder name holds "<b>" so the box is checked to show it as plain text.
    QDir(dir.path()).mkpath("Data/<b>x");
    const QString altro = dir.filePath("Data/<b>x/other.car");
    ASSERT_TRUE(ScriviFileProva(altro, "[FW]\r\n" + RigaFw(4, 7) + "\r\n"));
    ApriCome(altro);
    Clic(pagina->CmdApriTutto);
    EXPECT_EQ(RichiestaPendente, 0);
    ASSERT_EQ(TestiBox(), std::vector<QString>{"M_10\r\n\r\n" + QDir::toNativeSeparators(altro)});
    EXPECT_TRUE(TestiBox()[0].contains("<b>"));
    // The suffix still names good.car from the accepted open above.
    EXPECT_EQ(SuffissoTitolo, " - [good.car] ") << "the refused file does not name the title";

    // Cancelled: nothing.
    banco->box.mostrati.clear();
    // No answer: the dialog counts as cancelled.
    rispostaArchivio = nullptr;
    Clic(pagina->CmdApriTutto);
    EXPECT_EQ(RichiestaPendente, 0);
    EXPECT_EQ(FileDaCaricare, "");
    EXPECT_TRUE(banco->box.mostrati.empty());
}

// "Open all" on the miscellaneous page and the line page's open are one
// action: the same refusals, the same question, the same request.
struct CasoApriTutto {
    const char* nome;
    int stato;                  // 2 online, 4 offline
    int pendente;               // request in the slot at the click
    const char* file;           // named by the dialog ("" cancels)
    bool prendeSlot;            // another request takes the slot while the dialog is open
    std::vector<QMessageBox::StandardButton> risposte;
    int archivi;                // archive dialogs shown
    std::vector<QString> box;   // "%1" is the file's path
    bool postato;
};

const std::vector<CasoApriTutto> CasiApriTutto = {
    {"BusyOnlineSaysWhyBeforeTheDialog", 2, RichiestaLeggiErrori, "good.car", false, {}, 0, {"M_17"}, false},
    {"Cancelled", 2, 0, "", false, {}, 1, {}, false},
    {"AnotherFirmwareOnline", 2, 0, "other.car", false, {}, 1, {"M_10\r\n\r\n%1"}, false},
    {"AnotherFirmwareOffline", 4, 0, "other.car", false, {}, 1, {"M_10\r\n\r\n%1"}, false},
    {"OnlineNotConfirmed", 2, 0, "good.car", false, {QMessageBox::No}, 1, {"M_18\r\n\r\n%1"}, false},
    {"OnlineConfirmed", 2, 0, "good.car", false, {QMessageBox::Yes}, 1, {"M_18\r\n\r\n%1"}, true},
    {"OfflineWithoutQuestion", 4, 0, "good.car", false, {}, 1, {}, true},
    {"TakenWhileTheDialogWasOpen", 2, 0, "good.car", true, {QMessageBox::Yes}, 1, {"M_18\r\n\r\n%1", "M_17"}, false},
    {"OfflineSlotTaken", 4, RichiestaLeggiErrori, "good.car", false, {}, 1, {"M_17"}, false},
};

class ApriTuttoSullePagine : public FrmMiscFile,
                             public ::testing::WithParamInterface<std::tuple<bool, CasoApriTutto>> {};

TEST_P(ApriTuttoSullePagine, BothOpenButtonsOpenOneWay)
{
    const auto& [linea, c] = GetParam();
    std::unique_ptr<FrmRetta> retta;
    QPushButton* apri = pagina->CmdApriTutto;
    std::function<void()>* archivio = &pagina->MostraArchivio;
    if (linea) {
        retta = std::make_unique<FrmRetta>();
        retta->show();
        apri = retta->CmdModOpen;
        archivio = &retta->MostraArchivio;
        *archivio = pagina->MostraArchivio;
    }
    ASSERT_TRUE(ScriviFileProva(dir.filePath("Data/good.car"), "[FW]\r\n" + RigaFw(4, 6) + "\r\n"));
    ASSERT_TRUE(ScriviFileProva(dir.filePath("Data/other.car"), "[FW]\r\n" + RigaFw(4, 7) + "\r\n"));
    // An empty name sets no answer, so the dialog is cancelled.
    const QString percorso = *c.file ? dir.filePath(QStringLiteral("Data/") + c.file) : QString();
    if (*c.file)
        ApriCome(percorso);
    // The wrapper takes the slot after the chosen file is set, as if a tick had posted a request
    // while the dialog was open.
    if (c.prendeSlot) {
        auto scelta = rispostaArchivio;
        rispostaArchivio = [scelta] {
            scelta();
            RichiestaPendente = RichiestaLeggiErrori;
        };
    }
    StatoComunicazione = c.stato;
    RichiestaPendente = c.pendente;
    banco->box.risposte = c.risposte;

    Clic(apri);

    std::vector<QString> attesi;
    for (const QString& t : c.box)
        attesi.push_back(t.contains("%1") ? t.arg(QDir::toNativeSeparators(percorso)) : t);
    EXPECT_EQ(TestiBox(), attesi);
    // Every M_18 question must offer Yes and No with No as the default.
    for (const RichiestaBox& b : banco->box.mostrati)
        if (b.testo.startsWith("M_18")) {
            EXPECT_EQ(b.pulsanti, QMessageBox::Yes | QMessageBox::No);
            EXPECT_EQ(b.predefinito, QMessageBox::No) << "Enter writes nothing into the car";
        }
    EXPECT_EQ(archivi, c.archivi);
    // Mode 2 is the open mode; it is only checked when a dialog was shown.
    if (c.archivi > 0)
        EXPECT_EQ(modoVisto, 2);
    if (c.postato) {
        EXPECT_EQ(RichiestaPendente, RichiestaCaricaFile);
        EXPECT_EQ(FileDaCaricare, percorso);
        EXPECT_EQ(SuffissoTitolo, ComponiSuffissoTitolo(QFileInfo(percorso).fileName()));
        EXPECT_EQ(lampeggi, 1);
    } else {
        EXPECT_NE(RichiestaPendente, RichiestaCaricaFile);
        EXPECT_EQ(FileDaCaricare, "") << "no file waits for a request that was not posted";
        EXPECT_EQ(SuffissoTitolo, " - [old.car] ") << "the title names no file that was not opened";
        EXPECT_EQ(lampeggi, 0);
    }
}

// Test names read Line_ or Misc_ followed by the case name.
INSTANTIATE_TEST_SUITE_P(Casi, ApriTuttoSullePagine,
                         ::testing::Combine(::testing::Bool(), ::testing::ValuesIn(CasiApriTutto)),
                         [](const auto& info) {
                             return std::string(std::get<0>(info.param) ? "Line_" : "Misc_")
                                    + std::get<1>(info.param).nome;
                         });

// A save posted online and dropped by the search that follows a lost line
// was not written: the title goes back to what it was, naming no such file.
TEST_F(FrmMiscFile, ASaveDroppedByASearchLeavesNoTitleNamingItsFile)
{
    Connetti();
    const QString percorso = dir.filePath("Data/a.car");
    SalvaCome(percorso);
    Clic(pagina->CmdSave);
    ASSERT_EQ(RichiestaPendente, RichiestaSalvaFile);
    ASSERT_EQ(titolo, Titolo(false, " - [a.car] "));

    // The line went before the save ran: the search (which finds nothing
    // here) drops the request.
    FlagRicercaEcu = 1;
    Timer1Tick();
    EXPECT_EQ(RichiestaPendente, 0);
    EXPECT_FALSE(QFileInfo::exists(percorso));
    EXPECT_EQ(titolo, "Before");
    EXPECT_EQ(SuffissoTitolo, " - [old.car] ");
}

TEST_F(FrmMiscFile, RestoreAllPostsTheTemplateAndEmptiesTheSuffix)
{
    Connetti();
    const QString modello = dir.filePath("lng/template.xar");
    // The selection dialog names the template. Restoring from it clears the suffix, since the
    // title then names no saved file.
    rispostaSelez = [&] { FileDaCaricare = modello; };
    Clic(pagina->CmdRipristinaTutto);
    EXPECT_EQ(RichiestaPendente, RichiestaCaricaFile);
    EXPECT_EQ(FileDaCaricare, modello);
    EXPECT_EQ(SuffissoTitolo, "");
}

TEST_F(FrmMiscFile, RestoreAllCancelledOrNotTakenKeepsTheSuffix)
{
    Connetti();
    Clic(pagina->CmdRipristinaTutto); // cancelled
    EXPECT_EQ(selezioni, 1);
    EXPECT_EQ(RichiestaPendente, 0);
    EXPECT_EQ(SuffissoTitolo, " - [old.car] ");
    EXPECT_TRUE(banco->box.mostrati.empty());

    // The slot is taken while the selection is open, so the template is refused with M_17 and the
    // suffix stays.
    rispostaSelez = [&] {
        FileDaCaricare = dir.filePath("lng/template.xar");
        RichiestaPendente = RichiestaLeggiMessaggio3;
    };
    Clic(pagina->CmdRipristinaTutto);
    EXPECT_EQ(RichiestaPendente, RichiestaLeggiMessaggio3);
    EXPECT_EQ(SuffissoTitolo, " - [old.car] ");
    EXPECT_EQ(TestiBox(), std::vector<QString>{"M_17"});
}

TEST_F(FrmMiscFile, GoOfflineRaisesTheFlagOnly)
{
    StatoComunicazione = 2;
    // The go-offline button only raises FlagOffline. The state change is left to later code, so
    // the state stays 2.
    Clic(pagina->CmdRun);
    EXPECT_EQ(FlagOffline, 1);
    EXPECT_EQ(StatoComunicazione, 2);
    EXPECT_EQ(RichiestaPendente, 0);
    EXPECT_EQ(titolo, "Before");
}

// --- play-back ------------------------------------------------------------------------

TEST_F(FrmMiscFile, APlayableTraceIsLoadedAndShownOffline)
{
    // A 95-byte 0x0C reply is written as the trace's response line.
    const QByteArray f = TramaRisposta(0x0C, QByteArray(95, '\x03')).toHex().toUpper();
    const QString traccia = dir.filePath("Data/trace.vfl");
    // Header, command name, a T line at 120 and an R line at 125. Only the R line becomes a
    // play-back step, hence times {125}.
    ASSERT_TRUE(ScriviFileProva(traccia, "0 TimerApi_uSec 5 Now x\r\nCMD_READ_MEM1\r\n120 T 4102032161\r\n125 R " + f
                                             + "\r\n"));
    std::vector<RichiestaDialogoFile> richieste;
    DialogoFile = [&](QWidget*, const RichiestaDialogoFile& r) {
        richieste.push_back(r);
        return traccia;
    };
    // A stale index of 7 must be reset to 0 by the load.
    ReplayIndice = 7;
    Clic(pagina->CmdReplay);
    ASSERT_EQ(richieste.size(), 1u);
    EXPECT_FALSE(richieste[0].salva);
    EXPECT_EQ(richieste[0].cartella, CartellaDati);
    // The first filter has two spaces before its pattern.
    EXPECT_EQ(richieste[0].filtri.split(";;").first(), "View Files  (*.vfl)");
    EXPECT_TRUE(richieste[0].filtri.contains("*.txt"));
    EXPECT_EQ(ReplayTempi, std::vector<int32_t>{125});
    EXPECT_EQ(ReplayRisposte, std::vector<QString>{QString::fromLatin1(f)});
    EXPECT_EQ(ReplayIndice, 0);
    EXPECT_EQ(FlagOffline, 1);
    EXPECT_EQ(finestreReplay, 1);
    EXPECT_TRUE(cursoreAlMostra);
    // The cursor was set while the window was shown and is removed afterwards.
    EXPECT_EQ(QApplication::overrideCursor(), nullptr);
    EXPECT_TRUE(banco->box.mostrati.empty());
}

TEST_F(FrmMiscFile, ARefusedTraceLeavesThePlayBackAsItWas)
{
    // The earlier play-back data must survive every refused load unchanged.
    ReplayTempi = {1, 2};
    ReplayRisposte = {"A", "B"};
    ReplayIndice = 1;
    const QString cattiva = dir.filePath("Data/bad.vfl");
    // Neither line of this file is playable, and the second path does not exist. Both must give
    // M_16 with the path.
    ASSERT_TRUE(ScriviFileProva(cattiva, "12x R 420103FF\r\nnothing to play\r\n"));
    for (const QString& percorso : {cattiva, dir.filePath("Data/missing.vfl")}) {
        SCOPED_TRACE(percorso.toStdString());
        banco->box.mostrati.clear();
        DialogoFile = [&](QWidget*, const RichiestaDialogoFile&) { return percorso; };
        Clic(pagina->CmdReplay);
        EXPECT_EQ(TestiBox(), std::vector<QString>{"M_16\r\n\r\n" + QDir::toNativeSeparators(percorso)});
        EXPECT_EQ(ReplayTempi, (std::vector<int32_t>{1, 2}));
        EXPECT_EQ(ReplayRisposte, (std::vector<QString>{"A", "B"}));
        EXPECT_EQ(ReplayIndice, 1);
        EXPECT_EQ(FlagOffline, 0);
        EXPECT_EQ(finestreReplay, 0);
        EXPECT_EQ(QApplication::overrideCursor(), nullptr);
    }

    // A cancelled dialog: nothing, silently.
    banco->box.mostrati.clear();
    // An empty path is a cancel: no box, no flag, no cursor.
    DialogoFile = [&](QWidget*, const RichiestaDialogoFile&) { return QString(); };
    Clic(pagina->CmdReplay);
    EXPECT_TRUE(banco->box.mostrati.empty());
    EXPECT_EQ(FlagOffline, 0);
    EXPECT_EQ(QApplication::overrideCursor(), nullptr);
}

} // namespace

namespace {

// Without stand-ins the buttons open the real modal dialogs; a cancel in
// either posts nothing.
TEST_F(FrmMiscFile, TheButtonsOpenTheRealDialogsModally)
{
    ImpostaPercorsi(dir.path());
    CartellaDati = dir.filePath("Data");
    QDir(dir.path()).mkpath("lng");
    FrmMisc vera;
    vera.resize(1200, 600);
    vera.show();
    for (QPushButton* b : {vera.CmdSave, vera.CmdApriTutto, vera.CmdRipristinaTutto}) {
        SCOPED_TRACE(b->objectName().toStdString());
        QString visto;
        QTimer attesa;
        attesa.setInterval(20);
        // Every 20 ms the timer looks for an active modal QDialog, records its class and rejects
        // it, so the click returns.
        QObject::connect(&attesa, &QTimer::timeout, [&] {
            if (auto* modale = qobject_cast<QDialog*>(QApplication::activeModalWidget())) {
                visto = modale->metaObject()->className();
                attesa.stop();
                modale->reject();
            }
        });
        attesa.start();
        // A dialog that never came: the test must not hang.
        QTimer sicurezza;
        sicurezza.setSingleShot(true);
        // After 60 s any visible dialog is rejected, so a missing dialog fails the test instead of
        // hanging it.
        QObject::connect(&sicurezza, &QTimer::timeout, [&] {
            attesa.stop();
            for (QWidget* w : QApplication::topLevelWidgets())
                if (auto* d = qobject_cast<QDialog*>(w); d && d->isVisible())
                    d->reject();
        });
        sicurezza.start(60000);
        QTest::mouseClick(b, Qt::LeftButton);
        // Save and open share one dialog class; restore all uses the selection dialog.
        EXPECT_EQ(visto, b == vera.CmdRipristinaTutto ? "FrmSelezAlim" : "FrmSalvaAprifile");
        EXPECT_EQ(RichiestaPendente, 0);
        EXPECT_TRUE(banco->box.mostrati.empty());
    }
}

} // namespace
