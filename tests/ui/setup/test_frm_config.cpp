// The vehicle configuration page: load, captions, list filling, the refresh
// and write protocols, the hidden flag panel, keys, buttons and layout.
#include "core/ConfigScale.h"
#include "core/Globali.h"
#include "core/Lingue.h"
#include "core/Pagine.h"
#include "core/SetCom.h"
#include "cycle/Richieste.h"
#include "ecu/ControlloModifiche.h"
#include "ecu/Modifiche.h"
#include "ecu/Transazione.h"
#include "files/Archivio.h"
#include "sim/SimEcu.h"
#include "support/BancoSim.h"
#include "support/FileProva.h"
#include "support/Supporto.h"
#include "ui/setup/FrmConfig.h"
#include "ui/setup/LayoutConfig.h"
#include "ui/shell/LayoutPrincipale.h"
#include "ui/shell/Twips.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QLocale>
#include <QPushButton>
#include <QTableWidget>
#include <QTemporaryDir>
#include <QTest>
#include <QWheelEvent>
#include <algorithm>
#include <gtest/gtest.h>
#include <memory>

namespace {

// Entry of the page's marker in the fixture's dictionary.
constexpr int Marcatore = 100;

// The lines of a scale file with every list section.
QStringList ScaleProva()
{
    // Every list section the page fills, each followed by its line of '|'-separated items. The
    // last section's value is replaced by some tests to show or hide the delay-table button.
    return {"[Rpm di commutazione]", "800|1000|1500",
            "[Isteresi rpm decelerazione]", "0|100",
            "[Temperatura di commutazione]", "20|30",
            "[Ritardo commutazione s]", "1|2|5",
            "[Forza commutazione s]", "5|10",
            "[Tempo di sovrapposizione ms]", "0|100",
            "[Ritardo commutazione singoli inj ms]", "0|50",
            "[Num Bobine]", "1|2|4",
            "[Tempo AutoCalda s]", "10|20",
            "[Piedistallo Tempo Inj minimo us]", "500|1000",
            "[Pressione di fine gas bar]", "1500|2000|2500",
            "[Tempo di fine gas ms]", "1000|2000",
            "[Tipo sensore pressione]", "A|B",
            "[CmbMinTempGas]", "-10|0",
            "[CmbDeltaMinTempGas]", "1|2",
            "[TabellaRitardi]", "0"};
}

// Each test gets its own base folder and dictionary. Fixed injector, temperature-sensor and
// level-sensor types are set so the lists filled from them have known items. The blink service is
// counted in `lampeggi`, so a test can tell when a write turned the busy indicator on.
class FrmConfigTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        PreparaProvaFinestra();
        ASSERT_TRUE(dir.isValid());
        CartellaBase = dir.path();
        ASSERT_TRUE(QDir(dir.path()).mkpath("lng"));
        // The dictionary must be written before the page is created, because its captions are read
        // when it loads.
        ScriviDizionario(true);
        ASSERT_NO_FATAL_FAILURE(CaricaSetComSpedito());
        RigheConfigScale = ScaleProva();
        TipiIniettore = {TipoIniettore{"Inj A"}, TipoIniettore{""}, TipoIniettore{"Inj C"}};
        TipiSensoreTemp = {TipoSensoreTemp{"T1"}, TipoSensoreTemp{"T2"}};
        TipiSensoreLivello = {TipoSensoreLivello{"L1"}, TipoSensoreLivello{"L2"}};
        Pagine.FrmUpdate_AvviaLampeggio = [this] { ++lampeggi; };
    }
    void TearDown() override
    {
        pagina.reset();
        ChiudiProvaFinestra();
    }

    // Language 0: entry n reads "E n", the page's texts "E:+k"; language 1
    // "I n" and "I:+k". 18/19 and 54/55 are the two-choice items.
    void ScriviDizionario(bool conMarcatore, int lingua = 0)
    {
        // Without the marker every page caption comes out empty, which is what
        // SenzaMarcatoreDidascalieVuote relies on.
        CaricaDizionarioProva(dir.path(), DueLingueProva(400, Marcatore, "[Frm_Config]", conMarcatore, 53), lingua);
    }

    void Crea()
    {
        pagina = std::make_unique<FrmConfig>();
        pagina->resize(800, 600);
        pagina->Carica();
    }

    // A template with the id in its stored reply of message 15 (no line: none).
    void ScriviTemplate(const QString& nome, int id, int lunghezza = 73)
    {
        // A template always has its INFO and BLK_3 lines. The BLK_6 reply is added only for id >=
        // 0, so id -1 means the template has no reply at all.
        QByteArray f = "[INFO]\r\nx\r\n[BLK_3]\r\n4201640E00\r\n";
        if (id >= 0) {
            QByteArray r(lunghezza, '\0');
            r[0] = 0x42;
            r[1] = 0x01;
            r[2] = 0x64;
            r[3] = 0x6E;
            // The id sits in byte 57 of the reply. A reply of 57 bytes or fewer has no id byte,
            // and the page then reads id 0, as the "d" template shows.
            if (lunghezza > 57)
                r[57] = static_cast<char>(id);
            f += "[BLK_6]\r\n" + r.toHex().toUpper() + "\r\n";
        }
        ASSERT_TRUE(ScriviFileProva(dir.filePath("lng/" + nome), f));
    }

    // A real click on a box's indicator (a click beyond its caption's end
    // misses the box, as it would for the user).
    static void Clicca(QCheckBox* c) { QTest::mouseClick(c, Qt::LeftButton, {}, QPoint(6, c->height() / 2)); }

    QCheckBox* Casella(const char* gruppo, int i)
    {
        // Panel boxes are named "<group>_<index>", for example "Check2_0" for bit 0 of message 3
        // field 33.
        return pagina->findChild<QCheckBox*>(QStringLiteral("%1_%2").arg(QLatin1String(gruppo)).arg(i));
    }

    QTemporaryDir dir;
    std::unique_ptr<FrmConfig> pagina;
    RegistroBox box;
    int lampeggi = 0;
};

// --- load and captions ---------------------------------------------------------

