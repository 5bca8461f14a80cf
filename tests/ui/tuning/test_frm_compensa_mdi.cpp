// The compensation tables pop-up in the main window, opened over the full map
// page and over the line page: the map page stays behind it, its texts fit,
// and its close box brings back the page of the map mode. The pictures go to
// GRAB_DIR (default /tmp) for review.
#include "ui/FixtureMdi.h"
#include "ui/tuning/FrmCompensa.h"

#include <QApplication>
#include <QCheckBox>
#include <QGroupBox>
#include <QLabel>
#include <QPushButton>
#include <QTableWidget>

namespace {

class FrmCompensaMdi : public FixtureMdi, public ::testing::WithParamInterface<int> {};

TEST_P(FrmCompensaMdi, SopraLaPaginaDellaMappa)
{
    const int sotto = GetParam();
    MatSoglie[15] = sotto == 6 ? 0x04 : 0x00;
    Carica();
    mdi->resize(1280, 800);
    mdi->show();
    QApplication::processEvents();
    mdi->SelezioneScheda(sotto);
    mdi->SelezioneScheda(8);
    QApplication::processEvents();
    auto* frm = qobject_cast<FrmCompensa*>(Finestre.FrmCompensa.data());
    ASSERT_NE(frm, nullptr);
    ASSERT_TRUE(frm->isVisible());
    QWidget* pagina = sotto == 6 ? Finestre.FrmRetta.data() : Finestre.FrmMatrix.data();
    ASSERT_NE(pagina, nullptr);
    EXPECT_TRUE(pagina->isVisible());
    EXPECT_FALSE(pagina->isEnabled()); // locked while the pop-up is open
    // Inside the main window's client area, every grid text within its cell.
    EXPECT_TRUE(frm->parentWidget()->rect().contains(frm->geometry()));
    for (QTableWidget* g : frm->Griglie) {
        const QFontMetrics fm(g->font());
        for (int r = 0; r < 2; ++r)
            for (int c = 0; c < g->columnCount(); ++c)
                EXPECT_LE(fm.horizontalAdvance(g->item(r, c)->text()) + 4, g->columnWidth(c))
                    << qPrintable(g->objectName()) << " " << r << "," << c;
        EXPECT_LE(fm.height(), g->rowHeight(0));
    }
    const QString nome = QStringLiteral("/mdi_frm_compensa_su_%1.png").arg(sotto);
    mdi->grab().save(qEnvironmentVariable("GRAB_DIR", QStringLiteral("/tmp")) + nome);

    frm->ChiudiDallUtente();
    QApplication::processEvents();
    EXPECT_FALSE(frm->isVisible());
    EXPECT_EQ(SchedaCorrente, sotto);
    EXPECT_TRUE(pagina->isEnabled());
}

INSTANTIATE_TEST_SUITE_P(Pagine, FrmCompensaMdi, ::testing::Values(6, 12));

} // namespace
