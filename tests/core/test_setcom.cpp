/*
 * Tests how LeggiSetCom reads the SetCom.ini message table into program-wide values: the link
 * waits, SoloUsb, the firmware lists and the Messaggi records. The fixture resets those values
 * around each test and writes CR LF text into a temporary file before reading it. The tests cover
 * setting keys, the eight-line [MSG] records with their field lists, unreadable, missing and
 * scrambled input, and field positions that make the table unusable. Separate tests hold the
 * shipped table to its frame and layout rules and check that it stays plain ASCII with CR LF
 * lines. RegistroBox records any box shown, and the tests expect it to stay empty.
 */
#include "core/Globali.h"
#include "core/SetCom.h"
#include "support/FileProva.h"
#include "support/Supporto.h"

#include <QStringList>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

class SetCom : public ::testing::Test {
protected:
    // Holds every file a test writes and is removed with the fixture, so tests never see each
    // other's files.
    QTemporaryDir dir;
    RegistroBox box;

    // Resets before each test so values from an earlier test cannot pass for values read here, and
    // again after so later tests start from defaults.
    void SetUp() override { ReimpostaGlobaliCore(); }
    void TearDown() override { ReimpostaGlobaliCore(); }

    // Writes the lines joined by CR LF and reads the file.
    void Leggi(const QStringList& righe)
    {
        // Every call writes to the same path, so reading again in a loop overwrites the previous
        // file.
        const QString path = dir.filePath("SetCom.ini");
        ASSERT_TRUE(ScriviFileProva(path, righe.join("\r\n").toUtf8()));
        LeggiSetCom(path);
    }

    // Builds one eight-line record whose name, request, WR and LEN lines are fixed. Only the type,
    // the polling flag and the field list vary, and the field list is written as "type,pos,scale"
    // items joined by ';'.
    static QStringList Record(const QString& tipo, const QString& polling, const QString& campi)
    {
        return {"[MSG]", tipo, "CMD_X", "4102030C4C", polling, "WR --", "LEN 2", campi};
    }
};

// Keys match regardless of case but only as the whole line, so a space before or after the
// brackets leaves the default wait.
TEST_F(SetCom, ChiaviSenzaRiguardoAlMaiuscoloMaNonConUnoSpazioInCoda)
{
    struct Caso {
        const char* chiave;
        int32_t atteso;
    };
    const Caso casi[] = {
        {"[AttesaPipe_usec]", 1234},
        {"[attesapipe_usec]", 1234},
        {"[ATTESAPIPE_USEC]", 1234},
        {"[AttesaPipe_usec] ", AttesaPipePredefinita_usec},
        {" [AttesaPipe_usec]", AttesaPipePredefinita_usec},
    };
    // Resets each case, or the 1234 read by an earlier case would hide a failing space case.
    for (const Caso& c : casi) {
        ReimpostaGlobaliCore();
        Leggi({c.chiave, "1234"});
        EXPECT_EQ(AttesaPipe_usec, c.atteso) << '"' << c.chiave << '"';
    }
}

TEST_F(SetCom, FlagDiPolling)
{
    // Only text that trims to exactly "1" turns polling on, so "01", "true" and the empty line
    // leave it off.
    const std::pair<const char*, bool> casi[] = {
        {"1", true}, {" 1 ", true}, {"01", false}, {"2", false}, {"true", false}, {"", false}};
    for (const auto& [riga, atteso] : casi) {
        Leggi(Record("1", riga, "UB,6,1"));
        ASSERT_EQ(Messaggi.size(), 1u);
        EXPECT_EQ(Messaggi[0].PollingAttivo, atteso) << '"' << riga << '"';
    }
}

