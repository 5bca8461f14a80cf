/*
 * Checks what decoding does after a reply's fields are read, and what the recorder does with each
 * decoded block. The fixture installs a fake clock, resets the shared globals and builds the
 * message table, with real layouts for the live, configuration, production and OBD messages. Each
 * helper turns raw field values into a reply with RispostaCon, stores it in the message and
 * decodes it in place. Decoding also updates the smoothed live copy MessaggioLiveFiltrato from the
 * live block. The Registrazione fixture points the recorder at a temporary folder: once it has
 * started, each live or OBD decode fills a slot of the sample rings and adds lines to the trace
 * file, which RigheTrace reads back.
 */
#include "core/Codec.h"
#include "core/FiltroLive.h"
#include "core/Globali.h"
#include "core/Pagine.h"
#include "core/PostElaborazione.h"
#include "core/Tempo.h"
#include "logger/Registrazione.h"

#include "core/LayoutProva.h"

#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

class PostElaborazione : public ::testing::Test {
protected:
    // Installed in SetUp and removed in TearDown; tests move time only with Avanza, so every
    // recorded time is exact.
    OrologioFinto orologio;

    void SetUp() override
    {
        ReimpostaGlobaliCore();
        ReimpostaFiltroLive();
        ReimpostaRegistrazioneLogger();
        Pagine = ServiziPagine{};
        ImpostaOrologio(&orologio);
        // Sixteen entries, each with its own index as type, so lookups by message number work;
        // only four get real field layouts.
        Messaggi.resize(16);
        for (int i = 0; i < 16; ++i)
            Messaggi[i].Tipo = i;
        Messaggi[MsgLive] = MessaggioDaCampi(MsgLive, "CMD_READ_MEM1", CampiLive);
        Messaggi[MsgConfigurazione] = MessaggioDaCampi(MsgConfigurazione, "CMD_READ_CONFIG", CampiConfigurazione);
        Messaggi[MsgProduzione] = MessaggioDaCampi(MsgProduzione, "CMD_READ_PRODUCTION", CampiProduzione);
        Messaggi[MsgObd] = MessaggioDaCampi(MsgObd, "CMD_READ_OBD_DATA", CampiObd().constData());
        // The smoothed copy starts with the live layout, so the smoothing has fields to work on.
        MessaggioLiveFiltrato = Messaggi[MsgLive];
    }
    void TearDown() override
    {
        ReimpostaRegistrazioneLogger();
        ImpostaOrologio(nullptr);
        Pagine = ServiziPagine{};
    }

    // The live layout has 52 fields, all zero here, so each test sets only the fields it checks.
    static std::vector<int32_t> Live() { return std::vector<int32_t>(52, 0); }

    // What the polling step does: keep the reply, then decode it.
    static bool DecodificaLive(const std::vector<int32_t>& grezzi)
    {
        const QByteArray r = RispostaCon(Messaggi[MsgLive], grezzi, 0x0C);
        Messaggi[MsgLive].Risposta = r;
        return DecodificaRisposta(r, Messaggi[MsgLive]);
    }
    static void DecodificaConfigurazione(int campo, int32_t valore)
    {
        // Starts from the values already decoded, so two calls in a row (fields 33 then 42) keep
        // both changes.
        std::vector<int32_t> v = Messaggi[MsgConfigurazione].Valore;
        v[campo] = valore;
        const QByteArray r = RispostaCon(Messaggi[MsgConfigurazione], v, 0x0E);
        Messaggi[MsgConfigurazione].Risposta = r;
        ASSERT_TRUE(DecodificaRisposta(r, Messaggi[MsgConfigurazione]));
    }
    static void DecodificaObd(const std::vector<std::pair<int, int32_t>>& campi)
    {
        // The OBD block has 88 fields; any field not given stays 0.
        std::vector<int32_t> v(88, 0);
        for (auto [k, x] : campi)
            v[k] = x;
        const QByteArray r = RispostaCon(Messaggi[MsgObd], v, 0x44);
        Messaggi[MsgObd].Risposta = r;
        ASSERT_TRUE(DecodificaRisposta(r, Messaggi[MsgObd]));
    }
};

} // namespace

