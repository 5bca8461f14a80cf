// The general page's layout and the injector bar's arithmetic as data.
#include "ui/live/BarreIniettori.h"
#include "ui/live/LayoutGenerale.h"

#include <gtest/gtest.h>

namespace {

IngressoLayoutGenerale Esempio(std::optional<int32_t> cilindri = 4)
{
    IngressoLayoutGenerale in;
    in.Larghezza = 9645;
    in.Altezza = 7710;
    in.Cilindri = cilindri;
    in.AltezzaRigaAttuale = 900;
    in.AltezzaValoreAttuale = 400;
    in.LblErrori = {600, 195};
    in.LblTimer = {700, 225};
    in.AltezzaCombo = 330;
    in.LarghezzaLblInjLoad = 600;
    return in;
}

} // namespace

TEST(LayoutGenerale, EsempioDellaPagina)
{
    const LayoutGenerale l = CalcolaLayoutGenerale(Esempio());
    EXPECT_EQ(l.Gx, 90);
    EXPECT_EQ(l.Gy, 75);
    EXPECT_EQ(l.FrmInjBar, QRect(90, 75, 5010, 7470));
    EXPECT_EQ(l.FrmStatus, QRect(5190, 75, 4335, 7470));
    // State rows: 420 high from 300, 15 apart; icons beside the labels.
    for (int r = 0; r < RigheStato; ++r) {
        EXPECT_EQ(l.Etichette[r], QRect(90 + 330 + 90, 300 + r * 435, 3660, 420)) << r;
        EXPECT_EQ(l.Icone[r], QRect(90, 300 + r * 435, 330, 330)) << r;
    }
    // Buttons along the bottom, labels centred on them.
    EXPECT_EQ(l.CmdErrori, QRect(90, 7470 - 615 - 45, 735, 615));
    EXPECT_EQ(l.LblErrori.topLeft(), QPoint(90 + 735 + 90, 6810 + (615 - 195) / 2));
    EXPECT_EQ(l.CmdTimer.topLeft(), QPoint(915 + 600 + 90, 6810));
    EXPECT_EQ(l.LblTimer.topLeft(), QPoint(1605 + 735 + 90, 6810 + 195));
    // Four cylinders: five rows of 1485, value labels 727 high.
    EXPECT_EQ(l.AltezzaRiga, 1485);
    EXPECT_EQ(l.LblInjNum[0], QRect(90, 300, 375, 1485));
    EXPECT_EQ(l.LblInjNum[8].topLeft(), QPoint(90, 300));
    EXPECT_EQ(l.LblInjNum[1].y(), 300 + 1485 + 75);
    EXPECT_EQ(l.LblInjNum[7].y(), 300 + 7 * (1485 + 75));
    EXPECT_EQ(l.LblInjTime[2], QRect(90 + 375 + 90, l.LblInjNum[2].y(), 1050, 727));
    EXPECT_EQ(l.LblInjTimeG[2], QRect(555, l.LblInjNum[2].y() + 727 + 15, 1050, 727));
    EXPECT_EQ(l.PctInjLoad[3], QRect(555 + 1050 + 90, l.LblInjNum[3].y(), 3180, 1485));
    EXPECT_EQ(l.SinistraLblInjLoad, 3180 - 600);
    EXPECT_EQ(l.CmbSelzTipoBarre, QRect(1695, 300 + (1485 - 330) / 2, 3180, 330));
    EXPECT_EQ(l.Barra, (GeometriaBarra{30, 15, 1395, 698}));
}

TEST(LayoutGenerale, ConteggiCilindriCheNonDividono)
{
    // A count that gives no row height keeps the current one; the rest of
    // the page is laid out all the same.
    struct Caso {
        std::optional<int32_t> cilindri;
        int riga;
    };
    for (const Caso& c : {Caso{-1, 900}, Caso{-7, 900}, Caso{std::nullopt, 900}, Caso{0, 7470}, Caso{8, 825},
                          Caso{2147483647, 0}}) {
        const LayoutGenerale l = CalcolaLayoutGenerale(Esempio(c.cilindri));
        EXPECT_EQ(l.AltezzaRiga, c.riga) << (c.cilindri ? *c.cilindri : 999);
        EXPECT_EQ(l.LblInjNum[0].height(), c.riga);
        EXPECT_EQ(l.FrmStatus, QRect(5190, 75, 4335, 7470));
        EXPECT_EQ(l.Etichette[13].y(), 300 + 13 * 435);
    }
    // A row too low for a value label keeps the label's current height.
    EXPECT_EQ(CalcolaLayoutGenerale(Esempio(2147483647)).LblInjTime[0].height(), 400);
    EXPECT_EQ(CalcolaLayoutGenerale(Esempio(-1)).LblInjTime[0].height(), 900 / 2 - 15);
}