TEST_F(FrmConfigTest, CaricamentoDidascalieListePresentazioneTitoliSenzaSelezione)
{
    // The delay-table section's value " 1 " is given with blanks around it. The table button is
    // still shown and the list hidden, so the value is read regardless of the blanks.
    RigheConfigScale.last() = " 1 ";
    Crea();
    struct Caso {
        const char* controllo;
        int offset;
    };
    // Each caption is the page's dictionary entry at marker + offset. Offset 17 is shared by the
    // four buttons checked below.
    const Caso casi[] = {
        {"LblServizi", 1},          {"LblFiloRpm", 2},          {"LblNumBobine", 3},
        {"LblFattorex1x2", 4},      {"LblEmergenza", 5},        {"LblSwtchRpm", 6},
        {"LblSwtchRitardo", 7},     {"LblSwtchTemp", 8},        {"LblSwtchForce", 9},
        {"LblSwitchSovra", 10},     {"LblTempoSeqInj", 11},     {"LblDirSwtich", 12},
        {"LblIsteresi", 13},        {"LblTempoAutoCalda", 14},  {"LblCommutazione", 15},
        {"LblNumCilindri", 16},     {"LblIniettore", 18},       {"LblTipoInj", 19},
        {"LblSens", 20},            {"LblTipoAlim", 21},        {"LblMinOn", 22},
        {"LblTurbo", 23},           {"LblManagGas", 24},        {"LblFineGas", 25},
        {"LblSwtchBar", 26},        {"LblSwtchDelayPress", 27}, {"LblExpert", 31},
        {"LblTipoSensMap", 32},     {"LblTipoSensTemp", 33},    {"LblLivello", 34},
        {"LblTipoLev", 35},         {"LblSogliaTensRpm", 42},   {"LblAnticipo", 47},
        {"LblMonoFuel", 48},        {"LblConfSistema", 51},     {"LblMinTempGas", 52},
        {"LblDeltaMinTempGas", 53},
    };
    for (const Caso& c : casi) {
        auto* l = pagina->findChild<QLabel*>(c.controllo);
        ASSERT_NE(l, nullptr) << c.controllo;
        EXPECT_EQ(l->text(), QStringLiteral("E:+%1").arg(c.offset)) << c.controllo;
    }
    for (const char* b : {"CmdTipoInj", "CmdTipoLev", "CmdSwtchRitardo", "CmdSeqInj"})
        EXPECT_EQ(pagina->findChild<QPushButton*>(b)->text(), "E:+17") << b;
    // The lists follow the captions: the threshold items are +50 and +49.
    EXPECT_EQ(VociLista(pagina->CmbSogliaTensRpm), (QStringList{"E:+50", "E:+49"}));
    // Presentation after the lists: the value " 1 " chooses the table button.
    EXPECT_FALSE(pagina->CmdSwtchRitardo->isHidden());
    EXPECT_TRUE(pagina->CmbSwtchRitardo->isHidden());
    EXPECT_EQ(pagina->GrdTemp->item(0, 0)->text(), "E 23");
    EXPECT_EQ(pagina->GrdTemp->item(1, 0)->text(), "E 24");
    // CmbTempZero is skipped because the page gives it a default pick (index 2); every other list
    // starts with no item chosen.
    for (QComboBox* c : pagina->findChildren<QComboBox*>())
        if (c != pagina->CmbTempZero)
            EXPECT_EQ(c->currentIndex(), -1) << c->objectName().toStdString();
    EXPECT_TRUE(pagina->Frame1->isHidden());
    EXPECT_TRUE(box.mostrati.empty());
}

TEST_F(FrmConfigTest, SenzaMarcatoreDidascalieVuote)
{
    ScriviDizionario(false);
    Crea();
    // Every direct caption is empty except the two sequence-state labels, which do not come from
    // the dictionary.
    for (QLabel* l : pagina->findChildren<QLabel*>())
        if (l->parent() == pagina.get() && l != pagina->LblStatoAnticipoVal && l != pagina->LblStatoAnticipoB)
            EXPECT_TRUE(l->text().isEmpty()) << l->objectName().toStdString();
    EXPECT_TRUE(pagina->CmdTipoInj->text().isEmpty());
    EXPECT_EQ(pagina->Label1->text(), "Config sist.") << "the panel keeps its design texts";
}

TEST_F(FrmConfigTest, CambioLinguaRiempieSenzaSelezioneETitoliGrigliaTradotti)
{
    Crea();
    // A box is ticked first, so the test can confirm that the language change below refills the
    // lists without picks while the panel is left alone.
    Messaggi[3].Valore[33] = 0x01;
    pagina->AggiornaSelezioni();
    ASSERT_TRUE(Casella("Check2", 0)->isChecked());
    pagina->CmbSwtchRpm->setCurrentIndex(1);
    pagina->CmbFiloRpm->setCurrentIndex(1);

    // After the switch the captions, the fixed two-choice items (19/18) and the forced-changeover
    // "no" item all come from language 1. The lists are refilled with no pick, and the delay
    // grid's row titles change too.
    Lingue.SetIdLingua(1);
    pagina->CaricaLingua();
    pagina->RiempiCmbSwtch(RigheConfigScale);
    EXPECT_EQ(pagina->LblServizi->text(), "I:+1");
    EXPECT_EQ(VociLista(pagina->CmbFiloRpm), (QStringList{"I 19", "I 18"}));
    EXPECT_EQ(VociLista(pagina->CmbSwtchForce), (QStringList{"I 19", "5", "10"}));
    EXPECT_EQ(VociLista(pagina->CmbSogliaTensRpm), (QStringList{"I:+50", "I:+49"}));
    for (QComboBox* c : pagina->findChildren<QComboBox*>())
        if (c != pagina->CmbTempZero)
            EXPECT_EQ(c->currentIndex(), -1) << c->objectName().toStdString();
    // The delay table's row titles follow the language at once.
    EXPECT_EQ(pagina->GrdTemp->item(0, 0)->text(), "I 23");
    EXPECT_EQ(pagina->GrdTemp->item(1, 0)->text(), "I 24");
}

// --- filling -------------------------------------------------------------------

