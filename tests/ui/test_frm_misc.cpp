// The miscellaneous page on a real window with real keys and mouse presses:
// captions, ECU information, production fields, the developer chord, the
// export, the port options with their file, and the language change.
#include "FixtureMdi.h"
#include "core/Codec.h"
#include "core/Globali.h"
#include "core/Lingue.h"
#include "core/Pagine.h"
#include "core/SetCom.h"
#include "core/ValoriLive.h"
#include "cycle/CicloComunicazione.h"
#include "cycle/RicercaEcu.h"
#include "cycle/Richieste.h"
#include "ecu/Mappa.h"
#include "ecu/ScrittureMessaggi.h"
#include "support/FileProva.h"
#include "support/Supporto.h"
#include "support/TestiCoperti.h"
#include "ui/shell/FrmMisc.h"
#include "ui/shell/FrmMiscLayout.h"
#include "ui/shell/FrmSchermate.h"
#include "ui/shell/LayoutPrincipale.h"
#include "ui/shell/Twips.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QGroupBox>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTemporaryDir>
#include <QTest>
#include <gtest/gtest.h>
#include <set>
#include <string>
#include <vector>

namespace {

const Qt::KeyboardModifiers Chord = Qt::ShiftModifier | Qt::ControlModifier | Qt::AltModifier;

// Two languages. "[FrmMisc]" sits at entry 5 of both; "[ABOUT]" at 20 in
// English and at 25 in the second language, whose entry 20 is something else.
QByteArray DueLingue()
{
    QByteArray d = "###\r\n#English\r\nTitle\r\n";
    for (int i = 1; i <= 4; ++i)
        d += "e" + QByteArray::number(i) + "\r\n";
    d += "[FrmMisc]\r\n";
    for (int i = 1; i <= 14; ++i)
        d += "M0_" + QByteArray::number(i) + "\r\n";
    d += "[ABOUT]\r\n";
    for (int i = 1; i <= 14; ++i)
        d += "A0_" + QByteArray::number(i) + "\r\n";
    for (int i = 35; i <= 39; ++i)
        d += "e" + QByteArray::number(i) + "\r\n";
    d += "###\r\n#Italiano\r\nTitolo\r\n";
    for (int i = 1; i <= 4; ++i)
        d += "i" + QByteArray::number(i) + "\r\n";
    d += "[FrmMisc]\r\n";
    for (int i = 1; i <= 14; ++i)
        d += "M1_" + QByteArray::number(i) + "\r\n";
    for (int i = 20; i <= 24; ++i)
        d += "i" + QByteArray::number(i) + "\r\n";
    d += "[ABOUT]\r\n";
    for (int i = 1; i <= 14; ++i)
        d += "A1_" + QByteArray::number(i) + "\r\n";
    return d;
}

const std::vector<int32_t> ValoriProduzione{666, 1280, 18, 9, 20, 281, 6, 128, 0, 0};

class FrmMiscTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        AssicuraApplicazione();
        ReimpostaGlobaliProgramma();
        TramaColl.clear();
        ASSERT_TRUE(dir.isValid());
        Dizionario(DueLingue(), "0\r\n");
        LeggiSetCom(QStringLiteral(SOURCE_DIR "/data/bin/SetCom.ini"));
        ASSERT_GT(Messaggi.size(), 5u);
        Messaggi[MsgProduzione].Valore = ValoriProduzione;
        Messaggi[MsgStato].Valore[3] = 65535;
        Messaggi[MsgStato].Valore[4] = 65535;
        ASSERT_TRUE(QDir(dir.path()).mkdir("bin"));
        PathPortCom = dir.filePath("bin/PortCom.ini");
        StatoComunicazione = 2;
        ValoriLiveRicevuti(FonteLive::Ecu); // an ECU that answers

        pagina = std::make_unique<FrmMisc>();
        pagina->Sonda = [this](int n) { return presenti.count(n) > 0; };
        // 18000 x 9000 twips.
        pagina->resize(1200, 600);
        pagina->show();
        QApplication::setActiveWindow(pagina.get());
        ASSERT_TRUE(QTest::qWaitForWindowActive(pagina.get()));
        Pagine.GestioneTastoF2 = [this](int c, int s) { tasti.push_back({c, s}); };
    }
    void TearDown() override
    {
        pagina.reset();
        Pagine = ServiziPagine();
        Lingue = ClsLingue();
        PannelloNascostoAperto = 0;
        ReimpostaGlobaliCore();
    }

    void Dizionario(const QByteArray& diz, const QByteArray& con)
    {
        ASSERT_TRUE(ScriviFileProva(dir.filePath("diz.diz"), diz));
        ASSERT_TRUE(ScriviFileProva(dir.filePath("diz.con"), con));
        Lingue = ClsLingue();
        Lingue.SetPathDizionario(dir.filePath("diz.diz"));
        Lingue.SetPathAttualeLingua(dir.filePath("diz.con"));
        Lingue.LoadDizionario();
    }

    void ApriPannello()
    {
        // Into the control that has the focus, or the page itself.
        QWidget* f = QApplication::focusWidget();
        QTest::keyClick(f && pagina->isAncestorOf(f) ? f : pagina.get(), Qt::Key_X, Chord);
        ASSERT_TRUE(pagina->FrmLotto->isVisible());
    }

    // Clicks into a production field (the user enters it).
    QLineEdit* Entra(int k)
    {
        QLineEdit* t = pagina->Text1[size_t(k)];
        QTest::mouseClick(t, Qt::LeftButton);
        EXPECT_TRUE(t->hasFocus());
        return t;
    }

    static bool Giallo(const QLineEdit* t) { return t->palette().color(QPalette::Base) == QColor(255, 255, 0); }

    QByteArray FilePorta() const { return LeggiFileProva(PathPortCom); }

    struct Tasto {
        int codice, shift;
        bool operator==(const Tasto&) const = default;
    };

    QTemporaryDir dir;
    std::unique_ptr<FrmMisc> pagina;
    std::set<int> presenti;
    std::vector<Tasto> tasti;
};

