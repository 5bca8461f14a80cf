// Configuration files against the simulated ECU: the save from the ECU, the
// write into the ECU, their failures and the round trip between two ECUs.
#include "FixtureConfigurazione.h"

#include "core/Pipe.h"
#include "cycle/Richieste.h"
#include "ecu/Transazione.h"
#include "sim/Configurazione.h"
#include "sim/SimEcu.h"
#include "support/BancoSim.h"
#include "support/TracciaEcu.h"

#include <QDir>
#include <QFileInfo>

namespace {

using Passo = PassoPipe;

// The steps as short text: "m2" link mode, "w1234" ECU wait, "12" ECU command.
std::vector<std::string> Sequenza(const std::vector<Passo>& passi)
{
    std::vector<std::string> v;
    for (const Passo& p : passi) {
        // Pipe 4 steps become "m" plus the first payload byte, or -1 when the payload is empty.
        // Pipe 8 steps become "w" plus the first two bytes read little-endian: D0 07 gives
        // "w2000". Pipe 6 steps become the ECU command as two upper-case hex digits, and any other
        // pipe becomes "p" plus its number.
        if (p.pipe == 4)
            v.push_back("m" + std::to_string(p.payload.isEmpty() ? -1 : int(p.payload[0])));
        else if (p.pipe == 8)
            v.push_back("w" + std::to_string(uint8_t(p.payload[0]) + 256 * uint8_t(p.payload[1])));
        else if (p.pipe == 6)
            v.push_back(QByteArray(1, char(p.ecu)).toHex().toUpper().toStdString());
        else
            v.push_back("p" + std::to_string(p.pipe));
    }
    return v;
}

std::vector<Passo> FrameEcu(const std::vector<Passo>& passi)
{
    // Keeps only the pipe 6 steps, so indexes into the result count ECU commands alone and skip
    // mode changes and waits.
    std::vector<Passo> v;
    for (const Passo& p : passi)
        if (p.pipe == 6)
            v.push_back(p);
    return v;
}

// modo holds the link mode the program had before the operation under test, so the last "m" step
// of each sequence can be checked against it.
class ConfigEcu : public FixtureConfigurazione {
protected:
    // Connects, reads the production data (the cylinder count) and message 2
    // as the program holds them, clears the trace.
    void Prepara(BancoSim& b)
    {
        ASSERT_TRUE(b.Connetti());
        // The write adapts to the cylinder count, which comes from the production data. Message 2
        // is read so the program knows whether it is on gas.
        ASSERT_TRUE(Transazione::LeggiMessaggio(MsgProduzione));
        ASSERT_TRUE(Transazione::LeggiMessaggio(MsgStato));
        // Taken after the reads, so that "m" plus modo is the mode each save or write must give
        // back at its end.
        modo = ModoLink;
        b.PulisciTraccia();
    }
    int modo = -1;
};

// The steps of a complete save, in which each "m2" comes before a group of reads. The closing mode
// change is added in each test because it depends on modo.
const std::vector<std::string> LetturaCompleta{
    "m2", "21", "0C", "0D", "0E", "30", "12", "12", "12", "12", "12", "31", "3C", "36", "37", "38", "5D", "41",
    "44", "62", "m2", "1B", "1C", "20", "1F", "m2", "0F", "16", "4B", "4B", "4E", "4E", "6E"};

TEST_F(ConfigEcu, SaveFromTheEcuReadsEverythingThenWritesTheFile)
{
    BancoSim b;
    Prepara(b);
    // Injector codes 0, 2, 0, 3, 1, 0, 0, 0 at message 3 data bytes 14..21.
    const int codici[8] = {0, 2, 0, 3, 1, 0, 0, 0};
    // Fields 9 to 16 of message 3 set the eight codes.
    for (int k = 0; k < 8; ++k)
        b.ecu().setField(3, 9 + k, codici[k]);
    NotaFile = "two\r\nlines";
    const QString path = Dati("ecu.car");
    ASSERT_TRUE(SalvaConfigurazioneDaEcu(path));

    auto attesa = LetturaCompleta;
    attesa.push_back("m" + std::to_string(modo));
    EXPECT_EQ(Sequenza(Passi(b)), attesa);
    const auto passi = FrameEcu(Passi(b));
    // The ECU commands of LetturaCompleta are numbered 0 for "21" to 29 for "6E", so the five "12"
    // reads are frames 5 to 9. The first two bytes of each payload, read little-endian, step by
    // 0x6E: 0, 110, 220, 330, 440.
    const QByteArray indirizzi[] = {QByteArray::fromHex("00006E"), QByteArray::fromHex("6E006E"), QByteArray::fromHex("DC006E"),
                                    QByteArray::fromHex("4A016E"), QByteArray::fromHex("B80170")};
    for (int k = 0; k < 5; ++k)
        EXPECT_EQ(passi[size_t(5 + k)].payload, indirizzi[k]);
    // Frames 25 to 28 are the "4B", "4B", "4E" and "4E" reads: each pair reads two halves, at 0
    // and 0x40, then at 0 and 0x5A.
    EXPECT_EQ(passi[25].payload, QByteArray::fromHex("000040"));
    EXPECT_EQ(passi[26].payload, QByteArray::fromHex("400040"));
    EXPECT_EQ(passi[27].payload, QByteArray::fromHex("00005A"));
    EXPECT_EQ(passi[28].payload, QByteArray::fromHex("5A005A"));

    const QByteArray testo = LeggiFileProva(path);
    EXPECT_EQ(LeggiNotaFile(path), "two\r\nlines");
    const auto s = Sezioni(testo);
    // The saved sections come out in exactly the order of IntestazioniSezioni.
    ASSERT_EQ(s.size(), IntestazioniSezioni.size());
    for (size_t i = 0; i < s.size(); ++i)
        EXPECT_EQ(s[i].first, QLatin1String(IntestazioniSezioni[i]));
    const SezioniConfigurazione sc = SezioniDaTesto(testo);
    EXPECT_TRUE(ControllaFileConfigurazione(sc, UsoFileConfigurazione::ScritturaEcu));
    const QByteArray blk3 = HexInStringa(sc.Linea("[BLK_3]"));
    // Five bytes skip the frame header, so these are data bytes 14 to 21. The checksum computed
    // over the whole line, including its last byte, must come to 0.
    EXPECT_EQ(blk3.mid(5 + 14, 8), QByteArray::fromHex("0001000101000001"));
    EXPECT_EQ(CalcolaChecksum(blk3), 0);
    // Areas the test did not touch are saved identical to the lines of the shipped default.
    EXPECT_EQ(sc.Linea("[MAP_2]"), SezioniDaTesto(Default()).Linea("[MAP_2]"));
    EXPECT_EQ(sc.Linea("[VET_TINJ_1]"), SezioniDaTesto(Default()).Linea("[VET_TINJ_1]"));
    // The message table keeps what it held: a save does not refresh the pages.
    EXPECT_TRUE(Messaggi[MsgConfigurazione].Risposta.isEmpty());
    EXPECT_EQ(TRisult.size(), 127); // the adaptive tables were read
}

TEST_F(ConfigEcu, AFailedSaveStepLeavesTheExistingFileUnchanged)
{
    const QString path = Dati("tenuto.car");
    // Each round uses a new bench and rewrites the file. The fault makes the k-th ECU frame after
    // Prepara fail once, and because a full save sends 30 frames, k from 1 to 30 lets each of them
    // fail in turn. The old content must survive, and the Data folder must hold only the target
    // file.
    for (int k = 1; k <= 30; ++k) {
        ScriviFileProva(path, "old");
        BancoSim b;
        Prepara(b);
        const int gia = b.ecu().framesSeen();
        QString errore;
        ASSERT_TRUE(b.ecu().addFault(QString("after=%1 status=0x01 once").arg(gia + k - 1), &errore))
            << errore.toStdString();
        EXPECT_FALSE(SalvaConfigurazioneDaEcu(path)) << "frame " << k;
        EXPECT_EQ(LeggiFileProva(path), "old") << "frame " << k;
        EXPECT_EQ(ModoLink, 2) << "link mode 2 left in force";
        EXPECT_EQ(QDir(Dati("")).entryList(QDir::Files).size(), 1) << "no temporary file left";
    }
}

TEST_F(ConfigEcu, WriteOfATemplateAdaptsItToTheCylinderCount)
{
    struct Caso {
        int cilindri;
        QByteArray inizio3;     // data bytes 0, 1
        QByteArray iniettori;   // data bytes 14..21
        QByteArray flag6;       // message 15 data bytes 20..27
    };
    // With 4 or 6 cylinders, bytes 0 and 1 take the count, the injector bytes end in that many
    // 01s, and message 15 bytes 20 to 27 start with that many 03s. For 6 that is 00 00 01 01 01 01
    // 01 01 and six 03s. With 9, bytes 0 and 1 and the injectors stay as in the template but all
    // eight flags are set. With 0, no flags are set.
    const Caso casi[] = {
        {4, QByteArray::fromHex("0404"), QByteArray::fromHex("0000000001010101"), QByteArray::fromHex("0303030300000000")},
        {6, QByteArray::fromHex("0606"), QByteArray::fromHex("0000010101010101"), QByteArray::fromHex("0303030303030000")},
        {9, QByteArray::fromHex("0404"), QByteArray::fromHex("0000000001010101"), QByteArray::fromHex("0303030303030303")},
        {0, QByteArray::fromHex("0404"), QByteArray::fromHex("0000000001010101"), QByteArray::fromHex("0000000000000000")},
    };
    for (const Caso& c : casi) {
        BancoSim b;
        Prepara(b);
        // Field 6 of the production message is the cylinder count the write reads.
        Messaggi[MsgProduzione].Valore[6] = c.cilindri;
        // ScriviConfigurazioneInEcu reads this to choose between the full write and the
        // compensations-only write.
        RichiestaPendente = RichiestaCaricaFile;
        ASSERT_TRUE(ScriviConfigurazioneInEcu(Lng(NomeDefault))) << c.cilindri;
        const auto passi = Passi(b);
        // After the writes comes "w2000", then the store command "15", then "w100", and finally
        // the mode restore.
        const std::vector<std::string> attesa{
            "m2", "10", "11", "6F", "32", "13", "13", "13", "13", "13", "3D", "3A", "39", "3B", "5E", "42", "45", "63",
            "4C", "4C", "4F", "4F", "1E", "1D", "3F", "40", "14", "0F", "w2000", "15", "w100", "m" + std::to_string(modo)};
        EXPECT_EQ(Sequenza(passi), attesa) << c.cilindri;
        const auto f = FrameEcu(passi);
        // The ECU commands are numbered "10" as 0, "11" as 1 and "6F" as 2, so f[1] holds message
        // 3 and f[2] holds message 15. The "11" payload has no three-byte prefix, so bytes 0, 1
        // and 14 to 21 are data bytes.
        EXPECT_EQ(f[1].payload.left(2), c.inizio3) << c.cilindri;
        EXPECT_EQ(f[1].payload.mid(14, 8), c.iniettori) << c.cilindri;
        EXPECT_EQ(f[2].payload.mid(20, 8), c.flag6) << c.cilindri;
        EXPECT_EQ(f[6].payload.left(3), QByteArray::fromHex("DC006E"));
        EXPECT_EQ(f[8].payload.left(3), QByteArray::fromHex("B80170"));
        // The third byte, 0x70, equals the 112 data bytes that follow the three-byte prefix.
        EXPECT_EQ(f[8].payload.size(), 3 + 112);
        EXPECT_EQ(f[18].payload.left(3), QByteArray::fromHex("400040"));
        EXPECT_EQ(f[20].payload.left(3), QByteArray::fromHex("5A005A"));
        EXPECT_EQ(f[24].payload, QByteArray(120, '\0'));
        // The ECU took and stored it.
        EXPECT_EQ(b.ecu().area("nv:msg3").left(4), b.ecu().area("msg3").left(4));
        EXPECT_EQ(b.ecu().get(3, 1), std::optional<qint64>(uint8_t(c.inizio3[1])));
        // Unlike the save, a write leaves the adaptive tables unread.
        EXPECT_TRUE(TRisult.isEmpty());
        EXPECT_EQ(ModoLink, modo);
    }
}

TEST_F(ConfigEcu, WriteOfAVehicleFileKeepsPetrolSamplesAndCylinders)
{
    BancoSim b;
    Prepara(b);
    QByteArray testo = Default();
    // The file's [BLK_2] data begins 03 03 06. The file also drops [BLK_6] and the four vector
    // sections, so "6F", "1D" and the "4C" and "4F" writes are absent from the sequence below.
    testo = ConLinea(testo, "[BLK_2]", LineaModificata(SezioniDaTesto(testo).Linea("[BLK_2]"), [](QByteArray& d) {
                         d[0] = 3;
                         d[1] = 3;
                         d[2] = 0x06;
                     }));
    ScriviFileProva(Dati("v.car"), SenzaSezione(SenzaSezione(SenzaSezione(SenzaSezione(SenzaSezione(testo, "[BLK_6]"),
        "[VET_RPM_0]"), "[VET_RPM_1]"), "[VET_TINJ_0]"), "[VET_TINJ_1]"));
    Messaggi[MsgProduzione].Valore[6] = 6;
    RichiestaPendente = RichiestaCaricaFile;
    ASSERT_TRUE(ScriviConfigurazioneInEcu(Dati("v.car")));
    const auto passi = Passi(b);
    const std::vector<std::string> attesa{"m2", "10", "11", "32", "13", "13", "13", "13", "13", "3D", "3A", "39", "3B",
                                          "5E", "42", "45", "63", "1E", "3F", "40", "14", "0F", "0D", "10", "w2000",
                                          "15", "w100", "m" + std::to_string(modo)};
    EXPECT_EQ(Sequenza(passi), attesa);
    const auto f = FrameEcu(passi);
    ASSERT_GE(f.size(), 2u);
    // The first "10" write clears bytes 0 and 1 and bit 0x04 of byte 2, so 06 becomes 02.
    EXPECT_EQ(f[0].payload.left(3), QByteArray::fromHex("000002")); // fuel fields petrol, OBD bit cleared
    EXPECT_EQ(f[1].payload.left(2), QByteArray::fromHex("0404"));    // not a template: as in the file
    // OBD enabled again before the store, so that the store keeps it.
    ASSERT_GE(f[f.size() - 2].payload.size(), 3);
    // f[size-2] is the last "10", sent just before the store "15"; it sets bit 0x04 again.
    EXPECT_EQ(uint8_t(f[f.size() - 2].payload[2]) & 0x04, 0x04);
    EXPECT_EQ(uint8_t(f[14].payload[24]), 0);                        // [OBD_DATA] byte 24
    EXPECT_EQ(b.ecu().get(2, 2).value_or(0) & 0x04, 0x04);
}

TEST_F(ConfigEcu, WriteOfCompensationsOnly)
{
    BancoSim b;
    Prepara(b);
    RichiestaPendente = RichiestaCaricaFileCompensazioni;
    ASSERT_TRUE(ScriviConfigurazioneInEcu(Lng("03_cng_2bar.xar")));
    // Only the four compensation areas are written, followed by the store.
    EXPECT_EQ(Sequenza(Passi(b)),
              (std::vector<std::string>{"m2", "3A", "39", "3B", "5E", "w2000", "15", "w100", "m" + std::to_string(modo)}));
    // Message 9 field 31 now holds the value from "03_cng_2bar.xar", while message 3 keeps 30.
    EXPECT_EQ(b.ecu().get(9, 31), std::optional<qint64>(16));
    EXPECT_EQ(b.ecu().get(3, 2), std::optional<qint64>(30)); // message 3 not written
    // It still needs [BLK_2] and [BLK_3].
    ScriviFileProva(Dati("c.car"), SenzaSezione(Default(), "[BLK_2]"));
    b.PulisciTraccia();
    EXPECT_FALSE(ScriviConfigurazioneInEcu(Dati("c.car")));
    EXPECT_TRUE(b.Richieste().empty());
}

// Damaged files into the ECU: refused before anything is sent, the changeover included.
TEST_F(ConfigEcu, DamagedFilesSendNothing)
{
    const QByteArray buono = Default();
    const SezioniConfigurazione s = SezioniDaTesto(buono);
    // Each damaged text is tried with request codes 18 and 53. Every attempt must send nothing and
    // show exactly one box starting "V361 [", which is dictionary entry 361 followed by the
    // section name. "hostile note" puts a short [BLK_2] line inside the note.
    const std::pair<const char*, QByteArray> casi[] = {
        {"cut line", ConLinea(buono, "[MAP_4]", s.Linea("[MAP_4]").left(100))},
        {"bad hex", ConLinea(buono, "[BLK_3]", s.Linea("[BLK_3]").replace(30, 1, "x"))},
        {"wrong length", ConLinea(buono, "[COM_PRESS]", LineaModificata(s.Linea("[COM_PRESS]"), [](QByteArray& d) { d.chop(1); }))},
        {"wrong checksum", ConLinea(buono, "[VET_RPM_1]", s.Linea("[VET_RPM_1]").chopped(2) + "00")},
        {"missing [BLK_3]", SenzaSezione(buono, "[BLK_3]")},
        {"missing [MAP_1]", SenzaSezione(buono, "[MAP_1]")},
        {"hostile note", QByteArray(buono).replace("[NOTE]\r\n", "[NOTE]\r\n[BLK_2]\r\n42011\r\n")},
        {"empty file", QByteArray()},
        {"only a note", "[INFO]\r\nx\r\n[NOTE]\r\n[BLK_2]\r\n"},
        {"refusal status", ConLinea(buono, "[BLK_2]", LineaConStato(s.Linea("[BLK_2]"), 0x04))},
        {"200 cylinders", ConLinea(buono, "[BLK_3]", Blocco3Con(s.Linea("[BLK_3]"), 1, 200))},
        {"injector code 7", ConLinea(buono, "[BLK_3]", Blocco3Con(s.Linea("[BLK_3]"), 20, 7))},
    };
    BancoSim b;
    Prepara(b);
    // On gas: even the changeover waits for the check.
    Messaggi[MsgStato].Valore[1] = 3;
    for (auto [nome, testo] : casi) {
        ScriviFileProva(Dati("d.xar"), testo);
        for (int codice : {18, 53}) {
            // Code 53 is the one the skip treats as the compensations write.
            if (codice == 53 && QByteArray(nome) == "missing [MAP_1]")
                continue; // the compensations alone need no map
            RichiestaPendente = codice;
            b.box.mostrati.clear();
            EXPECT_FALSE(ScriviConfigurazioneInEcu(Dati("d.xar"))) << nome;
            EXPECT_TRUE(b.Richieste().empty()) << nome << " " << codice;
            {
                ASSERT_EQ(b.box.mostrati.size(), 1u) << nome;
                EXPECT_TRUE(b.box.mostrati[0].testo.startsWith("V361 [")) << nome;
                EXPECT_TRUE(ErroreConfigurazioneSegnalato);
            }
        }
    }
    EXPECT_FALSE(ScriviConfigurazioneInEcu(Dati("manca.car")));
    EXPECT_TRUE(b.Richieste().empty());
}

TEST_F(ConfigEcu, OnGasTheWriteIsFramedByTwoChangeovers)
{
    BancoSim b;
    // The engine runs on gas with the trace cleared, so every step below comes from the write.
    ASSERT_NO_FATAL_FAILURE(AvviaSuGas(b));
    ASSERT_NE(Messaggi[MsgStato].Valore[1], 0) << "on gas";

    RichiestaPendente = RichiestaCaricaFileCompensazioni;
    ASSERT_TRUE(ScriviConfigurazioneInEcu(Lng(NomeDefault)));
    const auto seq = Sequenza(Passi(b));
    const auto primo = std::find(seq.begin(), seq.end(), "3A");
    const auto store = std::find(seq.begin(), seq.end(), "15");
    ASSERT_NE(primo, seq.end());
    ASSERT_NE(store, seq.end());
    // The write must have at least one changeover "10" before the first compensation "3A" and at
    // least one after the store "15".
    EXPECT_GE(std::count(seq.begin(), primo, "10"), 1) << "changeover before the write";
    EXPECT_GE(std::count(store, seq.end(), "10"), 1) << "changeover after the store";
    b.Avanza(1000);
    // One second after the write, ECU field (2, 1) reads 3 again, as before the write.
    EXPECT_EQ(b.ecu().get(2, 1), std::optional<qint64>(3)) << "back on gas";
}

// The link lost in the middle of a write: partial configuration, told to
// the fitter, fuel and link mode given back, search raised; the next try works.
TEST_F(ConfigEcu, LinkLostMidWriteEndsCleanlyAndASecondAttemptSucceeds)
{
    BancoSim b;
    Prepara(b);
    const int gia = b.ecu().framesSeen();
    // Frames: 10, 11, 6F, 32, 13 13 [13 = MAP_2] ...
    ASSERT_TRUE(b.ecu().addFault(QString("after=%1 status=0x04 times 3").arg(gia + 6)));
    RichiestaPendente = RichiestaCaricaFile;
    EXPECT_FALSE(ScriviConfigurazioneInEcu(Lng(NomeDefault)));
    ASSERT_EQ(b.box.mostrati.size(), 1u);
    EXPECT_EQ(b.box.mostrati[0].testo, "V362 [MAP_2]");
    // The failure raises the search flag and ends with the mode restore, and no store is sent.
    EXPECT_EQ(FlagRicercaEcu, 1);
    EXPECT_TRUE(ErroreConfigurazioneSegnalato);
    const auto seq = Sequenza(Passi(b));
    EXPECT_EQ(seq.back(), "m" + std::to_string(modo));
    EXPECT_EQ(std::count(seq.begin(), seq.end(), "15"), 0) << "nothing stored";

    // Faults, the flag, the boxes and the trace are reset so the second attempt is judged on its
    // own.
    b.ecu().clearFaults();
    FlagRicercaEcu = 0;
    b.box.mostrati.clear();
    b.PulisciTraccia();
    EXPECT_TRUE(ScriviConfigurazioneInEcu(Lng(NomeDefault)));
    EXPECT_TRUE(b.box.mostrati.empty());
    EXPECT_EQ(FlagRicercaEcu, 0);
}

TEST_F(ConfigEcu, TheLinkUnpluggedMidWrite)
{
    BancoSim b;
    Prepara(b);
    ASSERT_TRUE(b.ecu().addFault(QString("after=%1 unplug").arg(b.ecu().framesSeen() + 8)));
    // Twenty Cancel answers are queued so that every box shown while the link is down is declined.
    b.box.risposte.assign(20, QMessageBox::Cancel);
    RichiestaPendente = RichiestaCaricaFile;
    EXPECT_FALSE(ScriviConfigurazioneInEcu(Lng(NomeDefault)));
    EXPECT_EQ(FlagRicercaEcu, 1);
    ASSERT_FALSE(b.box.mostrati.empty());
    EXPECT_TRUE(b.box.mostrati.back().testo.startsWith("V362 ["));

    // After replug the bench must reconnect before the write is tried again.
    b.ecu().replug();
    b.box.risposte.clear();
    ASSERT_TRUE(b.Connetti());
    FlagRicercaEcu = 0;
    EXPECT_TRUE(ScriviConfigurazioneInEcu(Lng(NomeDefault)));
}

// Save from one ECU, write into another with other contents, save again: the
// same sections byte for byte.
TEST_F(ConfigEcu, RoundTripBetweenTwoEcus)
{
    const QString primo = Dati("primo.car"), secondo = Dati("secondo.car");
    {
        BancoSim a;
        Prepara(a);
        // ECU A gets its own values in message 3, the map, the rpm vector and message 11.
        a.ecu().setField(3, 5, 321);       // something of its own in every area
        a.ecu().ram().map[300] = char(-5);
        a.ecu().ram().rpmVector[100] = 20;
        a.ecu().setField(11, 20, 30);
        NotaFile = "first";
        ASSERT_TRUE(SalvaConfigurazioneDaEcu(primo));
    }
    // The reset clears what SetUp and the first bench loaded, so the message table and the paths
    // must be loaded again before the second bench.
    ReimpostaGlobaliProgramma();
    LeggiSetCom(QStringLiteral(SOURCE_DIR "/data/bin/SetCom.ini"));
    ImpostaPercorsi(dir.path());
    {
        BancoSim b;
        // ECU B starts with the cng template in both its RAM and its permanent area, so every
        // section has to be overwritten by the first file.
        ASSERT_TRUE(sim::loadConfigurationFile(Lng("03_cng_2bar.xar"), b.ecu().ram()));
        ASSERT_TRUE(sim::loadConfigurationFile(Lng("03_cng_2bar.xar"), b.ecu().nv()));
        Prepara(b);
        ASSERT_NE(b.ecu().area("msg3"), QByteArray());
        RichiestaPendente = RichiestaCaricaFile;
        ASSERT_TRUE(ScriviConfigurazioneInEcu(primo));
        NotaFile = "second";
        ASSERT_TRUE(SalvaConfigurazioneDaEcu(secondo));
    }
    const auto s1 = Sezioni(LeggiFileProva(primo));
    const auto s2 = Sezioni(LeggiFileProva(secondo));
    // Both files must have 30 sections, with the same headers and identical data lines.
    ASSERT_EQ(s1.size(), 30u);
    ASSERT_EQ(s2.size(), 30u);
    for (size_t i = 0; i < s1.size(); ++i) {
        EXPECT_EQ(s1[i].first, s2[i].first);
        EXPECT_EQ(s1[i].second, s2[i].second) << s1[i].first.toStdString();
    }
}

// The dispatcher runs the save and the write for requests 8, 18 and 53.
TEST_F(ConfigEcu, DispatcherRunsSaveAndWrite)
{
    BancoSim b;
    Prepara(b);
    StatoComunicazione = 3;
    FileDaSalvare = Dati("richiesta.car");
    RichiestaPendente = RichiestaSalvaFile;
    EseguiRichiesta();
    // A completed save empties FileDaSalvare and shows no box.
    EXPECT_TRUE(FileDaSalvare.isEmpty());
    EXPECT_TRUE(QFileInfo::exists(Dati("richiesta.car")));
    EXPECT_TRUE(b.box.mostrati.empty());

    FileDaCaricare = Dati("richiesta.car");
    RichiestaPendente = RichiestaCaricaFile;
    EseguiRichiesta();
    // A successful load raises the search flag and empties FileDaCaricare.
    EXPECT_EQ(FlagRicercaEcu, 1);
    EXPECT_TRUE(FileDaCaricare.isEmpty());
    EXPECT_TRUE(b.box.mostrati.empty());

    // A damaged file: its own message only.
    FlagRicercaEcu = 0;
    ScriviFileProva(Dati("rotto.car"), SenzaSezione(Default(), "[BLK_3]"));
    FileDaCaricare = Dati("rotto.car");
    RichiestaPendente = RichiestaCaricaFile;
    EseguiRichiesta();
    // The refused file leaves the flag at 0 and shows only the check's own message.
    EXPECT_EQ(FlagRicercaEcu, 0);
    ASSERT_EQ(b.box.mostrati.size(), 1u);
    EXPECT_EQ(b.box.mostrati[0].testo, "V361 [BLK_3]");
}

} // namespace

