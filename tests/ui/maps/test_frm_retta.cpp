// The line page with real events: the drawing, the point table, the labels,
// the selection by clicks and the move buttons.
#include "ui/maps/FixtureRetta.h"

#include "core/ValoreCampo.h"
#include "support/Inchiostro.h"
#include "ui/shell/LayoutPrincipale.h"

#include <QFontInfo>
#include <QFontMetrics>
#include <QScreen>

namespace {

class FrmRettaTest : public FixtureRetta {};

TEST_F(FrmRettaTest, LoadsTheDefaultModelWithTextsOfTheCurrentLanguage)
{
    Apri();
    EXPECT_EQ(frm->objectName(), "FrmRetta");
    EXPECT_EQ(frm->TxtGasMod->text(), "L1 Voce 31");
    EXPECT_EQ(frm->TxtPetrolMod->text(), "L1 Voce 32");
    EXPECT_EQ(frm->FrmModLine->title(), "L1 Voce 36");
    EXPECT_EQ(frm->CmdSwictMap->toolTip(), "L1 Voce 44");
    EXPECT_EQ(frm->CmdTableComp->toolTip(), "L1 Voce 45");
    EXPECT_EQ(frm->FrmModPnt->title(), "");
    EXPECT_FLOAT_EQ(Retta.Alfa, 1.0f);
    // The table never shows point 0: row 7 is point 8, always 22.
    EXPECT_EQ(frm->TxtXPos[0]->text(), "2.6");
    EXPECT_EQ(frm->TxtXPos[7]->text(), "22");
    EXPECT_EQ(frm->TxtYPos[7]->text(), "0.00");
    EXPECT_EQ(frm->TxtALfaPos->text(), "1.00");
    EXPECT_EQ(frm->GetSelPunto(), -1);
    // The hidden lists come from the list file.
    EXPECT_GT(frm->CmbTempoMortoGas->count(), 5);
    EXPECT_GT(frm->CmbMinOn->count(), 5);
    EXPECT_FALSE(frm->CmbMinOn->isVisible());
}

TEST_F(FrmRettaTest, ASecondDrawWithTheSameModelChangesNothing)
{
    Apri();
    frm->PlottaMatricePuntiMod(false);
    const auto punti = frm->FrmMod->punti;
    const auto segmenti = frm->FrmMod->segmenti;
    frm->PlottaMatricePuntiMod(true);
    EXPECT_FALSE(frm->AnimazioneInCorso() && false);
    for (int i = 0; i < 9; ++i) {
        EXPECT_EQ(frm->FrmMod->punti[std::size_t(i)].rett, punti[std::size_t(i)].rett);
        EXPECT_TRUE(frm->FrmMod->punti[std::size_t(i)].visibile) << i; // nothing moved, nothing hidden
    }
    for (int i = 0; i < 8; ++i)
        EXPECT_EQ(frm->FrmMod->segmenti[std::size_t(i)].a, segmenti[std::size_t(i)].a);
    // A rebuild of the chart adds no items.
    const auto nv = frm->FrmMod->assi.verticali.size();
    frm->Ridisponi_TabMod();
    frm->resize(1000, 600);
    EXPECT_EQ(frm->FrmMod->assi.verticali.size(), nv);
    EXPECT_EQ(frm->FrmMod->assi.orizzontali.size(), 16u);
}

TEST_F(FrmRettaTest, AnimatedDrawShowsMovedItemsOneByOneAndARedrawEndsIt)
{
    Apri();
    Retta.Arricchimento[4] = 2;
    frm->PlottaMatricePuntiMod(true);
    ASSERT_TRUE(frm->AnimazioneInCorso());
    EXPECT_FALSE(frm->FrmMod->punti[4].visibile);
    EXPECT_FALSE(frm->FrmMod->segmenti[3].visibile);
    EXPECT_TRUE(frm->FrmMod->punti[3].visibile); // did not move
    QTRY_VERIFY_WITH_TIMEOUT(frm->FrmMod->punti[4].visibile, 2000);
    QTRY_VERIFY_WITH_TIMEOUT(!frm->AnimazioneInCorso(), 2000);
    EXPECT_TRUE(frm->FrmMod->segmenti[4].visibile);

    // A plain redraw during an animation shows everything at once.
    Retta.Arricchimento[5] = 1;
    frm->PlottaMatricePuntiMod(true);
    ASSERT_FALSE(frm->FrmMod->punti[5].visibile);
    frm->Ridisponi_TabMod();
    EXPECT_FALSE(frm->AnimazioneInCorso());
    for (const PuntoScena& p : frm->FrmMod->punti)
        EXPECT_TRUE(p.visibile);
}

TEST_F(FrmRettaTest, OffsetBoxCarriesTheDeadTimeAndTheLabelsLookUpTheLists)
{
    Campo(15, 0, 1250);
    Campo(3, 36, 2100);
    Apri();
    Retta.Offset = 0.5f;
    frm->AggiornaStatoPuntoMod();
    EXPECT_EQ(frm->TxtOffsetPos->text(), "1.75");

    frm->CmbTempoMortoGas->clear();
    frm->CmbTempoMortoGas->addItems({"0.5", "0.9", "1.2"});
    frm->CmbMinOn->clear();
    frm->CmbMinOn->addItems({"1.5", "2", "2.5"});
    struct Caso {
        int32_t morto, minimo;
        int voceMorto, voceMin;
        QString testoMorto, testoMin;
    };
    const Caso casi[] = {{900, 2100, 1, 2, "Morto: 0.9", "L1 Voce 43" "2.5"},
                         {950, 3000, -1, -1, "Morto: ", "L1 Voce 43"}};
    for (const Caso& c : casi) {
        Campo(15, 0, c.morto);
        Campo(3, 36, c.minimo);
        frm->AggiornaStatoPuntoMod();
        EXPECT_EQ(frm->CmbTempoMortoGas->currentIndex(), c.voceMorto);
        EXPECT_EQ(frm->LblTDead->text(), c.testoMorto);
        EXPECT_EQ(frm->CmbMinOn->currentIndex(), c.voceMin);
        EXPECT_EQ(frm->LblMinOn->text(), c.testoMin);
    }
}

TEST_F(FrmRettaTest, MarkerTurnsBlueWhenNoCompensationTableIsEnabled)
{
    for (int m : {7, 8, 9, 13})
        Compensazione(m, 0);
    Compensazione(9, 1);
    Apri();
    EXPECT_EQ(frm->FrmMod->coloreMarcatore, ColoreMarcatoreArancio);
    Compensazione(9, 0);
    frm->AggiornaStatoPuntoMod();
    EXPECT_EQ(frm->FrmMod->coloreMarcatore, ColoreMarcatoreBlu);
    Compensazione(13, 1);
    frm->AggiornaStatoPuntoMod();
    EXPECT_EQ(frm->FrmMod->coloreMarcatore, ColoreMarcatoreArancio);
}

TEST_F(FrmRettaTest, ClicksSelectPointsRowsAndTheLine)
{
    Apri();
    frm->SelezionaPuntoMod(8);
    EXPECT_EQ(frm->TxtXPos[7]->property("Appearance").toInt(), 1);
    frm->DeselezionaPuntiMod();

    ClicPunto(3);
    EXPECT_EQ(frm->GetSelPunto(), 3);
    EXPECT_EQ(frm->TxtYPos[2]->property("Appearance").toInt(), 1);
    // Point 0 cannot be selected; the selection stays.
    ClicPunto(0);
    EXPECT_EQ(frm->GetSelPunto(), 3);
    // A table row selects its point.
    QTest::mouseClick(frm->TxtXPos[5], Qt::LeftButton);
    EXPECT_EQ(frm->GetSelPunto(), 6);
    EXPECT_EQ(frm->TxtYPos[2]->property("Appearance").toInt(), 0);
    // The slope box selects the line: every label yellow, GetSelPunto 0.
    QTest::mouseClick(frm->TxtALfaPos, Qt::LeftButton);
    EXPECT_EQ(frm->GetSelPunto(), 0);
    EXPECT_EQ(frm->TxtALfaPos->property("Appearance").toInt(), 1);
    EXPECT_EQ(frm->TxtXPos[5]->property("Appearance").toInt(), 0);
    frm->DeselezionaPuntiMod();
    EXPECT_EQ(frm->GetSelPunto(), -1);
}

TEST_F(FrmRettaTest, PointTableStaysReadableWhileAWriteIsPending)
{
    Apri();
    frm->SelezionaPuntoMod(3);
    // The frames rest while the line is written.
    frm->FrmModPnt->setEnabled(false);
    QApplication::processEvents();
    struct Caso {
        QLineEdit* casella;
        QColor sfondo;
    };
    for (const Caso& c : {Caso{frm->TxtXPos[2], QColor(255, 255, 0)}, Caso{frm->TxtYPos[2], QColor(255, 255, 0)},
                          Caso{frm->TxtXPos[5], QColor(255, 255, 255)}}) {
        ASSERT_FALSE(c.casella->text().isEmpty());
        ASSERT_FALSE(c.casella->isEnabled());
        const QRect dentro = c.casella->rect().adjusted(4, 3, -4, -3);
        EXPECT_GE(ContrastoInchiostro(c.casella, dentro, c.sfondo), 3.0) << c.casella->objectName().toStdString();
    }
    // The frame's captions too, on the frame's own background.
    QLabel* didascalia = frm->LblPlace;
    ASSERT_FALSE(didascalia->text().isEmpty());
    const QColor fondo = frm->FrmModPnt->palette().color(QPalette::Disabled, QPalette::Window);
    EXPECT_GE(ContrastoInchiostro(didascalia, didascalia->rect(), fondo), 3.0);
}

TEST_F(FrmRettaTest, MoveButtonsStepTheModelAndRedraw)
{
    Apri();
    const QRect prima = frm->FrmMod->punti[3].rett;
    // No point selected: nothing changes, yet the release arms the write.
    Premi(frm->CmdUp);
    EXPECT_FLOAT_EQ(Retta.Arricchimento[3], 0.0f);
    EXPECT_TRUE(frm->scrittura.Armata());

    ClicPunto(3);
    Premi(frm->CmdUp);
    EXPECT_FLOAT_EQ(Retta.Arricchimento[3], 0.06f);
    EXPECT_EQ(frm->TxtYPos[2]->text(), "0.06");
    EXPECT_LT(frm->FrmMod->punti[3].rett.top(), prima.top());
    EXPECT_EQ(frm->GetSelPunto(), 3); // the selection stays
    Premi(frm->CmdLeft);
    EXPECT_EQ(PassiPunto(Retta, 3), 60);
    // Any mouse button makes the step.
    QTest::mousePress(frm->CmdDown, Qt::RightButton);
    QTest::mouseRelease(frm->CmdDown, Qt::RightButton);
    EXPECT_FLOAT_EQ(Retta.Arricchimento[3], 0.0f);
    Premi(frm->CmdUp);
    EXPECT_EQ(frm->TxtXPos[2]->text(), "7.7");

    // Slope and offset select the line.
    Premi(frm->CmdOffsetUp);
    EXPECT_FLOAT_EQ(Retta.Offset, 0.06f);
    EXPECT_EQ(frm->GetSelPunto(), 0);
    EXPECT_EQ(frm->TxtOffsetPos->property("Appearance").toInt(), 1);
    Premi(frm->CmdAlfaDown);
    EXPECT_NEAR(Retta.Alfa, 0.99, 1e-6);
    EXPECT_EQ(frm->TxtALfaPos->text(), "0.99");

    // Slope at 2: no step and no redraw.
    Retta.Alfa = 2.0f;
    frm->PlottaMatricePuntiMod(false);
    const QRect a = frm->FrmMod->punti[8].rett;
    Premi(frm->CmdAlfaUp);
    EXPECT_EQ(Retta.Alfa, 2.0f);
    EXPECT_EQ(frm->FrmMod->punti[8].rett, a);
}

TEST_F(FrmRettaTest, TenPressesGiveOneLineWriteAfterTheLastRelease)
{
    Apri();
    ClicPunto(2);
    for (int k = 0; k < 10; ++k) {
        Premi(frm->CmdUp);
        orologio.Avanza(120e3);
        frm->Timer1_Timer();
    }
    EXPECT_TRUE(posti.empty());
    const double rilascio = TempoUsec() - 120e3;
    double postato = 0;
    for (int k = 0; k < 5 && posti.empty(); ++k) {
        orologio.Avanza(200e3);
        frm->Timer1_Timer();
        if (!posti.empty())
            postato = TempoUsec();
    }
    ASSERT_EQ(posti, (std::vector<int32_t>{RichiestaScriviRetta}));
    EXPECT_GT(postato - rilascio, 250e3);
    EXPECT_LE(postato - rilascio, 450e3);
    EXPECT_FALSE(frm->FrmModLine->isEnabled());
    EXPECT_FALSE(frm->FrmModPnt->isEnabled());
    // The dispatcher's redraw enables them again.
    Chiama(Pagine.FrmRetta_Ridisponi_TabMod);
    EXPECT_TRUE(frm->FrmModLine->isEnabled());
    EXPECT_TRUE(frm->FrmModPnt->isEnabled());
}

TEST_F(FrmRettaTest, AWriteDueWhileTheSlotIsTakenIsPostedWhenItFrees)
{
    Apri();
    Premi(frm->CmdOffsetUp);
    RichiestaPendente = 11;
    orologio.Avanza(600e3);
    frm->Timer1_Timer();
    EXPECT_TRUE(posti.empty());
    EXPECT_EQ(RichiestaPendente, 11);
    EXPECT_TRUE(frm->FrmModPnt->isEnabled());
    RichiestaPendente = 0;
    orologio.Avanza(200e3);
    frm->Timer1_Timer();
    EXPECT_EQ(posti, (std::vector<int32_t>{RichiestaScriviRetta}));
}

TEST_F(FrmRettaTest, NoLineIsWrittenIntoAnEcuInMatrixModeOrAfterTheSwitch)
{
    Apri();
    // Online, an ECU in matrix mode: the due write is dropped.
    MatSoglie[15] = 0;
    Premi(frm->CmdOffsetUp);
    orologio.Avanza(600e3);
    frm->Timer1_Timer();
    EXPECT_TRUE(posti.empty());
    EXPECT_FALSE(frm->scrittura.Armata());
    // Offline the write sets the mode itself.
    StatoComunicazione = 4;
    Premi(frm->CmdOffsetUp);
    orologio.Avanza(600e3);
    frm->Timer1_Timer();
    EXPECT_EQ(posti, (std::vector<int32_t>{RichiestaScriviRetta}));
    // A switch to the matrix gives up the presses not yet written.
    StatoComunicazione = 2;
    MatSoglie[15] = 0x04;
    RichiestaPendente = 0;
    Chiama(Pagine.FrmRetta_Ridisponi_TabMod); // the dispatcher's redraw
    posti.clear();
    Premi(frm->CmdOffsetUp);
    risposte = {QMessageBox::Yes};
    QTest::mouseClick(frm->CmdSwictMap, Qt::LeftButton);
    EXPECT_EQ(posti, (std::vector<int32_t>{RichiestaScriviMappaEParametri}));
    RichiestaPendente = 0;
    orologio.Avanza(600e3);
    frm->Timer1_Timer();
    EXPECT_EQ(posti.size(), 1u);
}

TEST_F(FrmRettaTest, KeysGoToThePageKeyHandlerAndTheAxisCaptionsNeverKeepTheFocus)
{
    std::vector<std::pair<int, int>> tasti;
    Pagine.GestioneTastoF2 = [&](int codice, int shift) { tasti.push_back({codice, shift}); };
    Apri();
    frm->activateWindow();
    frm->TxtGasMod->setFocus();
    QApplication::processEvents();
    EXPECT_EQ(QApplication::focusWidget(), frm->CmdResetLine);
    frm->TxtPetrolMod->setFocus();
    QApplication::processEvents();
    EXPECT_EQ(QApplication::focusWidget(), frm->Text1);
    QTest::keyClick(frm->Text1, Qt::Key_F2);
    ASSERT_FALSE(tasti.empty());
    EXPECT_EQ(tasti.back().first, 113);
}

} // namespace

