// Error block, changeover delays and compensation tables against the
// simulated ECU.
#include "FixtureScritture.h"
#include "support/TracciaEcu.h"

#include "core/Codec.h"
#include "core/ModGlobFunct.h"
#include "core/Pipe.h"
#include "ecu/ErroriCompensazioni.h"
#include "ecu/Transazione.h"
#include "sim/SimEcu.h"
#include "support/BancoSim.h"

namespace {

class ErroriCompensazioniTest : public FixtureScritture {
protected:
    // The pipe is put in link mode 1 before the trace is cleared, so a mode-1 step at the end of
    // an operation shows the restore.
    void Prepara(BancoSim& b)
    {
        ASSERT_TRUE(b.Connetti());
        QByteArray r;
        ASSERT_EQ(InviaComando(CmdPipeModoLink, QByteArray(1, 1), AttesaPipe_usec, r), PipeOk);
        b.PulisciTraccia();
    }

    // Time of the first request carrying that ECU command, and of the reply
    // that follows it.
    static double TempoRichiesta(const BancoSim& b, int ecu)
    {
        // A request matches when byte 2 is 6 and byte 11 is the ECU command; entries of 11 bytes
        // or fewer are skipped, and -1 means no match.
        for (const VocePipe& v : b.Traccia())
            if (v.richiesta && v.byte.size() > 11 && v.byte[2] == 6 && static_cast<uint8_t>(v.byte[11]) == ecu)
                return v.tUsec;
        return -1;
    }
    static double TempoRisposta(const BancoSim& b, int ecu)
    {
        // dopo is re-evaluated at each request, so only a reply that directly follows a matching
        // request is returned.
        bool dopo = false;
        for (const VocePipe& v : b.Traccia()) {
            if (v.richiesta)
                dopo = v.byte.size() > 11 && v.byte[2] == 6 && static_cast<uint8_t>(v.byte[11]) == ecu;
            else if (dopo)
                return v.tUsec;
        }
        return -1;
    }

