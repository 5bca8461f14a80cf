// The logger end to end against the simulated plant behind the link: a
// minute recorded while the demo car warms up and changes over to gas with
// OBD running, saved with its configuration, opened again, then played back
// through the miscellaneous page's loader in fast play.
#include "FixtureLogger.h"
#include "files/Archivio.h"
#include "core/FiltroLive.h"
#include "cycle/CicloComunicazione.h"
#include "cycle/Richieste.h"
#include "ecu/Mappa.h"
#include "ecu/Transazione.h"
#include "ui/logger/FrmReplay.h"
#include "logger/Replay.h"
#include "sim/SimEcu.h"
#include "ui/shell/FrmMisc.h"
#include "support/BancoSim.h"

#include <QDir>
#include <QFile>
#include <QTest>
#include <QPushButton>
#include <QToolButton>

namespace {

class LoggerBanco : public FixtureLogger {
protected:
    void SetUp() override
    {
        FixtureLogger::SetUp();
        ReimpostaGlobaliCiclo();
        ReimpostaFiltroLive();
        ReimpostaReplay();
        banco = std::make_unique<BancoSim>(QStringLiteral(SOURCE_DIR "/data/bin/Demo.sim"));
        CartellaBase = dir.path();
        ASSERT_TRUE(QDir(dir.path()).mkpath(QStringLiteral("bin")));
        PathLoggerTmp = dir.filePath("bin/Logger.tmp");
    }
    void TearDown() override
    {
        FixtureLogger::TearDown();
        banco.reset();
        ReimpostaGlobaliCiclo();
        ReimpostaReplay();
        SchedaCorrente = 0;
    }
    // One 50 ms tick of the main timer on the bench's clock.
    void Tick()
    {
        const double t0 = banco->orologio.t;
        Timer1Tick();
        const double fine = t0 + 50'000;
        if (banco->orologio.t < fine)
            banco->Avanza((fine - banco->orologio.t) / 1000.0);
    }

