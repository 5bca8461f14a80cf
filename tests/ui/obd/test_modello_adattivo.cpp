// The arithmetic of the adaptive maps page and the adaptive-correction
// column: the request step, list conversions and follow-up choices, region
// boundaries and statistics, bar geometry, cell colours and the gauge.
#include "core/Globali.h"
#include "core/SetCom.h"
#include "obd/ModelloAdattivo.h"
#include "support/Supporto.h"

#include <gtest/gtest.h>

using namespace Adattivo;

namespace {

// A table frame whose cells (row by row) are `celle`, the rest 0.
QByteArray Tabella(std::initializer_list<std::pair<int, int>> celle)
{
    // The frame starts zeroed at LunghezzaTrama bytes so that any cell not listed reads as 0. Each
    // value is masked to a byte, so -1 is stored as 255 and read back as -1 by the signed cell
    // reads.
    QByteArray t(LunghezzaTrama, '\0');
    t[0] = char(0x42);
    for (auto [i, v] : celle)
        t[PrimoByteCelle + i] = char(v & 0xFF);
    return t;
}

// Fills the first `n` cells with `valore` and leaves the rest 0. The gauge test uses this to set
// how many cells are non-zero.
QByteArray Riempita(int n, int valore = 1)
{
    QByteArray t(LunghezzaTrama, '\0');
    for (int i = 0; i < n; ++i)
        t[PrimoByteCelle + i] = char(valore);
    return t;
}

// Holds one chosen item and value per list. The request cases below expect these values, for
// example target -56 → byte 200 and rpm item 2 → byte 5. The region boundaries 6 and 9 come out as
// fields 5 and 6.
SceltaTuning Scelta()
{
    SceltaTuning s;
    auto voce = [&](ListaTuning l, int i, double v) { s.liste[size_t(l)] = VoceScelta{i, v}; };
    voce(LtPeriodAcq, 3, 4);
    voce(LtSogliaVac, 7, 44);
    voce(LtTarget, 2, -56);
    voce(LtMaxValCorr, 1, 1.5);
    voce(LtMiDiff, 4, 5);
    voce(LtClosedLoopDelay, 2, 10);
    voce(LtOreAdat, 3, 5);
    voce(LtSohRpm, 2, 1024);
    voce(LtTempAdat, 5, 20);
    s.adatStat = true;
    s.limite1 = 6;
    s.limite2 = 9;
    return s;
}

} // namespace

