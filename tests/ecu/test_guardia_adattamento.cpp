// The hand-edit guard against automatic adaptation, with a stand-in for the
// warning window (the window itself is tested with real clicks in tests/ui).
#include "cycle/CicloComunicazione.h"
#include "cycle/Richieste.h"
#include "support/FixtureGuardia.h"

#include <QTimer>

namespace {

class GuardiaTest : public FixtureGuardia {
protected:
    void SetUp() override
    {
        ASSERT_NO_FATAL_FAILURE(Prepara("T1\r\nT2\r\nYes\r\nNo\r\nReplace\r\nBusy\r\nNotRestored\r\n"));

        // The window: each show loads it (answer 0); the answer comes in
        // through the event loop while the guard waits.
        Pagine.FrmAbilAutoAdat_Mostra = [this] {
            ++mostrato;
            StatoAvvisoAdattativita = AvvisoInAttesa;
            QTimer::singleShot(0, [this] {
                if (primaDellaRisposta)
                    primaDellaRisposta();
                StatoAvvisoAdattativita = risposta;
                if (risposta == AvvisoRisposto && rispostaNo)
                    NonChiedereAdattativita = 1;
            });
        };
        Pagine.FrmAbilAutoAdat_Chiudi = [this] { ++chiuso; };
        Pagine.FrmAbilAutoAdat_MostraSospesa = [this] {
            ++promemoria;
            StatoAvvisoAdattativita = AvvisoSospendi;
        };
        Pagine.MDIFrm_Timer2Abilitato = [this](bool attivo) { timer2 = attivo; };
        Pagine.FrmMatrix_ColoraMatriceVuota = [this] { ++griglieVuote; };
    }

