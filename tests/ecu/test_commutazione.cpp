// Fuel changeover and injector state steps against the simulated ECU.
#include "core/Globali.h"
#include "core/SetCom.h"
#include "ecu/Commutazione.h"
#include "ecu/Transazione.h"
#include "sim/SimEcu.h"
#include "support/BancoSim.h"
#include "support/TracciaEcu.h"

#include <gtest/gtest.h>

namespace {

// One step of the pipe trace with the time its request was sent.
struct PassoTempo {
    double t = 0;
    PassoPipe passo;
};

std::vector<PassoTempo> PassiConTempo(const BancoSim& b)
{
    std::vector<PassoTempo> v;
    const std::vector<PassoPipe> passi = Passi(b);
    std::size_t k = 0;
    for (const VocePipe& x : b.Traccia())
        if (x.richiesta)
            v.push_back({x.tUsec, passi.at(k++)});
    return v;
}

std::vector<PassoTempo> SoloEcu(const std::vector<PassoTempo>& v, int comando)
{
    std::vector<PassoTempo> r;
    for (const PassoTempo& p : v)
        if (p.passo.ecu == comando)
            r.push_back(p);
    return r;
}

// A one-byte field of a written block (the payload is the message's data bytes).
int CampoScritto(const QByteArray& payload, int messaggio, int campo)
{
    // The payload holds only the message's data bytes, so the field's frame position is shifted
    // back by 6; a field at position 10, for instance, is payload byte 4.
    const int posizione = Messaggi[messaggio].PosCampo[static_cast<std::size_t>(campo)] - 6;
    // The cast keeps a byte such as 0x80 at 128 rather than a negative char.
    return static_cast<uint8_t>(payload.at(posizione));
}

class CommutazioneTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The globals are reset both before and after each test, so a pending injector request or
        // a table left by one test cannot leak into the next.
        ReimpostaGlobaliProgramma();
        ASSERT_NO_FATAL_FAILURE(CaricaSetComSpedito());
    }
    void TearDown() override { ReimpostaGlobaliProgramma(); }

    // Connects with the engine idling; message 3 read into the table.
    void Prepara(BancoSim& b, bool motoreAcceso = true)
    {
        // Prepara asserts from inside a helper, so a failure here returns only from Prepara; the
        // test goes on with what was set up so far.
        ASSERT_TRUE(b.Connetti());
        if (motoreAcceso) {
            b.ecu().keyOn();
            ASSERT_TRUE(b.ecu().start());
        }
        b.Avanza(2000);
        // Message 3 is read here so that the changeover and injector code starts from a table that
        // matches the simulated ECU.
        ASSERT_TRUE(Transazione::LeggiMessaggio(MsgConfigurazione));
        // The link mode is captured now, so each test can check that its last pipe step puts this
        // mode back.
        modoIniziale = ModoLink;
        // Clearing the trace leaves only the traffic of the operation under test for Passi and
        // PassiConTempo.
        b.PulisciTraccia();
    }

    static void SuGas(sim::SimEcu& ecu)
    {
        // Fields 0 and 1 of message 2 are the requested and in-use fuel, as the changeover cases
        // set them; 3 in both puts the ECU on gas.
        ecu.setField(2, 0, 3);
        ecu.setField(2, 1, 3);
    }

    // The injector request as the setup page leaves it for the cycle.
    static void Richiedi(uint8_t tipo, uint8_t valore, int16_t stato)
    {
        TipoRichiestaIniettori = tipo;
        ValoreRichiestaIniettori = valore;
        StatoRichiestoIniettori = stato;
    }
    // The request is closed once served, whatever came of it.
    static bool RichiestaChiusa() { return TipoRichiestaIniettori == 0 && StatoRichiestoIniettori == -1; }

    // Stays -1 until Prepara has run.
    int modoIniziale = -1;
};

