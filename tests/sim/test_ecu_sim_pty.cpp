// The ecu-sim runner on a pseudo-terminal: the real serial path, opened as
// the communication process opens it.
#include "sim/SimEcu.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QLocalSocket>
#include <QProcess>
#include <QTemporaryDir>
#include <QThread>

#include <gtest/gtest.h>

#include <fcntl.h>
#include <poll.h>
#include <termios.h>
#include <unistd.h>

namespace {

// Reads one reply frame (42 01 L ... , L + 2 bytes) or gives up after a
// generous deadline (a loaded machine may take seconds to run the peer).
QByteArray readFrame(int fd, int patienceMs = 30000)
{
    QByteArray got;
    for (int waited = 0; waited < patienceMs; waited += 20) {
        pollfd p{fd, POLLIN, 0};
        if (poll(&p, 1, 20) > 0) {
            char b[300];
            const ssize_t n = read(fd, b, sizeof b);
            if (n > 0) got.append(b, int(n));
        }
        if (got.size() >= 3 && got.size() >= uint8_t(got[2]) + 2) break;
    }
    return got;
}

QString controlLine(QLocalSocket& s, const QByteArray& line)
{
    s.write(line + '\n');
    s.waitForBytesWritten(1000);
    for (int i = 0; i < 600 && !s.canReadLine(); ++i) s.waitForReadyRead(50);
    return QString::fromUtf8(s.readLine()).trimmed();
}

class EcuSimPty : public ::testing::Test {
protected:
    void SetUp() override
    {
        if (!QCoreApplication::instance()) {
            static int argc = 1;
            static char name[] = "test_sim";
            static char* argv[] = {name, nullptr};
            app = new QCoreApplication(argc, argv);
        }
        ASSERT_TRUE(dir.isValid());
        link = dir.filePath("ttyECU");
        control = dir.filePath("ctl");
        proc.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        proc.start(QStringLiteral(TOOLS_DIR "/ecu-sim"), {"--pty", link, "--control", control});
        ASSERT_TRUE(proc.waitForStarted(5000));
        for (int i = 0; i < 1500 && !(QFileInfo(link).isSymLink() && QFileInfo::exists(control)); ++i)
            QThread::msleep(20);
        ASSERT_TRUE(QFileInfo(link).isSymLink());
    }
    void TearDown() override
    {
        if (fd >= 0) close(fd);
        proc.terminate();
        proc.waitForFinished(3000);
    }

    void openLine()
    {
        fd = open(QFile::encodeName(link).constData(), O_RDWR | O_NOCTTY);
        ASSERT_GE(fd, 0);
        termios t{};
        ASSERT_EQ(tcgetattr(fd, &t), 0);
        cfmakeraw(&t);
        cfsetspeed(&t, B57600);
        ASSERT_EQ(tcsetattr(fd, TCSANOW, &t), 0);
        tcflush(fd, TCIOFLUSH);
    }

    QByteArray exchange(const char* hexRequest, int patienceMs = 30000)
    {
        const QByteArray req = QByteArray::fromHex(hexRequest);
        EXPECT_EQ(write(fd, req.constData(), size_t(req.size())), req.size());
        return readFrame(fd, patienceMs);
    }

    QCoreApplication* app = nullptr;
    QTemporaryDir dir;
    QString link, control;
    QProcess proc;
    int fd = -1;
};

} // namespace

TEST_F(EcuSimPty, IdentificationAndLiveOverTheLine)
{
    openLine();
    EXPECT_EQ(exchange("4102032161").toHex().toUpper(),
              QByteArray("42012A210004681502201100084C50472F434E4720534551204F424420454355202020202020202020202069"));

    QLocalSocket ctl;
    ctl.connectToServer(control);
    ASSERT_TRUE(ctl.waitForConnected(2000));
    EXPECT_EQ(controlLine(ctl, "key on"), "ok");
    EXPECT_EQ(controlLine(ctl, "start"), "ok");

    const QByteArray live = exchange("4102030C4C");
    ASSERT_EQ(live.size(), 0x63 + 2);
    EXPECT_EQ(sim::xorOf(live), 0);
    EXPECT_EQ(uint8_t(live[5 + 74]) & 1, 1);          // key bit (field 37)
    const int period = uint8_t(live[5 + 64]) | (uint8_t(live[5 + 65]) << 8);
    EXPECT_GT(period, 0);                              // the engine turns

    // Noise before a frame is skipped; a request with a bad checksum gets no reply.
    EXPECT_EQ(exchange("00FF4102030D4D").size(), 0x15 + 2);
    EXPECT_TRUE(exchange("4102030D4C", 300).isEmpty());
}

TEST_F(EcuSimPty, UnplugRemovesTheLine)
{
    openLine();
    QLocalSocket ctl;
    ctl.connectToServer(control);
    ASSERT_TRUE(ctl.waitForConnected(2000));
    EXPECT_EQ(controlLine(ctl, "unplug"), "ok");
    // The device hangs up under the open descriptor.
    bool hungUp = false;
    for (int i = 0; i < 1500 && !hungUp; ++i) {
        pollfd p{fd, POLLIN, 0};
        hungUp = poll(&p, 1, 20) > 0 && (p.revents & (POLLHUP | POLLERR));
    }
    EXPECT_TRUE(hungUp);
    EXPECT_EQ(controlLine(ctl, "replug"), "ok");
    for (int i = 0; i < 1500 && !QFileInfo::exists(link); ++i) QThread::msleep(20);
    close(fd);
    fd = -1;
    openLine();
    EXPECT_EQ(exchange("4102030D4D").size(), 0x15 + 2);
}

// A master that sends its next request as soon as the reply is in must get
// every reply: the reply leaves only once the ECU is done with the request.
TEST_F(EcuSimPty, BackToBackRequestsAreAllAnswered)
{
    openLine();
    for (int i = 0; i < 12; ++i)
        ASSERT_EQ(exchange("4102030D4D").size(), 0x15 + 2) << "request " << i;
}
