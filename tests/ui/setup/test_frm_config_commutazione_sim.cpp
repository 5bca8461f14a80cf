// The setup page's changeover settings and delay table end to end against
// the simulated ECU.
#include "core/ConfigScale.h"
#include "core/Globali.h"
#include "core/Lingue.h"
#include "core/Pagine.h"
#include "core/SetCom.h"
#include "core/Tempo.h"
#include "cycle/CicloComunicazione.h"
#include "cycle/Richieste.h"
#include "ecu/Commutazione.h"
#include "ecu/Mappa.h"
#include "ecu/Modifiche.h"
#include "ecu/Transazione.h"
#include "files/Archivio.h"
#include "files/FileConfigurazione.h"
#include "sim/SimEcu.h"
#include "support/BancoSim.h"
#include "support/FileProva.h"
#include "support/Supporto.h"
#include "ui/setup/FrmConfig.h"
#include "ui/setup/RitardiCommutazione.h"

#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QLocale>
#include <QSet>
#include <QTableWidget>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <gtest/gtest.h>
#include <memory>

namespace {

const char* const TemplateSpediti[] = {"01_lpg_1bar_Rovodu34", "02_lpg_1bar_line", "03_cng_2bar"};

class CommutazioneSim : public ::testing::Test {
protected:
    void SetUp() override
    {
        AssicuraApplicazione();
        QLocale::setDefault(QLocale::c());
        ReimpostaGlobaliCore();
        ReimpostaGlobaliCiclo();
        ReimpostaGlobaliScritture();
        ReimpostaGlobaliCommutazione();
        ReimpostaGlobaliMappa();
        ReimpostaGlobaliArchivio();
        ReimpostaConfigScale();
        Pagine = ServiziPagine();
        ASSERT_TRUE(dir.isValid());
        CartellaBase = dir.path();
        ASSERT_TRUE(QDir(dir.path()).mkpath("lng"));
        for (const char* t : TemplateSpediti)
            ASSERT_TRUE(QFile::copy(QStringLiteral(APP_DIR "/lng/%1.xar").arg(QLatin1String(t)),
                                    dir.filePath(QStringLiteral("lng/%1.xar").arg(QLatin1String(t)))));
        QByteArray diz = "###\r\n#E\r\n";
        for (int i = 0; i < 400; ++i)
            diz += (i == 100 ? QByteArray("[Frm_Config]") : "E " + QByteArray::number(i)) + "\r\n";
        ASSERT_TRUE(ScriviFileProva(dir.filePath("diz.diz"), diz));
        ASSERT_TRUE(ScriviFileProva(dir.filePath("diz.con"), "0\r\n"));
        Lingue = ClsLingue();
        Lingue.SetPathDizionario(dir.filePath("diz.diz"));
        Lingue.SetPathAttualeLingua(dir.filePath("diz.con"));
        Lingue.LoadDizionario();
        LeggiSetCom(QStringLiteral(SOURCE_DIR "/data/bin/SetCom.ini"));
        ASSERT_GE(Messaggi.size(), 16u);
        CaricaFileScale(QStringLiteral(SOURCE_DIR "/data/lng/ConfigScale.ini"), RigheConfigScale);
        LeggiTipo_Inj_SensLevel_Lambda(RigheConfigScale);
        InstallaFileConfigurazione();
        SchedaCorrente = 2;
    }
    void TearDown() override
    {
        pagina.reset();
        banco.reset();
        Pagine = ServiziPagine();
        ReimpostaGlobaliCiclo();
        ReimpostaGlobaliCommutazione();
        ReimpostaConfigScale();
        RichiestaPendente = 0;
    }

