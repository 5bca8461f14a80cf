// The adaptive learning end to end: the simulated ECU learns from the car's
// OBD while it drives on petrol and then on gas through many cells, the gas
// running lean above 3000 rpm; the
// column's 3-second re-read brings the tables, the adaptive maps page and
// the column's statistics show them; the clears empty the tables; a new
// engine-speed threshold reaches the ECU and stops the learning below it.
#include "FixtureAdattivo.h"

#include <QLabel>
#include <QPushButton>
#include <QTableWidget>
#include <set>

namespace {

class AdattivoSim : public FixtureAdattivo {
protected:
    void SetUp() override
    {
        FixtureAdattivo::SetUp();
        // The gas truth: as the ECU's map (one value per injection-time
        // column) below 3008 rpm, 400 us leaner from there on (map rows 12 up).
        const int colonne[23] = {2, 2, 2, 2, 2, 1, 1, 1, 1, 1, 1, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0};
        QByteArray tabella;
        for (int r = 0; r < 24; ++r) {
            for (int c = 0; c < 23; ++c)
                tabella += QByteArray::number(colonne[c] * 128 + (r >= 12 ? 400 : 0)) + (c < 22 ? " " : "\r\n");
        }
        ASSERT_TRUE(ScriviFileProva(dir.filePath("verita.txt"), tabella));
        sim::Scenario scenario;
        scenario.hiddenMap = QStringLiteral("table ") + dir.filePath("verita.txt");
        Avvia(18, &scenario);
        ASSERT_TRUE(Ecu().truthError().isEmpty()) << Ecu().truthError().toStdString();
        sim::SimEcu& e = Ecu();
        ConfiguraObdAuto(e);
        // The program in control of the fuel, OBD and learning on.
        e.setField(2, 0, 0);
        e.setField(2, 2, 0x0D);
        e.keyOn();
        ASSERT_TRUE(e.start());
        e.engine().tReducer = 85;
        banco->Avanza(40000); // closed loop and the closed-loop delay
    }

