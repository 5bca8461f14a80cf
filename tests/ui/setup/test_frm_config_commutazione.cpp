// The setup page's changeover and gas-end settings: what a pick posts, what
// the refresh shows, and the temperature shift of the delay table.
#include "core/ConfigScale.h"
#include "core/Globali.h"
#include "core/Lingue.h"
#include "core/Pagine.h"
#include "core/SetCom.h"
#include "cycle/CicloComunicazione.h"
#include "cycle/Richieste.h"
#include "ecu/ErroriCompensazioni.h"
#include "ecu/Modifiche.h"
#include "support/FileProva.h"
#include "support/Supporto.h"
#include "ui/setup/FrmConfig.h"
#include "ui/setup/RitardiCommutazione.h"

#include <QComboBox>
#include <QDir>
#include <QLabel>
#include <QLocale>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <memory>

namespace {

using Edits = std::vector<std::tuple<int, int, int>>;

Edits Edit(const ListaModifiche& l)
{
    Edits v;
    for (const Modifica& m : l)
        v.emplace_back(m.Campo, m.Maschera, m.Valore);
    return v;
}

class Commutazione : public ::testing::Test {
protected:
    void SetUp() override
    {
        AssicuraApplicazione();
        QLocale::setDefault(QLocale::c());
        ReimpostaGlobaliCore();
        ReimpostaGlobaliCiclo();
        ReimpostaGlobaliScritture();
        ReimpostaConfigScale();
        TramaRitCom.clear();
        Pagine = ServiziPagine();
        ASSERT_TRUE(dir.isValid());
        CartellaBase = dir.path();
        ASSERT_TRUE(QDir(dir.path()).mkpath("lng"));
        QByteArray diz = "###\r\n#E\r\n";
        for (int i = 0; i < 400; ++i)
            diz += "E " + QByteArray::number(i) + "\r\n";
        ASSERT_TRUE(ScriviFileProva(dir.filePath("diz.diz"), diz));
        ASSERT_TRUE(ScriviFileProva(dir.filePath("diz.con"), "0\r\n"));
        Lingue = ClsLingue();
        Lingue.SetPathDizionario(dir.filePath("diz.diz"));
        Lingue.SetPathAttualeLingua(dir.filePath("diz.con"));
        Lingue.LoadDizionario();
        LeggiSetCom(QStringLiteral(SOURCE_DIR "/data/bin/SetCom.ini"));
        ASSERT_GE(Messaggi.size(), 16u);
        RigheConfigScale = {"[Temperatura di commutazione]", "20|30|40|50",
                            "[Forza commutazione s]", "2|3|5",
                            "[Tempo di sovrapposizione ms]", "100|200|300",
                            "[Ritardo commutazione singoli inj ms]", "0|50|100",
                            "[Tempo AutoCalda s]", "30|60",
                            "[Pressione di fine gas bar]", "800|1200",
                            "[Tempo di fine gas ms]", "2500|5000"};
        SchedaCorrente = 2;
    }
    void TearDown() override
    {
        pagina.reset();
        Pagine = ServiziPagine();
        ReimpostaConfigScale();
        RichiestaPendente = 0;
        TramaRitCom.clear();
    }
    void Crea()
    {
        pagina = std::make_unique<FrmConfig>();
        pagina->resize(800, 600);
        pagina->Carica();
        pagina->show();
    }
    void Scegli(QComboBox* lista, int indice)
    {
        lista->setCurrentIndex(indice);
        emit lista->activated(indice);
    }
    void Libera()
    {
        RichiestaPendente = 0;
        ModificheMessaggio3.clear();
        TramaRitCom.clear();
    }
    int32_t& M3(int k) { return Messaggi[MsgConfigurazione].Valore[static_cast<size_t>(k)]; }

