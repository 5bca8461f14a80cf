// End to end: the main window with the real communication process and the
// simulated ECU of the demo settings. Page 0 is in front, the first tick of
// Timer1 connects by itself, and the close box ends the program through
// state 5 with the process gone.
#include "core/ConfigScale.h"
#include "core/CanalePipe.h"
#include "core/Globali.h"
#include "core/ImmagineFirmware.h"
#include "core/Lingue.h"
#include "core/Pagine.h"
#include "core/SetCom.h"
#include "core/Tempo.h"
#include "cycle/CicloComunicazione.h"
#include "cycle/RicercaEcu.h"
#include "ecu/Assi.h"
#include "ecu/Mappa.h"
#include "support/FileProva.h"
#include "support/ProcessoReale.h"
#include "support/Supporto.h"
#include "ui/shell/Aggiornamento.h"
#include "ui/shell/Finestre.h"
#include "ui/shell/MDIFrm.h"

#include <QFileInfo>
#include <QTemporaryDir>
#include <QTest>
#include <gtest/gtest.h>
#include <memory>

namespace {

TEST(MdiFineAFine, StartsConnectsByItselfAndClosesThroughTheCycle)
{
    const QString trelvo = QStringLiteral(APP_DIR "/bin/Trelvo");
    const QString demo = QStringLiteral(APP_DIR "/bin/LinkDemo.ini");
    ASSERT_TRUE(QFileInfo::exists(trelvo)) << "build the Trelvo target";
    AssicuraApplicazione();
    ImpostaOrologio(nullptr);
    ReimpostaGlobaliProgramma();
    FabbricaFinestreProva = nullptr;
    Timer2InCorso = 0;
    RegistroBox box;
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());

    CartellaBase = dir.path(); // no logo, no port choice: every port, USB first
    ImpostaPercorsi(CartellaBase);
    LeggiSetCom(QStringLiteral(APP_DIR "/bin/SetCom.ini"));
    AttesaPipe_usec = AttesaPipeProcessoReale_usec;
    // The scale lines come before the main window, as at start-up.
    CaricaFileScale(QStringLiteral(APP_DIR "/lng/ConfigScale.ini"), RigheConfigScale);
    ASSERT_FALSE(RigheConfigScale.isEmpty());
    ASSERT_GE(Messaggi.size(), 16u);
    PathFlash = QStringLiteral(APP_DIR "/bin/Flash.ini");
    IdFirmwareImmagine = LeggiIdFirmwareImmagine(QStringLiteral(APP_DIR "/bin/VeskOBDInj468.dvh"));
    Lingue = ClsLingue();
    Lingue.SetPathDizionario(QStringLiteral(APP_DIR "/lng/diz.diz"));
    // The choice of language in the run's own folder: were it missing, the
    // dictionary's load would write one beside the shipped dictionary, in the
    // base folder other runs read.
    ASSERT_TRUE(ScriviFileProva(dir.filePath("diz.con"), "0\r\n"));
    Lingue.SetPathAttualeLingua(dir.filePath("diz.con"));
    Lingue.LoadDizionario();

    qputenv("LINK_INI", demo.toLocal8Bit());
    auto canale = CreaCanaleProcesso();
    ImpostaCanale(canale.get());
    ASSERT_TRUE(canale->Avvia(trelvo));
    qunsetenv("LINK_INI");

    auto mdi = std::make_unique<MDIFrm>();
    FinestraPrincipale = mdi.get();
    mdi->Carica();
    EXPECT_EQ(SchedaCorrente, 0);
    EXPECT_TRUE(Finestre.FrmGenerale->isVisible());
    EXPECT_EQ(FlagRicercaEcu, 1);

    // The timers run the program from here.
    EXPECT_TRUE(QTest::qWaitFor([] { return StatoComunicazione == 2; }, 30000));
    EXPECT_EQ(Messaggi[0].Risposta, IdFirmwareImmagine);
    EXPECT_TRUE(Finestre.FrmGenerale->isVisible());
    EXPECT_FALSE(Finestre.FrmRicercaPorta->isVisible());
    EXPECT_TRUE(mdi->Timer2.isActive());

    // The close box: deferred, then the cycle closes.
    EXPECT_FALSE(mdi->close());
    EXPECT_TRUE(mdi->isVisible());
    EXPECT_TRUE(QTest::qWaitFor([&] { return !mdi->isVisible(); }, 10000));
    EXPECT_EQ(StatoComunicazione, 5);
    EXPECT_FALSE(Finestre.FrmGenerale);
    EXPECT_TRUE(QTest::qWaitFor([&] { return !canale->Attivo(); }, 10000));
    EXPECT_TRUE(box.mostrati.empty()) << (box.mostrati.empty() ? "" : box.mostrati[0].testo.toStdString());

    mdi.reset();
    ImpostaCanale(nullptr);
    Pagine = ServiziPagine();
    ReimpostaGlobaliCiclo();
    FlagChiusura = 0;
}

} // namespace
