#include "core/FileCriptati.h"
#include "support/FileProva.h"
#include "support/Supporto.h"

#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

const QByteArray Intestazione = "193918992035207420992306220424012488";

class FileCriptati : public ::testing::Test {
protected:
    QTemporaryDir dir;
    RegistroBox box;

    QString Percorso(const char* nome) const { return dir.filePath(QString::fromLatin1(nome)); }

    // The plain bytes, scrambled by the project's tool into `nome`.
    QString Criptato(const char* nome, const QByteArray& testo)
    {
        const QString piano = Percorso("piano.tmp");
        const QString uscita = Percorso(nome);
        EXPECT_TRUE(ScriviFileProva(piano, testo));
        EXPECT_TRUE(EseguiScramble(piano, uscita)) << "scramble tool in " TOOLS_DIR;
        return uscita;
    }
};

TEST_F(FileCriptati, IlFileCriptatoEIlFilePianoDannoLeStesseRighe)
{
    // UTF-8 text, a lone LF kept inside its line, a final CR LF (last element empty).
    const QByteArray testo = "[MSG]\r\n\xC2\xB0" "C e \xC3\xA8\r\nuno\ndue\r\n\r\nfine\r\n";
    const QString piano = Percorso("piano.txt");
    ASSERT_TRUE(ScriviFileProva(piano, testo));
    const QString criptato = Criptato("c.txt", testo);

    const QStringList attese{"[MSG]", QString::fromUtf8("\xC2\xB0" "C e \xC3\xA8"), "uno\ndue", "", "fine", ""};
    EXPECT_FALSE(FileCriptato(piano));
    EXPECT_TRUE(FileCriptato(criptato));
    EXPECT_EQ(LeggiFileTesto(piano), attese);
    EXPECT_EQ(LeggiFileCriptato(criptato), attese);
    EXPECT_EQ(LeggiRigheFile(piano), attese);
    EXPECT_EQ(LeggiRigheFile(criptato), attese);
    EXPECT_TRUE(LeggiFileProva(criptato).startsWith(Intestazione + "\r\n"));

    // And the tool gives the plain file back.
    const QString ritorno = Percorso("ritorno.txt");
    ASSERT_TRUE(EseguiScramble(criptato, ritorno, true));
    EXPECT_EQ(LeggiFileProva(ritorno), testo);
    EXPECT_TRUE(box.mostrati.empty());
}

TEST_F(FileCriptati, SoloIntestazioneNessunaRiga_IntestazioneEACapoUnaRigaVuota)
{
    const QString solo = Criptato("solo.txt", "");
    EXPECT_EQ(LeggiFileProva(solo), Intestazione);
    EXPECT_TRUE(FileCriptato(solo));
    EXPECT_TRUE(LeggiFileCriptato(solo).isEmpty());

    const QString conCrLf = Percorso("crlf.txt");
    ASSERT_TRUE(ScriviFileProva(conCrLf, LeggiFileProva(solo) + "\r\n"));
    EXPECT_EQ(LeggiRigheFile(conCrLf), QStringList{QString()});
    EXPECT_TRUE(box.mostrati.empty());
}

TEST_F(FileCriptati, LaParolaDIntestazioneInChiaroEUnFilePiano)
{
    const QString piano = Percorso("piano.txt");
    ASSERT_TRUE(ScriviFileProva(piano, "PELIDRANO\r\nriga"));
    EXPECT_FALSE(FileCriptato(piano));
    EXPECT_EQ(LeggiRigheFile(piano), (QStringList{"PELIDRANO", "riga"}));
}

TEST_F(FileCriptati, UnaCifraAlterataSvuotaSoloLaSuaRiga)
{
    const QString criptato = Criptato("c.txt", "alfa\r\nbeta\r\ngamma");
    QByteArray dati = LeggiFileProva(criptato);
    const qsizetype inizioAlfa = dati.indexOf("\r\n") + 2;
    const qsizetype inizioBeta = dati.indexOf("\r\n", inizioAlfa) + 2;
    // Every single-digit change of the second group of "beta" is caught.
    for (char nuova = '0'; nuova <= '9'; ++nuova) {
        QByteArray alterato = dati;
        const qsizetype pos = inizioBeta + 5;
        if (alterato[pos] == nuova)
            continue;
        alterato[pos] = nuova;
        ASSERT_TRUE(ScriviFileProva(criptato, alterato));
        EXPECT_EQ(LeggiRigheFile(criptato), (QStringList{"alfa", "", "gamma"})) << "digit " << nuova;
    }
}

