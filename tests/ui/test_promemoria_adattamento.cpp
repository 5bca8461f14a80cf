// The adaptation suspended from the map page and left so on the car, in the
// real main window against the simulated ECU: Restore pressed while no ECU
// answers is refused with the reason and the shrunk reminder stays; a
// reminder that went (another car connected) comes back at the next
// connection to the car while it still holds the suspension, and not once it
// no longer does; with the adaptation on again a map edit asks once more.
// The program's close asks while the car connected holds a suspension it
// left, and says which cars keep one when none of them is connected; the
// suspension outlives the run, in the program's settings. The fitter's
// answer and a map edit go past the small OBD map's periodic read.
#include "maintenance/FixtureFirmwareMdi.h"

#include "core/ValoriLive.h"
#include "cycle/Richieste.h"
#include "ecu/GuardiaAdattamento.h"
#include "ecu/Mappa.h"
#include "ui/maps/FrmMatrix.h"
#include "ui/tuning/FrmCompensa.h"
#include "ui/obd/FrmMappetta.h"
#include "ui/shell/FrmAbilAutoAdat.h"
#include "ui/shell/FrmRicercaPorta.h"
#include "ui/shell/SelezioneScheda.h"

#include <QFile>
#include <QTableWidget>
#include <QTimer>

#include <functional>

namespace {

constexpr int32_t BitAdattamento = BitAdattamentoObd | BitMappaDinamica;

class PromemoriaAdattamento : public FixtureFirmwareMdi {
protected:
    void SetUp() override
    {
        FixtureFirmwareMdi::SetUp();
        // The program's settings of this test (the user's settings folder).
        CartellaImpostazioni = dir.filePath(QStringLiteral("user-settings"));
    }
    void TearDown() override
    {
        if (mappetta)
            delete mappetta.data();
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
    void CollegaAltraAuto(int32_t adattamento = 0)
    {
        ASSERT_NO_FATAL_FAILURE(Collega(
            ScenarioAltraCentralina(dir, QByteArray::fromHex("0B0007001A0B14001901068000000000")), adattamento));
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

    // The adaptation question answered as soon as the press that follows
    // opens it: Yes (`si`) or No, after `leggendo` (what happens while the
    // fitter reads it); `domanda` set when it opened. Armed for as long as
    // `durata` lives.
    void RispostaAllaDomanda(QObject& durata, bool& domanda, bool si, const std::function<void()>& leggendo = {})
    {
        QTimer::singleShot(0, &durata, [this, &domanda, si, leggendo] {
            FrmAbilAutoAdat* w = Avviso();
            if (!w || !w->isVisible() || !w->CmdSi->isVisible())
                return;
            domanda = true;
            if (leggendo)
                leggendo();
            QTest::mouseClick(si ? w->CmdSi : w->CmdNo, Qt::LeftButton);
        });
    }

    // A step up of a map cell as the fitter clicks it. When the adaptation
    // question opens, `si` answers it Yes (else No), after `leggendo` (what
    // happens while the fitter reads the question). True when it opened.
    bool PassoMappa(bool si, const std::function<void()>& leggendo = {})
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
            RispostaAllaDomanda(durata, domanda, si, leggendo);
            EXPECT_TRUE(pagina->CmdUp->isEnabled());
            QTest::mouseClick(pagina->CmdUp, Qt::LeftButton);
        }
        Aggiorna(4); // the write the answer or the step posted
        return domanda;
    }
    // A step of a compensation table with the key "+", as the fitter presses
    // it on the compensation page in front; the adaptation question, when it
    // opens, answered Yes. No tick after it. True when the question opened.
    bool PassoCompensazioneSi()
    {
        auto* pagina = qobject_cast<FrmCompensa*>(Finestre.FrmCompensa.data());
        EXPECT_TRUE(pagina && pagina->isVisible()) << "the compensation page in front";
        if (!pagina)
            return false;
        QTableWidget* griglia = pagina->Griglie[0];
        griglia->setCurrentCell(1, 1);
        bool domanda = false;
        QObject durata;
        RispostaAllaDomanda(durata, domanda, true);
        QTest::keyClick(griglia, Qt::Key_Plus);
        return domanda;
    }
    // The adaptation suspended from the map page: the question, Yes, the
    // write, the shrunk reminder.
    void Sospendi(const std::function<void()>& leggendo = {})
    {
        ASSERT_NE(BitAuto(), 0);
        ASSERT_TRUE(PassoMappa(true, leggendo)) << "the adaptation question";
        ASSERT_EQ(RichiestaPendente, 0);
        ASSERT_EQ(BitAuto(), 0) << "the car's adaptation suspended";
        ASSERT_TRUE(PromemoriaInVista());
    }

