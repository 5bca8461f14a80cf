// The program's side of the link: request frames, reply parsing, the reply
// reading rules, time-outs and the flags the callers rely on.
#include "core/CanalePipe.h"
#include "core/Globali.h"
#include "core/Pipe.h"
#include "core/Tempo.h"
#include "support/Supporto.h"

#include <deque>
#include <gtest/gtest.h>

namespace {
// A channel that plays a script: each request is recorded; replies are
// queued pieces that become readable at a clock time.
class CanaleCopione : public CanalePipe {
public:
    // Both report the `attivo` flag, so a test clears it to play a process that never started. The
    // path is ignored.
    bool Avvia(const QString&) override { return attivo; }
    bool Attivo() override { return attivo; }
    // Every request is recorded, even when the write reports failure. Only now are the pieces
    // queued by Metti scheduled, each at the current clock plus its delay, so a reply's timing
    // counts from the request that sends it.
    bool Scrivi(const QByteArray& t) override
    {
        scritte.push_back(t);
        for (const auto& [dopo, b] : prossimi)
            pezzi.push_back({OrologioCorrente().Usec() + dopo, b});
        prossimi.clear();
        return scritturaRiesce;
    }
    // Returns, joined, the front pieces whose time has come, in queue order. It stops at the first
    // piece still in the future, so a piece queued later waits behind it even if its own time is
    // earlier.
    QByteArray LeggiDisponibili() override
    {
        QByteArray b;
        while (!pezzi.empty() && pezzi.front().first <= OrologioCorrente().Usec()) {
            b += pezzi.front().second;
            pezzi.pop_front();
        }
        return b;
    }
    // A piece readable `dopoUsec` after the next request is written.
    void Metti(const QByteArray& b, double dopoUsec = 0) { prossimi.push_back({dopoUsec, b}); }
    // A piece readable from now on (before any request).
    void MettiOra(const QByteArray& b) { pezzi.push_back({OrologioCorrente().Usec(), b}); }

    // Read by both Avvia and Attivo.
    bool attivo = true;
    // The value Scrivi returns; it does not stop the request from being recorded.
    bool scritturaRiesce = true;
    std::vector<QByteArray> scritte;
    // Pieces waiting to be read: time readable from, in microseconds, and bytes.
    std::deque<std::pair<double, QByteArray>> pezzi;
    // Pieces waiting for the next Scrivi: delay in microseconds and bytes.
    std::vector<std::pair<double, QByteArray>> prossimi;
};

QByteArray Hex(const char* h) { return QByteArray::fromHex(h); }

class PipeTest : public ::testing::Test {
protected:
    // The fake clock and scripted channel are installed and the 3 s wait and communication state 2
    // are set after the globals are reset, so every test starts from the same values.
    void SetUp() override
    {
        ReimpostaGlobaliCore();
        ImpostaOrologio(&orologio);
        ImpostaCanale(&canale);
        AttesaPipe_usec = 3'000'000;
        StatoComunicazione = 2;
    }
    // The clock and channel are fixture members, so the core must drop its pointers to them before
    // the fixture is destroyed.
    void TearDown() override
    {
        ImpostaCanale(nullptr);
        ImpostaOrologio(nullptr);
    }
    OrologioFinto orologio;
    CanaleCopione canale;
    // Records each message box shown in `mostrati` and answers from `risposte`.
    RegistroBox box;
};
} // namespace