namespace {

// A refused store: nothing permanent, the normal ECU wait set again.
TEST_F(ConfigEcu, ARefusedStoreGivesTheNormalWaitBack)
{
    BancoSim b;
    Prepara(b);
    // Every "15" command is answered with status 0x04.
    ASSERT_TRUE(b.ecu().addFault("cmd=0x15 status=0x04"));
    RichiestaPendente = RichiestaCaricaFileCompensazioni;
    EXPECT_FALSE(ScriviConfigurazioneInEcu(Lng(NomeDefault)));
    // The refused store still comes before "w100" and the mode restore, and the same sequence as a
    // good write is sent.
    EXPECT_EQ(Sequenza(Passi(b)), (std::vector<std::string>{"m2", "3A", "39", "3B", "5E", "w2000", "15", "w100",
                                                              "m" + std::to_string(modo)}));
    ASSERT_EQ(b.box.mostrati.size(), 1u);
    // The message names the refused command, and the search flag is raised.
    EXPECT_EQ(b.box.mostrati[0].testo, "V362 0x15");
    EXPECT_EQ(FlagRicercaEcu, 1);
}

} // namespace

#include <QRandomGenerator>

namespace {

// Random damage: whatever the check refuses reaches neither the changeover nor the ECU.
TEST_F(ConfigEcu, RandomlyDamagedFilesNeverReachTheEcu)
{
    BancoSim b;
    Prepara(b);
    Messaggi[MsgStato].Valore[1] = 3; // on gas as far as the program knows
    const QByteArray buono = Default();
    // A fixed seed makes the 200 damaged texts the same on every run.
    QRandomGenerator rng(1807);
    int rifiutati = 0;
    for (int prova = 0; prova < 200; ++prova) {
        QByteArray t = buono;
        const int inizio = t.indexOf("[FW]"); // damage the sections, not the note
        // pos falls between "[FW]" and the last byte. The damage is one of three: a byte replaced
        // by one of the 21 listed characters, 1 to 59 bytes removed, or the text cut off at pos.
        const int pos = inizio + rng.bounded(t.size() - inizio);
        switch (rng.bounded(3)) {
        case 0: t[pos] = "0123456789ABCDEFx[]\r\n"[rng.bounded(21)]; break;
        case 1: t.remove(pos, rng.bounded(1, 60)); break;
        default: t.truncate(pos); break;
        }
        // Damage the check still accepts is skipped, so only refused texts are written into the
        // ECU.
        if (ControllaFileConfigurazione(SezioniDaTesto(t), UsoFileConfigurazione::ScritturaEcu))
            continue;
        ++rifiutati;
        ScriviFileProva(Dati("r.car"), t);
        // Odd trials use the full write, and even trials the compensations write.
        RichiestaPendente = prova % 2 ? RichiestaCaricaFile : RichiestaCaricaFileCompensazioni;
        // (the compensations alone may still be fine when only a map section went missing)
        if (RichiestaPendente == RichiestaCaricaFileCompensazioni
            && ControllaFileConfigurazione(SezioniDaTesto(t), UsoFileConfigurazione::ScritturaEcuCompensazioni))
            continue;
        EXPECT_FALSE(ScriviConfigurazioneInEcu(Dati("r.car"))) << prova;
        EXPECT_TRUE(b.Richieste().empty()) << prova;
        EXPECT_TRUE(ErroreConfigurazioneSegnalato) << prova;
    }
    // More than 150 of the 200 trials must be refused, so the loop cannot pass without testing.
    EXPECT_GT(rifiutati, 150);
}

} // namespace
