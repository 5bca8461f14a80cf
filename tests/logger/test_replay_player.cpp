// Play-back of a loaded trace: the pace on a fake clock at three speeds,
// every frame played once, fast play in batches with its stop after one more
// frame, and what a played frame does to the message table.
#include "core/Codec.h"
#include "core/FiltroLive.h"
#include "core/Globali.h"
#include "core/SetCom.h"
#include "ecu/TabelleAdattive.h"
#include "files/FileConfigurazione.h"
#include "logger/FrameReplay.h"
#include "logger/Replay.h"
#include "logger/ReplayPlayer.h"
#include "support/Supporto.h"

#include <gtest/gtest.h>

namespace {

class ReplayPlayerTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        AssicuraApplicazione();
        // Clears the global replay state (ReplayTempi, ReplayRisposte, ReplayIndice) that the
        // player reads.
        ReimpostaReplay();
    }
    void TearDown() override { ReimpostaReplay(); }

    void Carica(const std::vector<int32_t>& tempi)
    {
        ReplayTempi = tempi;
        // The player only passes an index to its callback, so every reply is a plain "00".
        ReplayRisposte.assign(tempi.size(), QStringLiteral("00"));
        ReplayIndice = 0;
    }
    std::unique_ptr<ReplayPlayer> Player(double passoSuonaUsec = 0)
    {
        return std::make_unique<ReplayPlayer>(
            [this] { return t; },
            [this, passoSuonaUsec](int32_t i) {
                suonati.push_back(i);
                istanti.push_back(t);
                t += passoSuonaUsec;
            });
    }
    // Runs the timer's ticks on the fake clock: to each due time, one tick.
    void Esegui(ReplayPlayer& p, int massimo = 1000)
    {
        // massimo bounds the loop, so a player that never stops fails the test instead of hanging
        // it.
        for (int k = 0; k < massimo && p.InRiproduzione(); ++k) {
            // In normal play the clock jumps to the next due time before each tick. In fast play
            // only the play callback moves it.
            if (!p.Veloce() && p.ProssimoPassoReplay > t)
                t = p.ProssimoPassoReplay;
            p.Tick();
        }
    }

    // The clock starts well above zero, so play times are checked relative to the moment Play is
    // called.
    double t = 5'000'000;
    std::vector<int32_t> suonati;
    std::vector<double> istanti;
};

TEST_F(ReplayPlayerTest, PaceFollowsTheRecordingScaledBySpeed)
{
    const std::vector<int32_t> tempi = {0, 50, 120, 200, 1200};
    // The expected offset is the recorded ms times 1000 times speed/100. At 199, the frame at 1200
    // ms plays 1200*1000*1.99 = 2,388,000 µs after the start.
    for (const auto& [velocita, fattore] : {std::pair{100, 1.0}, std::pair{1, 0.01}, std::pair{199, 1.99}}) {
        SCOPED_TRACE(velocita);
        Carica(tempi);
        suonati.clear();
        istanti.clear();
        auto p = Player();
        p->Velocita = velocita;
        int fini = 0;
        // Counts Finito, which must come exactly once per run.
        QObject::connect(p.get(), &ReplayPlayer::Finito, [&] { ++fini; });
        const double inizio = t;
        p->Play();
        Esegui(*p);
        ASSERT_EQ(suonati, (std::vector<int32_t>{0, 1, 2, 3, 4})) << "every frame, the first and the last";
        for (size_t i = 0; i < tempi.size(); ++i)
            EXPECT_NEAR(istanti[i] - inizio, tempi[i] * 1000.0 * fattore, 1e-6) << i;
        EXPECT_FALSE(p->InRiproduzione());
        EXPECT_EQ(fini, 1);
        EXPECT_EQ(ReplayIndice, 0) << "the end of the list goes back to the start";
    }
}

TEST_F(ReplayPlayerTest, ShortListsStopAndPlayAgain)
{
    Carica({700});
    auto p = Player();
    p->Play();
    Esegui(*p);
    EXPECT_EQ(suonati, std::vector<int32_t>{0}) << "a single frame plays once and ends";
    EXPECT_FALSE(p->InRiproduzione());

    // An empty list: Play neither starts nor plays anything.
    Carica({});
    suonati.clear();
    p->Play();
    EXPECT_FALSE(p->InRiproduzione());
    EXPECT_TRUE(suonati.empty());

    // Stop keeps the position; Play goes on with the next frame.
    Carica({0, 100, 200, 300});
    p->Play();
    // The first tick plays frame 0 at once. The clock must then reach ProssimoPassoReplay before
    // frame 1 plays.
    p->Tick();
    t = p->ProssimoPassoReplay;
    p->Tick();
    EXPECT_EQ(suonati, (std::vector<int32_t>{0, 1}));
    p->Stop();
    EXPECT_FALSE(p->InRiproduzione());
    // Even long after the due time, a tick after Stop plays nothing.
    t += 10'000'000;
    p->Tick();
    EXPECT_EQ(suonati.size(), 2u);
    // The index points at the next unplayed frame, so Play resumes with frame 2.
    EXPECT_EQ(ReplayIndice, 2);
    p->Play();
    Esegui(*p);
    EXPECT_EQ(suonati, (std::vector<int32_t>{0, 1, 2, 3}));
}

