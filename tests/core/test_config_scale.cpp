// The scale and list file: type tables, single-value keys, smoothing
// constants, the level-sensor list and the shipped data files.
#include "core/ConfigScale.h"
#include "core/Globali.h"
#include "support/FileProva.h"
#include "support/Supporto.h"

#include <QComboBox>
#include <QLocale>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

// Splits on \n only, so any \r would stay in the lines; the test texts hold none.
QStringList Righe(const QString& testo) { return testo.split(QStringLiteral("\n")); }

// SetUp and TearDown both force the C locale, since the injection-time offset is read with the
// default locale and one test changes it.
class ConfigScaleTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        QLocale::setDefault(QLocale::c());
        ReimpostaGlobaliCore();
        ReimpostaConfigScale();
    }
    void TearDown() override
    {
        QLocale::setDefault(QLocale::c());
        ReimpostaConfigScale();
    }
    RegistroBox box;
};

// Three injector sections out of code order; the third has spaces around its name and first value,
// which the reader trims.
const QString TreIniettori = QStringLiteral(
    "[InjType_301]\nGamma,CNG\n2\n3\n4\n5\n6\n7\n8\n"
    "[InjType_007]\nAlpha,Small\n1\n1\n1\n1\n1\n1\n1\n"
    "[InjType_101]\n  Beta,Big  \n 9 \n9\n9\n9\n9\n9\n9");

TEST_F(ConfigScaleTest, InjectorTypesInFileOrderWithCrossedLines)
{
    LeggiTipo_Inj_SensLevel_Lambda(Righe(TreIniettori));
    EXPECT_TRUE(box.mostrati.empty());
    ASSERT_EQ(TipiIniettore.size(), 3u);
    const TipoIniettore& t = TipiIniettore[0];
    EXPECT_EQ(t.Nome, "Gamma,CNG");
    EXPECT_EQ(t.Codice, 301);
    EXPECT_EQ(t.Par2, 2);
    EXPECT_EQ(t.Par3, 4); // line +4
    EXPECT_EQ(t.Par4, 3); // line +3
    EXPECT_EQ(t.Par5, 5);
    EXPECT_EQ(t.Par6, 7); // line +7
    EXPECT_EQ(t.Par7, 6); // line +6
    EXPECT_EQ(t.Par8, 8);
    // "007" gives code 7, and the table keeps file order 301, 7, 101 rather than sorting by code.
    EXPECT_EQ(TipiIniettore[1].Codice, 7);
    EXPECT_EQ(TipiIniettore[2].Codice, 101);
    EXPECT_EQ(TipiIniettore[2].Nome, "Beta,Big");
    EXPECT_EQ(TipiIniettore[2].Par2, 9);
    // The other tables hold one empty entry.
    EXPECT_EQ(TipiSensoreLivello.size(), 1u);
    EXPECT_EQ(TipiSondaLambda.size(), 1u);
    EXPECT_EQ(TipiSensoreTemp.size(), 1u);
}

TEST_F(ConfigScaleTest, LevelSensorCodeIsLinePlusTwo)
{
    // The level sensor's code comes from line +2 (12), not from the section name's 03; six
    // parameters and the options value follow.
    LeggiTipo_Inj_SensLevel_Lambda(Righe("[GasLevel_03]\nHall\n12\n1\n2\n3\n4\n5\n6\n32"));
    ASSERT_EQ(TipiSensoreLivello.size(), 1u);
    const TipoSensoreLivello& s = TipiSensoreLivello[0];
    EXPECT_EQ(s.Nome, "Hall");
    EXPECT_EQ(s.Codice, 12);
    EXPECT_EQ(s.Par, (std::array<int32_t, 6>{1, 2, 3, 4, 5, 6}));
    EXPECT_EQ(s.Opzioni, 32);
    EXPECT_EQ(CercaSensoreLivello(12), 0);
    // Lookups return the table index of the code, or -1 when no entry has it.
    EXPECT_EQ(CercaSensoreLivello(3), -1);
}

