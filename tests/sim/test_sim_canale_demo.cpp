// The demo car's scenario and its control channel: the variant laid over the
// demo, the socket in the user's own folder, and the channel that takes the
// car over from its timeline at the first command that drives it.
#include "sim/CanaleControllo.h"
#include "sim/SimEcu.h"
#include "support/Supporto.h"

#include <QDir>
#include <QFile>
#include <QLocalSocket>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>
#include <gtest/gtest.h>

namespace {

const QString DemoSim = QStringLiteral(SOURCE_DIR "/data/bin/Demo.sim");

void Scrivi(const QString& file, const QByteArray& testo)
{
    QFile f(file);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(testo);
}

TEST(ScenarioDemo, TheFirmwareVariantIsTheDemoWithAnOlderBuild)
{
    sim::Scenario demo, variante;
    QString why;
    ASSERT_TRUE(sim::readScenario(DemoSim, demo, &why)) << why.toStdString();
    ASSERT_TRUE(sim::readScenario(QStringLiteral(SOURCE_DIR "/data/bin/Demo-old-firmware.sim"), variante, &why))
        << why.toStdString();
    EXPECT_TRUE(demo.idOverride.isEmpty());
    EXPECT_EQ(variante.idOverride, QByteArray::fromHex("046801022011"));
    // Everything else is the demo's, its files named from the demo's folder.
    EXPECT_EQ(variante.timeline, demo.timeline);
    EXPECT_EQ(variante.configFile, demo.configFile);
    EXPECT_TRUE(QFile::exists(variante.configFile));
    EXPECT_EQ(variante.control, demo.control);
    EXPECT_EQ(variante.hoursScale, 600);
    // Another car: its own production data, so that an update left
    // unfinished on it does not hold the plain demo car.
    ASSERT_EQ(demo.production.size(), 4u);
    ASSERT_EQ(variante.production.size(), 4u);
    EXPECT_NE(variante.production, demo.production);
    EXPECT_NE(sim::SimEcu(variante).area("production"), sim::SimEcu(demo).area("production"));
    EXPECT_NE(sim::SimEcu(demo).area("production"), sim::SimEcu().area("production"))
        << "the demo car is not the built-in car of the tests";
}

TEST(ScenarioDemo, ABaseIsLaidUnderWhateverTheKeysPlaceAndCirclesAreRefused)
{
    QTemporaryDir d;
    Scrivi(d.filePath("base.sim"), "[IDLE RPM]\n900\n[TIME]\n100 key on\n[FAULT]\nalways silent\n");
    Scrivi(d.filePath("sopra.sim"), "[IDLE RPM]\n750\n[BASE]\nbase.sim\n[TIME]\n50 start\n");
    sim::Scenario s;
    QString why;
    ASSERT_TRUE(sim::readScenario(d.filePath("sopra.sim"), s, &why)) << why.toStdString();
    EXPECT_EQ(s.idleRpm, 750) << "the file's own key wins even before its [BASE] line";
    ASSERT_EQ(s.timeline.size(), 2u);
    EXPECT_EQ(s.timeline[0].second, "start");
    EXPECT_EQ(s.timeline[1].second, "key on");
    EXPECT_EQ(s.faults, QStringList{"always silent"});

    Scrivi(d.filePath("a.sim"), "[BASE]\nb.sim\n");
    Scrivi(d.filePath("b.sim"), "[BASE]\na.sim\n");
    sim::Scenario giro;
    EXPECT_FALSE(sim::readScenario(d.filePath("a.sim"), giro, &why));
    EXPECT_TRUE(why.contains("circle")) << why.toStdString();
    EXPECT_FALSE(sim::readScenario(d.filePath("missing-base.sim"), giro, &why));
}

TEST(ScenarioDemo, ABareSocketNameLivesInTheUsersOwnFolder)
{
    sim::Scenario demo;
    ASSERT_TRUE(sim::readScenario(DemoSim, demo));
    const QString cartella = QStandardPaths::writableLocation(QStandardPaths::RuntimeLocation);
    ASSERT_FALSE(cartella.isEmpty());
    EXPECT_EQ(demo.control, QDir(cartella).filePath("democar.sock"));
    EXPECT_EQ(sim::controlSocketPath("/tmp/x/ctl.sock"), "/tmp/x/ctl.sock");
    EXPECT_EQ(sim::controlSocketPath("sub/ctl.sock"), "sub/ctl.sock");
}

// The channel of a model on the test's clock, and a client on it.
class CanaleDemo : public ::testing::Test {
protected:
    void SetUp() override
    {
        AssicuraApplicazione();
        ASSERT_TRUE(sim::readScenario(DemoSim, scenario));
        ecu = std::make_unique<sim::SimEcu>(scenario);
        server = std::make_unique<sim::ControlServer>(*ecu, [this] { ecu->advanceTo(t); });
        presa = dir.filePath("demo.sock");
        QString why;
        ASSERT_TRUE(server->listen(presa, &why)) << why.toStdString();
        client.connectToServer(presa);
        ASSERT_TRUE(client.waitForConnected(2000));
    }
    // One line and its reply; the server runs in this thread's event loop.
    QString Riga(const QString& riga)
    {
        client.write(riga.toUtf8() + '\n');
        client.flush();
        EXPECT_TRUE(QTest::qWaitFor([this] { return client.canReadLine(); }, 5000)) << riga.toStdString();
        return QString::fromUtf8(client.readLine()).trimmed();
    }
    void Vai(double ms)
    {
        t += ms * 1000;
        ecu->advanceTo(t);
    }

