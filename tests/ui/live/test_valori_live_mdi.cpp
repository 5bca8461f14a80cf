// What the program shows as live in the real main window against the
// simulated ECU: the status bar, the general page's lamps and bars, the
// switch replica and the OBD page show the ECU's values while it answers in
// this connection; once the line is lost, or the program works offline,
// every value box reads " - - " and no lamp of the engine or the link is lit,
// whatever the window's size. The ECU information of the misc page names no
// car that is not there. Then every view of the car's values, against the
// car unplugged, offline, with a box holding the cycle past the bound of a
// fresh reading and at a firmware update's start: none shows a value or a
// lamp as live, and no control that acts on a reading stays enabled.
#include "maintenance/FixtureFirmwareMdi.h"
#include "support/Supporto.h"

#include "obd/TestiObd.h"
#include "core/ValoreCampo.h"
#include "core/ValoriLive.h"
#include "ecu/Commutazione.h"
#include "ecu/GuardiaAdattamento.h"
#include "ecu/Sequenza.h"
#include "ui/lambda/FrmConfLambda.h"
#include "ui/maintenance/FrmError.h"
#include "ui/maintenance/FrmService.h"
#include "ui/obd/FrmCalcoloVacuum.h"
#include "ui/obd/FrmTuning.h"
#include "ui/setup/FrmSeqInj.h"
#include "ui/live/FrmExpert.h"
#include "ui/obd/FrmMapAdat.h"
#include "ui/obd/FrmMappetta.h"
#include "ui/setup/FrmInjSetPopUp.h"
#include "ui/setup/FrmLevelPopUp.h"
#include "calibration/Taratura.h"
#include "ui/tuning/FrmAutoTuning.h"
#include "ui/tuning/FrmCompensa.h"
#include "files/Archivio.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFile>
#include <QLineEdit>
#include <QTemporaryDir>
#include <QPlainTextEdit>
#include <QTableWidget>
#include <QTest>

#include "ui/live/FrmBar.h"
#include "ui/live/FrmCommutatore.h"
#include "ui/live/FrmGenerale.h"
#include "ui/obd/FrmObd.h"
#include "ui/obd/FrmObdImpostazioni.h"
#include "ui/shell/FrmMisc.h"
#include "cycle/Richieste.h"
#include "ui/shell/SelezioneScheda.h"

#include <functional>

// The map page shows the operating cell (in a file of its own).
bool CellaOperativaMarcata(QWidget* pagina);

namespace {

const QString NonValido = QStringLiteral(" - - ");

// The rows of the general page that tell the car's state, and what each
// reads without a reading: its name and no state.
std::vector<std::pair<int, QString>> RigheSenzaLettura()
{
    auto t = [](int voce) { return Lingue.TestoSezione(MarcatoreTesti, voce); };
    return {{RigaKey, t(VoceQuadroSenzaLettura)},    {RigaEv1, t(VoceRiduttoreSenzaLettura)},
            {RigaEv2, t(VoceSerbatoioSenzaLettura)}, {RigaAlim, t(VoceAlimentazioneSenzaLettura)},
            {RigaEcu, t(VoceCommutazioneSenzaLettura)}, {RigaStatoObd, t(VoceObdSenzaLettura)}};
}

class ValoriLiveMdi : public FixtureFirmwareMdi {
protected:
    // Connected to a car whose engine runs with OBD on, a few polling steps
    // and refreshes made.
    void Collega(bool obd = false)
    {
        sim::Scenario s = ScenarioDataPrecedente();
        if (obd)
            s.obdCar = QStringLiteral("6; 07E80000 B8000000 answers");
        banco = std::make_unique<BancoSim>(s);
        if (obd) {
            // OBD on in the ECU, one unit of the car found.
            ecu().setField(2, 2, ecu().get(2, 2).value_or(0) | 0x4);
        }
        ecu().control(QStringLiteral("key on"));
        ecu().control(QStringLiteral("start"));
        ASSERT_NO_FATAL_FAILURE(CaricaFinestraPrincipale());
        ASSERT_EQ(StatoComunicazione, 2);
        Aggiorna(20);
    }
    // Ticks of both timers, as the running program makes them.
    void Aggiorna(int volte)
    {
        for (int i = 0; i < volte; ++i) {
            Tick();
            Timer2Tick();
        }
    }

    FrmBar* Barra() const { return qobject_cast<FrmBar*>(Finestre.FrmBar.data()); }
    FrmGenerale* Generale() const { return qobject_cast<FrmGenerale*>(Finestre.FrmGenerale.data()); }
    FrmCommutatore* Commutatore() const { return qobject_cast<FrmCommutatore*>(Finestre.FrmCommutatore.data()); }
    FrmObd* Obd() const { return qobject_cast<FrmObd*>(Finestre.FrmObd.data()); }
    FrmMisc* Misc() const { return qobject_cast<FrmMisc*>(Finestre.FrmMisc.data()); }

    std::vector<CasellaBarra*> Caselle() const
    {
        FrmBar* b = Barra();
        return {b->TxtBarRpm, b->TxtBarPre, b->TxtBarVac, b->TxtBarIpt, b->TxtBarIGa, b->TxtBarlTVa,
                b->TxtBarlTGa, b->TxtBarLam, b->TxtBarLam1};
    }
    bool Acceso(int riga) const
    {
        return Generale()->Img[riga]->pixmap().cacheKey() == Generale()->ImgOn->pixmap().cacheKey();
    }
    bool LedSpenti() const
    {
        for (FormaCommutatore* led : Commutatore()->ShpLevAct)
            if (led->Riempimento() != QColor(Qt::black))
                return false;
        return true;
    }

