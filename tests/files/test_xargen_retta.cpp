// The template generator takes a line the program can hold and refuses any
// other (a template's line is loaded as it stands by the line page's reset).
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

// Result of one generator run; codice stays -1 if the run never finished normally.
struct Esito {
    int codice = -1;
    QString errore;
};

// Writes prova.values with the base, a block line and the given line, runs xargen on it, and
// returns its exit code and standard error.
Esito Genera(const QTemporaryDir& dir, const QByteArray& linea)
{
    const QString valori = dir.filePath("prova.values");
    QFile f(valori);
    if (!f.open(QIODevice::WriteOnly))
        return {};
    f.write("base = 01_lpg_1bar_Rovodu34.values\nblock = 60 31 10 17 0 2 16 20 50 19 15 8 5 0 0 4\n" + linea + "\n");
    f.close();
    QProcess p;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    // Leak reports from AddressSanitizer are turned off in the child so they cannot change its
    // exit code.
    env.insert("ASAN_OPTIONS", "detect_leaks=0");
    p.setProcessEnvironment(env);
    p.start(QStringLiteral(TOOLS_DIR "/xargen"),
            {QStringLiteral(SOURCE_DIR "/data/bin/SetCom.ini"), QStringLiteral(SOURCE_DIR "/data/src/firmware.json"),
             QStringLiteral(SOURCE_DIR "/data/src/dictionary.tsv"), dir.filePath("out"), valori});
    // After 60 seconds without finishing, the default Esito is returned.
    if (!p.waitForFinished(60000))
        return {};
    // A crash gives -1 instead of an exit code.
    return {p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1, QString::fromLocal8Bit(p.readAllStandardError())};
}

TEST(XargenRetta, OnlyAValidLineBecomesATemplate)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    // The generator writes out/prova.xar into this folder.
    ASSERT_TRUE(QDir(dir.path()).mkpath("out"));
    // The base template is copied next to prova.values, since the base line names it by file name
    // only.
    ASSERT_TRUE(QFile::copy(QStringLiteral(SOURCE_DIR "/data/src/templates/01_lpg_1bar_Rovodu34.values"),
                            dir.filePath("01_lpg_1bar_Rovodu34.values")));
    struct Caso {
        const char* linea;
        bool valida;
        const char* motivo;
    };
    // Two valid lines, then invalid ones, each with the words its error text must contain.
    const Caso casi[] = {
        {"map.line = 1.05 0.20 0 2.56 3.84 5.12 7.168 9.216 12.288 16.384 22.016", true, ""},
        {"map.line = 1 0 0 2.56 3.84 5.12 7.168 9.216 12.288 16.384 22.016 0 0.12 0.18 0.12 0 -0.06 -0.12 -0.06 0", true,
         ""},
        {"map.line = 1.05 0.20 1.5 2.5 3.5 5 7 9 12 16 20", false, "multiple of 0.128"},
        {"map.line = 1 0 0.128 2.56 3.84 5.12 7.168 9.216 12.288 16.384 22.016", false, "point 0"},
        {"map.line = 1 0 0 2.56 2.816 5.12 7.168 9.216 12.288 16.384 22.016", false, "apart"},
        {"map.line = 2.5 0 0 2.56 3.84 5.12 7.168 9.216 12.288 16.384 22.016", false, "slope"},
        {"map.line = 1.4 0.5 0 2.56 3.84 5.12 7.168 9.216 12.288 16.384 22.016", false, "outside 0..31"},
        {"map.line = 1 0 0 2.56 3.84 5.12", false, "nine positions"},
    };
    for (const Caso& c : casi) {
        const Esito e = Genera(dir, c.linea);
        EXPECT_EQ(e.codice == 0, c.valida) << c.linea << "\n" << e.errore.toStdString();
        if (!c.valida)
            EXPECT_TRUE(e.errore.contains(QLatin1String(c.motivo))) << c.linea << "\n" << e.errore.toStdString();
        // The template exists only for valid lines; it is removed each round so the next case
        // starts without one.
        EXPECT_EQ(QFile::exists(dir.filePath("out/prova.xar")), c.valida) << c.linea;
        QFile::remove(dir.filePath("out/prova.xar"));
    }
}

} // namespace
