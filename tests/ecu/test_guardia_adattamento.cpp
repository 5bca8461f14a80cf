// The hand-edit guard against automatic adaptation, with a stand-in for the
// warning window (the window itself is tested with real clicks in tests/ui).
#include "cycle/Richieste.h"
#include "support/FixtureGuardia.h"

#include <QTimer>

namespace {

class GuardiaTest : public FixtureGuardia {
protected:
    void SetUp() override
    {
        ASSERT_NO_FATAL_FAILURE(Prepara("T1\r\nT2\r\nYes\r\nNo\r\nReplace\r\nBusy\r\n"));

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
        Pagine.FrmMatrix_ColoraMatriceVuota = [this] { ++griglieVuote; };
    }

    uint8_t risposta = AvvisoSospendi;
    bool rispostaNo = false;
    std::function<void()> primaDellaRisposta;
    int mostrato = 0, chiuso = 0, griglieVuote = 0;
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

TEST_F(GuardiaTest, OfflineTheEditGoesOnWithoutAQuestion)
{
    // Offline the edit changes the copies in memory: no adaptation runs
    // there, and a suspension would reach no car.
    StatoComunicazione = 4;
    Flags(0x24);
    EXPECT_FALSE(ControllaAutoAdattamento());
    EXPECT_EQ(mostrato, 0);
    EXPECT_EQ(RichiestaPendente, 0);
    EXPECT_EQ(Messaggi[MsgStato].Valore[2], 0x24);
    // Connected again, the same copy asks.
    StatoComunicazione = 2;
    EXPECT_TRUE(ControllaAutoAdattamento());
    EXPECT_EQ(mostrato, 1);
}

// The answer goes first past a read the program posted for itself while the
// question was open (the small OBD map's, every 2 s); a read the dispatcher
// is carrying out, or a fitter's request, keeps the slot.
TEST_F(GuardiaTest, YesGoesPastAPeriodicReadThatHasNotStarted)
{
    const struct {
        int32_t nelSlot;
        int32_t stato;
        bool presa;
    } casi[] = {
        {RichiestaLeggiTabelleAdattive, 2, true},
        {RichiestaLeggiErrori, 2, true},
        {RichiestaLeggiMessaggio3, 0, true},
        {RichiestaLeggiTabelleAdattive, 3, false}, // being carried out
        {RichiestaScriviMessaggio3, 2, false},
        {RichiestaInizializzaObd, 2, false},
    };
    for (const auto& c : casi) {
        SCOPED_TRACE(c.nelSlot);
        SCOPED_TRACE(c.stato);
        RichiestaPendente = 0;
        ModificheMessaggio2 = {};
        box.mostrati.clear();
        Flags(0x24);
        StatoComunicazione = c.stato;
        primaDellaRisposta = [&] { RichiestaPendente = c.nelSlot; };
        EXPECT_TRUE(ControllaAutoAdattamento());
        EXPECT_EQ(RichiestaPendente, c.presa ? RichiestaScriviMessaggio2 : c.nelSlot);
        EXPECT_EQ(ModificheMessaggio2.size(), c.presa ? 2u : 0u);
        EXPECT_EQ(box.mostrati.size(), c.presa ? 0u : 1u);
    }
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
