// The adaptive-correction column with real clicks against the simulated ECU:
// each choice becomes exactly one request in its turn and the ECU takes it;
// the lists follow the ECU; the questions and the warning-lamp gate; the
// region buttons and the statistics texts with the current region.
#include "FixtureAdattivo.h"
#include "ui/shell/LayoutPrincipale.h"
#include "ui/shell/Twips.h"

#include <QCheckBox>
#include <QImage>
#include <QLabel>
#include <QPushButton>
#include <QTextLayout>
#include <QTextOption>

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
    TabelleAdattiveAttuali = true; // as read from the ECU
    Messaggi[MsgLive].Valore[48] = 8 * 64 + 10; // row 7
    tuning->AggiornaVisualizzazioni();
    EXPECT_EQ(tuning->LblMedia[1]->text(), QStringLiteral("T23 T3") + QStringLiteral("0.3"));
    // A region without a learnt cell: its count is read, its mean is of no
    // sample and reads as no value, and no marker stands on its bar.
    EXPECT_EQ(tuning->LblMedia[0]->text(), QStringLiteral(u"T20 T3-\u2060\u00A0\u2060-"));
    EXPECT_FALSE(tuning->MarcatoriMostrati(0));
    EXPECT_TRUE(tuning->MarcatoriMostrati(1));
    EXPECT_TRUE(tuning->MarcatoriMostrati());
    {
        const QImage img = tuning->grab().toImage();
        const auto media = [&](int i) {
            const QPoint p(Pixel(tuning->Marcatori(i)[0]), tuning->LblMedia[size_t(i)]->geometry().center().y());
            return QColor(img.pixel(p));
        };
        EXPECT_EQ(media(1), QColor(Qt::black)) << "the mean of three cells";
        EXPECT_NE(media(0), QColor(Qt::black)) << "no mean drawn for no cell";
    }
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

namespace {

// The statistics boxes with the program's captions in both languages: the
// text breaks between its two meanings, each whole on its line, at a size
// the box holds; so does the box of a region without a learnt cell, whose
// mean reads as no value.
TEST_F(FrmTuningTest, StatisticsBreakBetweenCountAndMeanInBothLanguages)
{
    tuning->ProssimaLetturaTabelle = TempoUsec() + 1e9;
    TabelleAdattiveAttuali = true;
    for (const bool vuota : {false, true}) {
    SCOPED_TRACE(vuota ? "the first region without a learnt cell" : "ten cells in every region");
    // Ten cells of -1..-3 in every region: a count of 10 and a negative mean.
    TRisult = QByteArray(134, '\0');
    for (int riga : {1, 7, 12})
        for (int c = 0; c < 5; ++c)
            for (int r = riga; r < riga + 2; ++r)
                if (!vuota || riga != 1)
                    TRisult[6 + 8 * r + c] = char(-2 - (c % 2));
    const struct {
        const char* campioni;
        const char* media;
    } lingue[] = {{"Samples: ", "mean (ms): "}, {"Campioni: ", "media (ms): "}};
    for (const auto& l : lingue) {
        QByteArray diz = "###\r\n#English\r\n";
        for (int i = 0; i < 260; ++i) {
            QByteArray v = "Voce " + QByteArray::number(i);
            if (i == PosTuning)
                v = "[Frm_Tuning]";
            else if (i == PosTuning + 2)
                v = l.campioni;
            else if (i == PosTuning + 3)
                v = l.media;
            diz += v + "\r\n";
        }
        CaricaDizionarioProva(dir.path(), diz);
        for (const auto& [dim, larghezza] : {std::pair{9, 620}, std::pair{11, 620}, std::pair{10, 660}, std::pair{12, 940}}) {
            SCOPED_TRACE(std::string(l.campioni) + std::to_string(dim));
            DimFontSchede = dim;
            tuning->resize(larghezza, 560 * larghezza / 620);
            tuning->Form_Resize();
            for (QLabel* m : tuning->LblMedia)
                m->clear();
            tuning->AggiornaVisualizzazioni();
            for (QLabel* m : tuning->LblMedia) {
                if (!m->isVisible())
                    continue;
                const bool senza = vuota && m == tuning->LblMedia[0];
                const QString atteso1 = QString::fromUtf8(l.campioni) + (senza ? QStringLiteral("0") : QStringLiteral("10"));
                const QString testo = m->text();
                ASSERT_TRUE(testo.startsWith(QString(atteso1).replace(QLatin1Char(' '), QChar(0x00A0))))
                    << testo.toStdString();
                // The lines as the label breaks them at its font and width.
                QTextLayout layout(testo, m->font());
                QTextOption o(Qt::AlignCenter);
                o.setWrapMode(QTextOption::WordWrap);
                layout.setTextOption(o);
                layout.beginLayout();
                qreal alto = 0;
                QStringList righe;
                for (QTextLine r = layout.createLine(); r.isValid(); r = layout.createLine()) {
                    r.setLineWidth(m->contentsRect().width());
                    righe.append(testo.mid(r.textStart(), r.textLength())
                                     .trimmed()
                                     .replace(QChar(0x00A0), QLatin1Char(' '))
                                     .remove(QChar(0x2060)));
                    EXPECT_LE(r.naturalTextWidth(), m->contentsRect().width());
                    alto += r.height();
                }
                layout.endLayout();
                ASSERT_EQ(righe.size(), 2) << testo.toStdString();
                EXPECT_EQ(righe[0], atteso1);
                if (senza)
                    EXPECT_EQ(righe[1], QString::fromUtf8(l.media) + QStringLiteral("- -"));
                else
                    EXPECT_TRUE(righe[1].startsWith(QString::fromUtf8(l.media) + QLatin1Char('-'))) << righe[1].toStdString();
                EXPECT_LE(alto, m->contentsRect().height() + 1);
                EXPECT_GE(m->font().pointSizeF(), 7);
                EXPECT_LE(m->font().pointSizeF(), dim);
            }
        }
    }
    }
    DimFontSchede = 0;
}

TEST(TestoStatisticheRegione, TwoPiecesOneBreak)
{
    const QChar nb(0x00A0);
    EXPECT_EQ(TestoStatisticheRegione(QStringLiteral("Samples: "), 10, QStringLiteral("mean (ms): "), QStringLiteral("0.3")),
              QStringLiteral("Samples:") + nb + QStringLiteral("10 mean") + nb + QStringLiteral("(ms):") + nb
                  + QStringLiteral("0.3"));
    // A size is chosen so each piece's width fits: a 10-unit-per-point text
    // in a 100 unit room fits at 10 points, not at 11.
    const auto misura = [](double d, const QString& t) { return QSize(int(d * t.size()), int(d * 2)); };
    EXPECT_EQ(DimensioneTestoStatistiche(12, QSize(100, 100), QStringLiteral("abcdefghij x"), misura), 10);
    EXPECT_EQ(DimensioneTestoStatistiche(12, QSize(10, 100), QStringLiteral("abcdefghij x"), misura), 7)
        << "none fits: the least size";
}

} // namespace
