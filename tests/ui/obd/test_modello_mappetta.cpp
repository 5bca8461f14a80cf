// The arithmetic of the small OBD map and of the hint window: load bands,
// font sizes, the window's use of the request slot, the OBD texts, the hints
// from the petrol samples and the live suggestion.
#include "core/Globali.h"
#include "obd/ModelloMappetta.h"

#include <gtest/gtest.h>

using namespace Mappetta;

// Bands are measured from the map's top 600 plus one row of 300, so band 0 starts at 900. Each
// band is its row count × 300 less 30, and the last band runs to the given bottom 600 + 16 × 300.
TEST(ModelloMappetta, LoadBands)
{
    // Bytes 10 and 17: 6 rows, 5 rows, the rest (rows of 300 twips).
    const Bande b = CalcolaBande(10, 17, 600, 300, 300, 600 + 16 * 300);
    EXPECT_EQ(b.alto[0], 900);
    EXPECT_EQ(b.altezza[0], 6 * 300 - 30);
    EXPECT_EQ(b.alto[1], 900 + 6 * 300);
    EXPECT_EQ(b.altezza[1], 5 * 300 - 30);
    EXPECT_EQ(b.alto[2], 900 + 11 * 300);
    EXPECT_EQ(b.alto[2] + b.altezza[2], 600 + 16 * 300);
    // A band of no row, and a boundary past the map: never below zero.
    const Bande v = CalcolaBande(0, 0, 600, 300, 300, 5400);
    EXPECT_EQ(v.altezza[0], 0);
    EXPECT_EQ(v.altezza[1], 0);
    EXPECT_GT(v.altezza[2], 0);
    const Bande w = CalcolaBande(20, 5, 600, 300, 300, 5400);
    for (int k = 0; k < 3; ++k) {
        EXPECT_GE(w.altezza[size_t(k)], 0) << k;
        EXPECT_LE(w.alto[size_t(k)] + w.altezza[size_t(k)], 5400) << k;
    }
    const Bande x = CalcolaBande(255, 255, 600, 300, 300, 5400);
    EXPECT_LE(x.alto[0] + x.altezza[0], 5400);
}

TEST(ModelloMappetta, FontSizesAndLayout)
{
    // The thresholds are strict: above 19000 gives 12, above 17625 gives 11, above 15765 gives 10,
    // and anything else gives 9.
    EXPECT_EQ(DimFontMappetta(19001), 12);
    EXPECT_EQ(DimFontMappetta(19000), 11);
    EXPECT_EQ(DimFontMappetta(17626), 11);
    EXPECT_EQ(DimFontMappetta(17625), 10);
    EXPECT_EQ(DimFontMappetta(15766), 10);
    EXPECT_EQ(DimFontMappetta(15765), 9);
    // Below 300 × 300 there is no layout. In a valid layout the grid is exactly 9 columns by 16
    // rows, and the buttons start 75 below it.
    EXPECT_FALSE(CalcolaLayoutMappetta(299, 299).has_value());
    const auto l = CalcolaLayoutMappetta(9600, 8100);
    ASSERT_TRUE(l.has_value());
    EXPECT_EQ(l->griglia.width(), 9 * l->larghezzaColonna);
    EXPECT_EQ(l->griglia.height(), 16 * l->altezzaRiga);
    EXPECT_EQ(l->pulsanti[0].top(), l->griglia.top() + l->griglia.height() + 75);
    EXPECT_LE(l->banco2[3].right(), 9600);
    EXPECT_LE(l->banco2[3].bottom(), 8100);
    EXPECT_GT(l->banco1[0].top(), l->breveTermine.bottom()) << "captions above the rows";
}

TEST(ModelloMappetta, SlotIsNeverTakenFromAnotherPage)
{
    // The window may write only over its own reservation. When another page has posted (7), the
    // write is refused and the slot is left alone.
    int32_t slot = CodiceRiservato;
    EXPECT_TRUE(ScriviSlot(slot, 38));
    EXPECT_EQ(slot, 38);
    slot = 7; // another page posted while the dialog was open
    EXPECT_FALSE(ScriviSlot(slot, 38));
    EXPECT_EQ(slot, 7);
    // FineTick clears the slot only while it still holds the reservation. Another page's request
    // survives, and once cleared the slot takes the next write.
    FineTick(slot);
    EXPECT_EQ(slot, 7);
    slot = CodiceRiservato;
    FineTick(slot);
    EXPECT_EQ(slot, 0) << "the reservation alone goes";
    EXPECT_TRUE(ScriviSlot(slot, 32));
}

