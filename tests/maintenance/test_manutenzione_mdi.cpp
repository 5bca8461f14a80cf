// The two pop-ups inside the real main window: opened by the general page's
// buttons, centred over it, the main pages locked while they are open,
// driven by the display tick, and given back by the close box.
#include "ui/FixtureMdi.h"

#include "core/ConfigScale.h"
#include "cycle/Richieste.h"
#include "ui/maintenance/FrmError.h"
#include "ui/maintenance/FrmService.h"
#include "ui/live/FrmGenerale.h"

#include <QComboBox>
#include <QDir>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>

namespace {

class ManutenzioneMdi : public FixtureMdi {
protected:
    void SetUp() override
    {
        FixtureMdi::SetUp();
        RigheConfigScale = {QStringLiteral("[CmbService]"), QStringLiteral("100|500")};
        Carica();
        mdi->show();
        QApplication::processEvents();
    }
    void TearDown() override
    {
        RigheConfigScale.clear();
        FixtureMdi::TearDown();
    }
    void Fotografa(const QString& nome)
    {
        const QString cartella = qEnvironmentVariable("GRAB_DIR", QStringLiteral(APP_DIR "/../grab"));
        QDir().mkpath(cartella);
        mdi->grab().save(cartella + "/" + nome);
    }
    FrmGenerale* Generale() const { return qobject_cast<FrmGenerale*>(Finestre.FrmGenerale.data()); }
};

TEST_F(ManutenzioneMdi, ErrorsButtonOpensTheErrorWindowOverTheGeneralPage)
{
    auto* errori = qobject_cast<FrmError*>(Finestre.FrmError.data());
    ASSERT_TRUE(errori);
    ASSERT_TRUE(Generale());
    QTest::mouseClick(Generale()->CmdErrori, Qt::LeftButton);
    EXPECT_EQ(SchedaCorrente, 11);
    EXPECT_TRUE(errori->isVisible());
    EXPECT_TRUE(Generale()->isVisible());
    EXPECT_FALSE(Generale()->isEnabled());
    // Centred 450 twips above the main window's centre.
    const QRect r = errori->geometry();
    const QWidget* area = errori->parentWidget();
    EXPECT_NEAR(r.center().x(), area->rect().center().x(), 2);
    EXPECT_LT(r.center().y(), area->rect().center().y());

    Fotografa("mdi_pagina11.png");
    // The display tick posts the first read at once.
    StatoComunicazione = 2;
    Timer2Tick();
    EXPECT_EQ(RichiestaPendente, RichiestaLeggiErrori);
    // The close box is refused while it is pending, then hides the window.
    errori->ChiudiDallUtente();
    EXPECT_TRUE(errori->isVisible());
    RichiestaPendente = 0;
    errori->ChiudiDallUtente();
    EXPECT_FALSE(errori->isVisible());
    EXPECT_TRUE(Generale()->isEnabled());
    EXPECT_TRUE(Finestre.FrmError); // hidden, not gone
}

TEST_F(ManutenzioneMdi, ServiceButtonOpensTheServiceWindowWithTheCounters)
{
    auto* servizio = qobject_cast<FrmService*>(Finestre.FrmService.data());
    ASSERT_TRUE(servizio);
    Messaggi[MsgStato].Valore[3] = 12;
    Messaggi[MsgStato].Valore[10] = 34;
    Messaggi[MsgStato].Valore[9] = 500;
    Messaggi[MsgStato].Valore[7] = 100;
    QTest::mouseClick(Generale()->CmdTimer, Qt::LeftButton);
    EXPECT_EQ(SchedaCorrente, 21);
    EXPECT_TRUE(servizio->isVisible());
    EXPECT_EQ(servizio->TxtTGas->text(), " 12.34");
    EXPECT_EQ(servizio->TxtToService->text(), " 399.26");
    EXPECT_EQ(servizio->CmbService->currentText(), "500");
    Fotografa("mdi_pagina21.png");
    Messaggi[MsgStato].Valore[10] = 35;
    Timer2Tick();
    EXPECT_EQ(servizio->TxtTGas->text(), " 12.35");
    // Another page hides it.
    SelezioneScheda(0);
    EXPECT_FALSE(servizio->isVisible());
}

} // namespace
