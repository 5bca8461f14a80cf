// A whole automatic calibration on the demo car with the shipped parameter
// file: the fitter raises the engine speed when the page asks for it, with
// the window's step of the speed the page names, and lets it return to idle
// when the page says so, through the simulated ECU's control channel. The
// run ends with the map written and the ECU back in service.
#include "BancoDemo.h"
#include "calibration/BancoTaratura.h"
#include "calibration/MappaTaratura.h"
#include "core/CanalePipe.h"
#include "core/Pipe.h"
#include "cycle/CicloComunicazione.h"
#include "support/ProcessoReale.h"

#include <QTimer>

namespace {

// The window's step a fitter presses for a text of the page: the speed it
// names for "raise the engine speed to N", idle for "let the engine return
// to idle"; -1 for any other text.
int PassoChiesto(const QString& testo)
{
    if (testo.startsWith(Voce(22) + QLatin1Char(' ')))
        return testo.mid(Voce(22).size() + 1).section(QLatin1Char('\n'), 0, 0).section(QLatin1Char('\r'), 0, 0).toInt();
    if (testo.startsWith(Voce(28)))
        return 0;
    return -1;
}

// The fitter's hand on the window while the run writes the page: the step
// a text asks for, pressed once; `passi` collects the steps in order.
std::function<void(const QString&, const QString&)> Guidatore(AutoDemo& demo, std::vector<int>& passi)
{
    return [&demo, &passi](const QString& c, const QString& t) {
        if (c != QLatin1String("LblCalMsg"))
            return;
        const int passo = PassoChiesto(t);
        if (passo < 0 || (!passi.empty() && passi.back() == passo))
            return;
        passi.push_back(passo);
        ASSERT_TRUE(CarWindow::speedSteps().contains(passo)) << "the window has no step " << passo;
        demo.Premi(demo.Passo(passo));
    };
}

// A whole run ended as it should: the speed the page named for phase 4,
// idle for phase 6, the map written and shown, nothing left to restore.
void ControllaRunCompleta(const std::vector<int>& passi, const std::vector<int>& pagine, const QByteArray& log)
{
    EXPECT_EQ(passi, (std::vector<int>{2500, 0})) << "the page asked for 2500, then for idle";
    EXPECT_EQ(FaseTaratura, 6) << QString::fromUtf8(log).toStdString();
    EXPECT_EQ(StatoComunicazione, 2);
    EXPECT_TRUE(MappaTaraturaScritta);
    EXPECT_EQ(pagine, std::vector<int>{12});
    EXPECT_TRUE(PassiChiusuraMancanti.isEmpty());
    EXPECT_TRUE(QString::fromUtf8(log).contains(QStringLiteral("Campiona massimo\r\n")));
}

class TaraturaDemo : public BancoTaratura {
protected:
    // `avvio`: when (ms of the demo's own drive) the fitter starts the run.
    void AvviaDemo(double avvio = 90000)
    {
        // The shipped parameter file: phase 4 asks for "Rpm Massimo".
        QFile::remove(PathParaTun);
        ASSERT_TRUE(QFile::copy(QStringLiteral(APP_DIR "/lng/ParaTun.txt"), PathParaTun));
        LeggiParametriTaratura(PathParaTun, false);
        ASSERT_EQ(ParametroInteroTaratura(QStringLiteral("Rpm Massimo")), 2500);
        demo = std::make_unique<AutoDemo>(dir, QStringLiteral("Demo.sim"));
        banco = demo->Banco();
        ASSERT_TRUE(banco->Connetti());
        // The demo's own drive: warm-up, changeover to gas, a little driving,
        // then idling.
        banco->Avanza(avvio);
        ASSERT_NO_FATAL_FAILURE(demo->ApriFinestra());
        Rileggi();
        ASSERT_TRUE(ApriLogTaratura(PathSatoTun));
        limiteUsec = banco->orologio.Usec() + 1800e6;
        sorvegliato = std::make_unique<OrologioSorvegliato>(banco->orologio, limiteUsec);
        ImpostaOrologio(sorvegliato.get());
    }
    void TearDown() override
    {
        demo.reset();
        BancoTaratura::TearDown();
    }
    std::unique_ptr<AutoDemo> demo;
};

TEST_F(TaraturaDemo, TheFitterDrivesTheDemoCarThroughAWholeRun)
{
    ASSERT_NO_FATAL_FAILURE(AvviaDemo());
    sim::SimEcu& ecu = demo->Ecu();
    ASSERT_EQ(ecu.get(2, 1), 3) << "the demo car idles on gas";
    const qint64 flagPrima = *ecu.get(2, 2);

    // The fitter: Ok whenever it is shown, the step of the speed the page
    // names, idle when the page asks for it.
    PremiOk();
    std::vector<int> passi; // the steps pressed, in order
    suTesto = Guidatore(*demo, passi);
    const std::vector<int> pagine = EseguiTaraturaDalTick();

    ControllaRunCompleta(passi, pagine, Log());
    // The map the run found is the ECU's, as its channel shows it.
    EXPECT_EQ(ecu.control(QStringLiteral("area map")).toLatin1(), MappaInByte(MappaCorrezione).toHex().toUpper());

    // Back in service: the calibration's bits clear, the suspended functions
    // on again, and after a rev the car changes over to gas on its own.
    EXPECT_EQ(*ecu.get(2, 2) & 0x3, 0);
    EXPECT_EQ(*ecu.get(2, 2) & 0x1C, flagPrima & 0x1C);
    demo->Premi(demo->Passo(3000));
    banco->Avanza(5000);
    demo->Premi(demo->Passo(0));
    banco->Avanza(20000);
    EXPECT_EQ(ecu.get(2, 1), 3);
    EXPECT_EQ(demo->finestra->reported().value("timeline"), "0");
}

// The run started while the demo's own timeline still holds 2200 rpm (from
// 60 s to 75 s; the README says the car idles from about 75 s, and a fitter
// may start earlier): the demo's driver lets go of the car when the program
// takes it for the calibration, so the idle is sampled at idle, the rpm
// signal keeps the engine's four coils and the program reads the true speed;
// the run goes to its end as on an idling car.
TEST_F(TaraturaDemo, ARunStartedWhileTheDemoHoldsARaisedSpeedSamplesTheIdle)
{
    ASSERT_NO_FATAL_FAILURE(AvviaDemo(63000));
    sim::SimEcu& ecu = demo->Ecu();
    ASSERT_NEAR(ecu.engine().rpm, 2200, 30) << "the demo's timeline holds 2200 rpm when the run starts";
    PremiOk();
    std::vector<int> passi;
    suTesto = Guidatore(*demo, passi);
    const std::vector<int> pagine = EseguiTaraturaDalTick();

    ControllaRunCompleta(passi, pagine, Log());
    EXPECT_EQ(ecu.get(3, 0).value_or(-1), 4) << "the rpm signal adapted from the idle: four coils";
    EXPECT_NE(demo->finestra->reported().value("driver"), "timeline");
}

// The same run against the communication process itself, in real time: the
// program starts Trelvo with the demo car behind port 0, the demo drives
// until the car is on gas, and from then on the fitter drives it with the
// window, over the car's own control socket.
class TaraturaDemoTrelvo : public BancoTaratura {
protected:
    void TearDown() override
    {
        demo.reset();
        if (canale) {
            TerminaProcessoCom();
            ImpostaCanale(nullptr);
        }
        BancoTaratura::TearDown();
    }
    // What the car answers to one line of its control channel.
    QString Chiedi(const QString& riga)
    {
        QString risposta;
        bool arrivata = false;
        const QMetaObject::Connection c = QObject::connect(
            demo->canale.get(), &CarChannel::replied, [&](const QString& comando, const QString& r) {
                if (comando == riga) {
                    risposta = r;
                    arrivata = true;
                }
            });
        EXPECT_TRUE(demo->canale->send(riga));
        EXPECT_TRUE(QTest::qWaitFor([&] { return arrivata; }, 15000)) << riga.toStdString();
        QObject::disconnect(c);
        return risposta;
    }
    std::unique_ptr<AutoDemo> demo;
    std::unique_ptr<CanalePipe> canale;
};

TEST_F(TaraturaDemoTrelvo, EverySpeedThePageNamesIsTheStepWithThatNumber)
{
    QFile::remove(PathParaTun);
    ASSERT_TRUE(QFile::copy(QStringLiteral(APP_DIR "/lng/ParaTun.txt"), PathParaTun));
    LeggiParametriTaratura(PathParaTun, false);
    ImpostaOrologio(nullptr);
    demo = std::make_unique<AutoDemo>(dir, QStringLiteral("Demo.sim"));
    qputenv("LINK_INI", demo->FileLink().toLocal8Bit());
    AttesaPipe_usec = AttesaPipeProcessoReale_usec;
    canale = CreaCanaleProcesso();
    ImpostaCanale(canale.get());
    const bool avviato = canale->Avvia(QStringLiteral(APP_DIR "/bin/Trelvo"));
    qunsetenv("LINK_INI");
    ASSERT_TRUE(avviato);
    QByteArray r;
    InviaComando(CmdPipeReset, QByteArray(1, '\0'), AttesaPipe_usec, r);
    InviaComando(CmdPipeApriPorta, QByteArray(1, '\0'), AttesaPipe_usec, r);
    ASSERT_EQ(StatoEcu, 1);
    StatoComunicazione = 2;
    ASSERT_NO_FATAL_FAILURE(demo->ApriFinestra());
    // The demo's own drive until the car is on gas (its rev and deceleration),
    // then the window takes over at idle.
    ASSERT_TRUE(QTest::qWaitFor(
        [&] {
            demo->finestra->refresh();
            return demo->finestra->reported().value("fuel") == "3";
        },
        60000))
        << "the demo car did not change over to gas";
    demo->Premi(demo->Passo(0));
    Rileggi();
    ASSERT_TRUE(ApriLogTaratura(PathSatoTun));
    // A run that waits for ever is stopped as with Esc, and fails.
    QTimer guardia;
    guardia.setSingleShot(true);
    QObject::connect(&guardia, &QTimer::timeout, [] {
        ADD_FAILURE() << "the run did not end within four minutes";
        AnnullaTaratura = true;
    });
    guardia.start(240000);

    PremiOk();
    std::vector<int> passi;
    suTesto = Guidatore(*demo, passi);
    const std::vector<int> pagine = EseguiTaraturaDalTick();
    guardia.stop();

    ControllaRunCompleta(passi, pagine, Log());
    // The map the run found is in the car behind the process.
    EXPECT_EQ(Chiedi(QStringLiteral("area map")).toLatin1(), MappaInByte(MappaCorrezione).toHex().toUpper());
}

} // namespace
