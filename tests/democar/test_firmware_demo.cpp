// The firmware variant of the demo car: an ECU built before the program's
// image, running as the demo drives it. The update is refused while the
// engine runs; the fitter switches the key off in the demo car's window, and
// a whole update from the firmware page writes the image and gives the car
// its settings back.
#include "BancoDemo.h"
#include "maintenance/AzioneSuiBox.h"
#include "maintenance/FixtureFirmwareMdi.h"
#include "ui/shell/SelezioneScheda.h"

#include <QDir>
#include <QTimer>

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

// "field: before -> after" for every setting that differs.
std::string Diversi(const std::map<std::string, QString>& prima, const std::map<std::string, QString>& dopo)
{
    std::string d;
    for (const auto& [campo, valore] : prima)
        if (dopo.at(campo) != valore)
            d += campo + ": " + valore.left(40).toStdString() + " -> " + dopo.at(campo).left(40).toStdString() + "\n";
    return d;
}

class FirmwareDemo : public FixtureFirmware {
protected:
    void AvviaDemo()
    {
        demo = std::make_unique<AutoDemo>(dir, QStringLiteral("Demo-old-firmware.sim"));
        banco = demo->Banco();
        InstallaRicercaEcu();
        InstallaAggiornamentoFirmware();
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
    EXPECT_EQ(Diversi(prima, Impostazioni(ecu)), "");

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

// The old-firmware demo car in the real main window: the fitter's update is
// cut by the line unplugged in the car's window during "Writing..."; the
// line plugged back, Cancel, and the program finds the ECU in boot mode.
// Update then starts the repeat, which ends with the car as it was.
class FirmwareDemoMdi : public FixtureFirmwareMdi {
protected:
    void TearDown() override
    {
        mdi.reset();
        FinestraPrincipale = nullptr;
        demo.reset();
        FixtureFirmwareMdi::TearDown();
    }
    void AvviaDemo()
    {
        demo = std::make_unique<AutoDemo>(dir, QStringLiteral("Demo-old-firmware.sim"));
        banco = demo->Banco();
        ASSERT_NO_FATAL_FAILURE(CaricaFinestraPrincipale());
        ASSERT_EQ(StatoComunicazione, 2);
        banco->Avanza(30000); // the demo's warm-up and changeover
        Tick(12);             // the polling, OBD included, as the 50 ms timer runs it
        ASSERT_TRUE(Messaggi[MsgObd].PollingAttivo) << "the link polls message 12 on its own";
        ASSERT_NO_FATAL_FAILURE(demo->ApriFinestra());
    }
    // The fitter's clicks on the page; the cycle's ticks run between them.
    void Update()
    {
        ASSERT_TRUE(pagina->isVisible());
        ASSERT_TRUE(pagina->CmdUpdate->isEnabled()) << qPrintable(pagina->LblMsg->text());
        Clicca(pagina->CmdUpdate);
        Tick();
    }
    std::unique_ptr<AutoDemo> demo;
};

TEST_F(FirmwareDemoMdi, TheRepeatOfAnUpdateCutByTheUnpluggedLineStartsAndEnds)
{
    ASSERT_NO_FATAL_FAILURE(AvviaDemo());
    sim::SimEcu& ecu = demo->Ecu();
    demo->Premi(demo->finestra->keyOff);
    Tick(8);
    const std::map<std::string, QString> prima = Impostazioni(ecu);
    mdi->SelezioneScheda(SchedaFirmware);
    ASSERT_NO_FATAL_FAILURE(Update());
    ASSERT_EQ(StatoComunicazione, 6) << qPrintable(pagina->LblMsg->text());

    // Ok, Yes; the line unplugged in the car's window while blocks are written.
    const QString scrittura = Lingue.TestoSezione(MarcatoreFirmware, 11);
    QTimer staccatore;
    int blocchiVisti = 0;
    QObject::connect(&staccatore, &QTimer::timeout, [&] {
        if (pagina->LblBackBar->text() != scrittura || ++blocchiVisti < 20)
            return;
        staccatore.stop();
        demo->Premi(demo->finestra->unplug);
    });
    staccatore.start(0);
    banco->box.risposte = {QMessageBox::Yes};
    Clicca(pagina->CmdOk);
    staccatore.stop();
    ASSERT_TRUE(ecu.unplugged());
    EXPECT_EQ(pagina->UltimoEsito().stato, StatoEcuDopo::LineaPersa) << qPrintable(pagina->LblMsg->text());
    EXPECT_TRUE(pagina->LblMsg->text().contains(Lingue.Voce(390))) << qPrintable(pagina->LblMsg->text());
    EXPECT_FALSE(pagina->LblMsg->text().contains(Lingue.TestoSezione(MarcatoreFirmware, 33)))
        << "the line is gone: nobody can tell boot mode";
    EXPECT_TRUE(ecu.bootMode());

    // Plugged back, Cancel: the search finds the bootloader, page 13 held.
    demo->Premi(demo->finestra->replug);
    ASSERT_TRUE(pagina->CmdCancel->isEnabled());
    Clicca(pagina->CmdCancel);
    Tick(2);
    ASSERT_EQ(Messaggi[MsgIdFirmware].Risposta, RecordModoBoot());
    EXPECT_EQ(SchedaCorrente, SchedaFirmware);
    EXPECT_EQ(pagina->Decisione().stato, StatoVersione::Incompiuto) << "this ECU's update did not end";
    EXPECT_FALSE(Finestre.Frmtasti->isEnabled());

    // The repeat starts; the saved data go back. The bootloader cannot say
    // which car it sits in, so the program asks, naming the car the saved
    // data belong to; Enter on the real boxes writes the firmware and then
    // writes those data back.
    banco->Avanza(2000);
    Tick(4);
    ASSERT_NO_FATAL_FAILURE(Update());
    ASSERT_EQ(StatoComunicazione, 6) << qPrintable(pagina->LblMsg->text());
    ASSERT_TRUE(pagina->CmdOk->isEnabled());
    {
        AzioneSuiBox invio = AzioneSuiBox::Invio();
        Clicca(pagina->CmdOk);
        ASSERT_EQ(invio.testi.size(), 2u);
        // It says what Enter's Yes writes: the settings of the file it names.
        EXPECT_TRUE(invio.testi[1].startsWith(Lingue.TestoSezione(MarcatoreFirmware2, 11))) << qPrintable(invio.testi[1]);
        EXPECT_TRUE(invio.testi[1].contains(Lingue.TestoSezione(MarcatoreFirmware2, 12) + "\r\n"
                                            + QDir::toNativeSeparators(PathBackupAggiornamento)))
            << qPrintable(invio.testi[1]);
    }
    ASSERT_EQ(pagina->UltimoEsito().stato, StatoEcuDopo::Aggiornata) << qPrintable(pagina->LblMsg->text());
    EXPECT_EQ(ecu.idRecord(), IdFirmwareImmagine);
    EXPECT_EQ(Diversi(prima, Impostazioni(ecu)), "");
    Tick(2);
    EXPECT_EQ(StatoComunicazione, 2);
    EXPECT_TRUE(Finestre.Frmtasti->isEnabled());
}

} // namespace
