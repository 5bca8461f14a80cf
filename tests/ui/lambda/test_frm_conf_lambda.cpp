// The lambda page as a window: list filling, captions, the picks with their
// guards and edit lists, the refresh from the messages, fonts and layout.
#include "core/ConfigScale.h"
#include "core/Globali.h"
#include "core/Lingue.h"
#include "core/Pagine.h"
#include "core/SetCom.h"
#include "cycle/Richieste.h"
#include "ecu/Modifiche.h"
#include "support/FileProva.h"
#include "support/Inchiostro.h"
#include "support/Supporto.h"
#include "ui/lambda/FrmConfLambda.h"
#include "ui/shell/LayoutPrincipale.h"
#include "ui/shell/Twips.h"

#include <QAbstractItemView>
#include <QComboBox>
#include <QDir>
#include <QLabel>
#include <QLineEdit>
#include <QLocale>
#include <QTableWidget>
#include <QTemporaryDir>
#include <QTest>
#include <gtest/gtest.h>
#include <memory>

namespace {

constexpr int Marcatore = 100;

// Each test gets a fresh page built on a temporary two-language dictionary. The status bar hooks
// are replaced so that every call lands in `barra` as a word, in call order.
class FrmConfLambdaTest : public ::testing::Test {
protected:
    // The temporary folder must exist before the dictionary is written into it. The tables are
    // loaded after the dictionary. The test needs at least 71 lambda fields because the tests read
    // and write field 70 of that message.
    void SetUp() override
    {
        PreparaProvaFinestra(); // the decimal point "."
        ASSERT_TRUE(dir.isValid());
        ScriviDizionario(true);
        ASSERT_NO_FATAL_FAILURE(CaricaTabelleSpedite());
        ASSERT_GE(Messaggi[MsgLambda].NumeroCampi(), 71);
        // These hooks record "visibili"/"nascoste" and "stretch" instead of touching a real status
        // bar. The preset tests compare that sequence.
        Pagine.FrmBar_LambdaVisibile = [this](bool v) { barra.push_back(v ? "visibili" : "nascoste"); };
        Pagine.FrmBar_StretchBarra = [this] { barra.push_back("stretch"); };
        // A pending request makes every pick a no-op (see GuardieDelleScelte), so each test starts
        // with none.
        RichiestaPendente = 0;
    }
    void TearDown() override
    {
        // The page is destroyed first, while the window test setup that ChiudiProvaFinestra ends
        // is still open.
        pagina.reset();
        ChiudiProvaFinestra();
    }

    // Language 0: entry n reads "E n", the page's texts "E:+k"; language 1
    // "I n" and "I:+k".
    void ScriviDizionario(bool conMarcatore, int lingua = 0)
    {
        // `lingua` picks which of the two languages is loaded. With `conMarcatore` false the page
        // section lacks Marcatore, and the captions then come out empty (see
        // DizionarioSenzaMarcatoreDidascalieVuote).
        CaricaDizionarioProva(dir.path(), DueLingueProva(200, Marcatore, "[Frm_ConfLambda]", conMarcatore, 16), lingua);
    }

    void Crea()
    {
        // The size is fixed before Carica. The show and the exposure wait come after, so
        // visibility and geometry checks see a real window.
        pagina = std::make_unique<FrmConfLambda>();
        pagina->resize(780, 540);
        pagina->Carica();
        pagina->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(pagina.get()));
    }

    // This returns a reference straight into the message the page reads at refresh. The index must
    // be below the message's current size, which Messaggio11CortoSalta shrinks to 40.
    static int32_t& Campo(int m, int f) { return Messaggi[static_cast<size_t>(m)].Valore[static_cast<size_t>(f)]; }

    // The user picks item i from the open list (mouse on the list's view).
    static void Scegli(QComboBox* lista, int i) { ScegliConClic(lista, i); }

    // These are the texts of the message boxes shown so far, in the order they appeared.
    std::vector<QString> TestiBox() const { return box.Testi(); }

    // Everything the refresh writes, to compare two refreshes.
    QStringList Fotografia() const
    {
        // For each list the snapshot records name, index, enabled and visibility. Line edits give
        // name, text and enabled. Every grid gives every cell's text, assuming each cell holds an
        // item. The emulation grid's tag and the OBD label's visibility close it.
        QStringList f;
        for (QComboBox* c : pagina->findChildren<QComboBox*>())
            f << QStringLiteral("%1 %2 %3 %4").arg(c->objectName()).arg(c->currentIndex()).arg(c->isEnabled()).arg(
                c->isVisibleTo(pagina.get()));
        for (QLineEdit* t : pagina->findChildren<QLineEdit*>())
            f << t->objectName() + " " + t->text() + QString::number(t->isEnabled());
        for (QTableWidget* g : pagina->findChildren<QTableWidget*>())
            for (int r = 0; r < g->rowCount(); ++r)
                for (int c = 0; c < g->columnCount(); ++c)
                    f << g->item(r, c)->text();
        f << pagina->TagGrdEmul() << QString::number(pagina->LblAdatAttiva->isVisibleTo(pagina.get()));
        return f;
    }

