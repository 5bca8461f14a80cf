// The map grid's arithmetic: cell and header texts, the two conversions, the
// block operation, the paste reader and the layout, under the C locale and a
// comma locale.
#include "core/Globali.h"
#include "support/Supporto.h"
#include "ui/maps/CelleMappa.h"
#include "ui/maps/IncollaBlocco.h"
#include "ui/maps/LayoutMatrix.h"

#include <QTableWidget>
#include <gtest/gtest.h>
#include <random>

namespace {

// Every case runs in both notations: "." written in a case becomes the
// locale's separator.
class CelleMappaLocale : public ::testing::TestWithParam<QLocale::Language> {
protected:
    void SetUp() override
    {
        AssicuraApplicazione();
        locale = GetParam() == QLocale::C ? QLocale::c() : QLocale(QLocale::Italian, QLocale::Italy);
        QLocale::setDefault(locale);
    }
    void TearDown() override { QLocale::setDefault(QLocale::c()); }
    QString L(const char* t) const { return QString::fromLatin1(t).replace(QLatin1Char('.'), locale.decimalPoint()); }
    QLocale locale;
};

TEST_P(CelleMappaLocale, CellTextIsTheByteOverTheFactor)
{
    EXPECT_EQ(TestoCellaMappa(0xFD, 2), L("-1.5"));
    EXPECT_EQ(TestoCellaMappa(0xFD, 1), L("-3"));
    EXPECT_EQ(TestoCellaMappa(0x7F, 2), L("63.5"));
    EXPECT_EQ(TestoCellaMappa(0x80, 1), L("-128"));
    EXPECT_EQ(TestoCellaMappa(0, 2), L("0"));
}

TEST_P(CelleMappaLocale, TextToByteFloorsAndClamps)
{
    const struct {
        const char* testo;
        int fact;
        uint8_t byte;
    } casi[] = {
        {"2.7", 1, 2},  {"-1.3", 1, 0xFE}, {"200", 1, 127},  {"-200", 1, 0x80}, {"", 1, 0},
        {"63.5", 2, 127}, {"-64", 2, 0x80}, {"-0.5", 2, 0xFF}, {"64", 2, 127},  {"1e300", 1, 127},
    };
    for (const auto& c : casi) {
        const auto b = ByteDaTestoCella(L(c.testo), c.fact);
        ASSERT_TRUE(b) << c.testo;
        EXPECT_EQ(*b, c.byte) << c.testo << " fact " << c.fact;
    }
    EXPECT_FALSE(ByteDaTestoCella(QStringLiteral("abc"), 1));
}

TEST_P(CelleMappaLocale, NumberReaderRefusesWhatIsNoNumber)
{
    EXPECT_EQ(LeggiNumeroLocale(L(" -2.5 ")), -2.5);
    EXPECT_EQ(LeggiNumeroLocale(QStringLiteral("1e2")), 100.0);
    for (const char* t : {"", " ", "abc", "5x", "inf", "nan", "1 000"})
        EXPECT_FALSE(LeggiNumeroLocale(QString::fromLatin1(t))) << t;
    // The other notation's separator is no decimal point here.
    EXPECT_FALSE(LeggiNumeroLocale(GetParam() == QLocale::C ? QStringLiteral("2,5") : QStringLiteral("2.5")));
}

TEST_P(CelleMappaLocale, LoadThenConvertLeavesARandomMapUnchanged)
{
    std::mt19937 gen(29);
    for (int fact : {1, 2}) {
        TipoMappa m;
        for (auto& b : m.Byte)
            b = static_cast<uint8_t>(gen());
        QTableWidget g(24, 25);
        MappaInGriglia(&g, m, fact);
        TipoMappa ritorno;
        GrigliaInMappa(&g, ritorno, fact);
        EXPECT_EQ(ritorno, m) << "fact " << fact;
        // Row i is injection-time breakpoint i - 1, column j rpm breakpoint j - 1.
        EXPECT_EQ(g.item(9, 13)->text(), TestoCellaMappa(m(8, 12), fact));
    }
}

TEST_P(CelleMappaLocale, HeadersRoundHalfToEven)
{
    EXPECT_EQ(TestoIntestazioneRpm(8), L("51"));
    EXPECT_EQ(TestoIntestazioneRpm(0), L("0"));
    EXPECT_EQ(TestoIntestazioneRpm(127), L("813"));
    EXPECT_EQ(TestoIntestazioneTinj(15), L("1.9"));
    EXPECT_EQ(TestoIntestazioneTinj(0), L("0"));
    EXPECT_EQ(TestoIntestazioneTinj(179), L("22.9"));
}

TEST_P(CelleMappaLocale, BlockOperationCells)
{
    const struct {
        const char* cella;
        int32_t tipo;
        float valore;
        int fact;
        uint8_t memorizzato; // byte after the conversion
    } casi[] = {
        {"0", 2, 10, 1, 1},   {"3", 2, 10, 1, 4},   {"10", 2, 10, 1, 11}, {"-10", 2, 10, 1, 0xF5},
        {"5", 2, -10, 1, 4},  {"7", 2, 0, 1, 8},    {"2.5", 2, -10, 2, 2}, // 2.5 at -10 %: shown 1
        {"2", 1, 0.3f, 1, 2}, {"2", 1, -0.3f, 1, 1}, {"0", 3, -2.3f, 1, 0xFD},
        {"127", 1, 1, 1, 127}, {"-64", 1, -0.5f, 2, 0x80},
    };
    for (const auto& c : casi) {
        const auto t = OperazioneCella(L(c.cella), c.tipo, c.valore, c.fact);
        ASSERT_TRUE(t) << c.cella;
        const auto b = ByteDaTestoCella(*t, c.fact);
        ASSERT_TRUE(b) << qPrintable(*t);
        EXPECT_EQ(*b, c.memorizzato) << c.cella << " op " << c.tipo << " " << c.valore << " -> " << qPrintable(*t);
    }
    EXPECT_EQ(*OperazioneCella(L("2.5"), 2, -10, 2), L("1"));
    EXPECT_EQ(*OperazioneCella(L("127"), 1, 1, 1), L("128"));
    EXPECT_EQ(*OperazioneCella(L("-64"), 1, -0.5f, 2), L("-64.5"));
    EXPECT_EQ(*OperazioneCella(L("0"), 3, -2.3f, 1), L("-2.3"));
    // A short text that keeps what the conversion stores, and what a later
    // operation adds to.
    EXPECT_EQ(*OperazioneCella(L("2"), 1, 0.3f, 1), L("2.3"));
    EXPECT_EQ(*OperazioneCella(L("2"), 1, 0.5f, 1), L("2.5"));
    EXPECT_FALSE(OperazioneCella(L("2"), 0, 5, 1));
    EXPECT_FALSE(OperazioneCella(QStringLiteral("x"), 1, 5, 1));
}

TEST_P(CelleMappaLocale, PasteReadsLinesAndFields)
{
    auto celle = [](const QString& t, int r = 1, int c = 1) {
        std::vector<std::tuple<int, int, int>> v;
        for (const CellaIncollata& x : LeggiBloccoIncollato(t, r, c, 24, 25))
            v.emplace_back(x.riga, x.colonna, x.valore);
        return v;
    };
    using V = std::vector<std::tuple<int, int, int>>;
    EXPECT_EQ(celle(L("5\t-3\r\n200\tabc")), (V{{1, 1, 5}, {1, 2, -3}, {2, 1, 127}}));
    EXPECT_EQ(celle(L("5\t-3\r\n")), (V{{1, 1, 5}, {1, 2, -3}}));
    EXPECT_EQ(celle(L("2.5\t3.5\t-200\t99999999999")), (V{{1, 1, 2}, {1, 2, 4}, {1, 3, -128}, {1, 4, 127}}));
    EXPECT_EQ(celle(L("\t\t7")), (V{{1, 3, 7}}));
    // A lone LF or CR is no separator: the field is no number.
    EXPECT_EQ(celle(L("1\n2\t3")), (V{{1, 2, 3}}));
    // Cut at the lower and right edges.
    EXPECT_EQ(celle(L("1\t2\r\n3\t4"), 23, 24), (V{{23, 24, 1}}));
    EXPECT_TRUE(celle(QString()).empty());
    // The pages' own copy: header line and each line's first field left out.
    EXPECT_EQ(celle(L("\t51\t64\r\n1.9\t5\t6\r\n2\t7\t8\t"), 3, 4),
              (V{{3, 4, 5}, {3, 5, 6}, {4, 4, 7}, {4, 5, 8}}));
}

INSTANTIATE_TEST_SUITE_P(Locali, CelleMappaLocale, ::testing::Values(QLocale::C, QLocale::Italian),
                         [](const auto& i) { return i.param == QLocale::C ? "C" : "Virgola"; });

TEST(CelleMappa, FactorFollowsMessage3Field49Bit1)
{
    EXPECT_EQ(FattoreDaCampo49(std::nullopt), 1);
    EXPECT_EQ(FattoreDaCampo49(0), 1);
    EXPECT_EQ(FattoreDaCampo49(2), 2);
    EXPECT_EQ(FattoreDaCampo49(0xFD), 1);
    EXPECT_EQ(FattoreDaCampo49(0xFF), 2);
}

TEST(CelleMappa, UndoCopyAndExchange)
{
    TipoMappa a, b;
    a(3, 4) = 9;
    b(3, 4) = 1;
    MappaCorrezione = a;
    MappaCorrezioneUndo = b;
    UndoDisponibile = 0;
    AggiornaUndoMappa();
    EXPECT_EQ(MappaCorrezioneUndo, a);
    EXPECT_EQ(UndoDisponibile, 1);
    MappaCorrezione = b;
    ScambiaMappaUndo();
    EXPECT_EQ(MappaCorrezione, a);
    EXPECT_EQ(MappaCorrezioneUndo, b);
    MappaCorrezione = MappaCorrezioneUndo = TipoMappa();
    UndoDisponibile = 0;
}

TEST(LayoutMatrix, ColumnsRowsFontsAndTheLeftColumn)
{
    // 1280 x 800 page-like and a small page.
    const EsitoLayoutMatrix l = LayoutMatrix(15990, 9000);
    EXPECT_EQ(l.GrdInj, QRect(900, 180, 15060, 8775));
    EXPECT_EQ(l.larghezzaColonna, 588); // CLng(14700 / 25)
    EXPECT_EQ(l.puntiGriglia, 14);
    EXPECT_EQ(l.altezzaRiga, 351);      // CLng(8430 / 24) = 351.25
    EXPECT_EQ(l.Lblms, QRect(900, 0, 2 * 588, 180));
    EXPECT_EQ(l.LblRpm.x(), 900 + 23 * 588);
    EXPECT_EQ(l.CmdDw.y(), 1380);
    EXPECT_EQ(l.CmdDw.height(), 630);
    EXPECT_EQ(l.CmdUp.y(), 1380 + 630 + 30);
    EXPECT_EQ(l.CmdUndo.y(), l.CmdUp.y() + 660);
    EXPECT_EQ(l.PctCorr.y(), l.CmdUndo.y() + 630 + 75);
    EXPECT_EQ(l.PctCorr.height(), 180 + 23 * 351 - (630 + l.PctCorr.y() + 60));
    EXPECT_EQ(l.ChkSIM.y(), l.PctCorr.bottom() + 1 + 45);
    // The small controls two thirds of a step button high, inside the page.
    EXPECT_EQ(l.ChkSIM.height(), 420);
    EXPECT_EQ(l.Chk64.y(), l.ChkSIM.y() + 420 + 30);
    EXPECT_EQ(l.CmdChgAxis.y(), l.Chk64.y() + 420 + 30);
    EXPECT_LE(l.CmdChgAxis.bottom() + 1, 9000 - 45);
    EXPECT_EQ(l.Shape1, QRect(0, -15, 15990, 9000));

    EXPECT_EQ(PuntiGrigliaMappa(571), 14);
    EXPECT_EQ(PuntiGrigliaMappa(570), 12);
    EXPECT_EQ(PuntiGrigliaMappa(451), 12);
    EXPECT_EQ(PuntiGrigliaMappa(450), 10);
    EXPECT_EQ(PuntiGrigliaMappa(406), 10);
    EXPECT_EQ(PuntiGrigliaMappa(405), 8);
    EXPECT_EQ(LayoutMatrix(5000, 4000).larghezzaColonna, 360); // at least 360
    // Row height on a half: the even neighbour.
    EXPECT_EQ(LayoutMatrix(15990, 24 * 351 + 12 + 345 + 225).altezzaRiga, 352);
    EXPECT_EQ(LayoutMatrix(15990, 24 * 350 + 12 + 345 + 225).altezzaRiga, 350);
}

} // namespace

