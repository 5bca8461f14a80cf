// The strategy parameters page inside the real main window with the shipped
// captions and lists: page 20's selection shows the dead-time rows and the
// advanced panel and re-selects the lists, the display refresh lights the
// lamps, and every shown control lies inside the page at two screen sizes,
// with the flag panel closed and open. With FRMPARAM_PNG set to a folder the
// page is also saved there as a picture for a look by eye.
#include "../FixtureMdi.h"
#include "support/DizionarioSpedito.h"
#include "core/ConfigScale.h"
#include "support/TestiCoperti.h"
#include "ui/tuning/FrmParam.h"
#include "ui/shell/Contrasto.h"
#include "support/ValoriLiveProva.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QImage>
#include <QGroupBox>
#include <QLabel>
#include <QPixmap>
#include <QTest>

namespace {

class FrmParamMdi : public FixtureMdi {};

TEST_F(FrmParamMdi, SelezioneLampadeEPaginaADueSchermi)
{
    DizionarioSpedito("[Frm_Param]", 40, true);
    MatSoglie[15] = 0x90;
    MatSoglie[6] = 20; // 1000 rpm
    Messaggi[15].Valore[0] = 900;
    Messaggi[15].Valore[5] = 0x01;
    Messaggi[1].Valore[37] = 0x00;
    Messaggi[1].Valore[44] = 0x50;
    Carica();
    mdi->showNormal();
    PannelloNascostoAperto = 0;
    auto* pagina = qobject_cast<FrmParam*>(Finestre.FrmParam.data());
    ASSERT_NE(pagina, nullptr);
    for (const auto& [px, py] : {std::pair{1280, 800}, std::pair{1920, 1080}}) {
        mdi->resize(px, py);
        QApplication::processEvents();
        SelezioneScheda(20);
        QApplication::processEvents();
        ASSERT_TRUE(pagina->isVisible());
        EXPECT_TRUE(pagina->CmbTempoMortoGas->isVisible());
        EXPECT_TRUE(pagina->FrmParAdvanced->isVisible());
        EXPECT_EQ(pagina->cmbGiriMinimo->currentText(), "1000");
        EXPECT_EQ(pagina->CmbTempoMortoGas->currentText(), QStringLiteral("0") + SeparatoreDecimale + QStringLiteral("9"));
        EXPECT_FALSE(pagina->FrmAltiRPM->title().isEmpty());

        // The display refresh draws the lamps of page 20 (the ECU's, read now).
        ValoriLiveDiEcuCheRisponde();
        Timer2Tick();
        EXPECT_TRUE(pagina->ImgMaxMinCon[0]->isVisible());  // petrol at low speed
        EXPECT_FALSE(pagina->ImgMaxMinCon[1]->isVisible());
        EXPECT_TRUE(pagina->ImgMaxMinCon[2]->isVisible());  // contribution, applied now
        EXPECT_EQ(pagina->ImgMaxMinCon[2]->pixmap().cacheKey(), pagina->ImgOn->pixmap().cacheKey());
        EXPECT_TRUE(pagina->ImgMaxMinCon[3]->isVisible());

        for (bool aperto : {false, true}) {
            SCOPED_TRACE(std::to_string(px) + (aperto ? " panel open" : " panel closed"));
            if (pagina->frmFlag05->isVisible() != aperto)
                pagina->TastoSu(88, 7);
            ASSERT_EQ(pagina->frmFlag05->isVisible(), aperto);
            for (QGroupBox* f : pagina->findChildren<QGroupBox*>(Qt::FindDirectChildrenOnly)) {
                if (!f->isVisible())
                    continue;
                EXPECT_TRUE(pagina->rect().contains(f->geometry())) << f->objectName().toStdString();
                for (QWidget* w : f->findChildren<QWidget*>(Qt::FindDirectChildrenOnly)) {
                    if (w->isVisible()) {
                        EXPECT_TRUE(f->rect().contains(w->geometry()))
                            << f->objectName().toStdString() << "/" << w->objectName().toStdString();
                    }
                }
            }
            // Each caption fits its label.
            for (QLabel* l : pagina->findChildren<QLabel*>()) {
                if (l->isVisible() && !l->text().isEmpty() && l->pixmap().isNull()) {
                    EXPECT_LE(l->fontMetrics().horizontalAdvance(l->text()), l->width()) << l->objectName().toStdString();
                }
            }
            const QByteArray cartella = qgetenv("FRMPARAM_PNG");
            if (!cartella.isEmpty())
                pagina->grab().save(QStringLiteral("%1/frmparam_%2_%3.png")
                                        .arg(QString::fromLocal8Bit(cartella))
                                        .arg(px)
                                        .arg(aperto ? "aperto" : "chiuso"));
        }
        pagina->TastoSu(88, 7); // closed again
    }
}

// The flag panel opened by its chord hides no text of the page ("Contribution
// from (rpm)" among them), in both languages at the three screen sizes.
TEST_F(FrmParamMdi, PannelloDeiFlagNonCopreTestiDellaPagina)
{
    for (int colonna : {1, 2}) {
        ASSERT_NO_FATAL_FAILURE(CaricaDizionarioSpedito(dir.path(), "[Frm_Param]", 40, colonna));
        MatSoglie[15] = 0x90;
        Messaggi[15].Valore[5] = 0x01;
        Carica();
        mdi->showNormal();
        PannelloNascostoAperto = 0;
        auto* pagina = qobject_cast<FrmParam*>(Finestre.FrmParam.data());
        ASSERT_NE(pagina, nullptr);
        for (const auto& [px, py] : {std::pair{1280, 800}, std::pair{1366, 768}, std::pair{1920, 1080}}) {
            SCOPED_TRACE(std::to_string(px) + (colonna == 1 ? " English" : " Italian"));
            mdi->resize(px, py);
            QApplication::processEvents();
            SelezioneScheda(20);
            QApplication::processEvents();
            Timer2Tick();
            if (!pagina->frmFlag05->isVisible())
                QTest::keyClick(pagina, Qt::Key_X, Qt::ShiftModifier | Qt::ControlModifier | Qt::AltModifier);
            ASSERT_TRUE(pagina->frmFlag05->isVisible());
            EXPECT_TRUE(pagina->rect().contains(pagina->frmFlag05->geometry()));
            EXPECT_EQ(TestiCoperti(pagina, pagina->frmFlag05), QStringList());
            // Its green captions read on the frame, filled a shade darker
            // than the window as it is (4.5:1).
            const QImage img = pagina->frmFlag05->grab().toImage();
            const QColor fondo = img.pixelColor(img.width() / 2, img.height() - 4);
            for (QCheckBox* c : pagina->frmFlag05->findChildren<QCheckBox*>())
                EXPECT_GE(RapportoContrasto(c->palette().color(QPalette::WindowText), fondo), ContrastoMinimoTestoPiccolo)
                    << c->text().toStdString() << " on " << fondo.name().toStdString();
        }
        QTest::keyClick(pagina, Qt::Key_X, Qt::ShiftModifier | Qt::ControlModifier | Qt::AltModifier);
        EXPECT_FALSE(pagina->frmFlag05->isVisible());
        mdi.reset();
    }
}

} // namespace
