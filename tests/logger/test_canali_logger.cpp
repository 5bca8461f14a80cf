// The channel setup file and the signal list: what the page reads from them,
// what it writes, and how it copes with short, long, broken or missing files.
#include "logger/CanaliLogger.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

// Returns the whole file, or nothing when it cannot be opened, so a missing file reads like an
// empty one.
QByteArray LeggiTutto(const QString& path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// Builds one section in the shipped format. Each number gets its own CRLF line with a blank after
// it, and also one before it when not negative: 15 gives " 15 \r\n", -1 gives "-1 \r\n". An empty
// line ends the section.
QByteArray Sezione(int id, int campo, int vis, int colore, int offset, int zoom)
{
    const auto v = [](int x) { return (x >= 0 ? " " : "") + QByteArray::number(x) + " \r\n"; };
    return "[Var]\r\n" + v(id) + v(campo) + v(vis) + v(colore) + v(offset) + v(zoom) + "\r\n";
}

TEST(SetupCanali, ShippedFileIsTheDefaultsByteForByte)
{
    const QByteArray spedito = LeggiTutto(QStringLiteral(SOURCE_DIR "/data/lng/OsciSetUp.ini"));
    ASSERT_FALSE(spedito.isEmpty());
    // The defaults' text must match the shipped file exactly, line ends and blanks included.
    EXPECT_EQ(TestoSetupCanali(CanaliPredefiniti()), spedito);
    // The design's own excerpt: description block, then channel 0.
    EXPECT_TRUE(spedito.startsWith("[Desc]\r\nid\r\nid_grandezza_blocco1\r\nVisibile\r\nColore\r\n"
                                   "offset_%_altezza_video\r\nzoom_percentuale\r\n\r\n"
                                   "[Var]\r\n 0 \r\n 15 \r\n-1 \r\n 65535 \r\n 11 \r\n 100 \r\n\r\n"
                                   "[Var]\r\n 1 \r\n 7 \r\n"));
    // No channel is black on the black chart.
    for (const CanaleLogger& c : CanaliPredefiniti())
        EXPECT_NE(c.Colore, 0u);
}

TEST(SetupCanali, WrittenFileReadsBackTheSameChannels)
{
    QTemporaryDir dir;
    // Each change touches a different field of a different channel, so a swap of fields or
    // channels on read-back would show.
    TabellaCanali t = CanaliPredefiniti();
    t[2].Visibile = false;
    t[3].Offset = 0;
    t[5].Zoom = 20000;
    t[7].Campo = 34;
    t[6].Id = 42;
    t[1].Colore = 0x123456;
    const QString path = dir.filePath("OsciSetUp.ini");
    ASSERT_TRUE(SalvaSetupCanali(path, t));
    TabellaCanali letto; // all zero: every value must come from the file
    for (auto& c : letto)
        c = CanaleLogger{};
    const LetturaSetup l = LeggiSetupCanali(path, letto);
    EXPECT_TRUE(l.trovato);
    // The file written from the table holds eight sections.
    EXPECT_EQ(l.sezioni, 8);
    for (int i = 0; i < NumeroCanaliLogger; ++i) {
        EXPECT_EQ(letto[i].Id, t[i].Id) << i;
        EXPECT_EQ(letto[i].Campo, t[i].Campo) << i;
        EXPECT_EQ(letto[i].Visibile, t[i].Visibile) << i;
        EXPECT_EQ(letto[i].Colore, t[i].Colore) << i;
        EXPECT_EQ(letto[i].Offset, t[i].Offset) << i;
        EXPECT_EQ(letto[i].Zoom, t[i].Zoom) << i;
    }
    // A hidden channel is written "0 " with its blank in front.
    EXPECT_TRUE(LeggiTutto(path).contains("[Var]\r\n 2 \r\n 33 \r\n 0 \r\n"));
}

TEST(SetupCanali, MissingShortLongAndBrokenFiles)
{
    QTemporaryDir dir;
    const TabellaCanali pred = CanaliPredefiniti();

    TabellaCanali t = pred;
    t[0].Zoom = 555;
    EXPECT_FALSE(LeggiSetupCanali(dir.filePath("manca.ini"), t).trovato);
    // Both the result and the untouched zoom are checked.
    EXPECT_EQ(t[0].Zoom, 555) << "a missing file leaves the table as it is";

    QByteArray sei;
    for (int i = 0; i < 6; ++i)
        sei += Sezione(i, 40 + i, -1, 100 + i, 10 * i, 50);
    t = pred;
    EXPECT_EQ(LeggiSetupCanaliDaTesto(sei, t).sezioni, 6);
    EXPECT_EQ(t[5].Campo, 45);
    EXPECT_EQ(t[6].Campo, pred[6].Campo) << "channels past the file's sections keep the shipped defaults";
    EXPECT_EQ(t[7].Colore, pred[7].Colore);

    QByteArray dieci;
    for (int i = 0; i < 10; ++i)
        dieci += Sezione(i, 20 + i, 0, 7, 5, 60);
    t = pred;
    EXPECT_EQ(LeggiSetupCanaliDaTesto(dieci, t).sezioni, 10);
    EXPECT_EQ(t[7].Campo, 27) << "the first eight sections are used";
    EXPECT_FALSE(t[7].Visibile);

    QByteArray rotto = Sezione(0, 15, -1, 65535, 11, 100);
    // Replacing " 65535 " also drops its blanks, leaving the bare word "verde" as the colour line.
    rotto.replace(" 65535 ", "verde");
    // The visibility line becomes "1"; -1 is the only negative value in this section.
    rotto.replace("-1 ", "1");
    t = pred;
    LeggiSetupCanaliDaTesto(rotto, t);
    EXPECT_EQ(t[0].Colore, 0u) << "a value that is not a number reads as 0";
    EXPECT_FALSE(t[0].Visibile) << "a visibility other than -1 reads as hidden";
    EXPECT_EQ(t[0].Zoom, 100) << "reading goes on after a bad value";
}

TEST(SetupCanali, AFileThatCannotBeWrittenIsReportedAndLeftAlone)
{
    QTemporaryDir dir;
    const QString path = dir.filePath("OsciSetUp.ini");
    ASSERT_TRUE(SalvaSetupCanali(path, CanaliPredefiniti()));
    const QByteArray prima = LeggiTutto(path);
    TabellaCanali t = CanaliPredefiniti();
    t[0].Zoom = 10;
    // A folder that is a file cannot take the setup file, whoever runs the test.
    EXPECT_FALSE(SalvaSetupCanali(path + "/OsciSetUp.ini", t));
    // The folder is made read-only for its owner, then writable again before the check, so the
    // temporary folder can still be removed.
    QFile::setPermissions(dir.path(), QFileDevice::ReadOwner | QFileDevice::ExeOwner);
    const bool scritto = SalvaSetupCanali(path, t);
    QFile::setPermissions(dir.path(), QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    if (!scritto) // a read-only folder (not when the tests run with rights that ignore it)
        EXPECT_EQ(LeggiTutto(path), prima);
}

TEST(ListaSegnali, FixturesOfTheDesign)
{
    struct Caso {
        const char* nome;
        QByteArray testo;
        int segnali;
        int campo0;
        float scala0;
        QString nomeLingua1;
    } casi[] = {
        {"two names", "[Var]\r\nGas pressure,Pressione gas\r\n33\r\n1000\r\nbar\r\n", 1, 33, 0.001f, "Pressione gas"},
        {"fewer names", "[Var]\r\nGas pressure\r\n33\r\n1000\r\nbar\r\n", 1, 33, 0.001f, ""},
        {"divisor 0", "[Var]\r\nA,B\r\n5\r\n0\r\nx\r\n", 1, 5, 1.0f, "B"},
        {"divisor not a number", "[Var]\r\nA,B\r\n5\r\nmille\r\nx\r\n", 1, 5, 1.0f, "B"},
        {"decimal comma", "[Var]\r\nA,B\r\n5\r\n2,5\r\nx\r\n", 1, 5, 0.4f, "B"},
        {"decimal point", "[Var]\r\nA,B\r\n5\r\n2.5\r\nx\r\n", 1, 5, 0.4f, "B"},
        {"cut short", "[Var]\r\nA,B\r\n5\r\n1\r\nx\r\n[Var]\r\nC,D\r\n6\r\n", 1, 5, 1.0f, "B"},
        {"cut short, final line end", "[Var]\r\nA,B\r\n5\r\n1\r\nx\r\n[Var]\r\nC,D\r\n6\r\n10\r\n", 1, 5, 1.0f, "B"},
        {"field not a number", "[Var]\r\nA,B\r\nxx\r\n1\r\nx\r\n", 1, 0, 1.0f, "B"},
        {"LF lines", "[Var]\nA,B\n9\n10\nV\n", 1, 9, 0.1f, "B"},
        {"[Var] with blanks is no record", " [Var]\r\nA,B\r\n9\r\n10\r\nV\r\n", 0, 0, 0, ""},
    };
    for (const Caso& c : casi) {
        SCOPED_TRACE(c.nome);
        const auto l = LeggiListaSegnaliDaTesto(c.testo);
        ASSERT_EQ(int(l.size()), c.segnali);
        if (l.empty())
            continue;
        EXPECT_EQ(l[0].Campo, c.campo0);
        EXPECT_FLOAT_EQ(l[0].Scala, c.scala0);
        // Language 1 is the second name: empty when only one is given.
        EXPECT_EQ(EstraiNomeSegnale(l[0], 1), c.nomeLingua1);
    }
    EXPECT_TRUE(LeggiListaSegnali(QStringLiteral("/non/esiste/OsciList.ini")).empty());
}

TEST(ListaSegnali, ChannelsTakeTheLastSignalOfTheirField)
{
    // Two signals for field 33; the later one has divisor 100, unit kPa.
    const auto lista = LeggiListaSegnaliDaTesto("[Var]\r\nFirst,Primo\r\n33\r\n1000\r\nbar\r\n"
                                                "[Var]\r\nSecond,Secondo\r\n33\r\n100\r\nkPa\r\n");
    TabellaCanali t = CanaliPredefiniti(); // channel 2 shows field 33
    t[0].NomeSegnale = QStringLiteral("kept");
    ApplicaListaSegnali(t, lista, 1);
    EXPECT_EQ(t[2].NomeSegnale, QStringLiteral("Secondo"));
    EXPECT_EQ(t[2].Unita, QStringLiteral("kPa"));
    // 1 / 100 = 0.01.
    EXPECT_FLOAT_EQ(t[2].Scala, 0.01f);
    EXPECT_EQ(t[0].NomeSegnale, QStringLiteral("kept")) << "a field not in the list keeps the channel's own";
}

TEST(ListaSegnali, ALanguageChangeRenamesEachChannelAfterItsOwnSignal)
{
    const auto lista = LeggiListaSegnaliDaTesto("[Var]\r\nFirst,Primo\r\n33\r\n1000\r\nbar\r\n"
                                                "[Var]\r\nSecond,Secondo\r\n33\r\n100\r\nkPa\r\n"
                                                "[Var]\r\nSpeed,Giri\r\n32\r\n1\r\nrpm\r\n");
    TabellaCanali t = CanaliPredefiniti(); // channel 2 shows field 33, channel 7 field 32
    // "First" is the language-0 name of the first signal of field 33, so the rename follows that
    // signal to "Primo", not to the last one's "Secondo".
    t[2].NomeSegnale = QStringLiteral("First"); // chosen from the list: not the last of its field
    t[2].Unita = QStringLiteral("bar");
    // Field 32 has only one signal, so the channel still takes its name, "Giri".
    t[7].NomeSegnale = QStringLiteral("an older name"); // no signal of its field has it
    t[0].NomeSegnale = QStringLiteral("kept");
    RinominaCanali(t, lista, 0, 1);
    EXPECT_EQ(t[2].NomeSegnale, QStringLiteral("Primo"));
    EXPECT_EQ(t[2].Unita, QStringLiteral("bar")) << "only the name changes";
    EXPECT_EQ(t[7].NomeSegnale, QStringLiteral("Giri"));
    EXPECT_EQ(t[0].NomeSegnale, QStringLiteral("kept")) << "a field not in the list keeps the channel's own";
    // Renaming back from language 1 to 0 restores the language-0 names.
    RinominaCanali(t, lista, 1, 0);
    EXPECT_EQ(t[2].NomeSegnale, QStringLiteral("First"));
    EXPECT_EQ(t[7].NomeSegnale, QStringLiteral("Speed"));
}

TEST(ListaSegnali, ShippedListCoversTheDefaultChannelsInEveryLanguage)
{
    const auto lista = LeggiListaSegnali(QStringLiteral(APP_DIR "/lng/OsciList.ini"));
    ASSERT_FALSE(lista.empty());
    // Every default channel's field must have at least one signal, and every signal of that field
    // needs names in languages 0 and 1 and a unit.
    for (const CanaleLogger& c : CanaliPredefiniti()) {
        bool trovato = false;
        for (const SegnaleLogger& s : lista)
            if (s.Campo == c.Campo) {
                trovato = true;
                EXPECT_FALSE(EstraiNomeSegnale(s, 0).isEmpty());
                EXPECT_FALSE(EstraiNomeSegnale(s, 1).isEmpty());
                EXPECT_FALSE(s.Unita.isEmpty());
            }
        EXPECT_TRUE(trovato) << c.Campo;
    }
}

} // namespace
