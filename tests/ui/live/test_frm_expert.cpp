// The raw live-data window: its text, STOP, closing and placing.
#include "test_frm_generale_supporto.h"
#include "support/ValoriLiveProva.h"
#include "ui/shell/PostoFinestre.h"

#include <QPlainTextEdit>
#include <QPushButton>
#include <QTest>

namespace {

// n values 1000, 1001, …, so each line of the text shows which index it reads.
std::vector<int32_t> Valori(int n)
{
    std::vector<int32_t> v;
    for (int k = 0; k < n; ++k)
        v.push_back(1000 + k);
    return v;
}

// Fixture with a shown 900 × 600 main window at (70, 40) and the connected-ECU live values;
// TearDown deletes any live-data window still open.
class ExpertProva : public GeneraleProva {
protected:
    void SetUp() override
    {
        GeneraleProva::SetUp();
        // The live values in memory are a connected ECU's unless a case says otherwise.
        ValoriLiveDiEcuCheRisponde();
        principale = std::make_unique<QWidget>();
        principale->setGeometry(70, 40, 900, 600);
        principale->show();
        QApplication::processEvents();
    }
    void TearDown() override
    {
        if (auto* w = FinestraDatiLive())
            delete w;
        GeneraleProva::TearDown();
    }
    // The display timer's step.
    static void Tick()
    {
        if (FinestraExpertAperta == -1)
            Chiama(Pagine.FrmExpert_AggiornaValori);
    }
    static QString Mostrato(const FrmExpert* w) { return w->Text1->toPlainText(); }
    // The text box separates lines with \n, so the expected text's \r\n separators are turned into
    // \n.
    static QString Atteso() { return TestoDatiLive(Messaggi[MsgLive].Valore).replace(QStringLiteral("\r\n"), QStringLiteral("\n")); }
};

} // namespace

TEST(TestoDatiLive, RigheNellOrdineDellaFinestra)
{
    // Index 42 is set negative to show the value printed signed.
    std::vector<int32_t> v = Valori(60);
    v[42] = -5;
    const QString t = TestoDatiLive(v);
    EXPECT_FALSE(t.endsWith(QStringLiteral("\r\n")));
    const QStringList righe = t.split(QStringLiteral("\r\n"));
    ASSERT_EQ(righe.size(), 52);
    // The first eight lines read indices 7 down to 0: RIS_INJ_N0 shows 1007, RIS_INJ_N7 shows
    // 1000.
    EXPECT_EQ(righe.front(), QStringLiteral("RIS_INJ_N0: 1007"));
    EXPECT_EQ(righe[7], QStringLiteral("RIS_INJ_N7: 1000"));
    EXPECT_EQ(righe[8], QStringLiteral("TIME_ON_INJ_N0: 1015"));
    EXPECT_EQ(righe[16], QStringLiteral("TIME_INJ_N0: 1023"));
    EXPECT_EQ(righe[31], QStringLiteral("TIME_INJ_COR_N7: 1024"));
    EXPECT_EQ(righe[32], QStringLiteral("PERIOD_GM: 1032"));
    EXPECT_EQ(righe[42], QStringLiteral("TEMP: -5"));
    EXPECT_EQ(righe.back(), QStringLiteral("TAB_Y: 1051"));
    EXPECT_EQ(t.count(QStringLiteral("\r\n")), 51);

    // A short message: the lines it has values for, nothing else.
    const QStringList corte = TestoDatiLive(Valori(40)).split(QStringLiteral("\r\n"));
    EXPECT_EQ(corte.size(), 40);
    EXPECT_EQ(corte.front(), QStringLiteral("RIS_INJ_N0: 1007"));
    EXPECT_EQ(corte.back(), QStringLiteral("LAMBDA_OUT_2: 1039"));
    EXPECT_TRUE(TestoDatiLive({}).isEmpty());
    EXPECT_EQ(TestoDatiLive(Valori(3)), QStringLiteral("RIS_INJ_N5: 1002\r\nRIS_INJ_N6: 1001\r\nRIS_INJ_N7: 1000"));
}

