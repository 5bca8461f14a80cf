#include "core/Tempo.h"
#include "support/Supporto.h"

#include <QCoreApplication>
#include <QTimer>
#include <ctime>

namespace {

class Attese : public ::testing::Test {
protected:
    void SetUp() override { AssicuraApplicazione(); }
    void TearDown() override { ImpostaOrologio(nullptr); }
};

// A one-second wait serves the window's timers meanwhile and blocks between
// events instead of spinning: a spinning wait would use the whole second of
// processor time.
TEST_F(Attese, AttesaUsecServeITimerSenzaOccupareIlProcessore)
{
    int tick = 0;
    QTimer timer;
    QObject::connect(&timer, &QTimer::timeout, [&] { ++tick; });
    timer.start(50);

    const double inizio = TempoUsec();
    const std::clock_t cpuInizio = std::clock();
    AttesaUsec(1'000'000);
    const double cpuSecondi = static_cast<double>(std::clock() - cpuInizio) / CLOCKS_PER_SEC;
    const double trascorsi = TempoUsec() - inizio;

    EXPECT_GE(trascorsi, 1'000'000.0);
    EXPECT_GE(tick, 5);
    EXPECT_LT(cpuSecondi, 0.25) << "process CPU time over a 1 s wait";
}

TEST_F(Attese, AttesaZeroElaboraGliEventiUnaVolta)
{
    OrologioFinto finto;
    ImpostaOrologio(&finto);
    bool eseguito = false;
    QTimer::singleShot(0, [&] { eseguito = true; });
    AttesaUsec(0);
    EXPECT_TRUE(eseguito);
    EXPECT_EQ(finto.t, 1'000'000.0);
}

TEST_F(Attese, AttesaSecondiZeroNonElaboraEventi)
{
    OrologioFinto finto;
    ImpostaOrologio(&finto);
    bool eseguito = false;
    QTimer::singleShot(0, [&] { eseguito = true; });
    AttesaSecondi(0);
    AttesaSecondi(-1);
    EXPECT_FALSE(eseguito);
    QCoreApplication::processEvents();
    EXPECT_TRUE(eseguito);
}

TEST_F(Attese, LeAtteseFinisconoSulTempoDellOrologioInUso)
{
    OrologioFinto finto;
    ImpostaOrologio(&finto);
    AttesaUsec(250);
    EXPECT_GE(finto.t, 1'000'250.0);
    const double dopoUsec = finto.t;
    AttesaSecondi(86'400.5); // a wait across midnight ends like any other
    EXPECT_GE(finto.t, dopoUsec + 86'400.5e6);
}

TEST_F(Attese, AttesaSecondiSulClockRealeElaboraGliEventi)
{
    bool eseguito = false;
    QTimer::singleShot(20, [&] { eseguito = true; });
    const double inizio = TempoUsec();
    AttesaSecondi(0.1);
    EXPECT_GE(TempoUsec() - inizio, 100'000.0);
    EXPECT_TRUE(eseguito);
}

// A wake ends the wait in progress and every wait nested in it, long before
// their deadline (a minute here: a wait that sat it out would stand out).
TEST_F(Attese, LaSvegliaFinisceLaAttesaInCorsoEQuelleAnnidate)
{
    Orologio& o = OrologioCorrente();
    const double inizio = TempoUsec();
    bool annidataFinita = false;
    QTimer::singleShot(10, [&] {
        QTimer::singleShot(10, [&] { o.Sveglia(); });
        o.AttendiFino(TempoUsec() + 60e6);
        annidataFinita = true;
    });
    o.AttendiFino(inizio + 60e6);
    EXPECT_TRUE(annidataFinita);
    EXPECT_LT(TempoUsec() - inizio, 30e6);
    // With no wait in progress a wake is not kept for the next one.
    o.Sveglia();
    const double poi = TempoUsec();
    o.AttendiFino(poi + 50'000);
    EXPECT_GE(TempoUsec() - poi, 49'000.0);
}

} // namespace
