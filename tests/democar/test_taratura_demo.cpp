// A whole automatic calibration on the demo car with the shipped parameter
// file: the fitter raises the engine speed when the page asks for it and
// lets it return to idle when the page says so, with the demo car's window,
// through the simulated ECU's control channel. The run ends with the map
// written and the ECU back in service.
#include "BancoDemo.h"
#include "calibration/BancoTaratura.h"
#include "calibration/MappaTaratura.h"
#include "cycle/CicloComunicazione.h"

namespace {

class TaraturaDemo : public BancoTaratura {
protected:
    void AvviaDemo()
    {
        // The shipped parameter file: phase 4 asks for "Rpm Massimo".
        QFile::remove(PathParaTun);
        ASSERT_TRUE(QFile::copy(QStringLiteral(APP_DIR "/lng/ParaTun.txt"), PathParaTun));
        LeggiParametriTaratura(PathParaTun, false);
        ASSERT_EQ(ParametroInteroTaratura(QStringLiteral("Rpm Massimo")), 2500);
        demo = std::make_unique<AutoDemo>(dir, QStringLiteral("Demo.sim"));
        banco = demo->Banco();
        ASSERT_TRUE(banco->Connetti());
        // The demo's own drive: warm-up, changeover to gas, a little driving,
        // then idling.
        banco->Avanza(90000);
        ASSERT_NO_FATAL_FAILURE(demo->ApriFinestra());
        Rileggi();
        ASSERT_TRUE(ApriLogTaratura(PathSatoTun));
        limiteUsec = banco->orologio.Usec() + 1800e6;
        sorvegliato = std::make_unique<OrologioSorvegliato>(banco->orologio, limiteUsec);
        ImpostaOrologio(sorvegliato.get());
    }
    void TearDown() override
    {
        demo.reset();
        BancoTaratura::TearDown();
    }
    std::unique_ptr<AutoDemo> demo;
};

TEST_F(TaraturaDemo, TheFitterDrivesTheDemoCarThroughAWholeRun)
{
    ASSERT_NO_FATAL_FAILURE(AvviaDemo());
    sim::SimEcu& ecu = demo->Ecu();
    ASSERT_EQ(ecu.get(2, 1), 3) << "the demo car idles on gas";
    const qint64 flagPrima = *ecu.get(2, 2);

    // The fitter: Ok whenever it is shown, the speed raised above the one
    // asked for, idle when the page asks for it.
    PremiOk();
    std::vector<int> passi; // the steps pressed, in order
    suTesto = [&](const QString& c, const QString& t) {
        if (c != QLatin1String("LblCalMsg"))
            return;
        int passo = -1;
        if (t.startsWith(Voce(22) + " 2500"))
            passo = 3000;
        else if (t.startsWith(Voce(28)))
            passo = 0;
        if (passo < 0 || (!passi.empty() && passi.back() == passo))
            return;
        passi.push_back(passo);
        demo->Premi(demo->Passo(passo));
    };
    const std::vector<int> pagine = EseguiTaraturaDalTick();

    EXPECT_EQ(passi, (std::vector<int>{3000, 0})) << "raised for phase 4, back to idle for phase 6";
    EXPECT_EQ(FaseTaratura, 6) << QString::fromUtf8(Log()).toStdString();
    EXPECT_EQ(StatoComunicazione, 2);
    EXPECT_TRUE(MappaTaraturaScritta);
    EXPECT_EQ(pagine, std::vector<int>{12});
    EXPECT_TRUE(PassiChiusuraMancanti.isEmpty());
    // The map the run found is the ECU's, as its channel shows it.
    EXPECT_EQ(ecu.control(QStringLiteral("area map")).toLatin1(), MappaInByte(MappaCorrezione).toHex().toUpper());
    EXPECT_TRUE(QString::fromUtf8(Log()).contains(QStringLiteral("Campiona massimo\r\n")));

    // Back in service: the calibration's bits clear, the suspended functions
    // on again, and after a rev the car changes over to gas on its own.
    EXPECT_EQ(*ecu.get(2, 2) & 0x3, 0);
    EXPECT_EQ(*ecu.get(2, 2) & 0x1C, flagPrima & 0x1C);
    demo->Premi(demo->Passo(3000));
    banco->Avanza(5000);
    demo->Premi(demo->Passo(0));
    banco->Avanza(20000);
    EXPECT_EQ(ecu.get(2, 1), 3);
    EXPECT_EQ(demo->finestra->reported().value("timeline"), "0");
}

} // namespace
