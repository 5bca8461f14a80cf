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
#include "support/ProcessoReale.h"
#include "support/Supporto.h"
#include "ui/shell/FrmRicercaPorta.h"

#include <QFile>
#include <QFileInfo>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <QTemporaryDir>
#include <functional>
#include <memory>
#include <gtest/gtest.h>

namespace {

// The real channel with a hook on its wait for a reply: `inAttesa` runs once
// the program waits for the reply to a command `comando`, inside that wait.
class CanaleConAzione : public CanalePipe {
public:
    explicit CanaleConAzione(std::unique_ptr<CanalePipe> c) : reale(std::move(c)) {}
    bool Avvia(const QString& programma) override { return reale->Avvia(programma); }
    bool Attivo() override { return reale->Attivo(); }
    bool Scrivi(const QByteArray& trama) override
    {
        ultimoComando = trama.size() > 2 ? static_cast<uint8_t>(trama[2]) : -1;
        return reale->Scrivi(trama);
    }
    QByteArray LeggiDisponibili() override { return reale->LeggiDisponibili(); }
    void AttendiDati(double scadenzaUsec) override
    {
        if (inAttesa && ultimoComando == comando) {
            const auto a = std::move(inAttesa);
            inAttesa = nullptr;
            a();
        }
        reale->AttendiDati(scadenzaUsec);
    }
    bool Terminato() override { return reale->Terminato(); }
    QString StatoUscita() override { return reale->StatoUscita(); }

    int comando = -1;
    std::function<void()> inAttesa;

private:
    std::unique_ptr<CanalePipe> reale;
    int ultimoComando = -1;
};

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
    AttesaPipe_usec = AttesaPipeProcessoReale_usec;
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
// window, pressed while the search waits on the pipe for the reply to its
// first port's opening, puts the program offline.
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
    AttesaPipe_usec = AttesaPipeProcessoReale_usec;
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
    auto canale = std::make_unique<CanaleConAzione>(CreaCanaleProcesso());
    ImpostaCanale(canale.get());
    ASSERT_TRUE(canale->Avvia(trelvo));
    qunsetenv("LINK_INI");

    FrmRicercaPorta finestra;
    canale->comando = CmdPipeApriPorta;
    canale->inAttesa = [&] { QTest::mouseClick(finestra.CmdStop, Qt::LeftButton); };
    InstallaRicercaEcu();
    FlagRicercaEcu = 1;
    Timer1Tick();

    EXPECT_FALSE(canale->inAttesa) << "STOP was not pressed while the search waited for a port's opening";
    EXPECT_EQ(StatoComunicazione, 4);
    EXPECT_EQ(FlagChiusura, 0);
    EXPECT_FALSE(finestra.isVisible());
    EXPECT_TRUE(box.mostrati.empty());

    TerminaProcessoCom();
    ImpostaCanale(nullptr);
    Pagine = ServiziPagine();
}

} // namespace
