// Calibration helpers on the local message copies: average petrol time,
// rpm-signal choice and the coefficient profile.
#include "core/Globali.h"
#include "core/SetCom.h"
#include "ecu/SupportoTaratura.h"
#include "support/FileProva.h"
#include "support/Supporto.h"

#include <QDir>
#include <QTemporaryDir>
#include <functional>
#include <gtest/gtest.h>

namespace {

// Each test starts from reset core globals and the message layout read from the SetCom.ini in the
// source data folder. CartellaBase then points at a fresh temporary folder with an empty lng
// subfolder, so the only profiles found are the ones a test writes there, unless the test repoints
// CartellaBase itself.
class SupportoTaraturaTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ReimpostaGlobaliCore();
        LeggiSetCom(QStringLiteral(SOURCE_DIR "/data/bin/SetCom.ini"));
        // M indexes Messaggi directly by message number, so the list must reach MsgStrategia
        // before any test writes through it.
        ASSERT_GT(Messaggi.size(), static_cast<std::size_t>(MsgStrategia));
        ASSERT_TRUE(dir.isValid());
        // Profiles are written to lng under the temporary folder, and ApplicaProfiloCoefficienti
        // is expected to find them there while CartellaBase is that folder.
        QDir(dir.path()).mkdir(QStringLiteral("lng"));
        CartellaBase = dir.path();
    }
    void TearDown() override { ReimpostaGlobaliCore(); }

    // Returns a reference, so the same call sets a field before a call and reads it back after.
    static int32_t& M(int messaggio, int campo) { return Messaggi[messaggio].Valore[static_cast<std::size_t>(campo)]; }

    // A profile file built from per-cell formulas (column c, row r).
    void ScriviProfilo(const QString& nome, const std::function<int(int, int)>& m,
                       const std::function<int(int, int)>& q, const QByteArray& divisore)
    {
        // The file holds [m] and [q] sections of 23 lines each, one per column c, each line
        // holding that column's 24 row values comma separated and ending in CR LF. For example,
        // with f returning c + r, the line for column 1 starts 1,2,3.
        QByteArray t = "[m]\r\n";
        auto tabella = [&](const std::function<int(int, int)>& f) {
            for (int c = 0; c < 23; ++c) {
                QByteArrayList valori;
                for (int r = 0; r < 24; ++r)
                    valori << QByteArray::number(f(c, r));
                t += valori.join(',') + "\r\n";
            }
        };
        tabella(m);
        t += "[q]\r\n";
        tabella(q);
        // Only a null divisor leaves the [div_fact] section out altogether, which is how the
        // "divisor missing" case is written.
        if (!divisore.isNull())
            t += "[div_fact]\r\n" + divisore + "\r\n";
        ScriviFileProva(dir.filePath("lng/" + nome), t);
    }

    // Gives a table with every cell at one value, used both as input and as the expected result
    // when a profile must leave the table unchanged.
    static TabellaCorrezione Uniforme(int32_t valore)
    {
        TabellaCorrezione t;
        t.Cella.fill(valore);
        return t;
    }

    QTemporaryDir dir;
    RegistroBox box;
};

