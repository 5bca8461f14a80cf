// Correction map and parameter block against the simulated ECU.
#include "core/Globali.h"
#include "core/Pipe.h"
#include "ecu/Mappa.h"
#include "sim/SimEcu.h"
#include "support/BancoSim.h"
#include "support/TracciaEcu.h"

#include <gtest/gtest.h>

namespace {

// Each test starts and ends with the core and map globals reset, so arrays, messages and link mode
// changed by one test never reach the next; TearDown resets them in the reverse order of SetUp.
class MappaTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ReimpostaGlobaliCore();
        ReimpostaGlobaliMappa();
    }
    void TearDown() override
    {
        ReimpostaGlobaliMappa();
        ReimpostaGlobaliCore();
    }

    // Connects, loads the ECU's map and block into the program, takes the
    // undo copies, clears the trace.
    void Prepara(BancoSim& b)
    {
        // Connetti must succeed before the map can be read; LeggiMappa gives 0 on success and a
        // non-zero code otherwise (4 for the timeout tested below).
        ASSERT_TRUE(b.Connetti());
        ASSERT_EQ(LeggiMappa(MappaCorrezione, MatSoglie), 0);
        // The undo copies equal to the arrays mean "nothing changed", so an unforced ScriviMappa
        // only sends what a test alters afterwards.
        MappaCorrezioneUndo = MappaCorrezione;
        MatSogliePrecedente = MatSoglie;
        // Stored so the tests can check that a write's last step puts the link back in the mode it
        // found.
        modoIniziale = ModoLink;
        // Clearing the trace leaves Passi with only the steps of the call under test.
        b.PulisciTraccia();
    }

    // Builds the three-byte header of a chunk request: address low byte, address high byte,
    // length; for example Indirizzo(220, 110) gives 0xDC, 0x00, 0x6E.
    static QByteArray Indirizzo(int a, int l)
    {
        QByteArray p;
        p.append(char(a & 0xFF));
        p.append(char(a >> 8));
        p.append(char(l));
        return p;
    }

    // Stays -1 in tests that never call Prepara.
    int modoIniziale = -1;
};

// With every cell equal to its undo copy and no forcing, the link is put in mode 2 and back, and
// neither the map nor the block is touched.
TEST_F(MappaTest, UnchangedAndNotForcedSendsOnlyTheTwoModeCommands)
{
    BancoSim b;
    Prepara(b);
    const TipoMappa prima = MappaCorrezione;
    const TipoMatSoglie bloccoPrima = MatSoglie;

    EXPECT_TRUE(ScriviMappa(MappaCorrezione, MappaCorrezioneUndo, MatSoglie, MatSogliePrecedente, false));

    const auto p = Passi(b);
    ASSERT_EQ(p.size(), 2u);
    EXPECT_TRUE(E_Modo(p[0], 2));
    EXPECT_TRUE(E_Modo(p[1], modoIniziale));
    EXPECT_EQ(MappaCorrezione, prima);
    EXPECT_EQ(MatSoglie, bloccoPrima);
}

// A change to cell (13, 9), byte 220, falls in the 110-byte chunk at 220: one write (0x13, header
// plus 110 data bytes) and one read-back (0x12, header only) between the two mode commands.
TEST_F(MappaTest, OneChangedCellWritesAndReadsBackOnlyItsChunk)
{
    BancoSim b;
    Prepara(b);
    MappaCorrezione(13, 9) = static_cast<uint8_t>(MappaCorrezione(13, 9) + 7); // byte 220
    const uint8_t nuovo = MappaCorrezione(13, 9);
    const TipoMatSoglie bloccoPrima = MatSoglie;

    ASSERT_TRUE(ScriviMappa(MappaCorrezione, MappaCorrezioneUndo, MatSoglie, MatSogliePrecedente, false));

    const auto p = Passi(b);
    ASSERT_EQ(p.size(), 4u);
    EXPECT_TRUE(E_Modo(p[0], 2));
    EXPECT_EQ(p[1].ecu, 0x13);
    EXPECT_EQ(p[1].payload.left(3), Indirizzo(220, 110));
    EXPECT_EQ(p[1].payload.size(), 3 + 110);
    EXPECT_EQ(p[2].ecu, 0x12);
    EXPECT_EQ(p[2].payload, Indirizzo(220, 110));
    EXPECT_TRUE(E_Modo(p[3], modoIniziale));
    EXPECT_EQ(static_cast<uint8_t>(b.ecu().ram().map[220]), nuovo);
    EXPECT_EQ(MappaCorrezione(13, 9), nuovo);
    // The block is only sent when it differs from its previous copy, so it stays as it was.
    EXPECT_EQ(MatSoglie, bloccoPrima); // the block was not sent and keeps its bytes
}

