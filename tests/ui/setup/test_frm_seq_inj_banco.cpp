// End to end against the simulated ECU: the sequence page's Acquire and the
// level pop-up's "tank full now" run through the request dispatcher and the
// link into the ECU, and the pages show what the ECU then holds.
#include "FixturePopupSetup.h"

#include "core/Pipe.h"
#include "core/PostElaborazione.h"
#include "cycle/Richieste.h"
#include "ecu/Transazione.h"
#include "sim/Scenario.h"
#include "sim/SimEcu.h"
#include "support/BancoSim.h"
#include "ui/setup/FrmLevelPopUp.h"
#include "ui/setup/FrmSeqInj.h"
#include "ui/shell/Finestre.h"
#include "support/ValoriLiveProva.h"

#include <QCheckBox>
#include <QLabel>
#include <QPushButton>
#include <QScrollBar>
#include <QTest>

namespace {

class BancoPopupTest : public FixturePopupSetup {
protected:
    // Key on, engine idling on petrol, the messages the pages read.
    void Prepara(BancoSim& b)
    {
        b.ecu().keyOn();
        ASSERT_TRUE(b.ecu().start());
        b.Avanza(5000);
        ASSERT_TRUE(b.Connetti());
        QByteArray r;
        ASSERT_EQ(InviaComando(CmdPipeModoLink, QByteArray(1, 1), AttesaPipe_usec, r), PipeOk);
        Rileggi();
        ValoriLiveDiEcuCheRisponde(); // the live block just read, as the polling keeps it
    }
    static void Rileggi()
    {
        // Message 3 first: the live engine speed is scaled by its cylinders and coils.
        ASSERT_TRUE(Transazione::LeggiMessaggio(3));
        FattoreRpm = CalcolaFattoreRpm(Messaggi[3].Valore[1], Messaggi[3].Valore[0]);
        for (int m : {1, 2, 15})
            ASSERT_TRUE(Transazione::LeggiMessaggio(m)) << m;
    }
    // The tick's part: the pending request is carried out (state 3).
    static void Esegui()
    {
        ASSERT_NE(RichiestaPendente, 0);
        EseguiRichiesta();
    }
    static std::vector<qint64> SequenzaEcu(BancoSim& b)
    {
        std::vector<qint64> v;
        for (int k = 6; k <= 13; ++k)
            v.push_back(b.ecu().get(15, k).value_or(-1));
        return v;
    }
};

TEST_F(BancoPopupTest, AcquireMeasuresAndWritesTheSequenceInTwoTicks)
{
    sim::Scenario s;
    s.firingOrder = {0, 2, 3, 1};
    BancoSim b(s);
    Prepara(b);
    ASSERT_EQ(Messaggi[3].Valore[1], 4);

    // The setup page's box, by its names.
    QWidget config;
    auto* lampada = new QLabel(&config);
    lampada->setObjectName(QStringLiteral("LblStatoAnticipoB"));
    auto* testo = new QLabel(&config);
    testo->setObjectName(QStringLiteral("LblStatoAnticipoVal"));
    Finestre.FrmConfig = &config;

    FrmSeqInj pagina;
    SchedaCorrente = 22;
    pagina.show();
    pagina.AggiornaSelezioni(true);
    QTest::mouseClick(pagina.CmdAcquire, Qt::LeftButton);
    // The ECU's delay and overlap are on: the notice says so and the
    // measurement goes on.
    ASSERT_EQ(b.box.mostrati.size(), 1u);
    EXPECT_TRUE(b.box.mostrati[0].testo.startsWith(Voce("[FrmSeqInj]", 16)));
    b.box.mostrati.clear();
    EXPECT_EQ(RichiestaPendente, RichiestaAcquisisciSequenza);
    Esegui();
    EXPECT_EQ(RichiestaPendente, RichiestaScriviMessaggio15);
    Esegui();
    EXPECT_EQ(RichiestaPendente, 0);
    EXPECT_TRUE(b.box.mostrati.empty());

    EXPECT_EQ(SequenzaEcu(b), (std::vector<qint64>{2, 0, 3, 1, 4, 5, 6, 7}));
    EXPECT_TRUE(pagina.chkanticipato->isChecked());
    EXPECT_TRUE(pagina.LblSequenza->text().endsWith(QStringLiteral("OUT: -3-1-4-2-")));
    EXPECT_TRUE(pagina.LblSequenza->text().contains(QStringLiteral(" IN: -1-3-4-2-")));
    EXPECT_EQ(testo->text(), QStringLiteral("ON"));
    Finestre.FrmConfig = nullptr;
}

TEST_F(BancoPopupTest, AnUnusableMeasurementWritesNothing)
{
    struct Caso { const char* nome; std::vector<int> ordine; const char* guasto; int esito; };
    const Caso casi[] = {
        {"unsteady speed", {0, 2, 3, 1}, "always measure-fails=1", 1},
        {"a cylinder twice", {0, 0, 3, 1}, nullptr, 0},
    };
    for (const Caso& c : casi) {
        SCOPED_TRACE(c.nome);
        sim::Scenario s;
        s.firingOrder = c.ordine;
        BancoSim b(s);
        Prepara(b);
        if (c.guasto)
            ASSERT_TRUE(b.ecu().addFault(QLatin1String(c.guasto)));
        const std::vector<qint64> prima = SequenzaEcu(b);

        FrmSeqInj pagina;
        SchedaCorrente = 22;
        pagina.show();
        pagina.AggiornaSelezioni(true);
        QTest::mouseClick(pagina.CmdAcquire, Qt::LeftButton);
        b.box.mostrati.clear(); // the notice
        Esegui();
        EXPECT_EQ(RichiestaPendente, 0);
        ASSERT_EQ(b.box.mostrati.size(), 1u);
        EXPECT_EQ(b.box.mostrati[0].testo, pagina.STR_IMPOSSIBILE);
        EXPECT_FALSE(pagina.STR_IMPOSSIBILE.isEmpty());
        EXPECT_EQ(SequenzaEcu(b), prima);
        EXPECT_EQ(Messaggi[15].Valore[78], c.esito);
        // The page's next refresh shows the outcome of that measurement.
        pagina.AggiornaSelezioni(true);
        EXPECT_TRUE(pagina.LblSequenza->text().startsWith(Voce("[FrmSeqInj]", c.esito == 1 ? 5 : 7)));
        EXPECT_FALSE(pagina.chkanticipato->isChecked());
        RichiestaPendente = 0;
    }
}

TEST_F(BancoPopupTest, TankFullNowSpreadsTheThresholdsUpToTheReading)
{
    BancoSim b;
    b.ecu().setField(3, 26, 0);
    b.ecu().setField(3, 28, 200);
    b.ecu().setLevel(88.25); // raw 100 + 8 x 88.25 = 806
    Prepara(b);
    ASSERT_EQ(Messaggi[1].Valore[41], 806);
    const int32_t codice = Messaggi[3].Valore[25];
    TipiSensoreLivello = {TipoSensoreLivello{QStringLiteral("Hall"), {20, 200, 400, 600, 800, 0}, codice, 0}};

    FrmLevelPopUp pagina;
    SchedaCorrente = 4;
    pagina.show();
    pagina.CaricaSoglieLivello();
    pagina.CaricaLivelliAttuale();
    EXPECT_EQ(pagina.LblSensValNoFiltrato->text(), QStringLiteral("3.936"));
    QTest::mouseClick(pagina.CmdMassimo, Qt::LeftButton);
    EXPECT_EQ(RichiestaPendente, RichiestaScriviMessaggio3);
    Esegui();
    EXPECT_EQ(RichiestaPendente, 0);
    EXPECT_TRUE(b.box.mostrati.empty());

    EXPECT_EQ(b.ecu().get(3, 28), 200);
    EXPECT_EQ(b.ecu().get(3, 29), 352);
    EXPECT_EQ(b.ecu().get(3, 30), 504);
    EXPECT_EQ(b.ecu().get(3, 31), 656);
    // The writer's refresh put them into the rows (normal sensor: top = field 31).
    EXPECT_EQ(pagina.HScrLevel[0]->value(), 656);
    EXPECT_EQ(pagina.HScrLevel[1]->value(), 504);
    EXPECT_EQ(pagina.HScrLevel[2]->value(), 352);
    EXPECT_EQ(pagina.HScrLevel[3]->value(), 200);
}

} // namespace
