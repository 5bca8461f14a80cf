// The firmware page in the real main window: an ECU found in boot mode
// brings page 13 to the front with the navigation locked, the update runs
// from its buttons with the close refused, and the program reconnects.
#include "core/Codec.h"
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
QString T2(int n) { return Lingue.TestoSezione(MarcatoreFirmware2, n); }
QString Nat(const QString& p) { return QDir::toNativeSeparators(p); }
// "serial, batch" of a message 5 reply's data, as the boxes name an ECU.
QString SerieLotto(const QByteArray& produzione)
{
    Messaggio m = Messaggi[MsgProduzione];
    DecodificaRisposta(TramaRisposta(0x30, produzione), m);
    return QString::number(m.Valore[0]) + ", " + QString::number(m.Valore[1]);
}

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
    // Update, the start step's tick, Ok with these answers: the outcome.
    StatoEcuDopo AggiornaDaPagina(std::vector<QMessageBox::StandardButton> risposte)
    {
        Clicca(pagina->CmdUpdate);
        Tick();
        EXPECT_EQ(StatoComunicazione, 6);
        banco->box.risposte = std::move(risposte);
        Clicca(pagina->CmdOk);
        return pagina->UltimoEsito().stato;
    }
    // The texts of the boxes shown since the bench was made.
    std::vector<QString> Detti() const { return banco->box.Testi(); }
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

// An update cut while it wrote (the line lost), Cancel, the ECU found erased,
// the repeat: once reconnected the firmware page is in front and the tab
// strip shows its tab, not "General".
TEST_F(FirmwareMdi, AfterTheRepeatOfACutUpdateTheTabStripShowsTheFirmwareTab)
{
    Carica(ScenarioDataPrecedente());
    ASSERT_EQ(StatoComunicazione, 2);
    Pagine.FrmSchermate_TabCorrente(9); // the fitter's click on "Firmware"
    ASSERT_EQ(SchedaCorrente, SchedaFirmware);
    ecu().addFault("cmd=0x08 nth=3 unplug");
    ASSERT_EQ(AggiornaDaPagina({QMessageBox::Yes}), StatoEcuDopo::LineaPersa) << qPrintable(pagina->LblMsg->text());
    ecu().clearFaults();
    ecu().replug();
    Clicca(pagina->CmdCancel);
    Tick(2);
    ASSERT_EQ(Messaggi[MsgIdFirmware].Risposta, RecordModoBoot());
    ASSERT_EQ(SchedaCorrente, SchedaFirmware);
    ASSERT_EQ(Tab(), 9);

    // The repeat: Yes to the confirmation and to the saved data.
    ASSERT_EQ(AggiornaDaPagina({QMessageBox::Yes, QMessageBox::Yes}), StatoEcuDopo::Aggiornata)
        << qPrintable(pagina->LblMsg->text());
    Tick(2);
    ASSERT_EQ(StatoComunicazione, 2);
    EXPECT_EQ(SchedaCorrente, SchedaFirmware);
    EXPECT_TRUE(pagina->isVisible());
    EXPECT_EQ(Tab(), 9) << "the strip and the page in front disagree";
    EXPECT_EQ(pagina->Decisione().stato, StatoVersione::Aggiornato);
    EXPECT_TRUE(NavigazioneLibera());
    // The strip answers as it shows: "General" brings the general page.
    Pagine.FrmSchermate_TabCorrente(0);
    EXPECT_EQ(SchedaCorrente, SchedaGenerale);
}

// The other page a search leaves in front, the miscellaneous page chosen by
// its key: the strip shows its tab after the reconnection.
TEST_F(FirmwareMdi, AReconnectionOnTheMiscPageLeavesTheTabStripOnItsTab)
{
    Carica(ScenarioDataPrecedente());
    Tasti()->OptBut[4]->click();
    ASSERT_EQ(SchedaCorrente, SchedaMisc);
    FlagRicercaEcu = 1;
    Tick();
    ASSERT_EQ(StatoComunicazione, 2);
    EXPECT_EQ(SchedaCorrente, SchedaMisc);
    EXPECT_EQ(Tab(), 10);
}