    // Each compensation frame prepared from the message as the ECU holds it,
    // with its first value changed.
    static void PreparaTutte(BancoSim& b)
    {
        // Each frame global is paired with the message its layout writes: gas 8, rid 7, press 9,
        // smag 13.
        const std::pair<QByteArray*, int> tabelle[] = {
            {&TramaComGas, 8}, {&TramaComRid, 7}, {&TramaComPress, 9}, {&TramaComSmag, 13}};
        for (auto [trama, n] : tabelle) {
            QByteArray dati = b.ecu().messageData(n);
            // Bumping the first byte makes each frame differ from the ECU's data, so a write that
            // arrives can be told from one that did not.
            dati[0] = static_cast<char>(dati[0] + 1);
            *trama = CreaTrama(0x41, 0x02, static_cast<uint8_t>(sim::layout(n).writeCmd), dati);
        }
    }
};

TEST_F(ErroriCompensazioniTest, ReadingTheErrorBlock)
{
    BancoSim b;
    Prepara(b);
    b.ecu().setField(4, 40, 2);
    LeggiErrori();
    const auto p = Passi(b);
    ASSERT_EQ(p.size(), 3u);
    EXPECT_TRUE(E_Modo(p[0], 2));
    EXPECT_EQ(p[1].ecu, 0x0F);
    EXPECT_TRUE(E_Modo(p[2], 1));
    EXPECT_EQ(Messaggi[4].Valore[40], 2);
    // The stored reply is the whole frame: 64 data bytes plus 6.
    EXPECT_EQ(Messaggi[4].Risposta.size(), 64 + 6);
}

class LetturaErroriFallita : public ErroriCompensazioniTest, public ::testing::WithParamInterface<const char*> {};

TEST_P(LetturaErroriFallita, LeavesMessage4AndModeTwo)
{
    BancoSim b;
    Prepara(b);
    Messaggi[4].Risposta = "old";
    Messaggi[4].Valore[40] = 7;
    ASSERT_TRUE(b.ecu().addFault(GetParam()));
    LeggiErrori();
    const auto p = Passi(b);
    ASSERT_EQ(p.size(), 2u); // no mode restore after a failed read
    // A failed read leaves the stored reply and the decoded value as they were.
    EXPECT_EQ(Messaggi[4].Risposta, QByteArray("old"));
    EXPECT_EQ(Messaggi[4].Valore[40], 7);
}

// No reply; a refusal (a valid frame without data); a cut frame.
INSTANTIATE_TEST_SUITE_P(Guasti, LetturaErroriFallita,
                         ::testing::Values("cmd=0x0F silent", "cmd=0x0F status=0x02", "cmd=0x0F truncate=20"));

TEST_F(ErroriCompensazioniTest, ClearingWaits250msBeforeReadingBack)
{
    BancoSim b;
    Prepara(b);
    b.ecu().setField(4, 40, 2);
    ASSERT_TRUE(CancellaErrori());
    const auto p = Passi(b);
    ASSERT_EQ(p.size(), 4u);
    EXPECT_TRUE(E_Modo(p[0], 2));
    EXPECT_EQ(p[1].ecu, 0x14);
    EXPECT_EQ(p[2].ecu, 0x0F);
    EXPECT_TRUE(E_Modo(p[3], 1));
    // The read-back request follows the reply to the clear by at least 250'000 usec.
    EXPECT_GE(TempoRichiesta(b, 0x0F) - TempoRisposta(b, 0x14), 250000.0);
    EXPECT_EQ(b.ecu().get(4, 40), 0);
    EXPECT_EQ(Messaggi[4].Valore[40], 0);
}

TEST_F(ErroriCompensazioniTest, AClearWithoutReplyGivesFalseWithoutWaitingOrReading)
{
    BancoSim b;
    Prepara(b);
    ASSERT_TRUE(b.ecu().addFault("cmd=0x14 silent"));
    EXPECT_FALSE(CancellaErrori());
    const auto p = Passi(b);
    ASSERT_EQ(p.size(), 2u);
    EXPECT_EQ(p[1].ecu, 0x14);
    // Checked on the bench clock, no 250 ms wait follows the unanswered clear.
    EXPECT_LT(b.orologio.Usec() - TempoRisposta(b, 0x14), 250000.0);
}

TEST_F(ErroriCompensazioniTest, ChangeoverDelaysAreSentAndReadBackWithoutModeCommands)
{
    BancoSim b;
    Prepara(b);
    QByteArray dati = b.ecu().messageData(6);
    // Changing byte 2 makes the written block distinguishable from what the ECU already held.
    dati[2] = 0x11;
    TramaRitCom = CreaTrama(0x41, 0x02, 0x3D, dati);
    ASSERT_TRUE(ScriviRitardoCommutazione());
    const auto p = Passi(b);
    ASSERT_EQ(p.size(), 2u);
    EXPECT_EQ(p[0].ecu, 0x3D);
    EXPECT_EQ(p[1].ecu, 0x3C);
    EXPECT_EQ(b.ecu().messageData(6), dati);
    // The read-back reply stores the 32 data bytes from offset 5 on.
    EXPECT_EQ(Messaggi[6].Risposta.mid(5, 32), dati);
    EXPECT_FALSE(TramaRitCom.isEmpty()); // kept for a second post
}

TEST_F(ErroriCompensazioniTest, NothingPreparedIsNothingSent)
{
    BancoSim b;
    Prepara(b);
    EXPECT_FALSE(ScriviRitardoCommutazione());
    EXPECT_TRUE(Passi(b).empty());
}

struct CasoScelta {
    int scelta;
    std::vector<int> comandi;
    bool esito;
};
class SceltaCompensazioni : public ErroriCompensazioniTest, public ::testing::WithParamInterface<CasoScelta> {};

TEST_P(SceltaCompensazioni, SendsTheChosenTablesInOrder)
{
    BancoSim b;
    Prepara(b);
    PreparaTutte(b);
    // The frames are copied before the call, since ScriviCompensazioni may change the globals.
    const QByteArray trame[] = {TramaComGas, TramaComRid, TramaComPress, TramaComSmag};
    const int messaggi[] = {8, 7, 9, 13};
    QByteArray prima[4];
    for (int i = 0; i < 4; ++i)
        prima[i] = b.ecu().messageData(messaggi[i]);
    CompensazioneScelta = GetParam().scelta;

    EXPECT_EQ(ScriviCompensazioni(), GetParam().esito);

    std::vector<int> inviati;
    for (const PassoPipe& p : Passi(b))
        inviati.push_back(p.ecu);
    EXPECT_EQ(inviati, GetParam().comandi);
    for (int i = 0; i < 4; ++i) {
        const bool scelta = GetParam().scelta == 0 || GetParam().scelta == i + 1;
        // A frame is 4 header bytes, the data and one checksum byte, so the data is size-5 bytes
        // from offset 4; a 69-byte frame gives 64.
        EXPECT_EQ(b.ecu().messageData(messaggi[i]), scelta ? trame[i].mid(4, trame[i].size() - 5) : prima[i]) << i;
    }
}

// Each table is a write followed by its read: gas 0x3A/0x37, rid 0x39/0x36, press 0x3B/0x38, smag
// 0x5E/0x5D; choice 0 sends all four, 5 and -1 send nothing and fail.
INSTANTIATE_TEST_SUITE_P(Scelte, SceltaCompensazioni,
                         ::testing::Values(CasoScelta{0, {0x3A, 0x37, 0x39, 0x36, 0x3B, 0x38, 0x5E, 0x5D}, true},
                                           CasoScelta{1, {0x3A, 0x37}, true}, CasoScelta{2, {0x39, 0x36}, true},
                                           CasoScelta{3, {0x3B, 0x38}, true}, CasoScelta{4, {0x5E, 0x5D}, true},
                                           CasoScelta{5, {}, false}, CasoScelta{-1, {}, false}));

TEST_F(ErroriCompensazioniTest, AFailingPressureFrameStopsTheRest)
{
    BancoSim b;
    Prepara(b);
    PreparaTutte(b);
    const QByteArray p9 = b.ecu().messageData(9), p13 = b.ecu().messageData(13);
    ASSERT_TRUE(b.ecu().addFault("cmd=0x3B silent"));
    CompensazioneScelta = 0;
    EXPECT_FALSE(ScriviCompensazioni());
    // Gas and rid, sent before the pressure frame, were written; pressure and smag keep their old
    // data.
    EXPECT_EQ(b.ecu().messageData(8), TramaComGas.mid(4, 32));
    EXPECT_EQ(b.ecu().messageData(7), TramaComRid.mid(4, 32));
    EXPECT_EQ(b.ecu().messageData(9), p9);
    EXPECT_EQ(b.ecu().messageData(13), p13);
    EXPECT_EQ(Passi(b).back().ecu, 0x3B);
}

TEST_F(ErroriCompensazioniTest, PressureFrameWithANewLastValue)
{
    BancoSim b;
    Prepara(b);
    ASSERT_TRUE(Transazione::LeggiMessaggio(9));
    const std::vector<int32_t> valori = Messaggi[9].Valore;

    PreparaTramaComPress(41);

    // Preparing the frame leaves the message-9 table untouched.
    EXPECT_EQ(Messaggi[9].Valore, valori);
    ASSERT_EQ(TramaComPress.size(), 64 + 5);
    EXPECT_EQ(TramaComPress.left(4).toHex().toUpper(), QByteArray("4102433B"));
    // CalcolaChecksum run over the whole frame, checksum byte included, gives 0.
    EXPECT_EQ(CalcolaChecksum(TramaComPress), 0);
    QByteArray atteso = b.ecu().messageData(9);
    // The new last value, 41, goes into data bytes 62 and 63 as 41 then 0.
    atteso[62] = 41;
    atteso[63] = 0;
    EXPECT_EQ(TramaComPress.mid(4, 64), atteso);

    CompensazioneScelta = 3;
    ASSERT_TRUE(ScriviCompensazioni());
    EXPECT_EQ(b.ecu().get(9, 31), 41);
    // After the write with choice 3, the read-back puts 41 into the table's last value.
    EXPECT_EQ(Messaggi[9].Valore.back(), 41);
}

} // namespace
