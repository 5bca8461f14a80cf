// What the program shows as live in the real main window against the
// simulated ECU: the status bar, the general page's lamps and bars, the
// switch replica and the OBD page show the ECU's values while it answers in
// this connection; once the line is lost, or the program works offline,
// every value box reads " - - " and no lamp of the engine or the link is lit,
// whatever the window's size. The ECU information of the misc page names no
// car that is not there.
#include "maintenance/FixtureFirmwareMdi.h"

#include "ui/live/FrmBar.h"
#include "ui/live/FrmCommutatore.h"
#include "ui/live/FrmGenerale.h"
#include "ui/obd/FrmObd.h"
#include "ui/shell/FrmMisc.h"
#include "cycle/Richieste.h"
#include "ui/shell/SelezioneScheda.h"

#include <functional>

namespace {

const QString NonValido = QStringLiteral(" - - ");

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
        EXPECT_EQ(Generale()->Lbl[RigaKey]->text(), Generale()->Testo(3));
        EXPECT_NE(Generale()->Img[RigaStatoObd]->pixmap().cacheKey(), Generale()->ImgOn->pixmap().cacheKey());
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

TEST_F(ValoriLiveMdi, OfflineTheMiscPageNamesNoEcuUntilAFileIsLoaded)
{
    ASSERT_NO_FATAL_FAILURE(Collega());
    const QString serie = QString::number(Messaggi[MsgProduzione].Valore[0]) + QStringLiteral(", ")
                          + QString::number(Messaggi[MsgProduzione].Valore[1]);
    mdi->SelezioneScheda(SchedaMisc);
    EXPECT_TRUE(Misc()->LblInfo->text().contains(serie));
    EXPECT_TRUE(Misc()->LblInfo->text().contains(VersioneFirmware(Messaggi[MsgIdFirmware].Risposta)));

    FlagOffline = 1;
    Tick();
    mdi->SelezioneScheda(SchedaMisc);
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
