// The splash: its fade, Esc, and no splash without the picture.
#include "core/Globali.h"
#include "core/Tempo.h"
#include "support/Supporto.h"
#include "ui/FixtureMdi.h"
#include "ui/shell/FrmPrima.h"

#include <QApplication>
#include <QDir>
#include <QImage>
#include <QLabel>
#include <QPointer>
#include <QTemporaryDir>
#include <QTest>
#include <gtest/gtest.h>

namespace {

// Times are microseconds left. Opacity holds at 255 down to 800,000 left, then falls linearly and
// rounds to nearest. For example, 400,000 left gives 127.5, which becomes 128, and 200,000 gives
// 63.75, which becomes 64. 1,569 is the last value that still rounds up to 1, and 1,568 rounds
// down to 0.
TEST(OpacitaSplash, OpaqueUntilTheLast800msThenFalling)
{
    const struct {
        double rimanente;
        int opacita;
    } casi[] = {{4'000'000, 255}, {800'001, 255}, {800'000, 255}, {799'000, 255}, {400'000, 128},
                {401'569, 128},   {200'000, 64},  {1'569, 1},       {1'568, 0},      {0, 0}};
    for (const auto& c : casi)
        EXPECT_EQ(OpacitaSplash(c.rimanente), c.opacita) << c.rimanente;
}

// A fake clock is installed, so each test moves time with Avanza and calls Timer1_Timer by hand
// instead of waiting for a real timer. The base folder is a temporary one, so MostraSplash looks
// for img/logo.jpg there.
class FrmPrimaTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        AssicuraApplicazione();
        ASSERT_TRUE(dir.isValid());
        ImpostaOrologio(&orologio);
        CartellaBase = dir.path();
    }
    void TearDown() override
    {
        // If the splash has already deleted itself, the QPointer is null and this deletes nullptr,
        // which C++ treats as a no-op.
        delete splash.data();
        // Puts back the default clock and clears the base folder, so the next test starts from the
        // same global state.
        ImpostaOrologio(nullptr);
        CartellaBase.clear();
    }
    // A picture in img/ of the base folder.
    void Logo(int w, int h)
    {
        ASSERT_TRUE(QDir(dir.path()).mkpath("img"));
        QImage img(w, h, QImage::Format_RGB32);
        img.fill(Qt::darkBlue);
        ASSERT_TRUE(img.save(dir.filePath("img/logo.jpg"), "jpg"));
    }
    // The splash closes by deferred deletion, so posted DeferredDelete events must be flushed
    // before the QPointer can read null.
    bool Chiuso()
    {
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        return splash.isNull();
    }

    QTemporaryDir dir;
    OrologioFinto orologio;
    QPointer<FrmPrima> splash;
};

TEST_F(FrmPrimaTest, NoPictureNoSplash)
{
    // There is no img folder at all yet, so there is no splash.
    EXPECT_EQ(MostraSplash(nullptr), nullptr);
    // A file that is no picture: no splash either.
    ASSERT_TRUE(QDir(dir.path()).mkpath("img"));
    QFile f(dir.filePath("img/logo.jpg"));
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write("not a picture");
    f.close();
    EXPECT_EQ(MostraSplash(nullptr), nullptr);
}

TEST_F(FrmPrimaTest, ShowsThePictureFourSecondsAndFadesAtTheEnd)
{
    Logo(320, 200);
    splash = MostraSplash(nullptr);
    ASSERT_TRUE(splash);
    EXPECT_TRUE(splash->isVisible());
    // A 320 x 200 picture plus a one-pixel border on every side gives 322 x 202.
    EXPECT_EQ(splash->size(), QSize(322, 202)) << "the picture inside a single border";
    EXPECT_EQ(splash->Image1->pos(), QPoint(0, 0));
    EXPECT_TRUE(splash->windowFlags() & Qt::FramelessWindowHint);
    EXPECT_EQ(splash->Timer1.interval(), 1);

    // A four-second run lasts 4,000,000 us, so after 3,199,999 us the window is still fully opaque
    // by the formula above.
    orologio.Avanza(3'200'000 - 1); // 800,001 left
    splash->Timer1_Timer();
    EXPECT_EQ(splash->Opacita(), 255);
    orologio.Avanza(400'001); // 400,000 left
    splash->Timer1_Timer();
    EXPECT_EQ(splash->Opacita(), 128);
    EXPECT_DOUBLE_EQ(splash->windowOpacity(), 128 / 255.0);
    EXPECT_FALSE(Chiuso());
    // This brings the time left to 0, so this tick closes the splash instead of fading it further.
    orologio.Avanza(400'000);
    splash->Timer1_Timer();
    EXPECT_TRUE(Chiuso());
}

// Esc only asks to close. The window stays at 255 until the next tick, which closes it at once and
// skips the fade.
TEST_F(FrmPrimaTest, EscClosesAtTheNextTickWithoutFading)
{
    Logo(100, 60);
    splash = MostraSplash(nullptr);
    ASSERT_TRUE(splash);
    orologio.Avanza(1'000'000);
    QApplication::setActiveWindow(splash);
    QTest::keyClick(splash.data(), Qt::Key_Escape);
    EXPECT_FALSE(Chiuso()) << "only at the next tick";
    EXPECT_EQ(splash->Opacita(), 255);
    splash->Timer1_Timer();
    EXPECT_TRUE(Chiuso());
}

// The main window's load shows it when the base folder has the picture.
class FrmPrimaMdi : public FixtureMdi {};

TEST_F(FrmPrimaMdi, TheMainWindowsLoadShowsIt)
{
    ASSERT_TRUE(QDir(dir.path()).mkpath("img"));
    QImage img(64, 40, QImage::Format_RGB32);
    img.fill(Qt::darkGreen);
    ASSERT_TRUE(img.save(dir.filePath("img/logo.jpg"), "jpg"));
    // Carica runs the main window's load. The splash is its own top-level widget, so it is found
    // by scanning every top-level widget.
    Carica();
    QPointer<FrmPrima> splash;
    for (QWidget* w : QApplication::topLevelWidgets())
        if (auto* s = qobject_cast<FrmPrima*>(w))
            splash = s;
    ASSERT_TRUE(splash);
    EXPECT_TRUE(splash->isVisible());
    // A 64 x 40 picture plus the one-pixel border gives 66 x 42.
    EXPECT_EQ(splash->size(), QSize(66, 42));
    // Advancing the whole Durata_usec leaves nothing remaining, so one tick closes the splash. The
    // deletion is flushed by hand because this fixture has no Chiuso helper.
    orologio.Avanza(FrmPrima::Durata_usec);
    splash->Timer1_Timer();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(splash.isNull());
}

} // namespace
