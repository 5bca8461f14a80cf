// Adaptive tables: read, clears, result-table load from a file, current cell.
#include "core/Globali.h"
#include "core/ModGlobFunct.h"
#include "core/Pipe.h"
#include "ecu/Assi.h"
#include "ecu/TabelleAdattive.h"
#include "ecu/Transazione.h"
#include "sim/SimEcu.h"
#include "FixtureScritture.h"
#include "support/TracciaEcu.h"

#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

// Builds on FixtureScritture and resets the adaptive-table and axis globals both before and after
// each test.
class TabelleAdattiveTest : public FixtureScritture {
protected:
    void SetUp() override
    {
        FixtureScritture::SetUp();
        ReimpostaGlobaliTabelleAdattive();
        ReimpostaGlobaliAssi();
    }
    void TearDown() override
    {
        ReimpostaGlobaliTabelleAdattive();
        ReimpostaGlobaliAssi();
        FixtureScritture::TearDown();
    }

    // Connects the simulated bench and records ModoLink, the mode each operation must leave in
    // force. Every ECU table gets distinct bytes, so a read or load from the wrong table shows.
    // The trace is cleared so only the call under test is compared.
    void Prepara(BancoSim& b)
    {
        ASSERT_TRUE(b.Connetti());
        modoIniziale = ModoLink;
        // Distinct cells in every table: table t, cell i holds t * 40 + i (mod 256).
        for (int t = 0; t < 4; ++t)
            for (int i = 0; i < CelleTabellaAdattiva; ++i)
                b.ecu().ram().adaptive[std::size_t(t)][i] = char(t * 40 + i + 1);
        b.PulisciTraccia();
    }

    // ECU commands of the trace, in order (-4 for a link-mode command).
    static std::vector<int> Comandi(const BancoSim& b)
    {
        // Entries on pipe 4 are link-mode commands, shown as −4; all other entries are shown by
        // their ECU command.
        std::vector<int> v;
        for (const auto& p : Passi(b))
            v.push_back(p.pipe == 4 ? -4 : p.ecu);
        return v;
    }

    int modoIniziale = -1;
    QTemporaryDir dir;
};

// The read sets link mode, sends 0x1B, 0x1C, 0x20 and 0x1F in that order for TBenz, TGas, TRisult
// and TIsto, then restores the starting mode. Each variable keeps the whole 127-byte reply: six
// header bytes starting with 0x42, then 120 cells, then one last byte. Rows are 8 cells wide, so
// row 14, column 7 is cell 14 × 8 + 7 = 119, stored at byte 6 + 119 = 125.
TEST_F(TabelleAdattiveTest, ReadTakesTheFourFramesAsTheyCame)
{
    BancoSim b;
    Prepara(b);

    ASSERT_EQ(LeggiTabelleAdattive(TBenz, TGas, TRisult, TIsto), 0);

    EXPECT_EQ(Comandi(b), (std::vector<int>{-4, 0x1B, 0x1C, 0x20, 0x1F, -4}));
    EXPECT_TRUE(E_Modo(Passi(b).back(), modoIniziale));
    const QByteArray* tabelle[4] = {&TBenz, &TGas, &TRisult, &TIsto};
    const int indiceEcu[4] = {0, 1, 2, 3};
    for (int t = 0; t < 4; ++t) {
        SCOPED_TRACE(t);
        const QByteArray& f = *tabelle[t];
        ASSERT_EQ(f.size(), 127);
        EXPECT_EQ(static_cast<uint8_t>(f[0]), 0x42);
        // Row 14, column 7 is byte 125; row 0, column 0 byte 6.
        EXPECT_EQ(f[125], b.ecu().ram().adaptive[std::size_t(indiceEcu[t])][119]);
        EXPECT_EQ(f[6], b.ecu().ram().adaptive[std::size_t(indiceEcu[t])][0]);
    }
}

// With no reply to 0x1F, none of the four variables changes, not even the three already read, and
// no closing link-mode command is sent.
TEST_F(TabelleAdattiveTest, ReadFailingOnTheHistogramKeepsAllFour)
{
    BancoSim b;
    Prepara(b);
    TBenz = "b";
    TGas = "g";
    TRisult = "r";
    TIsto = "i";
    ASSERT_TRUE(b.ecu().addFault("cmd=0x1F silent"));

    EXPECT_NE(LeggiTabelleAdattive(TBenz, TGas, TRisult, TIsto), 0);

    EXPECT_EQ(TBenz, "b");
    EXPECT_EQ(TGas, "g");
    EXPECT_EQ(TRisult, "r");
    EXPECT_EQ(TIsto, "i");
    // The first failure ends it: link mode 2 stays in force.
    EXPECT_EQ(Comandi(b), (std::vector<int>{-4, 0x1B, 0x1C, 0x20, 0x1F}));
}

