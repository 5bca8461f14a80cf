// The injector pop-up on its own: offset, group and mode edits as the user
// makes them, what the refresh and the live-time procedure show, the
// 2-second re-read and the slider's deferred write on the fake clock, the
// drive-panel chord, the language change, the marker and the layout.
#include "test_frm_inj_set_fixture.h"

#include <QFontMetrics>

#include "ecu/GuardiaAdattamento.h"
#include "ecu/Mappa.h"
#include "ui/shell/Contrasto.h"

namespace {

using Lista = std::vector<std::tuple<int, int, int>>; // field, mask, value

Lista Modifiche3()
{
    Lista l;
    for (const Modifica& m : ModificheMessaggio3)
        l.emplace_back(m.Campo, m.Maschera, m.Valore);
    return l;
}

// A drag of the thumb let go at `valore`.
void Trascina(QScrollBar* s, int valore)
{
    s->setSliderDown(true);
    s->setSliderPosition(valore);
    s->setSliderDown(false);
}

class InjSet : public FixtureInjSet {
protected:
    void SetUp() override
    {
        FixtureInjSet::SetUp();
        Pagine.FrmUpdate_AvviaLampeggio = [this] { ++lampeggi; };
    }
    int lampeggi = 0;
};

TEST_F(InjSet, OffsetEditsBuildTheEditListOfTheRowAndItsGroup)
{
    const struct {
        const char* nome;
        uint8_t gruppo;
        int riga;
        int valore; // scroll value reached; 99: the reset button
        Lista attesa;
    } casi[] = {
        {"one step right, no group", 0, 2, 1, {{22, 0, 64}}},
        {"grouped row dragged to -3", 5, 0, -3, {{24, 0, -192}, {22, 0, -192}}},
        {"row outside the group", 5, 1, -3, {{23, 0, -192}}},
        {"group bit beyond the cylinders", 0x85, 0, -3, {{24, 0, -192}, {22, 0, -192}}},
        {"reset of a grouped row", 5, 2, 99, {{22, 0, 0}, {24, 0, 0}}}, // the row itself first
    };
    for (const auto& c : casi) {
        SCOPED_TRACE(c.nome);
        RichiestaPendente = 0;
        ModificheMessaggio3.clear();
        lampeggi = 0;
        Crea().show();
        MatSoglie[14] = c.gruppo;
        for (int k = 0; k < 8; ++k)
            pop->ChkBank[k]->setChecked((c.gruppo >> k) & 1); // as the refresh leaves them
        if (c.valore == 99)
            QTest::mouseClick(pop->CmdDefaultTime[c.riga], Qt::LeftButton);
        else if (c.valore == 1)
            QTest::mouseClick(pop->HScrTime[c.riga], Qt::LeftButton, {},
                              QPoint(pop->HScrTime[c.riga]->width() - 4, pop->HScrTime[c.riga]->height() / 2));
        else
            Trascina(pop->HScrTime[c.riga], c.valore);
        EXPECT_EQ(Modifiche3(), c.attesa);
        EXPECT_EQ(RichiestaPendente, RichiestaScriviMessaggio3);
        EXPECT_EQ(lampeggi, 1);
        EXPECT_TRUE(pop->HScrTime[c.riga]->isEnabled());
        if (c.gruppo == 0x85) {
            pop->AggiornaSelezioni(false);
            EXPECT_EQ(MatSoglie[14], 0x05); // the cylinder that does not exist leaves the group
            EXPECT_FALSE(pop->ChkBank[7]->isChecked());
        }
        pop.reset();
    }
}

TEST_F(InjSet, EditsAreRefusedWhileARequestIsPendingOrTheAdaptationGuardAbandons)
{
    for (bool guardia : {false, true}) {
        SCOPED_TRACE(guardia);
        Crea().show();
        MatSoglie[14] = 0;
        ModificheMessaggio3 = {Modifica{7, 5, 0}}; // another page's pending edit
        if (guardia) {
            RichiestaPendente = 0;
            Messaggi[MsgStato].Valore[2] = BitAdattamentoObd;
            Pagine.FrmAbilAutoAdat_Mostra = [] { StatoAvvisoAdattativita = AvvisoRisposto; };
        } else {
            RichiestaPendente = RichiestaLeggiMessaggio3;
        }
        const int32_t richiesta = RichiestaPendente;
        Trascina(pop->HScrTime[1], 4);
        QTest::mouseClick(pop->CmdDefaultTime[1], Qt::LeftButton);
        Scegli(pop->CmbSelecT[1], 2);
        EXPECT_EQ(Modifiche3(), (Lista{{5, 0, 7}}));
        EXPECT_EQ(RichiestaPendente, richiesta);
        EXPECT_EQ(TipoRichiestaIniettori, NessunaRichiestaIniettori);
        EXPECT_EQ(lampeggi, 0);
        // The next refresh shows the ECU's values again.
        pop->AggiornaSelezioni(false);
        EXPECT_EQ(pop->HScrTime[1]->value(), 0);
        EXPECT_EQ(pop->CmbSelecT[1]->currentIndex(), 0);
        Messaggi[MsgStato].Valore[2] = 0;
        Pagine.FrmAbilAutoAdat_Mostra = nullptr;
        pop.reset();
    }
}

TEST_F(InjSet, GroupBoxWritesTheMaskAndARefusedClickIsUndone)
{
    Crea().show();
    MatSoglie[14] = 5;
    pop->AggiornaSelezioni(true);
    QTest::mouseClick(pop->ChkBank[3], Qt::LeftButton);
    EXPECT_EQ(MatSoglie[14], 13);
    EXPECT_EQ(RichiestaPendente, RichiestaScriviGruppoIniettori);
    EXPECT_EQ(lampeggi, 1);
    EXPECT_EQ(pop->LblTimeCor[3]->palette().color(QPalette::Window), QColor(0, 132, 132));

    RichiestaPendente = 0;
    QTest::mouseClick(pop->ChkBank[0], Qt::LeftButton);
    EXPECT_EQ(MatSoglie[14], 12);
    EXPECT_EQ(pop->LblTimeCor[0]->palette().color(QPalette::WindowText), pop->palette().color(QPalette::ButtonText));

    // Slot taken: the box goes back to the block at once.
    QTest::mouseClick(pop->ChkBank[1], Qt::LeftButton);
    EXPECT_EQ(MatSoglie[14], 12);
    EXPECT_FALSE(pop->ChkBank[1]->isChecked());
}

// The row numbers and a grouped row's offset are small texts on fixed
// colours: each reads at 4.5:1 or more; the row colours stay as they are.
TEST_F(InjSet, RowNumbersAndGroupedOffsetsRead)
{
    Crea();
    MatSoglie[14] = 0xFF; // every row in the group
    pop->AggiornaSelezioni(true);
    const QColor colori[8] = {{192, 192, 192}, {255, 255, 0}, {128, 0, 255}, {0, 0, 255},
                              {0, 255, 0},     {255, 0, 0},   {128, 64, 0},  {255, 128, 255}};
    for (int i = 0; i < 8; ++i) {
        for (QLabel* l : {pop->LblInj[i], pop->LblTimeCor[i]}) {
            const QPalette& p = l->palette();
            EXPECT_GE(RapportoContrasto(p.color(QPalette::WindowText), p.color(QPalette::Window)),
                      ContrastoMinimoTestoPiccolo)
                << l->objectName().toStdString();
        }
        EXPECT_EQ(pop->LblInj[i]->palette().color(QPalette::Window), colori[i]) << i;
    }
}

TEST_F(InjSet, ModeListAsksForTheStateItStandsFor)
{
    const struct {
        int stato, carburante, voce;
        int richiesto;     // -1: nothing posted
        bool box;
        int voceDopo;
    } casi[] = {
        {3, 3, 1, 4, false, 1}, {3, 0, 1, -1, true, 0}, {0, 3, 2, -1, false, 2}, {0, 0, 2, -1, false, 2},
        {4, 3, 1, -1, false, 1}, {3, 3, 0, 3, false, 0}, {3, 0, 0, 3, false, 0}, {1, 3, 2, 0, false, 2},
    };
    for (const auto& c : casi) {
        SCOPED_TRACE(testing::Message() << c.stato << " " << c.carburante << " " << c.voce);
        ReimpostaGlobaliCommutazione();
        RichiestaPendente = 0;
        box.mostrati.clear();
        Messaggi[MsgConfigurazione].Valore[16 - 2] = c.stato;
        Messaggi[MsgStato].Valore[1] = c.carburante;
        Crea().show();
        Scegli(pop->CmbSelecT[2], c.voce);
        if (c.richiesto < 0) {
            EXPECT_EQ(RichiestaPendente, 0);
            EXPECT_EQ(TipoRichiestaIniettori, NessunaRichiestaIniettori);
        } else {
            EXPECT_EQ(RichiestaPendente, RichiestaImpostaIniettori);
            EXPECT_EQ(TipoRichiestaIniettori, RichiestaUnIniettore);
            EXPECT_EQ(ValoreRichiestaIniettori, 2);
            EXPECT_EQ(StatoRichiestoIniettori, c.richiesto);
        }
        ASSERT_EQ(box.mostrati.size(), c.box ? 1u : 0u);
        if (c.box) {
            EXPECT_EQ(box.mostrati[0].testo, "Voce 22");
            EXPECT_EQ(box.mostrati[0].icona, QMessageBox::Critical);
            EXPECT_EQ(box.mostrati[0].titolo, pop->windowTitle());
        }
        EXPECT_EQ(pop->CmbSelecT[2]->currentIndex(), c.voceDopo);
        EXPECT_FALSE(pop->AggiornamentoInCorso);
        pop.reset();
    }
}

TEST_F(InjSet, RefreshAndLiveTimesShowTheEcuValues)
{
    const QString prima = SeparatoreDecimale;
    SeparatoreDecimale = QStringLiteral(".");
    const struct {
        int offset;
        const char* testo;
        int barra; // 99: the bar stays where it was
    } casi[] = {{100, "0.10", 2}, {96, "0.09", 2}, {-32, "-0.03", 0}, {-64, "-0.06", -1},
                {4000, "4.00", 99}, {-128, "-0.12", -2}};
    for (const auto& c : casi) {
        SCOPED_TRACE(c.offset);
        Messaggi[MsgConfigurazione].Valore[24 - 1] = c.offset;
        Crea(); // the first refresh; the bar starts at 0
        pop->AggiornaTempiInj();
        EXPECT_EQ(pop->LblTimeCor[1]->text(), c.testo);
        EXPECT_EQ(pop->HScrTime[1]->value(), c.barra == 99 ? 0 : c.barra);
        EXPECT_EQ(RichiestaPendente, 0); // the refresh never writes
        pop.reset();
    }

    // Live times: milliseconds cut to two decimals; "0" for an injector in state 0.
    Messaggi[MsgConfigurazione].Valore[24 - 3] = 64;
    Messaggi[MsgConfigurazione].Valore[16 - 3] = 0;
    Messaggi[MsgLive].Valore[7 - 0] = 3456;
    Messaggi[MsgLive].Valore[15 - 0] = 64;
    Messaggi[MsgLive].Valore[7 - 3] = 2000;
    Crea();
    pop->AggiornaTempiInj();
    EXPECT_EQ(pop->LblTimeGas[0]->text(), "3.45");
    EXPECT_EQ(pop->LblTimeBenz[0]->text(), "0.06");
    EXPECT_EQ(pop->LblTimeGas[3]->text(), "0");
    EXPECT_EQ(pop->LblTimeBenz[3]->text(), "0");
    EXPECT_EQ(pop->LblTimeCor[3]->text(), "0.06");
    EXPECT_EQ(pop->LblStatoInj[3]->text(), "0");
    EXPECT_EQ(pop->CmbSelecT[3]->currentIndex(), 2);
    pop.reset();

    // Sensitivity: limited to the slider's range, the ECU value untouched.
    for (auto [ecu, barra, testo] : {std::tuple{0, 1, "0.1"}, {30, 25, "2.5"}, {10, 10, "1"}, {12, 12, "1.2"}}) {
        Messaggi[MsgConfigurazione].Valore[47] = ecu;
        Crea();
        EXPECT_EQ(pop->SldBadBit->value(), barra);
        EXPECT_EQ(pop->LblBadBit_Val->text(), testo);
        EXPECT_EQ(Messaggi[MsgConfigurazione].Valore[47], ecu);
        EXPECT_FALSE(pop->SliderDaInviare());
        pop.reset();
    }
    SeparatoreDecimale = prima;
}

TEST_F(InjSet, ShortMessageTableSkipsTheMissingValues)
{
    Messaggi[MsgConfigurazione].Valore.resize(10); // no offsets, no sensitivity, states 16..10 partly
    Messaggi[MsgLive].Valore.clear();
    Crea();
    pop->AggiornaTempiInj();
    pop->RichiediAggiornamentoBlocco3();
    EXPECT_EQ(pop->SldBadBit->value(), 1);
    Scegli(pop->CmbSelecT[0], 1); // no state code for injector 1: nothing posted
    EXPECT_NE(RichiestaPendente, RichiestaImpostaIniettori);
    EXPECT_FALSE(pop->AggiornamentoInCorso);
}

TEST_F(InjSet, ReReadEveryTwoSecondsAndTheSliderWrittenOnAFreeTick)
{
    Crea().show();
    pop->RichiediAggiornamentoBlocco3(); // first call: at once
    EXPECT_EQ(RichiestaPendente, RichiestaLeggiMessaggio3);
    EXPECT_EQ(lampeggi, 0);
    RichiestaPendente = 0;

    // The slider moved by the mouse, then by the keys, before the next tick.
    pop->SldBadBit->setFocus();
    QTest::mouseClick(pop->SldBadBit, Qt::LeftButton, {}, QPoint(pop->SldBadBit->width() - 3, 5));
    QTest::keyClick(pop->SldBadBit, Qt::Key_Left);
    QTest::keyClick(pop->SldBadBit, Qt::Key_Left);
    const int valore = pop->SldBadBit->value();
    EXPECT_TRUE(pop->SliderDaInviare());
    orologio.Avanza(100'000);
    pop->RichiediAggiornamentoBlocco3();
    EXPECT_EQ(RichiestaPendente, RichiestaScriviMessaggio3);
    EXPECT_EQ(Modifiche3(), (Lista{{47, 0, valore}}));
    EXPECT_FALSE(pop->SliderDaInviare());
    EXPECT_EQ(lampeggi, 1);

    // Slot taken at the 2 s mark: the re-read waits for the slot.
    orologio.Avanza(1'950'000);
    pop->RichiediAggiornamentoBlocco3();
    EXPECT_EQ(RichiestaPendente, RichiestaScriviMessaggio3);
    RichiestaPendente = 0;
    pop->AggiornaSelezioni(true); // the write's own refresh
    pop->RichiediAggiornamentoBlocco3();
    EXPECT_EQ(RichiestaPendente, RichiestaLeggiMessaggio3);
    RichiestaPendente = 0;
    orologio.Avanza(1'999'000);
    pop->RichiediAggiornamentoBlocco3();
    EXPECT_EQ(RichiestaPendente, 0);
    orologio.Avanza(2'000);
    pop->RichiediAggiornamentoBlocco3();
    EXPECT_EQ(RichiestaPendente, RichiestaLeggiMessaggio3);

    // Offline: no re-read; a marked slider is applied to the local copy.
    RichiestaPendente = 0;
    StatoComunicazione = 4;
    orologio.Avanza(5'000'000);
    pop->RichiediAggiornamentoBlocco3();
    EXPECT_EQ(RichiestaPendente, 0);
    QTest::keyClick(pop->SldBadBit, Qt::Key_Right);
    pop->RichiediAggiornamentoBlocco3();
    EXPECT_EQ(RichiestaPendente, RichiestaScriviMessaggio3);
    SchedaCorrente = SchedaIniettori;
    EseguiRichiestaOffline();
    EXPECT_EQ(Messaggi[MsgConfigurazione].Valore[47], pop->SldBadBit->value());
    EXPECT_EQ(RichiestaPendente, 0);

    // A mark made offline is dropped once the program is online.
    RichiestaPendente = 0;
    QTest::keyClick(pop->SldBadBit, Qt::Key_Right);
    StatoComunicazione = 2;
    pop->RichiediAggiornamentoBlocco3(); // the re-read is due
    RichiestaPendente = 0;
    pop->RichiediAggiornamentoBlocco3();
    EXPECT_EQ(RichiestaPendente, 0);
    EXPECT_FALSE(pop->SliderDaInviare());
}

TEST_F(InjSet, AWriteThatEndsWithoutItsRefreshPutsTheEcuValuesBack)
{
    Crea().show();
    pop->ProssimaLettura = 1e18; // no re-read in this test
    QTest::keyClick(pop->SldBadBit, Qt::Key_Right);
    pop->RichiediAggiornamentoBlocco3();
    ASSERT_EQ(RichiestaPendente, RichiestaScriviMessaggio3);
    EXPECT_EQ(pop->SldBadBit->value(), 11);
    Trascina(pop->HScrTime[0], 5); // refused: the slot is taken
    RichiestaPendente = 0;         // the write failed: no refresh came
    pop->RichiediAggiornamentoBlocco3();
    EXPECT_EQ(pop->SldBadBit->value(), 10);
    EXPECT_EQ(pop->HScrTime[0]->value(), 0);
}

TEST_F(InjSet, ChordShowsAndHidesTheDrivePanel)
{
    Messaggi[MsgConfigurazione].Valore[6] = 11;
    Messaggi[MsgConfigurazione].Valore[7] = 22;
    Messaggi[MsgConfigurazione].Valore[8] = 33;
    std::vector<int> tasti;
    Pagine.GestioneTastoF2 = [&](int codice, int) { tasti.push_back(codice); };
    Crea().show();
    const auto accordo = Qt::ShiftModifier | Qt::ControlModifier | Qt::AltModifier;
    QTest::keyClick(pop->CmdDefaultTime[0], Qt::Key_X, accordo);
    EXPECT_TRUE(pop->FrmPilotaggioInj->isVisible());
    EXPECT_EQ(PannelloNascostoAperto, 1);
    EXPECT_EQ(pop->TxtMinTimePPG->text(), "11");
    EXPECT_EQ(pop->TxtPwmOff->text(), "22");
    EXPECT_EQ(pop->TxtPwmOn->text(), "33");
    // The state codes beside the four rows of the cylinders, none loose below them.
    for (int i = 0; i < RigheInjSet; ++i)
        EXPECT_EQ(pop->LblStatoInj[i]->isVisible(), i < 4) << i;
    // The panel lies over the header row and ends above injector 1's row.
    EXPECT_LE(pop->FrmPilotaggioInj->geometry().bottom(), pop->LblInj[0]->y());
    for (QLabel* l : {pop->LblMinTimePPG, pop->LblPwmOff, pop->LblPwmOn})
        EXPECT_LE(QFontMetrics(l->font()).horizontalAdvance(l->text()), l->width()) << l->text().toStdString();
    // More cylinders while the panel is open: their codes come with their rows.
    Messaggi[MsgConfigurazione].Valore[1] = 6;
    pop->AggiornaSelezioni(false);
    for (int i = 0; i < RigheInjSet; ++i)
        EXPECT_EQ(pop->LblStatoInj[i]->isVisible(), i < 6) << i;
    Messaggi[MsgConfigurazione].Valore[1] = 4;
    pop->AggiornaSelezioni(false);
    QTest::keyClick(pop->CmdDefaultTime[0], Qt::Key_X, accordo);
    EXPECT_FALSE(pop->FrmPilotaggioInj->isVisible());
    EXPECT_EQ(PannelloNascostoAperto, 0);
    for (QLabel* l : pop->LblStatoInj)
        EXPECT_FALSE(l->isVisible());
    // Another key with the three modifiers closes it too; F2 reaches the shared handler.
    QTest::keyClick(pop->CmdDefaultTime[0], Qt::Key_X, accordo);
    QTest::keyClick(pop->CmdDefaultTime[0], Qt::Key_A, accordo);
    EXPECT_FALSE(pop->FrmPilotaggioInj->isVisible());
    QTest::keyClick(pop->CmdDefaultTime[0], Qt::Key_F2);
    ASSERT_FALSE(tasti.empty());
    EXPECT_EQ(tasti.back(), 113);
}

TEST_F(InjSet, LanguageChangeRenewsCaptionsAndListItems)
{
    Crea();
    EXPECT_EQ(pop->LblInjNum->text(), "Inj 1");
    EXPECT_EQ(pop->LblTimeG->text(), "Inj 2");
    EXPECT_EQ(pop->LblTimeB->text(), "Inj 3");
    EXPECT_EQ(pop->LblEnricht->text(), "Inj 4");
    EXPECT_EQ(pop->LblInjSet->text(), "Inj 5");
    EXPECT_EQ(pop->LblBadBit->text(), "Inj 11");
    EXPECT_EQ(pop->CmbSelecT[0]->itemText(0), "Inj 6");
    EXPECT_EQ(pop->CmbSelecT[0]->itemText(1), "Inj 8");
    EXPECT_EQ(pop->CmbSelecT[0]->itemText(2), "Inj 7");
    EXPECT_EQ(pop->windowTitle(), "Voce 0" + VersioneProgramma);
    Lingue.SetIdLingua(1);
    Pagine.FrmInjSetPopUp_CaricaLingua();
    EXPECT_EQ(pop->LblInjNum->text(), "Iniettore 1");
    EXPECT_EQ(pop->LblBadBit->text(), "Iniettore 11");
    EXPECT_EQ(pop->NomiModi[0], "Iniettore 6");
    // The mode lists already filled take the new names in place.
    EXPECT_EQ(pop->CmbSelecT[0]->itemText(0), "Iniettore 6");
    EXPECT_EQ(pop->CmbSelecT[0]->itemText(1), "Iniettore 8");
    EXPECT_EQ(pop->CmbSelecT[7]->itemText(2), "Iniettore 7");
}

TEST_F(InjSet, MarkerStandsBesideTheSecondBank)
{
    const struct {
        int cilindri, prima, ultima;
    } casi[] = {{6, 3, 5}, {7, 4, 6}, {8, 4, 7}, {4, -1, -1}};
    for (const auto& c : casi) {
        SCOPED_TRACE(c.cilindri);
        Messaggi[MsgConfigurazione].Valore[1] = c.cilindri;
        Crea().show();
        EXPECT_EQ(pop->ImgFlag->isVisible(), c.prima >= 0);
        if (c.prima >= 0) {
            const QRect f = pop->ImgFlag->geometry();
            EXPECT_LT(f.top(), pop->LblInj[c.prima]->geometry().top());
            EXPECT_GT(f.top(), pop->LblInj[c.prima - 1]->geometry().bottom());
            EXPECT_GE(f.bottom(), pop->LblInj[c.ultima]->geometry().bottom());
            EXPECT_LT(f.right(), pop->LblInj[0]->geometry().left());
            EXPECT_FALSE(pop->ImgFlag->pixmap().isNull());
        }
        pop.reset();
    }
}

TEST_F(InjSet, RowsAndHeightFollowTheCylinderCount)
{
    DimFontSchede = 10;
    Crea().show();
    EXPECT_EQ(pop->width(), 626);
    EXPECT_EQ(pop->height(), 4845 / 15);
    for (int i = 0; i < 8; ++i)
        EXPECT_EQ(pop->HScrTime[i]->isVisible(), i < 4) << i;
    EXPECT_EQ(pop->LblBadBit->font().pointSizeF(), 10);
    EXPECT_NE(pop->LblPwmOn->font().pointSizeF(), 10);

    // A resize while the refresh runs leaves every control where it is.
    const int disposizioni = pop->Disposizioni;
    const QRect prima = pop->LblBadBit->geometry();
    pop->AggiornamentoInCorso = true;
    pop->resize(700, 300);
    pop->AggiornamentoInCorso = false;
    EXPECT_EQ(pop->Disposizioni, disposizioni);
    EXPECT_EQ(pop->LblBadBit->geometry(), prima);

    // 4 -> 8 cylinders: laid out again, rows 7 and 8 inside the window.
    Messaggi[MsgConfigurazione].Valore[1] = 8;
    pop->AggiornaSelezioni(true);
    EXPECT_EQ(pop->height(), 7545 / 15);
    EXPECT_LT(pop->LblInj[7]->geometry().bottom() + PaginaPopup::AltezzaTitolo, pop->height());
    EXPECT_EQ(pop->LblBadBit->y(), 6480 / 15);
    // A count beyond the rows shows the eight rows.
    Messaggi[MsgConfigurazione].Valore[1] = 12;
    pop->AggiornaSelezioni(false);
    EXPECT_TRUE(pop->HScrTime[7]->isVisible());
    DimFontSchede = 0;
}

} // namespace

namespace {

TEST_F(InjSet, OfflineModeRequestKeepsTheStatesOfTheCylinderCount)
{
    StatoComunicazione = 4;
    SchedaCorrente = SchedaIniettori;
    Crea().show();
    Scegli(pop->CmbSelecT[2], 2); // "off" asked for injector 3
    ASSERT_EQ(RichiestaPendente, RichiestaImpostaIniettori);
    EseguiRichiestaOffline();
    EXPECT_EQ(RichiestaPendente, 0);
    // Offline the states follow the cylinder count alone; the list shows it.
    EXPECT_EQ(Messaggi[MsgConfigurazione].Valore[16 - 2], 1);
    EXPECT_EQ(pop->CmbSelecT[2]->currentIndex(), 0);

    // The group box changes the local block only.
    QTest::mouseClick(pop->ChkBank[1], Qt::LeftButton);
    EXPECT_EQ(MatSoglie[14], 2);
    EseguiRichiestaOffline();
    EXPECT_EQ(MatSoglie[14], 2);
    EXPECT_TRUE(pop->ChkBank[1]->isChecked());
}

} // namespace
