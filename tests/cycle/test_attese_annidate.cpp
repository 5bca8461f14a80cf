// A wait of the program and the connection search: the search lasts until an
// ECU answers, and an event loop cannot return while one nested in it runs.
// A tick that would start the search from inside another wait (a page's
// pause, a box waiting for the fitter, a reply awaited from the
// communication process, a window handler's own pass of the pending events)
// leaves it for a tick that comes from no wait, so the wait ends at its own
// time and its caller goes on. A calibration run or a firmware update armed
// while a search is due is refused, and one armed before a search is dropped:
// neither runs on whatever ECU the search finds. Nor does a request left in
// the slot for the ECU that went silent.
#include "calibration/Taratura.h"
#include "core/CanalePipe.h"
#include "core/ConfigScale.h"
#include "core/Dialoghi.h"
#include "core/Globali.h"
#include "core/Lingue.h"
#include "core/Pagine.h"
#include "core/Pipe.h"
#include "core/Tempo.h"
#include "core/ValoriLive.h"
#include "cycle/CicloComunicazione.h"
#include "cycle/Richieste.h"
#include "ecu/ErroriCompensazioni.h"
#include "ecu/Modifiche.h"
#include "files/Archivio.h"
#include "logger/Registrazione.h"
#include "obd/InizializzaObd.h"
#include "support/FileProva.h"
#include "support/OrologioAzione.h"
#include "support/Supporto.h"
#include "ui/logger/FrmLogger.h"
#include "ui/maintenance/FrmFirmware.h"
#include "ui/maps/FrmRetta.h"
#include "ui/shell/FrmMisc.h"
#include "ui/tuning/FrmAutoTuning.h"

#include <QAbstractButton>
#include <QApplication>
#include <QDirIterator>
#include <QEventLoop>
#include <QFile>
#include <QMessageBox>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QToolButton>
#include <algorithm>
#include <cmath>
#include <functional>
#include <memory>
#include <optional>
#include <gtest/gtest.h>