// A reply to 0x1C with status 0x04 counts as a failed read, and TGas receives none of it.
TEST_F(TabelleAdattiveTest, ARefusedReadIsAFailureNotATable)
{
    BancoSim b;
    Prepara(b);
    ASSERT_TRUE(b.ecu().addFault("cmd=0x1C status=0x04 once"));
    EXPECT_NE(LeggiTabelleAdattive(TBenz, TGas, TRisult, TIsto), 0);
    EXPECT_TRUE(TGas.isEmpty());
}

TEST_F(TabelleAdattiveTest, AGoodFrameWithoutTheCellsIsNoTable)
{
    // A valid frame, status 0, but no data: the pages would index bytes 6 to
    // 125 of it.
    BancoSim b;
    Prepara(b);
    TRisult = "r";
    ASSERT_TRUE(b.ecu().addFault("cmd=0x20 status=0x00 once"));
    // PipeDatiCorti is returned for a reply without room for the cells. Reading stops there, and
    // TBenz, read earlier, is still empty.
    EXPECT_EQ(LeggiTabelleAdattive(TBenz, TGas, TRisult, TIsto), PipeDatiCorti);
    EXPECT_EQ(TRisult, "r");
    EXPECT_TRUE(TBenz.isEmpty());
    EXPECT_EQ(Comandi(b), (std::vector<int>{-4, 0x1B, 0x1C, 0x20}));
}

// Pairs one clear function with the variable it empties, the command it should send and the ECU
// table it zeroes.
struct CasoAzzera {
    const char* nome;
    int32_t (*azzera)();
    QByteArray* tabella;
    int comando;
    int indiceEcu;
};

class AzzeraTest : public TabelleAdattiveTest, public ::testing::WithParamInterface<CasoAzzera> {};

// A clear sends one frame with no link-mode command around it. TRisult is cleared by 0x40 carrying
// 120 zero bytes, the same command that loads it from a file. The other three tables are cleared
// by commands that carry no data.
TEST_P(AzzeraTest, OneFrameClearsTheEcuTableAndEmptiesTheVariable)
{
    const auto c = GetParam();
    BancoSim b;
    Prepara(b);
    *c.tabella = "vecchia";

    ASSERT_EQ(c.azzera(), 0);

    EXPECT_TRUE(c.tabella->isEmpty());
    EXPECT_EQ(b.ecu().ram().adaptive[std::size_t(c.indiceEcu)], QByteArray(CelleTabellaAdattiva, 0));
    const auto p = Passi(b);
    ASSERT_EQ(p.size(), 1u); // no link-mode command
    EXPECT_EQ(p[0].ecu, c.comando);
    EXPECT_EQ(p[0].payload, c.comando == 0x40 ? QByteArray(120, 0) : QByteArray());
}

TEST_P(AzzeraTest, AFailedClearKeepsTheVariable)
{
    const auto c = GetParam();
    BancoSim b;
    Prepara(b);
    *c.tabella = "vecchia";
    // The command is formatted into the rule as two hex digits, zero padded.
    ASSERT_TRUE(b.ecu().addFault(QStringLiteral("cmd=0x%1 silent").arg(c.comando, 2, 16, QLatin1Char('0'))));

    EXPECT_NE(c.azzera(), 0);
    EXPECT_EQ(*c.tabella, "vecchia");
}

INSTANTIATE_TEST_SUITE_P(Tabelle, AzzeraTest,
                         ::testing::Values(CasoAzzera{"TBenz", AzzeraTBenz, &TBenz, 0x1D, 0},
                                           CasoAzzera{"TGas", AzzeraTGas, &TGas, 0x1E, 1},
                                           CasoAzzera{"TRisult", AzzeraTRisult, &TRisult, 0x40, 2},
                                           CasoAzzera{"TIsto", AzzeraTIsto, &TIsto, 0x3F, 3}),
                         [](const auto& i) { return std::string(i.param.nome); });

// --- current cell ----------------------------------------------------------

struct CasoCella {
    // Fields of one operating point, followed by the column and row expected for it.
    int32_t rpm;
    int32_t stato;  // message 1 field 37
    int32_t riga;   // message 1 field 50
    int32_t carico; // message 1 field 48
    int32_t passo;
    int32_t colonnaAttesa;
    int32_t rigaAttesa;
};

// Lets gtest name a failing case by its inputs.
void PrintTo(const CasoCella& c, std::ostream* os)
{
    *os << "rpm " << c.rpm << " state " << c.stato << " row " << c.riga << " load " << c.carico << " step "
        << c.passo;
}