// One table: marks and the re-read's time give the single request served.
TEST(ModelloAdattivo, RequestStepServesOneMarkInItsOrder)
{
    // The bytes are 10 to 25, so any byte the request leaves alone can be told apart from the one
    // it changes.
    TipoMatSoglie blocco{};
    for (int i = 0; i < 16; ++i)
        blocco[size_t(i)] = uint8_t(10 + i);
    struct Caso {
        const char* nome;
        std::vector<MarcaTuning> marche;
        double prossima; // the re-read's time (now = 10 s)
        int32_t codice;
        int messaggio;
        ListaModifiche modifiche;
        int byte = -1;   // MatSoglieNuova byte changed
        int valore = 0;
        std::vector<MarcaTuning> restano;
    };
    // Times are in microseconds, so 10e6 is "now" at 10 s. `futuro` (11 s) keeps the re-read not
    // yet due.
    const double adesso = 10e6, futuro = 11e6;
    const std::vector<Caso> casi = {
        {"target and minimum difference: target first", {MkTarget, MkMiDiff}, futuro, 28, 0, {}, 13, 200, {MkMiDiff}},
        {"then the minimum difference", {MkMiDiff}, futuro, 7, 3, {Modifica{5, 50, 0}}, -1, 0, {}},
        {"static map on: bit 8 set, bit 20 cleared", {MkAdatStat, MkMil}, futuro, 27, 2,
         {Modifica{1, 2, 0x08}, Modifica{0, 2, 0x20}}, -1, 0, {MkMil}},
        {"re-read due comes before the last six", {MkOreAdat, MkMil}, adesso - 1, 33, 0, {}, -1, 0,
         {MkOreAdat, MkMil}},
        {"re-read never made", {MkTempAdat}, 0, 33, 0, {}, -1, 0, {MkTempAdat}},
        {"first seven before a due re-read", {MkCancIsto}, adesso - 1, 32, 0, {}, -1, 0, {}},
        {"hours: field 3 and 65535 in field 4", {MkOreAdat}, futuro, 49, 14,
         {Modifica{5, 3, 0}, Modifica{65535, 4, 0}}, -1, 0, {}},
        {"closed-loop delay in ms", {MkClosedLoopDelay}, futuro, 49, 14, {Modifica{10000, 2, 0}}, -1, 0, {}},
        {"largest correction in units of 128 us", {MkMaxValCorr}, futuro, 7, 3, {Modifica{11, 48, 0}}, -1, 0, {}},
        {"warning lamp: bit 40", {MkMil}, futuro, 27, 2, {Modifica{0x40, 2, 0x40}}, -1, 0, {}},
        {"region boundaries", {MkRegioni, MkSohRpm}, futuro, 49, 14, {Modifica{6, 5, 0}, Modifica{9, 6, 0}}, -1, 0,
         {MkSohRpm}},
        {"rpm threshold: item index", {MkSohRpm}, futuro, 28, 0, {}, 5, 2, {}},
        {"vacuum threshold: item index", {MkSogliaVac}, futuro, 28, 0, {}, 11, 7, {}},
        {"stability: the value", {MkPeriodAcq}, futuro, 28, 0, {}, 12, 4, {}},
        {"nothing marked, re-read not due", {}, futuro, 0, 0, {}, -1, 0, {}},
    };
    // Each case starts with a fresh set of marks and a fresh `prossima`, because the step clears
    // the mark it serves and may move the re-read time.
    for (const Caso& c : casi) {
        MarcheTuning marche{};
        for (MarcaTuning m : c.marche)
            marche[size_t(m)] = true;
        double prossima = c.prossima;
        // The 128 is the correction unit in microseconds. With it, 1.5 becomes 11 in the
        // largest-correction case.
        const RichiestaTuning r = PassoRichiestaTuning(marche, Scelta(), blocco, 128, adesso, prossima);
        EXPECT_EQ(r.codice, c.codice) << c.nome;
        EXPECT_EQ(r.messaggio, c.messaggio) << c.nome;
        ASSERT_EQ(r.modifiche.size(), c.modifiche.size()) << c.nome;
        for (size_t k = 0; k < c.modifiche.size(); ++k) {
            EXPECT_EQ(r.modifiche[k].Valore, c.modifiche[k].Valore) << c.nome;
            EXPECT_EQ(r.modifiche[k].Campo, c.modifiche[k].Campo) << c.nome;
            EXPECT_EQ(r.modifiche[k].Maschera, c.modifiche[k].Maschera) << c.nome;
        }
        // Only the threshold requests (code 28) carry a new threshold block. In that block exactly
        // one byte differs from `blocco`.
        EXPECT_EQ(r.matSoglieNuova.has_value(), c.byte >= 0) << c.nome;
        if (r.matSoglieNuova) {
            for (int i = 0; i < 16; ++i)
                EXPECT_EQ((*r.matSoglieNuova)[size_t(i)], i == c.byte ? c.valore : 10 + i) << c.nome << " byte " << i;
        }
        // The indicator is expected on in every case except the re-read (code 33), including the
        // case with nothing marked.
        EXPECT_EQ(r.indicatore, c.codice != 33) << c.nome;
        // Serving the re-read sets the next one 3 s later: 10e6 + 3e6.
        if (c.codice == 33)
            EXPECT_EQ(prossima, adesso + 3e6) << c.nome;
        MarcheTuning attese{};
        for (MarcaTuning m : c.restano)
            attese[size_t(m)] = true;
        // The marks left afterwards show the order of service. A served mark is cleared, while the
        // marks behind it stay for later steps.
        EXPECT_EQ(marche, attese) << c.nome;
    }
}