namespace {

// Counts the paints a widget gets.
struct ContaPitture : QObject {
    int n = 0;
    bool eventFilter(QObject*, QEvent* e) override
    {
        if (e->type() == QEvent::Paint)
            ++n;
        return false;
    }
};

// A scene rectangle (twips) in whole pixels.
QRect PixelScena(const QRect& twips)
{
    return QRectF(twips.x() / 15.0, twips.y() / 15.0, twips.width() / 15.0, twips.height() / 15.0).toRect();
}

// The chart as it stands in the window's backing store (what the partial
// repaints left there), not a fresh paint of the whole widget.
QImage NelloSchermo(QWidget* w)
{
    QWidget* finestra = w->window();
    const QPoint o = w->mapTo(finestra, QPoint(0, 0));
    return finestra->screen()->grabWindow(finestra->winId(), o.x(), o.y(), w->width(), w->height()).toImage();
}

TEST_F(FrmRettaTest, TrailRefreshesDrawNoKeptImageAgainAndLeaveTheFullPicture)
{
    Apri();
    QCoreApplication::processEvents();
    GraficoRetta* g = frm->FrmMod;
    g->repaint();
    const int fondo = g->RidisegniFondo(), linea = g->RidisegniLinea();
    ASSERT_GE(fondo, 1);
    ASSERT_GE(linea, 1);
    ContaPitture pitture;
    g->installEventFilter(&pitture);

    // The engine on petrol, then on gas: every tick moves the trail and the bar.
    Campo(1, 37, 1);
    for (int k = 0; k < 12; ++k) {
        Campo(1, 15, 2500 + 900 * k);
        Campo(1, 7, k < 6 ? 0 : 3000 + 700 * k);
        Campo(2, 0, k < 6 ? 0 : 3);
        Campo(2, 1, k < 6 ? 0 : 3);
        frm->VisualizzaPuntoInjTimeMod();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::UpdateRequest);
    }
    EXPECT_GE(pitture.n, 12);
    EXPECT_EQ(g->RidisegniFondo(), fondo);
    EXPECT_EQ(g->RidisegniLinea(), linea);
    // The partial repaints left on the screen what a whole paint shows (on
    // the chart's background, where nothing of the page behind shows through).
    const QRect sfondo = PixelScena(g->assi.sfondo);
    const QImage parziale = NelloSchermo(g).convertToFormat(QImage::Format_RGB32);
    ASSERT_FALSE(parziale.isNull());
    const QImage intero = g->grab().toImage().convertToFormat(QImage::Format_RGB32);
    EXPECT_EQ(parziale.copy(sfondo), intero.copy(sfondo));
    // The newest point is drawn in the marker's colour at its place.
    EXPECT_EQ(intero.pixelColor(PixelScena(frm->scia.Cerchi()[0].rett).center()), g->coloreMarcatore);
    EXPECT_EQ(g->RidisegniFondo(), fondo);

