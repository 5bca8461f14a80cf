// The adaptation suspended from the map page and left so on the car, in the
// real main window against the simulated ECU: Restore pressed while no ECU
// answers is refused with the reason and the shrunk reminder stays; a
// reminder that went (another car connected) comes back at the next
// connection to the car while it still holds the suspension, and not once it
// no longer does; with the adaptation on again a map edit asks once more.
#include "maintenance/FixtureFirmwareMdi.h"

#include "core/ValoriLive.h"
#include "cycle/Richieste.h"
#include "ecu/GuardiaAdattamento.h"
#include "ui/maps/FrmMatrix.h"
#include "ui/shell/FrmAbilAutoAdat.h"
#include "ui/shell/FrmRicercaPorta.h"
#include "ui/shell/SelezioneScheda.h"

#include <QTableWidget>
#include <QTimer>

namespace {

constexpr int32_t BitAdattamento = BitAdattamentoObd | BitMappaDinamica;

class PromemoriaAdattamento : public FixtureFirmwareMdi {
protected:
    void TearDown() override
    {
        if (FrmAbilAutoAdat* w = Avviso())
            w->Chiudi();
        FixtureFirmwareMdi::TearDown();
    }
    // The car `scenario` on the bench, its adaptation bits `adattamento`,
    // connected (the main window loaded at the first connection).
    void Collega(const sim::Scenario& scenario, int32_t adattamento)
    {
        banco.reset();
        banco = std::make_unique<BancoSim>(scenario);
        ecu().setField(2, 2, (ecu().get(2, 2).value_or(0) & ~BitAdattamento) | adattamento);
        ecu().control(QStringLiteral("key on"));
        if (!mdi) {
            ASSERT_NO_FATAL_FAILURE(CaricaFinestraPrincipale());
        } else {
            FlagRicercaEcu = 1;
            Tick();
        }
        ASSERT_EQ(StatoComunicazione, 2);
        Aggiorna(8);
    }
    // Another car: the same ECU model, another unit.
    void CollegaAltraAuto()
    {
        ASSERT_NO_FATAL_FAILURE(
            Collega(ScenarioAltraCentralina(dir, QByteArray::fromHex("0B0007001A0B14001901068000000000")), 0));
    }
    void Aggiorna(int volte)
    {
        for (int i = 0; i < volte; ++i) {
            Tick();
            Timer2Tick();
        }
    }
    int32_t BitAuto() { return ecu().get(2, 2).value_or(0) & BitAdattamento; }
    FrmAbilAutoAdat* Avviso() const { return FinestraAvvisoAdattativita(); }
    bool PromemoriaInVista() const
    {
        const FrmAbilAutoAdat* w = Avviso();
        return w && w->isVisible() && w->CmdReplace->isVisible() && StatoAvvisoAdattativita == AvvisoSospendi;
    }