TEST_F(ConfigScaleTest, EmptyTablesMatchOnlyCodeZero)
{
    // With no sensor sections each table keeps only its empty entry, whose code 0 is found at
    // index 0.
    LeggiTipo_Inj_SensLevel_Lambda(Righe("[K_Lambda]\n3"));
    EXPECT_EQ(CercaSondaLambda(0), 0);
    EXPECT_EQ(CercaSondaLambda(5), -1);
    EXPECT_EQ(CercaSensoreLivello(0), 0);
    EXPECT_EQ(CercaSensoreLivello(10), -1);
}

TEST_F(ConfigScaleTest, LambdaAndTemperatureCodesFromTheSectionName)
{
    // Lambda and temperature types take their codes from the section name's digits; Lambda_00
    // fills index 0, so Lambda_04 is index 1.
    LeggiTipo_Inj_SensLevel_Lambda(Righe("[Lambda_00]\nNone\n0\n0\n0\n0\n0\n0\n"
                                         "[Lambda_04]\nTitania\n0\n0\n1500\n900\n1400\n800\n"
                                         "[SensTemp_02]\nNTC\n10"));
    ASSERT_EQ(TipiSondaLambda.size(), 2u);
    EXPECT_EQ(TipiSondaLambda[1].Codice, 4);
    EXPECT_EQ(TipiSondaLambda[1].Par4, 1500);
    EXPECT_EQ(TipiSondaLambda[1].Par7, 800);
    EXPECT_EQ(CercaSondaLambda(4), 1);
    ASSERT_EQ(TipiSensoreTemp.size(), 1u);
    EXPECT_EQ(TipiSensoreTemp[0].Codice, 2);
    EXPECT_EQ(TipiSensoreTemp[0].Par2, 10);
}

TEST_F(ConfigScaleTest, SmoothingConstantsAreClampedToOneToTen)
{
    struct Caso {
        const char* file;
        int32_t atteso;
    };
    // KLambda is set to 7 before each case, so an expected 10 shows the reader falling back to 10
    // when the header does not match exactly or the value line is missing or not a number; numbers
    // are clamped to 1..10, and a repeated section's later value wins.
    const Caso casi[] = {
        {"[K_Lambda]\n25", 10},  {"[K_Lambda]\n0", 1},    {"[K_Lambda]\n-3", 1},
        {"[K_Lambda]\n4", 4},    {"[X]\n4", 10},          {"[k_lambda]\n4", 10},
        {"[K_Lambda] \n4", 10},  {"[K_Lambda]\nabc", 10}, {"[K_Lambda]", 10},
        {"[K_Lambda]\n4\n[K_Lambda]\n6", 6},
    };
    for (const Caso& c : casi) {
        SCOPED_TRACE(c.file);
        KLambda = 7;
        LeggiFattoriK(Righe(c.file));
        EXPECT_EQ(KLambda, c.atteso);
        EXPECT_EQ(KPressure, 10);
        EXPECT_EQ(KBarre, 10);
    }
}

TEST_F(ConfigScaleTest, SmoothingStartsTheFilteredCopyFromMessageOne)
{
    Messaggi.resize(3);
    Messaggi[MsgLive].Nome = "CMD_READ_MEM1";
    Messaggi[MsgLive].Valore.assign(50, 0);
    // The filtered copy takes the name and the 50 values of the message at MsgLive.
    LeggiFattoriK(Righe("[K_Pressure]\n5\n[K_Barre]\n4"));
    EXPECT_EQ(KPressure, 5);
    EXPECT_EQ(KBarre, 4);
    EXPECT_EQ(MessaggioLiveFiltrato.Nome, "CMD_READ_MEM1");
    EXPECT_EQ(MessaggioLiveFiltrato.NumeroCampi(), 50);
}

