// The busy indicator on a fake clock: it blinks while a request is pending
// and goes 250 ms after the last tick that saw it.
#include "core/Globali.h"
#include "core/Pagine.h"
#include "core/Tempo.h"
#include "cycle/Richieste.h"
#include "support/Supporto.h"
#include "ui/FixtureMdi.h"
#include "ui/shell/FrmUpdate.h"

#include <QLabel>
#include <gtest/gtest.h>
#include <cstdlib>
#include <memory>

namespace {

class FrmUpdateTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        AssicuraApplicazione();
        ReimpostaGlobaliCore();
        Pagine = ServiziPagine();
        ImpostaOrologio(&orologio);
        area = std::make_unique<QWidget>();
        area->resize(800, 600);
        area->show();
        f = new FrmUpdate(area.get());
    }
    void TearDown() override
    {
        area.reset();
        EXPECT_FALSE(Pagine.FrmUpdate_AvviaLampeggio) << "the hooks go with the window";
        ImpostaOrologio(nullptr);
        ReimpostaGlobaliCore();
    }
    // One 30 ms tick.
    void Tick()
    {
        orologio.Avanza(30'000);
        f->Timer1_Timer();
    }
    bool Visibile() const { return f->isVisible() && f->Label1->isVisible(); }

    OrologioFinto orologio;
    std::unique_ptr<QWidget> area;
    FrmUpdate* f = nullptr;
};

TEST_F(FrmUpdateTest, BlinksWhileARequestIsPendingAndGoes250msAfter)
{
    EXPECT_FALSE(f->isVisible());
    EXPECT_EQ(f->Timer1.interval(), 30);
    EXPECT_EQ(f->Label1->text(), QStringLiteral("UPDATE"));
    EXPECT_EQ(f->size(), QSize(200, 25));
    EXPECT_EQ(f->Label1->geometry(), f->rect());

    ASSERT_TRUE(RichiediOperazione(RichiestaScriviMessaggio2, true));
    EXPECT_TRUE(f->Timer1.isActive()) << "the post starts it";

    bool opaco = f->Label1->autoFillBackground();
    for (int i = 0; i < 10; ++i) {
        Tick();
        EXPECT_TRUE(Visibile());
        EXPECT_NE(f->Label1->autoFillBackground(), opaco) << "toggled every tick";
        opaco = f->Label1->autoFillBackground();
    }
    RichiestaPendente = 0; // carried out
    const double ultimoVisto = orologio.Usec();
    while (f->Timer1.isActive() && orologio.Usec() < ultimoVisto + 1'000'000) {
        Tick();
        if (f->Timer1.isActive())
            EXPECT_TRUE(Visibile());
    }
    EXPECT_FALSE(Visibile());
    EXPECT_FALSE(f->isVisible());
    EXPECT_EQ(f->TempoNascondi_usec, 0);
    // Hidden at the first tick past 250 ms after the last pending tick.
    EXPECT_GT(orologio.Usec(), ultimoVisto + 250'000);
    EXPECT_LE(orologio.Usec(), ultimoVisto + 250'000 + 30'000);
}

TEST_F(FrmUpdateTest, TheProgramsOwnReadsDoNotKeepItUpAfterTheWrite)
{
    ASSERT_TRUE(RichiediOperazione(RichiestaScriviMessaggio2, true));
    Tick();
    ASSERT_TRUE(Visibile());
    // The write carried out, then one periodic read after another holds the
    // slot: the indicator goes as after an empty slot.
    const double ultimoVisto = orologio.Usec();
    for (int32_t lettura : {RichiestaLeggiMessaggio3, RichiestaLeggiErrori, RichiestaLeggiTabelleAdattive}) {
        RichiestaPendente = lettura;
        for (int i = 0; i < 4; ++i)
            Tick();
    }
    EXPECT_FALSE(Visibile()) << "still up " << (orologio.Usec() - ultimoVisto) / 1000 << " ms after the write";
    EXPECT_FALSE(f->Timer1.isActive());
}

TEST_F(FrmUpdateTest, StartedWithAnEmptySlotItHidesAtTheFirstTick)
{
    Chiama(Pagine.FrmUpdate_AvviaLampeggio);
    ASSERT_TRUE(f->Timer1.isActive());
    Tick();
    EXPECT_FALSE(f->isVisible());
    EXPECT_FALSE(f->Timer1.isActive());
}

TEST_F(FrmUpdateTest, APageSelectionHidesItTheNextTickShowsItAgain)
{
    RichiediOperazione(RichiestaScriviMappa, true);
    Tick();
    ASSERT_TRUE(Visibile());
    // What the page selection does with it.
    f->raise();
    f->hide();
    EXPECT_FALSE(f->isVisible());
    EXPECT_TRUE(f->Timer1.isActive());
    Tick();
    EXPECT_TRUE(Visibile());
}

TEST_F(FrmUpdateTest, ARequestWithoutTheIndicatorDoesNotStartIt)
{
    RichiediOperazione(RichiestaLeggiErrori, false);
    EXPECT_FALSE(f->Timer1.isActive());
}

// In the real main window: laid out in the middle, hidden by every page
// selection, shown again by its next tick while the request is pending.
class FrmUpdateMdi : public FixtureMdi {};

TEST_F(FrmUpdateMdi, InTheMainWindow)
{
    Carica();
    auto* u = qobject_cast<FrmUpdate*>(Finestre.FrmUpdate.data());
    ASSERT_NE(u, nullptr);
    EXPECT_FALSE(u->isVisible()) << "the load's page selection hides it";
    EXPECT_EQ(u->size(), QSize(200, 25));
    EXPECT_LE(std::abs(u->geometry().center().x() - u->parentWidget()->width() / 2), 1) << "laid out in the middle";

    ASSERT_TRUE(RichiediOperazione(RichiestaScriviMessaggio3, true));
    orologio.Avanza(30'000);
    u->Timer1_Timer();
    EXPECT_TRUE(u->isVisible());
    SelezioneScheda(SchedaMisc);
    EXPECT_FALSE(u->isVisible());
    orologio.Avanza(30'000);
    u->Timer1_Timer();
    EXPECT_TRUE(u->isVisible());
}

TEST_F(FrmUpdateTest, WaitsHiddenWhileThePortSearchHoldsTheScreen)
{
    // The search window stands where the indicator would blink over its STOP
    // button; nothing is carried out while it searches.
    auto* ricerca = new QWidget(area.get());
    ricerca->setObjectName(QStringLiteral("FrmRicercaPorta"));
    ricerca->show();
    ASSERT_TRUE(RichiediOperazione(RichiestaScriviMessaggio2, true));
    for (int i = 0; i < 5; ++i) {
        Tick();
        EXPECT_FALSE(f->isVisible());
        EXPECT_TRUE(f->Timer1.isActive()) << "the request still waits";
    }
    ricerca->hide();
    Tick();
    EXPECT_TRUE(Visibile()) << "back once the search has ended, the request still pending";
}

} // namespace
