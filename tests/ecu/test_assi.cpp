// Axis breakpoints, lookup vectors and their transfer.
#include "core/Globali.h"
#include "core/Pipe.h"
#include "ecu/Assi.h"
#include "sim/SimEcu.h"
#include "support/TracciaEcu.h"

#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

// Breakpoints at i times passo for each of the PuntiAsseRpm points, so step 5 gives 0, 5, …, 115,
// while step 8 reaches 23 × 8 = 184, past the 127 the rpm vector allows.
TipoAsseRpm RpmAPassi(int passo)
{
    TipoAsseRpm a{};
    for (int i = 0; i < PuntiAsseRpm; ++i)
        a[std::size_t(i)] = static_cast<uint8_t>(i * passo);
    return a;
}

// Same ramp for the injection-time axis; step 8 over its 23 points ends at 22 × 8 = 176.
TipoAsseTinj TinjAPassi(int passo)
{
    TipoAsseTinj a{};
    for (int i = 0; i < PuntiAsseTinj; ++i)
        a[std::size_t(i)] = static_cast<uint8_t>(i * passo);
    return a;
}

// The staircase of a valid breakpoint set, built independently.
template <std::size_t N, std::size_t M>
std::array<uint8_t, M> Scala(const std::array<uint8_t, N>& punti)
{
    // Each position i takes the index of the last breakpoint not above i, so for breakpoints 0, 5,
    // 10, … position 4 gives 0, position 5 gives 1, and every position from 115 to 127 gives 23.
    std::array<uint8_t, M> v{};
    for (std::size_t i = 0; i < M; ++i) {
        // Starting at 0 relies on the first breakpoint being 0, which every valid set has.
        std::size_t r = 0;
        for (std::size_t k = 0; k < N; ++k)
            if (punti[k] <= i)
                r = k;
        v[i] = static_cast<uint8_t>(r);
    }
    return v;
}

// Resets the program-wide and axis values and loads a numbered dictionary, so a shown box's text
// reads as "V" plus its entry number; box collects the boxes shown.
class AssiTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ReimpostaGlobaliCore();
        ReimpostaGlobaliAssi();
        ASSERT_TRUE(dir.isValid());
        CaricaDizionarioNumerato(dir);
    }
    void TearDown() override
    {
        // The dictionary loaded in SetUp lives in the global Lingue, so it is dropped here before
        // the next test.
        Lingue = ClsLingue();
        ReimpostaGlobaliAssi();
        ReimpostaGlobaliCore();
    }
    QTemporaryDir dir;
    RegistroBox box;
};

TEST_F(AssiTest, BreakpointsToVectorsAndBack)
{
    AsseRpm = RpmAPassi(5);  // 0, 5, ..., 115
    AsseTinj = TinjAPassi(8); // 0, 8, ..., 176
    // A last argument of 0 builds the vectors from the breakpoints; -1, further down, turns the
    // vectors back into breakpoints.
    ASSERT_TRUE(ConvertiAssi(VettoreAsseRpm, VettoreAsseTinj, AsseRpm, AsseTinj, 0));
    EXPECT_EQ(VettoreAsseRpm[4], 0);
    EXPECT_EQ(VettoreAsseRpm[5], 1);
    EXPECT_EQ(VettoreAsseRpm[114], 22);
    EXPECT_EQ(VettoreAsseRpm[115], 23);
    EXPECT_EQ(VettoreAsseRpm[127], 23);
    EXPECT_EQ(VettoreAsseRpm, (Scala<24, 128>(AsseRpm)));
    EXPECT_EQ(VettoreAsseTinj, (Scala<23, 180>(AsseTinj)));
    // The last tinj breakpoint is 176, so positions 176 to 179 all map to index 22.
    EXPECT_EQ(VettoreAsseTinj[179], 22);

    TipoAsseRpm rpm{};
    TipoAsseTinj tinj{};
    ASSERT_TRUE(ConvertiAssi(VettoreAsseRpm, VettoreAsseTinj, rpm, tinj, -1));
    EXPECT_EQ(rpm, AsseRpm);
    EXPECT_EQ(tinj, AsseTinj);
    // Valid input converts both ways without showing any box.
    EXPECT_TRUE(box.mostrati.empty());
}

