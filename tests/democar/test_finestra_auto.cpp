// The demo car's window against the real communication process: the program
// connects to the simulated ECU of the demo car on port 0, the window drives
// that ECU through its control channel with real clicks and keys, and the
// program's own reads of the ECU show each command's effect. The window's
// read-outs follow what the program reads.
#include "core/CanalePipe.h"
#include "core/Globali.h"
#include "core/ImmagineFirmware.h"
#include "core/Pagine.h"
#include "core/Pipe.h"
#include "core/SetCom.h"
#include "core/Tempo.h"
#include "cycle/CicloComunicazione.h"
#include "cycle/Polling.h"
#include "cycle/RicercaEcu.h"
#include "ecu/Assi.h"
#include "ecu/Mappa.h"
#include "ecu/Transazione.h"
#include "sim/democar/CanaleAuto.h"
#include "sim/democar/FinestraAuto.h"
#include "sim/democar/PosizioneAuto.h"
#include "ui/shell/FrmAbilAutoAdat.h"
#include "ui/shell/FrmLingua.h"
#include "ui/shell/FrmSalvaAprifile.h"
#include "ui/shell/LayoutPrincipale.h"
#include "support/FileProva.h"
#include "support/ProcessoReale.h"
#include "support/Supporto.h"

#include <QComboBox>
#include <QFileInfo>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSlider>
#include <QSpinBox>
#include <QTemporaryDir>
#include <QTest>
#include <functional>
#include <gtest/gtest.h>

namespace {

// Generous bounds for a real process on a busy machine; a condition met
// earlier ends the wait at once.
constexpr int Pazienza = 15000;

class FinestraAutoTrelvo : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(QFileInfo::exists(trelvo)) << "build the Trelvo target";
        AssicuraApplicazione();
        ImpostaOrologio(nullptr);
        ReimpostaGlobaliProgramma();
        ASSERT_TRUE(dir.isValid());
        ASSERT_NO_FATAL_FAILURE(CaricaSetComSpedito());
        AttesaPipe_usec = AttesaPipeProcessoReale_usec;
        PathFlash = QStringLiteral(APP_DIR "/bin/Flash.ini");
        IdFirmwareImmagine = LeggiIdFirmwareImmagine(QStringLiteral(APP_DIR "/bin/VeskOBDInj468.dvh"));
        PathPortCom = dir.filePath("PortCom.ini");
        // The demo car as the run command starts it, with a socket of the
        // test's own.
        presa = dir.filePath("car.sock");
        ScriviFileProva(dir.filePath("car.sim"),
                        "[BASE]\n" APP_DIR "/bin/Demo.sim\n[CONTROL]\n" + presa.toUtf8() + "\n");
        ScriviFileProva(dir.filePath("Link.ini"),
                        "[PORT 0]\nsim:" + dir.filePath("car.sim").toUtf8() + "\n[SETTLE MS]\n10\n"
                            + PorteSenzaDispositivo());
        canaleAuto = std::make_unique<CarChannel>(presa);
        finestra = std::make_unique<CarWindow>(*canaleAuto);
        finestra->show();
    }
    void TearDown() override
    {
        finestra.reset();
        canaleAuto.reset();
        if (canale) {
            TerminaProcessoCom();
            ImpostaCanale(nullptr);
        }
        Pagine = ServiziPagine();
    }
    // The program starts the communication process and connects by itself.
    void Connetti()
    {
        qputenv("LINK_INI", dir.filePath("Link.ini").toLocal8Bit());
        canale = CreaCanaleProcesso();
        ImpostaCanale(canale.get());
        ASSERT_TRUE(canale->Avvia(trelvo));
        qunsetenv("LINK_INI");
        InstallaRicercaEcu();
        FlagRicercaEcu = 1;
        Timer1Tick();
        ASSERT_EQ(StatoComunicazione, 2);
        canaleAuto->connectNow();
        ASSERT_TRUE(QTest::qWaitFor([this] { return canaleAuto->isConnected(); }, Pazienza));
    }
    // A click, then its reply and the state asked after it.
    void Premi(QWidget* w)
    {
        ASSERT_TRUE(w->isEnabled());
        QTest::mouseClick(w, Qt::LeftButton);
        Risposte();
    }
    void Risposte()
    {
        ASSERT_TRUE(QTest::qWaitFor([this] { return canaleAuto->pending() == 0; }, Pazienza));
    }
    // The program reads messages 1 and 2 until the condition holds.
    bool Finche(const std::function<bool()>& condizione)
    {
        for (int attesa = 0; attesa < Pazienza; attesa += 100) {
            if (Transazione::LeggiMessaggio(MsgLive) && Transazione::LeggiMessaggio(MsgStato) && condizione())
                return true;
            QTest::qWait(100);
        }
        return false;
    }
    static int32_t Live(int f) { return Messaggi[MsgLive].Valore[std::size_t(f)]; }
    // The engine speed as the program reads it (field 32 after its
    // post-processing).
    static double RpmLetti() { return Live(32); }
    // What the window shows after it asked the car once more.
    QString Riportato(const char* nome)
    {
        finestra->refresh();
        Risposte();
        return finestra->reported().value(QLatin1String(nome));
    }

    const QString trelvo = QStringLiteral(APP_DIR "/bin/Trelvo");
    QTemporaryDir dir;
    QString presa;
    RegistroBox box;
    std::unique_ptr<CanalePipe> canale;
    std::unique_ptr<CarChannel> canaleAuto;
    std::unique_ptr<CarWindow> finestra;
};