TEST_F(PostElaborazione, TempiBenzinaRicevonoLOffsetSoloSeAlmenoUno)
{
    struct Caso {
        int32_t grezzo;
        float offset;
        int32_t atteso;
    };
    // Fields 8 to 15 get the offset only when raw is at least 1, rounded half to even: 1 + 0.5 =
    // 1.5 gives 2, 2 + 0.5 = 2.5 gives 2, 3.5 gives 4, and 1000 + 120.25 gives 1120.
    const Caso casi[] = {{0, 150.0f, 0}, {1, 150.0f, 151}, {1, 0.5f, 2}, {2, 0.5f, 2},
                         {3, 0.5f, 4}, {1000, 120.25f, 1120}, {65535, 300.0f, 65835}};
    for (const Caso& c : casi) {
        SommaTempoInj_usec = c.offset;
        auto v = Live();
        for (int k = 0; k < 16; ++k)
            v[k] = c.grezzo;
        ASSERT_TRUE(DecodificaLive(v));
        for (int k = 8; k <= 15; ++k)
            EXPECT_EQ(Messaggi[MsgLive].Valore[k], c.atteso) << c.grezzo << " + " << c.offset << " field " << k;
        EXPECT_EQ(Messaggi[MsgLive].Valore[7], c.grezzo) << "gas times get no offset";
    }
}

TEST_F(PostElaborazione, IngressiAnalogiciInMillivolt)
{
    struct Caso {
        int campo;
        int32_t conteggi;
        int32_t mv;
    };
    // Fields 35 and 36 scale by 5000/1024 (512 counts give 2500 mV, 1023 give 4995); fields 38 and
    // 39 scale by 5000/255 (51 give 1000, 128 give 2510). Both round to nearest.
    const Caso casi[] = {{35, 512, 2500}, {35, 1, 5}, {36, 1023, 4995}, {36, 0, 0},
                         {38, 255, 5000}, {38, 51, 1000}, {39, 1, 20}, {39, 128, 2510}};
    for (const Caso& c : casi) {
        auto v = Live();
        v[c.campo] = c.conteggi;
        ASSERT_TRUE(DecodificaLive(v));
        EXPECT_EQ(Messaggi[MsgLive].Valore[c.campo], c.mv) << "field " << c.campo << " counts " << c.conteggi;
    }
}

TEST_F(PostElaborazione, GiriMotoreDalPeriodo)
{
    struct Caso {
        int32_t chiave;     // field 37
        int32_t senzaFilo;  // message 3 field 33
        int32_t fattore;    // message 3 field 42
        double fattoreRpm;
        int32_t periodo;
        int32_t giri;
    };
    // Field 32 turns from a period into rpm only with bit 0 of field 37 set: FattoreRpm / period,
    // so 15000000 / 20000 = 750. With bit 0 of configuration field 33 set, the result is also
    // divided by field 42: 2000 / 2 = 1000. A factor of 0 leaves the period as decoded.
    // Last-but-one case: 7500000.5 rounds to 7500000, and 7500000 / 7 = 1071428.57 is cut to
    // 1071428.
    const Caso casi[] = {
        {0, 0, 1, 15000000, 20000, 0},      // key off: 0 whatever the period
        {0x10, 1, 2, 15000000, 7500, 0},    // only bit 0 is the key
        {1, 1, 2, 15000000, 7500, 1000},    // no rpm wire, factor 2
        {1, 1, 1, 15000000, 7500, 2000},    // no rpm wire, factor 1
        {1, 1, 0, 15000000, 7500, 7500},    // factor 0: left as decoded
        {1, 0, 1, 15000000, 20000, 750},
        {1, 0, 1, 15000000, 0, 0},          // period 0
        {1, 2, 2, 7500000, 7500, 1000},     // bit 1 of field 33 is not the rpm-wire bit
        {1, 0, 1, 7500000.5, 7, 1071428},   // factor rounded half to even first
        {1, 0, 1, 1, 3, 0},
    };
    for (const Caso& c : casi) {
        // Two separate calls, each keeping the other's field.
        DecodificaConfigurazione(33, c.senzaFilo);
        DecodificaConfigurazione(42, c.fattore);
        FattoreRpm = c.fattoreRpm;
        auto v = Live();
        v[37] = c.chiave;
        v[32] = c.periodo;
        ASSERT_TRUE(DecodificaLive(v));
        EXPECT_EQ(Messaggi[MsgLive].Valore[32], c.giri)
            << "key " << c.chiave << " flags " << c.senzaFilo << " factor " << c.fattore << " period " << c.periodo;
    }
}