TEST(LayoutGenerale, MillesimiTagliatiAMultipliDi15)
{
    EXPECT_EQ(MillesimiTwips(9645, 10), 90);
    EXPECT_EQ(MillesimiTwips(7710, 10), 75);
    EXPECT_EQ(MillesimiTwips(1499, 10), 0);
    EXPECT_EQ(MillesimiTwips(1500, 10), 15);
    EXPECT_EQ(MillesimiTwips(2000000000, 1000), 2000000000 / 15 * 15);
}

TEST(BarreIniettori, LunghezzeEMarcatori)
{
    EXPECT_EQ(LunghezzaBarra(2730, 5000), 546);
    EXPECT_EQ(LunghezzaBarra(2730, 3456), 377);
    EXPECT_EQ(LunghezzaBarra(2730, 25000), 2730);
    EXPECT_EQ(LunghezzaBarra(2730, 0), 0);
    EXPECT_GT(LunghezzaBarra(2730, 2147483647), 2730); // clamped but still beyond the picture

    // KBarre 1: a tenth of the remaining distance per refresh.
    std::vector<int32_t> marche;
    int32_t m = 0;
    for (int k = 0; k < 5; ++k)
        marche.push_back(m = MarcaFiltrata(1092, m, 1));
    EXPECT_EQ(marche, (std::vector<int32_t>{109, 207, 296, 376, 448}));
    EXPECT_EQ(MarcaFiltrata(1092, 0, 10), 1092);
    // A slow filter can rest short of the end.
    m = 0;
    for (int k = 0; k < 200; ++k)
        m = MarcaFiltrata(1092, m, 1);
    EXPECT_GE(m, 1092 - 5);
    EXPECT_LE(m, 1092);
}

TEST(BarreIniettori, VentiquattroRettangoli)
{
    const GeometriaBarra g = GeometriaDaAltezza(1485); // 1395, middle 698
    const RettangoliBarra r = CalcolaRettangoliBarra(g, 3180, 1000, ColoriBenzina, 900, 500, ColoriGas, 520);
    // Upper half: ya 15, yb 698.
    EXPECT_EQ(r[0], (RettangoloBarra{30, 15, 1000, 698, 0xFFFF}));
    EXPECT_EQ(r[1], (RettangoloBarra{30, 45, 1000, 60, 0xFFFFFF}));
    EXPECT_EQ(r[2], (RettangoloBarra{60, 15, 75, 698, 0xFFFFFF}));
    EXPECT_EQ(r[3], (RettangoloBarra{30, 15, 1000, 30, 0xC0C0}));
    EXPECT_EQ(r[4], (RettangoloBarra{30, 15, 45, 698, 0xC0C0}));
    EXPECT_EQ(r[5], (RettangoloBarra{30, 668, 1000, 653, 0xC0C0}));
    EXPECT_EQ(r[6], (RettangoloBarra{970, 15, 955, 698, 0xC0C0}));
    EXPECT_EQ(r[7], (RettangoloBarra{30, 698, 1000, 683, 0x4040}));
    EXPECT_EQ(r[8], (RettangoloBarra{1000, 698, 985, 15, 0x4040}));
    EXPECT_EQ(r[9], (RettangoloBarra{1015, 698, 3180, 15, 0xFFFFFF}));
    EXPECT_EQ(r[10], (RettangoloBarra{960, 15, 915, 698, 0}));
    EXPECT_EQ(r[11], (RettangoloBarra{945, 30, 930, 683, 0xC56A31}));
    // Lower half: ya 698, yb 1395; right-hand lines 15 twips further left.
    EXPECT_EQ(r[12], (RettangoloBarra{30, 698, 500, 1395, 0xC56A31}));
    EXPECT_EQ(r[13], (RettangoloBarra{30, 728, 500, 743, 0xC0C000}));
    EXPECT_EQ(r[15], (RettangoloBarra{30, 698, 500, 713, 0xFF0000}));
    EXPECT_EQ(r[18], (RettangoloBarra{455, 698, 440, 1395, 0xFF0000}));
    EXPECT_EQ(r[19], (RettangoloBarra{30, 1395, 500, 1380, 0}));
    EXPECT_EQ(r[20], (RettangoloBarra{485, 698, 470, 1395, 0}));
    EXPECT_EQ(r[21], (RettangoloBarra{500, 698, 3180, 1395, 0xFFFFFF}));
    EXPECT_EQ(r[22], (RettangoloBarra{580, 698, 535, 1395, 0}));
    EXPECT_EQ(r[23], (RettangoloBarra{565, 713, 550, 1380, 0xFFFF}));
}

TEST(BarreIniettori, RettangoloInPixelCopreEntrambiGliAngoli)
{
    // Corners cut to whole pixels, any order.
    EXPECT_EQ(RettangoloPixelPieno({30, 45, 1000, 60, 0}), QRect(QPoint(2, 3), QPoint(66, 4)));
    EXPECT_EQ(RettangoloPixelPieno({1000, 698, 985, 15, 0}), QRect(QPoint(65, 1), QPoint(66, 46)));
    EXPECT_EQ(RettangoloPixelPieno({-45, 0, -30, 14, 0}), QRect(QPoint(-3, 0), QPoint(-2, 0)));
}