    // This folder holds the dictionary files written by ScriviDizionario. It lives as long as the
    // fixture.
    QTemporaryDir dir;
    // This records every message box the page raises, with its text and buttons, instead of
    // showing it.
    RegistroBox box;
    std::unique_ptr<FrmConfLambda> pagina;
    // This collects the status bar hook calls made through Pagine, in order.
    std::vector<QString> barra;
};

TEST_F(FrmConfLambdaTest, ListeEDidascalieAlCaricamento)
{
    // The load uses the shipped config lines and the language-0 dictionary, so list items read "E
    // n" or raw values.
    Crea();
    EXPECT_TRUE(box.mostrati.empty());
    EXPECT_EQ(pagina->objectName(), "FrmConfLambda");
    // The delay list comes from the shipped config lines; its tenth item is "60".
    EXPECT_EQ(pagina->CmbRitardo->count(), 10);
    EXPECT_EQ(pagina->CmbRitardo->itemText(9), "60");
    ASSERT_EQ(pagina->CmbFiltro->count(), 9);
    // Item 0 of the filter list is dictionary entry 19. The values from the config lines follow
    // it, so 9 items means 8 values.
    EXPECT_EQ(pagina->CmbFiltro->itemText(0), "E 19");
    EXPECT_EQ(pagina->CmbFiltro->itemText(1), "1");
    EXPECT_EQ(pagina->CmbAbilEmula->itemText(0), "E 19");
    EXPECT_EQ(pagina->CmbAbilEmula->itemText(1), "E 18");
    for (QComboBox* c : {pagina->CmbSonda1, pagina->CmbSonda2}) {
        ASSERT_EQ(c->count(), 3);
        EXPECT_EQ(c->itemText(0), "E 51");
        EXPECT_EQ(c->itemText(2), "E 53");
    }
    ASSERT_EQ(pagina->CmbSondaSel->count(), 6);
    // The preset list is filled from TipiSondaLambda names, not from the dictionary.
    EXPECT_EQ(pagina->CmbSondaSel->itemText(5), TipiSondaLambda[5].Nome);
    // Loading fills the lists but selects nothing; only AggiornaSelezioni sets indices from the
    // messages.
    for (QComboBox* c : pagina->findChildren<QComboBox*>())
        EXPECT_EQ(c->currentIndex(), -1) << c->objectName().toStdString();
    // "E:+k" is text k of the page's section, so these pin which text each caption uses.
    EXPECT_EQ(pagina->LblTipoSonda->text(), "E:+1");
    EXPECT_EQ(pagina->LblAdatAttiva->text(), "E:+11");
    EXPECT_EQ(pagina->LblFiltro->text(), "E:+14");
    EXPECT_EQ(pagina->LblLambdaOut2->text(), "E:+16");
    EXPECT_EQ(pagina->GrdTitolo->item(0, 0)->text(), "E:+12");
    EXPECT_EQ(pagina->GrdEmul->rowCount(), 4);
    EXPECT_EQ(pagina->GrdEmul->columnCount(), 12);
    EXPECT_EQ(pagina->GrdRpm->columnCount(), 12);
    EXPECT_EQ(pagina->GrdBar->rowCount(), 4);
    EXPECT_FALSE(pagina->TxtLambdaOut1->isVisible());
    EXPECT_FALSE(pagina->BloccaEventi);
}

TEST_F(FrmConfLambdaTest, ErroriDelFileListeLaRiempituraProsegue)
{
    Crea();
    // The page is already loaded, so any boxes from Crea are dropped before the error is provoked.
    box.mostrati.clear();
    // A marker on the last line: one box, the other section still fills.
    pagina->RiempiCmbSwtch({"[Filtro lambda]", "a|b", "[Ritardo attivazione Emulaz s]"});
    ASSERT_EQ(box.mostrati.size(), 1u);
    EXPECT_TRUE(box.mostrati[0].testo.startsWith("Config error")) << box.mostrati[0].testo.toStdString();
    EXPECT_TRUE(box.mostrati[0].testo.contains("FrmConfLambda"));
    // The filter list gets 3 items: the fixed first entry plus "a" and "b". The section header
    // with no line after it does not stop the filter section from filling.
    EXPECT_EQ(pagina->CmbFiltro->count(), 3);
    // The preset list does not depend on the file's lines, so it keeps its 6 records.
    EXPECT_EQ(pagina->CmbSondaSel->count(), 6);
    // A file without lines: one box, the fixed lists are still filled.
    box.mostrati.clear();
    pagina->RiempiCmbSwtch({});
    EXPECT_EQ(box.mostrati.size(), 1u);
    // The emulation list's two items come from the dictionary, so it fills even with no lines at
    // all.
    EXPECT_EQ(pagina->CmbAbilEmula->count(), 2);
}