    // Drives through the rpm columns 1..7 and the load rows above the
    // vacuum threshold, `ms` in each.
    void Giro(double ms)
    {
        for (int rpm = 1300; rpm <= 4400; rpm += 512)
            for (int gas = 20; gas <= 95; gas += 10) {
                Ecu().setRpm(rpm);
                Ecu().setThrottle(gas);
                banco->Avanza(ms);
            }
    }
    void AlMinimo()
    {
        Ecu().setRpm(0);
        Ecu().setThrottle(0);
        banco->Avanza(3000);
    }
    int Colorate(QTableWidget* g, const QColor& c)
    {
        int n = 0;
        for (int r = 1; r < 16; ++r)
            for (int k = 1; k < 9; ++k)
                n += g->item(r, k)->background().color() == c;
        return n;
    }
    static int NonZero(const QByteArray& celle)
    {
        return int(std::count_if(celle.begin(), celle.end(), [](char c) { return c != 0; }));
    }
};

TEST_F(AdattivoSim, LearntTablesReachThePagesAndTheClearsEmptyThem)
{
    const QColor giallo(255, 255, 0), verde(0, 255, 0);
    // Petrol: the petrol samples fill.
    Giro(2000);
    AlMinimo();
    Lavora(3500); // the 3-second re-read and the refreshes
    const int benzina = Adattivo::CelleNonVuote(TBenz);
    EXPECT_GE(benzina, 38) << "the gauge passes 30 %";
    EXPECT_EQ(TBenz.mid(6, 120), Ecu().ram().adaptive[0]);
    EXPECT_EQ(mappe->LblRiempimento->text(), QString::number(benzina * 100 / 120) + QLatin1Char('%'));
    EXPECT_NE(mappe->ShpRiempimento->palette().color(QPalette::Window), QColor(192, 0, 0));
    // The marked cell shows the mark colour, every other learnt cell yellow.
    const int marcata = Adattivo::CelleTabella(TBenz)[size_t(8 * RigaMappaAdattiva() + ColonnaMappaAdattiva())] != 0;
    EXPECT_EQ(Colorate(mappe->GrdMapSamplePet, giallo), benzina - marcata);
    EXPECT_EQ(NonZero(TRisult.mid(6, 120)), 0) << "nothing learnt on petrol";

    // Gas: the program orders the changeover.
    ModificheMessaggio2 = {Modifica{3, 0, 0}};
    ASSERT_TRUE(RichiediOperazione(RichiestaScriviMessaggio2, true));
    Esegui();
    banco->Avanza(1000);
    ASSERT_EQ(Ecu().field(2, 1), 3);
    const auto marcatoriPrima = tuning->Marcatori(2);
    Giro(6000);
    AlMinimo();
    Lavora(3500);
    const QByteArray risultato = Ecu().ram().adaptive[2];
    EXPECT_EQ(TRisult.mid(6, 120), risultato);
    EXPECT_EQ(TIsto.mid(6, 120), Ecu().ram().adaptive[3]);
    EXPECT_GT(NonZero(TGas.mid(6, 120)), 30);
    int ricche = 0;
    for (int i = 0; i < 120; ++i) {
        // Below 2560 rpm (columns 0..3) the map matches the gas: nothing to learn.
        if (i % 8 <= 3)
            EXPECT_EQ(int8_t(risultato[i]), 0) << "cell " << i;
        if (int8_t(risultato[i]) > 0) {
            EXPECT_GE(i % 8, 4) << "cell " << i;
            ++ricche;
            // The gas grid colours a learnt cell green (unless it is the marked one).
            if (i != 8 * RigaMappaAdattiva() + ColonnaMappaAdattiva())
                EXPECT_EQ(mappe->GrdMapSampleGas->item(i / 8 + 1, i % 8 + 1)->background().color(), verde) << i;
        }
    }
    EXPECT_GT(ricche, 5) << "the result points to more gas where the gas ran lean";
    // The column's statistics follow: counts and the mean marker moved.
    bool contati = false;
    for (QLabel* l : tuning->LblMedia)
        contati = contati || !l->text().startsWith(QStringLiteral("T20 "));
    EXPECT_TRUE(contati);
    // Read in this connection: counts, not the " - - " of no reading.
    for (QLabel* l : tuning->LblMedia)
        EXPECT_TRUE(l->text().startsWith(QStringLiteral("T2"))) << l->text().toStdString();
    EXPECT_TRUE(tuning->MarcatoriMostrati());
    EXPECT_NE(tuning->Marcatori(2), marcatoriPrima) << "the high-load bar moved";

    // Clear petrol samples, then Yes: 0x1D and 0x3F, then the four reads.
    banco->box.risposte = {QMessageBox::Yes};
    QTest::mouseClick(mappe->CmdCancBenz, Qt::LeftButton);
    banco->PulisciTraccia();
    mappe->AggiornaVisualizzazioniMappe();
    ASSERT_EQ(RichiestaPendente, RichiestaAzzeraTBenz);
    Esegui();
    const std::vector<int> attesi{0x1D, 0x3F, 0x1B, 0x1C, 0x20, 0x1F};
    EXPECT_EQ(ComandiEcu(), attesi);
    mappe->AggiornaVisualizzazioniMappe();
    EXPECT_EQ(Colorate(mappe->GrdMapSamplePet, giallo), 0);
    EXPECT_EQ(mappe->LblRiempimento->text(), QStringLiteral("0%"));
    EXPECT_GT(NonZero(TRisult.mid(6, 120)), 0) << "the learnt result stays";

    // Clear history, then Yes: result, gas samples and histogram empty.
    banco->box.risposte = {QMessageBox::Yes};
    QTest::mouseClick(tuning->CmdCancIsto, Qt::LeftButton);
    tuning->AggiornaVisualizzazioni();
    ASSERT_EQ(RichiestaPendente, RichiestaAzzeraTGas);
    Esegui();
    for (const QByteArray* t : {&TGas, &TRisult, &TIsto})
        EXPECT_EQ(NonZero(t->mid(6, 120)), 0);
    mappe->AggiornaVisualizzazioniMappe();
    EXPECT_EQ(Colorate(mappe->GrdMapSampleGas, verde), 0);
}

TEST_F(AdattivoSim, NewEngineSpeedThresholdStopsLearningBelowIt)
{
    ModificheMessaggio2 = {Modifica{3, 0, 0}};
    ASSERT_TRUE(RichiediOperazione(RichiestaScriviMessaggio2, true));
    Esegui();
    banco->Avanza(1000);
    ASSERT_EQ(Ecu().field(2, 1), 3);
    Lavora(500);
    // OBD off below 3072 rpm (item 6 of the list).
    Scegli(tuning->CmbSOH_RPM_ADAT, 6);
    tuning->ProssimaLetturaTabelle = TempoUsec() + 1e9;
    tuning->AggiornaVisualizzazioni();
    ASSERT_EQ(RichiestaPendente, RichiestaScriviMatSoglie);
    Esegui();
    EXPECT_EQ(uint8_t(Ecu().ram().mapBlock[5]), 6);
    EXPECT_EQ(MatSoglie[5], 6);
    Ecu().setRpm(2600);
    Ecu().setThrottle(50);
    banco->Avanza(10000);
    EXPECT_EQ(NonZero(Ecu().ram().adaptive[1]), 0) << "no learning below the threshold";
    Ecu().setRpm(3600);
    banco->Avanza(10000);
    EXPECT_GT(NonZero(Ecu().ram().adaptive[1]), 0) << "learning above it";
}

} // namespace