    QTemporaryDir dir;
    std::unique_ptr<FrmConfig> pagina;
    RegistroBox box;
};

TEST_F(Commutazione, ScrittureDelleListe)
{
    struct Caso {
        QComboBox* FrmConfig::*lista;
        int indice;
        int32_t richiesta;
        Edits modifiche;
    };
    const Caso casi[] = {
        {&FrmConfig::CmbSwtchTemp, 2, 16, {{33, 4, 4}, {2, 0, 40}}},
        {&FrmConfig::CmbSwtchTemp, 0, 16, {{33, 4, 4}, {2, 0, 20}}},
        {&FrmConfig::CmbSwtchForce, 0, 7, {{37, 0, 1638375}}},
        {&FrmConfig::CmbSwtchForce, 3, 7, {{37, 0, 5000}}},
        {&FrmConfig::CmbSwitchSovrap, 2, 7, {{5, 0, 300}}},
        {&FrmConfig::CmbTempoSeqInj, 1, 7, {{41, 0, 50}}},
        {&FrmConfig::CmbTempoAutoCalda, 0, 7, {{43, 0, 0}}},
        {&FrmConfig::CmbTempoAutoCalda, 2, 7, {{43, 0, 60}}},
        {&FrmConfig::CmbFineGas, 1, 7, {{33, 128, 1}}},
        {&FrmConfig::CmbFineGas, 0, 7, {{33, 128, 0}}},
        {&FrmConfig::CmbSwtchBar, 0, 7, {{39, 0, 800}}},
        {&FrmConfig::CmbSwtchDelayPress, 0, 7, {{40, 0, 2500}}},
    };
    Crea();
    EXPECT_EQ(pagina->CmbSwtchBar->itemText(0), "0.8");
    for (const Caso& c : casi) {
        QComboBox* lista = pagina.get()->*c.lista;
        SCOPED_TRACE(lista->objectName().toStdString() + " " + std::to_string(c.indice));
        Libera();
        Scegli(lista, c.indice);
        EXPECT_EQ(RichiestaPendente, c.richiesta);
        EXPECT_EQ(Edit(ModificheMessaggio3), c.modifiche);
    }
    EXPECT_TRUE(box.mostrati.empty());

    // A pick while a request is pending changes nothing and puts the list back.
    Libera();
    RichiestaPendente = 9;
    ModificheMessaggio3 = {Modifica{1, 2, 3}};
    pagina->CmbSwitchSovrap->setCurrentIndex(0);
    pagina->AggiornaSelezioni();
    const int prima = pagina->CmbSwitchSovrap->currentIndex();
    Scegli(pagina->CmbSwitchSovrap, 2);
    EXPECT_EQ(RichiestaPendente, 9);
    EXPECT_EQ(Edit(ModificheMessaggio3), (Edits{{2, 3, 1}}));
    EXPECT_EQ(pagina->CmbSwitchSovrap->currentIndex(), prima);
}

TEST_F(Commutazione, LaTemperaturaSpostaUnaCopiaDellaTabella)
{
    Crea();
    Messaggio& m6 = Messaggi[MsgRitardiCommutazione];
    ASSERT_GE(m6.NumeroCampi(), 16);
    const std::array<int32_t, 8> t{0, 10, 30, 50, 60, 70, 80, 90};
    for (size_t k = 0; k < 8; ++k) {
        m6.Valore[2 * k] = t[k];
        m6.Valore[2 * k + 1] = 1000 * static_cast<int32_t>(k) + 1;
    }
    const Messaggio prima = m6;
    Libera();
    Scegli(pagina->CmbSwtchTemp, 2); // 40
    EXPECT_EQ(RichiestaPendente, RichiestaScriviTempCommutazione);
    EXPECT_EQ(m6.Valore, prima.Valore) << "the local message 6 changes only from the ECU's reply";
    Messaggio atteso = prima;
    const std::array<int32_t, 8> spostate{10, 20, 40, 60, 70, 80, 90, 100};
    for (size_t k = 0; k < 8; ++k)
        atteso.Valore[2 * k] = spostate[k];
    EXPECT_EQ(TramaRitCom, TramaRitardi(atteso));

    // Not taken: no frame stored.
    Libera();
    RichiestaPendente = 7;
    Scegli(pagina->CmbSwtchTemp, 3);
    EXPECT_TRUE(TramaRitCom.isEmpty());
}

TEST_F(Commutazione, RinfrescoDelleListe)
{
    Crea();
    M3(33) = 0;     // temperature changeover off: item 0 whatever field 2
    M3(2) = 45;
    M3(37) = 1638375;
    M3(5) = 250;    // between 200 and 300: 300
    M3(41) = 100;
    M3(43) = 0;
    M3(39) = 900;   // 0.9 bar: 1.2
    M3(40) = 2500;
    pagina->AggiornaSelezioni();
    EXPECT_EQ(pagina->CmbSwtchTemp->currentIndex(), 0);
    EXPECT_EQ(pagina->CmbSwtchForce->currentIndex(), 0);
    EXPECT_EQ(pagina->CmbSwitchSovrap->currentText(), "300");
    EXPECT_EQ(pagina->CmbTempoSeqInj->currentText(), "100");
    EXPECT_EQ(pagina->CmbTempoAutoCalda->currentIndex(), 0);
    EXPECT_EQ(pagina->CmbFineGas->currentIndex(), 0);
    EXPECT_EQ(pagina->CmbSwtchBar->currentText(), "1.2");
    EXPECT_EQ(pagina->CmbSwtchDelayPress->currentText(), "2.5");

    M3(33) = 4 | 128;
    M3(37) = 2500;  // no item equals it: none
    M3(5) = 301;    // above the last: none
    M3(43) = 61;    // above the last: none
    M3(40) = 5000;
    pagina->AggiornaSelezioni();
    EXPECT_EQ(pagina->CmbSwtchTemp->currentText(), "50");
    EXPECT_EQ(pagina->CmbSwtchForce->currentIndex(), -1);
    EXPECT_EQ(pagina->CmbSwitchSovrap->currentIndex(), -1);
    EXPECT_EQ(pagina->CmbTempoAutoCalda->currentIndex(), -1);
    EXPECT_EQ(pagina->CmbFineGas->currentIndex(), 1);
    EXPECT_EQ(pagina->CmbSwtchDelayPress->currentText(), "5");

    M3(2) = 51;     // above the last temperature: none
    M3(37) = 3000;
    M3(43) = 30;
    pagina->AggiornaSelezioni();
    EXPECT_EQ(pagina->CmbSwtchTemp->currentIndex(), -1);
    EXPECT_EQ(pagina->CmbSwtchForce->currentText(), "3");
    EXPECT_EQ(pagina->CmbTempoAutoCalda->currentText(), "30");
}

TEST(SpostaTemperature, RiferimentoLimitiECampiOltre)
{
    Messaggio m;
    m.Valore = {0, 1, 10, 2, 30, 3, 50, 4, 60, 5, 70, 6, 80, 7, 90, 8, 77, 99};
    SpostaTemperatureRitardi(40, 2, m);
    EXPECT_EQ(m.Valore, (std::vector<int32_t>{10, 1, 20, 2, 40, 3, 60, 4, 70, 5, 80, 6, 90, 7, 100, 8, 77, 99}));
    SpostaTemperatureRitardi(100, 2, m); // +60: the top pairs clamp to 120
    EXPECT_EQ(m.Valore, (std::vector<int32_t>{70, 1, 80, 2, 100, 3, 120, 4, 120, 5, 120, 6, 120, 7, 120, 8, 77, 99}));
    SpostaTemperatureRitardi(-50, 2, m);
    EXPECT_EQ(m.Valore[0], -20);
    Messaggio corto;
    corto.Valore = {1, 2, 3};
    SpostaTemperatureRitardi(40, 2, corto);
    EXPECT_EQ(corto.Valore, (std::vector<int32_t>{1, 2, 3}));
}

} // namespace
