// Line mode: the model to the table, the table packed into map memory and back.
#include "ecu/TabellaRetta.h"

#include <gtest/gtest.h>

namespace {

// Slope 1, offset 0 and Y equal to X at every point leave no enrichment anywhere, so the
// correction table should come out zero.
ModelloRetta ModelloDefault()
{
    ModelloRetta m;
    const float base[10] = {0.0f, 2.56f, 5.12f, 7.552f, 10.112f, 12.544f, 15.104f, 17.536f, 22.016f, 23.168f};
    m.Alfa = 1;
    m.Offset = 0;
    for (int i = 0; i < 10; ++i) {
        m.XBase[std::size_t(i)] = base[i];
        m.X[std::size_t(i)] = base[i];
        m.Y[std::size_t(i)] = base[i];
    }
    return m;
}

// Reads word k little endian, with byte 2k as the low byte and byte 2k + 1 as the high byte.
uint16_t Parola(const TipoMappa& m, int k)
{
    return static_cast<uint16_t>(m.Byte[std::size_t(2 * k)] | (m.Byte[std::size_t(2 * k + 1)] << 8));
}

class TabellaRettaTest : public ::testing::Test {
protected:
    void TearDown() override { ReimpostaGlobaliRetta(); }
};

// Entries 0 to 179 hold corrections, 180 the offset, 181 the slope, and 182 to 190 the nine point
// positions in 0.128 steps: 2.56 / 0.128 = 20 and 22.016 / 0.128 = 172. Entry 191 starts at 7 to
// show nothing writes it.
TEST_F(TabellaRettaTest, DefaultLineGivesZeroCorrectionsAndThePointPositions)
{
    TipoTabellaCorrezioni t{};
    t[191] = 7;
    CalcolaTabellaCorrezioni(t, ModelloDefault());
    for (int j = 0; j <= 179; ++j)
        EXPECT_NEAR(t[std::size_t(j)], 0.0f, 1e-5f) << j;
    EXPECT_EQ(t[180], 0.0f);
    EXPECT_EQ(t[181], 1.0f);
    const float posizioni[9] = {0, 20, 40, 59, 79, 98, 118, 137, 172};
    for (int i = 0; i < 9; ++i)
        EXPECT_EQ(t[std::size_t(182 + i)], posizioni[i]) << i;
    EXPECT_EQ(t[191], 7.0f); // never written
}

// Every Y is raised by the 0.5 offset and point 1 by a further 1. The correction therefore climbs
// from 0.5 at entry 0 to 1.5 at entry 20, falls back by entry 40, and stays flat from point 8 at
// entry 172 through 179.
TEST_F(TabellaRettaTest, CorrectionIsInterpolatedBetweenPointsAndHeldAfterTheLast)
{
    ModelloRetta m = ModelloDefault();
    m.Offset = 0.5f;
    m.Arricchimento[1] = 1.0f;
    for (int i = 0; i < 9; ++i)
        m.Y[std::size_t(i)] = m.Alfa * m.X[std::size_t(i)] + m.Arricchimento[std::size_t(i)] + m.Offset;
    TipoTabellaCorrezioni t{};
    CalcolaTabellaCorrezioni(t, m);
    EXPECT_NEAR(t[0], 0.5f, 1e-5f);   // point 0: the offset only
    EXPECT_NEAR(t[10], 1.0f, 1e-4f);  // half way to point 1
    EXPECT_NEAR(t[20], 1.5f, 1e-4f);  // point 1
    EXPECT_NEAR(t[30], 1.0f, 1e-4f);  // half way back
    EXPECT_NEAR(t[172], 0.5f, 1e-4f); // point 8
    EXPECT_EQ(t[179], t[172]);
    EXPECT_EQ(t[180], 0.5f);
}

// The map is prefilled with 0x77 so the zeroed tail shows. Corrections become signed counts of 8
// µs, rounded half to even. Entries 180 and 181 are multiplied by 1000. Positions go in unscaled,
// keeping only their low 16 bits. Bytes from 384 on are cleared.
TEST_F(TabellaRettaTest, PackingWordsLowByteFirstAndTheRestZero)
{
    TipoMappa m;
    m.Byte.fill(0x77);
    TipoTabellaCorrezioni t{};
    t[0] = 0.256f;   // 32 units of 8 µs
    t[1] = -0.008f;  // -1
    t[2] = 0.004f;   // 0.5 -> 0 (halves to even)
    t[3] = 0.012f;   // 1.5 -> 2
    t[180] = 1.5f;   // 1500 µs
    t[181] = 1.25f;  // 1250 thousandths
    t[182] = 70000;  // only the low 16 bits
    t[190] = 172;
    ImpaccaTabellaInMappa(m, t);
    EXPECT_EQ(Parola(m, 0), 32);
    EXPECT_EQ(Parola(m, 1), 0xFFFF);
    EXPECT_EQ(Parola(m, 2), 0);
    EXPECT_EQ(Parola(m, 3), 2);
    EXPECT_EQ(Parola(m, 180), 1500);
    EXPECT_EQ(Parola(m, 181), 1250);
    EXPECT_EQ(Parola(m, 182), 70000 & 0xFFFF);
    EXPECT_EQ(m.Byte[380], 172);
    EXPECT_EQ(m.Byte[381], 0);
    for (int i = 384; i < ByteMappa; ++i)
        ASSERT_EQ(m.Byte[std::size_t(i)], 0) << i;
    // Memory order: byte 23 * r + c is cell (c, r).
    EXPECT_EQ(m(0, 0), 32);
    // Read as a map 23 bytes wide, byte 2 is the low byte of word 1.
    EXPECT_EQ(m(2, 0), 0xFF);
}

// Every word is read as signed 16 bits. 0x8000 is −32768, times 0.008 = −262.144. 0xFC18 is −1000,
// so entry 181 is −1.0. Positions are not scaled, so 0xFFFE gives −2. Byte 400 lies past the 192
// words and is not read.
TEST_F(TabellaRettaTest, UnpackingSignedWordsIntoTheirUnits)
{
    TipoMappa m;
    auto poni = [&](int k, uint16_t w) {
        m.Byte[std::size_t(2 * k)] = static_cast<uint8_t>(w & 0xFF);
        m.Byte[std::size_t(2 * k + 1)] = static_cast<uint8_t>(w >> 8);
    };
    poni(0, 32);
    poni(1, 0x8000);
    poni(179, 0xFFFF);
    poni(180, 1500);
    poni(181, 0xFC18); // -1000
    poni(185, 79);
    poni(191, 0xFFFE);
    m.Byte[400] = 0x33; // ignored
    TipoTabellaCorrezioni t{};
    EstraiTabellaDaMappa(m, t);
    EXPECT_FLOAT_EQ(t[0], 0.256f);
    EXPECT_FLOAT_EQ(t[1], -262.144f);
    EXPECT_FLOAT_EQ(t[179], -0.008f);
    EXPECT_FLOAT_EQ(t[180], 1.5f);
    EXPECT_FLOAT_EQ(t[181], -1.0f);
    EXPECT_EQ(t[185], 79.0f);
    EXPECT_EQ(t[191], -2.0f);
}

// Packing rounds to whole units, so after a round trip corrections may be off by half of 8 µs and
// entries 180 to 190 by half a thousandth. The test runs on the globals TabellaCorrezioni and
// MappaCorrezione.
TEST_F(TabellaRettaTest, PackThenUnpackKeepsAModelTable)
{
    ModelloRetta m = ModelloDefault();
    m.Offset = 0.384f;
    m.Alfa = 1.1f;
    for (int i = 0; i < 9; ++i)
        m.Y[std::size_t(i)] = m.Alfa * m.X[std::size_t(i)] + m.Offset;
    CalcolaTabellaCorrezioni(TabellaCorrezioni, m);
    const TipoTabellaCorrezioni prima = TabellaCorrezioni;
    ImpaccaTabellaInMappa(MappaCorrezione, TabellaCorrezioni);
    EstraiTabellaDaMappa(MappaCorrezione, TabellaCorrezioni);
    for (int k = 0; k <= 179; ++k)
        EXPECT_NEAR(TabellaCorrezioni[std::size_t(k)], prima[std::size_t(k)], 0.004f + 1e-5f) << k;
    for (int k = 180; k <= 190; ++k)
        EXPECT_NEAR(TabellaCorrezioni[std::size_t(k)], prima[std::size_t(k)], 0.0005f + 1e-6f) << k;
    ReimpostaGlobaliRetta();
}

} // namespace
