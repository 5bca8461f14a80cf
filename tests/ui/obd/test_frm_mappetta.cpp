// The small OBD map window and the threshold hint window with real events
// against the simulated ECU: the grid and its mark, the re-read pace, the
// window's use of the slot around its dialogs, the load of a learnt table
// from a file (only a whole result frame goes to the ECU), the OBD values,
// the hints; and end to end beside page 12 while the plant learns on gas.
#include "FixtureAdattivo.h"
#include "core/ModGlobFunct.h"
#include "ui/obd/FrmCalcoloVacuum.h"
#include "ui/obd/FrmMappetta.h"
#include "obd/ModelloMappetta.h"

#include <QClipboard>
#include <QFile>
#include <QLabel>
#include <QPushButton>
#include <QTableWidget>
#include <QTimer>

namespace {

QString FrameRisultato(const QByteArray& celle, uint8_t comando = 0x20, uint8_t stato = 0, bool guasta = false)
{
    QByteArray f = QByteArray::fromHex("42017D");
    f.append(char(comando)).append(char(stato)).append(char(0x11));
    f += celle;
    uint8_t x = 0;
    for (char c : f)
        x ^= uint8_t(c);
    f.append(char(guasta ? x ^ 0x55 : x));
    return StringaInHex(f);
}

QByteArray Celle(int base = 0)
{
    QByteArray c;
    for (int i = 0; i < 120; ++i)
        c.append(char((i % 9) - 4 + base));
    return c;
}

class FrmMappettaTest : public FixtureAdattivo {
protected:
    void SetUp() override
    {
        FixtureAdattivo::SetUp();
        Avvia(12);
        finestra = MostraMappetta(nullptr);
        finestra->Timer1->stop();
        QApplication::processEvents();
    }
    void TearDown() override
    {
        DialogoFile = nullptr;
        delete finestra.data();
        FixtureAdattivo::TearDown();
    }
    void File(const QString& nome, const QByteArray& testo) { ASSERT_TRUE(ScriviFileProva(dir.filePath(nome), testo)); }

