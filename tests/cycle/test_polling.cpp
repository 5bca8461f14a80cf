// Cyclic polling against the simulated ECU behind the link: the cadence of
// messages 1, 2 and 12, the link's own polling of message 12 started and
// stopped with command 11, and the counter pausing while not idle.
#include "FixtureCiclo.h"

#include <map>

namespace {

class Polling_ : public FixtureCiclo {
protected:
    // One tick; what it sent: the ECU commands and the command-11 texts.
    struct Passo {
        std::vector<int> ecu;
        std::vector<QByteArray> polling;
    };
    Passo Tick()
    {
        banco->PulisciTraccia();
        Timer1Tick();
        Passo p;
        for (const QByteArray& r : banco->Richieste()) {
            if (ComandoDi(r) == 6)
                p.ecu.push_back(ComandoEcuDi(r));
            else if (ComandoDi(r) == 11)
                p.polling.push_back(TestoDi(r));
        }
        return p;
    }
    void ObdNellEcu(bool attivo)
    {
        const qint64 f2 = *banco->ecu().get(2, 2);
        banco->ecu().setField(2, 2, attivo ? (f2 | 0x4) : (f2 & ~qint64(0x4)));
    }
    static bool Contiene(const std::vector<int>& v, int x) { return std::find(v.begin(), v.end(), x) != v.end(); }

