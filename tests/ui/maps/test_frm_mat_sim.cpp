// The simplified map page with real clicks and keys: steps, value entry,
// undo across the two map pages, paste; the operating-cell cursor, the
// correction bar and the map-mode boxes on both pages.
#include "ui/maps/CampioniMappa.h"
#include "ui/maps/FixtureMatrix.h"
#include "ui/maps/FrmMatSim.h"
#include "ui/maps/PuntoOperativo.h"
#include "ui/shell/Contrasto.h"
#include "ecu/Modifiche.h"
#include "core/Dialoghi.h"

#include <QCheckBox>
#include <QRadioButton>

namespace {

class FrmMatSimTest : public FixtureMatrix {
protected:
    void TearDown() override
    {
        // The page goes first, then the message-box handler that some tests install is removed, so
        // no later test sees it.
        sim.reset();
        ImpostaGestoreBox(nullptr);
        FixtureMatrix::TearDown();
    }
    void ApriSim()
    {
        // SchedaCorrente is set before the page is built. The page is then shown and made the
        // active window, and its grid gets focus, so QTest key clicks land on it.
        SchedaCorrente = 23;
        sim = std::make_unique<FrmMatSim>();
        sim->resize(1066, 600);
        sim->show();
        QApplication::setActiveWindow(sim.get());
        sim->CambiaTipoGriglia(23);
        sim->GrdSmall->setFocus();
    }
    // Grid row i, column a is the sample at map time row 2(i − 1) and rpm column 3(a − 1). For
    // example, grid (2, 3) is map r = 6, t = 2.
    QString CellaSim(int i, int a) const { return sim->GrdSmall->item(i, a)->text(); }
    // Map cell (rpm row r, time column t) as a signed value.
    static int M(int r, int t) { return int8_t(MappaCorrezione(t, r)); }
    static void ImpostaM(int r, int t, int v) { MappaCorrezione(t, r) = uint8_t(int8_t(v)); }
    void SelezionaSim(int i, int a)
    {
        sim->GrdSmall->setCurrentCell(i, a);
        // clearSelection comes between the two calls so that the selection ends up being exactly
        // this one cell.
        sim->GrdSmall->clearSelection();
        sim->GrdSmall->setRangeSelected(QTableWidgetSelectionRange(i, a, i, a), true);
    }
    // Does on both pages what follows a write: each reloads the map into its grid and re-enables
    // its buttons. The pending request is then cleared as if it had run.
    void DispatcherSim()
    {
        Chiama(Pagine.FrmMatrix_CaricaMatriceInGriglia);
        Chiama(Pagine.FrmMatSim_CaricaMatriceInGriglia);
        Chiama(Pagine.FrmMatrix_AbilitaTasti);
        Chiama(Pagine.FrmMatSim_AbilitaTasti);
        RichiestaPendente = 0;
    }
    // Clicks 8 pixels in from the left edge at mid-height, rather than at the widget's centre.
    static void ClicBox(QCheckBox* c) { QTest::mouseClick(c, Qt::LeftButton, {}, QPoint(8, c->height() / 2)); }
    std::unique_ptr<FrmMatSim> sim;
};

TEST_F(FrmMatSimTest, StepUpAt127ShowsTheSumStoresTheClampAndReexpands)
{
    ImpostaM(0, 0, 127);
    // Grid (1, 1) is the sample at map (0, 0). The 55 put at map (1, 1) does not survive, because
    // the whole map is expanded again from the samples after the step.
    ImpostaM(1, 1, 55); // a derived cell shaped on the full page
    ApriSim();
    EXPECT_EQ(sim->GrdSmall->item(1, 1)->background().color(), QColor(192, 255, 192));
    SelezionaSim(1, 1);
    Clic(sim->CmdUp);
    // The grid keeps the sum 128, while the map byte is clamped to 127.
    EXPECT_EQ(CellaSim(1, 1), "128");
    EXPECT_EQ(M(0, 0), 127);
    // every derived cell is the interpolation of the samples
    EXPECT_EQ(M(0, 1), 64);
    EXPECT_EQ(M(1, 0), 85);
    EXPECT_EQ(M(1, 1), 42); // (85 + 0) / 2, half to even
    EXPECT_EQ(posti, (std::vector<int32_t>{RichiestaScriviMappa}));
    // One write is posted, and the up button stays off until the refresh below reloads the grid,
    // which then shows the stored 127.
    EXPECT_FALSE(sim->CmdUp->isEnabled());
    DispatcherSim();
    EXPECT_EQ(CellaSim(1, 1), "127");
    EXPECT_TRUE(sim->CmdUndo->isEnabled());
}

TEST_F(FrmMatSimTest, FineStepShowsHalfAndStoresOne)
{
    Fine(true);
    ApriSim();
    SelezionaSim(2, 3);
    Clic(sim->CmdUp);
    // Grid (2, 3) is map r = 6, t = 2. With the fine step, one click shows half a unit and stores
    // a whole one.
    EXPECT_EQ(CellaSim(2, 3), "0.5");
    EXPECT_EQ(M(6, 2), 1);
}

TEST_F(FrmMatSimTest, ValueEntryAdds100To127AndInterpolatesFrom227)
{
    ImpostaM(0, 0, 127);
    ApriSim();
    SelezionaSim(1, 1);
    // The action set on orologio plays the value dialog's part: first operation option, 100 typed,
    // Return. The Return sent to the grid below is what opens the dialog.
    orologio.azione = [] {
        FrmEnterValue* d = FinestraEnterValue();
        ASSERT_TRUE(d);
        QTest::mouseClick(d->OptTipoOper[0], Qt::LeftButton, {}, QPoint(4, d->OptTipoOper[0]->height() / 2));
        d->TxtValue->setText(QStringLiteral("100"));
        QApplication::setActiveWindow(d);
        d->TxtValue->setFocus();
        QTest::keyClick(d->TxtValue, Qt::Key_Return);
    };
    QApplication::setActiveWindow(sim.get());
    sim->GrdSmall->setFocus();
    QTest::keyClick(sim->GrdSmall, Qt::Key_Return);
    EXPECT_EQ(posti, (std::vector<int32_t>{RichiestaScriviMappa}));
    // The sample byte stays 127, but interpolation starts from the unclamped 127 + 100 = 227. So r
    // = 2 gets 227 / 3 ≈ 75.7, rounded to 76.
    EXPECT_EQ(M(0, 0), 127);
    EXPECT_EQ(M(0, 1), 114); // (227 + 0) / 2 = 113.5 -> 114
    EXPECT_EQ(M(1, 0), 127); // 227 - 76 = 151 -> 127
    EXPECT_EQ(M(2, 0), 76);
}

TEST_F(FrmMatSimTest, UpReloadsBeforeTheUndoCopyDownDoesNot)
{
    ImpostaM(0, 0, 10);
    ApriSim();
    SelezionaSim(1, 1);
    // A text left by an offline step, not in the map.
    sim->GrdSmall->item(1, 1)->setText(QStringLiteral("50"));
    // Up reads the map (10, not the grid's 50) before copying it to undo, then steps to 11. Down
    // instead steps from the grid text, 50 − 1 = 49, and its undo copy holds the map's 11.
    Clic(sim->CmdUp);
    EXPECT_EQ(M(0, 0), 11);
    EXPECT_EQ(int8_t(MappaCorrezioneUndo(0, 0)), 10);
    DispatcherSim();
    sim->GrdSmall->item(1, 1)->setText(QStringLiteral("50"));
    Clic(sim->CmdDw);
    EXPECT_EQ(M(0, 0), 49);
    EXPECT_EQ(int8_t(MappaCorrezioneUndo(0, 0)), 11);
}

TEST_F(FrmMatSimTest, EditOnThisPageIsUndoneFromTheFullPage)
{
    ImpostaM(1, 1, 33);
    Apri();
    ApriSim();
    // The snapshot is taken with both pages open. It is the full page's undo button, not the
    // simplified page's, that must bring it back after the edit made here.
    const TipoMappa prima = MappaCorrezione;
    SelezionaSim(1, 1);
    Clic(sim->CmdUp);
    DispatcherSim();
    ASSERT_NE(MappaCorrezione, prima);
    ASSERT_TRUE(frm->CmdUndo->isEnabled());
    Clic(frm->CmdUndo);
    EXPECT_EQ(MappaCorrezione, prima); // derived cells included
}

TEST_F(FrmMatSimTest, PasteExpandsAndEmptyPasteDoesNothing)
{
    ApriSim();
    SelezionaSim(1, 1);
    // An empty clipboard posts nothing.
    QGuiApplication::clipboard()->setText(QString());
    QApplication::setActiveWindow(sim.get());
    sim->GrdSmall->setFocus();
    QTest::keyClick(sim->GrdSmall, Qt::Key_V, Qt::ControlModifier);
    EXPECT_TRUE(posti.empty());
    // Clipboard lines fill grid rows. 4 and 7 go to grid (1, 1) and (1, 2), which are map (0, 0)
    // and (3, 0). 10 goes to grid (2, 1), map (0, 2). Map (0, 1) lies between 4 and 10 and becomes
    // 7.
    QGuiApplication::clipboard()->setText(QStringLiteral("4\t7\r\n10\t-2"));
    QTest::keyClick(sim->GrdSmall, Qt::Key_V, Qt::ControlModifier);
    EXPECT_EQ(posti, (std::vector<int32_t>{RichiestaScriviMappa}));
    // grid rows run along time, columns along rpm
    EXPECT_EQ(M(0, 0), 4);
    EXPECT_EQ(M(3, 0), 7);
    EXPECT_EQ(M(0, 2), 10);
    EXPECT_EQ(M(0, 1), 7);
}

TEST_F(FrmMatSimTest, HeadersNameTheBreakpoints)
{
    // Distinct axis values show which breakpoint each header names. Column 1 shows rpm breakpoint
    // 1 and column 2 shows breakpoint 3; row 1 shows time breakpoint 1 and row 12 shows breakpoint
    // 22.
    for (int i = 0; i < PuntiAsseRpm; ++i)
        AsseRpm[std::size_t(i)] = uint8_t(8 + 4 * i);
    for (int i = 0; i < PuntiAsseTinj; ++i)
        AsseTinj[std::size_t(i)] = uint8_t(8 + 2 * i);
    ApriSim();
    sim->CaricaAssiInMatrice(sim->GrdSmall, AsseRpm, AsseTinj);
    EXPECT_EQ(sim->GrdSmall->item(0, 1)->text(), TestoIntestazioneRpmSemplice(AsseRpm[1]));
    EXPECT_EQ(sim->GrdSmall->item(0, 2)->text(), TestoIntestazioneRpmSemplice(AsseRpm[3]));
    EXPECT_EQ(sim->GrdSmall->item(1, 0)->text(), TestoIntestazioneTinjSemplice(AsseTinj[1]));
    EXPECT_EQ(sim->GrdSmall->item(12, 0)->text(), TestoIntestazioneTinjSemplice(AsseTinj[22]));
}

TEST_F(FrmMatSimTest, CursorMovesOnlyWhenTheCellChangesAndKeepsTheSelection)
{
    Apri();
    ApriSim();
    // A current cell and a 3 × 4 selection that every cursor update below must leave untouched.
    frm->GrdInj->setCurrentCell(5, 6);
    frm->GrdInj->clearSelection();
    frm->GrdInj->setRangeSelected(QTableWidgetSelectionRange(5, 6, 7, 9), true);
    struct Caso {
        int c50, c51, col, riga;
    };
    // Message 1 fields 50 and 51 give the column and row. On the full page, 30 clamps to 23, −1 to
    // 0 and 40 to 22, while 4 and 3 pass unchanged.
    for (const Caso& k : std::vector<Caso>{{30, 0, 23, 0}, {-1, 40, 0, 22}, {4, 3, 4, 3}}) {
        Messaggi[1].Valore[50] = k.c50;
        Messaggi[1].Valore[51] = k.c51;
        frm->AggiornaCursMappa();
        EXPECT_EQ(frm->cursore->Marcata(), (CellaOperativa{k.col, k.riga})) << k.c50;
        EXPECT_EQ(frm->GrdInj->currentRow(), 5);
        EXPECT_EQ(frm->GrdInj->currentColumn(), 6);
        EXPECT_EQ(frm->GrdInj->selectedRanges().size(), 1);
    }
    // Aggiorna returns false for the cell already marked, (4, 3).
    EXPECT_FALSE(frm->cursore->Aggiorna(4, 3));
    Messaggi[1].Valore[50] = 23;
    Messaggi[1].Valore[51] = 22;
    // On the simplified page the point is divided by 3 for the column and by 2 for the row. So 23
    // and 22 give (7, 11), and 2 gives column 0.
    sim->AggiornaCursMappaSmall();
    EXPECT_EQ(sim->cursore->Marcata(), (CellaOperativa{7, 11}));
    Messaggi[1].Valore[50] = 2;
    sim->AggiornaCursMappaSmall();
    EXPECT_EQ(sim->cursore->Marcata().colonna, 0);
    // the cell is painted red, a red on which its white value reads
    const QImage img = sim->GrdSmall->viewport()->grab().toImage();
    // Marked column 0, row 11 is drawn at grid (12, 1), one row and one column past the headers.
    // The pixel is taken 2 in from that cell's corner.
    const QRect r = sim->GrdSmall->visualRect(sim->GrdSmall->model()->index(12, 1));
    const QColor rosso = img.pixelColor(r.left() + 2, r.top() + 2);
    EXPECT_EQ(rosso, DelegatoCursore::Sfondo());
    EXPECT_EQ(rosso.hslHue(), QColor(Qt::red).hslHue());
    EXPECT_EQ(rosso.hslSaturation(), 255);
    EXPECT_GE(RapportoContrasto(rosso, Qt::white), ContrastoMinimoTestoPiccolo);
}

TEST_F(FrmMatSimTest, BarFollowsTheTwoFuels)
{
    ApriSim();
    // Field 37 of message 1 is nonzero. With message 2 field 1 at 0, the sample in message 1 field
    // 15 equals the petrol time, so the smoothed times hold and the value is (3000 − 2744) / 128 =
    // 2.
    Messaggi[1].Valore[37] = 1;
    Messaggi[2].Valore[1] = 0;
    Messaggi[1].Valore[7] = 0;
    PassoCorrezione = 128;
    sim->PctCorr->stato.tempoSuGas = 3000;
    sim->PctCorr->stato.tempoSuBenzina = 2744;
    Messaggi[1].Valore[15] = 2744;
    sim->VisualizzaPuntoMatrice(0, 0);
    EXPECT_EQ(sim->PctCorr->Valore(), 2);
    const QRect giu = sim->PctCorr->RettangoloBarra();
    sim->PctCorr->stato.tempoSuGas = 2744;
    sim->PctCorr->stato.tempoSuBenzina = 3000;
    Messaggi[1].Valore[15] = 3000;
    sim->VisualizzaPuntoMatrice(0, 0);
    EXPECT_EQ(sim->PctCorr->Valore(), -2);
    const QRect su = sim->PctCorr->RettangoloBarra();
    // −2 is drawn upward from the zero line, so its top lies above that of +2.
    EXPECT_LT(su.top(), giu.top());
    sim->PctCorr->stato.tempoSuGas = 10000;
    Messaggi[1].Valore[15] = 3000;
    Messaggi[2].Valore[1] = 1;
    sim->VisualizzaPuntoMatrice(0, 0);
    sim->PctCorr->ImpostaValore(-15);
    sim->grab(); // drawn past the panel's top without error
    // With field 37 at 0 the bar clears, and both smoothed times return to −1, the state a first
    // sample starts from.
    Messaggi[1].Valore[37] = 0;
    sim->VisualizzaPuntoMatrice(0, 0);
    EXPECT_EQ(sim->PctCorr->Valore(), 0);
    EXPECT_EQ(sim->PctCorr->stato.tempoSuGas, -1);
    EXPECT_EQ(sim->PctCorr->RettangoloBarra().height(), 0);
}

TEST_F(FrmMatSimTest, Chk64PostsOnlyARealChangeAndRefusesAnOverflow)
{
    ApriSim();
    std::vector<QString> box;
    // The handler records each box's text and answers Ok, so no dialog blocks the test.
    ImpostaGestoreBox([&](const RichiestaBox& b) {
        box.push_back(b.testo);
        return QMessageBox::Ok;
    });
    // Bit 2 of message 3 field 49 is clear, so the fine step starts off, and field 48 holds 5.
    Messaggi[3].Valore[49] = 0;
    Messaggi[3].Valore[48] = 5;
    sim->AggiornaCursMappaSmall();
    // click and click back while a request runs: nothing is posted
    RichiestaPendente = RichiestaScriviMappa;
    // Two clicks while a write is pending leave the box as it was. The refreshes after the slot
    // frees therefore find no change to post.
    ClicBox(sim->Chk64);
    ClicBox(sim->Chk64);
    sim->AggiornaCursMappaSmall();
    RichiestaPendente = 0;
    sim->AggiornaCursMappaSmall();
    EXPECT_TRUE(posti.empty());
    // checked: 5 -> 10, field 30 0 -> 0
    ClicBox(sim->Chk64);
    sim->AggiornaCursMappaSmall();
    ASSERT_EQ(posti, (std::vector<int32_t>{RichiestaScriviRisoluzione}));
    // The message 3 list holds the mode change (value 1 under mask 2) and then field 48. The
    // message 14 list holds one entry for each of the 15 rescaled settings, field 30 first.
    ASSERT_EQ(ModificheMessaggio3.size(), 2u);
    EXPECT_EQ(ModificheMessaggio3[0].Valore, 1);
    EXPECT_EQ(ModificheMessaggio3[0].Maschera, 2);
    EXPECT_EQ(ModificheMessaggio3[1].Valore, 10);
    ASSERT_EQ(ModificheMessaggio14.size(), 15u);
    EXPECT_EQ(ModificheMessaggio14[0].Valore, 0);
    EXPECT_EQ(ModificheMessaggio14[0].Campo, 30);
    // refused doubling
    RichiestaPendente = 0;
    posti.clear();
    // Only the message 14 list is emptied before field 48 is set to 200, whose doubling must be
    // refused.
    SvuotaModifiche(ModificheMessaggio14);
    Messaggi[3].Valore[49] = 0;
    Messaggi[3].Valore[48] = 200;
    sim->AggiornaCursMappaSmall();
    ClicBox(sim->Chk64);
    sim->AggiornaCursMappaSmall();
    EXPECT_TRUE(posti.empty());
    ASSERT_EQ(box.size(), 1u);
    // the text of entry +10 naming the setting of entry +11
    const int k = Lingue.CercaMarcatore(QStringLiteral("[Frm_Matrix]"), Lingue.IdLingua());
    // Both dictionary entries are found by counting from the [Frm_Matrix] marker in the current
    // language.
    EXPECT_TRUE(box[0].contains(Lingue.VoceDizionario(Lingue.IdLingua(), k + 10))) << box[0].toStdString();
    EXPECT_TRUE(box[0].contains(Lingue.VoceDizionario(Lingue.IdLingua(), k + 11))) << box[0].toStdString();
    EXPECT_FALSE(sim->Chk64->isChecked());
}

TEST_F(FrmMatSimTest, SettingsLeftUnwrittenAfterAStepChangeGoOutWhenTheSlotIsFree)
{
    ApriSim();
    Messaggi[3].Valore[49] = 0;
    Messaggi[3].Valore[48] = 5;
    sim->AggiornaCursMappaSmall();
    ClicBox(sim->Chk64);
    sim->AggiornaCursMappaSmall();
    ASSERT_EQ(posti, (std::vector<int32_t>{RichiestaScriviRisoluzione}));
    // message 3 written, message 14 failed: its list stays
    Messaggi[3].Valore[49] = 2;
    RichiestaPendente = 0;
    posti.clear();
    sim->AggiornaCursMappaSmall();
    EXPECT_EQ(posti, (std::vector<int32_t>{RichiestaScriviMessaggio14}));
    // written at last: nothing more
    SvuotaModifiche(ModificheMessaggio14);
    RichiestaPendente = 0;
    posti.clear();
    // Once that list is empty, two refreshes in a row post nothing.
    sim->AggiornaCursMappaSmall();
    sim->AggiornaCursMappaSmall();
    EXPECT_TRUE(posti.empty());
}

TEST_F(FrmMatSimTest, ChkSimMarkWaitsForAFreeSlotAndSurvivesHiding)
{
    Apri();
    // Byte 15 at 4 has bit 8 clear. A click while a map write is pending is only marked: the box
    // stays checked and nothing is posted.
    MatSoglie[15] = 4;
    RichiestaPendente = RichiestaScriviMappa;
    ClicBox(frm->ChkSIM);
    frm->AggiornaCursMappa();
    EXPECT_TRUE(posti.empty());
    EXPECT_TRUE(frm->ChkSIM->isChecked());
    frm->hide();
    RichiestaPendente = 0;
    // The mark outlives hide and show. The first refresh with the slot free posts the map-mode
    // write with byte 15 = 4 | 8 = 12.
    frm->show();
    frm->AggiornaCursMappa();
    EXPECT_EQ(posti, (std::vector<int32_t>{RichiestaScriviModoMappa}));
    EXPECT_EQ(MatSoglieNuova[15], 12);
    // unmarked, the box follows the ECU again
    RichiestaPendente = 0;
    frm->AggiornaCursMappa();
    EXPECT_FALSE(frm->ChkSIM->isChecked());
}

} // namespace