    // Connected with the key off; the ECU at 4 cylinders, 4 coils, 1500 rpm,
    // injector type 101; messages 2, 3, 15 and the map block read.
    void Avvia()
    {
        banco = std::make_unique<BancoSim>();
        ASSERT_TRUE(banco->Connetti(0));
        FlagRicercaEcu = 0;
        banco->ecu().keyOff();
        banco->ecu().setField(3, 1, 4);
        banco->ecu().setField(3, 0, 4);
        banco->ecu().setField(3, 3, 10013);
        banco->ecu().setField(3, 4, 101);
        banco->ecu().ram().mapBlock[14] = 0x0F;
        for (int m : {MsgLive, MsgStato, MsgConfigurazione, MsgStrategia})
            ASSERT_TRUE(Transazione::LeggiMessaggio(m));
        ASSERT_EQ(LeggiMappa(MappaCorrezione, MatSoglie), 0);
        Messaggi[MsgProduzione].Valore[6] = 8;
        StatoComunicazione = 2;
        pagina = std::make_unique<FrmConfig>();
        pagina->resize(800, 600);
        pagina->Carica();
        pagina->show();
        pagina->AggiornaSelezioni();
        banco->PulisciTraccia();
    }
    void Scegli(QComboBox* lista, const QString& voce)
    {
        const int i = lista->findText(voce);
        ASSERT_GE(i, 0) << voce.toStdString();
        lista->setCurrentIndex(i);
        emit lista->activated(i);
    }
    void Esegui()
    {
        ASSERT_NE(RichiestaPendente, 0);
        Timer1Tick();
        EXPECT_EQ(RichiestaPendente, 0);
    }
    int64_t Ecu(int m, int f) const { return banco->ecu().get(m, f).value_or(-99999); }
    std::vector<QString> Box() const
    {
        std::vector<QString> v;
        for (const RichiestaBox& b : banco->box.mostrati)
            v.push_back(b.testo);
        return v;
    }
    std::vector<int> ComandiEcu() const
    {
        std::vector<int> c;
        for (const QByteArray& r : banco->Richieste())
            if (r.size() > 2 && static_cast<uint8_t>(r[2]) == 6 && r.size() > 11)
                c.push_back(static_cast<uint8_t>(r[11]));
        return c;
    }

