// The simulated ECU's map memory, parameter block, axis vectors and adaptive
// tables: what each command accepts, refuses and changes.
#include "sim/SimEcu.h"

#include <gtest/gtest.h>

using sim::SimEcu;

namespace {

// Uses the same framing as the fuel tests; the payload defaults to empty for commands that take
// none.
QByteArray richiesta(uint8_t cmd, const QByteArray& payload = QByteArray())
{
    QByteArray f;
    f.append(char(0x41)).append(char(0x02)).append(char(payload.size() + 3)).append(char(cmd)).append(payload);
    f.append(char(sim::xorOf(f)));
    return f;
}

// A three-byte payload. For the map and vector commands it carries a little-endian offset (low
// byte, then high) and then a length. For example, tre(74, 1, 110) means offset 330, length 110.
QByteArray tre(int a, int b, int c)
{
    QByteArray p;
    p.append(char(a)).append(char(b)).append(char(c));
    return p;
}

struct Banco {
    SimEcu ecu;
    double t = 0;
    // Status byte and data of the reply.
    std::pair<int, QByteArray> invia(uint8_t cmd, const QByteArray& payload = QByteArray())
    {
        // Each request is stamped 100 ms after the previous one.
        t += 100000;
        const QByteArray f = ecu.receive(richiesta(cmd, payload), t).frame;
        // The status byte is at index 4 and the data runs from index 5 to just before the final
        // byte, so a 6-byte reply carries no data.
        EXPECT_GE(f.size(), 6);
        if (f.size() < 6)
            return {-1, {}};
        return {uint8_t(f[4]), f.mid(5, f.size() - 6)};
    }
};

struct CasoStato {
    const char* nome;
    uint8_t cmd;
    QByteArray payload;
    // Expected status: 0 means accepted. The cases here use 2 for a payload of the wrong size and
    // 3 for an offset or length out of range.
    int stato;
};

class StatiComandi : public ::testing::TestWithParam<CasoStato> {};

TEST_P(StatiComandi, StatusOfTheReply)
{
    Banco b;
    // The map is copied first so the test can show that a refused command leaves it untouched.
    const QByteArray mappa = b.ecu.ram().map;
    const auto [stato, dati] = b.invia(GetParam().cmd, GetParam().payload);
    EXPECT_EQ(stato, GetParam().stato);
    if (stato != 0) {
        EXPECT_TRUE(dati.isEmpty());
        EXPECT_EQ(b.ecu.ram().map, mappa);
    }
}

// Worked bounds: map offset 184+256=440 plus 112 ends at 552 and is accepted, while 441+112 and
// 512+2 go past it. The rpm vector ends at 128, so 64+65 and offset 256 are refused. The tinj
// vector ends at 180, so 90+90 is accepted and 100+90 is refused.
INSTANTIATE_TEST_SUITE_P(
    Casi, StatiComandi,
    ::testing::Values(CasoStato{"MapReadLastChunk", 0x12, tre(184, 1, 112), 0},
                      CasoStato{"MapReadBeyondTheEnd", 0x12, tre(185, 1, 112), 3},
                      CasoStato{"MapReadLengthZero", 0x12, tre(0, 0, 0), 3},
                      CasoStato{"MapReadShortPayload", 0x12, QByteArray(2, 0), 2},
                      CasoStato{"MapWriteMissingBytes", 0x13, tre(0, 0, 4) + QByteArray(3, 1), 2},
                      CasoStato{"MapWriteBeyondTheEnd", 0x13, tre(40, 2, 2) + QByteArray(2, 1), 3},
                      CasoStato{"BlockWriteShort", 0x32, QByteArray(15, 1), 2},
                      CasoStato{"BlockReadWithPayload", 0x31, QByteArray(1, 0), 2},
                      CasoStato{"RpmVectorBeyond128", 0x4B, tre(64, 0, 65), 3},
                      CasoStato{"RpmVectorOffsetHigh", 0x4B, tre(0, 1, 4), 3},
                      CasoStato{"TinjVectorSecondHalf", 0x4E, tre(90, 0, 90), 0},
                      CasoStato{"TinjWriteBeyond180", 0x4F, tre(100, 0, 90) + QByteArray(90, 1), 3},
                      CasoStato{"ResultWriteShort", 0x40, QByteArray(119, 0), 2},
                      CasoStato{"ClearWithPayload", 0x1D, QByteArray(1, 0), 2}),
    [](const auto& i) { return std::string(i.param.nome); });

TEST(SimMappa, WrittenChunkIsReadBack)
{
    Banco b;
    QByteArray dati(110, 0);
    // i*3 goes past 127 and wraps when cast to char; the comparisons are byte-for-byte, so this
    // does no harm.
    for (int i = 0; i < 110; ++i)
        dati[i] = char(i * 3);
    ASSERT_EQ(b.invia(0x13, tre(74, 1, 110) + dati).first, 0);
    // Offset 74+256=330 places the written chunk at bytes 330 to 439 of the map.
    EXPECT_EQ(b.ecu.ram().map.mid(330, 110), dati);
    const auto [stato, letti] = b.invia(0x12, tre(74, 1, 110));
    EXPECT_EQ(stato, 0);
    EXPECT_EQ(letti, dati);
}

TEST(SimMappa, BlockAndVectorsAreStoredAsSent)
{
    Banco b;
    QByteArray blocco(16, 0);
    for (int i = 0; i < 16; ++i)
        blocco[i] = char(0xF0 + i);
    // The block is 16 bytes: the case with 15 bytes is refused with status 2.
    ASSERT_EQ(b.invia(0x32, blocco).first, 0);
    EXPECT_EQ(b.invia(0x31).second, blocco);

    ASSERT_EQ(b.invia(0x4C, tre(64, 0, 64) + QByteArray(64, 23)).first, 0);
    EXPECT_EQ(b.invia(0x4B, tre(64, 0, 64)).second, QByteArray(64, 23));
    ASSERT_EQ(b.invia(0x4F, tre(0, 0, 90) + QByteArray(90, 0)).first, 0);
    EXPECT_EQ(b.ecu.ram().tinjVector.left(90), QByteArray(90, 0));
}

TEST(SimAdattive, ReadCarriesTheCountOfNonZeroCellsThenTheCells)
{
    Banco b;
    // Table t gets t+1 non-zero cells, at indices 0, 10, 20 and so on. The reply is 121 bytes:
    // that count, then all 120 cells.
    const uint8_t letture[4] = {0x1B, 0x1C, 0x20, 0x1F};
    for (int t = 0; t < 4; ++t) {
        SCOPED_TRACE(t);
        QByteArray celle(120, 0);
        for (int i = 0; i <= t; ++i)
            celle[i * 10] = char(i + 1);
        b.ecu.ram().adaptive[std::size_t(t)] = celle;
        const auto [stato, dati] = b.invia(letture[t]);
        EXPECT_EQ(stato, 0);
        ASSERT_EQ(dati.size(), 121);
        EXPECT_EQ(dati[0], char(t + 1));
        EXPECT_EQ(dati.mid(1), celle);
    }
}

TEST(SimAdattive, ClearsAndTheResultWrite)
{
    Banco b;
    // Every byte of every adaptive table is set to 7, so a clear shows up as a change to zeros.
    for (auto& a : b.ecu.ram().adaptive)
        a.fill(7);
    const struct {
        uint8_t cmd;
        int tabella;
    } azzera[] = {{0x1D, 0}, {0x1E, 1}, {0x3F, 3}};
    for (const auto& c : azzera) {
        ASSERT_EQ(b.invia(c.cmd).first, 0);
        EXPECT_EQ(b.ecu.ram().adaptive[std::size_t(c.tabella)], QByteArray(120, 0));
    }
    // No clear command here touches table 2; it is changed only by the 0x40 result write, which
    // needs all 120 bytes.
    EXPECT_EQ(b.ecu.ram().adaptive[2], QByteArray(120, 7));
    QByteArray r(120, 0);
    // The last cell holds -5 as a signed byte and must read back unchanged.
    r[119] = char(-5);
    ASSERT_EQ(b.invia(0x40, r).first, 0);
    EXPECT_EQ(b.ecu.ram().adaptive[2], r);
}

} // namespace
