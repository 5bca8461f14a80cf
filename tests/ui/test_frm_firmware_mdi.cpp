// The firmware page in the real main window: an ECU found in boot mode
// brings page 13 to the front with the navigation locked, the update runs
// from its buttons with the close refused, and the program reconnects.
#include "maintenance/AzioneSuiBox.h"
#include "maintenance/FixtureFirmwareMdi.h"

#include <QCloseEvent>
#include <QDir>
#include <QTimer>
#include <QToolButton>
#include "ui/shell/Aggiornamento.h"
#include "ui/shell/Finestre.h"
#include "ui/shell/Frmtasti.h"
#include "ui/shell/MDIFrm.h"
#include "ui/shell/SelezioneScheda.h"

namespace {

QString T(int n) { return Lingue.TestoSezione(MarcatoreFirmware, n); }

class FirmwareMdi : public FixtureFirmwareMdi {
protected:
    void Carica(const sim::Scenario& s)
    {
        banco.reset();
        banco = std::make_unique<BancoSim>(s);
        ASSERT_NO_FATAL_FAILURE(CaricaFinestraPrincipale());
    }

    // Another car behind the same port: the bench changes, the program
    // searches again.
    void Ricollega(const sim::Scenario& s)
    {
        banco.reset();
        banco = std::make_unique<BancoSim>(s);
        FlagRicercaEcu = 1;
        Tick();
    }
    bool NavigazioneLibera() const
    {
        return Finestre.Frmtasti->isEnabled() && Finestre.FrmSchermate->isEnabled()
               && Finestre.FrmCommutatore->isEnabled();
    }
    // Some way off the page: the navigation, or a button of the page that leads on.
    bool UnaViaDUscita() const
    {
        return NavigazioneLibera() || pagina->CmdUpdate->isEnabled() || pagina->CmdOk->isEnabled()
               || pagina->CmdCancel->isEnabled();
    }
    Frmtasti* Tasti() const { return qobject_cast<Frmtasti*>(Finestre.Frmtasti.data()); }
    int Tab() const { return Pagine.FrmSchermate_Tab ? Pagine.FrmSchermate_Tab() : -1; }
};

TEST_F(FirmwareMdi, BootModeIsUpdatedFromPage13AndTheProgramReconnects)
{
    sim::Scenario s;
    s.boot = true;
    Carica(s);
    EXPECT_EQ(SchedaCorrente, SchedaFirmware);
    EXPECT_TRUE(pagina->isVisible());
    EXPECT_EQ(pagina->Decisione().stato, StatoVersione::Richiesto);
    EXPECT_FALSE(Finestre.Frmtasti->isEnabled());
    EXPECT_FALSE(Finestre.FrmSchermate->isEnabled());
    EXPECT_FALSE(Finestre.FrmCommutatore->isEnabled());
    const QString cartella = qEnvironmentVariable("GRAB_DIR", QStringLiteral(APP_DIR "/../grab"));
    QDir().mkpath(cartella);
    EXPECT_TRUE(mdi->grab().save(cartella + "/13_FrmFirmware_main_required.png"));

    Clicca(pagina->CmdUpdate);
    mdi->Timer2.start();
    Tick();
    ASSERT_EQ(StatoComunicazione, 6);
    EXPECT_FALSE(mdi->Timer2.isActive());
    EXPECT_TRUE(pagina->CmdOk->isEnabled());
    // No close while the update is ready or running.
    EXPECT_FALSE(mdi->close());
    EXPECT_TRUE(mdi->isVisible());
    EXPECT_EQ(FlagChiusura, 0);

    banco->box.risposte = {QMessageBox::Yes};
    Clicca(pagina->CmdOk);
    ASSERT_EQ(pagina->UltimoEsito().stato, StatoEcuDopo::Aggiornata) << qPrintable(pagina->LblMsg->text());
    EXPECT_TRUE(Finestre.Frmtasti->isEnabled());
    Tick(2);
    EXPECT_EQ(StatoComunicazione, 2);
    EXPECT_TRUE(mdi->Timer2.isActive());
    EXPECT_EQ(Messaggi[MsgIdFirmware].Risposta, IdFirmwareImmagine);
    EXPECT_EQ(RichiestaPendente, 0);
}

TEST_F(FirmwareMdi, ClosingOnAnEcuWithoutWorkingFirmwareIsAskedAndAnsweredNoKeepsTheProgram)
{
    sim::Scenario s;
    s.boot = true;
    Carica(s);
    ASSERT_EQ(pagina->Decisione().stato, StatoVersione::Richiesto);
    const QString domanda = Lingue.Voce(395);
    ASSERT_FALSE(domanda.isEmpty());

    banco->box.risposte = {QMessageBox::No};
    EXPECT_FALSE(mdi->close());
    ASSERT_EQ(banco->box.Testi().size(), 1u);
    EXPECT_EQ(banco->box.Testi().back(), domanda);
    EXPECT_EQ(FlagChiusura, 0);
    EXPECT_TRUE(mdi->isVisible());

    banco->box.risposte = {QMessageBox::Yes};
    mdi->close();
    EXPECT_EQ(banco->box.Testi().size(), 2u);
    EXPECT_EQ(FlagChiusura, 1);
}

// The title bar's close while the page shows an update's failure (the line
// lost while blocks were written: the ECU is left erased): the close asks
// what it asks after Cancel, Enter keeps the program, Yes closes it.
TEST_F(FirmwareMdi, ClosingOnTheFailureOfAnUpdateAsksAndEnterKeepsTheProgram)
{
    Carica(ScenarioDataPrecedente());
    ASSERT_EQ(StatoComunicazione, 2);
    mdi->SelezioneScheda(SchedaFirmware);
    Clicca(pagina->CmdUpdate);
    Tick();
    ASSERT_EQ(StatoComunicazione, 6);
    ecu().addFault("cmd=0x08 nth=3 unplug");
    banco->box.risposte = {QMessageBox::Yes};
    Clicca(pagina->CmdOk);
    ASSERT_EQ(pagina->UltimoEsito().stato, StatoEcuDopo::LineaPersa) << qPrintable(pagina->LblMsg->text());
    const QString fallimento = pagina->LblMsg->text();
    ASSERT_EQ(StatoComunicazione, 6);
    ASSERT_TRUE(pagina->CmdCancel->isEnabled());
    ASSERT_NE(mdi->windowHandle(), nullptr);
    // The close box, as the window system delivers it.
    auto chiudi = [this] {
        QCloseEvent chiusura;
        QSpontaneKeyEvent::setSpontaneous(&chiusura);
        QApplication::sendEvent(mdi->windowHandle(), &chiusura);
        return chiusura.isAccepted();
    };

    {
        AzioneSuiBox invio = AzioneSuiBox::Invio();
        EXPECT_FALSE(chiudi());
        ASSERT_EQ(invio.testi.size(), 1u);
        EXPECT_EQ(invio.testi[0], Lingue.Voce(395));
    }
    EXPECT_EQ(FlagChiusura, 0) << "Enter is No: the program stays";
    EXPECT_TRUE(mdi->isVisible());
    EXPECT_EQ(StatoComunicazione, 6);
    EXPECT_EQ(pagina->LblMsg->text(), fallimento);
    EXPECT_TRUE(pagina->CmdCancel->isEnabled());

    {
        AzioneSuiBox si = AzioneSuiBox::Clic(QMessageBox::Yes);
        EXPECT_FALSE(chiudi()) << "the close itself comes at the next tick";
        EXPECT_EQ(si.testi.size(), 1u);
    }
    EXPECT_EQ(FlagChiusura, 1);
    Timer1Tick();
    EXPECT_EQ(StatoComunicazione, 5);
    EXPECT_FALSE(mdi->isVisible());
}

TEST_F(FirmwareMdi, ClosingOnARunningEcuWithItsFirmwareAsksNothing)
{
    Carica(ScenarioDataPrecedente());
    ASSERT_EQ(StatoComunicazione, 2);
    mdi->close();
    EXPECT_TRUE(banco->box.Testi().empty());
    EXPECT_EQ(FlagChiusura, 1);
}

TEST_F(FirmwareMdi, TheEcuOfAnUnfinishedUpdateIsBroughtBackToPage13AndAnotherEcuIsNot)
{
    Carica(ScenarioDataPrecedente());
    ASSERT_EQ(StatoComunicazione, 2);
    // Car A: its update cut after the restart, then Cancel.
    mdi->SelezioneScheda(SchedaFirmware);
    ecu().addFault("cmd=0x2C nth=1 unplug");
    ASSERT_EQ(Aggiorna().stato, StatoEcuDopo::SenzaConfigurazione) << qPrintable(pagina->LblMsg->text());
    // A close now says the new firmware runs without the settings.
    EXPECT_EQ(RischioChiusuraFirmware(), RischioChiusura::ImpostazioniPerse);
    Clicca(pagina->CmdCancel);
    Tick();
    ASSERT_TRUE(AggiornamentoIncompiuto());

    // Car B, other production data: connected as usual, not held on page 13.
    QByteArray produzioneB = ecu().messageData(5);
    produzioneB[0] = static_cast<char>(0x42);
    Ricollega(ScenarioAltraCentralina(dir, produzioneB));
    ASSERT_EQ(StatoComunicazione, 2);
    EXPECT_NE(SchedaCorrente, SchedaFirmware);
    EXPECT_TRUE(NavigazioneLibera());
    EXPECT_EQ(RischioChiusuraFirmware(), RischioChiusura::Nessuno) << "A's update is nothing of B's";
    mdi->SelezioneScheda(SchedaFirmware);
    EXPECT_EQ(pagina->Decisione().stato, StatoVersione::Offerto);
    EXPECT_FALSE(pagina->LblMsg->text().contains(T(7)));
    mdi->SelezioneScheda(0);

    // Car A again (the new firmware, its factory state): page 13 with +7,
    // F6 lit, the navigation held until Update or Cancel.
    Ricollega(sim::Scenario{});
    ASSERT_EQ(StatoComunicazione, 2);
    EXPECT_EQ(SchedaCorrente, SchedaFirmware);
    EXPECT_TRUE(pagina->isVisible());
    EXPECT_EQ(pagina->Decisione().stato, StatoVersione::Incompiuto);
    EXPECT_EQ(RischioChiusuraFirmware(), RischioChiusura::ImpostazioniPerse);
    EXPECT_TRUE(pagina->LblMsg->text().contains(T(7))) << qPrintable(pagina->LblMsg->text());
    EXPECT_TRUE(pagina->CmdUpdate->isEnabled());
    EXPECT_FALSE(NavigazioneLibera());
    EXPECT_NE(Tasti()->FlagLampeggioUpdate, 0);
    QTest::keyClick(pagina->CmdUpdate, Qt::Key_F2);
    EXPECT_EQ(SchedaCorrente, SchedaFirmware) << "F2 does not leave a held page";
    const QString cartella = qEnvironmentVariable("GRAB_DIR", QStringLiteral(APP_DIR "/../grab"));
    QDir().mkpath(cartella);
    EXPECT_TRUE(mdi->grab().save(cartella + "/13_FrmFirmware_main_unfinished.png"));

    // Cancel frees it (the update is still offered at the next search).
    Clicca(pagina->CmdUpdate);
    Tick();
    ASSERT_EQ(StatoComunicazione, 6);
    Clicca(pagina->CmdCancel);
    EXPECT_TRUE(NavigazioneLibera());
}

// Page 13 held (an older version), then each way the connection or the
// page can end up: some way off the page stays enabled.
struct CasoUscita {
    const char* nome;
    void (*azione)(FirmwareMdi&);
    bool offline; // where the connection ends up
};

class UscitaMdi : public FirmwareMdi, public ::testing::WithParamInterface<CasoUscita> {
public:
    void ClickStopPresto()
    {
        QPushButton* stop = Finestre.FrmRicercaPorta->findChild<QPushButton*>(QStringLiteral("CmdStop"));
        ASSERT_TRUE(stop);
        QTimer::singleShot(0, stop, [stop] { QTest::mouseClick(stop, Qt::LeftButton); });
    }
    sim::SimEcu& Ecu() { return ecu(); }
    FrmFirmware* Pagina13() { return pagina; }
};

const CasoUscita CasiUscita[] = {
    {"offline", [](FirmwareMdi&) { FlagOffline = 1; }, true},
    {"line lost: the search finds no ECU, Stop",
     [](FirmwareMdi& f) {
         auto& u = static_cast<UscitaMdi&>(f);
         u.Ecu().unplug();
         FlagRicercaEcu = 1;
         u.ClickStopPresto();
     },
     true},
    {"Update turned off", [](FirmwareMdi& f) { static_cast<UscitaMdi&>(f).Pagina13()->CmdUpdate->setEnabled(false); },
     false},
};

TEST_P(UscitaMdi, ALockedPage13AlwaysLeavesAWayOff)
{
    sim::Scenario minore;
    minore.idOverride = QByteArray::fromHex("046701022011");
    Carica(minore);
    ASSERT_EQ(SchedaCorrente, SchedaFirmware);
    ASSERT_FALSE(NavigazioneLibera());
    GetParam().azione(*this);
    Tick(2);
    Timer2Tick();
    EXPECT_TRUE(UnaViaDUscita());
    EXPECT_TRUE(NavigazioneLibera() || pagina->CmdUpdate->isEnabled());
    EXPECT_EQ(StatoComunicazione == 4, GetParam().offline);
    if (StatoComunicazione == 4) {
        // Offline nothing leads on from the page: the navigation is free, so
        // edits made offline can be saved from the misc page.
        EXPECT_TRUE(NavigazioneLibera());
        EXPECT_FALSE(pagina->CmdUpdate->isEnabled());
        mdi->SelezioneScheda(SchedaFirmware);
        EXPECT_TRUE(NavigazioneLibera()) << "selected again offline";
        // The key column has no width on screen: its button is clicked as F2 would.
        Tasti()->OptBut[4]->click();
        EXPECT_EQ(SchedaCorrente, SchedaMisc);
    }
}

INSTANTIATE_TEST_SUITE_P(Stati, UscitaMdi, ::testing::ValuesIn(CasiUscita),
                         [](const ::testing::TestParamInfo<CasoUscita>& i) { return "caso" + std::to_string(i.index); });

TEST_F(FirmwareMdi, ARepeatedCheckSelectsPage13WhenF6AndItsTabAreAlreadyChosen)
{
    sim::Scenario minore;
    minore.idOverride = QByteArray::fromHex("046701022011");
    Carica(minore);
    ASSERT_EQ(SchedaCorrente, SchedaFirmware);
    ASSERT_TRUE(Pagine.Frmtasti_OptButValore(3));
    ASSERT_EQ(Tab(), 9);
    // Another page brought to the front by code, the key and the tab left as they were.
    mdi->SelezioneScheda(0);
    ASSERT_EQ(SchedaCorrente, 0);
    ASSERT_TRUE(Pagine.Frmtasti_OptButValore(3));
    ASSERT_EQ(Tab(), 9);
    VerificaFirmware(IdFirmwareImmagine, Messaggi[MsgIdFirmware].Risposta);
    EXPECT_EQ(SchedaCorrente, SchedaFirmware);
    EXPECT_TRUE(pagina->isVisible());
    EXPECT_FALSE(NavigazioneLibera());
    EXPECT_EQ(pagina->Decisione().stato, StatoVersione::Richiesto);
}

} // namespace