    // The small OBD map open beside the page, as the OBD page's button opens it.
    void ApriMappetta()
    {
        mappetta = MostraMappetta(mdi.get());
        ASSERT_TRUE(mappetta);
    }
    // The small map's refresh once its 2 s have passed: it posts its read.
    void LetturaMappetta()
    {
        banco->Avanza(2100);
        Timer2Tick();
        ASSERT_EQ(RichiestaPendente, RichiestaLeggiTabelleAdattive) << "the small map's periodic read";
    }
    // The small map's read posted, then the tick that carries it out, with
    // `azione` (the fitter's press) at the first pass of the window events
    // in it: the read's first wait for the ECU's reply.
    void DuranteLetturaMappetta(const std::function<void()>& azione)
    {
        // The cycle runs meanwhile, as every 50 ms: the car stays in line.
        for (int i = 0; i < 60 && RichiestaPendente != RichiestaLeggiTabelleAdattive; ++i) {
            Tick();
            Timer2Tick();
        }
        ASSERT_EQ(RichiestaPendente, RichiestaLeggiTabelleAdattive) << "the small map's periodic read";
        ASSERT_TRUE(EcuInLinea());
        bool fatta = false;
        {
            QObject durata; // the press goes with the tick
            QTimer::singleShot(0, &durata, [&] {
                fatta = true;
                EXPECT_EQ(StatoComunicazione, 3) << "the read being carried out";
                EXPECT_EQ(RichiestaPendente, RichiestaLeggiTabelleAdattive);
                EXPECT_GT(AtteseInCorso(), 0) << "inside a wait of the read";
                azione();
            });
            Tick();
        }
        ASSERT_TRUE(fatta) << "the press inside the read";
    }
    // How many cars the program's settings keep a suspension for (the file
    // as a later run reads it).
    size_t SospensioniSalvate() const
    {
        const auto memoria = AdattamentoLasciatoSospeso;
        CaricaSospensioniLasciate();
        const size_t n = AdattamentoLasciatoSospeso.size();
        AdattamentoLasciatoSospeso = memoria;
        return n;
    }
    // The fitter closes the main window (its close box), with the answers
    // queued for the boxes; then the ticks that carry the close out. The
    // texts of the boxes shown.
    std::vector<QString> ChiudiProgramma(std::vector<QMessageBox::StandardButton> risposte)
    {
        const auto prima = banco->box.mostrati.size();
        banco->box.risposte = std::move(risposte);
        mdi->close();
        Aggiorna(4);
        std::vector<QString> testi;
        for (auto i = prima; i < banco->box.mostrati.size(); ++i)
            testi.push_back(banco->box.mostrati[i].testo);
        return testi;
    }
    bool Chiuso() const { return StatoComunicazione == 5 && FlagChiusura == 1; }
    static QString Testo(int voce) { return Lingue.TestoSezione(MarcatoreAvvisoAdattativita, voce); }

