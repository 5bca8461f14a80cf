// The adaptive maps page with real events against the simulated ECU: the
// marks follow the operating cell (and the load step of message 3), the key
// chord switches the values, the clear question posts its request when the
// slot is free, the dynamic-map box and the fuel highlight follow message 2.
#include "FixtureAdattivo.h"
#include "ui/shell/Contrasto.h"

#include <QCheckBox>
#include <QGroupBox>
#include <QLabel>
#include <QPushButton>
#include <QTableWidget>

namespace {

class FrmMapAdatTest : public FixtureAdattivo {
protected:
    void SetUp() override
    {
        FixtureAdattivo::SetUp();
        Avvia(18);
    }
    // The operating point of the live message, as the poll would leave it.
    static void Punto(int rpm, int vuoto, int stato37 = 1)
    {
        Messaggi[MsgLive].Valore[32] = rpm;
        Messaggi[MsgLive].Valore[48] = vuoto;
        Messaggi[MsgLive].Valore[37] = stato37;
    }
    QColor Sfondo(QTableWidget* g, int r, int c) { return g->item(r, c)->background().color(); }
    // A key released where the window's key preview sees it first.
    void Rilascia(Qt::Key k, Qt::KeyboardModifiers m)
    {
        QWidget* fuoco = QApplication::focusWidget();
        QTest::keyRelease(fuoco && mappe->isAncestorOf(fuoco) ? fuoco : mappe.get(), k, m);
    }
    static void Spunta(QCheckBox* c) { QTest::mouseClick(c, Qt::LeftButton, {}, QPoint(6, c->height() / 2)); }
    bool Marcata(QTableWidget* g, int r, int c) { return Sfondo(g, r, c) == FrmMapAdat::ColoreMarca(); }
    int Marcate(QTableWidget* g)
    {
        int n = 0;
        for (int r = 1; r < 16; ++r)
            for (int c = 1; c < 9; ++c)
                n += Marcata(g, r, c);
        return n;
    }
};

TEST_F(FrmMapAdatTest, MarksFollowTheOperatingCellAndTheLoadStep)
{
    // A learnt petrol cell under the operating point keeps its colour apart.
    TBenz = QByteArray(127, '\0');
    TBenz[6 + 8 * 8 + 3] = char(5);
    Punto(2100, 600); // column 2100/512 - 1 = 3, row 600/64 - 1 = 8
    mappe->AggiornaVisualizzazioniMappe();
    for (QTableWidget* g : {mappe->GrdMapSamplePet, mappe->GrdMapSampleGas}) {
        EXPECT_TRUE(Marcata(g, 9, 4));
        EXPECT_EQ(Marcate(g), 1);
    }
    EXPECT_EQ(mappe->GrdMapSampleGas->item(9, 4)->foreground().color(), QColor(Qt::white));
    EXPECT_EQ(mappe->GrdMapSamplePet->item(9, 4)->foreground().color(), QColor(Qt::black));
    // Both read on the mark's grey: the white numbers of the gas samples as
    // the black ones of the others.
    for (QTableWidget* g : {mappe->GrdMapSamplePet, mappe->GrdMapSampleGas})
        EXPECT_GE(RapportoContrasto(g->item(9, 4)->foreground().color(), Sfondo(g, 9, 4)), ContrastoMinimoTestoPiccolo)
            << g->objectName().toStdString();
    EXPECT_EQ(mappe->Pos_p, QColor(255, 255, 0)) << "the petrol cell's own colour is kept";

    // Message 3 read with bit 0x40: the load step is 128 at once.
    Ecu().setField(3, 33, Ecu().field(3, 33) | 0x40);
    ASSERT_TRUE(Transazione::LeggiMessaggio(MsgConfigurazione));
    EXPECT_EQ(PassoRigheMappa, 128);
    mappe->AggiornaVisualizzazioniMappe();
    EXPECT_TRUE(Marcata(mappe->GrdMapSampleGas, 4, 4));
    EXPECT_EQ(Marcate(mappe->GrdMapSampleGas), 1);
    EXPECT_EQ(Sfondo(mappe->GrdMapSamplePet, 9, 4), QColor(255, 255, 0)) << "the old cell gets its colour back";

    // The last cell of both axes.
    Punto(9000, 5000);
    mappe->AggiornaVisualizzazioniMappe();
    EXPECT_TRUE(Marcata(mappe->GrdMapSamplePet, 15, 8));

    // A redraw repaints every cell and puts the mark back.
    TBenz[6] = char(9);
    mappe->AggiornaVisualizzazioniMappe();
    EXPECT_TRUE(Marcata(mappe->GrdMapSamplePet, 15, 8));
    EXPECT_EQ(Marcate(mappe->GrdMapSamplePet), 1);
    EXPECT_EQ(Sfondo(mappe->GrdMapSamplePet, 1, 1), QColor(255, 255, 0));
}

TEST_F(FrmMapAdatTest, KeyChordSwitchesTheValuesAndSignedByteCountsAtTheRedraw)
{
    int f2 = 0;
    Pagine.GestioneTastoF2 = [&f2](int codice, int) { f2 += codice == 88; };
    TBenz = QByteArray(127, '\0');
    TBenz[6] = char(200);
    mappe->AggiornaVisualizzazioniMappe();
    EXPECT_EQ(mappe->GrdMapSamplePet->item(1, 1)->text(), QStringLiteral("200"));
    EXPECT_EQ(mappe->GrdMapSamplePet->item(1, 2)->text(), QStringLiteral("0"));

    // Without Alt: nothing switches, the key still goes on.
    Rilascia(Qt::Key_X, Qt::ShiftModifier | Qt::ControlModifier);
    EXPECT_TRUE(mappe->MostraValori);
    Rilascia(Qt::Key_X, Qt::ShiftModifier | Qt::ControlModifier | Qt::AltModifier);
    EXPECT_FALSE(mappe->MostraValori);
    EXPECT_FALSE(mappe->FrmSupport->isVisible());
    EXPECT_EQ(mappe->GrdMapSamplePet->item(1, 1)->text(), QString());
    EXPECT_EQ(f2, 2);

    Rilascia(Qt::Key_X, Qt::ShiftModifier | Qt::ControlModifier | Qt::AltModifier);
    EXPECT_TRUE(mappe->FrmSupport->isVisible());
    Spunta(mappe->ChkSegno);
    ASSERT_TRUE(mappe->ChkSegno->isChecked());
    EXPECT_EQ(mappe->GrdMapSamplePet->item(1, 1)->text(), QStringLiteral("200")) << "no handler of its own";
    TBenz[7] = char(1); // the next redraw
    mappe->AggiornaVisualizzazioniMappe();
    EXPECT_EQ(mappe->GrdMapSamplePet->item(1, 1)->text(), QStringLiteral("-56"));
}

TEST_F(FrmMapAdatTest, ResizeAfterTheChordShowsTheNumbersAgain)
{
    TBenz = QByteArray(127, '\0');
    TBenz[6] = char(200);
    TGas = QByteArray(127, '\0');
    TGas[6 + 1] = char(7);
    mappe->AggiornaVisualizzazioniMappe();
    Rilascia(Qt::Key_X, Qt::ShiftModifier | Qt::ControlModifier | Qt::AltModifier);
    ASSERT_FALSE(mappe->MostraValori);
    ASSERT_EQ(mappe->GrdMapSamplePet->item(1, 1)->text(), QString());
    ASSERT_EQ(mappe->GrdMapSampleGas->item(1, 2)->text(), QString());

    mappe->resize(mappe->width() + 40, mappe->height() + 30);
    QApplication::processEvents();
    EXPECT_TRUE(mappe->MostraValori);
    EXPECT_EQ(mappe->GrdMapSamplePet->item(1, 1)->text(), QStringLiteral("200"));
    EXPECT_EQ(mappe->GrdMapSamplePet->item(1, 2)->text(), QStringLiteral("0"));
    EXPECT_EQ(mappe->GrdMapSampleGas->item(1, 2)->text(), QStringLiteral("7"));
    EXPECT_EQ(mappe->GrdMapSampleGas->item(1, 1)->text(), QStringLiteral("0"));
}

TEST_F(FrmMapAdatTest, ClearQuestionPostsWhenTheSlotIsFree)
{
    // No: nothing.
    banco->box.risposte = {QMessageBox::No};
    QTest::mouseClick(mappe->CmdCancBenz, Qt::LeftButton);
    ASSERT_EQ(banco->box.mostrati.size(), 1u);
    EXPECT_EQ(banco->box.mostrati[0].testo, QStringLiteral("M9"));
    EXPECT_EQ(banco->box.mostrati[0].pulsanti, QMessageBox::Yes | QMessageBox::No);
    mappe->AggiornaVisualizzazioniMappe();
    EXPECT_EQ(RichiestaPendente, 0);

    // Yes while another request waits: posted once the slot is free.
    banco->box.risposte = {QMessageBox::Yes};
    QTest::mouseClick(mappe->CmdCancBenz, Qt::LeftButton);
    RichiestaPendente = RichiestaScriviMessaggio3;
    mappe->AggiornaVisualizzazioniMappe();
    EXPECT_EQ(RichiestaPendente, RichiestaScriviMessaggio3);
    RichiestaPendente = 0;
    mappe->AggiornaVisualizzazioniMappe();
    EXPECT_EQ(RichiestaPendente, RichiestaAzzeraTBenz);
    RichiestaPendente = 0;
    mappe->AggiornaVisualizzazioniMappe();
    EXPECT_EQ(RichiestaPendente, 0) << "posted once";
}

TEST_F(FrmMapAdatTest, DynamicMapBoxGaugeAndFuelHighlight)
{
    struct Caso {
        int flag;
        bool spunta, abilitato, gauge;
    };
    for (const Caso& c : {Caso{0x28, true, true, true}, Caso{0x08, false, true, false},
                          Caso{0x2C, true, false, true}, Caso{0x10, false, false, false}}) {
        Messaggi[MsgStato].Valore[2] = c.flag;
        mappe->AggiornaSelezioni();
        mappe->AggiornaVisualizzazioniMappe();
        EXPECT_EQ(mappe->ChkAbiltTara->isChecked(), c.spunta) << c.flag;
        EXPECT_EQ(mappe->ChkAbiltTara->isEnabled(), c.abilitato) << c.flag;
        EXPECT_EQ(mappe->LblRiempimento->isVisible(), c.gauge) << c.flag;
        EXPECT_EQ(mappe->ShpRiempimento->isVisible(), c.gauge) << c.flag;
    }
    // A click changes only the tick shown.
    Messaggi[MsgStato].Valore[2] = 0;
    mappe->AggiornaSelezioni();
    Spunta(mappe->ChkAbiltTara);
    EXPECT_TRUE(mappe->ChkAbiltTara->isChecked());
    EXPECT_EQ(RichiestaPendente, 0);

    // Gauge: 62 cells, 51 % in green, the bar 51 % of the label.
    TBenz = QByteArray(127, '\0');
    for (int i = 0; i < 62; ++i)
        TBenz[6 + i] = char(3);
    mappe->AggiornaVisualizzazioniMappe();
    EXPECT_EQ(mappe->LblRiempimento->text(), QStringLiteral("51%"));
    EXPECT_EQ(mappe->ShpRiempimento->width(), 51 * mappe->LblRiempimento->width() / 100);
    EXPECT_EQ(mappe->ShpRiempimento->palette().color(QPalette::Window), QColor(0, 192, 0));

    struct Luce {
        int chiave, carburante;
        bool benzina, gas;
    };
    for (const Luce& l : {Luce{1, 0, true, false}, Luce{1, 3, false, true}, Luce{0, 0, false, false},
                          Luce{0, 3, false, false}}) {
        Messaggi[MsgLive].Valore[37] = l.chiave;
        Messaggi[MsgStato].Valore[1] = l.carburante;
        mappe->AggiornaVisualizzazioniMappe();
        EXPECT_EQ(mappe->LblMapSamplePet->autoFillBackground(), l.benzina) << l.chiave << l.carburante;
        EXPECT_EQ(mappe->LblMapSampleGas->autoFillBackground(), l.gas) << l.chiave << l.carburante;
    }
}

} // namespace