// The chunks start at 0, 110, 220, 330 and 440, and the last is 112 long so that it covers bytes
// 440 to 551.
TEST_F(MappaTest, LastCellBelongsToTheLongLastChunk)
{
    BancoSim b;
    Prepara(b);
    MappaCorrezione(22, 23) ^= 0x55; // byte 551
    ASSERT_TRUE(ScriviMappa(MappaCorrezione, MappaCorrezioneUndo, MatSoglie, MatSogliePrecedente, false));
    const auto p = Passi(b);
    ASSERT_EQ(p.size(), 4u);
    EXPECT_EQ(p[1].payload.left(3), Indirizzo(440, 112));
    EXPECT_EQ(b.ecu().ram().map[551], char(MappaCorrezione(22, 23)));
}

// Forced, the order is: mode 2, five chunk writes, the 16-byte block write (0x32), five chunk
// read-backs, the block read (0x31), the original mode; 2 + 6 + 6 = 14 steps.
TEST_F(MappaTest, ForcedWritesEveryChunkAndTheBlockThenReadsThemBack)
{
    BancoSim b;
    Prepara(b);
    ASSERT_TRUE(ScriviMappa(MappaCorrezione, MappaCorrezioneUndo, MatSoglie, MatSogliePrecedente, true));

    const auto p = Passi(b);
    ASSERT_EQ(p.size(), 2u + 6u + 6u);
    for (int i = 0; i < 5; ++i) {
        const auto& c = BlocchiMappa[std::size_t(i)];
        EXPECT_EQ(p[std::size_t(1 + i)].ecu, 0x13);
        EXPECT_EQ(p[std::size_t(1 + i)].payload.left(3), Indirizzo(c.Indirizzo, c.Lunghezza));
        EXPECT_EQ(p[std::size_t(7 + i)].ecu, 0x12);
        EXPECT_EQ(p[std::size_t(7 + i)].payload, Indirizzo(c.Indirizzo, c.Lunghezza));
    }
    EXPECT_EQ(p[6].ecu, 0x32);
    EXPECT_EQ(p[6].payload.size(), 16);
    EXPECT_EQ(p[12].ecu, 0x31);
    EXPECT_TRUE(E_Modo(p[13], modoIniziale));
}

// The altered bench changes what the ECU stores on a 0x13 write, so the map ends with the ECU's
// bytes (the cell XOR 0x21 on top of the edit) rather than what was sent, and the undo copy is
// left alone.
TEST_F(MappaTest, TheMapTakesWhatTheEcuReadsBackAndTheUndoCopyStays)
{
    BancoAlterato a;
    Prepara(a.banco);
    a.comando = 0x13; // the ECU stores byte 220 altered
    MappaCorrezione(13, 9) ^= 0x01;
    const TipoMappa scritta = MappaCorrezione;
    const TipoMappa undo = MappaCorrezioneUndo;

    ASSERT_TRUE(ScriviMappa(MappaCorrezione, MappaCorrezioneUndo, MatSoglie, MatSogliePrecedente, false));

    EXPECT_EQ(MappaInByte(MappaCorrezione), a.ecu->ram().map);
    EXPECT_EQ(MappaCorrezione(13, 9), scritta(13, 9) ^ 0x21);
    EXPECT_EQ(MappaCorrezioneUndo, undo);
}

