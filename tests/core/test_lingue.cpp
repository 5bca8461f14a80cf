// The language dictionary: loading, look-ups, the current-language file and
// the shipped dictionary's alignment.
#include "core/Lingue.h"
#include "support/FileProva.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QLocale>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <set>

namespace {

// Each test gets a fresh temporary folder, the C locale and a ClsLingue pointed at diz.diz (the
// dictionary) and diz.con (the current language) inside it. Neither file exists until a test calls
// Dizionario or Corrente, so a test that writes neither sees both missing.
class LingueTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(dir.isValid());
        // Pins the default locale so every test starts from the same one, whatever the machine is
        // set to.
        QLocale::setDefault(QLocale::c());
        diz = dir.filePath("diz.diz");
        con = dir.filePath("diz.con");
        lingue.SetPathDizionario(diz);
        lingue.SetPathAttualeLingua(con);
    }
    void Dizionario(const QByteArray& testo) { ASSERT_TRUE(ScriviFileProva(diz, testo)); }
    void Corrente(const QByteArray& testo) { ASSERT_TRUE(ScriviFileProva(con, testo)); }

    QTemporaryDir dir;
    QString diz, con;
    ClsLingue lingue;
};

// Nine lines: each language opens with "###" followed by a "#Name" line. The blank line inside the
// English block is expected not to become an entry, so both languages end up with entries 0 and 1
// only.
const QByteArray NoveRighe = "###\r\n#English\r\nTitle\r\n\r\nHello\r\n###\r\n#Italiano\r\nTitolo\r\nCiao\r\n";

TEST_F(LingueTest, NineLineExampleLoadsTwoAlignedLanguages)
{
    Dizionario(NoveRighe);
    Corrente("0\r\n");
    lingue.LoadDizionario();
    // The Ubound methods give the highest index, not a count: 1 here means two languages and two
    // entries each.
    EXPECT_EQ(lingue.UboundLingue(), 1);
    EXPECT_EQ(lingue.UboundVoci(), 1);
    EXPECT_EQ(lingue.NomeLingua(0), "English");
    EXPECT_EQ(lingue.NomeLingua(1), "Italiano");
    EXPECT_EQ(lingue.VoceDizionario(0, 0), "Title");
    EXPECT_EQ(lingue.VoceDizionario(0, 1), "Hello");
    EXPECT_EQ(lingue.VoceDizionario(1, 0), "Titolo");
    EXPECT_EQ(lingue.VoceDizionario(1, 1), "Ciao");
}

TEST_F(LingueTest, OutOfRangeLookupsGiveEmptyText)
{
    Dizionario(NoveRighe);
    Corrente("0\r\n");
    lingue.LoadDizionario();
    // Indices past either end, and negative ones, give an empty text instead of failing; the
    // shipped-dictionary tests count entries on this.
    EXPECT_EQ(lingue.VoceDizionario(1, 5), "");
    EXPECT_EQ(lingue.VoceDizionario(-1, 0), "");
    EXPECT_EQ(lingue.VoceDizionario(0, -1), "");
    EXPECT_EQ(lingue.VoceDizionario(2, 0), "");
    EXPECT_EQ(lingue.NomeLingua(2), "");
    EXPECT_EQ(lingue.NomeLingua(-1), "");
}

TEST_F(LingueTest, HashesOnLastLineOpenNothingAndEmptyNameLineCounts)
{
    // Traced: the block with "#English" gives language 0; the next "###" is followed by an empty
    // line, which is taken as an empty name, so "B" is entry 0 of language 1; "#Extra" opens
    // language 2. The final "###" has no line after it and opens no fourth language, so the
    // highest index is 2.
    Dizionario("###\r\n#English\r\nA  \r\n###\r\n\r\nB\r\n###\r\n#Extra\r\n###");
    Corrente("0\r\n");
    lingue.LoadDizionario();
    ASSERT_EQ(lingue.UboundLingue(), 2);
    EXPECT_EQ(lingue.VoceDizionario(0, 0), "A  "); // blanks kept
    EXPECT_EQ(lingue.NomeLingua(1), "");
    EXPECT_EQ(lingue.VoceDizionario(1, 0), "B");
    EXPECT_EQ(lingue.NomeLingua(2), "Extra");
    EXPECT_EQ(lingue.VoceDizionario(2, 0), ""); // a language without entries has one empty entry
}

