// The chart worked out in twips: where samples land at each time zoom, where
// a redraw stops, the axis labels, the cursor readout and the navigation
// arithmetic.
#include "core/Globali.h"
#include "core/Messaggio.h"
#include "core/Lingue.h"
#include "logger/GraficoLogger.h"
#include "support/Supporto.h"

#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

// The shipped dictionary for the length of a test (the readout's words come
// from it), then none again.
struct DizionarioSpedito {
    QTemporaryDir dir;
    void Carica() { CaricaDizionarioSpedito(dir.path()); }
    ~DizionarioSpedito() { Lingue = ClsLingue(); }
};

// n samples 50 ms apart from t0; channel v holds k * (v + 1).
std::vector<int32_t> Traccia(int n, int32_t t0 = 0, int passo = 50)
{
    std::vector<int32_t> c;
    for (int k = 0; k < n; ++k) {
        c.push_back(t0 + passo * k);
        for (int v = 0; v < 8; ++v)
            c.push_back(k * (v + 1));
    }
    return c;
}

std::array<int32_t, 8> Basi(int32_t y = 3000)
{
    std::array<int32_t, 8> b;
    b.fill(y);
    return b;
}

constexpr int32_t Larghezza = 8200; // ticks up to 8150
constexpr int32_t Altezza = 6000;

TEST(GraficoLogger, SamplesAtEachTimeZoom)
{
    struct Caso {
        int32_t zoom;
        int32_t x1;           // x of sample 1
        int disegnati;        // samples drawn
        int32_t ultimoX;      // where the last drawn step ends
        bool cmdNext;         // forward still possible
        const char* etichetta1;
    } casi[] = {
        {100, 200, 161, 8150, true, "+1s"},   // the window fills: the sample reaching 8150 is the last
        {50, 175, 321, 8150, true, "+2s"},
        {20, 160, 400, 4140, false, "+5s"},   // the end of the data: the last sample is drawn
        {10, 155, 400, 2145, false, "+10s"},
    };
    const auto trace = Traccia(400);
    TabellaCanali canali = CanaliPredefiniti();
    for (const Caso& c : casi) {
        SCOPED_TRACE(c.zoom);
        FinestraGrafico f;
        f.ZoomTempo = c.zoom;
        const DisegnoGrafico d = CalcolaGrafico(trace, f, canali, Basi(), Larghezza, Altezza, true);
        EXPECT_EQ(d.XFineGrafico, 8150);
        EXPECT_EQ(d.campioniDisegnati, c.disegnati);
        ASSERT_GE(d.XCampioni.size(), 3u);
        EXPECT_EQ(d.XCampioni[0], 150);
        EXPECT_EQ(d.XCampioni[1], 150); // sample 0 at the time origin
        EXPECT_EQ(d.XCampioni[2], c.x1);
        EXPECT_EQ(d.XCampioni.back(), c.ultimoX);
        EXPECT_EQ(int(d.XCampioni.size()), c.disegnati + 1);
        ASSERT_TRUE(d.cmdNext.has_value());
        EXPECT_EQ(*d.cmdNext, c.cmdNext);
        ASSERT_GE(d.etichette.size(), 2u);
        EXPECT_EQ(d.etichette[0].testo, QStringLiteral("0s"));
        EXPECT_EQ(d.etichette[1].testo, QString::fromLatin1(c.etichetta1));
        EXPECT_EQ(d.etichette[1].x, 1150);
        // Step lines: channel 1 of sample 1 (value 2) at y = 3000 - zoom 100 * 2 / 1000.
        const auto& t = d.tracce[1];
        ASSERT_EQ(int(t.size()), 2 * c.disegnati);
        EXPECT_EQ(t[2], QPoint(150, 3000)); // the step of sample 1 rises at sample 0's x ...
        EXPECT_EQ(t[3], QPoint(c.x1, 3000)); // ... rounded: 0.2 twips high is 0
        EXPECT_EQ(int(d.tickCampioni.size()), c.disegnati - 1);
    }
}

