// A whole calibration, phases 1 to 6, against the simulated engine on
// virtual time: the correction found, the map written, the ECU put back in
// service, and the stops that leave the ECU as it was.
#include "calibration/BancoTaratura.h"
#include "calibration/MappaTaratura.h"
#include "calibration/RicentraPressione.h"
#include "cycle/CicloComunicazione.h"

#include <QElapsedTimer>

namespace {

class TaraturaCompleta : public BancoTaratura {};

TEST_F(TaraturaCompleta, FlatHiddenMapGivesThreeStepsInEveryCell)
{
    Avvia(ScenarioTarato());
    // Every function the calibration suspends is on before it.
    ecu().setField(2, 2, ecu().field(2, 2) | 0x4 | 0x8 | 0x10);
    ecu().ram().adaptive[1][7] = 9;
    ecu().ram().adaptive[2][7] = 9;
    ecu().ram().adaptive[3][7] = 9;
    Rileggi();
    const int32_t flagPrima = Messaggi[MsgStato].Valore[2];
    PremiOk();
    const double inizio = banco->orologio.Usec();
    QElapsedTimer reale;
    reale.start();
    const EsitoTaratura e = Fasi(1, 6);
    std::printf("[ calibration ] %.1f s of virtual time in %lld ms\n", (banco->orologio.Usec() - inizio) / 1e6,
                static_cast<long long>(reale.elapsed()));
    ASSERT_EQ(e, TaraturaRiuscita) << QString::fromUtf8(Log()).toStdString();

    // The correction and the map.
    EXPECT_EQ(ecu().get(2, 6), 384);
    for (int k = 0; k < ByteMappa; ++k)
        ASSERT_EQ(int8_t(ecu().ram().map[k]), 3) << k;
    EXPECT_EQ(MappaCorrezioneUndo, MappaCorrezione);
    EXPECT_EQ(MappaInByte(MappaCorrezione), ecu().ram().map);
    EXPECT_TRUE(MappaTaraturaScritta);
    EXPECT_TRUE(PassiChiusuraMancanti.isEmpty());

    // The ECU back in service: calibration bits clear, suspended bits set
    // again, the type's dead time, the pressure table re-centred and on.
    EXPECT_EQ(*ecu().get(2, 2) & 0x3, 0);
    EXPECT_EQ(*ecu().get(2, 2) & 0x1C, flagPrima & 0x1C);
    EXPECT_EQ(AdattativoSospesoTaratura + ObdSospesoTaratura + EmulazioneSospesaTaratura, 3);
    EXPECT_EQ(ecu().get(15, 0), IniettoreTaratura()->Par8);
    Messaggio atteso = Messaggi[MsgCompPressione];
    ASSERT_FALSE(FileConfigurazioneSistemaEcu().isEmpty());
    ASSERT_TRUE(LeggiComPressDaFile(FileConfigurazioneSistemaEcu(), atteso));
    RicentraValoriPressione(PressioneMediaTaratura, atteso.Valore);
    for (int f = 0; f < atteso.NumeroCampi(); ++f)
        EXPECT_EQ(ecu().get(9, f), atteso.Valore[std::size_t(f)]) << f;
    EXPECT_EQ(ecu().get(9, atteso.NumeroCampi() - 2), 1);
    EXPECT_NEAR(PressioneMediaTaratura, 1000, 60);

    // Learnt tables and the error memory cleared.
    for (int t = 1; t < 4; ++t)
        EXPECT_EQ(ecu().ram().adaptive[std::size_t(t)], QByteArray(120, 0)) << t;
    for (int f = 32; f < 64; ++f)
        EXPECT_EQ(ecu().get(4, f).value_or(0), 0) << f;

    // The log holds the blocks of phases 3 to 6; the second Ok listed the
    // three functions switched back on.
    const QString log = QString::fromUtf8(Log());
    for (const char* titolo : {"Campiona minimo\r\n", "Campiona massimo =  Campiona minimo\r\n",
                               "Tara iniettori\r\nCilindro n. 4\r\n", "Tara al minimo\r\n"})
        EXPECT_TRUE(log.contains(QLatin1String(titolo))) << titolo;
    EXPECT_TRUE(messaggi.back().startsWith(Voce(33) + "\r\n" + Voce(34) + "\r\n" + Voce(35) + "\r\n" + Voce(36)))
        << messaggi.back().toStdString();
}

TEST_F(TaraturaCompleta, ProfiledHiddenMapIsFoundCellByCell)
{
    QFile::copy(QStringLiteral(SOURCE_DIR "/data/lng/PROFI_GPL.coe"), dir.filePath("lng/PROFI_GPL.coe"));
    sim::Scenario s;
    s.hiddenMap = QStringLiteral("profile ") + QStringLiteral(SOURCE_DIR "/data/lng/PROFI_GPL.coe") + " 3";
    Avvia(ScenarioTarato(s));
    ASSERT_TRUE(ecu().truthError().isEmpty()) << ecu().truthError().toStdString();
    PremiOk();
    ASSERT_EQ(Fasi(1, 6), TaraturaRiuscita) << QString::fromUtf8(Log()).toStdString();
    int diverse = 0;
    for (int r = 0; r < 24; ++r)
        for (int c = 0; c < 23; ++c) {
            const int atteso = int(std::lround(ecu().truth().cell(r, c) / 128.0));
            if (int8_t(ecu().ram().map[23 * r + c]) != atteso && ++diverse < 5)
                ADD_FAILURE() << "cell " << c << "," << r << ": " << int(int8_t(ecu().ram().map[23 * r + c]))
                              << " instead of " << atteso;
        }
    EXPECT_EQ(diverse, 0);
}

// One table over the phases and the ways a run is stopped: the result, and
// after the write-back (or, with the link lost, the restore once the ECU
// answers again) the ECU holds what it held before the run.
TEST_F(TaraturaCompleta, EveryStopBeforeTheMapLeavesTheEcuAsItWas)
{
    enum Stop { Scollegato, ChiaveSpenta, Esc };
    for (int fase = 1; fase <= 6; ++fase)
        for (Stop stop : {Scollegato, ChiaveSpenta, Esc}) {
            SCOPED_TRACE("phase " + std::to_string(fase) + " stop " + std::to_string(int(stop)));
            Azzera();
            SetUp();
            // Phase 4 samples at idle ("Rpm Massimo" below the idle speed),
            // so it too has a pass to be stopped in.
            CambiaParametro(QStringLiteral("Rpm Massimo"), QStringLiteral("600"));
            Avvia(ScenarioTarato());
            const IstantaneaEcu prima = Istantanea(ecu());
            bool fatto = false;
            auto agisci = [&] {
                if (fatto)
                    return;
                fatto = true;
                if (stop == Scollegato)
                    ecu().unplug();
                else if (stop == ChiaveSpenta)
                    ecu().keyOff();
                else
                    AnnullaTaratura = true;
            };
            // Phase 1 waits for a running engine in its early steps: it is
            // stopped while it chooses the injector type; the others as they
            // start.
            suTesto = [&](const QString& c, const QString& t) {
                if (FaseTaratura != fase)
                    return;
                if (fase == 1 ? (c == QLatin1String("LblCalMsg") && t == Voce(9))
                              : c == QLatin1String("LblCalStep"))
                    agisci();
            };
            const EsitoTaratura e = Fasi(1, 6);
            EXPECT_TRUE(fatto);
            EXPECT_EQ(e, stop == Scollegato ? TaraturaErroreLink
                         : stop == ChiaveSpenta ? TaraturaChiaveSpenta
                                                : TaraturaAnnullata);
            EXPECT_FALSE(MappaTaraturaScritta);
            suTesto = nullptr;
            if (stop == Scollegato) {
                ecu().replug();
                banco->Avanza(1000);
                ASSERT_TRUE(banco->Connetti());
                ModoLinkTaratura(2);
            }
            if (stop == ChiaveSpenta)
                ecu().keyOn();
            RiscriviCopie();
            const IstantaneaEcu dopo = Istantanea(ecu());
            EXPECT_TRUE(dopo == prima) << Descrivi(prima, dopo);
            banco.reset();
            TearDown();
        }
}

TEST_F(TaraturaCompleta, EscAtTheConfirmationWritesNothing)
{
    Avvia(ScenarioTarato());
    const IstantaneaEcu prima = Istantanea(ecu());
    suVisibile = [](const QString& c, bool v) {
        if (c == QLatin1String("CmdCalOk") && v)
            AnnullaTaratura = true;
    };
    ASSERT_EQ(Fasi(1, 6), TaraturaAnnullata);
    EXPECT_EQ(ecu().ram().map, prima.mappa);
    EXPECT_FALSE(MappaTaraturaScritta);
    EXPECT_FALSE(visibili["CmdCalOk"]);
    ASSERT_TRUE(RiscriviCopie());
    const IstantaneaEcu dopo = Istantanea(ecu());
    EXPECT_TRUE(dopo == prima) << Descrivi(prima, dopo);
}

TEST_F(TaraturaCompleta, LinkLostInTheClosingStepsKeepsTheMapAndNamesWhatIsLeft)
{
    Avvia(ScenarioTarato());
    ecu().setField(2, 2, ecu().field(2, 2) | 0x8);
    Rileggi();
    PremiOk();
    // The line goes at the first clear of the learnt tables.
    ASSERT_TRUE(ecu().addFault(QStringLiteral("cmd=0x1E unplug")));
    ASSERT_EQ(Fasi(1, 6), TaraturaErroreLink);
    EXPECT_TRUE(MappaTaraturaScritta);
    EXPECT_EQ(PassiChiusuraMancanti, (QStringList{PassoChiusuraTabelle, PassoChiusuraErrori,
                                                   PassoChiusuraFunzioni, PassoChiusuraPressione}));
    EXPECT_EQ(testi["LblCalMsg"], TestoChiusuraIncompleta());
    EXPECT_TRUE(testi["LblCalMsg"].startsWith(Voce(60)));
    const QByteArray mappa = ecu().ram().map;
    for (int k = 0; k < ByteMappa; ++k)
        ASSERT_EQ(int8_t(mappa[k]), 3) << k;

    // The restore after reconnection finishes the closing steps from what
    // the phase kept, never from the old copies.
    ecu().clearFaults();
    ecu().replug();
    banco->Avanza(1000);
    ASSERT_TRUE(banco->Connetti());
    EXPECT_EQ(Messaggio2ChiusuraTaratura.Valore[2] & 0xB, 0x8);
    RipristinaDopoTaratura();
    EXPECT_TRUE(PassiChiusuraMancanti.isEmpty()) << PassiChiusuraMancanti.join(", ").toStdString();
    EXPECT_EQ(*ecu().get(2, 2) & 0xB, 0x8);
    EXPECT_EQ(ecu().get(9, Messaggi[MsgCompPressione].NumeroCampi() - 2), 1);
    EXPECT_EQ(ecu().ram().map, mappa);
}


// The run itself, as the tick calls it, with the six phases: the log holds
// every phase's block, the map is confirmed and the map page comes up.
TEST_F(TaraturaCompleta, TheRunFromItsTickWritesConfirmsAndShowsTheMap)
{
    Avvia(ScenarioTarato());
    PremiOk();
    const std::vector<int> pagine = EseguiTaraturaDalTick();
    EXPECT_EQ(StatoComunicazione, 2);
    EXPECT_EQ(FlagRipristinoTaratura, 0);
    EXPECT_EQ(FaseTaratura, 6);
    EXPECT_TRUE(MappaTaraturaScritta);
    EXPECT_EQ(pagine, std::vector<int>{12});
    for (int k = 0; k < ByteMappa; ++k)
        ASSERT_EQ(int8_t(ecu().ram().map[k]), 3) << k;
    EXPECT_EQ(*ecu().get(2, 2) & 0x3, 0);
    const QString log = QString::fromUtf8(Log());
    EXPECT_EQ(log.count(QStringLiteral("\r\n")), log.count(QLatin1Char('\n')));
    EXPECT_GE(log.split(QStringLiteral("\r\n"), Qt::SkipEmptyParts).size(), 6) << log.toStdString();
}

// The fitter closes the program while phase 5 corrects: the close counts as
// Esc, the ECU gets its copies back before anything else.
TEST_F(TaraturaCompleta, AProgramCloseDuringTheRunPutsTheEcuBackFirst)
{
    Avvia(ScenarioTarato());
    PremiOk();
    ChiudiLogTaratura();
    const int32_t flagPrima = *ecu().get(2, 2);
    const int32_t morto = *ecu().get(15, 0);
    suVisibile = [](const QString& c, bool v) {
        if (c == QLatin1String("FrmStatoTara") && v && FaseTaratura >= 3)
            FlagChiusura = 1; // the close box, pressed while the engine is sampled
    };
    StatoComunicazione = 7;
    EseguiTaratura();
    EXPECT_EQ(StatoComunicazione, 2);
    EXPECT_EQ(FlagChiusura, 1) << "the close comes back once the ECU is restored";
    EXPECT_FALSE(MappaTaraturaScritta);
    EXPECT_EQ(*ecu().get(2, 2), flagPrima);
    EXPECT_EQ(*ecu().get(15, 0), morto);
    FlagChiusura = 0;
}

} // namespace