    // Every box of the bar and of the page in front reads " - - ", no lamp of
    // the engine or the link is lit.
    void AttesoSenzaValoriLive(const std::string& dove)
    {
        SCOPED_TRACE(dove);
        for (CasellaBarra* c : Caselle())
            EXPECT_EQ(c->Testo(), NonValido) << c->objectName().toStdString();
        EXPECT_EQ(Barra()->TxtPidVal->Testo(), NonValido);
        for (int r : {RigaCom, RigaKey, RigaEv1, RigaEv2, RigaMaxPwr, RigaMinPwr, RigaContrib})
            EXPECT_FALSE(Acceso(r)) << "row " << r;
        EXPECT_EQ(Generale()->Lbl[RigaCom]->text(), Generale()->Testo(1));
        for (const auto& [r, testo] : RigheSenzaLettura()) {
            EXPECT_EQ(Generale()->Lbl[r]->text(), testo) << "row " << r;
            EXPECT_EQ(Generale()->Img[r]->pixmap().cacheKey(), Generale()->ImgOff->pixmap().cacheKey())
                << "row " << r << ": a grey lamp";
        }
        for (int i = 0; i < 4; ++i) {
            EXPECT_EQ(Generale()->LblInjTime[size_t(i)]->text(), NonValido) << i;
            EXPECT_EQ(Generale()->LblInjTimeG[size_t(i)]->text(), NonValido) << i;
        }
        EXPECT_TRUE(LedSpenti());
    }
};

TEST_F(ValoriLiveMdi, WhileTheEcuAnswersTheBarAndTheLampsShowItsValues)
{
    ASSERT_NO_FATAL_FAILURE(Collega());
    ASSERT_TRUE(Messaggi[MsgLive].Valore[37] & 1);
    EXPECT_EQ(Barra()->TxtBarRpm->Testo(), QString::number(Messaggi[MsgLive].Valore[32]));
    EXPECT_NE(Barra()->TxtBarRpm->Testo(), NonValido);
    EXPECT_EQ(Barra()->TxtBarlTVa->Testo(), QString::number(Messaggi[MsgLive].Valore[42]));
    EXPECT_TRUE(Acceso(RigaCom));
    EXPECT_TRUE(Acceso(RigaKey));
    EXPECT_NE(Generale()->LblInjTime[0]->text(), NonValido);
}

// The ways the ECU's values stop coming: each leaves the same display.
struct Interruzione {
    const char* nome;
    std::function<void(ValoriLiveMdi&)> azione;
};

class InterruzioneMdi : public ValoriLiveMdi, public ::testing::WithParamInterface<Interruzione> {
public:
    sim::SimEcu& Ecu() { return ecu(); }
    void UnTick() { Tick(); }
};

const Interruzione Interruzioni[] = {
    // The next poll goes unanswered; the search it asks for is the next tick's.
    {"line lost", [](ValoriLiveMdi& f) {
         auto& i = static_cast<InterruzioneMdi&>(f);
         i.Ecu().unplug();
         i.UnTick();
         EXPECT_EQ(FlagRicercaEcu, 1);
     }},
    {"offline", [](ValoriLiveMdi& f) {
         FlagOffline = 1;
         static_cast<InterruzioneMdi&>(f).UnTick();
         EXPECT_EQ(StatoComunicazione, 4);
     }},
};

TEST_P(InterruzioneMdi, NoValueBoxKeepsTheLastReadingAndNoLampStaysLit)
{
    ASSERT_NO_FATAL_FAILURE(Collega());
    ASSERT_NE(Barra()->TxtBarRpm->Testo(), NonValido);
    ASSERT_TRUE(Acceso(RigaCom));
    // The engine's values stay in memory: only the display knows they are old.
    const int32_t rpm = Messaggi[MsgLive].Valore[32];
    GetParam().azione(*this);
    ASSERT_FALSE(HasFatalFailure());
    ASSERT_EQ(Messaggi[MsgLive].Valore[37] & 1, 1) << "the key bit is still set in memory";
    Timer2Tick();
    AttesoSenzaValoriLive(GetParam().nome);
    EXPECT_NE(Barra()->TxtBarRpm->Testo(), QString::number(rpm));
}

INSTANTIATE_TEST_SUITE_P(Modi, InterruzioneMdi, ::testing::ValuesIn(Interruzioni),
                         [](const ::testing::TestParamInfo<Interruzione>& i) { return "caso" + std::to_string(i.index); });

TEST_F(ValoriLiveMdi, OfflineTheDisplayIsTheSameAtEverySize)
{
    ASSERT_NO_FATAL_FAILURE(Collega());
    FlagOffline = 1;
    Tick();
    ASSERT_EQ(StatoComunicazione, 4);
    for (const QSize d : {QSize(1280, 800), QSize(1366, 768), QSize(1920, 1080), QSize(1280, 800)}) {
        mdi->resize(d);
        QApplication::processEvents();
        Timer2Tick();
        AttesoSenzaValoriLive(QStringLiteral("%1x%2").arg(d.width()).arg(d.height()).toStdString());
    }
}

TEST_F(ValoriLiveMdi, OfflineTheObdPageShowsNoUnitAndOffersNeitherConnectNorStop)
{
    ASSERT_NO_FATAL_FAILURE(Collega(true));
    ASSERT_TRUE(Messaggi[MsgStato].Valore[2] & 0x4) << "the car's OBD is on";
    mdi->SelezioneScheda(SchedaObd);
    Aggiorna(12);
    // The OBD block as it reads once the ECU has found the car's unit.
    Messaggi[MsgObd].Valore[0] = 1;
    Timer2Tick();
    EXPECT_TRUE(Obd()->LblNumEcuObd->text().contains(QStringLiteral("NUM ECU: ")));
    EXPECT_TRUE(Obd()->CmdStopObd->isVisible());

    FlagOffline = 1;
    Tick();
    Timer2Tick();
    ASSERT_EQ(Messaggi[MsgObd].Valore[0], 1) << "still in memory";
    EXPECT_FALSE(Obd()->LblNumEcuObd->text().contains(QStringLiteral("NUM ECU")))
        << Obd()->LblNumEcuObd->text().toStdString();
    EXPECT_TRUE(Obd()->LblNumEcuObd->text().endsWith(NonValido));
    EXPECT_EQ(Obd()->LblPidVal06->text(), NonValido);
    EXPECT_FALSE(Obd()->CmdStopObd->isVisible());
    EXPECT_FALSE(Obd()->CmdRunObd->isVisible());
}

TEST_F(ValoriLiveMdi, TheAdaptiveStatisticsComeOnlyFromATableOfThisConnectionOrAFile)
{
    ASSERT_NO_FATAL_FAILURE(Collega());
    mdi->SelezioneScheda(SchedaObd);
    FrmTuning* t = qobject_cast<FrmTuning*>(Finestre.FrmTuning.data());
    ASSERT_TRUE(t);
    for (QLabel* l : t->LblMedia)
        EXPECT_EQ(l->text(), NonValido) << "no table read yet: " << l->objectName().toStdString();
    Aggiorna(4); // the column's reading of the learnt tables
    for (QLabel* l : t->LblMedia)
        EXPECT_NE(l->text(), NonValido) << "read now: " << l->objectName().toStdString();
    EXPECT_TRUE(t->MarcatoriMostrati());

    FlagOffline = 1;
    Tick();
    ASSERT_EQ(StatoComunicazione, 4);
    Timer2Tick();
    for (QLabel* l : t->LblMedia)
        EXPECT_EQ(l->text(), NonValido) << l->objectName().toStdString();
    EXPECT_FALSE(t->MarcatoriMostrati());

    // A configuration loaded offline brings its learnt table.
    FileDaCaricare = PathConfigDefault;
    RichiestaPendente = RichiestaCaricaFile;
    Tick();
    ASSERT_EQ(RichiestaPendente, 0);
    Timer2Tick();
    for (QLabel* l : t->LblMedia)
        EXPECT_NE(l->text(), NonValido) << l->objectName().toStdString();
    EXPECT_TRUE(t->MarcatoriMostrati());
}

TEST_F(ValoriLiveMdi, OfflineTheMiscPageNamesNoEcuUntilAFileIsLoaded)
{
    ASSERT_NO_FATAL_FAILURE(Collega());
    const QString serie = QString::number(Messaggi[MsgProduzione].Valore[0]) + QStringLiteral(", ")
                          + QString::number(Messaggi[MsgProduzione].Valore[1]);
    mdi->SelezioneScheda(SchedaMisc);
    EXPECT_TRUE(Misc()->LblInfo->text().contains(serie));
    EXPECT_TRUE(Misc()->LblInfo->text().contains(VersioneFirmware(Messaggi[MsgIdFirmware].Risposta)));

    // "Work offline" on the page in front: the page says at once that no car
    // is there, without being selected again.
    QTest::mouseClick(Misc()->CmdRun, Qt::LeftButton);
    Tick();
    ASSERT_EQ(StatoComunicazione, 4);
    ASSERT_EQ(SchedaCorrente, SchedaMisc);
    const QString offline = Misc()->LblInfo->text();
    EXPECT_FALSE(offline.contains(serie)) << offline.toStdString();
    EXPECT_FALSE(offline.contains(QStringLiteral("00.00 - 00/00/0000"))) << offline.toStdString();
    EXPECT_TRUE(offline.contains(NonValido + QStringLiteral(", ") + NonValido)) << offline.toStdString();
    // The program's own image is still named.
    EXPECT_TRUE(offline.contains(VersioneFirmware(IdFirmwareImmagine)));

    // A configuration loaded offline brings its car's data.
    FileDaCaricare = PathConfigDefault;
    RichiestaPendente = RichiestaCaricaFile;
    Tick();
    ASSERT_EQ(RichiestaPendente, 0);
    ASSERT_TRUE(banco->TestiBox().empty());
    mdi->SelezioneScheda(SchedaMisc);
    const QString daFile = QString::number(Messaggi[MsgProduzione].Valore[0]) + QStringLiteral(", ")
                           + QString::number(Messaggi[MsgProduzione].Valore[1]);
    EXPECT_TRUE(Misc()->LblInfo->text().contains(daFile)) << Misc()->LblInfo->text().toStdString();
}

} // namespace

