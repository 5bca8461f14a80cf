// The strategy parameters page on its own, offscreen, with real clicks and
// keys: each pick posts one change, nothing is posted by the refresh or while
// a request waits, the gas dead-time question, the hidden flag panel and
// the lamps.
#include "core/ConfigScale.h"
#include "core/Globali.h"
#include "core/Lingue.h"
#include "core/Pagine.h"
#include "core/SetCom.h"
#include "cycle/CicloComunicazione.h"
#include "cycle/Richieste.h"
#include "ecu/Mappa.h"
#include "ecu/Modifiche.h"
#include "support/FileProva.h"
#include "support/Supporto.h"
#include "ui/tuning/FrmParam.h"
#include "support/ValoriLiveProva.h"

#include <QAbstractItemView>
#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QRadioButton>
#include <QTemporaryDir>
#include <QTest>
#include <gtest/gtest.h>
#include <memory>

namespace {

// Dictionary line that holds the page's marker; the entries right after it are the captions P1 to
// P29, so a caption's expected text is its offset from the marker (FrmAltiRPM shows P1, the
// question P26 and P27).
constexpr int Marcatore = 300;

// Each section header is followed by its "|"-separated items and installed as RigheConfigScale;
// RPMperMaxPower feeds both cmbGiriDa and cmbGiriFine, TMORTOINJ feeds cmbValoreContr and both
// dead-time lists shown in milliseconds, and 12600 and 300 are the items too large for their
// destination.
const QStringList RigheProva{
    "[RPMperMinPower]", "600|800|1000|12600",
    "[RPMperMinPowerUPTH]", "800|1000|1200",
    "[RPMperMaxPower]", "3000|4000|5000",
    "[cmbTempoInjBen]", "2000|3000",
    "[TMORTOINJ]", "0|500|900|1500",
    "[CmbNumIniettateRientro]", "1|2|4|300",
};

// Fixture: an English dictionary with the page's marker, the shipped message set, a threshold
// block whose every byte matches a list item, a RegistroBox recording message boxes, and a shown
// FrmParam refreshed once.
class FrmParamProva : public ::testing::Test {
protected:
    void SetUp() override
    {
        AssicuraApplicazione();
        ReimpostaGlobaliProgramma(); // the decimal point "."
        // The live values in memory are a connected ECU's unless a case says otherwise.
        ValoriLiveDiEcuCheRisponde();
        // The dictionary file is written into this folder, so without it no caption can load.
        ASSERT_TRUE(dir.isValid());
        // A "###" header and one language column, then 400 CRLF-terminated entries; entries 18 and
        // 19 supply the ON and OFF items of cmb_maxduty_enter.
        QByteArray diz = "###\r\n#English\r\n";
        for (int i = 0; i < 400; ++i) {
            QByteArray v = "Voce " + QByteArray::number(i);
            if (i == 18)
                v = "ON";
            else if (i == 19)
                v = "OFF";
            else if (i == Marcatore)
                v = "[Frm_Param]";
            else if (i > Marcatore && i < Marcatore + 30)
                v = "P" + QByteArray::number(i - Marcatore);
            diz += v + "\r\n";
        }
        // Loads the text built above as the program's dictionary before the page exists, so the
        // page's constructor reads these captions.
        CaricaDizionarioProva(dir.path(), diz);
        // Item texts such as "0.9" and "1.5" below are parsed and shown with this separator.
        SeparatoreDecimale = QStringLiteral(".");
        ASSERT_NO_FATAL_FAILURE(CaricaSetComSpedito());
        // Field 77 of message 15 is written below, so the shipped set must have more than 77
        // fields.
        ASSERT_GT(Messaggi[15].NumeroCampi(), 77);
        RigheConfigScale = RigheProva;
        // An ECU whose every setting matches an item.
        MatSoglie = {};
        MatSoglie[15] = 0x90;              // petrol at low speed, contribution at high speed
        MatSoglie[6] = 12;                 // 600 rpm
        MatSoglie[7] = 16;                 // 800 rpm
        MatSoglie[8] = 30;                 // 3000 rpm
        MatSoglie[0] = 50;                 // 5000 rpm
        MatSoglie[9] = 7;                  // 2 ms
        MatSoglie[10] = 15;                // 0.5 ms
        MatSoglie[1] = 28;                 // 0.9 ms
        // Start with the posted block equal to the ECU's so Differenze() is empty until a pick
        // changes it.
        MatSoglieNuova = MatSoglie;
        // Message 15 values matching items: gas dead time 1500 µs (1.5), max-duty time 192,
        // hysteresis 96, field 5 with bit 0 clear (OFF), rpm hysteresis 100, injection hysteresis
        // 288 and 2 return injections.
        Campo15(0, 1500);
        Campo15(1, 192);
        Campo15(2, 96);
        Campo15(5, 0x10);
        Campo15(75, 100);
        Campo15(76, 288);
        Campo15(77, 2);
        // Records each box the page shows in mostrati and answers it from risposte, so a question
        // never blocks the test.
        box = std::make_unique<RegistroBox>();
        pagina = std::make_unique<FrmParam>();
        pagina->resize(1000, 640);
        pagina->show();
        // Outside the main window nothing shows these dead-time rows and the advanced frame, so
        // they are shown here for clicks and visibility checks to reach them.
        for (const char* n : {"LblTempoMortoBenz", "LblTempoMortoGas", "CmbTempoMortoBenz", "CmbTempoMortoGas",
                              "FrmParAdvanced"})
            pagina->findChild<QWidget*>(QLatin1String(n))->show();
        // Moves every list and option to the ECU's current values; this must come after the
        // widgets above are shown.
        pagina->AggiornaSelezioni();
        QApplication::processEvents();
    }
    void TearDown() override
    {
        // The page goes first so it is destroyed while the box recorder and the globals it reads
        // still exist.
        pagina.reset();
        box.reset();
        ReimpostaGlobaliProgramma();
    }
    // A click on an option's round box.
    static void Clic(QRadioButton* b)
    {
        // x = 8 lands on the round indicator rather than the caption; processEvents lets the
        // toggle's handlers run before the caller checks the outcome.
        QTest::mouseClick(b, Qt::LeftButton, {}, QPoint(8, b->height() / 2));
        QApplication::processEvents();
    }
    static void Campo15(int f, int32_t v) { Messaggi[15].Valore[static_cast<size_t>(f)] = v; }
    static void Scegli(QComboBox* lista, int i) { ScegliConClic(lista, i); }
    // Bytes where the posted block differs from the ECU's.
    static std::vector<std::pair<int, int>> Differenze()
    {
        std::vector<std::pair<int, int>> d;
        for (int i = 0; i < ByteMatSoglie; ++i)
            if (MatSoglieNuova[static_cast<size_t>(i)] != MatSoglie[static_cast<size_t>(i)])
                d.emplace_back(i, MatSoglieNuova[static_cast<size_t>(i)]);
        return d;
    }
    // Clears the pending request, the posted block and the message-15 edits; without it the next
    // pick would meet a pending request and be refused.
    void Annulla()
    {
        RichiestaPendente = 0;
        MatSoglieNuova = MatSoglie;
        ModificheMessaggio15.clear();
    }
    // Current index of every combo box in findChildren order, compared before and after refused
    // picks.
    std::vector<int> Indici() const
    {
        std::vector<int> v;
        for (QComboBox* c : pagina->findChildren<QComboBox*>())
            v.push_back(c->currentIndex());
        return v;
    }