TEST_F(FrmConfLambdaTest, FiltroOltreSediciVociTroncatoEDettoUnaVolta)
{
    // The extra filter section is appended after the shipped lines, and Crea's Carica reads the
    // changed global.
    QStringList righe = RigheConfigScale;
    righe << "[Filtro lambda]"
          << "1|2|3|4|5|6|7|8|9|10|11|12|13|14|15|16|17|18";
    RigheConfigScale = righe;
    Crea();
    ASSERT_EQ(box.mostrati.size(), 1u);
    EXPECT_TRUE(box.mostrati[0].testo.startsWith("Config error"));
    // 18 values exceed the limit. The list keeps its fixed first entry plus values "1" to "15",
    // which makes 16 items. "16" to "18" are dropped, and one box reports it.
    EXPECT_EQ(pagina->CmbFiltro->count(), 16);
    EXPECT_EQ(pagina->CmbFiltro->itemText(15), "15");
    // The language change refills without saying it again.
    Chiama(Pagine.FrmConfLambda_RiempiCmbSwtch);
    EXPECT_EQ(box.mostrati.size(), 1u);
    EXPECT_EQ(pagina->CmbFiltro->count(), 16);
}

TEST_F(FrmConfLambdaTest, CambioLinguaRiempieSenzaSelezioneIlRefreshRiseleziona)
{
    Crea();
    // Field 38 holds the preset code and bit 0x10 of status field 2 turns the emulation on. Field
    // 70 packs the filter index in its high nibble (3) and the second probe's index in its low
    // nibble (2).
    Campo(MsgConfigurazione, 38) = 1;
    Campo(MsgStato, 2) = 0x10;
    Campo(MsgLambda, 69) = 1;
    Campo(MsgLambda, 70) = 0x32;
    Campo(MsgLambda, 64) = 2000;
    pagina->AggiornaSelezioni();
    EXPECT_EQ(pagina->CmbFiltro->currentIndex(), 3);

    // Language 1 is loaded, then the page's two language hooks run, the same way the application
    // drives a language change.
    ScriviDizionario(true, 1);
    Chiama(Pagine.FrmConfLambda_CaricaLingua);
    Chiama(Pagine.FrmConfLambda_RiempiCmbSwtch);
    EXPECT_EQ(pagina->LblTipoSonda->text(), "I:+1");
    EXPECT_EQ(pagina->CmbAbilEmula->itemText(1), "I 18");
    // Refilling clears every selection even though the messages did not change.
    for (QComboBox* c : pagina->findChildren<QComboBox*>())
        EXPECT_EQ(c->currentIndex(), -1) << c->objectName().toStdString();

    // The refresh hook restores every index from the unchanged fields. For example, 0x32 gives
    // filter 3 and second probe 2.
    Chiama(Pagine.FrmConfLambda_AggiornaSelezioni);
    EXPECT_EQ(pagina->CmbSondaSel->currentIndex(), 1);
    EXPECT_EQ(pagina->CmbAbilEmula->currentIndex(), 1);
    EXPECT_EQ(pagina->CmbSonda1->currentIndex(), 1);
    EXPECT_EQ(pagina->CmbSonda2->currentIndex(), 2);
    EXPECT_EQ(pagina->CmbFiltro->currentIndex(), 3);
    EXPECT_EQ(pagina->CmbRitardo->currentIndex(), 2);
}

TEST_F(FrmConfLambdaTest, DizionarioSenzaMarcatoreDidascalieVuote)
{
    // Without the marker the page's section is absent from the dictionary.
    ScriviDizionario(false);
    Crea();
    EXPECT_TRUE(pagina->LblTipoSonda->text().isEmpty());
    EXPECT_TRUE(pagina->GrdTitolo->item(0, 0)->text().isEmpty());
    // Every caption label, identified by the "Lbl" prefix, must stay empty rather than show some
    // other entry.
    for (QLabel* l : pagina->findChildren<QLabel*>())
        if (l->objectName().startsWith(QStringLiteral("Lbl")))
            EXPECT_TRUE(l->text().isEmpty()) << l->objectName().toStdString();
}