    // A step up of a map cell as the fitter clicks it. When the adaptation
    // question opens, `si` answers it Yes (else No). True when it opened.
    bool PassoMappa(bool si)
    {
        mdi->SelezioneScheda(SchedaMatrice);
        Timer2Tick();
        auto* pagina = qobject_cast<FrmMatrix*>(Finestre.FrmMatrix.data());
        EXPECT_TRUE(pagina);
        if (!pagina)
            return false;
        pagina->GrdInj->setCurrentCell(2, 2);
        bool domanda = false;
        {
            // Gone with the click: a step that asks nothing leaves no answer behind.
            QObject durata;
            QTimer::singleShot(0, &durata, [&] {
                FrmAbilAutoAdat* w = Avviso();
                if (!w || !w->isVisible() || !w->CmdSi->isVisible())
                    return;
                domanda = true;
                QTest::mouseClick(si ? w->CmdSi : w->CmdNo, Qt::LeftButton);
            });
            EXPECT_TRUE(pagina->CmdUp->isEnabled());
            QTest::mouseClick(pagina->CmdUp, Qt::LeftButton);
        }
        Aggiorna(4); // the write the answer or the step posted
        return domanda;
    }
    // The adaptation suspended from the map page: the question, Yes, the
    // write, the shrunk reminder.
    void Sospendi()
    {
        ASSERT_NE(BitAuto(), 0);
        ASSERT_TRUE(PassoMappa(true)) << "the adaptation question";
        ASSERT_EQ(RichiestaPendente, 0);
        ASSERT_EQ(BitAuto(), 0) << "the car's adaptation suspended";
        ASSERT_TRUE(PromemoriaInVista());
    }

public:
    // The line goes: the next poll goes unanswered.
    void Scollega()
    {
        ecu().unplug();
        Tick();
        ASSERT_EQ(FlagRicercaEcu, 1);
        ASSERT_FALSE(EcuInLinea());
    }
    // The line goes and the search that follows is stopped in its window.
    void ScollegaEFerma()
    {
        ecu().unplug();
        FlagRicercaEcu = 1;
        auto* ricerca = qobject_cast<FrmRicercaPorta*>(Finestre.FrmRicercaPorta.data());
        ASSERT_TRUE(ricerca);
        int viste = 0;
        QTimer guarda;
        guarda.setInterval(0);
        QObject::connect(&guarda, &QTimer::timeout, [&] {
            if (!ricerca->isVisible())
                return;
            if (++viste == 5)
                QTest::mouseClick(ricerca->CmdStop, Qt::LeftButton);
            if (viste == 200)
                FlagOffline = 1; // STOP was not taken: the test fails instead of waiting for ever
        });
        guarda.start();
        Tick(2);
        guarda.stop();
        ASSERT_GE(viste, 5) << "the search window was seen";
        ASSERT_LT(viste, 200) << "STOP ended the search";
        ASSERT_EQ(StatoComunicazione, 4);
    }

protected:
    // Restore, as the fitter clicks it.
    void Ripristina() { QTest::mouseClick(Avviso()->CmdReplace, Qt::LeftButton); }
    // The reminder pressed, then closed by hand, with no ECU to answer.
    void RipristinoRifiutato()
    {
        const auto box = banco->box.mostrati.size();
        Ripristina();
        Avviso()->close();
        Timer2Tick();
        EXPECT_TRUE(PromemoriaInVista()) << "the car still holds the suspension";
        std::vector<QString> testi;
        for (auto i = box; i < banco->box.mostrati.size(); ++i)
            testi.push_back(banco->box.mostrati[i].testo);
        EXPECT_EQ(testi, (std::vector<QString>{TestoNessunaEcuRisponde(), TestoNessunaEcuRisponde()}));
        EXPECT_NE(RichiestaPendente, RichiestaScriviMessaggio2);
        EXPECT_EQ(Messaggi[MsgStato].Valore[2] & BitAdattamento, 0) << "nothing set in the copy in memory";
    }
};

// --- Restore without an ECU -----------------------------------------------------

struct Interruzione {
    const char* nome;
    void (PromemoriaAdattamento::*azione)();
};

class RipristinoSenzaEcu : public PromemoriaAdattamento, public ::testing::WithParamInterface<Interruzione> {};

const Interruzione Interruzioni[] = {
    {"unplugged", &PromemoriaAdattamento::Scollega},
    {"offline after Stop in the search", &PromemoriaAdattamento::ScollegaEFerma},
};

TEST_P(RipristinoSenzaEcu, IsRefusedWithTheReasonAndTheReminderStaysUntilTheCarTakesIt)
{
    ASSERT_NO_FATAL_FAILURE(Collega(ScenarioDataPrecedente(), BitAdattamentoObd));
    ASSERT_NO_FATAL_FAILURE(Sospendi());
    ASSERT_NO_FATAL_FAILURE((this->*GetParam().azione)());

    RipristinoRifiutato();

    // The car back: the reminder is there, and now it is taken.
    ecu().replug();
    FlagRicercaEcu = 1;
    Tick();
    ASSERT_EQ(StatoComunicazione, 2);
    Aggiorna(4);
    ASSERT_TRUE(PromemoriaInVista());
    EXPECT_EQ(BitAuto(), 0);
    Ripristina();
    Aggiorna(4);
    EXPECT_FALSE(Avviso()->isVisible());
    EXPECT_EQ(BitAuto(), BitAdattamentoObd) << "the car's adaptation on again";
    EXPECT_FALSE(AdattamentoLasciatoSospeso) << "nothing left suspended on the car";

    // The fitter turns the adaptation off some other way: the next
    // connection offers nothing to restore.
    ecu().setField(2, 2, ecu().get(2, 2).value_or(0) & ~BitAdattamento);
    FlagRicercaEcu = 1;
    Tick();
    Aggiorna(4);
    EXPECT_FALSE(Avviso()->isVisible());

    // With the adaptation on, a map edit asks again.
    ecu().setField(2, 2, ecu().get(2, 2).value_or(0) | BitAdattamentoObd);
    Aggiorna(8); // message 2 polled again
    EXPECT_TRUE(PassoMappa(false)) << "the adaptation question";
}

INSTANTIATE_TEST_SUITE_P(Modi, RipristinoSenzaEcu, ::testing::ValuesIn(Interruzioni),
                         [](const ::testing::TestParamInfo<Interruzione>& i) { return "caso" + std::to_string(i.index); });

// --- the reminder at the next connection ----------------------------------------

struct Ritorno {
    const char* nome;
    int32_t bitAlRitorno; // the car's adaptation bits when it is connected again
    bool promemoria;      // the reminder comes back
};

class PromemoriaAlRitorno : public PromemoriaAdattamento, public ::testing::WithParamInterface<Ritorno> {};

const Ritorno Ritorni[] = {
    {"the car still holds the suspension", 0, true},
    {"the car no longer holds it", BitAdattamentoObd, false},
};

TEST_P(PromemoriaAlRitorno, ComesBackOnlyWhileTheCarHoldsTheSuspension)
{
    const Ritorno& c = GetParam();
    ASSERT_NO_FATAL_FAILURE(Collega(ScenarioDataPrecedente(), BitAdattamentoObd));
    ASSERT_NO_FATAL_FAILURE(Sospendi());
    ASSERT_NO_FATAL_FAILURE(Scollega());

    // Another car connected: the reminder is not its own, and goes.
    ASSERT_NO_FATAL_FAILURE(CollegaAltraAuto());
    EXPECT_FALSE(Avviso()->isVisible());
    EXPECT_NE(StatoAvvisoAdattativita, AvvisoSospendi);
    EXPECT_EQ(BitAuto(), 0) << "nothing restored on the other car";

    // The first car again.
    ASSERT_NO_FATAL_FAILURE(Collega(ScenarioDataPrecedente(), c.bitAlRitorno));
    EXPECT_EQ(PromemoriaInVista(), c.promemoria);
    if (c.promemoria) {
        Ripristina();
        Aggiorna(4);
        EXPECT_EQ(BitAuto(), BitAdattamentoObd);
    } else {
        // Forgotten: the same car without its adaptation later is not
        // taken for the suspension this program left.
        ecu().setField(2, 2, ecu().get(2, 2).value_or(0) & ~BitAdattamento);
        FlagRicercaEcu = 1;
        Tick();
        Aggiorna(4);
        EXPECT_FALSE(PromemoriaInVista());
        ecu().setField(2, 2, ecu().get(2, 2).value_or(0) | BitAdattamentoObd);
        Aggiorna(8);
    }
    EXPECT_FALSE(Avviso()->isVisible());
    EXPECT_TRUE(PassoMappa(false)) << "with the adaptation on a map edit asks again";
}

INSTANTIATE_TEST_SUITE_P(Modi, PromemoriaAlRitorno, ::testing::ValuesIn(Ritorni),
                         [](const ::testing::TestParamInfo<Ritorno>& i) { return "caso" + std::to_string(i.index); });

} // namespace
