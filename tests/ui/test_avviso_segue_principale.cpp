// The shrunk adaptation warning follows the main window: resized to each
// screen size or maximised after Yes, it stays at the status bar's corner,
// over none of the bar's captions and values, and does not float away from
// the bar.
#include "ecu/GuardiaAdattamento.h"
#include "ui/FixtureMdi.h"
#include "ui/shell/FrmAbilAutoAdat.h"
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

} // namespace

TEST_F(AvvisoSeguePrincipale, TheShrunkWindowStaysAtTheBarsCornerOverNoText)
{
    Carica();
    mdi->resize(1280, 800);
    mdi->show();
    Assesta();
    FrmAbilAutoAdat* avviso = FinestraAvvisoAdattativita();
    ASSERT_TRUE(avviso);
    QWidget* bar = Finestre.FrmBar;
    ASSERT_TRUE(bar);
    avviso->Mostra();
    QTest::mouseClick(avviso->CmdSi, Qt::LeftButton);
    ASSERT_EQ(StatoAvvisoAdattativita, AvvisoSospendi);

    const auto controlla = [&](const char* caso) {
        SCOPED_TRACE(caso);
        Assesta();
        const QRect finestra = avviso->frameGeometry();
        const QRect barra(bar->mapToGlobal(QPoint(0, 0)), bar->size());
        const QList<QRect> testi = TestiBarra(bar);
        ASSERT_FALSE(testi.isEmpty()) << "the bar shows its texts";
        for (const QWidget* c : bar->findChildren<QWidget*>()) {
            const QString n = c->objectName();
            if ((n.startsWith(QLatin1String("Lbl")) || n.startsWith(QLatin1String("Txt"))) && c->isVisibleTo(bar))
                EXPECT_FALSE(finestra.intersects(QRect(c->mapToGlobal(QPoint(0, 0)), c->size())))
                    << n.toStdString() << " lies under the warning";
        }
        // At the bar's left, beside it: inside its height or just above it.
        EXPECT_EQ(finestra.left(), barra.left() + Pixel(225));
        EXPECT_GE(finestra.bottom(), barra.top() - Pixel(45) - 2) << "it floats above the bar";
        EXPECT_LE(finestra.top(), barra.bottom() + Pixel(45) + 2) << "it lies below the bar";
    };
    controlla("1280x800, as answered");
    for (const QSize& d : {QSize(1024, 768), QSize(1366, 768), QSize(1920, 1080), QSize(1280, 800)}) {
        mdi->resize(d);
        controlla(qPrintable(QStringLiteral("resized to %1x%2").arg(d.width()).arg(d.height())));
    }
    mdi->move(mdi->pos() + QPoint(40, 30));
    controlla("moved");
    mdi->showMaximized();
    controlla("maximised");

    // Closed, it follows no more.
    avviso->Chiudi();
    const QPoint lasciata = avviso->pos();
    mdi->showNormal();
    mdi->resize(1024, 768);
    Assesta();
    EXPECT_EQ(avviso->pos(), lasciata);
}
