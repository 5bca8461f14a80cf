// The firmware page in the real main window: an ECU found in boot mode
// brings page 13 to the front with the navigation locked, the update runs
// from its buttons with the close refused, and the program reconnects.
#include "maintenance/FixtureFirmware.h"

#include "core/ConfigScale.h"

#include <QDir>
#include "ui/shell/Aggiornamento.h"
#include "ui/shell/Finestre.h"
#include "ui/shell/MDIFrm.h"
#include "ui/shell/SelezioneScheda.h"

namespace {

class FirmwareMdi : public FixtureFirmware {
protected:
    void SetUp() override
    {
        FixtureFirmware::SetUp();
        FabbricaFinestreProva = nullptr;
        Timer2InCorso = 0;
        ReimpostaConfigScale();
        CaricaFileScale(QStringLiteral(APP_DIR "/lng/ConfigScale.ini"), RigheConfigScale);
    }
    void TearDown() override
    {
        mdi.reset();
        FinestraPrincipale = nullptr;
        FixtureFirmware::TearDown();
    }
    void Carica(const sim::Scenario& s)
    {
        banco = std::make_unique<BancoSim>(s);
        InstallaRicercaEcu();
        mdi = std::make_unique<MDIFrm>();
        FinestraPrincipale = mdi.get();
        mdi->resize(1280, 800);
        mdi->Carica();
        mdi->Timer1.stop();
        mdi->Timer2.stop();
        mdi->show();
        Tick(); // the first tick connects
        pagina = qobject_cast<FrmFirmware*>(Finestre.FrmFirmware.data());
        ASSERT_TRUE(pagina);
    }

    std::unique_ptr<MDIFrm> mdi;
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

} // namespace
