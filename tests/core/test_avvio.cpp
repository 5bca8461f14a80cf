/*
 * Tests the start-up run by EseguiAvvio, which calls the step callables of a PassiAvvio in a fixed
 * order. It stops at the first step that throws ErroreAvvio, shows one critical message box and
 * returns non-zero. The fixture resets the core globals around every test, deletes any main window
 * start-up made and clears the dictionary and title, so no test sees another's state. Registratori
 * swaps every step for one that records its own name. PassiReali keeps the real steps but moves
 * the base folder into a temporary folder and silences the two steps that would wait for a user.
 */
#include "core/Avvio.h"
#include "core/Lingue.h"
#include "core/ModGlobFunct.h"
#include "core/Pipe.h"
#include "core/SetCom.h"
#include "support/Supporto.h"
#include "ui/shell/MDIFrm.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <string>
#include <vector>

namespace {

class Avvio : public ::testing::Test {
protected:
    void SetUp() override
    {
        AssicuraApplicazione();
        ReimpostaGlobaliCore();
        ASSERT_TRUE(tmp.isValid());
    }
    void TearDown() override
    {
        // Start-up's last real step leaves the main window in this global; deleting it here keeps
        // the next test from finding it.
        delete FinestraPrincipale;
        Lingue = ClsLingue();
        // Reset again after the test so paths and flags set by start-up do not carry into the next
        // test.
        ReimpostaGlobaliCore();
        TitoloApplicazione.clear();
    }

    // Every step records its name.
    PassiAvvio Registratori()
    {
        PassiAvvio p;
        // reg returns a step that appends nome to eseguiti; nome is always a string literal here,
        // so the captured pointer stays valid as long as the steps do.
        auto reg = [this](const char* nome) { return [this, nome] { eseguiti.push_back(nome); }; };
        p.Tavolozza = reg("Tavolozza");
        p.Locale = reg("Locale");
        p.VersioneSistema = reg("VersioneSistema");
        p.CartellaBase = reg("CartellaBase");
        p.Percorsi = reg("Percorsi");
        p.CaricaFileScale = reg("CaricaFileScale");
        p.CartellaDati = reg("CartellaDati");
        p.IdFirmware = reg("IdFirmware");
        p.ProcessoCom = reg("ProcessoCom");
        p.Dizionario = reg("Dizionario");
        p.SceltaLingua = reg("SceltaLingua");
        p.TabellaMessaggi = reg("TabellaMessaggi");
        p.TabelleTipi = reg("TabelleTipi");
        p.FattoriK = reg("FattoriK");
        p.PrimoAvvio = reg("PrimoAvvio");
        p.FinestraPrincipale = reg("FinestraPrincipale");
        return p;
    }