// --- captions and layout -------------------------------------------------------------------

TEST_F(FrmMiscTest, DidascalieDallaSezioneEVuoteSenzaMarcatore)
{
    auto didascalie = [&] {
        return std::vector<QString>{pagina->FrmLingua->title(),  pagina->FrmCom->title(),
                                    pagina->Frmtasti->title(),   pagina->LblSalva->text(),
                                    pagina->LblApri->text(),     pagina->LblRipristina->text(),
                                    pagina->LblRicercaPorta->text(), pagina->LblOffline->text(),
                                    pagina->LblPlayBack->text(), pagina->TestoMisc(10)};
    };
    std::vector<QString> attese;
    for (int i = 1; i <= 10; ++i)
        attese.push_back("M0_" + QString::number(i));
    EXPECT_EQ(didascalie(), attese);
    EXPECT_EQ(pagina->OffsetLinguaMisc, 5);
    EXPECT_EQ(pagina->objectName(), "FrmMisc");
    EXPECT_EQ(pagina->OptCom[0]->text(), "USB");
    EXPECT_EQ(pagina->CmdExport->text(), "Export config");
    EXPECT_FALSE(pagina->FrmLotto->isVisible());
    EXPECT_FALSE(pagina->CmdExport->isVisible());
    const char* etichette[] = {"S/N Lotto", "Lotto", "Week", "Year", "Client", "SL", "Num_Cilinder", "ConfigHw"};
    for (int k = 0; k < 8; ++k)
        EXPECT_EQ(pagina->Label1[size_t(k)]->text(), etichette[k]);

    // Without the marker: empty, not some other entries.
    QByteArray senza = "###\r\n#English\r\n";
    for (int i = 0; i < 40; ++i)
        senza += "x" + QByteArray::number(i) + "\r\n";
    Dizionario(senza, "0\r\n");
    Chiama(Pagine.FrmMisc_CaricaLingua);
    for (const QString& d : didascalie())
        EXPECT_EQ(d, QString());
}

TEST_F(FrmMiscTest, LaPaginaDisponeIControlliEFrmLottoInBassoADestra)
{
    // 1200 x 600 pixels = 18000 x 9000 twips: u = 180, v = 90.
    EXPECT_EQ(RettangoloTwips(pagina->FrmCom->geometry()), QRect(180, 90, 10980, 3600));
    EXPECT_EQ(RettangoloTwips(pagina->FrmInfo->geometry()), QRect(11340, 90, 6480, 8640));
    EXPECT_EQ(RettangoloTwips(pagina->OptLng[0]->geometry()), QRect(180, 360, 2160, 540));
    EXPECT_EQ(RettangoloTwips(pagina->CmdSave->geometry()), QRect(180, 1440, 1800, 900));
    EXPECT_EQ(pagina->FrmLotto->size(), QSize(Pixel(2565), Pixel(3255)));
    EXPECT_EQ(pagina->FrmLotto->geometry().right() + 1, pagina->FrmInfo->width());
    EXPECT_EQ(pagina->FrmLotto->geometry().bottom() + 1, pagina->FrmInfo->height());
    // The export button left of the panel, 375 high, at least 1155 wide
    // (wider only when its text needs it).
    EXPECT_EQ(pagina->CmdExport->geometry().right() + 1,
              pagina->FrmInfo->x() + pagina->FrmLotto->x() - Pixel(SpazioCmdExport));
    EXPECT_EQ(pagina->CmdExport->height(), Pixel(375));
    EXPECT_GE(pagina->CmdExport->width(), Pixel(1155));

    // Another size: everything follows, the panel keeps its size in the corner.
    pagina->resize(900, 480); // 13500 x 7200: u = 135, v = 72
    EXPECT_EQ(pagina->FrmCom->geometry(), RettangoloPixel(135, 72, 8235, 2880));
    EXPECT_EQ(pagina->FrmInfo->x(), Pixel(8505));
    EXPECT_EQ(pagina->FrmLotto->size(), QSize(Pixel(2565), Pixel(3255)));
    EXPECT_EQ(pagina->FrmLotto->geometry().right() + 1, pagina->FrmInfo->width());
    EXPECT_EQ(pagina->FrmLotto->geometry().bottom() + 1, pagina->FrmInfo->height());
    for (QPushButton* b : {pagina->CmdSave, pagina->CmdApriTutto, pagina->CmdRipristinaTutto, pagina->CmdRun,
                           pagina->CmdReplay, pagina->CmdSearchCom})
        EXPECT_FALSE(b->icon().isNull()) << b->objectName().toStdString();

    // The pages' font size, once the main window has chosen it, on every control.
    DimFontSchede = 12;
    pagina->resize(1000, 500);
    DimFontSchede = 0;
    for (QWidget* w : std::initializer_list<QWidget*>{pagina->LblInfo, pagina->OptCom[0], pagina->FrmInfo,
                                                     pagina->Text1[7], pagina->CmdExport, pagina->LblSalva})
        EXPECT_EQ(w->font().pointSizeF(), 12.0) << w->objectName().toStdString();
    // The panel's captions keep their width: none is cut.
    for (QLabel* l : pagina->Label1)
        EXPECT_LE(QFontMetrics(l->font()).horizontalAdvance(l->text()), l->width()) << l->text().toStdString();
}