TEST_F(FrmConfigTest, RiempimentoDalleSezioni)
{
    struct Caso {
        const char* nome;
        QStringList righe;
        QComboBox* FrmConfig::*lista;
        QStringList voci;
        bool virgola = false;
    };
    // Section names must match exactly, with the same capitals and no trailing blank. A repeated
    // section keeps its last items. The line after a section name is always taken as its items,
    // even when it is empty or is itself a section name.
    const Caso casi[] = {
        {"pressure", {"[Pressione di fine gas bar]", "1500|2000|2500"}, &FrmConfig::CmbSwtchBar, {"1.5", "2", "2.5"}},
        {"pressure, comma", {"[Pressione di fine gas bar]", "1500|2000|2500"}, &FrmConfig::CmbSwtchBar,
         {"1,5", "2", "2,5"}, true},
        {"minimum opening", {"[Piedistallo Tempo Inj minimo us]", "500|1000"}, &FrmConfig::CmbMinOn, {"0.5", "1"}},
        {"forced changeover", {"[Forza commutazione s]", "5|10"}, &FrmConfig::CmbSwtchForce, {"E 19", "5", "10"}},
        {"other capitals", {"[num bobine]", "1|2"}, &FrmConfig::CmbNumBobine, {}},
        {"trailing blank", {"[Num Bobine] ", "1|2"}, &FrmConfig::CmbNumBobine, {}},
        {"twice", {"[Num Bobine]", "1|2", "[Num Bobine]", "4|6"}, &FrmConfig::CmbNumBobine, {"4", "6"}},
        {"empty item line", {"[Num Bobine]", ""}, &FrmConfig::CmbNumBobine, {}},
        {"marker as item line", {"[Num Bobine]", "[Rpm di commutazione]", "1|2"}, &FrmConfig::CmbNumBobine,
         {"[Rpm di commutazione]"}},
        {"text items", {"[Tipo sensore pressione]", "A 2.5|B"}, &FrmConfig::CmbTipoSensMap, {"A 2.5", "B"}},
    };
    Crea();
    for (const Caso& c : casi) {
        SCOPED_TRACE(c.nome);
        // The locale decides the decimal separator of converted items: 1500 gives "1.5" in the C
        // locale and "1,5" in Italian.
        QLocale::setDefault(c.virgola ? QLocale(QLocale::Italian, QLocale::Italy) : QLocale::c());
        // Lists that the lines do not reach keep their items: start empty.
        for (QComboBox* l : pagina->findChildren<QComboBox*>())
            l->clear();
        pagina->RiempiCmbSwtch(c.righe);
        EXPECT_EQ(VociLista(pagina.get()->*c.lista), c.voci);
        EXPECT_TRUE(box.mostrati.empty());
    }
}

TEST_F(FrmConfigTest, MarcatoreInFondoOFileVuotoUnBoxIlRestoPieno)
{
    Crea();
    // A section name on the last line has no item line, which gives one error box. The sections
    // read before it keep their items, and the fixed lists are filled all the same.
    pagina->RiempiCmbSwtch({"[Num Bobine]", "1|2", "[Rpm di commutazione]"});
    ASSERT_EQ(box.mostrati.size(), 1u);
    EXPECT_TRUE(box.mostrati[0].testo.startsWith("Config errorErrorError 002:")) << box.mostrati[0].testo.toStdString();
    EXPECT_EQ(VociLista(pagina->CmbNumBobine), (QStringList{"1", "2"}));
    EXPECT_EQ(VociLista(pagina->CmbTurbo), (QStringList{"E 19", "E 18"}));

    box.mostrati.clear();
    for (QComboBox* l : pagina->findChildren<QComboBox*>())
        l->clear();
    // An empty file also shows one box.
    pagina->RiempiCmbSwtch({});
    EXPECT_EQ(box.mostrati.size(), 1u);
    EXPECT_EQ(pagina->CmbNumBobine->count(), 0);
    // The fixed lists are filled all the same.
    EXPECT_EQ(VociLista(pagina->CmbFiloRpm), (QStringList{"E 19", "E 18"}));
    EXPECT_EQ(VociLista(pagina->CmbswitchDir), (QStringList{"E 55", "E 54"}));
    EXPECT_EQ(VociLista(pagina->CmbFattorex1x2), (QStringList{" x 1", " x 2"}));
    EXPECT_EQ(VociLista(pagina->CmbTipoInj), (QStringList{"Inj A", "", "Inj C"}));
    EXPECT_EQ(VociLista(pagina->CmbTipoSensTemp), (QStringList{"T1", "T2"}));
    EXPECT_EQ(VociLista(pagina->CmbTipoLev), (QStringList{"L1", "L2"}));
    EXPECT_EQ(VociLista(pagina->CmbTempZero), (QStringList{"0", "1", "2", "3", "4", "5", "6", "7"}));
    EXPECT_EQ(pagina->CmbTempZero->currentIndex(), 2);
}

TEST_F(FrmConfigTest, TemplateOrdinatiConIdEIlIllegibileConUnBox)
{
    ScriviTemplate("b.xar", 1);
    ScriviTemplate("A.xar", 1);
    ScriviTemplate("c.xar", -1);
    ScriviTemplate("d.xar", 7, 40); // a short reply: id 0
    // A file that opens but cannot be read.
    ASSERT_TRUE(QFile::link("/proc/self/mem", dir.filePath("lng/e.xar")));
    Crea();
    // Templates are sorted without regard to capitals, so "A" comes before "b", and they are
    // listed without the ".xar" extension. The id list runs parallel to the names.
    EXPECT_EQ(VociLista(pagina->CmbConfSistema), (QStringList{"A", "b", "c", "d", "e"}));
    EXPECT_EQ(VociLista(pagina->CmbConfSistemaId), (QStringList{"1", "1", "-1", "0", "-1"}));
    EXPECT_EQ(box.mostrati.size(), 1u);
    EXPECT_EQ(pagina->CmbConfSistema->currentIndex(), -1);

    // The ECU's id: the first template with it, in both lists; none: nothing.
    Messaggi[15].Valore[47] = 1;
    pagina->AggiornaSelezioni();
    EXPECT_EQ(pagina->CmbConfSistema->currentIndex(), 0);
    EXPECT_EQ(pagina->CmbConfSistemaId->currentIndex(), 0);
    ASSERT_TRUE(Pagine.FrmConfig_CmbConfSistemaIndice);
    EXPECT_EQ(Pagine.FrmConfig_CmbConfSistemaIndice(), 0);
    Messaggi[15].Valore[47] = 0;
    pagina->AggiornaSelezioni();
    EXPECT_EQ(pagina->CmbConfSistema->currentIndex(), 3);
    Messaggi[15].Valore[47] = 9;
    pagina->AggiornaSelezioni();
    EXPECT_EQ(pagina->CmbConfSistema->currentIndex(), -1);
    EXPECT_EQ(pagina->CmbConfSistemaId->currentIndex(), -1);
}

TEST_F(FrmConfigTest, SenzaTemplateListeVuote)
{
    Crea();
    EXPECT_EQ(pagina->CmbConfSistema->count(), 0);
    EXPECT_EQ(pagina->CmbConfSistemaId->count(), 0);
    pagina->AggiornaSelezioni();
    EXPECT_EQ(pagina->CmbConfSistema->currentIndex(), -1);
}

// --- refresh ---------------------------------------------------------------------

TEST(SelezioneListe, PrimoAlmenoIlValore)
{
    struct Caso {
        QStringList voci;
        double valore;
        int indice;
    };
    const Caso casi[] = {
        {{"1400", "1500"}, 1496, 1},
        {{"1400", "1500"}, 1400, 0},
        {{"1400", "1500"}, 1501, -1},   // above the last: none
        {{"E 19", "5", "10"}, 7, 0},    // an item that is no number is taken when reached
        {{"5", "x", "10"}, 7, 1},
        {{}, 3, -1},                    // empty list: none
        {{"0.5", "1"}, 0.7, 1},
    };
    // The first item at least the value is chosen. An item that is not a number is taken as soon
    // as the scan reaches it, so "E 19" wins for 7. A value above every item gives -1.
    for (const Caso& c : casi)
        EXPECT_EQ(IndicePrimoAlmeno(c.voci, c.valore), c.indice) << c.voci.join('|').toStdString() << " " << c.valore;
    // The user's decimal separator.
    QLocale::setDefault(QLocale(QLocale::Italian, QLocale::Italy));
    // Items are parsed with the default locale, so "1,5" reads as 1.5 under the Italian locale.
    EXPECT_EQ(IndicePrimoAlmeno({"1,5", "2,5"}, 2.0), 1);
    QLocale::setDefault(QLocale::c());
}