TEST(CarburanteObiettivo, GasOnlyFromPetrolWhenPetrolOrAnUnfinishedGasIsRequested)
{
    // The target is 3 only when the fuel in use is 0 and either 0 is requested, or 3 is requested
    // with injector 1 at code 1; every other row, including in-use 1 or 3, gives 0.
    const struct {
        int richiesto, inUso, iniettore1, obiettivo;
    } casi[] = {
        {0, 0, 1, 3}, {0, 0, 0, 3}, {3, 0, 1, 3}, {3, 0, 3, 0}, {3, 0, 0, 0},
        {3, 3, 3, 0}, {0, 3, 3, 0}, {3, 1, 1, 0},
    };
    // The streamed inputs name the failing row, since all rows share one loop.
    for (const auto& c : casi)
        EXPECT_EQ(CarburanteObiettivo(c.richiesto, c.inUso, c.iniettore1), c.obiettivo)
            << c.richiesto << " " << c.inUso << " " << c.iniettore1;
}

TEST_F(CommutazioneTest, ChangeoverFollowsTheTargetAndHandsTheControlBack)
{
    const struct {
        const char* nome;
        int richiesto, inUso, codice1, obiettivo;
    } casi[] = {
        {"petrol to gas", 0, 0, 1, 3},
        {"gas requested, injector 1 at its first step", 3, 0, 1, 3},
        {"gas to petrol", 3, 3, 3, 0},
    };
    for (const auto& c : casi) {
        SCOPED_TRACE(c.nome);
        // A fresh bench per case keeps one case's trace and ECU fields out of the next.
        BancoSim b;
        Prepara(b);
        b.ecu().setField(2, 0, c.richiesto);
        b.ecu().setField(2, 1, c.inUso);
        // Field 16 of message 3 is injector 1's code, the one the target rule reads.
        b.ecu().setField(3, 16, c.codice1);
        // A copy is taken so the test can show the changeover writes through the ECU only and
        // leaves the message-2 table as it was.
        const std::vector<int32_t> m2Prima = Messaggi[MsgStato].Valore;

        EXPECT_TRUE(CommutaCarburante());

        EXPECT_EQ(*b.ecu().get(2, 1), c.obiettivo);
        EXPECT_EQ(*b.ecu().get(2, 0), c.obiettivo);
        EXPECT_EQ(*b.ecu().get(2, 2) & 1, 0) << "the control bit is handed back";
        EXPECT_EQ(Messaggi[MsgStato].Valore, m2Prima) << "the message table is not changed";

        const auto p = PassiConTempo(b);
        ASSERT_GE(p.size(), 2u);
        // The first step switches the pipe to mode 2, and the last step restores the mode captured
        // by Prepara.
        EXPECT_TRUE(E_Modo(p.front().passo, 2));
        EXPECT_TRUE(E_Modo(p.back().passo, modoIniziale));
        const auto scritture = SoloEcu(p, 0x10);
        ASSERT_EQ(scritture.size(), 3u);
        // handshake, order, release
        EXPECT_EQ(CampoScritto(scritture[0].passo.payload, 2, 2) & 1, 1);
        EXPECT_EQ(CampoScritto(scritture[0].passo.payload, 2, 0), c.richiesto);
        EXPECT_EQ(CampoScritto(scritture[1].passo.payload, 2, 2) & 1, 1);
        EXPECT_EQ(CampoScritto(scritture[1].passo.payload, 2, 0), c.obiettivo);
        EXPECT_EQ(CampoScritto(scritture[2].passo.payload, 2, 2) & 1, 0);
        EXPECT_EQ(CampoScritto(scritture[2].passo.payload, 2, 0), c.obiettivo);
        // The order follows the handshake by at least 500'000 usec on the trace clock.
        EXPECT_GE(scritture[1].t - scritture[0].t, 500'000);
    }
}

TEST_F(CommutazioneTest, ControlBitAlreadySetGivesOneWriteAndNoPoll)
{
    BancoSim b;
    Prepara(b);
    // With the control bit already set there is no handshake to make and no bit to release.
    b.ecu().setField(2, 2, 0x01);

    EXPECT_TRUE(CommutaCarburante());

    const auto p = PassiConTempo(b);
    const auto scritture = SoloEcu(p, 0x10);
    ASSERT_EQ(scritture.size(), 1u);
    // The single write is the order itself, carrying target 3.
    EXPECT_EQ(CampoScritto(scritture[0].passo.payload, 2, 0), 3);
    EXPECT_EQ(SoloEcu(p, 0x0D).size(), 2u) << "the two reads, no poll";
    EXPECT_TRUE(E_Modo(p.back().passo, modoIniziale));
    b.Avanza(100);
    // The bit was not set by the changeover, so it is left set after it.
    EXPECT_EQ(*b.ecu().get(2, 2) & 1, 1) << "the bit stays set";
    EXPECT_EQ(*b.ecu().get(2, 1), 3);
}

TEST_F(CommutazioneTest, EcuThatNeverReachesTheTargetIsPolledEightTimesThenReleasedAndFails)
{
    BancoSim b;
    Prepara(b);
    ASSERT_TRUE(b.ecu().addFault(QStringLiteral("always changeover-refused")));

    EXPECT_FALSE(CommutaCarburante());

    const auto p = PassiConTempo(b);
    const auto letture = SoloEcu(p, 0x0D);
    // Two reads come before the order; the eight more are the polls for a target the refusing ECU
    // never reports.
    ASSERT_EQ(letture.size(), 2u + 8u);
    const auto scritture = SoloEcu(p, 0x10);
    ASSERT_EQ(scritture.size(), 3u);
    // The polls come after the order, 250 ms apart (plus one exchange).
    EXPECT_GE(letture[2].t - scritture[1].t, 750'000);
    for (std::size_t i = 3; i < letture.size(); ++i) {
        const double passo = letture[i].t - letture[i - 1].t;
        EXPECT_GE(passo, 250'000);
        EXPECT_LT(passo, 300'000);
    }
    // The release write comes at least 500'000 usec after the last poll and still clears the
    // control bit.
    EXPECT_GE(scritture[2].t - letture.back().t, 500'000);
    EXPECT_EQ(CampoScritto(scritture[2].passo.payload, 2, 2) & 1, 0);
    EXPECT_EQ(*b.ecu().get(2, 2) & 1, 0) << "the bit is cleared";
    // The refused order leaves the fuel in use at 0.
    EXPECT_EQ(*b.ecu().get(2, 1), 0);
    EXPECT_TRUE(E_Modo(p.back().passo, modoIniziale));
}

// A failure hands the control back and lets no order slip in: a read lost
// after the handshake puts the bit back in a last write; one lost before it
// leaves nothing to repair.
struct CasoGuastoCommutazione {
    const char* nome;
    const char* guasto;
    std::size_t scritture; // writes of message 2
};

// A parametrised fixture over the same setup as CommutazioneTest, one instance per fault case.
class GuastoCommutazione : public CommutazioneTest, public ::testing::WithParamInterface<CasoGuastoCommutazione> {};

TEST_P(GuastoCommutazione, HandsTheControlBackWithNoOrder)
{
    const CasoGuastoCommutazione& c = GetParam();
    BancoSim b;
    Prepara(b);
    ASSERT_TRUE(b.ecu().addFault(QString::fromLatin1(c.guasto)));

    EXPECT_FALSE(CommutaCarburante());

    const auto p = PassiConTempo(b);
    const auto scritture = SoloEcu(p, 0x10);
    ASSERT_EQ(scritture.size(), c.scritture);
    // When no write was sent, the ECU state is not checked.
    if (!scritture.empty()) {
        EXPECT_EQ(CampoScritto(scritture.back().passo.payload, 2, 2) & 1, 0);
        EXPECT_EQ(CampoScritto(scritture.back().passo.payload, 2, 0), 0) << "no order slips in";
        EXPECT_EQ(*b.ecu().get(2, 2) & 1, 0);
        EXPECT_EQ(*b.ecu().get(2, 1), 0);
    }
    EXPECT_TRUE(E_Modo(p.back().passo, modoIniziale));
}

// The name generator uses nome as the test name, so each nome must be a valid identifier.
INSTANTIATE_TEST_SUITE_P(
    Commutazione, GuastoCommutazione,
    ::testing::Values(
        // The second read of message 2 (after the handshake write) is lost.
        CasoGuastoCommutazione{"FailedReadAfterTheHandshakePutsTheBitBack", "cmd=0x0d nth=2 silent once", 2u},
        CasoGuastoCommutazione{"FailureBeforeTheHandshakeSendsNoRepair", "cmd=0x0e silent once", 0u}),
    [](const ::testing::TestParamInfo<CasoGuastoCommutazione>& i) { return std::string(i.param.nome); });

// --- injector states -----------------------------------------------------------

TEST_F(CommutazioneTest, NoRequestSendsNothing)
{
    BancoSim b;
    Prepara(b);
    // After the reset no request type is set, so ImpostaIniettori returns false without any pipe
    // step.
    EXPECT_FALSE(ImpostaIniettori());
    EXPECT_TRUE(Passi(b).empty());
}

TEST_F(CommutazioneTest, CodeThreeToFourOnGasIsOneWriteAfterTheStepWait)
{
    BancoSim b;
    Prepara(b);
    SuGas(b.ecu());
    b.ecu().setField(3, 16, 3);
    // Injector index 0 maps to field 16 of message 3; the request is for code 4.
    Richiedi(RichiestaUnIniettore, 0, 4);

    EXPECT_TRUE(ImpostaIniettori());

    const auto p = PassiConTempo(b);
    const auto scritture = SoloEcu(p, 0x11);
    ASSERT_EQ(scritture.size(), 1u);
    EXPECT_EQ(CampoScritto(scritture[0].passo.payload, 3, 16), 4);
    const auto letture3 = SoloEcu(p, 0x0E);
    ASSERT_EQ(letture3.size(), 2u);
    // The write comes at least 150'000 usec after the first read of message 3.
    EXPECT_GE(scritture[0].t - letture3[0].t, 150'000);
    // The read-back of message 3 comes at least 250'000 usec after the write.
    EXPECT_GE(letture3[1].t - scritture[0].t, 250'000);
    EXPECT_EQ(*b.ecu().get(3, 16), 4);
    EXPECT_EQ(Messaggi[MsgConfigurazione].Valore[16], 4) << "message 3 read back into the table";
    EXPECT_TRUE(RichiestaChiusa());
    EXPECT_TRUE(E_Modo(p.front().passo, 2));
    EXPECT_TRUE(E_Modo(p.back().passo, modoIniziale));
}

// Injector 2 from code 0 to 3: on gas it steps 1, 2 and the cycle polls
// message 3 until the ECU reports 3 (22 polls at the most: a stuck injector
// stays where it is and the sequence goes on); on petrol one direct write.
struct CasoZeroATre {
    const char* nome;
    bool gas;
    const char* guasto;
    // Empty vector: the writes are not looked at.
    std::vector<int> scritti;           // injector 2's code in each write (empty: not looked at)
    std::size_t lettureMin, lettureMax; // reads of message 3
    int finale;                         // its code in the table at the end
    bool chiusa;                        // the request looked at, closed
};

class CodiceZeroATre : public CommutazioneTest, public ::testing::WithParamInterface<CasoZeroATre> {};

TEST_P(CodiceZeroATre, StepsOnGasAndWritesDirectlyOnPetrol)
{
    const CasoZeroATre& c = GetParam();
    BancoSim b;
    Prepara(b);
    if (c.gas)
        SuGas(b.ecu());
    // Index 1 maps to field 15, one below injector 1's field 16.
    b.ecu().setField(3, 15, 0);
    if (c.guasto)
        ASSERT_TRUE(b.ecu().addFault(QString::fromLatin1(c.guasto)));
    Richiedi(RichiestaUnIniettore, 1, 3);

    EXPECT_TRUE(ImpostaIniettori());

    const auto p = PassiConTempo(b);
    // The stuck case leaves scritti empty, so only the read counts and the final code are checked.
    if (!c.scritti.empty()) {
        const auto scritture = SoloEcu(p, 0x11);
        ASSERT_EQ(scritture.size(), c.scritti.size());
        for (std::size_t k = 0; k < scritture.size(); ++k)
            EXPECT_EQ(CampoScritto(scritture[k].passo.payload, 3, 15), c.scritti[k]) << k;
    }
    const std::size_t letture = SoloEcu(p, 0x0E).size();
    EXPECT_GE(letture, c.lettureMin);
    EXPECT_LE(letture, c.lettureMax);
    EXPECT_EQ(Messaggi[MsgConfigurazione].Valore[15], c.finale);
    // The gas cases leave chiusa false, so their request state is not asserted.
    if (c.chiusa)
        EXPECT_TRUE(RichiestaChiusa());
}

// Expected reads on gas are 3 to 23, exactly 24 with the stuck injector ending at code 2, and
// exactly 2 on petrol with one write of code 1.
INSTANTIATE_TEST_SUITE_P(
    Iniettore2, CodiceZeroATre,
    ::testing::Values(
        // The ECU reports 3 half a second after the second step: the poll stops there.
        CasoZeroATre{"OnGas", true, nullptr, {1, 2}, 2u + 1u, 2u + 22u - 1u, 3, false},
        CasoZeroATre{"StuckInjectorOnGas", true, "always injector-stuck=2", {}, 1u + 22u + 1u, 1u + 22u + 1u, 2, false},
        CasoZeroATre{"OnPetrolNoPolling", false, nullptr, {1}, 2u, 2u, 1, true}),
    [](const ::testing::TestParamInfo<CasoZeroATre>& i) { return std::string(i.param.nome); });

TEST_F(CommutazioneTest, FuelNeitherPetrolNorGasWritesOnlyWithTheKeyOff)
{
    const struct {
        bool chiave;
        std::size_t scritture;
    } casi[] = {{true, 0u}, {false, 1u}};
    for (const auto& c : casi) {
        SCOPED_TRACE(c.chiave ? "key on" : "key off");
        BancoSim b;
        Prepara(b);
        // Changing over, with the program holding the control so the ECU keeps the state.
        b.ecu().setField(2, 2, 0x01);
        b.ecu().setField(2, 1, 1);
        b.ecu().setField(3, 15, 0);
        // The key state is taken from field 37 of the live message in the table: 1 for key on, 0
        // for key off.
        Messaggi[MsgLive].Valore[37] = c.chiave ? 1 : 0;
        Richiedi(RichiestaUnIniettore, 1, 3);

        EXPECT_TRUE(ImpostaIniettori());

        const auto p = PassiConTempo(b);
        // Fuel in use 1 is neither petrol nor gas; with the key on no write is sent, with it off
        // one is.
        EXPECT_EQ(SoloEcu(p, 0x11).size(), c.scritture);
        EXPECT_EQ(SoloEcu(p, 0x0E).size(), 2u) << "message 3 is still read back";
        EXPECT_TRUE(RichiestaChiusa());
    }
}

TEST_F(CommutazioneTest, FourToSixCylindersOnGasTakesTwoStepsAndALastWrite)
{
    BancoSim b;
    Prepara(b);
    SuGas(b.ecu());
    // Fields 16 down to 9 are injectors 1 to 8; the first four are set to code 3 and the rest to
    // 0.
    for (int i = 0; i < 8; ++i)
        b.ecu().setField(3, 16 - i, i < 4 ? 3 : 0);
    // Message 3 is read again so the table holds these codes before the six-cylinder template is
    // copied from it.
    ASSERT_TRUE(Transazione::LeggiMessaggio(MsgConfigurazione));
    b.PulisciTraccia();
    Messaggio3Cilindri = Messaggi[MsgConfigurazione];
    Messaggio3Cilindri.Valore[0] = 6;
    Messaggio3Cilindri.Valore[1] = 6;
    // The template zeroes fields 24 to 17 and, for i 6 and 7, fields 10 and 9, so only injectors 5
    // and 6 (fields 12 and 11) are brought in.
    for (int i = 0; i < 8; ++i) {
        Messaggio3Cilindri.Valore[static_cast<std::size_t>(24 - i)] = 0;
        if (i >= 6)
            Messaggio3Cilindri.Valore[static_cast<std::size_t>(16 - i)] = 0;
    }
    Richiedi(RichiestaNumeroCilindri, 6, 3);

    EXPECT_TRUE(ImpostaIniettori());

    const auto p = PassiConTempo(b);
    const auto scritture = SoloEcu(p, 0x11);
    ASSERT_EQ(scritture.size(), 3u);
    // Injectors 5 and 6 carry code 1, then 2, then 2 again in the last write.
    const int attesi[3] = {1, 2, 2};
    for (int k = 0; k < 3; ++k) {
        SCOPED_TRACE(k);
        const QByteArray& w = scritture[static_cast<std::size_t>(k)].passo.payload;
        EXPECT_EQ(CampoScritto(w, 3, 1), 6) << "the new count travels with every write";
        EXPECT_EQ(CampoScritto(w, 3, 0), 6);
        for (int i = 0; i < 4; ++i)
            EXPECT_EQ(CampoScritto(w, 3, 16 - i), 3) << "injector " << i + 1 << " is left alone";
        EXPECT_EQ(CampoScritto(w, 3, 12), attesi[k]);
        EXPECT_EQ(CampoScritto(w, 3, 11), attesi[k]);
        EXPECT_EQ(CampoScritto(w, 3, 10), 0);
        EXPECT_EQ(CampoScritto(w, 3, 9), 0);
    }
    EXPECT_EQ(*b.ecu().get(3, 1), 6);
    EXPECT_EQ(Messaggi[MsgConfigurazione].Valore[1], 6);
    EXPECT_TRUE(RichiestaChiusa());
}

TEST_F(CommutazioneTest, FailedWriteKeepsTheTableAndResetsTheRequest)
{
    BancoSim b;
    Prepara(b);
    b.ecu().setField(3, 15, 0);
    ASSERT_TRUE(Transazione::LeggiMessaggio(MsgConfigurazione));
    b.PulisciTraccia();
    const std::vector<int32_t> prima = Messaggi[MsgConfigurazione].Valore;
    // Every write of message 3 goes unanswered, so the step cannot succeed.
    ASSERT_TRUE(b.ecu().addFault(QStringLiteral("cmd=0x11 always silent")));
    Richiedi(RichiestaUnIniettore, 1, 3);

    EXPECT_FALSE(ImpostaIniettori());

    // The table is left as it was before the failed write.
    EXPECT_EQ(Messaggi[MsgConfigurazione].Valore, prima);
    EXPECT_TRUE(RichiestaChiusa());
    // A failed write still ends with the mode restored.
    EXPECT_TRUE(E_Modo(Passi(b).back(), modoIniziale));
}

TEST_F(CommutazioneTest, InjectorIndexBeyondEightIsRefusedWithNothingSent)
{
    BancoSim b;
    Prepara(b);
    // Index 8 would map to field 8, below injector 8's field 9; valid indexes are 0 to 7.
    Richiedi(RichiestaUnIniettore, 8, 3);

    EXPECT_FALSE(ImpostaIniettori());
    EXPECT_TRUE(Passi(b).empty());
    // The refused request still has its type reset.
    EXPECT_EQ(TipoRichiestaIniettori, 0);
}

} // namespace
