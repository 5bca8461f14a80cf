// The six pop-up pages with real clicks on their close boxes: they hide and
// give the main pages back, keep the page number, and follow their own
// rules (errors and service wait for the pending request; the compensation
// tables go back to the map page).
#include "FixtureMdi.h"

#include "cycle/Richieste.h"
#include "ecu/Mappa.h"
#include "ui/shell/PaginaPopup.h"
#include "ui/shell/Twips.h"

#include <QApplication>

#include <QTest>
#include <QToolButton>

namespace {

class PopupMdi : public FixtureMdi {
protected:
    void SetUp() override
    {
        FixtureMdi::SetUp();
        Carica();
    }
    bool PagineAbilitate() const
    {
        for (QWidget* w : {Finestre.FrmGenerale.data(), Finestre.FrmSchermate.data(), Finestre.FrmConfig.data(),
                           Finestre.FrmCommutatore.data(), Finestre.FrmRetta.data(), Finestre.FrmMatrix.data()})
            if (!w->isEnabled())
                return false;
        return true;
    }
    static void ClickChiudi(QWidget* popup)
    {
        auto* p = qobject_cast<PaginaPopup*>(popup);
        ASSERT_TRUE(p);
        ASSERT_TRUE(p->CmdChiudi()->isVisible());
        QTest::mouseClick(p->CmdChiudi(), Qt::LeftButton);
    }
};

struct CasoPopup {
    int id;
    const char* nome;
};
const CasoPopup PopupTutti[] = {{3, "FrmInjSetPopUp"}, {4, "FrmLevelPopUp"}, {22, "FrmSeqInj"},
                                {11, "FrmError"},      {21, "FrmService"},   {8, "FrmCompensa"}};

TEST_F(PopupMdi, TheCloseBoxHidesThePopUpAndGivesTheMainPagesBack)
{
    MatSoglie[15] = 0x00;
    for (const CasoPopup& c : PopupTutti) {
        SCOPED_TRACE(c.nome);
        SelezioneScheda(12);
        SelezioneScheda(c.id);
        RichiestaPendente = 0; // page 3 posts its re-read
        QWidget* popup = CercaFinestra(QString::fromLatin1(c.nome));
        ASSERT_TRUE(popup->isVisible());
        EXPECT_FALSE(PagineAbilitate());
        ClickChiudi(popup);
        EXPECT_TRUE(popup->isHidden());
        EXPECT_TRUE(PagineAbilitate());
        // The page number stays, except after the compensation tables.
        EXPECT_EQ(SchedaCorrente, c.id == 8 ? 12 : c.id);
        // The instance lives on.
        EXPECT_EQ(CercaFinestra(QString::fromLatin1(c.nome)), popup);
    }
}

TEST_F(PopupMdi, ErrorsAndServiceStayOpenWhileARequestIsPending)
{
    for (const CasoPopup& c : {PopupTutti[3], PopupTutti[4]}) {
        SCOPED_TRACE(c.nome);
        SelezioneScheda(c.id);
        RichiestaPendente = RichiestaLeggiErrori;
        QWidget* popup = CercaFinestra(QString::fromLatin1(c.nome));
        ClickChiudi(popup);
        EXPECT_TRUE(popup->isVisible());
        EXPECT_FALSE(PagineAbilitate());
        RichiestaPendente = 0;
        ClickChiudi(popup);
        EXPECT_TRUE(popup->isHidden());
        EXPECT_TRUE(PagineAbilitate());
    }
}

TEST_F(PopupMdi, TheCompensationTablesGoBackToTheLineOrTheFullMap)
{
    struct Caso {
        uint8_t byte15;
        int pagina;
    };
    for (const Caso c : {Caso{0x04, 6}, Caso{0x0C, 6}, Caso{0x00, 12}}) {
        SCOPED_TRACE(c.byte15);
        MatSoglie[15] = c.byte15;
        SelezioneScheda(23);
        SelezioneScheda(8);
        ClickChiudi(Finestre.FrmCompensa);
        EXPECT_EQ(SchedaCorrente, c.pagina);
        EXPECT_TRUE(Finestre.FrmCompensa->isHidden());
        EXPECT_FALSE(Finestre.FrmMatSim->isVisible());
        EXPECT_TRUE(CercaFinestra(c.pagina == 6 ? "FrmRetta" : "FrmMatrix")->isVisible());
        EXPECT_TRUE(PagineAbilitate());
    }
}

TEST_F(PopupMdi, SelectingAnotherPageHidesThePopUpAndUnlocks)
{
    for (const CasoPopup& c : PopupTutti) {
        SCOPED_TRACE(c.nome);
        SelezioneScheda(c.id);
        RichiestaPendente = 0;
        ASSERT_FALSE(PagineAbilitate());
        SelezioneScheda(0);
        EXPECT_TRUE(CercaFinestra(QString::fromLatin1(c.nome))->isHidden());
        EXPECT_TRUE(PagineAbilitate());
    }
    // Selecting a page with no pop-up open changes no lock.
    Finestre.FrmConfig->setEnabled(false);
    SelezioneScheda(2);
    EXPECT_FALSE(Finestre.FrmConfig->isEnabled());
}

TEST_F(PopupMdi, F2InAPopUpGoesToPageZeroAndUnlocks)
{
    // The F2 handling as the function-key column registers it: page 0.
    std::vector<std::pair<int, int>> tasti;
    Pagine.GestioneTastoF2 = [&](int codice, int shift) {
        tasti.emplace_back(codice, shift);
        if (codice == 113)
            SelezioneScheda(0);
    };
    SelezioneScheda(4);
    ASSERT_FALSE(PagineAbilitate());
    QTest::keyClick(Finestre.FrmLevelPopUp, Qt::Key_F2);
    EXPECT_EQ(tasti, (std::vector<std::pair<int, int>>{{113, 0}}));
    EXPECT_EQ(SchedaCorrente, 0);
    EXPECT_TRUE(Finestre.FrmLevelPopUp->isHidden());
    EXPECT_TRUE(PagineAbilitate());
}

} // namespace