TEST_F(FrmConfLambdaTest, GuardieDelleScelte)
{
    Crea();
    // A refresh with preset 1 first gives the lists selections, so the picks below change
    // something.
    Campo(MsgConfigurazione, 38) = 1;
    pagina->AggiornaSelezioni();

    // While the page fills its controls, and while a request is pending:
    // no edit, no request.
    pagina->BloccaEventi = true;
    // BloccaEventi set means the page is filling its own controls. Picks then change nothing.
    Scegli(pagina->CmbSonda1, 2);
    Scegli(pagina->CmbAbilEmula, 1);
    pagina->BloccaEventi = false;
    EXPECT_EQ(RichiestaPendente, 0);
    // Any nonzero pending request blocks every pick. After the six picks, the value must still be
    // 99, untouched.
    RichiestaPendente = 99;
    for (QComboBox* c : {pagina->CmbSonda1, pagina->CmbSonda2, pagina->CmbFiltro, pagina->CmbRitardo,
                         pagina->CmbAbilEmula, pagina->CmbSondaSel})
        Scegli(c, 1);
    EXPECT_EQ(RichiestaPendente, 99);
    EXPECT_TRUE(ModificheMessaggio11.empty());
    EXPECT_TRUE(ModificheMessaggio2.empty());
    EXPECT_TRUE(ModificheMessaggio3.empty());
    EXPECT_TRUE(barra.empty());
    EXPECT_TRUE(box.mostrati.empty());

    // OBD on: the emulation list says why, also while a request is pending.
    Campo(MsgStato, 2) = 0x4;
    Scegli(pagina->CmbAbilEmula, 1);
    ASSERT_EQ(TestiBox(), std::vector<QString>{"E 36"});
    EXPECT_EQ(box.mostrati[0].pulsanti, QMessageBox::Ok);
    RichiestaPendente = 0;
    // With no request pending, the OBD box still replaces the edit. No request is posted and
    // nothing is queued for message 2.
    Scegli(pagina->CmbAbilEmula, 1);
    EXPECT_EQ(box.mostrati.size(), 2u);
    EXPECT_EQ(RichiestaPendente, 0);
    EXPECT_TRUE(ModificheMessaggio2.empty());
    // But not while the page fills its controls.
    pagina->BloccaEventi = true;
    Scegli(pagina->CmbAbilEmula, 1);
    pagina->BloccaEventi = false;
    EXPECT_EQ(box.mostrati.size(), 2u);
}

TEST_F(FrmConfLambdaTest, SceltePostanoLaLoroModifica)
{
    // The appended delay section is the one the list is filled from here: item 1 is 1.5 s.
    RigheConfigScale << "[Ritardo attivazione Emulaz s]"
                     << "0|1.5|2|5";
    Crea();
    Campo(MsgConfigurazione, 38) = 1;
    // Bit 0x10 turns the emulation on, and bit 0x8 is set as well. The emulation pick writes under
    // mask 0x10 only.
    Campo(MsgStato, 2) = 0x10 | 0x8;
    // Field 70 = 0x21 means filter index 2 and second probe index 1.
    Campo(MsgLambda, 70) = 0x21;
    pagina->AggiornaSelezioni();

    // Each case gives one pick, the edits it must queue for message 11 and for message 2, and the
    // request code it must post.
    struct Caso {
        QComboBox* lista;
        int indice;
        ListaModifiche ModificheMessaggio11, ModificheMessaggio2;
        int32_t richiesta;
    };
    // With field 70 at 0x21, filter 3 gives 0x31: the high nibble is replaced and the low one
    // kept. Second probe 2 gives 0x22 from the same, still unrefreshed, field. A delay of 1.5 s is
    // written as 1500, seconds times 1000.
    const Caso casi[] = {
        {pagina->CmbFiltro, 3, {Modifica{0x31, 70, 0}}, {}, RichiestaScriviEmulazioneLambda},
        {pagina->CmbSonda2, 2, {Modifica{0x22, 70, 0}}, {}, RichiestaScriviEmulazioneLambda},
        {pagina->CmbSonda1, 2, {Modifica{2, 69, 0}}, {}, RichiestaScriviEmulazioneLambda},
        {pagina->CmbRitardo, 1, {Modifica{1500, 64, 0}}, {}, RichiestaScriviEmulazioneLambda},
        {pagina->CmbRitardo, 0, {Modifica{0, 64, 0}}, {}, RichiestaScriviEmulazioneLambda},
        {pagina->CmbAbilEmula, 0, {}, {Modifica{0, 2, 0x10}}, RichiestaScriviMessaggio2},
        {pagina->CmbAbilEmula, 1, {}, {Modifica{1, 2, 0x10}}, RichiestaScriviMessaggio2},
    };
    for (const Caso& c : casi) {
        // The lists are cleared and the pending request reset, because a request left by the
        // previous case would block this pick.
        ModificheMessaggio11.clear();
        ModificheMessaggio2.clear();
        RichiestaPendente = 0;
        Scegli(c.lista, c.indice);
        const std::string nome = c.lista->objectName().toStdString() + " " + std::to_string(c.indice);
        EXPECT_EQ(RichiestaPendente, c.richiesta) << nome;
        ASSERT_EQ(ModificheMessaggio11.size(), c.ModificheMessaggio11.size()) << nome;
        for (size_t k = 0; k < c.ModificheMessaggio11.size(); ++k) {
            EXPECT_EQ(ModificheMessaggio11[k].Campo, c.ModificheMessaggio11[k].Campo) << nome;
            EXPECT_EQ(ModificheMessaggio11[k].Valore, c.ModificheMessaggio11[k].Valore) << nome;
            // Message 11 edits are whole-field writes, so their mask is 0.
            EXPECT_EQ(ModificheMessaggio11[k].Maschera, 0) << nome;
        }
        ASSERT_EQ(ModificheMessaggio2.size(), c.ModificheMessaggio2.size()) << nome;
        for (size_t k = 0; k < c.ModificheMessaggio2.size(); ++k) {
            EXPECT_EQ(ModificheMessaggio2[k].Campo, 2) << nome;
            EXPECT_EQ(ModificheMessaggio2[k].Valore, c.ModificheMessaggio2[k].Valore) << nome;
            // The emulation switch touches only bit 0x10 of message 2 field 2. The value is 0 or 1
            // under that mask.
            EXPECT_EQ(ModificheMessaggio2[k].Maschera, 0x10) << nome;
        }
        // The list keeps the picked item until the refresh.
        EXPECT_EQ(c.lista->currentIndex(), c.indice) << nome;
    }
    EXPECT_TRUE(box.mostrati.empty());
}

