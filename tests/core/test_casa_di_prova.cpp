// No test reaches the home of whoever runs it: every test program runs in a
// scratch home of its own (tests/sanitizer), made before anything of it
// runs. Here, this program's home is not the user's, and a test program
// started with a "real" home (a scratch one standing for it, with a note of
// out-of-date restore blocks seeded in it, keyed to the very record the
// started program loads) leaves that home as it was.
#include "calibration/Taratura.h"
#include "core/Globali.h"
#include "support/FileProva.h"
#include "support/Supporto.h"

#include <QCoreApplication>
#include <QDir>
#include <QDirIterator>
#include <QFileInfo>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <iostream>
#include <pwd.h>
#include <unistd.h>

namespace {

QString CasaDelSistema()
{
    const passwd* pw = ::getpwuid(::getuid());
    return pw && pw->pw_dir ? QDir::cleanPath(QString::fromLocal8Bit(pw->pw_dir)) : QString();
}

TEST(CasaDiProva, ThisProgramsHomeIsAScratchFolderOfItsOwn)
{
    AssicuraApplicazione();
    const QString casa = QDir::cleanPath(QDir::homePath());
    EXPECT_NE(casa, CasaDelSistema()) << "the tests run in the user's own home";
    EXPECT_EQ(casa, QDir::cleanPath(qEnvironmentVariable("CASA_DI_PROVA")));
    EXPECT_TRUE(QFileInfo(casa).isDir()) << casa.toStdString();
    for (auto luogo : {QStandardPaths::AppConfigLocation, QStandardPaths::GenericConfigLocation,
                       QStandardPaths::AppDataLocation, QStandardPaths::CacheLocation})
        EXPECT_TRUE(QStandardPaths::writableLocation(luogo).startsWith(casa + QLatin1Char('/')))
            << QStandardPaths::writableLocation(luogo).toStdString();
}

// The started program's side: its record's folder given, it starts as the
// program does (the record looked for; there is none) and says its home.
TEST(CasaDiProva, StartedProgramLoadsItsRecord)
{
    const QString base = qEnvironmentVariable("CASA_DI_PROVA_BASE");
    if (base.isEmpty())
        GTEST_SKIP() << "started by CasaDiProva.ATestProgramLeavesTheRealHomeAsItWas only";
    AssicuraApplicazione();
    PathSatoTun = base + QStringLiteral("/SatoTun.txt");
    EXPECT_FALSE(CaricaRipristinoTaratura());
    std::cout << "home: " << QDir::homePath().toStdString() << std::endl;
}

TEST(CasaDiProva, ATestProgramLeavesTheRealHomeAsItWas)
{
    if (!qEnvironmentVariable("CASA_DI_PROVA_BASE").isEmpty())
        GTEST_SKIP();
    AssicuraApplicazione();
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString reale = dir.filePath(QStringLiteral("real-home"));
    const QString base = dir.filePath(QStringLiteral("base"));
    ASSERT_TRUE(QDir().mkpath(base));
    // The note the started program would drop were it in this home: keyed to
    // its own record, which it finds missing.
    const QString impostazioni = QDir(QDir::homePath()).relativeFilePath(
        QStandardPaths::writableLocation(QStandardPaths::AppConfigLocation));
    const QString nota = reale + QLatin1Char('/') + impostazioni + QStringLiteral("/restore-out-of-date.txt");
    const QByteArray seminata = QByteArray(64, 'A') + " 1,2,3,4 "
                                + (QFileInfo(base).canonicalFilePath() + QStringLiteral("/RipTun.txt")).toUtf8()
                                + "\r\n";
    ASSERT_TRUE(QDir().mkpath(QFileInfo(nota).absolutePath()));
    ASSERT_TRUE(ScriviFileProva(nota, seminata));

    QProcess p;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    for (const char* v : {"CASA_DI_PROVA", "XDG_CONFIG_HOME", "XDG_DATA_HOME", "XDG_CACHE_HOME", "XDG_STATE_HOME"})
        env.remove(QLatin1String(v));
    env.insert(QStringLiteral("HOME"), reale);
    env.insert(QStringLiteral("CASA_DI_PROVA_BASE"), base);
    p.setProcessEnvironment(env);
    p.setProcessChannelMode(QProcess::MergedChannels);
    p.start(QCoreApplication::applicationFilePath(),
            {QStringLiteral("--gtest_filter=CasaDiProva.StartedProgramLoadsItsRecord")});
    ASSERT_TRUE(p.waitForFinished(120000)) << "waited for the started test program to end";
    const QByteArray uscita = p.readAll();
    ASSERT_EQ(p.exitCode(), 0) << uscita.constData();
    ASSERT_TRUE(uscita.contains("home: ")) << uscita.constData();
    EXPECT_FALSE(uscita.contains("home: " + reale.toLocal8Bit() + "\n")) << uscita.constData();
    // Its scratch home went with it.
    const qsizetype da = uscita.indexOf("home: ") + 6;
    const QString suaCasa = QString::fromLocal8Bit(uscita.mid(da, uscita.indexOf('\n', da) - da));
    EXPECT_FALSE(suaCasa.isEmpty() || QFileInfo::exists(suaCasa)) << suaCasa.toStdString();

    EXPECT_EQ(LeggiFileProva(nota), seminata) << "the note in the real home was changed";
    QStringList dentro;
    QDirIterator it(reale, QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot,
                    QDirIterator::Subdirectories);
    while (it.hasNext())
        dentro << QDir(reale).relativeFilePath(it.next());
    dentro.sort();
    EXPECT_EQ(dentro, (QStringList{QStringLiteral(".config"), impostazioni, impostazioni + QStringLiteral("/restore-out-of-date.txt")}))
        << "the started program wrote into the real home";
}

} // namespace
