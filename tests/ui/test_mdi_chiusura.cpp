// Closing the main window, with the simulated ECU behind the link: the
// user's close is deferred, the program's close tells the communication
// process to end and unloads every window in order; nothing closes during a
// firmware update.
#include "FixtureMdi.h"

#include "cycle/Richieste.h"
#include "ecu/Mappa.h"
#include "ecu/Transazione.h"
#include "files/FileConfigurazione.h"
#include "sim/SimEcu.h"
#include "support/BancoSim.h"
#include "support/OrologioAzione.h"
#include "ui/shell/FrmMisc.h"
#include "ui/shell/PaginaPopup.h"

#include <QCoreApplication>
#include <QPushButton>
#include <QTest>
#include <QToolButton>

#include <string>
#include <vector>

namespace {

// Writes down the object name of every window that gets a close event.
class RegistroChiusure : public QObject {
public:
    explicit RegistroChiusure(std::vector<std::string>& nomi) : nomi(nomi) {}
    bool eventFilter(QObject* o, QEvent* e) override
    {
        if (e->type() == QEvent::Close)
            nomi.push_back(o->objectName().toStdString());
        return false;
    }

private:
    std::vector<std::string>& nomi;
};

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
            FlagChiusura = 0;        // nothing is sent while a close is pending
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
    // Each window's close, in the order they come.
    std::vector<std::string> scaricate;
    RegistroChiusure registro(scaricate);
    for (const QString& nome : OrdineScaricamento())
        if (QWidget* w = CercaFinestra(nome, mdi.get()))
            w->installEventFilter(&registro);
    // A pop-up open at the close: its close runs while the main pages go.
    SelezioneScheda(3);
    RichiestaPendente = 0;

