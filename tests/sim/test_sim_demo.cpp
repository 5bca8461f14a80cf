// The demo car behind the README's run command goes through its warm-up and
// its changeover to gas on its own, and its running hours move.
#include "BancoMotore.h"

TEST(SimDemo, WarmsUpChangesOverToGasAndCountsHours)
{
    sim::Scenario s;
    QString why;
    ASSERT_TRUE(sim::readScenario(QStringLiteral(SOURCE_DIR "/data/bin/Demo.sim"), s, &why)) << why.toStdString();
    BancoMotore b(s);
    ASSERT_TRUE(b.ecu.truthError().isEmpty());
    EXPECT_EQ(b.F(2, 0), 3) << "gas requested from the start";
    const qint64 gas0 = b.F(2, 3), petrol0 = b.F(2, 4);
    b.Vai(5000);
    EXPECT_TRUE(b.ecu.engine().running);
    EXPECT_EQ(b.F(2, 1), 0) << "on petrol while cold";
    EXPECT_NE(b.F(1, 32), 0);
    b.Vai(15000);
    EXPECT_EQ(b.F(2, 1), 3) << "on gas after the rev and back to idle";
    EXPECT_GT(b.F(1, 7), 0);
    EXPECT_GT(b.F(1, 42), 40);
    b.Vai(70000);
    EXPECT_EQ(b.F(2, 1), 3);
    EXPECT_GT(b.F(2, 3), gas0 + 5) << "hours on gas";
    EXPECT_GT(b.F(2, 4), petrol0) << "hours on petrol";
    EXPECT_TRUE(b.ecu.engine().closedLoop);
}