TEST(ModelloAdattivo, AdaptationTimeAndTemperatureRequests)
{
    TipoMatSoglie blocco{};
    // 99e6 is well after `now` (1e6), so the re-read is never due and cannot get ahead of the
    // marked requests.
    double prossima = 99e6;
    // The first item of the hours list: 65535 in fields 3 and 4.
    SceltaTuning s = Scelta();
    // Item 0 of the hours list has no value. The test expects 65535 in both fields 3 and 4, while
    // a valued item (5) puts its value in field 3 only.
    s.liste[LtOreAdat] = VoceScelta{0, std::nullopt};
    MarcheTuning marche{};
    marche[MkOreAdat] = true;
    RichiestaTuning r = PassoRichiestaTuning(marche, s, blocco, 128, 1e6, prossima);
    ASSERT_EQ(r.codice, 49);
    ASSERT_EQ(r.modifiche.size(), 2u);
    EXPECT_EQ(r.modifiche[0].Valore, 65535);
    EXPECT_EQ(r.modifiche[0].Campo, 3);
    EXPECT_EQ(r.modifiche[1].Valore, 65535);
    EXPECT_EQ(r.modifiche[1].Campo, 4);
    // The temperature goes in the pressure frame (request 15).
    marche[MkTempAdat] = true;
    // This call uses the full choice again, because `s` has the hours item altered. The
    // temperature value 20 travels in `valoreComPress`, not as a field edit.
    r = PassoRichiestaTuning(marche, Scelta(), blocco, 128, 1e6, prossima);
    EXPECT_EQ(r.codice, 15);
    EXPECT_EQ(r.valoreComPress, 20);
    // A list left without a choice posts nothing and its mark goes.
    s.liste[LtMiDiff] = VoceScelta{};
    marche[MkMiDiff] = true;
    r = PassoRichiestaTuning(marche, s, blocco, 128, 1e6, prossima);
    EXPECT_EQ(r.codice, 0);
    EXPECT_FALSE(marche[MkMiDiff]);
}

TEST(ModelloAdattivo, ListValueConversions)
{
    // 200 read as a signed byte: 200 - 256 = -56. ByteDaTarget reverses it, and -128 maps to 128.
    EXPECT_EQ(TargetDaByte(200), -56);
    EXPECT_EQ(ByteDaTarget(-56), 200);
    EXPECT_EQ(ByteDaTarget(-128), 128);
    EXPECT_FALSE(ByteDaTarget(128).has_value()) << "a target beyond a signed byte never wraps";
    // Rounding is half-to-even: 2.5 gives 2 and 4.5 gives 4. Values that do not fit a byte (128 as
    // a target, 256 as a byte) give no value rather than wrapping.
    EXPECT_EQ(ByteDaTarget(2.5), 2) << "halves to even";
    EXPECT_EQ(ByteArrotondato(4.5), 4);
    EXPECT_FALSE(ByteArrotondato(256).has_value());
    // The largest correction, toward zero, in units of 64 or 128 us.
    EXPECT_EQ(CorrezioneInUnita(1.5, 128), 11);
    EXPECT_EQ(CorrezioneInUnita(1.5, 64), 23);
    EXPECT_EQ(CorrezioneInUnita(2, 128), 15);
    EXPECT_EQ(CorrezioneInUnita(2, 64), 31);
    // The closed-loop delay goes from seconds to milliseconds: 0.5 gives 500.
    EXPECT_EQ(RitardoInMs(0.5), 500);
    EXPECT_EQ(RitardoInMs(10), 10000);

    // Follow-up: the first item at least the value; the temperature exactly.
    const std::vector<std::optional<double>> voci{1.0, 2.0, std::nullopt, 5.0, 10.0};
    // The item without a value (index 2) is skipped. For 3 the first item at least 3 is 5.0 at
    // index 3, and nothing reaches 11, so the result is -1.
    EXPECT_EQ(PrimoAlmeno(voci, 3), 3);
    EXPECT_EQ(PrimoAlmeno(voci, 2), 1);
    EXPECT_EQ(PrimoAlmeno(voci, 11), -1);
    EXPECT_EQ(PrimoAlmeno(voci, 0, 1), 1) << "the hours list looks from its second item";
    // PrimoUguale wants an exact match, so 4 finds nothing even though 5 follows.
    EXPECT_EQ(PrimoUguale(voci, 5), 3);
    EXPECT_EQ(PrimoUguale(voci, 4), -1);
}