TEST_F(PostElaborazione, FiltroConKDieciCinqueUno)
{
    struct Caso {
        int32_t k;
        int32_t atteso;
    };
    // The smoothed value is K/10 of the new value plus (10 - K)/10 of the old: with old 1000 and
    // new 2000, K 10 gives 2000, K 5 gives 1500 and K 1 gives 1100.
    for (const Caso& c : {Caso{10, 2000}, Caso{5, 1500}, Caso{1, 1100}}) {
        KLambda = c.k;
        KPressure = c.k;
        MessaggioLiveFiltrato = Messaggi[MsgLive];
        for (int campo : {33, 35, 36, 38, 39, 48})
            MessaggioLiveFiltrato.Valore[campo] = 1000;
        auto v = Live();
        v[33] = 2000;
        v[48] = 2000;
        v[38] = 102; // 2000 mV
        v[39] = 102;
        v[35] = 1024 * 2 / 5; // 409 counts = 1997 mV
        v[36] = 0;
        v[40] = 777;
        ASSERT_TRUE(DecodificaLive(v));
        const auto& f = MessaggioLiveFiltrato.Valore;
        EXPECT_EQ(f[33], c.atteso) << "K " << c.k;
        EXPECT_EQ(f[48], c.atteso) << "K " << c.k;
        EXPECT_EQ(f[38], c.atteso) << "K " << c.k;
        EXPECT_EQ(f[39], c.atteso) << "K " << c.k;
        // 0.1 * 1997 + 0.9 * 1000 = 1099.7; 0.5 * 1997 + 500 = 1498.5 -> 1498 (half to even)
        const int32_t atteso35 = c.k == 10 ? 1997 : c.k == 5 ? 1498 : 1100;
        EXPECT_EQ(f[35], atteso35) << "K " << c.k;
        // Field 36 falls from 1000 toward 0 mV, so it comes out as 1000 - 100 K.
        EXPECT_EQ(f[36], 1000 - 100 * c.k) << "K " << c.k;
        // The live block itself is not smoothed; the other fields are copied.
        EXPECT_EQ(Messaggi[MsgLive].Valore[33], 2000);
        EXPECT_EQ(f[40], 777);
        EXPECT_EQ(MessaggioLiveFiltrato.Risposta, Messaggi[MsgLive].Risposta);
    }
}

TEST_F(PostElaborazione, LeduePressioniEILambdaHannoCostantiProprie)
{
    KLambda = 1;
    KPressure = 10;
    MessaggioLiveFiltrato = Messaggi[MsgLive];
    for (int campo : {33, 38})
        MessaggioLiveFiltrato.Valore[campo] = 1000;
    auto v = Live();
    v[33] = 2000;
    v[38] = 102;
    ASSERT_TRUE(DecodificaLive(v));
    // With only KPressure at 10 the value jumps to the new 2000: field 33 follows KPressure.
    EXPECT_EQ(MessaggioLiveFiltrato.Valore[33], 2000);
    // Field 38 follows KLambda at 1: 0.1 * 2000 + 0.9 * 1000 = 1100.
    EXPECT_EQ(MessaggioLiveFiltrato.Valore[38], 1100);
}