TEST_F(FrmConfLambdaTest, ScelteDelPreset)
{
    Crea();
    Campo(MsgConfigurazione, 38) = 2;
    pagina->AggiornaSelezioni();
    // Preset 2 shows the emulation grid with tag "0". Preset 5, below, gives tag "1".
    ASSERT_EQ(pagina->TagGrdEmul(), "0");

    // Each case gives the preset position picked, the four level values written, the value written
    // to every table cell, the grid tag expected after the pick, and the bar word.
    struct Caso {
        int p;
        std::array<int32_t, 4> livelli;
        int32_t cella;
        const char* tag;
        const char* barra;
    };
    const Caso casi[] = {
        {1, {40, 4, 40, 4}, 22, "0", "visibili"},
        {5, {40, 4, 40, 4}, 127, "1", "visibili"},
        {0, {0, 0, 0, 0}, 127, "1", "nascoste"},
    };
    for (const Caso& c : casi) {
        RichiestaPendente = 0;
        barra.clear();
        ModificheMessaggio3.clear();
        ModificheMessaggio11.clear();
        Scegli(pagina->CmbSondaSel, c.p);
        EXPECT_EQ(RichiestaPendente, RichiestaScriviSondaLambda) << c.p;
        // The preset code goes to message 3 field 38.
        ASSERT_EQ(ModificheMessaggio3.size(), 1u);
        EXPECT_EQ(ModificheMessaggio3[0].Campo, 38);
        EXPECT_EQ(ModificheMessaggio3[0].Valore, c.p);
        // 52 edits: the 4 level fields, then the 48 cells of the 4×12 table.
        ASSERT_EQ(ModificheMessaggio11.size(), 52u);
        for (int k = 0; k < 4; ++k)
            EXPECT_EQ(ModificheMessaggio11[k].Valore, c.livelli[static_cast<size_t>(k)]) << c.p;
        for (int k = 4; k < 52; ++k) {
            // k = 4 writes field 16 and k = 51 writes field 63, the whole table range.
            EXPECT_EQ(ModificheMessaggio11[k].Campo, 12 + k);
            EXPECT_EQ(ModificheMessaggio11[k].Valore, c.cella) << c.p;
        }
        EXPECT_EQ(pagina->TagGrdEmul(), QString::fromLatin1(c.tag));
        // The status bar's lambda boxes, then the bar spread again.
        EXPECT_EQ(barra, (std::vector<QString>{QString::fromLatin1(c.barra), "stretch"}));
    }
    EXPECT_TRUE(box.mostrati.empty());
}