    QPointer<FrmMappetta> finestra;
};

TEST_F(FrmMappettaTest, GridMarkAndHeaders)
{
    EXPECT_EQ(MappettaAperta, 1);
    TRisult = QByteArray(127, '\0');
    TRisult[6] = char(255);
    TRisult[7] = char(128);
    TRisult[8] = char(127);
    Messaggi[MsgLive].Valore[32] = 9000;
    Messaggi[MsgLive].Valore[48] = 5000;
    finestra->AggiornaVariabiliMappettaSatellite();
    QTableWidget* g = finestra->GrdMappetta;
    EXPECT_EQ(g->item(1, 1)->text(), QStringLiteral("-1"));
    EXPECT_EQ(g->item(1, 2)->text(), QStringLiteral("-128"));
    EXPECT_EQ(g->item(1, 3)->text(), QStringLiteral("127"));
    EXPECT_EQ(g->item(15, 8)->text(), QStringLiteral("0"));
    EXPECT_EQ(g->item(15, 8)->background().color(), QColor(255, 255, 0)) << "row 14, column 7";
    // A cut table shows empty cells, not learnt zeros.
    const QByteArray intera = TRisult;
    TRisult = intera.left(126);
    finestra->AggiornaVariabiliMappettaSatellite();
    EXPECT_EQ(g->item(1, 1)->text(), QString());
    TRisult = intera;
    finestra->AggiornaVariabiliMappettaSatellite();
    // The yellow cell follows the live cell.
    Messaggi[MsgLive].Valore[32] = 1100;
    Messaggi[MsgLive].Valore[48] = 200;
    finestra->AggiornaVariabiliMappettaSatellite();
    EXPECT_EQ(g->item(3, 2)->background().color(), QColor(255, 255, 0));
    EXPECT_NE(g->item(15, 8)->background().color(), QColor(255, 255, 0));
    // Headers: the columns, the load rows with message 14's values.
    EXPECT_EQ(g->item(0, 0)->text(), QStringLiteral("0"));
    EXPECT_EQ(g->item(0, 8)->text(), QStringLiteral("4096"));
    EXPECT_EQ(g->item(2, 0)->text(), QStringLiteral("128 8"));
    Ecu().setField(3, 33, Ecu().field(3, 33) | 0x40);
    ASSERT_TRUE(Transazione::LeggiMessaggio(MsgConfigurazione));
    finestra->resize(finestra->width() + 15, finestra->height());
    QApplication::processEvents();
    EXPECT_EQ(g->item(2, 0)->text(), QStringLiteral("256 8"));
    // Bands from the block: bytes 10 and 17 (6 and 5 rows).
    MatSoglie[2] = 10;
    MatSoglie[3] = 17;
    finestra->DisponiRegioniCarico();
    EXPECT_NEAR(finestra->ShpRegione[0]->height(), 6 * g->rowHeight(1) - 2, 2);
    EXPECT_NEAR(finestra->ShpRegione[1]->height(), 5 * g->rowHeight(1) - 2, 2);
    EXPECT_EQ(finestra->ShpRegione[0]->x(), g->geometry().right() + 1);

    // The clipboard: headers and values, tab-separated, CR LF between rows.
    QTest::mouseClick(finestra->CmdClipMatrix, Qt::LeftButton);
    const QStringList righe = QApplication::clipboard()->text().split(QStringLiteral("\r\n"));
    ASSERT_EQ(righe.size(), 16);
    EXPECT_EQ(righe[0], QStringLiteral("\t512\t1024\t1536\t2048\t2560\t3072\t3584\t4096"));
    EXPECT_EQ(righe[1], QStringLiteral("128 8\t-1\t-128\t127\t0\t0\t0\t0\t0"));
    // A 2 x 2 block.
    g->clearSelection();
    g->setCurrentCell(1, 2, QItemSelectionModel::NoUpdate);
    g->setRangeSelected(QTableWidgetSelectionRange(1, 2, 2, 3), true);
    EXPECT_EQ(CopiaSelezioneGriglia(g).toStdString(), "\t1024\t1536\r\n128 8\t-128\t127\r\n256 8\t0\t0\t");

    // Closing takes the hooks away.
    finestra->close();
    QApplication::processEvents();
    EXPECT_EQ(MappettaAperta, 0);
    EXPECT_FALSE(Pagine.FrmMappetta_AggiornaVariabiliMappettaSatellite);
    EXPECT_FALSE(Pagine.FrmMappetta_DisponiRegioniCarico);
}

// Each header is the lowest engine speed or load that the live cell puts
// into its column or row, and the headers never look selected: the corner
// "0" is no column's speed.
TEST_F(FrmMappettaTest, HeadersNameTheLowerEdgeOfTheirCellsAndAreNeverSelected)
{
    QTableWidget* g = finestra->GrdMappetta;
    for (int c = 1; c <= 8; ++c) {
        const int giri = g->item(0, c)->text().toInt();
        Messaggi[MsgLive].Valore[32] = giri;
        EXPECT_EQ(ColonnaMappaAdattiva() + 1, c) << giri << " rpm";
        Messaggi[MsgLive].Valore[32] = giri - 1;
        EXPECT_EQ(ColonnaMappaAdattiva() + 1, std::max(1, c - 1)) << giri - 1 << " rpm";
    }
    for (int r = 1; r <= 15; ++r) {
        const int carico = g->item(r, 0)->text().section(QLatin1Char(' '), 0, 0).toInt();
        Messaggi[MsgLive].Valore[48] = carico;
        EXPECT_EQ(RigaMappaAdattiva() + 1, r) << "load " << carico;
    }
    // Focus, a click on the corner, select-all: no header cell is selected
    // or current.
    finestra->activateWindow();
    g->setFocus();
    QApplication::processEvents();
    EXPECT_EQ(g->currentRow(), 1);
    EXPECT_EQ(g->currentColumn(), 1);
    const QRect angolo = g->visualItemRect(g->item(0, 0));
    QTest::mouseClick(g->viewport(), Qt::LeftButton, {}, angolo.center());
    QTest::keyClick(g, Qt::Key_A, Qt::ControlModifier);
    for (int k = 0; k < 9; ++k)
        EXPECT_FALSE(g->item(0, k)->isSelected()) << "column header " << k;
    for (int r = 1; r < 16; ++r)
        EXPECT_FALSE(g->item(r, 0)->isSelected()) << "row header " << r;
    EXPECT_TRUE(g->item(5, 5)->isSelected()) << "the values are";
}

TEST_F(FrmMappettaTest, ReReadEveryTwoSecondsNotOnPage18AndOnlyWithAnEmptySlot)
{
    finestra->AggiornaVariabiliMappettaSatellite();
    EXPECT_EQ(RichiestaPendente, RichiestaLeggiTabelleAdattive) << "at once after opening";
    Esegui();
    finestra->AggiornaVariabiliMappettaSatellite();
    EXPECT_EQ(RichiestaPendente, 0);
    banco->Avanza(2100);
    RichiestaPendente = RichiestaScriviMessaggio3; // another page's request
    finestra->AggiornaVariabiliMappettaSatellite();
    EXPECT_EQ(RichiestaPendente, RichiestaScriviMessaggio3);
    RichiestaPendente = 0;
    SchedaCorrente = 18;
    finestra->AggiornaVariabiliMappettaSatellite();
    EXPECT_EQ(RichiestaPendente, 0) << "the column re-reads on page 18";
    SchedaCorrente = 12;
    finestra->AggiornaVariabiliMappettaSatellite();
    EXPECT_EQ(RichiestaPendente, RichiestaLeggiTabelleAdattive) << "the first refresh that allows it";
}

TEST_F(FrmMappettaTest, DialogsNeverOverwriteAnotherPagesRequest)
{
    File("buona.tun", "[TRisult]\r\n" + FrameRisultato(Celle()).toLatin1() + "\r\n");
    // During the dialog the cycle empties the reservation and another page posts.
    DialogoFile = [this](QWidget*, const RichiestaDialogoFile&) {
        EXPECT_EQ(RichiestaPendente, Mappetta::CodiceRiservato);
        RichiestaPendente = 0;
        RichiediOperazione(RichiestaScriviMessaggio3, true);
        return dir.filePath("buona.tun");
    };
    QTest::mouseClick(finestra->CmdMappaOpen, Qt::LeftButton);
    finestra->Timer1Tick();
    EXPECT_EQ(RichiestaPendente, RichiestaScriviMessaggio3) << "served unchanged";
    EXPECT_TRUE(FileDaCaricare.isEmpty());
    finestra->Timer1Tick();
    EXPECT_EQ(RichiestaPendente, RichiestaScriviMessaggio3) << "nothing while the slot is taken";
    RichiestaPendente = 0;
    finestra->Timer1Tick();
    EXPECT_EQ(RichiestaPendente, RichiestaCaricaTRisultDaFile) << "the window's request at a later tick";
    EXPECT_EQ(FileDaCaricare, dir.filePath("buona.tun"));

    // The timer firing while a dialog is open opens no second dialog.
    RichiestaPendente = 0;
    int dialoghi = 0;
    DialogoFile = [&](QWidget*, const RichiestaDialogoFile&) {
        ++dialoghi;
        RichiestaPendente = 0; // the reservation lapsed at a communication tick
        finestra->Timer1Tick();
        return QString();
    };
    QTest::mouseClick(finestra->CmdMappaOpen, Qt::LeftButton);
    QTest::mouseClick(finestra->CmdMappaSave, Qt::LeftButton);
    finestra->Timer1Tick();
    EXPECT_EQ(dialoghi, 1);
    EXPECT_EQ(RichiestaPendente, 0);
    finestra->Timer1Tick();
    EXPECT_EQ(dialoghi, 2) << "Save at the next tick";

    // A cancelled dialog leaves the slot empty; the reservation alone goes.
    RichiestaPendente = 0;
    DialogoFile = [](QWidget*, const RichiestaDialogoFile&) { return QString(); };
    QTest::mouseClick(finestra->CmdMappaSave, Qt::LeftButton);
    finestra->Timer1Tick();
    EXPECT_EQ(RichiestaPendente, 0);
    EXPECT_EQ(finestra->CmdMappaSave->property("Tag").toString(), QStringLiteral("0"));

    // Reset and Save before a tick: Reset first (after its question), then Save.
    DialogoFile = [this](QWidget*, const RichiestaDialogoFile& r) {
        EXPECT_TRUE(r.salva);
        return dir.filePath("salvata.car");
    };
    banco->box.risposte = {QMessageBox::Yes};
    QTest::mouseClick(finestra->CmdMappaReset, Qt::LeftButton);
    QTest::mouseClick(finestra->CmdMappaSave, Qt::LeftButton);
    finestra->Timer1Tick();
    EXPECT_EQ(RichiestaPendente, RichiestaAzzeraTGas);
    EXPECT_EQ(banco->box.mostrati.back().testo, QStringLiteral("T14"));
    finestra->Timer1Tick();
    EXPECT_EQ(RichiestaPendente, RichiestaAzzeraTGas) << "Save waits";
    RichiestaPendente = 0;
    finestra->Timer1Tick();
    EXPECT_EQ(RichiestaPendente, RichiestaSalvaFile);
    EXPECT_EQ(FileDaSalvare, dir.filePath("salvata.car"));
    // Reset answered No posts nothing.
    RichiestaPendente = 0;
    banco->box.risposte = {QMessageBox::No};
    QTest::mouseClick(finestra->CmdMappaReset, Qt::LeftButton);
    finestra->Timer1Tick();
    EXPECT_EQ(RichiestaPendente, 0);
}

// The program's close closes every window, from a tick of the cycle that
// runs inside the dialog's loop: the window is hidden there, and deleted only
// once its own tick, which goes on after the dialog, is done.
TEST_F(FrmMappettaTest, TheProgramsCloseDuringItsDialogDeletesItOnlyAfterItsTick)
{
    DialogoFile = [this](QWidget*, const RichiestaDialogoFile&) {
        finestra->close();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        EXPECT_TRUE(finestra) << "deleted under its own tick";
        return QString();
    };
    QTest::mouseClick(finestra->CmdMappaSave, Qt::LeftButton);
    finestra->Timer1Tick();
    EXPECT_EQ(RichiestaPendente, 0) << "the reservation given back";
    ASSERT_TRUE(finestra);
    EXPECT_FALSE(finestra->isVisible());
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_FALSE(finestra) << "gone once its tick is done";
}

TEST_F(FrmMappettaTest, OfflineSaveWritesFromMemoryAtOnceAndSaysWhereItFailed)
{
    StatoComunicazione = 4;
    TRisult = QByteArray::fromHex(FrameRisultato(Celle(2)).toLatin1());
    QString titolo;
    Pagine.MDIFrm_ImpostaTitolo = [&titolo](const QString& t) { titolo = t; };
    const QString buono = dir.filePath("offline.car");
    DialogoFile = [&](QWidget*, const RichiestaDialogoFile&) { return buono; };
    QTest::mouseClick(finestra->CmdMappaSave, Qt::LeftButton);
    finestra->Timer1Tick();
    EXPECT_EQ(RichiestaPendente, 0) << "no request 8 left waiting";
    QByteArray trama;
    ASSERT_EQ(LeggiTRisultDaFile(buono, &trama), EsitoTRisultFile::Valida);
    EXPECT_EQ(trama.mid(6, 120), Celle(2));
    EXPECT_TRUE(titolo.contains(QStringLiteral(" - [Voce 47] "))) << titolo.toStdString();
    EXPECT_TRUE(banco->box.mostrati.empty());
    // A folder that does not exist: the failure names the file.
    const QString cattivo = dir.filePath("manca/offline.car");
    DialogoFile = [&](QWidget*, const RichiestaDialogoFile&) { return cattivo; };
    QTest::mouseClick(finestra->CmdMappaSave, Qt::LeftButton);
    finestra->Timer1Tick();
    EXPECT_EQ(RichiestaPendente, 0);
    ASSERT_EQ(banco->box.mostrati.size(), 1u);
    EXPECT_TRUE(banco->box.mostrati[0].testo.endsWith(cattivo));
}

TEST_F(FrmMappettaTest, OnlyAWholeResultFrameIsLoadedIntoTheEcu)
{
    struct Caso {
        const char* nome;
        QByteArray testo;
        bool carica;
        bool errore;
    };
    const QByteArray buona = FrameRisultato(Celle(1)).toLatin1();
    const std::vector<Caso> casi = {
        {"a good frame", "[TRisult]\r\n" + buona + "\r\n", true, false},
        {"126 bytes", "[TRisult]\r\n" + buona.left(252) + "\r\n", false, true},
        {"command 0x1F", "[TRisult]\r\n" + FrameRisultato(Celle(1), 0x1F).toLatin1() + "\r\n", false, true},
        {"a bad XOR", "[TRisult]\r\n" + FrameRisultato(Celle(1), 0x20, 0, true).toLatin1() + "\r\n", false, true},
        {"status 1", "[TRisult]\r\n" + FrameRisultato(Celle(1), 0x20, 1).toLatin1() + "\r\n", false, true},
        {"no [TRisult] section", "[TGas]\r\n" + buona + "\r\n", false, false},
    };
    for (const Caso& c : casi) {
        SCOPED_TRACE(c.nome);
        Ecu().ram().adaptive[2] = QByteArray(120, '\0');
        File("t.tun", c.testo);
        banco->PulisciTraccia();
        banco->box.mostrati.clear();
        FileDaCaricare = dir.filePath("t.tun");
        RichiestaPendente = RichiestaCaricaTRisultDaFile;
        Timer1Tick();
        std::vector<int> propri;
        for (int cmd : ComandiEcu())
            if (cmd == 0x10 || cmd == 0x1E || cmd == 0x40 || cmd == 0x3F)
                propri.push_back(cmd);
        if (c.carica) {
            EXPECT_EQ(propri, (std::vector<int>{0x10, 0x1E, 0x40, 0x3F}));
            EXPECT_EQ(Ecu().ram().adaptive[2], Celle(1));
        } else {
            EXPECT_TRUE(propri.empty());
            EXPECT_EQ(Ecu().ram().adaptive[2], QByteArray(120, '\0'));
        }
        EXPECT_EQ(banco->box.mostrati.size(), c.errore ? 1u : 0u);

        // From the window: a damaged table is refused with the file's name,
        // before anything is posted.
        DialogoFile = [this](QWidget*, const RichiestaDialogoFile&) { return dir.filePath("t.tun"); };
        banco->box.mostrati.clear();
        QTest::mouseClick(finestra->CmdMappaOpen, Qt::LeftButton);
        finestra->Timer1Tick();
        EXPECT_EQ(RichiestaPendente, c.errore ? 0 : RichiestaCaricaTRisultDaFile);
        if (c.errore) {
            ASSERT_EQ(banco->box.mostrati.size(), 1u);
            EXPECT_EQ(banco->box.mostrati[0].testo, QStringLiteral("O43\n") + dir.filePath("t.tun"));
        }
        RichiestaPendente = 0;
    }
}

TEST_F(FrmMappettaTest, ObdValues)
{
    QLabel* const valori[6] = {finestra->LblPidVal03_B1, finestra->LblPidVal03_B2, finestra->LblPidVal06,
                               finestra->LblPidVal07,    finestra->LblPidVal08,    finestra->LblPidVal09};
    auto& m12 = Messaggi[MsgObd].Valore;
    m12[0] = 1;
    for (int f : {18, 19, 20, 21, 22})
        m12[size_t(f)] = f == 18 ? 3 : f - 13;
    m12[26] = 0x03;
    m12[27] = 0;
    m12[30] = 140;
    m12[34] = 128;
    m12[38] = 136;
    m12[42] = 100;
    m12[84] = 0x01; // the car's unit reports a second bank
    Messaggi[MsgStato].Valore[2] = 0x04;
    finestra->AggiornaParametriObdMappettaSatellite();
    EXPECT_EQ(valori[0]->text(), QStringLiteral("O2")) << "bit 0x01 wins";
    EXPECT_EQ(valori[0]->toolTip(), QStringLiteral("O2"));
    EXPECT_EQ(valori[1]->text(), QStringLiteral("O7")) << "no bit";
    EXPECT_EQ(valori[2]->text(), QStringLiteral("9.4"));
    EXPECT_EQ(valori[3]->text(), QStringLiteral("0"));
    EXPECT_EQ(valori[4]->text(), QStringLiteral("6.2"));
    EXPECT_EQ(valori[5]->text(), QStringLiteral("-21.9"));
    // The trims follow the user's decimal separator, as on the OBD page.
    SeparatoreDecimale = QStringLiteral(",");
    finestra->AggiornaParametriObdMappettaSatellite();
    EXPECT_EQ(valori[2]->text(), QStringLiteral("9,4"));
    EXPECT_EQ(valori[5]->text(), QStringLiteral("-21,9"));
    SeparatoreDecimale = QStringLiteral(".");
    // A car of one bank: what its unit sends for bank 2 is no reading of
    // one; bank 1 reads on.
    m12[27] = 0x02;
    finestra->AggiornaParametriObdMappettaSatellite();
    EXPECT_EQ(valori[1]->text(), QStringLiteral("O3"));
    m12[84] = 0x80;
    finestra->AggiornaParametriObdMappettaSatellite();
    for (int b : {1, 4, 5}) {
        EXPECT_EQ(valori[b]->text(), QStringLiteral(" - - ")) << valori[b]->objectName().toStdString();
        EXPECT_TRUE(valori[b]->toolTip().isEmpty()) << valori[b]->objectName().toStdString();
    }
    EXPECT_EQ(valori[0]->text(), QStringLiteral("O2"));
    EXPECT_EQ(valori[2]->text(), QStringLiteral("9.4"));
    m12[84] = 0x01;
    // OBD off: dashes and no tooltips.
    Messaggi[MsgStato].Valore[2] = 0;
    finestra->AggiornaParametriObdMappettaSatellite();
    for (QLabel* l : valori) {
        EXPECT_EQ(l->text(), QStringLiteral(" - - "));
        EXPECT_TRUE(l->toolTip().isEmpty());
    }
    // No control unit: dashes.
    Messaggi[MsgStato].Valore[2] = 0x04;
    m12[0] = 0;
    finestra->AggiornaParametriObdMappettaSatellite();
    for (QLabel* l : valori)
        EXPECT_EQ(l->text(), QStringLiteral(" - - "));
}

TEST_F(FrmMappettaTest, HintWindowFromTheColumnsInfoButtons)
{
    tuning->show();
    TBenz = QByteArray(127, '\0');
    const int celle[12] = {-2, -1, 0, 1, 2, 3, 4, 5, 5, 4, 3, 2};
    for (int i = 0; i < 12; ++i)
        TBenz[6 + i] = char(celle[i] & 0xFF);
    QTest::mouseClick(tuning->CmdInfoTarget, Qt::LeftButton);
    QPointer<FrmCalcoloVacuum> h = tuning->Suggerimento;
    ASSERT_TRUE(h);
    EXPECT_TRUE(h->isVisible());
    EXPECT_EQ(h->LblMessaggio->text(), tuning->LblTarget->text() + QStringLiteral("\n\nT222"));
    EXPECT_FALSE(h->LblPercVac->isVisible());
    QTest::mouseClick(tuning->CmdInfoMinDiff, Qt::LeftButton);
    EXPECT_EQ(h->LblMessaggio->text(), tuning->LblMinDiff->text() + QStringLiteral("\n\nT224"));
    TBenz[6 + 9] = 0;
    TBenz[6 + 10] = 0;
    QTest::mouseClick(tuning->CmdInfoMinDiff, Qt::LeftButton);
    EXPECT_EQ(h->LblMessaggio->text(), QStringLiteral("T23")) << "10 cells: too few";

    // The engine-speed threshold: the live item, blinking every tick.
    EXPECT_EQ(h->Timer1->interval(), 500);
    Messaggi[MsgLive].Valore[32] = 1600; // column 2: item 3
    QTest::mouseClick(tuning->CmdInfoSogliaRpm, Qt::LeftButton);
    EXPECT_EQ(h->LblMessaggio->text(), QStringLiteral("T24"));
    EXPECT_EQ(h->LblVaccumSuggerito->text(), QStringLiteral("T29"));
    h->Timer1Tick();
    EXPECT_EQ(h->LblMessaggio->palette().color(QPalette::Window), QColor(255, 255, 0));
    EXPECT_EQ(h->LblPercVac->text(), tuning->CmbSOH_RPM_ADAT->itemText(3) + QStringLiteral(" Rpm"));
    h->Timer1Tick();
    EXPECT_EQ(h->LblMessaggio->palette().color(QPalette::Window), QColor(255, 0, 0));
    Messaggi[MsgLive].Valore[32] = 4600; // column 7: item 8 of 9
    h->Timer1Tick();
    EXPECT_EQ(h->LblMessaggio->palette().color(QPalette::Window), QColor(255, 255, 0));
    EXPECT_EQ(h->LblPercVac->text(), tuning->CmbSOH_RPM_ADAT->itemText(8) + QStringLiteral(" Rpm"));
    // The target while it blinks: the suggestion goes, the colour stays.
    QTest::mouseClick(tuning->CmdInfoTarget, Qt::LeftButton);
    h->Timer1Tick();
    EXPECT_FALSE(h->LblVaccumSuggerito->isVisible());
    EXPECT_EQ(h->LblMessaggio->palette().color(QPalette::Window), QColor(255, 255, 0));
    // Esc closes it; the next press starts a new window.
    QTest::mouseClick(h->CmdEsc, Qt::LeftButton);
    QApplication::processEvents();
    QTest::qWait(1);
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_FALSE(h);
}

// End to end: the window open beside page 12 while the plant learns on gas.
TEST_F(FrmMappettaTest, BesideAnyPageWhileThePlantLearnsOnGas)
{
    sim::SimEcu& e = Ecu();
    ConfiguraObdAuto(e);
    e.ram().map.fill(char(1));
    e.setField(2, 2, 0x0D);
    e.keyOn();
    ASSERT_TRUE(e.start());
    e.engine().tReducer = 85;
    banco->Avanza(40000);
    ModificheMessaggio2 = {Modifica{3, 0, 0}};
    ASSERT_TRUE(RichiediOperazione(RichiestaScriviMessaggio2, true));
    Esegui();
    banco->Avanza(1000);
    ASSERT_EQ(e.field(2, 1), 3);

    // The program at work with the small map's refresh (page 12 in front).
    auto lavora = [&](double ms) {
        for (double t = 0; t < ms; t += 50) {
            banco->Avanza(50);
            Timer1Tick();
            if (int(t / 50) % 2 == 0)
                finestra->AggiornaVariabiliMappettaSatellite();
            if (int(t / 50) % 5 == 0)
                finestra->Timer1Tick();
        }
    };
    for (int rpm = 1300; rpm <= 4400; rpm += 1024)
        for (int gas = 30; gas <= 90; gas += 20) {
            e.setRpm(rpm);
            e.setThrottle(gas);
            lavora(4000);
            // The yellow cell follows the operating point.
            const int r = RigaMappaAdattiva() + 1, c = ColonnaMappaAdattiva() + 1;
            EXPECT_EQ(finestra->GrdMappetta->item(r, c)->background().color(), QColor(255, 255, 0));
        }
    e.setRpm(0);
    e.setThrottle(0);
    lavora(3000);
    const QByteArray appreso = e.ram().adaptive[2];
    int apprese = 0;
    for (int i = 0; i < 120; ++i) {
        apprese += appreso[i] != 0;
        EXPECT_EQ(finestra->GrdMappetta->item(i / 8 + 1, i % 8 + 1)->text(), QString::number(int8_t(appreso[i])));
    }
    EXPECT_GT(apprese, 3) << "learnt cells fill";

    // Save: request 8 writes the configuration read from the ECU.
    const QString salvata = dir.filePath("auto.car");
    DialogoFile = [&](QWidget*, const RichiestaDialogoFile&) { return salvata; };
    QTest::mouseClick(finestra->CmdMappaSave, Qt::LeftButton);
    finestra->Timer1Tick();
    ASSERT_EQ(RichiestaPendente, RichiestaSalvaFile);
    Esegui();
    QFile f(salvata);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    const QByteArray contenuto = f.readAll();
    ASSERT_TRUE(contenuto.contains("[TRisult]"));
    QByteArray trama;
    ASSERT_EQ(LeggiTRisultDaFile(salvata, &trama), EsitoTRisultFile::Valida);
    EXPECT_EQ(trama.mid(6, 120), appreso);

    // Reset, then Yes: the three tables clear.
    banco->box.risposte = {QMessageBox::Yes};
    QTest::mouseClick(finestra->CmdMappaReset, Qt::LeftButton);
    finestra->Timer1Tick();
    ASSERT_EQ(RichiestaPendente, RichiestaAzzeraTGas);
    Esegui();
    for (int t : {1, 2, 3})
        EXPECT_EQ(e.ram().adaptive[size_t(t)], QByteArray(120, '\0')) << t;

    // The saved file puts the learnt cells back into the ECU.
    DialogoFile = [&](QWidget*, const RichiestaDialogoFile&) { return salvata; };
    QTest::mouseClick(finestra->CmdMappaOpen, Qt::LeftButton);
    finestra->Timer1Tick();
    ASSERT_EQ(RichiestaPendente, RichiestaCaricaTRisultDaFile);
    Esegui();
    ASSERT_EQ(LeggiTabelleAdattive(TBenz, TGas, TRisult, TIsto), 0);
    EXPECT_EQ(TRisult.mid(6, 120), appreso);

    // A damaged copy is refused with its name; nothing goes to the ECU.
    QByteArray guasto = contenuto;
    const int p = guasto.indexOf("[TRisult]") + 11 + 40;
    guasto[p] = guasto[p] == '0' ? '1' : '0';
    const QString copia = dir.filePath("guasta.car");
    ASSERT_TRUE(ScriviFileProva(copia, guasto));
    DialogoFile = [&](QWidget*, const RichiestaDialogoFile&) { return copia; };
    banco->box.mostrati.clear();
    banco->PulisciTraccia();
    QTest::mouseClick(finestra->CmdMappaOpen, Qt::LeftButton);
    finestra->Timer1Tick();
    EXPECT_EQ(RichiestaPendente, 0);
    ASSERT_EQ(banco->box.mostrati.size(), 1u);
    EXPECT_TRUE(banco->box.mostrati[0].testo.contains(copia));
    EXPECT_TRUE(ComandiEcu().empty());

    // Pictures of the window and of the hint window, for looking at them.
    finestra->grab().save(QStringLiteral("/tmp/mappetta.png"));
    tuning->show();
    Messaggi[MsgLive].Valore[48] = 700;
    QTest::mouseClick(tuning->CmdInfoSogliaVac, Qt::LeftButton);
    tuning->Suggerimento->Timer1Tick();
    tuning->Suggerimento->grab().save(QStringLiteral("/tmp/suggerimento.png"));
}

} // namespace
