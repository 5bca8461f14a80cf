// Page selection on the real main window with its pages: the windows
// in sight afterwards, the calls into the pages (before or after their
// window is shown), the tab captions, the controls made visible or enabled.
#include "FixtureMdi.h"

#include "cycle/Richieste.h"
#include "ui/shell/PaginaPopup.h"

#include <QRadioButton>
#include <map>
#include <set>
#include <string>
#include <vector>

namespace {

// The windows that InVista looks at. A window left out of this list never counts as in sight, so a
// page that also showed it would go unnoticed here.
const char* const PagineFinestre[] = {
    "FrmGenerale", "FrmLogger",   "FrmConfig", "FrmInjSetPopUp", "FrmSeqInj",     "FrmLevelPopUp", "FrmMisc",
    "FrmError",    "FrmService",  "FrmRetta",  "FrmMatrix",      "FrmMatSim",     "FrmFirmware",   "FrmCompensa",
    "FrmAutoTuning", "FrmConfLambda", "FrmObd", "FrmTuning",     "FrmMapAdat",    "FrmParam"};

// Loads the main window and swaps each hook in Pagine for a recorder. It also sets the port, the
// two identifiers and the communication state that the hooks' argument checks compare against.
class SelezioneMdi : public FixtureMdi {
protected:
    void SetUp() override
    {
        FixtureMdi::SetUp();
        // The hooks below are assigned after Carica, so they replace any hook that Carica installs
        // in Pagine.
        Carica();
        // Every page call writes its name, with "+" when its window is in
        // sight at that moment and "-" when not.
        auto rec = [this](const char* nome, const char* finestra) {
            // nome and finestra point to string literals, so capturing the pointers by value keeps
            // them valid for as long as the hook lives.
            return [this, nome, finestra] {
                // The window is looked up when the hook is called, not when the hook is built, so
                // the sign gives the window's state at the moment of the call. A window that is
                // not found counts as "-".
                QWidget* w = CercaFinestra(QString::fromLatin1(finestra));
                // isHidden reads the widget's own hidden flag only. A window that was shown counts
                // as "+" even when one of its parents is not visible.
                chiamate.push_back(std::string(nome) + (w && !w->isHidden() ? "+" : "-"));
            };
        };
        Pagine.FrmGenerale_CaricaLingua_Gen = rec("Gen.CaricaLingua_Gen", "FrmGenerale");
        Pagine.FrmConfig_AggiornaSelezioni = rec("Config.AggiornaSelezioni", "FrmConfig");
        // Hooks that take arguments check them first and then record. A failed EXPECT still
        // records the call, so the order check in the tests is not disturbed.
        Pagine.FrmInjSetPopUp_AggiornaSelezioni = [f = rec("Inj.AggiornaSelezioni", "FrmInjSetPopUp")](bool tutte) {
            EXPECT_TRUE(tutte);
            f();
        };
        Pagine.FrmSeqInj_AggiornaSelezioni = rec("Seq.AggiornaSelezioni", "FrmSeqInj");
        Pagine.FrmLevelPopUp_CaricaSoglieLivello = rec("Level.CaricaSoglieLivello", "FrmLevelPopUp");
        Pagine.FrmMisc_SettaPortaDiComunicazione = [f = rec("Misc.SettaPorta", "FrmMisc")](int porta) {
            // 5 is the value given to PortaInUso at the end of SetUp.
            EXPECT_EQ(porta, 5);
            f();
        };
        Pagine.FrmMisc_VisualizzaDatiCentralina = [f = rec("Misc.VisualizzaDatiCentralina", "FrmMisc")](
                                                      const QByteArray& ecu, const QByteArray& img) {
            // The same literals are placed in Messaggi[0].Risposta and IdFirmwareImmagine below.
            EXPECT_EQ(ecu, QByteArray("ECU-ID"));
            EXPECT_EQ(img, QByteArray("IMG-ID"));
            f();
        };
        Pagine.FrmError_AggiornaAbilitazioni = rec("Error.AggiornaAbilitazioni", "FrmError");
        Pagine.FrmService_AggiornaVisualizzazioni = [f = rec("Service.AggiornaVisualizzazioni", "FrmService")](
                                                        bool tutto) {
            EXPECT_TRUE(tutto);
            f();
        };
        Pagine.FrmFirmware_CaricaVersioneCentralina = [f = rec("Firmware.CaricaVersione", "FrmFirmware")](
                                                          const QByteArray& ecu, const QByteArray& img) {
            EXPECT_EQ(ecu, QByteArray("ECU-ID"));
            EXPECT_EQ(img, QByteArray("IMG-ID"));
            f();
        };
        Pagine.FrmMatrix_CaricaAssiInMatrice = rec("Matrix.CaricaAssi", "FrmMatrix");
        Pagine.FrmMatrix_CambiaTipoGriglia = rec("Matrix.CambiaTipoGriglia", "FrmMatrix");
        Pagine.FrmMatSim_CaricaAssiInMatrice = rec("MatSim.CaricaAssi", "FrmMatSim");
        Pagine.FrmMatSim_CambiaTipoGriglia = rec("MatSim.CambiaTipoGriglia", "FrmMatSim");
        Pagine.FrmRetta_CalcolaPuntiDaTabellaCorrezioni = rec("Retta.CalcolaPunti", "FrmRetta");
        Pagine.FrmRetta_Ridisponi_TabMod = rec("Retta.Ridisponi", "FrmRetta");
        Pagine.FrmRetta_DeselezionaPuntiMod = rec("Retta.Deseleziona", "FrmRetta");
        Pagine.FrmCompensa_CaricaLingua = rec("Compensa.CaricaLingua", "FrmCompensa");
        Pagine.FrmCompensa_AggiornaTabelledaVettori = rec("Compensa.AggiornaTabelle", "FrmCompensa");
        Pagine.FrmConfLambda_AggiornaSelezioni = rec("Lambda.AggiornaSelezioni", "FrmConfLambda");
        Pagine.FrmObd_AggiornaSelezioniObd = rec("Obd.AggiornaSelezioniObd", "FrmObd");
        Pagine.FrmMapAdat_AggiornaSelezioni = rec("MapAdat.AggiornaSelezioni", "FrmMapAdat");
        Pagine.FrmTuning_AzzeraRiferimenti = rec("Tuning.AzzeraRiferimenti", "FrmTuning");
        Pagine.FrmTuning_AggiornaVisualizzazioni = rec("Tuning.AggiornaVisualizzazioni", "FrmTuning");
        Pagine.FrmParam_AggiornaSelezioni = rec("Param.AggiornaSelezioni", "FrmParam");
        // These hooks belong to no window in PagineFinestre, so they record without a visibility
        // sign. The logger click records its run index instead.
        Pagine.FrmLogger_OptRun_Click = [this](int i) { chiamate.push_back("Logger.OptRun_Click " + std::to_string(i)); };
        Pagine.FrmUpdate_AvviaLampeggio = [this] { chiamate.push_back("Update.AvviaLampeggio"); };
        // Each call keeps its whole caption list, so the tests can count how many times the tab
        // strip was set.
        Pagine.FrmSchermate_ImpostaSchede = [this](const QStringList& d) { schede.push_back(d); };
        PortaInUso = 5;
        Messaggi[0].Risposta = "ECU-ID";
        IdFirmwareImmagine = "IMG-ID";
        // State 2 is the online case. The offline cases further down change it to 4.
        StatoComunicazione = 2;
    }