TEST_F(ReplayPlayerTest, FastPlayRunsInBatchesAndStopsAfterOneMoreFrame)
{
    std::vector<int32_t> tempi;
    for (int i = 0; i < 100; ++i)
        tempi.push_back(i * 50);
    Carica(tempi);
    auto p = Player(1000); // each frame takes 1 ms of the clock
    // With 1 ms per frame, a 4000 µs batch plays 4 frames per tick.
    p->DurataLotto = 4000;
    p->PlayVeloce();
    EXPECT_TRUE(p->Veloce());
    p->Tick();
    EXPECT_EQ(suonati.size(), 4u) << "one batch of about 4 ms";
    EXPECT_TRUE(p->InRiproduzione());
    // A Stop in fast play still lets the next tick play one frame (index 4), which leaves
    // ReplayIndice at 5.
    p->Stop();
    EXPECT_TRUE(p->InRiproduzione()) << "the frame due is still played";
    p->Tick();
    EXPECT_EQ(suonati.size(), 5u);
    EXPECT_FALSE(p->InRiproduzione());
    EXPECT_FALSE(p->Veloce());
    EXPECT_EQ(ReplayIndice, 5);
    p->Tick();
    EXPECT_EQ(suonati.size(), 5u);
    // Fast play to the end.
    p->PlayVeloce();
    Esegui(*p);
    EXPECT_EQ(suonati.size(), 100u);
    EXPECT_EQ(suonati.back(), 99);
    // Interrupted (the window closes): nothing more, not even one frame.
    Carica(tempi);
    suonati.clear();
    p->PlayVeloce();
    p->Tick();
    // Unlike Stop, Interrompi lets no further frame play.
    p->Interrompi();
    const size_t n = suonati.size();
    p->Tick();
    EXPECT_EQ(suonati.size(), n);
}

class FrameReplayTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        AssicuraApplicazione();
        // Globals and the live filter are reset, then the shipped table loaded, so each case
        // starts from the same message table.
        ReimpostaGlobaliCore();
        ReimpostaFiltroLive();
        LeggiSetCom(QStringLiteral(SOURCE_DIR "/data/bin/SetCom.ini"));
    }
};

TEST_F(FrameReplayTest, FramesGoToTheirMessageOnlyWithTheirLength)
{
    EXPECT_EQ(LunghezzaRispostaMessaggio(Messaggi[MsgLive]), 101);
    EXPECT_EQ(LunghezzaRispostaMessaggio(Messaggi[MsgObd]), 94);
    QByteArray dati(95, '\0');
    // Distinct byte values, so a wrong decode or byte order would show in the values.
    for (int b = 0; b < dati.size(); ++b)
        dati[b] = char(b * 5 + 1);
    const QByteArray live = TramaRisposta(0x0C, dati);
    ASSERT_EQ(SuonaFrameReplay(live), EsitoFrame::Messaggio);
    EXPECT_EQ(Messaggi[MsgLive].Risposta, live);
    Messaggio atteso = Messaggi[MsgLive];
    // Decoding the frame into a zeroed copy gives the values SuonaFrameReplay must have stored,
    // which shows it decoded the reply as well as storing it.
    atteso.Valore.assign(atteso.Valore.size(), 0);
    ASSERT_TRUE(DecodificaRisposta(live, atteso));
    EXPECT_EQ(Messaggi[MsgLive].Valore, atteso.Valore);

    const std::vector<int32_t> prima2 = Messaggi[MsgStato].Valore;
    // A short message-2 reply ("42010E0D", 16 bytes) is not message 2's: skipped.
    EXPECT_EQ(SuonaFrameReplay(TramaRisposta(0x0D, QByteArray(10, '\x07'))), EsitoFrame::Ignorato);
    EXPECT_EQ(Messaggi[MsgStato].Valore, prima2);
    const QByteArray obd = TramaRisposta(0x44, QByteArray(88, '\x03'));
    EXPECT_EQ(SuonaFrameReplay(obd), EsitoFrame::Messaggio);
    EXPECT_EQ(Messaggi[MsgObd].Risposta, obd);
    // A table reply (command 0x20, 0x7D-4 data bytes) is stored in TRisult and reported as
    // Tabella, not Messaggio.
    const QByteArray tabella = TramaRisposta(0x20, QByteArray(0x7D - 4, '\x02'));
    EXPECT_EQ(SuonaFrameReplay(tabella), EsitoFrame::Tabella);
    EXPECT_EQ(TRisult, tabella);
    // A command no message or table uses is ignored.
    EXPECT_EQ(SuonaFrameReplay(TramaRisposta(0x33, QByteArray(4, '\0'))), EsitoFrame::Ignorato);
    // A single byte is too short to be any frame.
    EXPECT_EQ(SuonaFrameReplay(QByteArray("\x42")), EsitoFrame::Ignorato);
    EXPECT_EQ(RigaLogReplay(1234).left(6), QByteArray("#1234 "));
    EXPECT_EQ(RigaLogReplay(5).count('#'), 9);
}

} // namespace
