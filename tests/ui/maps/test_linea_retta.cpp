// The line page's arithmetic: upkeep, limits, move steps, chart scale, the
// scene of the chart, the trail and the label lookups.
#include "ui/maps/LineaRetta.h"
#include "ui/maps/ScritturaRitardata.h"

#include <QLocale>
#include <gtest/gtest.h>

namespace {

ModelloRetta Default()
{
    ModelloRetta m;
    DisponiMatriceModDefault(m);
    return m;
}

TEST(LineaRetta, CrowdedPointsArePushedApartInOnePassComparedInWholeSteps)
{
    // Points 2 and 3 two steps apart (5.12 and 5.376 ms). Whether
    // 5.12 + 0.256 >= 5.376 holds depends on the precision and on how the
    // positions were reached; counted in whole steps the pair is too close,
    // and both move in the same pass.
    ModelloRetta m = Default();
    m.XBase[3] = PosizioneDaPassi(42);
    const int passate = ControllaScavalcamentoPunti(m, 0);
    EXPECT_FLOAT_EQ(m.XSpostamento[2], -0.128f);
    EXPECT_FLOAT_EQ(m.XSpostamento[3], 0.128f);
    EXPECT_EQ(passate, 2); // the second pass is clean
    EXPECT_EQ(PassiPunto(m, 2), 39);
    EXPECT_EQ(PassiPunto(m, 3), 43);

    struct Caso {
        long passiPunto3;
        bool spostato;
    };
    for (const Caso c : {Caso{42, true}, Caso{43, false}}) {
        ModelloRetta n = Default();
        n.XBase[3] = PosizioneDaPassi(c.passiPunto3);
        ControllaScavalcamentoPunti(n, 0);
        EXPECT_EQ(n.XSpostamento[3] != 0.0f, c.spostato) << c.passiPunto3 - 40 << " steps apart";
    }
}

TEST(LineaRetta, HeightRuleLiftsLowPointsAndLowersHighOnesBySixHundredths)
{
    // Dead time 1.5 ms: a point at -1.6 ms (model gas time) rises 0.06 ms a
    // pass (Round(a + 0.064, 2) evaluated in double from the stored float).
    ModelloRetta m = Default();
    m.Arricchimento[4] = -1.6f - m.X[4];
    RicalcolaYmod(m);
    ASSERT_NEAR(m.Y[4], -1.6, 1e-5);
    ControllaScavalcamentoPunti(m, 1.5);
    RicalcolaYmod(m);
    EXPECT_GE(m.Y[4], -1.5f);
    EXPECT_LT(m.Y[4], -1.5f + 0.07f);
    // Two passes: -1.6 -> -1.54 -> -1.48
    EXPECT_NEAR(m.Y[4], -1.48, 0.011);

    ModelloRetta alto = Default();
    alto.Arricchimento[8] = 31.1f - alto.X[8];
    ControllaScavalcamentoPunti(alto, 0);
    RicalcolaYmod(alto);
    EXPECT_LE(alto.Y[8], 31.0f);
    EXPECT_GT(alto.Y[8], 30.9f);
}

TEST(LineaRetta, UpkeepEndsAfterOneHundredAndOnePasses)
{
    ModelloRetta m = Default();
    m.Arricchimento[5] = -500; // far too low for the height rule
    EXPECT_EQ(ControllaScavalcamentoPunti(m, 0), 101);
}

TEST(LineaRetta, SlopeAndOffsetLimitsAtTheChartTop)
{
    ModelloRetta m = Default();
    m.Alfa = 1.41f;
    LimitaAlfaMod(m);
    EXPECT_NEAR(m.Alfa, 1.40f, 1e-6);
    LimitaAlfaMod(m);
    EXPECT_NEAR(m.Alfa, 1.40f, 1e-6);

    ModelloRetta o = Default();
    o.Offset = 9.1f; // 22.016 + 9.1 > 31
    LimitaOffsetMod(o);
    EXPECT_FLOAT_EQ(o.Offset, 9.04f);
}

TEST(LineaRetta, PointsBackOnTheStraightLineKeepSlopeAndOffset)
{
    ModelloRetta m = Default();
    m.Alfa = 1.2f;
    m.Offset = 0.3f;
    m.XSpostamento[3] = 0.256f;
    m.Arricchimento[6] = 0.5f;
    DisponiPuntiSuLineaMod(m);
    RicalcolaYmod(m);
    EXPECT_EQ(m.Alfa, 1.2f);
    EXPECT_EQ(m.Offset, 0.3f);
    for (int i = 0; i < 9; ++i)
        EXPECT_FLOAT_EQ(m.Y[std::size_t(i)], 1.2f * m.X[std::size_t(i)] + 0.3f) << i;
    EXPECT_EQ(PassiPunto(m, 3), 59);
}

TEST(LineaRetta, MoveStepsTable)
{
    struct Caso {
        const char* nome;
        Mossa mossa;
        int selezionato;
        float alfa, offset;
        bool fatto;
        float alfaDopo, offsetDopo;
    };
    const Caso casi[] = {
        {"slope at 2.00 up", Mossa::AlfaSu, 0, 2.0f, 0, false, 2.0f, 0},
        {"slope 1.99 up", Mossa::AlfaSu, 0, 1.39f, 0, true, 1.40f, 0},
        {"slope below 0.01 down", Mossa::AlfaGiu, 0, 0.005f, 0, false, 0.005f, 0},
        {"offset 0.05 down", Mossa::OffsetGiu, 0, 1, 0.05f, true, 1, 0},
        {"offset 0.064 down", Mossa::OffsetGiu, 0, 1, 0.064f, true, 1, 0},
        {"offset 0.3 down", Mossa::OffsetGiu, 0, 1, 0.3f, true, 1, 0.24f},
        {"offset at 31 up", Mossa::OffsetSu, 0, 0, 31.0f, false, 0, 31.0f},
    };
    for (const Caso& c : casi) {
        ModelloRetta m = Default();
        m.Alfa = c.alfa;
        m.Offset = c.offset;
        EXPECT_EQ(ApplicaMossa(m, c.mossa, c.selezionato, 0), c.fatto) << c.nome;
        EXPECT_NEAR(m.Alfa, c.alfaDopo, 1e-5) << c.nome;
        EXPECT_NEAR(m.Offset, c.offsetDopo, 1e-5) << c.nome;
    }
    // Four offset steps from 0: 0.06, 0.12, 0.18, 0.24.
    ModelloRetta m = Default();
    for (float atteso : {0.06f, 0.12f, 0.18f, 0.24f}) {
        ASSERT_TRUE(ApplicaMossa(m, Mossa::OffsetSu, 0, 0));
        EXPECT_NEAR(m.Offset, atteso, 1e-6);
    }
    // Point buttons without a point (or during a line selection) change nothing.
    for (Mossa pm : {Mossa::Sinistra, Mossa::Destra, Mossa::Su, Mossa::Giu})
        for (int sel : {-1, 0}) {
            ModelloRetta n = Default();
            EXPECT_FALSE(ApplicaMossa(n, pm, sel, 0));
        }
    // Point 8 moves up but not sideways; CmdLeft moves a point to a larger time.
    ModelloRetta n = Default();
    EXPECT_FALSE(ApplicaMossa(n, Mossa::Sinistra, 8, 0));
    EXPECT_TRUE(ApplicaMossa(n, Mossa::Su, 8, 0));
    EXPECT_FLOAT_EQ(n.Arricchimento[8], 0.06f);
    EXPECT_TRUE(ApplicaMossa(n, Mossa::Sinistra, 3, 0));
    EXPECT_EQ(PassiPunto(n, 3), 60);
    EXPECT_TRUE(ApplicaMossa(n, Mossa::Destra, 3, 0));
    EXPECT_TRUE(ApplicaMossa(n, Mossa::Destra, 3, 0));
    EXPECT_EQ(PassiPunto(n, 3), 58);
}

TEST(LineaRetta, ChartScaleFromTheFrame)
{
    const ScalaRetta s = InizVarMod(7005, 4860);
    EXPECT_EQ(s.ScalaXMod, 291);
    EXPECT_EQ(s.ScalaYMod, 139);
    EXPECT_EQ(s.OrigineYMod, 4500);
    EXPECT_EQ(s.OrigineXMod, 330);
    EXPECT_EQ(s.MaxXMod, 22);
    EXPECT_EQ(s.LimiteY(), 31);
}

TEST(LineaRetta, AxesSceneHasItsGridAndNeverGrows)
{
    const ScalaRetta s = InizVarMod(7005, 4860);
    const AssiScena a = CostruisciAssi(s);
    ASSERT_EQ(a.verticali.size(), 11u);
    ASSERT_EQ(a.orizzontali.size(), 16u); // 15 grid lines and the top border
    EXPECT_TRUE(a.verticali[0].tratteggiata);
    EXPECT_FALSE(a.verticali[10].tratteggiata); // right border at 22 ms
    EXPECT_EQ(a.verticali[10].a.x(), 330 + 22 * 291);
    EXPECT_EQ(a.orizzontali[14].a.y(), 4500 - 30 * 139);
    EXPECT_EQ(a.orizzontali[15].a.y(), 4500 - 31 * 139);
    EXPECT_EQ(a.tacchetteX.size(), 12u);
    EXPECT_EQ(a.tacchetteY.size(), 16u);
    EXPECT_EQ(a.tacchetteX.back().testo, "22");
    EXPECT_EQ(a.tacchetteY.back().testo, "30");
    EXPECT_EQ(a.sfondo, QRect(330, 4500 - 31 * 139, 22 * 291 + 15, 31 * 139 + 15));
    const AssiScena b = CostruisciAssi(s);
    EXPECT_EQ(b.verticali.size(), a.verticali.size());
    EXPECT_EQ(b.tacchetteY.size(), a.tacchetteY.size());
}

TEST(LineaRetta, TrailIsClippedToTheChartAndLiesOnTheAxisOnPetrol)
{
    const ScalaRetta s = InizVarMod(7005, 4860);
    ScieRetta t;
    t.Aggiorna(s, 25000, 35000, true, 3, 3);
    EXPECT_DOUBLE_EQ(t.Cerchi()[0].petrolMs, 22);
    EXPECT_DOUBLE_EQ(t.Cerchi()[0].gasMs, 31);
    // Centred on x = 22: left = CLng(6732 - 97.5), the half to even.
    EXPECT_EQ(t.Cerchi()[0].rett.left(), 6634);
    // On petrol (fuel in use 0) the gas time is 0: the point on the x axis.
    for (int k = 0; k < 20; ++k)
        t.Aggiorna(s, 4000 + 100 * k, 6000, true, 0, 0);
    for (const CerchioScena& c : t.Cerchi())
        EXPECT_EQ(c.gasMs, 0);
    EXPECT_EQ(t.Cerchi()[0].rett.width(), LatoCerchioNuovo);
    EXPECT_EQ(t.Cerchi()[1].rett.width(), LatoCerchioVecchio);
    EXPECT_EQ(t.Cerchi()[15].riempimento, QColor(225, 255, 255));
}

TEST(LineaRetta, ReferenceBarRestsThreeRefreshesBackAfterAChangeover)
{
    const ScalaRetta s = InizVarMod(7005, 4860);
    ScieRetta t;
    std::vector<int> centri;
    for (int k = 1; k <= 6; ++k) {
        t.Aggiorna(s, 1000 * k, 0, true, 0, 0);
        centri.push_back(t.Cerchi()[0].rett.left() + LatoCerchioNuovo / 2);
        EXPECT_TRUE(t.BarraVisibile());
        EXPECT_EQ(t.BarraSinistra(), centri.back());
    }
    // Changeover: the bar goes back to where it stood three refreshes before
    // the last one on petrol, and stays there on gas.
    t.Aggiorna(s, 7000, 8000, true, 3, 1);
    EXPECT_EQ(t.BarraSinistra(), centri[2]);
    t.Aggiorna(s, 9000, 10000, true, 3, 3);
    EXPECT_EQ(t.BarraSinistra(), centri[2]);
    EXPECT_TRUE(t.BarraVisibile());
    // Key off hides it.
    t.Aggiorna(s, 9000, 10000, false, 3, 3);
    EXPECT_FALSE(t.BarraVisibile());

    // Started on gas: hidden until the engine has run on petrol.
    ScieRetta g;
    for (int k = 0; k < 5; ++k)
        g.Aggiorna(s, 5000, 6000, true, 3, 3);
    EXPECT_FALSE(g.BarraVisibile());
}

TEST(LineaRetta, MinimumOpeningBandRestsOnTheBackground)
{
    const ScalaRetta s = InizVarMod(7005, 4860);
    const QRect sfondo = CostruisciAssi(s).sfondo;
    EXPECT_EQ(ZonaMinimaApertura(s, sfondo, 0).height(), 0);
    const QRect z = ZonaMinimaApertura(s, sfondo, 2000);
    EXPECT_EQ(z.height(), 2 * 139);
    EXPECT_EQ(z.bottom(), sfondo.bottom());
    EXPECT_EQ(z.width(), sfondo.width());
}

TEST(LineaRetta, PointRectanglesAndReferenceLineCarryTheDeadTime)
{
    const ScalaRetta s = InizVarMod(7005, 4860);
    // A point at gas time -d is drawn on the x axis.
    const QRect r = RettangoloPunto(s, 0, -1.25, 1.25);
    EXPECT_EQ(r.top(), 4418); // CLng(4500 - 82.5): centred on the axis, the half to even
    ModelloRetta m = Default();
    m.Offset = 0.5f;
    const LineaScena l = RettaRiferimento(s, m, 1.25);
    EXPECT_DOUBLE_EQ(l.a.y(), 4500 - 1.75 * 139);
    EXPECT_DOUBLE_EQ(l.a.x(), 330);
}

TEST(LineaRetta, PointLabelsGrowToTheirNumberInWholePixelsCentredOnThePoint)
{
    // Room the number needs (advance, line height; pixels) -> side in twips.
    const struct {
        QSize testo;
        int lato;
    } casi[] = {
        {QSize(3, 5), LatoEtichettaPunto},  // small numbers keep the least side
        {QSize(6, 9), LatoEtichettaPunto},  // 11 px: just the least side
        {QSize(6, 12), 14 * 15},            // the line height, a pixel clear on each side
        {QSize(9, 17), 19 * 15},
        {QSize(20, 10), 22 * 15},           // a wide number: its advance
    };
    for (const auto& c : casi)
        EXPECT_EQ(LatoEtichettaLeggibile(c.testo), c.lato) << c.testo.width() << "x" << c.testo.height();

    // A larger label stays centred where the point is drawn: a point at gas
    // time -d on the x axis, at petrol time 2 ms on its grid line.
    const ScalaRetta s = InizVarMod(7005, 4860);
    const QRect r = RettangoloPunto(s, 2, -1.25, 1.25, 210);
    EXPECT_EQ(r.size(), QSize(210, 210));
    EXPECT_EQ(r.top(), 4500 - 105);
    EXPECT_EQ(r.left(), int(s.XTwips(2)) - 105);
}

TEST(LineaRetta, SegmentsJoinLabelCentresMeasuredWithTheFirstLabel)
{
    // 165 twips: the centre lies 82.5 in, the half to even.
    const auto [a, b] = SegmentoTraPunti(QRect(100, 200, 165, 165), QRect(1000, 50, 165, 165));
    EXPECT_EQ(a, QPoint(182, 282));
    EXPECT_EQ(b, QPoint(1082, 132));
    const auto [c, d] = SegmentoTraPunti(QRect(101, 201, 165, 165), QRect(1001, 51, 200, 200));
    EXPECT_EQ(c, QPoint(184, 284));
    EXPECT_EQ(d, QPoint(1084, 134)); // the second label's own size does not count
}

TEST(LineaRetta, TrailMarkerColourFollowsTheCompensationTables)
{
    EXPECT_EQ(ColoreMarcatoreScia(ColoreMarcatoreArancio, false), ColoreMarcatoreBlu);
    EXPECT_EQ(ColoreMarcatoreScia(ColoreMarcatoreArancio, true), ColoreMarcatoreArancio);
    EXPECT_EQ(ColoreMarcatoreScia(ColoreMarcatoreBlu, true), ColoreMarcatoreArancio);
    EXPECT_EQ(ColoreMarcatoreScia(ColoreMarcatoreBlu, false), ColoreMarcatoreBlu);
    EXPECT_EQ(ColoreMarcatoreScia(Qt::green, true), QColor(Qt::green));
}

TEST(LineaRetta, LabelLookups)
{
    QLocale::setDefault(QLocale::c());
    const QStringList morti{"0.5", "0.9", "1.2"};
    EXPECT_EQ(VoceUguale(morti, 900), 1);
    EXPECT_EQ(VoceUguale(morti, 950), std::nullopt);
    const QStringList minimi{"1.5", "2", "2.5"};
    EXPECT_EQ(VoceAlmeno(minimi, 2100), 2);
    EXPECT_EQ(VoceAlmeno(minimi, 3000), std::nullopt);
    EXPECT_EQ(TestoPosizione(22.016), "22");
    EXPECT_EQ(TestoPosizione(2.56), "2.6");
    QLocale::setDefault(QLocale(QLocale::Italian));
    EXPECT_EQ(TestoPosizione(2.56), "2,6");
    EXPECT_EQ(VoceUguale({"0,5", "0,9"}, 900), 1);
    QLocale::setDefault(QLocale::c());
}

TEST(LineaRetta, DelayedWriteIsPostedOnceAfterTheLastReleaseAndWaitsForTheSlot)
{
    ScritturaRitardata w;
    double ora = 1e6;
    int posti = 0;
    double ultimoRilascio = 0;
    // Ten presses 150 ms apart, the tick every 200 ms.
    double prossimoTick = ora;
    for (int k = 0; k < 10; ++k) {
        w.Pressione();
        ora += 50e3;
        w.Rilascio(ora);
        ultimoRilascio = ora;
        ora += 100e3;
        while (prossimoTick <= ora) {
            posti += w.tick(prossimoTick, true);
            prossimoTick += 200e3;
        }
    }
    double postato = 0;
    for (int k = 0; k < 10; ++k, prossimoTick += 200e3)
        if (w.tick(prossimoTick, true)) {
            ++posti;
            postato = prossimoTick;
        }
    EXPECT_EQ(posti, 1);
    EXPECT_GT(postato - ultimoRilascio, 250e3);
    EXPECT_LE(postato - ultimoRilascio, 450e3);

    // Due while the slot is taken: armed until a tick finds it free.
    ScritturaRitardata v;
    v.Rilascio(0);
    EXPECT_FALSE(v.tick(300e3, false));
    EXPECT_TRUE(v.Armata());
    EXPECT_FALSE(v.tick(500e3, false));
    EXPECT_TRUE(v.tick(700e3, true));
    EXPECT_FALSE(v.Armata());
}

} // namespace