TEST_F(FrmConfigTest, MessaggiCortiGliAltriControlliImpostatiCheck4Fermo)
{
    ScriviTemplate("a.xar", 3);
    ScriviTemplate("b.xar", 5);
    Crea();
    Casella("Check4", 0)->setChecked(true);
    Casella("Check4", 1)->setChecked(false);
    // Shortening message 3 to 40 values leaves field 49 out. The Check4 boxes then keep whatever
    // state they had instead of being cleared.
    Messaggi[3].Valore.resize(40);
    Messaggi[3].Valore[33] = 0x0F;
    Messaggi[15].Valore.resize(10);
    Messaggi[2].Valore[2] = 0x81;
    bool aggiornamentoDentro = false;
    // This refresh step records whether AggiornamentoInCorso is set while the steps run. The flag
    // must also be false again once the refresh ends.
    pagina->PassiAggiornamento[FrmConfig::PassoStatoAnticipo] = [&] {
        aggiornamentoDentro = pagina->AggiornamentoInCorso;
    };
    pagina->AggiornaSelezioni();
    EXPECT_TRUE(aggiornamentoDentro);
    EXPECT_FALSE(pagina->AggiornamentoInCorso);
    for (int i = 0; i < 8; ++i) {
        // 0x0F in field 33 ticks Check2 boxes 0 to 3. 0x81 in message 2 field 2 ticks Check3 boxes
        // 0 and 7.
        EXPECT_EQ(Casella("Check2", i)->isChecked(), i < 4) << i;
        EXPECT_EQ(Casella("Check3", i)->isChecked(), i == 0 || i == 7) << i;
    }
    EXPECT_TRUE(Casella("Check4", 0)->isChecked()) << "field 49 missing: kept";
    EXPECT_FALSE(Casella("Check4", 1)->isChecked());
    // Field 47 missing counts as a match on the first template.
    EXPECT_EQ(pagina->CmbConfSistema->currentIndex(), 0);
    EXPECT_EQ(RichiestaPendente, 0) << "a refresh posts nothing";
}

TEST_F(FrmConfigTest, CampiMancantiContanoComeUnaCorrispondenza)
{
    // Of two temperature sensors the later has code 1: with no field 45 every
    // type matches and the later decides.
    TipiSensoreTemp = {TipoSensoreTemp{"T1", 0, 5}, TipoSensoreTemp{"T2", 1, 7}};
    Crea();
    Messaggi[3].Valore[45] = 5;
    Messaggi[3].Valore[33] = 0x04;
    Messaggi[3].Valore[2] = 30;
    Messaggi[15].Valore[5] = 0x02;
    Messaggi[15].Valore[3] = 0;
    Messaggi[15].Valore[4] = 2;
    pagina->AggiornaSelezioni();
    ASSERT_EQ(pagina->CmbSwtchTemp->currentText(), "30");
    ASSERT_EQ(pagina->CmbMinTempGas->currentText(), "0");
    ASSERT_EQ(pagina->CmbDeltaMinTempGas->currentText(), "2");
    ASSERT_EQ(pagina->CmbTipoSensTemp->currentIndex(), 0);
    pagina->CmbSwtchRpm->setCurrentIndex(2);

    // Message 3 without field 3 (the speed) and beyond; message 15 without
    // fields 3 to 5.
    Messaggi[3].Valore.resize(3);
    Messaggi[15].Valore.resize(3);
    pagina->AggiornaSelezioni();
    const struct {
        QComboBox* lista;
        int indice;
    } casi[] = {
        {pagina->CmbSwtchRpm, 0},        // the scan's first comparison fails: first item
        {pagina->CmbSwtchTemp, 0},       // the test of bit 2 of field 33 fails: item 0
        {pagina->CmbMinTempGas, 0},      // the test of bit 1 of field 5 fails: item 0 (off)
        {pagina->CmbDeltaMinTempGas, 0}, // the scan's first comparison fails: first item
        {pagina->CmbTipoSensTemp, 1},    // every comparison fails: the last type decides
    };
    for (const auto& c : casi)
        EXPECT_EQ(c.lista->currentIndex(), c.indice) << c.lista->objectName().toStdString();
    EXPECT_FALSE(pagina->AggiornamentoInCorso);
    EXPECT_EQ(RichiestaPendente, 0) << "a refresh posts nothing";
}

TEST_F(FrmConfigTest, PannelloDaiCampi)
{
    Crea();
    // Only the low 8 bits of 0x1FF map to boxes, and -1 in field 49 ticks all eight Check4 boxes.
    // 0x80 in message 2 ticks only Check3 box 7.
    Messaggi[3].Valore[33] = 0x1FF;
    Messaggi[3].Valore[49] = -1;
    Messaggi[2].Valore[2] = 0x80;
    pagina->AggiornaSelezioni();
    for (int i = 0; i < 8; ++i) {
        EXPECT_TRUE(Casella("Check2", i)->isChecked()) << i;
        EXPECT_TRUE(Casella("Check4", i)->isChecked()) << i;
        EXPECT_EQ(Casella("Check3", i)->isChecked(), i == 7) << i;
    }
    EXPECT_EQ(RichiestaPendente, 0);

    // Clearing box 0 of the field 33 group: one edit (field 33, mask 1, value 0).
    pagina->show();
    // The open-panel mark is reset first, so the key opens the panel instead of only clearing a
    // mark left at 1.
    PannelloNascostoAperto = 0;
    pagina->TastoSu(88, 7);
    ASSERT_TRUE(pagina->Frame1->isVisible());
    Clicca(Casella("Check2", 0));
    EXPECT_FALSE(Casella("Check2", 0)->isChecked());
    EXPECT_EQ(RichiestaPendente, RichiestaScriviMessaggio3);
    ASSERT_EQ(ModificheMessaggio3.size(), 1u);
    EXPECT_EQ(ModificheMessaggio3[0].Campo, 33);
    EXPECT_EQ(ModificheMessaggio3[0].Maschera, 1);
    EXPECT_EQ(ModificheMessaggio3[0].Valore, 0);
    // Applying the single edit (mask 1, value 0) to a copy of message 3 turns 0x1FF into 0x1FE and
    // leaves the other bits as they were.
    Messaggio m = Messaggi[3];
    ASSERT_TRUE(ApplicaListaAiValori(m, ModificheMessaggio3));
    EXPECT_EQ(m.Valore[33], 0x1FE);
}

