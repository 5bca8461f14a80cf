// The general page inside the real main window: created by its window
// table, refreshed by the display tick, its buttons and key chord reaching
// the page selection and the raw live-data window.
#include "ui/FixtureMdi.h"
#include "ui/live/FrmExpert.h"
#include "ui/live/FrmGenerale.h"
#include "ui/shell/PostoFinestre.h"
#include "support/ValoriLiveProva.h"

#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTest>

namespace {

class GeneraleNelPrincipale : public FixtureMdi {
protected:
    void TearDown() override
    {
        if (auto* w = FinestraDatiLive())
            delete w;
        FixtureMdi::TearDown();
    }
    FrmGenerale* Pagina() const { return qobject_cast<FrmGenerale*>(Finestre.FrmGenerale.data()); }
};

} // namespace

TEST_F(GeneraleNelPrincipale, LaPaginaVeraSegueIlTick)
{
    Carica();
    FrmGenerale* p = Pagina();
    ASSERT_TRUE(p);
    EXPECT_TRUE(p->isVisible());
    EXPECT_EQ(SchedaCorrente, 0);

    StatoEcu = 1;
    ValoriLiveDiEcuCheRisponde();
    SeparatoreDecimale = QStringLiteral(",");
    Messaggi[MsgConfigurazione].Valore[1] = 2;
    Messaggi[MsgLive].Valore[15] = 4560;
    Messaggi[MsgLive].Valore[7] = 5210;
    Messaggi[MsgStato].Valore[1] = 3;
    Timer2Tick();
    EXPECT_EQ(p->LblInjTime[0]->text(), QStringLiteral("4,56"));
    EXPECT_EQ(p->LblInjTimeG[0]->text(), QStringLiteral("5,21"));
    EXPECT_TRUE(p->PctInjLoad[1]->isVisibleTo(p));
    EXPECT_FALSE(p->PctInjLoad[2]->isVisibleTo(p));
    // No page section in this dictionary: text N is entry N - 1.
    EXPECT_EQ(p->Lbl[RigaCom]->text(), Lingue.Voce(1));

    // The errors button: page 11, the general page stays under the pop-up.
    QTest::mouseClick(p->CmdErrori, Qt::LeftButton);
    EXPECT_EQ(SchedaCorrente, 11);
    EXPECT_TRUE(p->isVisible());
}

TEST_F(GeneraleNelPrincipale, AccordoApreLaFinestraDatiDelPrincipale)
{
    Carica();
    FrmGenerale* p = Pagina();
    ASSERT_TRUE(p);
    p->CmdTimer->setFocus();
    QApplication::setActiveWindow(mdi.get());
    QTest::keyRelease(p->CmdTimer, Qt::Key_X, Qt::ShiftModifier | Qt::ControlModifier | Qt::AltModifier);
    EXPECT_EQ(FinestraExpertAperta, -1);
    FrmExpert* w = FinestraDatiLive();
    ASSERT_TRUE(w);
    EXPECT_EQ(w->parentWidget(), mdi.get());
    // Placed for the main window it belongs to (PostoDatiLive).
    EXPECT_EQ(w->frameGeometry(), PostoDatiLive(w->frameGeometry().width(), AmbienteDi(mdi.get())));

    Messaggi[MsgLive].Valore[42] = -5;
    ValoriLiveDiEcuCheRisponde();
    Timer2Tick();
    EXPECT_TRUE(w->Text1->toPlainText().contains(QStringLiteral("\nTEMP: -5\n")));
    w->close();
    EXPECT_EQ(FinestraExpertAperta, 0);
}

// The main window with the page in it, into GRAB_DIR (run on request).
TEST_F(GeneraleNelPrincipale, DISABLED_Fotografia)
{
    Carica();
    StatoEcu = 1;
    Messaggi[MsgConfigurazione].Valore[1] = 6;
    for (int i = 0; i < 6; ++i) {
        Messaggi[MsgLive].Valore[15 - i] = 5200 + 37 * i;
        Messaggi[MsgLive].Valore[7 - i] = 6400 + 29 * i;
    }
    Messaggi[MsgStato].Valore[1] = 3;
    for (int k = 0; k < 5; ++k)
        Timer2Tick();
    mdi->grab().save(qEnvironmentVariable("GRAB_DIR", QStringLiteral("/tmp")) + "/mdi_generale.png");
}