// Injector j keeps its mode in configuration field 16 − j and its petrol time in live field 15 −
// j. Modes 1, 2 and 3 count as active and mode 0 does not. First case: injectors 0, 2 and 3 give
// (3000 + 3001 + 3002) / 3 = 3001, and the 9999 of the inactive injector is ignored. The fourth
// and fifth cases give 3000.5 and 3001.5, which land on the even 3000 and 3002.
TEST_F(SupportoTaraturaTest, AverageCountsOnlyActiveInjectorsAndRoundsHalfToEven)
{
    const struct {
        int cilindri;
        std::vector<int> modi, tempi;
        int media;
    } casi[] = {
        {4, {3, 0, 3, 3}, {3000, 9999, 3001, 3002}, 3001},
        {4, {0, 0, 0, 0}, {3000, 3000, 3000, 3000}, 0},
        {0, {3, 3, 3, 3}, {3000, 3000, 3000, 3000}, 0},
        {2, {3, 1}, {3000, 3001}, 3000},
        {2, {1, 2}, {3001, 3002}, 3002},
        // A count beyond the eight injectors reads only the eight.
        {12, {3, 3, 3, 3, 3, 3, 3, 3}, {100, 100, 100, 100, 100, 100, 100, 900}, 200},
    };
    for (const auto& c : casi) {
        SCOPED_TRACE(c.media);
        for (int j = 0; j < 8; ++j) {
            // Injectors beyond a case's vectors get mode 0 and time 0, so a shorter case does not
            // inherit injectors from the previous one.
            M(MsgConfigurazione, 16 - j) = j < static_cast<int>(c.modi.size()) ? c.modi[j] : 0;
            M(MsgLive, 15 - j) = j < static_cast<int>(c.tempi.size()) ? c.tempi[j] : 0;
        }
        // Field 1 holds the cylinder count. With 12, only eight injectors are read: (7 × 100 +
        // 900) / 8 = 200.
        M(MsgConfigurazione, 1) = c.cilindri;
        EXPECT_EQ(MediaTempiBenzina(), c.media);
    }
}

// With field 33 at 0, the coil count in field 0 is rewritten from the cylinder count and the
// speed, and field 42 is left alone. For 8 cylinders it stays 8 up to 1200 rpm, drops to 4 from
// 1201, to 2 from 2401 and to 1 from 4801. Six cylinders start at 3, and 0 cylinders still give 1.
TEST_F(SupportoTaraturaTest, CoilCountFollowsTheSpeedBands)
{
    const struct {
        int cilindri, rpm, bobine;
    } casi[] = {
        {8, 1200, 8}, {8, 1201, 4}, {8, 2400, 4}, {8, 2401, 2}, {8, 4800, 2}, {8, 4801, 1},
        {6, 1800, 3}, {6, 1801, 2}, {6, 3600, 2}, {6, 3601, 1},
        {4, 1200, 4}, {4, 2400, 2}, {4, 2401, 1},
        {5, 900, 5}, {5, 1300, 1}, {3, 1200, 3}, {2, 800, 2}, {1, 800, 1}, {0, 800, 1},
    };
    for (const auto& c : casi) {
        M(MsgConfigurazione, 33) = 0;
        M(MsgConfigurazione, 1) = c.cilindri;
        // 99 matches no expected count, so every case shows a value written by AdattaSegnaleRpm
        // rather than one left over from the previous case.
        M(MsgConfigurazione, 0) = 99;
        M(MsgConfigurazione, 42) = 7;
        EXPECT_EQ(AdattaSegnaleRpm(c.rpm), 0);
        EXPECT_EQ(M(MsgConfigurazione, 0), c.bobine) << c.cilindri << " cylinders at " << c.rpm;
        EXPECT_EQ(M(MsgConfigurazione, 42), 7);
    }
}

// With bit 0 of field 33 set, field 0 keeps its 4 and only field 42 moves: 1 up to 1200 rpm, 2
// from 1201.
TEST_F(SupportoTaraturaTest, WithoutRpmWireOnlyTheFactorChanges)
{
    const struct {
        int rpm, fattore;
    } casi[] = {{1200, 1}, {1201, 2}, {1500, 2}};
    for (const auto& c : casi) {
        M(MsgConfigurazione, 33) = 0x01;
        M(MsgConfigurazione, 1) = 4;
        M(MsgConfigurazione, 0) = 4;
        AdattaSegnaleRpm(c.rpm);
        EXPECT_EQ(M(MsgConfigurazione, 42), c.fattore) << c.rpm;
        EXPECT_EQ(M(MsgConfigurazione, 0), 4);
    }
}

