// The injector pop-up's layout as numbers: the worked example at the designed
// width, the rows, the sensitivity row and the window's height by the rows
// shown, the bank marker by the cylinder count, and the value conversions.
#include "core/Globali.h"
#include "ui/setup/LayoutInjSet.h"

#include <gtest/gtest.h>

namespace {

// Only the horizontal placement is compared, x and width, within 1e-6, because the worked columns
// come out fractional.
void Vicino(const RettInj& r, double x, double w)
{
    EXPECT_NEAR(r.x, x, 1e-6);
    EXPECT_NEAR(r.w, w, 1e-6);
}

TEST(LayoutInjSet, DesignedWidthGivesTheWorkedColumns)
{
    // At width 9390 with eight rows every column must land on its worked value; the mode column
    // then ends at 9276, 114 short of the width.
    const LayoutInjSetEsito e = CalcolaLayoutInjSet(9390, 8, 315, 0, 8);
    EXPECT_EQ(e.g, 75);
    EXPECT_EQ(e.g2, 44);
    // Header columns sit 75 (g) apart: 525 + 469.5 = 994.5, plus 75 gives 1069.5 for the next one.
    Vicino(e.LblInjNum, 525, 469.5);
    Vicino(e.LblTimeB, 1069.5, 939);
    Vicino(e.LblTimeG, 2083.5, 939);
    // The offset header spans the whole offset group and ends at 7510.8; 75 more gives the mode
    // column's 7585.8.
    Vicino(e.LblEnricht, 3097.5, 4413.3);
    Vicino(e.LblInjSet, 7585.8, 1690.2);
    EXPECT_NEAR(e.LblInjSet.x + e.LblInjSet.w, 9276, 1e-6);
    for (const RigaInjSet& r : e.righe) {
        Vicino(r.LblInj, 525, 469.5);
        Vicino(r.LblTimeBenz, 1069.5, 939);
        Vicino(r.LblTimeGas, 2083.5, 939);
        // The offset group's four columns take 0.19, 0.6, 0.06 and 0.12 of 4413.3, with 44 (g2)
        // between them: 3097.5 + 838.527 + 44 = 3980.027, and the group ends at 7510.401, just
        // inside the header's end.
        Vicino(r.LblTimeCor, 3097.5, 838.527);
        Vicino(r.HScrTime, 3980.027, 2647.98);
        Vicino(r.ChkBank, 6672.007, 264.798);
        Vicino(r.CmdDefaultTime, 6980.805, 529.596);
        Vicino(r.CmbSelecT, 7585.8, 1690.2);
        EXPECT_EQ(r.CmbSelecT.h, 315); // the list keeps its own height
    }
    for (const RettInj* t : {&e.LblInjNum, &e.LblTimeB, &e.LblTimeG, &e.LblEnricht, &e.LblInjSet}) {
        // Headers at 180, 600 high; rows begin 75 below them, 180 + 600 + 75 = 855, and repeat
        // every 675, a row height plus the same gap.
        EXPECT_EQ(t->y, 180);
        EXPECT_EQ(t->h, 600);
    }
    for (int k = 0; k < RigheInjSet; ++k) {
        const RigaInjSet& r = e.righe[k];
        for (const RettInj* p : {&r.LblInj, &r.LblTimeBenz, &r.LblTimeGas, &r.LblTimeCor, &r.HScrTime, &r.ChkBank,
                                 &r.CmdDefaultTime, &r.CmbSelecT})
            EXPECT_EQ(p->y, 855 + 675 * k) << k;
        EXPECT_EQ(r.LblInj.h, 600);
    }
    EXPECT_EQ(e.xPannello, 225);
    EXPECT_EQ(e.yPannello, 225);
}

TEST(LayoutInjSet, WideModeListsTakeRoomFromTheScrollBars)
{
    const LayoutInjSetEsito base = CalcolaLayoutInjSet(9390, 8, 315, 0, 8);
    // The design's mode column is 1690.2 wide; the scroll bars 2647.98, a
    // third of them 882.66.
    const struct {
        double serve;
        double allarga;
    } casi[] = {{0, 0}, {1500, 0}, {2000, 2000 - 1690.2}, {5000, 2647.98 / 3}};
    for (const auto& c : casi) {
        SCOPED_TRACE(c.serve);
        const LayoutInjSetEsito e = CalcolaLayoutInjSet(9390, 8, 315, 0, 8, c.serve);
        EXPECT_NEAR(e.LblInjSet.w, base.LblInjSet.w + c.allarga, 1e-6);
        EXPECT_NEAR(e.LblInjSet.x + e.LblInjSet.w, 9276, 1e-6);
        EXPECT_NEAR(e.LblEnricht.w, base.LblEnricht.w - c.allarga, 1e-6);
        for (int k = 0; k < RigheInjSet; ++k) {
            const RigaInjSet& r = e.righe[k];
            const RigaInjSet& b = base.righe[k];
            EXPECT_NEAR(r.CmbSelecT.x, b.CmbSelecT.x - c.allarga, 1e-6);
            EXPECT_NEAR(r.CmbSelecT.w, b.CmbSelecT.w + c.allarga, 1e-6);
            EXPECT_NEAR(r.HScrTime.w, b.HScrTime.w - c.allarga, 1e-6);
            EXPECT_NEAR(r.LblTimeCor.x, b.LblTimeCor.x, 1e-6);
            EXPECT_NEAR(r.ChkBank.w, b.ChkBank.w, 1e-6);
            EXPECT_NEAR(r.CmdDefaultTime.x + r.CmdDefaultTime.w,
                        b.CmdDefaultTime.x + b.CmdDefaultTime.w - c.allarga, 1e-6)
                << "the offset column ends as far before the mode column as it did";
        }
    }
}

TEST(LayoutInjSet, SensitivityRowAndHeightFollowTheRowsShown)
{
    const struct {
        int righe;
        double caption, slider, altezza;
    } casi[] = {{8, 6480, 6435, 7545}, {6, 5130, 5085, 6195}, {4, 3780, 3735, 4845}, {1, 1755, 1710, 2820}};
    for (const auto& c : casi) {
        SCOPED_TRACE(c.righe);
        // With rows shown, the fourth argument (999) has no effect on the result.
        const LayoutInjSetEsito e = CalcolaLayoutInjSet(9390, c.righe, 315, 999, 4);
        EXPECT_EQ(e.LblBadBit.y, c.caption);
        EXPECT_EQ(e.LblBadBit.h, 315);
        EXPECT_EQ(e.SldBadBit.y, c.slider);
        EXPECT_EQ(e.LblBadBit_Val.y, c.slider);
        EXPECT_EQ(e.altezzaFinestra, c.altezza);
        // The sensitivity row's horizontal placement is the same whatever the row count.
        EXPECT_EQ(e.LblBadBit.x, 120);
        EXPECT_EQ(e.LblBadBit.w, 2415);
        EXPECT_EQ(e.LblBadBit_Val.x, 2640);
        EXPECT_EQ(e.LblBadBit_Val.w, 615);
        EXPECT_EQ(e.SldBadBit.x, 3315);
        EXPECT_EQ(e.SldBadBit.w, 5640);
    }
    // No row shown: the sensitivity row stays where it is, the height follows it.
    const LayoutInjSetEsito vuoto = CalcolaLayoutInjSet(9390, 0, 315, 999, 0);
    EXPECT_EQ(vuoto.LblBadBit.y, 999);
    EXPECT_EQ(vuoto.SldBadBit.y, 954);
    EXPECT_EQ(vuoto.altezzaFinestra, 999 + 315 + 750);
}

TEST(LayoutInjSet, BankMarkerCoversTheSecondBank)
{
    // Row tops built as the layout places them, so the marker is checked against real row edges.
    std::array<double, RigheInjSet> top{};
    for (int k = 0; k < RigheInjSet; ++k)
        top[k] = 855 + 675 * k;
    const struct {
        int cilindri;
        bool visibile;
        int prima, ultima; // rows covered
    } casi[] = {{6, true, 3, 5}, {7, true, 4, 6}, {8, true, 4, 7}, {4, false, 0, 0},
                {5, false, 0, 0}, {0, false, 0, 0}, {12, false, 0, 0}};
    for (const auto& c : casi) {
        SCOPED_TRACE(c.cilindri);
        const BandieraInjSet b = PosizionaBandiera(c.cilindri, top, 525);
        EXPECT_EQ(b.visibile, c.visibile);
        EXPECT_EQ(b.rett.x, 45);
        EXPECT_EQ(b.rett.w, 435);
        if (!c.visibile)
            continue;
        // For 8 cylinders it runs from 855 + 675 × 4 − 60 = 3495 down to 855 + 675 × 7 + 675 =
        // 6255.
        EXPECT_EQ(b.rett.y, top[c.prima] - 60);
        // From just above the first covered row to the gap below the last.
        EXPECT_EQ(b.rett.y + b.rett.h, top[c.ultima] + 675);
    }
}

TEST(LayoutInjSet, OffsetStepsAndSensitivityText)
{
    // The offset is divided by 64 and halves go to the even step: 96 gives 1.5 → 2, 160 gives 2.5
    // → 2, −32 gives −0.5 → 0, 4000 gives 62.5 → 62.
    const int passi[][2] = {{0, 0}, {64, 1}, {96, 2}, {160, 2}, {100, 2}, {-32, 0}, {-64, -1},
                            {-96, -2}, {3200, 50}, {4000, 62}, {-3232, -50}};
    for (const auto& p : passi)
        EXPECT_EQ(PassoOffset(p[0]), p[1]) << p[0];

    // The slider value is held within 1..25: 0 and −5 become 1, 30 becomes 25.
    const int slider[][2] = {{0, 1}, {1, 1}, {12, 12}, {25, 25}, {30, 25}, {-5, 1}};
    for (const auto& s : slider)
        EXPECT_EQ(ValoreSlider(s[0]), s[1]) << s[0];

    // The separator is a global, so it is saved and put back; tenths are shown with it, and a
    // whole value loses its decimal part.
    const QString prima = SeparatoreDecimale;
    SeparatoreDecimale = QStringLiteral(",");
    EXPECT_EQ(TestoSensibilita(1), "0,1");
    EXPECT_EQ(TestoSensibilita(10), "1");
    EXPECT_EQ(TestoSensibilita(25), "2,5");
    SeparatoreDecimale = QStringLiteral(".");
    EXPECT_EQ(TestoSensibilita(12), "1.2");
    SeparatoreDecimale = prima;
}

} // namespace

TEST(LayoutInjSet, DrivePanelOnOneLineAboveTheFirstRow)
{
    const LayoutInjSetEsito e = CalcolaLayoutInjSet(LarghezzaInjSet, 4, 315, 0, 4);
    const PannelloPilotaggio& p = PannelloPilotaggioProgetto;
    // Over the header row, ending above injector 1's row.
    EXPECT_LE(e.yPannello + p.h, e.righe[0].LblInj.y);
    EXPECT_LE(e.xPannello + p.w, LarghezzaInjSet);
    // Caption, box, caption, box ... left to right inside the panel.
    double x = 0;
    for (size_t k = 0; k < 3; ++k) {
        for (const RettInj* r : {&p.etichette[k], &p.caselle[k]}) {
            EXPECT_GE(r->x, x) << k;
            EXPECT_GE(r->y, 0);
            EXPECT_LE(r->y + r->h, p.h) << k;
            x = r->x + r->w;
        }
    }
    EXPECT_LE(x, p.w);
}