    QPointer<FrmMappetta> mappetta;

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
    EXPECT_TRUE(AdattamentoLasciatoSospeso.empty()) << "nothing left suspended on the car";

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
    int32_t bitAltraAuto; // the adaptation bits of the car connected in between
};

class PromemoriaAlRitorno : public PromemoriaAdattamento, public ::testing::WithParamInterface<Ritorno> {};

const Ritorno Ritorni[] = {
    {"the car still holds the suspension", 0, true, 0},
    {"the car no longer holds it", BitAdattamentoObd, false, 0},
    {"the car in between has its adaptation on", 0, true, BitAdattamentoObd},
};

TEST_P(PromemoriaAlRitorno, ComesBackOnlyWhileTheCarHoldsTheSuspension)
{
    const Ritorno& c = GetParam();
    ASSERT_NO_FATAL_FAILURE(Collega(ScenarioDataPrecedente(), BitAdattamentoObd));
    ASSERT_NO_FATAL_FAILURE(Sospendi());
    ASSERT_NO_FATAL_FAILURE(Scollega());

    // Another car connected: the reminder is not its own, and goes.
    ASSERT_NO_FATAL_FAILURE(CollegaAltraAuto(c.bitAltraAuto));
    EXPECT_FALSE(Avviso()->isVisible());
    EXPECT_NE(StatoAvvisoAdattativita, AvvisoSospendi);
    EXPECT_EQ(BitAuto(), c.bitAltraAuto) << "nothing restored on the other car";
    Aggiorna(8); // the other car's message 2 polled again
    EXPECT_EQ(AdattamentoLasciatoSospeso.size(), 1u) << "the first car's suspension kept";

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

// --- the program's close --------------------------------------------------------

struct CasoChiusuraCollegata {
    const char* nome;
    QMessageBox::StandardButton risposta;
    bool chiude;
    int32_t bitDopo; // the car's adaptation bits afterwards
    bool ricordata;  // the settings still keep the suspension
};

class ChiusuraCollegata : public PromemoriaAdattamento,
                          public ::testing::WithParamInterface<CasoChiusuraCollegata> {};

const CasoChiusuraCollegata CasiChiusuraCollegata[] = {
    {"Yes restores, then closes", QMessageBox::Yes, true, BitAdattamentoObd, false},
    {"No closes and leaves it suspended", QMessageBox::No, true, 0, true},
    {"Cancel stays", QMessageBox::Cancel, false, 0, true},
};

TEST_P(ChiusuraCollegata, TheCloseAsksWhileTheCarConnectedHoldsTheSuspension)
{
    const CasoChiusuraCollegata& c = GetParam();
    ASSERT_NO_FATAL_FAILURE(Collega(ScenarioDataPrecedente(), BitAdattamentoObd));
    ASSERT_NO_FATAL_FAILURE(Sospendi());
    ASSERT_EQ(SospensioniSalvate(), 1u) << "the suspension kept in the settings";

    const std::vector<QString> testi = ChiudiProgramma({c.risposta});

    ASSERT_EQ(testi, std::vector<QString>{Testo(8)}) << "one question";
    EXPECT_FALSE(testi[0].isEmpty());
    EXPECT_EQ(Chiuso(), c.chiude);
    EXPECT_EQ(BitAuto(), c.bitDopo);
    EXPECT_EQ(SospensioniSalvate(), c.ricordata ? 1u : 0u);
    if (!c.chiude) {
        EXPECT_TRUE(PromemoriaInVista()) << "the reminder stays with the program";
        // Asked again at the next close.
        EXPECT_EQ(ChiudiProgramma({QMessageBox::No}), std::vector<QString>{Testo(8)});
        EXPECT_TRUE(Chiuso());
    }
}

INSTANTIATE_TEST_SUITE_P(Risposte, ChiusuraCollegata, ::testing::ValuesIn(CasiChiusuraCollegata),
                         [](const auto& i) { return "caso" + std::to_string(i.index); });

struct CasoChiusuraScollegata {
    const char* nome;
    void (PromemoriaAdattamento::*scollega)();
    QMessageBox::StandardButton risposta;
    bool chiude;
};

class ChiusuraScollegata : public PromemoriaAdattamento,
                           public ::testing::WithParamInterface<CasoChiusuraScollegata> {};

const CasoChiusuraScollegata CasiChiusuraScollegata[] = {
    {"offline, Ok closes", &PromemoriaAdattamento::ScollegaEFerma, QMessageBox::Ok, true},
    {"offline, Cancel stays", &PromemoriaAdattamento::ScollegaEFerma, QMessageBox::Cancel, false},
    {"no ECU answers, Ok closes", &PromemoriaAdattamento::Scollega, QMessageBox::Ok, true},
};

TEST_P(ChiusuraScollegata, TheCloseSaysWhichCarKeepsTheSuspensionAndHowToRestoreIt)
{
    const CasoChiusuraScollegata& c = GetParam();
    ASSERT_NO_FATAL_FAILURE(Collega(ScenarioDataPrecedente(), BitAdattamentoObd));
    const QString car = QStringLiteral("%1, %2, %3/%4")
                            .arg(Messaggi[MsgProduzione].Valore[0])
                            .arg(Messaggi[MsgProduzione].Valore[1])
                            .arg(Messaggi[MsgProduzione].Valore[2])
                            .arg(Messaggi[MsgProduzione].Valore[3]);
    ASSERT_NO_FATAL_FAILURE(Sospendi());
    ASSERT_NO_FATAL_FAILURE((this->*c.scollega)());

    const std::vector<QString> testi = ChiudiProgramma({c.risposta});

    ASSERT_EQ(testi.size(), 1u);
    EXPECT_EQ(testi[0], Testo(9) + QStringLiteral("\r\n\r\n") + car) << "the car named, and how to restore it";
    EXPECT_FALSE(Testo(9).isEmpty());
    EXPECT_EQ(Chiuso(), c.chiude);
    EXPECT_EQ(SospensioniSalvate(), 1u) << "kept for the car's next connection";
    EXPECT_EQ(BitAuto(), 0);
}

INSTANTIATE_TEST_SUITE_P(Modi, ChiusuraScollegata, ::testing::ValuesIn(CasiChiusuraScollegata),
                         [](const auto& i) { return "caso" + std::to_string(i.index); });

// Closed leaving the suspension on the car; a later run of the program
// brings the reminder back at that car's connection while the car holds it.
TEST_F(PromemoriaAdattamento, ASuspensionLeftAtTheCloseComesBackAtTheNextRunsConnection)
{
    ASSERT_NO_FATAL_FAILURE(Collega(ScenarioDataPrecedente(), BitAdattamentoObd));
    ASSERT_NO_FATAL_FAILURE(Sospendi());
    ASSERT_EQ(ChiudiProgramma({QMessageBox::No}).size(), 1u);
    ASSERT_TRUE(Chiuso());

    // The next run: nothing of this one in memory but what it keeps on disk.
    const QString impostazioni = CartellaImpostazioni;
    mdi.reset();
    FinestraPrincipale = nullptr;
    ReimpostaGlobaliCiclo();
    ReimpostaGlobaliGuardiaAdattamento();
    FlagChiusura = 0;
    StatoComunicazione = 0;
    RichiestaPendente = 0;
    CartellaImpostazioni = impostazioni;
    CaricaSospensioniLasciate();

    // Another car first: not its suspension; the first car's is kept.
    ASSERT_NO_FATAL_FAILURE(
        Collega(ScenarioAltraCentralina(dir, QByteArray::fromHex("0B0007001A0B14001901068000000000")), BitAdattamentoObd));
    EXPECT_FALSE(PromemoriaInVista());
    EXPECT_EQ(SospensioniSalvate(), 1u);
    EXPECT_TRUE(ChiudiProgramma({QMessageBox::Cancel}).size() == 1u) << "the close names the car that keeps it";
    ASSERT_FALSE(Chiuso());

    // The car again, still without its adaptation: the reminder, and Restore.
    ASSERT_NO_FATAL_FAILURE(Collega(ScenarioDataPrecedente(), 0));
    ASSERT_TRUE(PromemoriaInVista());
    Ripristina();
    Aggiorna(4);
    EXPECT_EQ(BitAuto(), BitAdattamentoObd);
    EXPECT_EQ(SospensioniSalvate(), 0u) << "nothing left suspended on a car";
    EXPECT_TRUE(ChiudiProgramma({}).empty()) << "nothing to ask at the close";
    EXPECT_TRUE(Chiuso());
}

// --- the program's own periodic reads give way ------------------------------------

// The fitter reads the question while the small OBD map posts its read every
// 2 s (the tick that would take it waits for the question): Yes goes first.
TEST_F(PromemoriaAdattamento, YesGoesPastTheSmallMapsReadPostedWhileTheQuestionWasRead)
{
    ASSERT_NO_FATAL_FAILURE(Collega(ScenarioDataPrecedente(), BitAdattamentoObd));
    ASSERT_NO_FATAL_FAILURE(ApriMappetta());
    const auto box = banco->box.mostrati.size();
    ASSERT_NO_FATAL_FAILURE(Sospendi([this] { LetturaMappetta(); }));
    EXPECT_EQ(banco->box.mostrati.size(), box) << "nothing refused";
}

// A map step with the small map's read in the slot goes first; with a
// request of the fitter's there, the press says why instead of doing nothing.
TEST_F(PromemoriaAdattamento, AMapStepGoesPastAPeriodicReadAndSaysWhyWhenTheSlotIsTaken)
{
    ASSERT_NO_FATAL_FAILURE(Collega(ScenarioDataPrecedente(), 0));
    ASSERT_NO_FATAL_FAILURE(ApriMappetta());
    mdi->SelezioneScheda(SchedaMatrice);
    Timer2Tick();
    auto* pagina = qobject_cast<FrmMatrix*>(Finestre.FrmMatrix.data());
    ASSERT_TRUE(pagina);
    pagina->GrdInj->setCurrentCell(2, 2);
    const TipoMappa prima = MappaCorrezione;

    ASSERT_NO_FATAL_FAILURE(LetturaMappetta());
    QTest::mouseClick(pagina->CmdUp, Qt::LeftButton);
    EXPECT_EQ(RichiestaPendente, RichiestaScriviMappa) << "the step went past the read";
    Aggiorna(4);
    EXPECT_NE(MappaCorrezione, prima) << "the step written";

    // A request of the fitter's own holds the slot: the step says why.
    const TipoMappa dopo = MappaCorrezione;
    const auto box = banco->box.mostrati.size();
    RichiestaPendente = RichiestaScriviMessaggio3;
    ASSERT_TRUE(pagina->CmdUp->isEnabled());
    ASSERT_TRUE(pagina->CmdUndo->isEnabled());
    QTest::mouseClick(pagina->CmdUp, Qt::LeftButton);
    QTest::mouseClick(pagina->CmdUndo, Qt::LeftButton);
    EXPECT_EQ(RichiestaPendente, RichiestaScriviMessaggio3);
    EXPECT_EQ(MappaCorrezione, dopo);
    ASSERT_EQ(banco->box.mostrati.size(), box + 2);
    EXPECT_EQ(banco->box.mostrati[box].testo, Lingue.TestoSezione(QStringLiteral("[Frm_Matrix]"), 16));
    EXPECT_FALSE(banco->box.mostrati[box].testo.isEmpty());
    RichiestaPendente = 0;
}

// --- a press during the program's own read --------------------------------------

// What the fitter presses while the dispatcher carries out the small map's
// read: the suspension's Yes, Restore, or Yes at the program's close.
enum class Pressione { Si, Ripristino, SiAllaChiusura };

struct CasoDuranteLettura {
    const char* nome;
    Pressione pressione;
    bool lineaPersa; // the ECU goes silent in the same read
};

class DuranteLettura : public PromemoriaAdattamento, public ::testing::WithParamInterface<CasoDuranteLettura> {};

const CasoDuranteLettura CasiDuranteLettura[] = {
    {"Yes waits for the read, then suspends", Pressione::Si, false},
    {"Restore waits for the read, then restores", Pressione::Ripristino, false},
    {"the close's Yes waits for the read, restores, then closes", Pressione::SiAllaChiusura, false},
    {"Yes dropped: the line lost in the read", Pressione::Si, true},
    {"Restore dropped: the line lost in the read", Pressione::Ripristino, true},
    {"the close's Yes dropped: the line lost in the read", Pressione::SiAllaChiusura, true},
};

// The answer is never lost to the read: it goes right after it, before any
// further periodic read; when the car is lost in the read it is dropped,
// nothing of it is left for a later write, and the fitter is told.
TEST_P(DuranteLettura, ThePressWaitsForTheReadAndGoesRightAfterIt)
{
    const CasoDuranteLettura& c = GetParam();
    ASSERT_NO_FATAL_FAILURE(Collega(ScenarioDataPrecedente(), BitAdattamentoObd));
    ASSERT_NO_FATAL_FAILURE(ApriMappetta());
    if (c.pressione == Pressione::Si) {
        // A step of the compensation page goes to the guard at once (a map
        // press finds the read in the slot and says so first).
        mdi->SelezioneScheda(SchedaCompensazioni);
        Timer2Tick();
    } else {
        ASSERT_NO_FATAL_FAILURE(Sospendi());
    }
    const auto box = banco->box.mostrati.size();

    bool domanda = false;
    ASSERT_NO_FATAL_FAILURE(DuranteLetturaMappetta([&] {
        switch (c.pressione) {
        case Pressione::Si:
            domanda = PassoCompensazioneSi();
            break;
        case Pressione::Ripristino:
            Ripristina();
            break;
        case Pressione::SiAllaChiusura:
            banco->box.risposte = {QMessageBox::Yes};
            mdi->close();
            break;
        }
        if (c.lineaPersa)
            ecu().unplug();
    }));
    if (c.pressione == Pressione::Si)
        EXPECT_TRUE(domanda) << "the adaptation question";
    std::vector<std::string> testi;
    for (auto i = box; i < banco->box.mostrati.size(); ++i)
        testi.push_back(banco->box.mostrati[i].testo.toStdString());
    std::vector<std::string> attesi;
    if (c.pressione == Pressione::SiAllaChiusura)
        attesi.push_back(Testo(8).toStdString());

    if (c.lineaPersa) {
        ASSERT_EQ(FlagRicercaEcu, 1) << "the line lost in the read";
        // The read's own word on its failure, then the press's.
        attesi.push_back(Lingue.Voce(29).toStdString());
        attesi.push_back(Testo(c.pressione == Pressione::Si ? 6 : 7).toStdString());
        EXPECT_EQ(testi, attesi) << "the fitter told";
        EXPECT_NE(RichiestaPendente, RichiestaScriviMessaggio2);
        EXPECT_TRUE(ModificheVuote(ModificheMessaggio2)) << "no edit left for a later write of message 2";
        EXPECT_FALSE(Chiuso());
        EXPECT_FALSE(ChiusuraDopoRichiesta) << "the close that waited for the restore stays";
        if (c.pressione == Pressione::Si) {
            EXPECT_EQ(BitAuto(), BitAdattamentoObd) << "nothing suspended";
            EXPECT_FALSE(Avviso() && Avviso()->isVisible()) << "nothing to restore";
            EXPECT_EQ(SospensioniSalvate(), 0u) << "nothing remembered";
        } else {
            EXPECT_EQ(BitAuto(), 0) << "still suspended";
            EXPECT_TRUE(PromemoriaInVista()) << "the reminder is up again";
            EXPECT_EQ(SospensioniSalvate(), 1u);
        }
        if (c.pressione == Pressione::SiAllaChiusura) {
            EXPECT_TRUE(mdi->Timer2.isActive()) << "the live display runs again";
            mdi->Timer2.stop();
        }
        return;
    }

    EXPECT_EQ(testi, attesi) << "nothing refused";
    ASSERT_EQ(RichiestaPendente, RichiestaScriviMessaggio2) << "the press is the next request";
    // The small map's next read finds the slot taken: the write goes first.
    banco->Avanza(2100);
    Timer2Tick();
    EXPECT_EQ(RichiestaPendente, RichiestaScriviMessaggio2);
    EXPECT_FALSE(Chiuso());
    Tick();
    EXPECT_NE(RichiestaPendente, RichiestaScriviMessaggio2) << "written";
    if (c.pressione == Pressione::Si) {
        EXPECT_EQ(BitAuto(), 0) << "the car's adaptation suspended";
        Aggiorna(4);
        EXPECT_TRUE(PromemoriaInVista());
        EXPECT_EQ(SospensioniSalvate(), 1u) << "remembered with the car";
        return;
    }
    EXPECT_EQ(BitAuto(), BitAdattamentoObd) << "the car's adaptation on again";
    if (c.pressione == Pressione::SiAllaChiusura) {
        EXPECT_TRUE(Chiuso()) << "closed after the write";
        return;
    }
    Aggiorna(4);
    EXPECT_FALSE(Avviso()->isVisible());
    EXPECT_EQ(SospensioniSalvate(), 0u);
}

INSTANTIATE_TEST_SUITE_P(Casi, DuranteLettura, ::testing::ValuesIn(CasiDuranteLettura),
                         [](const auto& i) { return "caso" + std::to_string(i.index); });

} // namespace