    QTemporaryDir dir;
    RegistroBox boxSenzaBanco; // the boxes of the cases without the bench
    std::unique_ptr<BancoSim> banco;
    std::unique_ptr<FrmConfig> pagina;
};

TEST_F(CommutazioneSim, TemperaturaDiCommutazione)
{
    Avvia();
    for (int k = 0; k < 8; ++k)
        banco->ecu().setField(6, 2 * k, std::array<int, 8>{0, 10, 30, 50, 60, 70, 80, 90}[static_cast<size_t>(k)]);
    ASSERT_TRUE(Transazione::LeggiMessaggio(MsgRitardiCommutazione));
    const int64_t flag = Ecu(3, 33);
    // The delay table the ECU must end with: its temperatures moved to the
    // new changeover temperature, every delay as it was.
    Messaggio atteso = Messaggi[MsgRitardiCommutazione];
    SpostaTemperatureRitardi(40, std::max(pagina->CmbTempZero->currentIndex(), 0), atteso);
    ASSERT_NE(atteso.Valore, Messaggi[MsgRitardiCommutazione].Valore) << "the pick must move the table";
    std::array<int64_t, 8> ritardi{};
    for (int k = 0; k < 8; ++k)
        ritardi[static_cast<size_t>(k)] = Ecu(6, 2 * k + 1);
    Scegli(pagina->CmbSwtchTemp, "40");
    Esegui();
    EXPECT_TRUE(Box().empty());
    EXPECT_EQ(Ecu(3, 2), 40);
    EXPECT_EQ(Ecu(3, 33), flag | 4);
    EXPECT_EQ(pagina->CmbSwtchTemp->currentText(), "40");
    for (int k = 0; k < 8; ++k) {
        EXPECT_EQ(Ecu(6, 2 * k), atteso.Valore[static_cast<size_t>(2 * k)]) << "pair " << k;
        EXPECT_EQ(Ecu(6, 2 * k + 1), ritardi[static_cast<size_t>(k)]) << "pair " << k;
        EXPECT_EQ(Messaggi[MsgRitardiCommutazione].Valore[static_cast<size_t>(2 * k)],
                  atteso.Valore[static_cast<size_t>(2 * k)]) << "read back, pair " << k;
    }
}

TEST_F(CommutazioneSim, TemperaturaNonPresaDallaEcu)
{
    Avvia();
    const int64_t t = Ecu(3, 2), flag = Ecu(3, 33);
    const QString mostrata = pagina->CmbSwtchTemp->currentText();
    ASSERT_TRUE(banco->ecu().addFault(QStringLiteral("cmd=0x11 silent")));
    Scegli(pagina->CmbSwtchTemp, "40");
    Esegui();
    EXPECT_EQ(Box().size(), 1u);
    EXPECT_EQ(Ecu(3, 2), t);
    EXPECT_EQ(Ecu(3, 33), flag);
    EXPECT_EQ(pagina->CmbSwtchTemp->currentText(), mostrata) << "the old temperature shown";
}

TEST_F(CommutazioneSim, PiuSuUnRitardoArrivaAllaEcu)
{
    Avvia();
    const std::array<int, 8> ms{2500, 1000, 2000, 3000, 4000, 5000, 6000, 7000};
    for (int k = 0; k < 8; ++k)
        banco->ecu().setField(6, 2 * k + 1, ms[static_cast<size_t>(k)] / 100); // the ECU counts 100 ms
    ASSERT_TRUE(Transazione::LeggiMessaggio(MsgRitardiCommutazione));
    pagina->AggiornaSelezioni();
    pagina->FrmRitardoCommutazione->show();
    QApplication::setActiveWindow(pagina.get());
    pagina->GrdTemp->setFocus();
    pagina->GrdTemp->setCurrentCell(1, 4);
    OrologioFinto orologio;
    ImpostaOrologio(&orologio);
    // Released while the first step waits: the fake clock does not run the loop's wait itself.
    QTimer::singleShot(0, pagina.get(), [this] { QTest::keyRelease(pagina->GrdTemp, Qt::Key_Plus); });
    QTest::keyPress(pagina->GrdTemp, Qt::Key_Plus);
    ImpostaOrologio(nullptr);
    ASSERT_EQ(RichiestaPendente, RichiestaScriviRitardi);
    Esegui();
    EXPECT_TRUE(Box().empty());
    for (int k = 0; k < 8; ++k)
        EXPECT_EQ(Ecu(6, 2 * k + 1), (k == 3 ? 4000 : ms[static_cast<size_t>(k)]) / 100) << "pair " << k;
    EXPECT_EQ(Messaggi[MsgRitardiCommutazione].Valore[7], 4000);

    // The frame not taken: one box, the ECU unchanged.
    ASSERT_TRUE(banco->ecu().addFault(QStringLiteral("cmd=0x3D silent")));
    pagina->GrdTemp->setCurrentCell(1, 5);
    QTimer::singleShot(0, pagina.get(), [this] { QTest::keyRelease(pagina->GrdTemp, Qt::Key_Plus); });
    ImpostaOrologio(&orologio);
    QTest::keyPress(pagina->GrdTemp, Qt::Key_Plus);
    ImpostaOrologio(nullptr);
    Esegui();
    EXPECT_EQ(Box().size(), 1u);
    EXPECT_EQ(Ecu(6, 9), 40);
}

TEST_F(CommutazioneSim, OgniTemplateSpeditoMostraOgniLista)
{
    pagina = std::make_unique<FrmConfig>();
    pagina->resize(800, 600);
    pagina->Carica();
    pagina->show();
    StatoComunicazione = 4;
    for (const char* t : TemplateSpediti) {
        SCOPED_TRACE(t);
        Scegli(pagina->CmbConfSistema, QString::fromLatin1(t));
        ASSERT_EQ(RichiestaPendente, RichiestaCaricaFile);
        Timer1Tick();
        ASSERT_EQ(RichiestaPendente, 0);
        for (QComboBox* l : {pagina->CmbSwtchTemp, pagina->CmbSwtchForce, pagina->CmbSwitchSovrap,
                             pagina->CmbTempoSeqInj, pagina->CmbTempoAutoCalda, pagina->CmbFineGas,
                             pagina->CmbSwtchBar, pagina->CmbSwtchDelayPress})
            EXPECT_GE(l->currentIndex(), 0) << l->objectName().toStdString();
    }
}

} // namespace
