// End to end: the program's own link starts the real communication process
// with the demo settings the run command uses (the simulated ECU on port 0),
// and one tick of the communication cycle connects by itself and polls.
#include "core/CanalePipe.h"
#include "core/Globali.h"
#include "core/ImmagineFirmware.h"
#include "core/Pagine.h"
#include "core/Pipe.h"
#include "core/SetCom.h"
#include "core/Tempo.h"
#include "cycle/CicloComunicazione.h"
#include "cycle/Polling.h"
#include "cycle/RicercaEcu.h"
#include "ecu/Assi.h"
#include "ecu/Mappa.h"
#include "support/Supporto.h"
#include "ui/shell/FrmRicercaPorta.h"

#include <QFile>
#include <QFileInfo>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

TEST(RicercaEcuTrelvo, IlProgrammaSiConnetteDaSoloAllEcuSimulataDellaDemo)
{
    const QString trelvo = QStringLiteral(APP_DIR "/bin/Trelvo");
    const QString demo = QStringLiteral(APP_DIR "/bin/LinkDemo.ini");
    ASSERT_TRUE(QFileInfo::exists(trelvo)) << "build the Trelvo target";
    ASSERT_TRUE(QFileInfo::exists(demo));
    AssicuraApplicazione();
    ImpostaOrologio(nullptr);
    ReimpostaGlobaliCore();
    ReimpostaGlobaliCiclo();
    ReimpostaGlobaliRicerca();
    ReimpostaGlobaliMappa();
    ReimpostaGlobaliAssi();
    ReimpostaImmagineFirmware();
    Pagine = ServiziPagine();
    RegistroBox box;
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());

    LeggiSetCom(QStringLiteral(APP_DIR "/bin/SetCom.ini"));
    ASSERT_GE(Messaggi.size(), 16u);
    PathFlash = QStringLiteral(APP_DIR "/bin/Flash.ini");
    IdFirmwareImmagine = LeggiIdFirmwareImmagine(QStringLiteral(APP_DIR "/bin/VeskOBDInj468.dvh"));
    PathPortCom = dir.filePath("PortCom.ini"); // none: every port, USB first

    qputenv("LINK_INI", demo.toLocal8Bit());
    auto canale = CreaCanaleProcesso();
    ImpostaCanale(canale.get());
    ASSERT_TRUE(canale->Avvia(trelvo));
    qunsetenv("LINK_INI");

    InstallaRicercaEcu();
    FlagRicercaEcu = 1;
    Timer1Tick(); // the search, then the first polling step

    EXPECT_EQ(StatoComunicazione, 2);
    EXPECT_EQ(FlagChiusura, 0);
    EXPECT_TRUE(box.mostrati.empty()) << (box.mostrati.empty() ? "" : box.mostrati[0].testo.toStdString());
    EXPECT_EQ(Messaggi[MsgIdFirmware].Risposta, IdFirmwareImmagine);
    EXPECT_NE(FattoreRpm, 0);
    EXPECT_EQ(Messaggi[MsgConfigurazione].Risposta.left(4), QByteArray::fromHex("4201") + Messaggi[MsgConfigurazione].Risposta.mid(2, 1) + QByteArray::fromHex("0E"));

    // Polling: the live block is read again at the next tick.
    Messaggi[MsgLive].Risposta.clear();
    Timer1Tick();
    EXPECT_EQ(StatoComunicazione, 2);
    EXPECT_EQ(Messaggi[MsgLive].Risposta.left(4), QByteArray::fromHex("4201630C"));

    TerminaProcessoCom();
    ImpostaCanale(nullptr);
    Pagine = ServiziPagine();
}

// No ECU on any port: the search runs until the STOP button of the real
// window, pressed while the search waits on the pipe, puts the program offline.
TEST(RicercaEcuTrelvo, StopDellaFinestraFermaUnaRicercaSenzaEcu)
{
    const QString trelvo = QStringLiteral(APP_DIR "/bin/Trelvo");
    ASSERT_TRUE(QFileInfo::exists(trelvo)) << "build the Trelvo target";
    AssicuraApplicazione();
    ImpostaOrologio(nullptr);
    ReimpostaGlobaliCore();
    ReimpostaGlobaliCiclo();
    ReimpostaGlobaliRicerca();
    Pagine = ServiziPagine();
    RegistroBox box;
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    LeggiSetCom(QStringLiteral(APP_DIR "/bin/SetCom.ini"));
    PathPortCom = dir.filePath("PortCom.ini");
    QByteArray ini;
    for (int p = 0; p <= 19; ++p)
        ini += "[PORT " + QByteArray::number(p) + "]\nnone\n";
    {
        QFile f(dir.filePath("Link.ini"));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(ini);
    }
    qputenv("LINK_INI", dir.filePath("Link.ini").toLocal8Bit());
    auto canale = CreaCanaleProcesso();
    ImpostaCanale(canale.get());
    ASSERT_TRUE(canale->Avvia(trelvo));
    qunsetenv("LINK_INI");

    FrmRicercaPorta finestra;
    QTimer::singleShot(300, &finestra, [&] { QTest::mouseClick(finestra.CmdStop, Qt::LeftButton); });
    InstallaRicercaEcu();
    FlagRicercaEcu = 1;
    Timer1Tick();

    EXPECT_EQ(StatoComunicazione, 4);
    EXPECT_EQ(FlagChiusura, 0);
    EXPECT_FALSE(finestra.isVisible());
    EXPECT_TRUE(box.mostrati.empty());

    TerminaProcessoCom();
    ImpostaCanale(nullptr);
    Pagine = ServiziPagine();
}

} // namespace