TEST_F(PostElaborazione, CopiaFiltrataVuotaPrendeIValoriSenzaLisciarli)
{
    // An empty copy has no fields to smooth.
    MessaggioLiveFiltrato = Messaggio{};
    KPressure = 1;
    auto v = Live();
    v[33] = 2000;
    ASSERT_TRUE(DecodificaLive(v));
    // The first decode copies all 52 fields as they are.
    EXPECT_EQ(MessaggioLiveFiltrato.NumeroCampi(), 52);
    EXPECT_EQ(MessaggioLiveFiltrato.Valore[33], 2000);
    ASSERT_TRUE(DecodificaLive(Live()));
    // The next decode smooths with K 1: 0.1 * 0 + 0.9 * 2000 = 1800.
    EXPECT_EQ(MessaggioLiveFiltrato.Valore[33], 1800);
}

TEST_F(PostElaborazione, RispostaLiveCortaNonConverteDueVolte)
{
    auto v = Live();
    v[35] = 512;
    v[38] = 255;
    v[37] = 1;
    v[32] = 20000;
    v[15] = 1000;
    SommaTempoInj_usec = 100;
    FattoreRpm = 15000000;
    ASSERT_TRUE(DecodificaLive(v));
    ASSERT_EQ(Messaggi[MsgLive].Valore[35], 2500);
    // A reply that ends before field 32 (position 70): the converted values stay.
    QByteArray corta = Messaggi[MsgLive].Risposta.left(60);
    EXPECT_FALSE(DecodificaRisposta(corta, Messaggi[MsgLive]));
    // Converting again would scale these values a second time; the 2500 mV of field 35 would be
    // read as 2500 counts.
    EXPECT_EQ(Messaggi[MsgLive].Valore[35], 2500);
    EXPECT_EQ(Messaggi[MsgLive].Valore[38], 5000);
    EXPECT_EQ(Messaggi[MsgLive].Valore[32], 750);
    EXPECT_EQ(Messaggi[MsgLive].Valore[15], 1100);
}

TEST_F(PostElaborazione, PassoCorrezioneSegueIlBit1DelCampo49)
{
    // 128 before any configuration has been decoded.
    EXPECT_EQ(PassoCorrezione, 128);
    DecodificaConfigurazione(49, 2);
    EXPECT_EQ(PassoCorrezione, 64);
    // 0xFD has bit 1 clear, so the step goes back to 128; any other bits play no part.
    DecodificaConfigurazione(49, 0xFD);
    EXPECT_EQ(PassoCorrezione, 128);
    DecodificaConfigurazione(49, 3);
    EXPECT_EQ(PassoCorrezione, 64);
    // Decoding another message leaves it alone.
    Messaggi[MsgConfigurazione].Valore[49] = 0;
    ASSERT_TRUE(DecodificaLive(Live()));
    EXPECT_EQ(PassoCorrezione, 64);
    // Recomputes from the field 49 already stored, now 0, without a new reply.
    AggiornaPassoCorrezione();
    EXPECT_EQ(PassoCorrezione, 128);
}

TEST_F(PostElaborazione, FattoreRpmDaCilindriEBobine)
{
    struct Caso {
        int32_t cilindri, bobine;
        float atteso;
    };
    // The factor is 15000000 * coils / cylinders: 4 cylinders with 2 coils give 7500000, and 3
    // with 1 give 5000000. The cases with 0 cylinders, 9 coils or 9 cylinders give 1.
    const Caso casi[] = {{4, 4, 15000000.0f}, {4, 2, 7500000.0f}, {6, 1, 2500000.0f}, {8, 8, 15000000.0f},
                         {0, 4, 1.0f},        {4, 9, 1.0f},       {9, 4, 1.0f},       {3, 1, 5000000.0f}};
    for (const Caso& c : casi)
        EXPECT_FLOAT_EQ(CalcolaFattoreRpm(c.cilindri, c.bobine), c.atteso) << c.cilindri << " cyl " << c.bobine << " coils";
    EXPECT_EQ(FattoreRpmBase(2), 7500000);
    EXPECT_EQ(FattoreRpmBase(1), 15000000);
    EXPECT_EQ(FattoreRpmBase(0), 15000000);
}

