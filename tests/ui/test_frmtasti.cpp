// The function-key column: its buttons select pages with the tab strip held
// at tab 0, the firmware check's selection, the two highlights, the icons by
// font size, the captions and the column's layout.
#include "core/ModGlobFunct.h"
#include "cycle/RicercaEcu.h"
#include "test_frmtasti_ambiente.h"
#include "support/ValoriLiveProva.h"

#include <QDir>
#include <QFile>
#include <QGroupBox>
#include <QLineEdit>
#include <QToolButton>

namespace {

using FrmtastiTest = AmbienteNavigazione;

// The icons of the base folder as the build draws them, copied into the
// test's own base folder.
void CopiaIcone(const QString& cartella)
{
    QDir().mkpath(cartella + "/img");
    for (const char* base : {"Ns", "cp", "n", "ha", "ma", "O"})
        for (const char* lato : {"_32.ico", "_16.ico"}) {
            const QString nome = QString::fromLatin1(base) + QString::fromLatin1(lato);
            QFile::remove(cartella + "/img/" + nome);
            ASSERT_TRUE(QFile::copy(QStringLiteral(APP_DIR) + "/img/" + nome, cartella + "/img/" + nome)) << nome.toStdString();
        }
}

QSize Icona(const QToolButton* b) { return b->icon().isNull() ? QSize() : b->iconSize(); }

// A new height makes the column lay itself out again (its fonts and icons).
void Ridimensiona(Frmtasti* t, int altezza)
{
    t->resize(t->width(), altezza);
    QApplication::processEvents();
}

TEST_F(FrmtastiTest, UnTastoMostraLaSuaPaginaConLeSchedeFermeSullaPrima)
{
    Chiama(Pagine.FrmSchermate_TabCorrente, 5);
    ASSERT_EQ(pagine, std::vector<int>{5});
    pagine.clear();

    QTest::mouseClick(tasti->OptBut[1], Qt::LeftButton);
    // The tab strip went to tab 0 without asking for page 0 on the way.
    EXPECT_EQ(pagine, std::vector<int>{2});
    EXPECT_EQ(schermate->SSTab1->Tab(), 0);
    EXPECT_EQ(tasti->Selezionato(), 1);
    EXPECT_EQ(BloccaClickTab, 0);

    // Each button's page; a click on the selected button selects it again.
    pagine.clear();
    for (int k : {0, 2, 3, 4, 5, 5})
        QTest::mouseClick(tasti->OptBut[static_cast<size_t>(k)], Qt::LeftButton);
    EXPECT_EQ(pagine, (std::vector<int>{0, 5, 13, 10, 11, 11}));

    // Choosing a tab leaves the buttons as they are.
    Chiama(Pagine.FrmSchermate_TabCorrente, 3);
    EXPECT_EQ(pagine.back(), 20);
    EXPECT_EQ(tasti->Selezionato(), 5);
}

TEST_F(FrmtastiTest, IlControlloFirmwareMostraLaPaginaFirmware)
{
    // The ECU answers in boot mode: the firmware key and tab 9.
    VerificaFirmware(IdFirmwareImmagine, HexInStringa(QString::fromLatin1(RispostaModoBoot)));
    EXPECT_EQ(tasti->Selezionato(), 3);
    EXPECT_EQ(schermate->SSTab1->Tab(), 9);
    ASSERT_FALSE(pagine.empty());
    EXPECT_EQ(pagine.front(), 13);
    EXPECT_EQ(pagine.back(), 13);
    EXPECT_EQ(SchedaCorrente, 13);

    // Selecting by code a button already selected runs no click; clearing
    // one raises none either.
    pagine.clear();
    Chiama(Pagine.Frmtasti_OptBut, 3, true);
    Chiama(Pagine.Frmtasti_OptBut, 3, false);
    EXPECT_TRUE(pagine.empty());
    EXPECT_EQ(tasti->Selezionato(), -1);
    Chiama(Pagine.Frmtasti_OptBut, 4, true);
    EXPECT_EQ(pagine, std::vector<int>{10});
    EXPECT_TRUE(Pagine.Frmtasti_OptButValore(4));
    EXPECT_FALSE(Pagine.Frmtasti_OptButValore(3));
}

TEST_F(FrmtastiTest, EvidenzeScritteSoloQuandoCambiano)
{
    const QColor faccia = QApplication::palette().color(QPalette::Button);
    auto colore = [&](int k) { return tasti->OptBut[static_cast<size_t>(k)]->palette().color(QPalette::Button); };
    Messaggi.assign(2, Messaggio());
    Messaggi[1].Valore.assign(52, 0);
    ValoriLiveDiEcuCheRisponde();

    struct Passo {
        int32_t stato37;
        bool aggiornamento;
        QColor errori, firmware;
        int scritture; // writes so far
    };
    const Passo passi[] = {
        {0x00, false, faccia, faccia, 0},
        {0x10, false, ColoreEvidenza, faccia, 1},
        {0x1F, false, ColoreEvidenza, faccia, 1}, // already lit: no write
        {0x10, true, ColoreEvidenza, ColoreEvidenza, 2},
        {0x0F, true, faccia, ColoreEvidenza, 3},
        {0x0F, false, faccia, faccia, 4},
        {0x0F, false, faccia, faccia, 4},
    };
    for (const Passo& p : passi) {
        Messaggi[1].Valore[37] = p.stato37;
        Chiama(Pagine.Frmtasti_FlagLampeggioUpdate, p.aggiornamento);
        Chiama(Pagine.Frmtasti_VisulizzaErrori);
        Chiama(Pagine.Frmtasti_VisualizzaPdate);
        EXPECT_EQ(colore(5), p.errori) << p.stato37;
        EXPECT_EQ(colore(3), p.firmware) << p.aggiornamento;
        EXPECT_EQ(tasti->ScrittureColore, p.scritture) << p.stato37;
    }
    EXPECT_EQ(tasti->FlagLampeggioUpdate, 0);

    // A live message without field 37: the error highlight goes off.
    Messaggi[1].Valore[37] = 0x10;
    Chiama(Pagine.Frmtasti_VisulizzaErrori);
    ASSERT_EQ(colore(5), ColoreEvidenza);
    // No fresh live block (the line lost, offline): no error is reported now.
    FonteValoriLive = FonteLive::Nessuna;
    Chiama(Pagine.Frmtasti_VisulizzaErrori);
    EXPECT_EQ(colore(5), faccia);
    ValoriLiveDiEcuCheRisponde();
    Chiama(Pagine.Frmtasti_VisulizzaErrori);
    ASSERT_EQ(colore(5), ColoreEvidenza);
    Messaggi[1].Valore.resize(10);
    Chiama(Pagine.Frmtasti_VisulizzaErrori);
    EXPECT_EQ(colore(5), faccia);
}

TEST_F(FrmtastiTest, IconePiccoleFinoAlCarattere10GrandiDa11)
{
    CopiaIcone(dir.path());
    for (QToolButton* b : tasti->OptBut)
        EXPECT_TRUE(b->icon().isNull());

    DimFontSchede = 10;
    Ridimensiona(tasti, 300);
    for (QToolButton* b : tasti->OptBut) {
        EXPECT_EQ(Icona(b), QSize(16, 16));
        EXPECT_DOUBLE_EQ(b->font().pointSizeF(), 10.0);
    }
    // White is drawn transparent: the corner of every icon is clear.
    const QImage piccola = tasti->OptBut[0]->icon().pixmap(QSize(16, 16)).toImage();
    EXPECT_EQ(qAlpha(piccola.pixel(0, 0)), 0);

    DimFontSchede = 11;
    Ridimensiona(tasti, 320);
    for (QToolButton* b : tasti->OptBut)
        EXPECT_EQ(Icona(b), QSize(32, 32));

    // Back to the small set, then one large icon missing: the loading stops
    // there and that button and the later ones keep the small pictures.
    DimFontSchede = 9;
    Ridimensiona(tasti, 300);
    ASSERT_TRUE(QFile::remove(dir.filePath("img/ha_32.ico")));
    DimFontSchede = 12;
    Ridimensiona(tasti, 320);
    const QSize attese[] = {{32, 32}, {32, 32}, {32, 32}, {16, 16}, {16, 16}, {16, 16}};
    for (int k = 0; k < NumeroTasti; ++k)
        EXPECT_EQ(Icona(tasti->OptBut[static_cast<size_t>(k)]), attese[k]) << k;
}

TEST_F(FrmtastiTest, DidascalieDopoIlMarcatoreNellaLinguaCorrente)
{
    for (int k = 0; k < NumeroTasti; ++k)
        EXPECT_EQ(tasti->OptBut[static_cast<size_t>(k)]->text(), QStringLiteral("I %1").arg(IndiceFrmTasti + 1 + k));
    EXPECT_EQ(tasti->TxtOffLine->text(), "I 47");

    // A caption is plain text: an ampersand stays one.
    QByteArray diz = DizionarioProva(true);
    diz.replace("I 61\r\n", "Setup & co\r\n");
    ASSERT_TRUE(ScriviFileProva(dir.filePath("diz.diz"), diz));
    Lingue.LoadDizionario();
    Chiama(Pagine.Frmtasti_CaricaLingua);
    EXPECT_EQ(tasti->OptBut[0]->text(), "Setup && co");
    EXPECT_EQ(tasti->OptBut[0]->text().replace("&&", "&"), "Setup & co");

    // Without the marker the six captions are empty; the offline word stays.
    CaricaDizionario(false, 0);
    Chiama(Pagine.Frmtasti_CaricaLingua);
    for (QToolButton* b : tasti->OptBut)
        EXPECT_TRUE(b->text().isEmpty());
    EXPECT_EQ(tasti->TxtOffLine->text(), "E 47");
}

TEST(LayoutTasti, TabellaDellaColonna)
{
    // Design size: g = 6.6 -> 7, v = 98.7 -> 99.
    const LayoutColonnaTasti d = LayoutTasti(1320, 4935);
    EXPECT_EQ(d.FrmLeft, (RettTwips{7, 99, 1294, 4442}));
    EXPECT_EQ(d.OptBut[0], (RettTwips{49, 198, 1188, 617}));
    EXPECT_EQ(d.OptBut[1].Top, 198 + 617 + 99);
    EXPECT_EQ(d.OptBut[5].Top, 198 + 5 * (617 + 99));
    EXPECT_EQ(d.TxtOffLine, (RettTwips{0, 99 + 4442 + 60, 1294, 99}));

    // Halves go to the even neighbour: g from 1.5 and 2.5 is 2, v likewise.
    EXPECT_EQ(LayoutTasti(300, 75).FrmLeft.Left, 2);
    EXPECT_EQ(LayoutTasti(500, 125).FrmLeft.Left, 2);
    EXPECT_EQ(LayoutTasti(300, 75).FrmLeft.Top, 2);
    EXPECT_EQ(LayoutTasti(500, 125).FrmLeft.Top, 2);

    // No width: every width is 0, the heights follow the height.
    const LayoutColonnaTasti z = LayoutTasti(0, 7200);
    EXPECT_EQ(z.FrmLeft.Width, 0);
    EXPECT_EQ(z.TxtOffLine.Width, 0);
    for (const RettTwips& b : z.OptBut) {
        EXPECT_EQ(b.Width, 0);
        EXPECT_EQ(b.Height, 900);
    }
}

TEST_F(FrmtastiTest, ColonnaSenzaLarghezzaFunzionaUgualmente)
{
    CopiaIcone(dir.path());
    DimFontSchede = 10;
    tasti->resize(0, Pixel(7200));
    QApplication::processEvents();
    EXPECT_EQ(tasti->FrmLeft->width(), 0);
    for (QToolButton* b : tasti->OptBut) {
        EXPECT_EQ(b->width(), 0);
        EXPECT_EQ(Icona(b), QSize(16, 16));
        EXPECT_FALSE(b->text().isEmpty());
    }
    Chiama(Pagine.Frmtasti_OptBut, 5, true);
    EXPECT_EQ(pagine, std::vector<int>{11});
    Messaggi.assign(2, Messaggio());
    Messaggi[1].Valore.assign(52, 0x10);
    ValoriLiveDiEcuCheRisponde();
    Chiama(Pagine.Frmtasti_VisulizzaErrori);
    EXPECT_EQ(tasti->OptBut[5]->palette().color(QPalette::Button), ColoreEvidenza);
}

TEST_F(FrmtastiTest, RilascioDiF2NellaColonnaArrivaAlGestore)
{
    std::vector<int> visti;
    Pagine.GestioneTastoF2 = [&](int codice, int) { visti.push_back(codice); };
    tasti->OptBut[2]->setFocus();
    QTest::keyPress(tasti->OptBut[2], Qt::Key_F2);
    EXPECT_TRUE(visti.empty());
    QTest::keyRelease(tasti->OptBut[2], Qt::Key_F2);
    QTest::keyRelease(tasti->OptBut[2], Qt::Key_A);
    EXPECT_EQ(visti, (std::vector<int>{113, 'A'}));
}

} // namespace
