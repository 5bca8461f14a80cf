// A pop-up page open as the line goes: the connection search that follows
// shows its window over the pop-up, and nothing covers the window or its
// STOP button while the search runs, not even a pop-up brought up meanwhile;
// STOP, clicked where the fitter sees it, ends the search offline.
#include "maintenance/FixtureFirmwareMdi.h"

#include "ecu/GuardiaAdattamento.h"
#include "ui/live/FrmExpert.h"
#include "ui/obd/FrmMappetta.h"
#include "ui/shell/Finestre.h"
#include "ui/shell/FrmAbilAutoAdat.h"
#include "ui/shell/FrmRicercaPorta.h"
#include "ui/shell/MDIFrm.h"
#include "ui/shell/SelezioneScheda.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QTest>
#include <QTimer>

namespace {

struct CasoPopup {
    const char* nome;
    int scheda;
    QPointer<QWidget> HandleFinestre::*finestra;
};

const CasoPopup CasiPopup[] = {
    {"injectors", SchedaIniettori, &HandleFinestre::FrmInjSetPopUp},
    {"level", SchedaLivello, &HandleFinestre::FrmLevelPopUp},
    {"sequence", SchedaSequenza, &HandleFinestre::FrmSeqInj},
    {"errors", SchedaErrori, &HandleFinestre::FrmError},
    {"service", SchedaService, &HandleFinestre::FrmService},
    {"compensation", SchedaCompensazioni, &HandleFinestre::FrmCompensa},
};

class RicercaSopraPopup : public FixtureFirmwareMdi, public ::testing::WithParamInterface<CasoPopup> {};

// The window of the main window that a click at `punto` (main-window
// coordinates) reaches.
QWidget* Sotto(QWidget* mdi, QPoint punto) { return mdi->childAt(punto); }

} // namespace

TEST_P(RicercaSopraPopup, TheSearchWindowAndItsStopAreNeverCovered)
{
    const CasoPopup& c = GetParam();
    banco = std::make_unique<BancoSim>(ScenarioDataPrecedente());
    ASSERT_NO_FATAL_FAILURE(CaricaFinestraPrincipale());
    ASSERT_EQ(StatoComunicazione, 2);
    mdi->SelezioneScheda(c.scheda);
    QWidget* popup = Finestre.*(c.finestra);
    ASSERT_TRUE(popup);
    ASSERT_TRUE(popup->isVisible()) << c.nome;
    auto* ricerca = qobject_cast<FrmRicercaPorta*>(Finestre.FrmRicercaPorta.data());
    ASSERT_TRUE(ricerca);
    ASSERT_FALSE(ricerca->isVisible());

    // Every time the search lets events through, the window is looked at
    // where the fitter sees it: its title, its bar's box, STOP, corners.
    int viste = 0;
    QStringList coperte;
    bool cliccato = false;
    QTimer guarda;
    guarda.setInterval(0);
    QObject::connect(&guarda, &QTimer::timeout, [&] {
        if (!ricerca->isVisible())
            return;
        ++viste;
        const QRect r(ricerca->mapTo(mdi.get(), QPoint(0, 0)), ricerca->size());
        const QList<QPoint> punti = {
            ricerca->CmdStop->mapTo(mdi.get(), ricerca->CmdStop->rect().center()),
            ricerca->LblTitolo->mapTo(mdi.get(), ricerca->LblTitolo->rect().center()),
            ricerca->LblReading_n->mapTo(mdi.get(), QPoint(4, 4)),
            r.topLeft() + QPoint(2, 2),
            r.topRight() + QPoint(-2, 2),
            r.bottomLeft() + QPoint(2, -2),
            r.bottomRight() + QPoint(-2, -2),
        };
        for (const QPoint& p : punti) {
            QWidget* w = Sotto(mdi.get(), p);
            const QString coperta =
                QStringLiteral("(%1,%2) under %3").arg(p.x()).arg(p.y()).arg(w ? w->objectName() : QStringLiteral("-"));
            if (w != ricerca && !ricerca->isAncestorOf(w) && !coperte.contains(coperta))
                coperte << coperta;
        }
        // A pop-up brought up while the search runs (as the page renderer
        // does) goes under the window too.
        if (viste == 5)
            mdi->SelezioneScheda(c.scheda == SchedaLivello ? SchedaIniettori : SchedaLivello);
        if (viste == 10)
            mdi->SelezioneScheda(c.scheda);
        if (viste == 20 && !cliccato) {
            // STOP as the fitter clicks it: on the window that lies there.
            cliccato = true;
            const QPoint p = ricerca->CmdStop->mapTo(mdi.get(), ricerca->CmdStop->rect().center());
            QWidget* w = Sotto(mdi.get(), p);
            ASSERT_TRUE(w);
            QTest::mouseClick(w, Qt::LeftButton, Qt::NoModifier, w->mapFrom(mdi.get(), p));
        }
        // A click that did not reach STOP leaves the search running: it is
        // ended here, so that the test fails instead of waiting for ever.
        if (viste == 40)
            FlagOffline = 1;
    });
    guarda.start();

    // The line goes while the pop-up is open.
    ecu().unplug();
    FlagRicercaEcu = 1;
    Tick(2);
    guarda.stop();

    EXPECT_GE(viste, 20) << "the search let events through";
    EXPECT_LT(viste, 40) << "the click on STOP ended the search";
    EXPECT_TRUE(cliccato);
    EXPECT_TRUE(coperte.isEmpty()) << c.nome << ": " << coperte.join(QStringLiteral("; ")).toStdString();
    EXPECT_EQ(StatoComunicazione, 4) << "STOP put the program offline";
    EXPECT_FALSE(ricerca->isVisible()) << "STOP ended the search";
}

