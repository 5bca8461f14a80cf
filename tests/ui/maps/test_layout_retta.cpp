// Layout of the line page: frames on the right, the chart filling the rest,
// every control inside its frame, wider frames for longer texts.
#include "ui/maps/LayoutRetta.h"

#include <gtest/gtest.h>

namespace {

void DentroCornice(const EsitoLayoutRetta& l, const QRect& cornice, std::initializer_list<QRect> controlli,
                   const char* nome)
{
    const QRect interno(0, 0, cornice.width(), cornice.height());
    for (const QRect& r : controlli)
        EXPECT_TRUE(interno.contains(r)) << nome << ": " << r.x() << "," << r.y() << " " << r.width() << "x"
                                         << r.height();
    (void)l;
}

TEST(LayoutRetta, FramesOnTheRightAndTheChartFillingTheRest)
{
    struct Caso {
        int W, H, colonna, etichette;
    };
    for (const Caso c : {Caso{14000, 8400, 0, 0}, Caso{18000, 8400, 1500, 2600}, Caso{27000, 11000, 0, 0}}) {
        const EsitoLayoutRetta l = LayoutRetta(c.W, c.H, c.colonna, c.etichette);
        EXPECT_EQ(l.FrmModPnt.right() + 1, c.W - MargineDestroRetta);
        EXPECT_EQ(l.FrmModLine.left(), l.FrmModPnt.left());
        EXPECT_GT(l.FrmModLine.top(), l.FrmModPnt.bottom());
        EXPECT_EQ(l.FrmMod.left() + l.FrmMod.width(), l.FrmModPnt.left() - DistanzaGraficoRetta);
        EXPECT_EQ(l.FrmMod.height(), c.H - 600);
        EXPECT_LE(l.FrmModLine.bottom(), c.H) << c.W << "x" << c.H;
        DentroCornice(l, l.FrmModPnt,
                      {l.CmdModOpen, l.CmdModSave, l.LblPlace, l.LblMul, l.TxtXPos[7], l.TxtYPos[7], l.CmdUp,
                       l.CmdRight, l.CmdResetLine, l.CmdLeft, l.CmdDown, l.CmdSwictMap, l.CmdTableComp},
                      "point frame");
        DentroCornice(l, l.FrmModLine,
                      {l.LblAlfa, l.LblOffset, l.TxtALfaPos, l.TxtOffsetPos, l.CmdAlfaDown, l.CmdAlfaUp,
                       l.CmdOffsetDown, l.CmdOffsetUp, l.CmdReset, l.LblTDead, l.LblMinOn},
                      "line frame");
        // The arrow cross: the reset in the middle, CmdRight on the left.
        EXPECT_LT(l.CmdRight.right(), l.CmdResetLine.left());
        EXPECT_GT(l.CmdLeft.left(), l.CmdResetLine.right());
        EXPECT_LT(l.CmdUp.bottom(), l.CmdResetLine.top());
        EXPECT_GT(l.CmdDown.top(), l.CmdResetLine.bottom());
        EXPECT_FALSE(l.TxtXPos[0].intersects(l.TxtYPos[0]));
        EXPECT_LT(l.TxtYPos[7].bottom(), l.CmdUp.top());
    }
    // The design width, and wider frames when the texts need it.
    EXPECT_EQ(LayoutRetta(14000, 8400, 0, 0).FrmModPnt.width(), LarghezzaCorniceRetta);
    const EsitoLayoutRetta largo = LayoutRetta(14000, 8400, 1800, 0);
    EXPECT_GT(largo.FrmModPnt.width(), LarghezzaCorniceRetta);
    EXPECT_GE(largo.TxtXPos[0].width(), 1800);
    EXPECT_GE(LayoutRetta(14000, 8400, 0, 3000).LblTDead.width(), 3000);
}

TEST(LayoutRetta, PetrolCaptionSitsBelowTheTickLabelsAtTheChartsRightEdge)
{
    const QRect frm(150, 300, 9000, 7800);
    const QRect d = PosizioneDidascaliaBenzina(frm, QSize(2700, 270));
    EXPECT_EQ(d.right() + 1, frm.right() + 1 + 75);
    // The tick labels end 100 + 210 twips below the origin, which lies 360
    // above the frame's bottom.
    EXPECT_GE(d.top(), frm.bottom() + 1 - 360 + 310);
}

} // namespace