TEST_F(PipeTest, RequestFrames)
{
    ASSERT_EQ(ScriviPipe(6, 0, 0, 0, 0, 0, QByteArray()), 0);
    // An empty request is the header alone: 08 00 is the length 8, low byte first, then command 6
    // and five zero bytes.
    EXPECT_EQ(canale.scritte.back(), Hex("0800060000000000"));
    ASSERT_EQ(ScriviPipe(3, 0, 0, 0, 0, 0, QByteArray(200, 'x')), 0);
    // 200 bytes of text plus the 8 of the header make 208, 0xD0, written D0 00.
    EXPECT_EQ(canale.scritte.back().left(3), Hex("D00003"));
    EXPECT_EQ(canale.scritte.back().size(), 208);
    ASSERT_EQ(ScriviPipe(8, 0, 0, 0, 0, 0, Hex("D0070000")), 0);
    // The 4-byte text follows the header unchanged: 8 + 4 = 12 = 0x0C.
    EXPECT_EQ(canale.scritte.back(), Hex("0C00080000000000D0070000"));
    canale.scritturaRiesce = false;
    // A failed write gives result 4.
    EXPECT_EQ(ScriviPipe(1, 0, 0, 0, 0, 0, QByteArray()), 4);
    // A text whose length does not fit the length field is refused unwritten.
    const size_t prima = canale.scritte.size();
    canale.scritturaRiesce = true;
    // 0xFFF8 + 8 = 0x10000, one past the largest 16-bit length.
    EXPECT_EQ(ScriviPipe(6, 0, 0, 0, 0, 0, QByteArray(0xFFF8, 'x')), 4);
    EXPECT_EQ(canale.scritte.size(), prima);
    EXPECT_EQ(box.mostrati.size(), 1u);
}

TEST_F(PipeTest, ReplyParsingTable)
{
    struct Caso {
        const char* nome;
        QByteArray risposta;
        int esito;
        int tipo;
        bool statoPreso;
        QByteArray dati;
    };
    // Byte 1 of each reply is matched against the reply's size, and byte 2 is the type. A 7-byte
    // reply, or 000B on a 10-byte one, gives result 1. Type 9 gives 2. Types 4 and 11 give 3 when
    // they carry fewer than one or two data bytes. The kept data differs by type: all of it for
    // type 0, none for type 1, one byte for types 3 and 4, two for type 11.
    const std::vector<Caso> casi = {
        {"7 bytes", Hex("00070001010202"), 1, -1, false, {}},
        {"length field wrong", Hex("000B0001000102000000"), 1, -1, false, {}},
        {"type 9", Hex("0008090001020300"), 2, 9, true, {}},
        {"type 0, 8 bytes", Hex("0008000001020300"), 0, 0, true, {}},
        {"type 3, 8 bytes", Hex("0008030001020300"), 0, 3, true, {}},
        {"type 4, 8 bytes", Hex("0008040001020300"), 3, 4, true, {}},
        {"type 4, 9 bytes", Hex("000904000102030077"), 0, 4, true, Hex("77")},
        {"type 11, 9 bytes", Hex("00090B000102030077"), 3, 11, true, {}},
        {"type 11, 10 bytes", Hex("000A0B0001020300AABB"), 0, 11, true, Hex("AABB")},
        {"type 11, 12 bytes", Hex("000C0B0001020300AABBCCDD"), 0, 11, true, Hex("AABB")},
        {"type 6, 8 bytes", Hex("0008060001020300"), 0, 6, true, {}},
        {"type 0 payload", Hex("000B000101020300420104"), 0, 0, true, Hex("420104")},
        {"type 1 with bytes", Hex("000A010101020300AABB"), 0, 1, true, {}},
        {"type 3 keeps one byte", Hex("000A030101020300AABB"), 0, 3, true, Hex("AA")},
    };
    for (const Caso& c : casi) {
        // Outputs start at sentinels (55, 7, "old") so the checks show which ones the parser
        // wrote. On result 1 the type becomes -1 and the data empties.
        int32_t tipo = 55, s3 = 7, s4 = 7, s5 = 7, s6 = 7, s7 = 7;
        QByteArray dati = "old";
        EXPECT_EQ(AnalizzaRispostaPipe(c.risposta, tipo, s3, s4, s5, s6, s7, dati), c.esito) << c.nome;
        EXPECT_EQ(tipo, c.tipo) << c.nome;
        EXPECT_EQ(dati, c.dati) << c.nome;
        // A reply that passed the size checks hands bytes 4, 5 and 6 to s4, s5 and s6. Every table
        // reply carries 2 and 3 at bytes 5 and 6.
        if (c.statoPreso) {
            EXPECT_EQ(s4, static_cast<uint8_t>(c.risposta[4])) << c.nome;
            EXPECT_EQ(s5, 2) << c.nome;
            EXPECT_EQ(s6, 3) << c.nome;
        } else {
            EXPECT_EQ(s3, 7) << c.nome;
            EXPECT_EQ(s5, 7) << c.nome;
            EXPECT_EQ(s6, 7) << c.nome;
        }
    }
}

