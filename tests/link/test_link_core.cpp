// The link core behind the program's pipe client, on a fake line of its own
// (exact control of the line) and on the simulated ECU.
#include "core/Globali.h"
#include "core/Pipe.h"
#include "sim/SimEcu.h"
#include "support/BancoSim.h"
#include "support/LineaFinta.h"

#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {
QByteArray Hex(const char* h) { return QByteArray::fromHex(h); }
const QByteArray LeggiLive = Hex("4102030C4C");
const QByteArray LeggiObd = Hex("4102034404");

ImpostazioniLink Porta0Finta(ImpostazioniLink s = ImpostazioniLink())
{
    s.porte.insert(0, "fake");
    return s;
}

// A bench whose port 0 is the test's own fake ECU.
template <class L = LineaFinta>
struct BancoFintoT {
    explicit BancoFintoT(ImpostazioniLink s = Porta0Finta())
        : banco([this](int, const QString& d) -> std::unique_ptr<LineaSeriale> {
              if (d != "fake")
                  return nullptr;
              return std::make_unique<LineaPrestata>(linea);
          }, std::move(s))
    {
    }
    ~BancoFintoT() { banco.link().ChiudiPorta(); } // the line goes first
    int Invia(int comando, const QByteArray& testo)
    {
        QByteArray r;
        return InviaComando(comando, testo, AttesaPipe_usec, r);
    }
    QByteArray Ultima() const { return banco.Risposte().back(); }
    int Diagnosi() const { return static_cast<uint8_t>(Ultima()[4]); }

    BancoSim banco;
    L linea{banco.OrologioDelLink()};
};
using BancoFinto = BancoFintoT<>;

class LinkCore : public ::testing::Test {
protected:
    void SetUp() override { ReimpostaGlobaliCore(); }
};
} // namespace

TEST_F(LinkCore, ProbeOpensThePortAndReportsTheIdentification)
{
    BancoFinto b;
    ASSERT_TRUE(b.banco.Connetti(0));
    EXPECT_EQ(DatiRisposta.size(), 44);
    EXPECT_EQ(static_cast<uint8_t>(DatiRisposta[3]), 0x21);
    EXPECT_EQ(b.linea.ricevute.back(), Hex("4102032161"));
    EXPECT_EQ(PortaInUso, 0);
    EXPECT_EQ(b.linea.baud, 57600);
}

TEST_F(LinkCore, FamilyEntryChoosesTheSpeedOfTheNextPort)
{
    BancoFinto b;
    EXPECT_EQ(b.Invia(CmdPipeFamigliaFirmware, Hex("02")), PipeEcuMuta); // no port yet
    b.banco.Connetti(0); // command 2 resets the family
    EXPECT_EQ(b.linea.baud, 57600);
    b.Invia(CmdPipeFamigliaFirmware, Hex("04"));
    b.Invia(CmdPipeApriPorta, Hex("00"));
    EXPECT_EQ(b.linea.baud, 19200);
}

TEST_F(LinkCore, PortsWithoutDevice)
{
    ImpostazioniLink s = Porta0Finta();
    s.porte.insert(5, "none");
    BancoFinto b(s);
    for (int porta : {5, 7}) { // "none", and a device the factory cannot make
        EXPECT_EQ(b.Invia(CmdPipeApriPorta, QByteArray(1, char(porta))), PipeEcuMuta);
        EXPECT_EQ(b.Diagnosi(), 4);
        EXPECT_EQ(PortaInUso, porta);
        EXPECT_EQ(b.Invia(CmdPipeTramaEcu, LeggiLive), PipeEcuMuta);
        EXPECT_EQ(b.Diagnosi(), 4);
    }
    b.linea.apribile = false;
    EXPECT_EQ(b.Invia(CmdPipeApriPorta, Hex("00")), PipeEcuMuta);
    EXPECT_EQ(b.Diagnosi(), 4);
}

