// The adaptivity warning window driven by the guard, with real clicks.
#include "cycle/Richieste.h"
#include "support/FixtureGuardia.h"
#include "ui/shell/Finestre.h"
#include "ui/shell/FrmAbilAutoAdat.h"

#include <QApplication>
#include <QPushButton>
#include <QScreen>
#include <QTest>
#include <QTextEdit>
#include <QTimer>
#include <memory>

namespace {

class FrmAbilAutoAdatTest : public FixtureGuardia {
protected:
    void SetUp() override
    {
        // The dictionary lines in the order the window and guard read them: the tests expect the
        // first two as the question's text, the next three as button captions, and the last two as
        // message-box texts.
        ASSERT_NO_FATAL_FAILURE(
            Prepara("First part\r\nSecond part\r\nYes\r\nNo\r\nReplace\r\nBusy\r\nNot restored\r\n"));

        principale = std::make_unique<QWidget>();
        principale->setWindowTitle(QStringLiteral("Main title"));
        principale->setGeometry(0, 0, 1024, 768);
        principale->show();
        w = CreaFrmAbilAutoAdat(principale.get());
        ASSERT_TRUE(w);
        // Counts each hand-back of focus to the keys page, so a test can tell a path that restores
        // the focus from one that refuses.
        Pagine.Frmtasti_Focus = [this] { ++fuochiAiTasti; };
    }
    void TearDown() override
    {
        // Deleting the main window also deletes any status bar a test built under it, so the
        // pointer in Finestre is cleared afterwards rather than left dangling into the next test.
        principale.reset();
        Finestre = HandleFinestre();
        FixtureGuardia::TearDown();
    }

    // Runs the guard; `clic` runs inside its wait, on the open window.
    bool Guardia(const std::function<void()>& clic)
    {
        // Tied to the main window, so a guard that never waits leaves no
        // stray call behind for the next test.
        QTimer::singleShot(0, principale.get(), [this, clic] {
            // Sampled inside the guard's wait, this shows whether the question was on screen while
            // the guard waited.
            visibileDuranteLaDomanda = w->isVisible();
            if (clic)
                clic();
        });
        // The queued call runs only once the guard spins the event loop, so a guard that returns
        // without waiting never runs `clic` and leaves visibileDuranteLaDomanda false.
        return ControllaAutoAdattamento();
    }

    void Clic(QPushButton* b) { QTest::mouseClick(b, Qt::LeftButton); }

