// The gas-level sensor pop-up: threshold arithmetic, rows by sensor
// direction, bars, buttons, live readings and lamps, on a real window.
#include "FixturePopupSetup.h"

#include "cycle/Richieste.h"
#include "ui/setup/CalcoliLivello.h"
#include "ui/setup/FrmLevelPopUp.h"

#include <QGroupBox>
#include <QLabel>
#include <QPushButton>
#include <QScrollBar>
#include <QTest>

namespace {

using P = ParametriLivello;

// A button's caption as one line (a long one is shown on two).
QString Testo(const QPushButton* b) { return b->text().replace(QLatin1Char('\n'), QLatin1Char(' ')); }

// Each case places fields 29 to 31 at one, two and three quarters of the way from field 28 to the
// reading, with the quarter rounded half to even before it is multiplied. For 806 the quarter is
// 606 / 4 = 151.5, which rounds to 152, giving 352, 504 and 656. For 802 the quarter is 150.5,
// which rounds to 150. For 202 it is 0.5, which rounds to 0. Fields 27, 28 and 32 pass through
// unchanged.
TEST(CalcoliLivello, MaximumSpreadsFromField28UpToTheReading)
{
    struct Caso { int32_t t28, r; std::array<int32_t, 3> attesi; };
    const Caso casi[] = {
        {200, 800, {350, 500, 650}}, {200, 802, {350, 500, 650}}, {200, 806, {352, 504, 656}},
        {200, 201, {200, 200, 200}}, {200, 202, {200, 200, 200}}, {200, 203, {201, 202, 203}},
    };
    for (const Caso& c : casi) {
        const P p = SoglieMassimo(P{11, c.t28, 1, 2, 3, 99}, c.r);
        EXPECT_EQ(p, (P{11, c.t28, c.attesi[0], c.attesi[1], c.attesi[2], 99})) << c.r;
    }
    // A reading at or below field 28 leaves all six parameters as they were.
    for (int32_t r : {200, 150, 0, -5})
        EXPECT_EQ(SoglieMassimo(P{11, 200, 1, 2, 3, 99}, r), (P{11, 200, 1, 2, 3, 99})) << r;
}

// Fields 28 to 30 are set to the reading plus one, two and three quarters of the gap up to field
// 31, and field 31 itself is kept. For 200 the gap is 600 and the quarter is 150.
TEST(CalcoliLivello, MinimumSpreadsFromTheReadingUpToField31)
{
    EXPECT_EQ(SoglieMinimo(P{7, 1, 2, 3, 800, 9}, 200), (P{7, 350, 500, 650, 800, 9}));
    EXPECT_EQ(SoglieMinimo(P{7, 1, 2, 3, 800, 9}, 198), (P{7, 348, 498, 648, 800, 9})); // d 150.5 -> 150
    // A reading at or above field 31 changes nothing.
    for (int32_t r : {800, 801, 1023})
        EXPECT_EQ(SoglieMinimo(P{7, 1, 2, 3, 800, 9}, r), (P{7, 1, 2, 3, 800, 9})) << r;
}

// Counts become volts as counts × 5 / 1024. Thresholds keep two decimals and readings keep three,
// both with ties rounded to even and trailing zeros dropped. For example, 64 counts is 0.3125 V,
// shown as "0.31" and "0.312". Counts above 1023 are not clipped: 1100 counts is shown as 5.37 V.
TEST(CalcoliLivello, VoltTextsRoundHalvesToEven)
{
    const struct { int32_t conti; const char* soglia; const char* lettura; } casi[] = {
        {512, "2.5 (v)", "2.5"}, {128, "0.62 (v)", "0.625"}, {1023, "5 (v)", "4.995"},
        {0, "0 (v)", "0"},       {64, "0.31 (v)", "0.312"},  {1100, "5.37 (v)", "5.371"},
    };
    for (const auto& c : casi) {
        EXPECT_EQ(TestoSogliaVolt(c.conti, QStringLiteral(".")), QLatin1String(c.soglia)) << c.conti;
        EXPECT_EQ(TestoLetturaVolt(c.conti, QStringLiteral(".")), QLatin1String(c.lettura)) << c.conti;
    }
    // The separator passed in replaces the decimal point.
    EXPECT_EQ(TestoSogliaVolt(128, QStringLiteral(",")), QStringLiteral("0,62 (v)"));
}

TEST(CalcoliLivello, LampsLightBeyondTheirThresholdAndTheMarkerAtTheReserve)
{
    // The four values stand for fields 28 to 31, in that order.
    const std::array<int32_t, 4> t{200, 400, 600, 800};
    // Normal: row 3 - i lit when t(28 + i) < r; marker while r <= t28.
    EXPECT_EQ(CalcolaSpie(t, 500, false), (SpieLivello{{false, false, true, true}, false}));
    // A reading equal to field 28 lights nothing, and the marker comes on because the reading is
    // not above field 28.
    EXPECT_EQ(CalcolaSpie(t, 200, false), (SpieLivello{{false, false, false, false}, true}));
    // One count above field 28 lights only row 3 and turns the marker off.
    EXPECT_EQ(CalcolaSpie(t, 201, false), (SpieLivello{{false, false, false, true}, false}));
    EXPECT_EQ(CalcolaSpie(t, 900, false), (SpieLivello{{true, true, true, true}, false}));
    // Inverted: row 3 - i lit when r < t(31 - i); marker while r >= t31.
    EXPECT_EQ(CalcolaSpie(t, 500, true), (SpieLivello{{false, false, true, true}, false}));
    // In the inverted case, a reading equal to field 31 lights nothing and shows the marker.
    EXPECT_EQ(CalcolaSpie(t, 800, true), (SpieLivello{{false, false, false, false}, true}));
    EXPECT_EQ(CalcolaSpie(t, 100, true), (SpieLivello{{true, true, true, true}, false}));
}

// The fixture builds a fresh pop-up over a normal type (code 7, no option bits) and an inverted
// type (code 9, option bit 0x20), each with its six default parameters. Message 3 starts on the
// normal type with thresholds 200, 400, 600 and 800.
class FrmLevelTest : public FixturePopupSetup {
protected:
    void SetUp() override
    {
        FixturePopupSetup::SetUp();
        TipoSensoreLivello normale{QStringLiteral("Normal"), {100, 200, 400, 600, 800, 900}, 7, 0};
        TipoSensoreLivello invertito{QStringLiteral("Inverted"), {110, 210, 410, 610, 810, 910}, 9, 0x20};
        TipiSensoreLivello = {normale, invertito};
        Sensore(7, 0);
        Soglie(1, 200, 400, 600, 800, 2);
        finestra = std::make_unique<FrmLevelPopUp>();
        finestra->show();
    }
    void TearDown() override
    {
        finestra.reset();
        FixturePopupSetup::TearDown();
    }
    // The sensor type code goes in message 3 field 25 and its option bits go in field 26.
    static void Sensore(int32_t codice, int32_t opzioni)
    {
        Imposta(3, 25, codice);
        Imposta(3, 26, opzioni);
    }
    static void Soglie(int32_t f27, int32_t f28, int32_t f29, int32_t f30, int32_t f31, int32_t f32)
    {
        const int32_t v[6] = {f27, f28, f29, f30, f31, f32};
        for (int i = 0; i < 6; ++i)
            Imposta(3, 27 + i, v[i]);
    }
    // Returns the queued message-3 changes as (field, value) pairs. Each change is expected to
    // write the whole field, so its mask must be 0.
    static std::vector<std::pair<int, int>> CampiScritti()
    {
        std::vector<std::pair<int, int>> v;
        for (const Modifica& m : ModificheMessaggio3) {
            EXPECT_EQ(m.Maschera, 0);
            v.emplace_back(m.Campo, m.Valore);
        }
        return v;
    }
    std::unique_ptr<FrmLevelPopUp> finestra;
};

TEST_F(FrmLevelTest, RowsFollowTheDirectionOfTheType)
{
    Soglie(1, 200, 400, 600, 1100, 2);
    finestra->CaricaSoglieLivello();
    EXPECT_FALSE(finestra->AggiornamentoInCorso);
    // Normal: the highest count on top; a stored 1100 leaves its bar alone.
    EXPECT_EQ(finestra->HScrLevel[1]->value(), 600);
    EXPECT_EQ(finestra->HScrLevel[2]->value(), 400);
    EXPECT_EQ(finestra->HScrLevel[3]->value(), 200);
    EXPECT_EQ(finestra->HScrLevel[0]->value(), 0);
    // The label still shows the stored 1100 counts, as 5.37 V. Bar 3 shows 200 counts as 0.98 V.
    EXPECT_EQ(finestra->LblLevelVal[0]->text(), QStringLiteral("5.37 (v)"));
    EXPECT_EQ(finestra->LblLevelVal[3]->text(), QStringLiteral("0.98 (v)"));
    EXPECT_EQ(Testo(finestra->CmdMassimo), Voce("[FrmLevel]", 6));
    EXPECT_EQ(Testo(finestra->CmdMinimo), Voce("[FrmLevel]", 7));
    EXPECT_FALSE(Testo(finestra->CmdMassimo).isEmpty());

    // Type 9 with bit 0x20 reverses the rows, putting field 28 on top, and swaps the captions of
    // the maximum and minimum buttons.
    Sensore(9, 0x20);
    Soglie(1, 200, 400, 600, 800, 2);
    finestra->CaricaSoglieLivello();
    EXPECT_EQ(finestra->HScrLevel[0]->value(), 200);
    EXPECT_EQ(finestra->HScrLevel[3]->value(), 800);
    EXPECT_EQ(Testo(finestra->CmdMassimo), Voce("[FrmLevel]", 7));
    EXPECT_EQ(Testo(finestra->CmdMinimo), Voce("[FrmLevel]", 6));
    EXPECT_EQ(RichiestaPendente, 0) << "the refresh's own bar moves write nothing";
}

// Field 31 sits only 4 counts above field 30, so one step of row 1 runs into row 0.
TEST_F(FrmLevelTest, ABarMovedPastItsNeighbourStopsThereAndIsWritten)
{
    Soglie(1, 200, 400, 600, 604, 2);
    finestra->CaricaSoglieLivello();
    // Normal: row 1 (field 30, 600) one step right, past row 0 (field 31, 604).
    finestra->HScrLevel[1]->triggerAction(QAbstractSlider::SliderSingleStepAdd); // its right arrow
    // The step is clamped at the neighbour's 604, and only field 30 is queued.
    EXPECT_EQ(finestra->HScrLevel[1]->value(), 604);
    EXPECT_EQ(CampiScritti(), (std::vector<std::pair<int, int>>{{30, 604}}));
    EXPECT_EQ(RichiestaPendente, RichiestaScriviMessaggio3);
    // 604 counts × 5 / 1024 is 2.949 V, shown as 2.95 V.
    EXPECT_EQ(finestra->LblLevelVal[1]->text(), QStringLiteral("2.95 (v)"));
    EXPECT_TRUE(finestra->HScrLevel[1]->isEnabled());

    // While the request is pending another move writes nothing.
    finestra->HScrLevel[2]->triggerAction(QAbstractSlider::SliderSingleStepSub); // its left arrow
    EXPECT_EQ(CampiScritti(), (std::vector<std::pair<int, int>>{{30, 604}}));

    // Inverted: row 2 (field 30, 404) one step left, below row 1 (field 29, 400).
    RichiestaPendente = 0;
    Sensore(9, 0x20);
    Soglie(1, 200, 400, 404, 800, 2);
    finestra->CaricaSoglieLivello();
    finestra->HScrLevel[2]->triggerAction(QAbstractSlider::SliderSingleStepSub); // its left arrow
    // For the inverted type, the lower neighbour at field 29 (400) is the limit.
    EXPECT_EQ(finestra->HScrLevel[2]->value(), 400);
    EXPECT_EQ(CampiScritti(), (std::vector<std::pair<int, int>>{{30, 400}}));
}

TEST_F(FrmLevelTest, ButtonsWriteTheSixParameters)
{
    finestra->CaricaSoglieLivello();
    // The defaults of type 7 go to fields 27 to 32 as one batch.
    QTest::mouseClick(finestra->CmdLevDef, Qt::LeftButton);
    EXPECT_EQ(CampiScritti(),
              (std::vector<std::pair<int, int>>{{27, 100}, {28, 200}, {29, 400}, {30, 600}, {31, 800}, {32, 900}}));
    EXPECT_EQ(RichiestaPendente, RichiestaScriviMessaggio3);

    RichiestaPendente = 0;
    // Message 1 field 41 is the raw sensor reading that the maximum and minimum buttons spread
    // from.
    Imposta(1, 41, 806);
    QTest::mouseClick(finestra->CmdMassimo, Qt::LeftButton);
    // With field 28 at 200 and a reading of 806, the result matches 352, 504 and 656 from the
    // arithmetic test. Fields 27 and 32 keep their stored 1 and 2.
    EXPECT_EQ(CampiScritti(),
              (std::vector<std::pair<int, int>>{{27, 1}, {28, 200}, {29, 352}, {30, 504}, {31, 656}, {32, 2}}));

    RichiestaPendente = 0;
    Imposta(1, 41, 200);
    // The stored message still holds field 31 at 800, since nothing has been carried out, so a
    // reading of 200 gives 350, 500 and 650.
    QTest::mouseClick(finestra->CmdMinimo, Qt::LeftButton);
    EXPECT_EQ(CampiScritti(),
              (std::vector<std::pair<int, int>>{{27, 1}, {28, 350}, {29, 500}, {30, 650}, {31, 800}, {32, 2}}));

    // A pending request: the buttons leave its list alone.
    const ListaModifiche prima = ModificheMessaggio3;
    // The minimum button's request is still pending because it was not cleared.
    QTest::mouseClick(finestra->CmdLevDef, Qt::LeftButton);
    EXPECT_EQ(CampiScritti().size(), prima.size());
    // Entry 1 is field 28 from the minimum button, still 350.
    EXPECT_EQ(ModificheMessaggio3[1].Valore, 350);
}

TEST_F(FrmLevelTest, AnUnknownSensorCodeDisablesTheRowsAndSaysWhy)
{
    // Code 55 matches neither loaded type.
    Sensore(55, 0);
    finestra->CaricaSoglieLivello();
    EXPECT_FALSE(finestra->AggiornamentoInCorso);
    for (QScrollBar* b : finestra->HScrLevel)
        EXPECT_FALSE(b->isEnabled());
    EXPECT_FALSE(finestra->CmdLevDef->isEnabled());
    EXPECT_FALSE(finestra->CmdMassimo->isEnabled());
    EXPECT_FALSE(finestra->CmdMinimo->isEnabled());
    EXPECT_TRUE(finestra->LblTipoSconosciuto->isVisible());
    EXPECT_EQ(finestra->LblTipoSconosciuto->text(), Voce("[FrmLevel]", 8));
    EXPECT_FALSE(finestra->LblTipoSconosciuto->text().isEmpty());
    // Live readings go on.
    Imposta(1, 37, 1);
    Imposta(1, 41, 512);
    finestra->CaricaLivelliAttuale();
    EXPECT_EQ(finestra->LblSensValNoFiltrato->text(), QStringLiteral("2.5"));

    // Going back to a known code re-enables the controls and hides the notice.
    Sensore(7, 0);
    finestra->CaricaSoglieLivello();
    EXPECT_TRUE(finestra->HScrLevel[2]->isEnabled());
    EXPECT_TRUE(finestra->CmdMassimo->isEnabled());
    EXPECT_FALSE(finestra->LblTipoSconosciuto->isVisible());
}

TEST_F(FrmLevelTest, LiveReadingsLampsAndMarker)
{
    finestra->CaricaSoglieLivello();
    Imposta(1, 37, 1);
    // Field 40 is the filtered reading and field 41 the raw one. 64 counts shows as 0.312 V and
    // 500 counts as 2.441 V.
    Imposta(1, 40, 64);
    Imposta(1, 41, 500);
    finestra->CaricaLivelliAttuale();
    EXPECT_EQ(finestra->LblSensValFiltrato->text(), QStringLiteral("0.312"));
    EXPECT_EQ(finestra->LblSensValNoFiltrato->text(), QStringLiteral("2.441"));
    // 500 is beyond 200 and 400: rows 3 and 2 lit.
    EXPECT_FALSE(finestra->LblLevelVal[0]->autoFillBackground());
    EXPECT_FALSE(finestra->LblLevelVal[1]->autoFillBackground());
    EXPECT_TRUE(finestra->LblLevelVal[2]->autoFillBackground());
    EXPECT_TRUE(finestra->LblLevelVal[3]->autoFillBackground());
    EXPECT_FALSE(finestra->ShpRiserva->Pieno());

    // Key off: no filtered value; raw and lamps still from the raw reading,
    // which equals t28 now: nothing lit, the marker shows.
    Imposta(1, 37, 0);
    Imposta(1, 41, 200);
    finestra->CaricaLivelliAttuale();
    // With the key off, the filtered reading is replaced by dashes.
    EXPECT_EQ(finestra->LblSensValFiltrato->text(), QStringLiteral("- - -"));
    // 200 counts × 5 / 1024 is 0.9766 V, shown as 0.977 V.
    EXPECT_EQ(finestra->LblSensValNoFiltrato->text(), QStringLiteral("0.977"));
    for (QLabel* l : finestra->LblLevelVal)
        EXPECT_FALSE(l->autoFillBackground());
    EXPECT_TRUE(finestra->ShpRiserva->Pieno());
}

TEST_F(FrmLevelTest, CaptionsKeyUpAndTitle)
{
    EXPECT_EQ(finestra->objectName(), QStringLiteral("FrmLevelPopUp"));
    EXPECT_EQ(finestra->FrmLevel->title(), Voce("[FrmLevel]", 2));
    EXPECT_EQ(finestra->LblValFisLevelNoFil->text(), Voce("[FrmLevel]", 3));
    EXPECT_EQ(finestra->LblValFisLevel->text(), Voce("[FrmLevel]", 4));
    EXPECT_EQ(Testo(finestra->CmdLevDef), Voce("[FrmLevel]", 5));
    EXPECT_EQ(finestra->LblLevel[3]->text(), QStringLiteral("R - 1/4"));
    EXPECT_TRUE(finestra->windowTitle().startsWith(Lingue.VoceDizionario(0, 0)));
    std::vector<int> tasti;
    // A released F2 is passed to this hook. The hook records the code it gets.
    Pagine.GestioneTastoF2 = [&](int codice, int) { tasti.push_back(codice); };
    QTest::keyRelease(finestra->HScrLevel[0], Qt::Key_F2);
    EXPECT_EQ(tasti, std::vector<int>{113});
}

} // namespace
