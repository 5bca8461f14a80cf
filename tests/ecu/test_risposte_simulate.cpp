// Offline replies built from the local message copies.
#include "FixtureScritture.h"

#include "core/Codec.h"
#include "ecu/ErroriCompensazioni.h"
#include "ecu/Modifiche.h"
#include "ecu/RisposteSimulate.h"

namespace {

// Builds a message of n one-byte unsigned fields at positions 6, 7, and so on, with scale 1. Every
// field holds valore, so the payload is n bytes of that value.
Messaggio MessaggioDiByte(int n, int32_t valore)
{
    Messaggio m;
    for (int k = 0; k < n; ++k) {
        m.TipoCampo.push_back("UB");
        m.PosCampo.push_back(6 + k);
        m.ScalaCampo.push_back(1);
        m.Valore.push_back(valore);
    }
    return m;
}

// One table case gives the message's field count and value, the code put into the reply, and the
// expected frame in hex.
struct CasoRisposta {
    int campi;
    int32_t valore;
    uint8_t codice;
    const char* attesa; // hexadecimal, or the length when starting with '#'
};
class RispostaSimulata : public FixtureScritture, public ::testing::WithParamInterface<CasoRisposta> {};

TEST_P(RispostaSimulata, BuildsTheFrameTheEcuWouldSend)
{
    const CasoRisposta& c = GetParam();
    const QByteArray r = CreaRispostaSimulata(MessaggioDiByte(c.campi, c.valore), c.codice);
    EXPECT_EQ(r.toHex().toUpper(), QByteArray(c.attesa));
}

// Each expected frame reads 0x42, 0x01, a length equal to the payload plus 4, the code, a zero
// byte, the payload, and a last byte that makes the XOR of the whole frame 0. In the first case
// 42^01^04^0E^00 = 49.
INSTANTIATE_TEST_SUITE_P(Esempi, RispostaSimulata,
                         ::testing::Values(CasoRisposta{0, 0, 0x0E, "4201040E0049"},
                                           CasoRisposta{1, 5, 0x0D, "4201050D00054E"}));

TEST_F(FixtureScritture, AHundredBytePayloadGivesA106ByteFrame)
{
    // The 100 payload bytes plus 6 framing bytes give 106, and the length byte holds 100 + 4 =
    // 104.
    const QByteArray r = CreaRispostaSimulata(MessaggioDiByte(100, 0x5A), 0x6E);
    ASSERT_EQ(r.size(), 106);
    EXPECT_EQ(static_cast<uint8_t>(r[2]), 104);
    EXPECT_EQ(CalcolaChecksum(r), 0); // the XOR of the whole frame is 0
}

TEST_F(FixtureScritture, APayloadTheLengthByteCannotHoldGivesNoFrame)
{
    // With 251 bytes the length byte is 255, the largest value one byte holds. With 252 bytes it
    // would be 256, so no frame is built.
    EXPECT_EQ(CreaRispostaSimulata(MessaggioDiByte(251, 1), 0x0E).size(), 257);
    EXPECT_TRUE(CreaRispostaSimulata(MessaggioDiByte(252, 1), 0x0E).isEmpty());
}

TEST_F(FixtureScritture, AnOfflineEditReadsBackThroughTheDecoder)
{
    Messaggio& m3 = Messaggi[3];
    // Entries are value, field, mask. The 0x04 mask sets only that bit of field 33 and leaves its
    // other bits as they were.
    ModificheMessaggio3 = {{6, 1, 0}, {3, 0, 0}, {1, 33, 0x04}, {1234, 3, 0}};
    ASSERT_TRUE(ApplicaModificheOffline(3));

    EXPECT_EQ(static_cast<uint8_t>(m3.Risposta[3]), 0x0E);
    Messaggio letto = m3;
    // Filling the copy with -99 first means any field the decoder skips shows up as a mismatch.
    std::fill(letto.Valore.begin(), letto.Valore.end(), -99);
    ASSERT_TRUE(DecodificaRisposta(m3.Risposta, letto));
    EXPECT_EQ(letto.Valore, m3.Valore);
    EXPECT_EQ(letto.Valore[1], 6);
    EXPECT_EQ(letto.Valore[0], 3);
    EXPECT_EQ(letto.Valore[33] & 0x04, 0x04);
    EXPECT_EQ(letto.Valore[3], 1234);
    EXPECT_TRUE(FormaVuota(ModificheMessaggio3));
}

TEST_F(FixtureScritture, OfflineEditsUseEachMessagesReadCommandAndKeepTheLambdaList)
{
    // Each message is paired with the read command expected at byte 3 of its offline reply.
    const std::pair<int, uint8_t> casi[] = {{2, 0x0D}, {3, 0x0E}, {11, 0x41}, {12, 0x44}, {14, 0x62}, {15, 0x6E}};
    for (auto [n, codice] : casi) {
        ListaModifiche* l = ListaDelMessaggio(n);
        *l = {{1, 2, 0}};
        ASSERT_TRUE(ApplicaModificheOffline(n)) << n;
        EXPECT_EQ(static_cast<uint8_t>(Messaggi[size_t(n)].Risposta[3]), codice) << n;
        EXPECT_EQ(Messaggi[size_t(n)].Valore[2], 1) << n;
        // Message 11 keeps its list after the offline edit, while every other message here has its
        // list emptied.
        if (n == 11) {
            ASSERT_EQ(l->size(), 1u);
            EXPECT_EQ((*l)[0].Campo, 2);
        } else {
            EXPECT_TRUE(FormaVuota(*l)) << n;
        }
    }
    // Message 5 takes no offline edit.
    EXPECT_FALSE(ApplicaModificheOffline(5));
}

TEST_F(FixtureScritture, PreparedFramesBecomeRepliesOffline)
{
    // A delay table and a pressure table as the pages prepare them.
    Messaggio m6 = Messaggi[6];
    m6.Valore[0] = -10;
    m6.Valore[1] = 3000;
    QByteArray p6;
    CodificaMessaggio(p6, m6);
    TramaRitCom = CreaTrama(0x41, 0x02, 0x3D, p6);
    Messaggio m9 = Messaggi[9];
    m9.Valore.back() = 41;
    QByteArray p9;
    CodificaMessaggio(p9, m9);
    TramaComPress = CreaTrama(0x41, 0x02, 0x3B, p9);
    TramaComGas = CreaTrama(0x41, 0x02, 0x3A, QByteArray(32, 1));

    TramePreparateOffline(14);
    EXPECT_TRUE(TramaRitCom.isEmpty());
    // The 0x3D delay frame becomes a message 6 reply with code 0x3C and length 0x24, and the
    // prepared frame is used up.
    EXPECT_EQ(Messaggi[6].Risposta.left(5).toHex().toUpper(), QByteArray("4201243C00"));
    EXPECT_EQ(Messaggi[6].Valore[0], -10);
    EXPECT_EQ(Messaggi[6].Valore[1], m6.Valore[1]);

    // Only the pressure table is chosen: the gas table stays prepared.
    CompensazioneScelta = 3;
    TramePreparateOffline(15);
    EXPECT_TRUE(TramaComPress.isEmpty());
    EXPECT_FALSE(TramaComGas.isEmpty());
    EXPECT_EQ(Messaggi[9].Risposta.left(5).toHex().toUpper(), QByteArray("4201443800"));
    EXPECT_EQ(CalcolaChecksum(Messaggi[9].Risposta), 0);
    EXPECT_EQ(Messaggi[9].Valore.back(), 41);
}

} // namespace
