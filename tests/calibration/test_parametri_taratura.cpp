// The calibration parameter file: reading rules, the check made at Start and
// what a refused file leaves behind.
#include "calibration/Taratura.h"
#include "core/Globali.h"
#include "support/FileProva.h"
#include "support/TracciaEcu.h"

#include <QFile>
#include <QLocale>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

// Shipped parameter files; TEST_DATA_DIR is a string macro joined to the literal at compile time,
// so the folder is fixed by the build.
const QString Cartella = QStringLiteral(TEST_DATA_DIR "/paratun/");

QByteArray Leggi(const QString& p)
{
    QFile f(p);
    // A file that cannot be opened gives an empty array, so Variante would then write an empty
    // file instead of failing here.
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

class ParametriTaratura : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Clears the parameters before each test so values read by an earlier test cannot satisfy
        // this one.
        ReimpostaTaratura();
        // Variante writes its files into dir, so the test cannot go on without it.
        ASSERT_TRUE(dir.isValid());
        // The refusal tests look for texts such as "V48" and "V53" in the messages, and these rest
        // on the dictionary loaded here.
        CaricaDizionarioNumerato(dir);
        OffsetLinguaTune = 0;
    }
    void TearDown() override
    {
        // The first test makes German the default locale; without this reset, later tests would
        // read numbers under a comma locale.
        QLocale::setDefault(QLocale::c());
        ReimpostaTaratura();
    }
    // The fast file with the line of `chiave` replaced by `riga` (removed
    // when empty); returns its path.
    QString Variante(const QString& chiave, const QString& riga)
    {
        QByteArray uscita;
        // Empty pieces are dropped, so a trailing newline or a blank line does not end up in the
        // variant.
        for (const QByteArray& l : Leggi(Cartella + "fast.txt").split('\n')) {
            if (l.isEmpty())
                continue;
            // A key only matches when "=" follows it directly, so "Temp taratura =" is left as it
            // stands.
            if (l.startsWith(chiave.toUtf8() + "=")) {
                // An empty riga drops the key's line; this is how the "missing key" case is made.
                if (!riga.isEmpty())
                    uscita += riga.toUtf8() + "\r\n";
            } else {
                // Kept lines end in "\n" and a replaced line in "\r\n", so one variant mixes both
                // line endings.
                uscita += l + "\n";
            }
        }
        // The counter gives each variant its own name (v1.txt, v2.txt, ...), so an earlier variant
        // is never overwritten while a test still uses it.
        const QString p = dir.filePath(QStringLiteral("v%1.txt").arg(++varianti));
        ScriviFileProva(p, uscita);
        return p;
    }
    QTemporaryDir dir;
    int varianti = 0;
};

} // namespace

TEST_F(ParametriTaratura, ColumnsSeparatorsRoundingAndTheScrambledCopy)
{
    struct Caso {
        const char* nome;
        QString file;
        QLocale locale;
        QString chiave;
        double gpl, cng;
    };
    // A blank on each side of the value, a dot in the LPG column and a comma in the CNG column:
    // both must read as 1.5 and 2.25 under the C locale and under German.
    const QString decimali = Variante(QStringLiteral("Attesa minimo ms"), QStringLiteral("Attesa minimo ms= 1.5 =2,25"));
    // Rounding half to even, 2.5 becomes 2 and 3.5 becomes 4 in this integer parameter.
    const QString pari = Variante(QStringLiteral("Rpm minimi"), QStringLiteral("Rpm minimi=2.5=3,5"));
    const Caso casi[] = {
        {"LPG and CNG columns", Cartella + "fast.txt", QLocale::c(), QStringLiteral("Temp taratura"), 50, 30},
        {"the last line of a key wins", Cartella + "duplicate-key.txt", QLocale::c(), QStringLiteral("Rpm minimi"), 700, 750},
        {"decimal marks under C", decimali, QLocale::c(), QStringLiteral("Attesa minimo ms"), 1.5, 2.25},
        {"decimal marks under a comma locale", decimali, QLocale(QLocale::German), QStringLiteral("Attesa minimo ms"), 1.5, 2.25},
        {"an integer rounds half to even", pari, QLocale(QLocale::German), QStringLiteral("Rpm minimi"), 2, 4},
        {"the scrambled copy", Cartella + "fast-scrambled.txt", QLocale::c(), QStringLiteral("Temp taratura"), 50, 30},
    };
    for (const Caso& c : casi) {
        SCOPED_TRACE(c.nome);
        // Each case starts from cleared parameters, so a value left by the case before cannot pass
        // for this one.
        ReimpostaTaratura();
        QLocale::setDefault(c.locale);
        QString errore;
        // The check must accept the file and leave errore empty before the values are read.
        ASSERT_TRUE(CaricaParametriTaratura(c.file, errore)) << errore.toStdString();
        EXPECT_TRUE(errore.isEmpty());
        // false reads the LPG column and true the CNG column, as the gpl and cng expectations
        // show.
        LeggiParametriTaratura(c.file, false);
        EXPECT_DOUBLE_EQ(ParametroTaratura(c.chiave), c.gpl);
        LeggiParametriTaratura(c.file, true);
        EXPECT_DOUBLE_EQ(ParametroTaratura(c.chiave), c.cng);
    }
}

