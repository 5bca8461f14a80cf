// The full map page with real clicks and keys: steps, value entry, undo,
// copy and paste, the guards, the tooltips.
#include "ui/maps/FixtureMatrix.h"

#include <QCheckBox>

namespace {

using FrmMatrixTest = FixtureMatrix;

// Two cells stepped up together. The grid shows the plain sum (127 + 1 = 128), but the stored byte
// clamps at 127, while 5 + 1 is stored as 6. The Undo copy is taken before the edit and is indexed
// from zero, so grid cell (r, c) is map entry (r - 1, c - 1).
TEST_F(FrmMatrixTest, StepUpShowsTheSumStoresTheClampAndReloadsWhatIsHeld)
{
    ImpostaByte(1, 1, 127);
    ImpostaByte(2, 1, 5);
    Apri();
    Seleziona(1, 1, 2, 1);
    Clic(frm->CmdUp);
    EXPECT_EQ(Cella(1, 1), "128");
    EXPECT_EQ(Cella(2, 1), "6");
    EXPECT_EQ(Byte(1, 1), 127);
    EXPECT_EQ(Byte(2, 1), 6);
    // One press posts exactly one request, the map write.
    EXPECT_EQ(posti, (std::vector<int32_t>{RichiestaScriviMappa}));
    EXPECT_EQ(MappaCorrezioneUndo(0, 0), 127);
    EXPECT_EQ(MappaCorrezioneUndo(1, 0), 5);
    // Controls off until the request has run.
    EXPECT_FALSE(frm->CmdUp->isEnabled());
    EXPECT_FALSE(frm->GrdInj->isEnabled());
    // Running the request reloads the grid from the stored map, so the shown 128 drops back to the
    // clamped 127. The controls come back on and focus returns to the button that was pressed.
    Dispatcher();
    EXPECT_EQ(Cella(1, 1), "127");
    EXPECT_TRUE(frm->CmdUp->isEnabled());
    EXPECT_TRUE(frm->CmdUndo->isEnabled());
    EXPECT_EQ(frm->focusWidget(), frm->CmdUp);
    // The selected block is still there for the next press.
    Clic(frm->CmdUp);
    // The selection survives the reload, so the second press steps from the stored 6 to 7 and not
    // from the shown value.
    EXPECT_EQ(Byte(2, 1), 7);
}

// With the fine factor each byte is shown halved, so -128 reads as -64. A down step shows -64.5,
// but the stored byte cannot go below -128, and the reload shows -64 again.
TEST_F(FrmMatrixTest, FineStepDownOnMinus64)
{
    Fine(true);
    ImpostaByte(3, 4, -128);
    Apri();
    EXPECT_EQ(Cella(3, 4), "-64");
    Seleziona(3, 4, 3, 4);
    Clic(frm->CmdDw);
    EXPECT_EQ(Cella(3, 4), "-64.5");
    EXPECT_EQ(Byte(3, 4), -128);
    Dispatcher();
    EXPECT_EQ(Cella(3, 4), "-64");
    EXPECT_EQ(frm->focusWidget(), frm->CmdDw);
}

// Undo swaps the map with its copy. The first Undo puts back 10, updates the cell at once, and
// leaves 11 in the copy. The second Undo swaps back to 11.
TEST_F(FrmMatrixTest, UndoTwiceRestoresTheEditWithOneWriteEachAndFocusOnStepDown)
{
    ImpostaByte(5, 6, 10);
    Apri();
    Seleziona(5, 6, 5, 6);
    Clic(frm->CmdUp);
    Dispatcher();
    EXPECT_EQ(Byte(5, 6), 11);
    Clic(frm->CmdUndo);
    EXPECT_EQ(Byte(5, 6), 10);
    EXPECT_EQ(Cella(5, 6), "10"); // shown at once
    EXPECT_EQ(MappaCorrezioneUndo(4, 5), 11);
    Dispatcher();
    EXPECT_EQ(frm->focusWidget(), frm->CmdDw);
    Clic(frm->CmdUndo);
    Dispatcher();
    EXPECT_EQ(Byte(5, 6), 11);
    EXPECT_EQ(Cella(5, 6), "11");
    // The step and each of the two Undo presses post one entry each.
    EXPECT_EQ(posti, (std::vector<int32_t>{11, 11, 11}));
}

// Undo is offered only after an edit made in this run of the page. Forcing the button on from
// outside does not take.
TEST_F(FrmMatrixTest, UndoOnlyAfterAnEditOfThisRunAndNotAfterAMapRead)
{
    Apri();
    EXPECT_FALSE(frm->CmdUndo->isEnabled());
    // The page selection enables it: it stays off.
    frm->CmdUndo->setEnabled(true);
    EXPECT_FALSE(frm->CmdUndo->isEnabled());
    Clic(frm->CmdUndo);
    // A click on the refused button posts nothing.
    EXPECT_TRUE(posti.empty());

    Seleziona(1, 1, 1, 1);
    Clic(frm->CmdUp);
    Dispatcher();
    EXPECT_TRUE(frm->CmdUndo->isEnabled());

    // A new map read: the grid shows it and Undo is withdrawn.
    ImpostaByte(1, 1, 42);
    // Reporting a new map read reloads the grid, clears UndoDisponibile, and keeps the button off
    // even when it is forced on. The click then adds nothing to the single earlier post.
    Chiama(Pagine.FrmMatrix_MappaSostituita);
    EXPECT_EQ(Cella(1, 1), "42");
    EXPECT_EQ(UndoDisponibile, 0);
    EXPECT_FALSE(frm->CmdUndo->isEnabled());
    frm->CmdUndo->setEnabled(true);
    Clic(frm->CmdUndo);
    EXPECT_EQ(posti.size(), 1u);
    EXPECT_EQ(Byte(1, 1), 42);
}

// Here the map changes without the page being told.
TEST_F(FrmMatrixTest, UndoWithdrawnWhenTheMapWasReadWithoutTellingThePage)
{
    Apri();
    Seleziona(1, 1, 1, 1);
    Clic(frm->CmdUp);
    Dispatcher();
    EXPECT_TRUE(frm->CmdUndo->isEnabled());
    // A connection read another map; the page is selected again.
    ImpostaByte(7, 7, 33);
    // Selecting the page again reloads the grid, so (7, 7) shows 33, and Undo is withdrawn.
    frm->CambiaTipoGriglia(12);
    frm->CmdUndo->setEnabled(true);
    EXPECT_FALSE(frm->CmdUndo->isEnabled());
    EXPECT_EQ(Cella(7, 7), "33");
    posti.clear();
    // A programmatic click on the withdrawn button posts nothing and leaves the map alone.
    QMetaObject::invokeMethod(frm->CmdUndo, "click");
    EXPECT_TRUE(posti.empty());
    EXPECT_EQ(Byte(7, 7), 33);
    // An edit of the new map offers Undo again, back to the new map.
    Clic(frm->CmdUp);
    Dispatcher();
    Clic(frm->CmdUndo);
    EXPECT_EQ(Byte(1, 1), 1);
    EXPECT_EQ(Byte(7, 7), 33);
}

// Two guards are tested. In the first, another request holds the slot. In the second, adaptation
// is on and its warning is answered by dropping the edit.
TEST_F(FrmMatrixTest, PendingRequestOrGuardAbandonChangeNothing)
{
    ImpostaByte(1, 1, 3);
    Apri();
    Seleziona(1, 1, 1, 1);
    const TipoMappa undoPrima = MappaCorrezioneUndo;

    {
        // Each press says why it does nothing (another request holds the slot).
        RegistroBox box;
        // With another request pending, each press (up, Enter, down) leaves the cell unchanged,
        // shows one box and gives one beep, so the counts are 3 and 3.
        RichiestaPendente = RichiestaScriviMessaggio3;
        Clic(frm->CmdUp);
        Tasto(Qt::Key_Return);
        Clic(frm->CmdDw);
        EXPECT_EQ(Cella(1, 1), "3");
        EXPECT_EQ(box.mostrati.size(), 3u);
        EXPECT_EQ(beep.size(), 3u);
        RichiestaPendente = 0;
        beep.clear();
    }

    // Adaptation on: the warning window answers, the edit is dropped.
    Messaggi[2].Valore[2] = BitAdattamentoObd;
    int avvisi = 0;
    Pagine.FrmAbilAutoAdat_Mostra = [&] {
        ++avvisi;
        StatoAvvisoAdattativita = AvvisoRisposto;
    };
    Clic(frm->CmdUp);
    Clic(frm->CmdDw);
    Tasto(Qt::Key_Return);
    // All three presses reach the warning. None changes a cell or byte, posts a request, takes an
    // Undo copy, disables the controls or leaves the value dialog open.
    EXPECT_EQ(avvisi, 3);
    EXPECT_EQ(Cella(1, 1), "3");
    EXPECT_EQ(Byte(1, 1), 3);
    EXPECT_TRUE(posti.empty());
    EXPECT_EQ(MappaCorrezioneUndo, undoPrima);
    EXPECT_EQ(UndoDisponibile, 0);
    EXPECT_TRUE(frm->CmdUp->isEnabled());
    EXPECT_EQ(FinestraEnterValue(), nullptr);
}

TEST_F(FrmMatrixTest, EnterThenEscapeBeepsAndPostsNothing)
{
    ImpostaByte(2, 2, 4);
    Apri();
    Seleziona(2, 2, 2, 2);
    // The fixture's clock runs this action while the value dialog waits, so the dialog can be
    // answered from inside the modal wait.
    orologio.azione = [] {
        FrmEnterValue* d = FinestraEnterValue();
        ASSERT_TRUE(d && d->isVisible());
        QApplication::setActiveWindow(d);
        d->TxtValue->setFocus();
        QTest::keyClick(d->TxtValue, Qt::Key_Escape);
    };
    Tasto(Qt::Key_Return);
    // Escape gives a single 600/100 beep and posts nothing.
    EXPECT_EQ(beep, (std::vector<std::pair<int, int>>{{600, 100}}));
    EXPECT_TRUE(posti.empty());
    EXPECT_EQ(Cella(2, 2), "4");
    // No copy is taken for a cancelled entry: the page's first copy stays.
    EXPECT_EQ(MappaCorrezioneUndo, MappaCorrezione);
}

// Enter on a selected block opens the value dialog, and the typed value is applied to every cell
// of the block.
TEST_F(FrmMatrixTest, EnterWithAValueAppliesItToTheBlock)
{
    Apri();
    Seleziona(1, 1, 2, 2);
    orologio.azione = [] {
        FrmEnterValue* d = FinestraEnterValue();
        ASSERT_TRUE(d);
        d->TxtValue->setText(QStringLiteral("-2.3"));
        QApplication::setActiveWindow(d);
        d->TxtValue->setFocus();
        QTest::keyClick(d->TxtValue, Qt::Key_Return);
    };
    Tasto(Qt::Key_Return);
    EXPECT_TRUE(beep.empty());
    EXPECT_EQ(posti, (std::vector<int32_t>{RichiestaScriviMappa}));
    // Each cell stores -3 because the entry is floored, not rounded: -2.3 becomes -3.
    for (int r : {1, 2})
        for (int c : {1, 2})
            EXPECT_EQ(Byte(r, c), -3);
    // A cell outside the selected block keeps its byte.
    EXPECT_EQ(Byte(3, 3), 0);
}

TEST_F(FrmMatrixTest, CopyNeedsExactlyCtrl)
{
    // Axis breakpoints 8 and 15 appear in the headers as 51 rpm and 1.9.
    AsseRpm[0] = 0;
    AsseRpm[1] = 8;
    AsseTinj[0] = 0;
    AsseTinj[1] = 15;
    ImpostaByte(1, 1, 1);
    ImpostaByte(1, 2, 2);
    ImpostaByte(2, 1, -3);
    ImpostaByte(2, 2, 4);
    Apri();
    frm->CaricaAssiInMatrice(frm->GrdInj, AsseRpm, AsseTinj);
    Seleziona(1, 1, 2, 2);
    QGuiApplication::clipboard()->setText(QStringLiteral("prima"));
    // Ctrl+Shift+C must not copy. The clipboard keeps its earlier text.
    Tasto(Qt::Key_C, Qt::ControlModifier | Qt::ShiftModifier);
    EXPECT_EQ(QGuiApplication::clipboard()->text(), "prima");
    Tasto(Qt::Key_C, Qt::ControlModifier);
    // The copied text has a header line that starts with a tab, then one line per row that starts
    // with its injection-time header. Lines are joined by CRLF, and the text ends with a tab.
    // Copying posts nothing.
    EXPECT_EQ(QGuiApplication::clipboard()->text(), "\t0\t51\r\n0\t1\t2\r\n1.9\t-3\t4\t");
    EXPECT_TRUE(posti.empty());
}

// Row 0 and column 0 are headers. The cursor never goes onto them.
TEST_F(FrmMatrixTest, HeadersAreNeitherSelectedNorCurrent)
{
    Apri();
    frm->GrdInj->setCurrentCell(1, 1);
    // From (1, 1), Up and Left stay where they are.
    Tasto(Qt::Key_Up);
    Tasto(Qt::Key_Left);
    EXPECT_EQ(frm->GrdInj->currentRow(), 1);
    EXPECT_EQ(frm->GrdInj->currentColumn(), 1);
    // A press on the header row lands on the first data row.
    const QRect r = frm->GrdInj->visualItemRect(frm->GrdInj->item(0, 5));
    QTest::mouseClick(frm->GrdInj->viewport(), Qt::LeftButton, {}, r.center());
    EXPECT_EQ(frm->GrdInj->currentRow(), 1);
    EXPECT_EQ(frm->GrdInj->currentColumn(), 5);
    // Ctrl+A selects only the data block, rows 1 to 23 and columns 1 to 24.
    Tasto(Qt::Key_A, Qt::ControlModifier);
    const auto intervalli = frm->GrdInj->selectedRanges();
    ASSERT_EQ(intervalli.size(), 1);
    EXPECT_EQ(intervalli[0].topRow(), 1);
    EXPECT_EQ(intervalli[0].leftColumn(), 1);
    EXPECT_EQ(intervalli[0].bottomRow(), 23);
    EXPECT_EQ(intervalli[0].rightColumn(), 24);
}

// --- paste -----------------------------------------------------------------------

class IncollaMatrix : public FixtureMatrix {
protected:
    // The current cell is the top-left corner where the clipboard text lands.
    void Incolla(const QString& testo, int r = 1, int c = 1)
    {
        QGuiApplication::clipboard()->setText(testo);
        frm->GrdInj->setCurrentCell(r, c);
        Tasto(Qt::Key_V, Qt::ControlModifier);
    }
};

// The value 200 clamps to 127. The field "abc" is skipped, so (2, 2) keeps 9. A paste posts one
// write and, unlike a step, leaves the controls enabled.
TEST_F(IncollaMatrix, FieldsLinesAndWhatIsSkipped)
{
    ImpostaByte(2, 2, 9);
    Apri();
    Incolla(QStringLiteral("5\t-3\r\n200\tabc"));
    EXPECT_EQ(Cella(1, 1), "5");
    EXPECT_EQ(Cella(1, 2), "-3");
    EXPECT_EQ(Cella(2, 1), "127");
    EXPECT_EQ(Cella(2, 2), "9");
    EXPECT_EQ(Byte(1, 2), -3);
    EXPECT_EQ(Byte(2, 2), 9);
    EXPECT_EQ(posti, (std::vector<int32_t>{RichiestaScriviMappa}));
    // The paste leaves the controls on.
    EXPECT_TRUE(frm->CmdUp->isEnabled());
    EXPECT_TRUE(frm->GrdInj->isEnabled());
}

TEST_F(IncollaMatrix, TrailingLineBreakRoundingAndClampWithEitherFactor)
{
    // The map and the page are rebuilt on each pass, so the two factors do not share state.
    for (bool fine : {false, true}) {
        MappaCorrezione = TipoMappa();
        posti.clear();
        Fine(fine);
        frm.reset();
        Apri();
        // Pasted numbers are rounded half to even before the factor is applied. With factor 1, 2.5
        // and 3.5 give 2 and 4. With factor 2 they give 4 and 8. The value -200 clamps to -128
        // both times, and the trailing CRLF adds no row.
        Incolla(QStringLiteral("2.5\t3.5\t-200\r\n"));
        Dispatcher();
        EXPECT_EQ(Byte(1, 1), fine ? 4 : 2);
        EXPECT_EQ(Byte(1, 2), fine ? 8 : 4);
        EXPECT_EQ(Byte(1, 3), -128);
        EXPECT_EQ(Byte(2, 1), 0);
        EXPECT_EQ(posti.size(), 1u);
    }
}

TEST_F(IncollaMatrix, BlockCutAtTheEdges)
{
    Apri();
    // Pasted at the last data cell, only the first field fits. The rest of the block is cut at the
    // edges.
    Incolla(QStringLiteral("1\t2\r\n3\t4"), 23, 24);
    EXPECT_EQ(Byte(23, 24), 1);
    EXPECT_EQ(Byte(22, 24), 0);
    EXPECT_EQ(Byte(23, 23), 0);
}

// A copy keeps its header line and the first field of each line. Pasting it back at the block's
// corner skips both, so each value returns to its own cell.
TEST_F(IncollaMatrix, OwnCopyComesBackInPlaceAndUndoRestores)
{
    ImpostaByte(4, 5, 7);
    ImpostaByte(4, 6, -2);
    ImpostaByte(5, 5, 1);
    ImpostaByte(5, 6, 3);
    Apri();
    Seleziona(4, 5, 5, 6);
    Tasto(Qt::Key_C, Qt::ControlModifier);
    const TipoMappa copiata = MappaCorrezione;
    // The block changed, then the copy pasted back over it.
    Clic(frm->CmdUp);
    Dispatcher();
    const TipoMappa cambiata = MappaCorrezione;
    Incolla(QGuiApplication::clipboard()->text(), 4, 5);
    EXPECT_EQ(MappaCorrezione, copiata);
    Dispatcher();
    // Undo after the paste returns to the stepped map.
    Clic(frm->CmdUndo);
    EXPECT_EQ(MappaCorrezione, cambiata);
}

TEST_F(IncollaMatrix, EmptyOrInvalidClipboardOrPendingSlotDoNothing)
{
    Apri();
    // Empty text, a bare CRLF and text with no number post nothing and offer no Undo.
    for (const char* t : {"", "\r\n", "abc\tx"}) {
        Incolla(QString::fromLatin1(t));
        EXPECT_TRUE(posti.empty()) << t;
    }
    EXPECT_EQ(UndoDisponibile, 0);
    RegistroBox box;
    // With the slot held, the paste changes neither the byte nor the cell, and it shows one box.
    RichiestaPendente = RichiestaScriviMessaggio3;
    Incolla(QStringLiteral("5"));
    EXPECT_EQ(Byte(1, 1), 0);
    EXPECT_EQ(Cella(1, 1), "0");
    EXPECT_EQ(box.mostrati.size(), 1u) << "the paste says why it does nothing";
    RichiestaPendente = 0;
}

// --- the rest --------------------------------------------------------------------

TEST_F(FrmMatrixTest, TooltipsFromTheCurrentLanguageOnly)
{
    // When the dictionary is written this way, the four tooltips stay empty and only the
    // compensation button gets entry 55.
    ScriviDizionario("[Frm_Matrix]", nullptr, 1);
    Apri();
    EXPECT_TRUE(frm->CmdChgAxis->toolTip().isEmpty());
    EXPECT_TRUE(frm->CmdSwictMap->toolTip().isEmpty());
    EXPECT_TRUE(frm->Chk64->toolTip().isEmpty());
    EXPECT_TRUE(frm->ChkSIM->toolTip().isEmpty());
    EXPECT_EQ(frm->CmdTableComp->toolTip(), "L1 Voce 55");

    // Once the dictionary is written the other way and the language is reloaded, entries 26 to 29
    // fill the four tooltips.
    ScriviDizionario(nullptr, "[Frm_Matrix]", 1);
    frm->CaricaLingua();
    EXPECT_EQ(frm->CmdChgAxis->toolTip(), "L1 Voce 26");
    EXPECT_EQ(frm->CmdSwictMap->toolTip(), "L1 Voce 27");
    EXPECT_EQ(frm->Chk64->toolTip(), "L1 Voce 28");
    EXPECT_EQ(frm->ChkSIM->toolTip(), "L1 Voce 29");
}

TEST_F(FrmMatrixTest, HeaderReloadOfAConnectionAlsoReloadsTheCells)
{
    ImpostaByte(1, 1, 3);
    Apri();
    // A reconnection replaced map and axes while the page was in front.
    ImpostaByte(1, 1, -7);
    AsseRpm[1] = 8;
    // Reloading the axis headers also reloads the cells. The header shows 51 for breakpoint 8, the
    // cell shows the new -7, and a step then works from -7 to -6.
    Chiama(Pagine.FrmMatrix_CaricaAssiInMatrice);
    EXPECT_EQ(Cella(0, 2), "51");
    EXPECT_EQ(Cella(1, 1), "-7");
    Seleziona(1, 1, 1, 1);
    Clic(frm->CmdUp);
    EXPECT_EQ(Byte(1, 1), -6);
}

TEST_F(FrmMatrixTest, ResolutionChangeShowsTheSameBytesInTheNewUnit)
{
    ImpostaByte(1, 1, -3);
    Apri();
    EXPECT_EQ(Cella(1, 1), "-3");
    // Selecting the page again after the factor changes shows the same byte -3 as -1.5.
    Fine(true);
    frm->CambiaTipoGriglia(12);
    EXPECT_EQ(Cella(1, 1), "-1.5");
}

TEST_F(FrmMatrixTest, CompensationButtonAlwaysModeBoxesOnlyMark)
{
    std::vector<int> pagine;
    Pagine.MDIFrm_SelezioneScheda = [&](int p) { pagine.push_back(p); };
    Apri();
    // The compensation button opens page 8 even while a map write is pending.
    RichiestaPendente = RichiestaScriviMappa;
    Clic(frm->CmdTableComp);
    EXPECT_EQ(pagine, (std::vector<int>{8}));
    // A click near the left edge of the box only sets marca64 and posts nothing.
    QTest::mouseClick(frm->Chk64, Qt::LeftButton, {}, QPoint(8, frm->Chk64->height() / 2));
    EXPECT_TRUE(frm->caselle->marca64);
    EXPECT_TRUE(posti.empty());
}

} // namespace