TEST_F(FileCriptati, IntestazioneSbagliata)
{
    // A header that descrambles to the word in lower case marks no scrambled file.
    const QString minuscolo = Criptato("m.txt", "pelidrano\r\nriga");
    QByteArray dati = LeggiFileProva(minuscolo);
    dati.remove(0, dati.indexOf("\r\n") + 2);
    ASSERT_TRUE(ScriviFileProva(minuscolo, dati));
    EXPECT_FALSE(FileCriptato(minuscolo));
    EXPECT_TRUE(box.mostrati.empty());

    // Read as scrambled all the same: the box, and nothing read.
    EXPECT_TRUE(LeggiFileCriptato(minuscolo).isEmpty());
    ASSERT_EQ(box.mostrati.size(), 1u);
    EXPECT_EQ(box.mostrati[0].testo, "HEADER WRONG ");
    EXPECT_EQ(box.mostrati[0].titolo, "FileExist");
    EXPECT_EQ(box.mostrati[0].icona, QMessageBox::Information);
    EXPECT_EQ(box.mostrati[0].pulsanti, QMessageBox::StandardButtons(QMessageBox::Ok));

    // The usual reading takes it as plain text.
    EXPECT_EQ(LeggiRigheFile(minuscolo).size(), 2);
}

TEST_F(FileCriptati, FileMancanteOVuoto)
{
    const QString mancante = Percorso("nessuno.txt");
    const QString vuoto = Percorso("vuoto.txt");
    ASSERT_TRUE(ScriviFileProva(vuoto, ""));
    for (const QString& p : {mancante, vuoto, dir.path()}) {
        EXPECT_FALSE(FileCriptato(p)) << qPrintable(p);
        EXPECT_TRUE(LeggiFileTesto(p).isEmpty()) << qPrintable(p);
        EXPECT_TRUE(LeggiRigheFile(p).isEmpty()) << qPrintable(p);
    }
    EXPECT_TRUE(LeggiFileCriptato(mancante).isEmpty());
    EXPECT_TRUE(box.mostrati.empty());
}

TEST_F(FileCriptati, SiTogliIlSegnoDOrdineDeiByte)
{
    const QString piano = Percorso("bom.txt");
    ASSERT_TRUE(ScriviFileProva(piano, "\xEF\xBB\xBF###\r\n#English"));
    EXPECT_EQ(LeggiRigheFile(piano), (QStringList{"###", "#English"}));

    const QString criptato = Criptato("c.txt", "uno\r\ndue");
    ASSERT_TRUE(ScriviFileProva(criptato, "\xEF\xBB\xBF" + LeggiFileProva(criptato)));
    EXPECT_TRUE(FileCriptato(criptato));
    EXPECT_EQ(LeggiRigheFile(criptato), (QStringList{"uno", "due"}));
}

TEST(DecriptaRiga, GruppiValidiENonValidi)
{
    EXPECT_EQ(CriptaRiga("PELIDRANO"), QString::fromLatin1(Intestazione));
    struct Caso {
        const char* riga;
        bool valida;
        const char* testo;
    };
    const Caso casi[] = {
        {"", true, ""},
        {"19391899", true, "PE"},
        {"1939189", false, ""},    // not a whole number of groups
        {"193918a9", false, ""},   // not a digit
        {"2569", false, ""},       // value above 255 (check digit matches)
        {"1938", false, ""},       // wrong check digit
        {"1899", false, ""},       // right group at the wrong place
        {"1939 1899", false, ""},
    };
    for (const Caso& c : casi) {
        QString testo = "prima";
        EXPECT_EQ(DecriptaRiga(QString::fromLatin1(c.riga), testo), c.valida) << c.riga;
        EXPECT_EQ(testo, QString::fromLatin1(c.testo)) << c.riga;
    }
    // A line longer than 256 bytes: the index wraps in the value, not in the check.
    QString lunga;
    for (int i = 0; i < 600; ++i)
        lunga += QChar(0x20 + i % 90);
    QString ritorno;
    EXPECT_TRUE(DecriptaRiga(CriptaRiga(lunga), ritorno));
    EXPECT_EQ(ritorno, lunga);
}

TEST(RisorsaCriptata, RigheFiniteDaCrLf)
{
    const QByteArray a = CriptaRiga("S00600004844521B").toLatin1();
    const QByteArray b = CriptaRiga("S9030000FC").toLatin1();
    struct Caso {
        QByteArray dati;
        QStringList attese;
    };
    const Caso casi[] = {
        {a + "\r\n" + b + "\r\n", {"S00600004844521B", "S9030000FC"}},
        {a + "\r\n" + b, {"S00600004844521B"}},          // a last line without CR LF is dropped
        {a + "\r\n" + "12\r\n" + b + "\r\n", {"S00600004844521B", "", "S9030000FC"}},
        {a, {""}},                                        // no CR LF at all
        {{}, {""}},
        {"\r\n", {""}},
        {a + "\r\r\n", {""}},                              // a lone CR stays in the line
    };
    for (const Caso& c : casi)
        EXPECT_EQ(DecriptaRigheRisorsa(c.dati), c.attese) << c.dati.constData();

    QStringList righe{"vecchia", "lista"};
    CaricaRisorsaCriptata(righe, 999, "XX"); // no such resource
    EXPECT_EQ(righe, QStringList{QString()});
}

} // namespace
