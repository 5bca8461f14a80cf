// The calibration run in the real main window against the simulated engine,
// with both of the window's timers running: while the run works inside the
// cycle's tick, the display keeps refreshing, so the status bar's engine
// speed follows the engine as the fitter raises and holds it; Esc then gives
// the car back as it was.
#include "calibration/BancoTaratura.h"
#include "maintenance/FixtureFirmwareMdi.h"

#include "core/ConfigScale.h"
#include "ui/live/FrmBar.h"
#include "ui/shell/Aggiornamento.h"
#include "ui/shell/Finestre.h"
#include "ui/shell/MDIFrm.h"
#include "ui/shell/SelezioneScheda.h"
#include "ui/tuning/FrmAutoTuning.h"

#include <QElapsedTimer>
#include <QEventLoop>
#include <QTimer>
#include <cmath>
#include <functional>
#include <thread>

namespace {

// The bench's virtual clock beside the wall, Passo times faster: a wait
// processes window events for its length divided by Passo (so the main
// window's real timers tick during the run, a display tick every 0.5 s of
// engine time), then the virtual time moves on by the wait's own length,
// however long the wall took (a busy machine stretches nothing the run
// sees). Waits under a millisecond of wall time just move the virtual time.
// Esc and Ok wake the wait in progress, as on the real clock: a woken wait
// ends where the wall had taken it. `dopoAttesa` runs after every wait, on
// the virtual time: the fitter looking at the screen.
class OrologioCadenzato : public Orologio {
public:
    static constexpr double Passo = 5;
    explicit OrologioCadenzato(OrologioFinto& o) : base(o) {}
    double Usec() override { return base.Usec(); }
    void AttendiFino(double scadenza) override
    {
        const double resto = scadenza - base.Usec();
        const int sveglieInizio = sveglie;
        QElapsedTimer reale;
        reale.start();
        if (resto / Passo >= 1000) {
            QEventLoop ciclo;
            QTimer timer;
            timer.setSingleShot(true);
            QObject::connect(&timer, &QTimer::timeout, &ciclo, &QEventLoop::quit);
            timer.start(static_cast<int>(std::min(resto / Passo / 1000, 60'000.0)));
            cicli.push_back(&ciclo);
            ciclo.exec();
            cicli.pop_back();
        }
        if (sveglie == sveglieInizio)
            base.AttendiFino(scadenza);
        else
            base.AttendiFino(std::min(scadenza, base.Usec() + reale.nsecsElapsed() / 1e3 * Passo));
        if (dopoAttesa && !inAzione) {
            inAzione = true;
            dopoAttesa();
            inAzione = false;
        }
    }
    void Sveglia() override
    {
        ++sveglie;
        for (QEventLoop* c : cicli)
            c->quit();
    }
    std::function<void()> dopoAttesa;

private:
    OrologioFinto& base;
    std::vector<QEventLoop*> cicli;
    int sveglie = 0;
    bool inAzione = false;
};

class AutoTuningBanco : public FixtureFirmware {
protected:
    void SetUp() override
    {
        FixtureFirmware::SetUp();
        FabbricaFinestreProva = nullptr;
        Timer2InCorso = 0;
        ReimpostaTaratura();
        CaricaFileScale(QStringLiteral(APP_DIR "/lng/ConfigScale.ini"), RigheConfigScale);
        LeggiTipo_Inj_SensLevel_Lambda(RigheConfigScale);
        ASSERT_TRUE(QDir(dir.path()).mkpath(QStringLiteral("Tune")));
        ASSERT_TRUE(QFile::copy(QStringLiteral(TEST_DATA_DIR "/paratun/fast.txt"), PathParaTun));
    }
    void TearDown() override
    {
        if (mdi) {
            mdi->Timer1.stop();
            mdi->Timer2.stop();
        }
        mdi.reset();
        FinestraPrincipale = nullptr;
        ImpostaOrologio(nullptr);
        cadenzato.reset();
        ReimpostaTaratura();
        FixtureFirmware::TearDown();
    }

    // The engine warm and idling, the main window loaded, its first tick
    // connected by the program's own search; the timers are still stopped.
    void Carica()
    {
        sim::Scenario s;
        s.warmupS = 30;
        banco = std::make_unique<BancoSim>(s);
        ecu().keyOn();
        ASSERT_TRUE(ecu().start());
        banco->Avanza(300'000);
        mdi = CaricaMdiDiProva();
        Tick();
        ASSERT_EQ(StatoComunicazione, 2);
        pagina = qobject_cast<FrmAutoTuning*>(Finestre.FrmAutoTuning.data());
        barra = qobject_cast<FrmBar*>(Finestre.FrmBar.data());
        ASSERT_TRUE(pagina && barra);
    }

    std::unique_ptr<MDIFrm> mdi;
    std::unique_ptr<OrologioCadenzato> cadenzato;
    FrmAutoTuning* pagina = nullptr;
    FrmBar* barra = nullptr;
};

// What a display tick during the run saw: the engine's true speed and the
// status bar's.
struct Vista {
    double motore;
    int barra;
};

TEST_F(AutoTuningBanco, TheStatusBarFollowsTheEngineDuringTheRun)
{
    // Phase 4 asks for 2500 rpm and samples there for about 3 s.
    CambiaParametro(QStringLiteral("Rpm Massimo"), QStringLiteral("2500"));
    CambiaParametro(QStringLiteral("Attesa massimo ms"), QStringLiteral("1000"));
    CambiaParametro(QStringLiteral("Num Campioni massimo"), QStringLiteral("10"));
    CambiaParametro(QStringLiteral("Freq Campioni massimo ms"), QStringLiteral("200"));
    ASSERT_NO_FATAL_FAILURE(Carica());
    const IstantaneaEcu prima = Istantanea(ecu());
    SelezioneScheda(5);
    cadenzato = std::make_unique<OrologioCadenzato>(banco->orologio);
    ImpostaOrologio(cadenzato.get());

    // What every display tick showed, until Esc.
    std::vector<Vista> viste;
    bool tenuta = false, lasciata = false, fermato = false;
    QObject::connect(&mdi->Timer2, &QTimer::timeout, [&] {
        if (StatoComunicazione != 7 || fermato)
            return; // after Esc the run only writes back
        viste.push_back({ecu().engine().rpm, barra->TxtBarRpm->Testo().toInt()});
    });
    // The fitter, looking at the screen after every wait of the run (on the
    // engine's time, whenever the machine gets round to the display): Ok
    // when the page shows it, the engine raised when the page asks for the
    // speed and held until the next phase, then back to idle, and Esc once
    // it idles.
    cadenzato->dopoAttesa = [&] {
        if (StatoComunicazione != 7 || fermato)
            return;
        if (pagina->CmdCalOk->isVisible() && pagina->CmdCalOk->isEnabled())
            QTest::mouseClick(pagina->CmdCalOk, Qt::LeftButton);
        if (!tenuta && FaseTaratura == 4 && pagina->LblCalMsg->text().endsWith(QStringLiteral(" 2500"))) {
            tenuta = true;
            ecu().setRpm(2700);
        } else if (tenuta && !lasciata && FaseTaratura > 4) {
            lasciata = true;
            ecu().setRpm(0);
        } else if (lasciata && !fermato && ecu().engine().rpm < 1000) {
            fermato = true;
            QTest::mouseClick(pagina->CmdCalCancel, Qt::LeftButton);
        }
    };
    QTest::mouseClick(pagina->CmdCalStart, Qt::LeftButton);
    ASSERT_EQ(FlagAvvioTaratura, 1);

    // Both timers as the program runs them. The display tick comes when the
    // cycle's tick is due: the run must not start inside it.
    mdi->Timer1.start();
    mdi->Timer2.start();
    QTest::qSleep(70);
    Timer2Tick();
    EXPECT_TRUE(QTest::qWaitFor([] { return FlagAvvioTaratura == 0 && StatoComunicazione == 2; }, 120'000));
    mdi->Timer1.stop();
    mdi->Timer2.stop();
    EXPECT_TRUE(fermato) << "the page never asked for the speed, or the run ended before Esc";

    // The display went on all through the run, and what it showed followed
    // the engine up to the speed asked for and back to idle.
    ASSERT_GE(viste.size(), 10u);
    int allaVelocita = 0, alMinimo = 0, cambi = 0, lontane = 0;
    for (size_t i = 0; i < viste.size(); ++i) {
        const Vista& v = viste[i];
        if (v.motore > 2400 && v.barra > 2300)
            ++allaVelocita;
        if (v.motore < 1000 && v.barra > 0 && v.barra < 1000)
            ++alMinimo;
        if (i > 0 && v.barra != viste[i - 1].barra)
            ++cambi;
        if (std::abs(v.motore - v.barra) > 400)
            ++lontane;
    }
    EXPECT_GE(allaVelocita, 3);
    EXPECT_GE(alMinimo, 3);
    EXPECT_GE(cambi, static_cast<int>(viste.size()) / 2);
    // Only while the engine speeds up or slows down does the bar lag it.
    EXPECT_LE(lontane, static_cast<int>(viste.size()) / 4);

    // Esc wrote everything back: the car as before the run.
    ImpostaOrologio(&banco->orologio);
    const IstantaneaEcu dopo = Istantanea(ecu());
    EXPECT_TRUE(dopo == prima) << Descrivi(prima, dopo);
}

} // namespace
