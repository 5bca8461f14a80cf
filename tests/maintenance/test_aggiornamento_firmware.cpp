// The firmware page's decisions: the version check and the image check
// before any frame, each as one table.
#include "FixtureFirmware.h"

namespace {

// Text n of the firmware section of the dictionary, so each case names its expected message by
// number rather than by its words.
QString T(int n) { return Lingue.TestoSezione(MarcatoreFirmware, n); }

// An identification record built from six hex bytes, padded with spaces to LunghezzaIdFirmware.
// For example "046815022011" is the record that VersioneFirmware shows as "04.68 - 15/02/2011", as
// asserted further down.
QByteArray Record(const char* seiByte)
{
    QByteArray r = QByteArray::fromHex(seiByte);
    r.append(QByteArray(LunghezzaIdFirmware - r.size(), ' '));
    return r;
}

class ControlloVersione : public FixtureFirmware {};

// Each row gives the ECU's record, the image's record and whether an update is unfinished, then
// the decision expected. Dates are compared whole: 01/12/2010 is earlier than 15/02/2011 although
// its month is later, so that row is offered like any earlier date.
TEST_F(ControlloVersione, OneTableOfRecords)
{
    const QByteArray immagine = Record("046815022011");
    struct Caso {
        const char* nome;
        QByteArray ecu, immagine;
        bool incompiuto;
        StatoVersione stato;
        QString testo;
        bool update, blocco;
    };
    // The last argument of CaricaVersioneCentralina, "Update", is appended to text 14 in the
    // offer, so the expected offer carries that same word.
    const QString offerta = T(14) + " Update";
    const std::vector<Caso> casi{
        {"boot mode", RecordModoBoot(), immagine, false, StatoVersione::Richiesto, "\r\n" + T(26), true, true},
        {"older major", Record("039915022011"), immagine, false, StatoVersione::Richiesto, "\r\n" + T(26), true, true},
        {"older minor", Record("046715022011"), immagine, false, StatoVersione::Richiesto, "\r\n" + T(26), true, true},
        {"earlier date", Record("046801022011"), immagine, false, StatoVersione::Offerto,
         T(22) + "\r\n\r\n" + offerta, true, false},
        {"earlier year, later month", Record("046801122010"), immagine, false, StatoVersione::Offerto,
         T(22) + "\r\n\r\n" + offerta, true, false},
        {"later date", Record("046801032011"), immagine, false, StatoVersione::EcuPiuRecente, Lingue.Voce(41),
         false, false},
        {"equal date", immagine, immagine, false, StatoVersione::Aggiornato, "\r\n" + T(23), false, false},
        // This ECU's update did not end: held on the page with +7, whatever
        // its firmware, unless that firmware is newer than the image.
        {"equal date, unfinished update", immagine, immagine, true, StatoVersione::Incompiuto,
         "\r\n" + T(7) + "\r\n\r\n" + offerta, true, true},
        {"earlier date, unfinished update", Record("046801022011"), immagine, true, StatoVersione::Incompiuto,
         "\r\n" + T(7) + "\r\n\r\n" + offerta, true, true},
        {"later date, unfinished update", Record("046801032011"), immagine, true, StatoVersione::Incompiuto,
         "\r\n" + T(7) + "\r\n\r\n" + offerta, true, true},
        {"older minor, unfinished update", Record("046715022011"), immagine, true, StatoVersione::Incompiuto,
         "\r\n" + T(7) + "\r\n\r\n" + offerta, true, true},
        {"boot mode, unfinished update", RecordModoBoot(), immagine, true, StatoVersione::Incompiuto,
         "\r\n" + T(7) + "\r\n\r\n" + offerta, true, true},
        {"newer minor, unfinished update", Record("046915022011"), immagine, true, StatoVersione::EcuNuovaVersione,
         QString(), false, false},
        {"newer major", Record("050015022011"), immagine, false, StatoVersione::EcuNuovaVersione, QString(), false,
         false},
        {"newer minor", Record("046915022011"), immagine, false, StatoVersione::EcuNuovaVersione, QString(), false,
         false},
        {"empty record", QByteArray(), immagine, false, StatoVersione::NonPossibile, "---", false, false},
        {"no image", Record("046801022011"), IdFirmwareMancante(), false, StatoVersione::NonPossibile, "---", false,
         false},
    };
    // SCOPED_TRACE puts the row's name on every failure, so a failing row is found without
    // counting through the table.
    for (const Caso& c : casi) {
        SCOPED_TRACE(c.nome);
        const DecisioneVersione d = CaricaVersioneCentralina(c.ecu, c.immagine, c.incompiuto, "Update");
        EXPECT_EQ(d.stato, c.stato);
        EXPECT_EQ(d.messaggio, c.testo);
        EXPECT_EQ(d.cmdUpdate, c.update);
        EXPECT_EQ(d.bloccaNavigazione, c.blocco);
        // The shown version always comes from the ECU's own record, whatever state is chosen,
        // including the empty record.
        EXPECT_EQ(d.versioneEcu, VersioneFirmware(c.ecu));
    }
    // With its defaults left out, a boot-mode record reads as all zeros rather than as an error.
    EXPECT_EQ(CaricaVersioneCentralina(RecordModoBoot(), immagine).versioneEcu, "00.00 - 00/00/0000");
    // Every text the update shows is in the dictionary.
    for (int n : {6, 7, 14, 15, 16, 17, 18, 19, 20, 21, 22, 23, 24, 25, 26, 29, 30, 31, 32, 33, 34, 35, 36, 37, 38, 39})
        EXPECT_FALSE(T(n).trimmed().isEmpty()) << n;
    // Text 38 is filled from two arguments, so both placeholders must survive translation.
    EXPECT_TRUE(T(38).contains("%1") && T(38).contains("%2"));
    // The update's shared dictionary entries must be real texts, not empty and not the "-" filler.
    for (int n = 380; n <= 386; ++n)
        EXPECT_FALSE(Lingue.Voce(n).trimmed().isEmpty() || Lingue.Voce(n) == "-") << n;
}

// --- image check ----------------------------------------------------------------------

QString RigaS2(uint32_t indirizzo, const QByteArray& dati)
{
    // The count byte is the data length plus 4: three address bytes and the checksum. With 32 data
    // bytes it is 0x24.
    QByteArray r;
    r.append(static_cast<char>(dati.size() + 4));
    r.append(static_cast<char>((indirizzo >> 16) & 0xFF));
    r.append(static_cast<char>((indirizzo >> 8) & 0xFF));
    r.append(static_cast<char>(indirizzo & 0xFF));
    r += dati;
    int somma = 0;
    for (char c : r)
        somma += static_cast<uint8_t>(c);
    // The checksum is the one's complement of the low byte of the sum of the count, address and
    // data bytes.
    r.append(static_cast<char>(~somma & 0xFF));
    // The line is "S2" followed by the record in upper-case hex, as a source file holds it.
    return "S2" + QString::fromLatin1(r.toHex().toUpper());
}

// A firmware source as the program reads it: the section header, the address of the identification
// record (0x00FFE000 unless given), an S0 header, the S2 records, then the S8 end record.
QStringList Sorgente(const std::vector<std::pair<uint32_t, QByteArray>>& record,
                     const QString& indirizzoId = QStringLiteral("00FFE000"))
{
    QStringList righe{"[AdrFrmwarEcu]", indirizzoId, "S00D00004741534543552D4150502C"};
    for (const auto& [a, d] : record)
        righe << RigaS2(a, d);
    righe << "S804FC0000FF";
    return righe;
}

class ControlloImmagine : public FixtureFirmware {
protected:
    // Each call writes to a new numbered file, so several tables in one test never overwrite one
    // another.
    QString Settori(const QStringList& righe)
    {
        const QString p = dir.filePath(QStringLiteral("settori%1.ini").arg(++n));
        EXPECT_TRUE(ScriviFileProva(p, righe.join("\r\n").toLatin1() + "\r\n"));
        return p;
    }
    // The image is built from the lines and the sector table, then checked with the S2 addresses
    // of the same lines. The last field is true, so the source counts as unchanged.
    DifettoImmagine Controlla(const QStringList& righe, const QString& settori)
    {
        ImmagineFlash im;
        const QByteArray id = CostruisciImmagineFlash(righe, settori, im);
        return ControllaImmagine(ImmagineDaScrivere{&im, IndirizziRecordS2(righe), id, true});
    }
    // Counter behind the sector files' names; it is never reset within a test.
    int n = 0;
};

TEST_F(ControlloImmagine, OneTableOfSourcesAndSectorTables)
{
    // PathFlash is the shipped sector table, used wherever a row does not test the table itself.
    const QString spedita = PathFlash;
    const QByteArray id = Record("046815022011");
    const QByteArray codice(32, '\x11');
    // A table whose last sector makes the image one byte short of whole blocks.
    const QString corta = Settori({"H00FC0000 H00FC7FFF", "H00FFE000 H00FFE07E"});
    // A sector starting at address 0 is refused as a table error, not as a missing image.
    const QString conZero = Settori({"H00000000 H00FC7FFF", "H00FFE000 H00FFEFFF"});
    QStringList quindici;
    for (int i = 0; i < 15; ++i)
        quindici << QStringLiteral("H00%1 H00%2").arg(0xFC0000 + i * 0x1000, 6, 16, QChar('0')).arg(0xFC0FFF + i * 0x1000, 6, 16, QChar('0')).toUpper();
    const QString tabella15 = Settori(quindici);

    struct Caso {
        const char* nome;
        QStringList righe;
        QString settori;
        DifettoImmagine atteso;
    };
    // The rows with a 32-byte record at 0xFC7FF0 or at 0xFFF000 reach outside the shipped sectors,
    // yet the image stays valid because those bytes are dropped. Bad placement of the
    // identification record or of code above it is reported as RecordFuoriPosto.
    const std::vector<Caso> casi{
        {"shipped layout", Sorgente({{0xFC0000, codice}, {0xFFE000, id}}), spedita, DifettoImmagine::Nessuno},
        {"no S2 record", QStringList{"[AdrFrmwarEcu]", "00FFE000", "S804FC0000FF"}, spedita,
         DifettoImmagine::NessunaImmagine},
        {"records all outside the sectors", Sorgente({{0xFFF000, codice}, {0xFFF100, id}}), spedita,
         DifettoImmagine::NessunaImmagine},
        {"record straddling a sector boundary", Sorgente({{0xFC7FF0, codice}, {0xFFE000, id}}), spedita,
         DifettoImmagine::Nessuno},
        {"record at 0xFFF000 skipped", Sorgente({{0xFC0000, codice}, {0xFFF000, codice}, {0xFFE000, id}}), spedita,
         DifettoImmagine::Nessuno},
        {"record address pointing at blank flash", Sorgente({{0xFC0000, codice}, {0xFFE000, id}}, "00FF0000"),
         spedita, DifettoImmagine::NessunaImmagine},
        {"sector table with a start address 0", Sorgente({{0xFC0000, codice}, {0xFFE000, id}}), conZero,
         DifettoImmagine::SettoriErrati},
        {"sector table of 15 lines", Sorgente({{0xFC0000, codice}, {0xFFE000, id}}), tabella15,
         DifettoImmagine::NessunaImmagine},
        {"size not whole blocks", Sorgente({{0xFC0000, codice}, {0xFFE000, id}}), corta,
         DifettoImmagine::DimensioneNonABlocchi},
        {"code above the record", Sorgente({{0xFC0000, codice}, {0xFFE000, id}, {0xFFE800, codice}}), spedita,
         DifettoImmagine::RecordFuoriPosto},
        {"record across two blocks", Sorgente({{0xFC0000, codice}, {0xFFE070, id}}, "00FFE070"), spedita,
         DifettoImmagine::RecordFuoriPosto},
    };
    for (const Caso& c : casi) {
        SCOPED_TRACE(c.nome);
        const DifettoImmagine d = Controlla(c.righe, c.settori);
        EXPECT_EQ(d, c.atteso);
        // Every defect other than none must have a text to show the fitter.
        if (d != DifettoImmagine::Nessuno)
            EXPECT_FALSE(TestoDifettoImmagine(d).isEmpty());
    }

    // No record kept, and no block of data inside a sector.
    ImmagineFlash im;
    const QStringList buona = Sorgente({{0xFC0000, codice}, {0xFFE000, id}});
    const QByteArray idBuono = CostruisciImmagineFlash(buona, spedita, im);
    // With no S2 addresses passed, the same good image is refused as NessunRecord. Passing false
    // for the unchanged flag gives FileCambiato instead.
    EXPECT_EQ(ControllaImmagine({&im, QStringList(), idBuono, true}), DifettoImmagine::NessunRecord);
    EXPECT_EQ(ControllaImmagine({&im, IndirizziRecordS2(buona), idBuono, false}), DifettoImmagine::FileCambiato);
    // A copy of the good image with every byte 0xFF: no block holds data, so there is nothing to
    // send.
    ImmagineFlash vuota = im;
    vuota.Byte.fill('\xFF');
    EXPECT_EQ(ControllaImmagine({&vuota, IndirizziRecordS2(buona), idBuono, true}),
              DifettoImmagine::NessunBloccoInSettore);
    // The blocks sent: the code block and the record's block, rising.
    EXPECT_EQ(BlocchiDaScrivere(im), (std::vector<int32_t>{0xFC0000, 0xFFE000}));
}

TEST_F(ControlloImmagine, TheShippedImageIsWholeAndAFileChangedAfterStartUpIsRefused)
{
    EXPECT_EQ(ControllaImmagine({&static_cast<const ImmagineFlash&>(ImmagineProgramma()), CaricaAdrFlash(),
                                 IdFirmwareImmagine, SorgenteFirmwareInvariata()}),
              DifettoImmagine::Nessuno);
    // The shipped image is sent as 129 blocks, matching the count of block frames that the bench
    // tests expect.
    EXPECT_EQ(BlocchiDaScrivere(ImmagineProgramma()).size(), 129u);
    EXPECT_TRUE(SorgenteFirmwareInvariata());

    // An external file read at start-up, then changed on disk.
    const QStringList righe = Sorgente({{0xFC0000, QByteArray(32, '\x22')}, {0xFFE000, Record("046815022011")}});
    // An external source written before the image is read again, so the program takes it as the
    // start-up file.
    ASSERT_TRUE(ScriviFileProva(PathFirmware, righe.join("\r\n").toLatin1() + "\r\n"));
    ReimpostaImmagineFirmware();
    IdFirmwareImmagine = LeggiIdFirmwareImmagine(PathFirmware);
    ASSERT_EQ(VersioneFirmware(IdFirmwareImmagine), "04.68 - 15/02/2011");
    EXPECT_TRUE(SorgenteFirmwareAvvio.FileEsterno);
    EXPECT_TRUE(SorgenteFirmwareInvariata());
    // Appending one record after start-up changes the file; removing it is also reported as
    // changed.
    ASSERT_TRUE(ScriviFileProva(PathFirmware, (righe.join("\r\n") + "\r\n" + RigaS2(0xFC1000, QByteArray(32, '\x33')))
                                                  .toLatin1()));
    EXPECT_FALSE(SorgenteFirmwareInvariata());
    QFile::remove(PathFirmware);
    EXPECT_FALSE(SorgenteFirmwareInvariata());
}

TEST_F(ControlloImmagine, AChangedFileSendsNoFrameAndSaysWhy)
{
    const QStringList righe = Sorgente({{0xFC0000, QByteArray(32, '\x22')}, {0xFFE000, Record("046815022011")}});
    ASSERT_TRUE(ScriviFileProva(PathFirmware, righe.join("\r\n").toLatin1() + "\r\n"));
    ReimpostaImmagineFirmware();
    IdFirmwareImmagine = LeggiIdFirmwareImmagine(PathFirmware);
    Avvia();
    // State 2 is the connected state, which the page needs before Update is offered.
    ASSERT_EQ(StatoComunicazione, 2);
    // The file is replaced after start-up with a single S0 line, so the image in memory no longer
    // matches what is on disk.
    ASSERT_TRUE(ScriviFileProva(PathFirmware, "S0030000FC\r\n"));
    Seleziona();
    Clicca(pagina->CmdUpdate);
    Tick();
    // The trace is cleared after the start step, so only frames caused by Ok are checked below.
    banco->PulisciTraccia();
    Clicca(pagina->CmdOk);
    EXPECT_EQ(pagina->UltimoEsito().stato, StatoEcuDopo::ImmagineRifiutata);
    EXPECT_TRUE(pagina->LblMsg->text().contains(T(31))) << qPrintable(pagina->LblMsg->text());
    EXPECT_TRUE(pagina->LblMsg->text().contains(T(16)));
    // No request may carry pipe command 6, and no box may be shown: the refusal is only written on
    // the page.
    for (const QByteArray& r : banco->Richieste())
        EXPECT_NE(ComandoPipe(r), 6);
    EXPECT_TRUE(banco->box.mostrati.empty());
}

TEST_F(ControlloImmagine, TheProductionBackupReadsBackOnlyWhole)
{
    const QByteArray risposta = QByteArray::fromHex("42011430009A0200051209140019010680060004006A");
    ASSERT_EQ(risposta.size(), 22);
    // The last byte becomes the XOR of the first 21 bytes. The loop stops before index 21, so
    // zeroing that byte first does not change the result.
    QByteArray giusta = risposta;
    giusta[21] = 0;
    int x = 0;
    for (int i = 0; i < 21; ++i)
        x ^= static_cast<uint8_t>(giusta[i]);
    giusta[21] = static_cast<char>(x);
    ASSERT_TRUE(ScriviBackupProduzione(PathBackupProduzione(), giusta));
    EXPECT_EQ(LeggiBackupProduzione(PathBackupProduzione()), giusta);
    // The production backup lives beside the other update files, in the program's bin folder.
    EXPECT_TRUE(PathBackupProduzione().endsWith("/bin/up.prd"));
    // The built-in reply of old, whose checksum is wrong, is no backup.
    ASSERT_TRUE(ScriviBackupProduzione(PathBackupProduzione(),
                                       QByteArray::fromHex("42011430009A0200051209140019010680060004006B")));
    EXPECT_TRUE(LeggiBackupProduzione(PathBackupProduzione()).isEmpty());
    // A line of non-hex data is not a backup either, and reads back as empty.
    ASSERT_TRUE(ScriviFileProva(PathBackupProduzione(), "[COLL]\r\n42ZZ\r\n"));
    EXPECT_TRUE(LeggiBackupProduzione(PathBackupProduzione()).isEmpty());
}

} // namespace