// The developer panel over a low page: the export button shows its whole
// text at every font size, and the information box's border does not run
// through the panel's rows.
TEST_F(FrmMiscTest, PannelloNascostoLeggibileSopraLeInformazioni)
{
    for (int dimensione : {9, 10, 12}) {
        SCOPED_TRACE(dimensione);
        DimFontSchede = dimensione;
        pagina->resize(900, 480 + dimensione); // a resize lays the page out again
        EXPECT_GE(pagina->CmdExport->width(), pagina->CmdExport->sizeHint().width());
        EXPECT_GT(pagina->CmdExport->width(),
                  QFontMetrics(pagina->CmdExport->font()).horizontalAdvance(pagina->CmdExport->text()));
    }
    DimFontSchede = 0;

    pagina->resize(900, 480);
    pagina->FrmLotto->show();
    const QRect lotto = pagina->FrmLotto->geometry();
    const int bordo = pagina->LblInfo->geometry().bottom(); // the box's lower border line
    ASSERT_GT(bordo, lotto.top() + 2) << "the panel must lie over the box here";
    const QImage info = pagina->FrmInfo->grab().toImage();
    const qreal scala = info.devicePixelRatio();
    const QColor sotto = info.pixelColor(int((lotto.left() + 3) * scala), int(bordo * scala));
    EXPECT_NE(sotto, QColor(Qt::black)) << qPrintable(sotto.name());
    // The same as the panel's ground just above: no line runs through it.
    EXPECT_EQ(sotto, info.pixelColor(int((lotto.left() + 3) * scala), int((bordo - 3) * scala)));
}

// The developer panel and its export button opened on the page as the main
// window gives it at 1280 x 800, 1366 x 768 and 1920 x 1080: neither hides a
// text of the page ("Communication port" among them).
TEST_F(FrmMiscTest, PannelloEdExportNonCopronoTestiDellaPagina)
{
    const struct {
        QSize pagina;
        int dim;
    } casi[] = {{{1245, 580}, 9}, {{1330, 550}, 10}, {{1880, 810}, 12}};
    for (const auto& c : casi) {
        SCOPED_TRACE(c.pagina.width());
        DimFontSchede = c.dim;
        pagina->resize(c.pagina);
        QApplication::processEvents();
        if (!pagina->FrmLotto->isVisible())
            ApriPannello();
        ASSERT_TRUE(pagina->CmdExport->isVisible());
        EXPECT_EQ(TestiCoperti(pagina.get(), pagina->CmdExport), QStringList());
        EXPECT_EQ(TestiCoperti(pagina.get(), pagina->FrmLotto), QStringList());
        // The button's whole text in sight, inside the information frame.
        EXPECT_GE(pagina->CmdExport->width(), pagina->CmdExport->sizeHint().width());
        EXPECT_TRUE(pagina->FrmInfo->geometry().contains(pagina->CmdExport->geometry()));
    }
    DimFontSchede = 0;
}

// --- ECU information ------------------------------------------------------------------------

TEST_F(FrmMiscTest, TestoInformazioniNellaLinguaCorrente)
{
    const QByteArray ecu = QByteArray::fromHex("03020E032011AABBCCDDEEFF0011");
    const QByteArray corto = "abc";
    const QString coda = "___________________\r\n";
    auto atteso = [&](const QString& a) {
        return "\r\n" + a + "3666, 1280\r\n" + a + "418/9\r\n" + a + "620, " + a + "7281\r\n" + a + "86\r\n" + a
            + "9128\r\n" + coda + a + "10 3.02.04 - 14/03/2011\r\n" + a + "1103.02 - 0E/03/2011\r\n" + a
            + "1200.00 - 00/00/0000\r\n";
    };
    pagina->Text1[2]->setText("77"); // an edit not sent is overwritten
    DatiEcuAttuali = true; // read from the ECU in this connection
    Chiama(Pagine.FrmMisc_VisualizzaDatiCentralina, ecu, corto);
    EXPECT_EQ(pagina->LblInfo->text(), atteso("A0_"));
    EXPECT_EQ(pagina->FrmInfo->title(), "A0_1");
    for (int j = 0; j < 8; ++j) {
        EXPECT_EQ(pagina->Text1[size_t(j)]->text(), QString::number(ValoriProduzione[size_t(j)]));
        EXPECT_FALSE(Giallo(pagina->Text1[size_t(j)]));
    }
    // Display only: the running hours stay as the ECU sent them.
    EXPECT_EQ(Messaggi[MsgStato].Valore[3], 65535);
    EXPECT_EQ(Messaggi[MsgStato].Valore[4], 65535);

    // The second language has "[ABOUT]" elsewhere: it is searched there.
    Lingue.SetIdLingua(1);
    Chiama(Pagine.FrmMisc_VisualizzaDatiCentralina, corto, corto);
    QString secondo = atteso("A1_");
    // No identification record of the ECU: no made-up version.
    secondo.replace("1103.02 - 0E/03/2011", "11 - - ");
    EXPECT_EQ(pagina->LblInfo->text(), secondo);
    EXPECT_EQ(pagina->FrmInfo->title(), "A1_1");

    // Production data at zero.
    Messaggi[MsgProduzione].Valore.assign(10, 0);
    Chiama(Pagine.FrmMisc_VisualizzaDatiCentralina, corto, corto);
    EXPECT_TRUE(pagina->LblInfo->text().startsWith("\r\nA1_30, 0\r\nA1_40/0\r\n"));

    // Offline after a connection, no file loaded: the last car's data stay in
    // memory for offline work, but the page names no ECU.
    DatiEcuAttuali = false;
    Messaggi[MsgProduzione].Valore[0] = 2417;
    Chiama(Pagine.FrmMisc_VisualizzaDatiCentralina, corto, ecu);
    EXPECT_TRUE(pagina->LblInfo->text().startsWith("\r\nA1_3 - - ,  - - \r\nA1_4 - - / - - \r\n"))
        << pagina->LblInfo->text().toStdString();
    EXPECT_TRUE(pagina->LblInfo->text().endsWith("A1_11 - - \r\nA1_1203.02 - 0E/03/2011\r\n"))
        << pagina->LblInfo->text().toStdString();
}

