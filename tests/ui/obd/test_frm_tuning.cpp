// The adaptive-correction column with real clicks against the simulated ECU:
// each choice becomes exactly one request in its turn and the ECU takes it;
// the lists follow the ECU; the questions and the warning-lamp gate; the
// region buttons and the statistics texts with the current region.
#include "FixtureAdattivo.h"

#include <QCheckBox>
#include <QLabel>
#include <QPushButton>

namespace {

class FrmTuningTest : public FixtureAdattivo {
protected:
    void SetUp() override
    {
        FixtureAdattivo::SetUp();
        Avvia(19);
        // The first refresh asks for the tables (the column was just shown).
        tuning->AggiornaVisualizzazioni();
        ASSERT_EQ(RichiestaPendente, RichiestaLeggiTabelleAdattive);
        Esegui();
        tuning->AggiornaVisualizzazioni();
    }
    static int Indice(QComboBox* c, const QString& testo) { return c->findText(testo); }
};

TEST_F(FrmTuningTest, ListsShowTheEcuValues)
{
    // Shipped block: stability 5, vacuum index 8, rpm index 2, target 0;
    // message 3: 15 units (2 ms at 128 us) and minimum difference 3.
    EXPECT_EQ(tuning->CmbPeriodAcq->currentText(), QStringLiteral("5"));
    EXPECT_EQ(tuning->CmbSogliaVac->currentIndex(), 8);
    EXPECT_EQ(tuning->CmbSOH_RPM_ADAT->currentIndex(), 2);
    EXPECT_EQ(tuning->CmbTarget->currentText(), QStringLiteral("0"));
    EXPECT_EQ(tuning->CmbMaxValCorr->currentText(), QStringLiteral("2"));
    EXPECT_EQ(tuning->CmbMiDiff->currentText(), QStringLiteral("3"));
    EXPECT_EQ(tuning->CmbClosedLoopDelay->currentText(), QStringLiteral("10"));
    EXPECT_EQ(tuning->CmbOreAdat->currentIndex(), 0) << "65535: the first item";
    EXPECT_EQ(tuning->CmbOreAdat->currentText(), QStringLiteral("T21"));
    EXPECT_EQ(tuning->CmbTempAdat->currentText(), QStringLiteral("31"));

    // A vacuum index beyond the list: no choice; a temperature of no item:
    // none; hours above every item: the choice stays.
    MatSoglie[11] = 40;
    Messaggi[MsgCompPressione].Valore.back() = 99;
    Messaggi[MsgObd2].Valore[3] = 5000;
    tuning->AggiornaVisualizzazioni();
    EXPECT_EQ(tuning->CmbSogliaVac->currentIndex(), -1);
    EXPECT_EQ(tuning->CmbTempAdat->currentIndex(), -1);
    EXPECT_EQ(tuning->CmbOreAdat->currentIndex(), 0);
    // A target byte of 200 reads -56: the first item at least -56 is -10.
    MatSoglie[13] = 200;
    tuning->AggiornaVisualizzazioni();
    EXPECT_EQ(tuning->CmbTarget->currentText(), QStringLiteral("-10"));
    // A user choice stays on screen until the ECU value changes or the
    // references are forgotten.
    Scegli(tuning->CmbTarget, Indice(tuning->CmbTarget, QStringLiteral("4")));
    tuning->Marche.fill(false);
    tuning->AggiornaVisualizzazioni();
    EXPECT_EQ(tuning->CmbTarget->currentText(), QStringLiteral("4"));
    tuning->AzzeraRiferimenti();
    tuning->AggiornaVisualizzazioni();
    EXPECT_EQ(tuning->CmbTarget->currentText(), QStringLiteral("-10"));
    // A target byte of exactly 125 is followed again after the references go.
    MatSoglie[13] = 125;
    tuning->AggiornaVisualizzazioni();
    EXPECT_EQ(tuning->CmbTarget->currentIndex(), -1) << "no item reaches 125";
    Scegli(tuning->CmbTarget, 0);
    tuning->Marche.fill(false);
    tuning->AzzeraRiferimenti();
    tuning->AggiornaVisualizzazioni();
    EXPECT_EQ(tuning->CmbTarget->currentIndex(), -1);
}

TEST_F(FrmTuningTest, TargetAndMinimumDifferenceGoOutOneAfterTheOther)
{
    banco->PulisciTraccia();
    Scegli(tuning->CmbTarget, Indice(tuning->CmbTarget, QStringLiteral("-4")));
    Scegli(tuning->CmbMiDiff, Indice(tuning->CmbMiDiff, QStringLiteral("6")));
    EXPECT_EQ(RichiestaPendente, 0) << "a choice only marks";
    tuning->AggiornaVisualizzazioni();
    ASSERT_EQ(RichiestaPendente, RichiestaScriviMatSoglie);
    EXPECT_EQ(MatSoglieNuova[13], 252);
    Esegui();
    EXPECT_EQ(uint8_t(Ecu().ram().mapBlock[13]), 252);
    EXPECT_EQ(uint8_t(Ecu().ram().mapBlock[12]), 5) << "only the target changed";
    tuning->AggiornaVisualizzazioni();
    ASSERT_EQ(RichiestaPendente, RichiestaScriviMessaggio3);
    ASSERT_EQ(ModificheMessaggio3.size(), 1u);
    EXPECT_EQ(ModificheMessaggio3[0].Campo, 50);
    Esegui();
    EXPECT_EQ(Ecu().field(3, 50), 6);
    EXPECT_EQ(Ecu().field(3, 48), 15);
    tuning->AggiornaVisualizzazioni();
    EXPECT_EQ(tuning->CmbTarget->currentText(), QStringLiteral("-4"));
    EXPECT_EQ(tuning->CmbMiDiff->currentText(), QStringLiteral("6"));

    // The largest correction in units, the hours with field 4, the delay in ms.
    Scegli(tuning->CmbMaxValCorr, Indice(tuning->CmbMaxValCorr, QStringLiteral("3")));
    tuning->AggiornaVisualizzazioni();
    Esegui();
    EXPECT_EQ(Ecu().field(3, 48), 23);
    tuning->ProssimaLetturaTabelle = TempoUsec() + 1e9;
    Scegli(tuning->CmbOreAdat, Indice(tuning->CmbOreAdat, QStringLiteral("20")));
    tuning->AggiornaVisualizzazioni();
    Esegui();
    EXPECT_EQ(Ecu().field(14, 3), 20);
    EXPECT_EQ(Ecu().field(14, 4), 65535);
    Scegli(tuning->CmbClosedLoopDelay, Indice(tuning->CmbClosedLoopDelay, QStringLiteral("30")));
    tuning->AggiornaVisualizzazioni();
    Esegui();
    EXPECT_EQ(Ecu().field(14, 2), 30000);
    Scegli(tuning->CmbTempAdat, Indice(tuning->CmbTempAdat, QStringLiteral("40")));
    tuning->AggiornaVisualizzazioni();
    EXPECT_EQ(RichiestaPendente, RichiestaScriviCompensazioni);
    Esegui();
    EXPECT_EQ(Ecu().field(9, Messaggi[MsgCompPressione].NumeroCampi() - 1), 40);
}

TEST_F(FrmTuningTest, StaticMapClearHistoryAndWarningLamp)
{
    tuning->ProssimaLetturaTabelle = TempoUsec() + 1e9;
    // Static map: learning on, dynamic map off, in one write.
    Ecu().setField(2, 2, Ecu().field(2, 2) | 0x20);
    QTest::mouseClick(tuning->ChkAdatStat, Qt::LeftButton, {}, QPoint(6, tuning->ChkAdatStat->height() / 2));
    ASSERT_TRUE(tuning->ChkAdatStat->isChecked());
    tuning->AggiornaVisualizzazioni();
    ASSERT_EQ(RichiestaPendente, RichiestaScriviMessaggio2);
    Esegui();
    EXPECT_EQ(Ecu().field(2, 2) & 0x28, 0x08);

    // Clear history asks first.
    banco->box.risposte = {QMessageBox::No, QMessageBox::Yes};
    QTest::mouseClick(tuning->CmdCancIsto, Qt::LeftButton);
    tuning->AggiornaVisualizzazioni();
    EXPECT_EQ(RichiestaPendente, 0);
    QTest::mouseClick(tuning->CmdCancIsto, Qt::LeftButton);
    EXPECT_EQ(banco->box.mostrati.back().testo, QStringLiteral("T14"));
    tuning->AggiornaVisualizzazioni();
    EXPECT_EQ(RichiestaPendente, RichiestaAzzeraTGas);
    Esegui();

    // The lamp reset: enabled with OBD on; refused off gas or key off.
    Ecu().setField(2, 2, Ecu().field(2, 2) | 0x04);
    ASSERT_TRUE(Transazione::LeggiMessaggio(MsgStato));
    tuning->AggiornaVisualizzazioni();
    ASSERT_TRUE(tuning->CmdMil->isEnabled());
    banco->box.mostrati.clear();
    QTest::mouseClick(tuning->CmdMil, Qt::LeftButton);
    ASSERT_EQ(banco->box.mostrati.size(), 1u);
    EXPECT_EQ(banco->box.mostrati[0].testo, QStringLiteral("T27"));
    EXPECT_EQ(banco->box.mostrati[0].icona, QMessageBox::Warning);
    tuning->AggiornaVisualizzazioni();
    EXPECT_EQ(RichiestaPendente, 0);
    // On gas with the key on: the question, then the bit.
    Messaggi[MsgStato].Valore[0] = 3;
    Messaggi[MsgLive].Valore[37] = 1;
    banco->box.risposte = {QMessageBox::Yes};
    QTest::mouseClick(tuning->CmdMil, Qt::LeftButton);
    EXPECT_EQ(banco->box.mostrati.back().testo, QStringLiteral("T30"));
    tuning->AggiornaVisualizzazioni();
    ASSERT_EQ(RichiestaPendente, RichiestaScriviMessaggio2);
    ASSERT_EQ(ModificheMessaggio2.size(), 1u);
    EXPECT_EQ(ModificheMessaggio2[0].Maschera, 0x40);
    EXPECT_EQ(ModificheMessaggio2[0].Valore, 0x40);
}

TEST_F(FrmTuningTest, RegionButtonsStatisticsAndCurrentRegion)
{
    tuning->ProssimaLetturaTabelle = TempoUsec() + 1e9;
    EXPECT_EQ(tuning->LimitiRegioni, (Adattivo::LimitiRegioni{0, 5, 10, 15}));
    // Three clicks down on the first boundary: 5, 6, 7 (10 - 3 stops it).
    for (int i = 0; i < 3; ++i)
        QTest::mouseClick(tuning->cmdDw[0], Qt::LeftButton);
    EXPECT_EQ(tuning->LimitiRegioni[1], 7);
    QTest::mouseClick(tuning->CmdUP[1], Qt::LeftButton);
    EXPECT_EQ(tuning->LimitiRegioni[2], 10) << "7 + 3 stops it";
    // A click while a request is pending does nothing.
    RichiestaPendente = RichiestaLeggiErrori;
    QTest::mouseClick(tuning->cmdDw[1], Qt::LeftButton);
    EXPECT_EQ(tuning->LimitiRegioni[2], 10);
    RichiestaPendente = 0;
    tuning->AggiornaVisualizzazioni();
    ASSERT_EQ(RichiestaPendente, RichiestaScriviMessaggio14);
    Esegui();
    EXPECT_EQ(Ecu().field(14, 5), 7);
    EXPECT_EQ(Ecu().field(14, 6), 10);
    EXPECT_EQ(tuning->LimitiRegioni, (Adattivo::LimitiRegioni{0, 7, 10, 15}));

    // Statistics of the learnt table; the operating row highlights its region.
    TRisult = QByteArray(127, '\0');
    const int celle[4][2] = {{7 * 8 + 0, 0}, {7 * 8 + 1, 3}, {8 * 8 + 2, 5}, {9 * 8 + 3, -1}};
    for (auto [i, v] : celle)
        TRisult[6 + i] = char(v & 0xFF);
    Messaggi[MsgLive].Valore[48] = 8 * 64 + 10; // row 7
    tuning->AggiornaVisualizzazioni();
    EXPECT_EQ(tuning->LblMedia[1]->text(), QStringLiteral("T23 T3") + QStringLiteral("0.3"));
    EXPECT_EQ(tuning->LblMedia[0]->text(), QStringLiteral("T20 T30"));
    EXPECT_EQ(tuning->LblMedia[1]->palette().color(QPalette::Window), QColor(255, 255, 0));
    EXPECT_EQ(tuning->LblMedia[0]->palette().color(QPalette::Window), QColor(0xE0, 0xE0, 0xE0));
    // Field 48 = 0: the statistics are drawn without a division.
    Messaggi[MsgConfigurazione].Valore[48] = 0;
    tuning->AggiornaVisualizzazioni();
    tuning->grab();
}

TEST_F(FrmTuningTest, ANewLargestCorrectionRedrawsTheBarsWithTheBoundaryJustMoved)
{
    tuning->ProssimaLetturaTabelle = TempoUsec() + 1e9;
    QTest::mouseClick(tuning->cmdDw[0], Qt::LeftButton);
    Messaggi[MsgConfigurazione].Valore[48] = 30;
    tuning->AggiornaVisualizzazioni();
    EXPECT_EQ(RichiestaPendente, RichiestaScriviMessaggio14);
    EXPECT_EQ(tuning->LimitiRegioni[1], 6) << "the move is not taken back by the new layout";
    EXPECT_EQ(tuning->CmbMaxValCorr->currentText(), QStringLiteral("4"));
}

TEST_F(FrmTuningTest, HintButtonsTurnOrangeFromTenPetrolSamples)
{
    const QColor arancio(255, 0xC0, 0x80);
    TBenz = QByteArray(127, '\0');
    for (int i = 0; i < 9; ++i)
        TBenz[6 + i] = char(1);
    tuning->ProssimaLetturaTabelle = TempoUsec() + 1e9;
    tuning->AggiornaVisualizzazioni();
    EXPECT_NE(tuning->CmdInfoTarget->palette().color(QPalette::Button), arancio);
    TBenz[6 + 9] = char(1);
    tuning->AggiornaVisualizzazioni();
    EXPECT_EQ(tuning->CmdInfoTarget->palette().color(QPalette::Button), arancio);
    EXPECT_EQ(tuning->CmdInfoMinDiff->palette().color(QPalette::Button), arancio);
}

} // namespace