// --- write protocol --------------------------------------------------------------

TEST_F(FrmConfigTest, ProtocolloSulleVentiquattroCaselle)
{
    Crea();
    pagina->show();
    pagina->TastoSu(88, 7);
    struct Gruppo {
        const char* nome;
        int campo;
        int32_t richiesta;
        ListaModifiche* lista;
    };
    const Gruppo gruppi[] = {
        {"Check3", 2, RichiestaScriviMessaggio2, &ModificheMessaggio2},
        {"Check2", 33, RichiestaScriviMessaggio3, &ModificheMessaggio3},
        {"Check4", 49, RichiestaScriviMessaggio3, &ModificheMessaggio3},
    };
    // Each of the 24 boxes is clicked in three states. Another request in the slot or a refresh in
    // progress sets the box straight back and leaves the slot, the edit list and the indicator
    // untouched. Only the free state writes.
    enum Stato { Libero, SlotOccupato, AggiornamentoInCorso };
    for (const Gruppo& g : gruppi)
        for (int i = 0; i < 8; ++i)
            for (Stato s : {SlotOccupato, AggiornamentoInCorso, Libero}) {
                SCOPED_TRACE(std::string(g.nome) + " " + std::to_string(i) + " state " + std::to_string(s));
                QCheckBox* c = Casella(g.nome, i);
                const bool prima = c->isChecked();
                // The edit list is filled with two old edits, so a write can be seen to replace
                // the whole list rather than append to it.
                const ListaModifiche vecchia = {Modifica{5, 7, 0}, Modifica{6, 8, 0}};
                *g.lista = vecchia;
                RichiestaPendente = s == SlotOccupato ? RichiestaLeggiErrori : 0;
                pagina->AggiornamentoInCorso = s == AggiornamentoInCorso;
                lampeggi = 0;
                Clicca(c);
                pagina->AggiornamentoInCorso = false;
                if (s != Libero) {
                    EXPECT_EQ(c->isChecked(), prima) << "set back at once";
                    EXPECT_EQ(RichiestaPendente, s == SlotOccupato ? RichiestaLeggiErrori : 0);
                    EXPECT_EQ(g.lista->size(), 2u) << "the list is not touched";
                    EXPECT_EQ(lampeggi, 0);
                    continue;
                }
                EXPECT_EQ(c->isChecked(), !prima);
                EXPECT_EQ(RichiestaPendente, g.richiesta);
                ASSERT_EQ(g.lista->size(), 1u) << "re-created with the one edit";
                EXPECT_EQ((*g.lista)[0].Campo, g.campo);
                // The edit's mask is the box's bit, 1 << i. Its value is the box's new state: 0
                // when the box was ticked before the click, 1 otherwise.
                EXPECT_EQ((*g.lista)[0].Maschera, 1 << i);
                EXPECT_EQ((*g.lista)[0].Valore, prima ? 0 : 1);
                EXPECT_EQ(lampeggi, 1) << "busy indicator on";
                // The slot is freed so the next click in the free state can post.
                RichiestaPendente = 0;
            }
    EXPECT_TRUE(box.mostrati.empty());
}

TEST_F(FrmConfigTest, ListaDiImpostazioneScrittaSoloDallaListaAperta)
{
    Crea();
    pagina->show();
    int chiamate = 0;
    // The test connects its own writer, so the page's write path can be watched through `chiamate`
    // and the posted edit.
    pagina->CollegaLista(pagina->CmbSwtchRpm, pagina->LblSwtchRpm, [&](int indice) {
        ++chiamate;
        FrmConfig::Scrittura s;
        s.messaggio = 3;
        s.codice = RichiestaScriviMessaggio3;
        s.modifiche = {Modifica{pagina->CmbSwtchRpm->itemText(indice).toInt(), 5, 0}};
        return std::optional<FrmConfig::Scrittura>(s);
    });
    pagina->CmbSwtchRpm->setCurrentIndex(0);
    // The refresh records index 0 as the item shown, which is where a refused pick returns.
    pagina->AggiornaSelezioni(); // remembers index 0 as shown
    pagina->CmbSwtchRpm->setFocus();

    // Wheel and arrow keys on the closed list change nothing.
    QWheelEvent rotella(QPointF(5, 5), pagina->CmbSwtchRpm->mapToGlobal(QPointF(5, 5)), QPoint(), QPoint(0, -120),
                        Qt::NoButton, Qt::NoModifier, Qt::NoScrollPhase, false);
    QApplication::sendEvent(pagina->CmbSwtchRpm, &rotella);
    QTest::keyClick(pagina->CmbSwtchRpm, Qt::Key_Down);
    QTest::keyClick(pagina->CmbSwtchRpm, Qt::Key_End);
    QTest::keyClick(pagina->CmbSwtchRpm, '1');
    EXPECT_EQ(pagina->CmbSwtchRpm->currentIndex(), 0);
    EXPECT_EQ(chiamate, 0);
    EXPECT_EQ(RichiestaPendente, 0);

    // Picked from the list (activated): written.
    pagina->CmbSwtchRpm->setCurrentIndex(2);
    emit pagina->CmbSwtchRpm->activated(2);
    EXPECT_EQ(chiamate, 1);
    // Item 2 of the rpm section is "1500", so the writer posts 1500 to field 5.
    EXPECT_EQ(RichiestaPendente, RichiestaScriviMessaggio3);
    ASSERT_EQ(ModificheMessaggio3.size(), 1u);
    EXPECT_EQ(ModificheMessaggio3[0].Valore, 1500);

    // A pick while the request is pending goes back to the item last taken.
    pagina->CmbSwtchRpm->setCurrentIndex(1);
    emit pagina->CmbSwtchRpm->activated(1);
    EXPECT_EQ(pagina->CmbSwtchRpm->currentIndex(), 2);
    EXPECT_EQ(chiamate, 1);
}

