// A wait of the program and the connection search: the search lasts until an
// ECU answers, and an event loop cannot return while one nested in it runs.
// A tick that would start the search from inside another wait (a page's
// pause, a box waiting for the fitter, a reply awaited from the
// communication process) leaves it for a tick that comes from no wait, so
// the wait ends at its own time and its caller goes on.
#include "core/Dialoghi.h"
#include "core/Globali.h"
#include "core/Pagine.h"
#include "core/Tempo.h"
#include "cycle/CicloComunicazione.h"
#include "support/Supporto.h"

#include <QAbstractButton>
#include <QApplication>
#include <QMessageBox>
#include <QTest>
#include <QTimer>
#include <functional>
#include <optional>
#include <gtest/gtest.h>

namespace {

// The search never ends by itself in these cases: it ends when the line is
// back (`lineaTornata`), which each case does only after the outer wait came
// back, as a fitter (or the page renderer) plugs the line in once the
// program has answered. The bound keeps a case that fails from hanging.
constexpr double LimiteRicercaUsec = 5'000'000;

class AtteseAnnidate : public ::testing::Test {
protected:
    void SetUp() override
    {
        AssicuraApplicazione();
        ImpostaOrologio(nullptr);
        ReimpostaGlobaliCore();
        ReimpostaGlobaliCiclo();
        Pagine = ServiziPagine();
        StatoComunicazione = 2;
        FonteValoriLive = FonteLive::Ecu;
        Ciclo.RicercaEcu = [this] {
            ++ricerche;
            if (dentroAttesaEsterna)
                ++ricercheDentro;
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
        ReimpostaGlobaliCiclo();
        ReimpostaGlobaliCore();
        Pagine = ServiziPagine();
    }

    // The ECU goes silent `ms` after now: the link raises the search flag.
    void EcuMutaTra(int ms)
    {
        QTimer::singleShot(ms, [] {
            FonteValoriLive = FonteLive::Nessuna;
            FlagRicercaEcu = 1;
        });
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

    QTimer timer1;
    int ricerche = 0;
    int ricercheDentro = 0;
    bool dentroAttesaEsterna = false;
    bool lineaTornata = false;
};

// A page's pause of 400 ms (as the calibration page's before it arms a run):
// the ECU goes silent inside it.
TEST_F(AtteseAnnidate, APauseOfAPageEndsAtItsTimeWhenTheEcuIsLostInsideIt)
{
    EcuMutaTra(100);
    const double ms = DurataMs([] { AttesaUsec(400'000); });
    EXPECT_LT(ms, 1500.0) << "the 400 ms pause came back after " << ms << " ms: a search held it";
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
    EcuMutaTra(100);
    bool cliccato = false, persa = false;
    int volte = 0;
    QTimer risposta;
    // The fitter answers 400 ms after the ECU went silent, with the ticks
    // coming meanwhile (also from inside a search, were one started).
    QObject::connect(&risposta, &QTimer::timeout, [&] {
        auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
        persa = persa || FlagRicercaEcu == 1 || ricerche > 0;
        if (cliccato || !box || !persa || ++volte < 8)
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

} // namespace