    const QByteArray avvio = QByteArray::fromHex("0C01");
    const QByteArray arresto = QByteArray::fromHex("0C00");
};

TEST_F(Polling_, LiveEveryTickStatusEverySixthObdThreeTicksLaterWhileEnabled)
{
    Connetti();
    ObdNellEcu(true);
    std::map<int, Passo> passi;
    for (int t = 1; t <= 20; ++t)
        passi[t] = Tick();
    ObdNellEcu(false);
    for (int t = 21; t <= 30; ++t)
        passi[t] = Tick();

    for (auto& [t, p] : passi) {
        SCOPED_TRACE(t);
        ASSERT_FALSE(p.ecu.empty());
        EXPECT_EQ(p.ecu.front(), 0x0C) << "message 1 first, every tick";
        EXPECT_LE(p.ecu.size(), 2u);
        EXPECT_EQ(Contiene(p.ecu, 0x0D), t == 7 || t == 13 || t == 19 || t == 25);
        // Tick 4: message 2 not read yet, so OBD still looks off here.
        EXPECT_EQ(Contiene(p.ecu, 0x44), t == 10 || t == 16 || t == 22);
    }
    // Started once (tick 10); stopped once (tick 28), after the read of
    // message 2 at tick 25 showed OBD off.
    for (auto& [t, p] : passi) {
        SCOPED_TRACE(t);
        if (t == 10)
            EXPECT_EQ(p.polling, std::vector<QByteArray>{avvio});
        else if (t == 28)
            EXPECT_EQ(p.polling, std::vector<QByteArray>{arresto});
        else
            EXPECT_TRUE(p.polling.empty());
    }
    EXPECT_FALSE(Messaggi[MsgObd].PollingAttivo);
}

TEST_F(Polling_, AGoodReadIsStoredAndDecoded)
{
    Connetti();
    Timer1Tick();
    const QByteArray risposta = banco->Risposte().back().mid(8);
    ASSERT_GT(risposta.size(), 6);
    EXPECT_EQ(Messaggi[MsgLive].Risposta, risposta);
    EXPECT_EQ(Messaggi[MsgLive].Risposta, DatiRisposta);
}

TEST_F(Polling_, AFailedStartIsSentAgainSixCallsLater)
{
    // A link that refuses to poll message 12 on its own.
    ImpostazioniLink s = BancoSim::ImpostazioniBanco();
    s.poll.remove(MsgObd);
    banco.reset();
    banco = std::make_unique<BancoSim>(sim::Scenario(), s);
    Connetti();
    Messaggi[MsgStato].Valore[2] = 0x4;
    ObdNellEcu(true);
    std::map<int, Passo> passi;
    for (int t = 1; t <= 16; ++t)
        passi[t] = Tick();
    for (int t : {4, 10, 16}) {
        EXPECT_EQ(passi[t].polling, std::vector<QByteArray>{avvio}) << t;
        EXPECT_TRUE(Contiene(passi[t].ecu, 0x44)) << "read whatever the start gave, tick " << t;
    }
    EXPECT_FALSE(Messaggi[MsgObd].PollingAttivo);
}

TEST_F(Polling_, WithTheTableFlagAlreadySetNoStartIsSent)
{
    Connetti();
    Messaggi[MsgObd].PollingAttivo = true;
    Messaggi[MsgStato].Valore[2] = 0x4;
    ObdNellEcu(true);
    for (int t = 1; t <= 4; ++t) {
        const Passo p = Tick();
        EXPECT_TRUE(p.polling.empty()) << t;
        EXPECT_EQ(Contiene(p.ecu, 0x44), t == 4) << t;
    }
}

TEST_F(Polling_, TheCounterPausesWhileNotIdle)
{
    Connetti();
    for (int t = 1; t <= 3; ++t)
        Tick();
    EXPECT_EQ(ContatorePolling, 3);
    // A request (48 does no ECU work) and a few ticks in other states.
    RichiediOperazione(RichiestaRiservata);
    EXPECT_TRUE(Tick().ecu.empty());
    EXPECT_EQ(RichiestaPendente, 0);
    StatoComunicazione = 6;
    Tick();
    StatoComunicazione = 2;
    EXPECT_EQ(ContatorePolling, 3);
    for (int t = 4; t <= 7; ++t) {
        const Passo p = Tick();
        EXPECT_EQ(Contiene(p.ecu, 0x0D), t == 7) << "polling call " << t;
    }
}

TEST_F(Polling_, AFailedReadKeepsTheStoredReplyAndPollingGoesOn)
{
    Connetti();
    Timer1Tick();
    const QByteArray prima = Messaggi[MsgLive].Risposta;
    const std::vector<int32_t> valori = Messaggi[MsgLive].Valore;
    ASSERT_FALSE(prima.isEmpty());
    ASSERT_TRUE(banco->ecu().addFault("cmd=0x0C silent once"));
    Timer1Tick();
    EXPECT_EQ(Messaggi[MsgLive].Risposta, prima);
    EXPECT_EQ(Messaggi[MsgLive].Valore, valori);
    EXPECT_EQ(FlagRicercaEcu, 1) << "the link reports the silent ECU";
    EXPECT_EQ(ContatorePolling, 2);
}

// A reply that is a good frame but too short for the message's layout (the
// table places the last field beyond it) is a failed read, by polling and by
// request 2 alike: the stored reply and the values stay as they were.
TEST_F(Polling_, AReplyTooShortForTheMessageIsAFailedReadThatKeepsTheValues)
{
    for (const int messaggio : {int(MsgLive), int(MsgConfigurazione)}) {
        SCOPED_TRACE(messaggio);
        Connetti();
        auto leggi = [&] {
            if (messaggio == MsgLive)
                Timer1Tick();
            else {
                RichiediOperazione(RichiestaLeggiMessaggio3, false);
                Timer1Tick();
            }
        };
        leggi();
        Messaggio& m = Messaggi[static_cast<size_t>(messaggio)];
        const int lunghezza = static_cast<int>(m.Risposta.size());
        ASSERT_GT(lunghezza, 0);
        // Marks of what a store and a decode would overwrite.
        m.Risposta = "kept";
        std::fill(m.Valore.begin(), m.Valore.end(), 4242);
        const std::vector<int32_t> valori = m.Valore;
        const int32_t posizione = m.PosCampo.back();
        m.PosCampo.back() = lunghezza + 1;
        leggi();
        EXPECT_EQ(m.Risposta, QByteArray("kept"));
        EXPECT_EQ(m.Valore, valori);
        EXPECT_EQ(RichiestaPendente, 0);
        m.PosCampo.back() = posizione;
        leggi();
        EXPECT_NE(m.Valore.back(), 4242) << "a covering reply is decoded again";
    }
}

// The source of what the views show as live: the polled live block makes it
// the ECU; a reply without the ECU, the switch to offline and a new search
// each take it away, though the values stay in memory.
TEST_F(Polling_, TheLiveBlockMakesTheValuesLiveAndEveryWayTheyStopTakesThatAway)
{
    struct Caso {
        const char* nome;
        std::function<void(BancoSim&)> ferma;
    };
    const std::vector<Caso> casi{
        {"line lost", [](BancoSim& b) { b.ecu().unplug(); Timer1Tick(); }},
        {"offline", [](BancoSim&) { FlagOffline = 1; Timer1Tick(); }},
        {"a search starts", [](BancoSim&) {
             Ciclo.RicercaEcu = [] { EXPECT_EQ(FonteValoriLive, FonteLive::Nessuna) << "during the search"; };
             FlagRicercaEcu = 1;
             Timer1Tick();
         }},
    };
    for (const Caso& c : casi) {
        SCOPED_TRACE(c.nome);
        banco.reset();
        banco = std::make_unique<BancoSim>();
        ReimpostaGlobaliCiclo();
        FonteValoriLive = FonteLive::Nessuna;
        Connetti();
        EXPECT_FALSE(ValoriLiveValidi()) << "connected, nothing polled yet";
        Timer1Tick();
        EXPECT_TRUE(EcuInLinea());
        const std::vector<int32_t> valori = Messaggi[MsgLive].Valore;
        c.ferma(*banco);
        EXPECT_FALSE(ValoriLiveValidi());
        EXPECT_FALSE(EcuInLinea());
        if (StatoComunicazione != 4)
            EXPECT_EQ(Messaggi[MsgLive].Valore, valori) << "only the display drops them";
    }
}

} // namespace