TEST_F(PipeTest, MalformedReplyShowsError006AndKeepsStatus)
{
    StatoEcu = 1;
    ModoLink = 2;
    PortaInUso = 3;
    DatiRisposta = "x";
    // A well-formed reply, but of type 9, to command 4.
    canale.Metti(Hex("0008090001020300"));
    QByteArray r;
    EXPECT_EQ(InviaComando(4, Hex("02"), AttesaPipe_usec, r), PipeTipoErrato);
    ASSERT_EQ(box.mostrati.size(), 1u);
    // Each box's text and title are compared character for character, spacing included.
    EXPECT_EQ(box.mostrati[0].testo, "Error 006 - Comunication error");
    EXPECT_EQ(box.mostrati[0].titolo, "Comunication  error");
    EXPECT_EQ(box.mostrati[0].icona, QMessageBox::Critical);
    EXPECT_EQ(TipoRisposta, 9);
    EXPECT_EQ(ModoLink, 2); // stored from the type-9 reply, which carried 2
    // The data is emptied even though the reply is refused.
    EXPECT_TRUE(DatiRisposta.isEmpty());
    // The raw reply still reaches the caller.
    EXPECT_EQ(r, Hex("0008090001020300"));
}

TEST_F(PipeTest, SendFailureShowsError008AndChangesNothing)
{
    canale.scritturaRiesce = false;
    StatoEcu = 0;
    // Starts non-empty, so the check below shows that the call empties it on failure.
    QByteArray r = "x";
    EXPECT_EQ(InviaComando(6, Hex("4102030C4C"), AttesaPipe_usec, r), PipeNessunaRisposta);
    ASSERT_EQ(box.mostrati.size(), 1u);
    EXPECT_EQ(box.mostrati[0].testo, "Error 008 - Pipe send error ");
    EXPECT_EQ(box.mostrati[0].titolo, "Comunication error");
    EXPECT_EQ(FlagRicercaEcu, 0);
    EXPECT_TRUE(r.isEmpty());
}

TEST_F(PipeTest, TimeOutRetryWaitsAgainWithoutResending)
{
    // The reply comes 4 s after the request: one time-out, Retry takes it.
    canale.Metti(Hex("0008010101000000"), 4'000'000);
    // The one answer given to the time-out box.
    box.risposte = {QMessageBox::Retry};
    QByteArray r;
    const double t0 = orologio.t;
    EXPECT_EQ(InviaComando(4, Hex("00"), AttesaPipe_usec, r), PipeOk);
    ASSERT_EQ(box.mostrati.size(), 1u);
    EXPECT_EQ(box.mostrati[0].testo, "Error 007 - Time Out");
    EXPECT_EQ(box.mostrati[0].titolo, "Comunication error ");
    EXPECT_EQ(box.mostrati[0].pulsanti, QMessageBox::Retry | QMessageBox::Cancel);
    // A single write shows that Retry waits again without resending.
    EXPECT_EQ(canale.scritte.size(), 1u);
    // More than the 3 s wait but under 4.1 s: the second wait ends when the reply appears at 4 s,
    // not at its full 6 s.
    EXPECT_GT(orologio.t - t0, 3'000'000);
    EXPECT_LT(orologio.t - t0, 4'100'000);
    EXPECT_EQ(FlagChiusura, 0);
}

