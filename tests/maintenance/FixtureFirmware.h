#pragma once
// The firmware page against the simulated ECU: a base folder of its own with
// the generated templates and the shipped sector table, the shipped message
// table and dictionary, the carried image built as at start-up, and the
// simulated ECU behind the link on the bench's virtual clock. The page sits
// in a parent of its own; the cycle's ticks are run by the test.
#include "core/Globali.h"
#include "core/ImmagineFirmware.h"
#include "core/Lingue.h"
#include "core/Pagine.h"
#include "core/SetCom.h"
#include "cycle/CicloComunicazione.h"
#include "cycle/RicercaEcu.h"
#include "ecu/Assi.h"
#include "ecu/Commutazione.h"
#include "ecu/Mappa.h"
#include "ecu/Modifiche.h"
#include "ecu/TabellaRetta.h"
#include "ecu/TabelleAdattive.h"
#include "files/Archivio.h"
#include "files/FileConfigurazione.h"
#include "maintenance/AggiornamentoFirmware.h"
#include "ui/maintenance/FrmFirmware.h"
#include "sim/Scenario.h"
#include "sim/SimEcu.h"
#include "support/BancoSim.h"
#include "support/FileProva.h"
#include "support/Supporto.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <gtest/gtest.h>
#include <memory>

// The ECU of most cases: the image's version, built two weeks earlier.
inline sim::Scenario ScenarioDataPrecedente()
{
    sim::Scenario s;
    s.idOverride = QByteArray::fromHex("046801022011");
    return s;
}

// Another car: the same ECU model with production data `produzione` (its
// message 5), from a car file written in `cartella`.
inline sim::Scenario ScenarioAltraCentralina(const QTemporaryDir& cartella, const QByteArray& produzione)
{
    sim::Scenario s = ScenarioDataPrecedente();
    const QString file = cartella.filePath(QStringLiteral("B.car"));
    EXPECT_TRUE(ScriviFileProva(file, "[COLL]\r\n" + TramaRisposta(0x30, produzione).toHex().toUpper() + "\r\n"));
    s.configFile = file;
    return s;
}

class FixtureFirmware : public ::testing::Test {
protected:
    void SetUp() override
    {
        AssicuraApplicazione();
        ReimpostaGlobaliProgramma();
        ASSERT_TRUE(dir.isValid());
        ASSERT_NO_FATAL_FAILURE(PreparaCartellaBase(dir.path()));
        ASSERT_TRUE(QFile::copy(QStringLiteral(APP_DIR "/lng/diz.diz"), dir.path() + "/lng/diz.diz"));
        ASSERT_TRUE(QFile::copy(QStringLiteral(APP_DIR "/bin/Flash.ini"), PathFlash));
        ASSERT_TRUE(ScriviFileProva(dir.path() + "/lng/diz.con", "0\r\n"));
        CaricaLingue(dir.path() + "/lng/diz.diz", dir.path() + "/lng/diz.con");
        ASSERT_TRUE(Lingue.DizionarioLetto());
        ASSERT_NO_FATAL_FAILURE(CaricaSetComSpedito());
        IdFirmwareImmagine = LeggiIdFirmwareImmagine(PathFirmware); // no file: the built-in image
        ASSERT_EQ(VersioneFirmware(IdFirmwareImmagine), "04.68 - 15/02/2011");
        principale = std::make_unique<QWidget>();
        principale->resize(1280, 800);
    }
    void TearDown() override
    {
        principale.reset();
        banco.reset();
        ReimpostaGlobaliProgramma();
    }

    // The simulated ECU, then the connection search as the first tick runs it.
    void Avvia(const sim::Scenario& scenario = ScenarioDataPrecedente())
    {
        banco.reset(); // a bench gives its clock and channel back when it goes
        banco = std::make_unique<BancoSim>(scenario);
        InstallaRicercaEcu();
        InstallaAggiornamentoFirmware();
        FlagRicercaEcu = 1;
        Tick();
    }
    sim::SimEcu& ecu() { return banco->ecu(); }

    // One tick of the cycle, then 50 ms of the bench.
    void Tick(int volte = 1)
    {
        for (int i = 0; i < volte; ++i) {
            Timer1Tick();
            banco->Avanza(50);
        }
    }

    FrmFirmware* Pagina()
    {
        if (!pagina) {
            pagina = new FrmFirmware(principale.get());
            pagina->setGeometry(0, 0, 1100, 640);
            principale->show();
            pagina->show();
            QApplication::processEvents();
        }
        return pagina;
    }
    // What the selection of page 13 does.
    void Seleziona() { Pagina()->CaricaVersioneCentralina(Messaggi[MsgIdFirmware].Risposta, IdFirmwareImmagine); }

    static void Clicca(QPushButton* b) { QTest::mouseClick(b, Qt::LeftButton); }

    // Update, the start step's tick, then Ok with the given answers queued.
    EsitoAggiornamento Aggiorna(std::vector<QMessageBox::StandardButton> risposte = {QMessageBox::Yes})
    {
        Seleziona();
        EXPECT_TRUE(pagina->CmdUpdate->isEnabled());
        Clicca(pagina->CmdUpdate);
        Tick();
        EXPECT_EQ(StatoComunicazione, 6);
        EXPECT_TRUE(pagina->CmdOk->isEnabled());
        banco->box.risposte = std::move(risposte);
        Clicca(pagina->CmdOk);
        return pagina->UltimoEsito();
    }
    // Cancel (or the success's own flag), then the reconnection.
    void Riconnetti()
    {
        if (FlagAggiornamentoFirmware != 2)
            Clicca(pagina->CmdCancel);
        Tick(2);
    }
    // The line back, the key off, Cancel and the reconnection: boot mode.
    void DiNuovoInBoot()
    {
        ecu().clearFaults();
        ecu().replug();
        ecu().keyOff();
        Riconnetti();
        ASSERT_TRUE(ecu().bootMode());
    }

    // The ECU's configuration made the customer's own: a map cell and a
    // message 3 field that the factory defaults do not hold, stored.
    void Personalizza()
    {
        ecu().ram().map[17] = static_cast<char>(0x5A);
        ecu().setField(3, 50, ecu().field(3, 50) ^ 0x3);
        ecu().storeRamToNv(false);
        mappaCliente = ecu().ram().map;
        campo3Cliente = ecu().field(3, 50);
        produzione = ecu().messageData(5);
    }
    void ControllaCliente()
    {
        EXPECT_EQ(ecu().ram().map, mappaCliente);
        EXPECT_EQ(ecu().field(3, 50), campo3Cliente);
        EXPECT_EQ(ecu().messageData(5), produzione);
    }

    QTemporaryDir dir;
    RegistroBox box;
    std::unique_ptr<BancoSim> banco;
    std::unique_ptr<QWidget> principale;
    FrmFirmware* pagina = nullptr;
    QByteArray mappaCliente, produzione;
    qint64 campo3Cliente = 0;
};

// The pipe command of a request frame; the ECU command and data of a pipe command 6.
inline int ComandoPipe(const QByteArray& r) { return static_cast<uint8_t>(r.at(2)); }
inline int ComandoEcu(const QByteArray& r) { return ComandoPipe(r) == 6 && r.size() > 11 ? static_cast<uint8_t>(r.at(11)) : -1; }
inline QByteArray TramaEcu(const QByteArray& r) { return r.mid(8); }
// The data bytes of a reply frame.
inline QByteArray DatiDi5(const QByteArray& r) { return r.size() > 6 ? r.mid(5, r.size() - 6) : QByteArray(); }