TEST_F(FrmMiscTest, DatiCaricatiOfflineDaUnFileSonoDelFileNonDiUnaCentralina)
{
    // A configuration file loaded offline: its production data and its
    // firmware record are in memory, no ECU was read.
    const QByteArray recordFile = QByteArray::fromHex("04680F022011AABBCCDDEEFF0011");
    StatoComunicazione = 4;
    DatiEcuAttuali = true;
    FileDatiEcu = dir.filePath("Data/FIAT_PUNTO_AB123CD_4_55_1_4.car");
    IdFirmwareFileDatiEcu = recordFile;
    // The identification reply is emptied after every offline request.
    Chiama(Pagine.FrmMisc_VisualizzaDatiCentralina, QByteArray(), QByteArray("abc"));
    EXPECT_EQ(pagina->FrmInfo->title(), "A0_13");
    const QStringList righe = pagina->LblInfo->text().split("\r\n");
    ASSERT_GE(righe.size(), 10);
    EXPECT_EQ(righe[0], "FIAT_PUNTO_AB123CD_4_55_1_4.car");
    EXPECT_EQ(righe[1], "A0_3666, 1280") << "the file's production data, shown as the file's";
    EXPECT_EQ(righe[8], "A0_1404.68 - 0F/02/2011");
    EXPECT_FALSE(pagina->LblInfo->text().contains("A0_11")) << "no line reads as an ECU's firmware";

    // A file without a firmware record: none is made up.
    IdFirmwareFileDatiEcu.clear();
    Chiama(Pagine.FrmMisc_VisualizzaDatiCentralina, QByteArray(), QByteArray("abc"));
    EXPECT_EQ(pagina->LblInfo->text().split("\r\n").value(8), "A0_14 - - ");

    // Read from an ECU again: its information as ever.
    FileDatiEcu.clear();
    Chiama(Pagine.FrmMisc_VisualizzaDatiCentralina, recordFile, QByteArray("abc"));
    EXPECT_EQ(pagina->FrmInfo->title(), "A0_1");
    EXPECT_TRUE(pagina->LblInfo->text().startsWith("\r\nA0_3666, 1280\r\n"));
    EXPECT_TRUE(pagina->LblInfo->text().contains("\r\nA0_1104.68 - 0F/02/2011\r\n"));
}

// --- production fields --------------------------------------------------------------------

TEST_F(FrmMiscTest, CampiProduzioneAnnullanoCioCheNonENumero)
{
    Chiama(Pagine.FrmMisc_VisualizzaDatiCentralina, QByteArray(), QByteArray());
    ApriPannello();
    QLineEdit* t = Entra(0);
    t->end(false);

    QTest::keyClick(t, Qt::Key_A); // a letter is undone
    EXPECT_EQ(t->text(), "666");
    QTest::keyClick(t, Qt::Key_7);
    EXPECT_EQ(t->text(), "6667");
    EXPECT_TRUE(Giallo(t));
    for (int i = 0; i < 4; ++i)
        QTest::keyClick(t, Qt::Key_Backspace); // the last character deleted comes back
    EXPECT_EQ(t->text(), "6");

    // Leaving without Enter: the text on entry and the normal colour.
    QTest::mouseClick(pagina->Text1[1], Qt::LeftButton);
    EXPECT_EQ(t->text(), "666");
    EXPECT_FALSE(Giallo(t));
    EXPECT_EQ(RichiestaPendente, 0);

    // A re-read while a field is being edited: the ECU's new value stays
    // when the field is left.
    QLineEdit* u = Entra(1);
    QTest::keyClick(u, Qt::Key_9);
    EXPECT_TRUE(Giallo(u));
    Messaggi[MsgProduzione].Valore[1] = 1300;
    Chiama(Pagine.FrmMisc_VisualizzaDatiCentralina, QByteArray(), QByteArray());
    EXPECT_EQ(u->text(), "1300");
    EXPECT_FALSE(Giallo(u));
    QTest::mouseClick(pagina->Text1[2], Qt::LeftButton);
    EXPECT_EQ(u->text(), "1300");
}

TEST_F(FrmMiscTest, InvioCostruisceLaTramaSuUnaCopiaEPostaLaRichiesta19)
{
    Chiama(Pagine.FrmMisc_VisualizzaDatiCentralina, QByteArray(), QByteArray());
    ApriPannello();
    const Messaggio prima = Messaggi[MsgProduzione];
    QLineEdit* t = Entra(6);
    QTest::keyClick(t, Qt::Key_A, Qt::ControlModifier);
    QTest::keyClick(t, Qt::Key_4);
    EXPECT_TRUE(Giallo(t));
    QTest::keyClick(t, Qt::Key_Return);

    // 41 02 13 2C, the ten fields in table order (UW UW UB UB UW UW UB UB UW UW) with field 6 = 4, XOR.
    QByteArray atteso = QByteArray::fromHex("4102132C"
                                            "9A02" "0005" "12" "09" "1400" "1901" "04" "80" "0000" "0000");
    char x = 0;
    for (char c : atteso)
        x ^= c;
    atteso.append(x);
    EXPECT_EQ(TramaColl.toHex(), atteso.toHex());
    EXPECT_EQ(RichiestaPendente, RichiestaScriviMessaggio5);
    EXPECT_EQ(Messaggi[MsgProduzione].Valore, prima.Valore);
    EXPECT_FALSE(Giallo(t));
    // Confirmed: leaving keeps the new text.
    QTest::mouseClick(pagina->Text1[0], Qt::LeftButton);
    EXPECT_EQ(t->text(), "4");
}

