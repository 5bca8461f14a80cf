// The firmware variant of the demo car: an ECU built before the program's
// image, running as the demo drives it. The update is refused while the
// engine runs; the fitter switches the key off in the demo car's window, and
// a whole update from the firmware page writes the image and gives the car
// its settings back.
#include "BancoDemo.h"
#include "maintenance/FixtureFirmware.h"

#include <map>
#include <string>

namespace {

// The car's settings as the update must keep them, field by field: every
// configuration message, the map and its block, the axis vectors and the
// production data. Left out: the fields the ECU owns, and the fuel requested
// (m2 f0), which a configuration written into the ECU sets to petrol.
std::map<std::string, QString> Impostazioni(sim::SimEcu& ecu)
{
    std::map<std::string, QString> v;
    for (int m : {2, 3, 6, 7, 8, 9, 11, 12, 13, 14, 15}) {
        for (int f = 0; f < Messaggi[std::size_t(m)].NumeroCampi(); ++f) {
            const bool fuori = (m == 2 && (f == 0 || f == 1))
                               || (m == 12 && (f == 0 || f == 26 || f == 27 || (f >= 30 && f <= 45)))
                               || (m == 15 && f >= 78 && f <= 86);
            if (!fuori)
                v["m" + std::to_string(m) + " f" + std::to_string(f)] = QString::number(ecu.get(m, f).value_or(-1));
        }
    }
    for (const char* area : {"map", "block", "rpmvector", "tinjvector", "production"})
        v[area] = QString::fromLatin1(ecu.area(QLatin1String(area)));
    return v;
}

class FirmwareDemo : public FixtureFirmware {
protected:
    void AvviaDemo()
    {
        demo = std::make_unique<AutoDemo>(dir, QStringLiteral("Demo-old-firmware.sim"));
        banco = demo->Banco();
        InstallaRicercaEcu();
        FlagRicercaEcu = 1;
        Tick();
        ASSERT_EQ(StatoComunicazione, 2);
        banco->Avanza(30000); // the demo's warm-up and changeover
        Tick(2);
        ASSERT_NO_FATAL_FAILURE(demo->ApriFinestra());
    }
    void TearDown() override
    {
        demo.reset();
        FixtureFirmware::TearDown();
    }
    std::unique_ptr<AutoDemo> demo;
};

TEST_F(FirmwareDemo, RefusedWithTheKeyOnThenKeyOffInTheWindowAndAWholeUpdate)
{
    ASSERT_NO_FATAL_FAILURE(AvviaDemo());
    sim::SimEcu& ecu = demo->Ecu();
    ASSERT_TRUE(ecu.engine().running);
    Seleziona();
    EXPECT_EQ(pagina->Decisione().stato, StatoVersione::Offerto) << "built before the image: the update is offered";

    // Update with the engine running: refused, and the page says why.
    Clicca(pagina->CmdUpdate);
    Tick();
    EXPECT_EQ(StatoComunicazione, 2);
    EXPECT_EQ(pagina->LblMsg->text(), Lingue.Voce(38));

    // The fitter switches the key off in the demo car's window: the ECU
    // keeps its settings at key-off, and these are what must come back.
    demo->Premi(demo->finestra->keyOff);
    EXPECT_FALSE(ecu.engine().key);
    Tick(4); // the program's polling sees it
    const std::map<std::string, QString> prima = Impostazioni(ecu);
    Seleziona();
    ASSERT_TRUE(pagina->CmdUpdate->isEnabled());
    Clicca(pagina->CmdUpdate);
    Tick();
    ASSERT_EQ(StatoComunicazione, 6) << pagina->LblMsg->text().toStdString();
    banco->box.risposte = {QMessageBox::Yes};
    Clicca(pagina->CmdOk);
    const EsitoAggiornamento e = pagina->UltimoEsito();
    ASSERT_EQ(e.stato, StatoEcuDopo::Aggiornata) << qPrintable(e.messaggio);

    // The image written, the ECU in its application.
    EXPECT_EQ(ecu.flash().image(), ImmagineFirmware);
    EXPECT_EQ(ecu.idRecord(), IdFirmwareImmagine);
    EXPECT_FALSE(ecu.bootMode());
    EXPECT_EQ(ecu.area(QStringLiteral("map")), prima.at("map"));

    // The car's settings back.
    const std::map<std::string, QString> dopo = Impostazioni(ecu);
    std::string diversi;
    for (const auto& [campo, valore] : prima)
        if (dopo.at(campo) != valore)
            diversi += campo + ": " + valore.left(40).toStdString() + " -> " + dopo.at(campo).left(40).toStdString() + "\n";
    EXPECT_TRUE(diversi.empty()) << diversi;

    // The program connects again; the key on in the window, the car starts.
    Riconnetti();
    EXPECT_EQ(StatoComunicazione, 2);
    Seleziona();
    EXPECT_EQ(pagina->Decisione().stato, StatoVersione::Aggiornato);
    demo->Premi(demo->finestra->keyOn);
    demo->Premi(demo->finestra->start);
    banco->Avanza(2000);
    EXPECT_TRUE(ecu.engine().running);
}

} // namespace