TEST_F(LingueTest, NameLinesThatAreNotHashAndName)
{
    // A name line becomes a name only when it is "#" followed by text: a bare "#" or a plain
    // "English" both leave the name empty.
    Dizionario("###\r\n#\r\nA\r\n###\r\nEnglish\r\nB\r\n");
    Corrente("0\r\n");
    lingue.LoadDizionario();
    EXPECT_EQ(lingue.NomeLingua(0), "");
    EXPECT_EQ(lingue.NomeLingua(1), "");
}

TEST_F(LingueTest, NewDictionaryAndMissingFileGiveEmptyTexts)
{
    // A dictionary that was never loaded reports 0 for both bounds.
    EXPECT_EQ(lingue.UboundLingue(), 0);
    EXPECT_EQ(lingue.UboundVoci(), 0);
    lingue.LoadDizionario(); // no diz.diz, no diz.con
    EXPECT_EQ(lingue.UboundLingue(), 0);
    EXPECT_EQ(lingue.VoceDizionario(0, 0), "");
    EXPECT_EQ(lingue.NomeLingua(0), "");
    // Loading with no current-language file creates one, and the language stays -1; the case table
    // below expects that file to hold "-1".
    EXPECT_TRUE(QFile::exists(con));
    EXPECT_EQ(lingue.IdLingua(), -1);
}

TEST_F(LingueTest, EmptyDictionaryFileHasNoLanguage)
{
    Dizionario("");
    Corrente("0\r\n");
    lingue.LoadDizionario();
    // An empty but existing file gives -1 languages, unlike the 0 that a missing file leaves. The
    // stored language 0 is not rewritten even though no language exists.
    EXPECT_EQ(lingue.UboundLingue(), -1);
    EXPECT_EQ(lingue.UboundVoci(), 0);
    EXPECT_EQ(lingue.VoceDizionario(0, 0), "");
    EXPECT_EQ(LeggiFileProva(con), "0\r\n");
}

TEST_F(LingueTest, CurrentLanguageFileCases)
{
    struct Caso {
        const char* nome;
        QByteArray contenuto; // empty name: no file
        bool esiste;
        int16_t atteso;
        // Field "dopo" is what diz.con must hold after the load; when it is empty, the file must
        // still hold exactly what the case wrote.
        QByteArray dopo;      // file content after LoadDizionario (empty: unchanged)
    };
    // The rules these cases trace: the first line that reads as a 16-bit number is taken, and
    // blanks around it are allowed. A number beyond the loaded languages (2 or 7 with languages
    // 0..1) becomes 0 and is written back. A line that is not such a number ("abc", a blank,
    // 70000) gives -1 and leaves the file as it was. A missing file gives -1 and is created
    // holding "-1".
    const Caso casi[] = {
        {"text line then 2 (beyond languages 0..1)", "lingua\r\n2\r\n", true, 0, "0\r\n"},
        {"text line then 1", "lingua\r\n1\r\n", true, 1, ""},
        {"abc", "abc\r\n", true, -1, ""},
        {"blank", " \r\n", true, -1, ""},
        {"minus one", "-1\r\n", true, -1, ""},
        {"seven with two languages", "7\r\n", true, 0, "0\r\n"},
        {"blanks around", " 1 \r\n", true, 1, ""},
        {"beyond 16 bits", "70000\r\n", true, -1, ""},
        {"missing file", "", false, -1, "-1\r\n"},
    };
    for (const Caso& c : casi) {
        SCOPED_TRACE(c.nome);
        // A new ClsLingue for each case, so a language kept from the previous case cannot hide
        // this case's file.
        ClsLingue l;
        l.SetPathDizionario(diz);
        l.SetPathAttualeLingua(con);
        Dizionario(NoveRighe);
        // Removed first, so the missing-file case really finds no file.
        QFile::remove(con);
        if (c.esiste)
            Corrente(c.contenuto);
        l.LoadDizionario();
        EXPECT_EQ(l.IdLingua(), c.atteso);
        if (!c.dopo.isEmpty())
            EXPECT_EQ(LeggiFileProva(con), c.dopo);
        else
            EXPECT_EQ(LeggiFileProva(con), c.contenuto);
    }
}