TEST_F(SetCom, UnRecordConDueCampi)
{
    // "UB,4,1;SW,5,10" splits into two parallel fields, types {UB,SW}, positions {4,5} and scales
    // {1,10}, and each field gets a zero value.
    Leggi(Record("7", "0", "UB,4,1;SW,5,10"));
    ASSERT_EQ(Messaggi.size(), 1u);
    const Messaggio& m = Messaggi[0];
    EXPECT_EQ(m.Tipo, 7);
    EXPECT_EQ(m.Nome, "CMD_X");
    EXPECT_EQ(m.Richiesta, "4102030C4C");
    EXPECT_EQ(m.TipoCampo, (std::vector<QString>{"UB", "SW"}));
    EXPECT_EQ(m.PosCampo, (std::vector<int32_t>{4, 5}));
    EXPECT_EQ(m.ScalaCampo, (std::vector<int32_t>{1, 10}));
    EXPECT_EQ(m.Valore, (std::vector<int32_t>{0, 0}));
    EXPECT_TRUE(m.Risposta.isEmpty());
    EXPECT_TRUE(box.mostrati.empty());
}

TEST_F(SetCom, RecordIncompletiEValoriIlleggibili)
{
    // "UB,6;SW" leaves the missing parts at 0, giving positions {6,0} and scales {0,0}, and the
    // type "x" is not a number.
    QStringList righe = Record("x", "0", "UB,6;SW");
    righe += Record("3", "0", "");
    righe += QStringList{"[MSG]", "4", "CMD_CORTO"}; // cut short by the end of the file
    Leggi(righe);
    ASSERT_EQ(Messaggi.size(), 3u);
    EXPECT_EQ(Messaggi[0].Tipo, 0); // not a number: stays 0
    EXPECT_EQ(Messaggi[0].TipoCampo, (std::vector<QString>{"UB", "SW"}));
    EXPECT_EQ(Messaggi[0].PosCampo, (std::vector<int32_t>{6, 0}));
    EXPECT_EQ(Messaggi[0].ScalaCampo, (std::vector<int32_t>{0, 0}));
    EXPECT_EQ(Messaggi[1].Tipo, 3);
    EXPECT_EQ(Messaggi[1].NumeroCampi(), 0); // empty field list
    EXPECT_EQ(Messaggi[2].Tipo, 4);
    EXPECT_EQ(Messaggi[2].Nome, "CMD_CORTO");
    EXPECT_TRUE(Messaggi[2].Richiesta.isEmpty());
    EXPECT_TRUE(Messaggi[2].TipoCampo.empty());
    EXPECT_TRUE(Messaggi[2].Valore.empty());
    EXPECT_TRUE(box.mostrati.empty());
}

TEST_F(SetCom, ImpostazioniRipetuteEListeFirmware)
{
    // Settings may repeat: a scalar keeps the last readable value, and each FIRMWARE or OLD
    // FIRMWARE line appends one entry.
    Leggi({"[AttesaPipe_usec]", "1000", "[MolAttesaGlobale]", "5", "[AttesaGlobale_usec]", "2000",
           "[FIRMWARE]", "0a1", "[OLD FIRMWARE]", "vecchio 1", "[solo usb]", "True",
           "[AttesaPipe_usec]", "2500000", "[MolAttesaGlobale]", "non un numero", "[FIRMWARE]", "02FF",
           "[OLD FIRMWARE]", "vecchio 2", "[FIRMWARE]", "zz"});
    EXPECT_EQ(AttesaPipe_usec, 2500000);      // the last one wins
    EXPECT_EQ(MolAttesaGlobale, 5);           // an unreadable value keeps the previous one
    EXPECT_EQ(AttesaGlobale_usec, 2000);
    EXPECT_TRUE(SoloUsb);
    // "0a1" reads as bytes 00 A1, "02FF" as 02 FF, and "zz" as an empty entry that is still kept.
    EXPECT_EQ(ElencoFirmware, (std::vector<QByteArray>{QByteArray("\x00\xA1", 2), QByteArray("\x02\xFF", 2), {}}));
    EXPECT_EQ(ElencoFirmwareVecchi, (std::vector<QString>{"vecchio 1", "vecchio 2"}));
    // Settings alone give the one empty message.
    ASSERT_EQ(Messaggi.size(), 1u);
    EXPECT_EQ(Messaggi[0].NumeroCampi(), 1);
}

