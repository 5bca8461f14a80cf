// The main window's layout: font size by width, the rectangles of every
// window, the single rules, a skipped negative size, and the layout applied
// to real windows.
#include "support/Supporto.h"
#include "ui/shell/FrmShape.h"
#include "ui/shell/LayoutPrincipale.h"
#include "ui/shell/Twips.h"

#include <QApplication>
#include <QImage>
#include <QWidget>
#include <gtest/gtest.h>
#include <memory>

namespace {

// The windows as they stand before a layout: the switch replica 1500 x 600,
// the tab strip's design height 900, the pop-ups 4000 x 3000.
RettangoliLayout Iniziali()
{
    RettangoliLayout r{};
    r[LayFrmCommutatore] = {0, 0, 1500, 600};
    r[LayFrmSchermate] = {0, 0, 9375, 900};
    for (FinestraLayout f : {LayFrmError, LayFrmService, LayFrmInjSetPopUp, LayFrmSeqInj, LayFrmLevelPopUp, LayFrmCompensa})
        r[f] = {0, 0, 4000, 3000};
    return r;
}

TEST(LayoutPrincipale, DimensioneCaratteriEMisureMinime)
{
    const struct {
        int W, H;
        bool eseguito;
        int font;
    } casi[] = {
        {11699, 9000, false, 5}, {20000, 5999, false, 5}, {11700, 6000, true, 9},
        {15765, 6000, true, 9},  {15766, 6000, true, 10}, {17625, 6000, true, 10},
        {17626, 6000, true, 11}, {19000, 6000, true, 11}, {19001, 6000, true, 12},
    };
    const RettangoliLayout prima = Iniziali();
    for (const auto& c : casi) {
        const EsitoLayout e = LayoutPrincipale(c.W, c.H, prima, 5);
        EXPECT_EQ(e.eseguito, c.eseguito) << c.W << "x" << c.H;
        EXPECT_EQ(e.dimFont, c.font) << c.W << "x" << c.H;
        if (!c.eseguito) {
            EXPECT_EQ(e.finestre, prima) << c.W << "x" << c.H;
        }
    }
}

TEST(LayoutPrincipale, RettangoliDiOgniFinestra)
{
    const EsitoLayout e = LayoutPrincipale(20010, 12000, Iniziali(), 0);
    ASSERT_TRUE(e.eseguito);
    const RettTwips pagina{150, 900, 19395, 8640};
    const struct {
        FinestraLayout f;
        RettTwips r;
    } attesi[] = {
        {LayFrmtasti, {30, 30, 0, 7200}},
        {LayFrmSchermate, {60, 30, 19725, 900}},
        {LayFrmBar, {1650, 9630, 18075, 1800}},
        {LayFrmGenerale, pagina},
        {LayFrmCommutatore, {60, 10230, 1500, 600}},
        {LayFrmUpdate, {8505, 5812, 3000, 375}},
        {LayFrmTuning, {9855, 900, 9690, 8550}},
        {LayFrmObd, {150, 900, 9690, 8640}},
        {LayOmbraPagina, {270, 900, 19455, 8760}},
        {LayCornicePagina, {120, 900, 19455, 8685}},
        {LayFrmRicercaPorta, {105, 900, 19800, 8640}},
        {LayFrmError, {8005, 4050, 4000, 3000}},
        {LayFrmCompensa, {8005, 4050, 4000, 3000}},
    };
    for (const auto& a : attesi)
        EXPECT_EQ(e.finestre[a.f], a.r) << a.f;
    for (FinestraLayout f : {LayFrmMisc, LayFrmLogger, LayFrmRetta, LayFrmMatrix, LayFrmMatSim, LayFrmParam,
                             LayFrmFirmware, LayFrmAutoTuning, LayFrmConfig, LayFrmConfLambda, LayFrmMapAdat})
        EXPECT_EQ(e.finestre[f], pagina) << f;

    // The edges the rules line up, at two sizes.
    for (const auto& [W, H] : {std::pair{20010, 12000}, std::pair{11700, 6000}, std::pair{28800, 16200}}) {
        const EsitoLayout l = LayoutPrincipale(W, H, Iniziali(), 0);
        const RettTwips& p = l.finestre[LayFrmGenerale];
        const RettTwips& bar = l.finestre[LayFrmBar];
        EXPECT_EQ(p.Left, 150);
        EXPECT_EQ(p.Left + p.Width, W - 465);
        EXPECT_EQ(p.Top, 900);
        EXPECT_EQ(bar.Height, H * 15 / 100);
        EXPECT_EQ(bar.Left + bar.Width, W - 285);
        EXPECT_EQ(l.finestre[LayFrmSchermate].Left + 60 + l.finestre[LayFrmSchermate].Width - 120, W - 285);
        EXPECT_EQ(l.finestre[LayOmbraPagina].Left + l.finestre[LayOmbraPagina].Width, W - 285);
        EXPECT_EQ(l.finestre[LayCornicePagina].Height, p.Height + 45);
        EXPECT_EQ(l.finestre[LayOmbraPagina].Height, p.Height + 120);
        EXPECT_EQ(l.finestre[LayFrmRicercaPorta].Left, 105);
        EXPECT_EQ(l.finestre[LayFrmRicercaPorta].Width, W - 210);
        // The switch sits in the middle of the status bar.
        const RettTwips& sw = l.finestre[LayFrmCommutatore];
        EXPECT_EQ((sw.Top - bar.Top) * 2, bar.Height - sw.Height) << H;
    }
}

TEST(LayoutPrincipale, RegoleSingole)
{
    // Adaptive column of a page 10000 wide: Fix(333.3) x 15.
    EXPECT_EQ(ColonnaAdattiva({150, 900, 10000, 5000}), (RettTwips{5155, 900, 4995, 4910}));
    EXPECT_EQ(ColonnaAdattiva({0, 0, 10000, 90}).Left, 5005);

    const struct {
        int W, H;
        RettTwips finestra, attesa;
    } centrate[] = {
        {12000, 8000, {7, 7, 4000, 3000}, {4000, 2050, 4000, 3000}},
        {12000, 6000, {0, 0, 4000, 5500}, {4000, 0, 4000, 5500}},     // above the top: 0
        {12000, 6000, {0, 0, 13000, 7000}, {0, 0, 13000, 7000}},     // wider than the window: 0
        {12001, 6001, {0, 0, 4000, 3000}, {4000, 1050, 4000, 3000}}, // halves to even
    };
    for (const auto& c : centrate)
        EXPECT_EQ(Centrata(c.W, c.H, c.finestra), c.attesa) << c.W << "x" << c.H;

    const ContorniShape s = LayoutFrmShape(3000, 2000);
    EXPECT_EQ(s.Shape1, (RettTwips{0, -15, 3000, 2000}));
    EXPECT_EQ(s.Shape2, (RettTwips{15, -15, 2970, 1985}));
}

TEST(LayoutPrincipale, UnaMisuraNegativaLasciaLaFinestraComEra)
{
    RettangoliLayout prima = Iniziali();
    prima[LayFrmBar] = {1, 2, 777, 3};
    prima[LayFrmCommutatore] = {0, 0, 30000, 600}; // wider than the page
    const EsitoLayout e = LayoutPrincipale(20010, 12000, prima, 0);
    // The width is refused, the other statements of the status bar run.
    EXPECT_EQ(e.finestre[LayFrmBar], (RettTwips{30150, 9630, 777, 1800}));

    // A tab strip taller than the window: the page keeps its height, and
    // every rule that reads it reads what it kept.
    prima = Iniziali();
    prima[LayFrmSchermate].Height = 20000;
    prima[LayFrmGenerale] = {0, 0, 100, 4321};
    const EsitoLayout t = LayoutPrincipale(20010, 12000, prima, 0);
    EXPECT_EQ(t.finestre[LayFrmGenerale], (RettTwips{150, 20000, 19395, 4321}));
    EXPECT_EQ(t.finestre[LayFrmConfig].Height, 4321);
    EXPECT_EQ(t.finestre[LayCornicePagina].Height, 4321 + 45);
    EXPECT_EQ(t.finestre[LayFrmRicercaPorta].Height, 4321);
}

// The layout on real windows: a top-level window with its children, read
// back in twips.
TEST(LayoutPrincipale, ApplicatoAFinestreVere)
{
    AssicuraApplicazione();
    DimFontSchede = 0;
    QWidget principale;
    std::array<QWidget*, NumeroFinestreLayout> finestre{};
    for (auto& f : finestre)
        f = new QWidget(&principale);
    finestre[LayFrmCommutatore]->resize(100, 40);
    finestre[LayFrmSchermate]->resize(625, 60);
    delete finestre[LayFrmObd];
    finestre[LayFrmObd] = nullptr; // a window that does not exist is left out
    principale.resize(1334, 800);   // 20010 x 12000 twips
    principale.show();
    QApplication::processEvents();

    const QSize wh = DimensioniEsterneTwips(&principale);
    RettangoliLayout prima{};
    for (int f = 0; f < NumeroFinestreLayout; ++f)
        if (finestre[static_cast<size_t>(f)])
            prima[static_cast<size_t>(f)] = RettTwips::Da(RettangoloTwipsDi(finestre[static_cast<size_t>(f)]));
    ASSERT_EQ(prima[LayFrmCommutatore], (RettTwips{0, 0, 1500, 600}));
    ApplicaLayoutPrincipale(&principale, finestre);
    EXPECT_EQ(DimFontSchede, DimFontDaLarghezza(wh.width()));
    const EsitoLayout e = LayoutPrincipale(wh.width(), wh.height(), prima, 0);
    for (int f = 0; f < NumeroFinestreLayout; ++f) {
        if (!finestre[static_cast<size_t>(f)])
            continue;
        EXPECT_EQ(RettangoloTwipsDi(finestre[static_cast<size_t>(f)]), RettangoloTwips(RettangoloPixel(e.finestre[static_cast<size_t>(f)].Rect())))
            << f;
    }
    const QRect pag = RettangoloTwipsDi(finestre[LayFrmGenerale]);
    EXPECT_EQ(pag.topLeft(), QPoint(150, 900));
    EXPECT_EQ(pag.width(), wh.width() - 615);
    EXPECT_EQ(pag.height(), e.finestre[LayFrmGenerale].Height / 15 * 15);
    const QRect bar = RettangoloTwipsDi(finestre[LayFrmBar]);
    EXPECT_EQ(bar.x() + bar.width(), wh.width() - 285);

    // Below the minimum nothing moves.
    const QRect pagina = finestre[LayFrmGenerale]->geometry();
    principale.resize(700, 800);
    QApplication::processEvents();
    ApplicaLayoutPrincipale(&principale, finestre);
    EXPECT_EQ(finestre[LayFrmGenerale]->geometry(), pagina);
    DimFontSchede = 0;
}

TEST(FrmShape, ContorniDisegnatiSulloSfondoDeiPulsanti)
{
    AssicuraApplicazione();
    FrmShape forma;
    forma.resize(40, 30);
    forma.setEnabled(false); // as the main window keeps it
    EXPECT_EQ(forma.Contorni().Shape1, (RettTwips{0, -15, 600, 450}));
    EXPECT_EQ(forma.Contorni().Shape2, (RettTwips{15, -15, 570, 435}));
    const QImage img = forma.grab().toImage();
    const QColor testo = forma.palette().color(QPalette::Active, QPalette::WindowText);
    const QColor grigio(0x80, 0x80, 0x80);
    const QColor faccia = forma.palette().color(QPalette::Button);
    // Outer outline on the left, right and bottom edges; no top edge.
    EXPECT_EQ(img.pixelColor(0, 10), testo);
    EXPECT_EQ(img.pixelColor(39, 10), testo);
    EXPECT_EQ(img.pixelColor(20, 28), testo);
    EXPECT_EQ(img.pixelColor(20, 0), faccia);
    // Grey outline one pixel inside, ending one pixel higher.
    EXPECT_EQ(img.pixelColor(1, 10), grigio);
    EXPECT_EQ(img.pixelColor(38, 10), grigio);
    EXPECT_EQ(img.pixelColor(20, 27), grigio);
    EXPECT_EQ(img.pixelColor(20, 15), faccia);
}

} // namespace
