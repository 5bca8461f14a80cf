// A save from memory must give a file that the program opens again, whatever
// identification the search left behind.
#include "FixtureConfigurazione.h"

namespace {

class SalvaMemoria : public FixtureConfigurazione {};

TEST_F(SalvaMemoria, ANonRecordIdentificationStillGivesAFileThatOpensAgain)
{
    const struct {
        const char* nome;
        QByteArray risposta;
    } casi[] = {
        {"boot frame", QByteArray::fromHex("420104210066")},
        {"short record", QByteArray::fromHex("0468150207DB")},
        {"record with a byte too many", QByteArray(39, '\x01')},
    };
    for (const auto& c : casi) {
        SCOPED_TRACE(c.nome);
        ASSERT_TRUE(CaricaFileOffline(18, Lng(NomeDefault)));
        Messaggi[MsgIdFirmware].Risposta = c.risposta;
        const QString path = Dati("m.car");
        ASSERT_TRUE(SalvaConfigurazioneDaMemoria(path));
        const SezioniConfigurazione s = SezioniDaTesto(LeggiFileProva(path));
        EXPECT_EQ(s.Linea("[FW]"), "420104210066") << "no record: a frame without data";
        QString errata;
        EXPECT_TRUE(ControllaFileConfigurazione(s, UsoFileConfigurazione::CaricamentoOffline, &errata))
            << errata.toStdString();
        box.mostrati.clear();
        EXPECT_TRUE(CaricaFileOffline(18, path));
        EXPECT_TRUE(box.mostrati.empty());
    }

    // A whole record is kept as it is.
    ASSERT_TRUE(CaricaFileOffline(18, Lng(NomeDefault)));
    const QString path = Dati("r.car");
    ASSERT_TRUE(SalvaConfigurazioneDaMemoria(path));
    EXPECT_EQ(SezioniDaTesto(LeggiFileProva(path)).Linea("[FW]"), SezioniDaTesto(Default()).Linea("[FW]"));
}

// Offline the stored identification reply is emptied after every request:
// the record of the ECU or file the copies came from goes into the file, so
// that "Open all" takes it again.
TEST_F(SalvaMemoria, OfflineTheRecordTheCopiesCameFromIsSaved)
{
    ASSERT_TRUE(CaricaFileOffline(18, Lng(NomeDefault)));
    IdFirmwareCopie = Messaggi[MsgIdFirmware].Risposta;
    Messaggi[MsgIdFirmware].Risposta.clear();
    const QString path = Dati("offline.car");
    ASSERT_TRUE(SalvaConfigurazioneDaMemoria(path));
    EXPECT_EQ(SezioniDaTesto(LeggiFileProva(path)).Linea("[FW]"), SezioniDaTesto(Default()).Linea("[FW]"));
    EXPECT_TRUE(FirmwareCompatibile(path));

    // Nothing known: a frame without data, as before.
    IdFirmwareCopie.clear();
    ASSERT_TRUE(SalvaConfigurazioneDaMemoria(path));
    EXPECT_EQ(SezioniDaTesto(LeggiFileProva(path)).Linea("[FW]"), "420104210066");
}

} // namespace