    StatoComunicazione = 2;
    FlagChiusura = 1;
    Timer1Tick(); // the cycle's close: state 5, then the unload from code
    EXPECT_EQ(StatoComunicazione, 5);
    EXPECT_EQ(Comandi(), std::vector<int>{1});
    EXPECT_FALSE(Finestre.FrmInjSetPopUp);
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

TEST_F(ChiusuraMdi, TheCloseFromInsideAPagesWaitLetsThePageFinish)
{
    // The user has closed the main window; the compensation tables' close
    // box waits, and the cycle's tick that is due in that wait unloads.
    MatSoglie[15] = 0x00;
    SelezioneScheda(12);
    SelezioneScheda(8);
    QPointer<PaginaPopup> compensa = qobject_cast<PaginaPopup*>(Finestre.FrmCompensa.data());
    ASSERT_TRUE(compensa);
    FlagChiusura = 1;
    StatoComunicazione = 2;
    mdi->Timer1.setInterval(0);
    mdi->Timer1.start();
    QTest::mouseClick(compensa->CmdChiudi(), Qt::LeftButton);
    EXPECT_EQ(StatoComunicazione, 5);
    EXPECT_FALSE(mdi->isVisible());
    EXPECT_EQ(Comandi(), std::vector<int>{1});
    // The page finished its close box (back to the map page, now gone) and
    // went out of sight; it is destroyed with the main window.
    ASSERT_TRUE(compensa);
    EXPECT_TRUE(compensa->isHidden());
    EXPECT_FALSE(Finestre.FrmCompensa);
    mdi.reset();
    EXPECT_FALSE(compensa);
}

// End to end: the close box pressed while "Open all" writes a configuration
// file into the simulated ECU.
class ChiusuraDuranteScrittura : public FixtureMdi {
protected:
    // Every configuration area of the ECU, in its memory and stored.
    static std::vector<QByteArray> Aree(BancoSim& b)
    {
        std::vector<QByteArray> v;
        for (const char* nome : {"map", "block", "rpmvector", "tinjvector", "petrol", "gas", "result", "histogram"})
            for (const QString& area : {QString::fromLatin1(nome), QStringLiteral("nv:") + QLatin1String(nome)})
                v.push_back(b.ecu().area(area));
        for (int m : {2, 3, 5, 6, 7, 8, 9, 11, 12, 13, 14, 15})
            for (const QString& prefisso : {QStringLiteral("msg"), QStringLiteral("nv:msg")})
                v.push_back(b.ecu().area(prefisso + QString::number(m)));
        return v;
    }
    // Connected as the search leaves it: what the write reads of the program's copies.
    static void Connetti(BancoSim& b)
    {
        ASSERT_TRUE(b.Connetti());
        for (int m : {2, 3, 5})
            ASSERT_TRUE(Transazione::LeggiMessaggio(m)) << m;
    }
};

TEST_F(ChiusuraDuranteScrittura, ACloseDuringOpenAllLetsTheWholeFileInThenCloses)
{
    const QString file = QStringLiteral(APP_DIR "/lng/03_cng_2bar.xar");
    PathConfigDefault = QStringLiteral(APP_DIR "/lng/01_lpg_1bar_Rovodu34.xar");
    // What the whole file leaves in an ECU like the one below.
    std::vector<QByteArray> prima, attese;
    double durata = 0;
    {
        BancoSim r;
        Connetti(r);
        prima = Aree(r);
        RichiestaPendente = RichiestaCaricaFile;
        const double t0 = r.orologio.Usec();
        ASSERT_TRUE(ScriviConfigurazioneInEcu(file));
        durata = r.orologio.Usec() - t0;
        RichiestaPendente = 0;
        ASSERT_TRUE(r.box.mostrati.empty());
        attese = Aree(r);
    }
    ASSERT_NE(attese, prima);
    ASSERT_GT(durata, 1e6) << "a write long enough to be closed in";

    BancoSim b;
    Carica();
    Connetti(b);
    FlagRicercaEcu = 0;
    // "Open all" on the miscellaneous page with the file chosen.
    SelezioneScheda(SchedaMisc);
    auto* misc = qobject_cast<FrmMisc*>(Finestre.FrmMisc.data());
    ASSERT_TRUE(misc);
    misc->MostraArchivio = [&] { FileDaCaricare = file; };
    // The write into the ECU, confirmed.
    b.box.risposte = {QMessageBox::Yes};
    QTest::mouseClick(misc->CmdApriTutto, Qt::LeftButton);
    ASSERT_EQ(RichiestaPendente, RichiestaCaricaFile);
    ASSERT_EQ(b.box.mostrati.size(), 1u);
    ASSERT_EQ(b.box.mostrati[0].pulsanti, QMessageBox::Yes | QMessageBox::No);
    b.box.mostrati.clear();

    // A third into the write the fitter presses the close box.
    OrologioAzione orologio;
    orologio.base = &b.orologio;
    orologio.alPasso = -1;
    const double inizio = b.orologio.Usec();
    orologio.dalMomento = inizio + durata / 3;
    bool rifiutata = false;
    orologio.azione = [&] { rifiutata = !mdi->close(); };
    ImpostaOrologio(&orologio);
    mdi->Timer2.start();
    Timer1Tick();
    ImpostaOrologio(&b.orologio);

    EXPECT_TRUE(rifiutata) << "the close came during the write";
    EXPECT_GT(b.orologio.Usec(), inizio + durata * 0.9) << "the write went on after the close";
    EXPECT_TRUE(b.box.mostrati.empty()) << (b.box.mostrati.empty() ? "" : b.box.mostrati[0].testo.toStdString());
    EXPECT_EQ(Aree(b), attese);
    // Then the program closed.
    EXPECT_EQ(StatoComunicazione, 5);
    EXPECT_FALSE(mdi->isVisible());
    EXPECT_FALSE(Finestre.FrmMisc);
    EXPECT_FALSE(mdi->Timer2.isActive());
    EXPECT_FALSE(ChiusuraDopoRichiesta);
}

TEST_F(ChiusuraDuranteScrittura, ACloseWithAMapWritePostedLetsItGoOutFirst)
{
    BancoSim b;
    Carica();
    Connetti(b);
    FlagRicercaEcu = 0;
    const int byte = 23 * 5 + 3;
    const char prima = b.ecu().ram().map[byte];
    // A map edit posted, the close box before the tick has written it.
    ASSERT_EQ(LeggiMappa(MappaCorrezione, MatSoglie), 0);
    MappaCorrezioneUndo = MappaCorrezione;
    MappaCorrezione.Byte[std::size_t(byte)] = uint8_t(prima + 1);
    ASSERT_TRUE(RichiediOperazione(RichiestaScriviMappa, true));
    EXPECT_FALSE(mdi->close());
    EXPECT_EQ(FlagChiusura, 0);
    EXPECT_TRUE(ChiusuraDopoRichiesta);
    EXPECT_FALSE(mdi->Timer2.isActive());
    Timer1Tick();
    EXPECT_EQ(b.ecu().ram().map[byte], char(prima + 1));
    EXPECT_EQ(StatoComunicazione, 5);
    EXPECT_FALSE(mdi->isVisible());
    EXPECT_TRUE(b.box.mostrati.empty());
}

} // namespace