TEST(GraficoLogger, EdgesOfTheData)
{
    TabellaCanali canali = CanaliPredefiniti();
    canali[3].Visibile = false;
    FinestraGrafico f;
    // Start-up: one sample of zeros; one point per visible channel and the
    // dotted base lines only at the origin (no end known yet).
    DisegnoGrafico d = CalcolaGrafico(std::vector<int32_t>(9, 0), f, canali, Basi(), Larghezza, Altezza, true);
    EXPECT_EQ(d.campioniDisegnati, 1);
    EXPECT_EQ(d.colonnePuntini, std::vector<int32_t>{150});
    EXPECT_EQ(d.tracce[0], (std::vector<QPoint>{QPoint(150, 3000), QPoint(150, 3000)}));
    EXPECT_TRUE(d.tracce[3].empty());
    EXPECT_FALSE(*d.cmdNext);
    // With the end of the last redraw the dots run across the chart.
    f.XFineGrafico = d.XFineGrafico;
    d = CalcolaGrafico(std::vector<int32_t>(9, 0), f, canali, Basi(), Larghezza, Altezza, true);
    EXPECT_EQ(d.colonnePuntini.size(), size_t((8150 - 150 + 224) / 225));

    // An empty trace (one element), a start past the end, a negative start:
    // nothing is read outside the array.
    for (int32_t inizio : {0, 9, 900, -9}) {
        f.IndiceInizioGrafico = inizio;
        d = CalcolaGrafico(std::vector<int32_t>{0}, f, canali, Basi(), Larghezza, Altezza, true);
        EXPECT_EQ(d.campioniDisegnati, 0);
        EXPECT_EQ(d.XCampioni, std::vector<int32_t>{150});
        d = CalcolaGrafico(Traccia(3), f, canali, Basi(), Larghezza, Altezza, true);
        EXPECT_LE(d.campioniDisegnati, 3);
    }
    // Recording: the axis is not drawn and the forward button is left alone.
    f = FinestraGrafico{};
    d = CalcolaGrafico(std::vector<int32_t>{0}, f, canali, Basi(), Larghezza, Altezza, false);
    EXPECT_FALSE(d.asseVisibile);
    EXPECT_FALSE(d.cmdNext.has_value());
    // A window starting 2.5 s after the first sample shows 2 s (half to even).
    f.TempoInizioGrafico = 2500;
    f.ZoomTempo = 50;
    d = CalcolaGrafico(Traccia(400), f, canali, Basi(), Larghezza, Altezza, true);
    EXPECT_EQ(d.etichette[0].testo, QStringLiteral("2s"));
    // Extreme values and zooms stay inside 32 bits.
    std::vector<int32_t> estremi = {0, INT32_MAX, INT32_MIN, 0, 0, 0, 0, 0, 0,
                                    INT32_MAX, INT32_MIN, INT32_MAX, 0, 0, 0, 0, 0, 0};
    canali[0].Zoom = 20000;
    f = FinestraGrafico{};
    d = CalcolaGrafico(estremi, f, canali, Basi(), Larghezza, Altezza, true);
    EXPECT_EQ(d.campioniDisegnati, 2);
}

TEST(GraficoLogger, BaseLinesFollowTheOffsets)
{
    EXPECT_EQ(LineaBase(6000, 0), 0);
    EXPECT_EQ(LineaBase(6000, 50), 3000);
    EXPECT_EQ(AltoFreccia(6000, 50), 3000 - 135);
    EXPECT_EQ(YValore(3000, 1000, 500), 2500);
    EXPECT_EQ(YValore(3000, 100, 5), 3000);  // 0.5 twips: half to even
    EXPECT_EQ(YValore(3000, 100, 15), 2998); // 1.5 twips: half to even
}

