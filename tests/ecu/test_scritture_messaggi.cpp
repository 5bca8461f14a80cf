// The message writers against the simulated ECU: read, edit, write, read back.
#include "FixtureScritture.h"
#include "support/TracciaEcu.h"

#include "core/Codec.h"
#include "core/Pipe.h"
#include "core/PostElaborazione.h"
#include "ecu/Modifiche.h"
#include "ecu/ScrittureMessaggi.h"
#include "ecu/Transazione.h"
#include "sim/Scenario.h"
#include "sim/SimEcu.h"
#include "support/BancoSim.h"

#include <functional>

namespace {

// The pipe request frame the program writes: length (low byte first),
// command, five zero parameters, text.
QByteArray FramePipe(int comando, const QByteArray& testo)
{
    // The header is eight bytes: two of length, the command and five zeros. FramePipe(4, Byte(2))
    // gives 09 00 04 00 00 00 00 00 02.
    QByteArray f;
    const int n = 8 + testo.size();
    f.append(static_cast<char>(n & 0xFF)).append(static_cast<char>(n >> 8)).append(static_cast<char>(comando));
    f.append(QByteArray(5, '\0')).append(testo);
    return f;
}

QByteArray Byte(int b) { return QByteArray(1, static_cast<char>(b)); }

class ScrittureMessaggi : public FixtureScritture {
protected:
    // Connects, leaves the link in mode 1 (so that giving the mode back is
    // visible) and clears the trace.
    void Prepara(BancoSim& b)
    {
        ASSERT_TRUE(b.Connetti());
        QByteArray r;
        ASSERT_EQ(InviaComando(CmdPipeModoLink, Byte(1), AttesaPipe_usec, r), PipeOk);
        ASSERT_EQ(ModoLink, 1);
        b.PulisciTraccia();
    }
};

TEST_F(ScrittureMessaggi, Messaggio3ExactTraceAndEverythingAfterASuccess)
{
    BancoSim b;
    Prepara(b);
    RegistraAggiornamenti();
    SchedaCorrente = 3;
    FattoreRpm = 0;

    // Cylinders 6 (field 1), coils 3 (field 0), one bit of field 33 set.
    ModificheMessaggio3 = {{3, 0, 0}, {6, 1, 0}, {1, 33, 0x04}};
    // The expected block is the ECU's current one with byte 0 set to 3, byte 1 set to 6, and bit
    // 0x04 ORed into field 33 at the offset the simulator's layout gives. Untouched fields must
    // therefore be written back exactly as they were read.
    QByteArray atteso = b.ecu().messageData(3);
    atteso[0] = 3;
    atteso[1] = 6;
    const auto campo33 = sim::fieldPos(3, 33);
    ASSERT_TRUE(campo33);
    atteso[campo33->offset] = static_cast<char>(atteso[campo33->offset] | 0x04);

    ASSERT_TRUE(ScriviMessaggio3());

    // This is the read request for message 3: 41 02, length 3, code 0x0E, and the XOR byte 4E
    // (41^02^03^0E).
    const QByteArray lettura = QByteArray::fromHex("4102030E4E");
    // The sequence is mode 2, the read, the 0x11 write carrying the whole edited block, the same
    // read again, then mode 1. The write is framed by a fresh read on each side.
    const std::vector<QByteArray> traccia{
        FramePipe(4, Byte(2)),
        FramePipe(6, lettura),
        FramePipe(6, CreaTrama(0x41, 0x02, 0x11, atteso)),
        FramePipe(6, lettura),
        FramePipe(4, Byte(1)),
    };
    EXPECT_EQ(b.Richieste(), traccia);
    EXPECT_EQ(b.ecu().messageData(3), atteso);
    EXPECT_EQ(Messaggi[3].Valore[0], 3);
    EXPECT_EQ(Messaggi[3].Valore[1], 6);
    EXPECT_EQ(Messaggi[3].Risposta.mid(5, atteso.size()), atteso);
    // The factor is field 0 times 15,000,000 divided by field 1: 3 × 15,000,000 / 6 = 7,500,000.
    EXPECT_DOUBLE_EQ(FattoreRpm, 3.0 * 15000000.0 / 6.0);
    EXPECT_TRUE(FormaVuota(ModificheMessaggio3));
    // The mode Prepara left, 1, is the one restored.
    EXPECT_EQ(ModoLink, 1);
    // Page 3 is the injector pop-up over the setup page: both are refreshed.
    EXPECT_EQ(aggiornamenti, (std::vector<std::string>{"Iniettori(True)", "Config"}));
}

// Each case pairs the page shown during the write with the refreshes expected. Page 2 refreshes
// the setup page, page 4 the level page, and pages 0 and 19 refresh nothing.
struct CasoRefresh {
    int scheda;
    std::vector<std::string> attesi;
};
class RefreshMessaggio3 : public ScrittureMessaggi, public ::testing::WithParamInterface<CasoRefresh> {};

TEST_P(RefreshMessaggio3, RefreshesThePagesThatShowMessage3)
{
    BancoSim b;
    Prepara(b);
    RegistraAggiornamenti();
    SchedaCorrente = GetParam().scheda;
    // This file treats a single entry with field -1 as an empty list. The writer still reads and
    // writes the whole block.
    ModificheMessaggio3 = {{0, -1, 0}};
    ASSERT_TRUE(ScriviMessaggio3());
    EXPECT_EQ(aggiornamenti, GetParam().attesi);
}

INSTANTIATE_TEST_SUITE_P(Pagine, RefreshMessaggio3,
                         ::testing::Values(CasoRefresh{2, {"Config"}}, CasoRefresh{4, {"Livello"}},
                                           CasoRefresh{0, {}}, CasoRefresh{19, {}}));

TEST_F(ScrittureMessaggi, AnEmptyListWritesBackTheValuesJustRead)
{
    BancoSim b;
    Prepara(b);
    const QByteArray prima = b.ecu().messageData(15);
    ModificheMessaggio15 = {{0, -1, 0}};
    ASSERT_TRUE(ScriviMessaggio15());
    const auto p = Passi(b);
    // The requests are mode 2, read, write, read-back and mode 1. The 0x6F write carries exactly
    // the bytes the ECU held before.
    ASSERT_EQ(p.size(), 5u);
    EXPECT_EQ(p[2].ecu, 0x6F);
    EXPECT_EQ(p[2].payload, prima);
    EXPECT_EQ(b.ecu().messageData(15), prima);
}

// A write that gets no answer, or that the ECU refuses.
struct CasoGuasto {
    const char* nome;
    const char* guasto;
    bool ecuInvariata; // the fault keeps the frame from the ECU (else it only spoils the reply)
};
class ScritturaFallita : public ScrittureMessaggi, public ::testing::WithParamInterface<CasoGuasto> {};

TEST_P(ScritturaFallita, KeepsTheListAndTheOldValuesAndGivesTheModeBack)
{
    BancoSim b;
    Prepara(b);
    // A marker value here shows that a failed write leaves the factor alone.
    FattoreRpm = 123;
    const QByteArray prima = b.ecu().messageData(3);
    ASSERT_TRUE(b.ecu().addFault(GetParam().guasto));
    const ListaModifiche lista{{3, 0, 0}, {6, 1, 0}};
    ModificheMessaggio3 = lista;

    EXPECT_FALSE(ScriviMessaggio3());

    const auto p = Passi(b);
    // The write is sent in every case, and the last request gives mode 1 back.
    ASSERT_GE(p.size(), 4u);
    EXPECT_EQ(p[2].ecu, 0x11);
    EXPECT_TRUE(E_Modo(p.back(), 1));
    if (GetParam().ecuInvariata) {
        EXPECT_EQ(b.ecu().messageData(3), prima);
    }
    // The values are what the ECU holds, not the edits it never took.
    Messaggio atteso = Messaggi[3];
    // The expected values are decoded from a 0x0E reply built over the block held before the
    // write. The program's copy therefore shows none of the edits, even when the fault only
    // spoiled the reply.
    DecodificaCampi(sim::buildReply(0x0E, 0, prima), atteso);
    EXPECT_EQ(Messaggi[3].Valore, atteso.Valore);
    EXPECT_NE(Messaggi[3].Valore[1], 6);
    // The list is kept whole, so posting it again repeats the same edits.
    EXPECT_EQ(ModificheMessaggio3.size(), lista.size());
    EXPECT_EQ(ModificheMessaggio3[1].Valore, 6);
    EXPECT_EQ(FattoreRpm, 123);
    // A lost reply may hide a write the ECU took: the message is read again
    // and then shows whatever the ECU holds.
    EXPECT_TRUE(Transazione::DaRileggere(3));
    b.ecu().clearFaults();
    b.Connetti();
    // With the faults cleared, the pending read stores whatever the ECU now holds and removes the
    // mark.
    RileggiMessaggioInSospeso();
    EXPECT_FALSE(Transazione::DaRileggere(3));
    EXPECT_EQ(Messaggi[3].Valore[1], *b.ecu().get(3, 1));

    // Posted again once the ECU takes it, the same list gives the edits.
    ASSERT_TRUE(ScriviMessaggio3());
    EXPECT_EQ(b.ecu().get(3, 0), 3);
    EXPECT_EQ(b.ecu().get(3, 1), 6);
}

// The third argument names each instance after its nome.
INSTANTIATE_TEST_SUITE_P(Guasti, ScritturaFallita,
                         ::testing::Values(CasoGuasto{"silent", "cmd=0x11 silent", true},
                                           CasoGuasto{"refused", "cmd=0x11 status=0x04", false},
                                           CasoGuasto{"corrupt", "cmd=0x11 bad-xor", false}),
                         [](const auto& i) { return std::string(i.param.nome); });

// A write the ECU acknowledged whose read-back is refused or cut short.
struct CasoRilettura {
    const char* nome;
    const char* guasto;
};
class RiletturaFallita : public ScrittureMessaggi, public ::testing::WithParamInterface<CasoRilettura> {};

TEST_P(RiletturaFallita, KeepsTheWrittenValuesAndMarksTheMessageToBeReadAgain)
{
    BancoSim b;
    Prepara(b);
    const QByteArray rispostaPrima = Messaggi[2].Risposta;
    // The first read answers, the read-back does not.
    ASSERT_TRUE(b.ecu().addFault(GetParam().guasto));
    ModificheMessaggio2 = {{512, 6, 0}};

    EXPECT_FALSE(ScriviMessaggio2());

    // The ECU holds the edit, and so does the program's copy.
    EXPECT_EQ(b.ecu().get(2, 6), 512);
    // The copy keeps the written value because the ECU acknowledged the write.
    EXPECT_EQ(Messaggi[2].Valore[6], 512);
    EXPECT_EQ(Messaggi[2].Risposta, rispostaPrima) << "a failed read stores nothing";
    EXPECT_EQ(ModificheMessaggio2.size(), 1u);
    EXPECT_EQ(ModificheMessaggio2[0].Campo, 6);
    EXPECT_TRUE(E_Modo(Passi(b).back(), 1));
    EXPECT_TRUE(Transazione::DaRileggere(2));
    // Message 2 is the first message marked to be read again.
    EXPECT_EQ(Transazione::PrimoDaRileggere(), 2);

    // The next read stores what the ECU holds and unmarks the message.
    b.PulisciTraccia();
    RileggiMessaggioInSospeso();
    const auto p = Passi(b);
    // The pending read is a single 0x0D request, with no mode changes around it.
    ASSERT_EQ(p.size(), 1u);
    EXPECT_EQ(p[0].ecu, 0x0D);
    EXPECT_EQ(Messaggi[2].Risposta.mid(5, b.ecu().messageData(2).size()), b.ecu().messageData(2));
    EXPECT_EQ(Messaggi[2].Valore[6], 512);
    EXPECT_FALSE(Transazione::DaRileggere(2));
    b.PulisciTraccia();
    RileggiMessaggioInSospeso();
    EXPECT_TRUE(Passi(b).empty()) << "nothing left to read again";
}

INSTANTIATE_TEST_SUITE_P(Guasti, RiletturaFallita,
                         ::testing::Values(CasoRilettura{"refused", "cmd=0x0D nth=2 status=0x04 once"},
                                           CasoRilettura{"short", "cmd=0x0D nth=2 truncate=9 once"}),
                         [](const auto& i) { return std::string(i.param.nome); });

TEST_F(ScrittureMessaggi, Messaggio3NotReadBackRunsTheRpmFactorOnTheWrittenCountsAndRefreshesNothing)
{
    BancoSim b;
    Prepara(b);
    RegistraAggiornamenti();
    SchedaCorrente = 3;
    FattoreRpm = 123;
    // The same kind of fault applies to message 3: the write gets through and the read-back is
    // refused.
    ASSERT_TRUE(b.ecu().addFault("cmd=0x0E nth=2 status=0x04 once"));
    ModificheMessaggio3 = {{3, 0, 0}, {6, 1, 0}};

    EXPECT_FALSE(ScriviMessaggio3());
    EXPECT_EQ(b.ecu().get(3, 1), 6);
    // The factor is still computed from the counts written, 3 and 6, even though the read-back
    // failed.
    EXPECT_DOUBLE_EQ(FattoreRpm, 3.0 * 15000000.0 / 6.0);
    // A write that was not read back refreshes no page, even with page 3 shown.
    EXPECT_TRUE(aggiornamenti.empty());
    EXPECT_TRUE(Transazione::DaRileggere(3));

    // Read again with the same values: nothing to refresh.
    RileggiMessaggioInSospeso();
    EXPECT_FALSE(Transazione::DaRileggere(3));
    EXPECT_TRUE(aggiornamenti.empty());

    // Read again with values the ECU changed meanwhile: the pages follow.
    Transazione::SegnaDaRileggere(3);
    b.ecu().setField(3, 1, 4);
    RileggiMessaggioInSospeso();
    EXPECT_EQ(Messaggi[3].Valore[1], 4);
    // With field 1 now 4, the factor is 3 × 15,000,000 / 4 = 11,250,000.
    EXPECT_DOUBLE_EQ(FattoreRpm, 3.0 * 15000000.0 / 4.0);
    EXPECT_EQ(aggiornamenti, (std::vector<std::string>{"Iniettori(True)", "Config"}));
}

TEST_F(ScrittureMessaggi, AReadAgainThatFailsStaysMarked)
{
    BancoSim b;
    Prepara(b);
    Transazione::SegnaDaRileggere(14);
    // Without once, every 0x62 read is refused until clearFaults runs.
    ASSERT_TRUE(b.ecu().addFault("cmd=0x62 status=0x04"));
    RileggiMessaggioInSospeso();
    EXPECT_TRUE(Transazione::DaRileggere(14));
    b.ecu().clearFaults();
    RileggiMessaggioInSospeso();
    EXPECT_FALSE(Transazione::DaRileggere(14));
}

TEST_F(ScrittureMessaggi, AnEntryBeyondTheMessageWritesNothing)
{
    BancoSim b;
    Prepara(b);
    const QByteArray prima = b.ecu().messageData(14);
    // Field 500 lies beyond message 14. Since no 0x63 write goes out, the valid first entry is not
    // sent either.
    ModificheMessaggio14 = {{1, 2, 0}, {1, 500, 0}};
    EXPECT_FALSE(ScriviMessaggio14());
    for (const PassoPipe& p : Passi(b))
        EXPECT_NE(p.ecu, 0x63);
    EXPECT_TRUE(E_Modo(Passi(b).back(), 1));
    EXPECT_EQ(b.ecu().messageData(14), prima);
    // Both entries stay, so the list can be corrected and posted again.
    EXPECT_EQ(ModificheMessaggio14.size(), 2u);
}

TEST_F(ScrittureMessaggi, AFailedFirstReadSendsNoWrite)
{
    BancoSim b;
    Prepara(b);
    // The 0x6E read gets no answer, so the writer stops after it and only gives the mode back.
    ASSERT_TRUE(b.ecu().addFault("cmd=0x6E silent"));
    ModificheMessaggio15 = {{2, 6, 0}};
    EXPECT_FALSE(ScriviMessaggio15());
    const auto p = Passi(b);
    ASSERT_EQ(p.size(), 3u);
    EXPECT_EQ(p[1].ecu, 0x6E);
    EXPECT_TRUE(E_Modo(p[2], 1));
}

TEST_F(ScrittureMessaggi, AGoodWriteWithAFailedModeRestoreIsStillGood)
{
    // The link ends at the 8th request: connection (2, 3), mode 1, then the
    // writer's mode 2, read, write, read-back and, 8th, the restore.
    ImpostazioniLink s = BancoSim::ImpostazioniBanco();
    s.guasti << "exit-after=8";
    BancoSim b(sim::Scenario(), s);
    Prepara(b);
    ModificheMessaggio3 = {{5, 2, 0}};
    // The write and its read-back finished before the link ended, so the writer reports success
    // and empties the list.
    EXPECT_TRUE(ScriviMessaggio3());
    EXPECT_EQ(b.ecu().get(3, 2), 5);
    EXPECT_TRUE(FormaVuota(ModificheMessaggio3));
    // The failed restore still appears as the fifth request in the trace.
    EXPECT_EQ(Passi(b).size(), 5u);
    EXPECT_EQ(FlagChiusura, 1); // the lost link is handled where links are handled
}

// Each case holds a writer with its list, the message number, the expected write command, and the
// field and value edited.
struct CasoScrittore {
    const char* nome;
    std::function<bool()> scrittore;
    ListaModifiche* lista;
    int messaggio;
    int comando;
    int campo;
    int32_t valore;
};
class AltriScrittori : public ScrittureMessaggi, public ::testing::WithParamInterface<CasoScrittore> {};

TEST_P(AltriScrittori, SendTheirCommandAndTheEcuTakesTheEdit)
{
    const CasoScrittore& c = GetParam();
    BancoSim b;
    Prepara(b);
    *c.lista = {{c.valore, c.campo, 0}};
    ASSERT_TRUE(c.scrittore());

    const auto p = Passi(b);
    // The expected requests are mode 2, the message's read command from the simulator layout, the
    // write command, the same read again, then mode 1.
    ASSERT_EQ(p.size(), 5u);
    EXPECT_TRUE(E_Modo(p[0], 2));
    EXPECT_EQ(p[1].ecu, sim::layout(c.messaggio).readCmd);
    EXPECT_EQ(p[2].ecu, c.comando);
    EXPECT_EQ(p[3].ecu, sim::layout(c.messaggio).readCmd);
    EXPECT_TRUE(E_Modo(p[4], 1));
    EXPECT_EQ(b.ecu().get(c.messaggio, c.campo), c.valore);
    EXPECT_EQ(Messaggi[static_cast<size_t>(c.messaggio)].Valore[static_cast<size_t>(c.campo)], c.valore);
    EXPECT_TRUE(FormaVuota(*c.lista));
}

INSTANTIATE_TEST_SUITE_P(
    Scrittori, AltriScrittori,
    ::testing::Values(CasoScrittore{"m2", ScriviMessaggio2, &ModificheMessaggio2, 2, 0x10, 6, 384},
                      CasoScrittore{"m11", ScriviMessaggio11, &ModificheMessaggio11, 11, 0x42, 0, 1234},
                      CasoScrittore{"m12", ScriviMessaggio12, &ModificheMessaggio12, 12, 0x45, 1, 6},
                      CasoScrittore{"m14", ScriviMessaggio14, &ModificheMessaggio14, 14, 0x63, 2, 4321},
                      CasoScrittore{"m15", ScriviMessaggio15, &ModificheMessaggio15, 15, 0x6F, 6, 3}),
    [](const auto& i) { return std::string(i.param.nome); });

TEST_F(ScrittureMessaggi, Messaggio5WritesStoresUnderTheLongWaitAndReadsBack)
{
    BancoSim b;
    Prepara(b);
    // Message 5 is a 16-byte block. Bytes 34 12 make field 0 read 0x1234, low byte first.
    QByteArray dati = b.ecu().messageData(5);
    ASSERT_EQ(dati.size(), 16);
    dati[0] = 0x34;
    dati[1] = 0x12;
    TramaColl = CreaTrama(0x41, 0x02, 0x2C, dati);

    ASSERT_TRUE(ScriviMessaggio5(TramaColl));

    // After the 0x2C frame the wait goes to 2000 ms (D0070000, low byte first) for the 0x15 store,
    // then back to 100 ms. Then 0x30 reads the block back and mode 1 is restored.
    const std::vector<QByteArray> traccia{
        FramePipe(4, Byte(2)),
        FramePipe(6, TramaColl),
        FramePipe(8, QByteArray::fromHex("D0070000")), // 100 ms x 20
        FramePipe(6, QByteArray::fromHex("4102031555")),
        FramePipe(8, QByteArray::fromHex("64000000")),
        FramePipe(6, QByteArray::fromHex("4102033070")),
        FramePipe(4, Byte(1)),
    };
    EXPECT_EQ(b.Richieste(), traccia);
    // The store puts the block in the ECU's production area.
    EXPECT_EQ(QByteArray::fromHex(b.ecu().area("nv:production")), dati);
    EXPECT_EQ(Messaggi[5].Risposta.mid(5, 16), dati);
    EXPECT_EQ(Messaggi[5].Valore[0], 0x1234);
    EXPECT_FALSE(Transazione::DaRileggere(MsgProduzione));
}

TEST_F(ScrittureMessaggi, Messaggio5WhoseStoreFailsReportsFailure)
{
    BancoSim b;
    Prepara(b);
    ASSERT_TRUE(b.ecu().addFault("cmd=0x15 silent"));
    TramaColl = CreaTrama(0x41, 0x02, 0x2C, b.ecu().messageData(5));
    EXPECT_FALSE(ScriviMessaggio5(TramaColl));
    const auto p = Passi(b);
    // The requests are mode 2, the 0x2C frame, the long wait, the silent 0x15 store, the normal
    // wait and mode 1. No read-back follows a failed store.
    ASSERT_EQ(p.size(), 6u);
    EXPECT_EQ(p[3].ecu, 0x15);
    // The link is not left with the long wait.
    EXPECT_EQ(p[4].pipe, 8);
    EXPECT_EQ(p[4].payload, QByteArray::fromHex("64000000"));
    EXPECT_TRUE(E_Modo(p[5], 1));
    EXPECT_TRUE(Transazione::DaRileggere(MsgProduzione)) << "the ECU may hold the block unread";
}

// Each case gives the global wait in microseconds, its multiplier, and the expected long and
// normal wait texts in hex.
struct CasoAttesa {
    int32_t globale;
    int32_t molt;
    const char* lunga;
    const char* normale;
};
class TestiAttesa : public FixtureScritture, public ::testing::WithParamInterface<CasoAttesa> {};

TEST_P(TestiAttesa, LongAndNormalWaitBytes)
{
    AttesaGlobale_usec = GetParam().globale;
    MolAttesaGlobale = GetParam().molt;
    // In these cases the long wait is the global wait in ms times the multiplier, and the normal
    // wait is the global wait alone. Each is sent as four bytes, low byte first: 100000 µs × 10
    // gives 1000 ms, which is E8 03 00 00.
    EXPECT_EQ(TestoAttesaEcu(AttesaLungaMs()).toHex().toUpper(), QByteArray(GetParam().lunga));
    EXPECT_EQ(TestoAttesaEcu(AttesaNormaleMs()).toHex().toUpper(), QByteArray(GetParam().normale));
}

// In the last case 100000 µs × 700 gives 70000 ms, which is 0x11170. Only 0x1170 is kept, giving
// 70 11 00 00.
INSTANTIATE_TEST_SUITE_P(Attese, TestiAttesa,
                         ::testing::Values(CasoAttesa{100000, 10, "E8030000", "64000000"},
                                           CasoAttesa{100000, 20, "D0070000", "64000000"},
                                           CasoAttesa{2500, 1, "02000000", "02000000"},  // 2.5 rounds to even
                                           CasoAttesa{100000, 700, "70110000", "64000000"})); // 70000 ms: low 16 bits

} // namespace
