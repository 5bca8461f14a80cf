// The full map page in the main window as page 12 shows it, with a realistic
// map and axes, at the two screen sizes and both resolutions: no cell text
// clipped, no scroll bar, the left column inside the page. The pictures go to
// GRAB_DIR (default /tmp) for review.
#include "ui/FixtureMdi.h"
#include "ui/maps/CelleMappa.h"
#include "ui/maps/FrmMatrix.h"

#include <QApplication>
#include <QCheckBox>
#include <QLabel>
#include <QPushButton>
#include <QScrollBar>

namespace {

// Each case takes a window size and a flag for fine resolution; the Combine at the bottom crosses
// two sizes with both flag values, giving four runs.
class FrmMatrixMdi : public FixtureMdi, public ::testing::WithParamInterface<std::tuple<QSize, bool>> {};

void MappaRealistica()
{
    // The axes hold 24 rpm and 23 injection-time breakpoints, so the map below is filled as 23 by
    // 24 cells.
    const uint8_t rpm[24] = {0, 8, 12, 16, 20, 23, 27, 31, 35, 39, 43, 47, 51, 55, 59, 63, 70, 78, 86, 94, 102, 110, 118, 127};
    const uint8_t tinj[23] = {0, 8, 12, 15, 19, 23, 27, 31, 35, 39, 47, 55, 63, 70, 78, 86, 94, 102, 117, 133, 148, 164, 179};
    for (int i = 0; i < 24; ++i)
        AsseRpm[static_cast<size_t>(i)] = rpm[i];
    for (int i = 0; i < 23; ++i)
        AsseTinj[static_cast<size_t>(i)] = tinj[i];
    // Each cell is (t*7 + r*3) % 41 - 20, in -20..20, stored as its int8 bit pattern; the last
    // injection column drops another 108, into -128..-88, to test wide negative text. Example:
    // t=8, r=12 gives 92 % 41 - 20 = -10.
    for (int r = 0; r < 24; ++r)
        for (int t = 0; t < 23; ++t)
            MappaCorrezione(t, r) = static_cast<uint8_t>(static_cast<int8_t>((t * 7 + r * 3) % 41 - 20 - (t == 22 ? 108 : 0)));
}

TEST_P(FrmMatrixMdi, Page12FitsAndReads)
{
    const auto [dimensione, fine] = GetParam();
    MappaRealistica();
    // The flag is written into the message before Carica, so the loaded page sees it.
    Messaggi[3].Valore[49] = fine ? 2 : 0;
    Carica();
    mdi->resize(dimensione);
    mdi->show();
    QApplication::processEvents();
    mdi->SelezioneScheda(12);
    QApplication::processEvents();
    auto* frm = qobject_cast<FrmMatrix*>(Finestre.FrmMatrix.data());
    ASSERT_NE(frm, nullptr);
    ASSERT_TRUE(frm->isVisible());
    // Grid cells sit one row and one column after the map indices, so (9,13) shows map cell
    // (8,12), which is -10, formatted with argument 2 when fine and 1 otherwise.
    EXPECT_EQ(frm->GrdInj->item(9, 13)->text(), TestoCellaMappa(MappaCorrezione(8, 12), fine ? 2 : 1));
    EXPECT_EQ(frm->GrdInj->item(0, 2)->text(), "51");

    EXPECT_FALSE(frm->GrdInj->horizontalScrollBar()->isVisible());
    EXPECT_FALSE(frm->GrdInj->verticalScrollBar()->isVisible());
    const QFontMetrics fm(frm->GrdInj->font());
    for (int r = 0; r < frm->GrdInj->rowCount(); ++r)
        for (int c = 0; c < frm->GrdInj->columnCount(); ++c) {
            const QString t = frm->GrdInj->item(r, c)->text();
            // Each cell must fit its text plus 6 pixels of margin; a failure prints the row, the
            // column and the text.
            EXPECT_LE(fm.horizontalAdvance(t) + 6, frm->GrdInj->columnWidth(c)) << r << "," << c << " " << qPrintable(t);
        }
    EXPECT_LE(fm.height(), frm->GrdInj->rowHeight(1));
    for (QWidget* w : std::initializer_list<QWidget*>{frm->Lblms, frm->LblRpm, frm->CmdSwictMap, frm->CmdTableComp, frm->CmdDw, frm->CmdUp,
                                                      frm->CmdUndo, frm->ChkSIM, frm->Chk64, frm->CmdChgAxis})
        EXPECT_TRUE(frm->rect().contains(w->geometry())) << qPrintable(w->objectName());
    // With 11 left-column widgets, the loop checks all 55 pairs for overlap.
    const std::vector<QWidget*> colonna{frm->CmdSwictMap, frm->CmdTableComp, frm->CmdDw, frm->CmdUp, frm->CmdUndo,
                                        frm->PctCorr, frm->ChkSIM, frm->Chk64, frm->CmdChgAxis, frm->Lblms, frm->LblRpm};
    for (size_t i = 0; i < colonna.size(); ++i)
        for (size_t j = i + 1; j < colonna.size(); ++j)
            EXPECT_FALSE(colonna[i]->geometry().intersects(colonna[j]->geometry()))
                << qPrintable(colonna[i]->objectName()) << " " << qPrintable(colonna[j]->objectName());
    const QFontMetrics fc(frm->Chk64->font());
    // The checkbox needs its caption plus 8 pixels.
    EXPECT_LE(fc.horizontalAdvance(frm->Chk64->text()) + 8, frm->Chk64->width());

    // For example, 1280x800 at fine resolution saves mdi_frm_matrix_1280x800_fine.png.
    const QString nome = QStringLiteral("/mdi_frm_matrix_%1x%2_%3.png")
                             .arg(dimensione.width())
                             .arg(dimensione.height())
                             .arg(fine ? QStringLiteral("fine") : QStringLiteral("normale"));
    mdi->grab().save(qEnvironmentVariable("GRAB_DIR", QStringLiteral("/tmp")) + nome);
}

INSTANTIATE_TEST_SUITE_P(Dimensioni, FrmMatrixMdi,
                         ::testing::Combine(::testing::Values(QSize(1280, 800), QSize(1920, 1080)),
                                            ::testing::Bool()));

} // namespace