    QTemporaryDir dir;
    std::unique_ptr<RegistroBox> box;
    std::unique_ptr<FrmParam> pagina;
};

TEST_F(FrmParamProva, RefreshMostraIValoriEcu)
{
    EXPECT_EQ(pagina->cmbGiriMinimo->currentText(), "600");
    EXPECT_EQ(pagina->cmbGiriA->currentText(), "800");
    EXPECT_EQ(pagina->cmbGiriDa->currentText(), "3000");
    EXPECT_EQ(pagina->cmbGiriFine->currentText(), "5000");
    // Byte 9 = 7 maps to the item "2", byte 10 = 15 to "0.5" and byte 1 = 28 to "0.9".
    EXPECT_EQ(pagina->cmbTempoInjBen->currentText(), "2");
    EXPECT_EQ(pagina->cmbValoreContr->currentText(), "0.5");
    EXPECT_EQ(pagina->CmbTempoMortoBenz->currentText(), "0.9");
    EXPECT_EQ(pagina->CmbTempoMortoGas->currentText(), "1.5");
    EXPECT_EQ(pagina->CmbNumIniettateRientro->currentText(), "2");
    EXPECT_EQ(pagina->cmb_maxduty_enter->currentText(), "OFF"); // m15[5] = 0x10: bit 0 clear
    EXPECT_EQ(pagina->cmb_maxduty_time->currentText(), "192");
    // 0x90 has 0x10 in the low-speed bits (option 1) and 0x80 in the high-speed bits (option 2).
    EXPECT_TRUE(pagina->optionLow[1]->isChecked());
    EXPECT_TRUE(pagina->optionHigh[2]->isChecked());
    // P1, P12 and P25 are the 1st, 12th and 25th entries after the marker.
    EXPECT_EQ(pagina->FrmAltiRPM->title(), "P1");
    EXPECT_EQ(pagina->optionLow[2]->text(), "P12");
    EXPECT_EQ(pagina->LblMaxMinCon[3]->text(), "P25");

    // 0x30: return shown, idle lists off; 0xC0: no high option, four lists off.
    MatSoglie[15] = 0xF0;
    // 7296 lies beyond the list's last item 7200, so no item is selected.
    Campo15(1, 7296);
    pagina->AggiornaSelezioni();
    EXPECT_TRUE(pagina->optionLow[2]->isChecked());
    EXPECT_FALSE(pagina->cmbGiriMinimo->isEnabled());
    EXPECT_FALSE(pagina->cmbGiriA->isEnabled());
    for (QRadioButton* b : pagina->optionHigh)
        EXPECT_FALSE(b->isChecked());
    for (QComboBox* c : {pagina->cmbGiriDa, pagina->cmbGiriFine, pagina->cmbTempoInjBen, pagina->cmbValoreContr})
        EXPECT_FALSE(c->isEnabled());
    EXPECT_TRUE(pagina->CmbTempoMortoBenz->isEnabled()); // left as it was
    EXPECT_EQ(pagina->cmb_maxduty_time->currentIndex(), -1);
    EXPECT_EQ(RichiestaPendente, 0);
}

TEST_F(FrmParamProva, RiempimentoListe)
{
    // The TMORTOINJ item 900 µs appears as "0.9" in the gas list.
    EXPECT_EQ(pagina->CmbTempoMortoGas->itemText(2), "0.9");
    EXPECT_EQ(pagina->cmbTempoInjBen->itemText(0), "2");
    // A section twice: the later occurrence; a missing section: empty.
    pagina->RiempiCmbSwtch({"[TMORTOINJ]", "100|200", "[RPMperMaxPower]", "1|2", "[TMORTOINJ]", "1250|2500"});
    EXPECT_EQ(pagina->cmbValoreContr->count(), 2);
    EXPECT_EQ(pagina->CmbTempoMortoBenz->itemText(0), "1.25");
    EXPECT_EQ(pagina->CmbTempoMortoGas->itemText(1), "2.5");
    EXPECT_EQ(pagina->cmbGiriFine->count(), 2);
    // RPMperMinPower and CmbNumIniettateRientro's section are absent from the new rows, so their
    // lists end up empty.
    EXPECT_EQ(pagina->cmbGiriMinimo->count(), 0);
    EXPECT_EQ(pagina->CmbNumIniettateRientro->count(), 0);
    // The generated lists do not come from the sections: 0 to 7200 by 96 gives 76 items, 0 to 4800
    // by 96 gives 51, 0 to 750 by 50 gives 16.
    EXPECT_EQ(pagina->cmb_maxduty_time->count(), 76);
    EXPECT_EQ(pagina->cmb_maxduty_isteresi->count(), 51);
    EXPECT_EQ(pagina->cmb_maxp_isteresi_rpm->count(), 16);
    EXPECT_EQ(pagina->cmb_maxp_isteresi_tinj->count(), 51);
    EXPECT_EQ(pagina->cmb_maxduty_enter->itemText(1), "ON");
}

TEST_F(FrmParamProva, OgniSceltaScriveUnByteDelBlocco)
{
    struct Caso {
        QComboBox* FrmParam::*lista;
        int voce;
        std::vector<std::pair<int, int>> byte;
    };
    const Caso casi[] = {
        {&FrmParam::cmbGiriMinimo, 2, {{6, 20}, {7, 24}}},
        {&FrmParam::cmbGiriA, 2, {{7, 24}}},
        {&FrmParam::cmbGiriDa, 1, {{8, 40}}},
        {&FrmParam::cmbGiriFine, 0, {{0, 30}}},
        {&FrmParam::cmbTempoInjBen, 1, {{9, 11}}},
        {&FrmParam::cmbValoreContr, 2, {{10, 28}}},
        {&FrmParam::CmbTempoMortoBenz, 1, {{1, 15}}},
    };
    for (const Caso& c : casi) {
        // Applies the member pointer to the page to reach this case's list.
        QComboBox* l = pagina.get()->*c.lista;
        SCOPED_TRACE(l->objectName().toStdString());
        Scegli(l, c.voce);
        // Every block pick posts the same write request; only the changed bytes tell the cases
        // apart.
        EXPECT_EQ(RichiestaPendente, RichiestaScriviMatSoglie);
        EXPECT_EQ(Differenze(), c.byte);
        Annulla();
    }
    // Options: the strategy bits alone.
    Clic(pagina->optionHigh[1]);
    EXPECT_EQ(RichiestaPendente, RichiestaScriviMatSoglie);
    EXPECT_EQ(Differenze(), (std::vector<std::pair<int, int>>{{15, 0x50}}));
    Annulla();
    // Resets the page to the ECU's 0x90, which Annulla alone does not redisplay.
    pagina->AggiornaSelezioni();
    // optionLow[2] turns 0x90 into 0xA0: the low-speed bits go from 0x10 to 0x20.
    Clic(pagina->optionLow[2]);
    EXPECT_EQ(Differenze(), (std::vector<std::pair<int, int>>{{15, 0xA0}}));
    // None of these picks shows a message box.
    EXPECT_TRUE(box->mostrati.empty());
}

TEST_F(FrmParamProva, OgniSceltaScriveUnaModificaDelMessaggio15)
{
    struct Caso {
        QComboBox* FrmParam::*lista;
        int voce;
        Modifica attesa;
    };
    const Caso casi[] = {
        {&FrmParam::CmbNumIniettateRientro, 2, {4, 77, 0}},
        {&FrmParam::cmb_maxduty_enter, 1, {1, 5, 1}},
        {&FrmParam::cmb_maxduty_time, 75, {7200, 1, 0}},
        {&FrmParam::cmb_maxduty_isteresi, 2, {192, 2, 0}},
        {&FrmParam::cmb_maxp_isteresi_rpm, 15, {750, 75, 0}},
        {&FrmParam::cmb_maxp_isteresi_tinj, 1, {96, 76, 0}},
    };
    for (const Caso& c : casi) {
        QComboBox* l = pagina.get()->*c.lista;
        SCOPED_TRACE(l->objectName().toStdString());
        Scegli(l, c.voce);
        EXPECT_EQ(RichiestaPendente, RichiestaScriviMessaggio15);
        ASSERT_EQ(ModificheMessaggio15.size(), 1u);
        EXPECT_EQ(ModificheMessaggio15[0].Valore, c.attesa.Valore);
        EXPECT_EQ(ModificheMessaggio15[0].Campo, c.attesa.Campo);
        EXPECT_EQ(ModificheMessaggio15[0].Maschera, c.attesa.Maschera);
        // A message-15 edit leaves the threshold block unchanged.
        EXPECT_EQ(Differenze().size(), 0u);
        Annulla();
    }
}

TEST_F(FrmParamProva, NienteDuranteRefreshOConRichiestaPendente)
{
    // The refresh itself posts nothing.
    MatSoglie[15] = 0x20;
    MatSoglie[6] = 20;
    MatSoglieNuova = MatSoglie;
    pagina->AggiornaSelezioni();
    EXPECT_EQ(RichiestaPendente, 0);
    EXPECT_TRUE(ModificheMessaggio15.empty());

    // A request waits: every pick is refused and the ECU's value shows again.
    const std::vector<int> prima = Indici();
    // Any nonzero pending request makes the page refuse picks, not only a block write.
    RichiestaPendente = RichiestaLeggiErrori;
    Scegli(pagina->cmbGiriMinimo, 0);
    Scegli(pagina->CmbNumIniettateRientro, 2);
    Scegli(pagina->cmb_maxduty_time, 5);
    Clic(pagina->optionHigh[1]);
    EXPECT_EQ(RichiestaPendente, RichiestaLeggiErrori);
    EXPECT_EQ(Differenze().size(), 0u);
    EXPECT_TRUE(ModificheMessaggio15.empty());
    // Every list returns to the ECU's item after its refused pick.
    EXPECT_EQ(Indici(), prima);
    EXPECT_EQ(pagina->cmbGiriMinimo->currentText(), "1000");
    EXPECT_TRUE(pagina->optionHigh[0]->isChecked());
}

TEST_F(FrmParamProva, ValoreOltreIlByteRifiutato)
{
    // 12600 rpm: byte 7 would be 256.
    Scegli(pagina->cmbGiriMinimo, 3);
    EXPECT_EQ(RichiestaPendente, 0);
    ASSERT_EQ(box->mostrati.size(), 1u);
    EXPECT_TRUE(box->mostrati[0].testo.contains("12600"));
    // The list returns to the ECU's 600.
    EXPECT_EQ(pagina->cmbGiriMinimo->currentText(), "600");
    // 300 injections do not fit message 15's one-byte field.
    Scegli(pagina->CmbNumIniettateRientro, 3);
    EXPECT_EQ(RichiestaPendente, 0);
    // A second box for the refused injection count, with the list back at 2.
    EXPECT_EQ(box->mostrati.size(), 2u);
    EXPECT_EQ(pagina->CmbNumIniettateRientro->currentText(), "2");
}

TEST_F(FrmParamProva, DomandaTempoMortoGas)
{
    // No: nothing posted, every list shows the ECU again.
    pagina->cmbGiriA->setCurrentIndex(0);
    box->risposte = {QMessageBox::No};
    // Item 2 is 0.9; picking a gas dead time asks the question before any edit.
    Scegli(pagina->CmbTempoMortoGas, 2);
    ASSERT_EQ(box->mostrati.size(), 1u);
    // The question is captions P26 and P27 joined by a blank line.
    EXPECT_EQ(box->mostrati[0].testo, "P26\r\n\r\nP27");
    EXPECT_EQ(RichiestaPendente, 0);
    EXPECT_EQ(pagina->CmbTempoMortoGas->currentText(), "1.5");
    EXPECT_EQ(pagina->cmbGiriA->currentText(), "800");
    // Yes: the dead time in whole microseconds.
    box->risposte = {QMessageBox::Yes};
    Scegli(pagina->CmbTempoMortoGas, 2);
    EXPECT_EQ(RichiestaPendente, RichiestaScriviMessaggio15);
    ASSERT_EQ(ModificheMessaggio15.size(), 1u);
    // 0.9 ms is written as 900 µs into field 0 with mask 0, the whole field.
    EXPECT_EQ(ModificheMessaggio15[0].Valore, 900);
    EXPECT_EQ(ModificheMessaggio15[0].Campo, 0);
    EXPECT_EQ(ModificheMessaggio15[0].Maschera, 0);
}

TEST_F(FrmParamProva, PannelloNascosto)
{
    // Ctrl+Shift+Alt+X toggles the flag panel; PannelloNascostoAperto follows its state.
    const Qt::KeyboardModifiers accordo = Qt::ControlModifier | Qt::ShiftModifier | Qt::AltModifier;
    // Keys only reach widgets of the active window.
    QApplication::setActiveWindow(pagina.get());
    pagina->cmbGiriDa->setFocus();
    EXPECT_FALSE(pagina->frmFlag05->isVisible());
    // The chord works while a combo box holds the focus.
    QTest::keyClick(pagina->cmbGiriDa, Qt::Key_X, accordo);
    EXPECT_TRUE(pagina->frmFlag05->isVisible());
    EXPECT_EQ(PannelloNascostoAperto, 1);
    QTest::keyClick(pagina->cmbGiriDa, Qt::Key_X, accordo);
    EXPECT_FALSE(pagina->frmFlag05->isVisible());
    EXPECT_EQ(PannelloNascostoAperto, 0);
    pagina->cmbGiriDa->clearFocus(); // no control with the focus: the page gets the keys
    QTest::keyClick(pagina.get(), Qt::Key_X, accordo);
    EXPECT_TRUE(pagina->frmFlag05->isVisible());
    QTest::keyClick(pagina.get(), Qt::Key_X, Qt::ControlModifier | Qt::ShiftModifier); // not the chord
    EXPECT_TRUE(pagina->frmFlag05->isVisible());
    // With the panel open, the same modifiers with Y close it.
    QTest::keyClick(pagina.get(), Qt::Key_Y, accordo);
    EXPECT_FALSE(pagina->frmFlag05->isVisible());
    EXPECT_EQ(RichiestaPendente, 0);
}

TEST_F(FrmParamProva, CaselleDelPannello)
{
    MatSoglie[15] = 0x00;
    pagina->AggiornaSelezioni();
    // Opens the flag panel directly, as the chord does.
    pagina->TastoSu(88, 7);
    ASSERT_TRUE(pagina->frmFlag05->isVisible());
    // Box 4 is the return bit.
    QTest::mouseClick(pagina->Check1[4], Qt::LeftButton);
    EXPECT_EQ(RichiestaPendente, RichiestaScriviMatSoglie);
    EXPECT_EQ(Differenze(), (std::vector<std::pair<int, int>>{{15, 0x20}}));
    Annulla();
    // The line-mode box shows its bit and ignores clicks.
    QTest::mouseClick(pagina->Check1[Param::CasellaModoRetta], Qt::LeftButton);
    EXPECT_EQ(RichiestaPendente, 0);
    // Byte 15 = 0x00, so the line-mode box stays clear after the click.
    EXPECT_FALSE(pagina->Check1[Param::CasellaModoRetta]->isChecked());
    // 0x04 is the bit the line-mode box displays.
    MatSoglie[15] = 0x04;
    MatSoglieNuova = MatSoglie;
    pagina->AggiornaSelezioni();
    EXPECT_TRUE(pagina->Check1[Param::CasellaModoRetta]->isChecked());
    QTest::mouseClick(pagina->Check1[Param::CasellaModoRetta], Qt::LeftButton);
    // The space key is ignored as well as the click.
    QTest::keyClick(pagina->Check1[Param::CasellaModoRetta], Qt::Key_Space);
    EXPECT_EQ(RichiestaPendente, 0);
    EXPECT_TRUE(pagina->Check1[Param::CasellaModoRetta]->isChecked());
    // A click while a request waits: nothing, the box shows the ECU again.
    RichiestaPendente = RichiestaLeggiErrori;
    QTest::mouseClick(pagina->Check1[7], Qt::LeftButton);
    EXPECT_EQ(Differenze().size(), 0u);
    // Box 7 keeps the ECU's clear bit.
    EXPECT_FALSE(pagina->Check1[7]->isChecked());
}

TEST_F(FrmParamProva, Lampade)
{
    // A lamp is lit when its picture is ImgOn's, compared by cache key.
    auto acceso = [this](int k) {
        return pagina->ImgMaxMinCon[k]->pixmap().cacheKey() == pagina->ImgOn->pixmap().cacheKey();
    };
    // Low option 1 shows lamp 0, lit by bit 0x40 of live field 37; with no high-speed option lamps
    // 1 and 2 stay hidden.
    MatSoglie[15] = 0x10;
    Messaggi[1].Valore[37] = 0x40;
    Messaggi[1].Valore[44] = 0x10;
    Campo15(5, 0x10);
    pagina->AggiornaStatoEcu_FrmParam();
    EXPECT_TRUE(pagina->ImgMaxMinCon[0]->isVisible());
    EXPECT_TRUE(pagina->LblMaxMinCon[0]->isVisible());
    EXPECT_TRUE(acceso(0));
    EXPECT_FALSE(pagina->ImgMaxMinCon[1]->isVisible());
    EXPECT_FALSE(pagina->ImgMaxMinCon[2]->isVisible());
    EXPECT_FALSE(pagina->ImgMaxMinCon[3]->isVisible()); // m15[5] bit 0 clear
    // A picture is set only when it changes.
    const int cambi = pagina->CambiImmagine;
    pagina->AggiornaStatoEcu_FrmParam();
    pagina->AggiornaStatoEcu_FrmParam();
    // CambiImmagine counts picture assignments; unchanged inputs assign none.
    EXPECT_EQ(pagina->CambiImmagine, cambi);
    Messaggi[1].Valore[37] = 0;
    pagina->AggiornaStatoEcu_FrmParam();
    EXPECT_FALSE(acceso(0));
    // Only lamp 0 went out, so exactly one more assignment.
    EXPECT_EQ(pagina->CambiImmagine, cambi + 1);

    // 0xC0 hides lamp 0 and shows lamps 1 and 2; field 5 = 0x11 shows lamp 3, lit by live field
    // 44's 0x10.
    MatSoglie[15] = 0xC0;
    Campo15(5, 0x11);
    pagina->AggiornaStatoEcu_FrmParam();
    EXPECT_FALSE(pagina->ImgMaxMinCon[0]->isVisible());
    EXPECT_TRUE(pagina->ImgMaxMinCon[1]->isVisible());
    EXPECT_TRUE(pagina->ImgMaxMinCon[2]->isVisible());
    EXPECT_TRUE(pagina->ImgMaxMinCon[3]->isVisible());
    EXPECT_TRUE(acceso(3));
    EXPECT_TRUE(pagina->FrmVisual->isVisible());

    // No strategy with a lamp: no empty box across the top; it keeps its place
    // and comes back with the first lamp.
    const QRect posto = pagina->FrmVisual->geometry();
    // 0x0C sets no low- or high-speed strategy bit and field 5 bit 0 is clear, so no lamp is
    // shown.
    MatSoglie[15] = 0x0C;
    Campo15(5, 0x10);
    pagina->AggiornaStatoEcu_FrmParam();
    EXPECT_FALSE(pagina->FrmVisual->isVisible());
    EXPECT_EQ(pagina->FrmVisual->geometry(), posto);
    // The frame below keeps its position beneath the hidden box's place.
    EXPECT_GT(pagina->FrmAltiRPM->geometry().top(), posto.bottom());
    Campo15(5, 0x11);
    pagina->AggiornaStatoEcu_FrmParam();
    EXPECT_TRUE(pagina->FrmVisual->isVisible());
    EXPECT_TRUE(pagina->ImgMaxMinCon[3]->isVisible());
    EXPECT_FALSE(pagina->ImgMaxMinCon[0]->isVisible());
}

} // namespace

