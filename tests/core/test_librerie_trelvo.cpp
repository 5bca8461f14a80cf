// The communication process runs without a display: it must not load the
// window libraries (a missing or broken display stack would stop the link).
#include <QProcess>
#include <QStandardPaths>
#include <QString>
#include <gtest/gtest.h>

TEST(LibrerieTrelvo, TheCommunicationProcessLoadsNoWindowLibrary)
{
    const QString ldd = QStandardPaths::findExecutable(QStringLiteral("ldd"));
    if (ldd.isEmpty())
        GTEST_SKIP() << "no ldd on this machine";
    QProcess p;
    p.start(ldd, {QStringLiteral(APP_DIR "/bin/Trelvo")});
    ASSERT_TRUE(p.waitForFinished(30000));
    ASSERT_EQ(p.exitCode(), 0) << p.readAllStandardError().toStdString();
    const QString librerie = QString::fromLocal8Bit(p.readAllStandardOutput());
    ASSERT_TRUE(librerie.contains(QStringLiteral("Qt6Core"))) << librerie.toStdString();
    EXPECT_FALSE(librerie.contains(QStringLiteral("Qt6Widgets"), Qt::CaseInsensitive)) << librerie.toStdString();
    EXPECT_FALSE(librerie.contains(QStringLiteral("Qt6Gui"), Qt::CaseInsensitive)) << librerie.toStdString();
}
