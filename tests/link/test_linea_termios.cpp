// The real serial line on a pseudo-terminal: speeds it cannot take are an
// error (never another speed), the port is locked against a second
// process, and the link reports a port it could not open as unanswered.
#include "core/Globali.h"
#include "core/Pipe.h"
#include "link/LineaTermios.h"
#include "support/BancoSim.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <stdlib.h>
#include <unistd.h>

namespace {

// A pseudo-terminal pair; the slave's path stands for the serial device.
struct Pty {
    Pty()
    {
        master = ::posix_openpt(O_RDWR | O_NOCTTY);
        if (master >= 0 && ::grantpt(master) == 0 && ::unlockpt(master) == 0)
            slave = QString::fromLocal8Bit(::ptsname(master));
    }
    ~Pty()
    {
        if (master >= 0)
            ::close(master);
    }
    int master = -1;
    QString slave;
};

TEST(LineaTermios, VelocitaNonSupportataEUnErroreDApertura)
{
    Pty pty;
    ASSERT_FALSE(pty.slave.isEmpty());
    OrologioLinkReale orologio;
    LineaTermios linea(pty.slave, orologio);
    EXPECT_FALSE(linea.Apri(12345));
    EXPECT_FALSE(linea.Aperta());
    EXPECT_TRUE(linea.UltimoErrore().contains("12345")) << qPrintable(linea.UltimoErrore());
    for (int baud : {9600, 19200, 57600, 115200}) {
        EXPECT_TRUE(linea.Apri(baud)) << baud << " " << qPrintable(linea.UltimoErrore());
        linea.Chiudi();
    }
}

TEST(LineaTermios, UnSecondoProcessoNonPuoCondividereLaPorta)
{
    Pty pty;
    ASSERT_FALSE(pty.slave.isEmpty());
    OrologioLinkReale orologio;
    LineaTermios prima(pty.slave, orologio);
    ASSERT_TRUE(prima.Apri(57600)) << qPrintable(prima.UltimoErrore());
    LineaTermios seconda(pty.slave, orologio);
    EXPECT_FALSE(seconda.Apri(57600));
    prima.Chiudi();
    EXPECT_TRUE(seconda.Apri(57600)) << qPrintable(seconda.UltimoErrore());
}

// The link's settings ask for 12345 baud: the port does not open, and the
// program sees an ECU that did not answer (not a line at another speed).
TEST(LineaTermios, IlLinkConUnaVelocitaNonSupportataNonApreLaPorta)
{
    ReimpostaGlobaliCore();
    Pty pty;
    ASSERT_FALSE(pty.slave.isEmpty());
    ImpostazioniLink s;
    s.porte.insert(1, pty.slave);
    s.baud = 12345;
    BancoSim banco(
        [&](int, const QString& d) -> std::unique_ptr<LineaSeriale> {
            return std::make_unique<LineaTermios>(d, banco.OrologioDelLink());
        },
        s);
    EXPECT_FALSE(banco.Connetti(1));
    EXPECT_EQ(StatoEcu, 0);
    EXPECT_EQ(banco.link().Linea(), nullptr);
    EXPECT_TRUE(banco.box.mostrati.empty());
}

} // namespace