TEST_F(FinestraAutoTrelvo, SaysPlainlyWhenTheCarCannotBeReached)
{
    QApplication::processEvents();
    EXPECT_FALSE(canaleAuto->isConnected());
    EXPECT_TRUE(finestra->channelLine->text().contains("cannot be reached")) << finestra->channelLine->text().toStdString();
    EXPECT_TRUE(finestra->channelLine->text().contains(presa));
    EXPECT_FALSE(finestra->keyOn->isEnabled());
    EXPECT_EQ(finestra->rpmValue->text(), "-");
    // The car comes when the program connects to it; the window finds it.
    Connetti();
    EXPECT_TRUE(finestra->keyOn->isEnabled());
    EXPECT_TRUE(finestra->channelLine->text().startsWith("Connected")) << finestra->channelLine->text().toStdString();
}

TEST_F(FinestraAutoTrelvo, EveryControlReachesTheModelAndTheReadOutsFollowIt)
{
    Connetti();
    ASSERT_TRUE(Finche([] { return Live(32) != 0; })) << "the demo starts its engine on its own";
    EXPECT_EQ(Riportato("timeline"), "1");
    EXPECT_TRUE(finestra->driverValue->text().contains("timeline"));

    // Key off: the engine stops, the demo no longer drives.
    Premi(finestra->keyOff);
    ASSERT_TRUE(Finche([] { return (Live(37) & 1) == 0 && Live(32) == 0; }));
    EXPECT_EQ(Riportato("key"), "0");
    EXPECT_EQ(finestra->keyValue->text(), "off");
    EXPECT_EQ(finestra->engineValue->text(), "stopped");
    EXPECT_EQ(finestra->driverValue->text(), "this window");
    EXPECT_TRUE(finestra->summary->text().endsWith("driven by this window")) << finestra->summary->text().toStdString();
    EXPECT_EQ(finestra->fuelValue->text(), "petrol");

    // Key on, start, and the speed steps.
    Premi(finestra->keyOn);
    Premi(finestra->start);
    ASSERT_TRUE(Finche([] { return (Live(37) & 1) && Live(32) != 0; }));
    EXPECT_EQ(finestra->engineValue->text(), "running");
    const QList<int> passi = CarWindow::speedSteps();
    ASSERT_EQ(passi.size(), finestra->speed.size());
    for (int target : {3000, 1500, 0}) {
        Premi(finestra->speed[passi.indexOf(target)]);
        const double atteso = target ? target : 800;
        ASSERT_TRUE(Finche([&] { return std::abs(RpmLetti() - atteso) < atteso * 0.03; }))
            << target << ": " << RpmLetti();
        EXPECT_NEAR(Riportato("rpm").toDouble(), RpmLetti(), atteso * 0.03) << target;
        EXPECT_EQ(finestra->rpmValue->text(), finestra->reported().value("rpm") + " rpm");
    }
    EXPECT_EQ(Riportato("fuel"), QString::number(Messaggi[MsgStato].Valore[1]));

    // Throttle by the keyboard: the manifold pressure follows.
    finestra->throttle->setFocus();
    QTest::keyClick(finestra->throttle, Qt::Key_End);
    Risposte();
    ASSERT_TRUE(Finche([] { return Live(48) > 900; })) << Live(48);
    EXPECT_EQ(Riportato("throttle"), "100");
    QTest::keyClick(finestra->throttle, Qt::Key_Home);
    Risposte();
    ASSERT_TRUE(Finche([] { return Live(48) < 500; })) << Live(48);

    // Gas level: from empty to full the raw level count moves by 800.
    finestra->level->setFocus();
    QTest::keyClick(finestra->level, Qt::Key_Home);
    Risposte();
    ASSERT_TRUE(Finche([] { return true; }));
    const int32_t vuoto = Live(41);
    QTest::keyClick(finestra->level, Qt::Key_End);
    Risposte();
    EXPECT_EQ(Riportato("level"), "100");
    ASSERT_TRUE(Finche([] { return true; }));
    EXPECT_EQ(std::abs(Live(41) - vuoto), 800);

    // Outside temperature: typed and confirmed.
    finestra->ambient->setFocus();
    finestra->ambient->selectAll();
    QTest::keyClicks(finestra->ambient, "35");
    QTest::keyClick(finestra->ambient, Qt::Key_Return);
    Risposte();
    EXPECT_EQ(Riportato("ambient"), "35");

    // An error code set and cleared: the program reads it in message 4.
    ASSERT_TRUE(Transazione::LeggiMessaggio(MsgStrategia));
    int codice = -1;
    for (int k = 0; k < 16 && codice < 0; ++k)
        if (Messaggi[MsgStrategia].Valore[std::size_t(15 + k)] & 1)
            codice = k;
    ASSERT_GE(codice, 0) << "the demo car detects no error";
    finestra->errorCode->setFocus();
    finestra->errorCode->selectAll();
    QTest::keyClicks(finestra->errorCode, QString::number(codice));
    ScegliConClic(finestra->errorState, 1);
    Premi(finestra->errorSet);
    ASSERT_TRUE(Transazione::LeggiMessaggio(MsgErrori));
    EXPECT_EQ(Messaggi[MsgErrori].Valore[std::size_t(codice)], 2);
    Premi(finestra->errorClear);
    ASSERT_TRUE(Transazione::LeggiMessaggio(MsgErrori));
    EXPECT_EQ(Messaggi[MsgErrori].Valore[std::size_t(codice)], 0);

    // The line unplugged and back.
    Premi(finestra->unplug);
    QByteArray r;
    EXPECT_EQ(InviaComando(CmdPipeTramaEcu, QByteArray::fromHex("4102030C4C"), AttesaPipe_usec, r), PipeEcuMuta);
    EXPECT_EQ(Riportato("unplugged"), "1");
    EXPECT_EQ(finestra->lineValue->text(), "unplugged");
    Premi(finestra->replug);
    bool tornata = false;
    for (int attesa = 0; attesa < Pazienza && !tornata; attesa += 200) {
        QTest::qWait(200); // the link reopens a dead port once a second
        tornata = InviaComando(CmdPipeTramaEcu, QByteArray::fromHex("4102030C4C"), AttesaPipe_usec, r) == PipeOk;
    }
    EXPECT_TRUE(tornata);
    EXPECT_EQ(finestra->lastReply->text(), "replug: done");
}