TEST(ModelloAdattivo, ListItemsThatCannotBeWrittenAreRefused)
{
    AssicuraApplicazione();
    // VoceAmmessa needs the shipped SetCom table loaded before it is asked.
    LeggiSetCom(QStringLiteral(SOURCE_DIR "/data/bin/SetCom.ini"));
    // A target must fit a signed byte ("200" is refused), a value must parse and fit a byte ("300"
    // and "abc" are refused), and an item index must fit a byte (255 is accepted, 256 is refused).
    EXPECT_TRUE(VoceAmmessa(LtTarget, 0, QStringLiteral("-10"), 128));
    EXPECT_FALSE(VoceAmmessa(LtTarget, 0, QStringLiteral("200"), 128));
    EXPECT_FALSE(VoceAmmessa(LtPeriodAcq, 0, QStringLiteral("300"), 128));
    EXPECT_FALSE(VoceAmmessa(LtPeriodAcq, 0, QStringLiteral("abc"), 128));
    EXPECT_TRUE(VoceAmmessa(LtSogliaVac, 255, QStringLiteral("x"), 128));
    EXPECT_FALSE(VoceAmmessa(LtSogliaVac, 256, QStringLiteral("x"), 128));
    EXPECT_TRUE(VoceAmmessa(LtOreAdat, 0, QStringLiteral("Unlimited"), 128));
    EXPECT_TRUE(VoceAmmessa(LtClosedLoopDelay, 3, QStringLiteral("60"), 128));
    EXPECT_TRUE(VoceAmmessa(LtMaxValCorr, 3, QStringLiteral("2.5"), 128));
}

TEST(ModelloAdattivo, RegionBoundaries)
{
    // A boundary moves one step at a time and keeps at least 3 from its neighbours. Boundary 1
    // between 0 and 9 moves from 5 to 6, and a further step up is refused, since 6 = 9 - 3.
    LimitiRegioni l{0, 5, 9, 15};
    for (int i = 0; i < 3; ++i)
        SpostaLimite(l, 1, true);
    EXPECT_EQ(l[1], 6) << "9 - 3 stops it";
    l = {0, 3, 9, 15};
    // Boundary 1 at 3 is already 3 above boundary 0, so the step down is refused.
    SpostaLimite(l, 1, false);
    EXPECT_EQ(l[1], 3);
    l = {0, 5, 9, 15};
    // Boundary 2 between 5 and 15 rises from 9 to at most 12 (15 - 3); one step down gives 11.
    SpostaLimite(l, 2, true);
    SpostaLimite(l, 2, true);
    SpostaLimite(l, 2, true);
    EXPECT_EQ(l[2], 12);
    SpostaLimite(l, 2, false);
    EXPECT_EQ(l[2], 11);
}

TEST(ModelloAdattivo, RegionStatistics)
{
    struct Caso {
        const char* nome;
        QByteArray tabella;
        int da, a;
        StatisticheRegione attese;
    };
    // Zero cells are not counted: in the first case cell 40 holds 0, so 3 of the 4 cells count.
    // Their mean is (3 + 5 - 1) / 3 = 2.33, shown as 2. The largest and smallest values start at
    // 0, which is why the all-positive case keeps a smallest of 0.
    const std::vector<Caso> casi = {
        {"0, 3, 5, -1", Tabella({{40, 0}, {41, 3}, {42, 5}, {43, -1}}), 5, 9, {3, 2, 5, -1}},
        {"-3 over 2 cells: -1.5 to even", Tabella({{0, -1}, {9, -2}}), 0, 5, {2, -2, 0, -2}},
        {"cells outside the region not counted", Tabella({{0, 7}, {40, 1}}), 5, 9, {1, 1, 1, 0}},
        {"all positive: smallest stays 0", Tabella({{80, 4}, {81, 6}}), 9, 15, {2, 5, 6, 0}},
        {"empty table", QByteArray(), 0, 15, {0, 0, 0, 0}},
        {"short frame reads as empty", Tabella({{0, 5}}).left(126), 0, 15, {0, 0, 0, 0}},
        {"byte 128 is -128", Tabella({{3, 128}}), 0, 5, {1, -128, 0, -128}},
    };
    for (const Caso& c : casi) {
        const StatisticheRegione s = CalcolaStatistiche(c.tabella, c.da, c.a);
        EXPECT_EQ(s.conteggio, c.attese.conteggio) << c.nome;
        EXPECT_EQ(s.media, c.attese.media) << c.nome;
        EXPECT_EQ(s.massimo, c.attese.massimo) << c.nome;
        EXPECT_EQ(s.minimo, c.attese.minimo) << c.nome;
    }
    // TestoMs uses SeparatoreDecimale, so the test sets it to "," and then back to ".". 3 × 128 us
    // = 0.384 ms gives "0,4", 3 × 64 = 0.192 gives "0,2", and -8 × 128 = -1.024 gives "-1".
    SeparatoreDecimale = QStringLiteral(",");
    EXPECT_EQ(TestoMs(3, 128), QStringLiteral("0,4"));
    EXPECT_EQ(TestoMs(3, 64), QStringLiteral("0,2"));
    EXPECT_EQ(TestoMs(0, 64), QStringLiteral("0"));
    EXPECT_EQ(TestoMs(-8, 128), QStringLiteral("-1"));
    SeparatoreDecimale = QStringLiteral(".");
    // Field 48 = 15 units of 128 us is 1.92 ms. The nine ticks run from -1.9 at tick 0 through 0
    // at tick 4 to 1.9 at tick 8.
    EXPECT_EQ(TestoScala(0, 15, 128), QStringLiteral("-1.9"));
    EXPECT_EQ(TestoScala(4, 15, 128), QStringLiteral("0"));
    EXPECT_EQ(TestoScala(8, 15, 128), QStringLiteral("1.9"));
    EXPECT_EQ(TestoScala(4, 0, 128), QStringLiteral("0")) << "field 48 = 0 draws a scale of zeros";
}

