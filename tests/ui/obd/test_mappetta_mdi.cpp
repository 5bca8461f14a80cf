// The small OBD map in the real main window: the OBD page's map button opens
// it owned by the main window; it stays open on any page, the 100 ms refresh
// reaches it on every page, and the map writes lay its bands out again.
#include "../FixtureMdi.h"
#include "ui/obd/FrmMappetta.h"
#include "cycle/Richieste.h"
#include "ui/obd/FrmTuning.h"
#include "support/ValoriLiveProva.h"

#include <QCoreApplication>
#include <QEvent>

#include <QPointer>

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

} // namespace