TEST_F(FrmConfigTest, ValoreFuoriCampoMostratoNonInviatoListaIndietro)
{
    Crea();
    pagina->show();
    pagina->CollegaLista(pagina->CmbSwtchRpm, pagina->LblSwtchRpm, [&](int indice) {
        FrmConfig::Scrittura s;
        s.messaggio = 3;
        s.codice = RichiestaScriviMessaggio3;
        s.modifiche = {Modifica{pagina->CmbSwtchRpm->itemText(indice).toInt() * 1000, 43, 0}}; // UB field
        return std::optional<FrmConfig::Scrittura>(s);
    });
    // With this refresh step removed the list shows no item. That gives the refused value's list
    // its "back" position of -1.
    pagina->CmbSwtchRpm->setCurrentIndex(-1);
    pagina->PassiAggiornamento[FrmConfig::PassoSwtchRpm] = nullptr; // the list shows no item
    pagina->AggiornaSelezioni();
    ModificheMessaggio3 = {Modifica{1, 2, 0}};
    pagina->CmbSwtchRpm->setCurrentIndex(1);
    emit pagina->CmbSwtchRpm->activated(1);
    ASSERT_EQ(box.mostrati.size(), 1u);
    // The box text is dictionary entry 364, the picked item's text, and the list's caption (offset
    // 6) in brackets. The slot stays empty and the old edit list survives.
    EXPECT_EQ(box.mostrati[0].testo, "E 364 1000 (E:+6)");
    EXPECT_EQ(RichiestaPendente, 0);
    EXPECT_EQ(ModificheMessaggio3.size(), 1u);
    EXPECT_EQ(ModificheMessaggio3[0].Campo, 2) << "nothing re-created";
    EXPECT_EQ(pagina->CmbSwtchRpm->currentIndex(), -1);
}

// --- keys and buttons ------------------------------------------------------------

TEST_F(FrmConfigTest, AccordoPannelloEF2ConTastiVeri)
{
    Crea();
    std::vector<std::pair<int, int>> f2;
    Pagine.GestioneTastoF2 = [&](int codice, int shift) { f2.emplace_back(codice, shift); };
    pagina->show();
    QApplication::setActiveWindow(pagina.get());
    pagina->CmbTurbo->show();
    pagina->CmbTurbo->setFocus();
    // The panel chord is Ctrl+Alt+Shift with X. The first chord opens the panel and sets
    // PannelloNascostoAperto to 1, and the second closes it and clears the mark.
    const auto accordo = Qt::ControlModifier | Qt::AltModifier | Qt::ShiftModifier;

    QTest::keyClick(pagina->CmbTurbo, Qt::Key_X, accordo);
    EXPECT_TRUE(pagina->Frame1->isVisible());
    EXPECT_EQ(PannelloNascostoAperto, 1);
    QTest::keyClick(pagina->CmbTurbo, Qt::Key_X, accordo);
    EXPECT_FALSE(pagina->Frame1->isVisible());
    EXPECT_EQ(PannelloNascostoAperto, 0);

    // No control with the focus: the page itself gets the keys.
    pagina->CmbTurbo->clearFocus();
    // With no control focused the page itself must get the key. The Y chord also closes the panel.
    QTest::keyClick(pagina.get(), Qt::Key_X, accordo);
    ASSERT_TRUE(pagina->Frame1->isVisible());
    QTest::keyClick(pagina.get(), Qt::Key_Y, accordo);
    EXPECT_FALSE(pagina->Frame1->isVisible());
    EXPECT_EQ(PannelloNascostoAperto, 0);

    // Another page left the mark at 1: the first chord only clears it.
    PannelloNascostoAperto = 1;
    QTest::keyClick(pagina.get(), Qt::Key_X, accordo);
    EXPECT_FALSE(pagina->Frame1->isVisible());
    EXPECT_EQ(PannelloNascostoAperto, 0);
    QTest::keyClick(pagina.get(), Qt::Key_X, accordo);
    EXPECT_TRUE(pagina->Frame1->isVisible());

    // X with only two of the modifiers does nothing to the panel.
    QTest::keyClick(pagina.get(), Qt::Key_X, Qt::ControlModifier | Qt::AltModifier);
    EXPECT_TRUE(pagina->Frame1->isVisible());

    f2.clear();
    // F2 is passed on to the window service as code 113 with no modifier.
    QTest::keyClick(pagina->CmbTurbo, Qt::Key_F2);
    ASSERT_EQ(f2.size(), 1u);
    EXPECT_EQ(f2[0], std::make_pair(113, 0));
}

TEST_F(FrmConfigTest, PulsantiSelezionanoLePagine)
{
    Crea();
    pagina->show();
    std::vector<int> pagine;
    Pagine.MDIFrm_SelezioneScheda = [&](int id) { pagine.push_back(id); };
    // A pending write is posted before the clicks, and the buttons still switch pages, showing
    // they do not check the request slot.
    RichiestaPendente = RichiestaScriviMessaggio3; // the buttons test nothing
    for (QPushButton* b : {pagina->CmdTipoInj, pagina->CmdTipoLev, pagina->CmdSeqInj})
        QTest::mouseClick(b, Qt::LeftButton);
    // Pages are selected in button order: injector type, level type, then sequence.
    EXPECT_EQ(pagine, (std::vector<int>{3, 4, 22}));

    // The delay-table button opens and closes its panel.
    RigheConfigScale.last() = "1";
    pagina->AbilitaTabellaRitardi();
    ASSERT_TRUE(pagina->CmdSwtchRitardo->isVisible());
    QTest::mouseClick(pagina->CmdSwtchRitardo, Qt::LeftButton);
    EXPECT_TRUE(pagina->FrmRitardoCommutazione->isVisible());
    QTest::mouseClick(pagina->CmdSwtchRitardo, Qt::LeftButton);
    EXPECT_FALSE(pagina->FrmRitardoCommutazione->isVisible());
}

// --- layout ------------------------------------------------------------------------