TEST_F(LingueTest, IdLinguaIsReadOnceAndKeptAndWritesOnlyAnExistingFile)
{
    Corrente("lingua\r\n2\r\n");
    // IdLingua reads the file on its first call even before any load.
    EXPECT_EQ(lingue.IdLingua(), 2); // first line that reads as a number
    Dizionario(NoveRighe);
    Corrente("0\r\n");
    lingue.LoadDizionario(); // a load reads the file again
    EXPECT_EQ(lingue.IdLingua(), 0);
    lingue.SetIdLingua(1);
    // SetIdLingua writes the number on a line of its own into the existing file.
    EXPECT_EQ(LeggiFileProva(con), "1\r\n");
    EXPECT_EQ(lingue.IdLingua(), 1);

    // Kept: no look-up reads the file again, so a change behind its back
    // and even a file that is gone go unseen ...
    Corrente("0\r\n");
    EXPECT_EQ(lingue.IdLingua(), 1);
    QFile::remove(con);
    EXPECT_EQ(lingue.IdLingua(), 1);
    // Voce(n) looks up entry n in the kept current language, 1 here.
    EXPECT_EQ(lingue.Voce(0), "Titolo");
    EXPECT_EQ(lingue.TestoSezione("[Frm_Config]", 0), "");
    EXPECT_EQ(lingue.IdLingua(), 1);

    // ... until the language is written (nothing to write into: -1) or the
    // file is named again.
    lingue.SetIdLingua(1);
    // With the file gone, SetIdLingua does not create it and the kept language falls to -1.
    EXPECT_FALSE(QFile::exists(con));
    EXPECT_EQ(lingue.IdLingua(), -1);
    Corrente("1\r\n");
    EXPECT_EQ(lingue.IdLingua(), -1);
    lingue.SetPathAttualeLingua(con);
    // Naming the file again makes the next IdLingua read it anew.
    EXPECT_EQ(lingue.IdLingua(), 1);
}

TEST_F(LingueTest, MarkerLookUps)
{
    // Each language holds Title, [FrmMisc], Language/Lingua, Port/Porta: four entries, so
    // UboundVoci is 3.
    Dizionario("###\r\n#English\r\nTitle\r\n[FrmMisc]\r\nLanguage\r\nPort\r\n"
               "###\r\n#Italiano\r\nTitolo\r\n[FrmMisc]\r\nLingua\r\nPorta\r\n");
    Corrente("1\r\n");
    lingue.LoadDizionario();
    EXPECT_EQ(lingue.CercaMarcatore("[FrmMisc]"), 1);
    // A marker that is not found gives UboundVoci()+1, here 4: one past the last entry, so any
    // lookup at or after it gives an empty text.
    EXPECT_EQ(lingue.CercaMarcatore("[frmmisc]"), lingue.UboundVoci() + 1); // exact comparison
    EXPECT_EQ(lingue.CercaMarcatore("[Frm_Config]"), 4);
    // TestoSezione(marker, n) reads entry marker+n in the current language: [FrmMisc] at 1, plus
    // 2, is entry 3, "Porta".
    EXPECT_EQ(lingue.TestoSezione("[FrmMisc]", 2), "Porta");
    EXPECT_EQ(lingue.TestoSezione("[Frm_Config]", 1), ""); // missing marker: empty texts
    EXPECT_EQ(lingue.Voce(0), "Titolo");
    lingue.SetIdLingua(0);
    EXPECT_EQ(lingue.TestoSezione("[FrmMisc]", 1), "Language"); // the language is asked again
}