TEST_F(ConfigScaleTest, TolerancesTakenThreeAtATime)
{
    struct Caso {
        const char* valori;
        size_t terne;
        size_t boxAttesi;
    };
    // Values split on '|' in groups of three; "1|2|3|4" makes a second group {4, 0, 0} and one box
    // for each of its two missing values.
    const Caso casi[] = {{"1|2|3|4|5|6", 2, 0}, {"1|2|3", 1, 0}, {"1|2|3|4", 2, 2}};
    for (const Caso& c : casi) {
        SCOPED_TRACE(c.valori);
        box.mostrati.clear();
        LeggiTipo_Inj_SensLevel_Lambda(Righe(QStringLiteral("[Tolleranza correttori]\n") + c.valori));
        ASSERT_EQ(TolleranzeCorrettori.size(), c.terne);
        EXPECT_EQ(TolleranzeCorrettori[0].Valori, (std::array<int32_t, 3>{1, 2, 3}));
        EXPECT_EQ(box.mostrati.size(), c.boxAttesi);
    }
    // The boxes checked here come from the last case, the only one that shows any.
    EXPECT_EQ(TolleranzeCorrettori[1].Valori, (std::array<int32_t, 3>{4, 0, 0}));
    EXPECT_EQ(box.mostrati[0].titolo, "Config sensor error");
    EXPECT_EQ(box.mostrati[0].icona, QMessageBox::Critical);
    EXPECT_TRUE(box.mostrati[0].testo.startsWith("LeggiTipo_Inj_SensLevel_Lambda: "));
}

TEST_F(ConfigScaleTest, SectionCutShortFillsWhatExistsWithOneBoxPerMissingLine)
{
    // Only name, Par2 (line +2) and Par4 (line +3) exist; Par3 stays 0.
    LeggiTipo_Inj_SensLevel_Lambda(Righe("[InjType_101]\nAlpha,A\n1500\n30"));
    ASSERT_EQ(TipiIniettore.size(), 1u);
    EXPECT_EQ(TipiIniettore[0].Nome, "Alpha,A");
    EXPECT_EQ(TipiIniettore[0].Par2, 1500);
    EXPECT_EQ(TipiIniettore[0].Par4, 30);
    EXPECT_EQ(TipiIniettore[0].Par3, 0);
    EXPECT_EQ(box.mostrati.size(), 5u); // lines +4 to +8
}

TEST_F(ConfigScaleTest, BadValuesShowABoxAndReadingGoesOn)
{
    // InjType_1x1 has no number, so its code is -1; abc fails as Par2, GasLevel_xy fails but its
    // code still comes from line +2, and many fails as the offset, each with its own box.
    LeggiTipo_Inj_SensLevel_Lambda(Righe("[InjType_1x1]\nAlpha,A\nabc\n1\n2\n3\n4\n5\n6\n"
                                         "[GasLevel_xy]\nHall\n12\n1\n2\n3\n4\n5\n6\n0\n"
                                         "[SommaTempoInj_usec]\nmany"));
    ASSERT_EQ(TipiIniettore.size(), 1u);
    EXPECT_EQ(TipiIniettore[0].Codice, -1);
    EXPECT_EQ(TipiIniettore[0].Par2, 0);
    EXPECT_EQ(TipiIniettore[0].Par4, 1);
    ASSERT_EQ(TipiSensoreLivello.size(), 1u);
    EXPECT_EQ(TipiSensoreLivello[0].Codice, 12);
    EXPECT_EQ(SommaTempoInj_usec, 0.0f);
    EXPECT_EQ(box.mostrati.size(), 4u); // injector digits, Par2, level digits, the offset
}

TEST_F(ConfigScaleTest, InjectionTimeOffsetReadWithTheLocale)
{
    // Under the Italian locale the comma is the decimal point, so 100,5 reads as 100.5; under C
    // the point does.
    QLocale::setDefault(QLocale(QLocale::Italian, QLocale::Italy));
    LeggiTipo_Inj_SensLevel_Lambda(Righe("[SommaTempoInj_usec]\n100,5"));
    EXPECT_FLOAT_EQ(SommaTempoInj_usec, 100.5f);
    QLocale::setDefault(QLocale::c());
    LeggiTipo_Inj_SensLevel_Lambda(Righe("[SommaTempoInj_usec]\n100.5"));
    EXPECT_FLOAT_EQ(SommaTempoInj_usec, 100.5f);
    EXPECT_TRUE(box.mostrati.empty());
}