TEST_F(ParametriTaratura, TheScrambledCopyReadsAsThePlainFile)
{
    QString errore;
    ASSERT_TRUE(CaricaParametriTaratura(Cartella + "fast.txt", errore));
    // The columns from the plain file are the reference that the scrambled copy must match entry
    // for entry.
    const auto piano = ColonneParametriTaratura;
    ReimpostaTaratura();
    ASSERT_TRUE(CaricaParametriTaratura(Cartella + "fast-scrambled.txt", errore));
    EXPECT_EQ(ColonneParametriTaratura, piano);
    EXPECT_EQ(piano[0].size(), 36u);
}

TEST_F(ParametriTaratura, WithoutACheckTheFileIsReadAsItStands)
{
    // A key with a trailing blank matches nothing: its parameter keeps its value.
    ImpostaParametroTaratura(QStringLiteral("Temp taratura"), 50);
    // No check is run first: "Temp taratura " with its blank matches no key, so it keeps 50, while
    // the other keys are still read.
    LeggiParametriTaratura(Cartella + "blank-before-equals.txt", true);
    EXPECT_EQ(ParametroInteroTaratura(QStringLiteral("Temp taratura")), 50);
    EXPECT_EQ(ParametroInteroTaratura(QStringLiteral("Rpm minimi")), 500);
    // A missing file changes nothing.
    LeggiParametriTaratura(dir.filePath("none.txt"), false);
    // A missing file leaves 500 from the read before.
    EXPECT_EQ(ParametroInteroTaratura(QStringLiteral("Rpm minimi")), 500);
}

TEST_F(ParametriTaratura, ARefusedFileNamesLineAndKeyAndChangesNothing)
{
    struct Caso {
        const char* nome;
        QString file;
        QStringList nel; // texts the message holds
    };
    const Caso casi[] = {
        {"missing file", dir.filePath("none.txt"), {"V48", "none.txt", "V50"}},
        {"missing key", Variante("Num Campioni minimo", ""), {"V48", "\"Num Campioni minimo\"", "V51"}},
        {"key with a blank before =", Cartella + "blank-before-equals.txt", {"\"Temp taratura\"", "V51"}},
        {"no CNG value", Cartella + "no-cng-value.txt", {"V49 2: \"Rpm minimi\" (V2)", "V52"}},
        {"empty value", Variante("Attesa minimo ms", "Attesa minimo ms= =2000"), {"\"Attesa minimo ms\" (V1)", "V52"}},
        {"not a number", Variante("Rpm minimi", "Rpm minimi=5OO=500"), {"V49 2: \"Rpm minimi\" (V1)", "V52", "5OO"}},
        {"a grouping separator", Variante("Rpm minimi", "Rpm minimi=1.000,5=500"), {"\"Rpm minimi\"", "V52"}},
        {"a negative wait", Variante("Attesa corr inj ms", "Attesa corr inj ms=2000=-1"), {"\"Attesa corr inj ms\" (V2)", "V53"}},
        {"a negative count", Variante("Num Campioni corr inj", "Num Campioni corr inj=-1=5"), {"\"Num Campioni corr inj\"", "V53"}},
        {"a share above 100", Variante("Step di Correzione inj %", "Step di Correzione inj %=101=100"), {"\"Step di Correzione inj %\"", "V53"}},
        {"a byte above 255", Variante("Attiva tutti i Cil", "Attiva tutti i Cil=256=1"), {"\"Attiva tutti i Cil\"", "V53"}},
    };
    QString errore;
    // A good file is loaded first so the columns hold a known state; every refused case must leave
    // that state as it is.
    ASSERT_TRUE(CaricaParametriTaratura(Cartella + "fast.txt", errore));
    const auto prima = ColonneParametriTaratura;
    // A value the files never hold, so any refused file that still wrote a value would show up
    // here.
    ImpostaParametroTaratura(QStringLiteral("Rpm minimi"), 200);
    for (const Caso& c : casi) {
        SCOPED_TRACE(c.nome);
        EXPECT_FALSE(CaricaParametriTaratura(c.file, errore));
        for (const QString& t : c.nel)
            EXPECT_TRUE(errore.contains(t)) << errore.toStdString() << " lacks " << t.toStdString();
        // Every refusal names the path it was given, besides the texts listed for the case.
        EXPECT_TRUE(errore.contains(c.file)) << errore.toStdString();
        // The columns and the parameter are unchanged after each refusal, so a refused file
        // changes nothing at all.
        EXPECT_EQ(ColonneParametriTaratura, prima);
        EXPECT_EQ(ParametroInteroTaratura(QStringLiteral("Rpm minimi")), 200);
    }
}