TEST_F(FrmMiscTest, InvioRifiutatoNonPostaNullaEDiceIlPerche)
{
    struct Caso {
        const char* nome;
        int campo;
        QString testo;
        int32_t stato, pendente;
        QString messaggio;
        bool ecu = true;      // an ECU answers
        bool rimesso = false; // the field shows the value held again at once
    };
    const Caso casi[] = {
        {"300 in a UB field", 2, "300", 2, 0, "M0_13\r\n\r\n0 .. 255"},
        {"70000 in a UW field", 0, "70000", 2, 0, "M0_13\r\n\r\n0 .. 65535"},
        {"beyond 32 bits", 5, "99999999999", 2, 0, "M0_13\r\n\r\n0 .. 65535"},
        // No ECU answers: the one reason, and nothing typed left to vanish later.
        {"offline", 2, "20", 4, 0, TestoNessunaEcuRisponde(), false, true},
        {"not connected", 2, "20", 0, 0, TestoNessunaEcuRisponde(), false, true},
        // An ECU answers, the cycle busy with a run of its own.
        {"a calibration running", 2, "20", 7, 0, "M0_14"},
        {"slot taken", 2, "20", 2, 7, "M0_11"},
    };
    for (const Caso& c : casi) {
        SCOPED_TRACE(c.nome);
        Chiama(Pagine.FrmMisc_VisualizzaDatiCentralina, QByteArray(), QByteArray());
        if (!pagina->FrmLotto->isVisible())
            ApriPannello();
        StatoComunicazione = c.stato;
        FonteValoriLive = c.ecu ? FonteLive::Ecu : FonteLive::Nessuna;
        RichiestaPendente = c.pendente;
        TramaColl = "prima";
        QLineEdit* t = Entra(c.campo);
        QTest::keyClick(t, Qt::Key_A, Qt::ControlModifier);
        QTest::keyClicks(t, c.testo);
        ASSERT_EQ(t->text(), c.testo);
        RegistroBox box;
        QTest::keyClick(t, Qt::Key_Return);
        ASSERT_EQ(box.mostrati.size(), 1u);
        EXPECT_EQ(box.mostrati[0].testo, c.messaggio);
        EXPECT_EQ(Giallo(t), !c.rimesso);
        if (c.rimesso) {
            EXPECT_EQ(t->text(), QString::number(ValoriProduzione[size_t(c.campo)]));
        }
        EXPECT_EQ(RichiestaPendente, c.pendente);
        EXPECT_EQ(TramaColl, "prima");
        // Not sent, so leaving drops it.
        QTest::mouseClick(pagina->Text1[c.campo == 7 ? 6 : 7], Qt::LeftButton);
        EXPECT_EQ(t->text(), QString::number(ValoriProduzione[size_t(c.campo)]));
    }
}

// --- developer chord ------------------------------------------------------------------------

TEST_F(FrmMiscTest, ChordApreEChiudeIlPannelloEOgniTastoArrivaAF2)
{
    QLineEdit* t = pagina->Text1[0];
    QRadioButton* o = pagina->OptCom[0];
    // Keys typed into a control of the page, as a keyboard sends them.
    auto premi = [](QWidget* w, Qt::Key k, Qt::KeyboardModifiers m) {
        w->setFocus();
        ASSERT_TRUE(w->hasFocus());
        QTest::keyClick(w, k, m);
    };
    premi(o, Qt::Key_X, Chord);
    EXPECT_TRUE(pagina->FrmLotto->isVisible());
    EXPECT_TRUE(pagina->CmdExport->isVisible());
    EXPECT_EQ(PannelloNascostoAperto, 1);
    // Every release, modifiers included, reached the F2 handler.
    const std::vector<Tasto> attesi{{'X', 7}, {18, 3}, {17, 1}, {16, 0}};
    EXPECT_EQ(tasti, attesi);

    premi(t, Qt::Key_X, Chord); // again: hidden
    EXPECT_FALSE(pagina->FrmLotto->isVisible());
    EXPECT_FALSE(pagina->CmdExport->isVisible());
    EXPECT_EQ(PannelloNascostoAperto, 0);

    premi(o, Qt::Key_X, Chord);
    premi(t, Qt::Key_Y, Chord); // the three modifiers with another key: hidden
    EXPECT_FALSE(pagina->FrmLotto->isVisible());
    EXPECT_EQ(PannelloNascostoAperto, 0);

    // Another page's panel is open: the chord here closes.
    PannelloNascostoAperto = 1;
    premi(o, Qt::Key_X, Chord);
    EXPECT_FALSE(pagina->FrmLotto->isVisible());
    EXPECT_EQ(PannelloNascostoAperto, 0);
    // Without all three modifiers X is only a key.
    premi(o, Qt::Key_X, Qt::ControlModifier | Qt::AltModifier);
    EXPECT_FALSE(pagina->FrmLotto->isVisible());
    // Each letter reached it too (a modifier released after the panel took
    // the focus away goes to another control, which QTest does not follow).
    std::vector<Tasto> lettere;
    for (const Tasto& k : tasti)
        if (k.codice == 'X' || k.codice == 'Y')
            lettere.push_back(k);
    const std::vector<Tasto> tutte{{'X', 7}, {'X', 7}, {'X', 7}, {'Y', 7}, {'X', 7}, {'X', 6}};
    EXPECT_EQ(lettere, tutte);
}

// --- export ---------------------------------------------------------------------------------

