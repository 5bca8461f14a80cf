// The level and sequence pop-ups inside the real main window, over the setup
// page, with the shipped texts in both languages and realistic values: the
// selection shows them refreshed, every caption fits its control, and the
// pages beneath are locked until the close box. With POPUP_PNG set to a
// folder, the main window is also saved there as pictures for a look by eye.
#include "../FixtureMdi.h"
#include "core/ConfigScale.h"
#include "ui/setup/FrmLevelPopUp.h"
#include "ui/setup/FrmSeqInj.h"

#include <QAbstractButton>
#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QPixmap>
#include <QScrollBar>
#include <QTest>
#include <QToolButton>

namespace {

// The fixture loads the shipped dictionary and the sensor types from ConfigScale.ini, and needs at
// least two types. It then loads the main window and shows it at 1280×800, so that the fit checks
// measure a real layout.
class PopupSuPagina2 : public FixtureMdi {
protected:
    void SetUp() override
    {
        FixtureMdi::SetUp();
        ASSERT_NO_FATAL_FAILURE(CaricaDizionarioSpedito(dir.path()));
        RigheConfigScale.clear();
        CaricaFileScale(QStringLiteral(SOURCE_DIR "/data/lng/ConfigScale.ini"), RigheConfigScale);
        LeggiTipo_Inj_SensLevel_Lambda(RigheConfigScale);
        ASSERT_GE(TipiSensoreLivello.size(), 2u);
        Carica();
        mdi->showNormal();
        mdi->resize(1280, 800);
        QApplication::processEvents();
    }
    void TearDown() override
    {
        // Leaving a single empty type keeps the shipped types out of later tests.
        TipiSensoreLivello = {TipoSensoreLivello{}};
        FixtureMdi::TearDown();
    }
    // Writes field k of message m directly into the stored values.
    static void Campo(int m, int k, int32_t v) { Messaggi[static_cast<size_t>(m)].Valore[static_cast<size_t>(k)] = v; }