// Car A's update cut after the flash; car B connected: a box says whose the
// backups are and that B is not touched by them, once per start for B.
// Car A met again gets its firmware page, not that notice.
TEST_F(FirmwareMdi, TheConnectionSaysOnceWhoseTheBackupsOfAnotherCarsUnfinishedUpdateAre)
{
    Carica(ScenarioDataPrecedente());
    ASSERT_EQ(StatoComunicazione, 2);
    mdi->SelezioneScheda(SchedaFirmware);
    ecu().addFault("cmd=0x2C nth=1 unplug");
    ASSERT_EQ(AggiornaDaPagina({QMessageBox::Yes}), StatoEcuDopo::SenzaConfigurazione);
    const QByteArray produzioneA = ecu().messageData(5);
    Clicca(pagina->CmdCancel);
    Tick();
    ASSERT_TRUE(AggiornamentoIncompiuto());

    QByteArray produzioneB = produzioneA;
    produzioneB[0] = static_cast<char>(0x42);
    Ricollega(ScenarioAltraCentralina(dir, produzioneB));
    ASSERT_EQ(StatoComunicazione, 2);
    ASSERT_EQ(Detti().size(), 1u);
    const RichiestaBox& b = banco->box.mostrati[0];
    EXPECT_EQ(b.pulsanti, QMessageBox::Ok);
    EXPECT_TRUE(b.testo.startsWith(Lingue.Voce(384))) << qPrintable(b.testo);
    EXPECT_TRUE(b.testo.contains(SerieLotto(produzioneA))) << qPrintable(b.testo);
    EXPECT_FALSE(b.testo.contains(SerieLotto(produzioneB))) << "the connected car named as the other one";
    EXPECT_TRUE(b.testo.endsWith(T2(6) + "\r\n" + Nat(PathBackupAggiornamento))) << qPrintable(b.testo);
    EXPECT_EQ(RischioChiusuraFirmware(), RischioChiusura::Nessuno);

    // B again, and once more after a page change: said once.
    mdi->SelezioneScheda(0);
    FlagRicercaEcu = 1;
    Tick();
    ASSERT_EQ(StatoComunicazione, 2);
    EXPECT_EQ(Detti().size(), 1u);

    // Car A: its own backups bring its firmware page; no notice.
    Ricollega(sim::Scenario{});
    ASSERT_EQ(StatoComunicazione, 2);
    EXPECT_TRUE(Detti().empty()) << qPrintable(Detti().front());
    EXPECT_EQ(SchedaCorrente, SchedaFirmware);
    EXPECT_EQ(pagina->Decisione().stato, StatoVersione::Incompiuto);
}

// An unfinished update whose "up.prd" cannot be read: the connection says
// so, with what it means for the ECU behind the line by what it runs, once;
// the close asks where the car may be left without its configuration.
struct CasoIlleggibile {
    const char* nome;
    void (*prepara)(FirmwareMdi&); // connects, with the damaged backups there
    int voce;                      // the meaning: an entry of the second block
    bool nominaConfigurazione;     // the file to load by hand named
    int chiusura;                  // what the close asks: -1 nothing, else the text below
};
class IlleggibileMdi : public FirmwareMdi, public ::testing::WithParamInterface<CasoIlleggibile> {
public:
    void Connetti(const sim::Scenario& s) { Carica(s); }
    sim::SimEcu& Ecu() { return ecu(); }
    StatoEcuDopo Aggiorna1(std::vector<QMessageBox::StandardButton> r) { return AggiornaDaPagina(std::move(r)); }
    FrmFirmware* Pagina13() { return pagina; }
    void Ticks(int n) { Tick(n); }
    // The leftovers of an unfinished update, its production data damaged.
    static void Lascia()
    {
        ASSERT_TRUE(ScriviFileProva(PathBackupAggiornamento, LeggiFileProva(PathConfigDefault)));
        ASSERT_TRUE(ScriviFileProva(PathBackupProduzione(), "[COLL]\r\n42013?\r\n"));
        ASSERT_TRUE(ScriviFileProva(PathAggiornamentoIncompiuto(), PathBackupAggiornamento.toUtf8() + "\r\n"));
    }
};