TEST(LayoutConfigTest, NumeriDiEsempio)
{
    // The form is 12000 × 9000 twips and the list height is 315. The absolute numbers pin the
    // design's rows and columns.
    const LayoutConfig l = CalcolaLayoutConfig(12000, 9000, 315);
    EXPECT_EQ(l["LblNumCilindri"], QRectF(240, 600, 4080, 450));
    EXPECT_EQ(l["LblEmergenza"].x(), 240);
    EXPECT_EQ(l["CmbNumCilindri"], QRectF(4350, 540, 1560, 315));
    EXPECT_EQ(l["LblTurbo"].x(), 6240);
    EXPECT_EQ(l["CmbTurbo"].x(), 10350);
    EXPECT_EQ(l["CmbTurbo"].right(), 11910);
    EXPECT_EQ(l["CmbMinOn"].x(), 10320);
    for (const char* t : {"LblCommutazione", "LblIniettore", "LblLivello", "LblManagGas", "LblExpert"}) {
        EXPECT_EQ(l[t].width(), 5700) << t;
        EXPECT_EQ(l[t].height(), 315) << t;
    }
    EXPECT_EQ(l["LblCommutazione"].x(), 210);
    EXPECT_EQ(l["LblIniettore"].x(), 6210);
    EXPECT_EQ(l["CmbTipoInj"], QRectF(9630, 540, 2280, 315));
    EXPECT_EQ(l["CmbConfSistema"].x(), 9630);
    EXPECT_EQ(l["CmbConfSistema"].width(), 2280);
    EXPECT_EQ(l["CmbEmergenza"].y(), 8100);
    EXPECT_EQ(l["CmbTipoSensMap"].y(), 8145);
    EXPECT_EQ(l["LblTipoSensMap"].y(), 8205);
    EXPECT_NEAR(l["LblStatoAnticipoB"].x(), 10350, 1e-6);
    // The state box is 22 % of the 1560 list width, which is 343.2. The sequence button starts 15
    // after it, at 10350 + 343.2 + 15 = 10708.2.
    EXPECT_NEAR(l["LblStatoAnticipoB"].width(), 343.2, 1e-6);
    EXPECT_NEAR(l["CmdSeqInj"].x(), 10708.2, 1e-6);
    EXPECT_NEAR(l["CmdSeqInj"].width(), 1170, 1e-6);
    EXPECT_EQ(l["LblAnticipo"].y(), l["CmdSeqInj"].y());
    EXPECT_NEAR(l["LblSwtchBar"].x(), 6240, 1e-6);
    EXPECT_NEAR(l["CmbSwtchBar"].x(), 8280, 1e-6);
    EXPECT_NEAR(l["LblSwtchDelayPress"].x(), 9060, 1e-6);
    EXPECT_NEAR(l["CmbSwtchDelayPress"].x(), 11100, 1e-6);
    EXPECT_EQ(l["CmdSwtchRitardo"], QRectF(4350, 4860, 1560, 450));
    EXPECT_EQ(l["FrmRitardoCommutazione"], QRectF(4170, 5310, 7200, 2340));
    EXPECT_EQ(l.griglia, QRectF(150, 426, 6900, 1638));
    EXPECT_EQ(l.larghezzeColonne, (std::vector<int>{2542, 545, 545, 545, 545, 545, 545, 545, 545}));
    EXPECT_EQ(l.altezzeRighe, (std::vector<int>{819, 819}));
    EXPECT_EQ(l["CmdTipoInj"], QRectF(6240, 540, 1560, 450));
    EXPECT_EQ(l["CmdTipoLev"].y(), l["CmbTipoLev"].y());
}

TEST(LayoutConfigTest, LAltezzaDelleListeNonSpostaLeRighe)
{
    // A smaller font: every row top stays; a taller list than the gap of the
    // two last right rows pushes only the pressure-sensor row down.
    const LayoutConfig a = CalcolaLayoutConfig(12000, 9000, 315);
    const LayoutConfig b = CalcolaLayoutConfig(12000, 9000, 240);
    // Every control's top is compared between list heights 315 and 240, so the list height never
    // moves a row.
    for (const auto& [nome, r] : a.controlli)
        EXPECT_EQ(r.y(), b[nome].y()) << nome.toStdString();
    // At a 1280-pixel width with 390-high lists, the pressure-sensor row is pushed below the
    // temperature-sensor list. Its caption sits 60 below the list's top.
    const LayoutConfig piccola = CalcolaLayoutConfig(Twips(1280), 8300, 390);
    EXPECT_GE(piccola["CmbTipoSensMap"].y(), piccola["CmbTipoSensTemp"].bottom());
    EXPECT_EQ(piccola["LblTipoSensMap"].y(), piccola["CmbTipoSensMap"].y() + 60);
}

TEST(LayoutConfigTest, StatoLargoQuantoIlTestoELivelloComeIlTipoIniettore)
{
    const LayoutConfig a = CalcolaLayoutConfig(12000, 9000, 315);
    // A text wider than 22 % of the list: the box takes its width, the
    // button starts after it and keeps its right edge.
    const LayoutConfig b = CalcolaLayoutConfig(12000, 9000, 315, 500);
    EXPECT_NEAR(b["LblStatoAnticipoB"].width(), 500, 1e-6);
    EXPECT_NEAR(b["CmdSeqInj"].x(), b["LblStatoAnticipoB"].right() + 15, 1e-6);
    EXPECT_NEAR(b["CmdSeqInj"].right(), a["CmdSeqInj"].right(), 1e-6);
    // A narrower text leaves the row as designed.
    const LayoutConfig c = CalcolaLayoutConfig(12000, 9000, 315, 200);
    for (const char* n : {"LblStatoAnticipoB", "CmdSeqInj"})
        EXPECT_EQ(c[n], a[n]) << n;
    // The level-sensor list as wide as the injector-type list, its caption
    // ending 30 before it; the button keeps its place over the caption.
    EXPECT_EQ(a["CmbTipoLev"].x(), a["CmbTipoInj"].x());
    EXPECT_EQ(a["CmbTipoLev"].width(), a["CmbTipoInj"].width());
    EXPECT_EQ(a["LblTipoLev"].right(), a["LblTipoInj"].right());
    EXPECT_EQ(a["CmdTipoLev"], QRectF(6240, a["CmbTipoLev"].y(), 1560, 450));
}

TEST_F(FrmConfigTest, StatoDellaSequenzaSenzaTestoStretto)
{
    Crea();
    pagina->show();
    for (int punti : {9, 10, 12}) {
        DimFontSchede = punti;
        // Two resizes in a row force a fresh layout at each font size.
        pagina->resize(1246, 577);
        pagina->resize(1246, 578);
        const QFontMetrics fm(pagina->LblStatoAnticipoVal->font());
        // "OFF" with at least the width of a letter to spare.
        EXPECT_GE(pagina->LblStatoAnticipoB->width(), fm.horizontalAdvance("OFF") + fm.averageCharWidth())
            << punti;
        EXPECT_LE(pagina->LblStatoAnticipoB->geometry().right(), pagina->CmdSeqInj->x()) << punti;
    }
}

TEST_F(FrmConfigTest, UnCambioDiCarattereNonSpostaLeRigheNeIlPannello)
{
    Crea();
    pagina->show();
    DimFontSchede = 9;
    pagina->resize(800, 600);
    pagina->resize(801, 601);
    std::map<QString, int> prima;
    // The top of every direct child is recorded before the font change. The pressure-sensor row
    // and the state value are excluded, since a taller list is allowed to push them.
    for (QWidget* w : pagina->findChildren<QWidget*>(Qt::FindDirectChildrenOnly))
        if (w->objectName() != "CmbTipoSensMap" && w->objectName() != "LblTipoSensMap"
            && w->objectName() != "LblStatoAnticipoVal")
            prima[w->objectName()] = w->y();
    const QRect pannello = pagina->Frame1->geometry();
    const QFont carattereCasella = Casella("Check2", 0)->font();
    // After the change to 12 points the lists take the new size. The rows, the panel's geometry
    // and the panel boxes' font all stay as they were.
    DimFontSchede = 12;
    pagina->resize(800, 600);
    for (const auto& [nome, y] : prima)
        EXPECT_EQ(pagina->findChild<QWidget*>(nome)->y(), y) << nome.toStdString();
    EXPECT_EQ(pagina->Frame1->geometry(), pannello);
    EXPECT_EQ(Casella("Check2", 0)->font(), carattereCasella);
    EXPECT_DOUBLE_EQ(pagina->CmbTurbo->font().pointSizeF(), 12);
}

