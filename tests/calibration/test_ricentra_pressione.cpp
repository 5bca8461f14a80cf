// The pressure table re-centred on the measured pressure, and its
// "[COM_PRESS]" line read from a configuration file.
#include "calibration/RicentraPressione.h"
#include "calibration/Taratura.h"
#include "core/Globali.h"
#include "core/SetCom.h"
#include "files/FileConfigurazione.h"
#include "support/FileProva.h"

#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

// 15 pairs (pressure, per cent), the enable and the zero-point index.
std::vector<int32_t> Tabella(const std::vector<std::pair<int32_t, int32_t>>& coppie)
{
    // The 15 pairs fill indices 0 to 29 (pressure at 2k, per cent at 2k+1); the enable then sits
    // at 30 and the zero-point index at 31, a 32-value table.
    std::vector<int32_t> v;
    for (const auto& [p, c] : coppie) {
        v.push_back(p);
        v.push_back(c);
    }
    // Starts at 0 and 9, so the tests can see RicentraValoriPressione set both (the enable to 1).
    v.push_back(0); // enable
    v.push_back(9); // zero-point index
    return v;
}

std::vector<std::pair<int32_t, int32_t>> Coppie(int zero)
{
    std::vector<std::pair<int32_t, int32_t>> c;
    for (int k = 0; k < 15; ++k)
        c.push_back({400 + 200 * k, k == zero ? 0 : 20 - k});
    return c;
}

TEST(RicentraPressione, TheTableMovesAlongItsPressureAxis)
{
    // The zero point is pair 3; pairs 2 and 3 at 1000 and 1400; 1100 measured.
    auto coppie = Coppie(3);
    coppie[2].first = 1000;
    coppie[3].first = 1400;
    std::vector<int32_t> v = Tabella(coppie);
    const std::vector<int32_t> prima = v;
    // The shift is the measured value minus the midpoint of the zero pair and the pair before it:
    // 1100 - (1000 + 1400) / 2 = -100, so 1000 becomes 900 and 1400 becomes 1300.
    RicentraValoriPressione(1100, v);
    EXPECT_EQ(v[4], 900);
    EXPECT_EQ(v[6], 1300);
    for (int k = 0; k < 15; ++k) {
        // Every pressure moves by the same shift and is floored at 0.
        EXPECT_EQ(v[std::size_t(2 * k)], std::max(0, prima[std::size_t(2 * k)] - 100)) << k;
        EXPECT_EQ(v[std::size_t(2 * k + 1)], prima[std::size_t(2 * k + 1)]) << k; // per cents kept
    }
    EXPECT_EQ(v[30], 1);
    EXPECT_EQ(v[31], 3);
}

TEST(RicentraPressione, ZeroPointCases)
{
    struct Caso {
        const char* nome;
        int zero;        // -1: no pair with 0 %
        int32_t misura;
        int32_t indice;  // expected zero-point index
        int32_t spostamento;
    };
    // Pairs at 400 + 200 k: the half-gap b is 100.
    const Caso casi[] = {
        {"no zero point: pair 6", -1, 1500, 6, 1500 - 1400 - 100},
        {"zero at pair 0: pressures kept", 0, 1500, 0, 0},
        {"zero at pair 14", 14, 3000, 14, 3000 - 2999 - 1 + 0}, // set below
        {"low pressure: floored at 0", 5, 100, 5, 100 - 1200 - 100},
    };
    for (const Caso& k : casi) {
        auto coppie = Coppie(k.zero);
        std::vector<int32_t> v = Tabella(coppie);
        const std::vector<int32_t> prima = v;
        RicentraValoriPressione(k.misura, v);
        EXPECT_EQ(v[31], k.indice) << k.nome;
        EXPECT_EQ(v[30], 1) << k.nome;
        int32_t d = k.spostamento;
        if (k.zero == 14)
            d = k.misura - prima[26] - 100;
        for (int p = 0; p < 15; ++p)
            EXPECT_EQ(v[std::size_t(2 * p)], std::max(0, prima[std::size_t(2 * p)] + d)) << k.nome << " pair " << p;
    }
}

TEST(RicentraPressione, TooShortATableIsLeftAlone)
{
    // 20 values are fewer than the 32 of a full table, and the call must leave every one of them
    // as it was.
    std::vector<int32_t> v(20, 7);
    RicentraValoriPressione(1000, v);
    EXPECT_EQ(v, std::vector<int32_t>(20, 7));
}

class ComPress : public ::testing::Test {
protected:
    void SetUp() override
    {
        ReimpostaGlobaliCore();
        LeggiSetCom(QStringLiteral(SOURCE_DIR "/data/bin/SetCom.ini"));
        // Checks that the message list was read before any test indexes into it.
        ASSERT_GE(Messaggi.size(), 16u);
    }
    void TearDown() override { ReimpostaGlobaliCore(); }
    QTemporaryDir dir;
};

TEST_F(ComPress, TheLineIsReadOnlyWhenItIsAWholeMessageNineFrame)
{
    Messaggio m9 = Messaggi[MsgCompPressione];
    QByteArray dati;
    for (int k = 0; k < 15; ++k) {
        const int32_t p = 500 + 100 * k;
        // Each pair takes three bytes: the pressure's low byte, its high byte, then the per cent,
        // with pair 4 at 0 %.
        dati.append(char(p & 0xFF)).append(char(p >> 8)).append(char(k == 4 ? 0 : 20 - k));
    }
    uint8_t comando = 0;
    int lunghezza = 0;
    ASSERT_TRUE(FormaSezione(QStringLiteral("[COM_PRESS]"), comando, lunghezza));
    QByteArray payload(lunghezza, 0);
    // The payload has the section's length; data past it is cut, and a shorter payload stays
    // padded with zeros.
    for (int i = 0; i < lunghezza && i < dati.size(); ++i)
        payload[i] = dati[i];
    const QByteArray trama = TramaRisposta(comando, payload);
    const QString file = dir.filePath("t.xar");
    ScriviFileProva(file, "[INFO]\r\nx\r\n[COM_PRESS]\r\n" + trama.toHex().toUpper() + "\r\n");
    Messaggio m = m9;
    // Filled with 77 so that a read which writes no values is visible in the failing cases.
    m.Valore.assign(m.Valore.size(), 77);
    QString motivo;
    ASSERT_TRUE(LeggiComPressDaFile(file, m, &motivo)) << motivo.toStdString();
    EXPECT_EQ(m.Risposta, trama);

    // A damaged line (checksum broken), a missing line, a missing file: the
    // message keeps its values and the reason is given.
    QByteArray rotta = trama;
    // Flipping bits of the last byte breaks the frame's checksum while the line stays valid hex.
    rotta[rotta.size() - 1] = char(rotta[rotta.size() - 1] ^ 0x5A);
    const QString danneggiato = dir.filePath("d.xar");
    ScriviFileProva(danneggiato, "[COM_PRESS]\r\n" + rotta.toHex().toUpper() + "\r\n");
    const QString senza = dir.filePath("s.xar");
    ScriviFileProva(senza, "[INFO]\r\nx\r\n");
    for (const QString& f : {danneggiato, senza, dir.filePath("nessuno.xar")}) {
        Messaggio n = m9;
        n.Valore.assign(n.Valore.size(), 77);
        motivo.clear();
        EXPECT_FALSE(LeggiComPressDaFile(f, n, &motivo)) << f.toStdString();
        EXPECT_FALSE(motivo.isEmpty());
        // Each failing file leaves every value at 77 and gives a non-empty reason.
        EXPECT_EQ(n.Valore, std::vector<int32_t>(n.Valore.size(), 77));
    }
}

} // namespace