TEST_F(FrmConfLambdaTest, CodiceDiPresetSconosciutoRifiutato)
{
    // Codes 0, 2 and 3 sit at positions 0, 1 and 2, so the position and the code differ past
    // position 0.
    TipiSondaLambda = {TipoSondaLambda{"Nessuna", 0}, TipoSondaLambda{"Due", 2}, TipoSondaLambda{"Tre", 3}};
    Crea();
    Campo(MsgConfigurazione, 38) = 3;
    pagina->AggiornaSelezioni();
    // The refresh finds the record whose code is 3 and selects its position, 2.
    ASSERT_EQ(pagina->CmbSondaSel->currentIndex(), 2);
    // Position 1 is no record's code: nothing written, the ECU's preset back.
    Scegli(pagina->CmbSondaSel, 1);
    EXPECT_EQ(RichiestaPendente, 0);
    EXPECT_TRUE(ModificheMessaggio3.empty());
    EXPECT_TRUE(ModificheMessaggio11.empty());
    EXPECT_TRUE(barra.empty());
    EXPECT_EQ(pagina->CmbSondaSel->currentIndex(), 2);
    // Position 0 is known.
    Scegli(pagina->CmbSondaSel, 0);
    EXPECT_EQ(RichiestaPendente, RichiestaScriviSondaLambda);
}

TEST_F(FrmConfLambdaTest, RefreshMostraIMessaggi)
{
    Crea();
    // With "," as separator, every decimal the refresh writes uses a comma.
    SeparatoreDecimale = QStringLiteral(",");
    Campo(MsgConfigurazione, 38) = 5;
    Campo(MsgStato, 2) = 0x10;
    Campo(MsgProduzione, 6) = 4;
    Campo(MsgLambda, 64) = 1500;
    Campo(MsgLambda, 65) = 51;
    Campo(MsgLambda, 66) = 50;
    Campo(MsgLambda, 67) = 255;
    Campo(MsgLambda, 68) = 0;
    Campo(MsgLambda, 69) = 2;
    Campo(MsgLambda, 70) = 0x21;
    // Fields 0 to 11 are the rpm axis: 500, 1000, and so on up to 6000 in column 11.
    for (int i = 0; i < 12; ++i)
        Campo(MsgLambda, i) = 500 * (i + 1);
    // Fields 12 to 15 are the load axis: 100 to 400 down the rows.
    for (int i = 0; i < 4; ++i)
        Campo(MsgLambda, 12 + i) = 100 * (i + 1);
    // Table cell (row r, column c) is field 16 + 4·c + r. 127 fills all 48 cells.
    for (int f = 16; f <= 63; ++f)
        Campo(MsgLambda, f) = 127;
    Campo(MsgLambda, 16 + 4 * 2 + 1) = 120; // row 1, column 2
    // Field 63 is row 3, column 11.
    Campo(MsgLambda, 16 + 4 * 11 + 3) = 130;

    pagina->AggiornaSelezioni();
    EXPECT_FALSE(pagina->BloccaEventi);
    // Preset code 5 is at position 5 in the shipped records.
    EXPECT_EQ(pagina->CmbSondaSel->currentIndex(), 5);
    EXPECT_EQ(pagina->CmbAbilEmula->currentIndex(), 1);
    EXPECT_EQ(pagina->CmbSonda1->currentIndex(), 2);
    EXPECT_EQ(pagina->CmbSonda2->currentIndex(), 1);
    // Field 70 = 0x21 gives filter 2 and second probe 1. Field 69 = 2 gives first probe 2.
    EXPECT_EQ(pagina->CmbFiltro->currentIndex(), 2);
    EXPECT_EQ(pagina->CmbRitardo->currentIndex(), 2);
    EXPECT_EQ(pagina->TxtEmulLevAltoAnte->text(), "1");
    // Raw level 50 in field 66 shows as "0,98", with the comma separator set above.
    EXPECT_EQ(pagina->TxtEmulLevBassoAnte->text(), "0,98");
    EXPECT_EQ(pagina->TxtEmulLevAltoPost->text(), "4,99");
    EXPECT_EQ(pagina->TxtEmulLevBassoPost->text(), "0");
    EXPECT_EQ(pagina->GrdRpm->item(0, 11)->text(), "6000");
    EXPECT_EQ(pagina->GrdBar->item(3, 0)->text(), "400");
    // Under preset 5, cells show the raw value minus 127: 127 → "0", 120 → "-7", 130 → "3".
    EXPECT_EQ(pagina->TagGrdEmul(), "1");
    EXPECT_EQ(pagina->GrdEmul->item(0, 0)->text(), "0");
    EXPECT_EQ(pagina->GrdEmul->item(1, 2)->text(), "-7");
    EXPECT_EQ(pagina->GrdEmul->item(3, 11)->text(), "3");
    // Preset 5, emulation on: front levels locked, the rest editable.
    EXPECT_FALSE(pagina->TxtEmulLevAltoAnte->isEnabled());
    EXPECT_FALSE(pagina->TxtEmulLevBassoAnte->isEnabled());
    for (QWidget* w : std::initializer_list<QWidget*>{pagina->TxtEmulLevAltoPost, pagina->TxtEmulLevBassoPost,
                                                      pagina->GrdEmul, pagina->GrdRpm, pagina->GrdBar,
                                                      pagina->CmbRitardo, pagina->CmbSonda1, pagina->CmbFiltro})
        EXPECT_TRUE(w->isEnabled()) << w->objectName().toStdString();
    EXPECT_TRUE(pagina->CmbAbilEmula->isVisible());
    EXPECT_FALSE(pagina->LblAdatAttiva->isVisible());

    // A second refresh changes nothing and posts nothing.
    const QStringList prima = Fotografia();
    pagina->AggiornaSelezioni();
    EXPECT_EQ(Fotografia(), prima);
    EXPECT_EQ(RichiestaPendente, 0);

    // Preset 0: the table in volts, every list but the preset and the
    // switch locked, also with the emulation on.
    Campo(MsgConfigurazione, 38) = 0;
    pagina->AggiornaSelezioni();
    // Preset 0 switches the grid to tag "0", and the same raw 127 then reads "2,48".
    EXPECT_EQ(pagina->TagGrdEmul(), "0");
    EXPECT_EQ(pagina->GrdEmul->item(0, 0)->text(), "2,48");
    for (QWidget* w : std::initializer_list<QWidget*>{pagina->TxtEmulLevAltoPost, pagina->GrdEmul,
                                                      pagina->CmbRitardo, pagina->CmbSonda1, pagina->CmbSonda2,
                                                      pagina->CmbFiltro})
        EXPECT_FALSE(w->isEnabled()) << w->objectName().toStdString();
    EXPECT_TRUE(pagina->CmbSondaSel->isEnabled());
    EXPECT_TRUE(pagina->CmbAbilEmula->isEnabled());

    // An 8-cylinder ECU on a protocol other than 11: the OBD label instead.
    Campo(MsgProduzione, 6) = 8;
    Campo(MsgObd, 1) = 4;
    pagina->AggiornaSelezioni();
    EXPECT_FALSE(pagina->CmbAbilEmula->isVisible());
    EXPECT_TRUE(pagina->LblAdatAttiva->isVisible());
    Campo(MsgObd, 1) = 11;
    pagina->AggiornaSelezioni();
    EXPECT_TRUE(pagina->CmbAbilEmula->isVisible());
    EXPECT_FALSE(pagina->LblAdatAttiva->isVisible());
}