class CellaTest : public TabelleAdattiveTest, public ::testing::WithParamInterface<CasoCella> {};

// The expected values fit column = rpm / 512 − 1 and row = load / step − 1, held to 0..7 and
// 0..14. For example, 1024 rpm gives 1, 4096 gives 7 and 9000 stays at 7; load 128 at step 64
// gives 1, and 1000 at step 128 gives 6. With bit 3 of the state set, the speed is the axis
// breakpoint at the row in field 50: row 8 gives 2560 rpm, column 4. Rows past the axis take the
// last breakpoint, and row −5 gives column 0.
TEST_P(CellaTest, CellOfTheOperatingPoint)
{
    const auto c = GetParam();
    for (int i = 0; i < PuntiAsseRpm; ++i)
        AsseRpm[std::size_t(i)] = static_cast<uint8_t>(i * 5); // breakpoint 8 = 40 (2560 rpm)
    auto& v = Messaggi[MsgLive].Valore;
    ASSERT_GT(v.size(), 50u);
    v[32] = c.rpm;
    v[37] = c.stato;
    v[50] = c.riga;
    v[48] = c.carico;
    PassoRigheMappa = c.passo;
    EXPECT_EQ(ColonnaMappaAdattiva(), c.colonnaAttesa);
    EXPECT_EQ(RigaMappaAdattiva(), c.rigaAttesa);
}

INSTANTIATE_TEST_SUITE_P(
    Confini, CellaTest,
    ::testing::Values(CasoCella{1023, 0, 0, 127, 64, 0, 0}, CasoCella{1024, 0, 0, 128, 64, 1, 1},
                      CasoCella{4095, 0, 0, 1000, 64, 6, 14}, CasoCella{4096, 0, 0, 1000, 128, 7, 6},
                      CasoCella{9000, 0, 0, 0, 64, 7, 0}, CasoCella{0, 0x09, 8, 960, 64, 4, 14},
                      CasoCella{0, 0x01, 8, 959, 64, 0, 13}, // bit 3 clear: the measured speed (0)
                      CasoCella{0, 0x09, 23, 64, 64, 7, 0},
                      CasoCella{0, 0x09, 99, 64, 64, 7, 0}, // row beyond the axis: its last breakpoint
                      CasoCella{0, 0x09, -5, 64, 64, 0, 0}, CasoCella{-3000, 0, 0, -64, 64, 0, 0}));

// --- result table from a configuration file ----------------------------------

// A stored result reply frame as the configuration file keeps it.
QString FrameRisultato(const QByteArray& celle)
{
    // Builds a reply as the configuration file stores it: six header bytes, the cells, and finally
    // the XOR of every earlier byte, all written as hex text.
    QByteArray f = QByteArray::fromHex("42017D2000");
    f.append(char(0x11));
    f += celle;
    uint8_t x = 0;
    for (char c : f)
        x ^= static_cast<uint8_t>(c);
    f.append(char(x));
    return StringaInHex(f);
}

// 120 cells counting down from 200, unlike the bytes Prepara puts in the ECU, so a loaded table
// can be told apart.
QByteArray Celle()
{
    QByteArray c;
    for (int i = 0; i < CelleTabellaAdattiva; ++i)
        c.append(char(200 - i));
    return c;
}

// Nothing here loads a table: a [TBenz] section with an empty [TRisult], a missing file, and a
// valid frame under [TGas] only. Each returns 0 with nothing sent to the ECU.
TEST_F(TabelleAdattiveTest, FileWithoutTheTableSendsNothing)
{
    BancoSim b;
    Prepara(b);
    const QString f = dir.filePath("senza.tun");
    ASSERT_TRUE(ScriviFileProva(f, "[TBenz]\r\n00\r\n[TRisult]\r\n\r\n"));
    EXPECT_EQ(LeggiMappeVcmRpmDafileEScarica(f), 0);
    EXPECT_EQ(LeggiMappeVcmRpmDafileEScarica(dir.filePath("manca.tun")), 0);
    ASSERT_TRUE(ScriviFileProva(f, "[TGas]\r\n" + FrameRisultato(Celle()).toLatin1() + "\r\n"));
    EXPECT_EQ(LeggiMappeVcmRpmDafileEScarica(f), 0);
    EXPECT_TRUE(Passi(b).empty());
}

