// End to end: the program's link starts the real communication process and
// talks to the simulated ECU inside it, or to the simulated ECU program on
// a pseudo-terminal (the real serial path).
#include "core/CanalePipe.h"
#include "core/Codec.h"
#include "core/Globali.h"
#include "core/Pipe.h"
#include "core/SetCom.h"
#include "core/Tempo.h"
#include "support/FileProva.h"
#include "support/ProcessoReale.h"
#include "support/Supporto.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLocalSocket>
#include <QProcess>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {
QByteArray Hex(const char* h) { return QByteArray::fromHex(h); }
const QByteArray LeggiLive = Hex("4102030C4C");
const QString Trelvo = QStringLiteral(APP_DIR "/bin/Trelvo");

void Scrivi(const QString& file, const QString& testo)
{
    QFile f(file);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Text));
    f.write(testo.toUtf8());
}

// A scenario whose engine runs from the start.
QString Scenario(const QTemporaryDir& d)
{
    const QString s = d.filePath("car.sim");
    Scrivi(s, "[WARMUP S]\n30\n[TIME]\n0 key on\n[TIME]\n100 start\n");
    return s;
}

class Trelvo : public ::testing::Test {
protected:
    void SetUp() override
    {
        AssicuraApplicazione();
        ReimpostaGlobaliCore();
        AttesaPipe_usec = AttesaPipeProcessoReale_usec;
        ASSERT_TRUE(QFileInfo::exists(::Trelvo)) << "build the Trelvo target";
        log = dir.filePath("traffic.log");
    }
    void TearDown() override
    {
        ImpostaCanale(nullptr);
        qunsetenv("LINK_INI");
    }
    void Avvia(const QString& porta0, const QString& altreVoci = {})
    {
        const QString ini = dir.filePath("Link.ini");
        Scrivi(ini, "[PORT 0]\n" + porta0 + "\n[LOG]\n" + log + "\n[SETTLE MS]\n10\n" + altreVoci
                        + QString::fromLatin1(PorteSenzaDispositivo()));
        qputenv("LINK_INI", ini.toLocal8Bit());
        canale = CreaCanaleProcesso();
        ImpostaCanale(canale.get());
        ASSERT_TRUE(canale->Avvia(::Trelvo));
    }
    // The exchange the issue names: connect, message 1 twice, polling of
    // message 12 while idle, then command 1.
    void Sessione()
    {
        QByteArray r;
        InviaComando(CmdPipeReset, Hex("00"), AttesaPipe_usec, r);
        ASSERT_EQ(InviaComando(CmdPipeApriPorta, Hex("00"), AttesaPipe_usec, r), PipeOk);
        EXPECT_EQ(StatoEcu, 1);
        EXPECT_EQ(DatiRisposta.size(), 44);
        StatoComunicazione = 2;
        AttesaSecondi(1.0); // the engine starts
        ASSERT_EQ(InviaComando(CmdPipeTramaEcu, LeggiLive, AttesaPipe_usec, r), PipeOk);
        ASSERT_EQ(DatiRisposta.size(), 101);
        EXPECT_EQ(static_cast<uint8_t>(DatiRisposta[3]), 0x0C);
        const QByteArray primo = DatiRisposta;
        AttesaSecondi(0.3);
        ASSERT_EQ(InviaComando(CmdPipeTramaEcu, LeggiLive, AttesaPipe_usec, r), PipeOk);
        EXPECT_NE(DatiRisposta, primo) << "live values move";

        // Decoded into message 1 when the message table is there.
        const QString setCom = QStringLiteral(APP_DIR "/bin/SetCom.ini");
        if (QFileInfo::exists(setCom)) {
            LeggiSetCom(setCom);
            if (Messaggi.size() > MsgLive && Messaggi[MsgLive].NumeroCampi() > 32) {
                FattoreRpm = 4 * 15'000'000.0 / 4; // as message 3 of a four-cylinder car gives it
                Messaggio m1 = Messaggi[MsgLive];
                EXPECT_TRUE(DecodificaRisposta(DatiRisposta, m1));
                EXPECT_EQ(m1.Valore[37] & 1, 1) << "key on";
                EXPECT_GT(m1.Valore[32], 300) << "the engine runs";
                EXPECT_LT(m1.Valore[32], 2000);
            }
        }

        // Nothing unsolicited, even while the link polls message 12 itself.
        ASSERT_EQ(InviaComando(CmdPipePolling, Hex("0C01"), AttesaPipe_usec, r), PipeOk);
        AttesaSecondi(0.7);
        EXPECT_TRUE(canale->LeggiDisponibili().isEmpty());

        ASSERT_EQ(InviaComando(CmdPipeFine, QByteArray(), AttesaPipe_usec, r), PipeEcuMuta);
        EXPECT_EQ(static_cast<uint8_t>(r[2]), 1);
        for (int i = 0; i < 3000 && canale->Attivo(); ++i)
            AttesaUsec(10'000);
        EXPECT_FALSE(canale->Attivo()) << "command 1 ends the process";
        EXPECT_FALSE(ProcessoComAttivo());

        QFile f(log);
        ASSERT_TRUE(f.open(QIODevice::ReadOnly));
        const QByteArray testo = f.readAll();
        EXPECT_TRUE(testo.contains(" > 0D 00 06 00 00 00 00 00 41 02 03 0C 4C"));
        EXPECT_TRUE(testo.contains(" TX 41 02 03 44 04")) << "own polling in the log";
        EXPECT_TRUE(testo.contains(" RX 42 01 "));
    }

    QTemporaryDir dir;
    QString log;
    std::unique_ptr<CanalePipe> canale;
    RegistroBox box;
};
} // namespace

