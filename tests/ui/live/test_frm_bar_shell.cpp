// The status bar and the switch replica inside the real main window: created
// by the window table, placed by the main layout, refreshed by the display
// tick.
#include "ui/FixtureMdi.h"
#include "core/FiltroLive.h"
#include "ui/live/FrmBar.h"
#include "ui/live/FrmCommutatore.h"
#include "ui/shell/LayoutPrincipale.h"
#include "support/ValoriLiveProva.h"

#include <QCoreApplication>
#include <QLabel>

namespace {

class FrmBarShellTest : public FixtureMdi {};

TEST_F(FrmBarShellTest, IlTickDelDisplayAggiornaBarraELed)
{
    Carica();
    mdi->resize(1280, 800);
    QCoreApplication::processEvents();
    auto* barra = qobject_cast<FrmBar*>(Finestre.FrmBar.data());
    auto* commutatore = qobject_cast<FrmCommutatore*>(Finestre.FrmCommutatore.data());
    ASSERT_TRUE(barra);
    ASSERT_TRUE(commutatore);
    EXPECT_FALSE(barra->isEnabled());
    // The main layout places them (again, should the resize have done it).
    LayoutFinestrePrincipali(mdi.get());
    QCoreApplication::processEvents();

    // The switch at the left end of the bar, the bar along the bottom.
    EXPECT_LT(commutatore->geometry().right(), barra->geometry().left());
    EXPECT_GT(barra->y(), mdi->height() / 2);
    EXPECT_GE(DimFontSchede, 9);
    EXPECT_EQ(barra->LblBarRpm->font().pointSizeF(), DimFontSchede);

    auto& m1 = Messaggi[MsgLive].Valore;
    ASSERT_GT(m1.size(), 49u);
    m1[37] = 0x3;
    m1[32] = 2450;
    m1[49] = 0x3;
    // As after a poll of a connected ECU.
    StatoComunicazione = 2;
    Messaggi[MsgLive].Risposta = QByteArray(60, '\x01');
    ValoriLiveDiEcuCheRisponde();
    MessaggioLiveFiltrato = Messaggi[MsgLive];
    Timer2Tick();
    EXPECT_EQ(barra->TxtBarRpm->Testo(), QStringLiteral("2450"));
    EXPECT_EQ(commutatore->ShpLevAct[4]->Riempimento(), ColoreVB(0x0000FF));
}

TEST_F(FrmBarShellTest, DidascalieDegliIndicatoriDallaPaginaGenerale)
{
    Carica();
    auto* barra = qobject_cast<FrmBar*>(Finestre.FrmBar.data());
    ASSERT_TRUE(barra);
    ASSERT_TRUE(Finestre.FrmGenerale);
    auto* generale = Finestre.FrmGenerale->findChild<QLabel*>(QStringLiteral("LblContrib"));
    ASSERT_TRUE(generale);
    EXPECT_EQ(barra->LblContrib->Testo(), generale->text());
    // A change of language: the general page's captions first, then the bar's.
    generale->setText(QStringLiteral("Petrol contribution"));
    Chiama(Pagine.FrmBar_CaricaLingua);
    EXPECT_EQ(barra->LblContrib->Testo(), QStringLiteral("Petrol contribution"));
}

} // namespace