TEST(LayoutMatrix, ControlliSottoBarraCresconoELaBarraCedeSoloQuantoServe)
{
    const struct {
        int altoBarra, altezzaBarra, pulsante, H;
        int altezza;      // expected height of each control
        int altezzaBarra2; // expected bar height
    } casi[] = {
        {4000, 3000, 630, 9000, 420, 3000},   // room enough: the bar keeps its height
        {4000, 3000, 300, 9000, 300, 3000},   // never below the design height
        {4000, 4000, 630, 9000, 420, 3590},   // 410 too low: the bar gives up 410
        {4000, 500, 630, 5000, 420, 0},       // never a negative bar
    };
    for (const auto& c : casi) {
        const ControlliSottoBarra s = DisponiSottoBarra(c.altoBarra, c.altezzaBarra, c.pulsante, c.H);
        EXPECT_EQ(s.altezzaBarra, c.altezzaBarra2);
        EXPECT_EQ(s.ChkSIM, QRect(SinistraColonnaMatrix, c.altoBarra + s.altezzaBarra + 45, LarghezzaColonnaComandi, c.altezza));
        EXPECT_EQ(s.Chk64.y(), s.ChkSIM.y() + c.altezza + 30);
        EXPECT_EQ(s.CmdChgAxis.y(), s.Chk64.y() + c.altezza + 30);
        if (s.altezzaBarra > 0) {
            EXPECT_LE(s.CmdChgAxis.bottom() + 1, c.H - 45);
        }
    }
}
