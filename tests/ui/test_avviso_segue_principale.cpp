// The shrunk adaptation warning on the real main window: after Yes it stands
// in the room the layout keeps for it between the switch replica and the
// status bar, over nothing of the page in front, of the bar or of the
// switch, at each screen size and on each page a map edit is reached from;
// it follows the main window when it is resized, moved or maximised, and the
// bar takes its room back when it closes.
#include "ecu/GuardiaAdattamento.h"
#include "ui/FixtureMdi.h"
#include "ui/shell/FrmAbilAutoAdat.h"
#include "ui/shell/SelezioneScheda.h"
#include "ui/shell/Twips.h"

#include <QApplication>
#include <QPushButton>
#include <QTest>

namespace {

class AvvisoSeguePrincipale : public FixtureMdi {};

// Lets the main window's layout and the window's placement run.
void Assesta()
{
    for (int i = 0; i < 5; ++i)
        QApplication::processEvents();
}

QRect SulloSchermo(const QWidget* w) { return QRect(w->mapToGlobal(QPoint(0, 0)), w->size()); }

// Every visible control of `finestra` that the shrunk window `avviso`
// covers, by name.
std::vector<std::string> Coperti(const QWidget* finestra, const QRect& avviso)
{
    std::vector<std::string> coperti;
    if (!finestra || !finestra->isVisible())
        return coperti;
    for (const QWidget* c : finestra->findChildren<QWidget*>())
        if (c->isVisible() && c->width() > 0 && c->height() > 0 && avviso.intersects(SulloSchermo(c)))
            coperti.push_back((c->objectName().isEmpty() ? std::string(c->metaObject()->className())
                                                         : c->objectName().toStdString()));
    return coperti;
}

} // namespace

TEST_F(AvvisoSeguePrincipale, TheShrunkWindowCoversNothingOfThePageTheBarOrTheSwitch)
{
    // The shipped texts: English, and Italian, whose longer caption widens
    // the window.
    ASSERT_NO_FATAL_FAILURE(CaricaDizionarioSpedito(dir.path()));
    for (int16_t lingua : {0, 1}) {
        SCOPED_TRACE(lingua);
        mdi.reset();
        Lingue.SetIdLingua(lingua);
        Carica();
        mdi->resize(1280, 800);
        mdi->show();
        Assesta();
        FrmAbilAutoAdat* avviso = FinestraAvvisoAdattativita();
        ASSERT_TRUE(avviso);
        QWidget* bar = Finestre.FrmBar;
        QWidget* commutatore = Finestre.FrmCommutatore;
        ASSERT_TRUE(bar && commutatore);
        const QRect barraPrima = bar->geometry();
        avviso->Mostra();
        QTest::mouseClick(avviso->CmdSi, Qt::LeftButton);
        ASSERT_EQ(StatoAvvisoAdattativita, AvvisoSospendi) << "answered Yes";
        EXPECT_GT(RiservaBarraAvviso(), 0);

        const auto controlla = [&](const std::string& caso) {
            SCOPED_TRACE(caso);
            Assesta();
            const QRect finestra = avviso->frameGeometry();
            const QRect barra = SulloSchermo(bar);
            EXPECT_TRUE(avviso->isVisible());
            for (const QWidget* w : {bar, commutatore})
                EXPECT_FALSE(finestra.intersects(SulloSchermo(w))) << w->objectName().toStdString();
            for (const QWidget* pagina : {static_cast<QWidget*>(Finestre.FrmMatrix), static_cast<QWidget*>(Finestre.FrmMatSim),
                                          static_cast<QWidget*>(Finestre.FrmRetta), static_cast<QWidget*>(Finestre.FrmConfig),
                                          static_cast<QWidget*>(Finestre.FrmObd), static_cast<QWidget*>(Finestre.FrmTuning),
                                          static_cast<QWidget*>(Finestre.FrmGenerale), static_cast<QWidget*>(Finestre.CornicePagina),
                                          static_cast<QWidget*>(Finestre.OmbraPagina)})
                if (pagina && pagina->isVisible()) {
                    EXPECT_EQ(Coperti(pagina, finestra), std::vector<std::string>{}) << pagina->objectName().toStdString();
                    EXPECT_FALSE(finestra.intersects(SulloSchermo(pagina))) << pagina->objectName().toStdString();
                }
            // Where the fitter looks for it: at the bar's left end, in its row.
            EXPECT_LE(finestra.right(), barra.left()) << "right of the bar's left end";
            EXPECT_GE(finestra.left(), SulloSchermo(commutatore).right()) << "left of the switch";
            EXPECT_LT(finestra.top(), barra.bottom());
            EXPECT_GT(finestra.bottom(), barra.top());
            // Inside the main window.
            EXPECT_TRUE(mdi->frameGeometry().contains(finestra));
        };
        for (const QSize& d : {QSize(1024, 768), QSize(1280, 800), QSize(1366, 768), QSize(1920, 1080)}) {
            mdi->resize(d);
            for (int scheda : {SchedaMatrice, SchedaMatriceSemplice, SchedaRetta, SchedaConfigurazione, SchedaObd}) {
                mdi->SelezioneScheda(scheda);
                controlla(QStringLiteral("%1x%2, page %3").arg(d.width()).arg(d.height()).arg(scheda).toStdString());
            }
        }
        mdi->move(mdi->pos() + QPoint(40, 30));
        controlla("moved");
        mdi->showMaximized();
        controlla("maximised");

        // Closed: it follows no more, and the bar has its whole width again.
        avviso->Chiudi();
        Assesta();
        EXPECT_EQ(RiservaBarraAvviso(), 0);
        const QPoint lasciata = avviso->pos();
        mdi->showNormal();
        mdi->resize(1280, 800);
        Assesta();
        EXPECT_EQ(avviso->pos(), lasciata);
        EXPECT_EQ(bar->geometry(), barraPrima) << "the bar took its room back";
    }
}
