// The axis editor's arithmetic: value rule, list look-up and order, the
// interpolation between key breakpoints, the spacing check, the marker and
// the even spread.
#include "ui/maps/CalcoliAssi.h"

#include <gtest/gtest.h>

namespace {

const QChar Punto = QLatin1Char('.');

// A rising rpm axis: breakpoint k = 5k (0 .. 115).
TipoAsseRpm RpmAPassi(int passo = 5)
{
    TipoAsseRpm a{};
    for (int i = 0; i < PuntiAsseRpm; ++i)
        a[std::size_t(i)] = static_cast<uint8_t>(i * passo);
    return a;
}

TipoAsseTinj TinjAPassi(int passo = 7)
{
    TipoAsseTinj a{};
    for (int i = 0; i < PuntiAsseTinj; ++i)
        a[std::size_t(i)] = static_cast<uint8_t>(i * passo);
    return a;
}

TEST(CalcoliAssi, ValueRuleQuantisesClampsAndLeavesNonNumbers)
{
    struct Caso {
        const char* testo;
        int colonna;
        const char* atteso;
        QChar sep = QLatin1Char('.');
    };
    const Caso casi[] = {
        {"4000", ColonnaRpm, "3968"},   // 62.5 quanta: halves to even
        {"8", ColonnaTinj, "7.936"},    // 62.5 quanta of 128 µs
        {"7500", ColonnaRpm, "7488"},
        {"", ColonnaRpm, "0"},
        {"", ColonnaTinj, "0"},
        {"5125", ColonnaRpm, "5120"},
        {"30000", ColonnaRpm, "8000"},  // above the maximum
        {"25", ColonnaTinj, "22.784"},
        {"99999999999999999999999999999999999999999999", ColonnaRpm, "8000"},
        {"1,5", ColonnaTinj, "1.536"},  // the comma reads as the separator too
        {"1.5", ColonnaTinj, "1.536"},
        {"1,5", ColonnaTinj, "1,536", QLatin1Char(',')},
        {"0,064", ColonnaTinj, "0"},    // half a quantum: to even (0)
        {"0,192", ColonnaTinj, "0.256"},
        {"5.12", ColonnaTinj, "5.12"},
        {",", ColonnaTinj, ","},        // no number: unchanged
        {"1,2,3", ColonnaTinj, "1,2,3"},
        {"-5", ColonnaRpm, "-5"},
        {"12a", ColonnaRpm, "12a"},
    };
    for (const Caso& c : casi)
        EXPECT_EQ(ControllaValore(QString::fromLatin1(c.testo), c.colonna, c.sep), QString::fromLatin1(c.atteso))
            << c.testo;
    EXPECT_EQ(QuantizzaTestoAssi(QStringLiteral(","), ColonnaTinj, Punto), std::nullopt);
}

TEST(CalcoliAssi, ListsAndTheirLookUp)
{
    const QStringList rpm = VociListaRpm();
    ASSERT_EQ(rpm.size(), 15);
    EXPECT_EQ(rpm.front(), "500");
    EXPECT_EQ(rpm.back(), "7500");
    const QStringList tinj = VociListaTinj(QLatin1Char(','));
    ASSERT_EQ(tinj.size(), 45);
    EXPECT_EQ(tinj[0], "0,5");
    EXPECT_EQ(tinj[1], "1");
    EXPECT_EQ(tinj[44], "22,5");

    struct Caso {
        int punto;
        int rpm;
        int tinj;
    };
    const Caso casi[] = {
        {125, -1, 31},  // 8000 rpm: no entry equals it, none lies a quantum above; 16 ms
        {178, -1, -1},  // 22.784 ms likewise
        {62, 7, 15},    // 3968 rpm = "4000"; 7.936 ms = 8 ms
        {63, 7, 15},    // between entries: the one before the first far above
        {117, 14, 29},  // 7488 = "7500"; 14.976 ms = 15 ms
        {8, 0, 1},      // 512 rpm = "500"; 1.024 ms = "1"
        {7, 0, 1},      // 448 rpm: "500" is 512, not more than a quantum above
        {6, -1, 0},     // 384 rpm: the first entry already lies far above
        {2, -1, -1},
        {0, -1, -1},
    };
    for (const Caso& c : casi) {
        EXPECT_EQ(TrovaValoreRPM(static_cast<uint8_t>(c.punto)), c.rpm) << c.punto;
        EXPECT_EQ(TrovaValoreTNJ(static_cast<uint8_t>(c.punto)), c.tinj) << c.punto;
    }
    EXPECT_EQ(ValoreVoceRpm(7), 3968);
    EXPECT_EQ(ValoreVoceTinjUs(15), 7936);
}

TEST(CalcoliAssi, AChoiceMustLieBetweenItsNeighbours)
{
    struct Caso {
        std::vector<int> posizioni;
        int indice;
        bool ammessa;
    };
    const Caso casi[] = {
        {{0, 3, 5}, 1, true},
        {{0, 0, 5}, 1, false},  // not above the list before
        {{0, 5, 5}, 1, false},  // not below the list after
        {{-1, 3, 5}, 1, true},  // an empty list before accepts anything
        {{0, 3, -1}, 1, false}, // an empty list after refuses every choice
        {{7, 3, 5}, 0, false},
        {{9, 3, 5}, 2, true},   // the last list has no list after
        {{2, 3, 5}, 0, true},   // the first list has no list before
    };
    for (const Caso& c : casi)
        EXPECT_EQ(SceltaAmmessa(c.posizioni, c.indice), c.ammessa) << c.indice;
}

TEST(CalcoliAssi, InterpolationFromTheKeyBreakpointsRewritesEveryOtherOne)
{
    TipoAsseRpm r = RpmAPassi();
    r[1] = 8;
    r[2] = 50; // a hand value between keys: recomputed
    r[3] = 16;
    r[6] = 31;
    ModelloAssi m(Punto);
    m.InizializzaDati(r, TinjAPassi());
    m.ImpostaTesto(5, ColonnaTinj, QStringLiteral("5.12")); // breakpoint 4 (key): kept
    m.ImpostaTesto(6, ColonnaTinj, QStringLiteral("9.9"));  // breakpoint 5: recomputed
    m.CaricaGrigliaInAssi();
    m.SpianaAssi();
    EXPECT_EQ(m.Rpm()[2], 12);  // 8 + Round(8 / 2)
    EXPECT_EQ(m.Rpm()[4], 21);  // 16 + Round(15 / 3)
    EXPECT_EQ(m.Rpm()[5], 26);  // 16 + Round(30 / 3)
    EXPECT_EQ(m.Testo(5, ColonnaRpm), "1344");
    EXPECT_EQ(m.Tinj()[4], 40);
    EXPECT_EQ(m.Tinj()[5], 41); // 40 + Round((42 - 40) / 2)
    EXPECT_EQ(m.Testo(6, ColonnaTinj), "5.248");

    // r1 = 8, r3 = 13: the half 2.5 goes to the even 2.
    r = RpmAPassi();
    r[1] = 8;
    r[3] = 13;
    m.InizializzaDati(r, TinjAPassi());
    m.SpianaAssi();
    EXPECT_EQ(m.Rpm()[2], 10);
    EXPECT_EQ(m.Rpm()[0], 0);
    EXPECT_EQ(m.Tinj()[0], 0);
}

TEST(CalcoliAssi, AListChoiceWritesItsKeyCellAndInterpolates)
{
    ModelloAssi m(Punto);
    m.InizializzaDati(RpmAPassi(), TinjAPassi());
    m.ImpostaTesto(9, ColonnaRpm, QStringLiteral("9999")); // typed, between keys: overwritten
    m.ScegliRpm(2, 7); // breakpoint 6 := "4000" -> 3968 rpm
    EXPECT_EQ(m.Testo(7, ColonnaRpm), "3968");
    EXPECT_EQ(m.Rpm()[6], 62);
    EXPECT_EQ(m.Rpm()[4], 31);  // 15 + Round(47 / 3)
    EXPECT_EQ(m.Rpm()[8], 51);  // 62 + Round(2 x (45 - 62) / 3)
    EXPECT_EQ(m.Testo(9, ColonnaRpm), "3264");
    m.ScegliTinj(4, 15); // breakpoint 8 := 8 ms -> 7.936
    EXPECT_EQ(m.Testo(9, ColonnaTinj), "7.936");
    EXPECT_EQ(m.Tinj()[8], 62);
    EXPECT_EQ(m.Tinj()[7], 52); // 42 + Round((62 - 42) / 2)
    EXPECT_EQ(m.Tinj()[9], 66); // 62 + Round((70 - 62) / 2)
    EXPECT_EQ(m.Rpm()[6], 62);  // the rpm choice stays
}

TEST(CalcoliAssi, SpacingReportListsEveryClosePairRpmFirst)
{
    ModelloAssi m(Punto);
    m.InizializzaDati(RpmAPassi(), TinjAPassi());
    EXPECT_TRUE(m.ControllaSpaziatura("T", "R").isEmpty());
    m.ImpostaTesto(9, ColonnaRpm, QStringLiteral("1024"));
    m.ImpostaTesto(10, ColonnaRpm, QStringLiteral("1024"));
    m.ImpostaTesto(3, ColonnaTinj, QStringLiteral("0.9")); // 4 µs above the row before
    EXPECT_EQ(m.ControllaSpaziatura("T", "R"), "R: 2240/1024\r\nR: 1024/1024\r\nT: 0.896/0.9\r\n");

    // Exactly one quantum apart passes, in both columns.
    ModelloAssi n(Punto);
    n.InizializzaDati(RpmAPassi(1), TinjAPassi(1));
    EXPECT_TRUE(n.ControllaSpaziatura("T", "R").isEmpty());
    EXPECT_EQ(n.Testo(2, ColonnaTinj), "0.128");
    // An empty cell counts as 0 and is reported.
    n.ImpostaTesto(5, ColonnaRpm, QString());
    EXPECT_EQ(n.ControllaSpaziatura("T", "R"), "R: 192/\r\n");
}

TEST(CalcoliAssi, TheMarkerIsKeptOnlyWhenPresentAtOpening)
{
    TipoAsseRpm r = RpmAPassi();
    r[23] = MarcatoreRpm;
    ModelloAssi m(Punto);
    m.InizializzaDati(r, TinjAPassi());
    EXPECT_TRUE(m.ModoMarcatore());
    EXPECT_EQ(m.Testo(24, ColonnaRpm), "8064");
    m.ImpostaTesto(24, ColonnaRpm, QStringLiteral("7680"));
    m.CaricaGrigliaInAssi();
    EXPECT_EQ(m.Rpm()[23], 120);
    EXPECT_EQ(m.RpmDaScrivere()[23], MarcatoreRpm);

    r[23] = 125;
    m.InizializzaDati(r, TinjAPassi());
    EXPECT_FALSE(m.ModoMarcatore());
    m.ImpostaTesto(24, ColonnaRpm, QStringLiteral("8064"));
    m.CaricaGrigliaInAssi();
    EXPECT_EQ(m.RpmDaScrivere()[23], 125); // held to 8000 rpm
}

TEST(CalcoliAssi, AutoscaleSpreadsAColumnEvenlyInQuanta)
{
    ModelloAssi m(Punto);
    TipoAsseRpm r = RpmAPassi();
    r[23] = 117; // 7488 rpm
    TipoAsseTinj t = TinjAPassi();
    t[22] = 178; // 22.784 ms
    m.InizializzaDati(r, t);
    m.AdattaScala(UltimaRigaRpm, ColonnaRpm);
    const QStringList inizioRpm{"320", "640", "960", "1280", "1600", "1984", "2304"};
    for (int i = 0; i < inizioRpm.size(); ++i)
        EXPECT_EQ(m.Testo(2 + i, ColonnaRpm), inizioRpm[i]) << i;
    EXPECT_EQ(m.Testo(22, ColonnaRpm), "6848");
    EXPECT_EQ(m.Testo(23, ColonnaRpm), "7168");
    EXPECT_EQ(m.Testo(1, ColonnaRpm), "0");
    EXPECT_EQ(m.Testo(24, ColonnaRpm), "7488");
    for (int i = 2; i <= 24; ++i) {
        const int v = m.Testo(i, ColonnaRpm).toInt();
        EXPECT_EQ(v % 64, 0);
        EXPECT_GT(v, m.Testo(i - 1, ColonnaRpm).toInt());
    }
    // The other column and the breakpoints are left alone.
    EXPECT_EQ(m.Testo(2, ColonnaTinj), "0.896");
    EXPECT_EQ(m.Rpm()[1], 5);

    m.AdattaScala(UltimaRigaTinj, ColonnaTinj);
    const QStringList inizioTinj{"1.024", "2.048", "3.072", "4.096", "5.12", "6.272"};
    for (int i = 0; i < inizioTinj.size(); ++i)
        EXPECT_EQ(m.Testo(2 + i, ColonnaTinj), inizioTinj[i]) << i;
    EXPECT_EQ(m.Testo(22, ColonnaTinj), "21.76");
    EXPECT_EQ(m.Testo(23, ColonnaTinj), "22.784");
    EXPECT_TRUE(m.ControllaSpaziatura("T", "R").isEmpty());
}

TEST(CalcoliAssi, TwoLinesBreakAtTheBlankNearestTheMiddle)
{
    EXPECT_EQ(SuDueRighe("Distribuisci i tempi"), "Distribuisci\ni tempi");
    EXPECT_EQ(SuDueRighe("Spread times"), "Spread\ntimes");
    EXPECT_EQ(SuDueRighe("a bb ccc dddd"), "a bb ccc\ndddd");
    EXPECT_EQ(SuDueRighe("Spread"), "Spread");
    EXPECT_EQ(SuDueRighe(""), "");
}

TEST(CalcoliAssi, LayoutFollowsTheDesignColumns)
{
    const LayoutAssi l = DisponiEditorAssi(390);
    const int W = (9150 - 675) / 5;
    EXPECT_EQ(l.CmdOk, QRect(225, 225, W, W / 3));
    EXPECT_EQ(l.CmdDefault.y(), 225 + W / 3 + 225);
    EXPECT_EQ(l.CmdAnnulla.y(), l.CmdDefault.y() + W / 3 + 225);
    EXPECT_EQ(l.MSFGAssi.x(), 225 + W + 225);
    EXPECT_EQ(l.MSFGAssi.width(), 2 * W);
    EXPECT_EQ(l.CmdAutoscaleX.bottom(), l.MSFGAssi.bottom());
    EXPECT_EQ(l.CmdAutoscaleY.y() + l.CmdAutoscaleY.height() + 225, l.CmdAutoscaleX.y());
    EXPECT_GT(l.CmdAutoscaleY.y(), l.CmdAnnulla.bottom());
    EXPECT_EQ(l.lblrpm.x(), l.MSFGAssi.x() + l.MSFGAssi.width() + 225);
    EXPECT_EQ(l.lbltnj.x(), l.lblrpm.x() + W);
    EXPECT_EQ(l.CmbRPM[1].y() - l.CmbRPM[0].y(), W / 3 / 2 + 225);
    EXPECT_EQ(l.CmbTINJ[0].y(), l.lbltnj.bottom() + 1 + 225);
    EXPECT_EQ(l.Client.width(), l.CmbTINJ[0].x() + l.CmbTINJ[0].width() + 225);
    // Every list within the window, the rows within the grid.
    EXPECT_LE(l.CmbTINJ.back().bottom(), l.Client.height());
    EXPECT_LE(25 * l.AltezzaRiga, l.MSFGAssi.height());
    EXPECT_EQ(l.CmdAutoscaleX.height(), W / 3 / 2);

    // Spread buttons for two-line captions: as tall as the buttons above,
    // still at the foot of the column, nothing else moved.
    const LayoutAssi a = DisponiEditorAssi(390, true);
    EXPECT_EQ(a.CmdAutoscaleX.size(), QSize(W, W / 3));
    EXPECT_EQ(a.CmdAutoscaleY.size(), QSize(W, W / 3));
    EXPECT_EQ(a.CmdAutoscaleX.bottom(), a.MSFGAssi.bottom());
    EXPECT_EQ(a.CmdAutoscaleY.y() + a.CmdAutoscaleY.height() + 225, a.CmdAutoscaleX.y());
    EXPECT_GT(a.CmdAutoscaleY.y(), a.CmdAnnulla.bottom() + 225);
    EXPECT_EQ(a.MSFGAssi, l.MSFGAssi);
    EXPECT_EQ(a.CmbTINJ.back(), l.CmbTINJ.back());
}

} // namespace
