#pragma once
// The setup page on the simulated ECU: shipped tables and templates, a test
// dictionary with the page's marker at entry 100, the bench connected with
// the key off, and the picks and checks the setup tests share.
#include "core/ConfigScale.h"
#include "core/Globali.h"
#include "core/Lingue.h"
#include "core/Pagine.h"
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

#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QLocale>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <memory>

class FixtureConfigSim : public ::testing::Test {
protected:
    void SetUp() override
    {
        PreparaProvaFinestra();
        ASSERT_TRUE(dir.isValid());
        CartellaBase = dir.path();
        ASSERT_TRUE(QDir(dir.path()).mkpath("lng"));
        ASSERT_NO_FATAL_FAILURE(CopiaTemplateSpediti(dir.filePath("lng")));
        CaricaDizionarioProva(dir.path(), LinguaProva("E", 400, "E", 100, "[Frm_Config]"));
        CaricaTabelleSpedite();
        InstallaFileConfigurazione();
        SchedaCorrente = 2;
    }
    void TearDown() override
    {
        pagina.reset();
        banco.reset();
        ReimpostaGlobaliProgramma();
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
    // The page shown offline (no ECU), as when a file is prepared.
    void ApriOffline()
    {
        pagina = std::make_unique<FrmConfig>();
        pagina->resize(800, 600);
        pagina->Carica();
        pagina->show();
        StatoComunicazione = 4;
    }
    // A shipped template picked in the list and loaded by the cycle's tick.
    void CaricaTemplate(const char* t)
    {
        Scegli(pagina->CmbConfSistema, QString::fromLatin1(t));
        ASSERT_EQ(RichiestaPendente, RichiestaCaricaFile);
        Timer1Tick();
        ASSERT_EQ(RichiestaPendente, 0);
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
    std::vector<QString> Box() const { return banco->TestiBox(); }
    std::vector<int> ComandiEcu() const { return banco->ComandiEcu(); }

    QTemporaryDir dir;
    RegistroBox boxSenzaBanco; // the boxes of the cases without the bench
    std::unique_ptr<BancoSim> banco;
    std::unique_ptr<FrmConfig> pagina;
};
