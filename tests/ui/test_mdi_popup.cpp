// The six pop-up pages with real clicks on their close boxes: they hide and
// give the main pages back, keep the page number, and follow their own
// rules (errors and service wait for the pending request; the compensation
// tables go back to the map page).
#include "FixtureMdi.h"

#include "cycle/Richieste.h"
#include "ecu/Mappa.h"
#include "ui/shell/PaginaPopup.h"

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