TEST(DentroPagina, MovedInByAsLittleAsNeededAndNeverLargerThanTheArea)
{
    const QRect pagina(10, 60, 1000, 550);
    const struct {
        QRect voluto, atteso;
    } casi[] = {
        {{100, 100, 600, 400}, {100, 100, 600, 400}}, // inside: as wanted
        {{100, 85, 680, 569}, {100, 60, 680, 550}},   // taller than the area: as high as the area
        {{100, 300, 600, 400}, {100, 210, 600, 400}}, // past the bottom: moved up
        {{0, 0, 600, 400}, {10, 60, 600, 400}},       // above and left: moved in
        {{800, 100, 1200, 300}, {10, 100, 1000, 300}}, // wider: as wide as the area
    };
    for (const auto& c : casi)
        EXPECT_EQ(DentroPagina(c.voluto, pagina), c.atteso) << c.voluto.y() << " " << c.voluto.height();
    // No area yet: as wanted.
    EXPECT_EQ(DentroPagina(QRect(5, 5, 50, 50), QRect()), QRect(5, 5, 50, 50));
}

// Every pop-up stays inside the page area at the usual screen sizes (the
// compensation tables are taller than the page at 1024 x 768: they share
// the lower height and get their design height back on a larger window).
TEST_F(PopupMdi, EveryPopUpStaysInsideThePageArea)
{
    MatSoglie[15] = 0x00;
    mdi->show();
    for (const QSize dimensione : {QSize(1024, 768), QSize(1280, 800), QSize(1920, 1080)}) {
        mdi->resize(dimensione);
        QApplication::processEvents();
        for (const CasoPopup& c : PopupTutti) {
            SCOPED_TRACE(std::string(c.nome) + " " + std::to_string(dimensione.width()));
            SelezioneScheda(12);
            SelezioneScheda(c.id);
            RichiestaPendente = 0;
            QApplication::processEvents();
            QWidget* popup = CercaFinestra(QString::fromLatin1(c.nome));
            ASSERT_TRUE(popup->isVisible());
            const QRect pagina = Finestre.FrmGenerale->geometry();
            EXPECT_TRUE(pagina.contains(popup->geometry()))
                << popup->geometry().y() << "+" << popup->height() << " in " << pagina.y() << "+" << pagina.height();
            // Its controls inside it.
            if (c.id == 8)
                for (QWidget* w : popup->findChildren<QWidget*>(QStringLiteral("CmdRipristinaTutto")))
                    EXPECT_LE(w->mapTo(popup, QPoint(0, w->height())).y(), popup->height());
            ClickChiudi(popup);
        }
    }
    // Back on a large window the tables have their design height again.
    SelezioneScheda(8);
    EXPECT_EQ(CercaFinestra(QStringLiteral("FrmCompensa"))->height(),
              Pixel(8205) + PaginaPopup::AltezzaTitolo + 2 * PaginaPopup::Bordo);
}
