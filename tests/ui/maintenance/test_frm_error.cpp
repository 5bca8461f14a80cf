// The error window with real clicks: its table from the shipped dictionary,
// the state cells from message 4, the flag clicks and the clear button turned
// into requests by the periodic procedure, and its close rule.
#include "maintenance/FixtureManutenzione.h"

#include "core/ValoriLive.h"

#include "ui/shell/Aggiornamento.h"
#include "ui/shell/Twips.h"
#include "support/ValoriLiveProva.h"

#include <QFontMetrics>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QScrollBar>
#include <QStyle>
#include <QTableWidget>
#include <QTest>
#include <cmath>
#include <string>

namespace {

class ErroriProva : public FixtureManutenzione {
protected:
    QString Cella(int errore, int colonna) const
    {
        const QTableWidgetItem* c = errori->GrdErr->item(errore, colonna);
        return c ? c->text() : QString();
    }
    QPixmap Immagine(int errore, int colonna) const
    {
        const QTableWidgetItem* c = errori->GrdErr->item(errore, colonna);
        return c ? c->data(RuoloImmagineFlag).value<QPixmap>() : QPixmap();
    }
    // A real click in the middle of a grid cell (row = error number).
    void Clicca(int errore, int colonna)
    {
        QTableWidget* g = errori->GrdErr;
        g->scrollToItem(g->item(errore, colonna));
        const QRect r = g->visualItemRect(g->item(errore, colonna));
        ASSERT_TRUE(r.isValid()) << errore << " " << colonna;
        QTest::mouseClick(g->viewport(), Qt::LeftButton, {}, r.center());
    }
    // One display tick on page 11, as the main window's Timer2 runs it.
    void Tick()
    {
        SchedaCorrente = 11;
        Timer2Tick();
    }
};

TEST_F(ErroriProva, TableBuiltFromTheShippedDictionary)
{
    Errori();
    QTableWidget* g = errori->GrdErr;
    EXPECT_EQ(errori->objectName(), "FrmError");
    EXPECT_EQ(g->columnCount(), 9);
    ASSERT_EQ(g->rowCount(), 32);
    EXPECT_EQ(Cella(0, 0), "Err 00");
    EXPECT_EQ(Cella(31, 0), "Err 31");
    EXPECT_EQ(Cella(16, 1), "Rpm signal");
    EXPECT_EQ(Cella(20, 5), " faulty");
    EXPECT_EQ(g->horizontalHeaderItem(0)->text(), "#");
    EXPECT_EQ(g->horizontalHeaderItem(1)->text(), "Description");
    EXPECT_EQ(g->horizontalHeaderItem(2)->text(), "Current");
    EXPECT_EQ(g->horizontalHeaderItem(3)->text(), "Stored");
    EXPECT_EQ(g->horizontalHeaderItem(7)->text(), "Memorise");
    EXPECT_EQ(g->horizontalHeaderItem(8)->text(), "Enabled");
    EXPECT_EQ(errori->CmdErrInjCanc->text(), "Clear errors");
    // Errors the dictionary leaves without a description are hidden; the
    // state-text columns never show.
    for (int k = 0; k < 32; ++k)
        EXPECT_EQ(g->isRowHidden(k), k >= 28) << k;
    for (int c = 4; c <= 6; ++c)
        EXPECT_TRUE(g->isColumnHidden(c));
    EXPECT_TRUE(errori->windowTitle().startsWith("Gas ECU Service Tool 3.02.04"));
}

TEST_F(ErroriProva, DictionaryWithoutTheErrorMarkersLeavesTheGridAsItWas)
{
    Errori();
    QByteArray diz = "###\r\n#English\r\nTitle\r\n[ERROR_ECU_max_255]\r\nOnly one?a|b|c?\r\n";
    ASSERT_TRUE(ScriviFileProva(dir.filePath("senza.diz"), diz));
    CaricaDizionario(dir.filePath("senza.diz"));
    errori->CaricaLingua();
    EXPECT_EQ(errori->GrdErr->rowCount(), 32);
    EXPECT_EQ(Cella(16, 1), "Rpm signal");
    EXPECT_EQ(errori->CmdErrInjCanc->text(), "Clear errors");
}

TEST_F(ErroriProva, StateCellsFollowTheReplyOnlyWhenItChanges)
{
    Errori();
    Errori4({{0, 1}, {1, 2}, {2, 7}, {20, 3}, {32 + 1, 2}, {32 + 20, 9}});
    errori->VisualizzaErrori();
    EXPECT_EQ(Cella(0, 2), "Short circuit");
    EXPECT_EQ(Cella(1, 2), "Open circuit");
    EXPECT_EQ(Cella(2, 2), "OK");
    EXPECT_EQ(Cella(20, 2), " Inj 3 faulty");
    EXPECT_EQ(Cella(20, 3), "OK");
    EXPECT_EQ(Cella(1, 3), "Open circuit");
    EXPECT_EQ(Cella(3, 3), "OK");
    const int ridisegni = errori->Ridisegni;

    // The same reply again does not touch the grid, even when the values
    // were changed behind it.
    M(MsgErrori, 0, 2);
    errori->VisualizzaErrori();
    errori->VisualizzaErrori();
    EXPECT_EQ(errori->Ridisegni, ridisegni);
    EXPECT_EQ(Cella(0, 2), "Short circuit");

    // A short reply: the rows whose fields it does not carry show empty
    // cells, never what an earlier reply left in the values.
    Errori4({{0, 1}, {40, 1}});
    const int campiPortati = 10; // fields 0..9: data bytes 0..9
    Messaggi[MsgErrori].Risposta = Messaggi[MsgErrori].Risposta.left(5 + campiPortati);
    M(MsgErrori, 40, 1);
    errori->VisualizzaErrori();
    EXPECT_EQ(errori->Ridisegni, ridisegni + 1);
    EXPECT_EQ(Cella(0, 2), "Short circuit");
    EXPECT_EQ(Cella(9, 2), "OK");
    EXPECT_EQ(Cella(10, 2), "");
    EXPECT_EQ(Cella(8, 3), ""); // its stored field (40) lies beyond the reply
    EXPECT_EQ(Cella(27, 2), "");
}

TEST_F(ErroriProva, FlagPicturesFromMessage15AndNoneOnHiddenRows)
{
    M(MsgStrategia, 15 + 0, 3);
    M(MsgStrategia, 15 + 1, 1);
    M(MsgStrategia, 15 + 2, 0);
    M(MsgStrategia, 15 + 29, 3);
    Errori();
    errori->AggiornaAbilitazioni();
    EXPECT_EQ(Immagine(0, 8).toImage(), errori->PctOn->pixmap().toImage());
    EXPECT_EQ(Immagine(0, 7).toImage(), errori->PctBackOn->pixmap().toImage());
    EXPECT_EQ(Immagine(1, 8).toImage(), errori->PctOn->pixmap().toImage());
    EXPECT_EQ(Immagine(1, 7).toImage(), errori->PctBackOff->pixmap().toImage());
    EXPECT_EQ(Immagine(2, 8).toImage(), errori->PctOff->pixmap().toImage());
    EXPECT_TRUE(Immagine(29, 8).isNull());
    EXPECT_TRUE(Immagine(29, 7).isNull());
    // The four pictures differ from each other.
    EXPECT_NE(errori->PctOn->pixmap().toImage(), errori->PctOff->pixmap().toImage());
    EXPECT_NE(errori->PctBackOn->pixmap().toImage(), errori->PctBackOff->pixmap().toImage());
    EXPECT_NE(errori->PctOn->pixmap().toImage(), errori->PctBackOn->pixmap().toImage());
}

TEST_F(ErroriProva, FlagClicksBecomeOneWriteWhenTheSlotIsFree)
{
    M(MsgStrategia, 15 + 3, 3);
    M(MsgStrategia, 15 + 4, 0);
    Errori();
    // The first tick posts the read; the click waits behind it.
    Tick();
    EXPECT_EQ(RichiestaPendente, RichiestaLeggiErrori);
    Clicca(3, 8);
    EXPECT_TRUE(errori->ModificaFlagInAttesa());
    Tick();
    EXPECT_TRUE(errori->ModificaFlagInAttesa());
    // A second click before the write is computed again from message 15:
    // two clicks on the same cell do not cancel out.
    Clicca(3, 8);
    EXPECT_EQ(errori->CampoInAttesa(), 18);
    EXPECT_EQ(errori->ValoreInAttesa(), 0);
    RichiestaPendente = 0;
    orologio.Avanza(100'000);
    Tick();
    EXPECT_EQ(RichiestaPendente, RichiestaScriviMessaggio15);
    ASSERT_EQ(ModificheMessaggio15.size(), 1u);
    EXPECT_EQ(ModificheMessaggio15[0].Campo, 18);
    EXPECT_EQ(ModificheMessaggio15[0].Valore, 0);
    EXPECT_EQ(ModificheMessaggio15[0].Maschera, 0);
    EXPECT_FALSE(errori->ModificaFlagInAttesa());

    // Column 7 of a row whose flags are 0 sends 3; a click elsewhere drops the edit.
    RichiestaPendente = 0;
    Clicca(4, 7);
    EXPECT_EQ(errori->ValoreInAttesa(), 3);
    Clicca(4, 1);
    EXPECT_FALSE(errori->ModificaFlagInAttesa());
    orologio.Avanza(100'000);
    Tick();
    EXPECT_EQ(RichiestaPendente, 0);
}

TEST_F(ErroriProva, ReadsEveryTwoSecondsOnTheFakeClock)
{
    Errori();
    std::vector<double> letture;
    for (int i = 0; i < 60; ++i) { // 6 s of display ticks
        Tick();
        if (RichiestaPendente == RichiestaLeggiErrori) {
            letture.push_back(orologio.t);
            RichiestaPendente = 0; // the dispatcher's work
        }
        orologio.Avanza(100'000);
    }
    ASSERT_EQ(letture.size(), 3u);
    EXPECT_EQ(letture[0], 1'000'000.0); // the first tick of page 11
    // Strictly past the next read time: the tick after 2 s.
    EXPECT_NEAR(letture[1] - letture[0], 2'100'000.0, 1);
    EXPECT_NEAR(letture[2] - letture[1], 2'100'000.0, 1);

    // A slot held by someone else delays the read, never drops it.
    RichiestaPendente = RichiestaScriviMessaggio2;
    for (int i = 0; i < 30; ++i) {
        Tick();
        orologio.Avanza(100'000);
    }
    EXPECT_EQ(RichiestaPendente, RichiestaScriviMessaggio2);
    RichiestaPendente = 0;
    Tick();
    EXPECT_EQ(RichiestaPendente, RichiestaLeggiErrori);
}

TEST_F(ErroriProva, ClearNeedsTheKeyOnAndWaitsForAFreeSlot)
{
    Errori();
    Tick(); // the first read takes the slot
    ASSERT_EQ(RichiestaPendente, RichiestaLeggiErrori);

    // Key off: entry 42, no request, and the mark is gone.
    M(MsgLive, 37, 0);
    QTest::mouseClick(errori->CmdErrInjCanc, Qt::LeftButton);
    EXPECT_TRUE(errori->CancellazioneInAttesa());
    Tick();
    EXPECT_TRUE(box.mostrati.empty()); // still waiting
    RichiestaPendente = 0;
    Tick();
    ASSERT_EQ(box.mostrati.size(), 1u);
    EXPECT_EQ(box.mostrati[0].testo, Lingue.Voce(42));
    EXPECT_EQ(box.mostrati[0].icona, QMessageBox::Critical);
    EXPECT_EQ(RichiestaPendente, 0);
    EXPECT_FALSE(errori->CancellazioneInAttesa());

    // Key on, but read no more (the line lost, offline): no clear either,
    // and the reason is the true one: no ECU answers. The click came before
    // the refresh greyed the button; after it the button is greyed.
    M(MsgLive, 37, 1);
    FonteValoriLive = FonteLive::Nessuna;
    QTest::mouseClick(errori->CmdErrInjCanc, Qt::LeftButton);
    Tick();
    EXPECT_EQ(RichiestaPendente, 0);
    ASSERT_EQ(box.mostrati.size(), 2u);
    EXPECT_EQ(box.mostrati[1].testo, TestoNessunaEcuRisponde());
    EXPECT_FALSE(errori->CmdErrInjCanc->isEnabled());

    // Key on as the ECU reads it now: offered again, the clear request.
    ValoriLiveDiEcuCheRisponde();
    Tick();
    EXPECT_TRUE(errori->CmdErrInjCanc->isEnabled());
    RichiestaPendente = 0; // the periodic read is no part of the clear
    QTest::mouseClick(errori->CmdErrInjCanc, Qt::LeftButton);
    Tick();
    EXPECT_EQ(RichiestaPendente, RichiestaCancellaErrori);
    EXPECT_EQ(box.mostrati.size(), 2u);
}

TEST_F(ErroriProva, CloseRefusedWhileARequestIsPending)
{
    Errori();
    bool abilitato = false;
    Pagine.MDIFrm_AbilitaDisabilitaForm = [&](bool s) { abilitato = s; };
    RichiestaPendente = RichiestaLeggiErrori;
    errori->ChiudiDallUtente();
    EXPECT_TRUE(errori->isVisible());
    EXPECT_TRUE(box.mostrati.empty());
    RichiestaPendente = 0;
    errori->ChiudiDallUtente();
    EXPECT_FALSE(errori->isVisible());
    EXPECT_TRUE(abilitato);
}

TEST_F(ErroriProva, KeyUpReachesF2)
{
    Errori();
    std::vector<int> tasti;
    Pagine.GestioneTastoF2 = [&](int c, int) { tasti.push_back(c); };
    errori->GrdErr->setFocus();
    QTest::keyRelease(errori->GrdErr, Qt::Key_F2);
    EXPECT_EQ(tasti, std::vector<int>{113});
}

} // namespace

namespace {

TEST_F(ErroriProva, LanguageChangeRebuildsTheTableAndRedrawsTheStates)
{
    Errori();
    Errori4({{16, 1}});
    errori->VisualizzaErrori();
    EXPECT_EQ(Cella(16, 2), "Missing");
    Lingue.SetIdLingua(1);
    errori->CaricaLingua();
    EXPECT_EQ(Cella(16, 1), "Segnale giri");
    EXPECT_EQ(errori->GrdErr->horizontalHeaderItem(2)->text(), "Attuale");
    EXPECT_EQ(errori->CmdErrInjCanc->text(), "Cancella errori");
    // The same reply, shown again in the new language at the next refresh.
    errori->VisualizzaErrori();
    EXPECT_EQ(Cella(16, 2), "Assente");
    EXPECT_EQ(Cella(16, 3), "OK");
}

} // namespace

namespace {

TEST(AltezzaRigaIntera, WholeRowsFillTheVisibleHeight)
{
    const struct {
        int visibile, minima, attesa;
    } casi[] = {
        {285, 31, 31},  // 9 rows of 31 leave 6: 9 rows of 31 (no tenth half row)
        {300, 30, 30},  // exactly 10
        {318, 31, 31},  // 10 rows of 31 leave 8 pixels, less than a row
        {20, 31, 31},   // lower than one row: the minimum
        {100, 0, 1},    // no minimum
    };
    for (const auto& c : casi) {
        const int h = AltezzaRigaIntera(c.visibile, c.minima);
        EXPECT_EQ(h, c.attesa) << c.visibile << "/" << c.minima;
        if (c.visibile >= c.minima && c.minima > 0) {
            EXPECT_LT(c.visibile % h, c.minima) << c.visibile << "/" << c.minima;
        }
    }
    EXPECT_EQ(AltezzaRigaIntera(290, 31), 32); // 9 rows of 32 fill 288
}

} // namespace

TEST_F(ErroriProva, NoRowCutInHalfAtTheBottomOfTheGrid)
{
    Errori();
    QTableWidget* g = errori->GrdErr;
    errori->show();
    QApplication::processEvents();
    const int visibile = g->viewport()->height();
    const int riga = g->rowHeight(0);
    ASSERT_GT(riga, 0);
    // Whole rows fill the visible part: what is left is less than a pixel per row.
    EXPECT_LT(visibile % riga, visibile / riga) << visibile << " / " << riga;
    EXPECT_GE(riga, Pixel(CalcolaLayoutFrmError(Twips(errori->width()), Twips(errori->height())).altezzaRiga));
}

namespace {

// What the header and the cells draw their texts inside: the header margin,
// and the focus frame's margin and a pixel, on each side.
int MargineIntestazione(const QTableWidget* g)
{
    return 2 * g->style()->pixelMetric(QStyle::PM_HeaderMargin, nullptr, g->horizontalHeader());
}
int MargineCella(const QTableWidget* g)
{
    return 2 * (g->style()->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, g) + 1);
}
// A text is drawn whole only where its exact width fits.
int Larghezza(const QFont& f, const QString& t) { return static_cast<int>(std::ceil(QFontMetricsF(f).horizontalAdvance(t))); }

TEST_F(ErroriProva, FlagCaptionsAndStateTextsFitTheirColumnsInBothLanguages)
{
    Errori();
    QTableWidget* g = errori->GrdErr;
    const LayoutFrmError progetto = CalcolaLayoutFrmError(Twips(errori->width()), Twips(errori->height()));
    for (int lingua : {0, 1}) {
        Lingue.SetIdLingua(lingua);
        errori->CaricaLingua();
        QApplication::processEvents();
        const std::string l = "language " + std::to_string(lingua);
        // The flag columns: as wide as each other, never under the layout's
        // 750 twips, their captions whole at a readable size and in the tip.
        EXPECT_EQ(g->columnWidth(7), g->columnWidth(8)) << l;
        EXPECT_GE(g->columnWidth(7), Pixel(750)) << l;
        for (int k : {7, 8}) {
            const QTableWidgetItem* h = g->horizontalHeaderItem(k);
            const QFont f = h->data(Qt::FontRole).value<QFont>();
            EXPECT_GE(f.pointSizeF(), 7.0) << l << " " << k;
            EXPECT_LE(Larghezza(f, h->text()) + MargineIntestazione(g), g->columnWidth(k))
                << l << " " << h->text().toStdString();
            EXPECT_EQ(h->toolTip(), h->text()) << l;
        }
        // What they take comes from the grid's empty room and the two state
        // columns alone: the columns still fit the grid with no scroll bar
        // across, and every text a state cell may show stays whole.
        EXPECT_EQ(g->columnWidth(2), g->columnWidth(3)) << l;
        EXPECT_LE(g->columnWidth(2), Pixel(progetto.colonne[2])) << l;
        EXPECT_EQ(g->columnWidth(0), Pixel(progetto.colonne[0])) << l;
        EXPECT_EQ(g->columnWidth(1), Pixel(progetto.colonne[1])) << l;
        int largo = 0;
        for (int k = 0; k < g->columnCount(); ++k)
            largo += g->isColumnHidden(k) ? 0 : g->columnWidth(k);
        EXPECT_LE(largo, g->viewport()->width()) << l;
        EXPECT_FALSE(g->horizontalScrollBar()->isVisible()) << l;
        for (int r = 0; r < g->rowCount(); ++r) {
            if (g->isRowHidden(r))
                continue;
            const std::array<QString, 3> stati{Cella(r, 4), Cella(r, 5), Cella(r, 6)};
            for (int v = 0; v <= 9; ++v) {
                const QString t = TestoStatoErrore(r, v, stati);
                EXPECT_LE(Larghezza(g->font(), t) + MargineCella(g), g->columnWidth(2))
                    << l << " row " << r << " " << t.toStdString();
            }
        }
    }
}

} // namespace