    QTemporaryDir tmp;
    std::vector<std::string> eseguiti;
    RegistroBox box; // no real box may wait for a click
};

TEST_F(Avvio, IPassiSeguonoLOrdineDiAvvio)
{
    EXPECT_EQ(EseguiAvvio(Registratori()), 0);
    // All sixteen step names in the order EseguiAvvio must call them; a skipped, repeated or
    // reordered step makes the vectors differ.
    const std::vector<std::string> ordine{
        "Tavolozza", "Locale", "VersioneSistema", "CartellaBase", "Percorsi",        "CaricaFileScale",
        "CartellaDati", "IdFirmware",     "ProcessoCom",  "Dizionario",      "SceltaLingua",
        "TabellaMessaggi", "TabelleTipi", "FattoriK",     "PrimoAvvio",      "FinestraPrincipale"};
    EXPECT_EQ(eseguiti, ordine);
}

TEST_F(Avvio, UnPassoCheFallisceFermaLAvvioConUnMessaggio)
{
    RegistroBox box;
    PassiAvvio p = Registratori();
    // The failing data-folder step's text must reach the box still naming the folder.
    p.CartellaDati = [] { throw ErroreAvvio("the data folder \"/x/Data/\" cannot be created (Permission denied)"); };
    EXPECT_NE(EseguiAvvio(p), 0);
    ASSERT_EQ(box.mostrati.size(), 1u);
    EXPECT_TRUE(box.mostrati[0].testo.contains("/x/Data/"));
    EXPECT_EQ(box.mostrati[0].icona, QMessageBox::Critical);
    // CaricaFileScale comes just before CartellaDati in the order, so it is the last name recorded
    // when CartellaDati throws.
    EXPECT_EQ(eseguiti.back(), "CaricaFileScale"); // nothing after the failed step ran
}

// The real steps with the base folder moved into a temporary folder.
PassiAvvio PassiReali(const QString& base)
{
    PassiAvvio p = PassiAvvioProgramma();
    // The fixture's tmp path has no trailing slash, and the data folder is expected at base +
    // "/Data/".
    p.CartellaBase = [base] { CartellaBase = base; };
    // The communication process and the first-start language window have
    // tests of their own; here they would only wait for a user.
    p.ProcessoCom = [] {};
    p.SceltaLingua = [] {};
    return p;
}

TEST_F(Avvio, LaCartellaDatiVieneCreataQuandoManca)
{
    PassiAvvio p = PassiReali(tmp.path());
    // A null step is allowed: start-up still returns 0, and this test makes no main window.
    p.FinestraPrincipale = nullptr;
    ASSERT_FALSE(QDir(tmp.filePath("Data")).exists());
    EXPECT_EQ(EseguiAvvio(p), 0);
    EXPECT_TRUE(QDir(tmp.filePath("Data")).exists());
    EXPECT_EQ(CartellaDati, tmp.path() + "/Data/");
}

TEST_F(Avvio, UnaCartellaDatiPresenteResta)
{
    // Seeds an existing data folder with one file whose bytes are checked after start-up, to show
    // the step neither empties nor rewrites it.
    ASSERT_TRUE(QDir(tmp.path()).mkdir("Data"));
    QFile f(tmp.filePath("Data/Costruttori.txt"));
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write("FIAT\r\n");
    f.close();

    PassiAvvio p = PassiReali(tmp.path());
    p.FinestraPrincipale = nullptr;
    EXPECT_EQ(EseguiAvvio(p), 0);
    EXPECT_EQ(QDir(tmp.filePath("Data")).entryList(QDir::NoDotAndDotDot | QDir::AllEntries),
              QStringList{"Costruttori.txt"});
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    EXPECT_EQ(f.readAll(), "FIAT\r\n");
}

TEST_F(Avvio, UnaCartellaDatiImpossibileFinisceLAvvio)
{
    RegistroBox box;
    // tmp/manca does not exist, so creating manca/Data fails; the box must name the folder and
    // carry the system's error text, and start-up must stop before the main window.
    const QString base = tmp.filePath("manca"); // its parent level does not exist
    EXPECT_NE(EseguiAvvio(PassiReali(base)), 0);
    ASSERT_EQ(box.mostrati.size(), 1u);
    EXPECT_TRUE(box.mostrati[0].testo.contains(base + "/Data/")) << box.mostrati[0].testo.toStdString();
    EXPECT_TRUE(box.mostrati[0].testo.contains("No such file or directory")) << box.mostrati[0].testo.toStdString();
    EXPECT_EQ(FinestraPrincipale, nullptr);
}

TEST_F(Avvio, IPercorsiSonoCostruitiSullaCartellaBase)
{
    PassiAvvio p = PassiReali(tmp.path());
    p.FinestraPrincipale = nullptr;
    // Non-default values set before start-up show that the steps overwrite them: the port becomes
    // 19, the firmware address "00FFE000" and PrimoAvvio 1.
    UltimaPortaCom = 3;
    IndirizzoIdFirmware = "x";
    PrimoAvvio = 0;
    ASSERT_EQ(EseguiAvvio(p), 0);
    EXPECT_EQ(PathSetCom, tmp.path() + "/bin/SetCom.ini");
    EXPECT_EQ(PathSatoTun4, tmp.path() + "/Tune/SatoTun4.txt");
    EXPECT_EQ(PathLoggerTmp, tmp.path() + "/bin/Logger.tmp");
    EXPECT_EQ(UltimaPortaCom, 19);
    EXPECT_EQ(IndirizzoIdFirmware, "00FFE000");
    EXPECT_EQ(PrimoAvvio, 1);
    EXPECT_EQ(SeparatoreDecimale, QLocale().decimalPoint());
}

TEST_F(Avvio, LaCartellaBaseEIlPadreDellaCartellaDelProgramma)
{
    // Only the real base-folder step is run, called directly without EseguiAvvio.
    PassiAvvio p = PassiAvvioProgramma();
    p.CartellaBase();
    EXPECT_EQ(CartellaBase, CartellaPadre(QCoreApplication::applicationDirPath()));
}

TEST_F(Avvio, LaFinestraPrincipaleSiApreMassimizzataConITimer)
{
    // Runs every real step including the main window, which must open maximized with Timer1 at 50
    // ms, Timer2 at 100 ms and the ECU search flag set.
    ASSERT_EQ(EseguiAvvio(PassiReali(tmp.path())), 0);
    ASSERT_NE(FinestraPrincipale, nullptr);
    EXPECT_TRUE(FinestraPrincipale->windowState() & Qt::WindowMaximized);
    EXPECT_TRUE(FinestraPrincipale->Timer1.isActive());
    EXPECT_EQ(FinestraPrincipale->Timer1.interval(), 50);
    EXPECT_TRUE(FinestraPrincipale->Timer2.isActive());
    EXPECT_EQ(FinestraPrincipale->Timer2.interval(), 100);
    EXPECT_EQ(FlagRicercaEcu, 1);
    EXPECT_TRUE(FinestraPrincipale->windowTitle().endsWith("3.02.04 - 14/03/2011"));
}

TEST_F(Avvio, IlTitoloEDizionarioVoceZeroPiuVersione)
{
    // The dictionary step of start-up loads "lng/diz.diz" of the base folder.
    ASSERT_TRUE(QDir(tmp.path()).mkpath("lng"));
    // A failed ASSERT inside this lambda returns only from the lambda, so the test goes on and
    // fails later at the title checks.
    const auto scrivi = [&](const char* nome, const QByteArray& testo) {
        QFile f(tmp.filePath(nome));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(testo);
    };
    // The two lines starting with # come before the entries, so "Gas Tool" is entry zero; diz.con
    // holds 0 instead of the shipped -1.
    scrivi("lng/diz.diz", "###\r\n#English\r\nGas Tool\r\nSecond\r\n");
    scrivi("lng/diz.con", "0\r\n");

    PassiAvvio p = PassiReali(tmp.path());
    ASSERT_EQ(EseguiAvvio(p), 0);
    EXPECT_EQ(FinestraPrincipale->windowTitle(), "Gas Tool 3.02.04 - 14/03/2011");
    EXPECT_EQ(TitoloApplicazione, "Gas Tool 3.02.04 - 14/03/2011");
}

} // namespace

