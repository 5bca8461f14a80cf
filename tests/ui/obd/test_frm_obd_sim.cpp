// The OBD page end to end against the simulated ECU behind the link: Connect
// scans and configures, polling brings the car's values onto the page, a
// wrong address or a silent car show what they mean, Stop switches OBD off.
#include "FixtureObd.h"

#include "core/Pipe.h"
#include "cycle/Polling.h"
#include "cycle/Richieste.h"
#include "ecu/Transazione.h"
#include "ui/obd/FrmInitObd.h"
#include "obd/InizializzaObd.h"
#include "sim/Scenario.h"
#include "sim/SimEcu.h"
#include "support/BancoSim.h"
#include "support/TracciaEcu.h"

#include <QTimer>

namespace {

class ObdSim : public FixtureObd {
protected:
    void SetUp() override
    {
        FixtureObd::SetUp();
        sim::Scenario s;
        // Two answering units, the first without PID 06.
        s.obdCar = QStringLiteral("6; 07E80000 B8000000 answers; 07E90000 BE800000 answers");
        s.warmupS = 5;
        banco = std::make_unique<BancoSim>(s);
        banco->ecu().keyOn();
        ASSERT_TRUE(banco->ecu().start());
        banco->Avanza(40000); // warm, in closed loop
        banco->ecu().setField(12, 1, 11); // generic protocol configured
        ASSERT_TRUE(banco->Connetti());
        for (int m : {1, 2, 3, 5, 12, 14})
            ASSERT_TRUE(Transazione::LeggiMessaggio(m)) << m;
        // As the search leaves it: the ECU's live values read in this connection.
        FonteValoriLive = FonteLive::Ecu;
        AnnullaInitObd = 0;
    }
    void TearDown() override
    {
        pagina.reset();
        banco.reset();
        FixtureObd::TearDown();
    }

    // The fitter presses Close on the start-up window when it waits for it.
    void ChiudeAllaFine()
    {
        auto* t = new QTimer(pagina.get());
        t->setInterval(0);
        QObject::connect(t, &QTimer::timeout, [t] {
            for (QWidget* w : QApplication::topLevelWidgets())
                if (auto* f = qobject_cast<FrmInitObd*>(w); f && f->isVisible() && f->CmdAnnulla->text() == "V34") {
                    QTest::mouseClick(f->CmdAnnulla, Qt::LeftButton);
                    t->stop();
                }
        });
        t->start();
    }

    // Polling steps with the link's time moving.
    void Polling(int passi)
    {
        for (int i = 0; i < passi; ++i) {
            LeggiMessaggiCiclici();
            banco->Avanza(50);
        }
    }

    bool ComandoPolling(char attivo) const
    {
        for (const PassoPipe& p : Passi(*banco))
            if (p.pipe == 11 && p.payload == QByteArray("\x0C", 1) + QByteArray(1, attivo))
                return true;
        return false;
    }