TEST(ModelloAdattivo, MarkersOnTheBar)
{
    const QRect barra(1500, 600, 2400, 300);
    // The centre stands for 0; each half-width for field 48.
    EXPECT_EQ(PosizioneMedia(barra, 90, 0, 10), 1500 + (2400 - 90) / 2);
    EXPECT_EQ(PosizioneMedia(barra, 90, 5, 10), 1500 + 1155 + 600);
    // Values beyond ±field 48 are clamped to the bar's edges. The minimum marker of an
    // all-positive region sits at (2400 - 45) / 2 = 1177 from the left.
    EXPECT_EQ(PosizioneMassimo(barra, 45, 30, 10), 1500 + 2400) << "beyond the largest: the right edge";
    EXPECT_EQ(PosizioneMinimo(barra, 45, -30, 10), 1500) << "below: the left edge";
    EXPECT_EQ(PosizioneMinimo(barra, 45, 0, 10), 1500 + 1177) << "all positive: at the centre";
    // With field 48 = 0 there is no scale, so no position is returned and the caller leaves the
    // markers where they are.
    EXPECT_FALSE(PosizioneMedia(barra, 90, 3, 0).has_value()) << "field 48 = 0: markers stay";
    EXPECT_FALSE(PosizioneMassimo(barra, 45, 3, 0).has_value());
}

TEST(ModelloAdattivo, ColumnLayout)
{
    const int W = 9600, H = 8400;
    // Boundaries 0, 5, 9, 15 give three regions; their heights come from fixed fractions of H, not
    // from the boundaries' spans.
    const LayoutTuning l = CalcolaLayoutTuning(W, H, {0, 5, 9, 15});
    // Heights in proportion 333 : 267 : 400 of 0.320 H, each cut to 15 twips.
    EXPECT_EQ(l.regioni[0].cornice.height(), q(0.320 * H * 333 / 1000.0));
    EXPECT_EQ(l.regioni[1].cornice.height(), q(0.320 * H * 267 / 1000.0));
    EXPECT_EQ(l.regioni[2].cornice.height(), q(0.320 * H * 400 / 1000.0));
    EXPECT_EQ(l.regioni[1].cornice.top(), q(0.080 * H) + q(0.350 * H * 333 / 1000.0));
    for (const LayoutRegione& r : l.regioni) {
        EXPECT_EQ(r.cornice.left(), q(0.190 * W));
        // Four zones of q(0.150 × 9600) = 1440 each make 5760, and the frame is 60 less (5700).
        // The last zone reaches 15 past the frame's right edge.
        EXPECT_EQ(r.cornice.width(), 4 * q(0.150 * W) - 60);
        EXPECT_EQ(r.cornice.left() % 15, 0);
        EXPECT_EQ(r.zone[3].left() + r.zone[3].width(), r.cornice.left() + r.cornice.width() + 15)
            << "zones overlap by 15 twips";
        EXPECT_EQ(r.descrizione.left(), r.cornice.left() + r.cornice.width() + 15);
        EXPECT_EQ(r.testo.left() + r.testo.width(), r.cornice.left() - 15);
    }
    EXPECT_LT(l.regioni[0].cornice.bottom(), l.regioni[1].cornice.top()) << "a gap between bars";
    EXPECT_EQ(l.etichette[0].top(), q(0.58 * H));
    EXPECT_EQ(l.etichette[1].top(), l.etichette[0].top() + q(0.045 * H) + 30);
    EXPECT_EQ(l.liste[0].left(), l.etichette[0].left() + l.etichette[0].width() + 30);
    EXPECT_EQ(l.liste[0].top(), l.etichette[0].top() - 60);
    EXPECT_EQ(l.scalaX[8], l.regioni[2].cornice.left() + l.regioni[2].cornice.width() - 15);
    // Degenerate boundaries lay out without negative sizes.
    const LayoutTuning d = CalcolaLayoutTuning(W, H, {0, 0, 0, 15});
    EXPECT_EQ(d.regioni[0].cornice.height(), 0);
    EXPECT_GT(d.regioni[2].cornice.height(), 0);
}