TEST_F(PipeTest, TimeOutCancelClosesTheProgram)
{
    FlagRicercaEcu = 1;
    StatoEcu = 1;
    DatiRisposta = "keep";
    // No reply is queued, so the first wait runs out and Cancel answers the box.
    box.risposte = {QMessageBox::Cancel};
    QByteArray r;
    EXPECT_EQ(InviaComando(6, Hex("4102030C4C"), AttesaPipe_usec, r), PipeNessunaRisposta);
    EXPECT_EQ(box.mostrati.size(), 1u);
    EXPECT_EQ(FlagChiusura, 1);
    EXPECT_EQ(FlagRicercaEcu, 0);
    // Cancel leaves the data and ECU state as they were.
    EXPECT_EQ(DatiRisposta, "keep");
    EXPECT_EQ(StatoEcu, 1);
}

TEST_F(PipeTest, ProcessNeverStartedFailsAtOnceWithoutBox)
{
    // The start-up has said that it could not start the process.
    canale.attivo = false;
    FlagRicercaEcu = 1;
    QByteArray r;
    const double t0 = orologio.t;
    EXPECT_EQ(InviaComando(6, Hex("4102030C4C"), AttesaPipe_usec, r), PipeNessunaRisposta);
    EXPECT_TRUE(box.mostrati.empty());
    EXPECT_TRUE(canale.scritte.empty());
    EXPECT_EQ(FlagChiusura, 1);
    EXPECT_EQ(FlagRicercaEcu, 0);
    // Equal clock readings prove that no wait was spent.
    EXPECT_EQ(orologio.t, t0); // no time-out to wait for
}

TEST_F(PipeTest, WhileClosingNothingIsSentButTheEnd)
{
    FlagChiusura = 1;
    QByteArray r;
    const double t0 = orologio.t;
    EXPECT_EQ(InviaComando(6, Hex("4102030C4C"), AttesaPipe_usec, r), PipeNessunaRisposta);
    EXPECT_TRUE(canale.scritte.empty());
    EXPECT_EQ(orologio.t, t0);
    // Byte 3 is 1 here; with 0 the reply counts as an ECU that stayed silent, as in the next test.
    canale.Metti(Hex("0008010100000000"));
    EXPECT_EQ(InviaComando(CmdPipeFine, QByteArray(), AttesaPipe_usec, r), PipeOk);
    EXPECT_EQ(canale.scritte.size(), 1u);
    EXPECT_TRUE(box.mostrati.empty());
}

TEST_F(PipeTest, EcuSilentRaisesSearchOnlyOutsideStates0467)
{
    // State 1 is not among those tried.
    for (int stato : {0, 2, 3, 4, 5, 6, 7}) {
        StatoComunicazione = stato;
        FlagRicercaEcu = 0;
        canale.Metti(Hex("0008010000000000")); // well formed, byte 3 = 0
        QByteArray r;
        EXPECT_EQ(InviaComando(4, Hex("00"), AttesaPipe_usec, r), PipeEcuMuta) << stato;
        // Of the states tried, only 2, 3 and 5 expect the flag.
        const bool atteso = stato != 0 && stato != 4 && stato != 6 && stato != 7;
        EXPECT_EQ(FlagRicercaEcu, atteso ? 1 : 0) << stato;
    }
    EXPECT_TRUE(box.mostrati.empty());
}

