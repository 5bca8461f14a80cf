// Closing the main window, with the simulated ECU behind the link: the
// user's close is deferred, the program's close tells the communication
// process to end and unloads every window in order; nothing closes during a
// firmware update.
#include "FixtureMdi.h"

#include "support/BancoSim.h"

#include <string>
#include <vector>

namespace {

class ChiusuraMdi : public FixtureMdi {
protected:
    void SetUp() override
    {
        FixtureMdi::SetUp();
        banco = std::make_unique<BancoSim>();
        Carica();
        ASSERT_TRUE(banco->Connetti(0));
        FlagRicercaEcu = 0;
        mdi->Timer2.start();
        banco->PulisciTraccia();
    }
    void TearDown() override
    {
        mdi.reset();
        banco.reset();
        FixtureMdi::TearDown();
    }
    std::vector<int> Comandi() const
    {
        std::vector<int> v;
        for (const QByteArray& r : banco->Richieste())
            v.push_back(static_cast<uint8_t>(r.at(2)));
        return v;
    }
    bool FinestreVive() const
    {
        for (const VoceFinestra& f : TabellaFinestre())
            if (!(Finestre.*(f.handle)))
                return false;
        return true;
    }
    std::unique_ptr<BancoSim> banco;
};

TEST_F(ChiusuraMdi, CloseTable)
{
    struct Caso {
        const char* nome;
        int stato;
        bool utente;
        bool processoAttivo;
        bool chiusa;
        int flagChiusura;
        bool timer2;
        std::vector<int> comandi;
    };
    const std::vector<Caso> casi = {
        {"user, firmware update", 6, true, true, false, 0, true, {}},
        {"program, firmware update", 6, false, true, false, 0, true, {}},
        {"user", 2, true, true, false, 1, false, {}},
        {"program, process running", 5, false, true, true, 1, false, {1}},
        {"program, process gone", 5, false, false, true, 1, false, {}},
    };
    for (const Caso& c : casi) {
        SCOPED_TRACE(c.nome);
        if (!mdi) {
            banco = std::make_unique<BancoSim>();
            Carica();
            ASSERT_TRUE(banco->Connetti(0));
            FlagRicercaEcu = 0;
            mdi->Timer2.start();
            banco->PulisciTraccia();
        }
        FlagChiusura = 0;
        StatoComunicazione = c.stato;
        if (!c.processoAttivo)
            banco->canale().Termina();
        if (c.utente)
            EXPECT_FALSE(mdi->close());
        else
            mdi->ChiudiDalProgramma();
        EXPECT_EQ(mdi->isVisible(), !c.chiusa);
        EXPECT_EQ(FlagChiusura, c.flagChiusura);
        EXPECT_EQ(mdi->Timer2.isActive(), c.timer2);
        EXPECT_EQ(Comandi(), c.comandi);
        EXPECT_EQ(FinestreVive(), !c.chiusa);
        if (c.chiusa) {
            mdi.reset();
            banco.reset();
            ReimpostaGlobaliCiclo(); // the end command goes once per run
        }
    }
}

TEST_F(ChiusuraMdi, TheProgramsCloseUnloadsTheWindowsInOrderAndSkipsTheNeverOpened)
{
    // The raw live-data window is open; play-back and value entry never were.
    auto* expert = new QWidget(mdi->AreaClient());
    expert->setObjectName(QStringLiteral("FrmExpert"));
    expert->show();
    // A window outside the list goes with the main window too.
    auto* mappetta = new QWidget(mdi.get(), Qt::Tool);
    mappetta->setObjectName(QStringLiteral("FrmMappetta"));
    mappetta->show();
    std::vector<std::string> scaricate;
    for (const QString& nome : OrdineScaricamento())
        if (QWidget* w = CercaFinestra(nome, mdi.get()))
            QObject::connect(w, &QObject::destroyed, [&scaricate, n = nome.toStdString()] { scaricate.push_back(n); });
    // A pop-up open at the close: its close runs while the main pages go.
    SelezioneScheda(3);
    RichiestaPendente = 0;

    StatoComunicazione = 2;
    FlagChiusura = 1;
    Timer1Tick(); // the cycle's close: state 5, then the unload from code
    EXPECT_EQ(StatoComunicazione, 5);
    EXPECT_EQ(Comandi(), std::vector<int>{1});
    const std::vector<std::string> attese = {
        "Frmtasti",       "FrmSchermate",  "FrmCommutatore", "FrmBar",        "FrmGenerale",   "FrmMisc",
        "FrmRicercaPorta", "FrmConfig",    "FrmLogger",      "FrmInjSetPopUp", "FrmSeqInj",    "FrmLevelPopUp",
        "FrmUpdate",      "FrmRetta",      "FrmError",       "FrmService",    "FrmFirmware",   "FrmCompensa",
        "FrmAutoTuning",  "FrmExpert",     "FrmConfLambda",  "FrmTuning",     "FrmObd",        "OmbraPagina",
        "CornicePagina",  "FrmMapAdat",    "FrmMatrix",      "FrmMatSim",     "FrmParam"};
    EXPECT_EQ(scaricate, attese);
    EXPECT_FALSE(mdi->isVisible());
    EXPECT_FALSE(mappetta->isVisible());
    // A second close request finds nothing left to do.
    mdi->FineSessione();
    EXPECT_EQ(Comandi(), std::vector<int>{1});
}

TEST_F(ChiusuraMdi, ASessionEndIsTheProgramsClose)
{
    // Unannounced: FlagChiusura is 0 and a pop-up holds the lock.
    SelezioneScheda(11);
    ASSERT_FALSE(Finestre.FrmGenerale->isEnabled());
    FlagChiusura = 0;
    mdi->FineSessione();
    EXPECT_EQ(FlagChiusura, 1);
    EXPECT_EQ(Comandi(), std::vector<int>{1});
    EXPECT_FALSE(mdi->isVisible());
    EXPECT_FALSE(Finestre.FrmError);
    EXPECT_FALSE(Finestre.FrmGenerale);
    // The pop-up lock after the close touches nothing.
    Chiama(Pagine.MDIFrm_AbilitaDisabilitaForm, true);
}

} // namespace