// --- every view, every way the ECU's values stop being fresh -------------------

namespace {

// A view of the car's values and what it shows of them as live now (empty:
// nothing). Views on a page are drawn with that page in front.
struct Vista {
    const char* nome;
    int scheda;   // the page brought to the front first; -1 for what stays in sight
    bool inVista; // in sight whatever the page, and so drawn when the refresh stops
    std::function<std::vector<std::string>(ValoriLiveMdi&)> live;
};

template <class F>
F* Finestra(const QPointer<QWidget>& w)
{
    return qobject_cast<F*>(w.data());
}

void Se(std::vector<std::string>& v, bool mostrato, const std::string& cosa)
{
    if (mostrato)
        v.push_back(cosa);
}

class VisteLiveMdi : public ValoriLiveMdi {
public:
    // Connected to a car that runs warm on gas with its OBD unit found, the
    // raw live-data and small OBD map windows open.
    void CollegaTutto()
    {
        sim::Scenario s = ScenarioDataPrecedente();
        s.obdCar = QStringLiteral("6; 07E80000 B8000000 answers");
        banco = std::make_unique<BancoSim>(s);
        ecu().setField(2, 2, ecu().get(2, 2).value_or(0) | 0x4);
        // A level sensor of a known type: the level pop-up offers its two
        // buttons that set thresholds from the reading.
        ASSERT_FALSE(TipiSensoreLivello.empty());
        ecu().setField(3, 25, TipiSensoreLivello[0].Codice);
        ecu().control(QStringLiteral("key on"));
        ecu().control(QStringLiteral("start"));
        banco->Avanza(40000); // warm
        ecu().setField(2, 0, 3); // gas asked for, and changed over to
        ecu().setField(2, 1, 3);
        ASSERT_NO_FATAL_FAILURE(CaricaFinestraPrincipale());
        ASSERT_EQ(StatoComunicazione, 2);
        Aggiorna(20);
        ASSERT_NE(Messaggi[MsgStato].Valore[1], 0) << "running on gas";
        // The firing order measured in this connection (the measurement,
        // then the sequence write of the next tick).
        ASSERT_TRUE(RichiediOperazione(RichiestaAcquisisciSequenza, true));
        for (int i = 0; i < 3 && RichiestaPendente != 0; ++i)
            Tick();
        ASSERT_EQ(RichiestaPendente, 0) << "the measurement and its write";
        ASSERT_TRUE(OrdineMisuratoInConnessione);
        ASSERT_EQ(Messaggi[MsgStrategia].Valore[78], 0) << "a measured order";
        // The threshold hint of the engine speed, opened from the adaptive
        // column's info button.
        mdi->SelezioneScheda(SchedaMappeAdattive);
        FrmTuning* tuning = Finestra<FrmTuning>(Finestre.FrmTuning);
        QTest::mouseClick(tuning->CmdInfoSogliaRpm, Qt::LeftButton);
        suggerimento = tuning->Suggerimento;
        ASSERT_TRUE(suggerimento);
        mdi->SelezioneScheda(SchedaGenerale);
        Aggiorna(5); // the polling again after the measurement's long wait
        // The OBD block as it reads once the ECU has found the car's unit.
        Messaggi[MsgObd].Valore[0] = 1;
        expert = ApriFrmExpert(mdi.get());
        FinestraExpertAperta = -1;
        mappetta = MostraMappetta(mdi.get());
        ASSERT_EQ(MappettaAperta, 1);
        Timer2Tick();
    }
    void TearDown() override
    {
        delete suggerimento.data();
        delete mappetta.data();
        delete expert.data();
        FinestraExpertAperta = 0;
        ValoriLiveMdi::TearDown();
    }
    std::vector<std::string> Mostra(const Vista& v, bool ridisegna = true)
    {
        if (ridisegna) {
            if (v.scheda >= 0)
                mdi->SelezioneScheda(v.scheda);
            Timer2Tick();
        }
        return v.live(*this);
    }
    static std::string Elenco(const std::vector<std::string>& v)
    {
        std::string s;
        for (const auto& x : v)
            s += x + "; ";
        return s;
    }
    sim::SimEcu& Ecu() { return ecu(); }
    void UnTick() { Tick(); }
    BancoSim& Banco() { return *banco; }
    MDIFrm& Mdi() { return *mdi; }
    FrmFirmware* PaginaFirmware() { return pagina; }