INSTANTIATE_TEST_SUITE_P(Popup, RicercaSopraPopup, ::testing::ValuesIn(CasiPopup),
                         [](const ::testing::TestParamInfo<CasoPopup>& i) { return std::string(i.param.nome); });

namespace {

class RicercaSopraFinestre : public FixtureFirmwareMdi {};

// Where the search window lies on the screen.
QRect SulloSchermo(const QWidget* w) { return QRect(w->mapToGlobal(QPoint(0, 0)), w->size()); }

} // namespace

// The program's windows of their own (the small OBD map, the raw data, the
// shrunk adaptation warning) lying over the place of STOP, as a window
// manager may put them: while the search runs none of them lies over its
// window, also one brought up meanwhile; STOP, clicked where the fitter sees
// it, ends the search offline; each window is back where it was.
TEST_F(RicercaSopraFinestre, NoWindowOfItsOwnCoversTheSearchOrItsStop)
{
    banco = std::make_unique<BancoSim>(ScenarioDataPrecedente());
    ASSERT_NO_FATAL_FAILURE(CaricaFinestraPrincipale());
    ASSERT_EQ(StatoComunicazione, 2);
    auto* ricerca = qobject_cast<FrmRicercaPorta*>(Finestre.FrmRicercaPorta.data());
    ASSERT_TRUE(ricerca);

    // Where STOP stands while the search runs: the layout places the window
    // now, hidden.
    const QRect stop(ricerca->CmdStop->mapToGlobal(QPoint(0, 0)), ricerca->CmdStop->size());
    ASSERT_FALSE(stop.isEmpty());
    QList<QPointer<QWidget>> finestre;
    finestre << MostraMappetta(mdi.get());
    finestre << ApriFrmExpert(mdi.get());
    FrmAbilAutoAdat* avviso = FinestraAvvisoAdattativita();
    ASSERT_TRUE(avviso);
    avviso->Mostra();
    QTest::mouseClick(avviso->CmdSi, Qt::LeftButton);
    ASSERT_EQ(StatoAvvisoAdattativita, AvvisoSospendi);
    finestre << avviso;
    QList<QPoint> dove;
    for (const QPointer<QWidget>& w : finestre) {
        ASSERT_TRUE(w);
        w->show();
        w->move(stop.topLeft() - QPoint(10, 10));
        dove << w->pos();
    }
    QApplication::processEvents();
    for (const QPointer<QWidget>& w : finestre)
        ASSERT_TRUE(w->frameGeometry().intersects(stop)) << w->objectName().toStdString() << " lies over STOP";

    int viste = 0;
    QStringList coperte, primaVista;
    bool cliccato = false, mancato = false;
    // The search lasts a while, as on the road: the windows' own timers
    // tick meanwhile (the small OBD map's every 250 ms).
    QElapsedTimer durata;
    durata.start();
    QTimer guarda;
    guarda.setInterval(0);
    QObject::connect(&guarda, &QTimer::timeout, [&] {
        if (!ricerca->isVisible())
            return;
        ++viste;
        const QRect r = SulloSchermo(ricerca);
        // Every window of its own shown now (questions excepted). One shown
        // or moved there goes aside once the event that brought it is over:
        // it counts when it still lies there at the next look.
        QStringList adesso;
        for (QWidget* w : QApplication::topLevelWidgets())
            if (w != mdi.get() && w->isVisible() && !w->isModal() && w->frameGeometry().intersects(r))
                adesso << w->objectName();
        for (const QString& n : adesso)
            if (primaVista.contains(n) && coperte.size() < 10)
                coperte << QStringLiteral("%1 at look %2").arg(n).arg(viste);
        primaVista = adesso;
        // The small OBD map brought up again while the search runs.
        if (viste == 5) {
            MostraMappetta(mdi.get());
            if (finestre[0])
                finestre[0]->move(stop.topLeft());
        }
        if (viste >= 20 && durata.elapsed() >= 1000 && !cliccato) {
            cliccato = true;
            // STOP as the fitter clicks it: on the window that lies there.
            const QPoint p = ricerca->CmdStop->mapTo(mdi.get(), ricerca->CmdStop->rect().center());
            QWidget* w = mdi->childAt(p);
            ASSERT_TRUE(w);
            QTest::mouseClick(w, Qt::LeftButton, Qt::NoModifier, w->mapFrom(mdi.get(), p));
        }
        if (durata.elapsed() > 10000 && !mancato) {
            mancato = true;
            FlagOffline = 1; // a click that missed STOP: the test fails instead of waiting for ever
        }
    });
    guarda.start();

    ecu().unplug();
    FlagRicercaEcu = 1;
    Tick(2);
    guarda.stop();
    QApplication::processEvents();

    EXPECT_GE(viste, 20) << "the search let events through";
    EXPECT_TRUE(cliccato);
    EXPECT_FALSE(mancato) << "the click on STOP ended the search";
    EXPECT_TRUE(coperte.isEmpty()) << coperte.join(QStringLiteral("; ")).toStdString();
    EXPECT_EQ(StatoComunicazione, 4) << "STOP put the program offline";
    EXPECT_FALSE(ricerca->isVisible());
    for (int i = 0; i < finestre.size(); ++i) {
        ASSERT_TRUE(finestre[i]) << "window " << i << " was not closed by the search";
        EXPECT_TRUE(finestre[i]->isVisible()) << finestre[i]->objectName().toStdString() << " is back";
        if (finestre[i] != avviso) // the warning goes back to its bar's corner
            EXPECT_EQ(finestre[i]->pos(), i == 0 ? stop.topLeft() : dove[i]) << finestre[i]->objectName().toStdString();
    }
    EXPECT_EQ(StatoAvvisoAdattativita, AvvisoSospendi) << "setting the warning aside restored nothing";
    if (finestre[0])
        finestre[0]->close();
    if (finestre[1])
        finestre[1]->close();
    avviso->Chiudi();
}
