// The small OBD map in the real main window: the OBD page's map button opens
// it owned by the main window; it stays open on any page, the 100 ms refresh
// reaches it on every page, and the map writes lay its bands out again.
#include "../FixtureMdi.h"
#include "ui/obd/FrmMappetta.h"
#include "cycle/Richieste.h"
#include "ui/obd/FrmTuning.h"
#include "ui/obd/FrmCalcoloVacuum.h"
#include "ui/shell/Finestre.h"
#include "ui/shell/PostoPannello.h"
#include "support/ValoriLiveProva.h"

#include <QCoreApplication>
#include <QEvent>

#include <QPointer>
#include <QPushButton>
#include <QWindow>

namespace {

class MappettaMdi : public FixtureMdi {};

TEST_F(MappettaMdi, OpenBesideAnyPageAndRefreshedByTheTimers)
{
    Carica();
    ASSERT_TRUE(Pagine.FrmMappetta_Mostra) << "the column offers the map button's window";
    EXPECT_EQ(MappettaAperta, 0);
    Chiama(Pagine.FrmMappetta_Mostra);
    QPointer<FrmMappetta> m = mdi->findChild<FrmMappetta*>();
    ASSERT_TRUE(m);
    m->Timer1->stop();
    EXPECT_TRUE(m->isWindow());
    EXPECT_EQ(m->parentWidget(), mdi.get());
    EXPECT_EQ(MappettaAperta, 1);
    // A second press brings the same window forward.
    Chiama(Pagine.FrmMappetta_Mostra);
    EXPECT_EQ(mdi->findChildren<FrmMappetta*>().size(), 1);

    ValoriLiveDiEcuCheRisponde(); // the live values below are the ECU's, read now
    for (int pagina : {12, 2, 18}) {
        SCOPED_TRACE(pagina);
        mdi->SelezioneScheda(pagina);
        EXPECT_TRUE(m->isVisible());
        RichiestaPendente = 0;
        m->ProssimaLettura = 0;
        Messaggi[MsgLive].Valore[32] = 2100;
        Messaggi[MsgLive].Valore[48] = 600;
        Timer2InCorso = 0;
        Timer2Tick();
        // Its mark follows the live cell on every page; its own re-read is
        // left to the column on page 18.
        EXPECT_EQ(m->RigaMarcata, 9);
        EXPECT_EQ(m->ColonnaMarcata, 4);
        if (pagina != 18) {
            EXPECT_EQ(RichiestaPendente, RichiestaLeggiTabelleAdattive);
        }
        Messaggi[MsgLive].Valore[48] = 200;
        Timer2Tick();
        EXPECT_EQ(m->RigaMarcata, 3);
    }
    RichiestaPendente = 0;

    // A map write lays the bands out again from the block.
    MatSoglie[2] = 10;
    MatSoglie[3] = 17;
    Chiama(Pagine.FrmMappetta_DisponiRegioniCarico);
    const int primo = m->ShpRegione[0]->height();
    MatSoglie[2] = 5;
    Chiama(Pagine.FrmMappetta_DisponiRegioniCarico);
    EXPECT_LT(m->ShpRegione[0]->height(), primo);

    m->close();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_FALSE(m);
    EXPECT_EQ(MappettaAperta, 0);
    RichiestaPendente = 0;
    Timer2Tick(); // nothing calls into the closed window
    EXPECT_EQ(RichiestaPendente, 0);
}

// The small map and the threshold hint stay open from page to page: tool
// windows tied to the main window (the window system keeps them over it), and
// on a screen the main window fills they stand inside the page area, over
// neither the tabs, nor the status bar, nor the switch, on every page; the
// hint, small, takes free room of the page in front where there is some.
TEST_F(MappettaMdi, TiedToTheMainWindowAndOverNeitherTabsNorBarOnAnyPage)
{
    Carica();
    mdi->show();
    const auto sulloSchermo = [](const QWidget* w) { return QRect(w->mapToGlobal(QPoint(0, 0)), w->size()); };
    for (const QSize& d : {QSize(1024, 768), QSize(1920, 1080)}) {
        SCOPED_TRACE(QStringLiteral("%1x%2").arg(d.width()).arg(d.height()).toStdString());
        mdi->resize(d);
        mdi->SelezioneScheda(19);
        for (int i = 0; i < 5; ++i)
            QCoreApplication::processEvents();
        Chiama(Pagine.FrmMappetta_Mostra);
        QPointer<FrmMappetta> m = mdi->findChild<FrmMappetta*>();
        ASSERT_TRUE(m);
        m->Timer1->stop();
        auto* colonna = qobject_cast<FrmTuning*>(Finestre.FrmTuning.data());
        ASSERT_TRUE(colonna);
        colonna->CmdInfoSogliaVac->click();
        QPointer<FrmCalcoloVacuum> h = colonna->Suggerimento;
        ASSERT_TRUE(h && h->isVisible());
        for (QWidget* w : {static_cast<QWidget*>(m.data()), static_cast<QWidget*>(h.data())}) {
            EXPECT_TRUE(w->isWindow());
            ASSERT_TRUE(w->windowHandle());
            EXPECT_EQ(w->windowHandle()->transientParent(), mdi->windowHandle()) << w->objectName().toStdString();
        }
        EXPECT_TRUE(m->windowFlags() & Qt::Tool);
        for (int pagina : {19, 0, 12, 2, 18, 10}) {
            SCOPED_TRACE(pagina);
            mdi->SelezioneScheda(pagina);
            for (int i = 0; i < 5; ++i)
                QCoreApplication::processEvents();
            for (const QWidget* w : {static_cast<QWidget*>(m.data()), static_cast<QWidget*>(h.data())}) {
                const QRect r = w->frameGeometry();
                const std::string nome = w->objectName().toStdString();
                EXPECT_TRUE(mdi->frameGeometry().contains(r)) << nome;
                EXPECT_FALSE(r.intersects(sulloSchermo(Finestre.FrmSchermate))) << nome << " over the tabs";
                EXPECT_FALSE(r.intersects(sulloSchermo(Finestre.FrmBar))) << nome << " over the status bar";
                EXPECT_FALSE(r.intersects(sulloSchermo(Finestre.FrmCommutatore))) << nome << " over the switch";
            }
        }
        // On the general page, alone, the hint covers none of its texts:
        // the page leaves it room.
        m->close();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        mdi->SelezioneScheda(19);
        mdi->SelezioneScheda(0);
        for (int i = 0; i < 5; ++i)
            QCoreApplication::processEvents();
        const QRect r = h->frameGeometry();
        const QPoint origine = Finestre.FrmGenerale->mapToGlobal(QPoint(0, 0));
        for (const QRect& t : RettangoliTesti(Finestre.FrmGenerale, nullptr))
            EXPECT_FALSE(r.intersects(t.translated(origine))) << "over a text of the general page";
        h->close();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
}

} // namespace
