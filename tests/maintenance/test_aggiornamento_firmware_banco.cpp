// End to end: whole updates, interrupted ones and repeated ones, run from the
// firmware page's buttons against the simulated ECU on virtual time.
#include "AutoIntera.h"
#include "FixtureFirmware.h"

#include "core/Codec.h"
#include "core/FileProtetti.h"
#include "cycle/Richieste.h"
#include "sim/Layout.h"

#include <QFileInfo>
#include <QTimer>

#include <sys/stat.h>

#include <map>
#include <set>
#include <string>

namespace {

bool StessoPercorso(const QString& a, const QString& b)
{
    return QDir::cleanPath(QFileInfo(a).absoluteFilePath()) == QDir::cleanPath(QFileInfo(b).absoluteFilePath());
}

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
    static QString T2(int n) { return Lingue.TestoSezione(MarcatoreFirmware2, n); }
    // The box that says where backups went aside, checked against what it
    // must and must not hold; the box itself, or a failure when there is none.
    void ControllaMessiDaParte(const std::vector<QString>& deve, const std::vector<QString>& nonDeve) const
    {
        for (int n = 1; n <= 5; ++n)
            ASSERT_FALSE(T2(n).isEmpty()) << "no text " << n << " in the second block";
        const RichiestaBox* detto = nullptr;
        for (const RichiestaBox& b : banco->box.mostrati)
            if (b.testo.startsWith(T2(1)))
                detto = &b;
        ASSERT_TRUE(detto) << "nothing said of the backups kept aside";
        EXPECT_EQ(detto->pulsanti, QMessageBox::Ok);
        for (const QString& t : deve)
            EXPECT_TRUE(detto->testo.contains(t)) << qPrintable(t) << "\n--- in:\n" << qPrintable(detto->testo);
        for (const QString& t : nonDeve)
            EXPECT_FALSE(detto->testo.contains(t)) << qPrintable(t) << "\n--- in:\n" << qPrintable(detto->testo);
    }
    static QString Nat(const QString& p) { return QDir::toNativeSeparators(p); }
    // The production data of message 5 as the boxes name a car by them.
    static QString ProduzioneDetta()
    {
        const Messaggio& m = Messaggi[MsgProduzione];
        auto v = [&](size_t i) { return i < m.Valore.size() ? QString::number(m.Valore[i]) : QString(); };
        auto a = [](int n) { return Lingue.TestoSezione(QStringLiteral("[ABOUT]"), n); };
        return a(3) + v(0) + ", " + v(1) + "\r\n" + a(4) + v(2) + "/" + v(3);
    }
    // What the end of a change of version says of the settings it saved
    // before it and kept aside under these names: whose they are (the car
    // of message 5) and which file to load by hand.
    static QString DettoVersioneCambiata(const QString& xarN, const QString& prdN)
    {
        return T2(25) + "\r\n" + Nat(xarN) + "\r\n" + Nat(prdN) + "\r\n\r\n" + T2(24) + "\r\n" + ProduzioneDetta()
               + "\r\n\r\n" + T2(26) + "\r\n" + Nat(xarN);
    }
    // The files of the updates in the program's folder: name -> content.
    std::map<QString, QByteArray> FileAggiornamento() const
    {
        std::map<QString, QByteArray> f;
        for (const QString& n : QDir(dir.filePath("bin")).entryList({"up*"}, QDir::Files))
            f[n] = LeggiFileProva(dir.filePath("bin/" + n));
        return f;
    }
    static std::set<QString> Nomi(const std::map<QString, QByteArray>& f)
    {
        std::set<QString> n;
        for (const auto& [nome, contenuto] : f)
            n.insert(nome);
        return n;
    }
    // A newer build of the same version carried by the program: the image's
    // record dated a day later than it is (a day in BCD, early in a month).
    static void ImmagineDelGiornoDopo()
    {
        const int i = IndirizzoIdFirmware.toInt(nullptr, 16) - SettoriFlash[0].Inizio;
        ASSERT_EQ(ImmagineFirmware.mid(i, LunghezzaIdFirmware), IdFirmwareImmagine);
        const auto giorno = static_cast<uint8_t>(IdFirmwareImmagine[2]);
        ASSERT_LT(giorno & 0x0F, 9) << "a day in BCD that one more keeps in BCD";
        IdFirmwareImmagine[2] = static_cast<char>(giorno + 1);
        ImmagineFirmware[i + 2] = static_cast<char>(giorno + 1);
    }
    // A further update once the program carries a newer build of the same
    // version: the car is saved afresh and given back whole, with no box but
    // the confirmation.
    void AggiornamentoSuccessivo()
    {
        Riconnetti();
        ASSERT_EQ(StatoComunicazione, 2);
        ASSERT_NO_FATAL_FAILURE(ImmagineDelGiornoDopo());
        Seleziona();
        ASSERT_EQ(pagina->Decisione().stato, StatoVersione::Offerto) << qPrintable(Msg());
        const auto prima = Configurazione(ecu());
        banco->box.mostrati.clear();
        ASSERT_EQ(Aggiorna().stato, StatoEcuDopo::Aggiornata) << qPrintable(Msg());
        EXPECT_EQ(banco->box.mostrati.size(), 1u) << "the confirmation alone";
        EXPECT_EQ(Differenze(prima, Configurazione(ecu())), "");
    }
};