TEST_F(PipeTest, ReplyInTwoPiecesIsReadWhole)
{
    // The ECU frame 42 01 04 0C 00 is followed by the XOR of its bytes: 42^01^04^0C^00 = 4B, six
    // bytes in all.
    const QByteArray ecu = Hex("420104") + QByteArray(1, '\x0C') + Hex("00");
    QByteArray trama = ecu;
    uint8_t x = 0;
    for (char c : trama)
        x ^= static_cast<uint8_t>(c);
    trama.append(char(x));
    QByteArray intera;
    // Envelope: 00, then 8 + 6 = 14, then 00 01 and four zero bytes.
    intera.append('\0').append(char(8 + trama.size())).append('\0').append('\1').append(QByteArray(4, '\0')) += trama;
    // The first 5 bytes become readable at 2 ms and the rest at 30 ms, so the reply must be read
    // across two pieces.
    canale.Metti(intera.left(5), 2000);
    canale.Metti(intera.mid(5), 30'000);
    QByteArray r;
    EXPECT_EQ(InviaComando(6, Hex("4102030C4C"), AttesaPipe_usec, r), PipeOk);
    EXPECT_EQ(r, intera);
    // The data is the ECU frame without the 8-byte envelope.
    EXPECT_EQ(DatiRisposta, trama);
    EXPECT_TRUE(box.mostrati.empty());
}

TEST_F(PipeTest, BytesWaitingBeforeARequestAreDropped)
{
    // Byte 5 is 02 here and 01 in the request's own reply, so ModoLink 1 shows that the stale
    // bytes were skipped.
    canale.MettiOra(Hex("0008010100020000")); // a reply nobody waited for
    canale.MettiOra(Hex("5A"));
    canale.Metti(Hex("0008010100010000"), 3000); // this request's own
    QByteArray r;
    EXPECT_EQ(InviaComando(4, Hex("01"), AttesaPipe_usec, r), PipeOk);
    EXPECT_EQ(ModoLink, 1);
}

TEST_F(PipeTest, EcuFrameMustAnswerTheRequest)
{
    // Builds an ECU frame answering `cmd`, with its XOR byte right or flipped by 0xFF.
    auto Trama = [](uint8_t cmd, bool xorGiusto) {
        QByteArray t = Hex("420104");
        t.append(char(cmd)).append('\0');
        uint8_t x = 0;
        for (char c : t)
            x ^= static_cast<uint8_t>(c);
        t.append(char(xorGiusto ? x : x ^ 0xFF));
        return t;
    };
    auto Busta = [](const QByteArray& t) {
        QByteArray b;
        b.append('\0').append(char(8 + t.size())).append('\0').append('\1').append(QByteArray(4, '\0'));
        return b + t;
    };
    struct Caso {
        const char* nome;
        QByteArray trama;
        int esito;
    };
    const std::vector<Caso> casi = {
        {"good", Trama(0x0C, true), PipeOk},
        {"other command", Trama(0x0D, true), PipeEcuMuta},
        {"bad XOR", Trama(0x0C, false), PipeEcuMuta},
        {"cut", Trama(0x0C, true).left(5), PipeEcuMuta},
    };
    for (const Caso& c : casi) {
        canale.Metti(Busta(c.trama));
        QByteArray r;
        EXPECT_EQ(InviaComando(6, Hex("4102030C4C"), AttesaPipe_usec, r), c.esito) << c.nome;
        // The data is filled only when the frame is accepted.
        EXPECT_EQ(DatiRisposta.isEmpty(), c.esito != PipeOk) << c.nome;
    }
    EXPECT_TRUE(box.mostrati.empty());
}

TEST(PipeAvvio, StartFailureShowsError005)
{
    // The test program's folder holds no communication process.
    ReimpostaGlobaliCore();
    RegistroBox box;
    // The real process channel is created with no process beside the test program.
    AssicuraApplicazione();
    auto c = CreaCanaleProcesso();
    ImpostaCanale(c.get());
    AvviaProcessoCom();
    // Unhooked while `c`, which owns the channel, is still alive.
    ImpostaCanale(nullptr);
    ASSERT_EQ(box.mostrati.size(), 1u);
    EXPECT_EQ(box.mostrati[0].testo, "Error 005 - Can't create process");
    EXPECT_EQ(box.mostrati[0].pulsanti, QMessageBox::Ok);
    // Before the dictionary: the program's name and version as its title.
    EXPECT_EQ(box.mostrati[0].titolo, TitoloProgramma());
    EXPECT_FALSE(box.mostrati[0].titolo.isEmpty());
    EXPECT_FALSE(c->Attivo());
    EXPECT_FALSE(ProcessoComAttivo());
}

TEST(PipeAvvio, ProcessListEndsWithEmptyElement)
{
    // The list is checked for a last empty entry and for the name test_link.
    const QStringList l = ElencoProcessi();
    ASSERT_FALSE(l.isEmpty());
    EXPECT_TRUE(l.last().isEmpty());
    EXPECT_TRUE(l.contains("test_link"));
}