TEST_F(AssiTest, LastBreakpointOnTheLastPositionComesBack)
{
    AsseRpm = RpmAPassi(5);
    // A breakpoint on the final vector position (127 of 128, 179 of 180) must survive the round
    // trip.
    AsseRpm[23] = 127;
    AsseTinj = TinjAPassi(8);
    AsseTinj[22] = 179;
    ASSERT_TRUE(ConvertiAssi(VettoreAsseRpm, VettoreAsseTinj, AsseRpm, AsseTinj, 0));
    TipoAsseRpm rpm{};
    TipoAsseTinj tinj{};
    ASSERT_TRUE(ConvertiAssi(VettoreAsseRpm, VettoreAsseTinj, rpm, tinj, -1));
    EXPECT_EQ(rpm[23], 127);
    EXPECT_EQ(tinj[22], 179);
}

// One broken-breakpoint case: its test name, the change that breaks an otherwise valid pair of
// axes, and the dictionary entry the error box must show.
struct CasoPunti {
    const char* nome;
    void (*guasta)(TipoAsseRpm&, TipoAsseTinj&);
    int voce;
};

class AssiPuntiErrati : public AssiTest, public ::testing::WithParamInterface<CasoPunti> {};

TEST_P(AssiPuntiErrati, BuildFailsWithItsEntryAndKeepsTheVectors)
{
    AsseRpm = RpmAPassi(5);
    AsseTinj = TinjAPassi(7);
    GetParam().guasta(AsseRpm, AsseTinj);
    // The 9 fill acts as a marker: after the failed build the vectors must still hold it.
    VettoreAsseRpm.fill(9);
    VettoreAsseTinj.fill(9);

    EXPECT_FALSE(ConvertiAssi(VettoreAsseRpm, VettoreAsseTinj, AsseRpm, AsseTinj, 0));

    ASSERT_EQ(box.mostrati.size(), 1u);
    // Entry 67 is expected for rpm faults and 68 for tinj faults, as listed in the cases below.
    EXPECT_EQ(box.mostrati[0].testo, QStringLiteral("V%1").arg(GetParam().voce));
    EXPECT_EQ(box.mostrati[0].icona, QMessageBox::Critical);
    EXPECT_EQ(box.mostrati[0].pulsanti, QMessageBox::Ok);
    EXPECT_EQ(VettoreAsseRpm[0], 9);
    EXPECT_EQ(VettoreAsseTinj[179], 9);
}

INSTANTIATE_TEST_SUITE_P(
    Casi, AssiPuntiErrati,
    ::testing::Values(
        CasoPunti{"RpmStep8Exceeds127", [](TipoAsseRpm& r, TipoAsseTinj&) { r = RpmAPassi(8); }, 67},
        CasoPunti{"RpmEqualNeighbours", [](TipoAsseRpm& r, TipoAsseTinj&) { r[7] = r[6]; }, 67},
        CasoPunti{"RpmFirstNotZero", [](TipoAsseRpm& r, TipoAsseTinj&) { r[0] = 1; }, 67},
        CasoPunti{"TinjEqualNeighbours", [](TipoAsseRpm&, TipoAsseTinj& t) { t[22] = t[21]; }, 68},
        CasoPunti{"TinjFirstNotZero", [](TipoAsseRpm&, TipoAsseTinj& t) { t[0] = 1; }, 68},
        CasoPunti{"TinjAbove179", [](TipoAsseRpm&, TipoAsseTinj& t) { t[22] = 180; }, 68}),
    [](const auto& i) { return std::string(i.param.nome); });

struct CasoVettore {
    const char* nome;
    void (*guasta)(TipoVettoreRpm&, TipoVettoreTinj&);
    int voce;
};

class AssiVettoriErrati : public AssiTest, public ::testing::WithParamInterface<CasoVettore> {};

TEST_P(AssiVettoriErrati, ReadingFailsWithItsEntryAndKeepsTheBreakpoints)
{
    // Valid vectors from step-5 and step-7 breakpoints, which each case then damages; the
    // breakpoints are filled with 3 to show a failed read leaves them untouched.
    TipoVettoreRpm rpm = Scala<24, 128>(RpmAPassi(5));
    TipoVettoreTinj tinj = Scala<23, 180>(TinjAPassi(7));
    GetParam().guasta(rpm, tinj);
    AsseRpm.fill(3);
    AsseTinj.fill(3);

    EXPECT_FALSE(ConvertiAssi(rpm, tinj, AsseRpm, AsseTinj, -1));

    ASSERT_EQ(box.mostrati.size(), 1u);
    EXPECT_EQ(box.mostrati[0].testo, QStringLiteral("V%1").arg(GetParam().voce));
    EXPECT_EQ(box.mostrati[0].icona, QMessageBox::Critical);
    EXPECT_EQ(AsseRpm[1], 3);
    EXPECT_EQ(AsseTinj[1], 3);
}

