/*
 * Exercises the build of a firmware image from S2 records laid over a flash sector table read from
 * a text file, the reading of the identification record at a configurable address, the decoding of
 * that record into version and date, and the checks made before a firmware update. Each fixture
 * test first resets the core globals and the image, then writes the sector file and the source
 * into a temporary directory, calls LeggiIdFirmwareImmagine and inspects the returned record,
 * ImmagineFirmware, SettoriFlash and DimensioneFirmware. ImmagineSpedita reads the sector file
 * from the source data so that the built-in image can be compared with external sources. The
 * PreparaAggiornamentoFirmware tests drive the update check through a scripted pipe channel and
 * count page texts and message boxes.
 */
#include "core/FileCriptati.h"
#include "core/Globali.h"
#include "core/ImmagineFirmware.h"
#include "core/CanalePipe.h"
#include "core/Pagine.h"
#include "support/Supporto.h"

#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <utility>

namespace {

// Records with hand-checked byte counts and checksums, over the two-sector
// table H00008000-H0000BFFF, H0000C000-H0000FFFF.
const char* const RecA = "S208008000010203046D";       // 01 02 03 04 at 0x8000
const char* const RecStraddle = "S20800BFFEAABBCCDD2C"; // runs from sector 0 into sector 1
const char* const RecDopo = "S20501000055A4";           // 0x10000: beyond every sector
const char* const RecPrima = "S205007FFF6616";          // 0x7FFF: before every sector
const char* const RecOltreFine = "S20700FFFE11223395";  // in the last sector, runs past its end
const char* const RecSovrascrive = "S20500800299DF";    // 99 at 0x8002
const char* const RecId = // 03.02 - 14/03/2011 and 32 bytes 0x40..0x5F at 0xC000
    "S22A00C000030214032011404142434445464748494A4B4C4D4E4F505152535455565758595A5B5C5D5E5FD8";
const char* const RecIdCorto = "S21800C100030214032011404142434445464748494A4B4C4DFE"; // 20 bytes at 0xC100
const char* const RecS1 = "S1048000017A"; // a valid record of another type: ignored
const char* const RecS8 = "S8040080007B";

const QByteArray IdAtteso = QByteArray::fromHex(
    "030214032011404142434445464748494A4B4C4D4E4F505152535455565758595A5B5C5D5E5F");
// The shipped record: 04.68 - 15/02/2011, hardware 0008, "LPG/CNG SEQ OBD ECU".
const QByteArray IdSpedito = QByteArray::fromHex(
    "04681502201100084C50472F434E4720534551204F4244204543552020202020202020202020");

// Writes each line in Latin-1 with a CRLF ending and truncates any earlier content.
void ScriviRighe(const QString& path, const QStringList& righe)
{
    QFile f(path);
    // An ASSERT in a void helper only returns from the helper, so a failed open leaves the caller
    // running with no file written.
    ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    for (const QString& r : righe)
        f.write(r.toLatin1() + "\r\n");
}

// Two 16 KiB sectors back to back. Each line is a pair of H-prefixed eight-digit hex addresses,
// start and inclusive end.
QString DueSettori() { return "H00008000 H0000BFFF\r\nH0000C000 H0000FFFF\r\n"; }

class ImmagineFirmwareTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Resetting before the paths are set means no table, image or address left by an earlier
        // test reaches this one.
        ReimpostaGlobaliCore();
        ReimpostaImmagineFirmware();
        ASSERT_TRUE(dir.isValid());
        // PathFlash and PathFirmware are assigned after ImpostaPercorsi, so both files lie in the
        // temporary directory.
        ImpostaPercorsi(dir.path());
        PathFlash = dir.filePath("Flash.ini");
        PathFirmware = dir.filePath("VeskOBDInj468.dvh");
    }
    void TearDown() override
    {
        // Reset again so the globals a test leaves do not reach suites that do not use this
        // fixture.
        ReimpostaGlobaliCore();
        ReimpostaImmagineFirmware();
    }
    // Writes the text exactly as given, with no line endings added, so cases can supply empty
    // files or short lines.
    void Settori(const QString& testo)
    {
        QFile f(PathFlash);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        f.write(testo.toLatin1());
    }
    // The two-sector table, a source pointing the record at 0xC000, then the lines.
    QByteArray Costruisci(const QStringList& righe)
    {
        Settori(DueSettori());
        ScriviRighe(PathFirmware, QStringList{"[AdrFrmwarEcu]", "0000C000"} + righe);
        // Fills ImmagineFirmware as a side effect, which is what Byte reads afterwards.
        return LeggiIdFirmwareImmagine(PathFirmware);
    }
    uint8_t Byte(int32_t indirizzo) const
    {
        // Image index 0 is the first sector's start. With the two-sector table, Byte(0xC000) reads
        // index 0x4000.
        return static_cast<uint8_t>(ImmagineFirmware.at(indirizzo - SettoriFlash[0].Inizio));
    }
    QTemporaryDir dir;
};

