// Phases 5 and 6 case by case: the starting correction, the injectors
// brought in one by one, a regulation that never settles, the texts of the
// result and the closing frames.
#include "calibration/BancoTaratura.h"
#include "core/FiltroLive.h"

#include <QRegularExpression>

namespace {

TEST(CorrezioneIniziale, StartingCorrectionOfTheInjectorPhase)
{
    ReimpostaTaratura();
    const auto tipi = TipiIniettore;
    TipiIniettore = {TipoIniettore{}, TipoIniettore{}};
    TipiIniettore[1].Par5 = 5500;
    TipiIniettore[1].Par8 = 1000;
    struct Caso {
        int indice;
        int32_t massimo;
        float somma;
        int32_t passo;
        int32_t atteso;
    };
    // 5500 - (1000 + 2770 - 100) = 1830 -> 14.3 steps of 128 -> 1792;
    // with 64: 28.6 -> 29 steps -> 1856; the offset term: 1670 -> 13 steps,
    // 1770 -> 14 steps; below 0 -> 0; no type -> 0.
    for (const Caso& k : {Caso{1, 2770, 100, 128, 1792}, Caso{1, 2770, 100, 64, 1856}, Caso{1, 2830, 0, 128, 1664}, Caso{1, 2830, 100, 128, 1792},
                          Caso{1, 6000, 100, 128, 0}, Caso{5, 2770, 100, 128, 0}, Caso{-1, 2770, 100, 128, 0}}) {
        IndiceIniettoreTaratura = k.indice;
        TempoBenzinaMassimo = k.massimo;
        SommaTempoInj_usec = k.somma;
        PassoCorrezione = k.passo;
        EXPECT_EQ(CorrezioneInizialeIniettori(), k.atteso) << k.indice << " " << k.massimo << " " << k.passo;
    }
    TipiIniettore = tipi;
    SommaTempoInj_usec = 0;
    PassoCorrezione = 128;
    ReimpostaTaratura();
}

class FasiGas : public BancoTaratura {};

TEST_F(FasiGas, CylinderByCylinderBringsEachInjectorInWithOneThenTwo)
{
    CambiaParametro(QStringLiteral("Attiva tutti i Cil"), QStringLiteral("0"));
    Avvia(ScenarioTarato());
    ASSERT_EQ(Fasi(1, 4), TaraturaRiuscita);
    banco->PulisciTraccia();
    FaseTaratura = 5;
    ASSERT_EQ(TaraIniettori(), TaraturaRiuscita) << QString::fromUtf8(Log()).toStdString();
    // The injector codes of every message-3 write, injectors 1..4.
    std::vector<std::vector<int>> codici;
    for (const PassoPipe& p : Passi(*banco))
        if (p.ecu == 0x11) {
            std::vector<int> c;
            for (int i = 0; i < 4; ++i)
                c.push_back(uint8_t(p.payload.at(Messaggi[3].PosCampo[std::size_t(16 - i)] - 6)));
            codici.push_back(c);
        }
    // Code 1, then 2, for each injector added; the ECU itself moves a 2 to
    // 3 once the injector is checked on gas, and the next write carries it.
    const std::vector<std::vector<int>> attesi = {{1, 0, 0, 0}, {1, 1, 0, 0}, {1, 2, 0, 0}, {1, 3, 1, 0},
                                                  {1, 3, 2, 0}, {1, 3, 3, 1}, {1, 3, 3, 2}};
    EXPECT_EQ(codici, attesi);
    const QString log = QString::fromUtf8(Log());
    for (int n = 1; n <= 4; ++n)
        EXPECT_TRUE(log.contains(QStringLiteral("Cilindro n. %1\r\n").arg(n))) << n;
    EXPECT_TRUE(*ecu().get(2, 2) & 0x2);
    EXPECT_EQ(ecu().get(2, 0), 3);
}

TEST_F(FasiGas, ToleranceNeverReachedEndsWithFive)
{
    CambiaParametro(QStringLiteral("Tolleranza in correzione inj %"), QStringLiteral("0"));
    CambiaParametro(QStringLiteral("Max cicli non in tolleranza inj"), QStringLiteral("3"));
    Avvia(ScenarioTarato());
    const IstantaneaEcu prima = Istantanea(ecu());
    EXPECT_EQ(Fasi(1, 6), TaraturaFuoriTolleranza);
    EXPECT_EQ(FaseTaratura, 5);
    // Every correction written is a whole number of steps.
    for (const PassoPipe& p : Passi(*banco))
        if (p.ecu == 0x10) {
            const int pos = Messaggi[2].PosCampo[6] - 6;
            const int16_t f6 = int16_t(uint8_t(p.payload[pos]) | (uint8_t(p.payload[pos + 1]) << 8));
            EXPECT_EQ(f6 % 128, 0) << f6;
        }
    ASSERT_TRUE(RiscriviCopie());
    const IstantaneaEcu dopo = Istantanea(ecu());
    EXPECT_TRUE(dopo == prima) << Descrivi(prima, dopo);
}

TEST_F(FasiGas, ClosingFramesInOrderAndNoSecondOkWithNothingSuspended)
{
    Avvia(ScenarioTarato());
    ecu().setField(2, 2, ecu().field(2, 2) & ~0x1C);
    Rileggi();
    int ok = 0;
    suVisibile = [&](const QString& c, bool v) {
        if (c == QLatin1String("CmdCalOk") && v) {
            ++ok;
            ConfermaTaratura = true;
            banco->PulisciTraccia();
        }
    };
    ASSERT_EQ(Fasi(1, 6), TaraturaRiuscita);
    EXPECT_EQ(ok, 1);
    EXPECT_EQ(abilitati["CmdCalCancel"], false);
    std::vector<int> ecuCmd;
    for (const PassoPipe& p : Passi(*banco))
        if (p.pipe == 6)
            ecuCmd.push_back(p.ecu);
    // The map the ECU held read first (kept for a write that stops
    // part-way), then the map (five chunks, block, read-backs), tables,
    // errors, message 2, errors, message 9.
    const std::vector<int> atteso = {0x12, 0x12, 0x12, 0x12, 0x12, 0x31, 0x13, 0x13, 0x13, 0x13, 0x13, 0x32, 0x12, 0x12, 0x12, 0x12, 0x12, 0x31,
                                     0x1E, 0x40, 0x3F, 0x14, 0x0F, 0x0D, 0x10, 0x0D, 0x14, 0x0F, 0x3B, 0x38};
    EXPECT_EQ(ecuCmd, atteso);
    EXPECT_EQ(testi["LblCalMsg"], Voce(32) + "\r\n\r\n" + Voce(45));
}

TEST_F(FasiGas, IdleLinesAreTheSampleAndCorrectionLines)
{
    Avvia(ScenarioTarato());
    PremiOk();
    ASSERT_EQ(Fasi(1, 5), TaraturaRiuscita);
    // Phase 6 starts one step above the exact correction.
    ImpostaCampoTaratura(MsgStato, 6, 512);
    ASSERT_TRUE(ScriviTaratura(MsgStato, 0x10));
    const qsizetype inizio = Log().size();
    FaseTaratura = 6;
    ASSERT_EQ(TaraMinimo(), TaraturaRiuscita);
    const QStringList r = QString::fromUtf8(Log().mid(inizio)).split(QStringLiteral("\r\n"));
    ASSERT_GE(r.size(), 8);
    EXPECT_EQ(r[0], QStringLiteral("Tara al minimo"));
    // Six samples, then the correction line: k and the average 0, the new correction.
    qint64 somma = 0;
    for (int k = 1; k <= 6; ++k) {
        const QStringList v = r[k].split('#');
        ASSERT_EQ(v.size(), 9) << r[k].toStdString();
        somma += v[3].toLongLong();
        EXPECT_EQ(v[2].toLongLong(), k);
        EXPECT_EQ(v[4].toLongLong(), TempoBenzinaMinimo);
        EXPECT_EQ(v[5].toLongLong(), TempoBenzinaMassimo);
        EXPECT_EQ(v[6].toLongLong(), somma);
        EXPECT_EQ(v[8].toLongLong(), 512);
    }
    const QStringList c = r[7].split('#');
    ASSERT_EQ(c.size(), 9) << r[7].toStdString();
    EXPECT_EQ(c[2], QStringLiteral("0"));
    EXPECT_EQ(c[3], r[6].split('#')[3]);
    EXPECT_EQ(c[6], QStringLiteral("0"));
    EXPECT_EQ(c[8], QStringLiteral("384"));
    EXPECT_EQ(ecu().get(2, 6), 384);
}

TEST_F(FasiGas, IdleCountdownSetsTheSecondsApartFromItsText)
{
    Avvia(ScenarioTarato());
    PremiOk();
    ASSERT_EQ(Fasi(1, 5), TaraturaRiuscita);
    messaggi.clear();
    FaseTaratura = 6;
    ASSERT_EQ(TaraMinimo(), TaraturaRiuscita);
    // "Please wait" alone (over the sampling text) or followed by a blank
    // and the seconds left, never run into them.
    const QRegularExpression attesa(QStringLiteral("^") + Voce(8) + QStringLiteral("( \\d+)?$"));
    int conSecondi = 0;
    for (const QString& m : messaggi)
        for (const QString& riga : m.split(QStringLiteral("\r\n")))
            if (riga.startsWith(Voce(8))) {
                EXPECT_TRUE(attesa.match(riga).hasMatch()) << riga.toStdString();
                conSecondi += riga.size() > Voce(8).size();
            }
    EXPECT_GT(conSecondi, 0);
}

TEST_F(FasiGas, CycleCountsOfTheInjectorPhase)
{
    struct Caso {
        const char* cicli;   // "Cicli in tolleranza inj"
        const char* massimo; // "Max cicli non in tolleranza inj"
        EsitoTaratura esito;
        int correzioni;      // correction lines logged
    };
    // 0 cycles in tolerance: the step ends after its first evaluation (here
    // one correction, from the starting 1792 µs by at most 512). Max 0 with a
    // tolerance of 0: the second cycle out of tolerance fails.
    for (const Caso& k : {Caso{"0", "20", TaraturaRiuscita, 1}, Caso{"2", "0", TaraturaFuoriTolleranza, 1}}) {
        SCOPED_TRACE(k.cicli);
        Azzera();
        SetUp();
        CambiaParametro(QStringLiteral("Cicli in tolleranza inj"), QString::fromLatin1(k.cicli));
        CambiaParametro(QStringLiteral("Max cicli non in tolleranza inj"), QString::fromLatin1(k.massimo));
        if (k.esito == TaraturaFuoriTolleranza)
            CambiaParametro(QStringLiteral("Tolleranza in correzione inj %"), QStringLiteral("0"));
        Avvia(ScenarioTarato());
        ASSERT_EQ(Fasi(1, 4), TaraturaRiuscita);
        const qsizetype inizio = Log().size();
        FaseTaratura = 5;
        EXPECT_EQ(TaraIniettori(), k.esito);
        int correzioni = 0;
        for (const QString& r : QString::fromUtf8(Log().mid(inizio)).split(QStringLiteral("\r\n"))) {
            const QStringList v = r.split('#');
            // A correction line repeats the cycle's sample count and carries the average.
            if (v.size() == 9 && v[2] == QLatin1String("6") && v[6].toLongLong() < 5000)
                ++correzioni;
        }
        EXPECT_EQ(correzioni, k.correzioni);
        EXPECT_EQ(ecu().get(2, 6), CorrezioneInizialeIniettori() - 512);
        banco.reset();
        TearDown();
    }
}

TEST_F(FasiGas, ResultAboveTheInjectorLimitIsSaidBeforeTheConfirmation)
{
    Avvia(ScenarioTarato());
    ASSERT_EQ(Fasi(1, 5), TaraturaRiuscita);
    // The chosen type's upper limit of the gas time, just below what idle needs.
    TipiIniettore[std::size_t(IndiceIniettoreTaratura)].Par6 = 1000;
    QString alConferma;
    suVisibile = [&](const QString& c, bool v) {
        if (c == QLatin1String("CmdCalOk") && v) {
            alConferma = testi["LblCalMsg"];
            AnnullaTaratura = true;
        }
    };
    FaseTaratura = 6;
    EXPECT_EQ(TaraMinimo(), TaraturaAnnullata);
    EXPECT_EQ(alConferma, "(3) " + Voce(30) + "\r\n\r\n" + Voce(32) + "\r\n\r\n" + Voce(45));
}

} // namespace