namespace {

// The search never ends by itself in these cases: it ends when the line is
// back (`lineaTornata`), which each case does only after the outer wait came
// back, as a fitter (or the page renderer) plugs the line in once the
// program has answered. The bound keeps a case that fails from hanging.
//
// The program's clock is a fake one: a wait's length is the program's own
// time, the same at any load of the machine, and a search held inside a
// wait adds this bound to it. What happens inside a wait (the ECU goes
// silent) is placed there by the clock's action at that wait, or by a hook
// of the window or channel, never by a wall-clock delay.
constexpr double LimiteRicercaUsec = 5'000'000;

class AtteseAnnidate : public ::testing::Test {
protected:
    void SetUp() override
    {
        AssicuraApplicazione();
        ImpostaOrologio(&orologio);
        ReimpostaGlobaliCore();
        ReimpostaGlobaliCiclo();
        Pagine = ServiziPagine();
        StatoComunicazione = 2;
        FonteValoriLive = FonteLive::Ecu;
        Ciclo.RicercaEcu = [this] {
            ++ricerche;
            if (dentroAttesaEsterna)
                ++ricercheDentro;
            if (ricercaSenzaEcu)
                return; // nothing answers: the state stays 0
            const double inizio = TempoUsec();
            while (!lineaTornata && TempoUsec() < inizio + LimiteRicercaUsec)
                AttesaUsec(20'000);
            if (lineaTornata)
                StatoComunicazione = 2;
        };
        Ciclo.VerificaFirmware = [](const QByteArray&, const QByteArray&) {};
        // The main window's 50 ms timer.
        QObject::connect(&timer1, &QTimer::timeout, [] { Timer1Tick(); });
        timer1.start(50);
    }
    void TearDown() override
    {
        timer1.stop();
        lineaTornata = true;
        finestra.reset();
        ImpostaOrologio(nullptr);
        ImpostaCanale(nullptr);
        DialogoFile = nullptr;
        ReimpostaGlobaliCiclo();
        ReimpostaGlobaliCore();
        Pagine = ServiziPagine();
    }

    // What the windows of these cases need: the shipped dictionary (English),
    // message table and injector scales, a scratch folder for what they write.
    void PreparaFinestre()
    {
        ASSERT_TRUE(cartella.isValid());
        ASSERT_TRUE(ScriviFileProva(cartella.filePath("diz.con"), "0\r\n"));
        CaricaLingue(QStringLiteral(APP_DIR "/lng/diz.diz"), cartella.filePath("diz.con"));
        ASSERT_NO_FATAL_FAILURE(CaricaSetComSpedito());
        CaricaFileScale(QStringLiteral(SOURCE_DIR "/data/lng/ConfigScale.ini"), RigheConfigScale);
        CartellaDati = cartella.path();
        PathOsciSetUp = cartella.filePath("OsciSetUp.ini");
        PathOsciList = QStringLiteral(APP_DIR "/lng/OsciList.ini");
        PathLoggerTmp = cartella.filePath("Logger.tmp");
        PathParaTun = QStringLiteral(TEST_DATA_DIR "/paratun/fast.txt");
        ASSERT_FALSE(TestoRicercaDovuta().isEmpty());
    }
    template <class F>
    F& Mostra(std::unique_ptr<F> w)
    {
        F& f = *w;
        f.resize(1100, 640);
        f.show();
        finestra = std::move(w);
        return f;
    }

    // The ECU goes silent now, and the main timer's tick comes at the next
    // pass of the events, wherever that pass runs.
    void LaRicercaCadeQui()
    {
        FonteValoriLive = FonteLive::Nessuna;
        FlagRicercaEcu = 1;
        QTimer::singleShot(0, [this] {
            ++tickPassati;
            tickDentro = tickDentro || dentroAttesaEsterna;
            Timer1Tick();
        });
    }

    // How many boxes said why a job was refused: the search, or that no ECU
    // answers where none does (the calibration page says the latter first).
    static int BoxRicerca(const RegistroBox& box)
    {
        const std::vector<QString> t = box.Testi();
        return static_cast<int>(std::count(t.begin(), t.end(), TestoRicercaDovuta()) +
                                std::count(t.begin(), t.end(), TestoNessunaEcuRisponde()));
    }

    // The ECU goes silent inside the program's next wait on its clock (the
    // wait's first pass to its deadline), the tick following at that wait's
    // next pass of the events.
    void LaRicercaCadeNellaProssimaAttesa()
    {
        orologio.attese = 0;
        orologio.alPasso = 1;
        orologio.azione = [this] { LaRicercaCadeQui(); };
    }

    // Runs `attesa` as the wait outside the cycle and gives its length in ms.
    double DurataMs(const std::function<void()>& attesa)
    {
        dentroAttesaEsterna = true;
        const double inizio = TempoUsec();
        attesa();
        const double durata = (TempoUsec() - inizio) / 1000.0;
        dentroAttesaEsterna = false;
        return durata;
    }

    // After the outer wait: the line back, the search from a tick of no wait.
    void LaRicercaVieneDopo()
    {
        lineaTornata = true;
        EXPECT_TRUE(QTest::qWaitFor([this] { return ricerche == 1 && StatoComunicazione == 2; }, 5000))
            << "waited 5 s for the search to start after the wait and to connect; searches: " << ricerche
            << ", state " << StatoComunicazione;
        EXPECT_EQ(FlagRicercaEcu, 0);
    }

public:
    int Ricerche() const { return ricerche; }

protected:
    OrologioAzione orologio;
    QTimer timer1;
    int ricerche = 0;
    int ricercheDentro = 0;
    bool dentroAttesaEsterna = false;
    bool lineaTornata = false;
    bool ricercaSenzaEcu = false;
    int tickPassati = 0;
    bool tickDentro = false;
    QTemporaryDir cartella;
    std::unique_ptr<QWidget> finestra;
};

// The communication process as the real channel waits for it: an event loop
// of its own, unmarked, then the program's clock to the reply's time or the
// deadline. It answers every command after `ritardoUsec` with "done, the
// ECU answers". `inAttesa` runs at its first wait for a reply, before that
// wait's pass of the events.
class CanaleLento : public CanalePipe {
public:
    bool Avvia(const QString&) override { return true; }
    bool Attivo() override { return true; }
    bool Scrivi(const QByteArray&) override
    {
        ++scritte;
        pronta = TempoUsec() + ritardoUsec;
        return true;
    }
    QByteArray LeggiDisponibili() override
    {
        if (!pronta || TempoUsec() < *pronta)
            return {};
        pronta.reset();
        return QByteArray::fromHex("0008000100000000");
    }
    void AttendiDati(double scadenza) override
    {
        if (inAttesa) {
            const auto a = std::move(inAttesa);
            inAttesa = nullptr;
            a();
        }
        const double fine = pronta ? std::min(scadenza, *pronta) : scadenza;
        // The events that came meanwhile, in a loop of its own; the loop
        // ends once they have run.
        QEventLoop ciclo;
        QTimer::singleShot(0, &ciclo, &QEventLoop::quit);
        ciclo.exec();
        if (fine > TempoUsec())
            OrologioCorrente().AttendiFino(fine);
    }
    double ritardoUsec = 400'000;
    int scritte = 0;
    std::function<void()> inAttesa;

private:
    std::optional<double> pronta;
};

// A page's pause of 400 ms (as the calibration page's before it arms a run):
// the ECU goes silent inside it.
TEST_F(AtteseAnnidate, APauseOfAPageEndsAtItsTimeWhenTheEcuIsLostInsideIt)
{
    LaRicercaCadeNellaProssimaAttesa();
    const double ms = DurataMs([] { AttesaUsec(400'000); });
    EXPECT_LT(ms, 1500.0) << "the 400 ms pause came back after " << ms << " ms: a search held it";
    EXPECT_EQ(tickPassati, 1) << "the ECU was not lost inside the pause";
    EXPECT_TRUE(tickDentro) << "the tick came after the pause, not inside it";
    EXPECT_EQ(ricercheDentro, 0);
    EXPECT_EQ(FlagRicercaEcu, 1) << "the search is left for a later tick, not dropped";
    EXPECT_EQ(FonteValoriLive, FonteLive::Nessuna);
    LaRicercaVieneDopo();
}

// A box that waits for the fitter: answered, it returns at once, not when
// some ECU is found.
TEST_F(AtteseAnnidate, ABoxAnsweredReturnsAtOnceWhenTheEcuIsLostWhileItIsOpen)
{
    const GestoreBox gestore = GestoreBoxCorrente();
    ImpostaGestoreBox(nullptr);
    bool cliccato = false, persa = false;
    QTimer risposta;
    // Once the box is open the ECU goes silent; the fitter answers once the
    // tick that followed has come (inside the box, where it leaves the
    // search for later; or inside a search, were one started).
    QObject::connect(&risposta, &QTimer::timeout, [&] {
        auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
        if (cliccato || !box)
            return;
        if (!persa) {
            persa = true;
            LaRicercaCadeQui();
            return;
        }
        if (tickPassati == 0)
            return;
        cliccato = true;
        QTest::mouseClick(box->button(QMessageBox::Ok), Qt::LeftButton);
    });
    risposta.start(50);
    QMessageBox::StandardButton esito = QMessageBox::NoButton;
    const double ms = DurataMs([&] { esito = MostraBox(QStringLiteral("A question"), QMessageBox::Ok); });
    risposta.stop();
    ImpostaGestoreBox(gestore);
    EXPECT_TRUE(cliccato);
    EXPECT_EQ(esito, QMessageBox::Ok);
    EXPECT_TRUE(tickDentro) << "the tick came after the box, not while it was open";
    EXPECT_LT(ms, 2500.0) << "the box came back " << ms << " ms after it opened: a search held it";
    EXPECT_EQ(ricercheDentro, 0);
    LaRicercaVieneDopo();
}

// The tick itself, case by case: what is in progress when it comes, and
// whether it searches.
TEST_F(AtteseAnnidate, ATickSearchesOnlyOutsideEveryWait)
{
    timer1.stop();
    lineaTornata = true;
    const struct {
        const char* nome;
        bool attesa;
        int ricerche;
    } casi[] = {
        {"no wait in progress: the search runs", false, 1},
        {"a wait in progress: the search waits", true, 0},
    };
    for (const auto& c : casi) {
        SCOPED_TRACE(c.nome);
        ricerche = 0;
        StatoComunicazione = 2;
        FonteValoriLive = FonteLive::Ecu;
        DatiEcuAttuali = true;
        FlagRicercaEcu = 1;
        {
            std::optional<AttesaInCorso> attesa;
            if (c.attesa)
                attesa.emplace();
            Timer1Tick();
        }
        EXPECT_EQ(ricerche, c.ricerche);
        EXPECT_FALSE(GuardiaTimer1);
        if (c.attesa) {
            EXPECT_EQ(FlagRicercaEcu, 1);
            EXPECT_EQ(FonteValoriLive, FonteLive::Nessuna) << "nothing shown as read from the car meanwhile";
            EXPECT_FALSE(DatiEcuAttuali);
            // The next tick, from no wait, searches.
            Timer1Tick();
            EXPECT_EQ(ricerche, 1);
            EXPECT_EQ(FlagRicercaEcu, 0);
        }
    }
}

// The other waits that run window events: a reply awaited for a command a
// window sends itself (the OBD start-up window's link, run outside a tick),
// and the pass of the pending events that a page's file button makes before
// (or after) its dialog. The ECU goes silent inside each: the tick that comes
// there leaves the search for later, the handler goes on with the car it
// started with, and the search runs after it.
struct CasoPassaggio {
    const char* nome;
    // Builds what the case needs and gives the wait to run; `f` may call
    // LaRicercaCadeQui from a hook of the window (its dialog).
    std::function<std::function<void()>(AtteseAnnidate& f, int& seguitoConRicerche)> prepara;
    // The search falls due at the click (before the handler's pass) rather
    // than in the handler's dialog or the channel's wait for a reply.
    bool alClic;
};

class AtteseAnnidatePassaggi : public AtteseAnnidate, public ::testing::WithParamInterface<CasoPassaggio> {
public:
    using AtteseAnnidate::LaRicercaCadeQui;
    using AtteseAnnidate::Mostra;
    using AtteseAnnidate::PreparaFinestre;

    // A click on `b` that makes the search fall due as the button takes the
    // release, just before its handler runs.
    std::function<void()> Clic(QAbstractButton* b)
    {
        return [this, b] {
            struct Filtro : QObject {
                AtteseAnnidatePassaggi* f;
                explicit Filtro(AtteseAnnidatePassaggi* p) : f(p) {}
                bool eventFilter(QObject*, QEvent* e) override
                {
                    if (e->type() == QEvent::MouseButtonRelease)
                        f->LaRicercaCadeQui();
                    return false;
                }
            } filtro(this);
            if (GetParam().alClic)
                b->installEventFilter(&filtro);
            QTest::mouseClick(b, Qt::LeftButton);
            b->removeEventFilter(&filtro);
        };
    }
};

const CasoPassaggio casiPassaggio[] = {
    {"ReplyToTheObdStartUpWindowsCommand",
     [](AtteseAnnidate& f, int& seguito) -> std::function<void()> {
         auto canale = std::make_shared<CanaleLento>();
         ImpostaCanale(canale.get());
         canale->inAttesa = [&f] { static_cast<AtteseAnnidatePassaggi&>(f).LaRicercaCadeQui(); };
         return [canale, &seguito] {
             QByteArray r;
             const int32_t esito = AmbienteInitObd::Programma(nullptr).Link(CmdPipeModoLink, QByteArray(1, '\x02'), r);
             EXPECT_EQ(esito, PipeOk) << "the reply asked for is the one read";
             EXPECT_EQ(canale->scritte, 1) << "nothing else was sent meanwhile";
             seguito = 0;
             ImpostaCanale(nullptr);
         };
     },
     false},
    {"MiscPageSave",
     [](AtteseAnnidate& f, int& seguito) -> std::function<void()> {
         auto& p = static_cast<AtteseAnnidatePassaggi&>(f);
         auto& w = p.Mostra(std::make_unique<FrmMisc>());
         w.MostraArchivio = [&seguito, &f] { seguito = static_cast<AtteseAnnidatePassaggi&>(f).Ricerche(); };
         return p.Clic(w.CmdSave);
     },
     true},
    {"MiscPageOpen",
     [](AtteseAnnidate& f, int& seguito) -> std::function<void()> {
         auto& p = static_cast<AtteseAnnidatePassaggi&>(f);
         auto& w = p.Mostra(std::make_unique<FrmMisc>());
         w.MostraArchivio = [&p] { p.LaRicercaCadeQui(); }; // cancelled: no file
         auto clic = p.Clic(w.CmdApriTutto);
         return [clic, &seguito, &p] {
             clic();
             seguito = p.Ricerche();
         };
     },
     false},
    {"LinePageSave",
     [](AtteseAnnidate& f, int& seguito) -> std::function<void()> {
         auto& p = static_cast<AtteseAnnidatePassaggi&>(f);
         auto& w = p.Mostra(std::make_unique<FrmRetta>());
         w.MostraArchivio = [&seguito, &p] { seguito = p.Ricerche(); };
         return p.Clic(w.CmdModSave);
     },
     true},
    {"LinePageOpen",
     [](AtteseAnnidate& f, int& seguito) -> std::function<void()> {
         auto& p = static_cast<AtteseAnnidatePassaggi&>(f);
         auto& w = p.Mostra(std::make_unique<FrmRetta>());
         w.MostraArchivio = [&p] { p.LaRicercaCadeQui(); }; // cancelled: no file
         auto clic = p.Clic(w.CmdModOpen);
         return [clic, &seguito, &p] {
             clic();
             seguito = p.Ricerche();
         };
     },
     false},
    {"LoggerExport",
     [](AtteseAnnidate& f, int& seguito) -> std::function<void()> {
         auto& p = static_cast<AtteseAnnidatePassaggi&>(f);
         auto& w = p.Mostra(std::make_unique<FrmLogger>());
         DialogoFile = [&seguito, &p](QWidget*, const RichiestaDialogoFile&) {
             seguito = p.Ricerche();
             return QString(); // cancelled
         };
         w.CmdEsporta->setEnabled(true); // as once a trace is in the page
         return p.Clic(w.CmdEsporta);
     },
     true},
};

TEST_P(AtteseAnnidatePassaggi, ASearchFallingDueInsideTheWaitStartsOnlyAfterIt)
{
    ASSERT_NO_FATAL_FAILURE(PreparaFinestre());
    timer1.stop();
    StatoComunicazione = 2;
    RichiestaPendente = 0;
    int seguito = -1;
    const std::function<void()> attesa = GetParam().prepara(*this, seguito);
    const double ms = DurataMs(attesa);
    EXPECT_EQ(tickPassati, 1) << "the case made no tick come";
    EXPECT_TRUE(tickDentro) << "the tick came after the wait, not inside it";
    EXPECT_EQ(ricercheDentro, 0) << "a search started inside the wait";
    EXPECT_LT(ms, 1500.0) << "the wait came back after " << ms << " ms: a search held it";
    EXPECT_EQ(seguito, 0) << "what the handler did next ran after a search (on whatever ECU answered), or not at all";
    EXPECT_EQ(RichiestaPendente, 0) << "nothing was posted";
    EXPECT_EQ(FlagRicercaEcu, 1) << "the search is left for a later tick, not dropped";
    EXPECT_EQ(FonteValoriLive, FonteLive::Nessuna);
    timer1.start(50);
    LaRicercaVieneDopo();
}

INSTANTIATE_TEST_SUITE_P(AtteseAnnidate, AtteseAnnidatePassaggi, ::testing::ValuesIn(casiPassaggio),
                         [](const auto& info) { return std::string(info.param.nome); });

// Every pass of the window events outside the one marked way would let a
// search start inside a handler: none is left in the program's sources.
TEST(AtteseAnnidateSorgenti, NoPassOfTheWindowEventsIsLeftUnmarked)
{
    QStringList trovati;
    QDirIterator it(QStringLiteral(SOURCE_DIR "/src"), {QStringLiteral("*.cpp"), QStringLiteral("*.h")}, QDir::Files,
                    QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString path = it.next();
        if (path.endsWith(QLatin1String("/src/core/Tempo.cpp")))
            continue;
        QFile f(path);
        ASSERT_TRUE(f.open(QIODevice::ReadOnly)) << path.toStdString();
        int riga = 0;
        for (const QByteArray& l : f.readAll().split('\n')) {
            ++riga;
            if (l.contains("processEvents(") && !l.trimmed().startsWith("//"))
                trovati << QStringLiteral("%1:%2").arg(path).arg(riga);
        }
    }
    EXPECT_TRUE(trovati.isEmpty()) << "window events run outside the marked wait at: "
                                   << trovati.join(QStringLiteral(", ")).toStdString();
}

// A calibration run or a firmware update armed for an ECU that the search
// may replace: refused at the page while a search is due or runs (the fitter
// told why), dropped by the tick when the search comes after the arming.
// Nothing runs on the ECU the search finds. The update of an ECU the search
// found in boot mode (no search due, the state still 0) is armed and starts.
struct CasoArmo {
    const char* nome;
    bool taratura;          // the calibration page's start, otherwise the firmware page's update
    bool ricercaAlClic;     // the search flag raised before the click
    bool clicNellaRicerca;  // the fitter clicks while the search runs
    bool persaNellaPausa;   // the ECU goes silent in the calibration page's pause
    bool persaDopo;         // the ECU goes silent after the arming, before the tick
    bool chiusuraInAttesa;  // a close waits for a request: the search is held back
    bool armatoDallaPagina; // the page arms the job (the tick is to drop it)
    int stato = 2;          // StatoComunicazione at the click
    bool siEsegue = false;  // the job starts (its preparation runs)
};

const CasoArmo casiArmo[] = {
    {"CalibrationWhileASearchIsDue", true, true, false, false, false, false, false},
    {"CalibrationWhileTheSearchRuns", true, false, true, false, false, false, false},
    {"CalibrationWhenTheEcuIsLostInItsPause", true, false, false, true, false, false, false},
    {"CalibrationArmedThenTheEcuIsLost", true, false, false, false, true, false, true},
    {"CalibrationArmedThenLostWhileACloseHoldsTheSearch", true, false, false, false, true, true, true},
    {"FirmwareWhileASearchIsDue", false, true, false, false, false, false, false},
    {"FirmwareWhileTheSearchRuns", false, false, true, false, false, false, false},
    {"FirmwareArmedThenTheEcuIsLost", false, false, false, false, true, false, true},
    {"FirmwareArmedThenLostWhileACloseHoldsTheSearch", false, false, false, false, true, true, true},
    {"FirmwareOfAnEcuTheSearchFoundInBootMode", false, false, false, false, false, false, true, 0, true},
};

class AtteseAnnidateArmo : public AtteseAnnidate, public ::testing::WithParamInterface<CasoArmo> {};

TEST_P(AtteseAnnidateArmo, AJobArmedForTheLostEcuNeverRunsOnTheNextOne)
{
    const CasoArmo& c = GetParam();
    ASSERT_NO_FATAL_FAILURE(PreparaFinestre());
    ReimpostaTaratura();
    timer1.stop();
    lineaTornata = true; // the search finds an ECU at once: whatever answers
    RegistroBox box;
    int tarature = 0, scartate = 0, preparazioni = 0;
    Ciclo.EseguiTaratura = [&] {
        ++tarature;
        StatoComunicazione = 2;
    };
    Ciclo.TaraturaScartata = [&] { ++scartate; };
    TipiIniettore = {TipoIniettore{QStringLiteral("A,x")}};
    QAbstractButton* avvio = nullptr;
    if (c.taratura) {
        auto& w = Mostra(std::make_unique<FrmAutoTuning>());
        w.Carica();
        avvio = w.CmdCalStart;
    } else {
        avvio = Mostra(std::make_unique<FrmFirmware>()).CmdUpdate;
    }
    // The engine stopped; the firmware page's last question to the ECU is
    // where an update would begin.
    Messaggi[MsgLive].Valore[37] = 0;
    Messaggi[MsgLive].Valore[32] = 0;
    Pagine.FrmFirmware_MotoreFermoOra = [&] {
        ++preparazioni;
        return false;
    };
    Messaggi[MsgStato].Valore[0] = c.persaNellaPausa ? 3 : 0; // a changeover, and its pause, before the run
    Messaggi[MsgStato].Valore[1] = 0;
    StatoComunicazione = c.stato;
    FlagRicercaEcu = c.ricercaAlClic ? 1 : 0;
    if (c.persaNellaPausa) {
        // Inside the page's pause: the click's one wait on the clock.
        const double clic = TempoUsec();
        LaRicercaCadeNellaProssimaAttesa();
        orologio.azione = [this, clic] {
            EXPECT_EQ(TempoUsec() - clic, 500'000.0) << "the ECU was lost in a wait other than the page's pause";
            LaRicercaCadeQui();
        };
    }
    avvio->setEnabled(true);
    int32_t& flag = c.taratura ? FlagAvvioTaratura : FlagAggiornamentoFirmware;
    const auto clic = [&] {
        QTest::mouseClick(avvio, Qt::LeftButton);
        if (c.armatoDallaPagina) {
            EXPECT_EQ(flag, 1) << "the page did not arm the job";
            EXPECT_EQ(BoxRicerca(box), 0);
        } else {
            EXPECT_EQ(flag, 0) << "the page armed the job while a search was due or ran";
            EXPECT_EQ(BoxRicerca(box), 1) << "the fitter was not told why";
            if (c.taratura)
                EXPECT_TRUE(avvio->isEnabled()) << "the page stays ready for a new start";
        }
    };
    if (c.clicNellaRicerca) {
        FlagRicercaEcu = 1;
        const auto cerca = Ciclo.RicercaEcu;
        Ciclo.RicercaEcu = [&, cerca] {
            clic();
            cerca();
        };
        Timer1Tick();
        Ciclo.RicercaEcu = cerca;
    } else {
        clic();
    }
    if (c.persaNellaPausa)
        EXPECT_FALSE(orologio.azione) << "the click made no pause: the ECU was not lost inside it";
    if (c.persaDopo) {
        FlagRicercaEcu = 1; // lost before the next tick
        ChiusuraDopoRichiesta = c.chiusuraInAttesa;
    }
    RichiestaPendente = 0; // the changeover's write is not what this case looks at
    Timer1Tick();
    Timer1Tick();
    const bool cercata = c.ricercaAlClic || c.clicNellaRicerca || c.persaNellaPausa || (c.persaDopo && !c.chiusuraInAttesa);
    EXPECT_EQ(ricerche, cercata ? 1 : 0);
    EXPECT_EQ(FlagAvvioTaratura + FlagAggiornamentoFirmware, 0) << "a job is still armed";
    EXPECT_EQ(tarature, 0) << "a calibration ran on the ECU the search found";
    EXPECT_EQ(preparazioni, c.siEsegue ? 1 : 0) << "an update was prepared for the ECU the search found, or none for the one in front";
    if (!c.siEsegue) {
        EXPECT_NE(StatoComunicazione, 6);
        EXPECT_NE(StatoComunicazione, 7);
    }
    EXPECT_EQ(BoxRicerca(box), c.siEsegue ? 0 : 1) << "the fitter is told once why the job is not run";
    EXPECT_EQ(scartate, c.taratura && c.armatoDallaPagina ? 1 : 0) << "the calibration page is given back its start";
}

INSTANTIATE_TEST_SUITE_P(AtteseAnnidate, AtteseAnnidateArmo, ::testing::ValuesIn(casiArmo),
                         [](const auto& info) { return std::string(info.param.nome); });

// A request in the slot when a search returns (or while a close holds a due
// search back) was made for the ECU that went silent: the dispatcher never
// carries it out, its data go with it and the fitter is told why, except
// for a read the cycle posted for itself. A search ended by the switch to
// offline work leaves it to the local copies, where no ECU is written.
struct CasoRichiestaPersa {
    const char* nome;
    int32_t codice;
    bool chiusuraInAttesa; // a close waits for the request: no search starts
    bool offline;          // the search ends with STOP: offline work
    bool detta;            // the fitter is told why it was not carried out
};

const CasoRichiestaPersa casiRichiestaPersa[] = {
    {"SettingPostedBeforeTheSearch", RichiestaScriviMessaggio3, false, false, true},
    {"SettingHeldByACloseWhileASearchIsDue", RichiestaScriviMessaggio3, true, false, true},
    {"SettingWhenTheSearchEndsInOfflineWork", RichiestaScriviMessaggio3, false, true, false},
    {"FileSavePostedBeforeTheSearch", RichiestaSalvaFile, false, false, true},
    {"ErrorReadPostedByTheCycle", RichiestaLeggiErrori, false, false, false},
    {"AdaptiveTablesReadPostedByTheCycle", RichiestaLeggiTabelleAdattive, false, false, false},
    {"ConfigurationReadPostedByThePopUp", RichiestaLeggiMessaggio3, false, false, false},
};

class AtteseAnnidateRichiestaPersa : public AtteseAnnidate,
                                     public ::testing::WithParamInterface<CasoRichiestaPersa> {};

TEST_P(AtteseAnnidateRichiestaPersa, ARequestPostedForTheLostEcuNeverRunsOnTheNextOne)
{
    const CasoRichiestaPersa& c = GetParam();
    ASSERT_NO_FATAL_FAILURE(PreparaFinestre());
    EXPECT_TRUE(TestoRichiestaPersa().contains(QStringLiteral("not written"))) << TestoRichiestaPersa().toStdString();
    timer1.stop();
    lineaTornata = true;
    RegistroBox box;
    int dispatcher = 0, chiusure = 0;
    Pagine.MDIFrm_Clessidra = [&](bool si) { dispatcher += si ? 1 : 0; };
    Pagine.MDIFrm_Chiudi = [&] { ++chiusure; };
    if (c.offline) {
        Ciclo.RicercaEcu = [this] {
            ++ricerche;
            FlagOffline = 1; // STOP in the search window
        };
    }
    PrimoAvvio = 0;
    Messaggi[MsgConfigurazione].Valore[34] = 100;
    ASSERT_TRUE(RichiediOperazione(c.codice, true, [] {
        ModificheMessaggio3 = {Modifica{200, 34, 0}};
        TramaRitCom = QByteArray(8, '\x01');
        FileDaSalvare = QStringLiteral("lost.car");
    }));
    FlagRicercaEcu = 1; // the line went silent
    ChiusuraDopoRichiesta = c.chiusuraInAttesa;
    Timer1Tick();
    EXPECT_EQ(ricerche, c.chiusuraInAttesa ? 0 : 1);
    EXPECT_EQ(RichiestaPendente, 0) << "the request is still in the slot";
    EXPECT_EQ(dispatcher, 0) << "the dispatcher carried the request out";
    EXPECT_EQ(box.Testi(), c.detta ? std::vector<QString>{TestoRichiestaPersa()} : std::vector<QString>{})
        << "the fitter is told once why, and only that";
    if (c.offline) {
        EXPECT_EQ(StatoComunicazione, 4);
        EXPECT_EQ(Messaggi[MsgConfigurazione].Valore[34], 200) << "offline the change is made on the local copies";
    } else {
        EXPECT_EQ(Messaggi[MsgConfigurazione].Valore[34], 100);
        EXPECT_TRUE(ModificheVuote(ModificheMessaggio3)) << "the edit is left for a later write of message 3";
        EXPECT_TRUE(TramaRitCom.isEmpty()) << "a prepared frame is left for a later write";
        EXPECT_TRUE(FileDaSalvare.isEmpty());
    }
    if (c.chiusuraInAttesa) {
        EXPECT_EQ(chiusure, 1) << "the close that waited goes on";
    }
}

INSTANTIATE_TEST_SUITE_P(AtteseAnnidate, AtteseAnnidateRichiestaPersa, ::testing::ValuesIn(casiRichiestaPersa),
                         [](const auto& info) { return std::string(info.param.nome); });

} // namespace
