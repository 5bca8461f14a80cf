#pragma once
// The adaptive windows against the simulated ECU: the shipped message table
// and scale file, a dictionary with the windows' sections, the program
// connected to the bench, the adaptive maps page and the adaptive-correction
// column, and the two timers driven by hand on the bench's virtual clock.
#include "core/ConfigScale.h"
#include "core/Globali.h"
#include "core/Lingue.h"
#include "core/Pagine.h"
#include "core/SetCom.h"
#include "cycle/CicloComunicazione.h"
#include "cycle/Richieste.h"
#include "ecu/Mappa.h"
#include "ecu/Modifiche.h"
#include "ecu/TabelleAdattive.h"
#include "ecu/Transazione.h"
#include "files/Archivio.h"
#include "ui/obd/FrmMapAdat.h"
#include "ui/obd/FrmTuning.h"
#include "sim/Scenario.h"
#include "sim/SimEcu.h"
#include "support/BancoSim.h"
#include "support/FileProva.h"
#include "support/Supporto.h"
#include "support/TracciaEcu.h"
#include "support/ValoriLiveProva.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QComboBox>
#include <QTemporaryDir>
#include <QTest>
#include <gtest/gtest.h>
#include <memory>

// Dictionary entries of the windows' markers in the fixture's dictionary.
inline constexpr int PosMappaVcm = 100;
inline constexpr int PosTuning = 140;
inline constexpr int PosMapObd = 200;

// The car's OBD as the OBD page configures it: protocol 6, the unit at
// 07E80000, status and both trims of bank 1 polled.
inline void ConfiguraObdAuto(sim::SimEcu& e)
{
    e.setField(12, 1, 6);
    const int indirizzo[4] = {0x07, 0xE8, 0x00, 0x00};
    for (int k = 0; k < 4; ++k)
        e.setField(12, 14 + k, indirizzo[k]);
    e.setField(12, 18, 3);
    e.setField(12, 19, 6);
    e.setField(12, 20, 7);
}

class FixtureAdattivo : public ::testing::Test {
protected:
    void SetUp() override
    {
        AssicuraApplicazione();
        ReimpostaGlobaliProgramma();
        // The live values in memory are a connected ECU's unless a case says otherwise.
        ValoriLiveDiEcuCheRisponde();
        MappettaAperta = 0;
        SeparatoreDecimale = QStringLiteral(".");
        ASSERT_TRUE(dir.isValid());
        CartellaBase = dir.path();
        QByteArray diz = "###\r\n#English\r\n";
        for (int i = 0; i < 260; ++i) {
            QByteArray v = "Voce " + QByteArray::number(i);
            if (i == PosMappaVcm)
                v = "[Frm_MappaVcm]";
            else if (i == PosTuning)
                v = "[Frm_Tuning]";
            else if (i == PosMapObd)
                v = "[Frm_MapObd]";
            else if (i > PosMapObd)
                v = "O" + QByteArray::number(i - PosMapObd);
            else if (i > PosTuning)
                v = "T" + QByteArray::number(i - PosTuning);
            else if (i > PosMappaVcm)
                v = "M" + QByteArray::number(i - PosMappaVcm);
            diz += v + "\r\n";
        }
        CaricaDizionarioProva(dir.path(), diz);
        ASSERT_NO_FATAL_FAILURE(CaricaSetComSpedito());
        ASSERT_NO_FATAL_FAILURE(CaricaRigheScaleSpedite());
    }
    void TearDown() override
    {
        mappe.reset();
        tuning.reset();
        banco.reset();
        ReimpostaGlobaliProgramma();
        MappettaAperta = 0;
    }

    // Connected and idle with the messages the windows read, then the two
    // windows loaded with page `pagina` in front.
    void Avvia(int pagina = 18, const sim::Scenario* scenario = nullptr)
    {
        banco = scenario ? std::make_unique<BancoSim>(*scenario) : std::make_unique<BancoSim>();
        StatoComunicazione = 0;
        ASSERT_TRUE(banco->Connetti(0));
        FlagRicercaEcu = 0;
        for (int m : {MsgLive, MsgStato, MsgConfigurazione, MsgCompPressione, MsgObd, MsgObd2})
            ASSERT_TRUE(Transazione::LeggiMessaggio(m)) << m;
        ASSERT_EQ(LeggiMappa(MappaCorrezione, MatSoglie), 0);
        ValoriLiveDiEcuCheRisponde(); // the live block just read, as the polling keeps it
        StatoComunicazione = 2;
        SchedaCorrente = pagina;
        tuning = std::make_unique<FrmTuning>();
        tuning->resize(640, 560);
        tuning->Carica();
        mappe = std::make_unique<FrmMapAdat>();
        mappe->resize(1100, 560);
        if (pagina == 19)
            tuning->show();
        else
            mappe->show();
        QApplication::processEvents();
    }

    // The refresh of the page in front, as the 100 ms timer calls it.
    void Rinfresca()
    {
        if (SchedaCorrente == 18)
            mappe->AggiornaVisualizzazioniMappe();
        tuning->AggiornaVisualizzazioni();
    }
    // The program at work for that long: the 50 ms cycle, the 100 ms refresh.
    void Lavora(double ms)
    {
        for (double t = 0; t < ms; t += 50) {
            banco->Avanza(50);
            Timer1Tick();
            if (int(t / 50) % 2 == 0)
                Rinfresca();
        }
    }
    // The slot's request carried out now.
    void Esegui()
    {
        ASSERT_NE(RichiestaPendente, 0);
        Timer1Tick();
        EXPECT_EQ(RichiestaPendente, 0);
    }
    static void Scegli(QComboBox* lista, int i)
    {
        lista->showPopup();
        QAbstractItemView* v = lista->view();
        QTest::mouseClick(v->viewport(), Qt::LeftButton, {}, v->visualRect(v->model()->index(i, 0)).center());
        QApplication::processEvents();
    }
    sim::SimEcu& Ecu() { return banco->ecu(); }
    // The ECU commands of the trace, in order.
    std::vector<int> ComandiEcu() const
    {
        std::vector<int> v;
        for (const PassoPipe& p : Passi(*banco))
            if (p.ecu >= 0)
                v.push_back(p.ecu);
        return v;
    }

    QTemporaryDir dir;
    std::unique_ptr<BancoSim> banco;
    std::unique_ptr<FrmTuning> tuning;
    std::unique_ptr<FrmMapAdat> mappe;
};
