// End to end: an edit on the full map page goes through the real dispatcher
// and link to the simulated ECU, and the grid shows what the ECU holds.
#include "core/Pipe.h"
#include "sim/Scenario.h"
#include "sim/SimEcu.h"
#include "support/BancoSim.h"
#include "ui/maps/FixtureMatrix.h"

namespace {

struct PassoEcu {
    int comando;
    int indirizzo;
};

// The ECU frames sent (pipe command 6), with the map address of 0x12/0x13.
std::vector<PassoEcu> PassiEcu(const BancoSim& b)
{
    std::vector<PassoEcu> v;
    for (const QByteArray& r : b.Richieste()) {
        if (r.size() < 12 || static_cast<uint8_t>(r.at(2)) != 6)
            continue;
        const int cmd = static_cast<uint8_t>(r.at(11));
        const int ind = r.size() >= 14 ? static_cast<uint8_t>(r.at(12)) | (static_cast<uint8_t>(r.at(13)) << 8) : -1;
        v.push_back({cmd, ind});
    }
    return v;
}

class FrmMatrixBanco : public FixtureMatrix {
protected:
    // The fixture's acting clock runs on the bench's: the dialog can be
    // answered while the link and the ECU move with the same time.
    void SuBanco(BancoSim& b)
    {
        orologio.base = &b.orologio;
        ImpostaOrologio(&orologio);
    }
    // The value dialog, when it waits: `prima` runs first (what happens
    // while it is open), then the value is typed and Enter (or Escape) given.
    void AllaFinestra(std::function<void()> prima, const QString& valore)
    {
        orologio.attese = 0;
        orologio.azione = [prima = std::move(prima), valore] {
            FrmEnterValue* d = FinestraEnterValue();
            ASSERT_TRUE(d && d->isVisible());
            if (prima)
                prima();
            QApplication::setActiveWindow(d);
            d->TxtValue->setFocus();
            if (valore.isEmpty()) {
                QTest::keyClick(d->TxtValue, Qt::Key_Escape);
            } else {
                d->TxtValue->setText(valore);
                QTest::keyClick(d->TxtValue, Qt::Key_Return);
            }
        };
    }
    static int8_t ByteEcu(BancoSim& b, int i) { return static_cast<int8_t>(b.ecu().ram().map[i]); }
    // On the bench's clock, connected, one step up of grid cell (9, 13)
    // written: map byte `indice` as it was before the step.
    int8_t PassoScritto(BancoSim& b, int indice)
    {
        SuBanco(b);
        Prepara(b);
        const int8_t prima = ByteEcu(b, indice);
        EXPECT_LT(prima, 100);
        Seleziona(9, 13, 9, 13);
        Clic(frm->CmdUp);
        EseguiRichiesta();
        EXPECT_EQ(ByteEcu(b, indice), prima + 1);
        return prima;
    }
    // Connects, reads the ECU's map as the connection does, shows the page.
    void Prepara(BancoSim& b)
    {
        ASSERT_TRUE(b.Connetti());
        ASSERT_EQ(LeggiMappa(MappaCorrezione, MatSoglie), 0);
        MatSogliePrecedente = MatSoglie;
        Apri();
        Chiama(Pagine.FrmMatrix_MappaSostituita);
        b.PulisciTraccia();
    }
};

TEST_F(FrmMatrixBanco, OneCellEditSendsItsChunkAndASecondConnectionReadsIt)
{
    BancoSim b;
    Prepara(b);
    // Grid (9, 13): injection-time breakpoint 8, rpm breakpoint 12: byte 23 x 12 + 8.
    const int byte = 23 * 12 + 8;
    const int8_t prima = static_cast<int8_t>(b.ecu().ram().map[byte]);
    ASSERT_LT(prima, 127);
    EXPECT_EQ(Cella(9, 13), QString::number(prima));
    Seleziona(9, 13, 9, 13);
    Clic(frm->CmdUp);
    ASSERT_EQ(RichiestaPendente, RichiestaScriviMappa);
    EseguiRichiesta();

    EXPECT_EQ(RichiestaPendente, 0);
    EXPECT_TRUE(b.box.mostrati.empty());
    const auto p = PassiEcu(b);
    std::vector<int> scritture;
    for (const PassoEcu& x : p)
        if (x.comando == 0x13)
            scritture.push_back(x.indirizzo);
    EXPECT_EQ(scritture, (std::vector<int>{220}));
    EXPECT_EQ(static_cast<int8_t>(b.ecu().ram().map[byte]), prima + 1);
    EXPECT_EQ(Cella(9, 13), QString::number(prima + 1));
    EXPECT_EQ(frm->focusWidget(), frm->CmdUp);

    // A second connection reads the map into the grid again.
    MappaCorrezione = TipoMappa();
    Chiama(Pagine.FrmMatrix_MappaSostituita);
    EXPECT_EQ(Cella(9, 13), "0");
    ASSERT_TRUE(b.Connetti());
    ASSERT_EQ(LeggiMappa(MappaCorrezione, MatSoglie), 0);
    Chiama(Pagine.FrmMatrix_MappaSostituita);
    EXPECT_EQ(Cella(9, 13), QString::number(prima + 1));
    EXPECT_FALSE(frm->CmdUndo->isEnabled());
}

TEST_F(FrmMatrixBanco, FailedWriteShowsEntry29AndTheEcuKeepsItsByte)
{
    sim::Scenario s;
    s.faults << "cmd=0x13 silent once";
    BancoSim b(s);
    Prepara(b);
    const int byte = 23 * 12 + 8;
    const int8_t prima = static_cast<int8_t>(b.ecu().ram().map[byte]);
    Seleziona(9, 13, 9, 13);
    Clic(frm->CmdUp);
    EseguiRichiesta();

    ASSERT_EQ(b.box.mostrati.size(), 1u);
    EXPECT_EQ(b.box.mostrati[0].testo, "L0 Voce 29");
    EXPECT_EQ(static_cast<int8_t>(b.ecu().ram().map[byte]), prima);
    // The grid shows the program's map after the dispatcher's reload, and
    // the controls are back.
    EXPECT_EQ(Cella(9, 13), TestoCellaMappa(MappaCorrezione(8, 12), 1));
    EXPECT_TRUE(frm->CmdUp->isEnabled());
    EXPECT_EQ(RichiestaPendente, 0);
}

// The grid should show the byte the ECU kept after a failed write. The map
// write leaves the program's map as edited on failure, and the dispatcher
// reloads the grid from it: the dispatcher must first put back what the ECU
// holds. Enable once it does.
TEST_F(FrmMatrixBanco, FailedWriteShowsTheOldValue)
{
    sim::Scenario s;
    s.faults << "cmd=0x13 silent once";
    BancoSim b(s);
    Prepara(b);
    const int byte = 23 * 12 + 8;
    const int8_t prima = static_cast<int8_t>(b.ecu().ram().map[byte]);
    Seleziona(9, 13, 9, 13);
    Clic(frm->CmdUp);
    EseguiRichiesta();
    EXPECT_EQ(Cella(9, 13), QString::number(prima));
}

// Grid (9, 13) is map byte 23 x 12 + 8.
constexpr int ByteProva = 23 * 12 + 8;

TEST_F(FrmMatrixBanco, AnEditThatLostTheSlotIsTakenBackAloudAndTheUndoBeforeItStays)
{
    BancoSim b;
    const int8_t prima = PassoScritto(b, ByteProva);
    ASSERT_FALSE(HasFailure());

    // While the dialog is open another page posts its request; the value
    // comes back.
    AllaFinestra([] { RichiestaPendente = RichiestaScriviMessaggio3; }, QStringLiteral("20"));
    Tasto(Qt::Key_Return);
    EXPECT_EQ(beep, (std::vector<std::pair<int, int>>{{600, 100}}));
    ASSERT_EQ(b.TestiBox(), std::vector<QString>{"L0 Voce 34"});
    EXPECT_EQ(RichiestaPendente, RichiestaScriviMessaggio3);
    EXPECT_EQ(Byte(9, 13), prima + 1);
    EXPECT_EQ(Cella(9, 13), QString::number(prima + 1));
    EXPECT_TRUE(frm->CmdUp->isEnabled());

    // That request has run; Undo still takes back the step before.
    RichiestaPendente = 0;
    ASSERT_TRUE(frm->CmdUndo->isEnabled());
    Clic(frm->CmdUndo);
    ASSERT_EQ(RichiestaPendente, RichiestaScriviMappa);
    EseguiRichiesta();
    EXPECT_EQ(ByteEcu(b, ByteProva), prima);
    EXPECT_EQ(Cella(9, 13), QString::number(prima));
    EXPECT_EQ(b.TestiBox().size(), 1u);
}

// A re-read the program posted for itself while the dialog was open gives
// way: the edit is written, not taken back.
TEST_F(FrmMatrixBanco, AnEditGoesPastAReReadPostedWhileTheDialogWasOpen)
{
    BancoSim b;
    const int8_t prima = PassoScritto(b, ByteProva);
    ASSERT_FALSE(HasFailure());

    for (int32_t lettura : {RichiestaLeggiErrori, RichiestaLeggiTabelleAdattive, RichiestaLeggiMessaggio3}) {
        SCOPED_TRACE(lettura);
        AllaFinestra([lettura] { RichiestaPendente = lettura; }, QStringLiteral("1"));
        Tasto(Qt::Key_Return);
        ASSERT_EQ(RichiestaPendente, RichiestaScriviMappa);
        EseguiRichiesta();
    }
    EXPECT_TRUE(beep.empty());
    EXPECT_TRUE(b.TestiBox().empty());
    EXPECT_NE(ByteEcu(b, ByteProva), prima + 1) << "the entries written";
    EXPECT_EQ(Cella(9, 13), QString::number(ByteEcu(b, ByteProva)));
}

TEST_F(FrmMatrixBanco, ACancelledValueKeepsTheUndoOfTheEditBefore)
{
    BancoSim b;
    const int8_t prima = PassoScritto(b, ByteProva);
    ASSERT_FALSE(HasFailure());

    AllaFinestra(nullptr, QString());
    Tasto(Qt::Key_Return);
    EXPECT_EQ(beep, (std::vector<std::pair<int, int>>{{600, 100}}));
    EXPECT_EQ(RichiestaPendente, 0);
    EXPECT_TRUE(b.TestiBox().empty());

    Clic(frm->CmdUndo);
    ASSERT_EQ(RichiestaPendente, RichiestaScriviMappa);
    EseguiRichiesta();
    EXPECT_EQ(ByteEcu(b, ByteProva), prima);
    EXPECT_EQ(Cella(9, 13), QString::number(prima));
}

TEST_F(FrmMatrixBanco, AnEditThatLostTheSlotAfterAConnectionKeepsTheMapThatWasRead)
{
    BancoSim b;
    const int8_t prima = PassoScritto(b, ByteProva);
    ASSERT_FALSE(HasFailure());

    // While the dialog is open the ECU's map changes, a connection reads it,
    // and the slot is taken.
    AllaFinestra(
        [&] {
            b.ecu().ram().map[ByteProva] = char(40);
            ASSERT_EQ(LeggiMappa(MappaCorrezione, MatSoglie), 0);
            Chiama(Pagine.FrmMatrix_MappaSostituita);
            RichiestaPendente = RichiestaScriviMessaggio3;
        },
        QStringLiteral("-5"));
    Tasto(Qt::Key_Return);
    ASSERT_EQ(b.TestiBox(), std::vector<QString>{"L0 Voce 34"});
    EXPECT_EQ(Byte(9, 13), 40);
    EXPECT_EQ(Cella(9, 13), "40");
    // Undo belonged to the map before the connection.
    EXPECT_FALSE(frm->CmdUndo->isEnabled());
    EXPECT_NE(prima, 40);
}

} // namespace