INSTANTIATE_TEST_SUITE_P(
    Casi, AssiVettoriErrati,
    ::testing::Values(
        CasoVettore{"RpmJumpsFrom3To5",
                    [](TipoVettoreRpm& r, TipoVettoreTinj&) {
                        // Raising every value from 4 up leaves the staircase with no 4, so it goes
                        // 3 then 5.
                        for (auto& v : r)
                            if (v >= 4)
                                ++v;
                    },
                    65},
        CasoVettore{"RpmStartsWith1",
                    [](TipoVettoreRpm& r, TipoVettoreTinj&) { r[0] = 1; }, 65},
        // Only 20 steps: the last four breakpoints would come out as 0.
        CasoVettore{"RpmOnly20Steps",
                    [](TipoVettoreRpm& r, TipoVettoreTinj&) {
                        // Values are capped at 20, so the staircase stops after 20 steps.
                        for (auto& v : r)
                            if (v > 20)
                                v = 20;
                    },
                    65},
        CasoVettore{"RpmGoesDown",
                    [](TipoVettoreRpm& r, TipoVettoreTinj&) { r[127] = 22; }, 65},
        CasoVettore{"TinjJumps",
                    [](TipoVettoreRpm&, TipoVettoreTinj& t) { t[100] = static_cast<uint8_t>(t[100] + 2); }, 66},
        CasoVettore{"TinjShort",
                    [](TipoVettoreRpm&, TipoVettoreTinj& t) {
                        for (auto& v : t)
                            if (v > 10)
                                v = 10;
                    },
                    66}),
    [](const auto& i) { return std::string(i.param.nome); });

// --- transfer ------------------------------------------------------------------

class LeggiScriviAssiTest : public AssiTest {
protected:
    // Records the link mode before the transfer, which every test expects back as its last step,
    // and clears the trace so Passi sees only the transfer.
    void Prepara(BancoSim& b)
    {
        ASSERT_TRUE(b.Connetti());
        modoIniziale = ModoLink;
        b.PulisciTraccia();
    }
    // Each transfer payload begins with three bytes: offset, zero, length; 64 and 90 fit one byte.
    static QByteArray Testa(int o, int l)
    {
        QByteArray p;
        p.append(char(o));
        p.append('\0');
        p.append(char(l));
        return p;
    }
    int modoIniziale = -1;
};

TEST_F(LeggiScriviAssiTest, WriteSendsTheHalvesInOrderThenReadsThemBack)
{
    BancoSim b;
    Prepara(b);
    AsseRpm = RpmAPassi(4);
    AsseTinj = TinjAPassi(6);
    ASSERT_TRUE(ConvertiAssi(VettoreAsseRpm, VettoreAsseTinj, AsseRpm, AsseTinj, 0));
    const TipoVettoreRpm rpm = VettoreAsseRpm;
    const TipoVettoreTinj tinj = VettoreAsseTinj;

    ASSERT_EQ(LeggiScriviAssi(VettoreAsseRpm, VettoreAsseTinj, true), 0);

    // Ten steps: mode 2, the eight halves, then the mode restored.
    const auto p = Passi(b);
    ASSERT_EQ(p.size(), 10u);
    EXPECT_TRUE(E_Modo(p[0], 2));
    // Each vector goes in two halves, 64 + 64 = 128 bytes for rpm and 90 + 90 = 180 for tinj,
    // first written and then read back, in that order.
    const struct {
        int cmd, o, l;
    } atteso[8] = {{0x4C, 0, 64}, {0x4C, 64, 64}, {0x4F, 0, 90}, {0x4F, 90, 90},
                   {0x4B, 0, 64}, {0x4B, 64, 64}, {0x4E, 0, 90}, {0x4E, 90, 90}};
    for (int i = 0; i < 8; ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(p[std::size_t(1 + i)].ecu, atteso[i].cmd);
        EXPECT_EQ(p[std::size_t(1 + i)].payload.left(3), Testa(atteso[i].o, atteso[i].l));
    }
    // After the header come the vector's own bytes: the first rpm half and the second tinj half,
    // from byte 90.
    EXPECT_EQ(p[1].payload.mid(3), QByteArray(reinterpret_cast<const char*>(rpm.data()), 64));
    EXPECT_EQ(p[4].payload.mid(3), QByteArray(reinterpret_cast<const char*>(tinj.data() + 90), 90));
    EXPECT_TRUE(E_Modo(p[9], modoIniziale));
    // The ECU's RAM holds the written vectors, and the read-back leaves the arrays equal to what
    // was written.
    EXPECT_EQ(b.ecu().ram().rpmVector, QByteArray(reinterpret_cast<const char*>(rpm.data()), 128));
    EXPECT_EQ(b.ecu().ram().tinjVector, QByteArray(reinterpret_cast<const char*>(tinj.data()), 180));
    EXPECT_EQ(VettoreAsseRpm, rpm);
    EXPECT_EQ(VettoreAsseTinj, tinj);
}

