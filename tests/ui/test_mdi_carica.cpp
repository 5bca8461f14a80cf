// The main window's load: the windows created, loaded and shown in their
// orders, the local start values, page 0, and the pop-up lock.
#include "FixtureMdi.h"

#include <QApplication>
#include <string>
#include <vector>

namespace {

// Log of every window's creation, load and show in order; cleared in SetUp so each test reads only
// its own load.
std::vector<std::string> registro;

// A window that writes down when it is made, loaded and shown.
class Registratore : public QWidget {
    Q_OBJECT
public:
    // The name from the window factory becomes objectName, so the load and show entries carry it
    // too.
    Registratore(const QString& nome, QWidget* parent) : QWidget(parent)
    {
        setObjectName(nome);
        registro.push_back("crea " + nome.toStdString());
    }
    // Q_INVOKABLE makes Carica reachable through the meta-object system without knowing this type.
    Q_INVOKABLE void Carica()
    {
        // The frame and the shadow are sent back and disabled right after
        // their own load, before the next window loads.
        std::string s = "carica " + objectName().toStdString();
        // The pointers are tested first, since these windows may not exist yet when earlier
        // windows load.
        if (Finestre.CornicePagina && !Finestre.CornicePagina->isEnabled())
            s += " (cornice off)";
        if (Finestre.OmbraPagina && !Finestre.OmbraPagina->isEnabled())
            s += " (ombra off)";
        registro.push_back(s);
    }

protected:
    // Logs every show event, so a window shown twice would appear twice.
    void showEvent(QShowEvent* e) override
    {
        registro.push_back("mostra " + objectName().toStdString());
        QWidget::showEvent(e);
    }
};

// Keeps log entries starting with prefisso, in order and without the prefix; rfind at position 0
// is a starts-with test, so "carica FrmBar" with "carica " gives "FrmBar".
std::vector<std::string> ConPrefisso(const std::string& prefisso)
{
    std::vector<std::string> v;
    for (const std::string& s : registro)
        if (s.rfind(prefisso, 0) == 0)
            v.push_back(s.substr(prefisso.size()));
    return v;
}

class CaricaMdi : public FixtureMdi {
protected:
    void SetUp() override
    {
        FixtureMdi::SetUp();
        registro.clear();
        // Every window the main window makes through the test factory becomes a Registratore
        // logging under its given name.
        FabbricaFinestreProva = [](const QString& nome, QWidget* parent) -> QWidget* {
            return new Registratore(nome, parent);
        };
        // The splash, language list and page 0 hooks also write to the log, so their place among
        // window entries can be checked.
        Pagine.FrmPrima_Mostra = [] { registro.push_back("splash"); };
        Pagine.FrmMisc_ElencaSelezionaLingue = [] { registro.push_back("lingue"); };
        Pagine.FrmGenerale_CaricaLingua_Gen = [] { registro.push_back("pagina 0"); };
    }
};

TEST_F(CaricaMdi, WindowsAreCreatedLoadedAndShownInTheirOrders)
{
    Carica();
    const std::vector<std::string> create = {
        "Frmtasti",      "FrmSchermate",  "FrmCommutatore", "FrmBar",       "FrmGenerale", "FrmMisc",
        "FrmRicercaPorta", "FrmConfig",   "FrmLogger",      "FrmInjSetPopUp", "FrmSeqInj", "FrmLevelPopUp",
        "FrmUpdate",     "FrmRetta",      "FrmError",       "FrmService",   "FrmFirmware", "FrmCompensa",
        "FrmAutoTuning", "FrmConfLambda", "FrmTuning",      "FrmMapAdat",   "FrmObd",      "OmbraPagina",
        "CornicePagina", "FrmMatrix",     "FrmMatSim",      "FrmParam"};
    EXPECT_EQ(ConPrefisso("crea "), create);
    const std::vector<std::string> caricate = {
        "Frmtasti",      "FrmSchermate",   "FrmCommutatore", "FrmGenerale",  "FrmBar",
        "FrmMisc",       "FrmRicercaPorta", "FrmConfig",     "FrmLogger",    "FrmInjSetPopUp",
        "FrmLevelPopUp", "FrmRetta",       "FrmError",       "FrmService",   "FrmFirmware",
        "FrmCompensa",   "FrmAutoTuning",  "FrmConfLambda",  "FrmTuning",    "FrmMapAdat",
        "FrmObd",        "CornicePagina",  "OmbraPagina (cornice off)", "FrmMatrix (cornice off) (ombra off)",
        "FrmMatSim (cornice off) (ombra off)", "FrmParam (cornice off) (ombra off)",
        "FrmSeqInj (cornice off) (ombra off)"};
    // Load order is not creation order: FrmGenerale before FrmBar, the frame before the shadow,
    // FrmSeqInj last and FrmUpdate never; the suffixes show the frame disabled from the shadow's
    // load on, and both disabled for the windows after.
    EXPECT_EQ(ConPrefisso("carica "), caricate);
    // The start windows, then page 0 shows the general page (already shown).
    const std::vector<std::string> mostrate = {"FrmUpdate", "Frmtasti",    "FrmSchermate", "FrmCommutatore",
                                               "FrmBar",    "FrmGenerale", "OmbraPagina",  "CornicePagina"};
    // FrmUpdate is shown and later hidden; FrmGenerale appears once, so showing page 0 adds no
    // second show event.
    EXPECT_EQ(ConPrefisso("mostra "), mostrate);

    // Frame and shadow behind every other window of the client area.
    const QObjectList figli = mdi->AreaClient()->children();
    // Indexes 0 and 1 in the client area's child list put the shadow and the frame below every
    // other child.
    EXPECT_EQ(figli.indexOf(Finestre.OmbraPagina.data()), 0);
    EXPECT_EQ(figli.indexOf(Finestre.CornicePagina.data()), 1);

    // Page 0, then the language list once; the busy indicator hidden again.
    EXPECT_EQ(SchedaCorrente, 0);
    EXPECT_TRUE(Finestre.FrmGenerale->isVisible());
    EXPECT_FALSE(Finestre.FrmUpdate->isVisible());
    EXPECT_EQ(ConPrefisso("lingue").size(), 1u);
    const auto p0 = std::find(registro.begin(), registro.end(), "pagina 0");
    const auto lingue = std::find(registro.begin(), registro.end(), "lingue");
    // The language list follows page 0 and is the last log entry of the load.
    EXPECT_LT(p0, lingue);
    EXPECT_EQ(lingue, registro.end() - 1);
}

TEST_F(CaricaMdi, LocalStartValuesAndBothTimers)
{
    // Values unlike those the load sets, so each expectation below proves the load wrote it.
    FattoreRpm = 0;
    FlagRicercaEcu = 0;
    SuffissoTitolo = QStringLiteral(" - [old] ");
    PassoRigheMappa = 128;
    MappettaAperta = 1;
    mdi = std::make_unique<MDIFrm>();
    mdi->Carica();
    EXPECT_TRUE(mdi->Timer1.isActive());
    EXPECT_TRUE(mdi->Timer2.isActive());
    // The cycle timer runs every 50 ms, the display tick every 100 ms.
    EXPECT_EQ(mdi->Timer1.interval(), 50);
    EXPECT_EQ(mdi->Timer2.interval(), 100);
    mdi->Timer1.stop();
    mdi->Timer2.stop();
    EXPECT_EQ(Messaggi[3].Valore[1], 8);
    EXPECT_EQ(Messaggi[3].Valore[0], 8);
    EXPECT_EQ(Messaggi[3].Valore[42], 1);
    EXPECT_EQ(Messaggi[5].Valore[6], 8);
    EXPECT_DOUBLE_EQ(FattoreRpm, 15'000'000.0);
    EXPECT_EQ(FlagRicercaEcu, 1);
    EXPECT_TRUE(SuffissoTitolo.isEmpty());
    EXPECT_EQ(PassoRigheMappa, 64);
    EXPECT_EQ(MappettaAperta, 0);
    EXPECT_TRUE(mdi->isMaximized());
}

TEST_F(CaricaMdi, TheSplashOnlyWhenTheLogoExists)
{
    for (bool logo : {false, true}) {
        SCOPED_TRACE(logo);
        registro.clear();
        // The img folder exists in both runs, so only the logo file decides the splash.
        QDir(dir.path()).mkpath(QStringLiteral("img"));
        if (logo)
            ASSERT_TRUE(ScriviFileProva(dir.filePath("img/logo.jpg"), "jpg"));
        Carica();
        // The splash must be the very first log entry, before any window is made, and appear once.
        const bool splash = !registro.empty() && registro.front() == "splash";
        EXPECT_EQ(splash, logo);
        EXPECT_EQ(ConPrefisso("splash").size(), logo ? 1u : 0u);
        // Each run loads a fresh main window.
        mdi.reset();
    }
}

TEST_F(CaricaMdi, PopUpLockTogglesExactlyTheSixMainWindows)
{
    Carica();
    // Six windows follow the lock; the five in restano stay enabled in every case.
    const std::vector<QWidget*> cambiano = {Finestre.FrmGenerale, Finestre.FrmSchermate, Finestre.FrmConfig,
                                            Finestre.FrmCommutatore, Finestre.FrmRetta, Finestre.FrmMatrix};
    const std::vector<QWidget*> restano = {Finestre.FrmMatSim, Finestre.FrmBar, Finestre.Frmtasti,
                                           Finestre.FrmLogger, Finestre.FrmParam};
    struct Caso {
        int flagChiusura;
        bool stato;
        bool atteso;
    };
    // With FlagChiusura 0 the argument sets the six windows' state; with 1 a false argument leaves
    // them enabled.
    for (const Caso c : {Caso{0, false, false}, Caso{0, true, true}, Caso{1, false, true}}) {
        SCOPED_TRACE(c.flagChiusura);
        for (QWidget* w : cambiano)
            w->setEnabled(true);
        FlagChiusura = c.flagChiusura;
        // Called through the page hook the pages use; the direct member call below takes the other
        // route.
        Chiama(Pagine.MDIFrm_AbilitaDisabilitaForm, c.stato);
        for (QWidget* w : cambiano)
            EXPECT_EQ(w->isEnabled(), c.atteso) << w->objectName().toStdString();
        for (QWidget* w : restano)
            EXPECT_TRUE(w->isEnabled()) << w->objectName().toStdString();
    }
    // With the flag at 1 a disabled window stays disabled too.
    Finestre.FrmGenerale->setEnabled(false);
    FlagChiusura = 1;
    mdi->AbilitaDisabilitaForm(true);
    EXPECT_FALSE(Finestre.FrmGenerale->isEnabled());
}

TEST_F(CaricaMdi, TheHourglassIsOneOverrideWhateverTheCalls)
{
    Carica();
    ASSERT_EQ(QApplication::overrideCursor(), nullptr);
    // Two true calls still push one override cursor: a single false call clears it, and a further
    // false finds nothing to remove.
    Chiama(Pagine.MDIFrm_Clessidra, true);
    Chiama(Pagine.MDIFrm_Clessidra, true); // a nested operation
    ASSERT_NE(QApplication::overrideCursor(), nullptr);
    EXPECT_EQ(QApplication::overrideCursor()->shape(), Qt::WaitCursor);
    Chiama(Pagine.MDIFrm_Clessidra, false);
    EXPECT_EQ(QApplication::overrideCursor(), nullptr);
    Chiama(Pagine.MDIFrm_Clessidra, false);
    EXPECT_EQ(QApplication::overrideCursor(), nullptr);
    // The window going leaves no hourglass behind.
    Chiama(Pagine.MDIFrm_Clessidra, true);
    // Destroying the main window with the hourglass on also removes the override.
    mdi.reset();
    EXPECT_EQ(QApplication::overrideCursor(), nullptr);
}

} // namespace

#include "test_mdi_carica.moc"
