// The calibration page in the real main window: Start locks the function
// keys, the tab strip and the switch replica, the tick runs the calibration,
// and its end gives them back.
#include "calibration/Taratura.h"
#include "ui/FixtureMdi.h"
#include "ui/tuning/FrmAutoTuning.h"

#include <QFile>
#include <QPushButton>
#include <QTest>

namespace {

class AutoTuningMdi : public FixtureMdi {
protected:
    void TearDown() override
    {
        ReimpostaTaratura();
        TipiIniettore = {TipoIniettore{}};
        FixtureMdi::TearDown();
    }
};

} // namespace

TEST_F(AutoTuningMdi, StartLocksTheNavigationUntilTheRunEnds)
{
    ImpostaPercorsi(dir.path());
    PathParaTun = QStringLiteral(TEST_DATA_DIR "/paratun/fast.txt");
    TipiIniettore = {TipoIniettore{QStringLiteral("A,x")}};
    ReimpostaTaratura();
    Carica();
    auto* pagina = qobject_cast<FrmAutoTuning*>(Finestre.FrmAutoTuning.data());
    ASSERT_NE(pagina, nullptr);
    SelezioneScheda(5);
    QWidget* tasti = mdi->findChild<QWidget*>(QStringLiteral("FrmLeft"));
    QWidget* schede = mdi->findChild<QWidget*>(QStringLiteral("SSTab1"));
    ASSERT_NE(tasti, nullptr);
    ASSERT_NE(schede, nullptr);
    ASSERT_NE(Finestre.FrmCommutatore.data(), nullptr);
    InstallaTaratura();

    StatoComunicazione = 2;
    FlagRicercaEcu = 0;
    for (int i = 0; i < 8; ++i) // the identity firing order: not advanced
        Messaggi[15].Valore[static_cast<size_t>(6 + i)] = i;
    QTest::mouseClick(pagina->CmdCalStart, Qt::LeftButton);
    EXPECT_EQ(FlagAvvioTaratura, 1);
    EXPECT_FALSE(tasti->isEnabled());
    EXPECT_FALSE(schede->isEnabled());
    EXPECT_FALSE(Finestre.FrmCommutatore->isEnabled());

    bool bloccatiDurante = false;
    FasiTaratura[0] = [&] {
        bloccatiDurante = !tasti->isEnabled() && !schede->isEnabled() && StatoComunicazione == 7;
        AnnullaTaratura = true; // Esc
        return TaraturaAnnullata;
    };
    Timer1Tick();
    EXPECT_TRUE(bloccatiDurante);
    EXPECT_EQ(StatoComunicazione, 2);
    EXPECT_TRUE(tasti->isEnabled());
    EXPECT_TRUE(schede->isEnabled());
    EXPECT_TRUE(Finestre.FrmCommutatore->isEnabled());
    EXPECT_TRUE(pagina->CmdCalStart->isEnabled());
    EXPECT_FALSE(pagina->CmdCalCancel->isEnabled());
    EXPECT_TRUE(QFile::exists(PathSatoTun));
}
