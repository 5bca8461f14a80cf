// The raw live-data window opened on the real main window, at each screen
// size: it lies over none of the general page's controls (the page it is
// opened from), nor the status bar, the switch replica or the tabs, nor the
// pop-up pages opened while it stays open.
#include "ui/FixtureMdi.h"
#include "ui/live/FrmExpert.h"
#include "ui/shell/Finestre.h"
#include "ui/shell/SelezioneScheda.h"

#include <QApplication>
#include <QLabel>
#include <algorithm>
#include <utility>

namespace {

class DatiLivePosto : public FixtureMdi {};

QRect SulloSchermo(const QWidget* w) { return QRect(w->mapToGlobal(QPoint(0, 0)), w->size()); }

// The visible controls of `finestra` that hold no visible control of their
// own (texts, lamps, buttons, bars) and lie under `r`, by name.
std::vector<std::string> Coperti(const QWidget* finestra, const QRect& r)
{
    std::vector<std::string> coperti;
    for (const QWidget* c : finestra->findChildren<QWidget*>()) {
        if (!c->isVisible() || c->width() <= 0 || c->height() <= 0)
            continue;
        const auto figli = c->findChildren<QWidget*>(Qt::FindDirectChildrenOnly);
        if (std::any_of(figli.begin(), figli.end(), [](const QWidget* f) { return f->isVisible(); }))
            continue;
        // A text's own extent: a caption wider than its words is covered
        // only where it writes.
        QRect dove = SulloSchermo(c);
        const auto* l = qobject_cast<const QLabel*>(c);
        if (l && l->text().isEmpty() && l->pixmap().isNull())
            continue; // shows nothing now
        if (l && !l->text().isEmpty())
            dove = l->fontMetrics()
                       .boundingRect(l->contentsRect(), int(l->alignment()) | (l->wordWrap() ? Qt::TextWordWrap : 0),
                                     l->text())
                       .translated(dove.topLeft());
        if (r.intersects(dove))
            coperti.push_back(c->objectName().isEmpty() ? c->metaObject()->className() : c->objectName().toStdString());
    }
    return coperti;
}

} // namespace

TEST_F(DatiLivePosto, OverNoControlOfTheGeneralPageTheBarTheTabsOrAPopUp)
{
    // The shipped texts, English and the longer Italian ones.
    ASSERT_NO_FATAL_FAILURE(CaricaDizionarioSpedito(dir.path()));
    for (int16_t lingua : {0, 1}) {
        mdi.reset();
        Lingue.SetIdLingua(lingua);
        Carica();
        mdi->show();
        for (const QSize& d : {QSize(1024, 768), QSize(1280, 800), QSize(1366, 768), QSize(1920, 1080)}) {
            SCOPED_TRACE(QStringLiteral("language %1, %2x%3").arg(lingua).arg(d.width()).arg(d.height()).toStdString());
            mdi->resize(d);
            mdi->SelezioneScheda(SchedaGenerale);
            for (int i = 0; i < 5; ++i)
                QApplication::processEvents();
            FinestraExpertAperta = -1;
            FrmExpert* w = ApriFrmExpert(mdi.get());
            ASSERT_TRUE(w);
            const QRect r = w->frameGeometry();
            EXPECT_TRUE(mdi->frameGeometry().contains(r));
            EXPECT_EQ(Coperti(Finestre.FrmGenerale, r), std::vector<std::string>{});
            for (const QWidget* f : {static_cast<QWidget*>(Finestre.FrmBar), static_cast<QWidget*>(Finestre.FrmCommutatore)})
                EXPECT_FALSE(r.intersects(SulloSchermo(f))) << f->objectName().toStdString();
            EXPECT_EQ(Coperti(Finestre.FrmSchermate, r), std::vector<std::string>{});
            // It stays open while the fitter opens the pop-up pages: none
            // of their controls lies under it.
            for (const auto& [id, popup] : {std::pair{SchedaIniettori, &HandleFinestre::FrmInjSetPopUp},
                                            std::pair{SchedaLivello, &HandleFinestre::FrmLevelPopUp},
                                            std::pair{SchedaCompensazioni, &HandleFinestre::FrmCompensa},
                                            std::pair{SchedaErrori, &HandleFinestre::FrmError},
                                            std::pair{SchedaService, &HandleFinestre::FrmService},
                                            std::pair{SchedaSequenza, &HandleFinestre::FrmSeqInj}}) {
                mdi->SelezioneScheda(id);
                for (int i = 0; i < 5; ++i)
                    QApplication::processEvents();
                const QWidget* f = Finestre.*popup;
                ASSERT_TRUE(f && f->isVisible()) << "pop-up page " << id;
                EXPECT_EQ(Coperti(f, r), std::vector<std::string>{}) << f->objectName().toStdString();
                EXPECT_FALSE(r.intersects(SulloSchermo(f))) << f->objectName().toStdString();
            }
            mdi->SelezioneScheda(SchedaGenerale);
            w->close();
            delete w;
        }
    }
}