TEST(LetturaCursore, IdleReadout)
{
    DizionarioSpedito diz;
    ASSERT_NO_FATAL_FAILURE(diz.Carica());
    SeparatoreDecimale = QStringLiteral(".");
    TabellaCanali canali = CanaliPredefiniti();
    for (auto& c : canali) {
        c.NomeSegnale = QStringLiteral("S");
        c.Unita = QStringLiteral("u");
        c.Scala = 0.125f;
    }
    canali[4].Campo = 34;
    canali[6].Visibile = false;
    TestiObdLogger e{QStringLiteral("Bank 1"), QStringLiteral("Bank 2"), QStringLiteral("Closed"),
                     QStringLiteral("Open")};
    auto live = Traccia(10);
    std::vector<int32_t> obd(live.size(), 0);
    for (size_t s = 0; s < obd.size(); s += 9)
        obd[s] = live[s];
    // Sample 2: OBD answering, bank 1 closed loop (0x10), bank 2 open (0x04).
    const size_t s2 = 18;
    obd[s2 + 1] = 0x10;
    obd[s2 + 2] = 0x04;
    obd[s2 + 3] = -3;
    obd[s2 + 4] = 5;
    obd[s2 + 5] = 7;
    obd[s2 + 6] = -8;
    obd[s2 + 7] = 1;
    live[s2 + 1 + 4] = 1000; // field 34 on channel 4
    live[s2 + 1 + 0] = 3;    // 0.375 -> 0.38
    live[s2 + 1 + 1] = 1;    // 0.125 -> 0.12 (half to even)
    FinestraGrafico f;
    const DisegnoGrafico d = CalcolaGrafico(live, f, canali, Basi(), Larghezza, Altezza, true);
    // XCampioni: 150, 150, 200, 250, ...: the cursor reads the step under it.
    struct Caso {
        double x;
        bool trovata;
        int campione;
    } casi[] = {{149, false, -1}, {150, true, 1}, {199.9, true, 1}, {200, true, 2}, {249, true, 2},
                {599, true, 9},   {600, false, -1}, {9000, false, -1}};
    for (const Caso& c : casi) {
        SCOPED_TRACE(c.x);
        const LetturaCursore l = LetturaIdle(c.x, f, d.XCampioni, live, obd, canali, e);
        ASSERT_EQ(l.trovata, c.trovata);
        if (!c.trovata)
            continue;
        // Channel 2 holds 3 x the sample number.
        EXPECT_EQ(*l.etichette[2], QStringLiteral("S [x500]\n") + TestoValoreCanale(canali[2], c.campione * 3) + " u");
    }
    const LetturaCursore l = LetturaIdle(210, f, d.XCampioni, live, obd, canali, e);
    EXPECT_EQ(*l.etichette[0], QStringLiteral("S [x100]\n0.38 u"));
    EXPECT_EQ(*l.etichette[1], QStringLiteral("S [x100]\n0.12 u"));
    EXPECT_EQ(*l.etichette[4], QStringLiteral("S [x1000]\n32.81 u")); // field 34: 1000 x 0.0328125
    EXPECT_EQ(*l.etichette[6], QString()) << "a hidden channel's label is emptied";
    EXPECT_EQ(*l.tempo, QStringLiteral("Time: 0'0\"60"));
    EXPECT_EQ(*l.obd, QStringLiteral("Bank 1\nClosed ; -3 ; 5\nBank 2\nOpen ; 7 ; -8"));
    const LetturaCursore senza = LetturaIdle(260, f, d.XCampioni, live, obd, canali, e);
    EXPECT_EQ(*senza.obd, QStringLiteral("Bank 1\n - - \nBank 2\n - - "));
    SeparatoreDecimale = QStringLiteral(",");
    EXPECT_EQ(*LetturaIdle(210, f, d.XCampioni, live, obd, canali, e).etichette[0], QStringLiteral("S [x100]\n0,38 u"));
    SeparatoreDecimale = QStringLiteral(".");
    EXPECT_EQ(TestoTempoCursore(65040), QStringLiteral("Time: 1'5\"40"));
    // The readout speaks the chosen language.
    Lingue.SetIdLingua(1);
    EXPECT_EQ(TestoTempoCursore(65040), QStringLiteral("Tempo: 1'5\"40"));
    Lingue.SetIdLingua(0);
    // Bank-1 state words by status bit.
    for (int stato : {0x02, 0x10, 0x12})
        EXPECT_TRUE(TestoObd(e, true, stato, 0, 0, 0, 0, 0).startsWith("Bank 1\nClosed")) << stato;
    for (int stato : {0x01, 0x04, 0x08, 0})
        EXPECT_TRUE(TestoObd(e, true, stato, 0, 0, 0, 0, 0).startsWith("Bank 1\nOpen")) << stato;
}

