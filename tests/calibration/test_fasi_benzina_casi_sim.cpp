// Phases 1 to 4, case by case, on the simulated engine (and, for exact
// arithmetic, with the live values rewritten on the line).
#include "calibration/BancoTaratura.h"

namespace {

class FasiBenzinaCasi : public BancoTaratura {
protected:
    // Counts every step in the bench trace whose ECU command is 0x10, the frame that carries
    // message 2. Earlier steps in the trace are counted too.
    int ScrittureMessaggio2() const
    {
        int n = 0;
        // The comparison adds 1 for a match and 0 otherwise.
        for (const PassoPipe& p : Passi(*banco))
            n += p.ecu == 0x10;
        return n;
    }
    // A log that ends in "\r\n" gives a trailing empty string. The tests read it as the end line:
    // N samples give title, header, N rows and that empty line.
    static QStringList Righe(const QByteArray& log) { return QString::fromUtf8(log).split(QStringLiteral("\r\n")); }
    // Item k (1-based) of a data line "#a#b#c...".
    static qint64 Elemento(const QString& riga, int k) { return riga.split(QLatin1Char('#')).value(k).toLongLong(); }
};

TEST_F(FasiBenzinaCasi, RefusedChangeoverIsRepeatedNotALinkFailure)
{
    sim::Scenario s;
    // The fault refuses every changeover until the timeline entry below clears it.
    s.faults << QStringLiteral("always changeover-refused");
    // The refusal lasts until the model's clock passes this time (ms).
    s.timeline.push_back({330'000, QStringLiteral("fault clear")});
    Avvia(s);
    // Fields 0 and 1 of message 2 both at 3. PreparaTaratura must bring field 1 back to 0 before
    // it succeeds.
    ecu().setField(2, 0, 3);
    ecu().setField(2, 1, 3);
    // Re-reads the ECU so the calibration's copies see the fields just set.
    Rileggi();
    FaseTaratura = 1;
    ASSERT_EQ(PreparaTaratura(), TaraturaRiuscita);
    EXPECT_GE(ScrittureMessaggio2(), 6); // at least two changeovers of three writes each
    EXPECT_EQ(ecu().get(2, 1), 0);
}

TEST_F(FasiBenzinaCasi, GasRequestedButNotInUseWaitsWithTheLampBlinking)
{
    sim::Scenario s;
    s.faults << QStringLiteral("always changeover-refused");
    Avvia(s);
    ecu().setField(2, 0, 3);
    ecu().setField(2, 1, 0);
    Rileggi();
    int volte = 0;
    // Counts each showing of the text "V16" on the message label and cancels on the 20th.
    // Cancelling is the only way out of this wait, and the count of exactly 20 shows the loop
    // stops as soon as the cancel is seen.
    suTesto = [&](const QString& c, const QString& t) {
        if (c == QLatin1String("LblCalMsg") && t == QLatin1String("V16") && ++volte == 20)
            AnnullaTaratura = true;
    };
    FaseTaratura = 1;
    EXPECT_EQ(PreparaTaratura(), TaraturaAnnullata);
    EXPECT_EQ(volte, 20);
    ASSERT_FALSE(lampade.empty());
    EXPECT_FALSE(lampade.back()); // blinking
}

TEST_F(FasiBenzinaCasi, ColdReducerIsAwaitedAndKeyOffOnlyChangesTheText)
{
    Avvia(sim::Scenario(), 5); // 5 s after the start: the reducer is cold
    bool spento = false, riacceso = false;
    // Turns the key off the first time the "< 50" text appears. It turns the key on and restarts
    // the engine once Voce(3) follows, so the key-off path is exercised exactly once.
    suTesto = [&](const QString& c, const QString& t) {
        if (c != QLatin1String("LblCalMsg"))
            return;
        if (t == Voce(6) + " (< 50)" && !spento) {
            spento = true;
            ecu().keyOff();
        } else if (t == Voce(3) && spento && !riacceso) {
            riacceso = true;
            ecu().keyOn();
            ecu().start();
        }
    };
    FaseTaratura = 1;
    ASSERT_EQ(PreparaTaratura(), TaraturaRiuscita);
    EXPECT_TRUE(spento && riacceso);
    // The reducer value in field 42 of message 1 must have reached the 50 named in the text before
    // preparation ends.
    EXPECT_GE(ecu().get(1, 42), 50);
    // The "< 50" text is shown again after the restart rather than the wait ending.
    EXPECT_GT(std::count(messaggi.begin(), messaggi.end(), Voce(6) + " (< 50)"), 1);
}

TEST_F(FasiBenzinaCasi, CngInstallationReadsTheCngColumnFromStepEight)
{
    // Sets both columns of the parameter to 250. The block below rewrites only the second column
    // to 300 in the file, so the two columns can be told apart.
    CambiaParametro(QStringLiteral("Rpm minimi"), QStringLiteral("250"));
    {
        QFile f(PathParaTun);
        ASSERT_TRUE(f.open(QIODevice::ReadOnly));
        QByteArray t = f.readAll();
        t.replace("Rpm minimi=250=250", "Rpm minimi=250=300");
        f.close();
        ScriviFileProva(PathParaTun, t);
    }
    Avvia();
    // Bit 0x20 in field 33 of message 3 marks the installation, and it comes back as
    // CarburanteTaratura 0x20.
    ecu().setField(3, 33, ecu().field(3, 33) | 0x20);
    Rileggi();
    std::vector<int32_t> valori;
    // Records the parameter's value at every label change, so the moment the second column takes
    // over can be seen.
    suTesto = [&](const QString& c, const QString& t) {
        if (c == QLatin1String("LblCalMsg"))
            valori.push_back(ParametroInteroTaratura(QStringLiteral("Rpm minimi")));
    };
    FaseTaratura = 1;
    ASSERT_EQ(PreparaTaratura(), TaraturaRiuscita);
    EXPECT_EQ(CarburanteTaratura, 0x20);
    ASSERT_GE(valori.size(), 3u);
    EXPECT_EQ(valori[1], 250); // step 5, after the first read
    EXPECT_EQ(valori.back(), 300);
}

TEST_F(FasiBenzinaCasi, InjectorTypeChoice)
{
    // Position in TipiIniettore of the type with this code, or -1 when no type has it.
    auto indice = [](int codice) {
        for (std::size_t i = 0; i < TipiIniettore.size(); ++i)
            if (TipiIniettore[i].Codice == codice)
                return int(i);
        return -1;
    };
    struct Caso {
        int codice;
        int atteso; // -2: the first type of the first family
    };
    // Codes 201 and 302 are found. Code 999 matches no type and falls back to index 0.
    for (const Caso& k : {Caso{201, 201}, Caso{999, -2}, Caso{302, 302}}) {
        SCOPED_TRACE(k.codice);
        // Each case resets the globals and the fixture, and ends with the bench dropped before
        // TearDown.
        Azzera();
        SetUp();
        Avvia(sim::Scenario(), 300);
        ecu().setField(3, 4, k.codice);
        Rileggi();
        FaseTaratura = 1;
        ASSERT_EQ(PreparaTaratura(), TaraturaRiuscita);
        EXPECT_EQ(IndiceIniettoreTaratura, k.atteso == -2 ? 0 : indice(k.atteso));
        ASSERT_FALSE(famiglie.empty());
        // Whatever the code, the family shown last is the part of the first type's Nome before its
        // first comma.
        EXPECT_EQ(famiglie.back(), TipiIniettore[0].Nome.section(',', 0, 0));
        banco.reset();
        TearDown();
    }
}

TEST_F(FasiBenzinaCasi, SpeedCountdownToleratesElevenLowReadings)
{
    LeggiSetCom(QStringLiteral(SOURCE_DIR "/data/bin/SetCom.ini"));
    // Minimum 500 rpm against a live reading of 100 in field 32, so every check sees a low speed.
    ImpostaParametroTaratura(QStringLiteral("Rpm minimi"), 500);
    ImpostaCampoTaratura(MsgLive, 32, 100);
    // Starting from 10, eleven low readings are tolerated and the twelfth fails.
    TentativiRpmTaratura = 10;
    for (int k = 1; k <= 11; ++k)
        EXPECT_FALSE(ControlloRpmContatoFallito()) << k;
    EXPECT_TRUE(ControlloRpmContatoFallito());
    // A reading above the minimum passes and puts the countdown back to 10.
    ImpostaCampoTaratura(MsgLive, 32, 800);
    EXPECT_FALSE(ControlloRpmContatoFallito());
    EXPECT_EQ(TentativiRpmTaratura, 10);

    // A countdown left exhausted by an earlier run does not carry over.
    Avvia();
    // Even with the countdown at -1, preparation must restart it from 10.
    TentativiRpmTaratura = -1;
    FaseTaratura = 1;
    ASSERT_EQ(PreparaTaratura(), TaraturaRiuscita);
    EXPECT_EQ(TentativiRpmTaratura, 10);
}

TEST_F(FasiBenzinaCasi, SuspensionFlagsForEveryCombination)
{
    for (int bits = 0; bits < 8; ++bits) {
        // Maps bits 0..2 to flags 0x4, 0x8 and 0x10. For example, bits 5 gives 0x4 | 0x10 = 0x14.
        const int32_t flag = (bits & 1 ? 0x4 : 0) | (bits & 2 ? 0x8 : 0) | (bits & 4 ? 0x10 : 0);
        SCOPED_TRACE(flag);
        Azzera();
        SetUp();
        Avvia();
        // Clears 0x1, 0x4, 0x8 and 0x10, then sets the case's flags and 0x40. Field 6 gets 256 so
        // the test can check it is zeroed.
        ecu().setField(2, 2, (ecu().field(2, 2) & ~0x1D) | flag | 0x40);
        ecu().setField(2, 6, 256);
        Rileggi();
        ASSERT_EQ(Fasi(1, 2), TaraturaRiuscita);
        EXPECT_EQ(ObdSospesoTaratura, flag & 0x4 ? 1 : 0);
        EXPECT_EQ(AdattativoSospesoTaratura, flag & 0x8 ? 1 : 0);
        EXPECT_EQ(EmulazioneSospesaTaratura, flag & 0x10 ? 1 : 0);
        // After phase 2, only bit 0x1 of the mask 0x1D is left set.
        EXPECT_EQ(*ecu().get(2, 2) & 0x1D, 0x1);
        EXPECT_EQ(ecu().get(2, 6), 0);
        banco.reset();
        TearDown();
    }
}

TEST_F(FasiBenzinaCasi, SixCylindersWithThreeCoilsGetSixCoils)
{
    sim::Scenario s;
    s.cylinders = 6;
    s.coils = 3;
    Avvia(s);
    // Message 3 field 1 holds the cylinders and field 0 the coils. Phase 2 must raise the coils to
    // 6.
    ecu().setField(3, 1, 6);
    ecu().setField(3, 0, 3);
    Rileggi();
    ASSERT_EQ(Fasi(1, 2), TaraturaRiuscita);
    EXPECT_EQ(ecu().get(3, 0), 6);
    EXPECT_EQ(ecu().get(3, 42), 1);
    EXPECT_FLOAT_EQ(FattoreRpm, 15'000'000.0f);
}

TEST_F(FasiBenzinaCasi, FailuresInPhaseTwoAreUndoneByTheWriteBack)
{
    struct Caso {
        const char* guasto;
        bool scollega;
    };
    // The first case makes the reply to 0x11 carry status 0x02 once. The second case pulls the
    // link on 0x5C.
    for (const Caso& k : {Caso{"cmd=0x11 status=0x02 once", false}, Caso{"cmd=0x5C unplug", true}}) {
        SCOPED_TRACE(k.guasto);
        Azzera();
        SetUp();
        Avvia();
        // Snapshot taken before any phase, so the write-back must restore the ECU exactly.
        const IstantaneaEcu prima = Istantanea(ecu());
        ASSERT_EQ(Fasi(1, 1), TaraturaRiuscita);
        ASSERT_TRUE(ecu().addFault(QString::fromLatin1(k.guasto)));
        FaseTaratura = 2;
        EXPECT_EQ(PredisponiEcuTaratura(), TaraturaErroreLink);
        // The copies must already exist when phase 2 fails, or there would be nothing to write
        // back.
        EXPECT_TRUE(CopieTaraturaPrese());
        // After an unplug, the link is rebuilt first: faults cleared, replugged, 1000 ms on the
        // model clock, reconnected and set to link mode 2.
        if (k.scollega) {
            ecu().clearFaults();
            ecu().replug();
            banco->Avanza(1000);
            ASSERT_TRUE(banco->Connetti());
            ModoLinkTaratura(2);
        }
        ASSERT_TRUE(RiscriviCopie());
        const IstantaneaEcu dopo = Istantanea(ecu());
        EXPECT_TRUE(dopo == prima) << Descrivi(prima, dopo);
        banco.reset();
        TearDown();
    }
}

// Phase 3 on exact petrol times: every read of message 1 carries the next
// value of the list on all four injectors.
class CampionamentoEsatto : public FasiBenzinaCasi {
protected:
    void Prepara(std::vector<int32_t> tempi)
    {
        sequenza = std::move(tempi);
        // Runs phases 1 and 2 for real. Only phase 3's live readings are scripted below.
        Avvia(sim::Scenario(), 300, true);
        ASSERT_EQ(Fasi(1, 2), TaraturaRiuscita);
        SommaTempoInj_usec = 0;
        letture = 0;
        // Each live read writes the next listed time into fields 15..12. Once the list is used up,
        // the last value repeats, so {1000} gives 1000 forever.
        scriptLive = [this](QByteArray& dati) {
            const int32_t t = sequenza[std::min(letture, sequenza.size() - 1)];
            ++letture;
            for (int i = 0; i < 4; ++i)
                ScriviCampoLive(dati, 15 - i, t);
        };
        ImpostaParametroTaratura(QStringLiteral("Attesa minimo ms"), 0);
        FaseTaratura = 3;
        // Marks the log's end so RigheFase returns only this phase's lines.
        logPrima = Log().size();
    }
    QStringList RigheFase() { return Righe(Log().mid(logPrima)); }
    std::vector<int32_t> sequenza;
    std::size_t letture = 0;
    qsizetype logPrima = 0;
};

TEST_F(CampionamentoEsatto, AverageAndRunningSums)
{
    Prepara({1000, 1001, 1002, 1001});
    // With a minimum of 3, four samples are taken (minimum plus one). The average is 4004 / 4 =
    // 1001.
    ImpostaParametroTaratura(QStringLiteral("Num Campioni minimo"), 3);
    ASSERT_EQ(CampionaMinimo(), TaraturaRiuscita);
    EXPECT_EQ(TempoBenzinaMinimo, 1001);
    const QStringList r = RigheFase();
    ASSERT_GE(r.size(), 6);
    EXPECT_EQ(r[0], QStringLiteral("Campiona minimo"));
    const qint64 somme[] = {1000, 2001, 3003, 4004};
    for (int k = 0; k < 4; ++k) {
        EXPECT_EQ(Elemento(r[2 + k], 2), k + 1);
        EXPECT_EQ(Elemento(r[2 + k], 3), sequenza[std::size_t(k)]);
        EXPECT_EQ(Elemento(r[2 + k], 4), somme[k]);
    }
    // The empty string after the last "\r\n" ends the phase.
    EXPECT_EQ(r[6], QString());
}

TEST_F(CampionamentoEsatto, HalfRoundsToEvenAndOneSampleWithNZero)
{
    Prepara({1000, 1001});
    ImpostaParametroTaratura(QStringLiteral("Num Campioni minimo"), 1);
    ASSERT_EQ(CampionaMinimo(), TaraturaRiuscita);
    // Two samples, (1000 + 1001) / 2 = 1000.5, and the half rounds to the even 1000.
    EXPECT_EQ(TempoBenzinaMinimo, 1000); // 1000.5
    // A second run on the same fixture needs a new sequence, read counter and log mark.
    sequenza = {1003};
    letture = 0;
    ImpostaParametroTaratura(QStringLiteral("Num Campioni minimo"), 0);
    logPrima = Log().size();
    ASSERT_EQ(CampionaMinimo(), TaraturaRiuscita);
    EXPECT_EQ(TempoBenzinaMinimo, 1003);
    EXPECT_EQ(RigheFase().size(), 4); // title, header, one sample, end
}

TEST_F(CampionamentoEsatto, KeyOffAndGasCommandedStopTheSampling)
{
    Prepara({1000});
    ImpostaParametroTaratura(QStringLiteral("Num Campioni minimo"), 5);
    int campioni = 0;
    suTesto = [&](const QString& c, const QString& t) {
        // On the second sample text, message 2 field 0 goes to 3, so gas is commanded during
        // sampling.
        if (c == QLatin1String("LblCalMsg") && t.endsWith(Voce(20)) && ++campioni == 2)
            ecu().setField(2, 0, 3);
    };
    EXPECT_EQ(CampionaMinimo(), TaraturaCarburanteErrato);
    // Two samples of 1000 are summed but not divided when the phase stops early.
    EXPECT_EQ(TempoBenzinaMinimo, 2000); // the partial sum
    EXPECT_EQ(RigheFase().size(), 5);    // title, header, two samples, end
    ecu().setField(2, 0, 0);
    ecu().keyOff();
    // Gas is cleared here, but the key check alone would already win over it.
    EXPECT_EQ(CampionaMinimo(), TaraturaChiaveSpenta); // not 2: the key comes first
}

class CampionamentoMassimo : public FasiBenzinaCasi {
protected:
    void Prepara()
    {
        Avvia();
        ASSERT_EQ(Fasi(1, 3), TaraturaRiuscita);
        ImpostaParametroTaratura(QStringLiteral("Rpm Massimo"), 2500);
        ImpostaParametroTaratura(QStringLiteral("Attesa massimo ms"), 1000);
        FaseTaratura = 4;
        logPrima = Log().size();
        // The trace is cleared so Richieste holds only what phase 4 sends.
        banco->PulisciTraccia();
    }
    QStringList Campioni()
    {
        // Keeps only the lines this phase logged, without blank lines or the title.
        QStringList r = Righe(Log().mid(logPrima));
        r.removeAll(QString());
        r.removeAll(QStringLiteral("Campiona massimo"));
        return r;
    }
    qsizetype logPrima = 0;
};

TEST_F(CampionamentoMassimo, NoTargetSpeedTakesTheIdleValueWithoutReading)
{
    Prepara();
    // With a target of 0, the idle value is taken and nothing is read.
    ImpostaParametroTaratura(QStringLiteral("Rpm Massimo"), 0);
    ASSERT_EQ(CampionaMassimo(), TaraturaRiuscita);
    EXPECT_TRUE(banco->Richieste().empty());
    EXPECT_EQ(TempoBenzinaMassimo, TempoBenzinaMinimo);
    EXPECT_EQ(Log().mid(logPrima), QByteArray("Campiona massimo =  Campiona minimo\r\n"));
}

TEST_F(CampionamentoMassimo, DriverRaisesTheSpeedAndADropStartsAgain)
{
    Prepara();
    ImpostaParametroTaratura(QStringLiteral("Num Campioni massimo"), 3);
    int campioni = 0;
    bool caduto = false;
    suTesto = [&](const QString& c, const QString& t) {
        if (c != QLatin1String("LblCalMsg"))
            return;
        // The target-speed text makes the model run at 2700, above the 2500 target.
        if (t == Voce(22) + " 2500")
            ecu().setRpm(2700);
        else if (t.endsWith(Voce(24)) && ++campioni == 2 && !caduto) {
            caduto = true;
            ecu().setRpm(0); // back to idle after two samples
        }
    };
    ASSERT_EQ(CampionaMassimo(), TaraturaRiuscita);
    const QStringList r = Campioni();
    ASSERT_EQ(r.size(), 6);
    const qint64 numeri[] = {1, 2, 1, 2, 3, 4};
    for (int k = 0; k < 6; ++k)
        EXPECT_EQ(Elemento(r[k], 2), numeri[k]) << r[k].toStdString();
    EXPECT_GT(TempoBenzinaMassimo, 0);
    EXPECT_NE(TempoBenzinaMassimo, TempoBenzinaMinimo); // sampled at speed, not at idle
}

TEST_F(CampionamentoMassimo, NobodyDrivingWaitsUntilEsc)
{
    Prepara();
    int volte = 0;
    suTesto = [&](const QString& c, const QString& t) {
        // The engine stays at idle, so the target-speed text keeps coming back until the 100th
        // showing cancels.
        if (c == QLatin1String("LblCalMsg") && t == Voce(22) + " 2500" && ++volte == 100)
            AnnullaTaratura = true;
    };
    EXPECT_EQ(CampionaMassimo(), TaraturaAnnullata);
    EXPECT_EQ(volte, 100);
    // No sample line was logged before the cancel.
    EXPECT_TRUE(Campioni().isEmpty());
}

} // namespace
