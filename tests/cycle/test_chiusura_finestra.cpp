// Closing the main window: refused during a firmware update, deferred to the
// next tick otherwise; the tick's close ends the communication process and
// closes the window.
#include "FixtureCiclo.h"

#include "ui/shell/MDIFrm.h"

namespace {

class ChiusuraFinestra : public FixtureCiclo {};

TEST_F(ChiusuraFinestra, TheUsersCloseIsDoneByTheNextTick)
{
    AssicuraApplicazione();
    Connetti();
    MDIFrm finestra;
    finestra.show();
    finestra.Timer2.start();

    EXPECT_FALSE(finestra.close());
    EXPECT_TRUE(finestra.isVisible());
    EXPECT_EQ(FlagChiusura, 1);
    EXPECT_FALSE(finestra.Timer2.isActive());
    EXPECT_TRUE(Comandi().empty());

    Timer1Tick();
    EXPECT_EQ(StatoComunicazione, 5);
    EXPECT_FALSE(finestra.isVisible());
    EXPECT_EQ(Comandi(), std::vector<int>{1});
}

TEST_F(ChiusuraFinestra, NothingClosesTheWindowDuringAFirmwareUpdate)
{
    AssicuraApplicazione();
    MDIFrm finestra;
    finestra.show();
    StatoComunicazione = 6;
    EXPECT_FALSE(finestra.close());
    EXPECT_TRUE(finestra.isVisible());
    EXPECT_EQ(FlagChiusura, 0);
}

} // namespace
