// The OBD page: live values, the average bar, the Connect and Stop buttons,
// and the settings with their marks served one request per refresh.
#include "FixtureObd.h"

#include "cycle/Richieste.h"

#include <QKeyEvent>

namespace {

using Obd = FixtureObd;

// Fields of the live block for one answering unit that reads all four trims.
void UnitaConTuttiIPid()
{
    // Field 0 is the number of answering units and field 1 selects the protocol. Each of fields 18
    // to 22 holds the number of the PID it stands for (03, 06, 07, 08, 09). The tests below set
    // one of them to 0 to show that PID as not read.
    auto& v = Messaggi[MsgObd].Valore;
    v[0] = 1;
    v[1] = 6;
    v[18] = 3;
    v[19] = 6;
    v[20] = 7;
    v[21] = 8;
    v[22] = 9;
}

// The cases fit a trim of (byte − 128) × 100 / 128 shown to one decimal. For example, 136 gives 8
// × 100 / 128 = 6.25, shown as "6.2", and 0 gives −100. The test checks the same cases under both
// separators.
TEST_F(Obd, CorrezioniNeiDueFormatiDecimali)
{
    Apri();
    const struct {
        int32_t dato;
        const char* punto;
        const char* virgola;
    } casi[] = {{128, "0", "0"}, {129, "0.8", "0,8"}, {136, "6.2", "6,2"}, {0, "-100", "-100"}, {255, "99.2", "99,2"}};
    UnitaConTuttiIPid();
    for (bool virgola : {false, true}) {
        // The user's separator as the program read it at start-up.
        SeparatoreDecimale = virgola ? QStringLiteral(",") : QStringLiteral(".");
        for (const auto& c : casi) {
            // Fields 30, 34, 38 and 42 feed LblPidVal06 to LblPidVal09 in that order. Giving all
            // four the same byte lets one expected text cover every label.
            for (int f : {30, 34, 38, 42})
                Campo(MsgObd, f) = c.dato;
            pagina->AggiornaParametriObd();
            for (QLabel* l : {pagina->LblPidVal06, pagina->LblPidVal07, pagina->LblPidVal08, pagina->LblPidVal09})
                EXPECT_EQ(l->text(), virgola ? c.virgola : c.punto) << c.dato << " " << l->objectName().toStdString();
        }
    }
    // A PID that is not read shows the blank text, the others their values.
    Campo(MsgObd, 20) = 0;
    // Field 20 is the entry for PID 07, so zeroing it blanks LblPidVal07 alone. The labels fed by
    // fields 30 and 42 keep their values.
    pagina->AggiornaParametriObd();
    EXPECT_EQ(pagina->LblPidVal07->text(), TestoObdAssente);
    EXPECT_NE(pagina->LblPidVal06->text(), TestoObdAssente);
    EXPECT_NE(pagina->LblPidVal09->text(), TestoObdAssente);
}

TEST_F(Obd, StatoMediaEInformazioni)
{
    Apri();
    UnitaConTuttiIPid();
    const struct {
        int32_t f18, f26, f27;
        const char *b1, *b2;
    } casi[] = {
        {3, 0x06, 0x00, "O3", "O7"}, // lowest set bit; no bit
        {3, 0x01, 0x10, "O2", "O6"},
        {3, 0x08, 0x04, "O5", "O4"},
        {0, 0x02, 0x02, "O7", "O7"}, // PID 03 not read: no status
        {-1, 0x02, 0x01, " - - ", " - - "},
    };
    // Field 26 drives bank 1 and field 27 bank 2. The lowest set bit picks the text: 0x01 gives
    // O2, 0x02 gives O3, 0x04 gives O4, 0x08 gives O5, 0x10 gives O6, and no bit gives O7. Field
    // 18 at 0 gives O7 whatever the bits, and at −1 gives the dashes.
    for (const auto& c : casi) {
        Campo(MsgObd, 18) = c.f18;
        Campo(MsgObd, 26) = c.f26;
        Campo(MsgObd, 27) = c.f27;
        pagina->AggiornaParametriObd();
        EXPECT_EQ(pagina->LblPidVal03_B1->text(), c.b1) << c.f18 << " " << c.f26;
        EXPECT_EQ(pagina->LblPidVal03_B2->text(), c.b2) << c.f18 << " " << c.f27;
    }
    // The average is a signed byte, so 200 reads as 200 − 256 = −56, while 127 and 0 stay as they
    // are.
    for (auto [byte, testo] : {std::pair<int, const char*>{200, "-56"}, {127, "127"}, {0, "0"}}) {
        Campo(MsgObd, 32) = byte;
        pagina->AggiornaParametriObd();
        EXPECT_EQ(pagina->LblMediaObd->text(), testo);
    }
    Campo(MsgObd, 0) = 2;
    // Fields 14 to 17 each print as two upper-case hex digits after "ADR: ", so 0x1A, 0x00, 0xFF,
    // 0x10 read "1A00FF10". Field 1 at 6 names the link "CAN STD500".
    Campo(MsgObd, 14) = 0x1A;
    Campo(MsgObd, 15) = 0x00;
    Campo(MsgObd, 16) = 0xFF;
    Campo(MsgObd, 17) = 0x10;
    pagina->AggiornaParametriObd();
    EXPECT_EQ(pagina->LblNumEcuObd->text(), "\nNUM ECU: 2\nINIT: CAN STD500\nADR: 1A00FF10");
    // A protocol value with no name leaves "INIT: " empty and keeps the line break that follows
    // it.
    Campo(MsgObd, 1) = 12;
    pagina->AggiornaParametriObd();
    EXPECT_TRUE(pagina->LblNumEcuObd->text().contains("INIT: \n"));

    // No unit: every value blank, the box says so.
    Campo(MsgObd, 0) = 0;
    // With field 0 at 0, every value label, the average included, shows TestoObdAssente, and the
    // information box shows "O13 - - ".
    pagina->AggiornaParametriObd();
    for (QLabel* l : {pagina->LblPidVal06, pagina->LblPidVal07, pagina->LblPidVal08, pagina->LblPidVal09,
                      pagina->LblPidVal03_B1, pagina->LblPidVal03_B2, pagina->LblMediaObd})
        EXPECT_EQ(l->text(), TestoObdAssente) << l->objectName().toStdString();
    EXPECT_EQ(pagina->LblNumEcuObd->text(), "O13 - - ");
    // No average read: no marker (one on the target would say the car's
    // average sits there).
    EXPECT_FALSE(pagina->ShpBack->MarcatoreVisibile());
    // One answering unit again, with the average still in field 32, brings the marker back.
    Campo(MsgObd, 0) = 1;
    pagina->AggiornaParametriObd();
    EXPECT_TRUE(pagina->ShpBack->MarcatoreVisibile()) << "an average read shows its marker";
}

TEST_F(Obd, ConnettiEStopSeguonoIlMessaggio2)
{
    Apri();
    const struct {
        int32_t f2;
        bool run, stop;
    } casi[] = {{0x00, true, false}, {0x08, true, false}, {0x04, false, true}, {0x14, false, true},
                {0x10, false, false}, {0x20, false, false}};
    // In field 2 of message 2, bit 0x04 shows Stop alone, even together with 0x10. Without 0x04,
    // bit 0x10 or 0x20 hides both buttons, and otherwise Run shows.
    for (const auto& c : casi) {
        Campo(MsgStato, 2) = c.f2;
        pagina->AggiornaParametriObd();
        EXPECT_EQ(pagina->CmdRunObd->isVisible(), c.run) << c.f2;
        EXPECT_EQ(pagina->CmdStopObd->isVisible(), c.stop) << c.f2;
    }
    // Without a connected ECU (offline, a trace, the line lost) there is no
    // OBD link to start or stop, and no unit's values to show.
    UnitaConTuttiIPid();
    // With either live source both buttons stay hidden. A trace still shows the unit count and the
    // trims, while FonteLive::Nessuna blanks them.
    for (FonteLive fonte : {FonteLive::Nessuna, FonteLive::Traccia}) {
        FonteValoriLive = fonte;
        for (int32_t f2 : {0x00, 0x04}) {
            Campo(MsgStato, 2) = f2;
            pagina->AggiornaParametriObd();
            EXPECT_FALSE(pagina->CmdRunObd->isVisible()) << f2;
            EXPECT_FALSE(pagina->CmdStopObd->isVisible()) << f2;
        }
        EXPECT_EQ(pagina->LblNumEcuObd->text().contains(QStringLiteral("NUM ECU: 1")), fonte == FonteLive::Traccia);
        EXPECT_EQ(pagina->LblPidVal06->text() == TestoObdAssente, fonte == FonteLive::Nessuna);
    }
}

TEST_F(Obd, ScalaEMarcatoreDellaMedia)
{
    Apri();
    UnitaConTuttiIPid();
    auto etichette = [this] {
        std::vector<QString> t;
        for (QLabel* l : pagina->LblObdValMedio)
            t.push_back(l->text());
        return t;
    };
    // MatSoglie[13] is a signed target, 250 being −6, and field 50 is the half width, 5. The
    // labels read target − 60, target − 5, target, target + 5 and target + 60, so −66, −11, −6, −1
    // and 54. The average equal to the target puts the marker's middle at the bar's middle.
    MatSoglie[13] = 250; // -6
    Campo(MsgConfigurazione, 50) = 5;
    Campo(MsgObd, 32) = 250;
    pagina->AggiornaParametriObd();
    EXPECT_EQ(etichette(), (std::vector<QString>{"-66", "-11", "-6", "-1", "54"}));
    const BarraMediaObd* b = pagina->ShpBack;
    // The bar spans 120 units, so a band of 2 × 5 = 10 units is 10/120 of the bar's width.
    EXPECT_NEAR(b->LarghezzaBanda(), b->LarghezzaBarra() * 10.0 / 120.0, 1.0);
    const double centro = b->LarghezzaBarra() / 2.0 - BarraMediaObd::LarghezzaMarcatore() / 2.0;
    EXPECT_NEAR(b->SinistraMarcatore(), centro, 1.0);
    // The labels do not overlap and stay in order.
    for (int i = 0; i + 1 < 5; ++i)
        EXPECT_LE(pagina->LblObdValMedio[i]->geometry().right(), pagina->LblObdValMedio[i + 1]->x()) << i;

    // 80 above and below the target: the marker is held at the bar's ends.
    Campo(MsgObd, 32) = 74;
    // 74 is −6 + 80, beyond the +60 end, so the marker's left edge is held at the bar's full
    // width. −86 is 80 below, so it is held at 0.
    pagina->AggiornaParametriObd();
    EXPECT_DOUBLE_EQ(b->SinistraMarcatore(), b->LarghezzaBarra());
    Campo(MsgObd, 32) = (-86) & 0xFF;
    pagina->AggiornaParametriObd();
    EXPECT_DOUBLE_EQ(b->SinistraMarcatore(), 0);

    // A new target with the same average text: scale and marker both follow.
    MatSoglie[13] = 10;
    // The average stays −86, now 96 below the target 10, so the marker stays held at 0 while every
    // label moves to the new target.
    pagina->AggiornaParametriObd();
    EXPECT_EQ(etichette(), (std::vector<QString>{"-50", "5", "10", "15", "70"}));
    EXPECT_DOUBLE_EQ(b->SinistraMarcatore(), 0);

    // Half width 0 or negative counts as 1; targets at the byte's ends and a
    // band wider than the bar draw without trouble.
    for (int f50 : {0, -3})
        for (int t : {127, 128}) {
            // A half width of 0 or −3 acts as 1. At target 127 the inner labels are 126 and 128,
            // and at −128 they are −129 and −127, so labels do not wrap at the byte's ends.
            Campo(MsgConfigurazione, 50) = f50;
            MatSoglie[13] = uint8_t(t);
            pagina->AggiornaParametriObd();
            const int tt = t >= 128 ? t - 256 : t;
            EXPECT_EQ(etichette()[1], QString::number(tt - 1));
            EXPECT_EQ(etichette()[3], QString::number(tt + 1));
        }
    // Field 50 at 255 counts as 255 and not as a signed −1. The band of 510 units is then wider
    // than the 120-unit bar, and grab() checks that drawing it does not fail.
    Campo(MsgConfigurazione, 50) = 255;
    pagina->AggiornaParametriObd();
    EXPECT_GT(b->LarghezzaBanda(), b->LarghezzaBarra());
    pagina->grab();
}

TEST_F(Obd, TipoObdNeiDueSensi)
{
    Apri();
    const struct {
        int32_t f2, f49;
        int voce;
    } casi[] = {{0x00, 0, 0}, {0x0C, 1, 1}, {0x08, 0, 2}, {0x04, 1, 3}, {0x0C, 0, 4}, {0x20, 0, -1}, {0x2C, 1, -1}};
    // Reading back, bit 0x04 of message 2's field 2, bit 0x08 of it and field 49 of message 3 pick
    // the item: 0x00 with 0 picks item 0, and 0x0C with 1 picks item 1. Any case with bit 0x20
    // selects nothing.
    for (const auto& c : casi) {
        Campo(MsgStato, 2) = c.f2;
        Campo(MsgConfigurazione, 49) = c.f49;
        pagina->AggiornaSelezioniObd();
        EXPECT_EQ(pagina->CmbAbilObd->currentIndex(), c.voce) << c.f2;
    }
    // Setting the combo from the ECU's values leaves no change mark, so no write is posted for it.
    EXPECT_FALSE(pagina->marche.CmbAbilObd);

    // The fitter's pick: one request 36 with the item's bits.
    const struct {
        int voce;
        int obd, adattivo, anello;
    } scelte[] = {{0, 0, 0, 0}, {1, 1, 1, 1}, {2, 0, 1, 0}, {3, 1, 0, 1}, {4, 1, 1, 0}};
    // Message 3's list carries fields 50 and 48 back with the values already read, 7 and 20. Only
    // field 49 takes the item's bit.
    Campo(MsgConfigurazione, 50) = 7;
    Campo(MsgConfigurazione, 48) = 20;
    for (const auto& s : scelte) {
        RichiestaPendente = 0;
        ScegliConClic(pagina->CmbAbilObd, s.voce);
        pagina->AggiornaVisualizzazione();
        EXPECT_EQ(RichiestaPendente, RichiestaScriviModoAdattivo) << s.voce;
        // Message 2's list writes the OBD bit under mask 0x4 and the adaptive bit under 0x8, and
        // always writes 0 under mask 0x20. For example, item 3 writes 1, 0, 0 under those masks,
        // with field 49 at 1.
        const ListaModifiche attese2{{s.obd, 2, 0x4}, {0, 2, 0x20}, {s.adattivo, 2, 0x8}};
        ASSERT_EQ(ModificheMessaggio2.size(), 3u);
        for (size_t i = 0; i < 3; ++i) {
            EXPECT_EQ(ModificheMessaggio2[i].Valore, attese2[i].Valore) << s.voce << " " << i;
            EXPECT_EQ(ModificheMessaggio2[i].Maschera, attese2[i].Maschera);
        }
        ASSERT_EQ(ModificheMessaggio3.size(), 3u);
        EXPECT_EQ(ModificheMessaggio3[0].Campo, 50);
        EXPECT_EQ(ModificheMessaggio3[0].Valore, 7);
        EXPECT_EQ(ModificheMessaggio3[1].Valore, 20);
        EXPECT_EQ(ModificheMessaggio3[2].Campo, 49);
        EXPECT_EQ(ModificheMessaggio3[2].Valore, s.anello);
        EXPECT_FALSE(pagina->marche.CmbAbilObd);
    }
    // Stop with no pending kind: every bit cleared.
    RichiestaPendente = 0;
    // Stop with bits 0x04 and 0x08 set, and no new kind picked, clears both bits and field 49.
    Campo(MsgStato, 2) = 0x0C;
    pagina->AggiornaParametriObd();
    Clic(pagina->CmdStopObd);
    pagina->AggiornaVisualizzazione();
    EXPECT_EQ(RichiestaPendente, RichiestaScriviModoAdattivo);
    EXPECT_EQ(ModificheMessaggio2[0].Valore, 0);
    EXPECT_EQ(ModificheMessaggio2[2].Valore, 0);
    EXPECT_EQ(ModificheMessaggio3[2].Valore, 0);
}

TEST_F(Obd, UnaRichiestaPerAggiornamentoNellOrdine)
{
    Apri();
    // With bit 0x80 for PID 01 and 0x01 for PID 08, the bank-2 box shows. Four changes are then
    // made before any refresh.
    Campo(MsgObd, 84) = 0x81; // PIDs 01 and 08
    Campo(MsgObd, 1) = 6;
    pagina->AggiornaSelezioniObd();
    ASSERT_TRUE(pagina->ChkBankB2->isVisible());
    ScegliConClic(pagina->CmbTipoObd, 2);  // ISO KL FAST
    Clic(pagina->ChkBankB2);
    ScegliConClic(pagina->CmbGestObd, 2);
    Clic(pagina->CmdRunObd);
    std::vector<int32_t> richieste;
    // Each refresh with an empty slot serves one pending change, in a fixed order: start OBD, then
    // message 14, then message 12. Three changes produce three requests over six refreshes.
    for (int i = 0; i < 6; ++i) {
        pagina->AggiornaVisualizzazione();
        if (RichiestaPendente != 0) {
            richieste.push_back(RichiestaPendente);
            if (RichiestaPendente == RichiestaScriviMessaggio12) {
                // Both settings of message 12 in one list, one entry per field.
                ASSERT_EQ(ModificheMessaggio12.size(), 3u);
                EXPECT_EQ(ModificheMessaggio12[0].Campo, 1);
                EXPECT_EQ(ModificheMessaggio12[0].Valore, 3);
                EXPECT_EQ(ModificheMessaggio12[1].Campo, 21);
                EXPECT_EQ(ModificheMessaggio12[1].Valore, 8);
                EXPECT_EQ(ModificheMessaggio12[2].Campo, 22);
                EXPECT_EQ(ModificheMessaggio12[2].Valore, 9);
            }
            if (RichiestaPendente == RichiestaScriviMessaggio14) {
                ASSERT_EQ(ModificheMessaggio14.size(), 1u);
                EXPECT_EQ(ModificheMessaggio14[0].Campo, 0);
                EXPECT_EQ(ModificheMessaggio14[0].Valore, 2);
            }
        }
        // A refresh with the slot taken serves nothing.
        const int32_t prima = RichiestaPendente;
        // A second refresh while the slot holds a request must leave it as it was, so a pending
        // request is never overwritten.
        pagina->AggiornaVisualizzazione();
        EXPECT_EQ(RichiestaPendente, prima);
        RichiestaPendente = 0;
    }
    EXPECT_EQ(richieste, (std::vector<int32_t>{RichiestaInizializzaObd, RichiestaScriviMessaggio14,
                                               RichiestaScriviMessaggio12}));
}

TEST_F(Obd, ModoDiGestioneDopoUnCambioDiTipo)
{
    // The kind is served first and fills message 14's list with the
    // adaptation hours; the mode's own request still writes the mode.
    Apri();
    ScegliConClic(pagina->CmbGestObd, 1);
    ScegliConClic(pagina->CmbAbilObd, 2);
    // The kind's request goes first. The management mode from CmbGestObd item 1 still follows as
    // message 14's field 0 := 1.
    pagina->AggiornaVisualizzazione();
    ASSERT_EQ(RichiestaPendente, RichiestaScriviModoAdattivo);
    RichiestaPendente = 0;
    pagina->AggiornaVisualizzazione();
    ASSERT_EQ(RichiestaPendente, RichiestaScriviMessaggio14);
    ASSERT_EQ(ModificheMessaggio14.size(), 1u);
    EXPECT_EQ(ModificheMessaggio14[0].Campo, 0);
    EXPECT_EQ(ModificheMessaggio14[0].Valore, 1);
}

TEST_F(Obd, ProtocolloGenericoImpostoUnaVolta)
{
    Apri();
    // With bit 0x10 of message 2's field 2, 8 in field 6 of MsgProduzione and protocol 3, the page
    // shows O9 once and posts field 1 := 11.
    Campo(MsgStato, 2) = 0x10;
    Campo(MsgProduzione, 6) = 8;
    Campo(MsgObd, 1) = 3;
    pagina->AggiornaSelezioniObd();
    EXPECT_EQ(TestiBox(), std::vector<QString>{"O9"});
    pagina->AggiornaSelezioniObd(); // again: no second box
    EXPECT_EQ(box.mostrati.size(), 1u);
    pagina->AggiornaVisualizzazione();
    ASSERT_EQ(RichiestaPendente, RichiestaScriviMessaggio12);
    ASSERT_EQ(ModificheMessaggio12.size(), 1u);
    EXPECT_EQ(ModificheMessaggio12[0].Campo, 1);
    EXPECT_EQ(ModificheMessaggio12[0].Valore, 11);
    // The write failed: the dispatcher's refresh finds protocol 3 still.
    pagina->AggiornaSelezioniObd();
    // A failed write leaves protocol 3, so the next selection pass shows V29 once. No further
    // request or box follows in the five passes after it.
    EXPECT_EQ(TestiBox(), (std::vector<QString>{"O9", "V29"}));
    RichiestaPendente = 0;
    for (int i = 0; i < 5; ++i) {
        pagina->AggiornaSelezioniObd();
        pagina->AggiornaVisualizzazione();
        EXPECT_EQ(RichiestaPendente, 0) << i;
    }
    EXPECT_EQ(box.mostrati.size(), 2u);
    // Four cylinders: nothing at all.
    Campo(MsgStato, 2) = 0;
    pagina->AggiornaSelezioniObd();
    Campo(MsgStato, 2) = 0x10;
    // Field 2 passes through 0 before returning to 0x10. With 4 in MsgProduzione field 6 the page
    // then shows no box and posts no request.
    Campo(MsgProduzione, 6) = 4;
    pagina->AggiornaSelezioniObd();
    pagina->AggiornaVisualizzazione();
    EXPECT_EQ(RichiestaPendente, 0);
    EXPECT_EQ(box.mostrati.size(), 2u);
}

TEST_F(Obd, SpegnimentoSpiaChiedePrimaDiAccendere)
{
    Apri();
    // Bit 0x80 of field 84 makes the lamp-off box visible and enabled, and field 25 at 1 ticks it.
    Campo(MsgObd, 84) = 0x80;
    Campo(MsgObd, 25) = 1;
    pagina->AggiornaSelezioniObd();
    ASSERT_TRUE(pagina->ChkSpegnispia->isVisible());
    ASSERT_TRUE(pagina->ChkSpegnispia->isChecked());
    ASSERT_TRUE(pagina->ChkSpegnispia->isEnabled());
    // Clearing the tick asks nothing.
    Clic(pagina->ChkSpegnispia);
    EXPECT_TRUE(box.mostrati.empty());
    pagina->AggiornaVisualizzazione();
    ASSERT_EQ(RichiestaPendente, RichiestaScriviMessaggio12);
    EXPECT_EQ(ModificheMessaggio12[0].Campo, 25);
    EXPECT_EQ(ModificheMessaggio12[0].Valore, 0);
    RichiestaPendente = 0;
    SvuotaModifiche(ModificheMessaggio12);
    // Ticking asks; No changes nothing.
    box.risposte = {QMessageBox::No};
    // Ticking asks question O42 first. A No leaves the box clear and posts nothing, while a Yes
    // keeps the tick and writes field 25 := 1.
    Clic(pagina->ChkSpegnispia);
    EXPECT_EQ(TestiBox(), std::vector<QString>{"O42"});
    EXPECT_FALSE(pagina->ChkSpegnispia->isChecked());
    pagina->AggiornaVisualizzazione();
    EXPECT_EQ(RichiestaPendente, 0);
    EXPECT_TRUE(ModificheVuote(ModificheMessaggio12));
    // Yes: field 25 := 1.
    box.risposte = {QMessageBox::Yes};
    Clic(pagina->ChkSpegnispia);
    EXPECT_TRUE(pagina->ChkSpegnispia->isChecked());
    pagina->AggiornaVisualizzazione();
    ASSERT_EQ(RichiestaPendente, RichiestaScriviMessaggio12);
    EXPECT_EQ(ModificheMessaggio12[0].Valore, 1);
}

TEST_F(Obd, SpegnimentoSenzaPid01AzzeratoUnaVolta)
{
    Apri();
    // Without bit 0x80 the box shows but is disabled. A field 25 left at 1 is written back to 0
    // once, and a failed write is not retried.
    Campo(MsgObd, 84) = 0x00;
    Campo(MsgObd, 25) = 1;
    pagina->AggiornaSelezioniObd();
    EXPECT_TRUE(pagina->ChkSpegnispia->isVisible());
    EXPECT_FALSE(pagina->ChkSpegnispia->isEnabled());
    pagina->AggiornaVisualizzazione();
    ASSERT_EQ(RichiestaPendente, RichiestaScriviMessaggio12);
    EXPECT_EQ(ModificheMessaggio12[0].Campo, 25);
    EXPECT_EQ(ModificheMessaggio12[0].Valore, 0);
    RichiestaPendente = 0;
    // The write failed: no second request.
    for (int i = 0; i < 3; ++i) {
        pagina->AggiornaSelezioniObd();
        pagina->AggiornaVisualizzazione();
        EXPECT_EQ(RichiestaPendente, 0);
    }
}

TEST_F(Obd, ProtocolliDalFileEElenchiDalDizionario)
{
    Apri();
    // CmbTipoObd has nine items. The first is named from the protocol file, and the last by its
    // own text key O8.
    ASSERT_EQ(pagina->CmbTipoObd->count(), 9);
    EXPECT_EQ(pagina->CmbTipoObd->itemText(0), "ISO KL 5BAUD 9141");
    EXPECT_EQ(pagina->CmbTipoObd->itemText(8), "O8"); // the generic protocol's own name
    EXPECT_EQ(pagina->CmbAbilObd->count(), 5);
    EXPECT_EQ(pagina->CmbAbilObd->itemText(0), "O32");
    EXPECT_EQ(pagina->CmbGestObd->itemText(2), "O40");
    EXPECT_EQ(Pagine.FrmObd_VoceCmbAbilObd(4), "O36");
    // Field 1 at 11 selects item 8 and 10 selects none. Field 0 of MsgObd2 at 3 selects no item of
    // CmbGestObd.
    Campo(MsgObd, 1) = 11;
    Campo(MsgObd2, 0) = 3;
    pagina->AggiornaSelezioniObd();
    EXPECT_EQ(pagina->CmbTipoObd->currentIndex(), 8);
    EXPECT_EQ(pagina->CmbGestObd->currentIndex(), -1);
    Campo(MsgObd, 1) = 10;
    pagina->AggiornaSelezioniObd();
    EXPECT_EQ(pagina->CmbTipoObd->currentIndex(), -1);
}

TEST_F(Obd, TastoF2AlGestoreComune)
{
    Apri();
    std::vector<int> tasti;
    Pagine.GestioneTastoF2 = [&](int codice, int) { tasti.push_back(codice); };
    // F2 pressed on a combo reaches the shared handler as code 113, the Windows virtual-key code
    // of F2.
    QTest::keyClick(pagina->CmbTipoObd, Qt::Key_F2);
    ASSERT_FALSE(tasti.empty());
    EXPECT_EQ(tasti.back(), 113);
}

TEST_F(Obd, ImmagineGrandeOPiccola)
{
    // A width of 7600/15, about 506, shows the small picture ImgObd[1]. At 700 the large ImgObd[0]
    // shows instead.
    Apri(QSize(7600 / 15, 600));
    EXPECT_FALSE(pagina->ImgObd[0]->isVisible());
    EXPECT_TRUE(pagina->ImgObd[1]->isVisible());
    pagina->resize(700, 600);
    QApplication::processEvents();
    EXPECT_TRUE(pagina->ImgObd[0]->isVisible());
    EXPECT_FALSE(pagina->ImgObd[1]->isVisible());
    // The information box sits under the picture, inside the frame.
    const QRect img = pagina->ImgObd[0]->geometry(), info = pagina->LblNumEcuObd->geometry();
    EXPECT_GT(info.top(), img.bottom());
    EXPECT_LE(info.bottom(), pagina->FrmInfo->height());
}

} // namespace

namespace {

TEST_F(Obd, SenzaSezioneDidascalieVuoteEOffsetInvariato)
{
    Apri();
    const int offset = OffsetLinguaObd;
    ASSERT_EQ(offset, PosMarcatoreObd + 1);
    // The test dictionary has no section for this page. Captions and the five items of CmbAbilObd
    // load empty, the combo selects nothing, and OffsetLinguaObd keeps its value.
    CaricaDizionarioProva(dir.path(), "###\r\n#E\r\nV0\r\nV1\r\n");
    pagina->CaricaLingua();
    EXPECT_EQ(OffsetLinguaObd, offset);
    EXPECT_TRUE(pagina->CmdRunObd->text().isEmpty());
    EXPECT_TRUE(pagina->LblTipoObd->text().isEmpty());
    ASSERT_EQ(pagina->CmbAbilObd->count(), 5);
    EXPECT_TRUE(pagina->CmbAbilObd->itemText(0).isEmpty());
    EXPECT_EQ(pagina->CmbAbilObd->currentIndex(), -1);
    // The page still draws its values.
    Campo(MsgObd, 0) = 0;
    pagina->AggiornaParametriObd();
    EXPECT_EQ(pagina->LblNumEcuObd->text(), TestoObdAssente);
}

} // namespace