// Each step holds the engine at its named speed or a little above it, far
// enough above for the engine's wander of a few rpm, close enough to read as
// the speed named; idle is the engine's own.
TEST(FinestraAuto, AStepHoldsItsNamedSpeedOrALittleAbove)
{
    EXPECT_EQ(CarWindow::heldRpm(0), 0);
    EXPECT_EQ(CarWindow::heldRpm(2500), 2550);
    for (int passo : CarWindow::speedSteps()) {
        if (passo == 0)
            continue;
        EXPECT_GE(CarWindow::heldRpm(passo), passo + 25) << passo;
        EXPECT_LE(CarWindow::heldRpm(passo), passo * 103 / 100) << passo;
    }
}

// A control panel beside the program: it stays above the program's windows.
TEST(FinestraAuto, StaysAboveTheProgram)
{
    AssicuraApplicazione();
    CarChannel canale(QString{});
    CarWindow finestra(canale);
    EXPECT_TRUE(finestra.windowFlags().testFlag(Qt::WindowStaysOnTopHint));
}

// The window never takes the keyboard from the program: it is not activated
// when it shows, it tells the window manager it takes no focus, and a click
// on any of its controls leaves the focus where it was (the calibration's
// Esc key still reaches the program).
TEST(FinestraAuto, NeverTakesTheKeyboardFromTheProgram)
{
    AssicuraApplicazione();
    QWidget programma;
    auto* campo = new QLineEdit(&programma);
    programma.show();
    programma.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&programma));
    campo->setFocus();
    ASSERT_EQ(QApplication::focusWidget(), campo);

    CarChannel canale(QString{});
    CarWindow finestra(canale);
    EXPECT_TRUE(finestra.windowFlags().testFlag(Qt::WindowDoesNotAcceptFocus));
    EXPECT_TRUE(finestra.testAttribute(Qt::WA_ShowWithoutActivating));
    finestra.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&finestra));
    // The test platform activates every window it shows, whatever the
    // window asks (a window system honours the two settings above): the
    // program's window is made active again.
    programma.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&programma));
    campo->setFocus();
    ASSERT_EQ(QApplication::focusWidget(), campo);

    // The car is not reached: its controls are greyed until it is.
    for (QGroupBox* g : finestra.findChildren<QGroupBox*>())
        g->setEnabled(true);
    QList<QWidget*> cliccati = {finestra.keyOn, finestra.start};
    for (QPushButton* b : finestra.speed)
        cliccati << b;
    for (QWidget* w : cliccati) {
        ASSERT_TRUE(w->isEnabled());
        QTest::mouseClick(w, Qt::LeftButton);
        EXPECT_EQ(finestra.focusWidget(), nullptr) << qPrintable(static_cast<QPushButton*>(w)->text());
        EXPECT_EQ(QApplication::focusWidget(), campo);
    }
    for (QWidget* w : finestra.findChildren<QWidget*>())
        EXPECT_EQ(w->focusPolicy(), Qt::NoFocus) << w->metaObject()->className();
}