// --- end to end --------------------------------------------------------------------

class FrmConfigBancoTest : public FrmConfigTest {
protected:
    // The bench is connected and the page is the current tab (2) with communication state 2, so
    // written requests run against the simulated ECU.
    void SetUp() override
    {
        FrmConfigTest::SetUp();
        banco = std::make_unique<BancoSim>();
        ASSERT_TRUE(banco->Connetti(0));
        FlagRicercaEcu = 0;
        StatoComunicazione = 2;
        SchedaCorrente = 2;
    }
    void TearDown() override
    {
        pagina.reset();
        banco.reset();
        FrmConfigTest::TearDown();
    }
    // The ECU's flag byte (message 3, field 33) read, the page shown and
    // refreshed with its flag panel open.
    void ApriConFlag(int32_t flag)
    {
        // The flag byte is set in the simulated ECU and read into message 3 before the page
        // exists. The first refresh then shows the ECU's value, and the chord opens the panel for
        // the clicks.
        banco->ecu().setField(3, 33, flag);
        ASSERT_TRUE(Transazione::LeggiMessaggio(MsgConfigurazione));
        Crea();
        pagina->show();
        pagina->AggiornaSelezioni();
        pagina->TastoSu(88, 7);
    }
    std::unique_ptr<BancoSim> banco;
};

TEST_F(FrmConfigBancoTest, CasellaScrittaNellaCentralinaEMostrataDaQuelloCheTiene)
{
    ASSERT_NO_FATAL_FAILURE(ApriConFlag(0x85));
    ASSERT_TRUE(Casella("Check2", 0)->isChecked());

    // Clearing bit 0 of 0x85 posts one edit. Running the request writes 0x84 to the ECU and to
    // message 3, and the boxes show the remaining bits 2 and 7.
    Clicca(Casella("Check2", 0));
    ASSERT_EQ(RichiestaPendente, RichiestaScriviMessaggio3);
    EseguiRichiesta();
    EXPECT_EQ(RichiestaPendente, 0);
    EXPECT_EQ(banco->ecu().get(3, 33), 0x84);
    EXPECT_EQ(Messaggi[3].Valore[33], 0x84);
    EXPECT_FALSE(Casella("Check2", 0)->isChecked());
    EXPECT_TRUE(Casella("Check2", 2)->isChecked());
    EXPECT_TRUE(Casella("Check2", 7)->isChecked());
    EXPECT_TRUE(banco->box.mostrati.empty());
}

TEST_F(FrmConfigBancoTest, ScritturaFallitaCentralinaInvariataCasellaIndietro)
{
    ASSERT_NO_FATAL_FAILURE(ApriConFlag(0x11));
    ASSERT_TRUE(Casella("Check2", 0)->isChecked());
    // The fault silences the command that the message-3 cases use, so the write fails and the ECU
    // keeps 0x11.
    ASSERT_TRUE(banco->ecu().addFault(QStringLiteral("cmd=0x11 silent")));

    Clicca(Casella("Check2", 0));
    ASSERT_EQ(RichiestaPendente, RichiestaScriviMessaggio3);
    EseguiRichiesta();
    EXPECT_EQ(RichiestaPendente, 0);
    EXPECT_EQ(banco->ecu().get(3, 33), 0x11);
    const std::vector<QString> testi = banco->TestiBox();
    EXPECT_NE(std::find(testi.begin(), testi.end(), QStringLiteral("E 29")), testi.end());
    // After the failure the page shows the ECU's value again: box 0 is ticked again, and box 4
    // (bit 4 of 0x11) stays ticked.
    EXPECT_TRUE(Casella("Check2", 0)->isChecked()) << "the box shows what the ECU holds";
    EXPECT_TRUE(Casella("Check2", 4)->isChecked());
}

} // namespace

namespace {

// A setting write that fails leaves the page showing what the ECU holds: the
// dispatcher refreshes the page (in front, or under the injector pop-up).
TEST_F(FrmConfigBancoTest, ScritturaFallitaDiUnImpostazioneRinfrescaLaPagina)
{
    struct Caso {
        int32_t codice;
        const char* guasto; // ECU command that gets no reply (nullptr: none)
        int scheda;
        int aggiornamenti;
    };
    // A failed setting write refreshes the page once when it is in front (tab 2) or under the
    // injector pop-up (tab 3), and not at all on tab 5. The injector-type write refreshes twice
    // because its message-3 part succeeds and message 15 then fails.
    const Caso casi[] = {
        {RichiestaScriviMessaggio3, "cmd=0x11 silent", 2, 1},
        {RichiestaScriviMessaggio3, "cmd=0x11 silent", 3, 1},
        {RichiestaScriviMessaggio3, "cmd=0x11 silent", 5, 0},
        {RichiestaScriviTempCommutazione, "cmd=0x11 silent", 2, 1},
        {RichiestaScriviMessaggio2, "cmd=0x10 silent", 2, 1},
        {RichiestaScriviMessaggio2, nullptr, 2, 0},     // written: no refresh after 27
        // Message 3 written (its writer refreshes), message 15 not (refreshed again).
        {RichiestaScriviTipoIniettori, "cmd=0x6F silent", 3, 2},
        {RichiestaScriviMessaggio15, "cmd=0x6F silent", 5, 0},
    };
    for (const Caso& c : casi) {
        SCOPED_TRACE(std::to_string(c.codice) + " page " + std::to_string(c.scheda));
        banco->ecu().clearFaults();
        if (c.guasto)
            ASSERT_TRUE(banco->ecu().addFault(QString::fromLatin1(c.guasto)));
        int aggiornamenti = 0;
        // Refreshes are counted through the window service instead of running the page's own
        // refresh.
        Pagine.FrmConfig_AggiornaSelezioni = [&] { ++aggiornamenti; };
        SchedaCorrente = c.scheda;
        // All three edit lists are refilled each case, so every request code has edits to send
        // whatever the earlier cases left behind.
        ModificheMessaggio2 = {Modifica{1, 2, 0x40}};
        ModificheMessaggio3 = {Modifica{1, 33, 0x08}};
        ModificheMessaggio15 = {Modifica{2, 47, 0}};
        RichiestaPendente = c.codice;
        EseguiRichiesta();
        EXPECT_EQ(RichiestaPendente, 0);
        EXPECT_EQ(aggiornamenti, c.aggiornamenti);
        // The boxes are cleared so that each case starts with no messages recorded.
        banco->box.mostrati.clear();
    }
}

} // namespace