TEST_F(Trelvo, EndToEndWithTheBuiltInSimulatedEcu)
{
    Avvia("sim:" + Scenario(dir));
    Sessione();
    EXPECT_TRUE(box.mostrati.empty());
}

TEST_F(Trelvo, EndToEndOverAPseudoTerminal)
{
    const QString ecuSim = QStringLiteral(TOOLS_DIR "/ecu-sim");
    if (!QFileInfo::exists(ecuSim))
        GTEST_SKIP() << "ecu-sim is not built";
    const QString tty = dir.filePath("ecu.tty");
    QProcess ecu;
    ecu.setProcessChannelMode(QProcess::ForwardedChannels);
    ecu.start(ecuSim, {"--pty", tty, "--scenario", Scenario(dir)});
    ASSERT_TRUE(ecu.waitForStarted(5000));
    for (int i = 0; i < 3000 && !QFileInfo::exists(tty); ++i)
        AttesaUsec(10'000);
    ASSERT_TRUE(QFileInfo::exists(tty));
    // The simulated ECU is a process of its own here: on a machine busy with
    // other builds its replies are awaited longer than a car's 100 ms.
    Avvia(tty, QStringLiteral("[ECU WAIT MS]\n5000\n"));
    Sessione();
    EXPECT_TRUE(box.mostrati.empty());
    ecu.terminate();
    ecu.waitForFinished(3000);
}

TEST_F(Trelvo, EndsAtEndOfFileAndIdleLinkWritesNothing)
{
    Avvia("none");
    // Running once its log says so: a loaded machine may take seconds to
    // start it.
    const auto avviato = [this] {
        QFile f(log);
        return f.open(QIODevice::ReadOnly) && f.readAll().contains("START");
    };
    for (int i = 0; i < 6000 && !avviato(); ++i)
        AttesaUsec(10'000);
    ASSERT_TRUE(avviato()) << "waited 60 s for the link to write START into its log";
    AttesaSecondi(0.3);
    EXPECT_TRUE(canale->LeggiDisponibili().isEmpty());
    canale.reset(); // closes the request pipe: the link sees end of file
    ImpostaCanale(nullptr);
    QFile f(log);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    EXPECT_TRUE(f.readAll().contains("START"));
}

TEST_F(Trelvo, ControlChannelOfTheBuiltInSimulatedEcu)
{
    const QString presa = dir.filePath("ctl.sock");
    const QString scenario = dir.filePath("ctl.sim");
    Scrivi(scenario, "[CONTROL]\n" + presa + "\n");
    Avvia("sim:" + scenario);
    QByteArray r;
    ASSERT_EQ(InviaComando(CmdPipeApriPorta, Hex("00"), AttesaPipe_usec, r), PipeOk);
    StatoComunicazione = 2;
    QLocalSocket s;
    s.connectToServer(presa);
    ASSERT_TRUE(s.waitForConnected(2000));
    auto Comando = [&](const char* riga) {
        s.write(QByteArray(riga) + "\n");
        s.flush();
        QByteArray risposta;
        for (int i = 0; i < 3000 && !risposta.contains('\n'); ++i) {
            s.waitForReadyRead(10);
            risposta += s.readAll();
        }
        return risposta.trimmed();
    };
    EXPECT_EQ(Comando("unplug"), "ok");
    EXPECT_EQ(InviaComando(CmdPipeTramaEcu, LeggiLive, AttesaPipe_usec, r), PipeEcuMuta);
    EXPECT_EQ(static_cast<uint8_t>(r[4]), 4);
    EXPECT_EQ(FlagRicercaEcu, 1);
    EXPECT_EQ(Comando("replug"), "ok");
    AttesaSecondi(1.1); // the link reopens a dead port once a second
    EXPECT_EQ(InviaComando(CmdPipeTramaEcu, LeggiLive, AttesaPipe_usec, r), PipeOk);
    InviaComando(CmdPipeFine, QByteArray(), AttesaPipe_usec, r);
}

// The program finds the communication process in its own folder: a copy of
// this test program, placed beside a "Trelvo", runs AvviaProcessoCom and
// talks to the process that it started.
TEST_F(Trelvo, StartsTheProcessBesideTheProgram)
{
    if (qEnvironmentVariableIsSet("TRELVO_ACCANTO")) {
        // The copy: the process beside it starts and answers.
        const QString ini = dir.filePath("Link.ini");
        Scrivi(ini, QString::fromLatin1(PorteSenzaDispositivo(0)));
        qputenv("LINK_INI", ini.toLocal8Bit());
        AvviaProcessoCom();
        EXPECT_TRUE(box.mostrati.empty());
        ASSERT_TRUE(ProcessoComAttivo());
        QByteArray r;
        EXPECT_EQ(InviaComando(CmdPipeModoLink, Hex("01"), AttesaPipe_usec, r), PipeEcuMuta);
        EXPECT_EQ(ModoLink, 1);
        InviaComando(CmdPipeFine, QByteArray(), AttesaPipe_usec, r);
        for (int i = 0; i < 3000 && ProcessoComAttivo(); ++i)
            AttesaUsec(10'000);
        EXPECT_FALSE(ProcessoComAttivo());
        return;
    }
    const QString cartella = dir.filePath("bin");
    ASSERT_TRUE(QDir().mkpath(cartella));
    const QString copia = cartella + "/program";
    ASSERT_TRUE(QFile::copy(QCoreApplication::applicationFilePath(), copia));
    QFile::setPermissions(copia, QFile::permissions(copia) | QFileDevice::ExeOwner);
    ASSERT_TRUE(QFile::link(::Trelvo, cartella + "/Trelvo"));
    QProcess p;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert("TRELVO_ACCANTO", "1");
    if (!env.contains("ASAN_OPTIONS"))
        env.insert("ASAN_OPTIONS", "detect_leaks=0");
    if (!env.contains("QT_QPA_PLATFORM"))
        env.insert("QT_QPA_PLATFORM", "offscreen");
    p.setProcessEnvironment(env);
    p.setProcessChannelMode(QProcess::MergedChannels);
    p.start(copia, {"--gtest_filter=Trelvo.StartsTheProcessBesideTheProgram"});
    ASSERT_TRUE(p.waitForStarted(10000));
    ASSERT_TRUE(p.waitForFinished(300000)) << "waited 5 min for the copy of this test program to end";
    const QByteArray uscita = p.readAll();
    EXPECT_EQ(p.exitCode(), 0) << uscita.constData();
    EXPECT_TRUE(uscita.contains("[  PASSED  ] 1 test")) << uscita.constData();
}