    std::unique_ptr<BancoSim> banco;
};

TEST_F(ObdSim, ConnettiScegliePollingMostraStopFerma)
{
    Apri();
    pagina->AggiornaSelezioniObd();
    pagina->AggiornaParametriObd();
    ASSERT_TRUE(pagina->CmdRunObd->isVisible());
    Clic(pagina->CmdRunObd);
    pagina->AggiornaVisualizzazione();
    ASSERT_EQ(RichiestaPendente, RichiestaInizializzaObd);
    EseguiRichiesta();
    EXPECT_EQ(RichiestaPendente, 0);
    EXPECT_EQ(EsitoUltimoInitObd, InitObdNessunEsito);
    sim::SimEcu& e = banco->ecu();
    // The second unit was chosen and the ECU reads OBD with learning on.
    EXPECT_EQ(e.get(12, 15), 0xE9);
    EXPECT_EQ(e.get(12, 1), 6);
    EXPECT_EQ(e.field(2, 2) & 0x0C, 0x0C);
    EXPECT_TRUE(pagina->CmdStopObd->isVisible());
    EXPECT_EQ(pagina->CmbAbilObd->currentIndex(), 4);
    EXPECT_EQ(pagina->CmbTipoObd->currentText(), "CAN STD500");

    banco->PulisciTraccia();
    Polling(14);
    EXPECT_TRUE(ComandoPolling(1));
    pagina->AggiornaVisualizzazione();
    EXPECT_EQ(pagina->LblNumEcuObd->text(), "\nNUM ECU: 2\nINIT: CAN STD500\nADR: 07E90000");
    EXPECT_EQ(pagina->LblPidVal03_B1->text(), "O3"); // closed loop
    // The trims within one count of the plant's.
    const double conteggio = 100.0 / 128.0;
    const double corto = e.engine().shortTrim[0] * 100, lungo = e.engine().longTrim[0] * 100;
    EXPECT_NEAR(pagina->LblPidVal06->text().toDouble(), corto, conteggio + 0.05);
    EXPECT_NEAR(pagina->LblPidVal07->text().toDouble(), lungo, conteggio + 0.05);

    // A wrong address: the ECU reads nothing, the page shows no values.
    e.setField(12, 14, 0x55);
    banco->Avanza(300);
    Polling(14);
    pagina->AggiornaVisualizzazione();
    EXPECT_EQ(Messaggi[MsgObd].Valore[0], 0);
    EXPECT_EQ(pagina->LblPidVal06->text(), TestoObdAssente);
    EXPECT_EQ(pagina->LblNumEcuObd->text(), "O13 - - ");
    e.setField(12, 14, 0x07);

    // Stop: both bits cleared, the link stops polling message 12.
    banco->PulisciTraccia();
    Clic(pagina->CmdStopObd);
    pagina->AggiornaVisualizzazione();
    ASSERT_EQ(RichiestaPendente, RichiestaScriviModoAdattivo);
    EseguiRichiesta();
    EXPECT_EQ(e.field(2, 2) & 0x0C, 0);
    EXPECT_EQ(Messaggi[MsgConfigurazione].Valore[49] & 1, 0);
    Polling(14);
    EXPECT_TRUE(ComandoPolling(0));
    pagina->AggiornaVisualizzazione();
    EXPECT_TRUE(pagina->CmdRunObd->isVisible());
    EXPECT_TRUE(box.mostrati.empty());
}

TEST_F(ObdSim, AutoMutaNessunProtocollo)
{
    Apri();
    ASSERT_TRUE(banco->ecu().addFault("always obd-silent"));
    ChiudeAllaFine();
    Clic(pagina->CmdRunObd);
    pagina->AggiornaVisualizzazione();
    ASSERT_EQ(RichiestaPendente, RichiestaInizializzaObd);
    EseguiRichiesta();
    EXPECT_EQ(EsitoUltimoInitObd, InitObdNessunProtocollo);
    EXPECT_EQ(banco->ecu().field(2, 2) & 0x0C, 0);
    // The link's wait and mode were given back: the last two commands.
    const auto p = Passi(*banco);
    ASSERT_GE(p.size(), 2u);
    EXPECT_EQ(p[p.size() - 2].pipe, 8);
    EXPECT_EQ(p[p.size() - 2].payload.toHex().toUpper(), QByteArray("64000000"));
    EXPECT_EQ(p.back().pipe, 4);
}

TEST_F(ObdSim, FinestraDiAvvioRifiutaLaChiusura)
{
    FrmInitObd f;
    f.Titolo(QStringLiteral("CAN STD500"));
    f.Pulsante(QStringLiteral("Cancel"));
    f.Apri();
    if (const QByteArray cartella = qgetenv("OBD_PNG"); !cartella.isEmpty())
        f.grab().save(QString::fromLocal8Bit(cartella) + QStringLiteral("/init_obd.png"));
    f.Colori(true);
    EXPECT_EQ(f.ColoreBack(), FrmInitObd::RossoBack());
    EXPECT_FALSE(f.close());
    EXPECT_TRUE(f.isVisible());
    QTest::keyClick(&f, Qt::Key_Escape);
    EXPECT_TRUE(f.isVisible());
    AnnullaInitObd = 0;
    QTest::mouseClick(f.CmdAnnulla, Qt::LeftButton);
    EXPECT_EQ(AnnullaInitObd, -1);
    f.InvertiStato();
    EXPECT_FALSE(f.StatoMostrato());
    f.Chiudi();
    EXPECT_FALSE(f.isVisible());
    AnnullaInitObd = 0;
}

} // namespace
