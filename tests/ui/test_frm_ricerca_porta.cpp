// The port-search window: its captions, its progress bar, its STOP button,
// and how a connection search drives it.
#include "core/Globali.h"
#include "core/ImmagineFirmware.h"
#include "core/Lingue.h"
#include "core/Pagine.h"
#include "core/SetCom.h"
#include "cycle/CicloComunicazione.h"
#include "cycle/RicercaEcu.h"
#include "ecu/Assi.h"
#include "ecu/Mappa.h"
#include "support/BancoSim.h"
#include "support/FileProva.h"
#include "support/Supporto.h"
#include "ui/shell/FrmRicercaPorta.h"

#include <QFrame>
#include <QLabel>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <gtest/gtest.h>

namespace {

class FrmRicercaPortaTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        AssicuraApplicazione();
        ReimpostaGlobaliCore();
        ReimpostaGlobaliCiclo();
        ReimpostaGlobaliRicerca();
        ReimpostaGlobaliMappa();
        ReimpostaGlobaliAssi();
        Pagine = ServiziPagine();
        ASSERT_TRUE(dir.isValid());
        QByteArray diz = "###\r\n#English\r\n";
        for (int i = 0; i < 60; ++i)
            diz += "Voce " + QByteArray::number(i) + "\r\n";
        ASSERT_TRUE(ScriviFileProva(dir.filePath("diz.diz"), diz));
        ASSERT_TRUE(ScriviFileProva(dir.filePath("diz.con"), "0\r\n"));
        Lingue = ClsLingue();
        Lingue.SetPathDizionario(dir.filePath("diz.diz"));
        Lingue.SetPathAttualeLingua(dir.filePath("diz.con"));
        Lingue.LoadDizionario();
        finestra = std::make_unique<FrmRicercaPorta>();
        finestra->resize(800, 300);
    }
    void TearDown() override
    {
        finestra.reset();
        Pagine = ServiziPagine();
    }

    QTemporaryDir dir;
    std::unique_ptr<FrmRicercaPorta> finestra;
};

TEST_F(FrmRicercaPortaTest, DidascalieDiCaricamentoEStopMetteOffline)
{
    EXPECT_EQ(finestra->CmdStop->text(), "Voce 50");
    EXPECT_EQ(finestra->LblTitolo->text(), "Voce 48");
    EXPECT_FALSE(finestra->isVisible());
    Chiama(Pagine.FrmRicercaPorta_Visibile, true);
    EXPECT_TRUE(finestra->isVisible());

    FlagOffline = 0;
    QTest::mouseClick(finestra->CmdStop, Qt::LeftButton);
    EXPECT_EQ(FlagOffline, 1);
}

TEST_F(FrmRicercaPortaTest, LaBarraCresceDi60TwipERicominciaA30)
{
    finestra->show();
    const int box = finestra->LblReading_n->width();
    ASSERT_GT(box, 50);
    const int inizio = finestra->ShpReading->width();
    finestra->Timer1_Timer();
    EXPECT_EQ(finestra->ShpReading->width(), inizio + 4); // 60 twips
    for (int i = 0; i < 1000 && finestra->ShpReading->width() != 2; ++i)
        finestra->Timer1_Timer();
    EXPECT_EQ(finestra->ShpReading->width(), 2); // 30 twips, after reaching the box less 90
}

TEST_F(FrmRicercaPortaTest, UnaRicercaCheConnetteLaMostraELaNascondeAllaFine)
{
    LeggiSetCom(QStringLiteral(SOURCE_DIR "/data/bin/SetCom.ini"));
    PathFlash = QStringLiteral(SOURCE_DIR "/data/bin/Flash.ini");
    IdFirmwareImmagine = LeggiIdFirmwareImmagine(dir.filePath("nessuno.dvh"));
    PathPortCom = dir.filePath("PortCom.ini");
    BancoSim banco;
    bool vistaDurante = false;
    Pagine.FrmMisc_ElencaPorteDisponibili = [&](bool) {
        vistaDurante = finestra->isVisible() && finestra->Timer1.isActive();
    };
    const bool barraVisibile = !finestra->ShpReading->isHidden();

    RicercaEcu();

    EXPECT_EQ(StatoComunicazione, 2);
    EXPECT_TRUE(vistaDurante);
    EXPECT_FALSE(finestra->isVisible());
    EXPECT_FALSE(finestra->Timer1.isActive());
    EXPECT_EQ(!finestra->ShpReading->isHidden(), barraVisibile); // ten inversions
    EXPECT_EQ(finestra->LblTitolo->text(), "Voce 48");
}

} // namespace