// The 0x12 read-back is refused once; both chunk 0 and the block were already written, so the
// steps are mode, chunk 0 write, block write, the failed read, mode back, and the call returns
// false with both arrays as they were.
TEST_F(MappaTest, AFailedReadBackKeepsTheArraysAndGivesTheModeBack)
{
    BancoSim b;
    Prepara(b);
    ASSERT_TRUE(b.ecu().addFault("cmd=0x12 status=0x03 once")); // the read-back is refused
    MappaCorrezione(0, 0) ^= 0x10;
    MatSoglie[4] ^= 0x01;
    const TipoMappa mappa = MappaCorrezione;
    const TipoMatSoglie blocco = MatSoglie;

    EXPECT_FALSE(ScriviMappa(MappaCorrezione, MappaCorrezioneUndo, MatSoglie, MatSogliePrecedente, false));

    EXPECT_EQ(MappaCorrezione, mappa);
    EXPECT_EQ(MatSoglie, blocco);
    const auto p = Passi(b);
    ASSERT_EQ(p.size(), 5u); // mode, chunk 0, block, chunk 0 read, mode
    EXPECT_TRUE(E_Modo(p.back(), modoIniziale));
    // The ECU was written before the read-back failed.
    EXPECT_EQ(b.ecu().ram().map[0], char(mappa(0, 0)));
}

// Values placed straight into the simulated ECU's memory come through: mode 2, five chunk reads,
// the block read at step 6, the mode restored at step 7.
TEST_F(MappaTest, LeggiMappaTakesTheEcuMapAndBlock)
{
    BancoSim b;
    ASSERT_TRUE(b.Connetti());
    const int modo = ModoLink;
    b.ecu().ram().map[551] = char(0x81);
    b.ecu().ram().mapBlock[15] = char(0x04);
    b.PulisciTraccia();

    ASSERT_EQ(LeggiMappa(MappaCorrezione, MatSoglie), 0);

    EXPECT_EQ(MappaInByte(MappaCorrezione), b.ecu().ram().map);
    EXPECT_EQ(MappaCorrezione(22, 23), 0x81);
    EXPECT_EQ(MatSoglie[15], 0x04);
    const auto p = Passi(b);
    ASSERT_EQ(p.size(), 8u);
    EXPECT_EQ(p[6].ecu, 0x31);
    EXPECT_TRUE(E_Modo(p[7], modo));
}

// The fourth chunk read gets no answer: LeggiMappa gives 4, leaves both arrays unchanged and stops
// right there, so the link stays in mode 2 and the trace ends on the read at offset 330.
TEST_F(MappaTest, LeggiMappaTimeOutOnChunk3Gives4AndKeepsTheArrays)
{
    ImpostazioniLink imp = BancoSim::ImpostazioniBanco();
    imp.guasti << "exit-on=0x12:4"; // the fourth chunk read (offset 330) is never answered
    BancoSim b(sim::Scenario(), imp);
    ASSERT_TRUE(b.Connetti());
    MappaCorrezione(5, 5) = 0x42;
    MatSoglie[3] = 9;
    const TipoMappa mappa = MappaCorrezione;
    const TipoMatSoglie blocco = MatSoglie;
    b.PulisciTraccia();

    EXPECT_EQ(LeggiMappa(MappaCorrezione, MatSoglie), 4);

    EXPECT_EQ(MappaCorrezione, mappa);
    EXPECT_EQ(MatSoglie, blocco);
    const auto p = Passi(b);
    ASSERT_EQ(p.size(), 5u); // mode 2 and four chunk reads: the mode stays 2
    EXPECT_EQ(p.back().ecu, 0x12);
    EXPECT_EQ(p.back().payload, Indirizzo(330, 110));
}

// The same array passed as source and copy: only the block write and its read-back are sent, with
// no mode commands around them.
TEST_F(MappaTest, ScriviMatSoglieWithOneArrayEndsWithTheEcuBlock)
{
    BancoSim b;
    ASSERT_TRUE(b.Connetti());
    b.PulisciTraccia();
    for (int k = 0; k < 16; ++k)
        MatSoglie[std::size_t(k)] = static_cast<uint8_t>(k * 3);
    const TipoMatSoglie scritto = MatSoglie;

    ASSERT_TRUE(ScriviMatSoglie(MatSoglie, MatSoglie));

    EXPECT_EQ(MatSoglie, scritto);
    EXPECT_EQ(b.ecu().ram().mapBlock, QByteArray(reinterpret_cast<const char*>(scritto.data()), 16));
    const auto p = Passi(b);
    ASSERT_EQ(p.size(), 2u); // no link-mode command
    EXPECT_EQ(p[0].ecu, 0x32);
    EXPECT_EQ(p[1].ecu, 0x31);
}

