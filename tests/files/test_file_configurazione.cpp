// Configuration files without the ECU: the format and its whole-file check,
// the note, the save from memory, the offline load and the section readers.
#include "FixtureConfigurazione.h"

#include "sim/Configurazione.h"
#include "sim/SimEcu.h"

#include <QRandomGenerator>

namespace {

using FileConfig = FixtureConfigurazione;

// Each shipped template is checked as text and as sections: line endings are only CR LF, section
// headers follow IntestazioniSezioni in order, data is upper case, the whole-file check passes for
// three uses, and the configuration id and firmware record are read back.
TEST_F(FileConfig, TemplatesHoldAllSectionsInOrderAndPassEveryCheck)
{
    // Each pair is a template's file name and the id LeggiIdConfigurazione must read back from it.
    const std::pair<const char*, int> modelli[] = {
        {"01_lpg_1bar_Rovodu34.xar", 1}, {"02_lpg_1bar_line.xar", 2}, {"03_cng_2bar.xar", 3}};
    for (auto [nome, id] : modelli) {
        const QByteArray testo = LeggiFileProva(Lng(QLatin1String(nome)));
        ASSERT_FALSE(testo.isEmpty()) << nome;
        EXPECT_TRUE(testo.endsWith("\r\n"));
        // If every LF has a CR before it, the two counts match; a bare LF makes the "\n" count one
        // higher than the "\r\n" count.
        EXPECT_EQ(testo.count("\r\n"), testo.count("\n")) << "CR LF only";
        const auto s = Sezioni(testo);
        ASSERT_EQ(s.size(), IntestazioniSezioni.size()) << nome;
        for (size_t i = 0; i < s.size(); ++i) {
            EXPECT_EQ(s[i].first, QLatin1String(IntestazioniSezioni[i])) << nome;
            // The shipped files must be upper case, although the check itself also reads
            // lower-case hex (see RequiredSectionsDependOnTheUse).
            EXPECT_EQ(s[i].second, s[i].second.toUpper()) << nome << " " << s[i].first.toStdString();
        }
        const SezioniConfigurazione sc = SezioniDaTesto(testo);
        for (auto uso : {UsoFileConfigurazione::ScritturaEcu, UsoFileConfigurazione::CaricamentoOffline,
                         UsoFileConfigurazione::SoloMappa})
            EXPECT_TRUE(ControllaFileConfigurazione(sc, uso)) << nome;
        // The reader could return true without writing; starting at -1, which is none of the
        // expected ids 1..3, would still fail the comparison.
        int32_t letto = -1;
        EXPECT_TRUE(LeggiIdConfigurazione(Lng(QLatin1String(nome)), letto));
        EXPECT_EQ(letto, id) << nome;
        // The firmware the simulated ECU reports.
        EXPECT_EQ(HexInStringa(sc.Linea("[FW]")), sim::buildReply(0x21, 0, sim::defaultIdRecord())) << nome;
    }
    // Line mode: the block says so and the map is the packed line table.
    const SezioniConfigurazione retta = SezioniDaTesto(LeggiFileProva(Lng("02_lpg_1bar_line.xar")));
    // The index is written as 5 plus a position, the same form used to read [MAP_1] in
    // SaveFromMemoryWritesTheStoredRepliesInItsOrder.
    EXPECT_EQ(HexInStringa(retta.Linea("[BLK_5]")).at(5 + 15), 0x04);
}

// The simulated ECU's factory configuration is the default template.
TEST_F(FileConfig, SimulatedEcuDefaultsEqualTheDefaultTemplate)
{
    // Both memories start from the factory configuration; only modello is then rewritten from the
    // template text.
    sim::Memory fabbrica, modello;
    sim::loadDefaultConfiguration(fabbrica);
    sim::loadDefaultConfiguration(modello);
    // Every region the template should cover is filled with 0x5A first, so a byte the text leaves
    // unset stays at 0x5A and shows up as a mismatch against fabbrica.
    for (int m = 0; m < sim::kMessages; ++m)
        modello.msg[size_t(m)].fill('\x5A');
    modello.map.fill('\x5A');
    modello.mapBlock.fill('\x5A');
    modello.rpmVector.fill('\x5A');
    modello.tinjVector.fill('\x5A');
    sim::loadConfigurationText(Default(), modello);
    // Only these twelve message numbers are compared; messages 0, 1, 4 and 10 are left out.
    for (int m : {2, 3, 5, 6, 7, 8, 9, 11, 12, 13, 14, 15})
        EXPECT_EQ(modello.msg[size_t(m)].toHex().toStdString(), fabbrica.msg[size_t(m)].toHex().toStdString()) << "message " << m;
    EXPECT_EQ(modello.map, fabbrica.map);
    EXPECT_EQ(modello.mapBlock, fabbrica.mapBlock);
    EXPECT_EQ(modello.rpmVector, fabbrica.rpmVector);
    EXPECT_EQ(modello.tinjVector, fabbrica.tinjVector);
}

// Damaged files: every reader refuses them whole, naming the first bad section.
TEST_F(FileConfig, DamagedFilesAreRefusedNamingTheFirstBadSection)
{
    const QByteArray buono = Default();
    const SezioniConfigurazione s = SezioniDaTesto(buono);
    const QString blk3 = s.Linea("[BLK_3]");
    struct Caso {
        const char* nome;
        QByteArray testo;
        QString sezione;
    };
    // Each case is the default text with one change and the header that must be reported first, or
    // an empty QString when the file must still pass. For example, "wrong checksum" swaps the last
    // byte for 01, or for 00 when it already ends in 00, so it always differs. "wrong command"
    // moves a valid [COM_GAS] frame under [COM_RID]. An added good copy of [COM_SMAG] passes, an
    // added bad one is refused. In message 3, 1 and 8 cylinders pass while 0, 9 and 200 fail.
    const Caso casi[] = {
        {"cut line", ConLinea(buono, "[MAP_2]", s.Linea("[MAP_2]").left(60)), "[MAP_2]"},
        {"odd length", ConLinea(buono, "[COM_GAS]", s.Linea("[COM_GAS]").chopped(1)), "[COM_GAS]"},
        {"bad hex", ConLinea(buono, "[BLK_6]", s.Linea("[BLK_6]").replace(20, 2, "G1")), "[BLK_6]"},
        {"blank inside", ConLinea(buono, "[BLK_6]", s.Linea("[BLK_6]").replace(20, 2, " 1")), "[BLK_6]"},
        {"wrong length byte", ConLinea(buono, "[BLK_3]", QString(blk3).replace(4, 2, "4E")), "[BLK_3]"},
        {"wrong checksum", ConLinea(buono, "[BLK_3]", blk3.chopped(2) + (blk3.endsWith("00") ? "01" : "00")), "[BLK_3]"},
        {"byte changed, checksum kept", ConLinea(buono, "[RIT_COM]", QString(s.Linea("[RIT_COM]")).replace(12, 1, "F")),
         "[RIT_COM]"},
        {"wrong command", ConLinea(buono, "[COM_RID]", LineaModificata(s.Linea("[COM_GAS]"), [](QByteArray&) {})),
         "[COM_RID]"},
        {"short data", ConLinea(buono, "[OBD_DATA]", LineaModificata(s.Linea("[OBD_DATA]"), [](QByteArray& d) { d.chop(2); })),
         "[OBD_DATA]"},
        {"long data", ConLinea(buono, "[BLK_2]", LineaModificata(s.Linea("[BLK_2]"), [](QByteArray& d) { d += '\0'; })),
         "[BLK_2]"},
        {"header as data line", ConLinea(buono, "[TGas]", "[TIsto]"), "[TGas]"},
        {"missing [BLK_2]", SenzaSezione(buono, "[BLK_2]"), "[BLK_2]"},
        {"missing [MAP_1]", SenzaSezione(buono, "[MAP_1]"), "[MAP_1]"},
        {"half a vector", SenzaSezione(buono, "[VET_TINJ_1]"), "[VET_TINJ_1]"},
        {"earlier bad occurrence", buono + "[COM_SMAG]\r\n" + s.Linea("[COM_SMAG]").toLatin1() + "\r\n",
         QString()}, // a later good copy is fine
        {"later bad occurrence", buono + "[COM_SMAG]\r\n42010400\r\n", "[COM_SMAG]"},
        {"hostile note", QByteArray(buono).replace("[NOTE]\r\n", "[NOTE]\r\n[BLK_3]\r\nnot a frame\r\n"), "[BLK_3]"},
        {"truncated file", buono.left(buono.indexOf("[MAP_3]") + 30), "[MAP_3]"},
        {"refusal status", ConLinea(buono, "[COM_PRESS]", LineaConStato(s.Linea("[COM_PRESS]"), 0x04)), "[COM_PRESS]"},
        {"refusal status, map", ConLinea(buono, "[MAP_3]", LineaConStato(s.Linea("[MAP_3]"), 0x01)), "[MAP_3]"},
        {"200 cylinders", ConLinea(buono, "[BLK_3]", Blocco3Con(blk3, 1, 200)), "[BLK_3]"},
        {"no cylinder", ConLinea(buono, "[BLK_3]", Blocco3Con(blk3, 1, 0)), "[BLK_3]"},
        {"9 cylinders", ConLinea(buono, "[BLK_3]", Blocco3Con(blk3, 1, 9)), "[BLK_3]"},
        {"1 cylinder", ConLinea(buono, "[BLK_3]", Blocco3Con(blk3, 1, 1)), QString()},
        {"8 cylinders", ConLinea(buono, "[BLK_3]", Blocco3Con(blk3, 1, 8)), QString()},
        {"injector 8 code 5", ConLinea(buono, "[BLK_3]", Blocco3Con(blk3, 14, 5)), "[BLK_3]"},
        {"injector 1 code 255", ConLinea(buono, "[BLK_3]", Blocco3Con(blk3, 21, 255)), "[BLK_3]"},
        {"injector code 4", ConLinea(buono, "[BLK_3]", Blocco3Con(blk3, 17, 4)), QString()},
        {"byte after the injectors", ConLinea(buono, "[BLK_3]", Blocco3Con(blk3, 22, 200)), QString()},
    };
    // ok must be true exactly when no section is expected; errata is only compared when a failure
    // is expected.
    for (const Caso& c : casi) {
        QString errata;
        const bool ok = ControllaFileConfigurazione(SezioniDaTesto(c.testo), UsoFileConfigurazione::ScritturaEcu, &errata);
        EXPECT_EQ(ok, c.sezione.isEmpty()) << c.nome;
        if (!c.sezione.isEmpty()) {
            EXPECT_EQ(errata, c.sezione) << c.nome;
        }
    }
}

// Every use of a file refuses a message-3 section the ECU could not run with.
TEST_F(FileConfig, ImplausibleMessage3IsRefusedForEveryUse)
{
    const QByteArray buono = Default();
    const QString blk3 = SezioniDaTesto(buono).Linea("[BLK_3]");
    // The same change as the "200 cylinders" case above.
    const QByteArray cattivo = ConLinea(buono, "[BLK_3]", Blocco3Con(blk3, 1, 200));
    // Both ECU writes and both offline loads, whole file and compensations, must reject it.
    for (UsoFileConfigurazione uso :
         {UsoFileConfigurazione::ScritturaEcu, UsoFileConfigurazione::ScritturaEcuCompensazioni,
          UsoFileConfigurazione::CaricamentoOffline, UsoFileConfigurazione::CaricamentoOfflineCompensazioni}) {
        QString errata;
        EXPECT_FALSE(ControllaFileConfigurazione(SezioniDaTesto(cattivo), uso, &errata)) << int(uso);
        EXPECT_EQ(errata, "[BLK_3]");
    }
    // Offline: the box names the section and nothing is loaded.
    ScriviFileProva(Dati("c.car"), cattivo);
    // Snapshot of message 3's values, to show that the refused load left them unchanged.
    const std::vector<int32_t> prima = Messaggi[MsgConfigurazione].Valore;
    // 18 is the request number used for whole-file loads throughout; 53 is used for compensations.
    EXPECT_FALSE(CaricaFileOffline(18, Dati("c.car")));
    ASSERT_EQ(box.mostrati.size(), 1u);
    // Offline refusals show V361 followed by the first bad header, as in
    // OfflineLoadRefusesADamagedFileWhole.
    EXPECT_EQ(box.mostrati[0].testo, "V361 [BLK_3]");
    EXPECT_EQ(Messaggi[MsgConfigurazione].Valore, prima);
}

// A field position at the edge of the 32-bit range makes the message's
// length impossible, not negative: every frame of it is refused, nothing wraps.
TEST_F(FileConfig, AFieldPositionAtThe32BitLimitRefusesTheSection)
{
    const QString blk3 = SezioniDaTesto(Default()).Linea("[BLK_3]");
    // The line passes before the change, so a later refusal can only come from the field position.
    ASSERT_TRUE(ControllaLineaSezione("[BLK_3]", blk3));
    // INT32_MAX as the last field position.
    Messaggi[MsgConfigurazione].PosCampo.back() = 2147483647;
    uint8_t comando = 0;
    int lunghezza = 0;
    // The frame shape alone still gives a length between 1 and 255, so the refusal below must come
    // from the line check, which also uses the field positions.
    ASSERT_TRUE(FormaSezione("[BLK_3]", comando, lunghezza));
    EXPECT_GT(lunghezza, 0);
    EXPECT_LE(lunghezza, 255);
    EXPECT_FALSE(ControllaLineaSezione("[BLK_3]", blk3));
}

TEST_F(FileConfig, RequiredSectionsDependOnTheUse)
{
    const QByteArray buono = Default();
    QString errata;
    // Request 53 into the ECU still needs [BLK_2] and [BLK_3]; offline it needs nothing.
    const SezioniConfigurazione senza3 = SezioniDaTesto(SenzaSezione(buono, "[BLK_3]"));
    // Missing [BLK_3] blocks a compensation write into the ECU but not a compensation load
    // offline.
    EXPECT_FALSE(ControllaFileConfigurazione(senza3, UsoFileConfigurazione::ScritturaEcuCompensazioni, &errata));
    EXPECT_EQ(errata, "[BLK_3]");
    EXPECT_TRUE(ControllaFileConfigurazione(senza3, UsoFileConfigurazione::CaricamentoOfflineCompensazioni));
    // No map at all: nothing to write, but nothing to load offline either.
    QByteArray senzaMappa = buono;
    // All five map sections are removed.
    for (const char* m : {"[MAP_0]", "[MAP_1]", "[MAP_2]", "[MAP_3]", "[MAP_4]"})
        senzaMappa = SenzaSezione(senzaMappa, m);
    EXPECT_TRUE(ControllaFileConfigurazione(SezioniDaTesto(senzaMappa), UsoFileConfigurazione::ScritturaEcu));
    // With all maps gone, [MAP_0] is reported, the first of the five.
    EXPECT_FALSE(ControllaFileConfigurazione(SezioniDaTesto(senzaMappa), UsoFileConfigurazione::CaricamentoOffline, &errata));
    EXPECT_EQ(errata, "[MAP_0]");
    // Empty data lines are sections without content.
    EXPECT_TRUE(ControllaFileConfigurazione(SezioniDaTesto(ConLinea(buono, "[TBenz]", "")),
                                            UsoFileConfigurazione::CaricamentoOffline));
    // Lower-case hexadecimal reads the same.
    EXPECT_TRUE(ControllaFileConfigurazione(SezioniDaTesto(ConLinea(buono, "[BLK_6]", SezioniDaTesto(buono).Linea("[BLK_6]").toLower())),
                                            UsoFileConfigurazione::ScritturaEcu));
}

TEST_F(FileConfig, NotesAreEscapedSoNoNoteLineBecomesASection)
{
    // The notes include header text, a bare "[FW]", a backslash before a header, an empty note and
    // a lone LF.
    const QString casi[] = {QString(), "one line", "two\r\nlines", "[BLK_3]\r\n42014F0E00\r\n\\back\r\n\r\nend",
                            "[FW]", "\\[NOTE]", "lone\nline feed"};
    for (const QString& nota : casi) {
        NotaFile = nota;
        const QString path = Dati("n.car");
        ASSERT_TRUE(SalvaConfigurazioneDaMemoria(path));
        const QByteArray testo = LeggiFileProva(path);
        // CR LF pairs are first folded to LF and then every LF is widened, so "lone\nline feed"
        // expects "lone\r\nline feed" and "two\r\nlines" is not doubled.
        QString attesa = nota;
        attesa.replace("\r\n", "\n").replace("\n", "\r\n");
        EXPECT_EQ(LeggiNotaFile(path), attesa) << nota.toStdString();
        const auto s = Sezioni(testo);
        // The same section count as a memory save without a note proves that no note line was read
        // as a header.
        ASSERT_EQ(s.size(), IntestazioniSezioniMemoria.size()) << nota.toStdString();
        EXPECT_EQ(s.front().first, "[FW]");
        // The note's own line count: an empty note is one empty line.
        const int inizio = testo.indexOf("[NOTE]\r\n") + 8, fine = testo.indexOf("\r\n[FW]\r\n");
        // An empty note gives an empty span: 0 breaks + 1 = one line, matching 0 + 1 on the
        // expected side.
        EXPECT_EQ(testo.mid(inizio, fine - inizio).count("\r\n") + 1, attesa.count("\r\n") + 1);
        // Escaping is done only in the written text; NotaFile itself keeps its original value.
        EXPECT_EQ(NotaFile, nota) << "the note itself is left as it was";
    }
}

TEST_F(FileConfig, SaveFromMemoryWritesTheStoredRepliesInItsOrder)
{
    // Start from the default template, then change the map in the grid.
    ASSERT_TRUE(CaricaFileOffline(18, Lng(NomeDefault)));
    TBenz.clear(); // a cleared table gives an empty line
    // With page 12 current, the hook writes 77 at (3, 5). The 77 found in the saved [MAP_1] shows
    // the save ran this hook before reading the map.
    SchedaCorrente = 12;
    Pagine.FrmMatrix_CaricaGrigliaInMatrice = [] { MappaCorrezione(3, 5) = 77; };
    NotaFile = "x";
    const QString path = Dati("m.car");
    ASSERT_TRUE(SalvaConfigurazioneDaMemoria(path));
    const QByteArray testo = LeggiFileProva(path);
    // The file opens with the [INFO] header and a version line that continues after "file created
    // ".
    EXPECT_TRUE(testo.startsWith("[INFO]\r\nV0 3.02.04 - 14/03/2011 , file created "));
    const auto s = Sezioni(testo);
    ASSERT_EQ(s.size(), IntestazioniSezioniMemoria.size());
    for (size_t i = 0; i < s.size(); ++i)
        EXPECT_EQ(s[i].first, QLatin1String(IntestazioniSezioniMemoria[i]));
    const SezioniConfigurazione letto = SezioniDaTesto(testo);
    const SezioniConfigurazione modello = SezioniDaTesto(Default());
    // These sections were not touched after the load, so they must equal the template's lines.
    for (const char* h : {"[FW]", "[COLL]", "[BLK_2]", "[BLK_3]", "[BLK_5]", "[BLK_6]", "[COM_PRESS]", "[EMULA_LAMBDA]",
                          "[OBD_DATA_DAT2]", "[MAP_0]", "[MAP_4]", "[TGas]"})
        EXPECT_EQ(letto.Linea(h), modello.Linea(h)) << h;
    EXPECT_TRUE(letto.Linea("[TBenz]").isEmpty());
    EXPECT_NE(letto.Linea("[MAP_1]"), modello.Linea("[MAP_1]")); // byte 23 * 5 + 3 = 118
    // The 77 is read at decoded index 5 + 8 of [MAP_1], the place this test ties to map byte 118.
    EXPECT_EQ(HexInStringa(letto.Linea("[MAP_1]")).at(5 + 8), 77);
    EXPECT_TRUE(ControllaFileConfigurazione(letto, UsoFileConfigurazione::CaricamentoOffline));

    // Without an identification record the [FW] frame holds no data.
    Messaggi[MsgIdFirmware].Risposta.clear();
    ASSERT_TRUE(SalvaConfigurazioneDaMemoria(path));
    EXPECT_EQ(SezioniDaTesto(LeggiFileProva(path)).Linea("[FW]"), "420104210066");
    EXPECT_FALSE(FirmwareCompatibile(path));
}

TEST_F(FileConfig, FailedSaveLeavesTheExistingFileAsItWas)
{
    const QString path = Dati("tenuto.car");
    ScriviFileProva(path, "old content");
    // A folder in place of the temporary file's folder cannot be written.
    EXPECT_FALSE(SalvaConfigurazioneDaMemoria(dir.path() + "/manca/x.car"));
    // Data is made read-only for its owner during one save; write access is restored at once so
    // the fixture can still clean up.
    QFile::setPermissions(dir.path() + "/Data", QFileDevice::ReadOwner | QFileDevice::ExeOwner);
    const bool scritto = SalvaConfigurazioneDaMemoria(path);
    QFile::setPermissions(dir.path() + "/Data", QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    // If the save went through, nothing is checked.
    if (!scritto) { // (root may write anyway)
        EXPECT_EQ(LeggiFileProva(path), "old content");
    }
}

TEST_F(FileConfig, OfflineLoadOfTheWholeFile)
{
    std::vector<std::string> aggiornati;
    // Each page hook records its call, so the order and the flag passed can be compared below.
    Pagine.FrmError_VisualizzaErrori = [&] { aggiornati.push_back("errori"); };
    Pagine.FrmInjSetPopUp_AggiornaSelezioni = [&](bool t) { aggiornati.push_back(t ? "iniettori(true)" : "iniettori"); };
    Pagine.FrmSeqInj_AggiornaSelezioni = [&] { aggiornati.push_back("sequenza"); };
    Pagine.FrmService_AggiornaVisualizzazioni = [&](bool t) { aggiornati.push_back(t ? "service(true)" : "service"); };
    ASSERT_TRUE(CaricaFileOffline(18, Lng(NomeDefault)));
    // Exactly four refreshes, in this order, with true for injectors and service.
    EXPECT_EQ(aggiornati, (std::vector<std::string>{"errori", "iniettori(true)", "sequenza", "service(true)"}));
    EXPECT_EQ(Messaggi[MsgIdFirmware].Risposta, sim::defaultIdRecord());
    EXPECT_EQ(Messaggi[MsgConfigurazione].Valore[1], 4);
    EXPECT_EQ(Messaggi[MsgConfigurazione].Valore[37], 1638375);
    EXPECT_EQ(Messaggi[MsgStrategia].Valore[47], 1);
    EXPECT_EQ(Messaggi[MsgCompPressione].Valore[31], 31);
    EXPECT_EQ(Messaggi[MsgProduzione].Valore[6], 8);
    EXPECT_FLOAT_EQ(FattoreRpm, 15000000.0f);
    EXPECT_EQ(MappaCorrezione(0, 0), 2);
    EXPECT_EQ(MappaCorrezione(22, 23), 0);
    EXPECT_EQ(MappaCorrezione(7, 23), 1);
    EXPECT_EQ(MatSoglie, (TipoMatSoglie{60, 31, 10, 17, 0, 2, 16, 20, 50, 19, 15, 8, 5, 0, 0, 0}));
    EXPECT_EQ(AsseRpm[1], 8);
    EXPECT_EQ(AsseRpm[23], 117);
    EXPECT_EQ(AsseTinj[22], 156);
    EXPECT_EQ(TRisult.size(), 127);

    // A file saved from memory has no vectors: the axes stay.
    AsseRpm[1] = 0;
    NotaFile.clear();
    ASSERT_TRUE(SalvaConfigurazioneDaMemoria(Dati("offline.car")));
    // A memory save writes no vectors, so the load must leave VettoreAsseRpm as it was.
    const TipoVettoreRpm vettore = VettoreAsseRpm;
    ASSERT_TRUE(CaricaFileOffline(18, Dati("offline.car")));
    EXPECT_EQ(VettoreAsseRpm, vettore);
    EXPECT_EQ(AsseRpm[1], 8); // re-derived from the kept vectors
    EXPECT_EQ(Messaggi[MsgIdFirmware].Risposta.size(), 38);
    // A data-less [FW] frame is 12 hex digits, or 6 bytes. 88 digits is 44 bytes: the 38-byte
    // record plus those 6.
    EXPECT_EQ(SezioniDaTesto(LeggiFileProva(Dati("offline.car"))).Linea("[FW]").size(), 88);
}

TEST_F(FileConfig, OfflineLoadOfCompensationsChangesOnlyThoseMessages)
{
    ASSERT_TRUE(CaricaFileOffline(18, Lng(NomeDefault)));
    // Snapshot of messages, map, threshold block and table, all of which a compensation load must
    // leave alone.
    const std::vector<Messaggio> prima = Messaggi;
    const TipoMappa mappa = MappaCorrezione;
    const TipoMatSoglie blocco = MatSoglie;
    const QByteArray tabella = TRisult;
    int refresh = 0;
    Pagine.FrmError_VisualizzaErrori = [&] { ++refresh; };
    ASSERT_TRUE(CaricaFileOffline(53, Lng("03_cng_2bar.xar")));
    // Only the error page hook is counted; it must run once.
    EXPECT_EQ(refresh, 1);
    for (int m = 0; m < 16; ++m) {
        const bool cambia = m == 9; // the CNG template differs from the default only in the pressure table here
        EXPECT_EQ(Messaggi[size_t(m)].Risposta != prima[size_t(m)].Risposta, cambia) << m;
    }
    EXPECT_EQ(Messaggi[MsgCompPressione].Valore[31], 16);
    // The CNG template's own value here is 301 (see TheCycleHookLoadsOffline), so 101 shows
    // message 3 was not taken.
    EXPECT_EQ(Messaggi[MsgConfigurazione].Valore[4], 101); // message 3 untouched
    EXPECT_EQ(MappaCorrezione, mappa);
    EXPECT_EQ(MatSoglie, blocco);
    EXPECT_EQ(TRisult, tabella);

    // Every compensation and OBD message is taken from the file.
    for (int m : {7, 8, 9, 12, 13, 14})
        Messaggi[size_t(m)].Risposta.clear();
    Messaggi[MsgConfigurazione].Risposta.clear();
    ASSERT_TRUE(CaricaFileOffline(53, Lng(NomeDefault)));
    for (int m : {7, 8, 9, 12, 13, 14})
        EXPECT_FALSE(Messaggi[size_t(m)].Risposta.isEmpty()) << m;
    EXPECT_TRUE(Messaggi[MsgConfigurazione].Risposta.isEmpty());
}

TEST_F(FileConfig, OfflineLoadRefusesADamagedFileWhole)
{
    const std::vector<Messaggio> prima = Messaggi;
    // [MAP_3]'s line is cut to two bytes.
    ScriviFileProva(Dati("d.car"), ConLinea(Default(), "[MAP_3]", "4201"));
    box.mostrati.clear();
    EXPECT_FALSE(CaricaFileOffline(18, Dati("d.car")));
    ASSERT_EQ(box.mostrati.size(), 1u);
    EXPECT_EQ(box.mostrati[0].testo, "V361 [MAP_3]");
    for (size_t m = 0; m < Messaggi.size(); ++m)
        EXPECT_EQ(Messaggi[m].Risposta, prima[m].Risposta);
    // The map stays default-constructed: nothing from the refused file reached it.
    EXPECT_EQ(MappaCorrezione, TipoMappa{});
    // A missing file: nothing, no box.
    EXPECT_FALSE(CaricaFileOffline(18, Dati("manca.car")));
    EXPECT_EQ(box.mostrati.size(), 1u);
}

TEST_F(FileConfig, FirmwareCompatibleComparesMajorAndMinorOnly)
{
    const QByteArray buono = Default();
    const QString fw = SezioniDaTesto(buono).Linea("[FW]");
    auto con = [&](const QString& nome, const QByteArray& testo) {
        ScriviFileProva(Dati(nome), testo);
        return Dati(nome);
    };
    // record changes one data byte of the [FW] frame and keeps the frame otherwise valid.
    auto record = [&](int indice, char valore) {
        return LineaModificata(fw, [&](QByteArray& d) { d[indice] = valore; });
    };
    EXPECT_TRUE(FirmwareCompatibile(Lng(NomeDefault)));
    // Changing byte 2 keeps compatibility; changing byte 1 or byte 0 breaks it, so only those two
    // bytes are compared.
    EXPECT_TRUE(FirmwareCompatibile(con("data.car", ConLinea(buono, "[FW]", record(2, 0x01)))));
    EXPECT_FALSE(FirmwareCompatibile(con("minor.car", ConLinea(buono, "[FW]", record(1, 0x67)))));
    EXPECT_FALSE(FirmwareCompatibile(con("major.car", ConLinea(buono, "[FW]", record(0, 0x05)))));
    EXPECT_FALSE(FirmwareCompatibile(con("corto.car", ConLinea(buono, "[FW]", "42010221006A"))));
    EXPECT_FALSE(FirmwareCompatibile(Dati("manca.car")));
    // The first [FW] counts.
    EXPECT_FALSE(FirmwareCompatibile(con("due.car", ConLinea(buono, "[FW]", record(1, 0x67)) + "[FW]\r\n" + fw.toLatin1() + "\r\n")));
    // Once the default configuration file is gone, even the file that passed above is rejected, so
    // the comparison is made against that file's [FW].
    QFile::remove(PathConfigDefault);
    EXPECT_FALSE(FirmwareCompatibile(Dati("data.car")));
}

TEST_F(FileConfig, MapOfAFileNeedsEveryMapSection)
{
    TipoMappa mappa;
    TipoTabellaCorrezioni tabella{};
    // The table read along with the map must equal what EstraiTabellaDaMappa derives from that
    // same map.
    ASSERT_TRUE(LeggiMappaDaFile(Lng("02_lpg_1bar_line.xar"), mappa, tabella));
    TipoTabellaCorrezioni attesa{};
    EstraiTabellaDaMappa(mappa, attesa);
    EXPECT_EQ(tabella, attesa);
    // These match the first two numbers of the template's "map.line = 1.05 0.20 …" line in
    // test_xargen_retta.
    EXPECT_NEAR(tabella[180], 0.20f, 1e-6); // the model's offset
    EXPECT_NEAR(tabella[181], 1.05f, 1e-6); // its slope

    ScriviFileProva(Dati("senza1.car"), SenzaSezione(Default(), "[MAP_1]"));
    TipoMappa intatta;
    // A marker at (0, 0) shows whether a failed read wrote into the map.
    intatta(0, 0) = 9;
    TipoMappa m2 = intatta;
    const TipoTabellaCorrezioni t2 = tabella;
    // Without [MAP_1], both the map and the table must come back unchanged.
    EXPECT_FALSE(LeggiMappaDaFile(Dati("senza1.car"), m2, tabella));
    EXPECT_EQ(m2, intatta);
    EXPECT_EQ(tabella, t2);
    EXPECT_FALSE(LeggiMappaDaFile(Dati("manca.car"), m2, tabella));
}

TEST_F(FileConfig, AxisVectorsOfAFile)
{
    TipoVettoreRpm giri{};
    TipoVettoreTinj tinj{};
    ASSERT_TRUE(LeggiVettoriAssiDaFile(giri, tinj, Lng(NomeDefault)));
    // Sample entries of the default template's vectors.
    EXPECT_EQ(giri[8], 1);
    EXPECT_EQ(giri[127], 23);
    EXPECT_EQ(tinj[179], 22);
    // A successful read shows no box.
    EXPECT_TRUE(box.mostrati.empty());

    NotaFile.clear();
    ASSERT_TRUE(CaricaFileOffline(18, Lng(NomeDefault)));
    ASSERT_TRUE(SalvaConfigurazioneDaMemoria(Dati("offline.car")));
    TipoVettoreRpm g2{};
    TipoVettoreTinj t2{};
    // A memory-saved file has no vectors: the read fails with box V360 and leaves the output
    // zeroed.
    EXPECT_FALSE(LeggiVettoriAssiDaFile(g2, t2, Dati("offline.car")));
    ASSERT_EQ(box.mostrati.size(), 1u);
    EXPECT_EQ(box.mostrati[0].testo, "V360");
    EXPECT_EQ(g2, TipoVettoreRpm{});
    // Unlike CaricaFileOffline, a missing file here does raise a box, so the count reaches two.
    EXPECT_FALSE(LeggiVettoriAssiDaFile(g2, t2, Dati("manca.car")));
    EXPECT_EQ(box.mostrati.size(), 2u);
}

// Random damage anywhere in the file: the readers never crash and never
// accept a section the check did not pass.
TEST_F(FileConfig, RandomDamageNeverCrashesTheReaders)
{
    const QByteArray buono = Default();
    // A fixed seed makes every run replay the same 300 damaged files.
    QRandomGenerator rng(4681);
    for (int prova = 0; prova < 300; ++prova) {
        QByteArray t = buono;
        // One to four edits per file.
        const int quanti = 1 + rng.bounded(4);
        for (int k = 0; k < quanti; ++k) {
            const int pos = rng.bounded(t.size());
            // The edits are: a random byte, a deletion of 1 to 39 bytes, an inserted [BLK_3]
            // header, or a cut at pos.
            switch (rng.bounded(4)) {
            case 0: t[pos] = static_cast<char>(rng.bounded(256)); break;
            case 1: t.remove(pos, rng.bounded(1, 40)); break;
            case 2: t.insert(pos, "\r\n[BLK_3]\r\n"); break;
            default: t.truncate(pos); break;
            }
        }
        ScriviFileProva(Dati("f.car"), t);
        // Map globals are reset so each round's load starts from the same state.
        ReimpostaGlobaliMappa();
        const SezioniConfigurazione s = SezioniDaTesto(t);
        const bool valido = ControllaFileConfigurazione(s, UsoFileConfigurazione::CaricamentoOffline);
        // The offline load must succeed exactly when the whole-file check passes on the same text.
        EXPECT_EQ(CaricaFileOffline(18, Dati("f.car")), valido);
        TipoMappa m;
        TipoTabellaCorrezioni tab{};
        // The remaining readers only need to return; their results are not checked.
        LeggiMappaDaFile(Dati("f.car"), m, tab);
        TipoVettoreRpm g{};
        TipoVettoreTinj v{};
        LeggiVettoriAssiDaFile(g, v, Dati("f.car"));
        FirmwareCompatibile(Dati("f.car"));
        LeggiNotaFile(Dati("f.car"));
    }
}

} // namespace

namespace {

// The offline tick reaches the load through the cycle's hook.
TEST_F(FileConfig, TheCycleHookLoadsOffline)
{
    // The cycle's CaricaFileOffline hook is empty until this call sets it.
    InstallaFileConfigurazione();
    ASSERT_TRUE(Ciclo.CaricaFileOffline);
    Ciclo.CaricaFileOffline(18, Lng("03_cng_2bar.xar"));
    // Both values differ from the default template's (1 and 101), so they show the CNG file was
    // loaded.
    EXPECT_EQ(Messaggi[MsgStrategia].Valore[47], 3);
    EXPECT_EQ(Messaggi[MsgConfigurazione].Valore[4], 301);
}

} // namespace