TEST_F(ExpertProva, AperturaStopEChiusura)
{
    FinestraExpertAperta = -1;
    FrmExpert* w = ApriFrmExpert(principale.get());
    ASSERT_TRUE(w);
    EXPECT_EQ(w->windowTitle(), QStringLiteral("EN t63")) << "the title from the common texts";
    EXPECT_EQ(w->objectName(), QStringLiteral("FrmExpert"));
    EXPECT_TRUE(w->windowFlags() & Qt::Tool);
    // Where the placement puts it for this main window (PostoDatiLive).
    EXPECT_EQ(w->frameGeometry(), PostoDatiLive(w->frameGeometry().width(), AmbienteDi(principale.get())));
    EXPECT_EQ(w->width(), ::Pixel(2760));
    EXPECT_EQ(Mostrato(w), QStringLiteral("Text1"));

    // All 52 fields set to 10·k, so the window's text must change on the next tick.
    for (int k = 0; k < 52; ++k)
        M(MsgLive, k, 10 * k);
    Tick();
    EXPECT_EQ(Mostrato(w), Atteso());
    EXPECT_EQ(w->Text1->document()->blockCount(), 52);

    // STOP down: frozen; up: follows at the next tick.
    QTest::mouseClick(w->Check1, Qt::LeftButton);
    ASSERT_TRUE(w->Check1->isChecked());
    const QString congelato = Mostrato(w);
    M(MsgLive, 42, -5);
    Tick();
    EXPECT_EQ(Mostrato(w), congelato);
    QTest::mouseClick(w->Check1, Qt::LeftButton);
    Tick();
    EXPECT_TRUE(Mostrato(w).contains(QStringLiteral("\nTEMP: -5\n")));

    // Open again while open: the same window, STOP state kept.
    QTest::mouseClick(w->Check1, Qt::LeftButton);
    // Reopening returns the same window and keeps STOP checked.
    EXPECT_EQ(ApriFrmExpert(principale.get()), w);
    EXPECT_TRUE(w->Check1->isChecked());

    // Closed: flag 0, no more refresh, unloaded.
    QPointer<FrmExpert> vecchia = w;
    // Closing clears the open flag and the refresh hook, unregisters the window and deletes it
    // only when deferred deletes run.
    w->close();
    EXPECT_EQ(FinestraExpertAperta, 0);
    EXPECT_FALSE(Pagine.FrmExpert_AggiornaValori);
    EXPECT_EQ(FinestraDatiLive(), nullptr);
    QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(vecchia.isNull());

    // Reopened after the main window moved: placed for it again, STOP up.
    principale->setGeometry(200, 90, 800, 500);
    FinestraExpertAperta = -1;
    FrmExpert* nuova = ApriFrmExpert(principale.get());
    EXPECT_EQ(nuova->frameGeometry(), PostoDatiLive(nuova->frameGeometry().width(), AmbienteDi(principale.get())));
    EXPECT_FALSE(nuova->Check1->isChecked());
    Tick();
    EXPECT_EQ(Mostrato(nuova), Atteso());
}

TEST_F(ExpertProva, ChiusaPrimaDiEssereDistruttaNonTogliLaNuova)
{
    // Here the window is closed and reopened before the deferred delete runs; the old window's
    // destruction must leave the new one registered and its refresh hook set.
    FrmExpert* w = ApriFrmExpert(principale.get());
    w->close();
    // Reopened before the old one is gone: the old one's end leaves the new
    // window's refresh in place.
    FrmExpert* nuova = ApriFrmExpert(principale.get());
    EXPECT_NE(nuova, w);
    QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(Pagine.FrmExpert_AggiornaValori);
    EXPECT_EQ(FinestraDatiLive(), nuova);
}

TEST_F(ExpertProva, IngrandendoSiAllungaSoloIlTesto)
{
    FrmExpert* w = ApriFrmExpert(principale.get());
    const QRect prima = w->Text1->geometry();
    EXPECT_EQ(prima.topLeft(), QPoint(::Pixel(90), ::Pixel(540)));
    // Only the text box grows: its top-left stays, its width is held at 2535 twips, and its height
    // takes the 80 extra pixels.
    w->resize(w->width() + 100, w->height() + 80);
    const QRect dopo = w->Text1->geometry();
    EXPECT_EQ(dopo.topLeft(), prima.topLeft());
    EXPECT_EQ(dopo.width(), ::Pixel(2535));
    EXPECT_EQ(dopo.height(), prima.height() + 80);
    EXPECT_EQ(w->Check1->geometry(), RettangoloPixel(113, 90, 2535, 375));
}

TEST_F(ExpertProva, MessaggioCortoNonFermaLaFinestra)
{
    FrmExpert* w = ApriFrmExpert(principale.get());
    // A 40-value message refreshes to 40 lines; with no messages at all the call just has to
    // return.
    Messaggi[MsgLive].Valore.resize(40);
    w->AggiornaValori();
    EXPECT_EQ(w->Text1->document()->blockCount(), 40);
    Messaggi.clear();
    w->AggiornaValori();
}
