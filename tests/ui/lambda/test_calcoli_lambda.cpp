// The lambda page's arithmetic: counts and volts, the shared probe/filter
// field, the delay items, the preset edit lists, what the refresh shows and
// the layout in twips.
#include "core/ConfigScale.h"
#include "core/Globali.h"
#include "core/Messaggio.h"
#include "support/Supporto.h"
#include "ui/lambda/CalcoliLambda.h"

#include <QLocale>
#include <gtest/gtest.h>
#include <map>
#include <optional>

namespace {

// VoltDaConteggio turns a count into volts as text, with the trailing zeros dropped: 51 gives "1"
// and 128 gives "2.5", not "1.00" or "2.50". The same table is checked with both separators.
TEST(CalcoliLambda, VoltDaConteggioConPuntoEVirgola)
{
    struct Caso {
        int32_t n;
        const char* testo;
    };
    const Caso casi[] = {{0, "0"},      {1, "0.02"}, {50, "0.98"}, {51, "1"},
                         {127, "2.48"}, {128, "2.5"}, {255, "4.99"}, {5, "0.09"}};
    for (const Caso& c : casi) {
        EXPECT_EQ(VoltDaConteggio(c.n, QStringLiteral(".")), QString::fromLatin1(c.testo)) << c.n;
        // The comma expectation is the dot text with its separator swapped, so the digits must not
        // depend on which separator is asked for.
        QString virgola = QString::fromLatin1(c.testo);
        virgola.replace('.', ',');
        EXPECT_EQ(VoltDaConteggio(c.n, QStringLiteral(",")), virgola) << c.n;
    }
    // The program's separator is the default.
    const QString prima = SeparatoreDecimale;
    // With no separator argument, the program-wide SeparatoreDecimale is used. It is put back
    // afterwards (an EXPECT failure does not end the test), so later tests see the value they
    // started with.
    SeparatoreDecimale = QStringLiteral(",");
    EXPECT_EQ(VoltDaConteggio(127), QStringLiteral("2,48"));
    SeparatoreDecimale = prima;
}

// Millivolts of a preset level become a count held in 0..255: 1000 mV gives 50, 800 mV gives 40
// and 100 mV gives 4.
TEST(CalcoliLambda, LivelliDelPresetInConteggiTrattenutiNelByte)
{
    EXPECT_EQ(ConteggioDaMillivoltPreset(1000), 50);
    EXPECT_EQ(ConteggioDaMillivoltPreset(800), 40);
    EXPECT_EQ(ConteggioDaMillivoltPreset(100), 4);
    // 0 mV gives -1 before the clamp: a byte field would hold 255 (5 V).
    EXPECT_EQ(ConteggioDaMillivoltPreset(0), 0);
    // Below zero is held at 0, like the 0 mV case above.
    EXPECT_EQ(ConteggioDaMillivoltPreset(-500), 0);
    // 9000 mV lies past the byte's range and is held at 255.
    EXPECT_EQ(ConteggioDaMillivoltPreset(9000), 255);
}

// Field 70 carries the filter in its high nibble and probe 2 in its low one. Each merge replaces
// only its own nibble: the filter 3 into 0x21 gives 0x31, keeping the 1, and probe 2 gives 0x22,
// keeping the 2.
TEST(CalcoliLambda, FiltroESonda2CondividonoIlCampo70)
{
    EXPECT_EQ(UnisciFiltro(0x21, 3), 0x31);
    EXPECT_EQ(UnisciSonda2(0x21, 2), 0x22);
    EXPECT_EQ(UnisciFiltro(0x2F, 0), 0x0F);
    EXPECT_EQ(UnisciSonda2(0xF1, 0), 0xF0);
    // Filter 15 fills the whole high nibble, giving 0xF2.
    EXPECT_EQ(UnisciFiltro(0x02, 15), 0xF2);
}

// A high level is "beyond" its partner when it lies below the low level, and a low level when it
// lies above the high one. The confirmed count then uses the partner: the high 0.2 V against the
// low 0.8 V gives 41, the count of 0.8 V. Equal levels are not beyond, and 6.0 V is held at 255.
TEST(CalcoliLambda, LivelloConfermatoMaiOltreIlCompagno)
{
    struct Caso {
        double livello, compagno;
        bool alto;
        bool oltre;
        int32_t conteggio;
    };
    const Caso casi[] = {
        {0.8, 0.2, true, false, 41}, {0.2, 0.8, true, true, 41},   // a high level below its low one takes the low
        {0.2, 0.8, false, false, 10}, {0.8, 0.2, false, true, 10}, // a low level above its high one takes the high
        {0.5, 0.5, true, false, 26}, {0.5, 0.5, false, false, 26}, {6.0, 0.1, true, false, 255},
    };
    for (const Caso& c : casi) {
        SCOPED_TRACE(testing::Message() << c.livello << " " << c.compagno << " " << c.alto);
        EXPECT_EQ(LivelloOltreCompagno(c.livello, c.compagno, c.alto), c.oltre);
        EXPECT_EQ(ConteggioLivelloConfermato(c.livello, c.compagno, c.alto), c.conteggio);
    }
}

// LeggiListeScalaLambda takes the line after each section marker as that section's item list. A
// later marker of the same section replaces the earlier list.
TEST(CalcoliLambda, ListeDelFileScalaEErroriDaSegnalare)
{
    const QString ritardo = Lambda::SezioneRitardo;
    const QString filtro = Lambda::SezioneFiltro;
    struct Caso {
        const char* nome;
        QStringList righe;
        std::optional<QString> ritardo, filtro;
        int errori;
    };
    // An empty list of lines reports one error. Lines holding neither marker report none. A marker
    // with no line after it reports one, and so does a line after the filter marker that is itself
    // the delay marker (taken as the filter's items).
    const Caso casi[] = {
        {"no lines", {}, std::nullopt, std::nullopt, 1},
        {"both", {"x", ritardo, "0|5|10", filtro, "1|2"}, "0|5|10", "1|2", 0},
        {"neither", {"[Altro]", "1|2"}, std::nullopt, std::nullopt, 0},
        {"twice: the later", {ritardo, "0|5", ritardo, "0|7"}, "0|7", std::nullopt, 0},
        {"marker on the last line", {ritardo, "0|5", filtro}, "0|5", std::nullopt, 1},
        {"marker as the item line", {filtro, ritardo}, std::nullopt, ritardo, 1},
    };
    for (const Caso& c : casi) {
        SCOPED_TRACE(c.nome);
        const ListeScalaLambda l = LeggiListeScalaLambda(c.righe);
        EXPECT_EQ(l.ritardo, c.ritardo);
        EXPECT_EQ(l.filtro, c.filtro);
        EXPECT_EQ(l.errori, c.errori);
    }
    // The shipped file gives both lists without a report.
    ASSERT_NO_FATAL_FAILURE(CaricaRigheScaleSpedite());
    // RigheConfigScale is filled by CaricaRigheScaleSpedite just above; the shipped file must give
    // both lists with no error.
    const ListeScalaLambda spedite = LeggiListeScalaLambda(RigheConfigScale);
    EXPECT_TRUE(spedite.ritardo && spedite.filtro);
    EXPECT_EQ(spedite.errori, 0);
}

// Delay items are read as seconds and returned in milliseconds. Both separators are accepted under
// either default locale, and spaces are trimmed. 0.0025 s is 2.5 ms, which rounds to 2. Text that
// is no number, or empty, gives no value.
TEST(CalcoliLambda, RitardoLettoConPuntoOVirgolaInOgniLocale)
{
    for (const QLocale& locale : {QLocale::c(), QLocale(QLocale::Italian)}) {
        QLocale::setDefault(locale);
        EXPECT_EQ(RitardoMsDaVoce(QStringLiteral("1.5")), 1500);
        EXPECT_EQ(RitardoMsDaVoce(QStringLiteral("1,5")), 1500);
        EXPECT_EQ(RitardoMsDaVoce(QStringLiteral(" 0 ")), 0);
        EXPECT_EQ(RitardoMsDaVoce(QStringLiteral("0.0025")), 2); // 2.5 ms, halves to even
        EXPECT_FALSE(RitardoMsDaVoce(QStringLiteral("lungo")).has_value());
        EXPECT_FALSE(RitardoMsDaVoce(QString()).has_value());
    }
    // Gives back the C locale, the default the other tests start from.
    QLocale::setDefault(QLocale::c());
}

// IndiceRitardo picks the smallest item, in seconds, that is not shorter than the delay. 1500 ms
// picks "2" at index 2, 1 ms picks "1", and 6000 ms is longer than every item, giving -1.
TEST(CalcoliLambda, RitardoMostratoComeIlPiuPiccoloNonPiuCorto)
{
    const QStringList voci = {"0", "1", "2", "5"};
    struct Caso {
        int32_t ms;
        int indice;
    };
    for (const Caso& c : {Caso{1500, 2}, Caso{2000, 2}, Caso{0, 0}, Caso{6000, -1}, Caso{1, 1}})
        EXPECT_EQ(IndiceRitardo(voci, c.ms), c.indice) << c.ms;
    EXPECT_EQ(IndiceRitardo({"x", "3"}, 0), 1); // an item that is no number is passed over
    EXPECT_EQ(IndiceRitardo({}, 0), -1);
}

// With the table tag "1" a cell shows its count minus 127 (120 gives -7, 255 gives 128). With tag
// "0" or an empty tag it shows volts, using the program's separator.
TEST(CalcoliLambda, CellaPerModoDellaTabella)
{
    EXPECT_EQ(TestoCellaEmul(127, "1"), "0");
    EXPECT_EQ(TestoCellaEmul(120, "1"), "-7");
    EXPECT_EQ(TestoCellaEmul(130, "1"), "3");
    EXPECT_EQ(TestoCellaEmul(255, "1"), "128");
    const QString prima = SeparatoreDecimale;
    SeparatoreDecimale = QStringLiteral(".");
    EXPECT_EQ(TestoCellaEmul(127, "0"), "2.48");
    EXPECT_EQ(TestoCellaEmul(127, ""), "2.48");
    SeparatoreDecimale = prima;
}

// --- presets from the shipped scale file --------------------------------------

class PresetLambda : public ::testing::Test {
protected:
    // Each test starts from the ConfigScale tables as reset, with the probe types read from the
    // shipped ConfigScale.ini. The box recorder is a member, so it is already recording here, and
    // reading the shipped file must show no message box.
    void SetUp() override
    {
        AssicuraApplicazione();
        ReimpostaConfigScale();
        QStringList righe;
        CaricaFileScale(QStringLiteral(SOURCE_DIR "/data/lng/ConfigScale.ini"), righe);
        ASSERT_FALSE(righe.isEmpty());
        LeggiTipo_Inj_SensLevel_Lambda(righe);
        EXPECT_TRUE(box.mostrati.empty());
    }
    // Resets again, so that a test that rewrites TipiSondaLambda leaves no trace in later tests.
    void TearDown() override { ReimpostaConfigScale(); }
    RegistroBox box;
};

// The shipped table holds six probe types with codes 0 to 5 at positions 0 to 5, so looking up
// each code returns its own position.
TEST_F(PresetLambda, IlFileSpeditoHaICodici00A05InOrdine)
{
    ASSERT_EQ(TipiSondaLambda.size(), 6u);
    for (size_t i = 0; i < TipiSondaLambda.size(); ++i) {
        EXPECT_EQ(TipiSondaLambda[i].Codice, static_cast<int32_t>(i));
        EXPECT_EQ(CercaSondaLambda(static_cast<int16_t>(i)), static_cast<int32_t>(i));
        EXPECT_FALSE(TipiSondaLambda[i].Nome.isEmpty());
    }
}

// A preset makes one message 3 change (field 38 takes the code) and 52 message 11 changes: fields
// 65..68 take the four levels, then fields 16..63 take one shared cell value, each with mask 0.
// The tag tells the page which cell view to use.
TEST_F(PresetLambda, ListeDiModificheDeiPreset)
{
    struct Caso {
        int p;
        std::array<int32_t, 4> livelli;
        int32_t cella;
        const char* tag;
    };
    const Caso casi[] = {
        {1, {40, 4, 40, 4}, 22, "0"},    // 800 / 100 mV
        {5, {40, 4, 40, 4}, 127, "1"},   // offset table
        {0, {0, 0, 0, 0}, 127, "1"},     // no probe: 0 mV held at 0
        {2, {203, 50, 203, 50}, 126, "0"}, // 4000 / 1000 mV: 126.5, halves to even
    };
    for (const Caso& c : casi) {
        const auto m = CostruisciModifichePreset(c.p);
        ASSERT_TRUE(m.has_value()) << c.p;
        ASSERT_EQ(m->messaggio3.size(), 1u);
        EXPECT_EQ(m->messaggio3[0].Campo, 38);
        EXPECT_EQ(m->messaggio3[0].Valore, c.p);
        EXPECT_EQ(m->messaggio3[0].Maschera, 0);
        ASSERT_EQ(m->messaggio11.size(), 52u) << c.p;
        for (int k = 0; k < 4; ++k) {
            // Change k (0..3) is field 65 + k; from change 4 on, change k is field 16 + (k - 4),
            // so change 51 is field 63.
            EXPECT_EQ(m->messaggio11[k].Campo, 65 + k);
            EXPECT_EQ(m->messaggio11[k].Valore, c.livelli[static_cast<size_t>(k)]) << c.p << " " << k;
        }
        const int32_t cella = c.cella;
        for (int k = 4; k < 52; ++k) {
            EXPECT_EQ(m->messaggio11[k].Campo, 16 + (k - 4));
            EXPECT_EQ(m->messaggio11[k].Valore, cella) << c.p << " " << k;
            EXPECT_EQ(m->messaggio11[k].Maschera, 0);
        }
        EXPECT_EQ(m->tag, QString::fromLatin1(c.tag));
    }
}

// Codes outside the table are rejected; 70000 lies outside the 16-bit range as well.
TEST_F(PresetLambda, CodiceSconosciutoRifiutato)
{
    EXPECT_FALSE(CostruisciModifichePreset(6).has_value());
    EXPECT_FALSE(CostruisciModifichePreset(-1).has_value());
    EXPECT_FALSE(CostruisciModifichePreset(70000).has_value());
    // A table whose codes do not run 0, 1, 2: position 1 has no record.
    TipiSondaLambda = {TipoSondaLambda{"A", 0}, TipoSondaLambda{"B", 2}};
    EXPECT_TRUE(CostruisciModifichePreset(0).has_value());
    EXPECT_FALSE(CostruisciModifichePreset(1).has_value());
    // A stored code's position in the list; 65538 must not wrap onto code 2.
    EXPECT_EQ(PosizionePreset(2), 1);
    EXPECT_EQ(PosizionePreset(1), -1);
    EXPECT_FALSE(PosizionePreset(65538).has_value());
    EXPECT_FALSE(PosizionePreset(std::nullopt).has_value());
}

// --- the refresh model ---------------------------------------------------------

struct Valori {
    // Answers the refresh's reads by (message, field). A pair that is absent gives no value, which
    // the model treats as a field it does not have.
    std::map<std::pair<int, int>, int32_t> campi;
    std::optional<int32_t> operator()(int m, int f) const
    {
        auto i = campi.find({m, f});
        if (i == campi.end())
            return std::nullopt;
        return i->second;
    }
    // Every field of messages 2, 3, 5, 11 and 12 the refresh reads.
    static Valori Completi()
    {
        // The values are chosen to keep the outputs simple: preset code 1, 4 cylinders, OBD
        // protocol 3, emulation off and every lambda field at 0.
        Valori v;
        v.campi[{MsgStato, 2}] = 0;
        v.campi[{MsgConfigurazione, 38}] = 1;
        v.campi[{MsgProduzione, 6}] = 4;
        v.campi[{MsgObd, 1}] = 3;
        for (int f = 0; f <= 70; ++f)
            v.campi[{MsgLambda, f}] = 0;
        return v;
    }
};

// Reuses PresetLambda's set-up, so the model meets the shipped preset table.
class ModelloLambdaTest : public PresetLambda {};

// Emulation comes from bit 0x10 of status field 2; bit 0x8 is set in both cases. Code 0 enables
// nothing. Code 5 enables the post levels, delay and probes only with emulation. Code 1 and an
// unknown code (position -1) enable everything with emulation. Without emulation only the probe
// and filter lists are enabled, and not for code 0.
TEST_F(ModelloLambdaTest, AbilitazioniPerPresetEdEmulazione)
{
    struct Caso {
        int32_t codice; // message 3 field 38
        bool E;
        int P;
        bool ante, post, ritardo, sonde;
    };
    const Caso casi[] = {
        {0, true, 0, false, false, false, false}, {0, false, 0, false, false, false, false},
        {5, true, 5, false, true, true, true},    {5, false, 5, false, false, false, true},
        {1, true, 1, true, true, true, true},     {1, false, 1, false, false, false, true},
        {9, true, -1, true, true, true, true},    {9, false, -1, false, false, false, true},
    };
    for (const Caso& c : casi) {
        Valori v = Valori::Completi();
        v.campi[{MsgConfigurazione, 38}] = c.codice;
        v.campi[{MsgStato, 2}] = c.E ? 0x10 | 0x8 : 0x8;
        const ModelloLambda m = LambdaRefreshModel(v, 9, {"0", "1"});
        ASSERT_EQ(m.preset, c.P);
        EXPECT_EQ(m.livelliAnte, c.ante) << c.codice << c.E;
        EXPECT_EQ(m.livelliPost, c.post) << c.codice << c.E;
        EXPECT_EQ(m.abilEmula, c.E ? 1 : 0);
        EXPECT_EQ(m.tag, c.P == 5 ? QStringLiteral("1") : QStringLiteral("0"));
        const AbilitazioniListe a = CalcolaAbilitazioniListe(*m.preset, c.E);
        EXPECT_EQ(a.sondeEFiltro, c.sonde) << c.codice << c.E;
        EXPECT_EQ(a.ritardo, c.ritardo) << c.codice << c.E;
    }
}

// Field 69 is probe 1, shown only for 0..2. In field 70, probe 2 (low nibble) is shown only for
// 0..2 and the filter (high nibble) only for 0..8. For example 0x90 shows probe 2 as 0 and the
// filter as -1, and 0xF2 shows probe 2 and no filter.
TEST_F(ModelloLambdaTest, TipiEFiltroFuoriCampoSenzaSelezione)
{
    struct Caso {
        int32_t f69, f70;
        int sonda1, sonda2, filtro;
    };
    const Caso casi[] = {
        {2, 0x21, 2, 1, 2}, {3, 0x03, -1, -1, 0}, {-1, 0x80, -1, 0, 8}, {0, 0x90, 0, 0, -1}, {1, 0xF2, 1, 2, -1},
    };
    for (const Caso& c : casi) {
        Valori v = Valori::Completi();
        v.campi[{MsgLambda, 69}] = c.f69;
        v.campi[{MsgLambda, 70}] = c.f70;
        const ModelloLambda m = LambdaRefreshModel(v, 9, {});
        EXPECT_EQ(m.sonda1, c.sonda1) << c.f69;
        EXPECT_EQ(m.sonda2, c.sonda2) << c.f70;
        EXPECT_EQ(m.filtro, c.filtro) << c.f70;
    }
}

// The emulation is hidden only for 8 cylinders with protocol 3. A missing value leaves the answer
// unknown only when it could decide the case: 4 cylinders, or protocol 11, settle it alone.
TEST_F(ModelloLambdaTest, EmulazioneOEtichettaObdAdattativo)
{
    struct Caso {
        std::optional<int32_t> cilindri, protocollo;
        std::optional<bool> visibile;
    };
    const Caso casi[] = {
        {4, 11, true}, {4, 3, true}, {6, 11, true}, {6, 3, true}, {8, 11, true}, {8, 3, false},
        {4, std::nullopt, true}, {8, std::nullopt, std::nullopt}, {std::nullopt, 11, true},
        {std::nullopt, 3, std::nullopt},
    };
    for (const Caso& c : casi) {
        Valori v = Valori::Completi();
        // Both fields are erased first, so each case holds only the values it gives.
        v.campi.erase({MsgProduzione, 6});
        v.campi.erase({MsgObd, 1});
        if (c.cilindri)
            v.campi[{MsgProduzione, 6}] = *c.cilindri;
        if (c.protocollo)
            v.campi[{MsgObd, 1}] = *c.protocollo;
        EXPECT_EQ(LambdaRefreshModel(v, 1, {}).emulazioneVisibile, c.visibile)
            << c.cilindri.value_or(-1) << " " << c.protocollo.value_or(-1);
    }
}

// Fields 16..63 make the 48-cell table. Dropping fields 40..70 removes the table, the delay and
// the levels. The rpm axis cell 11 is still read, and the preset still comes from message 3.
TEST_F(ModelloLambdaTest, Messaggio11CortoSaltaLaTabella)
{
    Valori v = Valori::Completi();
    for (int f = 16; f <= 63; ++f)
        v.campi[{MsgLambda, f}] = f;
    const ModelloLambda intero = LambdaRefreshModel(v, 1, {});
    ASSERT_TRUE(intero.tabella.has_value());
    EXPECT_EQ((*intero.tabella)[0], 16);
    EXPECT_EQ((*intero.tabella)[47], 63);
    for (int f = 40; f <= 70; ++f)
        v.campi.erase({MsgLambda, f});
    const ModelloLambda corto = LambdaRefreshModel(v, 1, {});
    EXPECT_FALSE(corto.tabella.has_value());
    EXPECT_FALSE(corto.ritardo.has_value());
    EXPECT_FALSE(corto.livelli[0].has_value());
    EXPECT_TRUE(corto.assRpm[11].has_value());
    EXPECT_EQ(corto.preset, 1);
    // Without message 3 the preset steps are skipped, not guessed.
    v.campi.erase({MsgConfigurazione, 38});
    const ModelloLambda senza3 = LambdaRefreshModel(v, 1, {});
    EXPECT_FALSE(senza3.preset.has_value());
    EXPECT_FALSE(senza3.livelliAnte.has_value());
    EXPECT_FALSE(senza3.tag.has_value());
}

// --- layout ----------------------------------------------------------------------

TEST(LayoutLambdaTest, EsempioDiUnaPaginaLarga11700)
{
    // The numbers are page width, page height, list height and margin. Captions 6050 wide start at
    // 110 and the lists at 6270, 110 after the captions.
    const LayoutLambda l = CalcolaLayoutLambda(11700, 8000, 315, 150);
    auto r = [&l](const char* n) { return l.controlli.at(QString::fromLatin1(n)); };
    EXPECT_EQ(r("LblTipoSonda"), QRect(110, 80 + 75, 6050, 360));
    for (const char* n : {"CmbSondaSel", "CmbAbilEmula", "CmbSonda1", "CmbSonda2", "CmbRitardo", "CmbFiltro"}) {
        EXPECT_EQ(r(n).left(), 6270) << n;
        EXPECT_EQ(r(n).width(), 4620) << n;
        EXPECT_EQ(r(n).height(), 315) << n;
    }
    // Each list 60 above its caption; captions stacked by height + mh.
    EXPECT_EQ(r("CmbSondaSel").top(), r("LblTipoSonda").top() - 60);
    EXPECT_EQ(r("LblAbilEmula").top(), r("LblTipoSonda").top() + 360 + 80);
    EXPECT_EQ(r("CmbFiltro").top(), r("LblFiltro").top() - 60);
    EXPECT_EQ(r("LblAdatAttiva"), r("CmbAbilEmula"));
    for (const char* n : {"TxtEmulLevAltoAnte", "TxtEmulLevBassoAnte", "TxtEmulLevAltoPost", "TxtEmulLevBassoPost"}) {
        EXPECT_EQ(r(n).width(), 1430) << n;
        EXPECT_EQ(r(n).height(), 315) << n;
    }
    // Ante and post captions are 1650 wide with a gap of 110, so post starts at 8030 and its
    // fields at 8140. Each field is indented 110 under its caption.
    EXPECT_EQ(r("LblAnte"), QRect(6270, r("LblFiltro").top() + 440, 1650, 360));
    EXPECT_EQ(r("LblPost").left(), 6270 + 1650 + 110);
    EXPECT_EQ(r("TxtEmulLevAltoAnte").topLeft(), QPoint(6380, r("LblEmulLevAlto").top()));
    EXPECT_EQ(r("TxtEmulLevBassoPost").topLeft(), QPoint(8140, r("LblEmulLevBasso").top()));
    // The threshold frame spans the page less 150 on each side (11400). It starts 300 below the
    // usual 80 gap after the last level field.
    EXPECT_EQ(r("LblTabSoglie"), QRect(150, r("TxtEmulLevBassoPost").top() + 315 + 80 + 300, 11400, 3200));
    EXPECT_EQ(r("LblLambdaOut1"), QRect(150, r("LblTipoSonda").top(), 1980, 360));
    // The output field is centred under its 1980-wide caption: (1980 - 990) / 2 = 495.
    EXPECT_EQ(r("TxtLambdaOut1"), QRect(150 + 495, r("LblTipoSonda").top() + 440, 990, 315));
    EXPECT_EQ(r("LblLambdaOut2").top(), r("TxtLambdaOut1").top() + 315 + 80);
    EXPECT_EQ(r("TxtLambdaOut2").top(), r("LblLambdaOut2").top() + 360 + 80);
}

TEST(LayoutLambdaTest, GriglieNellaCornice)
{
    // W 11400, L 150, T 4000, H 8000.
    const GeometriaGriglie g = DimensionaGriglie(11400, 150, 4000, 8000);
    EXPECT_EQ(g.larghezzaCarico, 1245);              // 1254 cut to 15s
    // The bar grid starts 30 inside the frame's left edge, and each grid is its cells plus 30.
    EXPECT_EQ(g.GrdBar.left(), 180);
    EXPECT_EQ(g.GrdBar.width(), 1275);
    EXPECT_EQ(g.larghezzaColonna, 825);              // 10032 / 12 = 836 -> 825
    EXPECT_EQ(g.GrdRpm.width(), 825 * 12 + 30);
    EXPECT_EQ(g.GrdEmul.width(), g.GrdRpm.width());
    EXPECT_EQ(g.GrdEmul.left(), 180 + 1275);
    EXPECT_EQ(g.GrdRpm.left(), g.GrdEmul.left());
    EXPECT_EQ(g.altezzaRiga, 520);                   // 8 x 65
    // The top is taken from the unrounded row height, as the 7777 case below shows (505.505 x 2 /
    // 3 = 337.003).
    EXPECT_EQ(g.GrdRpm.top(), 4000 + 347);           // 520 / 3 x 2 = 346.67
    EXPECT_EQ(g.GrdRpm.height(), 550);
    EXPECT_EQ(g.GrdEmul.top(), g.GrdRpm.top() + 550);
    EXPECT_EQ(g.GrdEmul.height(), 520 * 4 + 30);
    EXPECT_EQ(g.GrdBar.top(), g.GrdEmul.top());
    EXPECT_EQ(g.GrdBar.height(), g.GrdEmul.height());
    EXPECT_EQ(g.GrdTitolo, QRect(180, g.GrdRpm.top(), 1275, 550));
    // A page height that is not a whole thousand: m is not rounded for the top.
    const GeometriaGriglie h = DimensionaGriglie(11400, 150, 0, 7777);
    EXPECT_EQ(h.altezzaRiga, 506);                   // 505.505
    EXPECT_EQ(h.GrdRpm.top(), 337);                  // 337.003
}

// The twip geometry is turned into pixels at 15 twips each. The row of 520 twips becomes 34 pixels
// (34.67 cut down), and 506 becomes 33. A page 200 high still gets a row of 1.
TEST(LayoutLambdaTest, GriglieInPixelSenzaStriscia)
{
    // Rows cut to whole pixels (at least one); each grid exactly its rows
    // plus a 2-pixel border, the columns filling it to the border.
    struct Caso {
        int W, H, riga;
    };
    for (const Caso& c : {Caso{11400, 8000, 34}, Caso{11400, 7777, 33}, Caso{19000, 11000, 47}, Caso{3000, 200, 1}}) {
        const GeometriaGriglie t = DimensionaGriglie(c.W, 150, 4005, c.H);
        const GeometriaGriglie p = GrigliePixel(t);
        EXPECT_EQ(p.altezzaRiga, c.riga) << c.H;
        EXPECT_EQ(p.GrdRpm.top(), t.GrdRpm.top() / 15) << c.H;
        EXPECT_EQ(p.GrdRpm.height(), c.riga + 2) << c.H;
        EXPECT_EQ(p.GrdEmul.top(), p.GrdRpm.top() + p.GrdRpm.height()) << c.H;
        EXPECT_EQ(p.GrdEmul.height(), 4 * c.riga + 2) << c.H;
        EXPECT_EQ(p.GrdEmul.width(), 12 * p.larghezzaColonna + 2) << c.W;
        EXPECT_EQ(p.GrdBar.width(), p.larghezzaCarico + 2) << c.W;
        EXPECT_EQ(p.GrdEmul.left(), p.GrdBar.left() + p.GrdBar.width()) << c.W;
        EXPECT_EQ(p.GrdRpm.left(), p.GrdEmul.left()) << c.W;
        EXPECT_EQ(p.GrdBar.height(), p.GrdEmul.height()) << c.H;
        EXPECT_EQ(p.GrdBar.top(), p.GrdEmul.top()) << c.H;
        EXPECT_EQ(p.GrdTitolo, QRect(p.GrdBar.left(), p.GrdRpm.top(), p.GrdBar.width(), p.GrdRpm.height())) << c.H;
    }
}

} // namespace
