// Line mode: the default model, the rebuild of the model from the table and
// the conversions between the line and the matrix.
#include "ecu/TabellaRetta.h"

#include <gtest/gtest.h>

namespace {

// Each test ends with ReimpostaGlobaliRetta so the line globals start clean for the next.
class ModelloRettaTest : public ::testing::Test {
protected:
    void TearDown() override { ReimpostaGlobaliRetta(); }
};

// Reads word k little endian from bytes 2k and 2k + 1.
uint16_t Parola(const TipoMappa& m, int k)
{
    return static_cast<uint16_t>(m.Byte[std::size_t(2 * k)] | (m.Byte[std::size_t(2 * k + 1)] << 8));
}

// DisponiMatriceModDefault must clear the stray enrichment of 5, since every correction comes out
// exactly 0. Packed, slope 1 becomes 1000, stored as bytes 232 and 3 (3 × 256 + 232). Bytes 384 up
// to the end of the 552-byte map are zeroed over the prefilled 9.
TEST_F(ModelloRettaTest, DefaultModelPacksToZeroCorrectionsSlopeOneAndThePositions)
{
    ModelloRetta m;
    m.Arricchimento[3] = 5; // anything left over is cleared
    DisponiMatriceModDefault(m);
    TipoTabellaCorrezioni t{};
    CalcolaTabellaCorrezioni(t, m);
    for (int j = 0; j <= 179; ++j)
        ASSERT_EQ(t[std::size_t(j)], 0.0f) << j;
    EXPECT_EQ(t[180], 0.0f);
    EXPECT_EQ(t[181], 1.0f);
    const float passi[9] = {0, 20, 40, 59, 79, 98, 118, 137, 172};
    for (int i = 0; i < 9; ++i)
        EXPECT_EQ(t[std::size_t(182 + i)], passi[i]) << i;
    EXPECT_FLOAT_EQ(m.XBase[9], 23.168f);

    TipoMappa mappa;
    mappa.Byte.fill(9);
    ImpaccaTabellaInMappa(mappa, t);
    EXPECT_EQ(mappa.Byte[362], 232);
    EXPECT_EQ(mappa.Byte[363], 3);
    for (int n = 384; n < 552; ++n)
        ASSERT_EQ(mappa.Byte[std::size_t(n)], 0) << n;
}

// Slope 1.1 with no enrichment leaves 0.1 × X as the correction. Entry j lies at X = 0.128 j,
// giving 0.0128 j, held from point 8 on at 0.1 × 22.016 = 2.2016.
TEST_F(ModelloRettaTest, SlopeOnlyModelGivesAProportionalTableHeldFromPointEight)
{
    ModelloRetta m;
    DisponiMatriceModDefault(m);
    m.Alfa = 1.1f;
    for (int i = 0; i < 9; ++i)
        m.Y[std::size_t(i)] = m.Alfa * m.X[std::size_t(i)] + m.Offset;
    TipoTabellaCorrezioni t{};
    CalcolaTabellaCorrezioni(t, m);
    for (int j = 0; j <= 171; ++j)
        ASSERT_NEAR(t[std::size_t(j)], 0.0128 * j, 2e-5) << j;
    for (int j = 172; j <= 179; ++j)
        ASSERT_NEAR(t[std::size_t(j)], 2.2016, 2e-5) << j;
}

// One negative 8 µs unit packs to 0xFFFF, and 0x8000 in word 6 reads back as −32768 units.
TEST_F(ModelloRettaTest, SmallestCorrectionAndMostNegativeWordPackAndUnpack)
{
    TipoTabellaCorrezioni t{};
    t[5] = -0.008f;
    TipoMappa mappa;
    ImpaccaTabellaInMappa(mappa, t);
    EXPECT_EQ(mappa.Byte[10], 255);
    EXPECT_EQ(mappa.Byte[11], 255);
    mappa.Byte[12] = 0;
    mappa.Byte[13] = 128; // word 6 = 32768
    TipoTabellaCorrezioni u{};
    EstraiTabellaDaMappa(mappa, u);
    EXPECT_FLOAT_EQ(u[5], -0.008f);
    EXPECT_FLOAT_EQ(u[6], -262.144f);
}

// CalcolaPuntiDaTabellaCorrezioni first rewrites the table. Entry 182 becomes 0 and entry 190
// becomes 172. Positions are held to 0..172. Each of entries 183 to 189 that is larger than the
// next is lowered to it, in one pass from the front. First case: 50 > 40 gives 40, 40 > 30 gives
// 30, and 30 < 60 stays. X then follows the tidied positions.
TEST_F(ModelloRettaTest, RebuildTidiesTheTableBeforeReadingIt)
{
    struct Caso {
        const char* nome;
        std::array<float, 7> posizioni; // entries 183..189
        std::array<float, 7> attese;
    };
    const Caso casi[] = {
        // One forward pass orders the positions; the spacing is left to the upkeep.
        {"one forward pass", {50, 40, 30, 60, 70, 80, 90}, {40, 30, 30, 60, 70, 80, 90}},
        // A foreign word far outside the table is held to it.
        {"word 189 = 500", {20, 40, 59, 79, 98, 118, 500}, {20, 40, 59, 79, 98, 118, 172}},
        {"negative word", {-7, 40, 59, 79, 98, 118, 137}, {0, 40, 59, 79, 98, 118, 137}},
        {"above point 7", {20, 40, 59, 79, 98, 150, 137}, {20, 40, 59, 79, 98, 137, 137}},
    };
    for (const Caso& c : casi) {
        TipoTabellaCorrezioni t{};
        // A negative offset and slope both come out 0, in the table and in the model.
        t[180] = -0.5f;
        t[181] = -1.0f;
        t[182] = 9;
        t[190] = 3;
        for (int k = 0; k < 7; ++k)
            t[std::size_t(183 + k)] = c.posizioni[std::size_t(k)];
        ModelloRetta m;
        CalcolaPuntiDaTabellaCorrezioni(t, m);
        EXPECT_EQ(t[182], 0.0f) << c.nome;
        EXPECT_EQ(t[190], 172.0f) << c.nome;
        for (int k = 0; k < 7; ++k) {
            EXPECT_EQ(t[std::size_t(183 + k)], c.attese[std::size_t(k)]) << c.nome << " entry " << 183 + k;
            EXPECT_FLOAT_EQ(m.X[std::size_t(k + 1)], PosizioneDaPassi(long(c.attese[std::size_t(k)]))) << c.nome;
        }
        EXPECT_EQ(m.Offset, 0.0f) << c.nome;
        EXPECT_EQ(t[180], 0.0f) << c.nome;
        EXPECT_EQ(m.Alfa, 0.0f) << c.nome;
        EXPECT_EQ(t[181], 0.0f) << c.nome;
        EXPECT_FLOAT_EQ(m.X[8], 22.016f) << c.nome;
    }
}

// Enrichment at a point is the correction there minus the offset minus (slope − 1) × X. Y is
// rebuilt as slope × X + enrichment + offset, XSpostamento is cleared, and element 9 lies outside
// the nine points read.
TEST_F(ModelloRettaTest, RebuildTakesEachEnrichmentFromTheTableAtThePoint)
{
    TipoTabellaCorrezioni t{};
    ModelloRetta d;
    DisponiMatriceModDefault(d);
    CalcolaTabellaCorrezioni(t, d);
    t[180] = 0.5f;  // Offset
    t[181] = 1.5f;  // Alfa
    t[40] = 3.3f;   // correction at point 2 (5.12 ms)
    ModelloRetta m;
    m.XSpostamento[2] = 0.128f;
    m.Arricchimento[9] = 4; // element 9 is not the rebuild's
    CalcolaPuntiDaTabellaCorrezioni(t, m);
    // 3.3 - 0.5 - 0.5 x 5.12 = 0.24
    EXPECT_FLOAT_EQ(m.Arricchimento[2], 0.24f);
    EXPECT_EQ(m.XSpostamento[2], 0.0f);
    EXPECT_NEAR(m.Y[2], 1.5 * 5.12 + 0.24 + 0.5, 1e-5);
    EXPECT_EQ(m.Arricchimento[9], 4.0f);
}

// The correction at the entry named by axis value 5 (entry 35) fills column 5 of every row. It is
// stored as a signed count of 128 µs steps, cut toward zero and held to −128..127: 0.2 / 0.128 =
// 1.56 gives 1, −0.2 gives 255, 0.127 gives 0, and ±20 give 127 and 128.
TEST_F(ModelloRettaTest, LineToMatrixInCorrectionStepsInEveryRow)
{
    struct Caso {
        float correzione;
        uint8_t cella;
    };
    const Caso casi[] = {{0.2f, 1}, {-0.2f, 255}, {20.0f, 127}, {-20.0f, 128}, {0.127f, 0}, {-0.127f, 0}};
    for (const Caso& c : casi) {
        TipoAsseTinj asse{};
        for (int i = 0; i < 23; ++i)
            asse[std::size_t(i)] = uint8_t(i * 7);
        TipoTabellaCorrezioni t{};
        t[std::size_t(asse[5])] = c.correzione;
        TipoMappa mappa;
        mappa.Byte.fill(77);
        ConvertiTabellaInMatrice(asse, mappa, t, 128);
        for (int r = 0; r < 24; ++r) {
            ASSERT_EQ(mappa(5, r), c.cella) << c.correzione << " row " << r;
            ASSERT_EQ(mappa(4, r), 0) << r;
        }
    }
}

// ConvertiMatriceInTabella reads the diagonal cells (i, i); the surrounding 5s show other cells
// are not used. The axis starts at 3, so entries 0 to 2 keep their prefilled 1.
TEST_F(ModelloRettaTest, MatrixToLineFollowsTheDiagonal)
{
    TipoAsseTinj asse{};
    for (int i = 0; i < 23; ++i)
        asse[std::size_t(i)] = uint8_t(3 + i * 8);
    // A zero diagonal: zeros from asse(0) on, Offset 0, slope 1; entries
    // below asse(0) keep their values.
    {
        TipoMappa mappa;
        for (int n = 0; n < 552; ++n)
            mappa.Byte[std::size_t(n)] = 5;
        for (int i = 0; i < 23; ++i)
            mappa(i, i) = 0;
        TipoTabellaCorrezioni t{};
        t.fill(1.0f);
        ConvertiMatriceInTabella(asse, mappa, t, 128);
        EXPECT_EQ(t[0], 1.0f);
        for (int j = 3; j <= 179; ++j)
            ASSERT_EQ(t[std::size_t(j)], 0.0f) << j;
        EXPECT_EQ(t[180], 0.0f);
        EXPECT_FLOAT_EQ(t[181], (0.0f - 1.0f) / 21.888f + 1.0f);
        EXPECT_EQ(t[182], 1.0f); // positions untouched
    }
    // Cell (0, 0) of 255 with the fine step: -0.064 ms, the rebuild's Offset 0.
    {
        // Cell 255 is −1, which at the 64 µs step is −0.064 ms. It is written as the offset and at
        // entry 3, the axis start. After default positions are copied in, the rebuild holds the
        // negative offset to 0.
        TipoMappa mappa;
        mappa(0, 0) = 255;
        TipoTabellaCorrezioni t{};
        ConvertiMatriceInTabella(asse, mappa, t, 64);
        EXPECT_FLOAT_EQ(t[180], -0.064f);
        EXPECT_FLOAT_EQ(t[3], -0.064f);
        ModelloRetta m;
        DisponiMatriceModDefault(m);
        TipoTabellaCorrezioni d{};
        CalcolaTabellaCorrezioni(d, m);
        for (int j = 180; j < 192; ++j)
            if (j != 180 && j != 181)
                t[std::size_t(j)] = d[std::size_t(j)];
        CalcolaPuntiDaTabellaCorrezioni(t, m);
        EXPECT_EQ(m.Offset, 0.0f);
    }
}

// Full round trip: offset 0.35 packs to 350, and the rebuild returns the same slope, offset and
// positions. Enrichments come back within 0.0101 because they pass through 8 µs units.
TEST_F(ModelloRettaTest, PackUnpackRebuildKeepsPositionsSlopeAndOffset)
{
    ModelloRetta m;
    DisponiMatriceModDefault(m);
    m.Alfa = 1.07f;
    m.Offset = 0.35f;
    const long passi[9] = {0, 12, 30, 51, 80, 100, 121, 150, 172};
    const float arr[9] = {0, 0.12f, -0.3f, 0.5f, 0.06f, 0, -0.18f, 0.24f, 0.3f};
    for (int i = 0; i < 9; ++i) {
        m.XBase[std::size_t(i)] = m.X[std::size_t(i)] = PosizioneDaPassi(passi[i]);
        m.Arricchimento[std::size_t(i)] = arr[i];
        m.Y[std::size_t(i)] = m.Alfa * m.X[std::size_t(i)] + arr[i] + m.Offset;
    }
    TipoTabellaCorrezioni t{};
    CalcolaTabellaCorrezioni(t, m);
    TipoMappa mappa;
    ImpaccaTabellaInMappa(mappa, t);
    EXPECT_EQ(Parola(mappa, 180), 350);
    TipoTabellaCorrezioni u{};
    EstraiTabellaDaMappa(mappa, u);
    ModelloRetta r;
    CalcolaPuntiDaTabellaCorrezioni(u, r);
    EXPECT_FLOAT_EQ(r.Alfa, 1.07f);
    EXPECT_FLOAT_EQ(r.Offset, 0.35f);
    for (int i = 0; i < 9; ++i) {
        EXPECT_FLOAT_EQ(r.X[std::size_t(i)], PosizioneDaPassi(passi[i])) << i;
        // The correction comes back in 8 µs units, taken to two decimals.
        EXPECT_NEAR(r.Arricchimento[std::size_t(i)], arr[i], 0.0101) << i;
    }
}

} // namespace