// TraduciNome looks the name up in language 0's [Testi] section and returns the entry at the same
// index in the current language. A "-" there means that entry has no translation, so the name is
// returned unchanged.
TEST_F(LingueTest, NamesOfTheReferenceLanguageTranslatedThroughTheSharedSection)
{
    Dizionario("###\r\n#English\r\nTitle\r\n[Testi]\r\nNarrow band 0-1 V\r\n-\r\nHall 0-5 V\r\n"
               "###\r\n#Italiano\r\nTitolo\r\n[Testi]\r\nBanda stretta 0-1 V\r\n-\r\n-\r\n");
    Corrente("1\r\n");
    lingue.LoadDizionario();
    const struct {
        const char* nome;
        const char* mostrato;
    } casi[] = {
        {"Narrow band 0-1 V", "Banda stretta 0-1 V"},
        {"Hall 0-5 V", "Hall 0-5 V"},  // no translation: the name as it is
        {"Wide band 0-5 V", "Wide band 0-5 V"}, // not in the section
        {"Title", "Title"},            // only the shared section is searched
        {"-", "-"},
        {"", ""},
    };
    for (const auto& c : casi)
        EXPECT_EQ(lingue.TraduciNome(QString::fromUtf8(c.nome)), QString::fromUtf8(c.mostrato)) << c.nome;
    lingue.SetIdLingua(0);
    // With language 0 current, every name maps to itself.
    EXPECT_EQ(lingue.TraduciNome("Narrow band 0-1 V"), "Narrow band 0-1 V");
}

// Ritraduci(text, from, to) replaces each entry of language "from" found in the text with the
// entry at the same index in language "to". Example: in "\r\nStep 3" the entry "Step " matches and
// becomes "Passo ", while "3" is left as it is.
TEST_F(LingueTest, ATextOnScreenFollowsTheLanguage)
{
    Dizionario("###\r\n#English\r\nPress START to calibrate\r\nStep \r\nON\r\nTime: \r\n-\r\nStep 1 done\r\n"
               "###\r\n#Italiano\r\nPremere START per tarare\r\nPasso \r\nACCESO\r\nTempo: \r\n-\r\nPasso 1 fatto\r\n");
    Corrente("0\r\n");
    lingue.LoadDizionario();
    const struct {
        const char* testo;
        const char* tradotto;
    } casi[] = {
        {"Press START to calibrate", "Premere START per tarare"},
        {"\r\nStep 3", "\r\nPasso 3"},                       // an entry and a number after it
        {"Time: 1'5\"40", "Tempo: 1'5\"40"},
        {"Step 1 done", "Passo 1 fatto"},                     // the longest entry wins
        {"Step 1 done\r\n\r\nC:/Tune/x.txt\r\nON", "Passo 1 fatto\r\n\r\nC:/Tune/x.txt\r\nACCESO"},
        {"ONE", "ONE"},                                       // a whole word only
        {"Step ON", "Passo ACCESO"},                          // an entry right after an entry
        {"Press START to calibrate ON", "Premere START per tarare ACCESO"}, // ... or after a blank
        {"Step 3 ON", "Passo 3 ON"},                          // after a number: data, left alone
        {"-", "-"},                                           // the placeholder is no text
        {"1500 rpm", "1500 rpm"},
        {"", ""},
    };
    for (const auto& c : casi) {
        // Each case is checked in both directions, so the rules must hold for Italian to English
        // as well.
        EXPECT_EQ(lingue.Ritraduci(QString::fromUtf8(c.testo), 0, 1), QString::fromUtf8(c.tradotto)) << c.testo;
        EXPECT_EQ(lingue.Ritraduci(QString::fromUtf8(c.tradotto), 1, 0), QString::fromUtf8(c.testo)) << c.tradotto;
    }
    // The same language, a language the dictionary lacks and a negative one all return the text
    // untouched.
    EXPECT_EQ(lingue.Ritraduci("Step 3", 0, 0), "Step 3");
    EXPECT_EQ(lingue.Ritraduci("Step 3", 0, 5), "Step 3") << "a language the dictionary lacks changes nothing";
    EXPECT_EQ(lingue.Ritraduci("Step 3", -1, 1), "Step 3");
}