// The ECU alters the block it is sent, so both arrays end with the read-back, 0x11 ^ 0x21 = 0x30.
TEST_F(MappaTest, ScriviMatSoglieCopiesTheReadBackIntoTheCopy)
{
    BancoAlterato a;
    ASSERT_TRUE(a.banco.Connetti());
    a.comando = 0x32;
    MatSoglieNuova.fill(0x11);
    MatSoglie.fill(0);

    ASSERT_TRUE(ScriviMatSoglie(MatSoglieNuova, MatSoglie));

    EXPECT_EQ(MatSoglieNuova[0], 0x11 ^ 0x21); // both hold what the ECU holds
    EXPECT_EQ(MatSoglie, MatSoglieNuova);
    EXPECT_EQ(QByteArray(reinterpret_cast<const char*>(MatSoglie.data()), 16), a.ecu->ram().mapBlock);
}

// A refused block write returns false and leaves both the new block and its copy unchanged.
TEST_F(MappaTest, ScriviMatSoglieRefusedKeepsBoth)
{
    BancoSim b;
    ASSERT_TRUE(b.Connetti());
    MatSoglieNuova.fill(0x22);
    MatSoglie.fill(0x01);
    ASSERT_TRUE(b.ecu().addFault("cmd=0x32 status=0x04 once"));
    EXPECT_FALSE(ScriviMatSoglie(MatSoglieNuova, MatSoglie));
    EXPECT_EQ(MatSoglie[0], 0x01);
    EXPECT_EQ(MatSoglieNuova[0], 0x22);
}

// Edits every fifth row and fourth column plus two block bytes, writes, reconnects and reads into
// fresh arrays, which must equal what the program holds.
TEST_F(MappaTest, AfterAWriteASecondConnectionReadsWhatTheProgramHolds)
{
    BancoSim b;
    Prepara(b);
    for (int r = 0; r < RigheMappa; r += 5)
        for (int c = 0; c < ColonneMappa; c += 4)
            MappaCorrezione(c, r) = static_cast<uint8_t>(r * 7 + c);
    MatSoglie[2] = 6;
    MatSoglie[3] = 12;
    ASSERT_TRUE(ScriviMappa(MappaCorrezione, MappaCorrezioneUndo, MatSoglie, MatSogliePrecedente, false));

    ASSERT_TRUE(b.Connetti()); // a new connection of the link
    TipoMappa letta;
    TipoMatSoglie blocco{};
    ASSERT_EQ(LeggiMappa(letta, blocco), 0);
    EXPECT_EQ(letta, MappaCorrezione);
    EXPECT_EQ(blocco, MatSoglie);
}

// A cylinder count, the mask in block byte 14 before the alignment and the mask expected after it.
struct CasoMaschera {
    int cilindri;
    uint8_t prima;
    uint8_t dopo;
};

// Googletest prints this in place of the raw bytes when a parameter fails.
void PrintTo(const CasoMaschera& c, std::ostream* os)
{
    *os << c.cilindri << " cylinders, mask " << int(c.prima);
}

class MascheraTest : public ::testing::TestWithParam<CasoMaschera> {};

// Field 1 of message 3 holds the cylinder count; the mask keeps only its lowest count bits, so 3
// cylinders turn 0x0E into 0x0E & 0x07 = 0x06, while 0 or 8 cylinders leave 255 as it is. The
// suite has no fixture, so the globals are reset here.
TEST_P(MascheraTest, GroupMaskFollowsTheCylinderCount)
{
    const auto c = GetParam();
    ReimpostaGlobaliCore();
    Messaggi.resize(4);
    Messaggi[3].Valore = {4, c.cilindri};
    MatSoglie[14] = c.prima;
    AllineaMaschereCilindri();
    EXPECT_EQ(MatSoglie[14], c.dopo);
    ReimpostaGlobaliCore();
    ReimpostaGlobaliMappa();
}

INSTANTIATE_TEST_SUITE_P(Cilindri, MascheraTest,
                         ::testing::Values(CasoMaschera{4, 255, 15}, CasoMaschera{1, 255, 1},
                                           CasoMaschera{7, 255, 127}, CasoMaschera{3, 0x0E, 0x06},
                                           CasoMaschera{8, 255, 255}, CasoMaschera{0, 255, 255},
                                           CasoMaschera{4, 0, 0}));

} // namespace
