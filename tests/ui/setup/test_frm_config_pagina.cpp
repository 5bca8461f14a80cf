// The configuration page inside the real main window at two screen sizes,
// with the shipped captions and lists: every shown control inside the page,
// no two shown lists over each other, with the flag panel closed and open.
// With FRMCONFIG_PNG set to a folder, the page is also saved there as a
// picture for a look by eye.
#include "../FixtureMdi.h"
#include "core/ConfigScale.h"
#include "ui/setup/FrmConfig.h"

#include <QComboBox>
#include <QPixmap>
#include <QTest>

namespace {

class FrmConfigPagina : public FixtureMdi {};

TEST_F(FrmConfigPagina, DueSchermiPannelloChiusoEAperto)
{
    DizionarioSpedito("[Frm_Config]", 100, false);
    LeggiTipo_Inj_SensLevel_Lambda(RigheConfigScale);
    Carica();
    mdi->showNormal();
    PannelloNascostoAperto = 0;
    for (const auto& [px, py] : {std::pair{1280, 800}, std::pair{1920, 1080}}) {
        mdi->resize(px, py);
        QApplication::processEvents();
        SelezioneScheda(2);
        QApplication::processEvents();
        auto* pagina = qobject_cast<FrmConfig*>(Finestre.FrmConfig.data());
        ASSERT_NE(pagina, nullptr);
        ASSERT_TRUE(pagina->isVisible());
        // Some values, so the lists show items.
        for (QComboBox* c : pagina->findChildren<QComboBox*>())
            if (c->count() > 1 && c->currentIndex() < 0)
                c->setCurrentIndex(1);

        for (bool aperto : {false, true}) {
            SCOPED_TRACE(std::to_string(px) + (aperto ? " panel open" : " panel closed"));
            if (pagina->Frame1->isVisible() != aperto)
                pagina->TastoSu(88, 7);
            ASSERT_EQ(pagina->Frame1->isVisible(), aperto);
            const QRect area = pagina->rect();
            std::vector<QComboBox*> liste;
            for (QWidget* w : pagina->findChildren<QWidget*>(Qt::FindDirectChildrenOnly)) {
                if (!w->isVisible())
                    continue;
                EXPECT_TRUE(area.contains(w->geometry())) << w->objectName().toStdString();
                if (auto* c = qobject_cast<QComboBox*>(w))
                    liste.push_back(c);
            }
            for (size_t i = 0; i < liste.size(); ++i)
                for (size_t j = i + 1; j < liste.size(); ++j)
                    EXPECT_FALSE(liste[i]->geometry().intersects(liste[j]->geometry()))
                        << liste[i]->objectName().toStdString() << " " << liste[j]->objectName().toStdString();
            const QByteArray cartella = qgetenv("FRMCONFIG_PNG");
            if (!cartella.isEmpty())
                pagina->grab().save(QStringLiteral("%1/frmconfig_%2_%3.png")
                                        .arg(QString::fromLocal8Bit(cartella))
                                        .arg(px)
                                        .arg(aperto ? "aperto" : "chiuso"));
        }
        pagina->TastoSu(88, 7); // closed again
    }
}

} // namespace