TEST_F(ImmagineFirmwareTest, DueSettoriDannoTabellaDimensioneEImmagine)
{
    Settori(DueSettori());
    EXPECT_TRUE(LeggiSettoriFlash(PathFlash, SettoriFlash, DimensioneFirmware));
    EXPECT_EQ(SettoriFlash[0].Inizio, 0x8000);
    EXPECT_EQ(SettoriFlash[0].Fine, 0xBFFF);
    EXPECT_EQ(SettoriFlash[1].Inizio, 0xC000);
    EXPECT_EQ(SettoriFlash[1].Fine, 0xFFFF);
    for (int i = 2; i < NumeroSettoriFlash; ++i)
        EXPECT_EQ(SettoriFlash[i].Inizio + SettoriFlash[i].Fine, 0) << i;
    // The size is the last end minus the first start, 0xFFFF - 0x8000 = 0x7FFF, one less than the
    // 0x8000 bytes the image holds.
    EXPECT_EQ(DimensioneFirmware, 0x7FFF);

    EXPECT_EQ(Costruisci({RecId}), IdAtteso);
    EXPECT_EQ(ImmagineFirmware.size(), 0x8000);
}

struct CasoSettori {
    const char* nome;
    QString testo;
};
// gtest prints the case name in failure messages instead of the raw struct bytes.
void PrintTo(const CasoSettori& c, std::ostream* os) { *os << c.nome; }

class FileSettoriNonValido : public ImmagineFirmwareTest,
                             public ::testing::WithParamInterface<CasoSettori> {};

// A valid record at a valid address still gives the placeholder when the sector file is refused.
TEST_P(FileSettoriNonValido, DaIlSegnaposto)
{
    Settori(GetParam().testo);
    ScriviRighe(PathFirmware, {"[AdrFrmwarEcu]", "0000C000", RecId});
    EXPECT_EQ(LeggiIdFirmwareImmagine(PathFirmware), IdFirmwareMancante());
}

// Fifteen 4 KiB sectors from 0x10000 to 0x1EFFF, one line more than the fourteen
// QuattordiciRigheSonoAccettate accepts.
QString QuindiciRighe()
{
    QString t;
    // The index goes in as one upper-case hex digit: i = 10 gives H0001A000 H0001AFFF.
    for (int i = 0; i < 15; ++i)
        t += "H0001" + QString::number(i, 16).toUpper() + "000 H0001" + QString::number(i, 16).toUpper() + "FFF\r\n";
    return t;
}