// Every wait, pause, count, speed and step has an upper limit a real
// calibration stays within: the limit itself is taken, one above it is
// refused naming the file, the line and the key; a pause of years too.
TEST_F(ParametriTaratura, EveryTimeCountAndSpeedHasAnUpperLimit)
{
    struct Limite {
        const char* chiave;
        const char* massimo;
        const char* oltre;
    };
    // Each maximum is accepted in both columns; the value above it goes only in the first column,
    // so the message must say (V1). "600000.5" shows that a fraction past the limit is refused
    // too, and "99999999999" does not fit in 32 bits.
    const Limite limiti[] = {
        {"Temp taratura", "150", "151"},
        {"Rpm minimi", "10000", "10001"},
        {"Attesa minimo ms", "600000", "600000.5"},
        {"Num Campioni minimo", "1000", "1001"},
        {"Freq Campioni minimo ms", "60000", "99999999999"},
        {"Rpm Massimo", "10000", "10001"},
        {"Attesa massimo ms", "600000", "600001"},
        {"Num Campioni massimo", "1000", "1001"},
        {"Freq Campioni massimo ms", "60000", "60001"},
        {"Prima attesa ms", "600000", "600001"},
        {"Attesa corr inj ms", "600000", "600001"},
        {"Num Campioni corr inj", "1000", "1001"},
        {"Freq Campioni corr inj ms", "60000", "60001"},
        {"Cicli in tolleranza inj", "1000", "1001"},
        {"Max cicli non in tolleranza inj", "1000", "1001"},
        {"Massima correzione inj us", "20000", "20001"},
        {"Rpm ritorno minimo", "10000", "10001"},
        {"Attesa ritorno minimo ms", "600000", "600001"},
        {"Attesa corr minimo ms", "600000", "600001"},
        {"Num Campioni corr minimo", "1000", "1001"},
        {"Freq Campioni corr minimo ms", "60000", "60001"},
        {"Cicli in tolleranza minimo", "1000", "1001"},
        {"Max cicli non in tolleranza minimo", "1000", "1001"},
        {"Massima correzione minimo us", "20000", "20001"},
    };
    // The line of each key in the fast file (a replaced line keeps its place).
    const QList<QByteArray> righe = Leggi(Cartella + "fast.txt").split('\n');
    // Returns the 1-based line of the key in fast.txt, or -1 when no line starts with key and "=".
    auto linea = [&righe](const QString& chiave) {
        for (int i = 0; i < righe.size(); ++i)
            if (righe[i].startsWith(chiave.toUtf8() + "="))
                return i + 1;
        return -1;
    };
    for (const Limite& l : limiti) {
        const QString chiave = QString::fromUtf8(l.chiave);
        SCOPED_TRACE(l.chiave);
        ReimpostaTaratura();
        QString errore;
        const QString alLimite = Variante(chiave, chiave + "=" + l.massimo + "=" + l.massimo);
        EXPECT_TRUE(CaricaParametriTaratura(alLimite, errore)) << errore.toStdString();
        const QString oltre = Variante(chiave, chiave + "=" + l.oltre + "=" + l.massimo);
        EXPECT_FALSE(CaricaParametriTaratura(oltre, errore));
        // The message must name the variant file, the key's line number after V49, the key in
        // quotes and the column.
        for (const QString& t : {oltre, QStringLiteral("V48"), QStringLiteral("V53"),
                                 QStringLiteral("V49 %1: \"%2\" (V1)").arg(linea(chiave)).arg(chiave)})
            EXPECT_TRUE(errore.contains(t)) << errore.toStdString() << " lacks " << t.toStdString();
    }
}