TEST_F(SetCom, SoloUsb)
{
    const std::pair<const char*, bool> casi[] = {
        {"True", true}, {"FALSE", false}, {"false", false}, {"1", true}, {"-1", true}, {"0", false}};
    for (const auto& [riga, atteso] : casi) {
        // Starts from the opposite value, so a pass proves the read changed SoloUsb.
        SoloUsb = !atteso;
        Leggi({"[solo usb]", riga});
        EXPECT_EQ(SoloUsb, atteso) << riga;
    }
    SoloUsb = true;
    Leggi({"[solo usb]", "forse"});
    EXPECT_TRUE(SoloUsb);
}

TEST_F(SetCom, SenzaFirmwareNeTempoDiAttesa)
{
    // Without firmware keys each list holds one empty entry rather than none.
    Leggi(Record("0", "0", "UB,6,1"));
    EXPECT_EQ(ElencoFirmware, std::vector<QByteArray>{QByteArray()});
    EXPECT_EQ(ElencoFirmwareVecchi, std::vector<QString>{QString()});
    EXPECT_EQ(AttesaPipe_usec, AttesaPipePredefinita_usec);
}

TEST_F(SetCom, FileMancante)
{
    // Fills the globals first, so the test shows a missing file replaces them with defaults: one
    // message whose single field is 0.
    Messaggi.assign(5, Messaggio{});
    ElencoFirmware.assign(3, QByteArray("x"));
    LeggiSetCom(dir.filePath("nessuno.ini"));
    ASSERT_EQ(Messaggi.size(), 1u);
    EXPECT_EQ(Messaggi[0].TipoCampo.size(), 1u);
    EXPECT_EQ(Messaggi[0].Valore, std::vector<int32_t>{0});
    EXPECT_EQ(ElencoFirmware, std::vector<QByteArray>{QByteArray()});
    EXPECT_EQ(ElencoFirmwareVecchi, std::vector<QString>{QString()});
    EXPECT_EQ(AttesaGlobale_usec, 0);
    EXPECT_EQ(AttesaPipe_usec, AttesaPipePredefinita_usec);
    EXPECT_TRUE(box.mostrati.empty());
}

TEST_F(SetCom, FileCriptatoConLoStrumento)
{
    QStringList righe{"[AttesaPipe_usec]", "42"};
    righe += Record("9", " 1", "UW,6,1;SB,8,1");
    const QString piano = dir.filePath("piano.ini");
    const QString criptato = dir.filePath("SetCom.ini");
    ASSERT_TRUE(ScriviFileProva(piano, righe.join("\r\n").toUtf8()));
    // The scrambled copy must read back the same values as the plain text, with " 1" still turning
    // polling on.
    ASSERT_TRUE(EseguiScramble(piano, criptato));
    LeggiSetCom(criptato);
    EXPECT_EQ(AttesaPipe_usec, 42);
    ASSERT_EQ(Messaggi.size(), 1u);
    EXPECT_EQ(Messaggi[0].Tipo, 9);
    EXPECT_TRUE(Messaggi[0].PollingAttivo);
    EXPECT_EQ(Messaggi[0].TipoCampo, (std::vector<QString>{"UW", "SB"}));
}

// ---------------------------------------------------------------------------
// The shipped table.

int Larghezza(const QString& tipo)
{
    // Gives the byte width of a field type, and 0 makes the layout check fail for any other type.
    if (tipo == "UB" || tipo == "SB")
        return 1;
    if (tipo == "UW" || tipo == "SW")
        return 2;
    return 0; // "SL" and anything else are not allowed in the shipped table
}

QByteArray DaEsadecimale(const QString& testo)
{
    return QByteArray::fromHex(testo.toLatin1());
}

uint8_t Xor(const QByteArray& dati)
{
    // A frame whose last byte is the XOR of the others gives 0, for example 41^02^03^0C = 4C, the
    // checksum in "4102030C4C".
    uint8_t x = 0;
    for (char c : dati)
        x ^= static_cast<uint8_t>(c);
    return x;
}