    QTemporaryDir dir;
    sim::Scenario scenario;
    std::unique_ptr<sim::SimEcu> ecu;
    std::unique_ptr<sim::ControlServer> server;
    QString presa;
    QLocalSocket client;
    double t = 0;
};

TEST_F(CanaleDemo, ReadsLeaveTheTimelineAndTheFirstDrivingCommandTakesOver)
{
    Vai(20000); // warmed up, revved, back at idle
    EXPECT_EQ(Riga("get 2 0"), "3");
    const QString stato = Riga("state");
    EXPECT_TRUE(stato.startsWith("key=1 engine=1 rpm=")) << stato.toStdString();
    EXPECT_TRUE(stato.endsWith("timeline=1")) << stato.toStdString();
    EXPECT_TRUE(ecu->timelineRunning());
    // A refused command changes nothing, so it takes nothing over either.
    EXPECT_TRUE(Riga("rpm many").startsWith("error"));
    EXPECT_TRUE(ecu->timelineRunning());

    EXPECT_EQ(Riga("rpm 1500"), "ok");
    EXPECT_FALSE(ecu->timelineRunning());
    // 30 s: the timeline would rev to 3000 with 30 % throttle.
    Vai(15000);
    EXPECT_NEAR(ecu->engine().rpm, 1500, 10);
    EXPECT_EQ(ecu->engine().throttle, 0);
    EXPECT_TRUE(Riga("state").endsWith("driver=channel timeline=0"));
}

// Who drives the car, as its state line names it: the timeline while it
// runs, nobody once it has run out with no driver since (its last line left
// the car idling), the channel once a command took over.
TEST_F(CanaleDemo, TheStateLineNamesWhoDrivesTheCar)
{
    Vai(20000);
    EXPECT_TRUE(Riga("state").endsWith(" driver=timeline timeline=1"));
    Vai(60000); // past the timeline's last line (75 s): idling, nobody touched it
    EXPECT_EQ(ecu->driver(), sim::SimEcu::Driver::Nobody);
    EXPECT_TRUE(Riga("state").endsWith(" driver=none timeline=0"));
    EXPECT_EQ(Riga("rpm 1500"), "ok");
    EXPECT_TRUE(Riga("state").endsWith(" driver=channel timeline=0"));
}

// The program takes the car for a calibration (message 2 field 2 bits 0-1)
// while the demo's own timeline holds a raised speed (2200 rpm from 60 s to
// 75 s): the timeline lets go of the car at once, foot off the pedal, so
// that the run's idle sampling finds the engine idling, not held at 2200
// by a driver who does not read the program's page.
TEST_F(CanaleDemo, TheTimelineLetsGoWhenTheProgramStartsACalibration)
{
    Vai(66000);
    ASSERT_NEAR(ecu->engine().rpm, 2200, 30) << "the demo's timeline holds 2200 rpm here";
    ASSERT_EQ(ecu->driver(), sim::SimEcu::Driver::Timeline);
    ecu->setField(2, 2, ecu->field(2, 2) | 0x01);
    Vai(3000);
    EXPECT_EQ(ecu->driver(), sim::SimEcu::Driver::Nobody);
    EXPECT_NEAR(ecu->engine().rpm, 800, 20);
    EXPECT_EQ(ecu->engine().throttle, 0);
    // Its later lines stay undone: the fitter drives from here.
    EXPECT_EQ(Riga("rpm 2550"), "ok");
    Vai(15000);
    EXPECT_NEAR(ecu->engine().rpm, 2550, 20);
    EXPECT_TRUE(Riga("state").endsWith(" driver=channel timeline=0"));
}

TEST_F(CanaleDemo, TheStateLineFollowsTheModel)
{
    Vai(25000);
    EXPECT_EQ(Riga("key off"), "ok");
    Vai(100);
    EXPECT_EQ(Riga("state"), "key=0 engine=0 rpm=0 fuel=0 requested=3 throttle=0 level=50 ambient=20 reducer="
                                 + QString::number(qRound(ecu->engine().tReducer))
                                 + " boot=0 unplugged=0 driver=channel timeline=0");
    EXPECT_EQ(Riga("start"), "error key off");
    for (const char* c : {"key on", "start", "rpm 2500", "throttle 40", "level 20", "ambient 5", "unplug"})
        EXPECT_EQ(Riga(c), "ok") << c;
    Vai(5000);
    const QString s = Riga("state");
    EXPECT_TRUE(s.startsWith("key=1 engine=1 rpm=25")) << s.toStdString();
    EXPECT_TRUE(s.contains(" throttle=40 level=20 ambient=5 ")) << s.toStdString();
    EXPECT_TRUE(s.contains(" unplugged=1 ")) << s.toStdString();
}

TEST_F(CanaleDemo, ASocketStillServedIsNotTakenByASecondCar)
{
    sim::SimEcu altra(scenario);
    sim::ControlServer seconda(altra);
    QString why;
    EXPECT_FALSE(seconda.listen(presa, &why));
    EXPECT_TRUE(why.contains("another simulated ECU")) << why.toStdString();
    EXPECT_EQ(Riga("time"), "0") << "the first car keeps its channel";
    // A socket left behind by a car that is gone is taken.
    server.reset();
    client.abort();
    sim::ControlServer terza(altra);
    EXPECT_TRUE(terza.listen(presa, &why)) << why.toStdString();
}

} // namespace