// How the update's backups are moved, for one test; the plain rename again
// however the test ends.
struct RinominaDiProva {
    explicit RinominaDiProva(RinominaFile r) { ImpostaRinominaBackup(std::move(r)); }
    ~RinominaDiProva() { ImpostaRinominaBackup(nullptr); }
    RinominaDiProva(const RinominaDiProva&) = delete;
    RinominaDiProva& operator=(const RinominaDiProva&) = delete;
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

// --- every setting back ------------------------------------------------------------

class TuttoIndietro : public BancoFirmware, public ::testing::WithParamInterface<const char*> {};

TEST_P(TuttoIndietro, EveryConfigurationFieldComesBack)
{
    Avvia();
    PersonalizzaAuto(ecu());
    const auto prima = Configurazione(ecu());
    const auto fabbrica = [&] {
        sim::SimEcu nuova{sim::Scenario{}};
        return Configurazione(nuova);
    }();
    ASSERT_NE(Differenze(prima, fabbrica), "") << "the car differs from the factory state";
    const QString guasto = QString::fromLatin1(GetParam());
    if (!guasto.isEmpty()) {
        // Cut after the restart; the repeat restores the same backups.
        ecu().addFault(guasto);
        ASSERT_EQ(Aggiorna().stato, StatoEcuDopo::SenzaConfigurazione) << qPrintable(Msg());
        ecu().clearFaults();
        ecu().replug();
        Riconnetti();
        Seleziona();
        ASSERT_EQ(pagina->Decisione().stato, StatoVersione::Incompiuto);
    }
    const EsitoAggiornamento e = Aggiorna();
    ASSERT_EQ(e.stato, StatoEcuDopo::Aggiornata) << qPrintable(e.messaggio);
    EXPECT_EQ(ecu().idRecord(), IdFirmwareImmagine);
    EXPECT_EQ(Differenze(prima, Configurazione(ecu())), "");
    // What the ECU stored survives a restart.
    ecu().powerCut();
    banco->Avanza(5000);
    EXPECT_EQ(Differenze(prima, Configurazione(ecu())), "");
}

INSTANTIATE_TEST_SUITE_P(Aggiornamenti, TuttoIndietro,
                         ::testing::Values("", "cmd=0x13 nth=2 unplug", "cmd=0x2C nth=1 power-cut"));

TEST_F(BancoFirmware, ASettingThatDidNotComeBackIsAFailureNamingItAndTheFile)
{
    Avvia();
    PersonalizzaAuto(ecu());
    // Message 3 is read back changed after the configuration write (the
    // first read of 0x0E is the backup's, the second the comparison's).
    ecu().addFault("cmd=0x0E nth=2 bad-data once");
    const EsitoAggiornamento e = Aggiorna();
    ASSERT_EQ(e.stato, StatoEcuDopo::SenzaConfigurazione) << qPrintable(e.messaggio);
    EXPECT_FALSE(Msg().contains(T(21))) << qPrintable(Msg());
    EXPECT_TRUE(Msg().contains(Lingue.Voce(382))) << qPrintable(Msg());
    EXPECT_TRUE(Msg().contains("[BLK_3]")) << qPrintable(Msg());
    EXPECT_FALSE(Msg().contains("[BLK_6]")) << qPrintable(Msg());
    EXPECT_TRUE(Msg().contains(Lingue.Voce(383)) && Msg().contains(QDir::toNativeSeparators(PathBackupAggiornamento)))
        << qPrintable(Msg());
    EXPECT_TRUE(AggiornamentoIncompiuto()) << "the repeat stays offered";
    EXPECT_TRUE(pagina->CmdCancel->isEnabled());
}

// --- without the default template --------------------------------------------------

TEST_F(BancoFirmware, WithoutTheDefaultTemplateBootModeIsFlashedAndARunningEcuIsLeftAlone)
{
    struct Caso {
        const char* nome;
        sim::Scenario scenario;
        StatoEcuDopo atteso;
        int voce;
    };
    sim::Scenario boot;
    boot.boot = true;
    sim::Scenario minore;
    minore.idOverride = QByteArray::fromHex("046701022011");
    const std::vector<Caso> casi{{"boot mode", boot, StatoEcuDopo::Aggiornata, 386},
                                 {"older minor", minore, StatoEcuDopo::Invariata, 381}};
    ASSERT_TRUE(QFile::remove(PathConfigDefault));
    for (const Caso& c : casi) {
        SCOPED_TRACE(c.nome);
        Avvia(c.scenario);
        const bool eraBoot = ecu().bootMode();
        const EsitoAggiornamento e = Aggiorna();
        EXPECT_EQ(e.stato, c.atteso) << qPrintable(e.messaggio);
        EXPECT_TRUE(Msg().contains(Lingue.Voce(c.voce)) && Msg().contains(QDir::toNativeSeparators(PathConfigDefault)))
            << qPrintable(Msg());
        EXPECT_FALSE(Msg().contains(T(32))) << "not a failed backup";
        if (eraBoot) {
            EXPECT_TRUE(Msg().contains(T(21)));
            EXPECT_FALSE(ecu().bootMode());
            EXPECT_EQ(ecu().idRecord(), IdFirmwareImmagine);
        } else {
            EXPECT_TRUE(Msg().contains(T(16)));
            EXPECT_EQ(Primo(ComandiEcuInviati(), 0x06), -1);
        }
        Riconnetti();
        QFile::remove(PathAggiornamentoIncompiuto());
    }
}

// --- backups belong to their ECU ---------------------------------------------------

TEST_F(BancoFirmware, AnotherEcusUpdateAsksBeforeReplacingUnfinishedBackups)
{
    // Car A: cut after the restart, its backups kept.
    Avvia();
    PersonalizzaAuto(ecu());
    const QByteArray produzioneA = ecu().messageData(5);
    ecu().addFault("cmd=0x2C nth=1 unplug");
    ASSERT_EQ(Aggiorna().stato, StatoEcuDopo::SenzaConfigurazione);
    Clicca(pagina->CmdCancel);
    const QByteArray xar = LeggiFileProva(PathBackupAggiornamento), prd = LeggiFileProva(PathBackupProduzione()),
                     run = LeggiFileProva(PathAggiornamentoIncompiuto());
    ASSERT_FALSE(run.isEmpty());

    // Car B: other production data, built before the image.
    Tick();
    banco.reset();
    QByteArray produzioneB = produzioneA;
    produzioneB[0] = static_cast<char>(0x42);
    Avvia(ScenarioAltraCentralina(dir, produzioneB));
    ASSERT_EQ(StatoComunicazione, 2);
    ASSERT_EQ(ecu().messageData(5), produzioneB);
    // The connection has said whose the backups are (the connection tests
    // look at the words).
    ASSERT_EQ(banco->box.mostrati.size(), 1u);
    EXPECT_TRUE(banco->box.mostrati[0].testo.startsWith(Lingue.Voce(384))) << qPrintable(banco->box.mostrati[0].testo);
    banco->box.mostrati.clear();
    Seleziona();
    EXPECT_EQ(pagina->Decisione().stato, StatoVersione::Offerto) << "B is not offered A's repeat";
    EXPECT_FALSE(Msg().contains(T(7)));

    // B's update asks, naming A's serial and date; No changes nothing.
    banco->PulisciTraccia();
    const EsitoAggiornamento e = Aggiorna({QMessageBox::Yes, QMessageBox::No});
    EXPECT_EQ(e.stato, StatoEcuDopo::NonIniziato);
    ASSERT_EQ(banco->box.mostrati.size(), 2u);
    const QString domanda = banco->box.mostrati[1].testo;
    EXPECT_TRUE(domanda.contains(Lingue.Voce(384)) && domanda.contains(Lingue.Voce(385))) << qPrintable(domanda);
    Messaggio a = Messaggi[MsgProduzione];
    DecodificaRisposta(TramaRisposta(0x30, produzioneA), a);
    EXPECT_TRUE(domanda.contains(QString::number(a.Valore[0]) + ", " + QString::number(a.Valore[1])))
        << qPrintable(domanda);
    EXPECT_TRUE(domanda.contains(QString::number(a.Valore[2]) + "/" + QString::number(a.Valore[3])))
        << qPrintable(domanda);
    EXPECT_EQ(Primo(ComandiEcuInviati(), 0x06), -1);
    EXPECT_EQ(LeggiFileProva(PathBackupAggiornamento), xar);
    EXPECT_EQ(LeggiFileProva(PathBackupProduzione()), prd);
    EXPECT_EQ(LeggiFileProva(PathAggiornamentoIncompiuto()), run);
    EXPECT_TRUE(pagina->CmdOk->isEnabled() && pagina->CmdCancel->isEnabled());

    // Yes: B is updated and its own backups take their place.
    banco->box.mostrati.clear();
    banco->box.risposte = {QMessageBox::Yes, QMessageBox::Yes};
    Clicca(pagina->CmdOk);
    ASSERT_EQ(pagina->UltimoEsito().stato, StatoEcuDopo::Aggiornata) << qPrintable(Msg());
    EXPECT_EQ(DatiDi5(LeggiBackupProduzione(PathBackupProduzione())), produzioneB);
    EXPECT_EQ(ecu().messageData(5), produzioneB);
    // A's backups are kept aside, not overwritten; its marker names its own
    // configuration under the new name.
    const QString xar1 = dir.filePath("bin/up-1.xar"), prd1 = dir.filePath("bin/up-1.prd"),
                  run1 = dir.filePath("bin/up-1.run");
    ASSERT_EQ(QFileInfo(PathBackupAggiornamento).dir(), QFileInfo(xar1).dir());
    EXPECT_EQ(LeggiFileProva(xar1), xar);
    EXPECT_EQ(LeggiFileProva(prd1), prd);
    EXPECT_EQ(LeggiFileProva(run1).trimmed(), xar1.toUtf8());
    // Said at the end: the new names, A named as theirs, and A's
    // configuration where it now lies, to be loaded into A by hand.
    ControllaMessiDaParte({Nat(xar1), Nat(prd1), Nat(run1), T2(3),
                           QString::number(a.Valore[0]) + ", " + QString::number(a.Valore[1]),
                           T2(5) + "\r\n" + Nat(xar1)},
                          {T2(2), T2(4)});
    EXPECT_EQ(banco->box.mostrati.back().testo.left(T2(1).size()), T2(1)) << "said after the update's own boxes";
}

// The backups of an unfinished update whose production data cannot be read:
// the question names the damaged file, never the ECU connected now as the
// other one; No keeps everything, Yes keeps them aside.
TEST_F(BancoFirmware, ADamagedProductionBackupIsNamedNotTheConnectedEcu)
{
    Avvia();
    PersonalizzaAuto(ecu());
    ecu().addFault("cmd=0x2C nth=1 unplug");
    ASSERT_EQ(Aggiorna().stato, StatoEcuDopo::SenzaConfigurazione);
    Clicca(pagina->CmdCancel);
    Tick();
    ASSERT_TRUE(ScriviFileProva(PathBackupProduzione(), "[COLL]\r\n42013?\r\n"));
    const QByteArray xar = LeggiFileProva(PathBackupAggiornamento), prd = LeggiFileProva(PathBackupProduzione());

    // The car behind the line now: another one, built before the image.
    QByteArray produzioneB = ecu().messageData(5);
    produzioneB[0] = static_cast<char>(0x42);
    Avvia(ScenarioAltraCentralina(dir, produzioneB));
    ASSERT_EQ(StatoComunicazione, 2);
    ASSERT_EQ(banco->box.mostrati.size(), 1u) << "the connection says backups of an unknown ECU are kept";
    EXPECT_TRUE(banco->box.mostrati[0].testo.startsWith(Lingue.Voce(393))) << qPrintable(banco->box.mostrati[0].testo);
    banco->box.mostrati.clear();
    const EsitoAggiornamento e = Aggiorna({QMessageBox::Yes, QMessageBox::No});
    EXPECT_EQ(e.stato, StatoEcuDopo::NonIniziato);
    ASSERT_EQ(banco->box.mostrati.size(), 2u);
    const QString domanda = banco->box.mostrati[1].testo;
    EXPECT_TRUE(domanda.contains(Lingue.Voce(393)) && domanda.contains(QDir::toNativeSeparators(PathBackupProduzione())))
        << qPrintable(domanda);
    EXPECT_FALSE(domanda.contains(Lingue.Voce(384))) << qPrintable(domanda);
    const Messaggio& b = Messaggi[MsgProduzione];
    EXPECT_FALSE(domanda.contains(QString::number(b.Valore[0]) + ", " + QString::number(b.Valore[1])))
        << "the connected ECU named as the other one: " << qPrintable(domanda);
    EXPECT_EQ(LeggiFileProva(PathBackupAggiornamento), xar);
    EXPECT_EQ(LeggiFileProva(PathBackupProduzione()), prd);

    banco->box.risposte = {QMessageBox::Yes, QMessageBox::Yes};
    Clicca(pagina->CmdOk);
    ASSERT_EQ(pagina->UltimoEsito().stato, StatoEcuDopo::Aggiornata) << qPrintable(Msg());
    EXPECT_EQ(LeggiFileProva(dir.filePath("bin/up-1.xar")), xar);
    EXPECT_EQ(LeggiFileProva(dir.filePath("bin/up-1.prd")), prd);
    EXPECT_EQ(DatiDi5(LeggiBackupProduzione(PathBackupProduzione())), produzioneB);
    ControllaMessiDaParte({Nat(dir.filePath("bin/up-1.xar")), Nat(dir.filePath("bin/up-1.prd")), T2(4),
                           T2(5) + "\r\n" + Nat(dir.filePath("bin/up-1.xar"))},
                          {T2(2), T2(3)});
}

// The repeat on an ECU that still answers with its old firmware (its update
// cut before the erase, the line lost there): fresh backups are taken from
// it and the cut update's set goes aside; a box at the end says so, with
// the new names, as this ECU's own that no update writes back.
TEST_F(BancoFirmware, ARepeatOnTheOldFirmwareSaysWhereTheEarlierBackupsWentAside)
{
    Avvia();
    PersonalizzaAuto(ecu());
    ecu().addFault("cmd=0x06 nth=1 unplug");
    ASSERT_EQ(Aggiorna().stato, StatoEcuDopo::LineaPersa) << qPrintable(Msg());
    ASSERT_TRUE(AggiornamentoIncompiuto());
    const QByteArray xar = LeggiFileProva(PathBackupAggiornamento), prd = LeggiFileProva(PathBackupProduzione());
    ecu().clearFaults();
    ecu().replug();
    Riconnetti();
    ASSERT_EQ(StatoComunicazione, 2);
    ASSERT_TRUE(AggiornamentoIncompiutoQui());
    ASSERT_NE(Messaggi[MsgIdFirmware].Risposta, IdFirmwareImmagine);

    banco->box.mostrati.clear();
    ASSERT_EQ(Aggiorna({QMessageBox::Yes}).stato, StatoEcuDopo::Aggiornata) << qPrintable(Msg());
    ASSERT_EQ(banco->box.mostrati.size(), 2u) << "the confirmation, then what went aside";
    const QString xar1 = dir.filePath("bin/up-1.xar"), prd1 = dir.filePath("bin/up-1.prd"),
                  run1 = dir.filePath("bin/up-1.run");
    ControllaMessiDaParte({Nat(xar1), Nat(prd1), Nat(run1), T2(2)}, {T2(3), T2(4), T2(5)});
    EXPECT_EQ(banco->box.mostrati.back().icona, QMessageBox::Information);
    EXPECT_EQ(LeggiFileProva(xar1), xar);
    EXPECT_EQ(LeggiFileProva(prd1), prd);
    EXPECT_FALSE(AggiornamentoIncompiuto());
}

// The backups of car A's unfinished update are moved aside as a whole
// before car B's update saves its own: when one cannot be moved (a file held
// by another program), the one already moved goes back, the update stops
// before anything is sent and says so, and the marker still names files
// that exist. Something lying under the next names is never gone over.
TEST_F(BancoFirmware, UnfinishedBackupsMoveAsideAsAWholeOrNotAtAll)
{
    Avvia();
    PersonalizzaAuto(ecu());
    const QByteArray produzioneA = ecu().messageData(5);
    ecu().addFault("cmd=0x2C nth=1 unplug");
    ASSERT_EQ(Aggiorna().stato, StatoEcuDopo::SenzaConfigurazione);
    Clicca(pagina->CmdCancel);
    Tick();
    const QString xar = PathBackupAggiornamento, prd = PathBackupProduzione(), run = PathAggiornamentoIncompiuto();
    const QByteArray xarA = LeggiFileProva(xar), prdA = LeggiFileProva(prd), runA = LeggiFileProva(run);
    ASSERT_EQ(runA.trimmed(), xar.toUtf8());
    auto numerato = [&](const char* nome) { return dir.filePath(QStringLiteral("bin/") + QLatin1String(nome)); };

    QByteArray produzioneB = produzioneA;
    produzioneB[0] = static_cast<char>(0x42);
    Avvia(ScenarioAltraCentralina(dir, produzioneB));
    ASSERT_EQ(StatoComunicazione, 2);
    const auto configurazioneB = Configurazione(ecu());

    struct Caso {
        const char* nome;
        std::function<bool(const QString&, const QString&)> rifiuta; // the moves that fail
        QString da, a;    // the move the message names as not made
        QString prdDopo;  // where A's production backup is afterwards
        bool nonTornati;  // the message names files that could not be moved back
    };
    const std::vector<Caso> casi = {
        {"the production backup cannot be moved: the configuration's copy goes",
         [&](const QString& da, const QString&) { return da == prd; }, prd, numerato("up-1.prd"), prd, false},
        {"nor the marker, nor can the production backup be moved back: the message names where it is",
         [&](const QString& da, const QString&) { return da == run || da == numerato("up-1.prd"); }, run,
         numerato("up-1.run"), numerato("up-1.prd"), true},
    };
    for (const Caso& c : casi) {
        SCOPED_TRACE(c.nome);
        ImpostaRinominaBackup([&](const QString& da, const QString& a) {
            return !c.rifiuta(da, a) && QFile::rename(da, a);
        });
        banco->PulisciTraccia();
        const EsitoAggiornamento e = Aggiorna({QMessageBox::Yes, QMessageBox::Yes});
        ImpostaRinominaBackup(nullptr);
        EXPECT_EQ(e.stato, StatoEcuDopo::Invariata) << qPrintable(Msg());
        EXPECT_TRUE(Msg().contains(Lingue.Voce(387) + "\r\n" + QDir::toNativeSeparators(c.da) + " -> "
                                   + QDir::toNativeSeparators(c.a)))
            << qPrintable(Msg());
        EXPECT_TRUE(Msg().endsWith(T(16))) << qPrintable(Msg());
        EXPECT_EQ(Msg().contains(Lingue.Voce(388)), c.nonTornati) << qPrintable(Msg());
        if (c.nonTornati) {
            EXPECT_TRUE(Msg().contains(Lingue.Voce(388) + "\r\n" + QDir::toNativeSeparators(c.prdDopo)))
                << qPrintable(Msg());
        }
        // Nothing sent that changes the ECU; car B as it was.
        EXPECT_EQ(Primo(ComandiEcuInviati(), 0x06), -1);
        EXPECT_EQ(Differenze(configurazioneB, Configurazione(ecu())), "");
        // A's backups whole, the marker naming its configuration where it is.
        EXPECT_EQ(LeggiFileProva(xar), xarA);
        EXPECT_EQ(LeggiFileProva(c.prdDopo), prdA);
        EXPECT_EQ(LeggiFileProva(run), runA);
        EXPECT_FALSE(QFileInfo::exists(numerato("up-1.xar"))) << "the copy went with the marker's old words";
        EXPECT_EQ(QFileInfo::exists(numerato("up-1.prd")), c.prdDopo != prd);
        EXPECT_FALSE(QFileInfo::exists(numerato("up-1.run")));
        for (const QString& t : banco->box.Testi())
            EXPECT_FALSE(t.startsWith(T2(1))) << "backups said to be kept aside when they went back";
        Clicca(pagina->CmdCancel);
        Tick(2);
        ASSERT_EQ(StatoComunicazione, 2);
    }

    // The moves allowed again, a folder lying under "up-2.prd": the backups
    // go aside as a whole under the first number free for all three names.
    ASSERT_TRUE(QDir().mkpath(numerato("up-2.prd")));
    const EsitoAggiornamento e = Aggiorna({QMessageBox::Yes, QMessageBox::Yes});
    ASSERT_EQ(e.stato, StatoEcuDopo::Aggiornata) << qPrintable(Msg());
    EXPECT_EQ(LeggiFileProva(numerato("up-1.prd")), prdA) << "left by the case above, never gone over";
    EXPECT_EQ(LeggiFileProva(numerato("up-3.xar")), xarA);
    EXPECT_EQ(LeggiFileProva(numerato("up-3.run")).trimmed(), numerato("up-3.xar").toUtf8())
        << "the marker names the configuration where it lies";
    EXPECT_FALSE(QFileInfo::exists(numerato("up-3.prd"))) << "A's production backup had already gone aside";
    EXPECT_TRUE(QFileInfo(numerato("up-2.prd")).isDir());
    EXPECT_EQ(DatiDi5(LeggiBackupProduzione(prd)), produzioneB);
}

// unplug or power-cut at each point: the message names what the ECU runs
// (boot mode only where the simulated ECU is in boot mode); then the second
// update succeeds with the customer's production data and configuration.
enum class Testo { Invariata, Boot, Precedente, NuovoSenzaConfigurazione, NuovoSenzaProduzione, Completato, LineaPersa };
struct Guasto {
    const char* innesco;
    const char* effetto;
    StatoEcuDopo atteso;
    Testo testo;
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
    // The first line says where the ECU is; boot mode only when it is there.
    const std::map<Testo, QString> primaRiga{{Testo::Invariata, T(16)},
                                             {Testo::Boot, T(33)},
                                             {Testo::Precedente, Lingue.Voce(380)},
                                             {Testo::NuovoSenzaConfigurazione, T(34)},
                                             {Testo::NuovoSenzaProduzione, T(19)},
                                             {Testo::Completato, T(21)},
                                             {Testo::LineaPersa, Lingue.Voce(390)}};
    EXPECT_TRUE(Msg().contains(primaRiga.at(g.testo))) << qPrintable(Msg());
    EXPECT_EQ(Msg().contains(T(33)), g.testo == Testo::Boot) << qPrintable(Msg());
    if (Msg().contains(T(33))) {
        EXPECT_TRUE(ecu().bootMode()) << "boot mode named for an ECU that is not in it";
    }
    if (g.testo == Testo::Boot || g.testo == Testo::Precedente) {
        EXPECT_TRUE(Msg().contains(T(18))) << "the advice: keep it powered, Cancel, repeat";
    }
    if (g.testo == Testo::LineaPersa) {
        EXPECT_TRUE(Msg().contains(Lingue.Voce(391))) << "the advice: check the line, repeat once it answers";
    }
    if (g.atteso == StatoEcuDopo::Aggiornata) {
        // Cut within the restart pause: the identification is asked again
        // until the ECU is back.
        ControllaCliente();
        return;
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
    // An update that may have gone past the prepare command holds the
    // fitter here with +7; one that the old firmware survived does not.
    const bool nienteCancellato =
        g.atteso == StatoEcuDopo::Invariata || g.atteso == StatoEcuDopo::FirmwarePrecedente;
    EXPECT_EQ(pagina->Decisione().stato, nienteCancellato ? StatoVersione::Offerto : StatoVersione::Incompiuto);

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
    ::testing::Values(
        // The line unplugged: nobody answers, the page names the line.
        Guasto{"cmd=0x08 nth=1", "unplug", StatoEcuDopo::LineaPersa, Testo::LineaPersa, true},
        Guasto{"cmd=0x08 nth=2", "power-cut", StatoEcuDopo::ModoBoot, Testo::Boot, true},
        Guasto{"cmd=0x08 nth=64", "unplug", StatoEcuDopo::LineaPersa, Testo::LineaPersa, true},
        Guasto{"cmd=0x08 nth=128", "power-cut", StatoEcuDopo::ModoBoot, Testo::Boot, true},
        Guasto{"cmd=0x08 nth=129", "unplug", StatoEcuDopo::LineaPersa, Testo::LineaPersa, true},
        Guasto{"cmd=0x08 nth=129", "power-cut", StatoEcuDopo::ModoBoot, Testo::Boot, true},
        // Prepare without a reply: the frame never arrived, the old firmware
        // runs (and answers once the line is back).
        Guasto{"cmd=0x06 nth=1", "unplug", StatoEcuDopo::LineaPersa, Testo::LineaPersa, false},
        Guasto{"cmd=0x06 nth=1", "power-cut", StatoEcuDopo::FirmwarePrecedente, Testo::Precedente, false},
        // Erase lost with the line: the bootloader waits, unerased; nobody can tell.
        Guasto{"cmd=0x07 nth=1", "unplug", StatoEcuDopo::LineaPersa, Testo::LineaPersa, true},
        // Power cut at the erase: the old firmware starts again and answers.
        Guasto{"cmd=0x07 nth=1", "power-cut", StatoEcuDopo::FirmwarePrecedente, Testo::Precedente, false},
        Guasto{"cmd=0x0A nth=1", "unplug", StatoEcuDopo::LineaPersa, Testo::LineaPersa, true},
        // Power cut at the restart: the new firmware starts without its data.
        Guasto{"cmd=0x0A nth=1", "power-cut", StatoEcuDopo::SenzaConfigurazione, Testo::NuovoSenzaConfigurazione,
               false},
        // The first identification is the backup's "[FW]": nothing erased.
        Guasto{"cmd=0x21 nth=1", "unplug", StatoEcuDopo::Invariata, Testo::Invariata, false},
        // The second is the one after the restart: the new firmware runs.
        Guasto{"cmd=0x21 nth=2", "unplug", StatoEcuDopo::LineaPersa, Testo::LineaPersa, false},
        Guasto{"cmd=0x21 nth=2", "power-cut", StatoEcuDopo::Aggiornata, Testo::Completato, false},
        Guasto{"cmd=0x2C nth=1", "unplug", StatoEcuDopo::SenzaConfigurazione, Testo::NuovoSenzaProduzione, false},
        Guasto{"cmd=0x2C nth=1", "power-cut", StatoEcuDopo::SenzaConfigurazione, Testo::NuovoSenzaProduzione, false},
        Guasto{"cmd=0x13 nth=2", "unplug", StatoEcuDopo::SenzaConfigurazione, Testo::NuovoSenzaConfigurazione,
               false},
        Guasto{"cmd=0x13 nth=2", "power-cut", StatoEcuDopo::SenzaConfigurazione, Testo::NuovoSenzaConfigurazione,
               false}));

// --- an update cut, then what the fitter does next --------------------------------

// Each way an update can be cut, then the fitter's next steps on the
// firmware page: Cancel, the reconnection, Update, Ok and Yes to every
// question. The repeat completes and the car is the car before the first
// attempt; where the ECU still ran its application in between, the fitter
// changed two settings meanwhile, and the car is the car so changed (stale
// backups never go over them).
struct Taglio {
    const char* nome;
    const char* guasto; // of the first attempt; empty: the key switched on while it prepares
    StatoEcuDopo atteso;
    QString (*testo)(); // what the page must say
    bool bootDopo;      // the reconnection finds boot mode
    // What a close says the car is left with: on the failure, and once reconnected.
    RischioChiusura chiusuraSullaPagina, chiusuraDopo;
};

// The question of the user's close for each risk (0: none is asked).
int VoceChiusura(RischioChiusura r)
{
    switch (r) {
    case RischioChiusura::Nessuno: return 0;
    case RischioChiusura::SenzaFirmware: return 395;
    case RischioChiusura::FirmwareIncerto: return 396;
    case RischioChiusura::ImpostazioniPerse: return 397;
    case RischioChiusura::RecordVecchio: return 398;
    case RischioChiusura::ProprietarioIgnoto: return -1; // a text of the second block, not met here
    }
    return -1;
}

class TagliAggiornamento : public BancoFirmware, public ::testing::WithParamInterface<Taglio> {
protected:
    // Two settings changed through the program's own writes.
    void CambiaImpostazioni()
    {
        ASSERT_EQ(StatoComunicazione, 2);
        ASSERT_TRUE(RichiediOperazione(RichiestaScriviMessaggio3, true, [] { ModificheMessaggio3 = {{48, 2, 0}}; }));
        Tick();
        ASSERT_TRUE(RichiediOperazione(RichiestaScriviMessaggio15, true, [] { ModificheMessaggio15 = {{1380, 0, 0}}; }));
        Tick();
        ASSERT_EQ(ecu().field(3, 2), 48);
        ASSERT_EQ(ecu().field(15, 0), 1380);
    }
};

QString TestoSezione(int n) { return Lingue.TestoSezione(MarcatoreFirmware, n); }

TEST_P(TagliAggiornamento, TheFittersRepeatCompletesWithTheCarAsItWasOrAsHeChangedIt)
{
    const Taglio& t = GetParam();
    Avvia();
    PersonalizzaAuto(ecu());
    ASSERT_NE(ecu().field(3, 2), 48);
    ASSERT_NE(ecu().field(15, 0), 1380);
    Tick(14); // the polling sees OBD on: the link polls message 12 on its own
    ASSERT_TRUE(Messaggi[MsgObd].PollingAttivo);
    const auto prima = Configurazione(ecu());

    QTimer chiave;
    if (*t.guasto) {
        ecu().addFault(QString::fromLatin1(t.guasto));
    } else {
        QObject::connect(&chiave, &QTimer::timeout, [&] {
            if (pagina && pagina->LblBackBar->text() == T(9)) {
                chiave.stop();
                ecu().keyOn();
            }
        });
        chiave.start(0);
    }
    const EsitoAggiornamento e = Aggiorna();
    chiave.stop();
    ASSERT_EQ(e.stato, t.atteso) << qPrintable(Msg());
    EXPECT_TRUE(Msg().contains(t.testo())) << qPrintable(Msg());
    // Boot mode is named only for an ECU that answered in it.
    if (Msg().contains(T(33))) {
        EXPECT_TRUE(ecu().bootMode() && !ecu().unplugged()) << qPrintable(Msg());
    }
    EXPECT_FALSE(Msg().contains(T(21)));
    ASSERT_TRUE(pagina->CmdCancel->isEnabled());
    // The title bar's close meanwhile: asked (No keeps the program) when the
    // car is left without what it needs, in words true of it.
    auto chiusura = [&](RischioChiusura attesa) {
        EXPECT_EQ(RischioChiusuraFirmware(), attesa);
        banco->box.mostrati.clear();
        banco->box.risposte = {QMessageBox::No};
        EXPECT_EQ(ChiusuraConfermataFirmware(), attesa == RischioChiusura::Nessuno);
        const std::vector<QString> domande =
            attesa == RischioChiusura::Nessuno ? std::vector<QString>{}
                                               : std::vector<QString>{Lingue.Voce(VoceChiusura(attesa))};
        EXPECT_EQ(banco->box.Testi(), domande);
    };
    {
        SCOPED_TRACE("close on the failure");
        chiusura(t.chiusuraSullaPagina);
    }

    // The line back, the key off; Cancel and the reconnection.
    ecu().clearFaults();
    ecu().replug();
    ecu().keyOff();
    Riconnetti();
    ASSERT_EQ(ecu().bootMode(), t.bootDopo);
    {
        SCOPED_TRACE("close once reconnected");
        chiusura(t.chiusuraDopo);
    }
    auto atteso = prima;
    if (!t.bootDopo) {
        ASSERT_EQ(StatoComunicazione, 2);
        ASSERT_NO_FATAL_FAILURE(CambiaImpostazioni());
        atteso = Configurazione(ecu());
        Tick(2);
    } else {
        EXPECT_EQ(Messaggi[MsgIdFirmware].Risposta, RecordModoBoot());
        // A bootloader has no OBD: the link is told to stop polling it for
        // the car's OBD data, and sends it nothing while the page waits.
        EXPECT_FALSE(Messaggi[MsgObd].PollingAttivo);
        const int visti = ecu().framesSeen();
        banco->Avanza(3000);
        EXPECT_EQ(ecu().framesSeen(), visti) << "frames sent to the bootloader while nobody asked";
    }

    banco->box.mostrati.clear();
    const EsitoAggiornamento seconda = Aggiorna({QMessageBox::Yes, QMessageBox::Yes});
    ASSERT_EQ(seconda.stato, StatoEcuDopo::Aggiornata) << qPrintable(Msg());
    EXPECT_EQ(ecu().idRecord(), IdFirmwareImmagine);
    EXPECT_EQ(Differenze(atteso, Configurazione(ecu())), "");
    // What the ECU stored survives a power cut, OBD included.
    ecu().powerCut();
    banco->Avanza(5000);
    EXPECT_EQ(Differenze(atteso, Configurazione(ecu())), "");
    EXPECT_FALSE(AggiornamentoIncompiuto());
    Riconnetti();
    EXPECT_EQ(StatoComunicazione, 2);
    // The car's OBD is polled again once the program sees it on.
    Tick(14);
    EXPECT_TRUE(Messaggi[MsgObd].PollingAttivo);
}

INSTANTIATE_TEST_SUITE_P(
    Tagli, TagliAggiornamento,
    ::testing::Values(
        Taglio{"line unplugged during writing", "cmd=0x08 nth=40 unplug", StatoEcuDopo::LineaPersa,
               [] { return Lingue.Voce(390) + "\r\n" + Lingue.Voce(391); }, true, RischioChiusura::SenzaFirmware,
               RischioChiusura::SenzaFirmware},
        Taglio{"power cut during writing", "cmd=0x08 nth=40 power-cut", StatoEcuDopo::ModoBoot,
               [] { return TestoSezione(33); }, true, RischioChiusura::SenzaFirmware, RischioChiusura::SenzaFirmware},
        Taglio{"0x06 refused: the key switched on", "", StatoEcuDopo::Invariata, [] { return TestoSezione(17); },
               false, RischioChiusura::Nessuno, RischioChiusura::Nessuno},
        Taglio{"0x06 without reply, the old firmware answering", "cmd=0x06 nth=1 silent",
               StatoEcuDopo::FirmwarePrecedente, [] { return Lingue.Voce(380); }, false, RischioChiusura::Nessuno,
               RischioChiusura::Nessuno},
        Taglio{"0x06 without reply, the line gone", "cmd=0x06 nth=1 unplug", StatoEcuDopo::LineaPersa,
               [] { return Lingue.Voce(390) + "\r\n" + Lingue.Voce(380); }, false, RischioChiusura::FirmwareIncerto,
               RischioChiusura::RecordVecchio},
        Taglio{"power cut at 0x06", "cmd=0x06 nth=1 power-cut", StatoEcuDopo::FirmwarePrecedente,
               [] { return Lingue.Voce(380); }, false, RischioChiusura::Nessuno, RischioChiusura::Nessuno},
        Taglio{"erase reply lost", "cmd=0x07 nth=1 truncate=0", StatoEcuDopo::ModoBoot,
               [] { return TestoSezione(33); }, true, RischioChiusura::SenzaFirmware, RischioChiusura::SenzaFirmware},
        Taglio{"erase reply lost with the line", "cmd=0x07 nth=1 unplug", StatoEcuDopo::LineaPersa,
               [] { return Lingue.Voce(390) + "\r\n" + Lingue.Voce(392); }, true, RischioChiusura::FirmwareIncerto,
               RischioChiusura::SenzaFirmware}),
    [](const ::testing::TestParamInfo<Taglio>& i) { return "caso" + std::to_string(i.index); });

// A No whose keeping-aside cannot be done (a file held by another program):
// the update stops before any frame, the ECU stays in boot mode, the saved
// settings stay where the question named them, and the next repeat asks
// again.
TEST_F(BancoFirmware, ANoWhoseSettingsCannotBeKeptAsideSendsNothing)
{
    Avvia();
    PersonalizzaAuto(ecu());
    const auto cliente = Configurazione(ecu());
    ecu().addFault("cmd=0x08 nth=40 power-cut");
    ASSERT_EQ(Aggiorna().stato, StatoEcuDopo::ModoBoot) << qPrintable(Msg());
    ecu().clearFaults();
    Riconnetti();
    ASSERT_TRUE(ecu().bootMode());
    const QString xar = PathBackupAggiornamento, prd = PathBackupProduzione(), run = PathAggiornamentoIncompiuto();
    const QByteArray xarA = LeggiFileProva(xar), prdA = LeggiFileProva(prd), runA = LeggiFileProva(run);

    ImpostaRinominaBackup([&](const QString& da, const QString& a) { return da != prd && QFile::rename(da, a); });
    banco->PulisciTraccia();
    banco->box.mostrati.clear();
    const EsitoAggiornamento e = Aggiorna({QMessageBox::Yes, QMessageBox::No});
    ImpostaRinominaBackup(nullptr);
    EXPECT_EQ(e.stato, StatoEcuDopo::Invariata) << qPrintable(Msg());
    EXPECT_TRUE(Msg().contains(Lingue.Voce(387))) << qPrintable(Msg());
    EXPECT_EQ(Primo(ComandiEcuInviati(), 0x06), -1) << "a frame sent after a No that kept nothing aside";
    EXPECT_TRUE(ecu().bootMode());
    EXPECT_EQ(LeggiFileProva(xar), xarA);
    EXPECT_EQ(LeggiFileProva(prd), prdA);
    EXPECT_EQ(LeggiFileProva(run), runA);
    for (const char* n : {"bin/up-1.xar", "bin/up-1.prd", "bin/up-1.run"})
        EXPECT_FALSE(QFileInfo::exists(dir.filePath(n))) << n;

    // Cancel, the repeat: asked again about the same file; Yes gives the car back.
    Riconnetti();
    banco->box.mostrati.clear();
    ASSERT_EQ(Aggiorna({QMessageBox::Yes, QMessageBox::Yes}).stato, StatoEcuDopo::Aggiornata) << qPrintable(Msg());
    ASSERT_EQ(banco->box.mostrati.size(), 2u);
    EXPECT_TRUE(banco->box.mostrati[1].testo.contains(T2(12) + "\r\n" + Nat(xar))) << qPrintable(banco->box.mostrati[1].testo);
    EXPECT_EQ(Differenze(cliente, Configurazione(ecu())), "");
}

// An update cut after the new firmware runs and before its configuration is
// back: the page and the close name what the repeat will write, the
// customer's saved configuration or the default template, never the
// template as the settings saved.
TEST_F(BancoFirmware, ACutBeforeTheConfigurationNamesWhatTheRepeatWrites)
{
    struct Caso {
        const char* nome;
        const char* id; // the ECU's identification before the update
        bool modello;   // the update writes the default template
    };
    for (const Caso& c : {Caso{"same version", "046801022011", false}, Caso{"older minor", "046701022011", true}}) {
        SCOPED_TRACE(c.nome);
        for (const char* f : {"bin/up.xar", "bin/up.prd", "bin/up.run"})
            QFile::remove(dir.filePath(f));
        sim::Scenario s;
        s.idOverride = QByteArray::fromHex(c.id);
        Avvia(s);
        PersonalizzaAuto(ecu());
        ecu().addFault("cmd=0x13 nth=2 unplug");
        ASSERT_EQ(Aggiorna().stato, StatoEcuDopo::SenzaConfigurazione) << qPrintable(Msg());
        const QString file = c.modello ? PathConfigDefault : PathBackupAggiornamento;
        const QString riga = c.modello ? T2(18) : T(35);
        EXPECT_TRUE(Msg().endsWith(riga + "\r\n" + Nat(file))) << qPrintable(Msg());
        EXPECT_FALSE(Msg().contains(c.modello ? T(35) : T2(18))) << qPrintable(Msg());
        ecu().clearFaults();
        ecu().replug();
        for (bool riconnesso : {false, true}) {
            SCOPED_TRACE(riconnesso ? "reconnected" : "on the failure");
            if (riconnesso)
                Riconnetti();
            ASSERT_EQ(RischioChiusuraFirmware(), RischioChiusura::ImpostazioniPerse);
            banco->box.mostrati.clear();
            banco->box.risposte = {QMessageBox::No};
            EXPECT_FALSE(ChiusuraConfermataFirmware());
            EXPECT_EQ(banco->box.Testi(), std::vector<QString>{c.modello ? T2(17) : Lingue.Voce(397)});
        }
        ASSERT_EQ(Aggiorna().stato, StatoEcuDopo::Aggiornata) << qPrintable(Msg());
        Riconnetti();
    }
}

// From an older minor the default template goes in. The settings saved
// before it are the customer's and nothing writes them back: they are kept
// aside with the production data that say whose they are, the page and a
// box name them, and a further update saves the car afresh beside them
// without going over them. Where the move is refused (a file held by
// another program) they are said where they lie, with the move that failed.
TEST_F(BancoFirmware, FromAnOlderMinorTheDefaultTemplateIsWrittenAndTheSettingsSavedBeforeItKeptAside)
{
    struct Caso {
        const char* nome;
        bool rifiutato; // the move of "up.xar" fails
    };
    const QString xar = PathBackupAggiornamento, prd = PathBackupProduzione();
    const QString xar1 = dir.filePath("bin/up-1.xar"), prd1 = dir.filePath("bin/up-1.prd");
    for (const Caso& c : {Caso{"kept aside", false}, Caso{"the move refused", true}}) {
        SCOPED_TRACE(c.nome);
        for (const QString& f : QDir(dir.filePath("bin")).entryList({"up*"}, QDir::Files))
            ASSERT_TRUE(QFile::remove(dir.filePath("bin/" + f)));
        sim::Scenario s;
        s.idOverride = QByteArray::fromHex("046701022011");
        Avvia(s);
        Personalizza();
        Seleziona();
        EXPECT_EQ(pagina->Decisione().stato, StatoVersione::Richiesto);
        EXPECT_FALSE(pagina->CmdOk->isEnabled());
        // The settings saved before the update as they were when they were
        // moved: never read once the update is over.
        QByteArray salvate;
        EsitoAggiornamento e;
        {
            const RinominaDiProva rinomina([&](const QString& da, const QString& a) {
                if (StessoPercorso(da, xar)) {
                    EXPECT_FALSE(AggiornamentoIncompiuto()) << "moved while the update's marker stands";
                    salvate = LeggiFileProva(da);
                    if (c.rifiutato)
                        return false;
                }
                return QFile::rename(da, a);
            });
            e = Aggiorna();
        }
        ASSERT_EQ(e.stato, StatoEcuDopo::Aggiornata) << qPrintable(e.messaggio);
        EXPECT_EQ(ecu().idRecord(), IdFirmwareImmagine);
        // The ECU holds the default template's map and its own production data.
        EXPECT_NE(ecu().ram().map, mappaCliente);
        EXPECT_EQ(ecu().messageData(5), produzione);
        EXPECT_FALSE(AggiornamentoIncompiuto());
        ASSERT_FALSE(salvate.isEmpty()) << "the saved settings were not moved";

        const QString detto = c.rifiutato ? T2(16) + "\r\n" + Nat(xar) + "\r\n\r\n" + T2(27) + "\r\n" + Nat(xar)
                                                + " -> " + Nat(xar1)
                                          : DettoVersioneCambiata(xar1, prd1);
        EXPECT_TRUE(Msg().endsWith(T(21) + "\r\n" + detto)) << qPrintable(Msg());
        const std::vector<QString> testi = banco->box.Testi();
        ASSERT_EQ(testi.size(), 2u) << "the confirmation, then what became of the saved settings";
        EXPECT_EQ(testi[1], T(21) + "\r\n" + detto);
        // Every file of the update: the settings and whose they are, kept
        // aside or (refused) where they were.
        auto file = FileAggiornamento();
        const QString xarOra = c.rifiutato ? "up.xar" : "up-1.xar", prdOra = c.rifiutato ? "up.prd" : "up-1.prd";
        EXPECT_EQ(Nomi(file), (std::set<QString>{xarOra, prdOra}));
        EXPECT_EQ(file[xarOra], salvate);
        EXPECT_EQ(DatiDi5(LeggiBackupProduzione(dir.filePath("bin/" + prdOra))), produzione);
        const QByteArray prdTenuto = file[prdOra];

        // A further update once the program carries a newer build: the car
        // saved afresh and given back, what lies aside as it was.
        ASSERT_NO_FATAL_FAILURE(AggiornamentoSuccessivo());
        file = FileAggiornamento();
        if (c.rifiutato) {
            EXPECT_EQ(Nomi(file), (std::set<QString>{"up.xar", "up.prd"}));
        } else {
            EXPECT_EQ(Nomi(file), (std::set<QString>{"up.xar", "up.prd", "up-1.xar", "up-1.prd"}));
            EXPECT_EQ(file["up-1.xar"], salvate);
            EXPECT_EQ(file["up-1.prd"], prdTenuto);
        }
        EXPECT_NE(file["up.xar"], salvate) << "the car as it is now, with the template";
        EXPECT_EQ(DatiDi5(LeggiBackupProduzione(prd)), produzione);
        Riconnetti();
        EXPECT_EQ(StatoComunicazione, 2);
    }
}

// --- the repeat in boot mode: what each answer writes ---------------------------

// A customer's update cut after the erase (same version, or a change of
// version that writes the default template), the repeat in boot mode
// answered Yes or No, perhaps cut again after the erase and repeated once
// more, then a further update of the car once the image is newer. The car
// is the customer's wherever Yes was answered, the default template's
// otherwise (the production data always the ECU's); the customer's saved
// settings are never gone over: after No they lie aside under the names a
// box gave, and the further update leaves them there.
struct Ripetuto {
    const char* nome;
    bool cambiaVersione;        // the ECU ran 04.67: the cut update was to write the template
    const char* taglio;         // the first cut, after the erase
    QMessageBox::StandardButton risposta; // to the boot-mode question, where there is one
    const char* secondoTaglio;  // the repeat cut again after the erase; empty: it runs through
};

void PrintTo(const Ripetuto& r, std::ostream* os) { *os << r.nome; }

class RipetizioneInBoot : public BancoFirmware, public ::testing::WithParamInterface<Ripetuto> {
protected:
    // The car a boot-mode ECU without any backup is given: the default
    // template over the factory state.
    std::map<std::string, qint64> AutoModello()
    {
        sim::Scenario s;
        s.boot = true;
        Avvia(s);
        EXPECT_EQ(Aggiorna().stato, StatoEcuDopo::Aggiornata) << qPrintable(Msg());
        auto c = Configurazione(ecu());
        Riconnetti();
        for (const QString& f : QDir(dir.filePath("bin")).entryList({"up*"}, QDir::Files))
            EXPECT_TRUE(QFile::remove(dir.filePath("bin/" + f)));
        return c;
    }
    // The boot-mode questions among the boxes shown.
    std::vector<QString> DomandeBoot() const
    {
        std::vector<QString> v;
        for (const QString& t : banco->box.Testi())
            if (t.startsWith(T2(11)))
                v.push_back(t);
        return v;
    }
    // Boot mode again, and the program read the ECU's boot-mode record.
    void DiNuovoInBoot()
    {
        ASSERT_NO_FATAL_FAILURE(FixtureFirmware::DiNuovoInBoot());
        ASSERT_EQ(Messaggi[MsgIdFirmware].Risposta, RecordModoBoot());
    }
};

TEST_P(RipetizioneInBoot, EachAnswerWritesWhatTheQuestionNamedAndNoSavedSettingsAreLost)
{
    const Ripetuto& r = GetParam();
    const auto modello = AutoModello();
    sim::Scenario s = ScenarioDataPrecedente();
    if (r.cambiaVersione)
        s.idOverride = QByteArray::fromHex("046701022011");
    Avvia(s);
    PersonalizzaAuto(ecu());
    const auto cliente = Configurazione(ecu());
    // The template's car with this ECU's production data.
    auto predefinita = modello;
    for (const auto& [nome, v] : cliente)
        if (nome.rfind("m5.", 0) == 0)
            predefinita[nome] = v;
    ASSERT_NE(Differenze(cliente, predefinita), "");

    ecu().addFault(QString::fromLatin1(r.taglio));
    const EsitoAggiornamento primo = Aggiorna();
    ASSERT_NE(primo.stato, StatoEcuDopo::Aggiornata) << qPrintable(Msg());
    ASSERT_NO_FATAL_FAILURE(DiNuovoInBoot());
    const QString xar = PathBackupAggiornamento, prd = PathBackupProduzione();
    const QByteArray xarCliente = LeggiFileProva(xar), prdCliente = LeggiFileProva(prd);
    ASSERT_FALSE(xarCliente.isEmpty());
    ASSERT_FALSE(prdCliente.isEmpty());

    // The repeat: a question only where the answers differ, and it says
    // what each one writes.
    const bool domanda = !r.cambiaVersione;
    const bool si = domanda && r.risposta == QMessageBox::Yes;
    banco->box.mostrati.clear();
    if (*r.secondoTaglio)
        ecu().addFault(QString::fromLatin1(r.secondoTaglio));
    std::vector<QMessageBox::StandardButton> risposte{QMessageBox::Yes};
    if (domanda)
        risposte.push_back(r.risposta);
    // Whatever a cut leaves while the set goes aside, a marker names the
    // file that holds the customer's settings: looked at around each move.
    // Those a change of version saved go aside once its update has ended,
    // whole at one name or the other at every step.
    const QString xar1 = dir.filePath("bin/up-1.xar"), prd1 = dir.filePath("bin/up-1.prd"),
                  run1 = dir.filePath("bin/up-1.run");
    int stati = 0, interi = 0;
    auto nominaLeImpostazioni = [&] {
        if (r.cambiaVersione) {
            EXPECT_FALSE(AggiornamentoIncompiuto()) << "moved while the update's marker stands";
            EXPECT_TRUE(LeggiFileProva(xar) == xarCliente || LeggiFileProva(xar1) == xarCliente);
            ++interi;
        }
        for (const char* m : {"bin/up.run", "bin/up-1.run"}) {
            const QString marcatore = dir.filePath(m);
            if (!QFileInfo::exists(marcatore))
                continue;
            const QString nominato = QString::fromUtf8(LeggiFileProva(marcatore).trimmed());
            if (StessoPercorso(nominato, PathConfigDefault))
                continue;
            ++stati;
            EXPECT_EQ(LeggiFileProva(nominato), xarCliente) << m << " names " << qPrintable(nominato);
        }
    };
    // Looked at until the update that ends (the repeat, or the one after it).
    const RinominaDiProva rinomina([&](const QString& da, const QString& a) {
        nominaLeImpostazioni();
        const bool fatto = QFile::rename(da, a);
        nominaLeImpostazioni();
        return fatto;
    });
    const EsitoAggiornamento ripetuto = Aggiorna(risposte);
    const std::vector<QString> domande = DomandeBoot();
    ASSERT_EQ(domande.size(), domanda ? 1u : 0u);
    if (domanda) {
        EXPECT_TRUE(domande[0].contains(T2(12) + "\r\n" + Nat(xar))) << qPrintable(domande[0]);
        EXPECT_TRUE(domande[0].contains(T2(13) + "\r\n" + Nat(PathConfigDefault))) << qPrintable(domande[0]);
    }
    for (const QString& t : banco->box.Testi())
        EXPECT_FALSE(t.contains(T(36))) << "the old question's promise: " << qPrintable(t);
    // After No the customer's settings lie aside, and a box says where.
    const bool daParte = domanda && !si;
    if (daParte) {
        EXPECT_GT(stati, 0) << "no move looked at";
        // What the box says was written: the template where the repeat
        // ended, else what the next repeat writes.
        const QString scritta = *r.secondoTaglio ? T2(23) + "\r\n" + Nat(PathConfigDefault) : T2(15);
        ControllaMessiDaParte({Nat(xar1), Nat(prd1), Nat(run1), scritta, T2(5) + "\r\n" + Nat(xar1)},
                              {T2(2), T2(3), *r.secondoTaglio ? T2(15) : T2(23)});
        EXPECT_EQ(LeggiFileProva(xar1), xarCliente);
        EXPECT_EQ(LeggiFileProva(prd1), prdCliente);
        EXPECT_EQ(LeggiFileProva(run1).trimmed(), xar1.toUtf8());
    } else {
        for (const QString& t : banco->box.Testi())
            EXPECT_FALSE(t.startsWith(T2(1))) << qPrintable(t);
    }
    std::map<QString, QByteArray> daParteAttesi;
    if (daParte)
        daParteAttesi = {{"up-1.xar", xarCliente}, {"up-1.prd", prdCliente}, {"up-1.run", LeggiFileProva(run1)}};

    if (*r.secondoTaglio) {
        ASSERT_NE(ripetuto.stato, StatoEcuDopo::Aggiornata) << qPrintable(Msg());
        ASSERT_NO_FATAL_FAILURE(DiNuovoInBoot());
        // Whatever the marker names now is what the last answer chose; the
        // question comes again only where the customer's settings are still
        // the ones to write back.
        banco->box.mostrati.clear();
        const EsitoAggiornamento terzo = Aggiorna({QMessageBox::Yes, QMessageBox::Yes});
        ASSERT_EQ(terzo.stato, StatoEcuDopo::Aggiornata) << qPrintable(Msg());
        const std::vector<QString> ancora = DomandeBoot();
        ASSERT_EQ(ancora.size(), si ? 1u : 0u);
        if (si) {
            EXPECT_TRUE(ancora[0].contains(T2(12) + "\r\n" + Nat(xar))) << qPrintable(ancora[0]);
        }
        for (const QString& t : banco->box.Testi())
            EXPECT_FALSE(t.startsWith(T2(1))) << "nothing more to keep aside: " << qPrintable(t);
    } else {
        ASSERT_EQ(ripetuto.stato, StatoEcuDopo::Aggiornata) << qPrintable(Msg());
    }

    // The car: the customer's only where Yes was answered.
    EXPECT_EQ(ecu().idRecord(), IdFirmwareImmagine);
    EXPECT_EQ(Differenze(si ? cliente : predefinita, Configurazione(ecu())), "");
    EXPECT_FALSE(AggiornamentoIncompiuto());
    // The template written in place of the customer's saved settings: they
    // are kept aside, and the page names the files and whose they are ...
    const bool xarRimasto = !daParte && !r.cambiaVersione;
    if (r.cambiaVersione) {
        EXPECT_GT(interi, 0) << "no move looked at";
    }
    const QString versione = T(21) + "\r\n" + DettoVersioneCambiata(xar1, prd1);
    EXPECT_EQ(Msg().endsWith(versione), r.cambiaVersione) << qPrintable(Msg());
    EXPECT_FALSE(Msg().contains(T2(16))) << "said to lie where the next update saves over them";
    // ... and a box, since the reconnection soon replaces the page's message.
    const std::vector<QString> testi = banco->box.Testi();
    EXPECT_EQ(std::count(testi.begin(), testi.end(), versione), r.cambiaVersione ? 1 : 0);
    if (r.cambiaVersione)
        daParteAttesi = {{"up-1.xar", xarCliente}, {"up-1.prd", prdCliente}};
    // Every file of the updates: the saved settings where they were or
    // where a box said they went, and nothing else.
    auto files = FileAggiornamento();
    std::set<QString> nomiAttesi;
    if (xarRimasto)
        nomiAttesi.insert("up.xar");
    if (!r.cambiaVersione)
        nomiAttesi.insert("up.prd");
    for (const auto& [nome, contenuto] : daParteAttesi)
        nomiAttesi.insert(nome);
    EXPECT_EQ(Nomi(files), nomiAttesi);
    if (xarRimasto) {
        EXPECT_EQ(files["up.xar"], xarCliente);
    }
    EXPECT_EQ(DatiDi5(LeggiBackupProduzione(r.cambiaVersione ? prd1 : prd)), ecu().messageData(5));
    for (const auto& [nome, contenuto] : daParteAttesi)
        EXPECT_EQ(files[nome], contenuto) << qPrintable(nome);

    // A further update once the program carries a newer build: it saves the
    // car as it is now and gives it back; what lies aside stays as it was.
    ASSERT_NO_FATAL_FAILURE(AggiornamentoSuccessivo());
    EXPECT_EQ(ecu().idRecord(), IdFirmwareImmagine);
    files = FileAggiornamento();
    nomiAttesi = {"up.xar", "up.prd"};
    for (const auto& [nome, contenuto] : daParteAttesi) {
        EXPECT_EQ(files[nome], contenuto) << qPrintable(nome);
        nomiAttesi.insert(nome);
    }
    EXPECT_EQ(Nomi(files), nomiAttesi);
    EXPECT_FALSE(AggiornamentoIncompiuto());
}

INSTANTIATE_TEST_SUITE_P(
    Risposte, RipetizioneInBoot,
    ::testing::Values(
        Ripetuto{"yes", false, "cmd=0x08 nth=40 power-cut", QMessageBox::Yes, ""},
        Ripetuto{"no", false, "cmd=0x08 nth=40 power-cut", QMessageBox::No, ""},
        Ripetuto{"yes_cut_again", false, "cmd=0x08 nth=40 power-cut", QMessageBox::Yes, "cmd=0x08 nth=20 power-cut"},
        Ripetuto{"no_cut_again", false, "cmd=0x08 nth=40 power-cut", QMessageBox::No, "cmd=0x08 nth=20 power-cut"},
        Ripetuto{"erase_lost_no_cut_again", false, "cmd=0x07 nth=1 truncate=0", QMessageBox::No,
                 "cmd=0x08 nth=20 power-cut"},
        Ripetuto{"unplugged_yes_cut_again", false, "cmd=0x08 nth=40 unplug", QMessageBox::Yes,
                 "cmd=0x08 nth=20 unplug"},
        Ripetuto{"unplugged_no", false, "cmd=0x08 nth=40 unplug", QMessageBox::No, ""},
        Ripetuto{"version_change", true, "cmd=0x08 nth=40 power-cut", QMessageBox::Yes, ""},
        Ripetuto{"version_change_erase_lost_cut_again", true, "cmd=0x07 nth=1 truncate=0", QMessageBox::Yes,
                 "cmd=0x08 nth=20 power-cut"},
        Ripetuto{"version_change_unplugged", true, "cmd=0x08 nth=40 unplug", QMessageBox::No, ""}),
    [](const ::testing::TestParamInfo<Ripetuto>& i) { return std::string(i.param.nome); });

// --- the saved settings not a file at their name -------------------------------

// The repeat of an update cut after the erase (boot mode) or after the new
// firmware ran (the resume, on the image's firmware), with something else
// at the saved settings' name: a named pipe, a folder, a link (to nothing,
// or to the template). Before anything is written, a question names what
// lies there and what each answer does; No sends nothing and changes no
// file; Yes writes the default configuration, never through the link.
struct AlPosto {
    const char* nome;
    bool boot;  // cut after the erase; else after the restart
    int cosa;   // 0 pipe, 1 folder, 2 link to nothing, 3 link to the template
};
void PrintTo(const AlPosto& a, std::ostream* os) { *os << a.nome; }

class ImpostazioniNonFile : public BancoFirmware, public ::testing::WithParamInterface<AlPosto> {
protected:
    // The update's names in the program's folder, with what lies at each.
    std::map<QString, QByteArray> FileAggiornamento() const
    {
        std::map<QString, QByteArray> f;
        const QDir bin(dir.filePath("bin"));
        for (const QString& n : bin.entryList({"up*"}, QDir::AllEntries | QDir::System | QDir::NoDotAndDotDot)) {
            const CosaAlNome cosa = GuardaNome(bin.filePath(n));
            f[n] = cosa == CosaAlNome::File ? LeggiFileProva(bin.filePath(n))
                                            : QByteArray("<not a file: ") + QByteArray::number(int(cosa)) + ">";
        }
        return f;
    }
};

TEST_P(ImpostazioniNonFile, TheRepeatSaysWhatLiesThereAndAsksBeforeWritingAnything)
{
    const AlPosto& a = GetParam();
    Avvia();
    PersonalizzaAuto(ecu());
    const QByteArray produzioneEcu = ecu().messageData(5);
    ecu().addFault(a.boot ? "cmd=0x08 nth=40 power-cut" : "cmd=0x13 nth=2 unplug");
    ASSERT_NE(Aggiorna().stato, StatoEcuDopo::Aggiornata) << qPrintable(Msg());
    ecu().clearFaults();
    ecu().replug();
    Riconnetti();
    ASSERT_EQ(ecu().bootMode(), a.boot);
    ASSERT_TRUE(AggiornamentoIncompiuto());
    const QString xar = PathBackupAggiornamento;
    ASSERT_TRUE(QFile::remove(xar));
    const char* descrizioni[] = {"a named pipe is in its place", "a folder is in its place",
                                 "a link is in its place", "a link is in its place"};
    switch (a.cosa) {
    case 0: ASSERT_EQ(::mkfifo(QFile::encodeName(xar).constData(), 0600), 0); break;
    case 1: ASSERT_TRUE(QDir().mkpath(xar)); break;
    case 2: ASSERT_TRUE(QFile::link(dir.filePath("nothing/here.xar"), xar)); break;
    default: ASSERT_TRUE(QFile::link(PathConfigDefault, xar)); break;
    }
    const QByteArray modello = LeggiFileProva(PathConfigDefault);
    const auto file = FileAggiornamento();
    const auto auto_ = Configurazione(ecu());

    // No: nothing sent, nothing changed.
    banco->PulisciTraccia();
    banco->box.mostrati.clear();
    EXPECT_EQ(Aggiorna({QMessageBox::Yes, QMessageBox::No}).stato, StatoEcuDopo::NonIniziato) << qPrintable(Msg());
    ASSERT_EQ(banco->box.mostrati.size(), 2u);
    const RichiestaBox& domanda = banco->box.mostrati[1];
    EXPECT_EQ(domanda.pulsanti, QMessageBox::Yes | QMessageBox::No);
    EXPECT_EQ(domanda.predefinito, QMessageBox::No);
    EXPECT_EQ(domanda.testo, T2(19) + "\r\n" + Nat(xar) + "\r\n" + descrizioni[a.cosa] + "\r\n\r\n" + T2(21)
                                 + "\r\n" + Nat(PathConfigDefault) + "\r\n\r\n" + T2(22));
    EXPECT_EQ(Primo(ComandiEcuInviati(), 0x06), -1) << "a frame sent after No";
    EXPECT_EQ(Differenze(auto_, Configurazione(ecu())), "");
    EXPECT_EQ(FileAggiornamento(), file);

    // Yes: the default configuration, and what lies at the name untouched.
    Riconnetti();
    banco->box.mostrati.clear();
    ASSERT_EQ(Aggiorna({QMessageBox::Yes, QMessageBox::Yes}).stato, StatoEcuDopo::Aggiornata) << qPrintable(Msg());
    EXPECT_TRUE(banco->box.mostrati.size() >= 2u && banco->box.mostrati[1].testo.startsWith(T2(19)));
    EXPECT_EQ(ecu().idRecord(), IdFirmwareImmagine);
    EXPECT_EQ(ecu().messageData(5), produzioneEcu);
    EXPECT_FALSE(AggiornamentoIncompiuto());
    EXPECT_EQ(LeggiFileProva(PathConfigDefault), modello);
    auto dopo = FileAggiornamento();
    EXPECT_EQ(dopo[QStringLiteral("up.xar")], file.at(QStringLiteral("up.xar")));
    EXPECT_EQ(dopo.count(QStringLiteral("up.run")), 0u);
}

INSTANTIATE_TEST_SUITE_P(
    AlPostoDelleImpostazioni, ImpostazioniNonFile,
    ::testing::Values(AlPosto{"boot_pipe", true, 0}, AlPosto{"boot_folder", true, 1},
                      AlPosto{"boot_link_to_nothing", true, 2}, AlPosto{"resume_link_to_the_template", false, 3},
                      AlPosto{"resume_pipe", false, 0}),
    [](const ::testing::TestParamInfo<AlPosto>& i) { return std::string(i.param.nome); });

} // namespace