TEST(SetComDistribuito, SediciMessaggiConLeRegoleDellaTabella)
{
    ReimpostaGlobaliCore();
    RegistroBox box;
    // SOURCE_DIR comes from the build, so this reads the table as it ships.
    LeggiSetCom(QStringLiteral(SOURCE_DIR "/data/bin/SetCom.ini"));

    struct Atteso {
        uint8_t comando;
        int datiByte;
        int campi;
    };
    // Read command, reply data length and field count of messages 0 to 15.
    const Atteso attesi[16] = {
        {0x21, 38, 6},  {0x0C, 95, 52}, {0x0D, 17, 12}, {0x0E, 75, 51},
        {0x0F, 64, 64}, {0x30, 16, 10}, {0x3C, 32, 16}, {0x36, 32, 32},
        {0x37, 32, 32}, {0x38, 64, 32}, {0x16, 16, 9},  {0x41, 88, 71},
        {0x44, 88, 88}, {0x5D, 64, 32}, {0x62, 48, 45}, {0x6E, 96, 89},
    };
    ASSERT_EQ(Messaggi.size(), 16u);
    for (int n = 0; n < 16; ++n) {
        SCOPED_TRACE(n);
        const Messaggio& m = Messaggi[static_cast<size_t>(n)];
        EXPECT_EQ(m.Tipo, n);
        EXPECT_FALSE(m.PollingAttivo);
        EXPECT_FALSE(m.Nome.isEmpty());

        // Read request: 41 02 03 cmd chk, the whole frame XORing to 0.
        const QByteArray richiesta = DaEsadecimale(m.Richiesta);
        ASSERT_EQ(richiesta.size(), 5);
        EXPECT_EQ(m.Richiesta, m.Richiesta.toUpper());
        EXPECT_EQ(static_cast<uint8_t>(richiesta[0]), 0x41);
        EXPECT_EQ(static_cast<uint8_t>(richiesta[1]), 0x02);
        // The third byte counts the bytes after it: 5 - 2 = 3.
        EXPECT_EQ(static_cast<uint8_t>(richiesta[2]), richiesta.size() - 2);
        EXPECT_EQ(static_cast<uint8_t>(richiesta[3]), attesi[n].comando);
        EXPECT_EQ(Xor(richiesta), 0);

        // Layout: parallel arrays, only UB/SB/UW/SW, back to back from byte 6.
        ASSERT_EQ(m.NumeroCampi(), attesi[n].campi);
        ASSERT_EQ(m.TipoCampo.size(), m.Valore.size());
        ASSERT_EQ(m.PosCampo.size(), m.Valore.size());
        ASSERT_EQ(m.ScalaCampo.size(), m.Valore.size());
        // Fields must sit back to back from byte 6, for example UB at 6, SW at 7 and the next
        // field at 9.
        int posizione = 6;
        for (int k = 0; k < m.NumeroCampi(); ++k) {
            const size_t i = static_cast<size_t>(k);
            const int larghezza = Larghezza(m.TipoCampo[i]);
            EXPECT_GT(larghezza, 0) << "field " << k << " type " << qPrintable(m.TipoCampo[i]);
            EXPECT_EQ(m.PosCampo[i], posizione) << "field " << k;
            EXPECT_NE(m.ScalaCampo[i], 0) << "field " << k;
            EXPECT_EQ(m.Valore[i], 0);
            posizione = m.PosCampo[i] + larghezza;
        }
        // Only message 0 may have fewer field bytes than its data length.
        const int lunghezzaDati = posizione - 6;
        if (n == 0)
            EXPECT_LE(lunghezzaDati, attesi[n].datiByte); // the record's other bytes are raw
        else
            EXPECT_EQ(lunghezzaDati, attesi[n].datiByte);
        // The data plus four frame bytes must fit in the one-byte reply length.
        EXPECT_LE(attesi[n].datiByte + 4, 255); // reply length byte
    }

    // Link settings: the reply time-out exceeds the long ECU wait.
    EXPECT_EQ(AttesaPipe_usec, 3000000);
    EXPECT_EQ(AttesaGlobale_usec, 100000);
    EXPECT_EQ(MolAttesaGlobale, 20);
    // Compared in milliseconds: 3000 must exceed 100 * 20 = 2000.
    EXPECT_GT(AttesaPipe_usec / 1000, AttesaGlobale_usec / 1000 * MolAttesaGlobale);
    EXPECT_FALSE(SoloUsb);
    EXPECT_EQ(ElencoFirmware, std::vector<QByteArray>{QByteArray("\x01", 1)});
    EXPECT_EQ(ElencoFirmwareVecchi, std::vector<QString>{"00"});
    EXPECT_TRUE(box.mostrati.empty());
    // A plain TEST has no fixture TearDown, so the globals are reset here.
    ReimpostaGlobaliCore();
}

