// The first-start language window, driven by real mouse and key events.
#include "core/Lingue.h"
#include "support/FileProva.h"
#include "support/Supporto.h"
#include "ui/shell/FrmLingua.h"

#include <QApplication>
#include <QImage>
#include <QRadioButton>
#include <QStyle>
#include <QStyleOptionButton>
#include <QTemporaryDir>
#include <QCloseEvent>
#include <QTest>
#include <QtTest/qtestspontaneevent.h>
#include <QTimer>
#include <QWindow>
#include <gtest/gtest.h>

// The system's font configuration library keeps a few allocations for the
// life of the process; they are not ours. Weak, so that another test file of
// this program may carry the same suppression.
extern "C" __attribute__((weak)) const char* __lsan_default_suppressions()
{
    return "leak:libfontconfig\n";
}

namespace {

class FrmLinguaTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        AssicuraApplicazione();
        ASSERT_TRUE(dir.isValid());
        Lingue = ClsLingue();
        Lingue.SetPathDizionario(dir.filePath("diz.diz"));
        Lingue.SetPathAttualeLingua(dir.filePath("diz.con"));
        ASSERT_TRUE(ScriviFileProva(dir.filePath("diz.diz"),
                                    "###\r\n#English\r\nTitle\r\n###\r\n#Italiano\r\nTitolo\r\n"
                                    "###\r\n#Deutsch\r\nTitel\r\n###\r\n#Francais\r\nTitre\r\n"));
        ASSERT_TRUE(ScriviFileProva(dir.filePath("diz.con"), "-1\r\n"));
        Lingue.LoadDizionario();
    }
    void TearDown() override { Lingue = ClsLingue(); }

    QTemporaryDir dir;
};

TEST_F(FrmLinguaTest, FourLanguagesInTwoColumns)
{
    FrmLingua f;
    f.show();
    const auto& o = f.Option1();
    ASSERT_EQ(o.size(), 4u);
    EXPECT_EQ(f.windowTitle(), "Title 3.02.04 - 14/03/2011");
    const char* nomi[] = {"English", "Italiano", "Deutsch", "Francais"};
    for (int i = 0; i < 4; ++i) {
        EXPECT_EQ(o[i]->text(), nomi[i]);
        EXPECT_TRUE(o[i]->isVisible());
        EXPECT_FALSE(o[i]->isChecked());
    }
    // Twips / 15: element 0 at 240, 360, 3015 x 420; 120 twips between.
    EXPECT_EQ(o[0]->geometry(), QRect(16, 24, 201, 28));
    EXPECT_EQ(o[1]->geometry(), QRect(16 + 201 + 8, 24, 201, 28));
    EXPECT_EQ(o[2]->geometry(), QRect(16, 24 + 36, 201, 28)); // 540 twips lower
    EXPECT_EQ(o[3]->geometry(), QRect(16 + 201 + 8, 24 + 36, 201, 28));
    EXPECT_EQ(f.height(), o[3]->y() + 28 + 50);
}

TEST_F(FrmLinguaTest, ClickStoresTheChoiceAndCloses)
{
    FrmLingua f;
    f.show();
    QTest::mouseClick(f.Option1()[2], Qt::LeftButton);
    EXPECT_EQ(Lingue.IdLingua(), 2);
    EXPECT_EQ(LeggiFileProva(dir.filePath("diz.con")), "2\r\n");
    EXPECT_FALSE(f.isVisible());
    EXPECT_EQ(f.result(), QDialog::Accepted);
}

TEST_F(FrmLinguaTest, KeyboardCloseBoxAndEscapeChooseNothing)
{
    FrmLingua f;
    f.show();
    f.Option1()[1]->setFocus();
    QTest::keyClick(f.Option1()[1], Qt::Key_Space);
    EXPECT_EQ(Lingue.IdLingua(), -1);
    QTest::keyClick(&f, Qt::Key_Escape);
    EXPECT_TRUE(f.isVisible());
    ASSERT_NE(f.windowHandle(), nullptr);
    QCloseEvent chiusura; // the close box, as the window system delivers it
    QSpontaneKeyEvent::setSpontaneous(&chiusura);
    QApplication::sendEvent(f.windowHandle(), &chiusura);
    EXPECT_FALSE(chiusura.isAccepted());
    EXPECT_TRUE(f.isVisible());
    EXPECT_EQ(Lingue.IdLingua(), -1);

    // A close asked by the program (the session ending) is allowed and
    // leaves the language unchosen.
    EXPECT_TRUE(f.close());
    EXPECT_FALSE(f.isVisible());
    EXPECT_EQ(Lingue.IdLingua(), -1);
}

TEST_F(FrmLinguaTest, StartUpAsksWhenNoLanguageIsChosen)
{
    bool visto = false;
    QTimer::singleShot(0, [&] {
        auto* f = qobject_cast<FrmLingua*>(QApplication::activeModalWidget());
        ASSERT_NE(f, nullptr);
        visto = true;
        QTest::mouseClick(f->Option1()[1], Qt::LeftButton);
    });
    EXPECT_TRUE(ChiediLinguaSeNonScelta());
    EXPECT_TRUE(visto);
    EXPECT_EQ(Lingue.IdLingua(), 1);
    EXPECT_EQ(Lingue.Voce(0), "Titolo");

    // A chosen language: no window.
    EXPECT_FALSE(ChiediLinguaSeNonScelta());
}

// Each option's circle whole: inside its button with a column to spare at
// the left, and the button inside the window; no ink at the button's edges.
TEST_F(FrmLinguaTest, EveryOptionsCircleIsWhole)
{
    FrmLingua f;
    f.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&f));
    const QByteArray cartella = qgetenv("FRMLINGUA_PNG");
    if (!cartella.isEmpty())
        f.grab().save(QString::fromLocal8Bit(cartella) + QStringLiteral("/frmlingua.png"));
    for (QRadioButton* o : f.Option1()) {
        SCOPED_TRACE(o->text().toStdString());
        QStyleOptionButton opt;
        opt.initFrom(o);
        opt.text = o->text();
        const QRect cerchio = o->style()->subElementRect(QStyle::SE_RadioButtonIndicator, &opt, o);
        EXPECT_GE(cerchio.left(), 1);
        EXPECT_TRUE(o->rect().contains(cerchio));
        EXPECT_TRUE(f.rect().contains(o->geometry()));
        // The drawn button: its outermost columns stay the window's ground.
        const QImage img = f.grab(o->geometry()).toImage();
        const QColor fondo = img.pixelColor(img.width() - 1, 0);
        for (int y = 0; y < img.height(); ++y)
            EXPECT_EQ(img.pixelColor(0, y), fondo) << y;
    }
}

} // namespace