TEST(ModelloMappetta, TestiDellaGriglia)
{
    // Cells are signed bytes. A row heading is the row × the unit (3 × 64 = 192), followed by the
    // optional value when present. A column heading is the column × 512, so 8 gives 4096.
    EXPECT_EQ(TestoCella(255), QStringLiteral("-1"));
    EXPECT_EQ(TestoCella(128), QStringLiteral("-128"));
    EXPECT_EQ(TestoCella(127), QStringLiteral("127"));
    EXPECT_EQ(IntestazioneRiga(3, 64, 8), QStringLiteral("192 8"));
    EXPECT_EQ(IntestazioneRiga(15, 128, std::nullopt), QStringLiteral("1920"));
    EXPECT_EQ(IntestazioneColonna(0), QStringLiteral("0"));
    EXPECT_EQ(IntestazioneColonna(8), QStringLiteral("4096"));
}

TEST(ModelloMappetta, HintsFromThePetrolSamples)
{
    // The samples start at byte 6 of a 127-byte frame.
    auto tabella = [](std::vector<int> celle) {
        QByteArray t(127, '\0');
        for (size_t i = 0; i < celle.size(); ++i)
            t[int(6 + i)] = char(celle[i] & 0xFF);
        return t;
    };
    struct Caso {
        const char* nome;
        QByteArray tbenz;
        bool valido;
        int massimo, minimo, differenza, obiettivo;
    };
    // Eleven samples are enough for a valid hint and ten are too few. An empty frame gives zeros
    // and a minimum difference of 1.
    const std::vector<Caso> casi = {
        {"-2 to 5", tabella({-2, -1, 0, 1, 2, 3, 4, 5, 5, 4, 3, 2}), true, 5, -2, 4, 2},
        {"max - min = 5", tabella({1, 2, 3, 4, 5, 6, 6, 6, 6, 6, 6, 6}), true, 6, 1, 4, 3},
        {"all equal", tabella(std::vector<int>(11, 7)), true, 7, 7, 1, 7},
        {"10 cells: too few", tabella(std::vector<int>(10, 3)), false, 3, 3, 1, 3},
        {"-128 cells", tabella(std::vector<int>(12, 128)), true, -128, -128, 1, -128},
        {"empty table", QByteArray(), false, 0, 0, 1, 0},
    };
    for (const Caso& c : casi) {
        const SuggerimentoBenzina s = CalcolaSuggerimentoBenzina(c.tbenz);
        EXPECT_EQ(s.valido, c.valido) << c.nome;
        EXPECT_EQ(s.massimo, c.massimo) << c.nome;
        EXPECT_EQ(s.minimo, c.minimo) << c.nome;
        EXPECT_EQ(s.differenzaMinima, c.differenza) << c.nome;
        EXPECT_EQ(s.obiettivo, c.obiettivo) << c.nome;
    }
    const QStringList rpm{"0", "512", "1024", "1536", "2048", "2560", "3072", "3584"};
    // With first argument 1 the item after index 2 is taken ("1536 Rpm"). Index 7 has no item
    // after it, so the text falls back to " --- %", as it does with an empty list.
    EXPECT_EQ(TestoSuggerimentoLive(1, 2, 0, rpm), QStringLiteral("1536 Rpm"));
    EXPECT_EQ(TestoSuggerimentoLive(1, 7, 0, rpm), QStringLiteral(" --- %")) << "item 8 of 8";
    EXPECT_EQ(TestoSuggerimentoLive(0, 7, 3, rpm), QStringLiteral("2048 %"));
    EXPECT_EQ(TestoSuggerimentoLive(0, 0, 3, {}), QStringLiteral(" --- %"));
}