// Who drives the car, in the window's words: the car's own driver field,
// and "this window" only once this window's command was taken.
TEST(FinestraAuto, SaysTruthfullyWhoDrivesTheCar)
{
    struct Caso {
        const char* driver;
        const char* timeline;
        bool guidato;
        const char* inizio;
    };
    const Caso casi[] = {
        {"timeline", "1", false, "the demo's own timeline"},
        {"none", "0", false, "nobody"},
        {"none", "0", true, "nobody"},
        {"channel", "0", true, "this window"},
        {"channel", "0", false, "another client"},
        {"", "1", false, "the demo's own timeline"}, // a car that names no driver
        {"", "0", true, "this window"},
    };
    for (const Caso& c : casi)
        EXPECT_TRUE(CarWindow::driverText(c.driver, c.timeline, c.guidato).startsWith(c.inizio))
            << c.driver << " " << c.timeline << " " << c.guidato << ": "
            << CarWindow::driverText(c.driver, c.timeline, c.guidato).toStdString();
}

// Where the window docks, on the screens the program is used on: inside the
// screen, over none of the dialogs the walk-through opens (centred over the
// maximised main window, as they open) and over no part of the status bar
// as the main window's own layout places it. The window's size is its own
// (its compact layout) with a window manager's frame around it.
TEST(FinestraAuto, DocksClearOfTheDialogsAndTheStatusBar)
{
    AssicuraApplicazione();
    CarChannel canale(QString{});
    CarWindow finestra(canale);
    const QSize esterna = finestra.size() + QSize(2, 30);
    EXPECT_EQ(finestra.width(), CarWindow::WindowWidth);
    for (const QSize schermo : {QSize(1280, 800), QSize(1366, 768), QSize(1920, 1080)}) {
        for (const int titolo : {20, 30, 37}) {
            SCOPED_TRACE(testing::Message() << schermo.width() << "x" << schermo.height() << " title " << titolo);
            const QRect disponibile(QPoint(0, 0), schermo);
            const QRect r = democar::dockedGeometry(disponibile, esterna, democar::keepClear(disponibile));
            EXPECT_TRUE(disponibile.contains(r)) << r.x() << "," << r.y();
            for (const democar::ProgramDialog& d : democar::walkThroughDialogs())
                EXPECT_FALSE(r.intersects(democar::centredDialog(disponibile, d.size, titolo))) << d.name;
            // The status bar: the main window's client area below its title
            // bar, laid out by the program's own arithmetic (twips).
            const QRect cliente = disponibile.adjusted(0, titolo, 0, 0);
            const EsitoLayout l = LayoutPrincipale(cliente.width() * 15, cliente.height() * 15, {}, 0);
            ASSERT_TRUE(l.eseguito);
            const QRect barra = l.finestre[LayFrmBar].Rect();
            const QRect barraPx(cliente.left() + barra.left() / 15, cliente.top() + barra.top() / 15,
                                barra.width() / 15 + 1, barra.height() / 15 + 1);
            EXPECT_FALSE(r.intersects(barraPx)) << "status bar at y " << barraPx.top() << ", window ends at "
                                                << r.bottom();
            EXPECT_TRUE(democar::statusBarBand(disponibile).contains(barraPx.adjusted(0, 0, 0, -barraPx.height() + 1)))
                << "the band the window keeps clear starts above the bar";
        }
    }
}

