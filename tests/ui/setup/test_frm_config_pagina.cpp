// The configuration page inside the real main window at two screen sizes,
// with the shipped captions and lists: every shown control inside the page,
// no two shown lists over each other, with the flag panel closed and open.
// With FRMCONFIG_PNG set to a folder, the page is also saved there as a
// picture for a look by eye.
#include "../FixtureMdi.h"
#include "support/DizionarioSpedito.h"
#include "support/TestiCoperti.h"
#include "MisureTesto.h"
#include "core/ConfigScale.h"
#include "ui/setup/FrmConfig.h"
#include "ui/shell/Contrasto.h"

#include <QCheckBox>
#include <QComboBox>
#include <QStyle>
#include <QImage>
#include <QLabel>
#include <QPixmap>
#include <QTest>

#include <functional>
#include <vector>

namespace {

class FrmConfigPagina : public FixtureMdi {
protected:
    // The page in the real main window with the shipped captions, in English
    // and in Italian, at each of `schermi` in turn: `prova` gets the page in
    // front (the hidden panels closed when each language starts).
    void InOgniLinguaEDimensione(const std::vector<QSize>& schermi, const std::function<void(FrmConfig*)>& prova)
    {
        for (int colonna : {1, 2}) {
            ASSERT_NO_FATAL_FAILURE(CaricaDizionarioSpedito(dir.path(), "[Frm_Config]", 100, colonna));
            LeggiTipo_Inj_SensLevel_Lambda(RigheConfigScale);
            Carica();
            mdi->showNormal();
            PannelloNascostoAperto = 0;
            for (const QSize& schermo : schermi) {
                SCOPED_TRACE(std::to_string(schermo.width()) + (colonna == 1 ? " English" : " Italian"));
                mdi->resize(schermo);
                QApplication::processEvents();
                SelezioneScheda(2);
                QApplication::processEvents();
                auto* pagina = qobject_cast<FrmConfig*>(Finestre.FrmConfig.data());
                ASSERT_NE(pagina, nullptr);
                ASSERT_NO_FATAL_FAILURE(prova(pagina));
            }
            mdi.reset();
            PannelloNascostoAperto = 0;
        }
    }
};

const std::vector<QSize> TreSchermi = {QSize(1280, 800), QSize(1366, 768), QSize(1920, 1080)};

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

// The rightmost column of a widget's dark ink, -1 when it has none.
int DestraInchiostro(QWidget* w)
{
    const QImage img = w->grab().toImage();
    const qreal scala = img.devicePixelRatio();
    for (int x = img.width() - 1; x >= 0; --x)
        for (int y = 0; y < img.height(); ++y)
            if (img.pixelColor(x, y).lightness() < 100)
                return int(x / scala);
    return -1;
}

TEST_F(FrmConfigPagina, UnaDidascaliaStaAUnoSpazioDallaListaCheLaSegue)
{
    InOgniLinguaEDimensione(TreSchermi, [](FrmConfig* pagina) {
        // Each caption whose list starts right at its end ("Gas-end
        // pressure (bar)", "Gas-end time (s)", "Minimum opening time").
        for (const auto& [etichetta, lista] : {std::pair{pagina->LblSwtchBar, pagina->CmbSwtchBar},
                                              std::pair{pagina->LblSwtchDelayPress, pagina->CmbSwtchDelayPress},
                                              std::pair{pagina->LblMinOn, pagina->CmbMinOn}}) {
            SCOPED_TRACE(etichetta->text().toStdString());
            ASSERT_TRUE(etichetta->isVisible());
            ASSERT_TRUE(lista->isVisible());
            const int inchiostro = DestraInchiostro(etichetta);
            ASSERT_GE(inchiostro, 0);
            const int spazio = lista->x() - (etichetta->x() + inchiostro + 1);
            EXPECT_GE(spazio, QFontMetrics(etichetta->font()).horizontalAdvance(QLatin1Char(' ')));
        }
    });
}

// Every caption of the page holds its text in its own height, the blank
// before its list taken off its room ("Pressione di fine gas (bar)" wrapped
// under the "Impostazioni avanzate" heading once), and no heading lies over
// a caption's text; in both languages at the three screen sizes.
TEST_F(FrmConfigPagina, OgniDidascaliaStaNellaSuaStanza)
{
    InOgniLinguaEDimensione(TreSchermi, [](FrmConfig* pagina) {
        std::vector<QLabel*> titoli;
        for (QLabel* l : pagina->findChildren<QLabel*>(Qt::FindDirectChildrenOnly))
            if (l->isVisible() && l->autoFillBackground() && !l->text().isEmpty())
                titoli.push_back(l);
        for (QLabel* l : pagina->findChildren<QLabel*>(Qt::FindDirectChildrenOnly)) {
            if (!l->isVisible() || !l->wordWrap() || l->text().isEmpty())
                continue;
            SCOPED_TRACE(l->objectName().toStdString() + " \"" + l->text().toStdString() + "\"");
            // The room and the need as the fit check measures them.
            const QRect stanza = StanzaEtichetta(l);
            const QSize serve = MisuraTesto(l->font(), l->text(), true, stanza.width());
            EXPECT_LE(serve.height(), stanza.height());
            EXPECT_LE(serve.width(), stanza.width());
            const QRect suPagina = TestoEtichetta(l).translated(l->pos());
            for (QLabel* t : titoli)
                EXPECT_FALSE(t != l && t->geometry().intersects(suPagina)) << t->objectName().toStdString();
        }
    });
}

// The hidden flag panel, opened by its chord, hides no text of the page (the
// "Changeover" heading reaches below its designed top at 1920 x 1080; at
// 1024 x 768 the Italian captions leave the panel no room a blank clear of
// them), and its green captions read on it (4.5:1); in both languages at
// four screen sizes.
TEST_F(FrmConfigPagina, PannelloDeiFlagNonCopreTestiELeSueScritteSiLeggono)
{
    const std::vector<QSize> schermi = {QSize(1024, 768), QSize(1280, 800), QSize(1366, 768), QSize(1920, 1080)};
    InOgniLinguaEDimensione(schermi, [](FrmConfig* pagina) {
        if (!pagina->Frame1->isVisible())
            QTest::keyClick(pagina, Qt::Key_X, Qt::ShiftModifier | Qt::ControlModifier | Qt::AltModifier);
        ASSERT_TRUE(pagina->Frame1->isVisible());
        EXPECT_TRUE(pagina->rect().contains(pagina->Frame1->geometry()));
        EXPECT_EQ(TestiCoperti(pagina, pagina->Frame1), QStringList());
        const QColor fondo = pagina->Frame1->palette().color(QPalette::Window);
        for (QCheckBox* c : pagina->Frame1->findChildren<QCheckBox*>())
            EXPECT_GE(RapportoContrasto(c->palette().color(QPalette::WindowText), fondo), ContrastoMinimoTestoPiccolo)
                << c->text().toStdString();
        EXPECT_GE(RapportoContrasto(pagina->Label1->palette().color(QPalette::WindowText), fondo),
                  ContrastoMinimoTestoPiccolo);
    });
}

} // namespace