    std::unique_ptr<QWidget> principale;
    FrmAbilAutoAdat* w = nullptr;
    bool visibileDuranteLaDomanda = false;
    int fuochiAiTasti = 0;
};

TEST_F(FrmAbilAutoAdatTest, QuestionShowsTheDictionaryTextsAtDesignSize)
{
    Flags(0x04);
    Guardia([this] {
        EXPECT_TRUE(w->CmdSi->isVisible());
        EXPECT_TRUE(w->CmdNo->isVisible());
        EXPECT_TRUE(w->TxtMsg->isVisible());
        EXPECT_FALSE(w->CmdReplace->isVisible());
        EXPECT_EQ(w->TxtMsg->toPlainText(), QStringLiteral("First part\n\nSecond part"));
        EXPECT_EQ(w->CmdSi->text(), QStringLiteral("Yes"));
        EXPECT_EQ(w->CmdNo->text(), QStringLiteral("No"));
        EXPECT_EQ(w->CmdReplace->text(), QStringLiteral("Replace"));
        // The design size is in twips, 15 to a pixel: 5880 by 2280 twips give 392 by 152 pixels.
        EXPECT_EQ(w->size(), QSize(5880 / 15, 2280 / 15));
        EXPECT_EQ(w->windowTitle(), QStringLiteral("Main title"));
        EXPECT_EQ(StatoAvvisoAdattativita, AvvisoInAttesa);
        Clic(w->CmdNo);
    });
    EXPECT_TRUE(visibileDuranteLaDomanda);
}

TEST_F(FrmAbilAutoAdatTest, ShrunkWindowLiesUnderTheBarsValueBoxesCoveringNone)
{
    // A bar with its speed box 20 px from its top, 18 px high, with room on
    // the screen below it.
    auto* area = new QWidget(principale.get());
    // The offsets add up: the area at (10, 20) and the bar at (30, 260) inside it put the bar at
    // (40, 280) in the main window, and the box's foot at 280 + 20 + 18 = 318.
    area->setGeometry(10, 20, 900, 700);
    Finestre.FrmBar = new QWidget(area);
    Finestre.FrmBar->setGeometry(30, 260, 800, 120);
    auto* rpm = new QWidget(Finestre.FrmBar);
    rpm->setObjectName(QStringLiteral("TxtBarRpm"));
    rpm->setGeometry(10, 20, 100, 18);
    principale->move(100, 50);
    Flags(0x04);
    EXPECT_TRUE(Guardia([this] { Clic(w->CmdSi); }));
    // From the main window's inside on the screen, as the bar lies there.
    const QPoint dentro = principale->mapToGlobal(QPoint(0, 0));
    // Worked: 15 px (225 twips) right of the bar's left at 40, and 3 px (45 twips) below the box's
    // foot at 280 + 38, measured from the main window's inside on the screen.
    EXPECT_EQ(w->pos(), dentro + QPoint(40 + 15, 280 + 38 + 3));
    const QRect casella(rpm->mapToGlobal(QPoint(0, 0)), rpm->size());
    // The frame is checked, not only the client size, so a title bar reaching over the box would
    // fail too.
    EXPECT_FALSE(QRect(w->pos(), w->frameGeometry().size()).intersects(casella));
    // With the slot free and the earlier writes cleared, Replace can restore and close the window
    // before TearDown; a taken slot would keep it open.
    RichiestaPendente = 0;
    SvuotaModifiche(ModificheMessaggio2);
    Clic(w->CmdReplace);
}

TEST_F(FrmAbilAutoAdatTest, YesSuspendsShrinksAndBlinksThenReplaceSetsBothBitsAgain)
{
    // The status bar 40 px from the main window's left, 300 from its top.
    auto* area = new QWidget(principale.get());
    area->setGeometry(10, 20, 900, 700);
    Finestre.FrmBar = new QWidget(area);
    Finestre.FrmBar->setGeometry(30, 280, 800, 60);
    principale->move(100, 50);
    // 0x24 is 0x04 and 0x20 together, both set before Yes.
    Flags(0x24);
    EXPECT_TRUE(Guardia([this] { Clic(w->CmdSi); }));
    EXPECT_EQ(fuochiAiTasti, 1);
    EXPECT_EQ(w->pos(), principale->mapToGlobal(QPoint(0, 0)) + QPoint(40 + 15, 300 + 60 + 3))
        << "225 twips in from the bar's left, 45 below the bar (a bar without value boxes)";

    EXPECT_EQ(StatoAvvisoAdattativita, AvvisoSospendi);
    EXPECT_EQ(RichiestaPendente, RichiestaScriviMessaggio2);
    // One write for each bit that was on: 4 (0x04) and 32 (0x20).
    EXPECT_TRUE(UgualiModifiche(ModificheMessaggio2, {Modifica{0, 2, 4}, Modifica{0, 2, 32}}));
    EXPECT_TRUE(w->isVisible());
    // 2895 by 1110 twips give 193 by 74 pixels, the window size the placement test below works
    // with.
    EXPECT_EQ(w->size(), QSize(2895 / 15, 1110 / 15));
    EXPECT_TRUE(w->CmdReplace->isVisible());
    EXPECT_FALSE(w->CmdSi->isVisible());
    EXPECT_FALSE(w->TxtMsg->isVisible());
    // A tool window: a title and a close box, no minimise or maximise box (a
    // window manager gives a transient utility window both, a toolbar window
    // neither), which would hide the main window with it.
    EXPECT_EQ(w->windowType(), Qt::Tool);
    EXPECT_FALSE(w->windowFlags() & (Qt::WindowMinimizeButtonHint | Qt::WindowMaximizeButtonHint));
    EXPECT_TRUE(w->windowFlags() & Qt::WindowCloseButtonHint);
    EXPECT_TRUE(w->testAttribute(Qt::WA_X11NetWmWindowTypeToolBar));

    const QColor prima = w->palette().color(QPalette::Window);
    // Each call flips the background: yellow first, then back to the colour it had before.
    LampeggiaAvvisoAdattativita();
    EXPECT_EQ(w->palette().color(QPalette::Window), QColor(255, 255, 0));
    LampeggiaAvvisoAdattativita();
    EXPECT_EQ(w->palette().color(QPalette::Window), prima);

    // The clearing write has run; the user restores the adaptation.
    RichiestaPendente = 0;
    SvuotaModifiche(ModificheMessaggio2);
    Clic(w->CmdReplace);
    EXPECT_EQ(StatoAvvisoAdattativita, AvvisoRisposto);
    EXPECT_FALSE(w->isVisible());
    EXPECT_EQ(RichiestaPendente, RichiestaScriviMessaggio2);
    // The restore writes a single change with both bits combined, 0x24, instead of one change per
    // bit as the clearing did.
    EXPECT_TRUE(UgualiModifiche(ModificheMessaggio2, {Modifica{1, 2, 0x24}})) << "both bits that were on";
    EXPECT_EQ(fuochiAiTasti, 2);
}

TEST_F(FrmAbilAutoAdatTest, RestoreWithTheSlotTakenKeepsTheWindowAndQueuesNothing)
{
    Flags(0x20);
    Guardia([this] { Clic(w->CmdSi); });
    // The clearing write has run; another page's request now holds the slot.
    RichiestaPendente = RichiestaScriviMessaggio3;
    SvuotaModifiche(ModificheMessaggio2);
    // A copy taken now shows below that the refused presses queue no change.
    const ListaModifiche prima = ModificheMessaggio2;

    Clic(w->CmdReplace);
    w->close(); // by hand: refused as well

    EXPECT_TRUE(w->isVisible());
    EXPECT_TRUE(w->CmdReplace->isVisible());
    EXPECT_EQ(StatoAvvisoAdattativita, AvvisoSospendi) << "it still blinks";
    EXPECT_EQ(RichiestaPendente, RichiestaScriviMessaggio3);
    EXPECT_TRUE(UgualiModifiche(ModificheMessaggio2, prima));
    // One "Not restored" message for the refused button press and one for the refused close.
    ASSERT_EQ(box.mostrati.size(), 2u);
    EXPECT_EQ(box.mostrati[0].testo, QStringLiteral("Not restored"));
    EXPECT_EQ(box.mostrati[1].testo, QStringLiteral("Not restored"));
    // Still only the hand-back from Yes: a refused restore gives no focus back.
    EXPECT_EQ(fuochiAiTasti, 1);

    // The slot free again: the next press restores and closes.
    RichiestaPendente = 0;
    Clic(w->CmdReplace);
    EXPECT_FALSE(w->isVisible());
    // Only 32 this time, since Flags(0x20) set just that bit.
    EXPECT_TRUE(UgualiModifiche(ModificheMessaggio2, {Modifica{1, 2, 32}}));

    // The program's own close is never refused.
    RichiestaPendente = 0;
    Guardia([this] { Clic(w->CmdSi); });
    ASSERT_TRUE(w->isVisible());
    RichiestaPendente = RichiestaScriviMessaggio3;
    // The page-level close, with the slot taken, still closes the window and adds no message.
    Chiama(Pagine.FrmAbilAutoAdat_Chiudi);
    EXPECT_FALSE(w->isVisible());
    EXPECT_EQ(box.mostrati.size(), 2u);
}

TEST_F(FrmAbilAutoAdatTest, TheTextPassesTheFocusToTheFirstVisibleButton)
{
    Flags(0x04);
    Guardia([this] {
        QApplication::setActiveWindow(w);
        w->TxtMsg->setFocus();
        // During the question Yes is the first visible button; after Yes it is hidden and Replace
        // takes the focus instead.
        EXPECT_EQ(QApplication::focusWidget(), w->CmdSi);
        Clic(w->CmdSi);
    });
    QApplication::setActiveWindow(w);
    w->TxtMsg->setFocus();
    EXPECT_EQ(QApplication::focusWidget(), w->CmdReplace);
}

TEST_F(FrmAbilAutoAdatTest, NoClosesAndStopsAskingUntilThePageChanges)
{
    Flags(0x20);
    EXPECT_TRUE(Guardia([this] { Clic(w->CmdNo); }));
    EXPECT_FALSE(w->isVisible());
    // No sets the do-not-ask flag and queues no request, unlike Yes.
    EXPECT_EQ(NonChiedereAdattativita, 1);
    EXPECT_EQ(RichiestaPendente, 0);
    EXPECT_EQ(fuochiAiTasti, 1);

    visibileDuranteLaDomanda = false;
    // With the flag set the guard returns false and never shows the window, so the queued check,
    // if it runs at all, finds it hidden.
    EXPECT_FALSE(Guardia({}));
    EXPECT_FALSE(visibileDuranteLaDomanda);
}

TEST_F(FrmAbilAutoAdatTest, ClosingTheQuestionAbandonsTheEditAndChangesNothing)
{
    Flags(0x04);
    // Closing the question counts as answered and the guard still returns true, but unlike No the
    // do-not-ask flag stays 0.
    EXPECT_TRUE(Guardia([this] { w->close(); }));
    EXPECT_EQ(StatoAvvisoAdattativita, AvvisoRisposto);
    EXPECT_EQ(RichiestaPendente, 0);
    EXPECT_TRUE(ModificheVuote(ModificheMessaggio2));
    EXPECT_EQ(NonChiedereAdattativita, 0);
}

TEST_F(FrmAbilAutoAdatTest, ClosingTheShrunkWindowByHandRestoresLikeReplace)
{
    Flags(0x20);
    Guardia([this] { Clic(w->CmdSi); });
    RichiestaPendente = 0;

    // A close by hand with the slot free takes the same path as Replace: the window goes and the
    // single-bit restore is queued.
    w->close();

    EXPECT_EQ(StatoAvvisoAdattativita, AvvisoRisposto);
    EXPECT_EQ(RichiestaPendente, RichiestaScriviMessaggio2);
    EXPECT_TRUE(UgualiModifiche(ModificheMessaggio2, {Modifica{1, 2, 32}}));
}

TEST_F(FrmAbilAutoAdatTest, GuardWhileSuspendedAsksForTheSuspensionAgainAtOnce)
{
    Flags(0x04);
    Guardia([this] { Clic(w->CmdSi); });
    RichiestaPendente = 0;
    SvuotaModifiche(ModificheMessaggio2);
    // The fixture's clock reading before the second guard; an unchanged reading afterwards shows
    // the guard did not wait.
    const double t = orologio.Usec();

    EXPECT_TRUE(Guardia({}));

    EXPECT_EQ(orologio.Usec(), t) << "no question, no wait";
    EXPECT_EQ(RichiestaPendente, RichiestaScriviMessaggio2);
    // Both changes, for 4 and for 32, even though Flags set only 0x04.
    EXPECT_TRUE(UgualiModifiche(ModificheMessaggio2, {Modifica{0, 2, 4}, Modifica{0, 2, 32}}));
    EXPECT_TRUE(w->CmdReplace->isVisible());
}

TEST_F(FrmAbilAutoAdatTest, YesWithTheSlotTakenClosesTheWindowAndTellsTheUser)
{
    Flags(0x04);
    EXPECT_TRUE(Guardia([this] {
        // Another request takes the slot inside the wait, before Yes is pressed, so Yes finds it
        // taken.
        RichiediOperazione(RichiestaScriviMessaggio3, true);
        Clic(w->CmdSi);
    }));
    // Yes does not wait for the slot: it closes the window, queues nothing and shows the Busy
    // text.
    EXPECT_FALSE(w->isVisible());
    EXPECT_EQ(RichiestaPendente, RichiestaScriviMessaggio3);
    EXPECT_TRUE(ModificheVuote(ModificheMessaggio2));
    ASSERT_EQ(box.mostrati.size(), 1u);
    EXPECT_EQ(box.mostrati[0].testo, QStringLiteral("Busy"));
}

// Placement worked on fixed rectangles: a 193 by 74 window on a 1280 by 800 screen.
TEST(PosizioneAvvisoRidotto, OnTheScreenAndOverNoValue)
{
    const QSize finestra(193, 74);
    const QRect schermo(0, 0, 1280, 800);
    // A bar 120 high with two boxes 40 px under its top, 20 high.
    const auto barra = [](int alto) { return QRect(100, alto, 1100, 120); };
    // Both boxes end at alto + 40 + 20, the edge the window goes 3 px below when there is room.
    const auto valori = [](int alto) { return QList<QRect>{QRect(110, alto + 40, 100, 20), QRect(220, alto + 40, 100, 20)}; };
    const struct {
        const char* caso;
        QRect barra;
        QList<QRect> valori;
        QPoint atteso;
    } casi[] = {
        {"room under the boxes", barra(300), valori(300), QPoint(100 + 15, 300 + 60 + 3)},
        {"no boxes: under the bar", barra(300), {}, QPoint(100 + 15, 300 + 120 + 3)},
        {"bar at the screen's foot: above it", barra(680), valori(680), QPoint(100 + 15, 680 - 3 - 74)},
        {"bar off the right edge: moved in", QRect(1200, 680, 300, 120), {QRect(1210, 720, 80, 20)},
         QPoint(1280 - 193, 680 - 3 - 74)},
        {"no room above a tall bar: moved down onto the screen", QRect(100, 50, 1100, 750), {QRect(110, 740, 100, 20)},
         QPoint(115, 0)},
    };
    // Traces: under the boxes 300 + 60 + 3 = 363; at the foot 680 + 60 + 3 + 74 = 817 passes 800,
    // so the window goes 3 px above the bar at 680 - 3 - 74 = 603; off the right edge 1215 + 193
    // passes 1280, so x becomes 1280 - 193 = 1087; above a bar at 50 gives 50 - 3 - 74 = -27, so y
    // is moved to 0.
    for (const auto& c : casi) {
        SCOPED_TRACE(c.caso);
        const QPoint p = PosizioneAvvisoRidotto(finestra, schermo, c.barra, c.valori);
        EXPECT_EQ(p, c.atteso);
        EXPECT_TRUE(schermo.contains(QRect(p, finestra)));
    }
}

// The main window as the fitter has it, maximised on the screen, the status
// bar along its foot with its value boxes: the shrunk window after Yes lies
// wholly on the screen and over no value.
TEST_F(FrmAbilAutoAdatTest, ShrunkWindowOfAMaximisedMainWindowStaysOnTheScreenOverNoValue)
{
    // The available geometry leaves out desktop panels, so it is the area the shrunk window must
    // stay inside.
    const QRect schermo = principale->screen()->availableGeometry();
    principale->setGeometry(schermo);
    const int altezzaBarra = 120;
    Finestre.FrmBar = new QWidget(principale.get());
    // The bar sits 30 px above the main window's foot, so on a maximised window its boxes lie near
    // the screen's foot, where the room below them can be short.
    Finestre.FrmBar->setGeometry(100, principale->height() - altezzaBarra - 30, principale->width() - 110, altezzaBarra);
    Finestre.FrmBar->show();
    QList<QWidget*> caselle;
    for (int i = 0; i < 9; ++i) {
        auto* c = new QWidget(Finestre.FrmBar);
        // Nine boxes 70 px wide every 80 px along the bar, 45 px below its top; the first takes
        // the speed box's name used in the earlier placement test.
        c->setObjectName(i == 0 ? QStringLiteral("TxtBarRpm") : QStringLiteral("TxtBar%1").arg(i));
        c->setGeometry(10 + i * 80, 45, 70, 20);
        c->show();
        caselle.append(c);
    }
    Flags(0x04);
    EXPECT_TRUE(Guardia([this] { Clic(w->CmdSi); }));
    ASSERT_EQ(StatoAvvisoAdattativita, AvvisoSospendi);
    const QRect ridotta(w->pos(), w->frameGeometry().size());
    // On failure the window's top and height and the screen's foot are printed, to show by how
    // much it overran.
    EXPECT_TRUE(schermo.contains(ridotta)) << ridotta.y() << " " << ridotta.height() << " " << schermo.bottom();
    for (QWidget* c : caselle)
        EXPECT_FALSE(ridotta.intersects(QRect(c->mapToGlobal(QPoint(0, 0)), c->size())))
            << c->objectName().toStdString();
    RichiestaPendente = 0;
    SvuotaModifiche(ModificheMessaggio2);
    Clic(w->CmdReplace);
}

} // namespace
