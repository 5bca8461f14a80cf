// The rule that applies an edit list to a message's values, and the page
// refresh that follows it offline.
#include "FixtureScritture.h"

#include "ecu/Modifiche.h"

namespace {

// Builds a message of n fields, each of type "UW" with scale 1, at positions 6, 8, 10 and so on,
// holding the given values.
Messaggio MessaggioDiProva(std::vector<int32_t> valori)
{
    Messaggio m;
    const size_t n = valori.size();
    m.TipoCampo.assign(n, "UW");
    m.ScalaCampo.assign(n, 1);
    for (size_t k = 0; k < n; ++k)
        m.PosCampo.push_back(static_cast<int32_t>(6 + 2 * k));
    m.Valore = std::move(valori);
    return m;
}

// A named case: the values before, the edit list applied, and the values expected after it.
struct CasoModifiche {
    const char* nome;
    std::vector<int32_t> prima;
    ListaModifiche lista;
    std::vector<int32_t> dopo;
};

class ApplicaModificheTabella : public FixtureScritture, public ::testing::WithParamInterface<CasoModifiche> {};

// Both forms of the rule must give the same values for a list that fits the message.
TEST_P(ApplicaModificheTabella, GivesTheExpectedValues)
{
    const CasoModifiche& c = GetParam();
    Messaggio m = MessaggioDiProva(c.prima);
    ApplicaModifiche(m, c.lista);
    EXPECT_EQ(m.Valore, c.dopo);

    // The writers use the same rule.
    Messaggio w = MessaggioDiProva(c.prima);
    EXPECT_TRUE(ApplicaListaAiValori(w, c.lista));
    EXPECT_EQ(w.Valore, c.dopo);
}

// Each edit is {value, field, mask}: a zero mask or a negative one assigns the value; otherwise a
// non-zero value sets the mask bits and a zero value clears them, as in 0xFF & ~0x44 = 0xBB. Edits
// apply in order, and any edit with a negative field is skipped.
INSTANTIATE_TEST_SUITE_P(
    Casi, ApplicaModificheTabella,
    ::testing::Values(
        CasoModifiche{"assign", {1, 2, 3}, {{77, 1, 0}}, {1, 77, 3}},
        CasoModifiche{"negative mask assigns", {1, 2, 3}, {{9, 2, -5}}, {1, 2, 9}},
        CasoModifiche{"set bit with any non-zero value", {0x01, 0, 0}, {{7, 0, 0x20}}, {0x21, 0, 0}},
        CasoModifiche{"clear bits 2 and 6 only", {0xFF, 0, 0}, {{0, 0, 0x44}}, {0xBB, 0, 0}},
        CasoModifiche{"negative Campo skipped", {1, 2, 3}, {{50, -1, 0}, {60, -7, 0x10}}, {1, 2, 3}},
        CasoModifiche{"empty form changes nothing", {1, 2, 3}, {{0, -1, 0}}, {1, 2, 3}},
        CasoModifiche{"assignment then bit edit", {0, 0, 0}, {{0x10, 1, 0}, {1, 1, 0x03}}, {0, 0x13, 0}},
        CasoModifiche{"two assignments keep the second", {0, 0, 0}, {{5, 2, 0}, {6, 2, 0}}, {0, 0, 6}},
        CasoModifiche{"set then clear the same bit", {0, 0, 0}, {{1, 0, 0x08}, {0, 0, 0x08}}, {0, 0, 0}},
        CasoModifiche{"32-bit values", {0, 0, 0}, {{-1, 0, 0}, {0, 0, 0x7FFF0000}}, {static_cast<int32_t>(0x8000FFFFu), 0, 0}}),
    [](const ::testing::TestParamInfo<CasoModifiche>& i) {
        // Googletest parameter names must be letters, digits or underscores, so "32-bit values"
        // becomes "32_bit_values".
        std::string s = i.param.nome;
        for (char& ch : s)
            if (!isalnum(static_cast<unsigned char>(ch)))
                ch = '_';
        return s;
    });

// Field 2 does not exist in a two-field message, and neither does field 40. The offline form still
// applies {5, 0, 0}, giving {5, 2}; the writers' form rejects the whole list and leaves {1, 2}.
TEST_F(FixtureScritture, AFieldBeyondTheMessageIsNeverWritten)
{
    Messaggio m = MessaggioDiProva({1, 2});
    const ListaModifiche lista{{5, 0, 0}, {9, 2, 0}, {1, 40, 0x01}};
    // The offline form skips the entries it cannot apply ...
    ApplicaModifiche(m, lista);
    EXPECT_EQ(m.Valore, (std::vector<int32_t>{5, 2}));
    // ... the writers' form refuses the whole list and changes nothing.
    Messaggio w = MessaggioDiProva({1, 2});
    EXPECT_FALSE(ApplicaListaAiValori(w, lista));
    EXPECT_EQ(w.Valore, (std::vector<int32_t>{1, 2}));
}

// Emptying a list leaves its empty form, a single entry with field -1. ModificheVuote accepts both
// that form and a list with no entries, but not a real edit of field 0.
TEST_F(FixtureScritture, EmptyFormIsOneEntryWithCampoMinusOne)
{
    ListaModifiche l{{1, 0, 0}, {2, 3, 4}};
    SvuotaModifiche(l);
    EXPECT_TRUE(FormaVuota(l));
    EXPECT_TRUE(ModificheVuote(l));
    EXPECT_TRUE(ModificheVuote(ListaModifiche{}));
    EXPECT_FALSE(ModificheVuote(ListaModifiche{{0, 0, 0}}));
}

// A page number and the refreshes, in order, that an offline edit must trigger when that page is
// in front.
struct CasoPagina {
    int scheda;
    std::vector<std::string> attesi;
};

class ApplicaModifichePagina : public FixtureScritture, public ::testing::WithParamInterface<CasoPagina> {};

// An offline edit refreshes only the current page: page 19 refreshes two views, pages 0 and 22
// none.
TEST_P(ApplicaModifichePagina, RefreshesOnlyThePageInFront)
{
    RegistraAggiornamenti();
    SchedaCorrente = GetParam().scheda;
    Messaggio m = MessaggioDiProva({1});
    ApplicaModifiche(m, {{2, 0, 0}});
    EXPECT_EQ(aggiornamenti, GetParam().attesi);
}

INSTANTIATE_TEST_SUITE_P(
    Pagine, ApplicaModifichePagina,
    ::testing::Values(CasoPagina{3, {"Iniettori(True)"}}, CasoPagina{4, {"Livello"}}, CasoPagina{2, {"Config"}},
                      CasoPagina{19, {"ObdSelezioni", "ObdVisualizzazione"}}, CasoPagina{17, {"Lambda"}},
                      CasoPagina{11, {"Errori"}}, CasoPagina{21, {"Service(True)"}}, CasoPagina{0, {}},
                      CasoPagina{22, {}}));

// Only messages 2, 3, 11, 12, 14 and 15 have an edit list; any other number gives null.
TEST_F(FixtureScritture, EachWritableMessageHasItsList)
{
    EXPECT_EQ(ListaDelMessaggio(2), &ModificheMessaggio2);
    EXPECT_EQ(ListaDelMessaggio(3), &ModificheMessaggio3);
    EXPECT_EQ(ListaDelMessaggio(11), &ModificheMessaggio11);
    EXPECT_EQ(ListaDelMessaggio(12), &ModificheMessaggio12);
    EXPECT_EQ(ListaDelMessaggio(14), &ModificheMessaggio14);
    EXPECT_EQ(ListaDelMessaggio(15), &ModificheMessaggio15);
    for (int n : {0, 1, 4, 5, 6, 13, 16})
        EXPECT_EQ(ListaDelMessaggio(n), nullptr) << n;
}

} // namespace
