// The configuration rules shared by the setup page, the sequence page and
// the calibration: rpm threshold <-> period, the minimum opening in steps of
// 8 microseconds, the copy of message 3 for a new cylinder count and the
// advanced-sequence rule.
#include "core/Globali.h"
#include "core/PostElaborazione.h"
#include "core/SetCom.h"
#include "ecu/RegoleConfigurazione.h"
#include "support/Supporto.h"

#include <gtest/gtest.h>

namespace {

TEST(RegoleConfigurazione, PeriodoDaRpmEVelocitaMostrata)
{
    struct Caso {
        int32_t cilindri, bobine, voce, fattore;
        int32_t campo3, campo35;
    };
    // Threshold list item -> fields 3 and 35 as the threshold list writes them.
    const Caso casi[] = {
        {4, 4, 1500, 1, 10013, 10013},
        {4, 4, 1500, 2, 10013, 5006},
        {4, 4, 0, 1, 65535, 65535},
        {4, 4, 230, 1, 65535, 65535}, // 15000000 / 228 is above 65535
        {4, 4, 231, 1, 65502, 65502},
        {4, 2, 1500, 1, 5006, 10013},
        {4, 4, 2, 1, 65535, 65535},   // not reduced at 2 or below: 15000000 / 2
        {9, 4, 1500, 1, 0, 10013},    // constant 1 beyond eight cylinders
    };
    for (const Caso& c : casi) {
        SCOPED_TRACE(c.voce);
        const int32_t r = RpmRidotto(c.voce);
        EXPECT_EQ(PeriodoDaRpm(CalcolaFattoreRpm(c.cilindri, c.bobine), r), c.campo3);
        EXPECT_EQ(PeriodoDaRpm(FattoreRpmBase(c.fattore), r), c.campo35);
    }
    // The factor list takes the threshold unreduced.
    EXPECT_EQ(PeriodoDaRpm(FattoreRpmBase(2), 1500), 5000);
    EXPECT_EQ(PeriodoDaRpm(FattoreRpmBase(1), -5), 65535);

    EXPECT_EQ(RpmMostrato(10013, 4, 4), 1496);
    EXPECT_EQ(RpmMostrato(65535, 4, 4), 0);
    EXPECT_EQ(RpmMostrato(70000, 4, 4), 0);
    EXPECT_EQ(RpmMostrato(0, 4, 4), 0);
    EXPECT_EQ(RpmMostrato(-3, 4, 4), 0);
    EXPECT_EQ(RpmMostrato(1, 9, 4), 1) << "2 or less is shown as it is (constant 1)";
}

TEST(RegoleConfigurazione, MinOnInPassiDiOtto)
{
    const std::pair<double, int32_t> casi[] = {
        {2.5, 2496}, {1.0, 1000}, {0.9, 896}, {2.008, 2008}, {0.0, 0}, {0.0075, 8}, {0.0065, 0},
    };
    for (const auto& [ms, usec] : casi)
        EXPECT_EQ(MinOnMicrosecondi(ms), usec) << ms;
}

TEST(RegoleConfigurazione, CopiaDelMessaggio3PerUnNuovoNumeroDiCilindri)
{
    AssicuraApplicazione();
    LeggiSetCom(QStringLiteral(SOURCE_DIR "/data/bin/SetCom.ini"));
    ASSERT_GE(Messaggi.size(), 16u);
    Messaggio m3 = Messaggi[MsgConfigurazione];
    m3.Valore[1] = 4;
    m3.Valore[0] = 4;
    m3.Valore[3] = 10013;
    m3.Valore[35] = 777;
    m3.Valore[42] = 2;
    for (int i = 0; i < 8; ++i) {
        m3.Valore[static_cast<size_t>(16 - i)] = 3;
        m3.Valore[static_cast<size_t>(24 - i)] = 5 + i;
    }
    const Messaggio c = PreparaMessaggio3Cilindri(m3, 6);
    EXPECT_EQ(c.Valore[1], 6);
    EXPECT_EQ(c.Valore[0], 6);
    EXPECT_EQ(c.Valore[3], 10026) << "1498 shown as 1496, then 15000000 / 1496";
    for (int i = 0; i < 8; ++i) {
        EXPECT_EQ(c.Valore[static_cast<size_t>(24 - i)], 0) << i;
        EXPECT_EQ(c.Valore[static_cast<size_t>(16 - i)], i < 6 ? 3 : 0) << i;
    }
    EXPECT_EQ(c.Valore[35], 777);
    EXPECT_EQ(c.Valore[42], 2);
    EXPECT_EQ(m3.Valore[1], 4) << "the message itself is not changed";
    // A stored 65535 (no threshold) stays 65535.
    m3.Valore[3] = 65535;
    EXPECT_EQ(PreparaMessaggio3Cilindri(m3, 3).Valore[3], 65535);
}

TEST(RegoleConfigurazione, SequenzaAnticipata)
{
    struct Caso {
        int32_t cilindri;
        std::vector<int32_t> uscite; // fields 6, 7, ...
        int32_t stato;               // field 78
        bool anticipato;
    };
    const Caso casi[] = {
        {4, {0, 1, 2, 3, 7, 7, 7, 7}, 0, false}, // fields beyond the count do not count
        {4, {0, 2, 1, 3, 4, 5, 6, 7}, 0, true},
        {4, {0, 2, 1, 3, 4, 5, 6, 7}, 1, false},
        {4, {0, 2, 1, 3, 4, 5, 6, 7}, 2, false},
        {4, {0, 2, 1, 3, 4, 5, 6, 7}, 3, true},
        {0, {5, 5, 5, 5, 5, 5, 5, 5}, 0, false},
        {-3, {5, 5, 5, 5, 5, 5, 5, 5}, 0, false},
        {40, {0, 1, 2, 3, 4, 5, 6, 7}, 0, false}, // clamped to 8: no field past 13 read
        {1, {0, 9, 9, 9, 9, 9, 9, 9}, 0, false},
    };
    for (const Caso& c : casi) {
        std::vector<int32_t> v(90, 0);
        for (size_t i = 0; i < c.uscite.size(); ++i)
            v[6 + i] = c.uscite[i];
        v[14] = 99; // the field after the eight outputs
        v[78] = c.stato;
        EXPECT_EQ(SonoAnticipato(c.cilindri, v), c.anticipato) << c.cilindri << " " << c.stato;
    }
    // A message too short for the state or the outputs.
    EXPECT_FALSE(SonoAnticipato(4, std::vector<int32_t>(7, 0))) << "outputs 2 to 4 missing";
    EXPECT_TRUE(SonoAnticipato(4, std::vector<int32_t>{0, 0, 0, 0, 0, 0, 0, 5}));
}

} // namespace