namespace {

// The page seeks its marker in the current language: a language whose
// entries sit elsewhere still gives the right captions and question.
TEST_F(FrmParamProva, DidascalieNellaLinguaCorrente)
{
    QByteArray diz;
    for (int lingua = 0; lingua < 2; ++lingua) {
        diz += "###\r\n#L" + QByteArray::number(lingua) + "\r\n";
        // Language 1's marker sits 10 entries later, at 310, and its captions read Q instead of P.
        const int m = lingua == 0 ? Marcatore : Marcatore + 10;
        for (int i = 0; i < 400; ++i) {
            QByteArray v = "Voce " + QByteArray::number(i);
            if (i == m)
                v = "[Frm_Param]";
            else if (i > m && i < m + 30)
                v = (lingua == 0 ? "P" : "Q") + QByteArray::number(i - m);
            diz += v + "\r\n";
        }
    }
    CaricaDizionarioProva(dir.path(), diz, 1);
    // Switches to the second column, whose marker is elsewhere, then reloads the captions.
    Lingue.SetIdLingua(1);
    pagina->CaricaLingua();
    EXPECT_EQ(pagina->FrmAltiRPM->title(), "Q1");
    // Q21 and Q22 are the 21st and 22nd entries after language 1's own marker.
    EXPECT_EQ(pagina->lbl_maxp_isteresi_tinj->text(), "Q21");
    EXPECT_EQ(pagina->LblMaxMinCon[0]->text(), "Q22");
    box->risposte = {QMessageBox::No};
    Scegli(pagina->CmbTempoMortoGas, 0);
    ASSERT_EQ(box->mostrati.size(), 1u);
    // The dead-time question uses language 1's Q26 and Q27.
    EXPECT_EQ(box->mostrati[0].testo, "Q26\r\n\r\nQ27");
}

} // namespace
