// The layout on the real main window: resized, its windows read back in
// twips; and the navigation windows at work inside it.
#include "FixtureMdi.h"
#include "core/ModGlobFunct.h"
#include "ui/shell/FrmSchermate.h"
#include "ui/shell/FrmShape.h"
#include "ui/shell/Frmtasti.h"
#include "ui/shell/LayoutPrincipale.h"
#include "ui/shell/Twips.h"

#include <QApplication>
#include <QLineEdit>
#include <QTest>
#include <QToolButton>

namespace {

// Fixture that loads the real main window, shows it at normal size and clears DimFontSchede before
// and after, since the layout writes that global and each test reads the value the layout set.
class LayoutMdi : public FixtureMdi {
protected:
    void SetUp() override
    {
        FixtureMdi::SetUp();
        DimFontSchede = 0;
        // Reset before loading so the font size read later is the one the first layout wrote.
        Carica();
        mdi->showNormal();
        // Lets the show and its resize be handled, so the layout has run before any rectangle is
        // read.
        QApplication::processEvents();
    }
    void TearDown() override
    {
        FixtureMdi::TearDown();
        DimFontSchede = 0;
    }

    void Ridimensiona(int larghezza, int altezza)
    {
        // Pending events are processed so the resize reaches the window and its layout runs before
        // the caller reads geometry back.
        mdi->resize(larghezza, altezza);
        QApplication::processEvents();
    }

    // A widget's rectangle in twips, as the layout rules are written in twips.
    static QRect T(QWidget* w) { return RettangoloTwipsDi(w); }
};

TEST_F(LayoutMdi, RidimensionataLeFinestreSiDispongono)
{
    const HandleFinestre& F = Finestre;
    // Three pixel sizes, all above the minimum; for example 1334 x 800 pixels is 20010 x 12000
    // twips at 15 twips per pixel.
    for (const auto& [px, py] : {std::pair{1334, 800}, std::pair{800, 420}, std::pair{1920, 1080}}) {
        Ridimensiona(px, py);
        const QSize wh = DimensioniEsterneTwips(mdi.get());
        const int W = wh.width(), H = wh.height();
        ASSERT_GE(W, LarghezzaMinimaPrincipale) << px;
        EXPECT_EQ(DimFontSchede, DimFontDaLarghezza(W)) << W;

        // Key column height: 60% of the height, rounded to even, then floored to whole pixels of
        // 15 twips; at H = 12000 that is 7200.
        EXPECT_EQ(T(F.Frmtasti), QRect(30, 30, 0, static_cast<int>(ArrotondaPari(H * 0.6)) / 15 * 15)) << W;
        EXPECT_EQ(T(F.FrmSchermate), QRect(60, 30, W - 285, 900)) << W;
        const QRect pagina = T(F.FrmGenerale);
        EXPECT_EQ(pagina.left(), 150);
        EXPECT_EQ(pagina.x() + pagina.width(), W - 465);
        EXPECT_EQ(pagina.top(), 900);
        const QRect bar = T(F.FrmBar);
        EXPECT_EQ(bar.x() + bar.width(), W - 285) << W;
        EXPECT_EQ(bar.height(), static_cast<int>(ArrotondaPari(H * 0.15)) / 15 * 15) << H;
        // The page ends about 90 twips above the status bar, allowed one pixel of rounding.
        EXPECT_NEAR(pagina.y() + pagina.height(), bar.y() - 90, 15) << H;
        // Every page shares the general page's rectangle.
        for (QWidget* w : {F.FrmMisc.data(), F.FrmLogger.data(), F.FrmConfig.data(), F.FrmConfLambda.data(),
                           F.FrmMapAdat.data(), F.FrmRetta.data(), F.FrmMatrix.data(), F.FrmFirmware.data()})
            EXPECT_EQ(T(w), pagina) << w->objectName().toStdString();
        EXPECT_EQ(T(F.CornicePagina), QRect(120, 900, pagina.width() + 60, pagina.height() + 45));
        EXPECT_EQ(T(F.OmbraPagina), QRect(270, 900, pagina.width() + 60, pagina.height() + 120));
        EXPECT_EQ(T(F.FrmRicercaPorta), QRect(105, 900, W - 210, pagina.height()));
        const QRect colonna = T(F.FrmTuning);
        EXPECT_EQ(colonna.x() + colonna.width(), pagina.x() + pagina.width());
        EXPECT_EQ(T(F.FrmObd).width(), colonna.width());
        // The busy indicator and the pop-ups in the middle.
        EXPECT_EQ(T(F.FrmUpdate).size(), QSize(3000, 375));
        const QRect errori = T(F.FrmError);
        // Error pop-up: centred across, and vertically centred then raised by 450 twips, never
        // above 0, each within one pixel.
        EXPECT_NEAR(errori.x(), (W - errori.width()) / 2, 15);
        EXPECT_NEAR(errori.y(), std::max(0, (H - errori.height()) / 2 - 450), 15);
    }

    // Below the minimum nothing moves, and the font size stays.
    const QRect prima = T(F.FrmGenerale);
    const int font = DimFontSchede;
    // 700 pixels is 10500 twips, under the minimum, so the layout is skipped.
    Ridimensiona(700, 380);
    EXPECT_EQ(T(F.FrmGenerale), prima);
    EXPECT_EQ(DimFontSchede, font);
}

TEST_F(LayoutMdi, LeFinestreDiNavigazioneLavoranoNellaFinestraPrincipale)
{
    auto* tasti = qobject_cast<Frmtasti*>(Finestre.Frmtasti.data());
    auto* schermate = qobject_cast<FrmSchermate*>(Finestre.FrmSchermate.data());
    ASSERT_TRUE(tasti && schermate);
    ASSERT_TRUE(qobject_cast<FrmShape*>(Finestre.CornicePagina.data()));
    ASSERT_TRUE(qobject_cast<FrmShape*>(Finestre.OmbraPagina.data()));
    Ridimensiona(1334, 800);
    // The layout gives the key column zero width, yet its keys still drive the pages below.
    EXPECT_EQ(tasti->width(), 0);
    EXPECT_EQ(schermate->SSTab1->Didascalia(0), "Tab 1");
    EXPECT_EQ(schermate->SSTab1->Didascalia(3), "Tab 20");
    EXPECT_EQ(SchedaCorrente, 0);

    // The firmware check: the firmware page in front, tab 9.
    VerificaFirmware(IdFirmwareImmagine, HexInStringa(QString::fromLatin1(RispostaModoBoot)));
    EXPECT_EQ(SchedaCorrente, 13);
    EXPECT_TRUE(Finestre.FrmFirmware->isVisible());
    EXPECT_EQ(schermate->SSTab1->Tab(), 9);

    // F2 released on a control inside the tab strip: its first key-up is
    // ignored, the second returns to the general page, the third walks on.
    auto* dentro = new QLineEdit(schermate);
    dentro->show();
    QApplication::setActiveWindow(mdi.get());
    dentro->setFocus();
    QTest::keyRelease(dentro, Qt::Key_F2);
    EXPECT_EQ(SchedaCorrente, 13);
    QTest::keyRelease(dentro, Qt::Key_F2);
    EXPECT_EQ(SchedaCorrente, 0);
    // Returning to the general page also resets the key column's selection and the tab strip to
    // their first entries.
    EXPECT_EQ(tasti->Selezionato(), 0);
    EXPECT_EQ(schermate->SSTab1->Tab(), 0);
    QTest::keyRelease(dentro, Qt::Key_F2);
    EXPECT_EQ(SchedaCorrente, 1);
    EXPECT_TRUE(Finestre.FrmLogger->isVisible());

    // A click on a tab.
    const QRect r = schermate->SSTab1->RettangoloScheda(10);
    QTest::mouseClick(schermate->SSTab1, Qt::LeftButton, Qt::NoModifier, r.center());
    EXPECT_EQ(SchedaCorrente, 10);
    EXPECT_TRUE(Finestre.FrmMisc->isVisible());
}

} // namespace