TEST_F(ConfigScaleTest, LevelListPositionsEqualTableIndices)
{
    AssicuraApplicazione();
    QComboBox lista;
    // The stale item must be gone afterwards, so filling the list clears it first.
    lista.addItem("stale");
    LeggiTipo_Inj_SensLevel_Lambda(Righe("[GasLevel_00]\nA\n10\n0\n0\n0\n0\n0\n0\n0\n"
                                         "[GasLevel_01]\nB\n11\n0\n0\n0\n0\n0\n0\n0"));
    RiempiComboSensoriLivello(&lista);
    ASSERT_EQ(lista.count(), 2);
    EXPECT_EQ(lista.itemText(0), "A");
    EXPECT_EQ(lista.itemText(1), "B");

    // An unnamed type cannot be listed; the types after it cannot stand at
    // their own positions, so the list stops there.
    LeggiTipo_Inj_SensLevel_Lambda(Righe("[GasLevel_00]\nA\n10\n0\n0\n0\n0\n0\n0\n0\n"
                                         "[GasLevel_01]\n\n11\n0\n0\n0\n0\n0\n0\n0\n"
                                         "[GasLevel_02]\nC\n12\n0\n0\n0\n0\n0\n0\n0"));
    RiempiComboSensoriLivello(&lista);
    ASSERT_EQ(lista.count(), 1);
    EXPECT_EQ(lista.itemText(0), "A");
}

TEST_F(ConfigScaleTest, MissingFileLeavesTheLinesAndTheDefaults)
{
    // A missing file leaves the given lines untouched; with no lines the readers keep their
    // defaults, one empty injector, offset 0 and KLambda 10, and show no box.
    QStringList righe{"kept"};
    CaricaFileScale(QStringLiteral("/nonexistent/ConfigScale.ini"), righe);
    EXPECT_EQ(righe, QStringList{"kept"});
    QStringList vuote;
    CaricaFileScale(QStringLiteral("/nonexistent/ConfigScale.ini"), vuote);
    LeggiTipo_Inj_SensLevel_Lambda(vuote);
    LeggiFattoriK(vuote);
    EXPECT_EQ(TipiIniettore.size(), 1u);
    EXPECT_EQ(SommaTempoInj_usec, 0.0f);
    EXPECT_EQ(KLambda, 10);
    EXPECT_TRUE(box.mostrati.empty());
}

// --- shipped files -------------------------------------------------------------

TEST_F(ConfigScaleTest, ShippedScaleFileLoadsWithoutErrors)
{
    // The shipped file must parse with no box and give these table sizes and constants.
    CaricaFileScale(QStringLiteral(SOURCE_DIR "/data/lng/ConfigScale.ini"), RigheConfigScale);
    ASSERT_GT(RigheConfigScale.size(), 100);
    LeggiTipo_Inj_SensLevel_Lambda(RigheConfigScale);
    LeggiFattoriK(RigheConfigScale);
    EXPECT_TRUE(box.mostrati.empty());
    EXPECT_EQ(TipiIniettore.size(), 7u);
    EXPECT_EQ(TipiSensoreLivello.size(), 5u);
    EXPECT_EQ(TipiSondaLambda.size(), 6u);
    EXPECT_EQ(TipiSensoreTemp.size(), 4u);
    EXPECT_EQ(TolleranzeCorrettori.size(), 3u);
    EXPECT_FLOAT_EQ(SommaTempoInj_usec, 100.0f);
    EXPECT_EQ(KLambda, 3);
    EXPECT_EQ(KPressure, 5);
    EXPECT_EQ(KBarre, 4);
    // Each code must map back to its own index, which also means no two entries in a table share a
    // code.
    for (size_t i = 0; i < TipiSondaLambda.size(); ++i)
        EXPECT_EQ(CercaSondaLambda(static_cast<int16_t>(TipiSondaLambda[i].Codice)), static_cast<int32_t>(i));
    for (size_t i = 0; i < TipiSensoreLivello.size(); ++i)
        EXPECT_EQ(CercaSensoreLivello(static_cast<int16_t>(TipiSensoreLivello[i].Codice)), static_cast<int32_t>(i));
    // Each injector's minimum opening and dead time are items of the lists that show them.
    const auto lista = [](const char* sezione) {
        // Splits the line after a section header on '|'; the list is empty if the header is
        // missing or is the last line.
        const qsizetype k = RigheConfigScale.indexOf(QString::fromLatin1(sezione));
        return k >= 0 && k + 1 < RigheConfigScale.size() ? RigheConfigScale[k + 1].split('|') : QStringList();
    };
    for (const TipoIniettore& t : TipiIniettore) {
        EXPECT_TRUE(lista("[Piedistallo Tempo Inj minimo us]").contains(QString::number(t.Par7))) << t.Nome.toStdString();
        EXPECT_TRUE(lista("[TMORTOINJ]").contains(QString::number(t.Par8))) << t.Nome.toStdString();
    }
}

