// The injector pop-up in the loaded main window: selected over the setup
// page, the display timer drives its live times and re-reads, its close box
// hides it and gives the main pages back while the re-reads go on, and
// another page's selection sends it away with the lock given back. Its
// pictures over the page at two screen sizes go to the folder named by
// INJSET_PNG when that is set.
#include "test_frm_inj_set_fixture.h"

#include "ui/shell/PaginaPopup.h"

#include <QToolButton>

namespace {

class InjSetMdi : public FixtureInjSet {
protected:
    void SetUp() override
    {
        FixtureInjSet::SetUp();
        Carica();
        pop = nullptr;
        p = qobject_cast<FrmInjSetPopUp*>(Finestre.FrmInjSetPopUp.data());
        ASSERT_TRUE(p);
    }
    bool PagineAbilitate() const
    {
        for (QWidget* w : {Finestre.FrmGenerale.data(), Finestre.FrmSchermate.data(), Finestre.FrmConfig.data()})
            if (!w->isEnabled())
                return false;
        return true;
    }
    FrmInjSetPopUp* p = nullptr;
};

TEST_F(InjSetMdi, CloseBoxHidesItAndTheReReadsGoOnUntilAnotherPage)
{
    SelezioneScheda(SchedaConfigurazione);
    SelezioneScheda(SchedaIniettori);
    EXPECT_TRUE(p->isVisible());
    EXPECT_EQ(RichiestaPendente, RichiestaLeggiMessaggio3);
    EXPECT_FALSE(PagineAbilitate());
    RichiestaPendente = 0;

    Messaggi[MsgLive].Valore[7] = 2500;
    Timer2Tick();
    EXPECT_EQ(p->LblTimeGas[0]->text(), FormattaMillesimi(2500, 2));
    EXPECT_EQ(RichiestaPendente, RichiestaLeggiMessaggio3); // the first call re-reads at once
    RichiestaPendente = 0;

    QTest::mouseClick(p->CmdChiudi(), Qt::LeftButton);
    EXPECT_TRUE(p->isHidden());
    EXPECT_TRUE(PagineAbilitate());
    EXPECT_EQ(SchedaCorrente, SchedaIniettori);
    orologio.Avanza(2'100'000);
    Timer2Tick();
    EXPECT_EQ(RichiestaPendente, RichiestaLeggiMessaggio3);
    RichiestaPendente = 0;

    // Selected again, then left for another page: hidden, pages enabled, no more re-reads.
    SelezioneScheda(SchedaIniettori);
    RichiestaPendente = 0;
    EXPECT_FALSE(PagineAbilitate());
    SelezioneScheda(SchedaGenerale);
    EXPECT_TRUE(p->isHidden());
    EXPECT_TRUE(PagineAbilitate());
    orologio.Avanza(5'000'000);
    Timer2Tick();
    EXPECT_EQ(RichiestaPendente, 0);
}

TEST_F(InjSetMdi, PicturesOverTheSetupPage)
{
    const QByteArray cartella = qgetenv("INJSET_PNG");
    // The shipped texts, as a fitter reads them.
    Lingue.SetPathDizionario(QStringLiteral(APP_DIR "/lng/diz.diz"));
    Lingue.LoadDizionario();
    p->CaricaLingua();
    for (QComboBox* c : p->CmbSelecT)
        for (int k = 0; k < 3; ++k)
            c->setItemText(k, p->NomiModi[k]);
    for (QSize schermo : {QSize(1280, 800), QSize(1920, 1080)}) {
        mdi->resize(schermo);
        Chiama(Pagine.MDIFrm_MDIForm_Resize);
        for (int cilindri : {4, 8}) {
            Messaggi[MsgConfigurazione].Valore[1] = cilindri;
            for (int i = 0; i < 8; ++i)
                Messaggi[MsgConfigurazione].Valore[16 - i] = i < cilindri ? 3 : 0;
            Messaggi[MsgConfigurazione].Valore[24 - 1] = 320;
            MatSoglie[14] = 0x03;
            SelezioneScheda(SchedaConfigurazione);
            SelezioneScheda(SchedaIniettori);
            RichiestaPendente = 0;
            Timer2Tick();
            RichiestaPendente = 0;
            // The whole pop-up lies inside the main window's client area.
            const QRect r = p->geometry();
            EXPECT_TRUE(p->parentWidget()->rect().contains(r)) << cilindri;
            EXPECT_EQ(r.height(), (cilindri == 4 ? 4845 : 7545) / 15);
            if (!cartella.isEmpty())
                mdi->grab().save(QString::fromLocal8Bit(cartella) + QStringLiteral("/injset_%1x%2_%3.png")
                                                                        .arg(schermo.width())
                                                                        .arg(schermo.height())
                                                                        .arg(cilindri));
        }
    }
}

} // namespace
