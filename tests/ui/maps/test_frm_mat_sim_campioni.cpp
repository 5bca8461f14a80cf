// The simplified map's arithmetic: expansion of the samples into the whole
// map, sampling, headers, the operating cell, the correction bar and the
// rescale of the step-counted settings.
#include "support/Supporto.h"
#include "ui/maps/CampioniMappa.h"
#include "ui/maps/CelleMappa.h"

#include <QTableWidget>
#include <gtest/gtest.h>
#include <random>

namespace {

// Reads map cell (rpm r, time t) as a signed value; the map itself is indexed (t, r).
int32_t Cella(const TipoMappa& m, int r, int t) { return int32_t(int8_t(m(t, r))); }

// Sample at map (r, t) (r a multiple of 3 up to 21, t even).
void Metti(ValoriCampioni& c, int r, int t, int32_t v)
{
    // Turns map coordinates into a sample index. r = 21, t = 22 gives a = 8, i = 12, so the index
    // is 11 · ColonneCampioni + 7.
    const int a = r / 3 + 1, i = t / 2 + 1;
    c[std::size_t((i - 1) * ColonneCampioni + (a - 1))] = v;
}

TEST(EspansioneCampioni, NeighboursOfFourSamples)
{
    ValoriCampioni c{};
    // Four corner samples, all others 0. Along rpm, r = 1 is 4 + (10 − 4) / 3 = 6, and r = 4 is
    // two thirds of 10, 6.7 → 7. Along time, t = 1 is (4 + 7) / 2 = 5.5 → 6 and t = 3 is 3.5 → 4,
    // both to even. Cell (1, 1) is (6 + 4) / 2 = 5.
    Metti(c, 0, 0, 4);
    Metti(c, 0, 2, 7);
    Metti(c, 3, 0, 10);
    Metti(c, 3, 2, -2);
    const TipoMappa m = EspandiCampioni(c);
    const int atteso[5][5] = {{4, 6, 7, 4, 0}, {6, 5, 4, 2, 0}, {8, 4, 1, 0, 0}, {10, 4, -2, -1, 0}, {7, 3, -1, 0, 0}};
    for (int r = 0; r < 5; ++r)
        for (int t = 0; t < 5; ++t)
            EXPECT_EQ(Cella(m, r, t), atteso[r][t]) << "row " << r << " t " << t;
}

TEST(EspansioneCampioni, TableOfColumnCases)
{
    struct Caso {
        const char* nome;
        std::vector<std::tuple<int, int, int32_t>> campioni; // r, t, value
        std::vector<std::tuple<int, int, int32_t>> attesi;
    };
    // Rows 22 and 23 repeat row 21, since there is no sample past it. Large samples are
    // interpolated unclamped: 200 / 3 ≈ 66.7 → 67 at r = 2, and −300 · 2/3 = −200 → −128 at r = 1.
    // Halves go to even: 5.5 → 6, 2.5 → 2, −1.5 → −2.
    const std::vector<Caso> casi{
        {"18 to 21 and the copied rows", {{18, 4, 3}, {21, 4, -9}},
         {{19, 4, -1}, {20, 4, -5}, {21, 4, -9}, {22, 4, -9}, {23, 4, -9}}},
        {"0 to 10", {{0, 0, 0}, {3, 0, 10}}, {{1, 0, 3}, {2, 0, 7}}},
        {"10 to 0", {{0, 0, 10}, {3, 0, 0}}, {{1, 0, 7}, {2, 0, 3}}},
        {"200 keeps its value inside", {{0, 0, 200}},
         {{0, 0, 127}, {0, 1, 100}, {0, 2, 0}, {1, 0, 127}, {2, 0, 67}, {3, 0, 0}}},
        {"-300 clamps only at the end", {{0, 0, -300}}, {{0, 0, -128}, {0, 1, -128}, {1, 0, -128}, {2, 0, -100}}},
        {"halves to even", {{0, 0, 5}, {0, 2, 6}, {0, 4, -1}, {0, 6, -2}},
         {{0, 1, 6}, {0, 3, 2}, {0, 5, -2}}},
    };
    for (const Caso& k : casi) {
        ValoriCampioni c{};
        for (auto [r, t, v] : k.campioni)
            Metti(c, r, t, v);
        const TipoMappa m = EspandiCampioni(c);
        for (auto [r, t, v] : k.attesi)
            EXPECT_EQ(Cella(m, r, t), v) << k.nome << ": row " << r << " t " << t;
    }
}

TEST(EspansioneCampioni, AllEmptyGivesZeros)
{
    AssicuraApplicazione();
    // The grid is 13 × 9: a header row and column plus 12 by 8 samples. With no items, every
    // sample counts as 0, so every prefilled byte becomes 0.
    QTableWidget g(13, 9);
    TipoMappa m;
    m.Byte.fill(0x55);
    CampioniInMappa(&g, m, 1);
    EXPECT_EQ(m, TipoMappa{});
}

TEST(EspansioneCampioni, TextsFloorWithTheFactor)
{
    AssicuraApplicazione();
    // Each case gives the factor, then the expected cells. Texts are multiplied by the factor
    // before flooring. With factor 1, 2.5 → 2 and −0.5 → −1; with factor 2 they give 5 and −1. t =
    // 1 is the half of each pair: 0.5 → 0, and 2.
    for (auto [fact, a0, a1, a2] : std::vector<std::tuple<int, int, int, int>>{{1, 2, 0, -1}, {2, 5, 2, -1}}) {
        QTableWidget g(13, 9);
        g.setItem(1, 1, new QTableWidgetItem(QStringLiteral("2.5")));
        g.setItem(2, 1, new QTableWidgetItem(QStringLiteral("-0.5")));
        TipoMappa m;
        CampioniInMappa(&g, m, fact);
        EXPECT_EQ(Cella(m, 0, 0), a0) << fact;
        EXPECT_EQ(Cella(m, 0, 1), a1) << fact;
        EXPECT_EQ(Cella(m, 0, 2), a2) << fact;
    }
}

TEST(EspansioneCampioni, SamplingThenExpansionKeepsEverySample)
{
    AssicuraApplicazione();
    // A fixed seed makes the random maps repeat. The header cells hold text that must be neither
    // read nor rewritten.
    std::mt19937 gen(7);
    std::uniform_int_distribution<int> d(0, 255);
    for (int fact : {1, 2}) {
        TipoMappa m;
        for (auto& b : m.Byte)
            b = uint8_t(d(gen));
        QTableWidget g(13, 9);
        g.setItem(0, 1, new QTableWidgetItem(QStringLiteral("9999")));
        g.setItem(1, 0, new QTableWidgetItem(QStringLiteral("abc")));
        MappaInCampioni(&g, m, fact);
        EXPECT_EQ(g.item(0, 1)->text(), QStringLiteral("9999")); // headers untouched
        TipoMappa n = m;
        CampioniInMappa(&g, n, fact);
        // Sampling and filling back keeps each sample cell for both factors.
        for (int r = 0; r <= 21; r += 3)
            for (int t = 0; t <= 22; t += 2)
                EXPECT_EQ(n(t, r), m(t, r)) << fact << " " << r << " " << t;
        // every derived cell is the interpolation of the samples
        ValoriCampioni c{};
        for (int r = 0; r <= 21; r += 3)
            for (int t = 0; t <= 22; t += 2)
                Metti(c, r, t, Cella(m, r, t));
        EXPECT_EQ(n, EspandiCampioni(c));
    }
}

TEST(EspansioneCampioni, TextThatIsNoNumberKeepsTheSample)
{
    AssicuraApplicazione();
    QTableWidget g(13, 9);
    g.setItem(1, 1, new QTableWidgetItem(QStringLiteral("x")));
    TipoMappa m;
    // Map (0, 0) is the cell that grid (1, 1) samples. The unparsable text there leaves its 12 in
    // place.
    m(0, 0) = 12;
    CampioniInMappa(&g, m, 1);
    EXPECT_EQ(Cella(m, 0, 0), 12);
}

TEST(IntestazioniSemplici, MultiplesOf500RpmAndHalfMs)
{
    EXPECT_EQ(TestoIntestazioneRpmSemplice(8, QLocale::c()), QStringLiteral("500"));
    EXPECT_EQ(TestoIntestazioneRpmSemplice(100, QLocale::c()), QStringLiteral("6500"));
    EXPECT_EQ(TestoIntestazioneRpmSemplice(0, QLocale::c()), QStringLiteral("0"));
    EXPECT_EQ(TestoIntestazioneTinjSemplice(8, QLocale::c()), QStringLiteral("1"));
    EXPECT_EQ(TestoIntestazioneTinjSemplice(20, QLocale::c()), QStringLiteral("2.5"));
    // The locale sets the decimal separator: 2.5 in the C locale, 2,5 in Italian.
    EXPECT_EQ(TestoIntestazioneTinjSemplice(20, QLocale(QLocale::Italian)), QStringLiteral("2,5"));
    // Header column 2 names rpm breakpoint 3, and header row 12 names time breakpoint 22.
    EXPECT_EQ(BreakpointIntestazioneRpm(1), 1);
    EXPECT_EQ(BreakpointIntestazioneRpm(2), 3);
    EXPECT_EQ(BreakpointIntestazioneTinj(1), 1);
    EXPECT_EQ(BreakpointIntestazioneTinj(12), 22);
}

TEST(CellaOperativaTest, ClampedToTheDataCells)
{
    struct Caso {
        int32_t c50, c51, passoR, passoT, maxC, maxR, col, riga;
    };
    // Each case gives fields 50 and 51, the column and row divisors, the largest column and row,
    // then the expected cell. For example, 9 / 3 = 3 and 5 / 2 = 2; 2 / 3 and 1 / 2 give 0; −1 and
    // out-of-range values clamp to 0 or to the maximum.
    for (const Caso& k : std::vector<Caso>{{30, 0, 1, 1, 23, 22, 23, 0},
                                          {-1, 40, 1, 1, 23, 22, 0, 22},
                                          {23, 22, 3, 2, 7, 11, 7, 11},
                                          {2, 1, 3, 2, 7, 11, 0, 0},
                                          {-1, -1, 3, 2, 7, 11, 0, 0},
                                          {9, 5, 3, 2, 7, 11, 3, 2}}) {
        const CellaOperativa c = CellaDaPuntoOperativo(k.c50, k.c51, k.passoR, k.passoT, k.maxC, k.maxR);
        EXPECT_EQ(c.colonna, k.col) << k.c50;
        EXPECT_EQ(c.riga, k.riga) << k.c51;
    }
}

TEST(BarraCorrezione, ValueFromTheTwoSmoothedTimes)
{
    // Gas 3000 and petrol 2744 differ by 256: 2 steps of 128, 4 of 64, and −2 the other way round.
    for (auto [gas, benz, passo, atteso] : std::vector<std::tuple<int, int, int, int>>{
             {3000, 2744, 128, 2}, {3000, 2744, 64, 4}, {2744, 3000, 128, -2}}) {
        StatoBarraCorrezione s;
        s.tempoSuGas = gas;
        s.tempoSuBenzina = benz;
        // one more sample equal to the smoothed time keeps it
        EXPECT_EQ(AggiornaBarraCorrezione(s, true, true, gas, passo), atteso) << gas << " " << passo;
    }
    StatoBarraCorrezione s;
    // first sample enters with -1: CLng(0.25 x 1001 - 0.75) = 250 (half to even)
    EXPECT_EQ(AggiornaBarraCorrezione(s, true, false, 1001, 128), 0);
    EXPECT_EQ(s.tempoSuBenzina, 250);
    // The first gas sample enters the same way: 0.25 × 4000 − 0.75 = 999.25 → 999. The value is
    // then (999 − 250) / 128 ≈ 5.85 → 6.
    EXPECT_EQ(AggiornaBarraCorrezione(s, true, true, 4000, 128), 0 + (int)std::nearbyint((999 - 250) / 128.0));
    // A false first flag clears both times to −1 and gives 0.
    EXPECT_EQ(AggiornaBarraCorrezione(s, false, true, 4000, 128), 0);
    EXPECT_EQ(s.tempoSuGas, -1);
    EXPECT_EQ(s.tempoSuBenzina, -1);
    // petrol only after key-on: 0
    EXPECT_EQ(AggiornaBarraCorrezione(s, true, false, 3000, 128), 0);
    EXPECT_EQ(AggiornaBarraCorrezione(s, true, false, 3000, 128), 0);
}

TEST(BarraCorrezione, GeometryUpAndDown)
{
    // panel 2000 twips: 100 per step, zero at 1000
    EXPECT_EQ(GeometriaBarra(2000, 1000, 2).top, 1000);
    EXPECT_EQ(GeometriaBarra(2000, 1000, 2).altezza, 200);
    // For −2 the 200 twips become 13 whole pixels of 15 twips, 195 in all, and the top is 1000 −
    // 195 + 15 = 820.
    EXPECT_EQ(GeometriaBarra(2000, 1000, -2).altezza, 195); // CLng(200/15)=13 pixels
    EXPECT_EQ(GeometriaBarra(2000, 1000, -2).top, 1000 - 195 + 15);
    const BarraTwips lontano = GeometriaBarra(2000, 1000, -15);
    EXPECT_LT(lontano.top, 0); // past the panel's top; the panel cuts it
    // The bar starts at 3675 and takes what is left of 9000 after 600, 3675 and 60. The zero line
    // is the third label's y, and the line ys grow downward.
    const LayoutBarraCorrezione l = DisponiBarra(3000, 600, 9000);
    EXPECT_EQ(l.top, 3675);
    EXPECT_EQ(l.altezza, 9000 - (600 + 3675 + 60));
    EXPECT_EQ(l.zero, l.yEtichette[2]);
    EXPECT_LT(l.yLinee[0], l.yLinee[1]);
    EXPECT_GT(l.yLinee[4], l.yLinee[2]);
}

TEST(RiscalaPasso, DoubleHalveAndRefuse)
{
    ImpostazioniPasso a;
    a.campo48 = 5;
    // Turning on doubles: 5 → 10, and a zero setting stays 0. Turning off halves with a floor of
    // 1: 5 → 2, and 0 or −3 → 1.
    auto on = RiscalaImpostazioni(a, true);
    ASSERT_TRUE(std::holds_alternative<ImpostazioniPasso>(on));
    EXPECT_EQ(std::get<ImpostazioniPasso>(on).campo48, 10);
    EXPECT_EQ(std::get<ImpostazioniPasso>(on).campi14[0], 0);
    for (auto [v, atteso] : std::vector<std::pair<int, int>>{{5, 2}, {1, 1}, {0, 1}, {-3, 1}}) {
        a.campo48 = v;
        auto off = RiscalaImpostazioni(a, false);
        EXPECT_EQ(std::get<ImpostazioniPasso>(off).campo48, atteso) << v;
    }
    a.campo48 = 5;
    auto giu = std::get<ImpostazioniPasso>(RiscalaImpostazioni(a, false));
    // Off then on loses the odd unit: 5 → 2 → 4.
    EXPECT_EQ(std::get<ImpostazioniPasso>(RiscalaImpostazioni(giu, true)).campo48, 4);
    a.campo48 = 200;
    // A setting that would overflow is refused with its field number: field 48 at 200 gives 48,
    // and message 14 entry 3 at 128 gives 30 + 3 = 33.
    auto rifiuto = RiscalaImpostazioni(a, true);
    ASSERT_TRUE(std::holds_alternative<int>(rifiuto));
    EXPECT_EQ(std::get<int>(rifiuto), 48);
    a.campo48 = 10;
    a.campi14[3] = 128;
    EXPECT_EQ(std::get<int>(RiscalaImpostazioni(a, true)), 33);
}

} // namespace
