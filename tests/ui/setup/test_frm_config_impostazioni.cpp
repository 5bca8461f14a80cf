// The setup page's engine-speed, injector, sensor, fuel, service and
// template settings: what a pick posts, what the refresh shows, the
// refusals, and the whole road to the simulated ECU and back.
#include "core/ConfigScale.h"
#include "core/Globali.h"
#include "core/Lingue.h"
#include "core/Pagine.h"
#include "core/SetCom.h"
#include "cycle/CicloComunicazione.h"
#include "cycle/Richieste.h"
#include "ecu/Commutazione.h"
#include "ecu/Mappa.h"
#include "ecu/Modifiche.h"
#include "ecu/Transazione.h"
#include "files/Archivio.h"
#include "ui/shell/FrmSelezAlim.h"
#include "sim/SimEcu.h"
#include "support/BancoSim.h"
#include "FixturePaginaConfig.h"

#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QListWidget>
#include <QLocale>
#include <QAbstractItemView>
#include <QTemporaryDir>
#include <QTest>
#include <gtest/gtest.h>
#include <memory>

namespace {

constexpr int Marcatore = 100;

// Tests build the page with Crea after SetUp has loaded the dictionary, the set-com data, the
// scale lists and the injector, temperature-sensor and level-sensor tables.
class Impostazioni : public FixturePaginaConfig {
protected:
    void SetUp() override
    {
        ASSERT_NO_FATAL_FAILURE(PreparaCartella());
        // Texts come out as "E n", which the box texts below check.
        CaricaDizionarioProva(dir.path(), LinguaProva("E", 400, "E", Marcatore, "[Frm_Config]", 53));
        ASSERT_NO_FATAL_FAILURE(CaricaSetComSpedito());
        // The engine-speed list holds both 230 and 231 so the cases can show where the written
        // value stops being 65535.
        RigheConfigScale = {"[Rpm di commutazione]", "0|230|231|1400|1500",
                            "[Isteresi rpm decelerazione]", "0|100|200",
                            "[Num Bobine]", "1|2|4|6",
                            "[Piedistallo Tempo Inj minimo us]", "900|1000|2008|2500",
                            "[Tipo sensore pressione]", "A|B|C",
                            "[CmbMinTempGas]", "-10|0|7.5|10",
                            "[CmbDeltaMinTempGas]", "1|2|4"};
        // Two injector types share the name "Dup" with codes 102 and 103, and the last has an
        // empty name. Among the temperature sensors below, T1 and T3 share value 22.
        TipiIniettore = {TipoIniettore{"Inj A", 101, 1500, 30, 70, 0, 0, 2000, 1000},
                         TipoIniettore{"Dup", 102, 1, 2, 3, 0, 0, 800, 4},
                         TipoIniettore{"Dup", 103, 5, 6, 7, 0, 0, 1600, 8},
                         TipoIniettore{"", 104}};
        // The third type's code is not its index.
        TipiSensoreTemp = {TipoSensoreTemp{"T0", 0, 47}, TipoSensoreTemp{"T1", 1, 22}, TipoSensoreTemp{"T2", 1, 10},
                           TipoSensoreTemp{"T3", 3, 22}};
        // L1 brings an option value and six parameters, which a pick writes to fields 26 to 32.
        TipoSensoreLivello l0{"L0"};
        l0.Codice = 10;
        TipoSensoreLivello l1{"L1"};
        l1.Codice = 20;
        l1.Par = {1, 2, 3, 4, 5, 6};
        l1.Opzioni = 32;
        TipiSensoreLivello = {l0, l1};
        // The ECU allows eight cylinders, so the cylinder list has eight items.
        Messaggi[MsgProduzione].Valore[6] = 8;
        SchedaCorrente = 2;
    }
    using FixturePaginaConfig::Scegli;
    // The using declaration above keeps the index overload visible. This overload turns a text
    // into its index and asserts it exists, so a wrong text fails here instead of picking index
    // -1.
    void Scegli(QComboBox* lista, const QString& voce)
    {
        const int i = lista->findText(voce);
        ASSERT_GE(i, 0) << voce.toStdString();
        Scegli(lista, i);
    }
    int32_t& M15(int k) { return Messaggi[MsgStrategia].Valore[static_cast<size_t>(k)]; }
    // The edits posted, as (field, mask, value).
    static std::vector<std::tuple<int, int, int>> Edit(const ListaModifiche& l)
    {
        std::vector<std::tuple<int, int, int>> v;
        for (const Modifica& m : l)
            v.emplace_back(m.Campo, m.Maschera, m.Valore);
        return v;
    }
    // Clears the pending request and all three edit lists a pick can fill, so each case starts
    // with nothing posted.
    void Libera()
    {
        RichiestaPendente = 0;
        ModificheMessaggio3.clear();
        ModificheMessaggio15.clear();
        ModificheMessaggio2.clear();
    }
    // Builds a 73-byte record with the template id at byte 57, written as upper-case hex in a
    // [BLK_6] section; the template lists take their ids from these files.
    void ScriviTemplate(const QString& nome, int id)
    {
        QByteArray r(73, '\0');
        r[0] = 0x42;
        r[1] = 0x01;
        r[2] = 0x64;
        r[3] = 0x6E;
        r[57] = static_cast<char>(id);
        ASSERT_TRUE(ScriviFileProva(dir.filePath("lng/" + nome), "[BLK_6]\r\n" + r.toHex().toUpper() + "\r\n"));
    }

};

// --- engine-speed signal --------------------------------------------------------

TEST_F(Impostazioni, SogliaBobineFattoreInPeriodi)
{
    // Each case sets cylinders, coils and factor in message 3, then picks one item and expects the
    // listed message-3 edits.
    struct Caso {
        int cilindri, bobine, fattore;
        QComboBox* FrmConfig::*lista;
        const char* voce;
        std::vector<std::tuple<int, int, int>> modifiche;
    };
    // With four coils and factor 1, 1500 rpm writes 10013 to fields 3 and 35. Factor 2 halves
    // field 35 to 5006, while two coils halve field 3 instead. Items 0 and 230 both write 65535,
    // and 231 writes 65502.
    const Caso casi[] = {
        {4, 4, 1, &FrmConfig::CmbSwtchRpm, "1500", {{3, 0, 10013}, {35, 0, 10013}}},
        {4, 4, 2, &FrmConfig::CmbSwtchRpm, "1500", {{3, 0, 10013}, {35, 0, 5006}}},
        {4, 4, 1, &FrmConfig::CmbFattorex1x2, " x 2", {{42, 0, 2}, {35, 0, 5000}}},
        {4, 4, 1, &FrmConfig::CmbSwtchRpm, "0", {{3, 0, 65535}, {35, 0, 65535}}},
        {4, 4, 1, &FrmConfig::CmbSwtchRpm, "230", {{3, 0, 65535}, {35, 0, 65535}}},
        {4, 4, 1, &FrmConfig::CmbSwtchRpm, "231", {{3, 0, 65502}, {35, 0, 65502}}},
        {4, 2, 1, &FrmConfig::CmbSwtchRpm, "1500", {{3, 0, 5006}, {35, 0, 10013}}},
        {4, 4, 1, &FrmConfig::CmbNumBobine, "2", {{0, 0, 2}, {3, 0, 5006}}},
        {4, 4, 1, &FrmConfig::CmbSwtchIsteresi, "200", {{34, 0, 200}}},
        {4, 4, 1, &FrmConfig::CmbswitchDir, "E 54", {{33, 2, 1}}},
    };
    Crea();
    for (const Caso& c : casi) {
        SCOPED_TRACE(c.voce);
        Libera();
        M3(1) = c.cilindri;
        M3(0) = c.bobine;
        M3(42) = c.fattore;
        M3(3) = 10013; // shows 1496: the threshold list shows 1500
        pagina->AggiornaSelezioni();
        // 10013 shows as 1500 with four coils and as 1400 with two.
        ASSERT_EQ(pagina->CmbSwtchRpm->currentText(), c.bobine == 4 ? "1500" : "1400");
        // For these lists the written threshold comes from the threshold list, so that list is set
        // to 1500 first.
        if (c.lista == &FrmConfig::CmbNumBobine || c.lista == &FrmConfig::CmbSwtchIsteresi
            || c.lista == &FrmConfig::CmbswitchDir)
            pagina->CmbSwtchRpm->setCurrentIndex(pagina->CmbSwtchRpm->findText("1500"));
        // The member pointer picks this case's list from the page.
        Scegli(pagina.get()->*c.lista, QString::fromLatin1(c.voce));
        EXPECT_EQ(RichiestaPendente, RichiestaScriviMessaggio3);
        EXPECT_EQ(Edit(ModificheMessaggio3), c.modifiche);
    }
    // The signal threshold: message 15, request 54.
    Libera();
    // The signal threshold goes to message 15, field 5, mask 4.
    Scegli(pagina->CmbSogliaTensRpm, 1);
    EXPECT_EQ(RichiestaPendente, RichiestaScriviMessaggio15);
    EXPECT_EQ(Edit(ModificheMessaggio15), (std::vector<std::tuple<int, int, int>>{{5, 4, 1}}));
    EXPECT_TRUE(box.mostrati.empty());
}

TEST_F(Impostazioni, SenzaVoceDiSogliaLaVelocitaMostrataVoceNonInteraRifiutata)
{
    Crea();
    M3(1) = 4;
    M3(0) = 4;
    M3(3) = 10013;
    pagina->AggiornaSelezioni();
    // No item: the speed the refresh shows (1496) for the coil and factor lists.
    pagina->CmbSwtchRpm->setCurrentIndex(-1);
    // With no threshold item selected, coil and factor picks fall back to the speed the refresh
    // computed.
    Scegli(pagina->CmbNumBobine, "2");
    // Two coils with 1496 rpm give 5013 in field 3.
    EXPECT_EQ(Edit(ModificheMessaggio3), (std::vector<std::tuple<int, int, int>>{{0, 0, 2}, {3, 0, 5013}}));
    Libera();
    pagina->CmbSwtchRpm->setCurrentIndex(-1);
    Scegli(pagina->CmbFattorex1x2, 1);
    EXPECT_EQ(Edit(ModificheMessaggio3), (std::vector<std::tuple<int, int, int>>{{42, 0, 2}, {35, 0, 5013}}));
    Libera();

    // An item that is no whole number: the range check's box, nothing posted.
    pagina->CmbSwtchRpm->addItem("1500.5");
    // An item that is not a whole number is refused by the range check.
    Scegli(pagina->CmbSwtchRpm, "1500.5");
    EXPECT_EQ(RichiestaPendente, 0);
    ASSERT_EQ(box.mostrati.size(), 1u);
    EXPECT_EQ(box.mostrati[0].testo, "E 364 1500.5 (E:+6)");
    EXPECT_EQ(pagina->CmbSwtchRpm->currentText(), "1500") << "back to what the page showed";
}

TEST_F(Impostazioni, RinfrescoDelSegnaleGiri)
{
    Crea();
    M3(1) = 4;
    M3(0) = 4;
    // 65535 selects item 0, the item that writes this value (see SogliaBobineFattoreInPeriodi).
    M3(3) = 65535;
    M3(42) = 3;
    // Bit 2 selects direction item 1. Bit 1 disables the hysteresis list and shows the factor list
    // in place of the coil list.
    M3(33) = 0x2 | 0x1;
    M3(34) = 100;
    pagina->AggiornaSelezioni();
    EXPECT_EQ(pagina->CmbSwtchRpm->currentIndex(), 0) << "65535 shows 0";
    EXPECT_EQ(pagina->CmbFattorex1x2->currentIndex(), -1) << "factor 3: none";
    EXPECT_EQ(pagina->CmbswitchDir->currentIndex(), 1);
    EXPECT_FALSE(pagina->CmbSwtchIsteresi->isEnabled()) << "disabled but still showing";
    EXPECT_EQ(pagina->CmbSwtchIsteresi->currentText(), "100");
    EXPECT_EQ(pagina->CmbFiloRpm->currentIndex(), 0);
    EXPECT_TRUE(pagina->CmbFattorex1x2->isVisible());
    EXPECT_FALSE(pagina->CmbNumBobine->isVisible());

    // With both bits clear, hysteresis is enabled, the wire list shows item 1 and the coil list is
    // visible. Three coils select "4", the first item at or above 3.
    M3(33) = 0;
    M3(42) = 2;
    M3(0) = 3;
    pagina->AggiornaSelezioni();
    EXPECT_TRUE(pagina->CmbSwtchIsteresi->isEnabled());
    EXPECT_EQ(pagina->CmbFattorex1x2->currentIndex(), 1);
    EXPECT_EQ(pagina->CmbFiloRpm->currentIndex(), 1);
    EXPECT_FALSE(pagina->CmbFattorex1x2->isVisible());
    EXPECT_TRUE(pagina->CmbNumBobine->isVisible());
    EXPECT_EQ(pagina->CmbNumBobine->currentText(), "4") << "first item at or above 3";
    EXPECT_EQ(RichiestaPendente, 0);
}

TEST_F(Impostazioni, NumeroDiCilindri)
{
    Crea();
    M3(1) = 4;
    M3(0) = 4;
    M3(3) = 10013;
    M3(35) = 4321;
    M3(42) = 2;
    // Fields 16 down to 9 hold 3 and fields 24 down to 17 hold 9, one of each per cylinder.
    for (int i = 0; i < 8; ++i) {
        M3(16 - i) = 3;
        M3(24 - i) = 9;
    }
    pagina->AggiornaSelezioni();
    ASSERT_EQ(VociLista(pagina->CmbNumCilindri).size(), 8);
    // A cylinder pick is not written straight away: it prepares Messaggio3Cilindri and posts the
    // injector request.
    Scegli(pagina->CmbNumCilindri, "6");
    ASSERT_EQ(RichiestaPendente, RichiestaImpostaIniettori);
    const Messaggio& c = Messaggio3Cilindri;
    EXPECT_EQ(c.Valore[3], 10026);
    EXPECT_EQ(c.Valore[0], 6);
    EXPECT_EQ(c.Valore[1], 6);
    // Fields 17 to 24 are cleared. Of fields 16 down to 9, the first six keep 3 and the last two
    // are cleared.
    for (int i = 0; i < 8; ++i) {
        EXPECT_EQ(c.Valore[static_cast<size_t>(24 - i)], 0);
        EXPECT_EQ(c.Valore[static_cast<size_t>(16 - i)], i < 6 ? 3 : 0);
    }
    // Fields outside the cylinder data pass through unchanged.
    EXPECT_EQ(c.Valore[35], 4321);
    EXPECT_EQ(c.Valore[42], 2);
    EXPECT_EQ(TipoRichiestaIniettori, RichiestaNumeroCilindri);
    EXPECT_EQ(ValoreRichiestaIniettori, 6);
    EXPECT_EQ(StatoRichiestoIniettori, 3);

    // Pending: nothing prepared changes.
    Scegli(pagina->CmbNumCilindri, "2");
    // The injector request is still pending, so this pick changes nothing that was prepared.
    EXPECT_EQ(ValoreRichiestaIniettori, 6);
    EXPECT_EQ(Messaggio3Cilindri.Valore[1], 6);

    // Key on: entry 17, refreshed, nothing posted.
    Libera();
    ReimpostaGlobaliCommutazione();
    // With the key on, the pick is refused with the critical box "E 17" and the list goes back to
    // 4.
    Messaggi[MsgLive].Valore[37] = 1;
    Scegli(pagina->CmbNumCilindri, "6");
    ASSERT_EQ(box.mostrati.size(), 1u);
    EXPECT_EQ(box.mostrati[0].testo, "E 17");
    EXPECT_EQ(box.mostrati[0].icona, QMessageBox::Critical);
    EXPECT_EQ(RichiestaPendente, 0);
    EXPECT_EQ(TipoRichiestaIniettori, NessunaRichiestaIniettori);
    EXPECT_EQ(pagina->CmbNumCilindri->currentText(), "4");

    // The ECU allows 4 and holds 6: items 1..4, none selected.
    Messaggi[MsgProduzione].Valore[6] = 4;
    // Six held against four allowed means no item matches, so none is selected.
    M3(1) = 6;
    pagina->AggiornaSelezioni();
    EXPECT_EQ(VociLista(pagina->CmbNumCilindri), (QStringList{"1", "2", "3", "4"}));
    EXPECT_EQ(pagina->CmbNumCilindri->currentIndex(), -1);
    // A count beyond 8 from the ECU bounds the list at 8.
    Messaggi[MsgProduzione].Valore[6] = 40;
    // Larger counts are bounded at eight items.
    pagina->AggiornaSelezioni();
    EXPECT_EQ(pagina->CmbNumCilindri->count(), 8);
}

TEST_F(Impostazioni, FiloRpmConChiaveEGas)
{
    struct Caso {
        bool chiave;
        int richiesto, inUso;
        bool scritto;
    };
    // The wire pick is refused only when the key is on and either status field is nonzero.
    const Caso casi[] = {{true, 3, 0, false}, {true, 0, 3, false}, {true, 0, 0, true}, {false, 3, 3, true}};
    Crea();
    for (const Caso& c : casi) {
        SCOPED_TRACE(std::to_string(c.chiave) + std::to_string(c.richiesto) + std::to_string(c.inUso));
        Libera();
        box.mostrati.clear();
        Messaggi[MsgLive].Valore[37] = c.chiave ? 1 : 0;
        Messaggi[MsgStato].Valore[0] = c.richiesto;
        Messaggi[MsgStato].Valore[1] = c.inUso;
        M3(33) = 0; // rpm wire: coils shown
        pagina->AggiornaSelezioni();
        Scegli(pagina->CmbFiloRpm, 0);
        if (c.scritto) {
            EXPECT_EQ(RichiestaPendente, RichiestaScriviMessaggio3);
            EXPECT_EQ(Edit(ModificheMessaggio3), (std::vector<std::tuple<int, int, int>>{{33, 1, 1}}));
            EXPECT_TRUE(box.mostrati.empty());
        } else {
            EXPECT_EQ(RichiestaPendente, 0);
            ASSERT_EQ(box.mostrati.size(), 1u);
            EXPECT_EQ(box.mostrati[0].testo, "E 16");
            // When refused, the list goes back to item 1, the coil list stays shown with its
            // label, and the factor list stays hidden.
            EXPECT_EQ(pagina->CmbFiloRpm->currentIndex(), 1);
            EXPECT_TRUE(pagina->CmbNumBobine->isVisible());
            EXPECT_TRUE(pagina->LblNumBobine->isVisible());
            EXPECT_FALSE(pagina->CmbFattorex1x2->isVisible());
            EXPECT_FALSE(pagina->LblFattorex1x2->isVisible());
        }
    }
}

// --- injector, sensors, fuel, services -------------------------------------------------

TEST_F(Impostazioni, SceltaConTastiVeriDallaListaAperta)
{
    Crea();
    M3(33) = 0;
    pagina->AggiornaSelezioni();
    QApplication::setActiveWindow(pagina.get());
    // Focus goes to the turbo list so the real key path applies: Alt+Down opens the popup, and the
    // pick goes through its view.
    pagina->CmbTurbo->setFocus();
    // Alt+Down opens the list; Down and Return pick "on" as the user does.
    QTest::keyClick(pagina->CmbTurbo, Qt::Key_Down, Qt::AltModifier);
    QAbstractItemView* vista = pagina->CmbTurbo->view();
    ASSERT_TRUE(vista->isVisible());
    QTest::keyClick(vista, Qt::Key_Down);
    QTest::keyClick(vista, Qt::Key_Return);
    EXPECT_EQ(pagina->CmbTurbo->currentIndex(), 1);
    EXPECT_EQ(RichiestaPendente, RichiestaScriviMessaggio3);
    // Turbo "on" sets bit 64 of field 33.
    EXPECT_EQ(Edit(ModificheMessaggio3), (std::vector<std::tuple<int, int, int>>{{33, 64, 1}}));
}

TEST_F(Impostazioni, ScrittureDelleImpostazioniSemplici)
{
    using E = std::vector<std::tuple<int, int, int>>;
    struct Caso {
        QComboBox* FrmConfig::*lista;
        int indice;
        int messaggio;
        int32_t richiesta;
        E modifiche;
    };
    // Each case gives the list, the index, the message whose edit list to read, the request and
    // the edits. MinTempGas item 0 writes item 1's value with bit 2 of field 5 cleared, and 7.5 is
    // written as 7 with that bit set.
    const Caso casi[] = {
        {&FrmConfig::CmbMinOn, 3, 3, 7, {{36, 0, 2496}}},        // 2.5
        {&FrmConfig::CmbMinOn, 0, 3, 7, {{36, 0, 896}}},         // 0.9
        {&FrmConfig::CmbMinOn, 2, 3, 7, {{36, 0, 2008}}},        // 2.008
        {&FrmConfig::CmbTipoSensMap, 2, 3, 7, {{46, 0, 2}}},
        {&FrmConfig::CmbTipoSensTemp, 2, 3, 7, {{45, 0, 10}}},
        {&FrmConfig::CmbTurbo, 1, 3, 7, {{33, 64, 1}}},
        {&FrmConfig::CmbServizi, 0, 3, 7, {{33, 8, 0}}},
        {&FrmConfig::CmbEmergenza, 1, 3, 7, {{49, 4, 1}}},
        {&FrmConfig::CmbMonoFuel, 1, 2, 27, {{2, 128, 1}}},
        {&FrmConfig::CmbMinTempGas, 0, 15, 54, {{3, 0, -10}, {5, 2, 0}}},
        {&FrmConfig::CmbMinTempGas, 3, 15, 54, {{3, 0, 7}, {5, 2, 1}}},   // 7.5
        {&FrmConfig::CmbDeltaMinTempGas, 2, 15, 54, {{4, 0, 4}}},
        {&FrmConfig::CmbTipoLev, 1, 3, 7, {{25, 0, 20}, {26, 0, 32}, {27, 0, 1}, {28, 0, 2}, {29, 0, 3}, {30, 0, 4},
                                           {31, 0, 5}, {32, 0, 6}}},
    };
    Crea();
    for (const Caso& c : casi) {
        QComboBox* lista = pagina.get()->*c.lista;
        SCOPED_TRACE(lista->objectName().toStdString() + " " + std::to_string(c.indice));
        Libera();
        Scegli(lista, c.indice);
        EXPECT_EQ(RichiestaPendente, c.richiesta);
        // Reads the edit list of the case's message number.
        EXPECT_EQ(Edit(*ListaDelMessaggio(c.messaggio)), c.modifiche);
    }
    // CmbMonoFuel is not followed by a refresh of its own: the dispatcher's 27 refreshes nothing here.
    EXPECT_TRUE(box.mostrati.empty());

    // Item 0 of the minimum temperature without an item 1: refused.
    Libera();
    // Leaves only item 0, so there is no item 1 whose value it could write.
    while (pagina->CmbMinTempGas->count() > 1)
        pagina->CmbMinTempGas->removeItem(1);
    Scegli(pagina->CmbMinTempGas, 0);
    EXPECT_EQ(RichiestaPendente, 0);
    ASSERT_EQ(box.mostrati.size(), 1u);
    EXPECT_EQ(box.mostrati[0].testo, "E 364 E 19 (E:+52)");
}

TEST_F(Impostazioni, RinfrescoDeiSensoriEDelCarburante)
{
    Crea();
    M3(36) = 2496;
    M3(45) = 22;   // T1 (code 1) and T3 (code 3): the later decides
    M3(46) = 3;    // = item count: none
    M3(33) = 8 | 64;
    M3(49) = 4;
    M3(4) = 103;
    M3(25) = 20;
    // Bit 128 of status field 2 selects mono-fuel item 1.
    Messaggi[MsgStato].Valore[2] = 128;
    // Bit 2 of message-15 field 5 turns the minimum gas temperature on, so field 3 decides, and 0
    // shows "0".
    M15(5) = 2;
    M15(3) = 0;
    M15(4) = 3; // between two items: none
    pagina->AggiornaSelezioni();
    // 2496 shows as "2.5".
    EXPECT_EQ(pagina->CmbMinOn->currentText(), "2.5");
    EXPECT_EQ(pagina->CmbTipoSensTemp->currentIndex(), 3);
    EXPECT_EQ(pagina->CmbTipoSensMap->currentIndex(), -1);
    EXPECT_EQ(pagina->CmbServizi->currentIndex(), 1);
    EXPECT_EQ(pagina->CmbTurbo->currentIndex(), 1);
    EXPECT_EQ(pagina->CmbEmergenza->currentIndex(), 1);
    // Code 103 selects item 2, even though that type shares its name with item 1.
    EXPECT_EQ(pagina->CmbTipoInj->currentIndex(), 2);
    EXPECT_EQ(pagina->CmbTipoLev->currentIndex(), 1);
    EXPECT_EQ(pagina->CmbMonoFuel->currentIndex(), 1);
    EXPECT_EQ(pagina->CmbMinTempGas->currentText(), "0");
    EXPECT_EQ(pagina->CmbDeltaMinTempGas->currentIndex(), -1);

    M3(36) = 2008;
    M3(45) = 10;   // T2, code 1: item 1
    M3(46) = -1;
    M3(4) = 999;   // no named type: the list keeps its item
    M3(25) = 77;   // no level type: kept
    M15(5) = 0;
    M15(4) = 4;
    pagina->AggiornaSelezioni();
    EXPECT_EQ(pagina->CmbMinOn->currentText(), "2.008");
    EXPECT_EQ(pagina->CmbTipoSensTemp->currentIndex(), 1);
    EXPECT_EQ(pagina->CmbTipoSensMap->currentIndex(), -1);
    EXPECT_EQ(pagina->CmbTipoInj->currentIndex(), 2);
    EXPECT_EQ(pagina->CmbTipoLev->currentIndex(), 1);
    EXPECT_EQ(pagina->CmbMinTempGas->currentIndex(), 0) << "off whatever field 3 holds";
    EXPECT_EQ(pagina->CmbDeltaMinTempGas->currentText(), "4");

    M3(36) = 9000; // above every item
    M15(5) = 2;
    M15(3) = 7;    // the item 7.5 was written as 7: no item 7
    M3(46) = 0;
    pagina->AggiornaSelezioni();
    EXPECT_EQ(pagina->CmbMinOn->currentIndex(), -1);
    EXPECT_EQ(pagina->CmbMinTempGas->currentIndex(), -1);
    // 0 selects item 0, while -1 and a value equal to the item count select none.
    EXPECT_EQ(pagina->CmbTipoSensMap->currentIndex(), 0);
}

TEST_F(Impostazioni, TipoDiIniettore)
{
    using E = std::vector<std::tuple<int, int, int>>;
    Crea();
    // Either of two types of one name writes the first one's values.
    for (int indice : {1, 2}) {
        Libera();
        // Both items named "Dup" write code 102 and its values; the second type's code 103 never
        // appears.
        Scegli(pagina->CmbTipoInj, indice);
        EXPECT_EQ(RichiestaPendente, RichiestaScriviTipoIniettori);
        // The first "Dup" type's 1, 2 and 3 go to fields 6 to 8, 800 goes to field 36, and 4 goes
        // to message-15 field 0.
        EXPECT_EQ(Edit(ModificheMessaggio3), (E{{4, 0, 102}, {6, 0, 1}, {7, 0, 2}, {8, 0, 3}, {36, 0, 800}}));
        EXPECT_EQ(Edit(ModificheMessaggio15), (E{{0, 0, 4}}));
    }
    EXPECT_TRUE(box.mostrati.empty());

    // Key on: the question; No -> refreshed, nothing posted.
    Libera();
    M3(4) = 101;
    pagina->AggiornaSelezioni();
    // With the key on, the pick needs a Yes/No confirmation, "E 25".
    Messaggi[MsgLive].Valore[37] = 1;
    box.risposte = {QMessageBox::No};
    Scegli(pagina->CmbTipoInj, 1);
    ASSERT_EQ(box.mostrati.size(), 1u);
    EXPECT_EQ(box.mostrati[0].testo, "E 25");
    EXPECT_EQ(box.mostrati[0].pulsanti, QMessageBox::Yes | QMessageBox::No);
    EXPECT_EQ(RichiestaPendente, 0);
    // No puts the list back on the type message 3 holds, code 101.
    EXPECT_EQ(pagina->CmbTipoInj->currentIndex(), 0);

    // Yes, but the slot was taken while the box was open: refreshed, nothing posted.
    box.mostrati.clear();
    // The box handler takes the request slot while the question is open, so after Yes the page
    // finds the slot busy.
    ImpostaGestoreBox([](const RichiestaBox&) {
        RichiestaPendente = RichiestaLeggiMessaggio3;
        return QMessageBox::Yes;
    });
    Scegli(pagina->CmbTipoInj, 1);
    EXPECT_EQ(RichiestaPendente, RichiestaLeggiMessaggio3);
    EXPECT_TRUE(ModificheMessaggio3.empty());
    EXPECT_EQ(pagina->CmbTipoInj->currentIndex(), 0);
    ImpostaGestoreBox(nullptr);
    RegistroBox altro;

    // An empty name: refreshed, nothing posted, no question asked twice.
    Libera();
    Messaggi[MsgLive].Valore[37] = 0;
    // Index 3 has an empty name, so nothing is posted, and with the key off no question is asked.
    Scegli(pagina->CmbTipoInj, 3);
    EXPECT_EQ(RichiestaPendente, 0);
    EXPECT_EQ(pagina->CmbTipoInj->currentIndex(), 0);
}

TEST_F(Impostazioni, StatoAnticipo)
{
    Crea();
    // Four cylinders.
    M3(1) = 4;
    struct Caso {
        std::vector<int32_t> uscite;
        int32_t stato;
        const char* testo;
    };
    // The outputs are message-15 fields 6 to 13, and the state is field 78. The first case departs
    // from identity order only after the fourth output, the second within the first four. Only the
    // second case with state 0 shows ON.
    const Caso casi[] = {
        {{0, 1, 2, 3, 6, 5, 4, 7}, 0, "OFF"},
        {{0, 2, 1, 3, 4, 5, 6, 7}, 0, "ON"},
        {{0, 2, 1, 3, 4, 5, 6, 7}, 1, "OFF"},
        {{0, 2, 1, 3, 4, 5, 6, 7}, 2, "OFF"},
    };
    for (const Caso& c : casi) {
        for (size_t i = 0; i < 8; ++i)
            M15(6 + static_cast<int>(i)) = c.uscite[i];
        M15(78) = c.stato;
        pagina->AggiornaSelezioni();
        EXPECT_EQ(pagina->LblStatoAnticipoVal->text(), c.testo);
        // The box's background fills only when the label reads ON.
        EXPECT_EQ(pagina->LblStatoAnticipoB->autoFillBackground(), QString(c.testo) == "ON");
        // The page registers this hook, and it reports the same state as the label.
        ASSERT_TRUE(Pagine.FrmSeqInj_SonoAnticipato);
        EXPECT_EQ(Pagine.FrmSeqInj_SonoAnticipato(), QString(c.testo) == "ON");
        // The text centred on its box.
        const QRect b = pagina->LblStatoAnticipoB->geometry();
        const QRect t = pagina->LblStatoAnticipoVal->geometry();
        // The text is centred within one pixel on each axis.
        EXPECT_LE(std::abs((t.center() - b.center()).x()), 1);
        EXPECT_LE(std::abs((t.center() - b.center()).y()), 1);
    }
    // The ON colour.
    EXPECT_EQ(pagina->LblStatoAnticipoB->palette().color(QPalette::Window), QColor(0x80, 0xFF, 0x80));

    // The sequence page sets the box through the page's hook.
    ASSERT_TRUE(Pagine.FrmConfig_MostraStatoAnticipo);
    Pagine.FrmConfig_MostraStatoAnticipo(true);
    EXPECT_EQ(pagina->LblStatoAnticipoVal->text(), "ON");
    EXPECT_TRUE(pagina->LblStatoAnticipoB->autoFillBackground());

    // A sequence page that registered its rule first keeps it.
    pagina.reset();
    // The page is destroyed first; a hook set before Crea must then survive the new page.
    Pagine.FrmSeqInj_SonoAnticipato = [] { return true; };
    Crea();
    EXPECT_TRUE(Pagine.FrmSeqInj_SonoAnticipato());
}

// --- templates -------------------------------------------------------------------------

TEST_F(Impostazioni, SceltaDelTemplate)
{
    // Ids 1, 3 and 3, plus a file without a [BLK_6] section, which therefore has no id.
    ScriviTemplate("01_a.xar", 1);
    ScriviTemplate("02_b.xar", 3);
    ScriviTemplate("03_c.xar", 3);
    ASSERT_TRUE(ScriviFileProva(dir.filePath("lng/04_d.xar"), "[INFO]\r\nx\r\n"));
    Crea();
    M15(47) = 3;
    pagina->AggiornaSelezioni();
    EXPECT_EQ(pagina->CmbConfSistema->currentText(), "02_b") << "the first of a shared id";
    EXPECT_EQ(pagina->CmbConfSistemaId->currentIndex(), 1);
    ASSERT_TRUE(Pagine.FrmConfig_PercorsoConfSistema);
    // The hook gives the full path of the selected template.
    EXPECT_EQ(Pagine.FrmConfig_PercorsoConfSistema(), dir.filePath("lng/02_b.xar"));
    M15(47) = 9;
    pagina->AggiornaSelezioni();
    // An id with no file selects nothing in either list.
    EXPECT_EQ(pagina->CmbConfSistema->currentIndex(), -1);
    EXPECT_EQ(pagina->CmbConfSistemaId->currentIndex(), -1);
    EXPECT_EQ(Pagine.FrmConfig_PercorsoConfSistema(), QString()) << "no selection reads nothing";

    // Cancel: refreshed, nothing posted.
    M15(47) = 1;
    pagina->AggiornaSelezioni();
    // The pick asks for OK or Cancel ("E 61"); Cancel puts the list back on the template for id 1.
    box.risposte = {QMessageBox::Cancel};
    Scegli(pagina->CmbConfSistema, 2);
    ASSERT_EQ(box.mostrati.size(), 1u);
    EXPECT_EQ(box.mostrati[0].testo, "E 61");
    EXPECT_EQ(box.mostrati[0].pulsanti, QMessageBox::Ok | QMessageBox::Cancel);
    EXPECT_EQ(RichiestaPendente, 0);
    EXPECT_EQ(pagina->CmbConfSistema->currentIndex(), 0);

    // The file deleted before OK: refreshed, nothing posted, no further box.
    ASSERT_TRUE(QFile::remove(dir.filePath("lng/03_c.xar")));
    // The file goes away between listing and confirming, so there is still no request and no box
    // beyond the confirmation.
    Scegli(pagina->CmbConfSistema, 2);
    EXPECT_EQ(RichiestaPendente, 0);
    // The count includes the Cancel case's box, so this pick showed only its confirmation.
    EXPECT_EQ(box.mostrati.size(), 2u);
    EXPECT_EQ(pagina->CmbConfSistema->currentIndex(), 0);
    EXPECT_EQ(FileDaCaricare, QString());

    // OK: request 18 with the listed file's own path; the title suffix goes.
    SuffissoTitolo = " - [x.car] ";
    // The suffix is cleared when the load is posted.
    Scegli(pagina->CmbConfSistema, 1);
    EXPECT_EQ(RichiestaPendente, RichiestaCaricaFile);
    EXPECT_EQ(FileDaCaricare, dir.filePath("lng/02_b.xar"));
    EXPECT_EQ(SuffissoTitolo, QString());

    // The id list: an item without id writes the id the ECU holds.
    Libera();
    M15(47) = 1;
    // Index 3 shows "-1", an item without an id, so the write keeps the ECU's id 1.
    Scegli(pagina->CmbConfSistemaId, 3);
    ASSERT_EQ(pagina->CmbConfSistemaId->currentText(), "-1");
    EXPECT_EQ(RichiestaPendente, RichiestaScriviMessaggio15);
    EXPECT_EQ(Edit(ModificheMessaggio15), (std::vector<std::tuple<int, int, int>>{{47, 0, 1}}));
    Libera();
    // Item 1 writes id 3.
    Scegli(pagina->CmbConfSistemaId, 1);
    EXPECT_EQ(Edit(ModificheMessaggio15), (std::vector<std::tuple<int, int, int>>{{47, 0, 3}}));
}

TEST_F(Impostazioni, LaFinestraDeiTemplateSiApreSulloStesso)
{
    ScriviTemplate("01_a.xar", 1);
    ScriviTemplate("02_b.xar", 2);
    ScriviTemplate("03_c.xar", 3);
    Crea();
    // The ECU holds id 2.
    M15(47) = 2;
    FrmSelezAlim dialogo;
    auto* lista = dialogo.findChild<QListWidget*>("CmbAlim");
    ASSERT_NE(lista, nullptr);
    // The dialog opens on row 1, the template for id 2, matching the page's list.
    EXPECT_EQ(lista->currentRow(), 1);
    EXPECT_EQ(pagina->CmbConfSistema->currentText(), "02_b");
}

} // namespace