TEST_F(LinkCore, RefusedRequestsGetType9)
{
    BancoFinto b;
    b.banco.Connetti(0);
    struct Caso {
        int comando;
        QByteArray testo;
    };
    const std::vector<Caso> casi = {
        {5, {}}, {7, {}}, {9, {}}, {12, {}},          // never sent
        {CmdPipeModoLink, Hex("03")},                 // mode above 2
        {CmdPipeTramaEcu, Hex("41020C")},             // not one frame
        {CmdPipeTramaEcu, Hex("4202030C4C")},
        {CmdPipeTramaEcu, Hex("4102040C4C")},
        {CmdPipeAttesaEcu, Hex("D007")},              // bad text length
        {CmdPipePolling, Hex("0101")},                // message 1 has no polling request
    };
    for (const Caso& c : casi) {
        EXPECT_EQ(b.Invia(c.comando, c.testo), PipeTipoErrato) << c.comando;
        EXPECT_EQ(static_cast<uint8_t>(b.Ultima()[2]), 9) << c.comando;
    }
}

TEST_F(LinkCore, UnframeableRequestIsAnsweredOnce)
{
    BancoFinto b;
    // Length 5: cannot be framed; the rest of the input goes with it.
    b.banco.canale().Scrivi(Hex("0500010000000000"));
    QByteArray r = b.banco.canale().LeggiDisponibili();
    EXPECT_EQ(r.size(), 8);
    EXPECT_EQ(static_cast<uint8_t>(r[2]), 9);
    EXPECT_TRUE(b.banco.canale().LeggiDisponibili().isEmpty());
    // The link goes on framing the next request.
    EXPECT_EQ(b.Invia(CmdPipeModoLink, Hex("01")), PipeEcuMuta);
    EXPECT_EQ(ModoLink, 1);
}