// With m 1, q 0 and divisor 1, each cell gains only the dead time in steps. The 1088 µs is rounded
// to 8 steps before it is added, because a cell of −3 must come out 5 rather than round(5.5) = 6.
// The cells run from −3 to 3, so negative values are checked too.
TEST_F(SupportoTaraturaTest, IdentityProfileAddsTheDeadTimeInSteps)
{
    ScriviProfilo("PROFI_GPL.coe", [](int, int) { return 1; }, [](int, int) { return 0; }, "1");
    M(MsgConfigurazione, 49) = 0;           // 128 µs steps
    M(MsgStrategia, 0) = 1088;              // 8.5 steps: 8 (half to even)
    TabellaCorrezione t;
    for (int i = 0; i < static_cast<int>(t.Cella.size()); ++i)
        t.Cella[static_cast<std::size_t>(i)] = i % 7 - 3;
    TabellaCorrezione atteso = t;
    for (int32_t& x : atteso.Cella)
        x += 8;

    EXPECT_TRUE(ApplicaProfiloCoefficienti(t, 0));
    EXPECT_EQ(t, atteso);
    EXPECT_EQ(PassoCorrezione, 128);

    // The fine step doubles the dead time in steps.
    M(MsgConfigurazione, 49) = 0x02;
    TabellaCorrezione zero;
    EXPECT_TRUE(ApplicaProfiloCoefficienti(zero, 0));
    EXPECT_EQ(PassoCorrezione, 64);
    // 1088 / 64 = 17 exactly, added to a zero cell.
    EXPECT_EQ(zero(0, 0), 17);
    EXPECT_TRUE(box.mostrati.empty());
}

// The expected values fit cell = round((m × (cell + dead time in steps) + q) / divisor). With m 0,
// the starting 40 and the dead time drop out, leaving q / 2: cell (1, 0) is 0.5, giving 0; cell
// (3, 0) is 1.5, giving 2; cell (22, 23) is 22.5, giving the even 22.
TEST_F(SupportoTaraturaTest, ZeroSlopeLeavesTheRoundedOffsets)
{
    ScriviProfilo("PROFI_GPL.coe", [](int, int) { return 0; }, [](int c, int r) { return c + r; }, "2");
    M(MsgStrategia, 0) = 1280;
    TabellaCorrezione t = Uniforme(40);

    EXPECT_TRUE(ApplicaProfiloCoefficienti(t, 0));
    EXPECT_EQ(t(0, 0), 0);
    EXPECT_EQ(t(1, 0), 0);  // 0.5 -> 0
    EXPECT_EQ(t(3, 0), 2);  // 1.5 -> 2
    EXPECT_EQ(t(22, 23), 22);
}

// Bit 0x20 of the code picks PROFI_CNG.coe, whose cells come out 2, and a clear bit picks
// PROFI_GPL.coe, giving 1. The codes 32, 0x21 and −1 have the bit set; 0 and 0x1F do not.
TEST_F(SupportoTaraturaTest, FuelBitChoosesTheFile)
{
    ScriviProfilo("PROFI_GPL.coe", [](int, int) { return 0; }, [](int, int) { return 1; }, "1");
    ScriviProfilo("PROFI_CNG.coe", [](int, int) { return 0; }, [](int, int) { return 2; }, "1");
    const struct {
        int32_t codice, cella;
    } casi[] = {{32, 2}, {0, 1}, {0x21, 2}, {0x1F, 1}, {-1, 2}};
    for (const auto& c : casi) {
        TabellaCorrezione t;
        EXPECT_TRUE(ApplicaProfiloCoefficienti(t, c.codice));
        EXPECT_EQ(t(5, 5), c.cella) << c.codice;
    }
}

// Code 32 asks for PROFI_CNG.coe, which was never written here. The call returns false with no
// message box, and PassoCorrezione keeps 999 even though field 49 asks for the fine step.
TEST_F(SupportoTaraturaTest, MissingFileChangesNothing)
{
    PassoCorrezione = 999;
    M(MsgConfigurazione, 49) = 0x02;
    TabellaCorrezione t = Uniforme(5);

    EXPECT_FALSE(ApplicaProfiloCoefficienti(t, 32));
    EXPECT_EQ(t, Uniforme(5));
    EXPECT_EQ(PassoCorrezione, 999);
    EXPECT_TRUE(box.mostrati.empty());
}