TEST(SetComDistribuito, FileAsciiConRigheCrLf)
{
    const QByteArray dati = LeggiFileProva(QStringLiteral(SOURCE_DIR "/data/bin/SetCom.ini"));
    ASSERT_FALSE(dati.isEmpty());
    EXPECT_FALSE(dati.startsWith("\xEF\xBB\xBF"));
    // Every byte must be below 0x80, every LF must follow a CR and every CR must precede an LF.
    for (qsizetype i = 0; i < dati.size(); ++i) {
        const auto c = static_cast<uint8_t>(dati[i]);
        ASSERT_LT(c, 0x80) << "byte " << i;
        if (c == '\n') {
            ASSERT_TRUE(i > 0 && dati[i - 1] == '\r') << "bare LF at byte " << i;
        }
        if (c == '\r') {
            ASSERT_TRUE(i + 1 < dati.size() && dati[i + 1] == '\n') << "bare CR at byte " << i;
        }
    }
}

// A position outside the longest ECU frame is refused (never read), and the
// table is reported unusable; the shipped table is usable.
TEST_F(SetCom, PosizioniFuoriDallaTramaRendonoLaTabellaInutilizzabile)
{
    // Positions from 1 to PosizioneMassimaCampo are accepted. SL at 260 passes here because the
    // type is only limited in the shipped table, while 2147483647, 261, 0 and -5 are refused.
    const struct {
        const char* campi;
        bool buona;
    } casi[] = {{"UB,6,1;SL,260,1", true}, {"UB,2147483647,1", false}, {"UB,261,1", false},
                {"UB,0,1", false},         {"SW,-5,1", false}};
    for (const auto& c : casi) {
        SCOPED_TRACE(c.campi);
        QStringList righe;
        // Writes the full required number of records and puts the case only in record 3, so any
        // error comes from that record.
        for (int n = 0; n < NumeroMessaggiRichiesti; ++n)
            righe += Record(QString::number(n), "0", n == 3 ? c.campi : "UB,6,1");
        Leggi(righe);
        ASSERT_EQ(Messaggi.size(), 16u);
        EXPECT_EQ(ErroreTabellaMessaggi.isEmpty(), c.buona) << qPrintable(ErroreTabellaMessaggi);
        // A refused position is stored as 0, never as the out-of-range value.
        for (int32_t p : Messaggi[3].PosCampo)
            EXPECT_TRUE(p >= 1 && p <= PosizioneMassimaCampo || (!c.buona && p == 0)) << p;
        if (!c.buona)
            EXPECT_TRUE(ErroreTabellaMessaggi.contains(QString("line %1").arg(3 * 8 + 8)))
                << qPrintable(ErroreTabellaMessaggi);
    }
    // A table of one record is also reported unusable.
    Leggi(Record("1", "0", "UB,6,1"));
    EXPECT_TRUE(ErroreTabellaMessaggi.contains("unusable"));
    // Each read recomputes the error, so the shipped table clears the error left by the last read.
    LeggiSetCom(QStringLiteral(SOURCE_DIR "/data/bin/SetCom.ini"));
    EXPECT_TRUE(ErroreTabellaMessaggi.isEmpty()) << qPrintable(ErroreTabellaMessaggi);
    EXPECT_TRUE(box.mostrati.empty()); // the reader itself shows nothing
}

} // namespace