namespace {

// Every page and panel that passes its key-ups on: F2 released in a control
// inside it reaches the key-up handler exactly once.
TEST_F(LayoutMdi, F2InUnControlloDiOgniFinestraArrivaUnaVolta)
{
    // Each name is looked up with CercaFinestra; a missing one stops the test.
    const char* const nomi[] = {"FrmBar",       "FrmGenerale",    "FrmSchermate", "Frmtasti",   "FrmMisc",
                                "FrmError",     "FrmInjSetPopUp", "FrmLevelPopUp", "FrmRetta",  "FrmFirmware",
                                "FrmLogger",    "FrmAutoTuning",  "FrmCommutatore", "FrmCompensa", "FrmConfig",
                                "FrmConfLambda", "FrmTuning",     "FrmObd",       "FrmMapAdat", "FrmMatrix",
                                "FrmParam",     "FrmMatSim"};
    int provate = 0;
    for (const char* nome : nomi) {
        QWidget* w = CercaFinestra(QString::fromLatin1(nome));
        ASSERT_TRUE(w) << nome;
        ++provate;
        std::vector<int> visti;
        // Replaced on each pass, so every window's key-up codes are recorded apart from the
        // others.
        Pagine.GestioneTastoF2 = [&](int codice, int) { visti.push_back(codice); };
        w->show();
        // A fresh control per window, deleted at the end of the pass.
        auto* dentro = new QLineEdit(w);
        dentro->show();
        QApplication::setActiveWindow(mdi.get());
        dentro->setFocus();
        if (QLatin1String(nome) == QLatin1String("FrmSchermate"))
            QTest::keyRelease(dentro, Qt::Key_Shift); // its first key-up is not passed on
        // Press then release, as a real key gives, though only the key-up is expected to reach the
        // handler.
        QTest::keyPress(dentro, Qt::Key_F2);
        QTest::keyRelease(dentro, Qt::Key_F2);
        EXPECT_EQ(visti, std::vector<int>{113}) << nome;
        delete dentro;
    }
    // Every name in the list was tried.
    EXPECT_EQ(provate, static_cast<int>(std::size(nomi)));
}

} // namespace