TEST_F(FrmMiscTest, ExportScriveLaTabellaEUnAnnulloNonScriveNulla)
{
    Messaggi.resize(2);
    Messaggi[0].Risposta = QByteArray::fromHex("0102");
    Messaggi[0].Valore = {3, -4};
    Messaggi[1].Risposta.clear();
    Messaggi[1].Valore = {7};
    MatSoglie.fill(255);
    ApriPannello();
    const QString path = dir.filePath("export.txt");

    pagina->ScegliFileExport = [] { return QString(); };
    QTest::mouseClick(pagina->CmdExport, Qt::LeftButton);
    EXPECT_FALSE(QFile::exists(path));

    pagina->ScegliFileExport = [&] { return path; };
    QTest::mouseClick(pagina->CmdExport, Qt::LeftButton);
    QByteArray atteso = " \r\n0 CMD_READ_ID\r\n0102\r\n3\r\n-4\r\n \r\n1 CMD_READ_MEM1\r\n\r\n7\r\n"
                        " \r\n# MatSoglie blocco 5\r\n???\r\n";
    for (int i = 0; i < 16; ++i)
        atteso += "255\r\n";
    EXPECT_EQ(LeggiFileProva(path), atteso);

    // A place that cannot be written: said, with the system's reason.
    const QString cattivo = dir.filePath("manca/export.txt");
    pagina->ScegliFileExport = [&] { return cattivo; };
    RegistroBox box;
    QTest::mouseClick(pagina->CmdExport, Qt::LeftButton);
    ASSERT_EQ(box.mostrati.size(), 1u);
    EXPECT_TRUE(box.mostrati[0].testo.startsWith(QDir::toNativeSeparators(cattivo) + "\r\n\r\n"));
    EXPECT_GT(box.mostrati[0].testo.size(), QDir::toNativeSeparators(cattivo).size() + 4);
    EXPECT_FALSE(QFile::exists(cattivo));
}

// --- ports ------------------------------------------------------------------------------------

TEST_F(FrmMiscTest, ElencoDellePorteSulleOpzioni)
{
    auto visibili = [&] {
        std::vector<QString> v;
        for (QRadioButton* o : pagina->OptCom)
            if (o->isVisible())
                v.push_back(o->text() + "=" + o->property("Tag").toString());
        return v;
    };
    // Before any listing nothing fails and only USB is offered.
    pagina->SettaPortaDiComunicazione(3);
    EXPECT_FALSE(pagina->OptCom[0]->isChecked());
    pagina->SettaPortaDiComunicazione(0);
    EXPECT_TRUE(pagina->OptCom[0]->isChecked());

    presenti = {3, 5};
    StatoEcu = 1;
    PortaInUso = 7;
    Chiama(Pagine.FrmMisc_ElencaPorteDisponibili, false);
    EXPECT_EQ(visibili(), (std::vector<QString>{"USB=0", "Com 03=3", "Com 05=5", "Com 07=7"}));
    EXPECT_EQ(pagina->OptCom[4]->property("Tag").toString(), "-1");
    presenti = {3, 5, 7};
    Chiama(Pagine.FrmMisc_ElencaPorteDisponibili, false);
    EXPECT_EQ(visibili().size(), 4u);

    Chiama(Pagine.FrmMisc_SettaPortaDiComunicazione, 7);
    for (size_t k = 0; k < 7; ++k)
        EXPECT_EQ(pagina->OptCom[k]->isChecked(), k == 3) << k;
    Chiama(Pagine.FrmMisc_SettaPortaDiComunicazione, -1); // changes nothing
    EXPECT_TRUE(pagina->OptCom[3]->isChecked());
    Chiama(Pagine.FrmMisc_SettaPortaDiComunicazione, 9); // no option carries it: none checked
    for (QRadioButton* o : pagina->OptCom)
        EXPECT_FALSE(o->isChecked());

    presenti = {1, 2, 4, 8, 9, 12, 15, 19};
    StatoEcu = 0;
    Chiama(Pagine.FrmMisc_ElencaPorteDisponibili, false);
    EXPECT_EQ(visibili(), (std::vector<QString>{"USB=0", "Com 01=1", "Com 02=2", "Com 04=4", "Com 08=8",
                                                "Com 09=9", "Com 12=12"}));

    Chiama(Pagine.FrmMisc_ElencaPorteDisponibili, true);
    EXPECT_TRUE(visibili().empty());
    EXPECT_TRUE(pagina->CmdSearchCom->isVisible());
    EXPECT_EQ(pagina->OptCom[1]->property("Tag").toString(), "-1");
}

TEST_F(FrmMiscTest, SceltaDellaPortaScrittaNelFileDellaRicerca)
{
    presenti = {5};
    Chiama(Pagine.FrmMisc_ElencaPorteDisponibili, false);
    int32_t porta = -9;

    QTest::mouseClick(pagina->OptCom[0], Qt::LeftButton);
    EXPECT_EQ(FilePorta(), " 0 \r\n");
    EXPECT_TRUE(LeggiPortaFissa(PathPortCom, &porta));
    EXPECT_EQ(porta, 0); // the next search tries USB only
    EXPECT_EQ(FlagRicercaEcu, 1);
    EXPECT_TRUE(pagina->OptCom[0]->isChecked());

    FlagRicercaEcu = 0;
    QTest::mouseClick(pagina->OptCom[1], Qt::RightButton); // any button
    EXPECT_EQ(FilePorta(), "5\r\n");
    EXPECT_TRUE(LeggiPortaFissa(PathPortCom, &porta));
    EXPECT_EQ(porta, 5);
    EXPECT_EQ(FlagRicercaEcu, 1);
    EXPECT_TRUE(pagina->OptCom[1]->isChecked());

    // The checked option pressed again: written again, a new search.
    ASSERT_TRUE(QFile::remove(PathPortCom));
    FlagRicercaEcu = 0;
    QTest::mouseClick(pagina->OptCom[1], Qt::LeftButton);
    EXPECT_EQ(FilePorta(), "5\r\n");
    EXPECT_EQ(FlagRicercaEcu, 1);

    FlagRicercaEcu = 0;
    QTest::mouseClick(pagina->CmdSearchCom, Qt::LeftButton);
    EXPECT_EQ(FilePorta(), "\r\n");
    EXPECT_FALSE(LeggiPortaFissa(PathPortCom, &porta)); // every port
    EXPECT_EQ(FlagRicercaEcu, 1);

    // Arrow keys move the check mark and write nothing.
    ASSERT_TRUE(QFile::remove(PathPortCom));
    FlagRicercaEcu = 0;
    pagina->OptCom[1]->setFocus();
    QTest::keyClick(pagina->OptCom[1], Qt::Key_Up);
    EXPECT_TRUE(pagina->OptCom[0]->isChecked());
    QTest::keyClick(pagina->OptCom[0], Qt::Key_Down);
    EXPECT_TRUE(pagina->OptCom[1]->isChecked());
    EXPECT_FALSE(QFile::exists(PathPortCom));
    EXPECT_EQ(FlagRicercaEcu, 0);
}