namespace {

// Without the communication process beside the program, start-up says so
// and the main window still opens (the test program's folder holds no Trelvo).
TEST_F(Avvio, SenzaProcessoDiComunicazioneLaFinestraSiApreComunque)
{
    RegistroBox box;
    PassiAvvio p = PassiReali(tmp.path());
    // Puts back the real launch of the communication process; with no such program beside the test
    // binary it must show error 005 while start-up still returns 0.
    p.ProcessoCom = [] { AvviaProcessoCom(); };
    ASSERT_EQ(EseguiAvvio(p), 0);
    ASSERT_FALSE(box.mostrati.empty());
    EXPECT_TRUE(box.mostrati[0].testo.contains("Error 005 - Can't create process"));
    ASSERT_NE(FinestraPrincipale, nullptr);
    EXPECT_TRUE(FinestraPrincipale->isVisible());
    EXPECT_FALSE(ProcessoComAttivo());
}

// A base folder without the message table and the dictionary: each is said
// once, naming its file, and the table's absence is remembered for the
// search (which then leaves the program offline).
TEST_F(Avvio, TabellaEDizionarioMancantiSonoDettiUnaVoltaCiascuno)
{
    // Paths point into the empty temporary folder, so neither the dictionary nor the message table
    // exists; the two steps are called directly.
    ImpostaPercorsi(tmp.path());
    const PassiAvvio p = PassiAvvioProgramma();
    p.Dizionario();
    p.TabellaMessaggi();
    ASSERT_EQ(box.mostrati.size(), 2u);
    EXPECT_TRUE(box.mostrati[0].testo.contains("diz.diz")) << qPrintable(box.mostrati[0].testo);
    EXPECT_TRUE(box.mostrati[1].testo.contains("SetCom.ini")) << qPrintable(box.mostrati[1].testo);
    EXPECT_FALSE(ErroreTabellaMessaggi.isEmpty());

    // An empty table is no better than a missing one.
    ASSERT_TRUE(QDir().mkpath(tmp.filePath("bin")));
    // PathSetCom is base/bin/SetCom.ini; an empty file there makes the table step show a third box
    // saying the table is unusable.
    QFile f(PathSetCom);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.close();
    p.TabellaMessaggi();
    ASSERT_EQ(box.mostrati.size(), 3u);
    EXPECT_TRUE(box.mostrati[2].testo.contains("unusable")) << qPrintable(box.mostrati[2].testo);
}

} // namespace