    uint8_t risposta = AvvisoSospendi;
    bool rispostaNo = false;
    std::function<void()> primaDellaRisposta;
    int mostrato = 0, chiuso = 0, griglieVuote = 0, promemoria = 0;
    bool timer2 = false;
};

TEST_F(GuardiaTest, AdaptationOffPassesWithoutWindowOrWait)
{
    for (int32_t flags : {0x00, 0x01, 0x02, 0x08, 0x10, 0x40, 0x80, 0xDB}) {
        Flags(flags);
        const double t = orologio.Usec();
        EXPECT_FALSE(ControllaAutoAdattamento()) << flags;
        EXPECT_EQ(orologio.Usec(), t);
    }
    EXPECT_EQ(mostrato, 0);
    EXPECT_EQ(RichiestaPendente, 0);
}

TEST_F(GuardiaTest, WithoutTheCarInLineTheEditGoesOnWithoutAQuestion)
{
    // Without the car in line the edit changes the copies in memory: no
    // adaptation runs there, and a suspension would reach no car.
    const struct {
        const char* nome;
        int32_t stato;
        FonteLive fonte;
        int32_t ricerca;
    } casi[] = {
        {"offline", 4, FonteLive::Nessuna, 0},
        {"offline, a trace played back", 4, FonteLive::Traccia, 0},
        {"the line lost, its search due", 2, FonteLive::Nessuna, 1},
        {"a search running", 0, FonteLive::Nessuna, 0},
    };
    for (const auto& c : casi) {
        SCOPED_TRACE(c.nome);
        mostrato = 0;
        StatoComunicazione = c.stato;
        FonteValoriLive = c.fonte;
        FlagRicercaEcu = c.ricerca;
        Flags(0x24);
        EXPECT_FALSE(ControllaAutoAdattamento());
        EXPECT_EQ(mostrato, 0);
        EXPECT_EQ(RichiestaPendente, 0);
        EXPECT_TRUE(ModificheVuote(ModificheMessaggio2));
        EXPECT_EQ(Messaggi[MsgStato].Valore[2], 0x24);
        // The car in line again, the same copy asks.
        StatoComunicazione = 2;
        FlagRicercaEcu = 0;
        FonteValoriLive = FonteLive::Ecu;
        risposta = AvvisoRisposto;
        EXPECT_TRUE(ControllaAutoAdattamento());
        EXPECT_EQ(mostrato, 1);
    }
}

// A car still connected whose live block came late (a long request or a
// busy machine held the polling past the block's time) still runs its
// adaptation: the edit asks.
TEST_F(GuardiaTest, AConnectedCarWhoseLiveBlockIsLateIsStillAskedAbout)
{
    StatoComunicazione = 2;
    StatoEcu = 1;
    FlagRicercaEcu = 0;
    FonteValoriLive = FonteLive::Nessuna;
    Flags(0x24);
    risposta = AvvisoRisposto;
    EXPECT_TRUE(ControllaAutoAdattamento());
    EXPECT_EQ(mostrato, 1);
}

// The answer goes first past a read the program posted for itself while the
// question was open (the small OBD map's, every 2 s); a read the dispatcher
// is carrying out is waited for, the answer going right after it; a
// fitter's request keeps the slot.
TEST_F(GuardiaTest, YesGoesPastAPeriodicReadThatHasNotStartedAndWaitsForOneBeingCarriedOut)
{
    enum Esito { Presa, InCoda, Rifiutata };
    const struct {
        int32_t nelSlot;
        int32_t stato;
        Esito esito;
    } casi[] = {
        {RichiestaLeggiTabelleAdattive, 2, Presa},
        {RichiestaLeggiErrori, 2, Presa},
        {RichiestaLeggiMessaggio3, 0, Presa},
        {RichiestaLeggiTabelleAdattive, 3, InCoda}, // being carried out
        {RichiestaLeggiErrori, 3, InCoda},
        {RichiestaScriviMessaggio3, 2, Rifiutata},
        {RichiestaScriviMessaggio3, 3, Rifiutata},
        {RichiestaInizializzaObd, 2, Rifiutata},
        {RichiestaInizializzaObd, 3, Rifiutata},
    };
    for (const auto& c : casi) {
        SCOPED_TRACE(c.nelSlot);
        SCOPED_TRACE(c.stato);
        RichiestaPendente = 0;
        ModificheMessaggio2 = {};
        box.mostrati.clear();
        chiuso = 0;
        Flags(0x24);
        StatoComunicazione = c.stato;
        primaDellaRisposta = [&] { RichiestaPendente = c.nelSlot; };
        EXPECT_TRUE(ControllaAutoAdattamento());
        EXPECT_EQ(RichiestaPendente, c.esito == Presa ? RichiestaScriviMessaggio2 : c.nelSlot);
        EXPECT_EQ(ModificheMessaggio2.size(), c.esito == Presa ? 2u : 0u) << "the list only with the request";
        EXPECT_EQ(RichiestaUtenteInCoda(), c.esito == InCoda);
        EXPECT_EQ(box.mostrati.size(), c.esito == Rifiutata ? 1u : 0u);
        EXPECT_EQ(chiuso, c.esito == Rifiutata ? 1 : 0);
        // The read ends: the answer is the next request, before any other.
        RichiestaPendente = 0;
        StatoComunicazione = 2;
        InoltraRichiestaInCoda();
        if (c.esito == InCoda) {
            EXPECT_EQ(RichiestaPendente, RichiestaScriviMessaggio2);
            EXPECT_TRUE(UgualiModifiche(ModificheMessaggio2, {Modifica{0, 2, 4}, Modifica{0, 2, 32}}));
            EXPECT_FALSE(RichiediOperazione(RichiestaLeggiTabelleAdattive, false)) << "no periodic read before it";
            EXPECT_EQ(StatoAvvisoAdattativita, AvvisoSospendi) << "the reminder stays";
            EXPECT_TRUE(box.mostrati.empty());
        }
        EXPECT_FALSE(RichiestaUtenteInCoda());
    }
}

// The car is no longer in line when the read that the answer (or the
// restore) waited for ends: the request is dropped with nothing of it left
// behind, and the fitter is told as when the slot was taken.
TEST_F(GuardiaTest, AnAnswerWaitingForAReadIsDroppedWithAWordWhenTheCarIsLostMeanwhile)
{
    enum Richiesta { Sospensione, Ripristino, RipristinoDellaChiusura };
    const struct {
        const char* nome;
        std::function<void()> perdita;
    } perdite[] = {
        {"none", [] {}},
        {"the line lost (a search due)", [] { FlagRicercaEcu = 1; }},
        {"the ECU silent", [] { FonteValoriLive = FonteLive::Nessuna; }},
        {"STOP: offline", [] { FlagOffline = 1; }},
        {"the program closing", [] { FlagChiusura = 1; }},
    };
    for (Richiesta r : {Sospensione, Ripristino, RipristinoDellaChiusura}) {
        for (const auto& p : perdite) {
            SCOPED_TRACE(r);
            SCOPED_TRACE(p.nome);
            const bool va = std::string(p.nome) == "none";
            FonteValoriLive = FonteLive::Ecu;
            FlagRicercaEcu = FlagOffline = FlagChiusura = 0;
            ChiusuraDopoRichiesta = false;
            timer2 = false;
            ModificheMessaggio2 = {};
            box.mostrati.clear();
            chiuso = promemoria = 0;
            StatoAvvisoAdattativita = AvvisoInAttesa;
            Flags(0x24);
            // Posted inside the wait of the read being carried out.
            StatoComunicazione = 3;
            RichiestaPendente = RichiestaLeggiTabelleAdattive;
            if (r == Sospensione) {
                EXPECT_TRUE(ControllaAutoAdattamento());
            } else {
                BitAdattativitaSospesa = 0x20;
                EXPECT_TRUE(AccodaRipristinoAdattamento(r == RipristinoDellaChiusura));
                if (r == RipristinoDellaChiusura)
                    ChiusuraDopoRichiesta = true; // what the main window's close does next
            }
            ASSERT_TRUE(RichiestaUtenteInCoda());
            // One at a time: a second press waiting too is refused.
            EXPECT_FALSE(AccodaRipristinoAdattamento());
            EXPECT_TRUE(ModificheVuote(ModificheMessaggio2));
            p.perdita();
            // The read ends.
            RichiestaPendente = 0;
            InoltraRichiestaInCoda();
            EXPECT_FALSE(RichiestaUtenteInCoda());
            if (va) {
                EXPECT_EQ(RichiestaPendente, RichiestaScriviMessaggio2);
                EXPECT_EQ(ModificheMessaggio2.size(), r == Sospensione ? 2u : 1u);
                EXPECT_TRUE(box.mostrati.empty());
                EXPECT_EQ(ChiusuraDopoRichiesta, r == RipristinoDellaChiusura) << "the close waits for the write";
                continue;
            }
            EXPECT_EQ(RichiestaPendente, 0);
            EXPECT_TRUE(ModificheVuote(ModificheMessaggio2)) << "no edit left for a later write of message 2";
            ASSERT_EQ(box.mostrati.size(), 1u);
            EXPECT_EQ(box.mostrati[0].testo, r == Sospensione ? QStringLiteral("Busy") : QStringLiteral("NotRestored"));
            if (r == Sospensione) {
                EXPECT_EQ(chiuso, 1) << "nothing to restore: the window goes";
                EXPECT_EQ(StatoAvvisoAdattativita, AvvisoRisposto);
            } else {
                EXPECT_EQ(promemoria, 1) << "still suspended: the reminder is up again";
                EXPECT_EQ(BitAdattativitaSospesa, 0x20);
                EXPECT_FALSE(ChiusuraDopoRichiesta) << "the close that waited for the restore stays";
                EXPECT_EQ(timer2, r == RipristinoDellaChiusura) << "the live display runs again";
            }
        }
    }
}

// The program's close while the Yes still waits for the read: the
// suspension is not sent, so the car is not left without its adaptation by
// a close that asks nothing.
TEST_F(GuardiaTest, TheCloseDropsASuspensionStillWaitingForTheRead)
{
    Flags(0x24);
    StatoComunicazione = 3;
    RichiestaPendente = RichiestaLeggiErrori;
    EXPECT_TRUE(ControllaAutoAdattamento());
    ASSERT_TRUE(RichiestaUtenteInCoda());

    EXPECT_TRUE(ChiusuraConfermataAdattamento());
    EXPECT_FALSE(RichiestaUtenteInCoda());
    EXPECT_EQ(chiuso, 1);
    EXPECT_EQ(StatoAvvisoAdattativita, AvvisoRisposto);
    RichiestaPendente = 0;
    InoltraRichiestaInCoda();
    EXPECT_EQ(RichiestaPendente, 0) << "nothing written";
    EXPECT_TRUE(ModificheVuote(ModificheMessaggio2));
    EXPECT_TRUE(box.mostrati.empty());
}

TEST_F(GuardiaTest, YesAbandonsTheEditAndQueuesOneClearingWrite)
{
    const struct {
        int32_t flags, bit;
    } casi[] = {{0x24, 0x24}, {0x04, 4}, {0x20, 32}, {0x25, 0x24}, {0xFF, 0x24}};
    for (const auto& c : casi) {
        SCOPED_TRACE(c.flags);
        RichiestaPendente = 0;
        mostrato = 0;
        Flags(c.flags);
        const double t = orologio.Usec();

        EXPECT_TRUE(ControllaAutoAdattamento());

        EXPECT_EQ(mostrato, 1);
        EXPECT_GE(orologio.Usec() - t, AttesaAvvisoAdattativita_usec) << "it waited for the answer";
        EXPECT_EQ(BitAdattativitaSospesa, c.bit);
        EXPECT_EQ(RichiestaPendente, RichiestaScriviMessaggio2);
        EXPECT_TRUE(UgualiModifiche(ModificheMessaggio2, {Modifica{0, 2, 4}, Modifica{0, 2, 32}}));
    }
    EXPECT_EQ(chiuso, 0);
    EXPECT_TRUE(box.mostrati.empty());
}

TEST_F(GuardiaTest, NoAbandonsTheEditThenLetsEditsThroughUntilThePageChanges)
{
    Flags(0x04);
    risposta = AvvisoRisposto;
    rispostaNo = true;

    EXPECT_TRUE(ControllaAutoAdattamento());
    EXPECT_EQ(mostrato, 1);
    EXPECT_EQ(RichiestaPendente, 0);
    EXPECT_TRUE(ModificheVuote(ModificheMessaggio2));

    EXPECT_FALSE(ControllaAutoAdattamento());
    EXPECT_FALSE(ControllaAutoAdattamento());
    EXPECT_EQ(mostrato, 1);

    NonChiedereAdattativita = 0; // what a page change does
    EXPECT_TRUE(ControllaAutoAdattamento());
    EXPECT_EQ(mostrato, 2);
}

TEST_F(GuardiaTest, FullMapPageIsShownEmptyWhileAsking)
{
    Flags(0x20);
    const struct {
        int32_t scheda;
        int griglie;
    } casi[] = {{12, 1}, {13, 0}, {9, 0}, {3, 0}};
    for (const auto& c : casi) {
        griglieVuote = 0;
        RichiestaPendente = 0;
        SchedaCorrente = c.scheda;
        ControllaAutoAdattamento();
        EXPECT_EQ(griglieVuote, c.griglie) << c.scheda;
    }
}

TEST_F(GuardiaTest, SlotTakenMeanwhileQueuesNothingAndTellsTheUser)
{
    Flags(0x24);
    ModificheMessaggio3 = {Modifica{5, 7, 0}};
    const ListaModifiche prima = ModificheMessaggio2;
    // Another page posts its request while the question is open.
    primaDellaRisposta = [] { RichiediOperazione(RichiestaScriviMessaggio3, true); };

    EXPECT_TRUE(ControllaAutoAdattamento());

    EXPECT_EQ(RichiestaPendente, RichiestaScriviMessaggio3);
    EXPECT_TRUE(UgualiModifiche(ModificheMessaggio2, prima)) << "no suspension left behind";
    EXPECT_EQ(chiuso, 1) << "nothing to restore: the window goes";
    EXPECT_EQ(StatoAvvisoAdattativita, AvvisoRisposto);
    ASSERT_EQ(box.mostrati.size(), 1u);
    EXPECT_EQ(box.mostrati[0].testo, QStringLiteral("Busy"));
}

TEST_F(GuardiaTest, RestoreQueuesTheRememberedBitsOnlyWithItsRequest)
{
    BitAdattativitaSospesa = 0x24;
    EXPECT_TRUE(AccodaRipristinoAdattamento());
    EXPECT_EQ(RichiestaPendente, RichiestaScriviMessaggio2);
    EXPECT_TRUE(UgualiModifiche(ModificheMessaggio2, {Modifica{1, 2, 0x24}}));

    // Another request holds the slot: nothing is left behind for a later,
    // unrelated write of message 2.
    RichiestaPendente = RichiestaScriviMessaggio3;
    ModificheMessaggio2 = {Modifica{0, 9, 0}};
    BitAdattativitaSospesa = 32;
    EXPECT_FALSE(AccodaRipristinoAdattamento());
    EXPECT_TRUE(UgualiModifiche(ModificheMessaggio2, {Modifica{0, 9, 0}}));
    EXPECT_EQ(RichiestaPendente, RichiestaScriviMessaggio3);
}

TEST_F(GuardiaTest, BothBitsOnYesThenRestoreSetsBoth)
{
    Flags(0x24);
    EXPECT_TRUE(ControllaAutoAdattamento());
    EXPECT_TRUE(UgualiModifiche(ModificheMessaggio2, {Modifica{0, 2, 4}, Modifica{0, 2, 32}}));
    RichiestaPendente = 0;
    EXPECT_TRUE(AccodaRipristinoAdattamento());
    EXPECT_TRUE(UgualiModifiche(ModificheMessaggio2, {Modifica{1, 2, 0x24}}));
}

TEST_F(GuardiaTest, NoWindowCountsAsNo)
{
    Pagine.FrmAbilAutoAdat_Mostra = nullptr;
    Flags(0x04);
    EXPECT_TRUE(ControllaAutoAdattamento());
    EXPECT_EQ(RichiestaPendente, 0);
}

} // namespace