// The program's own windows among the dialogs the window keeps clear of
// have sizes of their own making (in twips, whatever the fonts): each, with
// a window manager's frame, within the size the docking allows for it.
TEST(FinestraAuto, TheProgramsOwnWindowsFitTheSizesTheDockingAllowsFor)
{
    AssicuraApplicazione();
    auto consentita = [](const char* inizio) {
        for (const democar::ProgramDialog& d : democar::walkThroughDialogs())
            if (QString::fromLatin1(d.name).startsWith(QLatin1String(inizio)))
                return d.size;
        ADD_FAILURE() << "no size for " << inizio;
        return QSize();
    };
    const QSize cornice(2, 27);
    FrmSalvaAprifile salva;
    EXPECT_TRUE((salva.size() + cornice).boundedTo(consentita("misc: Save all")) == salva.size() + cornice)
        << salva.width() << "x" << salva.height();
    FrmLingua lingua;
    EXPECT_TRUE((lingua.size() + cornice).boundedTo(consentita("language window")) == lingua.size() + cornice)
        << lingua.width() << "x" << lingua.height();
    QWidget principale;
    QWidget* ripristino = CreaFrmAbilAutoAdat(&principale);
    ASSERT_NE(ripristino, nullptr);
    EXPECT_TRUE((ripristino->size() + cornice).boundedTo(consentita("map: Restore adaptation"))
                == ripristino->size() + cornice)
        << ripristino->width() << "x" << ripristino->height();
}

// The docking arithmetic itself: against the right edge, as low as it goes
// above what it must leave clear, else higher, else the left edge.
TEST(FinestraAuto, DockingPicksTheLowestClearPlaceAtTheRightThenTheLeft)
{
    const QRect schermo(0, 0, 1000, 800);
    const QSize w(200, 300);
    struct Caso {
        QList<QRect> libero;
        QRect atteso;
    };
    const Caso casi[] = {
        {{}, QRect(800, 500, 200, 300)},
        {{QRect(0, 700, 1000, 100)}, QRect(800, 400, 200, 300)},
        // A wide dialog in the middle: above it, in the top right corner.
        {{QRect(0, 700, 1000, 100), QRect(150, 300, 700, 200)}, QRect(800, 0, 200, 300)},
        // Nowhere at the right: the left edge.
        {{QRect(0, 700, 1000, 100), QRect(850, 0, 10, 650)}, QRect(0, 400, 200, 300)},
        {{QRect(0, 0, 1000, 800)}, QRect(800, 0, 200, 300)}, // nowhere: the top right corner
    };
    for (const Caso& c : casi) {
        const QRect r = democar::dockedGeometry(schermo, w, c.libero);
        EXPECT_EQ(r, c.atteso) << r.x() << "," << r.y();
    }
}

} // namespace