    std::unique_ptr<BancoSim> banco;
};

TEST_F(LoggerBanco, RecordSaveOpenAndPlayBackAMinute)
{
    StatoComunicazione = 0;
    ASSERT_TRUE(banco->Connetti(0));
    FlagRicercaEcu = 0;
    PrimoAvvio = 0;
    for (int m : {MsgStato, MsgConfigurazione, MsgProduzione, MsgObd})
        ASSERT_TRUE(Transazione::LeggiMessaggio(m)) << m;
    // OBD on with the car's protocol and control unit as the OBD start-up
    // leaves them, PID 03 and the bank-1 trims polled: the cycle polls
    // message 12 besides.
    banco->ecu().setField(2, 2, *banco->ecu().get(2, 2) | 0x4);
    const int indirizzo[4] = {0x07, 0xE8, 0x00, 0x00};
    banco->ecu().setField(12, 1, 6);
    for (int k = 0; k < 4; ++k)
        banco->ecu().setField(12, 14 + k, indirizzo[k]);
    banco->ecu().setField(12, 18, 3);
    banco->ecu().setField(12, 19, 6);
    banco->ecu().setField(12, 20, 7);
    ASSERT_TRUE(Transazione::LeggiMessaggio(MsgStato));
    StatoComunicazione = 2;
    SchedaCorrente = 1;
    FrmLogger& p = Pagina();
    const TipoMappa mappa = MappaCorrezione;

    QTest::mouseClick(p.OptRun[0], Qt::LeftButton);
    ASSERT_EQ(StatoLogger, 1);
    bool gas = false, obd = false;
    for (int k = 0; k < 1200; ++k) {
        Tick();
        gas = gas || (Messaggi[MsgStato].NumeroCampi() > 1 && Messaggi[MsgStato].Valore[1] != 0);
        obd = obd || (Messaggi[MsgObd].NumeroCampi() > 0 && Messaggi[MsgObd].Valore[0] >= 1);
    }
    QTest::mouseClick(p.OptRun[1], Qt::LeftButton);
    EXPECT_TRUE(gas) << "the demo car changes over to gas within the minute";
    EXPECT_TRUE(obd) << "the OBD control unit answers";
    const int32_t registrati = IndiceLog;
    ASSERT_GT(registrati, 1300);
    ASSERT_LT(registrati, 5000);
    int campioniObd = 0;
    for (int s = 0; s < registrati; ++s)
        campioniObd += LogMessaggiObd[size_t(s)].NumeroCampi() > 0 && LogMessaggiObd[size_t(s)].Valore[0] >= 1;
    EXPECT_GT(campioniObd, 1000) << "OBD data in most samples";

    // Save: the trace and, through the request slot, its configuration.
    const QString vfl = dir.filePath("giro.vfl");
    DialogoFile = [&](QWidget*, const RichiestaDialogoFile&) { return vfl; };
    QTest::mouseClick(p.CmdSaveLogOsc, Qt::LeftButton);
    ASSERT_EQ(RichiestaPendente, RichiestaSalvaFile);
    Tick();
    EXPECT_EQ(RichiestaPendente, 0);
    EXPECT_TRUE(QFile::exists(vfl + ".car"));

    // The opened trace is the recording, sample for sample.
    const size_t n = CampioniLive.size() / 9;
    ASSERT_TRUE(n == size_t(registrati) || n == size_t(registrati) + 1) << n;
    const size_t primo = n - size_t(registrati); // the header's block when a live block came before the start
    for (size_t s = 0; s < size_t(registrati); ++s) {
        const Messaggio& m = LogMessaggiLive[s];
        ASSERT_EQ(CampioniLive[9 * (s + primo)], int64_t(m.Tempo) - int64_t(TempiLogger[0])) << s;
        for (int v = 0; v < 8; ++v)
            ASSERT_EQ(CampioniLive[9 * (s + primo) + 1 + size_t(v)], m.Valore[size_t(p.CanaliLogger[v].Campo)])
                << s << " " << v;
        const Messaggio& o = LogMessaggiObd[s];
        if (o.NumeroCampi() > 42 && CampioniObd[9 * (s + primo) + 7] >= 1) {
            ASSERT_EQ(CampioniObd[9 * (s + primo) + 3], o.Valore[30]) << s;
        }
    }

    // Play-back through the miscellaneous page's button: the trace's
    // replies, offline work, the play-back window; then fast play.
    FrmMisc misc;
    misc.resize(1200, 600);
    misc.show();
    DialogoFile = [&](QWidget*, const RichiestaDialogoFile&) { return vfl; };
    QTest::mouseClick(misc.CmdReplay, Qt::LeftButton);
    ASSERT_EQ(ReplayRisposte.size(), n);
    EXPECT_EQ(FlagOffline, 1);
    Tick();
    ASSERT_EQ(StatoComunicazione, 4);
    const std::vector<Messaggio> anelloLive(LogMessaggiLive.begin(), LogMessaggiLive.begin() + registrati);
    const std::vector<Messaggio> anelloObd(LogMessaggiObd.begin(), LogMessaggiObd.begin() + registrati);
    FrmReplay* finestra = p.findChild<FrmReplay*>();
    ASSERT_NE(finestra, nullptr) << "the button shows the play-back window";
    ASSERT_TRUE(finestra->isVisible());
    FrmReplay* replay = finestra;
    int suonati = 0, controllati = 0;
    bool obdSuonato = false;
    QObject::connect(replay->Player, &ReplayPlayer::FramePlayed, [&](int32_t i) {
        ++suonati;
        if (size_t(i) < primo)
            return;
        const size_t s = size_t(i) - primo;
        obdSuonato = obdSuonato || ReplayRisposte[size_t(i)].startsWith(QLatin1String("42015C44"));
        EXPECT_EQ(Messaggi[MsgLive].Valore, anelloLive[s].Valore) << "frame " << i;
        if (obdSuonato) {
            std::vector<int32_t> atteso = anelloObd[s].Valore, letto = Messaggi[MsgObd].Valore;
            for (int k : {30, 34, 38, 42})
                letto[size_t(k)] = TrimObdPercento(letto[size_t(k)]);
            EXPECT_EQ(letto, atteso) << "frame " << i;
        }
        ++controllati;
    });
    QTest::mouseClick(replay->CmdSpeed, Qt::LeftButton);
    for (int k = 0; k < 100 && replay->Player->InRiproduzione(); ++k)
        QApplication::processEvents();
    EXPECT_FALSE(replay->Player->InRiproduzione());
    EXPECT_EQ(suonati, int(n)) << "every frame, the last included";
    EXPECT_EQ(controllati, registrati);
    QTest::mouseClick(replay->CmdS, Qt::LeftButton);
    EXPECT_EQ(MappaCorrezione, mappa) << "the correction map in memory is left as it was";
    EXPECT_TRUE(replay->CmdSpeed->isEnabled());
}

} // namespace