// The optional second argument names the language to search in. Language 1 has two entries and no
// marker, so it gives UboundVoci()+1, which is 2.
TEST_F(LingueTest, MarkerSearchedInTheCurrentLanguage)
{
    Dizionario("###\r\n#English\r\n[Frm_Matrix]\r\nA\r\n###\r\n#Other\r\nX\r\nB\r\n");
    Corrente("1\r\n");
    lingue.LoadDizionario();
    EXPECT_EQ(lingue.CercaMarcatore("[Frm_Matrix]", 0), 0);
    EXPECT_EQ(lingue.CercaMarcatore("[Frm_Matrix]", 1), 2);
}

// --- the shipped dictionary ----------------------------------------------------

// Every marker of the windows; each stands once, at the same entry, in every language.
const char* const Marcatori[] = {
    "[FrmBar]", "[Frm_Generale]", "[FrmSchermate]", "[FrmTasti]", "[FrmMisc]", "[ABOUT]",
    "[FrmErrEcu]", "[ERROR_ECU_max_255]", "[END_ERROR_ECU]", "[Frm_InjSet]", "[FrmLevel]",
    "[Frm_Retta]", "[Frm_Firmware]", "[Frm_Logger]", "[Frm_AutoTuning]", "[FrmCompensaTbl]",
    "[Frm_Config]", "[Frm_ConfLambda]", "[Frm_EnterValue]", "[Frm_SelAlim]", "[FrmSalvaAprifile]",
    "[Frm_Tuning]", "[Frm_MapObd]", "[Frm_AbilAutoAdat]", "[Frm_MappaVcm]", "[Frm_Matrix]",
    "[Frm_Assi]", "[Frm_Param]", "[FrmSeqInj]", "[FrmService]",
};

// Loads the dictionary the build writes under the application folder, with a temporary diz.con set
// to language 0, so the tests check the dictionary that ships.
class DizionarioSpedito : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(dir.isValid());
        const QString diz = QStringLiteral(APP_DIR "/lng/diz.diz");
        ASSERT_TRUE(QFile::exists(diz)) << "the build generates " << diz.toStdString();
        lingue.SetPathDizionario(diz);
        con = dir.filePath("diz.con");
        lingue.SetPathAttualeLingua(con);
        ASSERT_TRUE(ScriviFileProva(con, "0\r\n"));
        lingue.LoadDizionario();
    }
    // Counts entries up to the first empty text. This relies on lookups past the end giving "", so
    // an empty entry inside the list would make the count short.
    int NumeroVoci(int lingua) const
    {
        int n = 0;
        while (!lingue.VoceDizionario(lingua, n).isEmpty())
            ++n;
        return n;
    }
    QTemporaryDir dir;
    QString con;
    ClsLingue lingue;
};

TEST_F(DizionarioSpedito, EnglishAndItalianWithTheSameNumberOfEntries)
{
    ASSERT_GE(lingue.UboundLingue(), 1);
    EXPECT_EQ(lingue.NomeLingua(0), "English");
    EXPECT_EQ(lingue.NomeLingua(1), "Italiano");
    const int n = NumeroVoci(0);
    // A count equal to UboundVoci()+1 means no entry before the end is empty.
    EXPECT_EQ(n, lingue.UboundVoci() + 1); // no entry is empty
    for (int l = 1; l <= lingue.UboundLingue(); ++l)
        EXPECT_EQ(NumeroVoci(l), n) << "language " << l;
    // Entry 29 must differ between English and Italian. It is also one of the entries the scan
    // below adds as read at run time.
    EXPECT_NE(lingue.VoceDizionario(0, 29), lingue.VoceDizionario(1, 29)); // a change of language shows
}

TEST_F(DizionarioSpedito, EveryMarkerOnceAndAtTheSameIndex)
{
    for (const char* m : Marcatori) {
        SCOPED_TRACE(m);
        const int indice = lingue.CercaMarcatore(m);
        // A marker that is not found gives UboundVoci()+1, so this catches it before the lookups.
        ASSERT_LE(indice, lingue.UboundVoci());
        for (int l = 0; l <= lingue.UboundLingue(); ++l) {
            EXPECT_EQ(lingue.VoceDizionario(l, indice), m);
            int volte = 0;
            for (int k = 0; k <= lingue.UboundVoci(); ++k)
                volte += lingue.VoceDizionario(l, k) == m;
            EXPECT_EQ(volte, 1) << "language " << l;
        }
    }
}