INSTANTIATE_TEST_SUITE_P(
    Casi, FileSettoriNonValido,
    ::testing::Values(CasoSettori{"QuindiciRighe", QuindiciRighe()},
                      CasoSettori{"Vuoto", ""},
                      CasoSettori{"SoloRigheVuote", "\r\n\r\n"},
                      CasoSettori{"CampoNonEsadecimale", "H0000800G H0000BFFF\r\nH0000C000 H0000FFFF\r\n"},
                      CasoSettori{"SenzaLetteraH", "000008000 H0000BFFF\r\nH0000C000 H0000FFFF\r\n"},
                      CasoSettori{"RigaCorta", "H00008000\r\nH0000C000 H0000FFFF\r\n"}),
    [](const auto& info) { return std::string(info.param.nome); });

TEST_F(ImmagineFirmwareTest, QuattordiciRigheSonoAccettate)
{
    QString t;
    for (int i = 0; i < 14; ++i)
        t += "H0001" + QString::number(i, 16).toUpper() + "000 H0001" + QString::number(i, 16).toUpper() + "FFF\r\n";
    Settori(t);
    EXPECT_TRUE(LeggiSettoriFlash(PathFlash, SettoriFlash, DimensioneFirmware));
    EXPECT_EQ(SettoriFlash[13].Inizio, 0x1D000);
    // From 0x10000 to the fourteenth sector's end 0x1DFFF: 0x1DFFF - 0x10000 = 0xDFFF.
    EXPECT_EQ(DimensioneFirmware, 0xDFFF);
}

TEST_F(ImmagineFirmwareTest, SenzaFileSettoriLaTabellaRestaVuotaEIlRecordManca)
{
    // No sector file is written in the temporary directory, so the table stays empty.
    ScriviRighe(PathFirmware, {"[AdrFrmwarEcu]", "0000C000", RecId});
    EXPECT_EQ(LeggiIdFirmwareImmagine(PathFirmware), IdFirmwareMancante());
    EXPECT_EQ(DimensioneFirmware, 0);
    // One byte, that is DimensioneFirmware + 1 with a size of zero.
    EXPECT_EQ(ImmagineFirmware.size(), 1);
    EXPECT_EQ(SettoriFlash[0].Inizio, 0);
}

TEST_F(ImmagineFirmwareTest, RecordS2SonoPostiNeiLoroSettori)
{
    // Records are applied in file order, so later records overwrite earlier bytes.
    ASSERT_EQ(Costruisci({RecA, RecStraddle, RecDopo, RecPrima, RecSovrascrive, RecId}), IdAtteso);
    EXPECT_EQ(Byte(0x8000), 0x01);
    EXPECT_EQ(Byte(0x8001), 0x02);
    EXPECT_EQ(Byte(0x8002), 0x99); // the later record wins
    EXPECT_EQ(Byte(0x8003), 0x04);
    EXPECT_EQ(Byte(0x8004), 0xFF); // no record data: erased flash
    // Only the first address is tested: the data run on into the next sector.
    EXPECT_EQ(Byte(0xBFFE), 0xAA);
    EXPECT_EQ(Byte(0xBFFF), 0xBB);
    EXPECT_EQ(Byte(0xC000), 0x03); // the record's own data at 0xC000 came later
    // Records outside every sector changed nothing.
    EXPECT_EQ(ImmagineFirmware.count('\xFF'), 0x8000 - 4 - 2 - LunghezzaIdFirmware);
}

TEST_F(ImmagineFirmwareTest, RecordCheEsceDallImmagineDaIlSegnaposto)
{
    // One record running past 0xFFFF refuses the whole source, not just that record.
    EXPECT_EQ(Costruisci({RecId, RecOltreFine}), IdFirmwareMancante());
}

TEST_F(ImmagineFirmwareTest, AltriTipiDiRecordERigheDiTestoSonoIgnorati)
{
    EXPECT_EQ(Costruisci({"; a note", RecS1, RecId, RecS8, ""}), IdAtteso);
    // RecS1 also addresses 0x8000, but being S1 it is skipped, so the byte stays erased.
    EXPECT_EQ(Byte(0x8000), 0xFF);
}