TEST_F(ConfigScaleTest, ScrambledCopyReadsLikeThePlainFile)
{
    QTemporaryDir dir;
    const QString criptato = dir.filePath("ConfigScale.ini");
    // EseguiScramble writes a scrambled copy; its first 20 bytes must differ from the plain file,
    // yet loading both gives the same lines up to the plain file's last one, which is left out of
    // the comparison.
    ASSERT_TRUE(EseguiScramble(QStringLiteral(SOURCE_DIR "/data/lng/ConfigScale.ini"), criptato));
    QStringList piano, righe;
    CaricaFileScale(QStringLiteral(SOURCE_DIR "/data/lng/ConfigScale.ini"), piano);
    CaricaFileScale(criptato, righe);
    EXPECT_NE(LeggiFileProva(criptato).left(20), LeggiFileProva(SOURCE_DIR "/data/lng/ConfigScale.ini").left(20));
    EXPECT_EQ(righe.mid(0, piano.size() - 1), piano.mid(0, piano.size() - 1));
}

TEST_F(ConfigScaleTest, ShippedManufacturerListHasNoFinalLineEnd)
{
    // Names are split on \n with a trailing \r removed; each must be non-empty, upper case and
    // free of '_', and a final \r\n would leave an empty last name.
    const QByteArray dati = LeggiFileProva(SOURCE_DIR "/data/Data/Costruttori.txt");
    ASSERT_FALSE(dati.isEmpty());
    EXPECT_FALSE(dati.endsWith("\r\n"));
    const QList<QByteArray> nomi = dati.split('\n');
    for (const QByteArray& n : nomi) {
        const QByteArray nome = n.endsWith('\r') ? n.chopped(1) : n;
        EXPECT_FALSE(nome.isEmpty());
        EXPECT_EQ(nome, nome.toUpper());
        EXPECT_FALSE(nome.contains('_'));
    }
}

TEST_F(ConfigScaleTest, ShippedCurrentLanguageFileAsksForTheLanguage)
{
    // The shipped current-language file holds -1, the value that makes start-up ask for the
    // language.
    EXPECT_EQ(LeggiFileProva(SOURCE_DIR "/data/lng/diz.con").trimmed(), "-1");
}

TEST(NomiCatalogo, DecimalPointsBetweenDigitsTakeTheSeparator)
{
    // A point becomes the separator only with a digit on each side: in "1.2.3" both points change,
    // while "abs.", ".5" and "5." keep theirs.
    const struct {
        const char* testo;
        const char* separatore;
        const char* mostrato;
    } casi[] = {
        {"Capacitive 0.5-4.5 V", ",", "Capacitive 0,5-4,5 V"},
        {"Capacitive 0.5-4.5 V", ".", "Capacitive 0.5-4.5 V"},
        {"Sensor A 2.5 bar abs.", ",", "Sensor A 2,5 bar abs."}, // a point after a word stays
        {"Alpha,2 Ohm", ".", "Alpha,2 Ohm"},
        {".5 and 5.", ",", ".5 and 5."},                       // a point with a digit on one side only
        {"1.2.3", ",", "1,2,3"},
        {"", ",", ""},
    };
    for (const auto& c : casi)
        EXPECT_EQ(SeparatoreNeiNumeri(QString::fromUtf8(c.testo), QString::fromUtf8(c.separatore)),
                  QString::fromUtf8(c.mostrato))
            << c.testo << " with " << c.separatore;
}

} // namespace
