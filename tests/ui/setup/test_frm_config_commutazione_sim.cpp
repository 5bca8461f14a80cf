// The setup page's changeover settings and delay table end to end against
// the simulated ECU.
#include "core/ConfigScale.h"
#include "core/Globali.h"
#include "core/Lingue.h"
#include "core/Pagine.h"
#include "core/SetCom.h"
#include "core/Tempo.h"
#include "cycle/CicloComunicazione.h"
#include "cycle/Richieste.h"
#include "ecu/Commutazione.h"
#include "ecu/Mappa.h"
#include "ecu/Modifiche.h"
#include "ecu/Transazione.h"
#include "files/Archivio.h"
#include "files/FileConfigurazione.h"
#include "sim/SimEcu.h"
#include "support/BancoSim.h"
#include "ui/setup/FixtureConfigSim.h"
#include "support/FileProva.h"
#include "support/Supporto.h"
#include "ui/setup/FrmConfig.h"
#include "ui/setup/RitardiCommutazione.h"

#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QLocale>
#include <QSet>
#include <QTableWidget>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <gtest/gtest.h>
#include <memory>

namespace {

// Adds nothing to FixtureConfigSim.
class CommutazioneSim : public FixtureConfigSim {};

// One press of plus on a cell of the delay grid, released while the first
// step waits: the fake clock does not run the loop's wait itself.
void PiuSullaCella(FrmConfig& pagina, int riga, int colonna)
{
    // Shown, activated and focused so that the key events reach the grid and a delay cell is
    // current.
    pagina.FrmRitardoCommutazione->show();
    QApplication::setActiveWindow(&pagina);
    pagina.GrdTemp->setFocus();
    pagina.GrdTemp->setCurrentCell(riga, colonna);
    // A plain fake clock runs no action, so the release has to arrive some other way.
    OrologioFinto orologio;
    ImpostaOrologio(&orologio);
    // The zero-delay timer delivers the release from the event loop while the press below is still
    // inside the page's stepping loop, so the press ends after one step.
    QTimer::singleShot(0, &pagina, [&pagina] { QTest::keyRelease(pagina.GrdTemp, Qt::Key_Plus); });
    QTest::keyPress(pagina.GrdTemp, Qt::Key_Plus);
    // The clock is uninstalled before the local one goes out of scope.
    ImpostaOrologio(nullptr);
}

TEST_F(CommutazioneSim, TemperaturaDiCommutazione)
{
    Avvia();
    // ECU message 6 gets temperatures 0 to 90, while the delays keep the simulator's values.
    for (int k = 0; k < 8; ++k)
        banco->ecu().setField(6, 2 * k, std::array<int, 8>{0, 10, 30, 50, 60, 70, 80, 90}[static_cast<size_t>(k)]);
    // The page's message 6 must match the ECU before the pick.
    ASSERT_TRUE(Transazione::LeggiMessaggio(MsgRitardiCommutazione));
    const int64_t flag = Ecu(3, 33);
    // The delay table the ECU must end with: its temperatures moved to the
    // new changeover temperature, every delay as it was.
    Messaggio atteso = Messaggi[MsgRitardiCommutazione];
    // Applies the same shift the page does, with the reference pair taken from CmbTempZero, or
    // pair 0 when that list has no selection.
    SpostaTemperatureRitardi(40, std::max(pagina->CmbTempZero->currentIndex(), 0), atteso);
    // Guards against a table the pick would leave unchanged, which would let the checks below pass
    // without testing anything.
    ASSERT_NE(atteso.Valore, Messaggi[MsgRitardiCommutazione].Valore) << "the pick must move the table";
    // The delays are recorded so the test can check that the pick leaves them alone.
    std::array<int64_t, 8> ritardi{};
    for (int k = 0; k < 8; ++k)
        ritardi[static_cast<size_t>(k)] = Ecu(6, 2 * k + 1);
    Scegli(pagina->CmbSwtchTemp, "40");
    Esegui();
    EXPECT_TRUE(Box().empty());
    // Field 2 takes 40, and bit 4 of field 33 is set with the other bits kept.
    EXPECT_EQ(Ecu(3, 2), 40);
    EXPECT_EQ(Ecu(3, 33), flag | 4);
    EXPECT_EQ(pagina->CmbSwtchTemp->currentText(), "40");
    for (int k = 0; k < 8; ++k) {
        EXPECT_EQ(Ecu(6, 2 * k), atteso.Valore[static_cast<size_t>(2 * k)]) << "pair " << k;
        EXPECT_EQ(Ecu(6, 2 * k + 1), ritardi[static_cast<size_t>(k)]) << "pair " << k;
        // The page's copy matches what the ECU holds.
        EXPECT_EQ(Messaggi[MsgRitardiCommutazione].Valore[static_cast<size_t>(2 * k)],
                  atteso.Valore[static_cast<size_t>(2 * k)]) << "read back, pair " << k;
    }
}

TEST_F(CommutazioneSim, TemperaturaOfflineArrivaAllaTabellaEAllaModificaSeguente)
{
    // The configuration read from the ECU, then worked on offline.
    Avvia();
    const std::array<int, 8> t{0, 10, 30, 50, 60, 70, 80, 90};
    for (int k = 0; k < 8; ++k)
        banco->ecu().setField(6, 2 * k, t[static_cast<size_t>(k)]);
    ASSERT_TRUE(Transazione::LeggiMessaggio(MsgRitardiCommutazione));
    pagina->AggiornaSelezioni();
    // Only the traffic after this point is checked below.
    banco->PulisciTraccia();
    StatoComunicazione = 4;
    PrimoAvvio = 0;
    // Pair 2 holds 30, so picking 40 adds 10 to each temperature.
    const std::array<int32_t, 8> spostate{10, 20, 40, 60, 70, 80, 90, 100};

    Scegli(pagina->CmbSwtchTemp, "40");
    Esegui();
    // Offline, the pick reaches the page's message 3 directly.
    EXPECT_EQ(Messaggi[MsgConfigurazione].Valore[2], 40);
    // The grid shows the moved temperatures at once.
    for (int k = 0; k < 8; ++k) {
        EXPECT_EQ(pagina->GrdTemp->item(0, k + 1)->text(), QString::number(spostate[static_cast<size_t>(k)]))
            << "pair " << k;
        EXPECT_EQ(Messaggi[MsgRitardiCommutazione].Valore[static_cast<size_t>(2 * k)], spostate[static_cast<size_t>(k)]);
    }

    // A delay edit that follows keeps them.
    const int secondi = pagina->GrdTemp->item(1, 4)->text().toInt();
    ASSERT_LT(secondi, 180);
    PiuSullaCella(*pagina, 1, 4);
    ASSERT_EQ(RichiestaPendente, RichiestaScriviRitardi);
    Esegui();
    for (int k = 0; k < 8; ++k)
        EXPECT_EQ(Messaggi[MsgRitardiCommutazione].Valore[static_cast<size_t>(2 * k)], spostate[static_cast<size_t>(k)])
            << "pair " << k;
    // Field 7 now holds one second more, and the moved temperatures stay as they were.
    EXPECT_EQ(Messaggi[MsgRitardiCommutazione].Valore[7], (secondi + 1) * 1000);
    EXPECT_TRUE(ComandiEcu().empty()) << "offline: nothing reaches the ECU";
    EXPECT_TRUE(Box().empty());
}

TEST_F(CommutazioneSim, TemperaturaNonPresaDallaEcu)
{
    Avvia();
    // Kept to show that the refused pick leaves both the ECU and the list as they were.
    const int64_t t = Ecu(3, 2), flag = Ecu(3, 33);
    const QString mostrata = pagina->CmbSwtchTemp->currentText();
    // The simulated ECU stops answering that command, so the write fails.
    ASSERT_TRUE(banco->ecu().addFault(QStringLiteral("cmd=0x11 silent")));
    Scegli(pagina->CmbSwtchTemp, "40");
    Esegui();
    // One box reports the failure.
    EXPECT_EQ(Box().size(), 1u);
    EXPECT_EQ(Ecu(3, 2), t);
    EXPECT_EQ(Ecu(3, 33), flag);
    EXPECT_EQ(pagina->CmbSwtchTemp->currentText(), mostrata) << "the old temperature shown";
}

TEST_F(CommutazioneSim, PiuSuUnRitardoArrivaAllaEcu)
{
    Avvia();
    const std::array<int, 8> ms{2500, 1000, 2000, 3000, 4000, 5000, 6000, 7000};
    for (int k = 0; k < 8; ++k)
        banco->ecu().setField(6, 2 * k + 1, ms[static_cast<size_t>(k)] / 100); // the ECU counts 100 ms
    ASSERT_TRUE(Transazione::LeggiMessaggio(MsgRitardiCommutazione));
    pagina->AggiornaSelezioni();
    PiuSullaCella(*pagina, 1, 4);
    ASSERT_EQ(RichiestaPendente, RichiestaScriviRitardi);
    Esegui();
    EXPECT_TRUE(Box().empty());
    // Only pair 3 changes, from 3000 to 4000 ms, which the ECU stores as 40.
    for (int k = 0; k < 8; ++k)
        EXPECT_EQ(Ecu(6, 2 * k + 1), (k == 3 ? 4000 : ms[static_cast<size_t>(k)]) / 100) << "pair " << k;
    EXPECT_EQ(Messaggi[MsgRitardiCommutazione].Valore[7], 4000);

    // The frame not taken: one box, the ECU unchanged.
    ASSERT_TRUE(banco->ecu().addFault(QStringLiteral("cmd=0x3D silent")));
    PiuSullaCella(*pagina, 1, 5);
    Esegui();
    EXPECT_EQ(Box().size(), 1u);
    // Field 9, pair 4, keeps 4000 ms as 40, so the plus was not applied.
    EXPECT_EQ(Ecu(6, 9), 40);
}

TEST_F(CommutazioneSim, OgniTemplateSpeditoMostraOgniLista)
{
    ApriOffline();
    // Every shipped template must give each of these lists a selection once it is loaded.
    for (const char* t : TemplateSpediti) {
        SCOPED_TRACE(t);
        ASSERT_NO_FATAL_FAILURE(CaricaTemplate(t));
        for (QComboBox* l : {pagina->CmbSwtchTemp, pagina->CmbSwtchForce, pagina->CmbSwitchSovrap,
                             pagina->CmbTempoSeqInj, pagina->CmbTempoAutoCalda, pagina->CmbFineGas,
                             pagina->CmbSwtchBar, pagina->CmbSwtchDelayPress})
            EXPECT_GE(l->currentIndex(), 0) << l->objectName().toStdString();
    }
}

} // namespace