TEST(ModelloAdattivo, CellColoursAndGauge)
{
    const QColor sfondo(1, 2, 3);
    // Byte 0 with no histogram count is empty. The same byte with a count of 4 is a real result of
    // 0 and shows green.
    EXPECT_EQ(ColoreGas(0, 0, 10), ColoreCella::Vuota);
    EXPECT_EQ(ColoreGas(0, 4, 10), ColoreCella::Verde) << "histogram with result 0";
    EXPECT_EQ(ColoreGas(128, 0, 10), ColoreCella::Rosso) << "-128";
    EXPECT_EQ(ColoreGas(255, 1, 10), ColoreCella::Rosso) << "-1 with a positive field 48";
    EXPECT_EQ(ColoreGas(3, 1, 10), ColoreCella::Verde);
    // Field 48 = -4: t = -2.
    EXPECT_EQ(ColoreGas(255, 1, -4), ColoreCella::Verde) << "-1 > t";
    EXPECT_EQ(ColoreGas(254, 1, -4), ColoreCella::Rosso) << "-2 = t";
    // Field 48 = -3: t = floor(-1.5) = -2.
    EXPECT_EQ(ColoreGas(255, 1, -3), ColoreCella::Verde);
    // ColorePetrolio(0) yields no colour of its own, so Colore falls back to the background.
    EXPECT_EQ(Colore(ColorePetrolio(0), sfondo), sfondo);
    EXPECT_EQ(Colore(ColorePetrolio(200), sfondo), QColor(255, 255, 0));
    // The second flag decides whether the text is shown at all, and the third whether the byte is
    // read as signed (200 becomes -56).
    EXPECT_EQ(TestoCella(200, true, false), QStringLiteral("200"));
    EXPECT_EQ(TestoCella(200, true, true), QStringLiteral("-56"));
    EXPECT_EQ(TestoCella(200, false, true), QString());

    struct Caso {
        int celle, percento;
        QColor colore;
    };
    // The percentage matches 100 × n / 120 cut down: 37 gives 30.8 → 30 and 38 gives 31.7 → 31. Up
    // to 30 % is red, 31 to 50 % yellow, and from 51 % green.
    for (const Caso& c : {Caso{0, 0, QColor(192, 0, 0)}, Caso{37, 30, QColor(192, 0, 0)},
                          Caso{38, 31, QColor(255, 255, 0)}, Caso{61, 50, QColor(255, 255, 0)},
                          Caso{62, 51, QColor(0, 192, 0)}, Caso{120, 100, QColor(0, 192, 0)}}) {
        const Riempimento r = CalcolaRiempimento(Riempita(c.celle, 200));
        EXPECT_EQ(r.percento, c.percento) << c.celle;
        EXPECT_EQ(r.colore, c.colore) << c.celle;
    }
    // The bar width is the percentage of the full width: 50 % of 240 is 120.
    EXPECT_EQ(LarghezzaBarraRiempimento(100, 240), 240);
    EXPECT_EQ(LarghezzaBarraRiempimento(50, 240), 120);
    EXPECT_EQ(CalcolaRiempimento(QByteArray()).percento, 0);
}
