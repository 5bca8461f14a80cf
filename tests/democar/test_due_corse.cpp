// Two runs of the demo car side by side, each set up as ./run.sh sets it up
// (scripts/democar-run.sh in a folder of the run's own): two communication
// processes, each with its simulated ECU, and two windows. A command in one
// window changes only its own car, as the process of each run reads it.
#include "sim/Layout.h"
#include "sim/democar/CanaleAuto.h"
#include "sim/democar/FinestraAuto.h"
#include "support/Supporto.h"

#include <QLabel>
#include <QProcess>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <gtest/gtest.h>
#include <memory>
#include <optional>

namespace {

// Generous bounds for real processes on a busy machine; a condition met
// earlier ends the wait at once.
constexpr int Pazienza = 20000;

// One run: its folder, its communication process, its window.
class Corsa {
public:
    // The run's settings as run.sh writes them; the socket the script names.
    bool Prepara()
    {
        QProcess script;
        script.start(QStringLiteral("bash"), {QStringLiteral(SOURCE_DIR "/scripts/democar-run.sh"),
                                              QStringLiteral(APP_DIR "/bin/Demo.sim"),
                                              QStringLiteral(APP_DIR "/bin/LinkDemo.ini"), dir.path()});
        if (!script.waitForFinished(Pazienza) || script.exitCode() != 0)
            return false;
        presa = QString::fromUtf8(script.readAllStandardOutput()).trimmed();
        return !presa.isEmpty();
    }
    // The communication process on the run's settings, port 0 opened as the
    // program opens it: the car is made and its channel opened.
    bool Avvia()
    {
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("LINK_INI"), dir.filePath(QStringLiteral("LinkDemo.ini")));
        link.setProcessEnvironment(env);
        link.start(QStringLiteral(APP_DIR "/bin/Trelvo"), {});
        if (!link.waitForStarted(Pazienza))
            return false;
        const QByteArray risposta = Scambia(QByteArray::fromHex("090003000000000000"));
        return risposta.size() > 3 && risposta[3] == 1;
    }
    // One request to the process and its whole reply.
    QByteArray Scambia(const QByteArray& richiesta)
    {
        link.write(richiesta);
        QByteArray r;
        while (r.size() < 2 || r.size() < (uint8_t(r[0]) << 8 | uint8_t(r[1]))) {
            if (!link.waitForReadyRead(Pazienza))
                return QByteArray();
            r += link.readAll();
        }
        return r;
    }
    // Field 37 of the live values (bit 0: the key) as the process reads the
    // ECU; nothing when the ECU did not answer.
    std::optional<int> Stato37()
    {
        const QByteArray r = Scambia(QByteArray::fromHex("0D000600000000004102030C4C"));
        const std::optional<sim::FieldPos> p = sim::fieldPos(1, 37);
        if (!p || r.size() < 8 + 5 + p->offset + 1 || uint8_t(r[8 + 3]) != 0x0C)
            return std::nullopt;
        return uint8_t(r[8 + 5 + p->offset]);
    }
    void ApriFinestra()
    {
        canale = std::make_unique<CarChannel>(presa);
        finestra = std::make_unique<CarWindow>(*canale);
        finestra->show();
    }
    QString Riportato(const char* nome)
    {
        finestra->refresh();
        EXPECT_TRUE(QTest::qWaitFor([this] { return canale->pending() == 0; }, Pazienza)) << "no reply to state";
        return finestra->reported().value(QLatin1String(nome));
    }
    ~Corsa()
    {
        finestra.reset();
        canale.reset();
        if (link.state() != QProcess::NotRunning) {
            link.closeWriteChannel(); // end of file: the process ends by itself
            if (!link.waitForFinished(5000))
                link.kill();
            link.waitForFinished(5000);
        }
    }

    QTemporaryDir dir;
    QString presa;
    QProcess link;
    std::unique_ptr<CarChannel> canale;
    std::unique_ptr<CarWindow> finestra;
};

TEST(DueCorse, EachWindowDrivesTheCarOfItsOwnRun)
{
    AssicuraApplicazione();
    Corsa a, b;
    ASSERT_TRUE(a.dir.isValid() && b.dir.isValid());
    ASSERT_TRUE(a.Prepara());
    ASSERT_TRUE(b.Prepara());
    EXPECT_NE(a.presa, b.presa) << "two runs, two sockets";
    EXPECT_TRUE(a.presa.startsWith(a.dir.path()));
    ASSERT_TRUE(a.Avvia());
    ASSERT_TRUE(b.Avvia()) << "the second run's car opens its own channel";
    a.ApriFinestra();
    b.ApriFinestra();
    for (Corsa* c : {&a, &b}) {
        ASSERT_TRUE(QTest::qWaitFor([c] { return c->canale->isConnected(); }, Pazienza)) << c->presa.toStdString();
        EXPECT_TRUE(c->finestra->channelLine->text().contains(c->presa));
        // The demo's own timeline switches the key on and starts the engine.
        ASSERT_TRUE(QTest::qWaitFor([c] { return c->Riportato("engine") == QLatin1String("1"); }, Pazienza));
        ASSERT_TRUE(QTest::qWaitFor([c] { return c->Stato37().value_or(0) & 1; }, Pazienza));
    }

    // Key off in the first window: its car stops, the other runs on.
    QTest::mouseClick(a.finestra->keyOff, Qt::LeftButton);
    ASSERT_TRUE(QTest::qWaitFor([&a] { return a.Riportato("key") == QLatin1String("0"); }, Pazienza));
    ASSERT_TRUE(QTest::qWaitFor([&a] { return (a.Stato37().value_or(1) & 1) == 0; }, Pazienza))
        << "the first run's process reads the key off";
    EXPECT_EQ(b.Riportato("key"), "1");
    EXPECT_EQ(b.Riportato("engine"), "1");
    EXPECT_EQ(b.Stato37().value_or(0) & 1, 1) << "the second run's car keeps its key on";
    EXPECT_EQ(b.Riportato("timeline"), "1") << "nobody drove the second car";

    // A speed step in the second window: only the second car revs.
    const int passo = CarWindow::speedSteps().indexOf(3000);
    QTest::mouseClick(b.finestra->speed[passo], Qt::LeftButton);
    ASSERT_TRUE(QTest::qWaitFor([&b] { return b.Riportato("rpm").toInt() >= 3000; }, Pazienza))
        << b.Riportato("rpm").toStdString();
    EXPECT_EQ(a.Riportato("rpm"), "0");
    EXPECT_EQ(a.Riportato("key"), "0");
}

} // namespace