    QPointer<FrmExpert> expert;
    QPointer<FrmMappetta> mappetta;
    QPointer<FrmCalcoloVacuum> suggerimento;
};

const Vista Viste[] = {
    {"status bar", -1, true, [](ValoriLiveMdi&) {
         std::vector<std::string> v;
         FrmBar* b = Finestra<FrmBar>(Finestre.FrmBar);
         for (CasellaBarra* c : {b->TxtBarRpm, b->TxtBarPre, b->TxtBarVac, b->TxtBarIpt, b->TxtBarIGa,
                                 b->TxtBarlTVa, b->TxtBarlTGa, b->TxtPidVal})
             Se(v, c->Testo() != NonValido, c->objectName().toStdString());
         return v;
     }},
    {"general page's lamps", -1, true, [](ValoriLiveMdi&) {
         std::vector<std::string> v;
         FrmGenerale* g = Finestra<FrmGenerale>(Finestre.FrmGenerale);
         const qint64 on = g->ImgOn->pixmap().cacheKey();
         for (int r : {RigaCom, RigaKey, RigaEv1, RigaEv2, RigaAlim, RigaEcu, RigaStatoObd, RigaMaxPwr, RigaMinPwr,
                       RigaContrib})
             Se(v, g->Img[r]->pixmap().cacheKey() == on, "row " + std::to_string(r));
         // Each row of the car's state names itself without a state, by a grey lamp.
         for (const auto& [r, testo] : RigheSenzaLettura()) {
             Se(v, g->Lbl[r]->text() != testo, "row " + std::to_string(r) + " reads " + g->Lbl[r]->text().toStdString());
             Se(v, g->Img[r]->pixmap().cacheKey() != g->ImgOff->pixmap().cacheKey(),
                "row " + std::to_string(r) + "'s lamp");
         }
         return v;
     }},
    {"general page's injector times", -1, true, [](ValoriLiveMdi&) {
         std::vector<std::string> v;
         FrmGenerale* g = Finestra<FrmGenerale>(Finestre.FrmGenerale);
         for (int i = 0; i < 4; ++i) {
             Se(v, g->LblInjTime[size_t(i)]->text() != NonValido, "petrol " + std::to_string(i));
             Se(v, g->LblInjTimeG[size_t(i)]->text() != NonValido, "gas " + std::to_string(i));
         }
         return v;
     }},
    {"switch replica", -1, true, [](ValoriLiveMdi&) {
         std::vector<std::string> v;
         for (FormaCommutatore* led : Finestra<FrmCommutatore>(Finestre.FrmCommutatore)->ShpLevAct)
             Se(v, led->Riempimento() != QColor(Qt::black), "a lit lamp");
         return v;
     }},
    {"raw live-data window", -1, true, [](ValoriLiveMdi& f) {
         std::vector<std::string> v;
         const QStringList righe = static_cast<VisteLiveMdi&>(f).expert->Text1->toPlainText().split('\n');
         for (const QString& r : righe)
             Se(v, !r.endsWith(NonValido), r.toStdString());
         return v;
     }},
    {"small OBD map window", -1, true, [](ValoriLiveMdi& f) {
         std::vector<std::string> v;
         FrmMappetta* m = static_cast<VisteLiveMdi&>(f).mappetta;
         for (QLabel* l : {m->LblPidVal03_B1, m->LblPidVal03_B2, m->LblPidVal06, m->LblPidVal07})
             Se(v, l->text() != TestoObdAssente, l->objectName().toStdString());
         const QTableWidgetItem* i = m->GrdMappetta->item(m->RigaMarcata, m->ColonnaMarcata);
         Se(v, i && i->background().color() == QColor(255, 255, 0), "the operating cell");
         return v;
     }},
    {"level pop-up", SchedaLivello, false, [](ValoriLiveMdi&) {
         std::vector<std::string> v;
         FrmLevelPopUp* p = Finestra<FrmLevelPopUp>(Finestre.FrmLevelPopUp);
         Se(v, p->LblSensValNoFiltrato->text() != NonValido, "raw reading");
         Se(v, p->LblSensValFiltrato->text() != NonValido, "filtered reading");
         for (QLabel* l : p->LblLevelVal)
             Se(v, l->autoFillBackground(), "a band lit");
         Se(v, p->ShpRiserva->Pieno(), "the reserve marker");
         Se(v, p->CmdMassimo->isEnabled(), "the right-hand button");
         Se(v, p->CmdMinimo->isEnabled(), "the left-hand button");
         return v;
     }},
    {"injector pop-up", SchedaIniettori, false, [](ValoriLiveMdi&) {
         std::vector<std::string> v;
         FrmInjSetPopUp* p = Finestra<FrmInjSetPopUp>(Finestre.FrmInjSetPopUp);
         Se(v, p->LblTimeBenz[0]->text() != NonValido, "petrol time");
         Se(v, p->LblTimeGas[0]->text() != NonValido, "gas time");
         return v;
     }},
    {"map page", SchedaMatrice, false, [](ValoriLiveMdi&) {
         std::vector<std::string> v;
         Se(v, CellaOperativaMarcata(Finestre.FrmMatrix.data()), "the operating cell");
         return v;
     }},
    {"simplified map page", SchedaMatriceSemplice, false, [](ValoriLiveMdi&) {
         std::vector<std::string> v;
         Se(v, CellaOperativaMarcata(Finestre.FrmMatSim.data()), "the operating cell");
         return v;
     }},
    {"compensation tables", SchedaCompensazioni, false, [](ValoriLiveMdi&) {
         std::vector<std::string> v;
         for (QLabel* m : Finestra<FrmCompensa>(Finestre.FrmCompensa)->Marcatori)
             Se(v, !m->isHidden(), m->objectName().toStdString());
         return v;
     }},
    {"lambda page", SchedaLambda, false, [](ValoriLiveMdi&) {
         std::vector<std::string> v;
         FrmConfLambda* p = Finestra<FrmConfLambda>(Finestre.FrmConfLambda);
         Se(v, !p->PctGrdLambda->isHidden(), "the emulation dot");
         for (QLineEdit* t : {p->TxtLambdaOut1, p->TxtLambdaOut2})
             Se(v, !t->isHidden() && t->text() != NonValido, t->objectName().toStdString());
         return v;
     }},
    {"adaptive maps page", SchedaMappeAdattive, false, [](ValoriLiveMdi&) {
         std::vector<std::string> v;
         FrmMapAdat* p = Finestra<FrmMapAdat>(Finestre.FrmMapAdat);
         Se(v, p->CellaMarcata(), "the current cell");
         Se(v, p->LblMapSamplePet->autoFillBackground() || p->LblMapSampleGas->autoFillBackground(),
            "the fuel in use");
         Se(v, Finestra<FrmTuning>(Finestre.FrmTuning)->CmdMil->isEnabled(), "the lamp reset");
         return v;
     }},
    {"threshold hint", -1, true, [](ValoriLiveMdi& f) {
         std::vector<std::string> v;
         FrmCalcoloVacuum* h = static_cast<VisteLiveMdi&>(f).suggerimento;
         h->Timer1Tick(); // its own timer's step
         Se(v, h->LblPercVac->text() != NonValido, "the value " + h->LblPercVac->text().toStdString());
         return v;
     }},
    {"error window", SchedaErrori, false, [](ValoriLiveMdi&) {
         std::vector<std::string> v;
         Se(v, Finestra<FrmError>(Finestre.FrmError)->CmdErrInjCanc->isEnabled(), "Clear errors");
         return v;
     }},
    {"service window", SchedaService, false, [](ValoriLiveMdi&) {
         std::vector<std::string> v;
         FrmService* p = Finestra<FrmService>(Finestre.FrmService);
         for (QPushButton* b : {p->CmdTGas, p->CmdTPetrol, p->CmdToService})
             Se(v, b->isEnabled(), b->objectName().toStdString());
         return v;
     }},
    {"sequence window", SchedaSequenza, false, [](ValoriLiveMdi&) {
         std::vector<std::string> v;
         FrmSeqInj* p = Finestra<FrmSeqInj>(Finestre.FrmSeqInj);
         Se(v, p->CmdAcquire->isEnabled(), "Acquire");
         Se(v, p->CmdResetSeq->isEnabled(), "Reset");
         return v;
     }},
    {"OBD page", SchedaObd, false, [](ValoriLiveMdi&) {
         std::vector<std::string> v;
         FrmObd* p = Finestra<FrmObd>(Finestre.FrmObd);
         Se(v, p->LblNumEcuObd->text().contains(QStringLiteral("NUM ECU")), "the unit");
         Se(v, p->CmdStopObd->isVisible(), "Stop");
         // The adaptive column beside it: the learnt table's statistics.
         FrmTuning* t = Finestra<FrmTuning>(Finestre.FrmTuning);
         for (QLabel* l : t->LblMedia)
             Se(v, l->text() != NonValido, l->objectName().toStdString() + " reads " + l->text().toStdString());
         Se(v, t->MarcatoriMostrati(), "the statistics markers");
         return v;
     }},
};

// The ways the values stop being fresh; each calls `controlla` where the
// display is to be looked at (false: the refresh is off, nothing is drawn).
struct Fine {
    const char* nome;
    std::function<void(VisteLiveMdi&, const std::function<void(bool)>& controlla)> azione;
};

const Fine Fini[] = {
    {"unplugged", [](VisteLiveMdi& f, const std::function<void(bool)>& controlla) {
         f.Ecu().unplug();
         f.UnTick();
         ASSERT_EQ(FlagRicercaEcu, 1);
         controlla(true);
     }},
    {"offline", [](VisteLiveMdi& f, const std::function<void(bool)>& controlla) {
         FlagOffline = 1;
         f.UnTick();
         ASSERT_EQ(StatoComunicazione, 4);
         controlla(true);
     }},
    {"a box holding the cycle", [](VisteLiveMdi& f, const std::function<void(bool)>& controlla) {
         // A new connection's search asks the fitter something once it has
         // read the ECU (as a restore question or another car's notice do):
         // the cycle waits on the box while the car runs on.
         const auto verifica = Ciclo.VerificaFirmware;
         Ciclo.VerificaFirmware = [](const QByteArray&, const QByteArray&) {
             MostraBox(QStringLiteral("A question"), QMessageBox::Ok);
         };
         const GestoreBox precedente = GestoreBoxCorrente();
         bool visto = false;
         ImpostaGestoreBox([&](const RichiestaBox&) {
             if (!visto) {
                 visto = true;
                 for (int i = 0; i < 20; ++i) { // two seconds of the box open
                     f.Banco().Avanza(100);
                     Timer2Tick();
                 }
                 controlla(true);
                 // The ECU is still connected: the page does not say otherwise.
                 EXPECT_EQ(Finestra<FrmGenerale>(Finestre.FrmGenerale)->Lbl[RigaCom]->text(),
                           Lingue.TestoSezione(MarcatoreTesti, VoceCentralinaSenzaLettura));
             }
             return QMessageBox::Ok;
         });
         FlagRicercaEcu = 1;
         f.UnTick();
         ImpostaGestoreBox(precedente);
         Ciclo.VerificaFirmware = verifica;
         EXPECT_TRUE(visto);
         EXPECT_EQ(StatoComunicazione, 2);
     }},
    {"a firmware update's start", [](VisteLiveMdi& f, const std::function<void(bool)>& controlla) {
         // An update wants the engine stopped and the key off; the display
         // goes on showing the ECU's values (temperatures, the connection,
         // the switch) up to the update.
         f.Ecu().control(QStringLiteral("stop"));
         f.Ecu().control(QStringLiteral("key off"));
         for (int i = 0; i < 10; ++i) {
             f.UnTick();
             Timer2Tick();
         }
         f.Mdi().SelezioneScheda(SchedaFirmware);
         ASSERT_TRUE(f.PaginaFirmware()->CmdUpdate->isEnabled());
         QTest::mouseClick(f.PaginaFirmware()->CmdUpdate, Qt::LeftButton);
         for (int i = 0; i < 3 && StatoComunicazione != 6; ++i) // a request in the slot goes first
             f.UnTick();
         ASSERT_EQ(StatoComunicazione, 6);
         controlla(false);
     }},
};

class FineValoriLive : public VisteLiveMdi, public ::testing::WithParamInterface<Fine> {};

TEST_F(VisteLiveMdi, EveryViewShowsTheEcuWhileItAnswers)
{
    ASSERT_NO_FATAL_FAILURE(CollegaTutto());
    for (const Vista& v : Viste)
        EXPECT_FALSE(Mostra(v).empty()) << v.nome << " shows nothing of a car that answers";
}

TEST_P(FineValoriLive, NoViewShowsAValueOrLampAsLiveAndNoControlActsOnOne)
{
    ASSERT_NO_FATAL_FAILURE(CollegaTutto());
    int viste = 0;
    GetParam().azione(*this, [&](bool ridisegna) {
        for (const Vista& v : Viste) {
            if (!ridisegna && !v.inVista)
                continue;
            ++viste;
            const std::vector<std::string> ancora = Mostra(v, ridisegna);
            EXPECT_TRUE(ancora.empty()) << v.nome << " still shows as live: " << Elenco(ancora);
        }
    });
    EXPECT_GT(viste, 0);
}

INSTANTIATE_TEST_SUITE_P(Modi, FineValoriLive, ::testing::ValuesIn(Fini),
                         [](const ::testing::TestParamInfo<Fine>& i) { return "caso" + std::to_string(i.index); });

} // namespace

