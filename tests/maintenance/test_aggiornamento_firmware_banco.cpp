// End to end: whole updates, interrupted ones and repeated ones, run from the
// firmware page's buttons against the simulated ECU on virtual time.
#include "FixtureFirmware.h"

#include <set>

namespace {

class BancoFirmware : public FixtureFirmware {
protected:
    // The ECU commands sent since the trace was cleared.
    std::vector<int> ComandiEcuInviati() const
    {
        std::vector<int> v;
        for (const QByteArray& r : banco->Richieste())
            if (ComandoEcu(r) >= 0)
                v.push_back(ComandoEcu(r));
        return v;
    }
    std::vector<QByteArray> Trame(int comando) const
    {
        std::vector<QByteArray> v;
        for (const QByteArray& r : banco->Richieste())
            if (ComandoEcu(r) == comando)
                v.push_back(TramaEcu(r));
        return v;
    }
    static ptrdiff_t Primo(const std::vector<int>& v, int c, size_t da = 0)
    {
        const auto it = std::find(v.begin() + static_cast<ptrdiff_t>(da), v.end(), c);
        return it == v.end() ? -1 : it - v.begin();
    }
    QString Msg() const { return pagina->LblMsg->text(); }
    static QString T(int n) { return Lingue.TestoSezione(MarcatoreFirmware, n); }
};

TEST_F(BancoFirmware, AWholeUpdateWritesTheImageAndGivesTheCustomerDataBack)
{
    Avvia();
    ASSERT_EQ(StatoComunicazione, 2);
    Personalizza();
    Seleziona();
    EXPECT_EQ(pagina->Decisione().stato, StatoVersione::Offerto);
    banco->PulisciTraccia();

    const EsitoAggiornamento e = Aggiorna();
    ASSERT_EQ(e.stato, StatoEcuDopo::Aggiornata) << qPrintable(e.messaggio);
    EXPECT_TRUE(Msg().contains(T(21)));
    EXPECT_EQ(FlagAggiornamentoFirmware, 2);
    // One confirmation, naming the version and the source.
    ASSERT_GE(banco->box.mostrati.size(), 1u);
    EXPECT_TRUE(banco->box.mostrati[0].testo.contains("04.68 - 15/02/2011"));
    EXPECT_TRUE(banco->box.mostrati[0].testo.contains(T(39)));

    // The frames in the update's order.
    const std::vector<int> c = ComandiEcuInviati();
    const ptrdiff_t prepara = Primo(c, 0x06), cancella = Primo(c, 0x07), riavvio = Primo(c, 0x0A);
    ASSERT_GE(prepara, 0);
    EXPECT_GT(prepara, Primo(c, 0x30)) << "production data read before anything changes";
    EXPECT_EQ(Primo(c, 0x0C), 0) << "the engine checked with fresh values first";
    EXPECT_EQ(cancella, prepara + 1);
    EXPECT_EQ(std::count(c.begin(), c.end(), 0x08), 129) << "128 code blocks and the identification block";
    EXPECT_EQ(riavvio, cancella + 1 + 129);
    EXPECT_EQ(c[static_cast<size_t>(riavvio + 1)], 0x21);
    EXPECT_EQ(c[static_cast<size_t>(riavvio + 2)], 0x2C);
    EXPECT_EQ(c[static_cast<size_t>(riavvio + 3)], 0x15);
    EXPECT_EQ(c[static_cast<size_t>(riavvio + 4)], 0x30);
    EXPECT_EQ(Trame(0x06).front(), QByteArray::fromHex("4102030646"));
    EXPECT_EQ(Trame(0x07).front(), QByteArray::fromHex("4102030747"));
    EXPECT_EQ(Trame(0x0A).front(), QByteArray::fromHex("4102030A4A"));
    // Blocks: 137 bytes, rising addresses, blank blocks skipped.
    const std::vector<QByteArray> blocchi = Trame(0x08);
    int32_t prima = -1;
    for (const QByteArray& b : blocchi) {
        ASSERT_EQ(b.size(), 137);
        EXPECT_EQ(static_cast<uint8_t>(b[2]), 0x87);
        const int32_t a = (static_cast<uint8_t>(b[5]) << 16) | (static_cast<uint8_t>(b[6]) << 8) | static_cast<uint8_t>(b[7]);
        EXPECT_GT(a, prima);
        prima = a;
    }
    EXPECT_EQ(prima, 0xFFE000);

    // The flash is the image and the record reads back; the customer's data are back.
    EXPECT_EQ(ecu().flash().image(), ImmagineFirmware);
    EXPECT_EQ(ecu().idRecord(), IdFirmwareImmagine);
    EXPECT_FALSE(ecu().bootMode());
    ControllaCliente();
    EXPECT_FALSE(AggiornamentoIncompiuto());
    EXPECT_TRUE(QFile::exists(PathBackupAggiornamento));
    EXPECT_EQ(DatiDi5(LeggiBackupProduzione(PathBackupProduzione())), produzione);

    // The end step, then the program reconnects.
    Riconnetti();
    EXPECT_EQ(StatoComunicazione, 2);
    EXPECT_EQ(RichiestaPendente, 0);
    EXPECT_EQ(Messaggi[MsgIdFirmware].Risposta, IdFirmwareImmagine);
    Seleziona();
    EXPECT_EQ(pagina->Decisione().stato, StatoVersione::Aggiornato);
}

TEST_F(BancoFirmware, FromAnOlderMinorTheDefaultTemplateIsWritten)
{
    sim::Scenario s;
    s.idOverride = QByteArray::fromHex("046701022011");
    Avvia(s);
    Personalizza();
    Seleziona();
    EXPECT_EQ(pagina->Decisione().stato, StatoVersione::Richiesto);
    EXPECT_FALSE(pagina->CmdOk->isEnabled());
    const EsitoAggiornamento e = Aggiorna();
    ASSERT_EQ(e.stato, StatoEcuDopo::Aggiornata) << qPrintable(e.messaggio);
    EXPECT_EQ(ecu().idRecord(), IdFirmwareImmagine);
    // The backup is kept even so; the ECU holds the default template's map.
    EXPECT_TRUE(QFile::exists(PathBackupAggiornamento));
    EXPECT_NE(ecu().ram().map, mappaCliente);
    EXPECT_EQ(ecu().messageData(5), produzione);
    Riconnetti();
    EXPECT_EQ(StatoComunicazione, 2);
}

TEST_F(BancoFirmware, EngineRunningOrKeyOnIsRefusedBeforeAnyFrameOfTheUpdate)
{
    Avvia();
    Seleziona();
    Clicca(pagina->CmdUpdate);
    Tick();
    ASSERT_EQ(StatoComunicazione, 6);
    ecu().keyOn(); // after the start step: Ok must see it
    banco->PulisciTraccia();
    banco->box.risposte = {QMessageBox::Yes};
    Clicca(pagina->CmdOk);
    EXPECT_EQ(pagina->UltimoEsito().stato, StatoEcuDopo::MotoreAcceso);
    EXPECT_EQ(ComandiEcuInviati(), (std::vector<int>{0x0C}));
    EXPECT_TRUE(pagina->CmdOk->isEnabled());
    EXPECT_TRUE(pagina->CmdCancel->isEnabled());
    EXPECT_EQ(Msg(), Lingue.Voce(38));
}

TEST_F(BancoFirmware, AFailedReadOfTheProductionDataErasesNothingAndLeavesMessage5)
{
    Avvia();
    const QByteArray m5 = Messaggi[MsgProduzione].Risposta;
    ecu().addFault("cmd=0x30 silent");
    banco->PulisciTraccia();
    const EsitoAggiornamento e = Aggiorna();
    EXPECT_EQ(e.stato, StatoEcuDopo::Invariata);
    EXPECT_TRUE(Msg().contains(T(15)) && Msg().contains(T(16))) << qPrintable(Msg());
    EXPECT_EQ(Primo(ComandiEcuInviati(), 0x06), -1);
    EXPECT_EQ(Messaggi[MsgProduzione].Risposta, m5);
    EXPECT_TRUE(pagina->CmdCancel->isEnabled());
    EXPECT_FALSE(ecu().bootMode());
}

TEST_F(BancoFirmware, AStatus04OnABlockIsAFailureThatNamesBootMode)
{
    Avvia();
    Personalizza();
    ecu().addFault("cmd=0x08 nth=3 status=0x04");
    const EsitoAggiornamento e = Aggiorna();
    EXPECT_EQ(e.stato, StatoEcuDopo::ModoBoot);
    EXPECT_EQ(e.blocchiScritti, 2 + 0) << "the writing ends at the failing block";
    EXPECT_TRUE(Msg().contains(T(33)) && Msg().contains(T(18))) << qPrintable(Msg());
    EXPECT_TRUE(AggiornamentoIncompiuto());
}

// unplug or power-cut at each point; then the second update succeeds with
// the customer's production data and configuration.
struct Guasto {
    const char* innesco;
    const char* effetto;
    StatoEcuDopo atteso;
    bool bootDopo; // the reconnection finds boot mode
};

class SerieGuasti : public BancoFirmware, public ::testing::WithParamInterface<Guasto> {};

TEST_P(SerieGuasti, TheMessageNamesTheStateAndASecondUpdateSucceeds)
{
    const Guasto g = GetParam();
    Avvia();
    Personalizza();
    ecu().addFault(QString::fromLatin1(g.innesco) + " " + g.effetto);
    const EsitoAggiornamento e = Aggiorna();
    ASSERT_EQ(e.stato, g.atteso) << qPrintable(e.messaggio);
    if (g.atteso == StatoEcuDopo::Aggiornata) {
        // Cut within the restart pause: the identification is asked again
        // until the ECU is back.
        ControllaCliente();
        return;
    }
    if (g.atteso == StatoEcuDopo::ModoBoot) {
        EXPECT_TRUE(Msg().contains(T(33)) && Msg().contains(T(18))) << qPrintable(Msg());
    }
    if (g.atteso == StatoEcuDopo::SenzaConfigurazione) {
        EXPECT_TRUE(Msg().contains(QDir::toNativeSeparators(PathBackupAggiornamento))
                    || Msg().contains(QDir::toNativeSeparators(PathBackupProduzione())))
            << qPrintable(Msg());
    }
    EXPECT_EQ(StatoComunicazione, 6);
    EXPECT_TRUE(pagina->CmdCancel->isEnabled());
    EXPECT_FALSE(pagina->CmdOk->isEnabled());
    // The message stays until the fitter presses Cancel: no search meanwhile.
    Tick(3);
    EXPECT_EQ(StatoComunicazione, 6);

    ecu().clearFaults();
    ecu().replug();
    Riconnetti();
    EXPECT_EQ(ecu().bootMode(), g.bootDopo);
    if (g.bootDopo) {
        EXPECT_EQ(Messaggi[MsgIdFirmware].Risposta, RecordModoBoot());
    }
    Seleziona();
    EXPECT_TRUE(pagina->CmdUpdate->isEnabled()) << qPrintable(Msg());
    EXPECT_EQ(pagina->Decisione().stato, g.bootDopo ? StatoVersione::Richiesto : StatoVersione::Offerto);

    // Boot mode asks about the backup: Yes restores it.
    std::vector<QMessageBox::StandardButton> risposte{QMessageBox::Yes, QMessageBox::Yes};
    banco->box.mostrati.clear();
    const EsitoAggiornamento seconda = Aggiorna(risposte);
    ASSERT_EQ(seconda.stato, StatoEcuDopo::Aggiornata) << qPrintable(seconda.messaggio);
    EXPECT_EQ(ecu().idRecord(), IdFirmwareImmagine);
    ControllaCliente();
    Riconnetti();
    EXPECT_EQ(StatoComunicazione, 2);
}

INSTANTIATE_TEST_SUITE_P(
    Guasti, SerieGuasti,
    ::testing::Values(Guasto{"cmd=0x08 nth=1", "unplug", StatoEcuDopo::ModoBoot, true},
                      Guasto{"cmd=0x08 nth=2", "power-cut", StatoEcuDopo::ModoBoot, true},
                      Guasto{"cmd=0x08 nth=64", "unplug", StatoEcuDopo::ModoBoot, true},
                      Guasto{"cmd=0x08 nth=128", "power-cut", StatoEcuDopo::ModoBoot, true},
                      Guasto{"cmd=0x08 nth=129", "unplug", StatoEcuDopo::ModoBoot, true},
                      Guasto{"cmd=0x08 nth=129", "power-cut", StatoEcuDopo::ModoBoot, true},
                      Guasto{"cmd=0x06 nth=1", "unplug", StatoEcuDopo::ModoBoot, false},
                      Guasto{"cmd=0x06 nth=1", "power-cut", StatoEcuDopo::ModoBoot, false},
                      Guasto{"cmd=0x07 nth=1", "unplug", StatoEcuDopo::ModoBoot, true},
                      Guasto{"cmd=0x07 nth=1", "power-cut", StatoEcuDopo::ModoBoot, false},
                      Guasto{"cmd=0x0A nth=1", "unplug", StatoEcuDopo::ModoBoot, true},
                      Guasto{"cmd=0x0A nth=1", "power-cut", StatoEcuDopo::ModoBoot, false},
                      // The first identification is the backup's "[FW]": nothing erased.
                      Guasto{"cmd=0x21 nth=1", "unplug", StatoEcuDopo::Invariata, false},
                      // The second is the one after the restart pause.
                      Guasto{"cmd=0x21 nth=2", "unplug", StatoEcuDopo::ModoBoot, false},
                      Guasto{"cmd=0x21 nth=2", "power-cut", StatoEcuDopo::Aggiornata, false},
                      Guasto{"cmd=0x2C nth=1", "unplug", StatoEcuDopo::SenzaConfigurazione, false},
                      Guasto{"cmd=0x2C nth=1", "power-cut", StatoEcuDopo::SenzaConfigurazione, false},
                      Guasto{"cmd=0x13 nth=2", "unplug", StatoEcuDopo::SenzaConfigurazione, false},
                      Guasto{"cmd=0x13 nth=2", "power-cut", StatoEcuDopo::SenzaConfigurazione, false}));

} // namespace