// Every case returns false, keeps the table and shows exactly one warning naming the file. The
// last case has its huge slope only in cell (22, 23), the last one written, so the unchanged table
// shows the profile is checked before any cell changes.
TEST_F(SupportoTaraturaTest, ProfileThatCannotBeAppliedIsRefusedAndTheTableKept)
{
    const struct {
        const char* nome;
        QByteArray divisore;
        std::function<int(int, int)> m;
    } casi[] = {
        {"divisor 0", "0", [](int, int) { return 1; }},
        {"divisor missing", QByteArray(), [](int, int) { return 1; }},
        {"divisor not a number", "x", [](int, int) { return 1; }},
        {"product beyond 32 bits", "1", [](int c, int r) { return c == 22 && r == 23 ? 2000000000 : 1; }},
    };
    for (const auto& c : casi) {
        SCOPED_TRACE(c.nome);
        // Cleared per case so that the count of one covers this case's box alone.
        box.mostrati.clear();
        ScriviProfilo("PROFI_GPL.coe", c.m, [](int, int) { return 0; }, c.divisore);
        PassoCorrezione = 999;
        TabellaCorrezione t = Uniforme(3);

        EXPECT_FALSE(ApplicaProfiloCoefficienti(t, 0));
        EXPECT_EQ(t, Uniforme(3));
        ASSERT_EQ(box.mostrati.size(), 1u);
        EXPECT_TRUE(box.mostrati[0].testo.contains("PROFI_GPL.coe"));
        EXPECT_EQ(box.mostrati[0].icona, QMessageBox::Warning);
    }
}

// The [m] section has three values instead of 24 and there is no [q] section. The file is refused
// with one box, and the table is kept.
TEST_F(SupportoTaraturaTest, ShortLineIsRefused)
{
    ScriviFileProva(dir.filePath("lng/PROFI_CNG.coe"), "[div_fact]\r\n1\r\n[m]\r\n1,2,3\r\n");
    TabellaCorrezione t = Uniforme(3);
    EXPECT_FALSE(ApplicaProfiloCoefficienti(t, 32));
    EXPECT_EQ(t, Uniforme(3));
    EXPECT_EQ(box.mostrati.size(), 1u);
}

// Worked example for cell (22, 23) of the petrol profile: 11 × 1220 / 1000 + 1200 / 1000 = 13.42 +
// 1.2 = 14.62, rounded to 15.
TEST_F(SupportoTaraturaTest, ShippedProfilesApplyTheirFormulas)
{
    // b = 3 steps everywhere, dead time 8 steps: cell = round(11 m / 1000 + q / 1000).
    const struct {
        int32_t codice;
        int c, r, cella;
    } casi[] = {
        {0, 0, 0, 13},   // m 1000, q 2000
        {0, 22, 23, 15}, // m 1220, q 1200: 14.62
        {0, 10, 5, 12},  // m 1100, q 0: 12.1
        {32, 0, 0, 13},  // m 1000, q 2400: 13.4
        {32, 22, 23, 16}, // m 1330, q 1800: 16.43
    };
    // Points at the source data instead of the temporary folder, so the profiles kept in its lng
    // folder are the ones read; 8 × 128 µs at field 49 = 0 is exactly 8 steps.
    CartellaBase = QStringLiteral(SOURCE_DIR "/data");
    M(MsgConfigurazione, 49) = 0;
    M(MsgStrategia, 0) = 8 * 128;
    for (const auto& c : casi) {
        TabellaCorrezione t = Uniforme(3);
        ASSERT_TRUE(ApplicaProfiloCoefficienti(t, c.codice));
        EXPECT_EQ(t(c.c, c.r), c.cella) << c.codice << " " << c.c << "," << c.r;
    }
    EXPECT_TRUE(box.mostrati.empty());
}

} // namespace