TEST_F(ImmagineFirmwareTest, IndirizzoDelRecordPredefinitoESostituito)
{
    // Without the key line the record is looked for at 00FFE000.
    ScriviRighe(PathFlash, {"H00FF0000 H00FF3FFF", "H00FFE000 H00FFE7FF"});
    const QString idFfe000 = // the shipped record at 0xFFE000
        "S22AFFE00004681502201100084C50472F434E4720534551204F4244204543552020202020202020202020F5";
    ScriviRighe(PathFirmware, {idFfe000});
    EXPECT_EQ(LeggiIdFirmwareImmagine(PathFirmware), IdSpedito);
    // The address in use is kept as its hex text.
    EXPECT_EQ(IndirizzoIdFirmware, "00FFE000");

    // With it, from the address on the next line.
    ReimpostaImmagineFirmware();
    ScriviRighe(PathFirmware, {"[AdrFrmwarEcu]", "00FF0000", idFfe000,
                               "S22AFF000004681502201100084C50472F434E4720534551204F4244204543552020202020202020202020D5"});
    EXPECT_EQ(LeggiIdFirmwareImmagine(PathFirmware), IdSpedito);
    EXPECT_EQ(IndirizzoIdFirmware, "00FF0000");
}

struct CasoSorgente {
    const char* nome;
    QStringList righe; // after "[AdrFrmwarEcu]" / "0000C000"
};
void PrintTo(const CasoSorgente& c, std::ostream* os) { *os << c.nome; }

class SorgenteRifiutata : public ImmagineFirmwareTest,
                          public ::testing::WithParamInterface<CasoSorgente> {};

// The image will be flashed: one bad record refuses it whole, and no byte of
// it reaches the image.
TEST_P(SorgenteRifiutata, DaIlSegnapostoEUnImmagineCancellata)
{
    EXPECT_EQ(Costruisci(GetParam().righe), IdFirmwareMancante());
    // Every byte is still 0xFF, so no record before the bad one was applied.
    EXPECT_EQ(ImmagineFirmware.count('\xFF'), ImmagineFirmware.size());
}

INSTANTIATE_TEST_SUITE_P(
    Casi, SorgenteRifiutata,
    ::testing::Values(
        CasoSorgente{"ChecksumErrato", {RecA, "S208008000010203046C", RecId}},
        CasoSorgente{"ConteggioErrato", {"S207008000010203046D", RecId}},
        CasoSorgente{"RecordTroncato", {"S2080080000102030", RecId}},
        CasoSorgente{"CifraNonEsadecimale", {"S2080080000102030G6D", RecId}},
        CasoSorgente{"ChecksumErratoDopoIlRecord", {RecId, RecA, "S20500800299DE"}},
        CasoSorgente{"ChecksumErratoInUnRecordS8", {RecA, RecId, "S8040080007C"}}),
    [](const auto& info) { return std::string(info.param.nome); });

// The record must be given by the records: erased flash there is no record.
TEST_F(ImmagineFirmwareTest, RecordIdentificazioneMancanteOIncompletoDaIlSegnaposto)
{
    EXPECT_EQ(Costruisci({RecA}), IdFirmwareMancante());
    // Unlike a refused source, a source with no record keeps its bytes in the image.
    EXPECT_EQ(Byte(0x8000), 0x01);
    ReimpostaImmagineFirmware();
    // RecIdCorto lies at 0xC100, so 0xC000 holds only erased flash.
    EXPECT_EQ(Costruisci({RecIdCorto}), IdFirmwareMancante());
}

TEST_F(ImmagineFirmwareTest, IndirizzoDelRecordNonEsadecimaleOFuoriImmagine)
{
    Settori(DueSettori());
    // A non-hex digit, 0x10000 past the last sector, 0x7FFF before the first, and an empty address
    // line.
    for (const char* indirizzo : {"0000C00Z", "00010000", "00007FFF", ""}) {
        ReimpostaImmagineFirmware();
        ScriviRighe(PathFirmware, {"[AdrFrmwarEcu]", indirizzo, RecId});
        EXPECT_EQ(LeggiIdFirmwareImmagine(PathFirmware), IdFirmwareMancante()) << indirizzo;
    }
    // The key line comes last, with no line after it to give an address.
    ScriviRighe(PathFirmware, {RecId, "[AdrFrmwarEcu]"});
    EXPECT_EQ(LeggiIdFirmwareImmagine(PathFirmware), IdFirmwareMancante());
}