TEST_F(FrmConfLambdaTest, TabellaBloccataConObdSiLeggeAncora)
{
    Crea();
    Campo(MsgConfigurazione, 38) = 5;
    // MsgStato value 0x04 means OBD on, so the grids are disabled.
    Campo(MsgStato, 2) = 0x04; // OBD on, so no emulation
    Campo(MsgProduzione, 6) = 4;
    for (int i = 0; i < 12; ++i)
        Campo(MsgLambda, i) = 500 * (i + 1);
    for (int i = 0; i < 4; ++i)
        Campo(MsgLambda, 12 + i) = 100 * (i + 1);
    for (int f = 16; f <= 63; ++f)
        Campo(MsgLambda, f) = 100;
    pagina->AggiornaSelezioni();
    // Layout and painting must be done before the viewport or the edit is grabbed for the contrast
    // checks.
    QApplication::processEvents();
    // The grids stay locked, their values greyed yet readable on their cells.
    for (QTableWidget* g : {pagina->GrdEmul, pagina->GrdRpm, pagina->GrdBar}) {
        ASSERT_FALSE(g->isEnabled()) << g->objectName().toStdString();
        QTableWidgetItem* cella = g->item(0, 0);
        ASSERT_FALSE(cella->text().isEmpty()) << g->objectName().toStdString();
        // The cell rectangle is inset by 2 px so the grid lines don't count as ink.
        const QRect r = g->visualItemRect(cella).adjusted(2, 2, -2, -2);
        EXPECT_GE(ContrastoInchiostro(g->viewport(), r, cella->background().color()), 3.0)
            << g->objectName().toStdString();
    }
    for (QLineEdit* t : {pagina->TxtEmulLevAltoAnte, pagina->TxtEmulLevBassoPost}) {
        ASSERT_FALSE(t->isEnabled()) << t->objectName().toStdString();
        ASSERT_FALSE(t->text().isEmpty()) << t->objectName().toStdString();
        const QRect dentro = t->rect().adjusted(4, 3, -4, -3);
        // The background is sampled from one pixel inside the inset rectangle, because a disabled
        // edit may paint a colour other than its palette's.
        const QColor sfondo = t->grab(QRect(dentro.topLeft(), QSize(1, 1))).toImage().pixelColor(0, 0);
        EXPECT_GE(ContrastoInchiostro(t, dentro, sfondo), 3.0) << t->objectName().toStdString();
    }
}

