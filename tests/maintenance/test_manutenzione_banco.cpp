// End to end against the simulated plant: the two windows driven by the
// display ticks, their requests carried out by the communication cycle's
// ticks through the link to the simulated ECU of the demo car.
#include "FixtureManutenzione.h"

#include "sim/SimEcu.h"
#include "support/BancoSim.h"
#include "ui/shell/Aggiornamento.h"

#include <QComboBox>
#include <QDir>
#include <QLabel>
#include <QHeaderView>
#include <QLineEdit>
#include <QPushButton>
#include <QTableWidget>
#include <QTest>

namespace {

class BancoManutenzione : public FixtureManutenzione {
protected:
    void SetUp() override
    {
        FixtureManutenzione::SetUp();
        banco = std::make_unique<BancoSim>(QStringLiteral(SOURCE_DIR "/data/bin/Demo.sim"));
        StatoComunicazione = 0;
        ASSERT_TRUE(banco->Connetti(0));
        FlagRicercaEcu = 0;
    }
    void TearDown() override
    {
        principale.reset();
        banco.reset();
        FixtureManutenzione::TearDown();
    }

    sim::SimEcu& ecu() { return banco->ecu(); }

    // Runs the program for `ms` of model time: the cycle every 50 ms, the
    // display every 100 ms. Stops early when `fino` holds.
    bool Corri(double ms, const std::function<bool()>& fino = {})
    {
        for (double t = 0; t < ms; t += 50) {
            Timer1Tick();
            if ((++tick % 2) == 0)
                Timer2Tick();
            banco->Avanza(50);
            if (fino && fino())
                return true;
        }
        return !fino;
    }
    // The request is carried out: the slot is empty again.
    bool Esegui(double ms = 3000) { return Corri(ms, [] { return RichiestaPendente == 0; }); }

    QString Cella(int errore, int colonna) const
    {
        const QTableWidgetItem* c = errori->GrdErr->item(errore, colonna);
        return c ? c->text() : QString();
    }
    QPixmap Immagine(int errore, int colonna) const
    {
        return errori->GrdErr->item(errore, colonna)->data(RuoloImmagineFlag).value<QPixmap>();
    }
    void Fotografa(QWidget* w, const QString& nome)
    {
        const QString cartella = qEnvironmentVariable("GRAB_DIR", QStringLiteral(APP_DIR "/../grab"));
        QDir().mkpath(cartella);
        principale->grab().save(cartella + "/" + nome);
        (void)w;
    }