TEST(IndirizzoInFlash, SettoreCheIniziaAZeroNonContieneNulla)
{
    TabellaSettori s{};
    // A table entry whose start is zero counts as unused, even though its end is set.
    s[0] = {0, 0x7FFF};
    s[1] = {0x8000, 0xBFFF};
    EXPECT_FALSE(IndirizzoInFlash(0x100, s));
    EXPECT_FALSE(IndirizzoInFlash(0x7FFF, s));
    EXPECT_TRUE(IndirizzoInFlash(0x8000, s));
    // Both sector bounds are inclusive: 0xBFFF is inside and 0xC000 is not.
    EXPECT_TRUE(IndirizzoInFlash(0xBFFF, s));
    EXPECT_FALSE(IndirizzoInFlash(0xC000, s));
}

TEST(VersioneFirmware, TestiEValori)
{
    struct Caso {
        QByteArray record;
        const char* testo;
        int maggiore, minore, giorno, mese, anno;
    };
    const Caso casi[] = {
        {IdSpedito, "04.68 - 15/02/2011", 0x04, 0x68, 0x15, 0x02, 2011},
        {IdFirmwareMancante(), "30.30 - 30/30/3030", 48, 48, 48, 48, 3030},
        {QByteArray::fromHex("0302140320114142434445"), "00.00 - 00/00/0000", 3, 2, 0x14, 3, 2011}, // 11 characters
        {QByteArray::fromHex("030214032011"), "00.00 - 00/00/0000", 3, 2, 0x14, 3, 0},               // 6 characters
        {QByteArray::fromHex("0302"), "00.00 - 00/00/0000", 3, 0, 0, 0, 0},
        {QByteArray(), "00.00 - 00/00/0000", 0, 0, 0, 0, 0},
        {QByteArray::fromHex("0302140320AB4142434445464748"), "03.02 - 14/03/20AB", 3, 2, 0x14, 3, 0}, // not BCD
    };
    for (const Caso& c : casi) {
        SCOPED_TRACE(c.record.toHex().toStdString());
        EXPECT_EQ(VersioneFirmware(c.record), QString(c.testo));
        EXPECT_EQ(FirmwareMaggiore(c.record), c.maggiore);
        EXPECT_EQ(FirmwareMinore(c.record), c.minore);
        EXPECT_EQ(FirmwareGiorno(c.record), c.giorno);
        EXPECT_EQ(FirmwareMese(c.record), c.mese);
        EXPECT_EQ(FirmwareAnno(c.record), c.anno);
    }
    // The placeholder is 36 ASCII '0' characters.
    EXPECT_EQ(IdFirmwareMancante(), QByteArray(36, '0'));
}

// The program's own image: built in, and its external copies for tests.
class ImmagineSpedita : public ImmagineFirmwareTest {
protected:
    void SetUp() override
    {
        ImmagineFirmwareTest::SetUp();
        // Only the sector file comes from the source data. PathFirmware still names a file absent
        // from the empty temporary directory, so the built-in image is used.
        PathFlash = QString(SOURCE_DIR) + "/data/bin/Flash.ini";
    }
};

