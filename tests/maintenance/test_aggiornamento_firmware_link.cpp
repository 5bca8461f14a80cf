// The update and the link's failures: a time-out cancelled during the update
// fails only that step, and a communication process lost mid-flash is told
// with what the ECU holds before the program closes.
#include "FixtureFirmware.h"

#include "core/CanalePipe.h"
#include "core/Pipe.h"

namespace {

// A communication process that takes every request and never answers.
class CanaleMuto : public CanalePipe {
public:
    bool Avvia(const QString&) override { return true; }
    bool Attivo() override { return true; }
    bool Scrivi(const QByteArray&) override { return true; }
    QByteArray LeggiDisponibili() override { return QByteArray(); }
};

TEST(TimeOutNellAggiornamento, CancelFailsTheStepAndTheProgramStaysOnlyInState6)
{
    AssicuraApplicazione();
    struct Caso {
        int32_t stato;
        int chiusura;
    };
    for (const Caso c : {Caso{6, 0}, Caso{2, 1}}) {
        SCOPED_TRACE(c.stato);
        ReimpostaGlobaliCore();
        ReimpostaStatoPipe();
        OrologioFinto orologio;
        ImpostaOrologio(&orologio);
        CanaleMuto canale;
        ImpostaCanale(&canale);
        RegistroBox box;
        box.risposte = {QMessageBox::Retry, QMessageBox::Cancel};
        StatoComunicazione = c.stato;
        QByteArray r;
        EXPECT_EQ(InviaComando(CmdPipeTramaEcu, QByteArray::fromHex("4102030A4A"), 100000, r), PipeNessunaRisposta);
        ASSERT_EQ(box.mostrati.size(), 2u);
        EXPECT_EQ(box.mostrati[1].testo, "Error 007 - Time Out");
        EXPECT_EQ(FlagChiusura, c.chiusura);
        ImpostaCanale(nullptr);
        ImpostaOrologio(nullptr);
    }
    ReimpostaGlobaliCore();
}

class ProcessoPerso : public FixtureFirmware {};

TEST_F(ProcessoPerso, MidFlashTheEcuStateIsToldBeforeTheProgramCloses)
{
    ImpostazioniLink impostazioni = BancoSim::ImpostazioniBanco();
    impostazioni.guasti << "exit-on=0x08:5";
    banco = std::make_unique<BancoSim>(ScenarioDataPrecedente(), impostazioni);
    InstallaRicercaEcu();
    FlagRicercaEcu = 1;
    Tick();
    ASSERT_EQ(StatoComunicazione, 2);
    int chiusure = 0;
    Pagine.MDIFrm_Chiudi = [&] { ++chiusure; };

    const EsitoAggiornamento e = Aggiorna({QMessageBox::Yes});
    EXPECT_EQ(e.stato, StatoEcuDopo::ModoBoot);
    EXPECT_EQ(e.blocchiScritti, 4);
    const auto& box = banco->box.mostrati;
    ASSERT_EQ(box.size(), 3u);
    EXPECT_TRUE(box[1].testo.contains("communication process has ended")) << qPrintable(box[1].testo);
    EXPECT_TRUE(box[2].testo.contains(Lingue.TestoSezione(MarcatoreFirmware, 33))) << qPrintable(box[2].testo);
    EXPECT_EQ(FlagChiusura, 1);
    // The close waited for the update, and comes at the next tick.
    EXPECT_EQ(chiusure, 0);
    EXPECT_FALSE(AggiornamentoFirmwareInCorso);
    Timer1Tick();
    EXPECT_EQ(chiusure, 1);
    EXPECT_EQ(StatoComunicazione, 5);
}

} // namespace