    std::unique_ptr<BancoSim> banco;
    int tick = 0;
};

TEST_F(BancoManutenzione, PlantErrorsShownStoredAndCleared)
{
    // Every error of the test watched and stored.
    const std::vector<int> guasti = {2, 16, 17, 20, 24, 27};
    for (int k : guasti)
        ecu().setField(15, 15 + k, 3);
    // Message 15 as the ECU holds it (an empty write reads it).
    SvuotaModifiche(ModificheMessaggio15);
    RichiestaPendente = RichiestaScriviMessaggio15;
    ASSERT_TRUE(Esegui());
    // The demo car reaches gas on its own.
    ASSERT_TRUE(Corri(40'000, [&] { return ecu().field(2, 1) == 3; }));

    Errori();
    SchedaCorrente = 11;
    errori->AggiornaAbilitazioni();
    // Gas end while on gas: its threshold above any pressure, its time short.
    ecu().setField(3, 33, ecu().field(3, 33) | 0x80);
    ecu().setField(3, 39, 60000);
    ecu().setField(3, 40, 100);
    ASSERT_TRUE(ecu().addFault("always tank-empty"));
    ASSERT_TRUE(Corri(3000, [&] { return ecu().currentError(17) != 0; }));
    ASSERT_TRUE(ecu().addFault("always injector-fault=3"));
    ASSERT_TRUE(ecu().addFault("always rpm-lost"));
    ASSERT_TRUE(ecu().addFault("always obd-silent"));
    ecu().setField(2, 2, ecu().field(2, 2) | 0x04);
    // Cold gas: the guard on and its threshold above the gas temperature.
    ecu().setField(15, 5, ecu().field(15, 5) | 0x02);
    ecu().setField(15, 3, 120);

    ASSERT_TRUE(Corri(5000, [&] { return Cella(27, 2) == "Present" && Cella(24, 2) == "No answer"; }))
        << Cella(27, 2).toStdString() << "|" << Cella(24, 2).toStdString();
    EXPECT_EQ(Cella(2, 2), "Short circuit");
    EXPECT_EQ(Cella(20, 2), " Inj 3 faulty");
    EXPECT_EQ(Cella(16, 2), "Missing");
    EXPECT_EQ(Cella(17, 2), "Present");
    EXPECT_EQ(Cella(3, 2), "OK");
    EXPECT_EQ(Cella(20, 3), " Inj 3 faulty");
    errori->GrdErr->scrollToItem(errori->GrdErr->item(12, 0), QAbstractItemView::PositionAtTop);
    Fotografa(errori, "pagina11_errori.png");
    errori->GrdErr->scrollToTop();

    // The faults gone (engine stopped, guards off): current OK, stored kept.
    ecu().clearFaults();
    ecu().setField(2, 2, ecu().field(2, 2) & ~0x04);
    ecu().stop();
    ASSERT_TRUE(Corri(5000, [&] { return Cella(2, 2) == "OK" && Cella(27, 2) == "OK" && Cella(17, 2) == "OK"; }));
    for (int k : guasti) {
        EXPECT_EQ(Cella(k, 2), "OK") << k;
        EXPECT_NE(Cella(k, 3), "OK") << k;
    }

    // Clear with the key on: 0x14, then message 4 read again; stored all OK.
    ASSERT_TRUE(ecu().engine().key);
    banco->PulisciTraccia();
    QTest::mouseClick(errori->CmdErrInjCanc, Qt::LeftButton);
    ASSERT_TRUE(Corri(5000, [&] { return RichiestaPendente == RichiestaCancellaErrori; }));
    const double inizio = banco->orologio.Usec();
    ASSERT_TRUE(Esegui());
    std::vector<std::pair<int, double>> comandi;
    for (const VocePipe& v : banco->Traccia())
        if (v.richiesta && static_cast<uint8_t>(v.byte.at(2)) == 6)
            comandi.push_back({static_cast<uint8_t>(v.byte.at(11)), v.tUsec});
    auto dove = std::find_if(comandi.begin(), comandi.end(), [](auto& c) { return c.first == 0x14; });
    ASSERT_NE(dove, comandi.end());
    ASSERT_NE(dove + 1, comandi.end());
    EXPECT_EQ((dove + 1)->first, 0x0F);
    EXPECT_GE((dove + 1)->second - dove->second, 250'000.0);
    (void)inizio;
    for (int k : guasti)
        EXPECT_EQ(Cella(k, 3), "OK") << k;
    EXPECT_TRUE(banco->box.mostrati.empty());
}

TEST_F(BancoManutenzione, FlagClickWritesMessage15AndThePictureFollowsTheReadBack)
{
    ecu().setField(15, 15 + 5, 0);
    Errori();
    SchedaCorrente = 11;
    // Message 15 as the ECU holds it: an empty write reads it.
    SvuotaModifiche(ModificheMessaggio15);
    RichiestaPendente = RichiestaScriviMessaggio15;
    ASSERT_TRUE(Esegui());
    EXPECT_EQ(Immagine(5, 7).toImage(), errori->PctBackOff->pixmap().toImage());
    EXPECT_EQ(Immagine(5, 8).toImage(), errori->PctOff->pixmap().toImage());

    QTableWidget* g = errori->GrdErr;
    g->scrollToItem(g->item(5, 7));
    QTest::mouseClick(g->viewport(), Qt::LeftButton, {}, g->visualItemRect(g->item(5, 7)).center());
    // Not yet written: the pictures stay.
    EXPECT_EQ(Immagine(5, 7).toImage(), errori->PctBackOff->pixmap().toImage());
    ASSERT_TRUE(Corri(3000, [&] { return ecu().field(15, 20) == 3; }));
    ASSERT_TRUE(Esegui());
    EXPECT_EQ(Immagine(5, 7).toImage(), errori->PctBackOn->pixmap().toImage());
    EXPECT_EQ(Immagine(5, 8).toImage(), errori->PctOn->pixmap().toImage());
    EXPECT_TRUE(banco->box.mostrati.empty());
}

TEST_F(BancoManutenzione, ServiceHoursCountOnGasResetAndInterval)
{
    Servizio();
    SchedaCorrente = 21;
    ASSERT_TRUE(Corri(40'000, [&] { return ecu().field(2, 1) == 3; }));
    // Message 2 is polled every sixth tick: the gas time moves in the window.
    Corri(600);
    // As the page selection shows it.
    servizio->AggiornaVisualizzazioni(true);
    const QString prima = servizio->TxtTGas->text();
    Corri(3000);
    EXPECT_NE(servizio->TxtTGas->text(), prima);
    Fotografa(servizio, "pagina21_ore.png");

    // Reset, Yes: " 0.00" after the read-back (the next minutes may follow).
    banco->box.risposte = {QMessageBox::Yes};
    QTest::mouseClick(servizio->CmdTGas, Qt::LeftButton);
    ASSERT_EQ(RichiestaPendente, RichiestaScriviMessaggio2);
    ecu().stop(); // no more counting from here: the read-back is exact
    ASSERT_TRUE(Esegui());
    EXPECT_EQ(servizio->TxtTGas->text(), " 0.00");
    EXPECT_EQ(ecu().field(2, 3), 0);

    // Choosing 500: 500.00 to service, which then counts down on gas.
    ASSERT_EQ(servizio->CmbService->itemText(4), "500");
    ScegliVoce(servizio->CmbService, 4);
    ASSERT_TRUE(Esegui());
    EXPECT_EQ(ecu().field(2, 9), 500);
    EXPECT_EQ(servizio->TxtToService->text(), " 500.00");
    EXPECT_EQ(servizio->CmbService->currentIndex(), 4);
    // Back on gas the way the demo car gets there: a rev, then idle.
    ASSERT_TRUE(ecu().start());
    ecu().setRpm(2500);
    Corri(5000);
    ecu().setRpm(0);
    ASSERT_TRUE(Corri(60'000, [&] { return ecu().field(2, 1) == 3 && servizio->TxtToService->text() != " 500.00"; }));
    EXPECT_TRUE(servizio->TxtToService->text().startsWith(" 499."));
    // The one box: the erase question.
    ASSERT_EQ(banco->box.mostrati.size(), 1u);
    EXPECT_EQ(banco->box.mostrati[0].testo, Lingue.TestoSezione("[FrmService]", 7));
}

} // namespace