TEST_F(ImmagineSpedita, IncorporataEFileEsternoDannoLoStessoRecord)
{
    const QByteArray incorporato = LeggiIdFirmwareImmagine(PathFirmware); // no file there
    EXPECT_EQ(incorporato, IdSpedito);
    EXPECT_EQ(VersioneFirmware(incorporato), "04.68 - 15/02/2011");
    EXPECT_EQ(DimensioneFirmware, 0x3EFFF);
    // 0x3EFFF + 1 = 0x3F000 bytes, that is 2016 blocks of 128.
    EXPECT_EQ((DimensioneFirmware + 1) % 128, 0);
    EXPECT_EQ(SettoriFlash[12].Inizio, 0xFFE000);
    EXPECT_EQ(SettoriFlash[13].Fine, 0xFFEFFF);
    // Kept so that the images built from the external files can be compared with it byte for byte.
    const QByteArray immagineIncorporata = ImmagineFirmware;
    // The first code bytes of the generated firmware, and erased flash after the code.
    EXPECT_EQ(immagineIncorporata.left(4), QByteArray::fromHex("871EE145"));
    EXPECT_EQ(static_cast<uint8_t>(immagineIncorporata.at(0x4000)), 0xFF);

    const QString fw = QString(TOOLS_DIR) + "/fw/";
    // The plain and the encrypted copy must each give the same record and the same whole image.
    for (const char* esterno : {"VeskOBDInj468.dvh", "firmware.scr"}) {
        SCOPED_TRACE(esterno);
        ASSERT_TRUE(QFile::exists(fw + esterno));
        ReimpostaImmagineFirmware();
        EXPECT_EQ(LeggiIdFirmwareImmagine(fw + esterno), IdSpedito);
        EXPECT_EQ(ImmagineFirmware, immagineIncorporata);
    }
    // FileCriptato tells the two copies apart.
    EXPECT_TRUE(FileCriptato(fw + "firmware.scr"));
    EXPECT_FALSE(FileCriptato(fw + "VeskOBDInj468.dvh"));
}

TEST_F(ImmagineSpedita, IlFileEsternoPrevaleSullImmagineIncorporata)
{
    const QString altroId = // 04.68 built 01/02/2011
        "S22AFFE00004680102201100084C50472F434E4720534551204F424420454355202020202020202020202009";
    ScriviRighe(PathFirmware, {"[AdrFrmwarEcu]", "00FFE000", altroId});
    // The date differs from the built-in one, which shows the external file was read.
    EXPECT_EQ(VersioneFirmware(LeggiIdFirmwareImmagine(PathFirmware)), "04.68 - 01/02/2011");
}

// A damaged external file beside a good built-in image: the built-in image
// serves, and which file and line were refused is kept for the start-up.
TEST_F(ImmagineSpedita, UnFileEsternoRifiutatoLasciaIlPostoAllImmagineIncorporata)
{
    const QByteArray incorporato = LeggiIdFirmwareImmagine(PathFirmware);
    const QByteArray immagineIncorporata = ImmagineFirmware;
    // A read that falls back to nothing leaves the rejection text empty.
    EXPECT_TRUE(FirmwareEsternoRifiutato.isEmpty());
    ReimpostaImmagineFirmware();
    ScriviRighe(PathFirmware, {"[AdrFrmwarEcu]", "00FFE000", "S208FFE00001020304FF"});
    EXPECT_EQ(LeggiIdFirmwareImmagine(PathFirmware), incorporato);
    EXPECT_EQ(ImmagineFirmware, immagineIncorporata);
    EXPECT_TRUE(FirmwareEsternoRifiutato.contains("VeskOBDInj468.dvh")) << qPrintable(FirmwareEsternoRifiutato);
    // The refused record is the third line written, which is the line the text names.
    EXPECT_TRUE(FirmwareEsternoRifiutato.contains("line 3")) << qPrintable(FirmwareEsternoRifiutato);
}