TEST_F(FrmConfLambdaTest, Messaggio11CortoSaltaLaTabellaELiberaLaGuardia)
{
    Crea();
    Campo(MsgConfigurazione, 38) = 1;
    // Preset 1 shows the table in volts, where raw 51 reads "1".
    for (int f = 16; f <= 63; ++f)
        Campo(MsgLambda, f) = 51;
    pagina->AggiornaSelezioni();
    ASSERT_EQ(pagina->GrdEmul->item(3, 11)->text(), "1");
    Campo(MsgLambda, 0) = 1234;
    // Message 11 is cut to 40 fields, so table fields 40 to 63 and field 70 no longer exist.
    // Fields 16 to 39 are zeroed to tell whether the table is rewritten.
    Messaggi[MsgLambda].Valore.resize(40);
    for (int f = 16; f < 40; ++f)
        Campo(MsgLambda, f) = 0;
    pagina->AggiornaSelezioni();
    // The refresh still clears BloccaEventi after skipping the table, or every later pick would be
    // ignored.
    EXPECT_FALSE(pagina->BloccaEventi);
    // The rpm axis, fields 0 to 11, still fits in 40 fields and is refreshed.
    EXPECT_EQ(pagina->GrdRpm->item(0, 0)->text(), "1234");
    EXPECT_EQ(pagina->GrdEmul->item(0, 0)->text(), "1"); // table left as it was
    EXPECT_EQ(pagina->CmbSondaSel->currentIndex(), 1);
    // Picks that need field 70 write nothing.
    Scegli(pagina->CmbFiltro, 1);
    EXPECT_EQ(RichiestaPendente, 0);
}

TEST_F(FrmConfLambdaTest, CaratteriELayout)
{
    Crea();
    // The font size is set after Crea. The resize relays the page out with it.
    DimFontSchede = 11;
    // The sizes are given in twips and converted with Pixel, as the expected geometry below is.
    pagina->resize(Pixel(11700), Pixel(8010));
    QApplication::processEvents();
    for (QWidget* w : pagina->findChildren<QWidget*>(Qt::FindDirectChildrenOnly))
        EXPECT_DOUBLE_EQ(w->font().pointSizeF(), 11.0) << w->objectName().toStdString();
    EXPECT_EQ(pagina->LblTipoSonda->geometry(), RettangoloPixel(110, 155, 6050, 360));
    EXPECT_EQ(pagina->CmbSondaSel->x(), Pixel(6270));
    EXPECT_EQ(pagina->CmbSondaSel->width(), Pixel(4620));
    // The preset list sits 60 twips above its label's top (155).
    EXPECT_EQ(pagina->CmbSondaSel->y(), Pixel(155 - 60));
    EXPECT_EQ(pagina->TxtEmulLevAltoAnte->width(), Pixel(1430));
    EXPECT_EQ(pagina->TxtEmulLevAltoAnte->height(), pagina->CmbSondaSel->height());
    // The grids inside the frame, the table right of the load axis and
    // under the rpm axis, every column of one width.
    const QRect cornice = pagina->LblTabSoglie->geometry();
    // The frame spans the page width less 300 twips.
    EXPECT_EQ(cornice.width(), Pixel(11700 - 300));
    EXPECT_EQ(pagina->GrdEmul->x(), pagina->GrdBar->x() + pagina->GrdBar->width());
    EXPECT_EQ(pagina->GrdEmul->y(), pagina->GrdRpm->y() + pagina->GrdRpm->height());
    // The title cell fills the corner left of the rpm axis and above the load axis.
    EXPECT_EQ(pagina->GrdTitolo->geometry().topLeft(), QPoint(pagina->GrdBar->x(), pagina->GrdRpm->y()));
    EXPECT_EQ(pagina->GrdEmul->columnWidth(11), Pixel(825));
    EXPECT_EQ(pagina->GrdEmul->rowHeight(3), Pixel(520));
    // The frame's title line, where the label lays it out (frame, margin and
    // a top indent taken off), ends above the grids.
    {
        const QLabel* l = pagina->LblTabSoglie;
        // This reproduces where QLabel draws its text: contents top plus margin plus a
        // non-negative indent. With a negative indent and a frame, half the width of 'x' replaces
        // the margin.
        int cima = l->contentsRect().top() + l->margin() + std::max(0, l->indent());
        if (l->indent() < 0 && l->frameWidth() > 0)
            cima += l->fontMetrics().horizontalAdvance(QLatin1Char('x')) / 2 - l->margin();
        EXPECT_LE(cornice.top() + cima + l->fontMetrics().height(), pagina->GrdRpm->y());
        EXPECT_LE(cornice.top() + cima + l->fontMetrics().height(), pagina->GrdTitolo->y());
    }
    // The table's bottom-right corner stays inside the page at this size.
    EXPECT_LE(pagina->GrdEmul->geometry().right(), pagina->width());
    EXPECT_LE(pagina->GrdEmul->geometry().bottom(), pagina->height());
}

} // namespace