// A header-only line, a frame cut to 200 hex digits and a frame containing non-hex digits each
// return 4 before any command is sent.
TEST_F(TabelleAdattiveTest, MalformedTableLineSendsNothing)
{
    BancoSim b;
    Prepara(b);
    const QString f = dir.filePath("corta.tun");
    for (const QByteArray& linea : {QByteArray("42017D200011FF"), FrameRisultato(Celle()).toLatin1().left(200),
                                    FrameRisultato(Celle()).toLatin1().replace(40, 2, "ZZ")}) {
        ASSERT_TRUE(ScriviFileProva(f, "[TRisult]\r\n" + linea + "\r\n"));
        EXPECT_EQ(LeggiMappeVcmRpmDafileEScarica(f), 4);
    }
    EXPECT_TRUE(Passi(b).empty());
}

// Field (2, 2) starts with bit 0x20 set, read into the local status copy. After the load, bit 0x08
// is set and 0x20 cleared. TRisult keeps its text, while TGas and TIsto are emptied as their ECU
// tables are cleared.
TEST_F(TabelleAdattiveTest, ResultTableFromFileReachesTheEcu)
{
    BancoSim b;
    Prepara(b);
    b.ecu().setField(2, 2, 0x20);
    ASSERT_TRUE(Transazione::LeggiMessaggio(MsgStato));
    TRisult = "in memoria";
    TGas = "g";
    TIsto = "i";
    b.PulisciTraccia();
    const QString f = dir.filePath("car.tun");
    ASSERT_TRUE(ScriviFileProva(f, "[TBenz]\r\n00\r\n[TRisult]\r\n" + FrameRisultato(Celle()).toLatin1() + "\r\n"));

    ASSERT_EQ(LeggiMappeVcmRpmDafileEScarica(f), 0);

    EXPECT_EQ(b.ecu().ram().adaptive[2], Celle());
    EXPECT_EQ(b.ecu().field(2, 2) & 0x28, 0x08);
    EXPECT_EQ(TRisult, "in memoria");
    EXPECT_TRUE(TGas.isEmpty());
    EXPECT_TRUE(TIsto.isEmpty());
    // Message 2 first, then gas clear, the table, histogram clear; mode back.
    std::vector<int> propri;
    for (const auto& p : Passi(b))
        if (p.ecu == 0x1E || p.ecu == 0x40 || p.ecu == 0x3F || p.ecu == 0x10)
            propri.push_back(p.ecu);
    EXPECT_EQ(propri, (std::vector<int>{0x10, 0x1E, 0x40, 0x3F}));
    const auto p = Passi(b);
    // The whole load runs in link mode 2 and ends back in the starting mode.
    EXPECT_TRUE(E_Modo(p.front(), 2));
    EXPECT_TRUE(E_Modo(p.back(), modoIniziale));
    for (const auto& x : p) {
        // The 0x40 frame carries only the 120 cells, without the stored header or the last byte.
        if (x.ecu == 0x40) {
            EXPECT_EQ(x.payload, Celle());
        }
    }
}

// When the ECU refuses the table, field (2, 2) gets 0x20 back with 0x08 clear, and the starting
// mode is still restored.
TEST_F(TabelleAdattiveTest, AFailedLoadPutsTheAdaptationBitsBack)
{
    BancoSim b;
    Prepara(b);
    b.ecu().setField(2, 2, 0x20);
    ASSERT_TRUE(Transazione::LeggiMessaggio(MsgStato));
    ASSERT_TRUE(b.ecu().addFault("cmd=0x40 status=0x04 once"));
    const QString f = dir.filePath("car.tun");
    ASSERT_TRUE(ScriviFileProva(f, "[TRisult]\r\n" + FrameRisultato(Celle()).toLatin1() + "\r\n"));
    b.PulisciTraccia();

    EXPECT_NE(LeggiMappeVcmRpmDafileEScarica(f), 0);

    EXPECT_EQ(b.ecu().field(2, 2) & 0x28, 0x20);
    EXPECT_TRUE(E_Modo(Passi(b).back(), modoIniziale));
}

// If the message write 0x10 gets no reply, the call returns 4, sends neither clear nor table, and
// restores the starting mode.
TEST_F(TabelleAdattiveTest, MessageTwoNotWrittenGives4AndSendsNoTable)
{
    BancoSim b;
    Prepara(b);
    ASSERT_TRUE(b.ecu().addFault("cmd=0x10 silent"));
    const QString f = dir.filePath("car.tun");
    ASSERT_TRUE(ScriviFileProva(f, "[TRisult]\r\n" + FrameRisultato(Celle()).toLatin1() + "\r\n"));

    EXPECT_EQ(LeggiMappeVcmRpmDafileEScarica(f), 4);

    for (const auto& p : Passi(b))
        EXPECT_TRUE(p.ecu != 0x1E && p.ecu != 0x40 && p.ecu != 0x3F);
    EXPECT_TRUE(E_Modo(Passi(b).back(), modoIniziale));
}

} // namespace