TEST_F(DizionarioSpedito, ErrorListHoldsThirtyTwoEntries)
{
    const int inizio = lingue.CercaMarcatore("[ERROR_ECU_max_255]");
    const int fine = lingue.CercaMarcatore("[END_ERROR_ECU]");
    // The entries strictly between the two markers are counted: end minus start minus 1.
    EXPECT_EQ(fine - inizio - 1, 32);
    for (int l = 0; l <= lingue.UboundLingue(); ++l)
        for (int k = inizio + 1; k < fine; ++k) {
            const QString t = lingue.VoceDizionario(l, k); // description?state 0|state 1|state 2? or an unused "?"
            EXPECT_TRUE(t == "?" || (t.count('?') == 2 && t.count('|') == 2 && t.endsWith('?')))
                << "language " << l << " entry " << k;
        }
}

// Every entry the code reads: absolute entries (Voce(n), VoceDizionario(.., n))
// and marker texts (TestoSezione("[Marker]", n)) with literal numbers, found by
// scanning the sources, must have a text in every language.
TEST_F(DizionarioSpedito, EveryEntryTheCodeReadsHasATextInEveryLanguage)
{
    // \b and the "(" that must follow keep this from matching VoceDizionario; only literal numbers
    // are captured.
    const QRegularExpression reVoce(QStringLiteral("\\bVoce\\(\\s*(\\d+)\\s*\\)"));
    // The first argument may be any text without commas or brackets; only the second, the entry
    // number, must be literal digits.
    const QRegularExpression reVoceDiz(QStringLiteral("\\bVoceDizionario\\([^,()]+,\\s*(\\d+)\\s*\\)"));
    // Takes a quoted [Marker], bare or wrapped in QStringLiteral, and a literal offset. Offsets
    // computed in code are not found here.
    const QRegularExpression reSezione(QStringLiteral("\\bTestoSezione\\(\\s*(?:QStringLiteral\\()?\"(\\[[^\"]+\\])\"\\)?\\s*,\\s*(\\d+)\\s*\\)"));
    // An empty marker stands for an absolute entry number. The set keeps each pair once, however
    // many times the sources use it.
    std::set<std::pair<QString, int>> usi;
    QDirIterator it(QStringLiteral(SOURCE_DIR "/src"), {"*.cpp", "*.h"}, QDir::Files, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString path = it.next();
        QFile f(path);
        ASSERT_TRUE(f.open(QIODevice::ReadOnly));
        const QString testo = QString::fromUtf8(f.readAll());
        for (const auto* re : {&reVoce, &reVoceDiz}) {
            auto m = re->globalMatch(testo);
            while (m.hasNext())
                usi.insert({QString(), m.next().captured(1).toInt()});
        }
        auto m = reSezione.globalMatch(testo);
        while (m.hasNext()) {
            const auto r = m.next();
            usi.insert({r.captured(1), r.captured(2).toInt()});
        }
    }
    // Entries whose use is computed at run time (not found by the scan).
    for (int n : {0, 9, 29})
        usi.insert({QString(), n});
    for (const auto& [marcatore, n] : usi) {
        // Example: a use TestoSezione("[M]", 2) with [M] found at entry 40 is checked at entry 42
        // in every language.
        const int indice = marcatore.isEmpty() ? n : lingue.CercaMarcatore(marcatore) + n;
        SCOPED_TRACE((marcatore + "+" + QString::number(n)).toStdString());
        if (!marcatore.isEmpty())
            ASSERT_LE(lingue.CercaMarcatore(marcatore), lingue.UboundVoci()) << "marker missing";
        ASSERT_LE(indice, lingue.UboundVoci());
        for (int l = 0; l <= lingue.UboundLingue(); ++l) {
            const QString t = lingue.VoceDizionario(l, indice);
            // An empty text, the "-" placeholder, or a text starting with "[" (a marker rather
            // than a text) all count as missing.
            EXPECT_FALSE(t.isEmpty() || t == "-" || t.startsWith('[')) << "language " << l << ": \"" << t.toStdString() << "\"";
        }
    }
}

} // namespace