TEST_F(LinkCore, EcuReplyOutcomes)
{
    struct Caso {
        const char* nome;
        std::function<void(LineaFinta&)> prepara;
        int esito;
        int stato;
        int diagnosi;
        int byteInoltrati; // -1: the whole frame
    };
    const std::vector<Caso> casi = {
        {"good", [](LineaFinta&) {}, PipeOk, 1, 0, -1},
        {"noise before the frame", [](LineaFinta& l) { l.spazzatura = true; }, PipeOk, 1, 0, -1},
        {"split below the gap", [](LineaFinta& l) { l.pausaDopo = 10; l.pausaUsec = 15'000; }, PipeOk, 1, 0, -1},
        {"split above the gap", [](LineaFinta& l) { l.pausaDopo = 10; l.pausaUsec = 30'000; }, PipeEcuMuta, 1, 2, 10},
        {"cut", [](LineaFinta& l) { l.tagliaA = 20; }, PipeEcuMuta, 1, 2, 20},
        {"bad XOR", [](LineaFinta& l) { l.xorErrato = true; }, PipeEcuMuta, 1, 3, -1},
        {"other command", [](LineaFinta& l) { l.comandoEco = 0x0D; }, PipeEcuMuta, 1, 6, -1},
        {"silent", [](LineaFinta& l) { l.muta = true; }, PipeEcuMuta, 0, 1, 0},
        {"too slow", [](LineaFinta& l) { l.esecuzioneUsec = 150'000; }, PipeEcuMuta, 0, 1, 0},
    };
    for (const Caso& c : casi) {
        BancoFinto b;
        ASSERT_TRUE(b.banco.Connetti(0));
        c.prepara(b.linea);
        QByteArray r;
        EXPECT_EQ(InviaComando(CmdPipeTramaEcu, LeggiLive, AttesaPipe_usec, r), c.esito) << c.nome;
        EXPECT_EQ(StatoEcu, c.stato) << c.nome;
        EXPECT_EQ(b.Diagnosi(), c.diagnosi) << c.nome;
        const int attesi = c.byteInoltrati < 0 ? 101 : c.byteInoltrati;
        EXPECT_EQ(r.size() - 8, attesi) << c.nome;
        EXPECT_TRUE(b.banco.box.mostrati.empty()) << c.nome;
    }
}

TEST_F(LinkCore, EcuWaitFollowsCommand8)
{
    BancoFinto b;
    b.banco.Connetti(0);
    b.linea.esecuzioneUsec = 1'500'000;
    EXPECT_EQ(b.Invia(CmdPipeTramaEcu, LeggiLive), PipeEcuMuta);
    EXPECT_EQ(b.Diagnosi(), 1);
    EXPECT_EQ(b.Invia(CmdPipeAttesaEcu, Hex("D0070000")), PipeEcuMuta); // the last exchange failed
    b.banco.Avanza(2000); // the late reply is gone
    EXPECT_EQ(b.Invia(CmdPipeTramaEcu, LeggiLive), PipeOk);
    b.Invia(CmdPipeAttesaEcu, Hex("00000000")); // back to the default
    EXPECT_EQ(b.Invia(CmdPipeTramaEcu, LeggiLive), PipeEcuMuta);
}

TEST_F(LinkCore, DeadPortAnswersAtOnceAndReopens)
{
    ImpostazioniLink s = Porta0Finta();
    s.reopenMs = 1000;
    BancoFinto b(s);
    ASSERT_TRUE(b.banco.Connetti(0));
    StatoComunicazione = 2;
    b.linea.staccaOra = true;
    EXPECT_EQ(b.Invia(CmdPipeTramaEcu, LeggiLive), PipeEcuMuta);
    EXPECT_EQ(b.Diagnosi(), 4);
    EXPECT_EQ(FlagRicercaEcu, 1);
    const int aperture = b.linea.aperture;
    // Within the reopen period: no attempt; the mode reply says dead too.
    EXPECT_EQ(b.Invia(CmdPipeTramaEcu, LeggiLive), PipeEcuMuta);
    EXPECT_EQ(b.linea.aperture, aperture);
    EXPECT_EQ(b.Invia(CmdPipeModoLink, Hex("02")), PipeEcuMuta);
    // The interface is back (replugged): the next request after the period works.
    b.banco.Avanza(1000);
    EXPECT_EQ(b.Invia(CmdPipeTramaEcu, LeggiLive), PipeOk);
    EXPECT_EQ(b.linea.aperture, aperture + 1);
}

namespace {
// An interface that hands back every byte sent before the ECU's reply.
struct LineaEco : LineaFinta {
    using LineaFinta::LineaFinta;
    bool Scrivi(const QByteArray& d) override
    {
        eco = d;
        return LineaFinta::Scrivi(d);
    }
    QByteArray Leggi(double s, bool& e) override
    {
        QByteArray r = eco;
        eco.clear();
        return r.isEmpty() ? LineaFinta::Leggi(s, e) : r;
    }
    QByteArray eco;
};
} // namespace

TEST_F(LinkCore, EchoIsDropped)
{
    ImpostazioniLink s = Porta0Finta();
    s.eco = true;
    BancoFintoT<LineaEco> b(s);
    ASSERT_TRUE(b.banco.Connetti(0));
    QByteArray r;
    EXPECT_EQ(InviaComando(CmdPipeTramaEcu, LeggiLive, AttesaPipe_usec, r), PipeOk);
    EXPECT_EQ(DatiRisposta.size(), 101);
}

TEST_F(LinkCore, OwnPollingOfMessage12AndItsCache)
{
    BancoFinto b;
    ASSERT_TRUE(b.banco.Connetti(0));
    EXPECT_EQ(b.Invia(CmdPipePolling, Hex("0C01")), PipeOk);
    const size_t prima = b.linea.ricevute.size();
    b.banco.Avanza(1000); // 250 ms period: about four own exchanges
    const size_t proprie = b.linea.ricevute.size() - prima;
    EXPECT_GE(proprie, 3u);
    EXPECT_LE(proprie, 5u);
    EXPECT_EQ(b.linea.ricevute.back(), LeggiObd);
    EXPECT_TRUE(b.banco.Risposte().size() == b.banco.Richieste().size()); // nothing unsolicited

    // The program's own request for message 12 is answered by the line or
    // by the cache, and byte 4 says which.
    b.banco.Avanza(240);
    const size_t linea = b.linea.ricevute.size();
    QByteArray r;
    InviaComando(CmdPipeTramaEcu, LeggiObd, AttesaPipe_usec, r);
    const bool daCache = b.linea.ricevute.size() == linea;
    EXPECT_EQ(static_cast<uint8_t>(r[4]), daCache ? 5 : 0);
    EXPECT_EQ(StatoEcu, 1);
    EXPECT_EQ(static_cast<uint8_t>(DatiRisposta[3]), 0x44);

    // Mode 2: no own polling and no cache.
    b.Invia(CmdPipeModoLink, Hex("02"));
    const size_t inModo2 = b.linea.ricevute.size();
    b.banco.Avanza(2000);
    EXPECT_EQ(b.linea.ricevute.size(), inModo2);
    InviaComando(CmdPipeTramaEcu, LeggiObd, AttesaPipe_usec, r);
    EXPECT_EQ(static_cast<uint8_t>(r[4]), 0);
    EXPECT_EQ(b.linea.ricevute.size(), inModo2 + 1);

    // Stopped: no more own exchanges.
    b.Invia(CmdPipeModoLink, Hex("00"));
    b.Invia(CmdPipePolling, Hex("0C00"));
    const size_t fermo = b.linea.ricevute.size();
    b.banco.Avanza(2000);
    EXPECT_EQ(b.linea.ricevute.size(), fermo);
}

TEST_F(LinkCore, CacheAnswersWhileFresh)
{
    ImpostazioniLink s = Porta0Finta();
    s.pollPeriodMs = 250;
    s.pollFreshMs = 150;
    BancoFinto b(s);
    ASSERT_TRUE(b.banco.Connetti(0));
    b.Invia(CmdPipePolling, Hex("0C01"));
    QByteArray r;
    // The own exchange runs first (it is due at once) and fills the cache.
    InviaComando(CmdPipeTramaEcu, LeggiObd, AttesaPipe_usec, r);
    EXPECT_EQ(static_cast<uint8_t>(r[4]), 5);
    b.banco.Avanza(50);
    InviaComando(CmdPipeTramaEcu, LeggiObd, AttesaPipe_usec, r);
    EXPECT_EQ(static_cast<uint8_t>(r[4]), 5);
    EXPECT_EQ(DatiRisposta.size(), 101);
    b.banco.Avanza(160); // older than 150 ms, before the 250 ms own exchange
    InviaComando(CmdPipeTramaEcu, LeggiObd, AttesaPipe_usec, r);
    EXPECT_EQ(static_cast<uint8_t>(r[4]), 0);
}

TEST_F(LinkCore, CommandOneEndsTheLink)
{
    BancoFinto b;
    b.banco.Connetti(0);
    QByteArray r;
    InviaComando(CmdPipeFine, QByteArray(), AttesaPipe_usec, r);
    EXPECT_EQ(static_cast<uint8_t>(r[2]), 1);
    EXPECT_TRUE(b.banco.link().Finito());
    EXPECT_FALSE(ProcessoComAttivo());
    EXPECT_FALSE(b.linea.Aperta());
}

// --- faults of the link itself, as the program sees them --------------------

TEST_F(LinkCore, ReplyWrittenInTwoPiecesIsReadWhole)
{
    ImpostazioniLink s = Porta0Finta();
    s.guasti << "split-reply=5:40";
    BancoFinto b(s);
    ASSERT_TRUE(b.banco.Connetti(0));
    QByteArray r;
    EXPECT_EQ(InviaComando(CmdPipeTramaEcu, LeggiLive, AttesaPipe_usec, r), PipeOk);
    EXPECT_EQ(r.size(), 8 + 101);
    EXPECT_TRUE(b.banco.box.mostrati.empty());
}

TEST_F(LinkCore, LateReplyAfterRetryIsNotTheNextOnesReply)
{
    ImpostazioniLink s = Porta0Finta();
    s.guasti << "delay-reply=4000";
    BancoFinto b(s);
    b.banco.box.risposte = {QMessageBox::Retry, QMessageBox::Retry}; // commands 2 and 3
    ASSERT_TRUE(b.banco.Connetti(0));
    StatoComunicazione = 2;
    QByteArray r;
    b.banco.box.risposte = {QMessageBox::Retry};
    EXPECT_EQ(InviaComando(CmdPipeModoLink, Hex("02"), AttesaPipe_usec, r), PipeOk);
    EXPECT_EQ(ModoLink, 2);
    b.banco.box.risposte = {QMessageBox::Retry};
    EXPECT_EQ(InviaComando(CmdPipeTramaEcu, LeggiLive, AttesaPipe_usec, r), PipeOk);
    ASSERT_EQ(DatiRisposta.size(), 101);
    EXPECT_EQ(static_cast<uint8_t>(DatiRisposta[3]), 0x0C);
    EXPECT_EQ(b.banco.box.mostrati.size(), 4u); // one time-out per request
    EXPECT_EQ(b.banco.Richieste().size(), 4u);  // never sent twice
}

TEST_F(LinkCore, LateReplyAfterCancelIsDropped)
{
    ImpostazioniLink s = Porta0Finta();
    s.guasti << "delay-reply=4000";
    BancoFinto b(s);
    b.banco.box.risposte = {QMessageBox::Retry, QMessageBox::Retry, QMessageBox::Cancel};
    ASSERT_TRUE(b.banco.Connetti(0));
    QByteArray r;
    EXPECT_EQ(InviaComando(CmdPipeModoLink, Hex("01"), AttesaPipe_usec, r), PipeNessunaRisposta);
    EXPECT_EQ(FlagChiusura, 1);
    FlagChiusura = 0; // (while it stays raised nothing more is sent)
    b.banco.Avanza(2000); // the late reply (mode 1) is in the pipe now
    b.banco.box.risposte = {QMessageBox::Retry};
    EXPECT_EQ(InviaComando(CmdPipeModoLink, Hex("02"), AttesaPipe_usec, r), PipeOk);
    EXPECT_EQ(ModoLink, 2);
}

TEST_F(LinkCore, StrayByteIsNotTakenIntoTheNextReply)
{
    ImpostazioniLink s = Porta0Finta();
    s.guasti << "stray-byte";
    BancoFinto b(s);
    ASSERT_TRUE(b.banco.Connetti(0));
    QByteArray r;
    EXPECT_EQ(InviaComando(CmdPipeTramaEcu, LeggiLive, AttesaPipe_usec, r), PipeOk);
    EXPECT_EQ(InviaComando(CmdPipeModoLink, Hex("02"), AttesaPipe_usec, r), PipeOk);
    EXPECT_EQ(ModoLink, 2);
    EXPECT_TRUE(b.banco.box.mostrati.empty());
}

TEST_F(LinkCore, LinkExitingMidWaySaysSoOnceAndClosesTheProgram)
{
    ImpostazioniLink s = Porta0Finta();
    s.guasti << "exit-on=0x13:2";
    BancoFinto b(s);
    ASSERT_TRUE(b.banco.Connetti(0));
    StatoComunicazione = 2;
    const QByteArray scrivi = TramaRichiestaEcu(0x13, Hex("000001") + Hex("05"));
    EXPECT_EQ(b.Invia(CmdPipeTramaEcu, scrivi), PipeOk);
    EXPECT_EQ(b.Invia(CmdPipeTramaEcu, scrivi), PipeNessunaRisposta);
    const size_t richieste = b.banco.Richieste().size();
    EXPECT_EQ(FlagChiusura, 1);
    ASSERT_EQ(b.banco.box.mostrati.size(), 1u);
    EXPECT_EQ(b.banco.box.mostrati[0].testo,
              "The communication process has ended (exit code 1). The program closes.");
    EXPECT_EQ(b.banco.box.mostrati[0].icona, QMessageBox::Critical);
    // Whatever comes after fails at once, sends nothing and says nothing more.
    FlagChiusura = 0;
    EXPECT_EQ(b.Invia(CmdPipeTramaEcu, scrivi), PipeNessunaRisposta);
    EXPECT_EQ(b.banco.Richieste().size(), richieste);
    EXPECT_EQ(b.banco.box.mostrati.size(), 1u);
    EXPECT_EQ(FlagChiusura, 1);
}

TEST_F(LinkCore, TrafficLogRecordsASession)
{
    QTemporaryDir cartella;
    ImpostazioniLink s = Porta0Finta();
    s.log = cartella.filePath("traffic.log");
    {
        BancoFinto b(s);
        ASSERT_TRUE(b.banco.Connetti(0));
        b.Invia(CmdPipePolling, Hex("0C01"));
        b.banco.Avanza(300);
        b.Invia(CmdPipeTramaEcu, LeggiLive);
        b.Invia(CmdPipeFine, QByteArray());
    }
    QFile f(s.log);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    const QString testo = QString::fromLatin1(f.readAll());
    const QStringList righe = testo.split('\n', Qt::SkipEmptyParts);
    auto Conta = [&](const QString& dir) {
        int n = 0;
        for (const QString& r : righe)
            if (r.section(' ', 1, 1) == dir)
                ++n;
        return n;
    };
    EXPECT_EQ(Conta(">"), 5);  // 2, 3, 11, 6, 1
    EXPECT_EQ(Conta("<"), 5);
    EXPECT_GE(Conta("POLL"), 1);
    EXPECT_EQ(Conta("TX"), Conta("RX"));
    EXPECT_TRUE(testo.contains("> 0D 00 06 00 00 00 00 00 41 02 03 0C 4C")) << testo.toStdString();
    EXPECT_TRUE(testo.contains("TX 41 02 03 21 61"));
    // Times in ms since start, rising.
    double prima = -1;
    for (const QString& r : righe) {
        bool ok = false;
        const double t = r.section(' ', 0, 0).toDouble(&ok);
        ASSERT_TRUE(ok) << r.toStdString();
        EXPECT_GE(t, prima);
        prima = t;
    }
}

// --- on the simulated ECU ------------------------------------------------------

TEST_F(LinkCore, SimulatedEcuAnswersThroughTheBench)
{
    BancoSim banco;
    ASSERT_TRUE(banco.Connetti(0));
    EXPECT_EQ(DatiRisposta.size(), 44);
    QByteArray r;
    ASSERT_EQ(InviaComando(CmdPipeTramaEcu, LeggiLive, AttesaPipe_usec, r), PipeOk);
    EXPECT_EQ(DatiRisposta.size(), 101);
    EXPECT_EQ(static_cast<uint8_t>(DatiRisposta[3]), 0x0C);
    EXPECT_EQ(banco.Richieste().size(), 3u);
    EXPECT_EQ(banco.Richieste().back(), Hex("0D00060000000000") + LeggiLive);
    // Deterministic: the same steps give the same bytes and the same times.
    BancoSim altro;
    altro.Connetti(0);
    QByteArray r2;
    InviaComando(CmdPipeTramaEcu, LeggiLive, AttesaPipe_usec, r2);
    EXPECT_EQ(r, r2);
    EXPECT_EQ(banco.orologio.t, altro.orologio.t);
}

TEST_F(LinkCore, SimulatedEcuLiveValuesMove)
{
    BancoSim banco;
    ASSERT_TRUE(banco.Connetti(0));
    banco.ecu().keyOn();
    ASSERT_TRUE(banco.ecu().start());
    banco.Avanza(3000);
    QByteArray a, b;
    ASSERT_EQ(InviaComando(CmdPipeTramaEcu, LeggiLive, AttesaPipe_usec, a), PipeOk);
    const QByteArray primo = DatiRisposta;
    banco.Avanza(500);
    ASSERT_EQ(InviaComando(CmdPipeTramaEcu, LeggiLive, AttesaPipe_usec, b), PipeOk);
    EXPECT_NE(primo, DatiRisposta);
    EXPECT_GT(banco.ecu().engine().rpm, 500);
}

TEST_F(LinkCore, SimulatedEcuUnpluggedLineIsDead)
{
    BancoSim banco;
    ASSERT_TRUE(banco.Connetti(0));
    StatoComunicazione = 2;
    banco.ecu().unplug();
    QByteArray r;
    EXPECT_EQ(InviaComando(CmdPipeTramaEcu, LeggiLive, AttesaPipe_usec, r), PipeEcuMuta);
    EXPECT_EQ(FlagRicercaEcu, 1);
    banco.ecu().replug();
    banco.Avanza(1000);
    EXPECT_EQ(InviaComando(CmdPipeTramaEcu, LeggiLive, AttesaPipe_usec, r), PipeOk);
}

namespace {
// A line whose ECU answers even bytes that are no frame, with a live reply.
struct LineaChiacchierona : LineaFinta {
    using LineaFinta::LineaFinta;
    bool Scrivi(const QByteArray& d) override { return LineaFinta::Scrivi(d.size() < 5 ? LeggiLive : d); }
};
} // namespace

TEST_F(LinkCore, PollingEntryThatIsNoFrameNeitherCrashesNorIsRead)
{
    // A settings file whose own polling entry is cut: the built-in entry stays.
    QTemporaryDir cartella;
    const QString ini = cartella.filePath("Link.ini");
    {
        QFile f(ini);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("[POLL 12]\n41\n[POLL 13]\n41020344\n[POLL 14]\n410203240066\n[POLL 15]\n4102030D4D\n");
    }
    const ImpostazioniLink letta = ImpostazioniLink::Leggi(ini);
    EXPECT_EQ(letta.poll.value(12), LeggiObd);
    EXPECT_FALSE(letta.poll.contains(13));
    EXPECT_FALSE(letta.poll.contains(14));
    EXPECT_EQ(letta.poll.value(15), Hex("4102030D4D"));

    // Set in code anyway, the link polls it without reading past it: the
    // reply answers no command of it.
    ImpostazioniLink s = Porta0Finta();
    s.poll.insert(12, Hex("41"));
    BancoFintoT<LineaChiacchierona> b(s);
    ASSERT_TRUE(b.banco.Connetti(0));
    EXPECT_EQ(b.Invia(CmdPipePolling, Hex("0C01")), PipeOk);
    const size_t prima = b.linea.ricevute.size();
    b.banco.Avanza(600);
    EXPECT_GT(b.linea.ricevute.size(), prima);
    QByteArray r;
    EXPECT_EQ(InviaComando(CmdPipeTramaEcu, LeggiLive, AttesaPipe_usec, r), PipeOk);
}

// An ECU wait longer than the program's own reply time-out is refused (the
// program would give up on every slow exchange); the wait in force stays.
TEST_F(LinkCore, EcuWaitLongerThanTheProgramsTimeOutIsRefused)
{
    BancoFinto b;
    ASSERT_TRUE(b.banco.Connetti(0));
    EXPECT_EQ(b.Invia(CmdPipeAttesaEcu, Hex("D0070000")), PipeOk); // 2000 ms: taken
    EXPECT_EQ(b.Invia(CmdPipeAttesaEcu, Hex("FFFF0000")), PipeTipoErrato);
    EXPECT_EQ(static_cast<uint8_t>(b.Ultima()[2]), 9);
    ASSERT_EQ(b.banco.box.mostrati.size(), 1u);
    EXPECT_EQ(b.banco.box.mostrati[0].testo, "Error 006 - Comunication error");
    // The ECU now stays silent: the link gives up after the 2000 ms in force.
    b.linea.muta = true;
    const double t0 = b.banco.orologio.t;
    EXPECT_EQ(b.Invia(CmdPipeTramaEcu, LeggiLive), PipeEcuMuta);
    EXPECT_NEAR(b.banco.orologio.t - t0, 2'000'000, 100'000);
}

// A request cut short on the pipe (its writer stopped) is dropped after the
// pipe's inter-byte pause: the two good requests after it are answered.
TEST_F(LinkCore, TruncatedRequestDoesNotSwallowTheNextOnes)
{
    BancoFinto b;
    ASSERT_TRUE(b.banco.Connetti(0));
    b.banco.link().RiceviPipe(Hex("0C0004000000")); // 6 of a 12-byte request
    b.banco.Avanza(1000);
    EXPECT_EQ(b.Invia(CmdPipeModoLink, Hex("01")), PipeOk);
    EXPECT_EQ(ModoLink, 1);
    EXPECT_EQ(b.Invia(CmdPipeModoLink, Hex("02")), PipeOk);
    EXPECT_EQ(ModoLink, 2);
    EXPECT_TRUE(b.banco.box.mostrati.empty());
}

// The built-in simulated ECU hands its reply over as line time passes, in
// runs of back-to-back bytes: one read for a whole reply, two for a reply
// with a pause in it, each at the time its last byte is on the line.
TEST_F(LinkCore, SimulatedEcuHandsItsReplyOverInRuns)
{
    BancoSim b;
    ASSERT_TRUE(b.Connetti(0));
    LineaSeriale* linea = b.link().Linea();
    ASSERT_NE(linea, nullptr);
    const double byteUsec = 10.0 * 1e6 / 57600;
    bool errore = false;

    const double t0 = b.orologio.t;
    ASSERT_TRUE(linea->Scrivi(LeggiLive));
    const QByteArray intera = linea->Leggi(t0 + 1e6, errore);
    EXPECT_FALSE(errore);
    EXPECT_EQ(intera.size(), 101);
    EXPECT_GE(b.orologio.t - t0, (5 + 101) * byteUsec); // not before its last byte

    ASSERT_TRUE(b.ecu().addFault("cmd=0x0C split=40:20 once"));
    const double t1 = b.orologio.t;
    ASSERT_TRUE(linea->Scrivi(LeggiLive));
    const QByteArray primo = linea->Leggi(t1 + 1e6, errore);
    const QByteArray secondo = linea->Leggi(t1 + 1e6, errore);
    EXPECT_EQ(primo.size(), 40);
    EXPECT_EQ(secondo.size(), 61);
    EXPECT_GE(b.orologio.t - t1, 20'000 + (5 + 101) * byteUsec);
}