TEST_F(FrmMiscTest, FilePortaNonScrivibileDettoESenzaRicerca)
{
    // A "bin" that is not a folder cannot take the file (permissions do not
    // stop every user).
    ASSERT_TRUE(QDir(dir.path()).rmdir("bin"));
    ASSERT_TRUE(ScriviFileProva(dir.filePath("bin"), "not a folder"));
    Chiama(Pagine.FrmMisc_SettaPortaDiComunicazione, 9);
    for (QWidget* w : std::initializer_list<QWidget*>{pagina->OptCom[0], pagina->CmdSearchCom}) {
        SCOPED_TRACE(w->objectName().toStdString());
        RegistroBox box;
        FlagRicercaEcu = 0;
        QTest::mouseClick(w, Qt::LeftButton);
        ASSERT_EQ(box.mostrati.size(), 1u);
        EXPECT_TRUE(box.mostrati[0].testo.startsWith("M0_12\r\n\r\n" + QDir::toNativeSeparators(PathPortCom) + "\r\n"));
        EXPECT_GT(box.mostrati[0].testo.size(), ("M0_12\r\n\r\n" + QDir::toNativeSeparators(PathPortCom) + "\r\n").size());
        EXPECT_EQ(box.mostrati[0].icona, QMessageBox::Warning);
        EXPECT_EQ(FlagRicercaEcu, 0);
        EXPECT_FALSE(pagina->OptCom[0]->isChecked());
    }
}

// --- languages ------------------------------------------------------------------------------

TEST_F(FrmMiscTest, UnaLinguaScelta)
{
    const char* nomi[] = {"FrmMisc_CaricaLingua", "Frmtasti_CaricaLingua", "FrmError_CaricaLingua",
                          "FrmService_CaricaLingua", "FrmService_RiempiCmbSwtch", "FrmGenerale_CaricaLingua_Gen",
                          "FrmBar_CaricaLingua", "FrmConfig_CaricaLingua", "FrmConfig_RiempiCmbSwtch",
                          "FrmConfLambda_CaricaLingua", "FrmConfLambda_RiempiCmbSwtch", "FrmFirmware_CaricaLingua",
                          "FrmInjSetPopUp_CaricaLingua", "FrmObd_CaricaLingua", "FrmMapAdat_CaricaLingua",
                          "FrmAutoTuning_CaricaLingua", "FrmLevelPopUp_CaricaLingua", "FrmLogger_CaricaLingua",
                          "FrmTuning_CaricaLingua", "FrmRetta_CaricaLingua", "FrmMatrix_CaricaLingua",
                          "FrmParam_CaricaLingua", "FrmSeqInj_CaricaLingua", "FrmMatSim_CaricaLingua",
                          "FrmEnterValue_CaricaLingua", "FrmRicercaPorta_CaricaLingua", "MDIFrm_CaricaLingua"};
    std::function<void()> ServiziPagine::* const hook[] = {
        &ServiziPagine::FrmMisc_CaricaLingua, &ServiziPagine::Frmtasti_CaricaLingua,
        &ServiziPagine::FrmError_CaricaLingua, &ServiziPagine::FrmService_CaricaLingua,
        &ServiziPagine::FrmService_RiempiCmbSwtch, &ServiziPagine::FrmGenerale_CaricaLingua_Gen,
        &ServiziPagine::FrmBar_CaricaLingua, &ServiziPagine::FrmConfig_CaricaLingua,
        &ServiziPagine::FrmConfig_RiempiCmbSwtch, &ServiziPagine::FrmConfLambda_CaricaLingua,
        &ServiziPagine::FrmConfLambda_RiempiCmbSwtch, &ServiziPagine::FrmFirmware_CaricaLingua,
        &ServiziPagine::FrmInjSetPopUp_CaricaLingua, &ServiziPagine::FrmObd_CaricaLingua,
        &ServiziPagine::FrmMapAdat_CaricaLingua, &ServiziPagine::FrmAutoTuning_CaricaLingua,
        &ServiziPagine::FrmLevelPopUp_CaricaLingua, &ServiziPagine::FrmLogger_CaricaLingua,
        &ServiziPagine::FrmTuning_CaricaLingua, &ServiziPagine::FrmRetta_CaricaLingua,
        &ServiziPagine::FrmMatrix_CaricaLingua, &ServiziPagine::FrmParam_CaricaLingua,
        &ServiziPagine::FrmSeqInj_CaricaLingua, &ServiziPagine::FrmMatSim_CaricaLingua,
        &ServiziPagine::FrmEnterValue_CaricaLingua, &ServiziPagine::FrmRicercaPorta_CaricaLingua,
        &ServiziPagine::MDIFrm_CaricaLingua};
    std::vector<std::string> chiamate;
    for (size_t i = 0; i < std::size(hook); ++i) {
        auto proprio = Pagine.*hook[i];
        Pagine.*hook[i] = [&, i, proprio] {
            chiamate.push_back(nomi[i]);
            if (proprio)
                proprio();
        };
    }
    SchedaCorrente = 10;
    const QByteArray corto;
    Pagine.MDIFrm_SelezioneScheda = [&](int p) {
        chiamate.push_back("SelezioneScheda " + std::to_string(p));
        Chiama(Pagine.FrmMisc_VisualizzaDatiCentralina, corto, corto);
    };

    Chiama(Pagine.FrmMisc_ElencaSelezionaLingue); // the main window's load
    ASSERT_TRUE(pagina->OptLng[0]->isVisible());
    EXPECT_EQ(pagina->OptLng[0]->text(), "English");
    EXPECT_EQ(pagina->OptLng[1]->text(), "Italiano");
    EXPECT_TRUE(pagina->OptLng[0]->isChecked());
    EXPECT_FALSE(pagina->OptLng[1]->isChecked());
    EXPECT_FALSE(pagina->OptLng[2]->isVisible());
    EXPECT_TRUE(chiamate.empty()); // the current language checked without a change

    QTest::mouseClick(pagina->OptLng[1], Qt::LeftButton, {}, QPoint(8, pagina->OptLng[1]->height() / 2));
    EXPECT_EQ(LeggiFileProva(dir.filePath("diz.con")), "1\r\n");
    std::vector<std::string> attese(std::begin(nomi), std::end(nomi));
    attese.push_back("SelezioneScheda 10");
    EXPECT_EQ(chiamate, attese);
    EXPECT_EQ(pagina->FrmCom->title(), "M1_2");
    EXPECT_TRUE(pagina->LblInfo->text().startsWith("\r\nA1_3"));
    EXPECT_EQ(pagina->FrmInfo->title(), "A1_1");
}

