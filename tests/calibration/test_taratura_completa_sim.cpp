// A whole calibration, phases 1 to 6, against the simulated engine on
// virtual time: the correction found, the map written, the ECU put back in
// service, and the stops that leave the ECU as it was.
#include "calibration/BancoTaratura.h"

#include <QElapsedTimer>

namespace {

class TaraturaCompleta : public BancoTaratura {};

TEST_F(TaraturaCompleta, FlatHiddenMapGivesThreeStepsInEveryCell)
{
    Avvia(ScenarioTarato());
    PremiOk();
    const double inizio = banco->orologio.Usec();
    QElapsedTimer reale;
    reale.start();
    const EsitoTaratura e = Fasi(1, 6);
    std::printf("calibration: %.1f virtual s in %lld ms\n", (banco->orologio.Usec() - inizio) / 1e6,
                static_cast<long long>(reale.elapsed()));
    ASSERT_EQ(e, TaraturaRiuscita) << QString::fromUtf8(Log()).toStdString();
    EXPECT_EQ(ecu().get(2, 6), 384);
    for (int k = 0; k < ByteMappa; ++k)
        ASSERT_EQ(int8_t(ecu().ram().map[k]), 3) << k;
    EXPECT_TRUE(MappaTaraturaScritta);
    EXPECT_TRUE(PassiChiusuraMancanti.isEmpty());
    std::printf("%s\n", QString::fromUtf8(Log()).toStdString().c_str());
}

} // namespace
