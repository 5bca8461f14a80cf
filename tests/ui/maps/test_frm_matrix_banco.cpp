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

} // namespace