TEST(LetturaCursore, RecordingReadsTheRings)
{
    DizionarioSpedito diz;
    ASSERT_NO_FATAL_FAILURE(diz.Carica());
    TabellaCanali canali = CanaliPredefiniti();
    for (auto& c : canali)
        c.Scala = 1;
    canali[5].Visibile = false;
    TestiObdLogger e{"B1", "B2", "C", "O"};
    std::vector<Messaggio> live(5001), obd(5001);
    for (int r : {0, 1, 2}) {
        live[r].Valore.assign(60, 0);
        live[r].Valore[15] = 100 + r;
        live[r].Tempo = 10'000 + 50 * r;
        obd[r].Valore.assign(88, 0);
        obd[r].Valore[0] = r == 1 ? 1 : 0;
        obd[r].Valore[26] = 2;
        obd[r].Valore[30] = -4;
        obd[r].Valore[84] = 0x81; // a unit with a second bank
    }
    const std::vector<int32_t> xs{200, 250, 300};
    const std::vector<int32_t> slot{0, 1, 2};
    LetturaCursore l = LetturaRegistrazione(220, xs, slot, live, obd, 10'000, canali, e);
    ASSERT_TRUE(l.trovata);
    EXPECT_EQ(*l.etichette[0], QStringLiteral(" [x100]\n101 "));
    EXPECT_FALSE(l.etichette[5].has_value()) << "a hidden channel's label keeps its text";
    EXPECT_EQ(*l.tempo, QStringLiteral("Time: 0'0\"50"));
    EXPECT_EQ(*l.obd, QStringLiteral("B1\nC ; -4 ; 0\nB2\nO ; 0 ; 0"));
    obd[1].Valore[84] = 0x80; // none: its bank-2 bytes are no reading
    l = LetturaRegistrazione(220, xs, slot, live, obd, 10'000, canali, e);
    EXPECT_EQ(*l.obd, QStringLiteral("B1\nC ; -4 ; 0\nB2\n - - "));
    l = LetturaRegistrazione(9999, xs, slot, live, obd, 10'000, canali, e); // right of every step: the last slot
    EXPECT_EQ(*l.etichette[0], QStringLiteral(" [x100]\n102 "));
    EXPECT_EQ(*l.obd, QStringLiteral("B1\n - - \nB2\n - - "));
    // Slots that the ring has not filled yet, or out of range: no crash, no text.
    l = LetturaRegistrazione(0, {0}, {4000}, live, obd, 0, canali, e);
    EXPECT_FALSE(l.etichette[0].has_value());
    EXPECT_FALSE(LetturaRegistrazione(0, {0}, {9000}, live, obd, 0, canali, e).trovata);
    EXPECT_FALSE(LetturaRegistrazione(0, {}, {}, live, obd, 0, canali, e).trovata);
}

TEST(NavigazioneLogger, VerticalZoomAndBaseLines)
{
    struct Caso {
        int32_t campo, zoom;
        bool in;
        int32_t atteso;
    } casi[] = {
        {42, 100, true, 2100},    {43, 100, false, 2000},   {42, 19000, true, 20000}, {42, 20000, true, 20000},
        {42, 3000, false, 2000},  {35, 150, false, 50},     {35, 100, false, 100},    {34, 1000, true, 1000},
        {39, 950, true, 1000},    {32, 995, true, 1000},    {32, 1000, true, 1000},   {32, 15, false, 10},
        {7, 10, false, 10},       {7, 100, true, 110},
    };
    for (const Caso& c : casi)
        EXPECT_EQ(ZoomVerticale(c.campo, c.zoom, c.in), c.atteso) << c.campo << " " << c.zoom << " " << c.in;
    EXPECT_EQ(OffsetSu(0), 0);
    EXPECT_EQ(OffsetSu(50), 49);
    EXPECT_EQ(OffsetGiu(97), 98);
    EXPECT_EQ(OffsetGiu(98), 98);
    EXPECT_EQ(OffsetGiu(150), 150);
}

TEST(NavigazioneLogger, SpreadKeepsVisibleChannelsInsideTheChart)
{
    TabellaCanali t = CanaliPredefiniti();
    for (int i = 0; i < 8; ++i)
        t[i].Visibile = i == 1 || i == 5 || i == 7;
    t[0].Offset = 3;
    DistribuisciLineeBase(t);
    EXPECT_EQ(t[1].Offset, 25);
    EXPECT_EQ(t[5].Offset, 50);
    EXPECT_EQ(t[7].Offset, 75);
    EXPECT_EQ(t[0].Offset, 3) << "hidden channels keep their offsets";
    for (auto& c : t)
        c.Visibile = true;
    DistribuisciLineeBase(t);
    EXPECT_EQ(t[0].Offset, 11);
    EXPECT_EQ(t[7].Offset, 88);
}

TEST(NavigazioneLogger, TimeZoomCycle)
{
    PassoZoomTempo p = ZoomTempoAvanti(100);
    EXPECT_EQ(p.zoom, 50);
    EXPECT_FALSE(p.cmdZin.has_value());
    p = ZoomTempoAvanti(p.zoom);
    EXPECT_EQ(p.zoom, 20);
    p = ZoomTempoAvanti(p.zoom);
    EXPECT_EQ(p.zoom, 10);
    EXPECT_EQ(p.cmdZin, false);
    EXPECT_EQ(p.cmdZOut, true);
    p = ZoomTempoIndietro(p.zoom);
    EXPECT_EQ(p.zoom, 20);
    p = ZoomTempoIndietro(p.zoom);
    EXPECT_EQ(p.zoom, 50);
    p = ZoomTempoIndietro(p.zoom);
    EXPECT_EQ(p.zoom, 100);
    EXPECT_EQ(p.cmdZOut, false);
    EXPECT_EQ(p.cmdZin, true);
    EXPECT_EQ(ZoomTempoAvanti(33).zoom, 100);
    EXPECT_EQ(ZoomTempoIndietro(33).zoom, 100);
    EXPECT_FALSE(ZoomTempoIndietro(33).cmdZOut.has_value());
}

TEST(NavigazioneLogger, StepsCutToWholeSeconds)
{
    const auto trace = Traccia(400, 0, 50); // 0 .. 19950 ms
    FinestraGrafico f;
    f.XFineGrafico = 8150;
    PassoTempo p = PassoAvanti(trace, f); // 4075 -> 4000
    EXPECT_EQ(p.tempoInizio, 4000);
    EXPECT_EQ(p.indiceInizio, 81 * 9) << "the first sample later than 4000 ms";
    f.TempoInizioGrafico = p.tempoInizio;
    f.IndiceInizioGrafico = p.indiceInizio;
    p = PassoIndietro(trace, f); // -75 -> the first sample
    EXPECT_EQ(p.tempoInizio, 0);
    EXPECT_EQ(p.indiceInizio, 0);
    f.TempoInizioGrafico = 10000;
    p = PassoIndietro(trace, f); // 5925 -> 5000, at or after
    EXPECT_EQ(p.tempoInizio, 5000);
    EXPECT_EQ(p.indiceInizio, 100 * 9);
    f.ZoomTempo = 10;
    f.TempoInizioGrafico = 0;
    p = PassoAvanti(trace, f); // 40750 -> 40000: past the end
    EXPECT_EQ(p.indiceInizio, 400 * 9);
    const auto spostata = Traccia(10, 1234, 50);
    f = FinestraGrafico{};
    f.TempoInizioGrafico = 1500;
    f.XFineGrafico = 8150;
    EXPECT_EQ(PassoIndietro(spostata, f).tempoInizio, 1234);
    EXPECT_EQ(PassoAvanti(std::vector<int32_t>{0}, f).indiceInizio, 0);
}

TEST(NavigazioneLogger, ScrollBarTenSamplesAStep)
{
    const auto ora = Traccia(80000, 0, 50); // 4000 s
    EXPECT_EQ(MassimoScroll(ora), 8000);
    EXPECT_EQ(MassimoScroll(std::vector<int32_t>{0}), 0);
    EXPECT_EQ(MassimoScroll(Traccia(1)), 0);
    // 3725 s is sample 74500, scroll value 7450.
    EXPECT_EQ(TestoTempoScroll(ora, 7450), QStringLiteral("1'02"));
    EXPECT_EQ(TestoTempoScroll(ora, 0), QStringLiteral("0'00"));
    EXPECT_EQ(TestoTempoScroll(ora, 480), QStringLiteral("0'04"));
    EXPECT_EQ(TestoTempoScroll(ora, 9000), QString());
    EXPECT_EQ(TestoTempoScroll(ora, -1), QString());
}

} // namespace