TEST_F(PostElaborazione, NumeroCilindriDiProduzione)
{
    // Production field 6 keeps 4, 6 or 8; any other count becomes 8.
    const std::pair<int32_t, int32_t> casi[] = {{4, 4}, {6, 6}, {8, 8}, {5, 8}, {0, 8}, {12, 8}};
    for (auto [letto, atteso] : casi) {
        std::vector<int32_t> v(10, 0);
        v[6] = letto;
        ASSERT_TRUE(DecodificaRisposta(RispostaCon(Messaggi[MsgProduzione], v, 0x30), Messaggi[MsgProduzione]));
        EXPECT_EQ(Messaggi[MsgProduzione].Valore[6], atteso) << letto;
    }
}

// --- recording ---------------------------------------------------------------

namespace {

class Registrazione : public PostElaborazione {
protected:
    QTemporaryDir cartella;
    int disegni = 0;

    void SetUp() override
    {
        PostElaborazione::SetUp();
        ASSERT_TRUE(cartella.isValid());
        // The bin folder must exist; SenzaFileLaRegistrazioneNonParte shows that the recorder does
        // not start when its folder is missing.
        QDir(cartella.path()).mkpath("bin");
        ImpostaPercorsi(cartella.path());
        // Counts how often a decode asks the logger page to draw.
        Pagine.FrmLogger_DrawLineeRunMode = [this] { ++disegni; };
    }

    // Every line must end with CR LF. The split leaves an empty piece after the last LF, which is
    // dropped, and each line's CR is cut. A missing file gives no lines.
    static QList<QByteArray> RigheTrace()
    {
        QFile f(PathLoggerTmp);
        if (!f.open(QIODevice::ReadOnly))
            return {};
        const QByteArray tutto = f.readAll();
        EXPECT_TRUE(tutto.endsWith("\r\n"));
        QList<QByteArray> righe = tutto.split('\n');
        righe.removeLast();
        for (QByteArray& r : righe) {
            EXPECT_TRUE(r.endsWith('\r')) << r.constData();
            r.chop(1);
        }
        return righe;
    }
};

} // namespace