TEST(PreparaAggiornamentoFirmware, MotoreNonFermoMostraLaVoce38)
{
    struct Caso {
        int32_t campo37, campo32;
    };
    // Each case sets field 37 or field 32 of the live message away from zero.
    for (const Caso c : {Caso{0x1, 0}, Caso{0x0, 800}, Caso{0x3, 800}}) {
        ReimpostaGlobaliCore();
        Messaggi.assign(2, Messaggio{});
        // Fifty-two values, so that indexes 32 and 37 exist.
        Messaggi[1].Valore.assign(52, 0);
        Messaggi[1].Valore[37] = c.campo37;
        Messaggi[1].Valore[32] = c.campo32;
        int chiamate = 0;
        Pagine.FrmFirmware_LblMsg = [&](const QString&) { ++chiamate; };
        RegistroBox box;
        // Each case refuses with one page text and no message box.
        EXPECT_FALSE(PreparaAggiornamentoFirmware());
        EXPECT_EQ(chiamate, 1);
        EXPECT_TRUE(box.mostrati.empty());
    }
    // The hook captures a local by reference, so it is cleared before that local goes out of
    // scope.
    Pagine.FrmFirmware_LblMsg = nullptr;
    ReimpostaGlobaliCore();
}

// The communication process as far as one request and its reply go.
class CanaleRisposta : public CanalePipe {
public:
    bool Avvia(const QString&) override { return true; }
    bool Attivo() override { return true; }
    bool Scrivi(const QByteArray& trama) override
    {
        scritte.push_back(trama);
        daLeggere = risposta;
        return true;
    }
    // Returns the pending bytes and leaves an empty array behind.
    QByteArray LeggiDisponibili() override { return std::exchange(daLeggere, QByteArray()); }
    QByteArray risposta;
    QByteArray daLeggere;
    std::vector<QByteArray> scritte;
};

TEST(PreparaAggiornamentoFirmware, MotoreFermoChiedeIlModoLink2)
{
    struct Caso {
        const char* risposta; // type 1, byte 3 = the link's view of the ECU, byte 5 = mode
        bool atteso;
        int etichette, box;   // texts on the page, boxes
    };
    AssicuraApplicazione();
    // The process takes the mode whatever it last saw of the ECU (a
    // bootloader ignores its own polling): only a reply that is no answer
    // to the command refuses, and the page says so.
    for (const Caso c : {Caso{"0008010100020000", true, 0, 0}, Caso{"0008010000020000", true, 0, 0},
                         Caso{"0008090000000900", false, 1, 1}}) {
        ReimpostaGlobaliCore();
        AttesaPipe_usec = 100000;
        Messaggi.assign(2, Messaggio{});
        Messaggi[1].Valore.assign(52, 0);
        CanaleRisposta canale;
        // The first two replies differ only in byte 3 and are both accepted, while the third has
        // another type and mode.
        canale.risposta = QByteArray::fromHex(c.risposta);
        ImpostaCanale(&canale);
        int etichetta = 0;
        Pagine.FrmFirmware_LblMsg = [&](const QString&) { ++etichetta; };
        RegistroBox box;
        EXPECT_EQ(PreparaAggiornamentoFirmware(), c.atteso) << c.risposta;
        // The channel is a local, so it is unregistered before it is destroyed.
        ImpostaCanale(nullptr);
        ASSERT_EQ(canale.scritte.size(), 1u);
        // Exactly one frame, the mode request, whatever the reply.
        EXPECT_EQ(canale.scritte[0], QByteArray::fromHex("090004000000000002"));
        EXPECT_EQ(etichetta, c.etichette) << c.risposta;
        EXPECT_EQ(static_cast<int>(box.mostrati.size()), c.box) << c.risposta;
    }
    Pagine.FrmFirmware_LblMsg = nullptr;
    ReimpostaGlobaliCore();
}

TEST(PreparaAggiornamentoFirmware, SenzaMessaggioLiveMostraErrore009)
{
    ReimpostaGlobaliCore();
    RegistroBox box;
    // After the reset Messaggi holds no live message, and the result is one box with the error
    // text and no page hook needed.
    EXPECT_FALSE(PreparaAggiornamentoFirmware());
    ASSERT_EQ(box.mostrati.size(), 1u);
    EXPECT_TRUE(box.mostrati[0].testo.contains("Error 009 - Update "));
}

} // namespace