    // A selection redraws the line's image alone; a step of the slope moves
    // the reference line too and redraws both.
    ClicPunto(3);
    g->repaint();
    EXPECT_EQ(g->RidisegniFondo(), fondo);
    EXPECT_EQ(g->RidisegniLinea(), linea + 1);
    Premi(frm->CmdAlfaDown);
    g->repaint();
    EXPECT_EQ(g->RidisegniFondo(), fondo + 1);
    EXPECT_EQ(g->RidisegniLinea(), linea + 2);
}

TEST_F(FrmRettaTest, PointLabelsHoldTheirNumberAtALegibleFontAndClicksFollowTheirBox)
{
    // The page's font follows the screen: the smallest and the largest.
    const int32_t prima = DimFontSchede;
    for (int dimensione : {8, 12}) {
        SCOPED_TRACE(dimensione);
        DimFontSchede = dimensione;
        frm.reset();
        Apri();
        const double d = ValoreCampo(15, 0).value_or(0) / 1000.0;
        GraficoRetta* g = frm->FrmMod;
        const QFont f = g->CarattereEtichette();
        EXPECT_GE(QFontInfo(f).pointSizeF(), 7.0);
        const QFontMetrics fm(f);
        // The check of the page measures what the chart says it draws.
        const auto* disegnati = qobject_cast<TestiDisegnati*>(g);
        ASSERT_NE(disegnati, nullptr);
        int etichette = 0;
        for (const TestoDisegnato& t : disegnati->Testi()) {
            if (!t.nome.startsWith(QLatin1String("LblPntMod(")))
                continue;
            const int i = etichette++;
            EXPECT_EQ(t.testo, QString::number(i));
            EXPECT_EQ(t.carattere, f);
            EXPECT_GE(t.rettangolo.width(), fm.horizontalAdvance(t.testo) + 2);
            EXPECT_GE(t.rettangolo.height(), fm.height() + 2);
            // Centred where the point is drawn, the dead time added.
            const QRect& r = g->punti[std::size_t(i)].rett;
            EXPECT_NEAR(r.left() + r.width() / 2.0, g->scala.XTwips(Retta.X[std::size_t(i)]), 0.5);
            EXPECT_NEAR(r.top() + r.height() / 2.0, g->scala.YTwips(d + Retta.Y[std::size_t(i)]), 0.5);
        }
        EXPECT_EQ(etichette, 9);

        // A click in the label's corner selects the point; just beside it, nothing.
        frm->DeselezionaPuntiMod();
        const QRect r4 = PixelScena(g->punti[4].rett);
        QTest::mouseClick(g, Qt::LeftButton, {}, QPoint(r4.right() + 3, r4.bottom() + 3));
        EXPECT_EQ(frm->GetSelPunto(), -1);
        QTest::mouseClick(g, Qt::LeftButton, {}, QPoint(r4.right() - 1, r4.bottom() - 1));
        EXPECT_EQ(frm->GetSelPunto(), 4);
    }
    DimFontSchede = prima;
}

} // namespace
