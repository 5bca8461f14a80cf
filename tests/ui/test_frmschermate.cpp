// The tab strip (tabs, pages, rows, widths, its first key-up) and F2.
#include "ui/shell/GestioneTastoF2.h"
#include "ui/shell/SelezioneScheda.h"
#include "test_frmtasti_ambiente.h"

#include <QToolButton>

namespace {

using FrmSchermateTest = AmbienteNavigazione;

void ClickScheda(StrisciaSchede* s, int k)
{
    const QRect r = s->RettangoloScheda(k);
    ASSERT_FALSE(r.isEmpty()) << k;
    QTest::mouseClick(s, Qt::LeftButton, Qt::NoModifier, r.center());
}

TEST(PaginaDellaScheda, TabellaConLaModalitaDellaMappa)
{
    const int pagine[] = {0, 1, 2, 20, 17, 5, -2, 18, 19, 13, 10, -1};
    for (int tab = 0; tab < 12; ++tab)
        if (pagine[tab] != -2) {
            EXPECT_EQ(PaginaDellaScheda(tab, 0), pagine[tab]) << tab;
        }
    EXPECT_EQ(PaginaDellaScheda(-1, 0), -1);
    EXPECT_EQ(PaginaDellaScheda(12, 0), -1);

    const struct {
        uint8_t byte15;
        int pagina;
    } mappa[] = {{0x04, 6}, {0x0C, 6}, {0x08, 23}, {0x00, 12}, {0xF3, 12}, {0xF7, 6}};
    for (const auto& c : mappa)
        EXPECT_EQ(PaginaDellaScheda(6, c.byte15), c.pagina) << int(c.byte15);
}

TEST_F(FrmSchermateTest, UnClicSuUnaSchedaMostraLaSuaPagina)
{
    const struct {
        uint8_t byte15;
        int tab, pagina;
    } casi[] = {{0, 2, 2}, {0, 3, 20}, {0x04, 6, 6}, {0x08, 4, 17}, {0x08, 6, 23}, {0x00, 10, 10}, {0x00, 6, 12}};
    for (const auto& c : casi) {
        MatSoglie[15] = c.byte15;
        pagine.clear();
        ClickScheda(schermate->SSTab1, c.tab);
        EXPECT_EQ(schermate->SSTab1->Tab(), c.tab);
        EXPECT_EQ(pagine, std::vector<int>{c.pagina}) << c.tab;
    }
    // The user's click on the current tab, its page in front: nothing runs
    // again (what the page holds unsent stays).
    pagine.clear();
    ClickScheda(schermate->SSTab1, 6);
    EXPECT_TRUE(pagine.empty());
    // Another page in front (as a key-column button leaves it): the click on
    // the current tab brings the tab's page.
    SchedaCorrente = 21;
    ClickScheda(schermate->SSTab1, 6);
    EXPECT_EQ(pagine, std::vector<int>{12});
    // The key column is untouched.
    EXPECT_EQ(tasti->Selezionato(), 0);
}

TEST_F(FrmSchermateTest, Scheda11EBloccoNonFannoNulla)
{
    // Tab 11 is hidden, so no click reaches it; set by code it has no page.
    EXPECT_FALSE(schermate->SSTab1->SchedaVisibile(11));
    EXPECT_TRUE(schermate->SSTab1->RettangoloScheda(11).isEmpty());
    Chiama(Pagine.FrmSchermate_TabCorrente, 11);
    EXPECT_EQ(schermate->SSTab1->Tab(), 11);
    EXPECT_TRUE(pagine.empty());

    BloccaClickTab = -1;
    Chiama(Pagine.FrmSchermate_TabCorrente, 5);
    ClickScheda(schermate->SSTab1, 2);
    EXPECT_EQ(schermate->SSTab1->Tab(), 2);
    EXPECT_TRUE(pagine.empty());
    BloccaClickTab = 0;

    // Disabled (a calibration runs): the user's clicks go nowhere; a tab
    // set by code still selects its page.
    Chiama(Pagine.FrmSchermate_SSTab1Abilitato, false);
    ClickScheda(schermate->SSTab1, 4);
    EXPECT_EQ(schermate->SSTab1->Tab(), 2);
    EXPECT_TRUE(pagine.empty());
    Chiama(Pagine.FrmSchermate_TabCorrente, 9);
    EXPECT_EQ(pagine, std::vector<int>{13});
}

TEST_F(FrmSchermateTest, DueRigheDiSeiLaRigaCorrenteVicinaAllaPagina)
{
    auto* s = schermate->SSTab1;
    EXPECT_EQ(s->Schede(), 12);
    EXPECT_EQ(s->SchedePerRiga(), 6);
    // Tab 0 current: its row below, next to the page.
    using Righe = std::vector<std::vector<int>>;
    EXPECT_EQ(s->Righe(), (Righe{{6, 7, 8, 9, 10}, {0, 1, 2, 3, 4, 5}}));
    const QRect t0 = s->RettangoloScheda(0), t6 = s->RettangoloScheda(6);
    EXPECT_GT(t0.top(), t6.top());
    EXPECT_EQ(t0.left(), t6.left());
    EXPECT_EQ(t0.bottom(), s->height() - 1);
    Chiama(Pagine.FrmSchermate_TabCorrente, 8);
    EXPECT_EQ(s->Righe(), (Righe{{0, 1, 2, 3, 4, 5}, {6, 7, 8, 9, 10}}));
    // A hidden tab gives its place to the next ones.
    s->ImpostaSchedaVisibile(4, false);
    EXPECT_EQ(s->Righe(), (Righe{{0, 1, 2, 3, 5, 6}, {7, 8, 9, 10}}));
}

TEST_F(FrmSchermateTest, DidascalieEMarcatoreMancante)
{
    const int offset[] = {0, 1, 2, 19, 6, 7, 8, 11, 12, 13, 16};
    for (int k = 0; k < 11; ++k)
        EXPECT_EQ(schermate->SSTab1->Didascalia(k), QStringLiteral("I %1").arg(IndiceFrmSchermate + 1 + offset[k])) << k;
    EXPECT_EQ(schermate->SSTab1->Didascalia(11), "*** Free");
    EXPECT_EQ(schermate->PosLingua, IndiceFrmSchermate + 1);

    // A language change reaches the captions at the next rebuild of the tabs.
    Lingue.SetIdLingua(0);
    Chiama(Pagine.FrmSchermate_ImpostaSchede, DidascalieSchede());
    EXPECT_EQ(schermate->SSTab1->Didascalia(0), QStringLiteral("E %1").arg(IndiceFrmSchermate + 1));

    // Without the marker the captions are empty.
    CaricaDizionario(false, 1);
    schermate->CaricaLingua();
    EXPECT_EQ(schermate->PosLingua, Lingue.UboundVoci() + 1);
    schermate->ImpostaSchede(DidascalieSchede());
    for (int k = 0; k < 11; ++k)
        EXPECT_TRUE(schermate->SSTab1->Didascalia(k).isEmpty()) << k;
}

TEST_F(FrmSchermateTest, LarghezzaMassimaDelleSchede)
{
    const struct {
        int w, massima;
    } casi[] = {{9375, 1455}, {11415, 1800}, {28515, 4650}, {690, 15}, {689, 0}, {600, 0}};
    for (const auto& c : casi)
        EXPECT_EQ(LarghezzaMassimaScheda(c.w), c.massima) << c.w;

    DimFontSchede = 11;
    schermate->resize(Pixel(28515), schermate->height());
    QApplication::processEvents();
    EXPECT_EQ(schermate->SSTab1->LarghezzaMassimaTwips(), 4650);
    EXPECT_EQ(schermate->SSTab1->geometry(), QRect(Pixel(60), Pixel(120), Pixel(28515 - 120), Pixel(540)));
    EXPECT_DOUBLE_EQ(schermate->SSTab1->font().pointSizeF(), 11.0);
    EXPECT_EQ(schermate->height(), Pixel(900));
    // Six tabs of the widest width fill the row up to 480 twips.
    EXPECT_EQ(schermate->SSTab1->RettangoloScheda(5).right() + 1, 6 * Pixel(4650));
}

TEST_F(FrmSchermateTest, IlPrimoRilascioVieneIgnoratoIlSecondoF2Agisce)
{
    auto* s = schermate->SSTab1;
    s->setFocus();
    EXPECT_FALSE(schermate->PrimoTastoRicevuto());
    QTest::keyRelease(s, Qt::Key_F2);
    EXPECT_TRUE(schermate->PrimoTastoRicevuto());
    EXPECT_EQ(s->Tab(), 0);
    EXPECT_TRUE(pagine.empty());
    QTest::keyRelease(s, Qt::Key_F2);
    EXPECT_EQ(s->Tab(), 1);
    EXPECT_EQ(pagine, std::vector<int>{1});
}

TEST(CalcolaPassoF2, Tabella)
{
    auto tutte = [](int k) { return k <= 10; };
    auto senza4 = [](int k) { return k != 4 && k <= 10; };
    auto senza45 = [](int k) { return k != 4 && k != 5 && k <= 10; };
    const struct {
        int codice;
        bool generale;
        int tab;
        std::function<bool(int)> visibile;
        PassoF2::Azione azione;
        int scheda;
    } casi[] = {
        {113, true, 10, tutte, PassoF2::Scheda, 0},
        {113, true, 9, tutte, PassoF2::Scheda, 10},
        {113, true, 0, tutte, PassoF2::Scheda, 1},
        {113, true, 3, senza4, PassoF2::Scheda, 5},
        {113, true, 3, senza45, PassoF2::Niente, -1},
        {113, true, 11, tutte, PassoF2::Scheda, 0},
        {113, false, 7, tutte, PassoF2::TastoGenerale, -1},
        {112, true, 0, tutte, PassoF2::Niente, -1},
        {13, false, 0, tutte, PassoF2::Niente, -1},
    };
    for (const auto& c : casi) {
        const PassoF2 p = CalcolaPassoF2(c.codice, c.generale, c.tab, 12, c.visibile);
        EXPECT_EQ(p.azione, c.azione) << c.codice << " " << c.tab;
        if (c.azione == PassoF2::Scheda) {
            EXPECT_EQ(p.scheda, c.scheda) << c.tab;
        }
    }
}

class F2Test : public AmbienteNavigazione {
protected:
    void SetUp() override
    {
        AmbienteNavigazione::SetUp();
        // The tab strip's first key-up is spent.
        schermate->SSTab1->setFocus();
        QTest::keyRelease(schermate->SSTab1, Qt::Key_Shift);
        ASSERT_TRUE(schermate->PrimoTastoRicevuto());
    }
    // F2 released where the focus is.
    void F2(QWidget* dove)
    {
        dove->setFocus();
        QTest::keyRelease(dove, Qt::Key_F2);
    }
};

TEST_F(F2Test, PassiDelleSchede)
{
    auto* s = schermate->SSTab1;
    const struct {
        int da, a, pagina;
    } casi[] = {{10, 0, 0}, {9, 10, 10}, {0, 1, 1}};
    for (const auto& c : casi) {
        BloccaClickTab = -1;
        s->ImpostaTab(c.da);
        BloccaClickTab = 0;
        pagine.clear();
        F2(tasti->OptBut[0]);
        EXPECT_EQ(s->Tab(), c.a) << c.da;
        EXPECT_EQ(pagine, std::vector<int>{c.pagina}) << c.da;
    }

    // Tab 3, tab 4 hidden and 5 visible: tab 5.
    BloccaClickTab = -1;
    s->ImpostaTab(3);
    BloccaClickTab = 0;
    s->ImpostaSchedaVisibile(4, false);
    pagine.clear();
    F2(s);
    EXPECT_EQ(s->Tab(), 5);
    EXPECT_EQ(pagine, std::vector<int>{5});

    // Tabs 4 and 5 hidden: nothing changes. (The page selection showed
    // tab 4 again.)
    BloccaClickTab = -1;
    s->ImpostaTab(3);
    BloccaClickTab = 0;
    s->ImpostaSchedaVisibile(4, false);
    s->ImpostaSchedaVisibile(5, false);
    pagine.clear();
    F2(s);
    EXPECT_EQ(s->Tab(), 3);
    EXPECT_TRUE(pagine.empty());

    // Other keys, and F2 pressed, do nothing.
    s->setFocus();
    QTest::keyRelease(s, Qt::Key_F3);
    QTest::keyPress(s, Qt::Key_F2);
    QTest::keyRelease(s, Qt::Key_Return);
    EXPECT_EQ(s->Tab(), 3);
    EXPECT_TRUE(pagine.empty());
}

TEST_F(F2Test, DopoIlControlloFirmwareF2TornaAllaPaginaGenerale)
{
    Chiama(Pagine.Frmtasti_OptBut, 3, true);
    Chiama(Pagine.FrmSchermate_TabCorrente, 9);
    ASSERT_EQ(SchedaCorrente, 13);
    pagine.clear();

    F2(schermate->SSTab1);
    EXPECT_EQ(tasti->Selezionato(), 0);
    EXPECT_EQ(schermate->SSTab1->Tab(), 0);
    EXPECT_EQ(pagine, std::vector<int>{0});

    pagine.clear();
    F2(tasti->OptBut[3]);
    EXPECT_EQ(schermate->SSTab1->Tab(), 1);
    EXPECT_EQ(pagine, std::vector<int>{1});
}

} // namespace