TEST_F(Registrazione, RigheDelTraceDiDueCampioni)
{
    // Decoded before the start, because the start writes its first block from the smoothed copy,
    // as the expected "0 R" line shows.
    ASSERT_TRUE(DecodificaLive(Live())); // the copy the first block is written from
    const QByteArray primo = MessaggioLiveFiltrato.Risposta.toHex().toUpper();
    ASSERT_TRUE(AvviaRegistrazioneLogger());
    EXPECT_EQ(StatoLogger, 1);
    EXPECT_EQ(TempiLogger[0], 1000.0); // the fake clock starts at 1 s

    std::vector<QByteArray> risposte;
    for (int32_t passo : {1, 2}) {
        orologio.Avanza(50'000);
        auto v = Live();
        v[33] = 1000 * passo;
        ASSERT_TRUE(DecodificaLive(v));
        risposte.push_back(Messaggi[MsgLive].Risposta.toHex().toUpper());
    }
    FermaRegistrazioneLogger();
    EXPECT_EQ(StatoLogger, 2);
    EXPECT_EQ(TempiLogger[1], 1100.0);

    const QList<QByteArray> righe = RigheTrace();
    // One header line, then three lines per block (command, "T" line, "R" line with the upper-case
    // hex reply) for the start block and the two samples. Times are milliseconds since the start,
    // 0, 50 and 100.
    ASSERT_EQ(righe.size(), 10);
    EXPECT_TRUE(righe[0].startsWith("0 TimerApi_uSec 1000 Now ")) << righe[0].constData();
    EXPECT_GT(righe[0].size(), QByteArray("0 TimerApi_uSec 1000 Now ").size());
    const QList<QByteArray> attese = {
        "CMD_READ_MEM1", "0 T 4102032161",  "0 R " + primo,
        "CMD_READ_MEM1", "50 T 4102032161", "50 R " + risposte[0],
        "CMD_READ_MEM1", "100 T 4102032161", "100 R " + risposte[1]};
    for (int i = 0; i < attese.size(); ++i)
        EXPECT_EQ(righe[i + 1], attese[i]) << "line " << i + 1;

    // Decodes after the stop touch neither the file nor the rings.
    ASSERT_TRUE(DecodificaLive(Live()));
    EXPECT_EQ(RigheTrace().size(), 10);
    EXPECT_EQ(IndiceLog, 2);
    // The rings keep absolute times: 1 s plus 50 ms and plus 100 ms.
    EXPECT_EQ(LogMessaggiLive[0].Tempo, 1050);
    EXPECT_EQ(LogMessaggiLive[1].Tempo, 1100);
    EXPECT_EQ(LogMessaggiLive[1].Valore[33], 2000);
}

TEST_F(Registrazione, CampioneLiveTieneLaCopiaFiltrataEIlBloccoObd)
{
    KPressure = 5;
    MessaggioLiveFiltrato.Valore[33] = 1000;
    DecodificaObd({{30, 255}});
    ASSERT_TRUE(AvviaRegistrazioneLogger());
    auto v = Live();
    v[33] = 2000;
    ASSERT_TRUE(DecodificaLive(v));
    ASSERT_EQ(IndiceLog, 1);
    // The live slot holds the smoothed values, (1000 + 2000) / 2 with K 5, but the unsmoothed
    // reply.
    EXPECT_EQ(LogMessaggiLive[0].Valore[33], 1500);
    EXPECT_EQ(LogMessaggiLive[0].Risposta, Messaggi[MsgLive].Risposta);
    // Each live sample also stores the latest OBD block, with its trims in percent (255 gives 99)
    // and the same time, while the message itself keeps the raw 255.
    EXPECT_EQ(LogMessaggiObd[0].Valore[30], 99);
    EXPECT_EQ(LogMessaggiObd[0].Tempo, LogMessaggiLive[0].Tempo);
    EXPECT_EQ(Messaggi[MsgObd].Valore[30], 255);
}

TEST_F(Registrazione, CampioneObdInPercentoERighe)
{
    ASSERT_TRUE(AvviaRegistrazioneLogger());
    auto v = Live();
    v[33] = 1234;
    ASSERT_TRUE(DecodificaLive(v)); // slot 0
    orologio.Avanza(20'000);
    DecodificaObd({{30, 128}, {34, 0}, {38, 255}, {42, 200}, {31, 255}}); // slot 1
    ASSERT_EQ(IndiceLog, 2);
    const Messaggio& obd = LogMessaggiObd[1];
    // An OBD decode takes a slot of its own: its fields 30, 34, 38 and 42 become percent (see
    // TrimObdPercento), and the live ring repeats the last live values with the new time.
    EXPECT_EQ(obd.Valore[30], 0);
    EXPECT_EQ(obd.Valore[34], -100);
    EXPECT_EQ(obd.Valore[38], 99);
    EXPECT_EQ(obd.Valore[42], 56);
    EXPECT_EQ(obd.Valore[31], 255); // not a trim
    EXPECT_EQ(obd.Tempo, 1020);
    EXPECT_EQ(Messaggi[MsgObd].Valore[38], 255); // the message keeps the raw bytes
    EXPECT_EQ(LogMessaggiLive[1].Valore[33], 1234);
    EXPECT_EQ(LogMessaggiLive[1].Tempo, 1020);
    FermaRegistrazioneLogger();
    const QList<QByteArray> righe = RigheTrace();
    ASSERT_EQ(righe.size(), 10);
    EXPECT_EQ(righe[7], "CMD_READ_OBD_DATA");
    EXPECT_EQ(righe[8], "20 T 4102034404");
    EXPECT_EQ(righe[9], "20 R " + Messaggi[MsgObd].Risposta.toHex().toUpper());
}

TEST_F(Registrazione, TrimObdInPercento)
{
    // (raw - 128) * 100 / 128 rounded to nearest: 255 gives 99.2, so 99; 129 gives 0.78, so 1; 200
    // gives 56.25, so 56.
    const std::pair<int32_t, int32_t> casi[] = {{128, 0}, {0, -100}, {255, 99}, {64, -50}, {129, 1}, {192, 50}};
    for (auto [grezzo, atteso] : casi)
        EXPECT_EQ(TrimObdPercento(grezzo), atteso) << grezzo;
}

TEST_F(Registrazione, GliAnelliRicominciano5001CampioniDopo)
{
    ASSERT_TRUE(AvviaRegistrazioneLogger());
    // Each ring has 5001 slots, indices 0 to 5000.
    EXPECT_EQ(LogMessaggiLive.size(), 5001u);
    EXPECT_FALSE(LogConDati);
    ASSERT_TRUE(DecodificaLive(Live()));
    EXPECT_FALSE(LogConDati);
    ASSERT_TRUE(DecodificaLive(Live()));
    // LogConDati turns true only with the second sample.
    EXPECT_TRUE(LogConDati);
    for (int i = 2; i < 5000; ++i) {
        orologio.Avanza(1000);
        DecodificaLive(Live());
    }
    EXPECT_EQ(IndiceLog, 5000);
    orologio.Avanza(1000);
    DecodificaLive(Live()); // slot 5000 is used before the index wraps
    EXPECT_EQ(IndiceLog, 0);
    // Slot 5000 time: the first two samples are at 1000 ms, then each one adds 1 ms, so the 5001st
    // sample is at 5999.
    EXPECT_EQ(LogMessaggiLive[5000].Tempo, 1000 + 4999);
    orologio.Avanza(1000);
    auto v = Live();
    v[33] = 4321;
    DecodificaLive(v);
    EXPECT_EQ(IndiceLog, 1);
    EXPECT_EQ(LogMessaggiLive[0].Valore[33], 4321);
    EXPECT_EQ(LogMessaggiLive[0].Tempo, 1000 + 5000);
    EXPECT_EQ(disegni, 0); // the logger page is not in front
    FermaRegistrazioneLogger();
    // The header, the start block and three lines for each of the 5002 decodes, with no line lost
    // when the rings wrap.
    EXPECT_EQ(RigheTrace().size(), 1 + 3 + 3 * 5002);
}

TEST_F(Registrazione, DisegnaSoloConLaPaginaLoggerDavanti)
{
    ASSERT_TRUE(AvviaRegistrazioneLogger());
    SchedaCorrente = 1;
    ASSERT_TRUE(DecodificaLive(Live()));
    DecodificaObd({});
    SchedaCorrente = 0;
    ASSERT_TRUE(DecodificaLive(Live()));
    // Both the live and the OBD decode draw while SchedaCorrente is 1; the decode with 0 does not.
    EXPECT_EQ(disegni, 2);
}

TEST_F(Registrazione, SenzaFileLaRegistrazioneNonParte)
{
    // Nothing is recorded without its file: a recording the fitter could not
    // save would be lost.
    ImpostaPercorsi(cartella.path() + "/manca");
    EXPECT_FALSE(AvviaRegistrazioneLogger());
    EXPECT_EQ(StatoLogger, 0);
    ASSERT_TRUE(DecodificaLive(Live()));
    EXPECT_EQ(IndiceLog, 0);
    EXPECT_FALSE(QFile::exists(PathLoggerTmp));
}

TEST_F(Registrazione, InattivoNonTocca)
{
    // 0 (never started) and 2 (stopped) both leave the rings empty and write no file.
    for (uint8_t stato : {uint8_t(0), uint8_t(2)}) {
        StatoLogger = stato;
        ASSERT_TRUE(DecodificaLive(Live()));
        DecodificaObd({});
        EXPECT_EQ(IndiceLog, 0);
        EXPECT_TRUE(LogMessaggiLive.empty());
        EXPECT_FALSE(QFile::exists(PathLoggerTmp));
    }
}