    // The listed windows whose own hidden flag is off. Comparing sets ignores order and repeats.
    std::set<std::string> InVista() const
    {
        std::set<std::string> v;
        for (const char* nome : PagineFinestre)
            if (QWidget* w = CercaFinestra(QString::fromLatin1(nome)); w && !w->isHidden())
                v.insert(nome);
        return v;
    }

    // Page calls in the order they happened, with their signs; cleared by each test before the
    // selection it checks.
    std::vector<std::string> chiamate;
    std::vector<QStringList> schede;
};

// One expected outcome: the page id, the windows in sight afterwards, and the page calls in order
// with their signs.
struct CasoPagina {
    int id;
    std::set<std::string> finestre;
    std::vector<std::string> chiamate;
};

TEST_F(SelezioneMdi, EachPageShowsItsWindowsWithItsCallsInOrder)
{
    const std::vector<CasoPagina> casi = {
        {0, {"FrmGenerale"}, {"Gen.CaricaLingua_Gen+"}},
        {1, {"FrmLogger"}, {}},
        {2, {"FrmConfig"}, {"Config.AggiornaSelezioni-"}},
        {3, {"FrmConfig", "FrmInjSetPopUp"}, {"Config.AggiornaSelezioni-", "Inj.AggiornaSelezioni-"}},
        {4, {"FrmConfig", "FrmLevelPopUp"}, {"Config.AggiornaSelezioni-", "Level.CaricaSoglieLivello-"}},
        {5, {"FrmAutoTuning"}, {}},
        {6, {"FrmRetta"}, {"Retta.CalcolaPunti+", "Retta.Ridisponi+", "Retta.Deseleziona+"}},
        {8, {"FrmCompensa"}, {"Compensa.CaricaLingua-", "Compensa.AggiornaTabelle-"}},
        {10, {"FrmMisc"}, {"Misc.SettaPorta+", "Misc.VisualizzaDatiCentralina+"}},
        {11, {"FrmGenerale", "FrmError"}, {"Gen.CaricaLingua_Gen+", "Error.AggiornaAbilitazioni+"}},
        {12, {"FrmMatrix"}, {"Matrix.CaricaAssi-", "Matrix.CambiaTipoGriglia-"}},
        {13, {"FrmFirmware"}, {"Firmware.CaricaVersione-"}},
        {17, {"FrmConfLambda"}, {"Lambda.AggiornaSelezioni+"}},
        {18, {"FrmMapAdat"}, {"MapAdat.AggiornaSelezioni-"}},
        {19, {"FrmObd", "FrmTuning"},
         {"Obd.AggiornaSelezioniObd+", "Tuning.AzzeraRiferimenti-", "Tuning.AggiornaVisualizzazioni-"}},
        {20, {"FrmParam"}, {"Param.AggiornaSelezioni+"}},
        {21, {"FrmGenerale", "FrmService"}, {"Gen.CaricaLingua_Gen+", "Service.AggiornaVisualizzazioni-"}},
        {22, {"FrmConfig", "FrmSeqInj"}, {"Config.AggiornaSelezioni-", "Seq.AggiornaSelezioni-"}},
        {23, {"FrmMatSim"}, {"MatSim.CaricaAssi-", "MatSim.CambiaTipoGriglia-"}},
    };
    // The first entry after the marker, plus 0, 1, 2, 19, 6, 7, 8, 11, 12, 13, 16.
    const QStringList didascalie = {"Tab 1",  "Tab 2",  "Tab 3",  "Tab 20", "Tab 7",   "Tab 8",
                                    "Tab 9",  "Tab 12", "Tab 13", "Tab 14", "Tab 17",  "*** Free"};
    for (const CasoPagina& c : casi) {
        SCOPED_TRACE(c.id);
        // From a page that shares no window with the one selected.
        const int da = c.id == 5 ? 1 : 5;
        // Page 5 shows only FrmAutoTuning, and no other case lists that window. Starting from 5
        // therefore means every window checked must be brought up by the selection itself. Page 5
        // starts from page 1, whose only window is FrmLogger.
        SelezioneScheda(da);
        // Cleared after the first selection, which may post a request of its own (page 3 does).
        // The last check then sees only what the selected page posted.
        RichiestaPendente = 0;
        // Shown before every selection, so the check further down proves that the selection hides
        // it.
        Finestre.FrmUpdate->show();
        // Set to 1 so that finding 0 afterwards proves the selection cleared it.
        NonChiedereAdattativita = 1;
        // Both logs are emptied after the first selection, so only the calls of the selection
        // under test are compared.
        chiamate.clear();
        schede.clear();
        SelezioneScheda(c.id);
        EXPECT_EQ(SchedaCorrente, c.id);
        EXPECT_EQ(InVista(), c.finestre);
        std::vector<std::string> attese = c.chiamate;
        EXPECT_EQ(chiamate, attese);
        EXPECT_TRUE(Finestre.FrmBar->isVisible());
        EXPECT_FALSE(Finestre.FrmUpdate->isVisible());
        EXPECT_EQ(NonChiedereAdattativita, 0);
        // ASSERT stops the case before schede[0] is read from an empty vector. The strip is
        // expected to be set exactly once per selection.
        ASSERT_EQ(schede.size(), 1u);
        EXPECT_EQ(schede[0], didascalie);
        // Page 3 reads message 3 again, without the busy indicator.
        EXPECT_EQ(RichiestaPendente, c.id == 3 ? RichiestaLeggiMessaggio3 : 0);
    }
}

TEST_F(SelezioneMdi, MapViewsCarryTheirTagAndPageEightKeepsTheViewBelow)
{
    // The Tag property each map window is expected to carry after the page is selected.
    struct Caso {
        int id;
        const char* tagMatrix;
        const char* tagMatSim;
    };
    // The cases run in the order 6, 12, 23. The last one leaves page 23 in front, and the page 8
    // checks after the loop depend on that.
    for (const Caso c : {Caso{6, "0", "0"}, Caso{12, "1", "0"}, Caso{23, "0", "1"}}) {
        SCOPED_TRACE(c.id);
        SelezioneScheda(c.id);
        EXPECT_EQ(Finestre.FrmMatrix->property("Tag").toString(), QLatin1String(c.tagMatrix));
        EXPECT_EQ(Finestre.FrmMatSim->property("Tag").toString(), QLatin1String(c.tagMatSim));
    }
    // Page 8 from 23: the simplified map stays under the compensation pop-up.
    SelezioneScheda(8);
    // Coming from page 5 the table case for page 8 shows only FrmCompensa. Coming from page 23,
    // FrmMatSim stays in sight as well.
    EXPECT_EQ(InVista(), (std::set<std::string>{"FrmMatSim", "FrmCompensa"}));
    EXPECT_EQ(Finestre.FrmMatrix->property("Tag").toString(), QStringLiteral("0"));
    // Still the values that page 23 left.
    EXPECT_EQ(Finestre.FrmMatSim->property("Tag").toString(), QStringLiteral("1"));
    // The pop-up is centred over the client area, 450 twips above centre,
    // then moved in by as little as keeps it inside the page area.
    const QWidget* p = Finestre.FrmCompensa;
    const QWidget* area = mdi->AreaClient();
    // 30 pixels is the 450 twips of the comment above (450 / 30 = 15). std::max gives 0 when the
    // pop-up is larger than the area. For example, an area of 1000 x 700 and a pop-up of 682 x 569
    // give x = 159 and y = 65 - 30 = 35.
    const QRect centrato(std::max(0, (area->width() - p->width()) / 2),
                         std::max(0, (area->height() - p->height()) / 2 - 30), p->width(), p->height());
    // Whatever move DentroPagina makes, the next line also requires the pop-up to lie wholly
    // inside FrmGenerale.
    EXPECT_EQ(p->geometry(), DentroPagina(centrato, Finestre.FrmGenerale->geometry()));
    EXPECT_TRUE(Finestre.FrmGenerale->geometry().contains(p->geometry()));
}

TEST_F(SelezioneMdi, PageThreeReReadsMessageThreeOnlyOnlineWithAnEmptySlot)
{
    struct Caso {
        int stato;
        int32_t prima;
        int32_t dopo;
    };
    // The cases are: online with an empty slot, where the read is posted; state 4, where nothing
    // is posted; and a request 7 already waiting, which stays as it is because the slot holds only
    // one request.
    for (const Caso c : {Caso{2, 0, RichiestaLeggiMessaggio3}, Caso{4, 0, 0}, Caso{2, 7, 7}}) {
        // Makes each trace distinct: (2, 7) gives 207 and (4, 0) gives 400.
        SCOPED_TRACE(c.stato * 100 + c.prima);
        StatoComunicazione = c.stato;
        RichiestaPendente = c.prima;
        chiamate.clear();
        SelezioneScheda(3);
        EXPECT_EQ(RichiestaPendente, c.dopo);
        // The re-read must come without the busy indicator's call.
        EXPECT_EQ(std::count(chiamate.begin(), chiamate.end(), "Update.AvviaLampeggio"), 0);
        // Selecting the page in front again runs every step again.
        SelezioneScheda(0);
    }
}

TEST_F(SelezioneMdi, TabCaptionsAreEmptyWithoutTheMarker)
{
    // The tab strip looks for its marker when it loads.
    mdi.reset();
    // Rewritten before the window is loaded again, because the marker is only looked for at load
    // time.
    ScriviDizionario(false);
    Carica();
    // Installed again after this Carica, just as SetUp does after the first one.
    Pagine.FrmSchermate_ImpostaSchede = [this](const QStringList& d) { schede.push_back(d); };
    schede.clear();
    SelezioneScheda(2);
    ASSERT_EQ(schede.size(), 1u);
    ASSERT_EQ(schede[0].size(), 12);
    for (int k = 0; k < 11; ++k)
        EXPECT_TRUE(schede[0][k].isEmpty()) << k;
    // The last caption does not depend on the marker.
    EXPECT_EQ(schede[0][11], QStringLiteral("*** Free"));
}

// The controls that a selection makes visible or enabled, on the pages'
// children of those names (invisible, disabled at first).
struct CasoControllo {
    // The page to select.
    int id;
    // The page window, found by name, that holds the control.
    const char* finestra;
    const char* controllo;
    bool visibile; // expected visibility
    bool abilitato; // expected enabled state
};

TEST_F(SelezioneMdi, NamedControlsOfThePagesAreShownOrEnabled)
{
    const std::vector<CasoControllo> casi = {
        {2, "FrmConfig", "LblIsteresi", true, false},        {2, "FrmConfig", "CmbTipoSensMap", true, false},
        {1, "FrmLogger", "CmdEsporta", true, false},         {1, "FrmLogger", "OptRun_0", false, true},
        {10, "FrmMisc", "CmdReplay", true, false},           {10, "FrmMisc", "LblPlayBack", true, false},
        {21, "FrmService", "CmdTPetrol", true, false},       {21, "FrmService", "LblService", true, false},
        {8, "FrmCompensa", "GrdPres", true, false},          {8, "FrmCompensa", "LblRipristina", true, false},
        {12, "FrmMatrix", "CmdChgAxis", true, false},        {12, "FrmMatrix", "GrdInj", false, true},
        {12, "FrmMatrix", "CmdTableComp", false, true},      {12, "FrmMatrix", "ChkSIM", true, false},
        {23, "FrmMatSim", "GrdSmall", false, true},          {23, "FrmMatSim", "Chk64", true, false},
        {6, "FrmRetta", "CmdSwictMap", true, false},         {6, "FrmMatrix", "CmdSwictMap", true, false},
        {17, "FrmConfLambda", "CmbAbilEmula", true, false},  {17, "FrmConfLambda", "PctGrdLambda", true, false},
        {19, "FrmObd", "CmdMappetta", true, false},          {19, "FrmTuning", "LblTarget", true, false},
        {18, "FrmTuning", "ChkAdatStat", true, false},       {20, "FrmParam", "FrmParAdvanced", true, false},
        {20, "FrmParam", "CmbTempoMortoGas", true, false},
    };
    for (const CasoControllo& c : casi) {
        SCOPED_TRACE(std::string(c.finestra) + "." + c.controllo);
        QWidget* finestra = CercaFinestra(QString::fromLatin1(c.finestra));
        ASSERT_TRUE(finestra);
        // A real page already holds the control: that one is checked.
        QWidget* controllo = finestra->findChild<QWidget*>(QString::fromLatin1(c.controllo));
        // Marks a control this test made. That control is deleted afterwards, and a real one is
        // left in place.
        const bool nuovo = !controllo;
        if (nuovo) {
            controllo = new QWidget(finestra);
            controllo->setObjectName(QString::fromLatin1(c.controllo));
        }
        // Hidden and disabled before every selection, so both checks measure only what the
        // selection did, even when a real control is reused by a later case.
        controllo->hide();
        controllo->setEnabled(false);
        SelezioneScheda(c.id);
        // isHidden instead of isVisible: for page 6, FrmMatrix is not in sight, so isVisible would
        // be false for its CmdSwictMap even after the selection shows it.
        EXPECT_EQ(!controllo->isHidden(), c.visibile);
        EXPECT_EQ(controllo->isEnabled(), c.abilitato);
        if (nuovo)
            delete controllo;
        else
            controllo->setEnabled(true);
    }
    // Hidden by the selection: the map's message box, the column's OBD rows.
    const std::vector<CasoControllo> nascosti = {
        {12, "FrmMatrix", "TxtMsgMappa", false, true},
        {19, "FrmTuning", "CmdInfoMaxObd", false, true},
        {18, "FrmTuning", "CmdInfoOreAdat", false, true},
    };
    for (const CasoControllo& c : nascosti) {
        SCOPED_TRACE(std::string(c.finestra) + "." + c.controllo);
        // A new child, shown first, so finding it hidden proves the selection hid it.
        auto* controllo = new QWidget(CercaFinestra(QString::fromLatin1(c.finestra)));
        controllo->setObjectName(QString::fromLatin1(c.controllo));
        controllo->show();
        SelezioneScheda(c.id);
        EXPECT_TRUE(controllo->isHidden());
        delete controllo;
    }
}

TEST_F(SelezioneMdi, OfflineTheLoggerRunButtonsAreDisabledWithRunOneSelected)
{
    // Radio buttons with the same parent are auto-exclusive, so checking run1 unchecks run0.
    auto* run0 = new QRadioButton(Finestre.FrmLogger);
    run0->setObjectName(QStringLiteral("OptRun_0"));
    auto* run1 = new QRadioButton(Finestre.FrmLogger);
    run1->setObjectName(QStringLiteral("OptRun_1"));
    // run0 starts checked, so finding run1 checked shows that the selection moved the choice.
    run0->setChecked(true);
    StatoComunicazione = 4;
    chiamate.clear();
    SelezioneScheda(1);
    EXPECT_FALSE(run0->isEnabled());
    EXPECT_FALSE(run1->isEnabled());
    EXPECT_TRUE(run1->isChecked());
    // The selection calls the logger's click hook once, with run 1.
    EXPECT_EQ(chiamate, std::vector<std::string>{"Logger.OptRun_Click 1"});
    // Online again: selecting the same page enables both buttons once more.
    StatoComunicazione = 2;
    SelezioneScheda(1);
    EXPECT_TRUE(run0->isEnabled());
    EXPECT_TRUE(run1->isEnabled());
}

} // namespace
