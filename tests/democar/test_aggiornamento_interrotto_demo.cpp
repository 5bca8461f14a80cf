// An update of the old-firmware demo car cut off halfway, then the demo cars
// met again: the plain demo car is another car (its own production data), so
// the program connects to it as usual; the old-firmware car is held on the
// firmware page for the repeat of its update.
#include "BancoDemo.h"
#include "maintenance/FixtureFirmware.h"

#include <vector>

namespace {

class AggiornamentoDemoInterrotto : public FixtureFirmware {
protected:
    void SetUp() override
    {
        FixtureFirmware::SetUp();
        Pagine.FrmSchermate_TabCorrente = [this](int scheda) { schede.push_back(scheda); };
    }
    void TearDown() override
    {
        banco.reset();
        demo.reset();
        FixtureFirmware::TearDown();
    }
    // A demo car of the shipped base folder, found by the connection search.
    void Connetti(const QString& variante, const QByteArray& extra = {})
    {
        banco.reset();
        demo.reset();
        schede.clear();
        demo = std::make_unique<AutoDemo>(dir, variante, extra);
        banco = demo->Banco();
        InstallaRicercaEcu();
        FlagRicercaEcu = 1;
        Tick(2);
    }
    std::unique_ptr<AutoDemo> demo;
    std::vector<int> schede; // the tabs the program brought forward
};

TEST_F(AggiornamentoDemoInterrotto, ThePlainDemoCarIsNotHeldByTheOldFirmwareCarsUpdate)
{
    constexpr int SchedaFirmware = 9;
    ASSERT_NO_FATAL_FAILURE(Connetti(QStringLiteral("Demo-old-firmware.sim")));
    ASSERT_EQ(StatoComunicazione, 2);
    demo->Ecu().control(QStringLiteral("key off"));
    Tick(4);
    // The line is lost at the third block: the ECU is left erased, and
    // nobody answers until the line is back.
    ASSERT_TRUE(demo->Ecu().addFault(QStringLiteral("cmd=0x08 nth=3 unplug")));
    EXPECT_EQ(Aggiorna().stato, StatoEcuDopo::LineaPersa);
    ASSERT_TRUE(AggiornamentoIncompiuto());

    // The plain demo car: connected, no firmware page, the backups kept for
    // the car they belong to.
    ASSERT_NO_FATAL_FAILURE(Connetti(QStringLiteral("Demo.sim")));
    EXPECT_EQ(StatoComunicazione, 2);
    EXPECT_FALSE(AggiornamentoIncompiutoQui());
    EXPECT_EQ(schede, std::vector<int>{});
    EXPECT_TRUE(AggiornamentoIncompiuto());

    // The old-firmware car met again, still erased: held for the repeat.
    ASSERT_NO_FATAL_FAILURE(Connetti(QStringLiteral("Demo-old-firmware.sim"), "[BOOT]\n1\n"));
    EXPECT_TRUE(AggiornamentoIncompiuto());
    EXPECT_EQ(schede, std::vector<int>{SchedaFirmware});
}

} // namespace