// --- every control that acts on the car, every way the ECU stops answering ----

namespace {

// A control that acts on the car or on its reading now, and what it must not
// do without an ECU that answers: post its request. A click that comes before
// the refresh has greyed it (the control is enabled again by hand) is refused
// by the control itself, with the true reason where it gives one.
struct Comando {
    const char* nome;
    int scheda;
    std::function<QWidget*(VisteLiveMdi&)> controllo;
    Qt::KeyboardModifiers tasti;
    bool grigio;       // greyed by the refresh (the switch's face is a picture)
    int32_t richiesta; // the request it posts with an ECU
    bool motivo;       // refuses with a box that says no ECU answers
    bool domanda = false; // asks the fitter (a question or a file) before it acts
    // What turns the click into its action when the refresh does not (a
    // window's own timer); none: the refresh.
    std::function<void(VisteLiveMdi&)> servi = {};
    // Whether it acted, when that is not a request in the slot; none: the
    // request. Also undoes the action, so that the next control starts clean.
    std::function<bool()> agito = {};
    // With the car of the fixture it refuses for a reason of its own, this
    // one, instead of acting; none: it acts.
    std::function<QString()> rifiutoConEcu = {};
    // How the fitter works it when that is not a click (keys, a list).
    std::function<void(QWidget*)> usa = {};
    // After a refusal, whether it shows again the value the program holds
    // (a change refused is not left on screen to vanish later); none: it
    // holds no value.
    std::function<bool(VisteLiveMdi&)> tenuto = {};
    // The head of a notice it shows before it acts, when it shows one: the
    // cycle runs while the notice is open, as during a question.
    std::function<QString()> avviso = {};
    // The car as it must be for the control to ask (or give its notice),
    // when the fixture's car is not; none: the fixture's car.
    std::function<void(VisteLiveMdi&)> chiedeSe = {};
};

// Runs while a control asks the fitter, before the answer: the ECU may go then.
std::function<void()> MentreChiede;

// The first value of the production data the program holds.
int32_t ValoreProduzione() { return Messaggi[MsgProduzione].Valore[0]; }

// The learnt-table file the small map window's Open is given: the table the
// ECU holds now.
QString FileTabellaAppresa()
{
    static QTemporaryDir cartella;
    const QString nome = cartella.filePath(QStringLiteral("appresa.tun"));
    QFile f(nome);
    if (f.open(QIODevice::WriteOnly | QIODevice::Text))
        f.write("[TRisult]\n" + TRisult.toHex().toUpper() + "\n");
    return nome;
}

// The small map window's own timer serves a click; the adaptive column's
// periodic re-read, posted by the refresh after the click, is no part of it.
void ServiMappetta(VisteLiveMdi& f)
{
    if (RichiestaPendente == RichiestaLeggiTabelleAdattive)
        RichiestaPendente = 0;
    f.mappetta->Timer1Tick();
}

const Comando Comandi[] = {
    {"level pop-up's right-hand button", SchedaLivello,
     [](VisteLiveMdi&) { return Finestra<FrmLevelPopUp>(Finestre.FrmLevelPopUp)->CmdMassimo; }, {}, true, RichiestaScriviMessaggio3,
     true},
    {"level pop-up's left-hand button", SchedaLivello,
     [](VisteLiveMdi&) { return Finestra<FrmLevelPopUp>(Finestre.FrmLevelPopUp)->CmdMinimo; }, {}, true, RichiestaScriviMessaggio3,
     true},
    {"changeover", SchedaGenerale,
     [](VisteLiveMdi&) { return static_cast<QWidget*>(Finestra<FrmCommutatore>(Finestre.FrmCommutatore)->ImgLogoS); }, {}, false,
     RichiestaCommutazione, true},
    {"change over now", SchedaGenerale,
     [](VisteLiveMdi&) { return static_cast<QWidget*>(Finestra<FrmCommutatore>(Finestre.FrmCommutatore)->ImgLogoS); },
     Qt::ShiftModifier, false, RichiestaScriviMessaggio15, true},
    {"lamp reset", SchedaMappeAdattive, [](VisteLiveMdi&) { return Finestra<FrmTuning>(Finestre.FrmTuning)->CmdMil; }, {}, true,
     RichiestaScriviMessaggio2, true},
    {"sequence acquisition", SchedaSequenza, [](VisteLiveMdi&) { return Finestra<FrmSeqInj>(Finestre.FrmSeqInj)->CmdAcquire; }, {},
     true, RichiestaAcquisisciSequenza, true, false, {}, {}, {}, {}, {},
     [] { return Lingue.TestoSezione(QStringLiteral("[FrmSeqInj]"), 16); },
     // On petrol, with an overlap time set: the notice names the setting
     // before the measurement.
     [](VisteLiveMdi& f) {
         f.Ecu().setField(2, 0, 0);
         f.Ecu().setField(2, 1, 0);
         f.Ecu().setField(3, 5, 2);
         for (int i = 0; i < 3 && RichiestaPendente != 0; ++i) // a periodic re-read goes first
             f.UnTick();
         ASSERT_TRUE(RichiediOperazione(RichiestaLeggiMessaggio3, false));
         for (int i = 0; i < 7; ++i) { // the read, then message 2 in its turn
             f.UnTick();
             Timer2Tick();
         }
         ASSERT_EQ(RichiestaPendente, 0);
         ASSERT_EQ(Messaggi[MsgStato].Valore[1], 0) << "on petrol";
         ASSERT_NE(Messaggi[MsgConfigurazione].Valore[5], 0) << "an overlap time";
     }},
    {"sequence reset", SchedaSequenza, [](VisteLiveMdi&) { return Finestra<FrmSeqInj>(Finestre.FrmSeqInj)->CmdResetSeq; }, {}, true,
     RichiestaScriviMessaggio15, true},
    {"clear errors", SchedaErrori, [](VisteLiveMdi&) { return Finestra<FrmError>(Finestre.FrmError)->CmdErrInjCanc; }, {}, true,
     RichiestaCancellaErrori, true},
    {"gas counter reset", SchedaService, [](VisteLiveMdi&) { return Finestra<FrmService>(Finestre.FrmService)->CmdTGas; }, {}, true,
     RichiestaScriviMessaggio2, true, true},
    {"petrol counter reset", SchedaService, [](VisteLiveMdi&) { return Finestra<FrmService>(Finestre.FrmService)->CmdTPetrol; }, {},
     true, RichiestaScriviMessaggio2, true, true},
    {"time to service reset", SchedaService,
     [](VisteLiveMdi&) { return Finestra<FrmService>(Finestre.FrmService)->CmdToService; }, {}, true, RichiestaScriviMessaggio2,
     true, true},
    {"clear petrol samples", SchedaMappeAdattive,
     [](VisteLiveMdi&) { return Finestra<FrmMapAdat>(Finestre.FrmMapAdat)->CmdCancBenz; }, {}, true,
     RichiestaAzzeraTBenz, true, true},
    {"clear history", SchedaMappeAdattive,
     [](VisteLiveMdi&) { return Finestra<FrmTuning>(Finestre.FrmTuning)->CmdCancIsto; }, {}, true,
     RichiestaAzzeraTGas, true, true},
    {"small map window's clear", SchedaMappeAdattive,
     [](VisteLiveMdi& f) { return f.mappetta->CmdMappaReset; }, {}, true, RichiestaAzzeraTGas, true, true,
     [](VisteLiveMdi& f) {
         ServiMappetta(f);
     }},
    {"small map window's open", SchedaMappeAdattive,
     [](VisteLiveMdi& f) { return f.mappetta->CmdMappaOpen; }, {}, true, RichiestaCaricaTRisultDaFile, true, true,
     [](VisteLiveMdi& f) {
         DialogoFile = [](QWidget*, const RichiestaDialogoFile&) {
             Chiama(MentreChiede);
             return FileTabellaAppresa();
         };
         ServiMappetta(f);
         DialogoFile = nullptr;
     }},
    {"calibration start", SchedaTaratura,
     [](VisteLiveMdi&) { return Finestra<FrmAutoTuning>(Finestre.FrmAutoTuning)->CmdCalStart; }, {}, false,
     NessunaRichiesta, true, false, {},
     [] {
         const bool armata = FlagAvvioTaratura == 1;
         FlagAvvioTaratura = 0;
         return armata;
     },
     // The fixture's car has its sequence measured, which a calibration
     // wants reset first: the page says so, where no ECU would be the reason.
     [] { return TestoTune(47); }},
    {"production data", SchedaMisc, [](VisteLiveMdi&) { return Finestra<FrmMisc>(Finestre.FrmMisc)->Text1[0]; }, {}, true,
     RichiestaScriviMessaggio5, true, false, {}, {}, {},
     // A new value typed and confirmed with Enter.
     [](QWidget* w) {
         QTest::keyClick(w, Qt::Key_A, Qt::ControlModifier);
         QTest::keyClicks(w, ValoreProduzione() == 7 ? QStringLiteral("8") : QStringLiteral("7"));
         QTest::keyClick(w, Qt::Key_Return);
     },
     [](VisteLiveMdi&) {
         return Finestra<FrmMisc>(Finestre.FrmMisc)->Text1[0]->text() == QString::number(ValoreProduzione());
     }},
    {"OBD kind list", SchedaObd, [](VisteLiveMdi&) { return Finestra<FrmObd>(Finestre.FrmObd)->CmbAbilObd; }, {}, true,
     RichiestaScriviModoAdattivo, true, false, {}, {}, {},
     // Another kind picked in its open list.
     [](QWidget* w) {
         auto* l = static_cast<QComboBox*>(w);
         ScegliConClic(l, (l->currentIndex() + 1) % l->count());
     },
     [](VisteLiveMdi&) {
         const QComboBox* l = Finestra<FrmObd>(Finestre.FrmObd)->CmbAbilObd;
         const int v = VoceTipoObd(ValoreCampo(MsgStato, 2).value_or(0), ValoreCampo(MsgConfigurazione, 49).value_or(0));
         return l->currentIndex() == (v >= 0 && v < l->count() ? v : -1);
     }},
    {"map page's simplified-map box", SchedaMatrice,
     [](VisteLiveMdi&) { return Finestra<QWidget>(Finestre.FrmMatrix)->findChild<QCheckBox*>(QStringLiteral("ChkSIM")); },
     {}, true, RichiestaScriviModoMappa, true, false, {}, {}, {}, {},
     [](VisteLiveMdi&) {
         return Finestra<QWidget>(Finestre.FrmMatrix)->findChild<QCheckBox*>(QStringLiteral("ChkSIM"))->isChecked()
                == ((MatSoglie[15] & 0x08) != 0);
     }},
    {"map page's fine-step box", SchedaMatrice,
     [](VisteLiveMdi&) { return Finestra<QWidget>(Finestre.FrmMatrix)->findChild<QCheckBox*>(QStringLiteral("Chk64")); },
     {}, true, RichiestaScriviRisoluzione, true, false, {}, {}, {}, {},
     [](VisteLiveMdi&) {
         return Finestra<QWidget>(Finestre.FrmMatrix)->findChild<QCheckBox*>(QStringLiteral("Chk64"))->isChecked()
                == ((ValoreCampo(MsgConfigurazione, 49).value_or(0) & 0x02) != 0);
     }},    {"injector pop-up's mode list", SchedaIniettori,
     [](VisteLiveMdi&) { return static_cast<QWidget*>(Finestra<FrmInjSetPopUp>(Finestre.FrmInjSetPopUp)->CmbSelecT[0]); }, {},
     false, RichiestaImpostaIniettori, true, false, {},
     // The request and its arguments, taken back.
     [] {
         const bool agito = RichiestaPendente == RichiestaImpostaIniettori;
         if (agito) {
             RichiestaPendente = 0;
             TipoRichiestaIniettori = NessunaRichiestaIniettori;
             StatoRichiestoIniettori = -1;
         }
         return agito;
     },
     {},
     // "Petrol (test)" picked in the open list of injector 1; the fitter
     // answered No to the adaptation question on this page before.
     [](QWidget* w) {
         NonChiedereAdattativita = 1;
         ScegliConClic(static_cast<QComboBox*>(w), 1);
     },
     [](VisteLiveMdi&) {
         const int32_t s = ValoreCampo(MsgConfigurazione, 16).value_or(3);
         return Finestra<FrmInjSetPopUp>(Finestre.FrmInjSetPopUp)->CmbSelecT[0]->currentIndex()
                == (s == 4 ? 1 : s == 0 ? 2 : 0);
     }},
};

// Clicks one control as the fitter would; the boxes shown are recorded and
// answered Yes, as a fitter who goes on would answer them.
std::vector<QString> UsaComando(VisteLiveMdi& f, const Comando& c, bool senzaEcu)
{
    f.Mdi().SelezioneScheda(c.scheda);
    Timer2Tick();
    // The pages' periodic re-reads, posted by that refresh, are no part of
    // the click.
    for (int32_t periodica : {RichiestaLeggiErrori, RichiestaLeggiTabelleAdattive, RichiestaLeggiMessaggio3})
        if (RichiestaPendente == periodica)
            RichiestaPendente = 0;
    EXPECT_EQ(RichiestaPendente, 0);
    QWidget* w = c.controllo(f);
    if (c.grigio) {
        EXPECT_EQ(w->isEnabled(), !senzaEcu) << c.nome;
    }
    w->setEnabled(true);
    std::vector<QString> box;
    const GestoreBox precedente = GestoreBoxCorrente();
    ImpostaGestoreBox([&](const RichiestaBox& b) {
        box.push_back(b.testo);
        if (b.pulsanti & QMessageBox::Yes) {
            Chiama(MentreChiede);
            return QMessageBox::Yes;
        }
        if (c.avviso && b.testo.startsWith(c.avviso()))
            Chiama(MentreChiede);
        return QMessageBox::Ok;
    });
    if (c.usa)
        c.usa(w);
    else
        QTest::mouseClick(w, Qt::LeftButton, c.tasti, w->rect().center());
    Timer2Tick(); // the refresh that turns a click into its request
    if (c.servi)
        c.servi(f);
    ImpostaGestoreBox(precedente);
    return box;
}

// Whether the control acted (and the action undone).
bool Agito(const Comando& c)
{
    if (c.agito)
        return c.agito();
    const bool agito = RichiestaPendente == c.richiesta;
    if (agito)
        RichiestaPendente = 0;
    return agito;
}

class ComandiSenzaEcu : public VisteLiveMdi, public ::testing::WithParamInterface<Fine> {};

TEST_F(VisteLiveMdi, EveryControlActsOnTheCarWhileItAnswers)
{
    ASSERT_NO_FATAL_FAILURE(CollegaTutto());
    for (const Comando& c : Comandi) {
        SCOPED_TRACE(c.nome);
        const std::vector<QString> box = UsaComando(*this, c, false);
        for (const QString& t : box)
            EXPECT_NE(t, TestoNessunaEcuRisponde());
        // The car runs on gas: the sequence's two want it on petrol and say
        // so as the ECU reads the car; every other one goes to the car.
        const bool suBenzina = c.scheda == SchedaSequenza;
        if (c.rifiutoConEcu) {
            EXPECT_EQ(box, std::vector<QString>{c.rifiutoConEcu()});
            EXPECT_FALSE(Agito(c));
        } else if (suBenzina) {
            EXPECT_EQ(box, std::vector<QString>{Lingue.TestoSezione(QStringLiteral("[FrmSeqInj]"), 4)});
            EXPECT_FALSE(Agito(c));
        } else {
            EXPECT_TRUE(Agito(c)) << "the request in the slot: " << RichiestaPendente;
        }
        RichiestaPendente = 0;
    }
}

// A control that asks first checks the ECU again after the answer: the car
// may go while the question is open (the cycle runs meanwhile).
class ComandiCheChiedono : public VisteLiveMdi, public ::testing::WithParamInterface<size_t> {};

TEST_P(ComandiCheChiedono, LookForTheEcuAgainAfterTheAnswer)
{
    const Comando& c = Comandi[GetParam()];
    ASSERT_NO_FATAL_FAILURE(CollegaTutto());
    if (c.chiedeSe) {
        ASSERT_NO_FATAL_FAILURE(c.chiedeSe(*this));
    }
    bool chiesto = false;
    MentreChiede = [&] {
        if (chiesto)
            return;
        chiesto = true;
        Ecu().unplug();
        // A request in the slot goes first; the polling step after it finds
        // the car gone.
        for (int i = 0; i < 3 && EcuInLinea(); ++i)
            UnTick();
        EXPECT_FALSE(EcuInLinea()) << "the car gone while the question is open";
    };
    const std::vector<QString> box = UsaComando(*this, c, false);
    MentreChiede = nullptr;
    EXPECT_TRUE(chiesto) << c.nome << " asked nothing";
    EXPECT_FALSE(Agito(c)) << c.nome << " acted on a car that has gone";
    ASSERT_FALSE(box.empty());
    EXPECT_EQ(box.back(), TestoNessunaEcuRisponde());
}

// Only the rows that ask the fitter something before they act.
std::vector<size_t> ComandiConDomanda()
{
    std::vector<size_t> r;
    for (size_t i = 0; i < std::size(Comandi); ++i)
        if (Comandi[i].domanda || Comandi[i].chiedeSe)
            r.push_back(i);
    return r;
}

INSTANTIATE_TEST_SUITE_P(Comandi, ComandiCheChiedono, ::testing::ValuesIn(ComandiConDomanda()),
                         [](const ::testing::TestParamInfo<size_t>& i) { return "comando" + std::to_string(i.param); });

TEST_P(ComandiSenzaEcu, NoControlActsOnTheCarAndEachSaysWhy)
{
    ASSERT_NO_FATAL_FAILURE(CollegaTutto());
    int provati = 0;
    GetParam().azione(*this, [&](bool ridisegna) {
        if (!ridisegna)
            return; // an update runs: no page is in front to click
        for (const Comando& c : Comandi) {
            SCOPED_TRACE(c.nome);
            ++provati;
            // Refused before it asks: no question, no file to pick.
            MentreChiede = [&c] { ADD_FAILURE() << c.nome << " asks the fitter with no ECU to act on"; };
            const std::vector<QString> box = UsaComando(*this, c, true);
            MentreChiede = nullptr;
            EXPECT_FALSE(Agito(c)) << c.nome << " acted without an ECU";
            const std::vector<QString> atteso =
                c.motivo ? std::vector<QString>{TestoNessunaEcuRisponde()} : std::vector<QString>{};
            EXPECT_EQ(box, atteso);
            if (c.tenuto) {
                EXPECT_TRUE(c.tenuto(*this)) << c.nome << " keeps a change that went nowhere";
            }
        }
    });
    if (GetParam().nome != std::string("a firmware update's start")) {
        EXPECT_EQ(provati, static_cast<int>(std::size(Comandi)));
    }
}

INSTANTIATE_TEST_SUITE_P(Modi, ComandiSenzaEcu, ::testing::ValuesIn(Fini),
                         [](const ::testing::TestParamInfo<Fine>& i) { return "caso" + std::to_string(i.index); });

} // namespace