const CasoIlleggibile CasiIlleggibili[] = {
    {"the image's firmware: this car's update cut after the flash, before its settings",
     [](FirmwareMdi& f) {
         auto& t = static_cast<IlleggibileMdi&>(f);
         t.Connetti(ScenarioDataPrecedente());
         ASSERT_EQ(StatoComunicazione, 2);
         Pagine.FrmSchermate_TabCorrente(9);
         t.Ecu().addFault("cmd=0x2C nth=1 unplug");
         ASSERT_EQ(t.Aggiorna1({QMessageBox::Yes}), StatoEcuDopo::SenzaConfigurazione);
         t.Ecu().clearFaults();
         t.Ecu().replug();
         // The production backup damaged meanwhile; Cancel, the reconnection.
         ASSERT_TRUE(ScriviFileProva(PathBackupProduzione(), "[COLL]\r\n42013?\r\n"));
         QTest::mouseClick(t.Pagina13()->CmdCancel, Qt::LeftButton);
         t.Ticks(2);
         ASSERT_EQ(Messaggi[MsgIdFirmware].Risposta, IdFirmwareImmagine);
     },
     7, true, 10},
    {"boot mode",
     [](FirmwareMdi& f) {
         ASSERT_NO_FATAL_FAILURE(IlleggibileMdi::Lascia());
         sim::Scenario s;
         s.boot = true;
         static_cast<IlleggibileMdi&>(f).Connetti(s);
     },
     8, true, 395},
    {"its own older build: cut before the erase",
     [](FirmwareMdi& f) {
         ASSERT_NO_FATAL_FAILURE(IlleggibileMdi::Lascia());
         static_cast<IlleggibileMdi&>(f).Connetti(ScenarioDataPrecedente());
     },
     9, false, -1},
};

TEST_P(IlleggibileMdi, TheConnectionSaysTheBackupsCannotBeReadAndWhatThatMeansForThisCar)
{
    const CasoIlleggibile& c = GetParam();
    for (int n = 6; n <= 10; ++n)
        ASSERT_FALSE(T2(n).isEmpty()) << "no text " << n << " in the second block";
    ASSERT_NO_FATAL_FAILURE(c.prepara(*this));
    ASSERT_TRUE(AggiornamentoIncompiuto());
    ASSERT_TRUE(LeggiBackupProduzione(PathBackupProduzione()).isEmpty());
    std::vector<QString> avvisi;
    for (const QString& t : Detti())
        if (t.startsWith(Lingue.Voce(393)))
            avvisi.push_back(t);
    ASSERT_EQ(avvisi.size(), 1u) << "said once at the connection";
    const QString& a = avvisi[0];
    EXPECT_TRUE(a.contains(Nat(PathBackupProduzione()))) << qPrintable(a);
    EXPECT_TRUE(a.contains(T2(c.voce))) << qPrintable(a);
    for (int v : {7, 8, 9})
        if (v != c.voce) {
            EXPECT_FALSE(a.contains(T2(v))) << qPrintable(a);
        }
    EXPECT_EQ(a.endsWith("\r\n" + Nat(PathBackupAggiornamento)), c.nominaConfigurazione) << qPrintable(a);

    // A reconnection to the same ECU says nothing more.
    const size_t prima = Detti().size();
    FlagRicercaEcu = 1;
    Tick();
    EXPECT_EQ(Detti().size(), prima);

    // The title bar's close: asked (No keeps the program) only where the car
    // may be left without what it needs.
    banco->box.risposte = {QMessageBox::No};
    mdi->close();
    if (c.chiusura < 0) {
        EXPECT_EQ(Detti().size(), prima);
        EXPECT_EQ(FlagChiusura, 1);
    } else {
        ASSERT_EQ(Detti().size(), prima + 1);
        EXPECT_EQ(Detti().back(), c.chiusura == 10 ? T2(10) : Lingue.Voce(c.chiusura));
        EXPECT_EQ(FlagChiusura, 0);
        EXPECT_EQ(banco->box.mostrati.back().predefinito, QMessageBox::No);
    }
}

INSTANTIATE_TEST_SUITE_P(Casi, IlleggibileMdi, ::testing::ValuesIn(CasiIlleggibili),
                         [](const ::testing::TestParamInfo<CasoIlleggibile>& i) {
                             return "caso" + std::to_string(i.index);
                         });

} // namespace
