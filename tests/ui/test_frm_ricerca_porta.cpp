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

#include <QApplication>
#include <QFrame>
#include <QLabel>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <gtest/gtest.h>

namespace {

// The test dictionary has 60 entries named "Voce n", so each caption shows its index: 50 for STOP
// and 48 for the title. The window is built after the dictionary loads, because it reads its
// captions when it is created.
class FrmRicercaPortaTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        AssicuraApplicazione();
        ReimpostaGlobaliProgramma();
        ASSERT_TRUE(dir.isValid());
        CaricaDizionarioProva(dir.path(), LinguaProva("English", 60, "Voce"));
        finestra = std::make_unique<FrmRicercaPorta>();
        finestra->resize(800, 300);
    }
    void TearDown() override
    {
        finestra.reset();
        // The window registers callbacks into Pagine. Resetting Pagine after the window is
        // destroyed means later tests cannot reach it through those callbacks.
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
    // The window is shown through its Pagine hook, the way the rest of the program does it, not by
    // calling show() directly.
    Chiama(Pagine.FrmRicercaPorta_Visibile, true);
    EXPECT_TRUE(finestra->isVisible());

    FlagOffline = 0;
    QTest::mouseClick(finestra->CmdStop, Qt::LeftButton);
    EXPECT_EQ(FlagOffline, 1);
}

// At this scale 60 twips is 4 px and 30 twips is 2 px, so one pixel is 15 twips. The loop allows
// up to 1000 ticks for the bar to wrap back to its 30-twip start.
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

// Worked numbers for the first layout: 6001 / 2 gives 3000, so FrmReading's top is 1800. Its width
// of 11790 is the inner width that the other rows use. The STOP button's left edge is (11790 -
// 1500) / 2 + 30 = 5175.
TEST(LayoutRicercaPorta, FormuleDelRidimensionamento)
{
    // A window 12000 x 6001 twips, a STOP button 1500 x 500.
    const LayoutRicercaPorta l = CalcolaLayoutRicercaPorta(12000, 6001, QSize(1500, 500));
    EXPECT_EQ(l.FrmReading, QRect(30, 3000 - 1200, 12000 - 210, 1500));
    EXPECT_EQ(l.LblReading_n, QRect(150, 240, 11790 - 300, 1500 - 450));
    EXPECT_EQ(l.LblTitolo, QRect(150, 1050 / 2, 11790 - 300, 1050));
    EXPECT_EQ(l.ShpReading, QRect(195, 285, 375, 1500 - 540));
    EXPECT_EQ(l.CmdStop, QRect((11790 - 1500) / 2 + 30, 1800 + 500 + 975, 1500, 500));
    // Too small a window: the formulas still hold, whole parts taken downwards.
    const LayoutRicercaPorta p = CalcolaLayoutRicercaPorta(100, 101, QSize(1501, 500));
    EXPECT_EQ(p.FrmReading.top(), 50 - 1200);
    EXPECT_EQ(p.FrmReading.width(), -110);
    EXPECT_EQ(p.CmdStop.left(), -806 + 30); // whole part of -1611 / 2
}

// The title's designed room (its top at half the box's height, as high as
// the box) reaches 5 px below its frame, where nothing of it shows: the
// window ends it at the frame's foot, its width as designed, its text whole.
TEST_F(FrmRicercaPortaTest, IlTitoloFinisceDentroLaSuaCornice)
{
    // The title is checked at three window sizes, because its designed room depends on the box's
    // height.
    for (QSize dimensione : {QSize(800, 300), QSize(1280, 600), QSize(1920, 900)}) {
        finestra->resize(dimensione);
        finestra->show();
        QApplication::processEvents();
        // The title's geometry is in its frame's coordinates, so the frame is taken from (0, 0).
        const QRect cornice(QPoint(), finestra->FrmReading->size());
        EXPECT_TRUE(cornice.contains(finestra->LblTitolo->geometry())) << dimensione.width();
        EXPECT_EQ(finestra->LblTitolo->width(), finestra->LblReading_n->width()) << dimensione.width();
        EXPECT_LE(finestra->LblTitolo->fontMetrics().height(), finestra->LblTitolo->height()) << dimensione.width();
    }
}

// For a box of 1000 the limit is 910. A bar at 909 is below it and grows by 60 to 969, while a bar
// at 910 restarts at 30. For a box of 100 the limit is 10, so a bar of 30 stays at 30.
TEST(LayoutRicercaPorta, LaBarraCresceFinoAlBoxMeno90)
{
    const struct {
        int box, barra, dopo;
    } casi[] = {{1000, 375, 435}, {1000, 849, 909}, {1000, 909, 969}, {1000, 910, 30}, {1000, 969, 30}, {100, 30, 30}};
    for (const auto& c : casi)
        EXPECT_EQ(PassoBarraRicerca(c.box, c.barra), c.dopo) << c.box << " " << c.barra;
}

TEST_F(FrmRicercaPortaTest, LeDidascalieSeguonoIlCambioDiLingua)
{
    // Each language starts with "###" and then "#Name", followed by 60 lines. Language id 1 picks
    // the second one, "Testo n".
    QByteArray diz = "###\r\n#English\r\n";
    for (int i = 0; i < 60; ++i)
        diz += "Voce " + QByteArray::number(i) + "\r\n";
    diz += "###\r\n#Italiano\r\n";
    for (int i = 0; i < 60; ++i)
        diz += "Testo " + QByteArray::number(i) + "\r\n";
    ASSERT_TRUE(ScriviFileProva(dir.filePath("diz.diz"), diz));
    Lingue.LoadDizionario();
    Lingue.SetIdLingua(1);
    EXPECT_EQ(finestra->CmdStop->text(), "Voce 50") << "read once at creation";
    // Changing the language does not reach the captions until the window's CaricaLingua hook is
    // called.
    Chiama(Pagine.FrmRicercaPorta_CaricaLingua);
    EXPECT_EQ(finestra->CmdStop->text(), "Testo 50");
    EXPECT_EQ(finestra->LblTitolo->text(), "Testo 48");
}

// Runs a full RicercaEcu against the simulated bench. The search calls
// FrmMisc_ElencaPorteDisponibili partway through, so the hook records whether the window and its
// timer were live at that moment.
TEST_F(FrmRicercaPortaTest, UnaRicercaCheConnetteLaMostraELaNascondeAllaFine)
{
    LeggiSetCom(QStringLiteral(SOURCE_DIR "/data/bin/SetCom.ini"));
    PathFlash = QStringLiteral(SOURCE_DIR "/data/bin/Flash.ini");
    // The .dvh file does not exist in the temporary folder, so no firmware image id is read.
    IdFirmwareImmagine = LeggiIdFirmwareImmagine(dir.filePath("nessuno.dvh"));
    PathPortCom = dir.filePath("PortCom.ini");
    BancoSim banco;
    bool vistaDurante = false;
    Pagine.FrmMisc_ElencaPorteDisponibili = [&](bool) {
        vistaDurante = finestra->isVisible() && finestra->Timer1.isActive();
    };
    // The bar's visibility is captured before the search, so its state at the end can be compared
    // with it rather than assumed.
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
