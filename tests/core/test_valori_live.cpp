// How long the ECU's live block stands for the car: the display refresh
// lowers the source once the last block is older than DurataValoriLive_usec
// on the program's clock; a trace played back stands as long as it is the
// source; nothing stands without a source.
#include "core/Globali.h"
#include "core/Tempo.h"
#include "core/ValoriLive.h"

#include <gtest/gtest.h>

namespace {

class ValoriLive : public ::testing::Test {
protected:
    void SetUp() override
    {
        ReimpostaGlobaliCore();
        ImpostaOrologio(&orologio);
    }
    void TearDown() override
    {
        ImpostaOrologio(nullptr);
        ReimpostaGlobaliCore();
    }
    // What a refresh after that long would find.
    bool LiveDopo(double usec)
    {
        orologio.Avanza(usec);
        ScadenzaValoriLive();
        return ValoriLiveValidi();
    }
    OrologioFinto orologio;
};

TEST_F(ValoriLive, NothingIsLiveBeforeABlockArrives)
{
    EXPECT_FALSE(LiveDopo(0));
    EXPECT_FALSE(EcuInLinea());
}

TEST_F(ValoriLive, AnEcuBlockIsLiveUpToTheBoundAndNotAfter)
{
    struct Caso {
        double dopo_usec;
        bool live;
    };
    for (const Caso c : {Caso{0, true}, Caso{50'000, true}, Caso{DurataValoriLive_usec, true},
                         Caso{DurataValoriLive_usec + 1, false}, Caso{10 * DurataValoriLive_usec, false}}) {
        ValoriLiveRicevuti(FonteLive::Ecu);
        EXPECT_EQ(LiveDopo(c.dopo_usec), c.live) << c.dopo_usec;
        EXPECT_EQ(EcuInLinea(), c.live) << c.dopo_usec;
    }
}

TEST_F(ValoriLive, EachBlockStartsTheBoundAgainAndAStaleSourceStaysLowered)
{
    for (int i = 0; i < 5; ++i) {
        ValoriLiveRicevuti(FonteLive::Ecu);
        EXPECT_TRUE(LiveDopo(DurataValoriLive_usec * 0.75)) << i;
    }
    EXPECT_FALSE(LiveDopo(DurataValoriLive_usec * 0.5));
    // A clock that went back (another clock) brings nothing back.
    orologio.t = IstanteValoriLive_usec;
    ScadenzaValoriLive();
    EXPECT_FALSE(ValoriLiveValidi());
    ValoriLiveRicevuti(FonteLive::Ecu);
    EXPECT_TRUE(LiveDopo(0));
}

TEST_F(ValoriLive, ATraceIsLiveWhilePausedButIsNoEcuInLine)
{
    ValoriLiveRicevuti(FonteLive::Traccia);
    EXPECT_TRUE(LiveDopo(60 * DurataValoriLive_usec));
    EXPECT_FALSE(EcuInLinea());
}

} // namespace
