// The compensation tables pop-up with real keys and clicks.
#include "FixtureCompensa.h"

namespace {

// An empty subclass, so these tests share the FixtureCompensa setup under their own suite name.
class FrmCompensaTest : public FixtureCompensa {};

TEST_F(FrmCompensaTest, ApreConITestiDeiMessaggi)
{
    // Fields interleave per point, axis then per cent, so field 2*(k-1)+r shows in row r, column
    // k: 1500 in field 0 is "1.5" at row 0, column 1, and -12 in field 3 is row 1, column 2.
    M(TabPressione).Valore[0] = 1500;
    M(TabPressione).Valore[3] = -12;
    const int L = M(TabSmagrimento).NumeroCampi() - 1;
    M(TabSmagrimento).Valore[L] = 7;
    // The field before the last is the enable flag, and a non-zero value checks the box.
    M(TabTempGas).Valore[M(TabTempGas).NumeroCampi() - 2] = 2;
    Apri();
    EXPECT_EQ(Cella(TabPressione, 0, 1), "1.5");
    EXPECT_EQ(Cella(TabPressione, 1, 2), "-12");
    EXPECT_EQ(Cella(TabPressione, 0, 0), "Bar");
    EXPECT_EQ(Cella(TabSmagrimento, 1, 0), "%");
    EXPECT_EQ(frm->CmbSmagAcc->currentText(), "7");
    EXPECT_TRUE(frm->Caselle[TabTempGas]->isChecked());
    // Captions in the current language, the section sought in language 0.
    EXPECT_EQ(frm->Cornici[TabTempGas]->title(), "L1 Voce 11");
    EXPECT_EQ(frm->Caselle[TabSmagrimento]->text(), "L1 Voce 15");
    EXPECT_EQ(frm->LblRipristina->text(), "L1 Voce 19");
    // A count no item has: no selection, and the next write keeps it.
    M(TabSmagrimento).Valore[L] = 40;
    frm->AggiornaTabelledaVettori();
    EXPECT_EQ(frm->CmbSmagAcc->currentIndex(), -1);
    ClicCasella(TabSmagrimento);
    EseguiOffline();
    EXPECT_EQ(M(TabSmagrimento).Valore[L], 40);
    // Picking 12 writes 12.
    frm->CmbSmagAcc->setCurrentIndex(11);
    emit frm->CmbSmagAcc->activated(11);
    EseguiOffline();
    EXPECT_EQ(M(TabSmagrimento).Valore[L], 12);
    EXPECT_EQ(CompensazioneScelta, 4);
}

TEST_F(FrmCompensaTest, PiuTenutoPremutoRipeteEScriveAlRilascio)
{
    M(TabTempGas).Valore[5] = 98; // point 2, column 3
    Apri();
    Seleziona(TabTempGas, 1, 3);
    // The press steps at once, from 98 to 99, but posts nothing until the key is released.
    QTest::keyPress(G(TabTempGas), Qt::Key_Plus);
    EXPECT_EQ(Cella(TabTempGas, 1, 3), "99");
    EXPECT_TRUE(posti.empty());
    // The repeat fires after its interval; a loaded machine may take longer.
    EXPECT_TRUE(QTest::qWaitFor([&] { return Cella(TabTempGas, 1, 3) == "100"; }, 5000));
    // Two more intervals still leave 100: the per-cent row clamps there instead of stepping past
    // it.
    QTest::qWait(2 * IntervalloRipetizione_ms);
    EXPECT_EQ(Cella(TabTempGas, 1, 3), "100");
    QTest::keyRelease(G(TabTempGas), Qt::Key_Plus);
    EXPECT_EQ(posti, std::vector<int32_t>{RichiestaScriviCompensazioni});
    EXPECT_EQ(CompensazioneScelta, 1);
    // All four frames rebuilt; the gas one carries the value.
    EXPECT_FALSE(TramaComRid.isEmpty());
    EXPECT_FALSE(TramaComPress.isEmpty());
    EXPECT_FALSE(TramaComSmag.isEmpty());
    EseguiOffline();
    EXPECT_EQ(M(TabTempGas).Valore[5], 100);
    // No second post comes after the release, so the repeat stopped with the key.
    QTest::qWait(2 * IntervalloRipetizione_ms);
    EXPECT_EQ(posti.size(), 1u);
}

TEST_F(FrmCompensaTest, PassiSulleCelleDelleQuattroTabelle)
{
    struct Caso {
        int tabella, colonna;
        std::vector<std::pair<int, int32_t>> assi; // column, held value
        Qt::Key tasto;
        Qt::KeyboardModifiers mod;
        QString atteso;
    };
    // Worked: gas 120 at column 15 goes to 127 with Shift; TabTempRid 40 stays 40 under its right
    // neighbour 41; pressure 1500 between 1450 and 1600 drops to 1460 with Shift; lean-out 8000
    // after 9000 drops to 7900.
    const Caso casi[] = {
        {TabTempGas, 15, {{14, 100}, {15, 120}}, Qt::Key_Plus, Qt::ShiftModifier, "127"},
        {TabTempRid, 4, {{3, 30}, {4, 40}, {5, 41}}, Qt::Key_Plus, Qt::NoModifier, "40"},
        {TabPressione, 3, {{2, 1450}, {3, 1500}, {4, 1600}}, Qt::Key_Minus, Qt::ShiftModifier, "1.46"},
        {TabSmagrimento, 15, {{14, 9000}, {15, 8000}}, Qt::Key_Minus, Qt::NoModifier, "7.9"},
    };
    for (const Caso& c : casi) {
        for (auto [col, v] : c.assi)
            M(c.tabella).Valore[2 * (col - 1)] = v;
        Apri();
        Seleziona(c.tabella, 0, c.colonna);
        QTest::keyPress(G(c.tabella), c.tasto, c.mod);
        QTest::keyRelease(G(c.tabella), c.tasto, c.mod);
        EXPECT_EQ(Cella(c.tabella, 0, c.colonna), c.atteso) << c.tabella;
        EXPECT_EQ(CompensazioneScelta, Definizione(c.tabella).scelta);
        // Emptying the slot lets the next case post its own write, so four cases give four posts.
        RichiestaPendente = 0;
    }
    EXPECT_EQ(posti.size(), 4u);
}

TEST_F(FrmCompensaTest, InserimentoDiValoriConIlDialogo)
{
    struct Caso {
        int tabella, riga, colonna;
        int32_t cella; // held value
        QString testo;
        int opzione; // 0 add, 1 per cent, 2 absolute
        QString atteso;
    };
    // Worked: absolute -120 on the gas per-cent row clamps to -100; -60 added to -60 gives -120,
    // clamped the same way; 10 per cent on a 2000 mbar axis gives 2200, shown as 2.2.
    const Caso casi[] = {
        {TabTempGas, 1, 5, 0, "-120", 2, "-100"},
        {TabPressione, 1, 5, -60, "-60", 0, "-100"},
        {TabPressione, 0, 15, 2000, "10", 1, "2.2"},
    };
    for (const Caso& c : casi) {
        M(c.tabella).Valore[2 * (c.colonna - 1) + c.riga] = c.cella;
        Apri();
        Seleziona(c.tabella, c.riga, c.colonna);
        RispondiDialogo(c.testo, c.opzione);
        QTest::keyClick(G(c.tabella), Qt::Key_Return);
        EXPECT_EQ(Cella(c.tabella, c.riga, c.colonna), c.atteso) << c.tabella << " " << c.riga;
        EXPECT_EQ(RichiestaPendente, RichiestaScriviCompensazioni);
        RichiestaPendente = 0;
    }
    EXPECT_EQ(posti.size(), 3u);
}

TEST_F(FrmCompensaTest, FuocoSpostatoFermaLaRipetizioneEScriveUnaVolta)
{
    Apri();
    Seleziona(TabPressione, 1, 2);
    QTest::keyPress(G(TabPressione), Qt::Key_Minus);
    EXPECT_TRUE(frm->RipetizioneAttiva());
    // Moving focus ends the hold like a release: the repeat stops and one write posts.
    G(TabTempGas)->setFocus();
    EXPECT_FALSE(frm->RipetizioneAttiva());
    const QString dopo = Cella(TabPressione, 1, 2);
    QTest::qWait(2 * IntervalloRipetizione_ms);
    EXPECT_EQ(Cella(TabPressione, 1, 2), dopo);
    EXPECT_EQ(posti, std::vector<int32_t>{RichiestaScriviCompensazioni});
    EXPECT_EQ(CompensazioneScelta, 3);
}

TEST_F(FrmCompensaTest, RifiutoDellaGuardiaRipristinaLaCasella)
{
    Apri();
    const bool prima = frm->Caselle[TabPressione]->isChecked();
    // This state bit sends the box click through the guard, whose notice page is stubbed below to
    // count its showings and answer at once.
    Messaggi[MsgStato].Valore[2] = BitAdattamentoObd;
    int avvisi = 0;
    Pagine.FrmAbilAutoAdat_Mostra = [&] {
        ++avvisi;
        StatoAvvisoAdattativita = AvvisoRisposto;
    };
    ClicCasella(TabPressione);
    EXPECT_EQ(avvisi, 1);
    EXPECT_EQ(frm->Caselle[TabPressione]->isChecked(), prima);
    // The fill buttons pass without the guard.
    QTest::mouseClick(frm->CmdAutoMinMaxSmagPerc, Qt::LeftButton);
    EXPECT_EQ(avvisi, 1);
    EXPECT_EQ(posti, std::vector<int32_t>{RichiestaScriviCompensazioni});
}

TEST_F(FrmCompensaTest, RiempimentiDelloSmagrimento)
{
    M(TabSmagrimento).Valore[0] = 1000;
    M(TabSmagrimento).Valore[28] = 8000;
    M(TabSmagrimento).Valore[1] = 0;
    M(TabSmagrimento).Valore[29] = 10;
    Apri();
    // The time fill spaces the axis evenly: 1.0 to 8.0 over 14 steps is 0.5 a column, so column 2
    // is 1.5 and column 14 is 7.5.
    QTest::mouseClick(frm->CmdAutoMinMaxSmagTInj, Qt::LeftButton);
    EXPECT_EQ(Cella(TabSmagrimento, 0, 2), "1.5");
    EXPECT_EQ(Cella(TabSmagrimento, 0, 14), "7.5");
    // Running the first write empties the slot before the second fill posts.
    EseguiOffline();
    QTest::mouseClick(frm->CmdAutoMinMaxSmagPerc, Qt::LeftButton);
    QStringList p;
    for (int c = 2; c <= 14; ++c)
        p << Cella(TabSmagrimento, 1, c);
    // 0 to 10 over 14 steps, truncated: column 5 is 40/14 = 2.86, shown as 2.
    EXPECT_EQ(p.join(','), "0,1,2,2,3,4,5,5,6,7,7,8,9");
    EseguiOffline();
    EXPECT_EQ(M(TabSmagrimento).Valore[2 * 7 + 1], 5);
}

TEST_F(FrmCompensaTest, RipristinoAnnullatoNonPostaNulla)
{
    Apri();
    SuffissoTitolo = " - [x] ";
    // An empty FileDaCaricare after the selection means no file was chosen, so nothing posts and
    // the title suffix stays.
    frm->MostraSelezAlim = [] { FileDaCaricare.clear(); };
    QTest::mouseClick(frm->CmdRipristinaTutto, Qt::LeftButton);
    EXPECT_TRUE(posti.empty());
    EXPECT_EQ(SuffissoTitolo, " - [x] ");
    frm->MostraSelezAlim = [] { FileDaCaricare = "/x/y.xar"; };
    QTest::mouseClick(frm->CmdRipristinaTutto, Qt::LeftButton);
    EXPECT_EQ(posti, std::vector<int32_t>{RichiestaCaricaFileCompensazioni});
    EXPECT_TRUE(SuffissoTitolo.isEmpty());
    SuffissoTitolo.clear();
}

TEST_F(FrmCompensaTest, ChiusuraTornaAllaPaginaDellaMappa)
{
    for (auto [bit, attesa] : {std::pair{0x04, 6}, std::pair{0x08, 12}, std::pair{0x00, 12}}) {
        // Bit 0x04 of MatSoglie[15] sends the close back to page 6; 0x08 and no bit both send it
        // to page 12.
        MatSoglie[15] = static_cast<uint8_t>(bit);
        Apri();
        pagine.clear();
        frm->ChiudiDallUtente();
        EXPECT_EQ(pagine, std::vector<int>{attesa});
        EXPECT_FALSE(frm->isVisible());
    }
}

TEST_F(FrmCompensaTest, ScritturaConSlotOccupatoNonVaPersa)
{
    M(TabTempRid).Valore[1] = 5;
    Apri();
    RichiestaPendente = RichiestaScriviMessaggio3; // another request holds the slot
    Seleziona(TabTempRid, 1, 1);
    // Plus makes the cell 6, but the held slot blocks the post, so the table is only marked.
    QTest::keyClick(G(TabTempRid), Qt::Key_Plus);
    EXPECT_TRUE(frm->DaScrivere[TabTempRid]);
    frm->AggiornaTabelledaVettori(); // the mark keeps the user's value
    EXPECT_EQ(Cella(TabTempRid, 1, 1), "6");
    RichiestaPendente = 0;
    // With the slot free, ControllaScritture posts the marked table and clears the mark; 2 is the
    // choice of TabTempRid.
    frm->ControllaScritture();
    EXPECT_FALSE(frm->DaScrivere[TabTempRid]);
    EXPECT_EQ(RichiestaPendente, RichiestaScriviCompensazioni);
    EXPECT_EQ(CompensazioneScelta, 2);
    // The write fails: the slot empties with the message unchanged, and the
    // table goes back to what the ECU holds.
    RichiestaPendente = 0;
    frm->ControllaScritture();
    EXPECT_EQ(Cella(TabTempRid, 1, 1), "5");
}

TEST_F(FrmCompensaTest, MarcatoriSulleColonneVive)
{
    Apri();
    // Live fields 45, 46, 44 and 47 place the markers of TabTempRid, TabTempGas, TabSmagrimento
    // and TabPressione.
    Messaggi[MsgLive].Valore[45] = -3;
    Messaggi[MsgLive].Valore[46] = 20;
    Messaggi[MsgLive].Valore[44] = 0x37;
    Messaggi[MsgLive].Valore[47] = 2;
    frm->VisualizzaPuntoTabella();
    auto x = [&](int t) { return frm->Marcatori[t]->x(); };
    // Marker column k sits at the left edge of grid column k+1; here -3 clamps to 0, 20 to 15,
    // 0x37 gives 7 and 2 gives 2, each within rounding slack.
    const int c0 = G(TabTempRid)->x() + G(TabTempRid)->columnWidth(0);
    const int w1 = G(TabTempRid)->columnWidth(1);
    EXPECT_NEAR(x(TabTempRid), c0, 1);
    EXPECT_NEAR(x(TabTempGas), c0 + 15 * w1, 2);
    EXPECT_NEAR(x(TabSmagrimento), c0 + 7 * w1, 2);
    EXPECT_NEAR(x(TabPressione), c0 + 2 * w1, 2);
}

} // namespace

namespace {

TEST_F(FrmCompensaTest, InserimentoAnnullatoNonCambiaNulla)
{
    M(TabTempRid).Valore[2] = 33;
    Apri();
    Seleziona(TabTempRid, 0, 2);
    // The clock hook runs once the entry dialog is up: it types 50 and cancels with Escape.
    orologio.attese = 0;
    orologio.alPasso = 1;
    orologio.azione = [] {
        FrmEnterValue* d = FinestraEnterValue();
        ASSERT_TRUE(d && d->isVisible());
        QApplication::setActiveWindow(d);
        d->TxtValue->setText("50");
        d->TxtValue->setFocus();
        QTest::keyClick(d->TxtValue, Qt::Key_Escape);
    };
    QTest::keyClick(G(TabTempRid), Qt::Key_Return);
    // Cancelling keeps 33, posts nothing and leaves the slot empty.
    EXPECT_EQ(Cella(TabTempRid, 0, 2), "33");
    EXPECT_TRUE(posti.empty());
    EXPECT_EQ(RichiestaPendente, 0);
}

} // namespace
