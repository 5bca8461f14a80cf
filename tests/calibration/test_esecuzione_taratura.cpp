// The calibration run end to end against the simulated ECU, with phases of
// the tests' own: logs, outcome texts, the Esc wait, write-back, restore
// after a lost ECU, closing mid-run and the final map read.
#include "calibration/FixtureTaratura.h"

#include "calibration/FasiTaratura.h"
#include "core/Pipe.h"
#include "core/PostElaborazione.h"
#include "core/ValoriLive.h"
#include "ecu/TabellaRetta.h"

#include <QFile>
#include <QFileInfo>

namespace {

QByteArray Contenuto(const QString& percorso)
{
    QFile f(percorso);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

std::vector<int> ComandiEcu(const BancoSim& b)
{
    std::vector<int> v;
    for (const PassoPipe& p : Passi(b))
        v.push_back(p.pipe == 6 ? p.ecu : -p.pipe);
    return v;
}

// The ECU commands after the last one of `prima` in the trace.
std::vector<int> Dopo(const std::vector<int>& v, int comando)
{
    auto it = std::find(v.rbegin(), v.rend(), comando);
    return it == v.rend() ? std::vector<int>{} : std::vector<int>(it.base(), v.end());
}

bool Contiene(const std::vector<int>& v, int x) { return std::find(v.begin(), v.end(), x) != v.end(); }

} // namespace

// Every ending puts the cycle and the page back to idle.
void ControllaFineRun(const PaginaRegistrata& p)
{
    EXPECT_EQ(StatoComunicazione, 2);
    EXPECT_FALSE(LogTaraturaAperto());
    ASSERT_FALSE(p.navigazione.empty());
    EXPECT_TRUE(p.navigazione.back());
    EXPECT_TRUE(p.abilitato.at(QStringLiteral("CmdCalStart")));
    EXPECT_FALSE(p.abilitato.at(QStringLiteral("CmdCalCancel")));
    EXPECT_EQ(p.testo.at(QStringLiteral("LblCalMsg")), QStringLiteral("V4"));
    EXPECT_FALSE(p.visibile.at(QStringLiteral("FrmStatoTara")));
}

TEST_F(FixtureTaratura, LogsKeepTheLastFiveRunsWithTheirHeader)
{
    QDir(dir.path() + "/Tune").removeRecursively(); // a missing folder is created
    Messaggi[1].Valore[42] = 62;
    Messaggi[1].Valore[43] = 25;
    EscSuRichiesta();
    for (int run = 1; run <= 6; ++run) {
        Fasi({[run] {
            ScriviLogTaratura(QStringLiteral("run %1").arg(run));
            return TaraturaErroreLink; // a phase-1 failure: nothing was copied
        }});
        Avvia();
        ControllaFineRun(pagina);
        const int attesi = std::min(run, 5);
        int presenti = 0;
        for (const QString* p : {&PathSatoTun, &PathSatoTun1, &PathSatoTun2, &PathSatoTun3, &PathSatoTun4})
            presenti += QFile::exists(*p) ? 1 : 0;
        EXPECT_EQ(presenti, attesi) << "after run " << run;
        if (run == 1 || run == 5 || run == 6) {
            const QByteArray nuovo = Contenuto(PathSatoTun);
            const QList<QByteArray> righe = nuovo.split('\n');
            ASSERT_GE(righe.size(), 3);
            EXPECT_TRUE(righe[0].startsWith("Title - ")) << righe[0].constData();
            EXPECT_EQ(righe[1], QByteArray("TEMP - 62TEMP 1 - 25\r"));
            EXPECT_EQ(righe[2], QByteArray("run ") + QByteArray::number(run) + "\r");
            EXPECT_TRUE(nuovo.endsWith("\r\n"));
            EXPECT_EQ(nuovo.count('\n'), nuovo.count("\r\n"));
        }
    }
    // Newest first; the first run's log is gone.
    EXPECT_TRUE(Contenuto(PathSatoTun4).contains("run 2"));
    EXPECT_TRUE(Contenuto(PathSatoTun1).contains("run 5"));
}

TEST_F(FixtureTaratura, APhaseOneFailureLeavesTheTwoHeaderLinesAndSendsNothingBack)
{
    Fasi({[] { return TaraturaErroreLink; }});
    EscSuRichiesta();
    Avvia();
    EXPECT_EQ(Contenuto(PathSatoTun).count("\r\n"), 2);
    const std::vector<int> c = ComandiEcu(banco);
    for (int scrittura : {0x10, 0x11, 0x3B, 0x6F})
        EXPECT_FALSE(Contiene(c, scrittura));
    ControllaFineRun(pagina);
}

TEST_F(FixtureTaratura, AnUncreatableLogEndsTheRunBeforeAnythingIsSent)
{
    QDir().mkpath(PathSatoTun); // a folder where the log should be
    bool fase = false;
    Fasi({[&fase] {
        fase = true;
        return TaraturaRiuscita;
    }});
    EscSuRichiesta();
    Avvia();
    EXPECT_FALSE(fase);
    EXPECT_TRUE(banco.Richieste().empty());
    ASSERT_FALSE(pagina.messaggi.empty());
    bool detto = false;
    for (const QString& m : pagina.messaggi)
        detto = detto || (m.contains(QStringLiteral("V57")) && m.contains(PathSatoTun));
    EXPECT_TRUE(detto);
    ControllaFineRun(pagina);
}

// One table of outcomes: the text shown while the lamp blinks (results 2..6),
// none and no Esc wait for 0 and 1.
struct CasoEsito {
    EsitoTaratura esito;
    QString testo; // empty: no result text, no Esc wait
};

class EsitiTaratura : public FixtureTaratura, public ::testing::WithParamInterface<CasoEsito> {};

TEST_P(EsitiTaratura, TheFirstNonZeroResultStopsTheRunAndSaysIt)
{
    const CasoEsito caso = GetParam();
    banco.ecu().ram().mapBlock[15] = static_cast<char>(banco.ecu().ram().mapBlock[15] & ~0x04);
    int fasiEseguite = 0;
    std::array<std::function<EsitoTaratura()>, 6> fasi;
    for (size_t i = 0; i < 6; ++i)
        fasi[i] = [&fasiEseguite, i, caso] {
            ++fasiEseguite;
            if (i == 1)
                return PredisponiProva();
            if (i == 3 && caso.esito != TaraturaRiuscita) {
                if (caso.esito == TaraturaAnnullata)
                    AnnullaTaratura = true;
                return caso.esito;
            }
            if (i == 5)
                return TaraProva();
            return TaraturaRiuscita;
        };
    Fasi(fasi);
    EscSuRichiesta();
    const FotoEcu prima = Fotografa(banco.ecu());
    Avvia();
    EXPECT_EQ(fasiEseguite, caso.esito == TaraturaRiuscita ? 6 : 4);
    EXPECT_EQ(FaseTaratura, caso.esito == TaraturaRiuscita ? 6 : 4);
    const bool attesaEsc = !caso.testo.isEmpty();
    const bool lampeggio = std::find(pagina.lampada.begin(), pagina.lampada.end(), false) != pagina.lampada.end();
    EXPECT_EQ(lampeggio, attesaEsc);
    if (attesaEsc) {
        EXPECT_NE(std::find(pagina.messaggi.begin(), pagina.messaggi.end(), caso.testo + "\r\n\r\nV17"),
                  pagina.messaggi.end());
        EXPECT_FALSE(pagina.lampada.back() == false); // the lamp goes off after Esc
    }
    // Esc ends with entry 7 blinking ten times, ending visible.
    if (caso.esito != TaraturaRiuscita) {
        std::vector<bool> attese;
        for (int i = 0; i < 10; ++i)
            attese.push_back(i % 2 == 1);
        attese.push_back(true);
        ASSERT_GE(pagina.visibilitaMsg.size(), attese.size());
        EXPECT_TRUE(std::equal(attese.begin(), attese.end(), pagina.visibilitaMsg.end() - 12));
        // The ECU holds again what it held before the run.
        EXPECT_EQ(Fotografa(banco.ecu()), prima);
    } else {
        EXPECT_EQ(pagina.mappeMostrate, std::vector<int>{12});
    }
    ControllaFineRun(pagina);
}

INSTANTIATE_TEST_SUITE_P(Esiti, EsitiTaratura,
                         ::testing::Values(CasoEsito{TaraturaRiuscita, {}}, CasoEsito{TaraturaAnnullata, {}},
                                           CasoEsito{TaraturaRpmPersi, "V15"}, CasoEsito{TaraturaChiaveSpenta, "V15"},
                                           CasoEsito{TaraturaErroreLink, "V12"},
                                           CasoEsito{TaraturaFuoriTolleranza, "V7\r\n\r\nV13"},
                                           CasoEsito{TaraturaCarburanteErrato, "V16"}));

TEST_F(FixtureTaratura, TheWriteBackGoesInItsOrderAndPutsTheEcuBack)
{
    const FotoEcu prima = Fotografa(banco.ecu());
    Fasi({nullptr, PredisponiProva, [] { return TaraturaFuoriTolleranza; }});
    EscSuRichiesta();
    Avvia();
    // After the phase: message 2 read, told petrol, re-read; the copies 3, 2,
    // 9, 15; the four read back; link mode 0.
    const std::vector<int> c = ComandiEcu(banco);
    const std::vector<int> attesi = {0x0D, 0x10, 0x0D, 0x11, 0x10, 0x3B, 0x6F, 0x0D, 0x0E, 0x38, 0x6E, -4};
    ASSERT_GE(c.size(), attesi.size());
    EXPECT_EQ(std::vector<int>(c.end() - static_cast<long>(attesi.size()), c.end()), attesi);
    EXPECT_EQ(Passi(banco).back().payload, QByteArray(1, '\0'));
    EXPECT_EQ(Fotografa(banco.ecu()), prima);
    EXPECT_EQ(FlagRipristinoTaratura, 0);
    EXPECT_EQ(FattoreRpm, CalcolaFattoreRpm(Messaggi[3].Valore[1], Messaggi[3].Valore[0]));
    ControllaFineRun(pagina);
}

TEST_F(FixtureTaratura, NoWriteBackWithoutAllCopies)
{
    // The ECU refuses the read of message 9: two copies only.
    Fasi({nullptr, [this] {
              banco.ecu().addFault(QStringLiteral("cmd=0x38 status=0x03 once"));
              return CopiaMessaggiTaratura();
          }});
    EscSuRichiesta();
    Avvia();
    const std::vector<int> c = ComandiEcu(banco);
    for (int scrittura : {0x10, 0x11, 0x3B, 0x6F})
        EXPECT_FALSE(Contiene(c, scrittura));
    ControllaFineRun(pagina);
}

TEST_F(FixtureTaratura, AFailedWriteBackIsSaidAndFinishedAtTheNextConnection)
{
    const FotoEcu prima = Fotografa(banco.ecu());
    Fasi({nullptr, PredisponiProva, [this] {
              // The next message-9 write (the write-back's) is lost.
              banco.ecu().addFault(QStringLiteral("cmd=0x3B silent once"));
              return TaraturaRpmPersi;
          }});
    EscSuRichiesta();
    Avvia();
    bool detto = false;
    for (const QString& m : pagina.messaggi)
        detto = detto || (m.contains(QStringLiteral("V15")) && m.contains(QStringLiteral("V56")));
    EXPECT_TRUE(detto);
    EXPECT_TRUE(Contenuto(PathSatoTun).contains("V56"));
    EXPECT_EQ(FlagRipristinoTaratura, -1);
    EXPECT_NE(Fotografa(banco.ecu()), prima);
    ControllaFineRun(pagina);
    // The next tick connects and restores.
    Timer1Tick();
    EXPECT_EQ(Fotografa(banco.ecu()), prima);
    EXPECT_EQ(FlagRipristinoTaratura, 0);
}

TEST_F(FixtureTaratura, ALostEcuIsRestoredOnceAfterTheReconnection)
{
    const FotoEcu prima = Fotografa(banco.ecu());
    Fasi({nullptr, PredisponiProva, [this] {
              banco.ecu().addFault(QStringLiteral("always silent"));
              return TransazioneTaraturaRiuscita(LeggiMessaggioTaratura(1)) ? TaraturaRiuscita : TaraturaErroreLink;
          }});
    EscSuRichiesta();
    Avvia();
    // Nothing after the failed read: no write-back, no link mode.
    EXPECT_EQ(Dopo(ComandiEcu(banco), 0x0C), std::vector<int>{});
    EXPECT_EQ(FlagRicercaEcu, 1);
    EXPECT_EQ(FlagRipristinoTaratura, -1);
    ControllaFineRun(pagina);

    banco.ecu().clearFaults();
    banco.PulisciTraccia();
    Timer1Tick();
    EXPECT_EQ(Fotografa(banco.ecu()), prima);
    EXPECT_EQ(FlagRipristinoTaratura, 0);
    const std::vector<int> c = ComandiEcu(banco);
    EXPECT_EQ(std::count(c.begin(), c.end(), 0x11), 1);
    // Only the box that says the car was put back.
    ASSERT_EQ(banco.box.mostrati.size(), 1u);
    EXPECT_TRUE(banco.box.mostrati[0].testo.startsWith(TestoTune(125))) << banco.box.mostrati[0].testo.toStdString();
    EXPECT_EQ(banco.box.mostrati[0].pulsanti, QMessageBox::Ok);
    banco.PulisciTraccia();
    Timer1Tick(); // restored once: the next tick polls
    EXPECT_FALSE(Contiene(ComandiEcu(banco), 0x11));
}

TEST_F(FixtureTaratura, ARestoreWhoseFirstReadFailsStopsSaysSoAndStaysPending)
{
    Fasi({nullptr, PredisponiProva, [this] {
              banco.ecu().addFault(QStringLiteral("always silent"));
              LeggiMessaggioTaratura(1);
              return TaraturaErroreLink;
          }});
    EscSuRichiesta();
    Avvia();
    banco.ecu().clearFaults();
    banco.ecu().addFault(QStringLiteral("cmd=0x0D silent once"));
    Ciclo.RicercaEcu = [this] {
        banco.Connetti();
        banco.PulisciTraccia();
    };
    Timer1Tick();
    const std::vector<PassoPipe> p = Passi(banco);
    ASSERT_GE(p.size(), 2u);
    EXPECT_TRUE(E_Modo(p[0], 2));
    EXPECT_EQ(p[1].ecu, 0x0D);
    for (int scrittura : {0x10, 0x11, 0x3B, 0x6F})
        EXPECT_FALSE(Contiene(ComandiEcu(banco), scrittura));
    ASSERT_EQ(banco.box.mostrati.size(), 1u);
    EXPECT_TRUE(banco.box.mostrati[0].testo.contains(QStringLiteral("V56")));
    EXPECT_EQ(FlagRipristinoTaratura, -1);
}

TEST_F(FixtureTaratura, ClosingMidRunWritesBackThenCloses)
{
    const FotoEcu prima = Fotografa(banco.ecu());
    // The fitter closes during a phase's wait, or while the copies go back.
    for (const bool nelRipristino : {false, true}) {
        SCOPED_TRACE(nelRipristino ? "close during the write-back" : "close during a phase");
        bool faseFinita = false;
        Fasi({nullptr, PredisponiProva, [&faseFinita, nelRipristino] {
                  if (nelRipristino) {
                      faseFinita = true;
                      return TaraturaFuoriTolleranza;
                  }
                  while (!AttesaTaratura(100'000)) {
                  }
                  return AnnullaTaratura ? TaraturaAnnullata : TaraturaRiuscita;
              }});
        bool chiusoDalTecnico = false;
        mano = [this, &chiusoDalTecnico, &faseFinita, nelRipristino] {
            const bool momento = nelRipristino ? faseFinita : FaseTaratura == 3;
            if (!chiusoDalTecnico && momento && StatoComunicazione == 7) {
                chiusoDalTecnico = true;
                FlagChiusura = 1; // the fitter's close
            }
        };
        Avvia();
        EXPECT_TRUE(chiusoDalTecnico);
        EXPECT_EQ(Fotografa(banco.ecu()), prima);
        EXPECT_EQ(StatoComunicazione, 2);
        EXPECT_EQ(FlagChiusura, 1);
        EXPECT_EQ(std::count(pagina.lampada.begin(), pagina.lampada.end(), false), 0); // no Esc wait
        mano = nullptr;
        if (nelRipristino) {
            bool chiusa = false;
            Pagine.MDIFrm_Chiudi = [&chiusa] { chiusa = true; };
            Timer1Tick();
            EXPECT_EQ(StatoComunicazione, 5);
            EXPECT_TRUE(chiusa);
        }
        FlagChiusura = 0;
    }
}

TEST_F(FixtureTaratura, ACloseRaisedByTheLinkSaysWhatTheEcuStillHoldsBeforeTheClose)
{
    // The communication process ends in the middle of the run: the link
    // raises the close, and nothing more can be sent.
    Fasi({nullptr, PredisponiProva, [this] {
              banco.canale().Esci(1);
              return TransazioneTaraturaRiuscita(LeggiMessaggioTaratura(1)) ? TaraturaRiuscita : TaraturaErroreLink;
          }});
    EscSuRichiesta();
    Avvia();
    ASSERT_EQ(banco.box.mostrati.size(), 2u); // the link's, then ours
    EXPECT_TRUE(banco.box.mostrati[1].testo.contains(QStringLiteral("V58")));
    EXPECT_TRUE(Contenuto(PathSatoTun).contains("V58"));
    EXPECT_EQ(FlagChiusura, 1);
    EXPECT_EQ(StatoComunicazione, 2);
    EXPECT_FALSE(Contiene(Dopo(ComandiEcu(banco), 0x3B), 0x11));
    // No Esc wait: the program closes at the next tick.
    EXPECT_EQ(std::count(pagina.lampada.begin(), pagina.lampada.end(), false), 0);
}

// A communication process whose replies come 4 s late on a 3 s time-out:
// each time-out box is answered Retry, until the run's Cancel.
class TaraturaLinkLento : public FixtureTaratura {
protected:
    static void SetUpTestSuite() { guastiLink = {QStringLiteral("delay-reply=4000")}; }
    static void TearDownTestSuite() { guastiLink.clear(); }
    void PrimaDellaConnessione() override
    {
        banco.box.risposte.assign(7, QMessageBox::Retry); // the connection and the five reads
    }
};

TEST_F(TaraturaLinkLento, TheLinksCancelSaysWhatTheEcuStillHoldsThenTheProgramCloses)
{
    Fasi({nullptr,
          [this] {
              banco.box.risposte.assign(4, QMessageBox::Retry);
              return CopiaMessaggiTaratura();
          },
          [this] {
              banco.box.risposte = {QMessageBox::Cancel};
              return TransazioneTaraturaRiuscita(LeggiMessaggioTaratura(1)) ? TaraturaRiuscita : TaraturaErroreLink;
          }});
    EscSuRichiesta();
    banco.box.mostrati.clear();
    Avvia();
    ASSERT_EQ(banco.box.mostrati.size(), 6u); // four reads, the time-out cancelled, then ours
    EXPECT_TRUE(banco.box.mostrati[4].testo.contains(QStringLiteral("Time Out")));
    EXPECT_TRUE(banco.box.mostrati[5].testo.contains(QStringLiteral("V58")));
    EXPECT_TRUE(Contenuto(PathSatoTun).contains("V58"));
    EXPECT_EQ(FlagChiusura, 1);
    EXPECT_EQ(StatoComunicazione, 2);
    EXPECT_FALSE(Contiene(Dopo(ComandiEcu(banco), 0x0C), 0x11));
    bool chiusa = false;
    Pagine.MDIFrm_Chiudi = [&chiusa] { chiusa = true; };
    Timer1Tick();
    EXPECT_TRUE(chiusa);
    EXPECT_EQ(StatoComunicazione, 5);
}

TEST_F(FixtureTaratura, SuccessInLineModeShowsTheLinePage)
{
    banco.ecu().ram().mapBlock[15] = static_cast<char>(banco.ecu().ram().mapBlock[15] | 0x04);
    Fasi({nullptr, PredisponiProva, nullptr, nullptr, nullptr, [] { return TaraProva(); }});
    Avvia();
    EXPECT_EQ(pagina.mappeMostrate, std::vector<int>{6});
    EXPECT_TRUE(pagina.fattoriGriglie.empty());
    TipoTabellaCorrezioni attesa{};
    EstraiTabellaDaMappa(MappaCorrezione, attesa);
    EXPECT_EQ(TabellaCorrezioni, attesa);
    ControllaFineRun(pagina);
}

TEST_F(FixtureTaratura, SuccessInMatrixModeLoadsTheGridsAtTheFineFactor)
{
    // The simplified-map bit does not choose the simplified page.
    banco.ecu().ram().mapBlock[15] = static_cast<char>((banco.ecu().ram().mapBlock[15] & ~0x04) | 0x08);
    Fasi({nullptr, PredisponiProva, nullptr, nullptr, nullptr, [] {
              Messaggi[3].Valore[49] |= 0x2;
              return TaraProva();
          }});
    Avvia();
    EXPECT_EQ(pagina.mappeMostrate, std::vector<int>{12});
    EXPECT_EQ(pagina.fattoriGriglie, std::vector<int>{2});
    ControllaFineRun(pagina);
}

TEST_F(FixtureTaratura, AFinalReadThatFailsOrDiffersAfterTheMarkIsNotConfirmedAndNotRolledBack)
{
    for (const bool fallisce : {true, false}) {
        SCOPED_TRACE(fallisce ? "read fails" : "read differs");
        Fasi({nullptr, PredisponiProva, nullptr, nullptr, nullptr, [this, fallisce] {
                  const EsitoTaratura e = TaraProva(fallisce ? 0 : 1);
                  if (fallisce)
                      banco.ecu().addFault(QStringLiteral("cmd=0x12 silent once"));
                  return e;
              }});
        pagina = PaginaRegistrata{};
        pagina.Installa();
        EscSuRichiesta();
        // The run before lost the ECU: the search between the runs connects
        // the bench's ECU again (no run is started while a search is due).
        FlagRicercaEcu = 0;
        StatoComunicazione = 2;
        Avvia();
        bool detto = false;
        for (const QString& m : pagina.messaggi)
            detto = detto || m.startsWith(QStringLiteral("V55"));
        EXPECT_TRUE(detto);
        EXPECT_TRUE(pagina.mappeMostrate.empty());
        EXPECT_FALSE(Contiene(Dopo(ComandiEcu(banco), 0x3B), 0x11)); // no write-back
        ControllaFineRun(pagina);
        banco.ecu().clearFaults();
    }
}

TEST_F(FixtureTaratura, APhaseThatThrowsEndsTheRunWithTheWriteBack)
{
    const FotoEcu prima = Fotografa(banco.ecu());
    Fasi({nullptr, PredisponiProva, []() -> EsitoTaratura { throw std::runtime_error("phase"); }});
    EscSuRichiesta();
    Avvia();
    EXPECT_EQ(Fotografa(banco.ecu()), prima);
    ControllaFineRun(pagina);
}

// From the run's ending on it reads no live block: what it read last, a
// moment ago, is shown as live no more (the views ask this one source).
TEST_F(FixtureTaratura, AtTheRunsEndingNoReadingIsLiveThoughTheLastIsRecent)
{
    bool letto = false, visto = false, live = true;
    double eta = -1;
    Fasi({[&letto] {
        // A phase reads the engine as the real ones do, then loses its speed.
        letto = LeggiTaratura(MsgLive);
        return TaraturaRpmPersi;
    }});
    const auto visibile = PaginaTaratura.Visibile;
    PaginaTaratura.Visibile = [&](const QString& c, bool v) {
        if (letto && !visto && c == QLatin1String("FrmStatoTara") && !v) { // the page's ending
            visto = true;
            live = ValoriLiveValidi();
            eta = TempoUsec() - IstanteValoriLive_usec;
        }
        visibile(c, v);
    };
    EscSuRichiesta();
    Avvia();
    ASSERT_TRUE(letto);
    ASSERT_TRUE(visto);
    EXPECT_LT(eta, DurataValoriLive_usec) << "the last block read is still recent";
    EXPECT_FALSE(live);
    ControllaFineRun(pagina);
}

TEST_F(FixtureTaratura, NothingIsPolledAndNoRequestRunsDuringTheRun)
{
    Fasi({nullptr, nullptr, [] {
              RichiestaPendente = 7;
              AttesaTaratura(1e6); // twenty ticks
              return TaraturaAnnullata;
          }});
    Avvia();
    EXPECT_EQ(RichiestaPendente, 7);
    EXPECT_FALSE(Contiene(ComandiEcu(banco), 0x0C));
    EXPECT_FALSE(Contiene(ComandiEcu(banco), 0x11));
    RichiestaPendente = 0;
}

// A pause is one wait, not a string of short ones looking at Esc: Esc in the
// middle of a minute's pause wakes it and ends it at once.
TEST_F(FixtureTaratura, EscEndsALongPauseAtOnce)
{
    double inizioPausa = -1, finePausa = -1;
    bool fermata = false, intera = true;
    int attese = -1;
    Fasi({nullptr, nullptr, [&] {
              const int prima = orologio.attese;
              intera = AttesaTaratura(2e6);
              attese = orologio.attese - prima;
              inizioPausa = TempoUsec();
              fermata = AttesaTaratura(60e6);
              finePausa = TempoUsec();
              return TaraturaAnnullata;
          }});
    mano = [&] {
        if (inizioPausa >= 0 && finePausa < 0 && TempoUsec() - inizioPausa >= 200'000)
            FermaTaratura();
    };
    Avvia();
    EXPECT_FALSE(intera);
    EXPECT_EQ(attese, 1);
    EXPECT_TRUE(fermata);
    EXPECT_LT(finePausa - inizioPausa, 300'000.0);
}

namespace {

// A start armed just before the switch to offline work: the tick drops it,
// nothing reaches the link and the page is idle again.
TEST_F(FixtureTaratura, AStartFoundOfflineAtItsTickIsDropped)
{
    bool fase = false;
    Fasi({[&fase] {
        fase = true;
        return TaraturaRiuscita;
    }});
    StatoComunicazione = 4;
    FlagAvvioTaratura = 1;
    banco.PulisciTraccia();
    Timer1Tick();
    EXPECT_FALSE(fase);
    EXPECT_EQ(FlagAvvioTaratura, 0);
    EXPECT_EQ(StatoComunicazione, 4);
    EXPECT_TRUE(banco.Richieste().empty());
    EXPECT_EQ(pagina.testo[QStringLiteral("LblCalMsg")], QStringLiteral("V4"));
    EXPECT_TRUE(pagina.abilitato[QStringLiteral("CmdCalStart")]);
    EXPECT_FALSE(pagina.abilitato[QStringLiteral("CmdCalCancel")]);
    ASSERT_FALSE(pagina.navigazione.empty());
    EXPECT_TRUE(pagina.navigazione.back());
}

// Going offline while a restore is still due: told once what the ECU holds,
// and the restore is no longer due.
TEST_F(FixtureTaratura, GoingOfflineWithARestoreDueSaysWhatTheEcuStillHolds)
{
    RegistroBox box;
    CopiaMessaggio2Taratura = Messaggi[MsgStato];
    CopiaMessaggio3Taratura = Messaggi[MsgConfigurazione];
    CopiaMessaggio9Taratura = Messaggi[MsgCompPressione];
    FlagRipristinoTaratura = -1;
    FlagOffline = 1;
    Timer1Tick();
    EXPECT_EQ(FlagRipristinoTaratura, 0);
    ASSERT_EQ(box.mostrati.size(), 1u);
    EXPECT_TRUE(box.mostrati[0].testo.startsWith(QStringLiteral("V56"))) << box.mostrati[0].testo.toStdString();
    Timer1Tick();
    EXPECT_EQ(box.mostrati.size(), 1u) << "said once";
}

} // namespace
