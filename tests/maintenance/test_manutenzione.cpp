// The arithmetic of the error and service windows: the error list, the state
// cells, the flag switch, the hours texts and the edits of message 2.
#include "ui/maintenance/FrmError.h"
#include "ui/maintenance/FrmService.h"
#include "maintenance/Manutenzione.h"

#include <gtest/gtest.h>
#include <string>

namespace {

using Stati = std::array<QString, 3>;

TEST(ElencoErrori, EntriesParsedAsDescriptionAndThreeStateTexts)
{
    struct Caso {
        QString voce;
        VoceErrore atteso;
    };
    const std::vector<Caso> casi = {
        {"  Rpm signal ?OK|Missing|Implausible?", {"Rpm signal", {"OK", "Missing", "Implausible"}}},
        {"No question mark", {"No question mark", {"", "", ""}}},
        {"Two states?OK|Bad?", {"Two states", {"OK", "Bad", ""}}},
        {"Open end?OK|A|B|C|D", {"Open end", {"OK", "A", "B"}}},
        {"Blanks kept? OK | x ?tail?", {"Blanks kept", {" OK ", " x ", ""}}},
        {"?OK|A|B?", {"", {"OK", "A", "B"}}},
        {"", {"", {"", "", ""}}},
    };
    for (const Caso& c : casi)
        EXPECT_EQ(AnalizzaVoceErrore(c.voce), c.atteso) << c.voce.toStdString();
}

TEST(ElencoErrori, MarkersTheLastOfEachCountAndAMissingOneGivesNothing)
{
    const QStringList base = {"title", "[ERROR_ECU_max_255]", "old?x", "[END_ERROR_ECU]",
                              "[ERROR_ECU_max_255]", "E0?a|b|c?", "?", "E2", "[END_ERROR_ECU]", "after"};
    const auto elenco = ElencoErrori(base);
    ASSERT_TRUE(elenco);
    ASSERT_EQ(elenco->size(), 3u);
    EXPECT_EQ((*elenco)[0].descrizione, "E0");
    // An empty description keeps its place: the next error keeps its number.
    EXPECT_TRUE((*elenco)[1].descrizione.isEmpty());
    EXPECT_EQ((*elenco)[2].descrizione, "E2");

    EXPECT_FALSE(ElencoErrori({"[ERROR_ECU_max_255]", "E0"}));
    EXPECT_FALSE(ElencoErrori({"E0", "[END_ERROR_ECU]"}));
    EXPECT_FALSE(ElencoErrori({"[END_ERROR_ECU]", "E0", "[ERROR_ECU_max_255]"}));

    // The rows stop at the 32 errors message 4 carries.
    QStringList lungo = {"[ERROR_ECU_max_255]"};
    for (int k = 0; k < 40; ++k)
        lungo << QStringLiteral("E%1?ok?").arg(k);
    lungo << "[END_ERROR_ECU]";
    const auto tagliato = ElencoErrori(lungo);
    ASSERT_TRUE(tagliato);
    EXPECT_EQ(tagliato->size(), 32u);
    EXPECT_EQ(tagliato->back().descrizione, "E31");
}

TEST(ElencoErrori, LabelsCarryTheWholeNumber)
{
    EXPECT_EQ(EtichettaErrore(0), "Err 00");
    EXPECT_EQ(EtichettaErrore(5), "Err 05");
    EXPECT_EQ(EtichettaErrore(31), "Err 31");
    EXPECT_EQ(EtichettaErrore(100), "Err 100");
}

TEST(StatoErrore, CellTextByValueWithTheInjectorError)
{
    const Stati s = {"OK", "Short", "Open"};
    const Stati iniettore = {"OK", " faulty", " faulty"};
    struct Caso {
        int errore;
        std::optional<int32_t> v;
        Stati stati;
        QString atteso;
    };
    const std::vector<Caso> casi = {
        {3, 0, s, "OK"},        {3, 1, s, "Short"},  {3, 2, s, "Open"},  {3, 7, s, "OK"},
        {3, -1, s, "OK"},       {3, std::nullopt, s, ""},
        {20, 3, iniettore, " Inj 3 faulty"},         {20, 1, iniettore, " Inj 1 faulty"},
        {20, 8, iniettore, " Inj 8 faulty"},         {20, 0, iniettore, "OK"},
        {20, 9, iniettore, "OK"},                    {20, std::nullopt, iniettore, ""},
        {21, 3, s, "OK"},
    };
    for (const Caso& c : casi)
        EXPECT_EQ(TestoStatoErrore(c.errore, c.v, c.stati), c.atteso) << c.errore << " " << c.v.value_or(-99);
}

TEST(FlagErrore, ClickOnEitherColumn)
{
    struct Caso {
        int32_t flag;
        int colonna;
        int32_t atteso;
    };
    const std::vector<Caso> casi = {
        {3, 8, 0}, {0, 7, 3}, {1, 7, 3}, {2, 8, 1}, {0, 8, 1}, {1, 8, 0}, {3, 7, 1}, {2, 7, 0},
        // Bits above the two flags are kept.
        {0x10 | 3, 8, 0x10}, {0x10, 7, 0x13},
    };
    for (const Caso& c : casi)
        EXPECT_EQ(FlagDopoClick(c.flag, c.colonna), c.atteso) << c.flag << " col " << c.colonna;
}

TEST(OreServizio, CounterTextsAndTimeToService)
{
    EXPECT_EQ(TestoContatore(12, 34), " 12.34");
    EXPECT_EQ(TestoContatore(12, 75), " 13.15");
    EXPECT_EQ(TestoContatore(0, 0), " 0.00");
    EXPECT_EQ(TestoContatore(65535, 12), " - - ");
    EXPECT_EQ(TestoContatore(65534, 59), " 65534.59");
    EXPECT_EQ(TestoOreMinuti(-30), "0.30");
    EXPECT_EQ(TestoOreMinuti(754), "12.34");

    struct Caso {
        int32_t intervallo, dalServizio, minuti;
        QString testo;
        bool nessuno, scaduto;
    };
    const std::vector<Caso> casi = {
        {0, 499, 30, " - - ", true, false},
        {500, 499, 30, " 0.30", false, false},
        {500, 500, 0, " 0.00", false, false},
        {500, 500, 30, " - 0.30", false, true},
        {500, 0, 0, " 500.00", false, false},
        {100, 250, 5, " - 150.05", false, true},
    };
    for (const Caso& c : casi) {
        const TestoServizio t = TestoAlServizio(c.intervallo, c.dalServizio, c.minuti);
        EXPECT_EQ(t.testo, c.testo) << c.intervallo << " " << c.dalServizio;
        EXPECT_EQ(t.nessunIntervallo, c.nessuno);
        EXPECT_EQ(t.scaduto, c.scaduto);
    }
}

TEST(OreServizio, IntervalListKeepsWholeHoursOnly)
{
    const QStringList righe = {"[CmbService]", "1|2", "x", "[CmbService]", "100|abc|200.5| 300|-5|40000|32767|0"};
    const auto voci = VociIntervallo(righe);
    ASSERT_TRUE(voci);
    const std::vector<VoceIntervallo> attese = {{"100", 100}, {" 300", 300}, {"32767", 32767}, {"0", 0}};
    EXPECT_EQ(*voci, attese);
    EXPECT_FALSE(VociIntervallo({"[CmbServiceX]", "1|2"}));
    const auto vuota = VociIntervallo({"[CmbService]"});
    ASSERT_TRUE(vuota);
    EXPECT_TRUE(vuota->empty());
}

std::vector<std::array<int32_t, 2>> CampiValori(const ListaModifiche& l)
{
    std::vector<std::array<int32_t, 2>> v;
    for (const Modifica& m : l) {
        EXPECT_EQ(m.Maschera, 0);
        v.push_back({m.Campo, m.Valore});
    }
    return v;
}

TEST(OreServizio, EditsOnlineAndOffline)
{
    using V = std::vector<std::array<int32_t, 2>>;
    EXPECT_EQ(CampiValori(ModificheIntervallo(0, false)), (V{{9, 32768}}));
    EXPECT_EQ(CampiValori(ModificheIntervallo(1000, false)), (V{{9, 33768}}));
    EXPECT_EQ(CampiValori(ModificheCancellazione(Contatore::AlServizio, 500)), (V{{9, 33268}}));
    EXPECT_EQ(CampiValori(ModificheCancellazione(Contatore::Gas, 500)), (V{{3, 65535}}));
    EXPECT_EQ(CampiValori(ModificheCancellazione(Contatore::Benzina, 500)), (V{{4, 65535}}));
    // Offline the copy takes the interval as an ECU reads it back, never the
    // command value, and no count of the ECU's restarts in it.
    EXPECT_EQ(CampiValori(ModificheIntervallo(750, true)), (V{{9, 750}}));
    EXPECT_EQ(CampiValori(ModificheIntervallo(0, true)), (V{{9, 0}}));
}

TEST(Layout, ErrorWindowAtItsDesignSize)
{
    const LayoutFrmError l = CalcolaLayoutFrmError(10425, 5805);
    EXPECT_EQ(l.griglia, QRect(104, 58, 10192, 4756));
    EXPECT_EQ(l.pulsante.top(), 58 + 4756 + 58 - 30);
    EXPECT_EQ(l.pulsante.height(), 580);
    EXPECT_EQ(l.colonne, (std::array<int, 9>{1200, 2900, 2100, 2100, 0, 0, 0, 750, 750}));
    EXPECT_EQ(l.altezzaRiga, 464);
    // The shown columns fit in the grid; the button stays inside the window.
    int somma = 0;
    for (int c : l.colonne)
        somma += c;
    EXPECT_LT(somma, l.griglia.width());
    EXPECT_LT(l.pulsante.bottom(), 5805 - 300 - 30);
}

TEST(Layout, ErrorWindowFlagColumnsWidenForTheirCaption)
{
    // Design size: w = 10, a grid of 10192 twips whose columns take 9800;
    // state columns 2100 twips, flag columns 750.
    const struct {
        int larghezza, flag, stati, bordi;
        int attesoStato, attesoFlag;
    } casi[] = {
        {10425, 0, 0, 0, 2100, 750},          // nothing measured: the plain layout
        {10425, 600, 1500, 240, 2100, 750},   // the caption fits 750: never narrower
        {10425, 810, 1200, 240, 2100, 810},   // the grid's empty room is enough
        {10425, 885, 0, 0, 2100, 885},        // ... with no frame or scroll bar to keep
        {10425, 885, 1965, 240, 2041, 885},   // 76 from the grid, 59 from each state column
        {10425, 1200, 1965, 240, 1965, 961},  // the state texts bound what they give
        {10425, 1200, 2400, 240, 2100, 826},  // state texts wider than their column: only the empty room
        {10425, 1200, 2100, 392, 2100, 750},  // no room anywhere: 750 stays
        {15500, 885, 1965, 240, 3150, 885},   // a wider window (w = 15) has room enough at the right
    };
    for (const auto& c : casi) {
        const LayoutFrmError base = CalcolaLayoutFrmError(c.larghezza, 5805);
        const LayoutFrmError l = CalcolaLayoutFrmError(c.larghezza, 5805, {c.flag, c.stati, c.bordi});
        const std::string caso = std::to_string(c.larghezza) + "/" + std::to_string(c.flag) + "/"
                                 + std::to_string(c.stati) + "/" + std::to_string(c.bordi);
        EXPECT_EQ(l.colonne[2], c.attesoStato) << caso;
        EXPECT_EQ(l.colonne[3], c.attesoStato) << caso;
        EXPECT_EQ(l.colonne[7], c.attesoFlag) << caso;
        EXPECT_EQ(l.colonne[8], c.attesoFlag) << caso;
        // No other column or control moves, and the columns stay inside the
        // grid's frame and scroll bar.
        for (int k : {0, 1, 4, 5, 6})
            EXPECT_EQ(l.colonne[static_cast<size_t>(k)], base.colonne[static_cast<size_t>(k)]) << caso << " " << k;
        EXPECT_EQ(l.griglia, base.griglia) << caso;
        EXPECT_EQ(l.pulsante, base.pulsante) << caso;
        int somma = 0;
        for (int k : l.colonne)
            somma += k;
        EXPECT_LE(somma, l.griglia.width() - c.bordi) << caso;
    }
}

TEST(Layout, ServiceWindowRowsInsideTheWindow)
{
    const int w = 7245, h = 3105;
    const LayoutFrmService l = CalcolaLayoutFrmService(w, h);
    const int interna = w - 30, alta = h - 30 - 300;
    for (size_t i = 0; i < 4; ++i) {
        EXPECT_LE(l.etichette[i].right(), l.caselle[i].left());
        EXPECT_LT(l.caselle[i].bottom(), alta);
        if (i != 2) {
            EXPECT_LE(l.caselle[i].right(), l.pulsanti[i].left());
            EXPECT_LT(l.pulsanti[i].right(), interna);
        } else {
            EXPECT_TRUE(l.pulsanti[i].isEmpty());
        }
        if (i > 0) {
            EXPECT_LT(l.caselle[i - 1].bottom(), l.caselle[i].top());
        }
    }
    EXPECT_LT(l.titolo.bottom(), l.caselle[0].top());
}

} // namespace
