// Offline work in the real main window against the simulated ECU: a setting
// changed offline on the setup page, then "Search all ports" on the
// miscellaneous page. The ECU found asks before its values replace the
// change: Yes saves the copies into the file the archive dialog names, No
// lets the ECU's values in. A plain first connection asks nothing.
#include "maintenance/FixtureFirmwareMdi.h"

#include "core/Codec.h"

#include "ui/setup/FrmConfig.h"
#include "ui/shell/FrmMisc.h"
#include "ui/shell/SelezioneScheda.h"

#include <QComboBox>
#include <QFileInfo>
#include <QPushButton>
#include <QTest>

namespace {

class MdiOffline : public FixtureFirmwareMdi, public ::testing::WithParamInterface<bool> {};

// The [BLK_3] frame of a configuration file, decoded into a copy of message 3.
Messaggio Blocco3DelFile(const QString& percorso)
{
    Messaggio m3 = Messaggi[MsgConfigurazione];
    const QList<QByteArray> righe = LeggiFileProva(percorso).split('\n');
    const qsizetype h = righe.indexOf("[BLK_3]\r");
    EXPECT_GE(h, 0);
    if (h >= 0 && h + 1 < righe.size())
        DecodificaRisposta(QByteArray::fromHex(righe[h + 1].trimmed()), m3);
    return m3;
}

} // namespace

TEST_P(MdiOffline, AChangeMadeOfflineIsAskedForBeforeTheEcuReplacesIt)
{
    const bool salva = GetParam();
    banco = std::make_unique<BancoSim>(sim::Scenario());
    ASSERT_NO_FATAL_FAILURE(CaricaFinestraPrincipale());
    ASSERT_EQ(StatoComunicazione, 2);
    EXPECT_TRUE(banco->box.mostrati.empty()) << "a plain first connection asks nothing";

    // "Work offline" on the miscellaneous page.
    mdi->SelezioneScheda(SchedaMisc);
    auto* misc = qobject_cast<FrmMisc*>(Finestre.FrmMisc.data());
    ASSERT_TRUE(misc);
    QTest::mouseClick(misc->CmdRun, Qt::LeftButton);
    Tick();
    ASSERT_EQ(StatoComunicazione, 4);

    // Another changeover speed on the setup page: the copy changes.
    mdi->SelezioneScheda(SchedaConfigurazione);
    auto* config = qobject_cast<FrmConfig*>(Finestre.FrmConfig.data());
    ASSERT_TRUE(config);
    QComboBox* lista = config->CmbSwtchRpm;
    ASSERT_GT(lista->count(), 1);
    const int32_t dellEcu = Messaggi[MsgConfigurazione].Valore[3];
    const int scelta = lista->currentIndex() == 0 ? 1 : 0;
    ScegliConClic(lista, scelta);
    ASSERT_NE(RichiestaPendente, 0);
    Tick();
    const int32_t offline = Messaggi[MsgConfigurazione].Valore[3];
    ASSERT_NE(offline, dellEcu);
    ASSERT_EQ(ecu().get(3, 3).value(), qint64(dellEcu)) << "offline nothing reaches the car";
    ASSERT_TRUE(banco->box.mostrati.empty());

    // "Search all ports": the ECU answers, the question comes first.
    mdi->SelezioneScheda(SchedaMisc);
    const QString file = dir.filePath("Data/prepared.car");
    int archivi = 0;
    misc->MostraArchivio = [&] {
        ++archivi;
        EXPECT_EQ(ModoArchivio, 1);
        FileDaSalvare = file;
        NotaFile = QStringLiteral("prepared offline");
    };
    banco->box.risposte = {salva ? QMessageBox::Yes : QMessageBox::No};
    QTest::mouseClick(misc->CmdSearchCom, Qt::LeftButton);
    ASSERT_EQ(FlagRicercaEcu, 1);
    Tick(2);

    ASSERT_EQ(banco->TestiBox(), std::vector<QString>{Lingue.TestoSezione(QStringLiteral("[FrmMisc]"), 19)});
    EXPECT_FALSE(banco->TestiBox()[0].trimmed().isEmpty());
    EXPECT_EQ(StatoComunicazione, 2);
    EXPECT_EQ(Messaggi[MsgConfigurazione].Valore[3], dellEcu) << "the car's values in the program";
    EXPECT_EQ(archivi, salva ? 1 : 0);
    EXPECT_EQ(QFileInfo::exists(file), salva);
    if (salva) {
        EXPECT_EQ(Blocco3DelFile(file).Valore[3], offline) << "the file holds the change made offline";
        // Saved offline, where the stored identification is emptied, the
        // file still carries the record and can be written into the car.
        EXPECT_TRUE(FirmwareCompatibile(file));
    }
    EXPECT_FALSE(ModificheOfflineNonSalvate);

    // Offline again and back: nothing changed since, nothing is asked.
    banco->box.mostrati.clear();
    QTest::mouseClick(misc->CmdRun, Qt::LeftButton);
    Tick();
    ASSERT_EQ(StatoComunicazione, 4);
    QTest::mouseClick(misc->CmdSearchCom, Qt::LeftButton);
    Tick(2);
    EXPECT_EQ(StatoComunicazione, 2);
    EXPECT_TRUE(banco->box.mostrati.empty());
}

INSTANTIATE_TEST_SUITE_P(Risposte, MdiOffline, ::testing::Values(true, false),
                         [](const auto& info) { return std::string(info.param ? "SaveFirst" : "LetTheEcuIn"); });