TEST_F(LeggiScriviAssiTest, ReadOnlyTakesTheEcuVectors)
{
    BancoSim b;
    Prepara(b);
    b.ecu().ram().rpmVector[127] = 0x17;
    b.ecu().ram().tinjVector[0] = 0x05;

    ASSERT_EQ(LeggiScriviAssi(VettoreAsseRpm, VettoreAsseTinj, false), 0);

    EXPECT_EQ(QByteArray(reinterpret_cast<const char*>(VettoreAsseRpm.data()), 128), b.ecu().ram().rpmVector);
    EXPECT_EQ(QByteArray(reinterpret_cast<const char*>(VettoreAsseTinj.data()), 180), b.ecu().ram().tinjVector);
    const auto p = Passi(b);
    // Reading alone takes six steps: mode, two rpm halves starting with 0x4B, two tinj halves,
    // mode back.
    ASSERT_EQ(p.size(), 6u);
    EXPECT_EQ(p[1].ecu, 0x4B);
    EXPECT_TRUE(E_Modo(p[5], modoIniziale));
}

TEST_F(LeggiScriviAssiTest, SecondInjectionTimeHalfUnansweredKeepsTheArraysAndRestoresTheMode)
{
    BancoSim b;
    Prepara(b);
    // The second 0x4F request gets no answer, so the transfer stops on the fourth half with result
    // 4.
    ASSERT_TRUE(b.ecu().addFault("cmd=0x4F nth=2 silent"));
    VettoreAsseRpm.fill(1);
    VettoreAsseTinj.fill(2);

    EXPECT_EQ(LeggiScriviAssi(VettoreAsseRpm, VettoreAsseTinj, true), 4);

    // A failed transfer leaves both arrays as filled before the call.
    EXPECT_EQ(VettoreAsseRpm, [] { TipoVettoreRpm v; v.fill(1); return v; }());
    EXPECT_EQ(VettoreAsseTinj, [] { TipoVettoreTinj v; v.fill(2); return v; }());
    const auto p = Passi(b);
    // p[4] is the unanswered second 0x4F half, and the mode is still restored after it.
    ASSERT_EQ(p.size(), 6u); // mode, four halves (the last unanswered), mode back
    EXPECT_EQ(p[4].ecu, 0x4F);
    EXPECT_TRUE(E_Modo(p[5], modoIniziale));
}

TEST_F(LeggiScriviAssiTest, FailedReadAfterAWriteLeavesTheEcuWrittenAndTheArraysAsTheyWere)
{
    BancoSim b;
    Prepara(b);
    // The write goes through, then the first 0x4E read is answered with status 0x03 once, so the
    // read-back fails with result 4.
    ASSERT_TRUE(b.ecu().addFault("cmd=0x4E nth=1 status=0x03 once"));
    AsseRpm = RpmAPassi(3);
    AsseTinj = TinjAPassi(5);
    ASSERT_TRUE(ConvertiAssi(VettoreAsseRpm, VettoreAsseTinj, AsseRpm, AsseTinj, 0));
    TipoVettoreRpm rpm = VettoreAsseRpm;

    EXPECT_EQ(LeggiScriviAssi(VettoreAsseRpm, VettoreAsseTinj, true), 4);
    EXPECT_EQ(VettoreAsseRpm, rpm);
    // The ECU keeps the written rpm vector even though the read failed.
    EXPECT_EQ(b.ecu().ram().rpmVector, QByteArray(reinterpret_cast<const char*>(rpm.data()), 128));
    EXPECT_TRUE(E_Modo(Passi(b).back(), modoIniziale));
}

} // namespace
