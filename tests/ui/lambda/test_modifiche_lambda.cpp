// The arithmetic of the lambda page's editing: key filter, axis and table
// steps with their clamps, the value window's operations, the level check,
// the edit lists and the marker cell.
#include "ui/lambda/CalcoliLambda.h"

#include <QStringList>
#include <gtest/gtest.h>

namespace {

// The two decimal separators handed to the functions under test; each expected text uses the
// separator its case passes, as "1,01" with V.
const QString P = QStringLiteral(".");
const QString V = QStringLiteral(",");

TEST(ModificheLambda, FiltroDeiTasti)
{
    struct Caso {
        int tasto;
        Qt::KeyboardModifiers mod;
        bool pendente, premuto;
        std::optional<PassoTasto> atteso;
    };
    // Plus and equal step up, minus and underscore step down, and Shift makes the step large.
    // Control held with Shift keeps minus a small step, while keypad and Alt change nothing. A
    // pending request, a step already running, or any other key gives no step.
    const Caso casi[] = {
        {Qt::Key_Plus, Qt::NoModifier, false, false, PassoTasto{true, false}},
        {Qt::Key_Plus, Qt::KeypadModifier, false, false, PassoTasto{true, false}},
        {Qt::Key_Plus, Qt::ShiftModifier, false, false, PassoTasto{true, true}},
        {Qt::Key_Plus, Qt::ShiftModifier | Qt::KeypadModifier, false, false, PassoTasto{true, true}},
        {Qt::Key_Minus, Qt::ShiftModifier | Qt::ControlModifier, false, false, PassoTasto{false, false}},
        {Qt::Key_Minus, Qt::AltModifier, false, false, PassoTasto{false, false}},
        {Qt::Key_Equal, Qt::NoModifier, false, false, PassoTasto{true, false}},
        {Qt::Key_Underscore, Qt::ShiftModifier, false, false, PassoTasto{false, true}},
        {Qt::Key_Plus, Qt::NoModifier, true, false, std::nullopt},  // a request pending
        {Qt::Key_Plus, Qt::NoModifier, false, true, std::nullopt},  // a step already running
        {Qt::Key_Shift, Qt::ShiftModifier, false, false, std::nullopt},
        {Qt::Key_A, Qt::NoModifier, false, false, std::nullopt},
        {Qt::Key_Return, Qt::NoModifier, false, false, std::nullopt},
    };
    for (const Caso& c : casi) {
        const auto p = FiltraTastoGriglia(c.tasto, c.mod, c.pendente, c.premuto);
        // ASSERT ends the test at the first mismatch, so c.atteso is dereferenced below only when
        // both optionals hold a value.
        ASSERT_EQ(p.has_value(), c.atteso.has_value()) << c.tasto << " " << c.mod;
        if (p) {
            EXPECT_EQ(p->su, c.atteso->su) << c.tasto;
            EXPECT_EQ(p->grande, c.atteso->grande) << c.tasto << " " << c.mod;
        }
    }
}

// CalcolaLimitiAsse takes the lower and the upper neighbour's text. A missing or unreadable lower
// one gives 0, and a missing or empty upper one gives the axis maximum passed in. PassoAsse then
// holds the stepped value between the two.
TEST(ModificheLambda, PassiDegliAssiNeiLoroLimiti)
{
    // Shift + at 1900 between 1500 and 2000: the neighbour, never more.
    auto l = CalcolaLimitiAsse(QStringLiteral("1500"), QStringLiteral("2000"), Lambda::MassimoRpm, P);
    // 1900 + 1000 would be 2900; the upper neighbour 2000 caps it.
    EXPECT_EQ(PassoAsse(1900, true, 1000, l.inferiore, l.superiore), 2000);
    // Shift - on the first load row at 60.
    l = CalcolaLimitiAsse(std::nullopt, QStringLiteral("200"), Lambda::MassimoCarico, P);
    // 60 - 100 = -40, raised to the default lower limit 0.
    EXPECT_EQ(PassoAsse(60, false, 100, l.inferiore, l.superiore), 0);
    // The ends.
    l = CalcolaLimitiAsse(QStringLiteral("5000"), std::nullopt, Lambda::MassimoRpm, P);
    // A value already at the end of the range stays put; below, 4990 + 100 = 5090 is cut to the
    // upper limit, 5000.
    EXPECT_EQ(PassoAsse(6000, true, 100, l.inferiore, l.superiore), 6000);
    l = CalcolaLimitiAsse(QStringLiteral("4000"), std::nullopt, Lambda::MassimoCarico, P);
    EXPECT_EQ(PassoAsse(4990, true, 100, l.inferiore, l.superiore), 5000);
    // Neighbours out of order: the lower limit wins.
    l = CalcolaLimitiAsse(QStringLiteral("3000"), QStringLiteral("2000"), Lambda::MassimoRpm, P);
    EXPECT_EQ(PassoAsse(2500, true, 100, l.inferiore, l.superiore), 3000);
    EXPECT_EQ(PassoAsse(2500, false, 100, l.inferiore, l.superiore), 3000);
    // A neighbour that is no number leaves the default.
    l = CalcolaLimitiAsse(QStringLiteral("x"), QStringLiteral(""), Lambda::MassimoRpm, P);
    EXPECT_EQ(l.inferiore, 0);
    EXPECT_EQ(l.superiore, Lambda::MassimoRpm);
}

TEST(ModificheLambda, PassoDiUnaCellaDAsse)
{
    // The neighbours of each cell: none below the first, none above the
    // last, the default beside one that is no number.
    const QStringList asse{"800", "1000", "x", "2000"};
    // Index 0 has nothing below it (0) and "1000" above. Index 1's upper neighbour "x" falls back
    // to the maximum. Index 2, itself "x", still gets 1000 and 2000. Index 3 has "x" below (0) and
    // nothing above.
    const LimitiAsse limiti[] = {{0, 1000}, {800, Lambda::MassimoRpm}, {1000, 2000}, {0, Lambda::MassimoRpm}};
    for (int i = 0; i < 4; ++i) {
        const LimitiAsse l = LimitiCellaAsse(asse, i, Lambda::MassimoRpm, P);
        EXPECT_EQ(l.inferiore, limiti[i].inferiore) << i;
        EXPECT_EQ(l.superiore, limiti[i].superiore) << i;
    }
    struct Caso {
        const char* testo;
        bool rpm, su, grande;
        LimitiAsse limiti;
        const char* atteso;
    };
    // A small rpm step moves 100 and a small load step moves 10. Large steps reach the neighbour
    // limit, so "1500" goes to "2000" or "1000", and the large step down from "60" stops at 0.
    const Caso casi[] = {
        {"1500", true, true, false, {0, 6000}, "1600"},
        {"1500", true, true, true, {1000, 2000}, "2000"},
        {"1500", true, false, true, {1000, 2000}, "1000"},
        {"60", false, false, false, {0, 200}, "50"},
        {"60", false, false, true, {0, 200}, "0"},
        {"4995", false, true, false, {0, 5000}, "5000"},
        {"x", false, true, false, {0, 5000}, "10"},   // no number counts as 0
        {"99.9", false, true, false, {0, 5000}, "109"}, // cut toward zero
    };
    for (const Caso& c : casi)
        EXPECT_EQ(PassoCellaAsse(c.testo, c.rpm, c.su, c.grande, c.limiti, P), c.atteso) << c.testo;
}

TEST(ModificheLambda, PassiDellaTabellaPerModoEPreset)
{
    struct Caso {
        const char* testo;
        bool su, grande;
        const char* tag;
        int preset;
        QString sep;
        const char* atteso;
    };
    // Tag "1" cells hold signed counts kept within -127..128, moving one per small step. Tag "0"
    // cells hold volts whose limits depend on the preset: preset 2 tops out at 4,99 and floors at
    // 0, preset 4 keeps 0.8 to 1.6, and preset 1 caps at 1. "x" counts as 0, so one step up reads
    // 0.02.
    const Caso casi[] = {
        {"127", true, false, "1", 5, P, "128"},  {"128", true, false, "1", 5, P, "128"},
        {"-120", false, true, "1", 5, P, "-127"}, {"0", false, false, "1", 5, P, "-1"},
        {"1", true, false, "0", 2, V, "1,01"},    {"4,99", true, false, "0", 2, V, "4,99"},
        {"1.01", false, false, "0", 2, P, "1"},   {"0", false, false, "0", 2, P, "0"},
        {"0.8", false, false, "0", 4, P, "0.8"},  {"1.6", true, true, "0", 4, P, "1.6"},
        {"1", true, false, "0", 1, P, "1"},       {"1", true, true, "0", 2, P, "1.09"},
        {"x", true, false, "0", 2, P, "0.02"},
    };
    for (const Caso& c : casi)
        EXPECT_EQ(PassoCellaEmul(QString::fromUtf8(c.testo), c.su, c.grande, QString::fromUtf8(c.tag), c.preset, c.sep),
                  QString::fromUtf8(c.atteso))
            << c.testo << " tag " << c.tag << " preset " << c.preset;
    // "1" + one count is count 52.
    EXPECT_EQ(ConteggioCellaEmul(QStringLiteral("1,01"), QStringLiteral("0"), V), 52);
    // Volts 4.99 and signed 128 both reach count 255, while -127 is count 0: a signed cell is its
    // count less 127.
    EXPECT_EQ(ConteggioCellaEmul(QStringLiteral("4.99"), QStringLiteral("0"), P), 255);
    EXPECT_EQ(ConteggioCellaEmul(QStringLiteral("128"), QStringLiteral("1"), P), 255);
    EXPECT_EQ(ConteggioCellaEmul(QStringLiteral("-127"), QStringLiteral("1"), P), 0);
}

TEST(ModificheLambda, OperazioniDellaFinestraValore)
{
    struct Caso {
        const char* testo;
        int op;
        double v;
        const char* tag;
        int preset;
        const char* atteso;
    };
    // Op 1 adds v, 2 moves the value by v per cent, 3 sets it to v and 0 leaves it. The result
    // then takes the window's own clamp or the preset's limits: 50 less 100 per cent is 0, and 2
    // raised by 50 per cent to 3 is capped back to 1.
    const Caso casi[] = {
        {"125", 1, 10, "1", 5, "127"},       // the window's clamp is 127
        {"50", 2, -100, "1", 5, "0"},        //
        {"-100", 3, -127, "1", 5, "-127"},   //
        {"1", 3, 2, "0", 4, "1.6"},          // preset 4: absolute 2
        {"1.2", 2, -100, "0", 4, "0.8"},     // preset 4: per cent -100
        {"1", 1, 0.5, "0", 2, "1.5"},        // add in volts
        {"2", 2, 50, "0", 1, "1"},           // preset 1 cap
        {"2", 0, 50, "0", 2, "1.99"},        // no operation: the cell snaps to its count
    };
    for (const Caso& c : casi)
        EXPECT_EQ(ApplicaValoreCellaEmul(QString::fromUtf8(c.testo), c.op, c.v, QString::fromUtf8(c.tag), c.preset, P),
                  QString::fromUtf8(c.atteso))
            << c.testo << " op " << c.op;
}

TEST(ModificheLambda, ControlloEConteggioDeiLivelli)
{
    struct Caso {
        const char* testo;
        int preset;
        QString sep;
        std::optional<QString> atteso;
    };
    // Each text is clamped to its preset's range in the separator given, not snapped to a count.
    // "2,345" is cut to "2,34" and "-1" rises to 0. "6" and "9" fall to 5 under presets 5 and 0,
    // and "3" falls to 1,6 under preset 4. An empty text, one that is no number, and 1e400, beyond
    // a double's range, give no value.
    const Caso casi[] = {
        {"2,345", 2, V, QStringLiteral("2,34")}, {"1,2", 1, V, QStringLiteral("1")},
        {"3", 4, V, QStringLiteral("1,6")},      {"-1", 2, V, QStringLiteral("0")},
        {"6", 5, P, QStringLiteral("5")},        {"9", 0, P, QStringLiteral("5")},
        {"", 2, P, std::nullopt},                {"abc", 2, P, std::nullopt},
        {"1e400", 2, P, std::nullopt},
    };
    for (const Caso& c : casi)
        EXPECT_EQ(ControllaTestoLivello(QString::fromUtf8(c.testo), c.preset, c.sep), c.atteso) << c.testo;
    // 2.34 V is count 119, and 119 reads back as "2,33", so a typed level does not survive a trip
    // through its count. Counts are held to 0..255, as 5 and -1 show.
    EXPECT_EQ(ConteggioDaVolt(2.34), 119);
    EXPECT_EQ(VoltDaConteggio(119, V), QStringLiteral("2,33"));
    EXPECT_EQ(ConteggioDaVolt(1), 51);
    EXPECT_EQ(ConteggioDaVolt(1.6), 82);
    EXPECT_EQ(ConteggioDaVolt(0.8), 41);
    EXPECT_EQ(ConteggioDaVolt(5), 255);
    EXPECT_EQ(ConteggioDaVolt(-1), 0);
    // Whichever of "." and "," is present is swapped for the separator; with a separator that is
    // neither, the text is kept unchanged.
    EXPECT_EQ(NormalizzaSeparatore(QStringLiteral("1.5"), V), QStringLiteral("1,5"));
    EXPECT_EQ(NormalizzaSeparatore(QStringLiteral("1,5"), P), QStringLiteral("1.5"));
    EXPECT_EQ(NormalizzaSeparatore(QStringLiteral("1,5"), QStringLiteral("'")), QStringLiteral("1,5"));
}

TEST(ModificheLambda, ListeDiModifiche)
{
    QStringList rpm;
    // Twelve rpm breakpoints 0, 500 … 5500, with entry 3 made unreadable. That entry goes into the
    // list as 0, and each entry's field equals its index.
    for (int i = 0; i < 12; ++i)
        rpm << QString::number(500 * i);
    rpm[3] = QStringLiteral("x");
    const ListaModifiche a = ListaAsseRpm(rpm, P);
    ASSERT_EQ(a.size(), 12u);
    EXPECT_EQ(a[2].Campo, 2);
    EXPECT_EQ(a[2].Valore, 1000);
    EXPECT_EQ(a[3].Valore, 0);
    // Four load entries; the last one is field 15.
    const ListaModifiche b = ListaAsseCarico({"10", "20", "30", "40"}, P);
    ASSERT_EQ(b.size(), 4u);
    EXPECT_EQ(b[3].Campo, 15);
    EXPECT_EQ(b[3].Valore, 40);
    QStringList celle;
    for (int r = 0; r < 4; ++r)
        for (int c = 0; c < 12; ++c)
            celle << QString::number(r * 12 + c - 100);
    // Cells go in row by row with signed counts -100 to -53. The list comes out column by column
    // with each count raised by 127, and every entry has a zero mask.
    const ListaModifiche t = ListaTabellaEmul(celle, QStringLiteral("1"), P);
    ASSERT_EQ(t.size(), 48u);
    // Entry 4 c + r holds field 16 + 4 c + r: column 2, row 1.
    EXPECT_EQ(t[9].Campo, 25);
    // The cell at row 1, column 2 is celle[14], value -86, stored as 41.
    EXPECT_EQ(t[9].Valore, 1 * 12 + 2 - 100 + 127);
    for (const Modifica& m : t)
        EXPECT_EQ(m.Maschera, 0);
}

TEST(ModificheLambda, TestiDellaTabellaERitornoAiCampi)
{
    // Counts 100 + k are given in field order, four to a column. TestiTabellaEmul lays them out
    // row by row and writes each less 127, so entry 9 shows -18 and entry 47 (row 3, column 11)
    // shows 20.
    std::array<int32_t, Lambda::NumCelle> t{};
    for (size_t k = 0; k < t.size(); ++k)
        t[k] = 100 + static_cast<int32_t>(k);
    const QStringList testi = TestiTabellaEmul(t, QStringLiteral("1"));
    ASSERT_EQ(testi.size(), 48);
    // By row then column: row 1, column 2 is entry 4 x 2 + 1.
    EXPECT_EQ(testi[1 * 12 + 2], QString::number(100 + 9 - 127));
    EXPECT_EQ(testi[3 * 12 + 11], QString::number(100 + 47 - 127));
    // Read back from the grid, every count goes back to its own field.
    const ListaModifiche l = ListaTabellaEmul(testi, QStringLiteral("1"), P);
    ASSERT_EQ(l.size(), 48u);
    for (size_t k = 0; k < l.size(); ++k) {
        EXPECT_EQ(l[k].Campo, 16 + static_cast<int>(k));
        EXPECT_EQ(l[k].Valore, t[k]) << k;
    }
    // A missing breakpoint is a null text, which the refresh leaves alone.
    const QStringList asse = TestiAsse(std::array<std::optional<int32_t>, 3>{0, std::nullopt, 300});
    EXPECT_EQ(asse, QStringList({"0", QString(), "300"}));
    EXPECT_TRUE(asse[1].isNull());
}

TEST(ModificheLambda, CellaDelMarcatore)
{
    // CellaMarcatore gives the column and row of the last breakpoint at or below each value. A
    // value below the first breakpoint maps to index 0, and one above the last maps to the last
    // index. So 1499 rpm falls in column 1 (1000), and 99 load falls in row 0.
    const QStringList rpm{"800", "1000", "1500", "2000", "2500", "3000", "3500", "4000", "4500", "5000", "5500", "6000"};
    const QStringList carico{"0", "100", "200", "300"};
    using C = std::pair<int, int>;
    EXPECT_EQ(CellaMarcatore(rpm, carico, 1500, 100, P), C(2, 1));  // on a breakpoint
    EXPECT_EQ(CellaMarcatore(rpm, carico, 1499, 99, P), C(1, 0));
    EXPECT_EQ(CellaMarcatore(rpm, carico, 500, -5, P), C(0, 0));    // below the first
    EXPECT_EQ(CellaMarcatore(rpm, carico, 9000, 900, P), C(11, 3)); // above the last
    EXPECT_EQ(CellaMarcatore(rpm, carico, 6000, 300, P), C(11, 3));
    // A single empty breakpoint, or an empty axis, gives no cell at all.
    QStringList vuoto = rpm;
    vuoto[0].clear();
    EXPECT_FALSE(CellaMarcatore(vuoto, carico, 1500, 100, P));
    EXPECT_FALSE(CellaMarcatore({}, carico, 1500, 100, P));
}

} // namespace