    // Every shown caption of the window fits the control it is written on.
    static void TestiInteri(QWidget* finestra)
    {
        for (QAbstractButton* b : finestra->findChildren<QAbstractButton*>()) {
            // Tool buttons, such as the close box, and hidden or empty buttons are not measured.
            if (!b->isVisible() || b->text().isEmpty() || qobject_cast<QToolButton*>(b))
                continue;
            // A check box needs room for its box beside the text, so it is given a wider margin
            // than a push button.
            const int margine = qobject_cast<QCheckBox*>(b) ? 24 : 8;
            const QSize serve = b->fontMetrics().size(0, b->text());
            EXPECT_LE(serve.width() + margine, b->width())
                << b->objectName().toStdString() << " '" << b->text().toStdString() << "'";
            EXPECT_LE(serve.height() + 4, b->height()) << b->objectName().toStdString();
        }
        for (QLabel* l : finestra->findChildren<QLabel*>()) {
            if (!l->isVisible() || l->text().isEmpty())
                continue;
            // A word-wrapped label is checked only on the height it needs at its current width,
            // because its width is zero here.
            const QSize serve = l->wordWrap() ? QSize(0, l->heightForWidth(l->contentsRect().width()))
                                              : l->fontMetrics().size(0, l->text());
            EXPECT_LE(serve.width(), l->contentsRect().width()) << l->objectName().toStdString();
            EXPECT_LE(serve.height(), l->contentsRect().height() + 2) << l->objectName().toStdString();
        }
        // Only the first group box found has its title checked, with 16 pixels allowed for the
        // frame.
        if (auto* g = finestra->findChild<QGroupBox*>())
            EXPECT_LE(g->fontMetrics().horizontalAdvance(g->title()) + 16, g->width());
    }
    void Foto(const char* nome)
    {
        const QByteArray cartella = qgetenv("POPUP_PNG");
        // Pending events are processed before the grab so that the picture shows the settled
        // layout. Nothing is saved when POPUP_PNG is unset or empty.
        QApplication::processEvents();
        if (!cartella.isEmpty())
            mdi->grab().save(QStringLiteral("%1/%2.png").arg(QString::fromLocal8Bit(cartella), QLatin1String(nome)));
    }
    // Language 1 (Italian) in the captions of every page.
    void Italiano()
    {
        // Language 1 is selected, and the captions of the level, sequence and configuration pages
        // are reloaded.
        Lingue.SetIdLingua(1);
        Chiama(Pagine.FrmLevelPopUp_CaricaLingua);
        Chiama(Pagine.FrmSeqInj_CaricaLingua);
        Chiama(Pagine.FrmConfig_CaricaLingua);
    }
};

TEST_F(PopupSuPagina2, LevelPopUpNormalAndInverted)
{
    // A Hall sensor (normal) with its thresholds, a tank a bit over half.
    for (size_t k = 0; k < TipiSensoreLivello.size(); ++k) {
        const TipoSensoreLivello& t = TipiSensoreLivello[k];
        // Types with no name are skipped.
        if (t.Nome.isEmpty())
            continue;
        SCOPED_TRACE(t.Nome.toStdString());
        // Option bit 0x20 marks an inverted sensor, which gets lower readings than a normal one.
        const bool inv = (t.Opzioni & 0x20) != 0;
        Campo(3, 25, t.Codice);
        Campo(3, 26, t.Opzioni);
        for (int i = 0; i < 6; ++i)
            Campo(3, 27 + i, t.Par[static_cast<size_t>(i)]);
        Campo(1, 37, 1);
        Campo(1, 40, inv ? 420 : 560);
        Campo(1, 41, inv ? 430 : 566);
        // Selecting page 4 opens the level pop-up over the configuration page. That page stays
        // visible but is disabled.
        SelezioneScheda(4);
        Chiama(Pagine.FrmLevelPopUp_CaricaLivelliAttuale);
        auto* p = qobject_cast<FrmLevelPopUp*>(Finestre.FrmLevelPopUp.data());
        ASSERT_NE(p, nullptr);
        ASSERT_TRUE(p->isVisible());
        EXPECT_TRUE(Finestre.FrmConfig->isVisible());
        EXPECT_FALSE(Finestre.FrmConfig->isEnabled());
        // The top bar holds field 31 (Par[4]) for a normal sensor and field 28 (Par[1]) for an
        // inverted one.
        EXPECT_EQ(p->HScrLevel[0]->value(), t.Par[inv ? 1 : 4]);
        EXPECT_TRUE(p->HScrLevel[0]->isEnabled());
        EXPECT_TRUE(mdi->rect().contains(p->geometry()));
        TestiInteri(p);
        const QByteArray nome = (inv ? "livello_invertito_" : "livello_normale_") + QByteArray::number(t.Codice);
        Foto(nome.constData());
        Italiano();
        // The page is selected again so that the pop-up is redrawn with the Italian captions.
        SelezioneScheda(4);
        TestiInteri(p);
        Foto((nome + "_it").constData());
        // Language 0 is restored before the next type is checked.
        Lingue.SetIdLingua(0);
        Chiama(Pagine.FrmLevelPopUp_CaricaLingua);
    }
    // The close box gives the pages back.
    auto* p = qobject_cast<FrmLevelPopUp*>(Finestre.FrmLevelPopUp.data());
    QTest::mouseClick(p->CmdChiudi(), Qt::LeftButton);
    EXPECT_FALSE(p->isVisible());
    EXPECT_TRUE(Finestre.FrmConfig->isEnabled());
}

TEST_F(PopupSuPagina2, SequencePopUpWithAMeasuredOrder)
{
    // Message 3 field 1 sets six cylinders.
    Campo(3, 1, 6);
    // The firing order goes in message 15 fields 79 to 84.
    const int32_t ordine[6] = {0, 4, 2, 5, 1, 3};
    for (int k = 0; k < 6; ++k)
        Campo(15, 79 + k, ordine[k]);
    // Fields 6 to 13 start as identity. Then each cylinder in the order points to the next one,
    // wrapping round: field 6 gets 4, field 10 gets 2, field 8 gets 5, field 11 gets 1, field 7
    // gets 3 and field 9 gets 0. Fields 12 and 13 keep 6 and 7.
    for (int k = 0; k < 8; ++k)
        Campo(15, 6 + k, k);
    for (int k = 0; k < 6; ++k)
        Campo(15, 6 + ordine[k], ordine[(k + 1) % 6]);
    for (int esito : {0, 2}) {
        // Message 15 field 78 is the result. 0 ticks the advance box and shows ON, while 2 leaves
        // it clear and shows OFF.
        Campo(15, 78, esito);
        SelezioneScheda(22);
        auto* p = qobject_cast<FrmSeqInj*>(Finestre.FrmSeqInj.data());
        ASSERT_NE(p, nullptr);
        ASSERT_TRUE(p->isVisible());
        EXPECT_EQ(p->chkanticipato->isChecked(), esito == 0);
        auto* val = Finestre.FrmConfig->findChild<QLabel*>(QStringLiteral("LblStatoAnticipoVal"));
        ASSERT_NE(val, nullptr);
        EXPECT_EQ(val->text(), esito == 0 ? QStringLiteral("ON") : QStringLiteral("OFF"));
        // With six cylinders, combo boxes 0 to 5 are shown and box 6 is hidden.
        EXPECT_TRUE(p->CmbNInj[5]->isVisible());
        EXPECT_FALSE(p->CmbNInj[6]->isVisible());
        EXPECT_TRUE(mdi->rect().contains(p->geometry()));
        TestiInteri(p);
        Foto(esito == 0 ? "sequenza" : "sequenza_esito2");
    }
    Italiano();
    SelezioneScheda(22);
    TestiInteri(Finestre.FrmSeqInj);
    Foto("sequenza_it");
}

} // namespace
