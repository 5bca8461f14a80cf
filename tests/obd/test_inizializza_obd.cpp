// The OBD start-up: attempt order by configured protocol, the choice of the
// control unit, the key wait and the switch-off on the fake clock, and every
// way out giving the ECU wait and the link mode back.
#include "FixtureInitObd.h"

#include "core/Lingue.h"

namespace {

// The canned reply data for an attempt that finds nothing. The reader test below shows the same
// four bytes after a header and status reading as `nessuno`.
const QByteArray Nessuno = QByteArray::fromHex("00FFFF00");

// Data bytes of a protocol reply that answers: 00 00 P m a0.. a1.. a2..
QByteArray Risponde(uint8_t p, uint8_t m, const QByteArray& indirizzi)
{
    // Always 16 data bytes: two zeros, protocol, count, then up to three 4-byte addresses padded
    // with zeros to 12. With one address, eight zero bytes follow it. With three, there is no
    // padding. Callers pass at most 12 bytes.
    QByteArray d = QByteArray::fromHex("0000");
    d.append(char(p));
    d.append(char(m));
    d.append(indirizzi);
    d.append(QByteArray(12 - indirizzi.size(), '\0'));
    return d;
}

TEST(ScansioneObd, ProssimoProtocolloEGruppo)
{
    const struct {
        uint8_t da, a, gruppo;
    } casi[] = {{1, 3, 1}, {2, 3, 1}, {4, 5, 4}, {5, 6, 4}, {6, 7, 4}, {7, 8, 4}, {8, 1, 1},
                {0, 4, 4}, {3, 4, 4}, {9, 4, 4}, {10, 4, 4}, {11, 4, 4}, {255, 4, 4}};
    for (const auto& c : casi) {
        uint8_t p = c.da;
        const QByteArray b = ProssimoProtocolloObd(p);
        EXPECT_EQ(p, c.a) << int(c.da);
        ASSERT_EQ(b.size(), 3);
        EXPECT_EQ(uint8_t(b[0]), c.gruppo) << int(c.da);
        EXPECT_EQ(uint8_t(b[1]), c.a);
        EXPECT_EQ(uint8_t(b[2]), 1);
    }
}

TEST(ScansioneObd, LettoriDelleRisposteConByteMancanti)
{
    // Header, status, then data; a cut reply reads zeros beyond its end.
    const QByteArray r = QByteArray::fromHex("4201110B00000006010A0B0C0D");
    const RispostaProtocolloObd x = LeggiRispostaProtocolloObd(r);
    EXPECT_FALSE(x.nessuno);
    EXPECT_EQ(x.protocollo, 6);
    EXPECT_EQ(x.voci, 1);
    EXPECT_EQ(x.indirizzi[0], (std::array<uint8_t, 4>{0x0A, 0x0B, 0x0C, 0x0D}));
    EXPECT_EQ(x.indirizzi[1], (std::array<uint8_t, 4>{0, 0, 0, 0}));
    EXPECT_TRUE(LeggiRispostaProtocolloObd(QByteArray::fromHex("4201070B0000FFFF00")).nessuno);

    // Header and status, then service 0x41 and one map byte. The three map bytes beyond the
    // reply's end read as zero.
    const RispostaCentralinaObd q = LeggiRispostaCentralinaObd(QByteArray::fromHex("42010A0B004100BE"));
    EXPECT_EQ(q.servizio, 0x41);
    EXPECT_EQ(q.mappa, (std::array<uint8_t, 4>{0xBE, 0, 0, 0}));
    EXPECT_TRUE(q.Usabile());
    EXPECT_TRUE(q.Pid03());
    EXPECT_TRUE(q.Pid06());
    // A 7F service and a 00 service followed by FF FF both make the unit unusable.
    EXPECT_FALSE(LeggiRispostaCentralinaObd(QByteArray::fromHex("42010A0B007F0112")).Usabile());
    EXPECT_FALSE(LeggiRispostaCentralinaObd(QByteArray::fromHex("42010A0B0000FFFF")).Usabile());
    // An empty reply: service 0 with PID byte 0 still counts, with no PIDs.
    const RispostaCentralinaObd vuota = LeggiRispostaCentralinaObd(QByteArray());
    EXPECT_TRUE(vuota.Usabile());
    EXPECT_FALSE(vuota.Pid06());
}

using InitObd = FixtureInitObd;

// Each case sets the configured protocol in field 1 of the OBD message, answers every 0x0B with
// `Nessuno`, and pins the exact attempt payloads. With 0, 2, 6 and 8 a first attempt ending in 02
// carries that protocol, then its group is scanned. With 11 and 255, group 4 is scanned and then
// group 1. With 9 and 10, nothing is sent.
TEST_F(InitObd, TentativiPerProtocolloConfigurato)
{
    const struct {
        int p;
        std::vector<const char*> tentativi;
    } casi[] = {
        {0, {"00010002", "00010101", "00010301"}},
        {2, {"00010202", "00010101", "00010301"}},
        {6, {"00040602", "00040401", "00040501", "00040601", "00040701", "00040801"}},
        {8, {"00040802", "00040401", "00040501", "00040601", "00040701", "00040801"}},
        {11, {"00040401", "00040501", "00040601", "00040701", "00040801", "00010101", "00010301"}},
        {255, {"00040401", "00040501", "00040601", "00040701", "00040801", "00010101", "00010301"}},
        {9, {}},
        {10, {}},
    };
    for (const auto& c : casi) {
        SCOPED_TRACE(c.p);
        // `Monta` rebuilds the bench per case. The recorded calls, payloads and view are cleared
        // by hand so the cases do not mix.
        Monta();
        chiamate.clear();
        payloadObd.clear();
        vista = VistaProva();
        obd = [](const QByteArray&) { return std::optional<QByteArray>(Nessuno); };
        // Read before the run so `FineRipristinata` can check that this very mode is written back
        // last.
        const int32_t modo = ModoLink;
        Messaggi[MsgObd].Valore[1] = c.p;
        EXPECT_FALSE(Esegui());
        std::vector<QByteArray> attesi;
        for (const char* t : c.tentativi)
            attesi.push_back(QByteArray::fromHex(t));
        EXPECT_EQ(payloadObd, attesi);
        EXPECT_EQ(EsitoUltimoInitObd, InitObdNessunProtocollo);
        // A run that finds no protocol ends on title V30 with the failure colours.
        ASSERT_FALSE(vista.titoli.empty());
        EXPECT_EQ(vista.titoli.back(), "V30");
        EXPECT_EQ(vista.colori.back(), true);
        FineRipristinata(modo);
        // The long wait was set for the scan.
        ASSERT_FALSE(DelComando(CmdPipeAttesaEcu).empty());
        // The first ECU wait written is the scan's, not the `64000000` one restored at the end.
        EXPECT_EQ(DelComando(CmdPipeAttesaEcu).front().dati.toHex().toUpper(), QByteArray("D0070000"));
    }
}

// The fake answerer offers three units at protocol 6 with count `c.m`. Unit queries are 6-byte
// payloads: 01 00 and an address. They are answered by the address's position, and unknown ones
// stay silent. The cases show how many units are asked for each count: 1 for 0, 2 for 1, 3 for 2
// and for 5. They also show which unit is taken. A unit without PID 06 is passed over. One lacking
// only PID 03 is taken with warning V57 and field 18 set to 0.
TEST_F(InitObd, SceltaDellaCentralina)
{
    const QByteArray a0 = QByteArray::fromHex("07E80000"), a1 = QByteArray::fromHex("07E90000"),
                     a2 = QByteArray::fromHex("07EA0000");
    const QByteArray tutti = QByteArray::fromHex("4100BF800000"); // 01 03..08, 09
    const QByteArray banco1 = QByteArray::fromHex("4100BE000000"); // 01 03..07
    const QByteArray senza06 = QByteArray::fromHex("4100B8000000");
    const QByteArray senza03 = QByteArray::fromHex("41009E000000");
    const QByteArray negativa = QByteArray::fromHex("7F0112000000");
    const QByteArray muta = QByteArray::fromHex("00FFFF000000");
    struct Caso {
        const char* nome;
        uint8_t m;
        std::vector<QByteArray> risposte; // by unit
        int scelta;                       // -1: outcome 3
        std::array<int, 5> pid;           // fields 18..22
        int interrogazioni;
        bool avviso57;
    };
    const Caso casi[] = {
        {"R8=0", 0, {tutti}, 0, {3, 6, 7, 8, 9}, 1, false},
        {"R8=1", 1, {senza06, banco1}, 1, {3, 6, 7, 0, 0}, 2, false},
        {"R8=2 7F FFFF", 2, {negativa, muta, tutti}, 2, {3, 6, 7, 8, 9}, 3, false},
        {"R8=5", 5, {senza06, senza06, banco1}, 2, {3, 6, 7, 0, 0}, 3, false},
        {"R8=0 senza 06", 0, {senza06, tutti}, -1, {}, 1, false},
        {"R8=2 nessuna", 2, {senza06, negativa, muta}, -1, {}, 3, false},
        {"senza 03", 1, {senza06, senza03}, 1, {0, 6, 7, 0, 0}, 2, true},
    };
    for (const Caso& c : casi) {
        SCOPED_TRACE(c.nome);
        Monta();
        chiamate.clear();
        payloadObd.clear();
        vista = VistaProva();
        const QByteArray indirizzi = a0 + a1 + a2;
        obd = [&](const QByteArray& p) -> std::optional<QByteArray> {
            if (p == QByteArray::fromHex("00040602"))
                return Risponde(6, c.m, indirizzi);
            if (p.size() == 6 && p.startsWith(QByteArray::fromHex("0100"))) {
                for (size_t k = 0; k < c.risposte.size(); ++k)
                    if (p.mid(2) == indirizzi.mid(int(4 * k), 4))
                        return c.risposte[k];
                return muta;
            }
            return Nessuno;
        };
        Messaggi[MsgObd].Valore[1] = 6;
        // Field 25 starts at 1 on both sides. It reads 0 after a successful choice and stays 1
        // when no unit is chosen.
        Messaggi[MsgObd].Valore[25] = 1;
        banco->ecu().setField(12, 25, 1);
        const bool ok = Esegui();
        int query = 0;
        for (const QByteArray& p : payloadObd)
            query += p.size() == 6;
        EXPECT_EQ(query, c.interrogazioni);
        if (c.scelta < 0) {
            EXPECT_FALSE(ok);
            EXPECT_EQ(EsitoUltimoInitObd, InitObdNessunaCentralina);
            EXPECT_EQ(vista.titoli.back(), "V31");
            EXPECT_EQ(banco->ecu().get(12, 25), 1); // nothing written
            // Without a chosen unit, neither OBD bit 0x0C of message 2, field 2, is set in the
            // ECU.
            EXPECT_EQ(banco->ecu().get(2, 2).value_or(0) & 0x0C, 0);
            continue;
        }
        ASSERT_TRUE(ok);
        EXPECT_EQ(vista.titoli.back(), "V33");
        EXPECT_EQ(vista.avvisi, c.avviso57 ? std::vector<QString>{"V57"} : std::vector<QString>{});
        const QByteArray indirizzo = indirizzi.mid(4 * c.scelta, 4);
        const QByteArray mappa = c.risposte[size_t(c.scelta)].mid(2, 4);
        // What the ECU holds, and what the program read back.
        for (auto valore : {std::function<int64_t(int)>([&](int f) { return banco->ecu().get(12, f).value_or(-1); }),
                            std::function<int64_t(int)>([&](int f) { return Messaggi[MsgObd].Valore[size_t(f)]; })}) {
            EXPECT_EQ(valore(1), 6);
            for (int i = 0; i < 4; ++i) {
                EXPECT_EQ(valore(14 + i), uint8_t(indirizzo[i])) << 14 + i;
                EXPECT_EQ(valore(84 + i), uint8_t(mappa[i])) << 84 + i;
            }
            for (int i = 0; i < 5; ++i)
                EXPECT_EQ(valore(18 + i), c.pid[size_t(i)]) << 18 + i;
            for (int f : {23, 24, 25})
                EXPECT_EQ(valore(f), 0) << f;
        }
        EXPECT_EQ(banco->ecu().get(2, 2).value_or(0) & 0x0C, 0x0C);
        EXPECT_EQ(Messaggi[MsgStato].Valore[2] & 0x0C, 0x0C);
    }
}

TEST_F(InitObd, ChiaveAccesaDallInizioUndiciCampioni)
{
    // Protocol 9 ends the run right after the key wait. With the key on throughout, that wait
    // reads the live and state messages 11 times each.
    Monta();
    Messaggi[MsgObd].Valore[1] = 9; // ends right after the key wait
    EXPECT_FALSE(Esegui());
    EXPECT_EQ(Letture(MsgLive), 11);
    EXPECT_EQ(Letture(MsgStato), 11);
    EXPECT_EQ(vista.titoli.front(), "V27");
    EXPECT_EQ(vista.pulsanti.front(), "V43");
    EXPECT_EQ(vista.aperture, 1);
    EXPECT_EQ(vista.chiusure, 1);
}

TEST_F(InitObd, ChiaveSpentaPoiAccesa)
{
    // Keying on at the 15th wait gives 15 off samples plus 26 on samples, so 41 live reads in all.
    Monta(QString(), false);
    Messaggi[MsgObd].Valore[1] = 9;
    // 15 samples with the key off, then on: 26 more are needed.
    allAttesa = [this](int n) {
        if (n == 15)
            banco->ecu().keyOn();
    };
    EXPECT_FALSE(Esegui());
    EXPECT_EQ(Letture(MsgLive), 41);
    // The shape blinked while the off samples led by more than 10.
    EXPECT_GE(vista.inversioni, 9);
}

// The ECU's OBD bit 0x04 starts set, so the run first writes it off with a 0x10 frame. It then
// keeps reading for about 5 s of bench time before writing the scan's long ECU wait. The 5.4 s
// bound keeps that pause near 5 s.
TEST_F(InitObd, ObdGiaAttivoSpentoPoiCinqueSecondi)
{
    Monta();
    banco->ecu().setField(2, 2, banco->ecu().field(2, 2) | 0x04);
    Messaggi[MsgObd].Valore[1] = 9;
    EXPECT_FALSE(Esegui());
    // Written off with 0x10, then 5 s of reads before the long wait.
    double tScrittura = -1, tAttesa = -1;
    for (const auto& c : chiamate) {
        if (c.comando == CmdPipeTramaEcu && uint8_t(c.dati[3]) == 0x10 && tScrittura < 0)
            tScrittura = c.tUsec;
        if (c.comando == CmdPipeAttesaEcu && tAttesa < 0)
            tAttesa = c.tUsec;
    }
    ASSERT_GT(tScrittura, 0);
    EXPECT_GE(tAttesa - tScrittura, 5'000'000);
    EXPECT_LT(tAttesa - tScrittura, 5'400'000);
    EXPECT_EQ(banco->ecu().field(2, 2) & 0x04, 0);
    EXPECT_NE(std::find(vista.titoli.begin(), vista.titoli.end(), "V26"), vista.titoli.end());
    EXPECT_GE(Letture(MsgLive), 11 + 30);
}

// The key stays off, and cancelling at the third wait ends the run inside the key wait. No 0x0B is
// ever sent, and the window shows the V34 button that the fixture's `Attendi` treats as Close.
TEST_F(InitObd, AnnullaDuranteLAttesaDellaChiave)
{
    Monta(QString(), false);
    const int32_t modo = ModoLink;
    allAttesa = [](int n) {
        if (n == 3)
            AnnullaInitObd = -1;
    };
    EXPECT_FALSE(Esegui());
    EXPECT_EQ(EsitoUltimoInitObd, InitObdAnnullato);
    EXPECT_EQ(vista.titoli.back(), "V32");
    EXPECT_EQ(vista.pulsanti.back(), "V34");
    EXPECT_TRUE(payloadObd.empty());
    FineRipristinata(modo);
    EXPECT_EQ(vista.chiusure, 1);
}

// Every payload triggers the kill, so the process exits before the first 0x0B attempt goes out.
// The outcome is a link failure with title V29, and `FlagChiusura` is raised.
TEST_F(InitObd, ProcessoTerminatoAMetaScansione)
{
    Monta();
    const int32_t modo = ModoLink;
    Messaggi[MsgObd].Valore[1] = 11;
    uccidiSe = [](const QByteArray&) { return true; };
    chiudeAllaFine = false; // the program closes: the window does not wait
    EXPECT_FALSE(Esegui());
    EXPECT_EQ(EsitoUltimoInitObd, InitObdGuastoLink);
    EXPECT_EQ(vista.titoli.back(), "V29");
    EXPECT_EQ(FlagChiusura, 1);
    // Both settings were given back (the dead process gets neither).
    FineRipristinata(modo);
    // The fixture's link still records calls made to the exited process, which is why the
    // restoring calls appear with a non-OK result.
    EXPECT_NE(chiamate.back().esito, PipeOk);
    EXPECT_EQ(vista.chiusure, 1);
}

// The OBD bit is set, so the run must switch it off after the key wait. Cancelling at wait 14
// falls during that switch-off.
TEST_F(InitObd, AnnullaDuranteLoSpegnimento)
{
    Monta();
    banco->ecu().setField(2, 2, banco->ecu().field(2, 2) | 0x04);
    const int32_t modo = ModoLink;
    // The key wait takes 10 waits; the switch-off's first waits follow.
    allAttesa = [](int n) {
        if (n == 14)
            AnnullaInitObd = -1;
    };
    EXPECT_FALSE(Esegui());
    EXPECT_EQ(EsitoUltimoInitObd, InitObdAnnullato);
    EXPECT_EQ(vista.titoli.back(), "V32");
    EXPECT_TRUE(payloadObd.empty());
    // The ECU's OBD stays off.
    EXPECT_EQ(banco->ecu().field(2, 2) & 0x04, 0);
    FineRipristinata(modo);
}

TEST_F(InitObd, GuastoDopoUnProtocolloCheHaRisposto)
{
    // The link goes at the first unit query: the link failed, never "cancelled".
    Monta();
    const int32_t modo = ModoLink;
    Messaggi[MsgObd].Valore[1] = 6;
    // `obd` is unset, so the simulated ECU answers the attempts itself. Only the first 6-byte unit
    // query triggers the kill.
    uccidiSe = [](const QByteArray& p) { return p.size() == 6; };
    chiudeAllaFine = false;
    EXPECT_FALSE(Esegui());
    EXPECT_EQ(EsitoUltimoInitObd, InitObdGuastoLink);
    EXPECT_EQ(vista.titoli.back(), "V29");
    FineRipristinata(modo);
}

// No canned answers here: the simulated car answers. Three attempts reach protocol 6, then both
// units are queried. The second unit is chosen, as fields 14 and 15 show its address bytes 07 E9.
TEST_F(InitObd, ScansioneControLaCentralinaSimulata)
{
    // Generic protocol configured; a CAN car with two units, the first
    // without PID 06.
    Monta("6; 07E80000 B8000000 answers; 07E90000 BE800000 answers");
    Messaggi[MsgObd].Valore[1] = 11;
    ASSERT_TRUE(Esegui());
    std::vector<QByteArray> attesi = {QByteArray::fromHex("00040401"), QByteArray::fromHex("00040501"),
                                      QByteArray::fromHex("00040601"), QByteArray::fromHex("010007E80000"),
                                      QByteArray::fromHex("010007E90000")};
    EXPECT_EQ(payloadObd, attesi);
    sim::SimEcu& e = banco->ecu();
    EXPECT_EQ(e.get(12, 1), 6);
    EXPECT_EQ(e.get(12, 14), 0x07);
    EXPECT_EQ(e.get(12, 15), 0xE9);
    EXPECT_EQ(e.get(12, 18), 3);
    EXPECT_EQ(e.get(12, 22), 9);
    // Choosing a unit sets both OBD bits in the ECU's message 2, field 2.
    EXPECT_EQ(e.field(2, 2) & 0x0C, 0x0C);
    // The ECU now reads the car: two units answer.
    banco->Avanza(500);
    EXPECT_EQ(e.get(12, 0), 2);
}

// The silent fault overrides a car whose unit would answer, so the scan ends as if no protocol
// existed.
TEST_F(InitObd, CentralinaMutaNessunProtocollo)
{
    Monta("6; 07E80000 BE000000 answers");
    ASSERT_TRUE(banco->ecu().addFault("always obd-silent"));
    Messaggi[MsgObd].Valore[1] = 6;
    EXPECT_FALSE(Esegui());
    EXPECT_EQ(EsitoUltimoInitObd, InitObdNessunProtocollo);
    EXPECT_EQ(vista.titoli.back(), "V30");
}

} // namespace