TEST_F(FrmMiscTest, PiuDiNoveLingueSoloLePrimeNove)
{
    QByteArray d;
    for (int i = 0; i < 11; ++i)
        d += "###\r\n#L" + QByteArray::number(i) + "\r\nt\r\n";
    Dizionario(d, "9\r\n"); // the tenth language: no option for it
    int cambi = 0;
    Pagine.MDIFrm_SelezioneScheda = [&](int) { ++cambi; };
    pagina->ElencaSelezionaLingue();
    for (size_t k = 0; k < 9; ++k) {
        EXPECT_TRUE(pagina->OptLng[k]->isVisible());
        EXPECT_EQ(pagina->OptLng[k]->text(), "L" + QString::number(k));
        EXPECT_FALSE(pagina->OptLng[k]->isChecked());
    }
    Dizionario(d, "-1\r\n"); // no language chosen: every option, none checked
    pagina->ElencaSelezionaLingue();
    for (QRadioButton* o : pagina->OptLng)
        EXPECT_FALSE(o->isChecked());
    EXPECT_EQ(cambi, 0);
}

} // namespace

// --- in the main window --------------------------------------------------------------------

namespace {

using FrmMiscInMdi = FixtureMdi;

TEST_F(FrmMiscInMdi, LaPagina10MostraLaPaginaVeraConLaPortaInUsoEleInformazioni)
{
    Carica();
    auto* pagina = qobject_cast<FrmMisc*>(Finestre.FrmMisc.data());
    ASSERT_NE(pagina, nullptr);
    EXPECT_FALSE(pagina->isVisible());
    // The load listed the one language and checked it.
    EXPECT_TRUE(pagina->OptLng[0]->isChecked());
    EXPECT_EQ(pagina->OptLng[0]->text(), "English");

    pagina->Sonda = [](int n) { return n == 4; };
    StatoEcu = 1;
    DatiEcuAttuali = true;
    PortaInUso = 4;
    Chiama(Pagine.FrmMisc_ElencaPorteDisponibili, SoloUsb);
    Messaggi[MsgProduzione].Valore.assign(10, 0);
    Messaggi[MsgProduzione].Valore[0] = 42;
    SelezioneScheda(10);
    EXPECT_TRUE(pagina->isVisible());
    EXPECT_TRUE(pagina->OptCom[1]->isChecked());
    EXPECT_EQ(pagina->OptCom[1]->text(), "Com 04");
    EXPECT_EQ(pagina->Text1[0]->text(), "42");
    // No "[ABOUT]" in this dictionary: empty texts, the numbers and versions all the same.
    EXPECT_TRUE(pagina->LblInfo->text().startsWith("\r\n42, 0\r\n0/0\r\n"));
    // The ECU's record is empty: " - - "; the program's (empty here) as ever.
    EXPECT_TRUE(pagina->LblInfo->text().endsWith(" 3.02.04 - 14/03/2011\r\n - - \r\n00.00 - 00/00/0000\r\n"));

    SelezioneScheda(0);
    EXPECT_FALSE(pagina->isVisible());
}

} // namespace

namespace {

TEST_F(FrmMiscInMdi, UnClicSullaSchedaGiaDavantiNonCancellaUnValoreNonInviato)
{
    Carica();
    mdi->show();
    auto* pagina = qobject_cast<FrmMisc*>(Finestre.FrmMisc.data());
    auto* schermate = qobject_cast<FrmSchermate*>(Finestre.FrmSchermate.data());
    ASSERT_NE(pagina, nullptr);
    ASSERT_NE(schermate, nullptr);
    Messaggi[MsgProduzione].Valore.assign(10, 0);
    Messaggi[MsgProduzione].Valore[2] = 42;
    auto clicScheda = [&](int k) {
        const QRect r = schermate->SSTab1->RettangoloScheda(k);
        ASSERT_FALSE(r.isEmpty()) << k;
        QTest::mouseClick(schermate->SSTab1, Qt::LeftButton, Qt::NoModifier, r.center());
    };
    ASSERT_NO_FATAL_FAILURE(clicScheda(10));
    ASSERT_EQ(SchedaCorrente, 10);
    ASSERT_TRUE(pagina->isVisible());
    ASSERT_EQ(pagina->Text1[2]->text(), "42");

    // Typed, not yet sent with Enter; then the tab already in front clicked.
    QTest::mouseClick(pagina->Text1[2], Qt::LeftButton);
    pagina->Text1[2]->selectAll();
    QTest::keyClicks(pagina->Text1[2], "77");
    ASSERT_NO_FATAL_FAILURE(clicScheda(10));
    EXPECT_EQ(SchedaCorrente, 10);
    EXPECT_EQ(pagina->Text1[2]->text(), "77");
    EXPECT_EQ(RichiestaPendente, 0);
}

} // namespace
