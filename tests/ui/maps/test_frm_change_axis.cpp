// The axis editor with real keys, clicks and list choices, offscreen.
#include "ui/maps/FixtureChangeAxis.h"
#include "ui/maps/FrmMatrix.h"

#include <QLabel>
#include <QLineEdit>
#include <QWheelEvent>
#include <QTimer>

namespace {

using FrmChangeAxisTest = FixtureChangeAxis;

TEST_F(FrmChangeAxisTest, OpeningFillsGridListsAndTexts)
{
    Apri();
    EXPECT_EQ(frm->objectName(), "FrmChangeAxis");
    EXPECT_EQ(frm->windowTitle(), "A3");
    EXPECT_EQ(frm->CmdOk->text(), "A4");
    EXPECT_EQ(frm->CmdDefault->text(), "A5");
    EXPECT_EQ(frm->CmdAnnulla->text(), "A6");
    EXPECT_EQ(frm->CmdAutoscaleY->text(), "A8");
    EXPECT_EQ(frm->CmdAutoscaleX->text(), "A9");
    EXPECT_EQ(frm->lbltnj->text(), "A1");
    EXPECT_EQ(frm->lblrpm->text(), "A2");
    EXPECT_EQ(frm->MSFGAssi->horizontalHeaderItem(0)->text(), "A1");
    EXPECT_EQ(frm->MSFGAssi->horizontalHeaderItem(1)->text(), "A2");
    // Rows 1..24: breakpoints 0..23; the blank cell under the time column.
    EXPECT_EQ(Cella(1, 0), "0");
    EXPECT_EQ(Cella(2, 0), "0.896");
    EXPECT_EQ(Cella(23, 0), "19.712");
    EXPECT_EQ(Cella(24, 0), "");
    EXPECT_EQ(Cella(3, 1), "640");
    EXPECT_EQ(Cella(24, 1), "7360");
    EXPECT_EQ(frm->Cella(1, 0)->background().color(), QColor(0, 255, 0));
    EXPECT_EQ(frm->Cella(24, 1)->background().color(), QColor(0, 255, 0));
    EXPECT_EQ(frm->Cella(23, 0)->background().color(), QColor(0, 255, 0));
    EXPECT_NE(frm->Cella(2, 0)->background().color(), QColor(0, 255, 0));
    // Lists: choices from their key breakpoints. rpm breakpoint 3 = 960 rpm:
    // "1000" (1024) is not more than a quantum above it; breakpoint 1 = 320
    // rpm lies a quantum below the first entry: no choice.
    ASSERT_EQ(frm->CmbRPM[0]->count(), 15);
    ASSERT_EQ(frm->CmbTINJ[0]->count(), 45);
    EXPECT_EQ(frm->CmbRPM[1]->objectName(), "CmbRPM_1");
    EXPECT_EQ(frm->CmbRPM[1]->currentText(), "1000");
    EXPECT_EQ(frm->CmbRPM[0]->currentIndex(), -1);
    EXPECT_EQ(frm->CmbRPM[8]->currentText(), "7000"); // 7360 rpm: "7000" (7040)
    EXPECT_EQ(frm->CmbTINJ[11]->currentText(), "19.5");
    EXPECT_TRUE(frm->isModal());
}

TEST_F(FrmChangeAxisTest, TypingAppendsDigitsAndEnterQuantisesAndMovesDown)
{
    AsseRpm[8] = 8; // 512 rpm
    Apri();
    VaiA(9, 1);
    ASSERT_EQ(Cella(9, 1), "512");
    Tasti("5");
    EXPECT_EQ(Cella(9, 1), "5125");
    Tasto(Qt::Key_Return);
    EXPECT_EQ(Cella(9, 1), "5120");
    EXPECT_EQ(Riga(), 10);
    // Letters, signs and a comma in the rpm column are refused.
    Tasti("a-,.x ");
    EXPECT_EQ(Cella(10, 1), "2880");
    // Backspace shortens; on one digit it leaves "0".
    Tasto(Qt::Key_Backspace);
    EXPECT_EQ(Cella(10, 1), "288");
    VaiA(2, 1);
    ASSERT_EQ(Cella(2, 1), "320");
    Tasto(Qt::Key_Backspace);
    Tasto(Qt::Key_Backspace);
    EXPECT_EQ(Cella(2, 1), "3");
    Tasto(Qt::Key_Backspace);
    EXPECT_EQ(Cella(2, 1), "0");
    // Leaving a cell quantises it (288 rpm -> 256 was left above).
    EXPECT_EQ(Cella(10, 1), "256");
    // Delete empties the cell; leaving it makes "0".
    Tasto(Qt::Key_Delete);
    EXPECT_EQ(Cella(2, 1), "");
    Tasto(Qt::Key_Down);
    EXPECT_EQ(Cella(2, 1), "0");
    EXPECT_EQ(Riga(), 3);
    // Enter on the last row stays there.
    VaiA(24, 1);
    Tasto(Qt::Key_Return);
    EXPECT_EQ(Riga(), 24);
    EXPECT_TRUE(frm->isVisible()); // Enter never reaches a button
    EXPECT_TRUE(posti.empty());
}

TEST_F(FrmChangeAxisTest, OneCommaInTheTimeColumn)
{
    Apri();
    VaiA(5, 0);
    Tasto(Qt::Key_Delete);
    Tasti("3,2,5");
    EXPECT_EQ(Cella(5, 0), "3.25");
    Tasto(Qt::Key_Return);
    EXPECT_EQ(Cella(5, 0), "3.2"); // 3250 µs: 25.39 quanta -> 25 x 128
    // A lone comma is no number: left as it is by Enter, reported at OK.
    Tasto(Qt::Key_Delete);
    Tasti(",");
    EXPECT_EQ(Cella(6, 0), "."); // the comma key writes the locale's separator
    Tasto(Qt::Key_Return);
    EXPECT_EQ(Cella(6, 0), ".");
    Clic(frm->CmdOk);
    ASSERT_EQ(box.mostrati.size(), 1u);
    EXPECT_TRUE(box.mostrati[0].testo.startsWith("A13\r\n\r\n"));
    EXPECT_TRUE(box.mostrati[0].testo.contains("A1: 3.2/.\r\n"));
    EXPECT_TRUE(posti.empty());
    EXPECT_TRUE(frm->isVisible());
}

TEST_F(FrmChangeAxisTest, TheBlankCellIsSkipped)
{
    Apri();
    VaiA(23, 0);
    Tasto(Qt::Key_Return);
    EXPECT_EQ(Riga(), 23);
    EXPECT_EQ(frm->MSFGAssi->currentColumn(), 0);
    Tasto(Qt::Key_Down);
    EXPECT_EQ(Riga(), 23);
    VaiA(10, 1);
    const QRect vuota = frm->MSFGAssi->visualItemRect(frm->Cella(24, 0));
    QTest::mouseClick(frm->MSFGAssi->viewport(), Qt::LeftButton, {}, vuota.center());
    EXPECT_EQ(Riga(), 23);
    Tasti("7");
    EXPECT_EQ(Cella(24, 0), "");
    EXPECT_EQ(Cella(23, 0), "19.7127");
}

TEST_F(FrmChangeAxisTest, AListChoiceRewritesTheInterpolatedRows)
{
    Apri();
    VaiA(9, 1);
    Tasto(Qt::Key_Delete);
    Tasti("4000"); // typed into a non-key row: the choice overwrites it
    VaiA(4, 0);
    Tasto(Qt::Key_Delete);
    Tasti("5");    // and into a time row
    Scegli(frm->CmbRPM[2], 2); // breakpoint 6 := "1500" (1472 rpm)
    EXPECT_TRUE(box.mostrati.empty());
    EXPECT_EQ(Cella(7, 1), "1472");
    EXPECT_EQ(Cella(5, 1), "1152"); // 15 + Round(8 / 3) = 18
    EXPECT_EQ(Cella(9, 1), "2432"); // 23 + Round(2 x 22 / 3) = 38
    EXPECT_EQ(Cella(4, 0), "2.688"); // 14 + Round((28 - 14) / 2) = 21
    // The program's axes are untouched until OK.
    EXPECT_EQ(AsseRpm[6], 30);
}

TEST_F(FrmChangeAxisTest, AChoiceOutOfOrderIsRefusedAndEmptiesItsList)
{
    AsseRpm[23] = 125;  // 8000 rpm: no entry of the last rpm list
    AsseTinj[22] = 178; // 22.784 ms: likewise
    Apri();
    EXPECT_EQ(frm->CmbRPM[8]->currentIndex(), -1);
    EXPECT_EQ(frm->CmbRPM[8]->currentText(), "");
    EXPECT_EQ(frm->CmbTINJ[11]->currentIndex(), -1);
    const QString prima = Cella(22, 1);
    // The list before an empty one refuses every choice.
    Scegli(frm->CmbRPM[7], 2);
    EXPECT_EQ(TestiBox(), std::vector<QString>{"A13"});
    EXPECT_EQ(frm->CmbRPM[7]->currentIndex(), -1);
    EXPECT_EQ(Cella(22, 1), prima);
    EXPECT_EQ(Cella(24, 1), "8000");
    Scegli(frm->CmbTINJ[10], 40);
    EXPECT_EQ(box.mostrati.size(), 2u);
    EXPECT_EQ(frm->CmbTINJ[10]->currentIndex(), -1);
    EXPECT_EQ(Cella(23, 0), "22.784");
    // Once the last list has a choice, the one before takes choices below it.
    Scegli(frm->CmbRPM[8], 14); // "7500" -> 7488
    EXPECT_EQ(Cella(24, 1), "7488");
    Scegli(frm->CmbRPM[7], 13); // "7000" -> 6976
    EXPECT_EQ(box.mostrati.size(), 2u);
    EXPECT_EQ(Cella(22, 1), "6976");
    EXPECT_EQ(Cella(23, 1), "7232"); // 109 + Round(8 / 2) = 113
    // Not above the list before: refused.
    Scegli(frm->CmbRPM[6], 13);
    EXPECT_EQ(box.mostrati.size(), 3u);
    EXPECT_EQ(frm->CmbRPM[6]->currentIndex(), -1);
}

TEST_F(FrmChangeAxisTest, CancelAfterChoicesLeavesTheProgramsAxesAsTheyWere)
{
    const TipoAsseRpm rpm = AsseRpm;
    const TipoAsseTinj tinj = AsseTinj;
    const TipoVettoreRpm vr = VettoreAsseRpm;
    const TipoVettoreTinj vt = VettoreAsseTinj;
    Apri();
    Scegli(frm->CmbRPM[2], 2);
    Scegli(frm->CmbTINJ[4], 15);
    VaiA(3, 1);
    Tasti("7");
    Tasto(Qt::Key_Return);
    ASSERT_TRUE(box.mostrati.empty());
    ASSERT_EQ(frm->Modello().Rpm()[6], 23);
    Clic(frm->CmdAnnulla);
    EXPECT_EQ(frm->result(), QDialog::Rejected);
    EXPECT_FALSE(frm->isVisible());
    EXPECT_EQ(AsseRpm, rpm);
    EXPECT_EQ(AsseTinj, tinj);
    EXPECT_EQ(VettoreAsseRpm, vr);
    EXPECT_EQ(VettoreAsseTinj, vt);
    EXPECT_TRUE(posti.empty());
    EXPECT_EQ(RichiestaPendente, 0);
    // The next opening shows the program's axes again.
    Apri();
    EXPECT_EQ(Cella(7, 1), "1920");
}

TEST_F(FrmChangeAxisTest, OkChecksSpacingThenWritesTheAxesAndPostsOnce)
{
    Apri();
    // A typed value not yet confirmed is confirmed by OK; too close: refused.
    VaiA(4, 1);
    Tasto(Qt::Key_Delete);
    Tasti("330");
    Clic(frm->CmdOk);
    ASSERT_EQ(TestiBox(), std::vector<QString>{"A13\r\n\r\nA2: 640/320\r\n"});
    EXPECT_EQ(Cella(4, 1), "320");
    EXPECT_TRUE(posti.empty());
    EXPECT_TRUE(frm->isVisible());

    VaiA(4, 1);
    Tasto(Qt::Key_Delete);
    Tasti("448");
    Scegli(frm->CmbTINJ[4], 15); // time breakpoint 8 := 7.936 ms
    Clic(frm->CmdOk);
    EXPECT_EQ(box.mostrati.size(), 1u);
    EXPECT_EQ(posti, std::vector<int32_t>{RichiestaScriviAssi});
    EXPECT_EQ(RichiestaPendente, RichiestaScriviAssi);
    EXPECT_EQ(frm->result(), QDialog::Accepted);
    EXPECT_FALSE(frm->isVisible());
    EXPECT_EQ(AsseRpm[3], 7);
    EXPECT_EQ(AsseRpm[2], 6);  // interpolated by the choice
    EXPECT_EQ(AsseRpm[4], 15);
    EXPECT_EQ(AsseTinj[8], 62);
    EXPECT_EQ(AsseTinj[7], 52); // interpolated by the choice
    // The vectors are the staircases of the new breakpoints.
    TipoAsseRpm r{};
    TipoAsseTinj t{};
    ASSERT_TRUE(ConvertiAssi(VettoreAsseRpm, VettoreAsseTinj, r, t, -1));
    EXPECT_EQ(r, AsseRpm);
    EXPECT_EQ(t, AsseTinj);
}

TEST_F(FrmChangeAxisTest, WithTheSlotTakenOkLeavesEverythingAndStaysOpen)
{
    const TipoAsseRpm rpm = AsseRpm;
    const TipoVettoreRpm vr = VettoreAsseRpm;
    Apri();
    Scegli(frm->CmbRPM[2], 2);
    RichiestaPendente = 11; // posted meanwhile by a timer
    Clic(frm->CmdOk);
    EXPECT_TRUE(frm->isVisible());
    EXPECT_EQ(RichiestaPendente, 11);
    EXPECT_EQ(AsseRpm, rpm);
    EXPECT_EQ(VettoreAsseRpm, vr);
    EXPECT_TRUE(posti.empty());
    RichiestaPendente = 0;
    Clic(frm->CmdOk);
    EXPECT_FALSE(frm->isVisible());
    EXPECT_EQ(AsseRpm[6], 23);
}

TEST_F(FrmChangeAxisTest, TheMarkerOfTheLastRpmBreakpointIsKept)
{
    AsseRpm[23] = 126;
    ASSERT_TRUE(ConvertiAssi(VettoreAsseRpm, VettoreAsseTinj, AsseRpm, AsseTinj, 0));
    Apri();
    EXPECT_EQ(Cella(24, 1), "8064");
    VaiA(24, 1);
    Tasto(Qt::Key_Backspace);
    Tasto(Qt::Key_Return); // 806
    EXPECT_EQ(Cella(24, 1), "832");
    Tasto(Qt::Key_Delete);
    Tasti("7680");
    Clic(frm->CmdOk);
    EXPECT_TRUE(box.mostrati.empty());
    EXPECT_EQ(AsseRpm[23], 126);
    EXPECT_EQ(VettoreAsseRpm[126], 23);
    EXPECT_EQ(VettoreAsseRpm[125], 22);
}

TEST_F(FrmChangeAxisTest, AutoscaleAsksThenSpreadsTheColumn)
{
    Apri();
    VaiA(24, 1);
    Tasto(Qt::Key_Delete);
    Tasti("7488");
    VaiA(1, 0);
    box.risposte = {QMessageBox::No};
    Clic(frm->CmdAutoscaleX);
    ASSERT_EQ(box.mostrati.size(), 1u);
    EXPECT_EQ(box.mostrati[0].testo, "A10A2A11");
    EXPECT_EQ(box.mostrati[0].titolo, "Main");
    EXPECT_EQ(Cella(2, 1), "320");
    box.risposte = {QMessageBox::Yes};
    Clic(frm->CmdAutoscaleX);
    EXPECT_EQ(box.mostrati.size(), 2u); // no spacing report
    EXPECT_EQ(Cella(2, 1), "320");
    EXPECT_EQ(Cella(7, 1), "1984");
    EXPECT_EQ(Cella(23, 1), "7168");
    // A bad pair is reported after the question, also after No.
    VaiA(3, 0);
    Tasto(Qt::Key_Delete);
    box.risposte = {QMessageBox::No};
    Clic(frm->CmdAutoscaleY);
    ASSERT_EQ(box.mostrati.size(), 4u);
    EXPECT_EQ(box.mostrati[2].testo, "A10A1A11");
    EXPECT_EQ(box.mostrati[3].testo, "A13\r\n\r\nA1: 0.896/\r\n");
    // The lists keep their choices; the breakpoints are not touched.
    EXPECT_EQ(frm->CmbRPM[1]->currentText(), "1000");
    EXPECT_EQ(frm->Modello().Rpm()[6], 30);
}

TEST_F(FrmChangeAxisTest, DefaultWithoutAxisSectionsShowsEntry360AndChangesNothing)
{
    const QString file = dir.filePath("senza.xar");
    ASSERT_TRUE(ScriviFileProva(file, "[INFO]\r\nx\r\n[VET_RPM_0]\r\n00\r\n"));
    for (const QString& path : {file, dir.filePath("manca.xar")}) {
        PathConfigDefault = path;
        box.mostrati.clear();
        Apri();
        Scegli(frm->CmbRPM[2], 2);
        box.risposte = {QMessageBox::No};
        Clic(frm->CmdDefault);
        EXPECT_EQ(TestiBox(), std::vector<QString>{"A12"});
        EXPECT_EQ(box.mostrati[0].titolo, "Main");
        box.risposte = {QMessageBox::Yes};
        Clic(frm->CmdDefault);
        EXPECT_EQ(TestiBox(), (std::vector<QString>{"A12", "A12", "Voce 360"})) << path.toStdString();
        EXPECT_TRUE(frm->isVisible());
        EXPECT_EQ(Cella(7, 1), "1472"); // the grid as it was
        EXPECT_EQ(AsseRpm[6], 30);
        EXPECT_TRUE(posti.empty());
    }
}

TEST_F(FrmChangeAxisTest, DefaultLoadsTheShippedTemplatesAxesAndPosts)
{
    PathConfigDefault = QStringLiteral(APP_DIR "/lng/01_lpg_1bar_Rovodu34.xar");
    Apri();
    box.risposte = {QMessageBox::Yes};
    Clic(frm->CmdDefault);
    EXPECT_EQ(TestiBox(), std::vector<QString>{"A12"});
    EXPECT_EQ(posti, std::vector<int32_t>{RichiestaScriviAssi});
    EXPECT_FALSE(frm->isVisible());
    const TipoAsseRpm rpm{0, 8, 12, 16, 18, 21, 23, 26, 28, 31, 36, 42, 47, 52, 57, 62, 67, 73, 78, 83, 89, 94, 106, 117};
    const TipoAsseTinj tinj{0, 12, 16, 20, 23, 27, 31, 35, 39, 43, 47, 53, 59, 65, 70, 78, 86, 94, 102, 114, 125, 141, 156};
    EXPECT_EQ(AsseRpm, rpm);
    EXPECT_EQ(AsseTinj, tinj);
}

TEST_F(FrmChangeAxisTest, UnderACommaLocaleNumbersAreWrittenAndReadWithTheComma)
{
    SeparatoreDecimale = QStringLiteral(",");
    Apri();
    EXPECT_EQ(Cella(2, 0), "0,896");
    EXPECT_EQ(frm->CmbTINJ[0]->itemText(0), "0,5");
    VaiA(5, 0);
    Tasto(Qt::Key_Delete);
    Tasti("3,2.5"); // the point is no separator here
    EXPECT_EQ(Cella(5, 0), "3,25");
    Tasto(Qt::Key_Return);
    EXPECT_EQ(Cella(5, 0), "3,2");
    Scegli(frm->CmbTINJ[4], 15);
    EXPECT_EQ(Cella(9, 0), "7,936");
    Clic(frm->CmdOk);
    EXPECT_TRUE(box.mostrati.empty());
    EXPECT_EQ(AsseTinj[4], 25);
    EXPECT_EQ(AsseTinj[8], 62);
}

TEST_F(FrmChangeAxisTest, TypingIntoAListIsNoChoiceAndEnterNeverClosesTheWindow)
{
    Apri();
    QComboBox* l = frm->CmbRPM[3];
    const int prima = l->currentIndex();
    const QString griglia = Cella(10, 1);
    l->setFocus();
    l->lineEdit()->selectAll();
    QTest::keyClicks(l->lineEdit(), "1234");
    QTest::keyClick(l->lineEdit(), Qt::Key_Return);
    frm->MSFGAssi->setFocus();
    EXPECT_EQ(l->currentIndex(), prima);
    EXPECT_EQ(l->currentText(), l->itemText(prima));
    EXPECT_EQ(Cella(10, 1), griglia);
    EXPECT_TRUE(frm->isVisible());
    EXPECT_TRUE(posti.empty());
    // The wheel over a closed list chooses nothing either.
    QWheelEvent rotella(QPointF(5, 5), l->mapToGlobal(QPointF(5, 5)), QPoint(), QPoint(0, -120), Qt::NoButton,
                        Qt::NoModifier, Qt::NoScrollPhase, false);
    QApplication::sendEvent(l, &rotella);
    EXPECT_EQ(l->currentIndex(), prima);
    EXPECT_TRUE(box.mostrati.empty());
}

TEST_F(FrmChangeAxisTest, TheMapPagesAxisButtonOpensTheEditorModallyOnlyWithTheSlotFree)
{
    Messaggi[3].Valore[49] = 0;
    FrmMatrix pagina;
    pagina.resize(1066, 600);
    pagina.show();
    int aperture = 0;
    auto chiudi = [&] {
        auto* e = qobject_cast<FrmChangeAxis*>(QApplication::activeModalWidget());
        if (!e)
            return;
        ++aperture;
        EXPECT_TRUE(e->isModal());
        EXPECT_EQ(e->Cella(3, 1)->text(), "640");
        QTest::mouseClick(e->CmdAnnulla, Qt::LeftButton);
    };
    QTimer::singleShot(0, chiudi);
    QTest::mouseClick(pagina.CmdChgAxis, Qt::LeftButton);
    EXPECT_EQ(aperture, 1);
    EXPECT_EQ(QApplication::activeModalWidget(), nullptr);
    EXPECT_TRUE(pagina.findChildren<FrmChangeAxis*>().isEmpty()); // gone when closed

    RichiestaPendente = 11;
    QTimer::singleShot(0, chiudi);
    QTest::mouseClick(pagina.CmdChgAxis, Qt::LeftButton);
    QApplication::processEvents();
    EXPECT_EQ(aperture, 1);
}

} // namespace
