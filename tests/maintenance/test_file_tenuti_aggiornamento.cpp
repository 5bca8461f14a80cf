// The files the firmware update keeps for a car go back to a car as they
// stand: through the firmware page and the miscellaneous page's "Open all"
// against the simulated ECU, the whole car compared; with a power cut at
// every step of the moves (each sync and each rename) and something that is
// not a file at the marker's name.
#include "AutoIntera.h"
#include "FixtureFirmware.h"

#include "core/FileProtetti.h"
#include "cycle/Richieste.h"
#include "ui/shell/FrmMisc.h"

#include <QFileInfo>

#include <sys/stat.h>

#include <set>
#include <string>

namespace {

// The program stops at this step of the update's file work: the power went.
// Not a std::exception: nothing of the update catches it, so nothing of it
// runs after the cut (no box, no file touched).
struct Spento {};

// A power cut at the k-th step of the file work (each sync of an atomic
// write, file or folder, and each move of a kept file): what lies on disk
// at that moment is what the next start finds. 0: no cut. The steps seen
// are kept, to know when a k lies past the last one.
class TaglioFile {
public:
    explicit TaglioFile(int k) : dove(k)
    {
        ImpostaSincronia([this](int, Sincronia quale) {
            Passo(quale == Sincronia::File ? "sync of a new file" : "sync of the folder");
            return 0;
        });
        ImpostaRinominaBackup([this](const QString& da, const QString& a) {
            Passo("move " + QFileInfo(da).fileName().toStdString() + " -> " + QFileInfo(a).fileName().toStdString());
            return QFile::rename(da, a);
        });
    }
    ~TaglioFile()
    {
        ImpostaSincronia(nullptr);
        ImpostaRinominaBackup(nullptr);
    }
    TaglioFile(const TaglioFile&) = delete;
    TaglioFile& operator=(const TaglioFile&) = delete;

    bool tagliato = false;
    std::vector<std::string> passi;
    // Looks at the disk before each step (its number from 1).
    std::function<void(int)> osserva;

private:
    void Passo(const std::string& cosa)
    {
        passi.push_back(cosa);
        if (osserva)
            osserva(static_cast<int>(passi.size()));
        if (static_cast<int>(passi.size()) == dove) {
            tagliato = true;
            throw Spento();
        }
    }
    int dove;
};

class FileTenuti : public FixtureFirmware {
protected:
    static QString T(int n) { return Lingue.TestoSezione(MarcatoreFirmware, n); }
    static QString T2(int n) { return Lingue.TestoSezione(MarcatoreFirmware2, n); }
    static QString Nat(const QString& p) { return QDir::toNativeSeparators(p); }
    QString Bin(const QString& nome) const { return dir.filePath("bin/" + nome); }

    // Every name of the update's files in the program's folder, whatever lies there.
    std::set<QString> NomiAggiornamento() const
    {
        const QStringList n = QDir(dir.filePath("bin")).entryList(
            {"up*"}, QDir::AllEntries | QDir::System | QDir::Hidden | QDir::NoDotAndDotDot);
        return {n.begin(), n.end()};
    }
    void TogliFileAggiornamento() const
    {
        for (const QString& n : NomiAggiornamento()) {
            const QString p = Bin(n);
            if (GuardaNome(p) == CosaAlNome::Cartella)
                ASSERT_TRUE(QDir(p).removeRecursively()) << qPrintable(n);
            else
                ASSERT_TRUE(QFile::remove(p)) << qPrintable(n);
        }
    }

    // The fitter loads a file by hand: "Open all" on the miscellaneous page,
    // the archive dialog answered with that file, then the dispatcher's tick
    // and the reconnection that follows.
    void CaricaAMano(const QString& file)
    {
        ASSERT_EQ(StatoComunicazione, 2);
        FrmMisc misc(principale.get());
        misc.MostraArchivio = [&] { FileDaCaricare = file; };
        misc.resize(1000, 600);
        misc.show();
        banco->box.mostrati.clear();
        // Yes to the question before a file is written into the ECU.
        banco->box.risposte = {QMessageBox::Yes};
        Clicca(misc.CmdApriTutto);
        ASSERT_EQ(RichiestaPendente, RichiestaCaricaFile) << "not posted: " << qPrintable(file) << "\n"
                                                          << qPrintable(banco->box.Testi().empty() ? QString()
                                                                                                   : banco->box.Testi()[0]);
        Tick(3);
        EXPECT_EQ(RichiestaPendente, 0);
        EXPECT_EQ(StatoComunicazione, 2);
    }

    // A customer's car whose update was cut after the erase: boot mode,
    // "up.xar", "up.prd" and the marker holding the customer's car.
    void AutoInBoot()
    {
        ChiudiAggiornamento();
        ASSERT_NO_FATAL_FAILURE(TogliFileAggiornamento());
        Avvia();
        PersonalizzaAuto(ecu());
        cliente = Configurazione(ecu());
        ecu().addFault("cmd=0x08 nth=40 power-cut");
        ASSERT_EQ(Aggiorna().stato, StatoEcuDopo::ModoBoot) << qPrintable(Msg());
        ASSERT_NO_FATAL_FAILURE(DiNuovoInBoot());
        xarCliente = LeggiFileProva(PathBackupAggiornamento);
        ASSERT_FALSE(xarCliente.isEmpty());
        ASSERT_TRUE(AggiornamentoIncompiuto());
    }

    // The update, Ok pressed, run up to the cut of `taglio`: the program
    // stops there. False when the update ran through (no cut came).
    bool AggiornaFinoAlTaglio(const TaglioFile& taglio, std::vector<QMessageBox::StandardButton> risposte)
    {
        Seleziona();
        EXPECT_TRUE(pagina->CmdUpdate->isEnabled());
        Clicca(pagina->CmdUpdate);
        Tick();
        EXPECT_EQ(StatoComunicazione, 6);
        banco->box.mostrati.clear();
        banco->box.risposte = std::move(risposte);
        try {
            AggiornamentoFirmware(VistaAggiornamento{});
        } catch (const Spento&) {
        }
        return taglio.tagliato;
    }
    // A new start of the program on the same car after a cut: a new page,
    // the cycle from its start, the connection search. The boxes of the
    // connection are left in the recorder.
    void RiavviaDopoTaglio()
    {
        delete pagina;
        pagina = nullptr;
        banco->box.mostrati.clear();
        banco->box.risposte.clear();
        StatoComunicazione = 0;
        FlagAggiornamentoFirmware = 0;
        RichiestaPendente = 0;
        ecu().keyOff();
        InstallaRicercaEcu();
        InstallaAggiornamentoFirmware();
        FlagRicercaEcu = 1;
        Tick(2);
    }

    // An update left on the page (ended, or failed and waiting for Cancel)
    // ends with its reconnection before a new bench.
    void ChiudiAggiornamento()
    {
        if (pagina && (FlagAggiornamentoFirmware == 2 || pagina->CmdCancel->isEnabled()))
            Riconnetti();
    }

    // The regular files of the update that hold the customer's settings.
    QStringList ConImpostazioniCliente() const
    {
        QStringList v;
        for (const QString& n : NomiAggiornamento())
            if (GuardaNome(Bin(n)) == CosaAlNome::File && LeggiFileProva(Bin(n)) == xarCliente)
                v << Bin(n);
        return v;
    }
    // Of those, the first a text names on a line of its own.
    QString Nominato(const std::vector<QString>& testi) const
    {
        for (const QString& f : ConImpostazioniCliente())
            for (const QString& t : testi)
                if (t.split("\r\n").contains(Nat(f)))
                    return f;
        return QString();
    }

    QString Msg() const { return pagina->LblMsg->text(); }

    std::map<std::string, qint64> cliente;
    QByteArray xarCliente;
};

// --- what a template is ------------------------------------------------------

TEST_F(FileTenuti, OnlyTheShippedTemplatesAreAdaptedWhateverTheExtensionOfTheOthers)
{
    const QString lng = dir.filePath("lng/"), bin = dir.filePath("bin/"), dati = dir.filePath("Data/");
    ASSERT_TRUE(QDir().mkpath(dati));
    ASSERT_TRUE(QFileInfo(PathConfigDefault).isFile());
    for (const QString& f : {lng + "copia.xar", bin + "up.xar", bin + "up-1.xar", bin + "up-12.xar", dati + "auto.xar",
                             dati + "auto.car", lng + "auto.car", lng + "MAIUSCOLO.XAR"})
        ASSERT_TRUE(ScriviFileProva(f, "[FW]\r\n"));
    ASSERT_TRUE(QFile::link(bin + "up-1.xar", lng + "collegamento.xar"));
    ASSERT_TRUE(QFile::link(PathConfigDefault, dati + "modello.xar"));
    struct Caso {
        QString path;
        bool modello;
    };
    const Caso casi[] = {
        {PathConfigDefault, true},
        {lng + "copia.xar", true},
        {dati + "modello.xar", true},      // a link to a shipped template is one
        {bin + "up.xar", false},           // the update's saved settings
        {bin + "up-1.xar", false},         // ... kept aside
        {bin + "up-12.xar", false},
        {lng + "collegamento.xar", false}, // in the folder, leading to a car's settings
        {dati + "auto.xar", false},        // a template copied elsewhere holds a car
        {dati + "auto.car", false},
        {lng + "auto.car", false},
        {lng + "MAIUSCOLO.XAR", false},    // the extension compared with case
        {lng + "mancante.xar", true},      // named there, not there yet
    };
    for (const Caso& c : casi)
        EXPECT_EQ(EModelloDaAdattare(c.path), c.modello) << qPrintable(c.path);
}

// --- a kept set goes back whole ------------------------------------------------

// No at the boot-mode question keeps the customer's settings aside as
// "up-1.xar"; the box says to load it by hand. Loaded from the miscellaneous
// page it gives back the whole customer's car; so do the same bytes under
// any name outside the templates' folder, while a copy put among the
// templates is adapted as one.
TEST_F(FileTenuti, ASetKeptAsideGoesBackWholeFromTheMiscellaneousPageUnderAnyNameOutsideTheTemplates)
{
    ASSERT_NO_FATAL_FAILURE(AutoInBoot());
    banco->box.mostrati.clear();
    ASSERT_EQ(Aggiorna({QMessageBox::Yes, QMessageBox::No}).stato, StatoEcuDopo::Aggiornata) << qPrintable(Msg());
    const QString xar1 = Bin("up-1.xar");
    ASSERT_EQ(Nominato(banco->box.Testi()), xar1);
    EXPECT_NE(Differenze(cliente, Configurazione(ecu())), "") << "No wrote the template";
    Riconnetti();

    const QString dati = dir.filePath("Data/");
    ASSERT_TRUE(QDir().mkpath(dati));
    ASSERT_TRUE(ScriviFileProva(dati + "cliente.car", xarCliente));
    ASSERT_TRUE(ScriviFileProva(dati + "cliente.xar", xarCliente));
    ASSERT_TRUE(ScriviFileProva(dir.filePath("lng/cliente.xar"), xarCliente));
    for (const QString& f : {xar1, dati + "cliente.car", dati + "cliente.xar"}) {
        SCOPED_TRACE(qPrintable(f));
        ASSERT_NO_FATAL_FAILURE(CaricaAMano(f));
        EXPECT_EQ(Differenze(cliente, Configurazione(ecu())), "");
        // Back to the template's car before the next file.
        ASSERT_NO_FATAL_FAILURE(CaricaAMano(PathConfigDefault));
        EXPECT_NE(Differenze(cliente, Configurazione(ecu())), "");
    }
    // Among the templates the same bytes are a template: the cylinders of
    // the production data, the injectors and message 15's bytes after them.
    ASSERT_NO_FATAL_FAILURE(CaricaAMano(dir.filePath("lng/cliente.xar")));
    const auto adattata = Configurazione(ecu());
    const qint64 cilindri = ecu().field(5, 6);
    ASSERT_NE(cliente.at("m3.f1"), cilindri) << "a car whose cylinders differ from the production data's";
    EXPECT_EQ(adattata.at("m3.f1"), cilindri);
    EXPECT_NE(Differenze(cliente, adattata), "");
}

// --- a cut at every step of the move ----------------------------------------------

// The repeat in boot mode answered No moves the customer's settings aside
// and writes its own production data and marker: a cut at each sync and
// each move of that work. Whatever the cut left, the next start or the
// repeat after it names a file that holds the customer's settings, and that
// file, loaded by hand, gives back the whole customer's car.
TEST_F(FileTenuti, ACutAtEveryStepOfTheMoveLeavesTheCustomersSettingsNamedAtTheNextStart)
{
    int tagli = 0;
    for (int k = 1;; ++k) {
        SCOPED_TRACE("cut at step " + std::to_string(k));
        ASSERT_NO_FATAL_FAILURE(AutoInBoot());
        std::vector<std::string> passi;
        bool tagliato = false;
        {
            TaglioFile taglio(k);
            tagliato = AggiornaFinoAlTaglio(taglio, {QMessageBox::Yes, QMessageBox::No});
            passi = taglio.passi;
        }
        if (!tagliato) {
            // Past the last step: the repeat ran through and said where.
            EXPECT_EQ(Nominato(banco->box.Testi()), Bin("up-1.xar"));
            break;
        }
        ++tagli;
        SCOPED_TRACE("at: " + passi.back());
        // The program stopped there: a new start, its connection, then the
        // repeat the fitter makes (Yes to whatever it asks).
        std::vector<QString> detti;
        RiavviaDopoTaglio();
        ASSERT_TRUE(ecu().bootMode());
        for (const QString& t : banco->box.Testi())
            detti.push_back(t);
        banco->box.mostrati.clear();
        const EsitoAggiornamento e = Aggiorna({QMessageBox::Yes, QMessageBox::Yes, QMessageBox::Yes});
        ASSERT_EQ(e.stato, StatoEcuDopo::Aggiornata) << qPrintable(e.messaggio);
        EXPECT_TRUE(Msg().contains(T(21))) << qPrintable(Msg());
        // Where the repeat asked whether to write the saved settings back
        // (the marker naming them, under either name), Yes wrote them as
        // they stand and read them back so.
        bool domanda = false;
        for (const QString& t : banco->box.Testi()) {
            detti.push_back(t);
            domanda = domanda || t.startsWith(T2(11));
        }
        if (domanda) {
            EXPECT_EQ(Differenze(cliente, Configurazione(ecu())), "") << "the repeat's Yes";
        }
        const QString nominato = Nominato(detti);
        ASSERT_FALSE(nominato.isEmpty()) << "nothing names a file holding the customer's settings; they lie in: "
                                         << qPrintable(ConImpostazioniCliente().join(", "));
        Riconnetti();
        ASSERT_NO_FATAL_FAILURE(CaricaAMano(nominato));
        EXPECT_EQ(Differenze(cliente, Configurazione(ecu())), "") << qPrintable(nominato);
        // Told once: a further start says nothing more of them.
        banco->box.mostrati.clear();
        InstallaAggiornamentoFirmware();
        FlagRicercaEcu = 1;
        Tick(2);
        for (const QString& t : banco->box.Testi())
            EXPECT_FALSE(t.startsWith(T2(28))) << qPrintable(t);
    }
    EXPECT_GE(tagli, 10) << "the syncs and moves of the list, the copy, the marker, the production data";
}

// The settings a change of version saved go aside once its update has
// ended: a cut at each step of that (the list, the move, the box not shown
// yet) leaves them named at the next start, moved aside where the next
// update would save over them.
TEST_F(FileTenuti, ACutWhileAChangeOfVersionKeepsTheSettingsAsideLeavesThemNamed)
{
    sim::Scenario s;
    s.idOverride = QByteArray::fromHex("046701022011");
    auto prepara = [&] {
        ChiudiAggiornamento();
        TogliFileAggiornamento();
        Avvia(s);
        PersonalizzaAuto(ecu());
        cliente = Configurazione(ecu());
        banco->box.mostrati.clear();
    };
    ASSERT_NO_FATAL_FAILURE(prepara());
    std::vector<std::string> tutti;
    {
        TaglioFile taglio(0);
        ASSERT_EQ(Aggiorna().stato, StatoEcuDopo::Aggiornata) << qPrintable(Msg());
        tutti = taglio.passi;
    }
    xarCliente = LeggiFileProva(Bin("up-1.xar"));
    ASSERT_FALSE(xarCliente.isEmpty());
    // The saves before the erase ("up.prd", "up.xar", the marker: two syncs
    // each) are cut by the test above; here the steps after the flash.
    constexpr int primaDellaFine = 6;
    ASSERT_GT(static_cast<int>(tutti.size()), primaDellaFine);
    int tagli = 0;
    for (int k = primaDellaFine + 1; k <= static_cast<int>(tutti.size()); ++k) {
        SCOPED_TRACE("cut at step " + std::to_string(k) + ": " + tutti[static_cast<size_t>(k - 1)]);
        ASSERT_NO_FATAL_FAILURE(prepara());
        {
            // The settings saved before the flash, as they were when the
            // update's end began.
            TaglioFile taglio(k);
            taglio.osserva = [&](int passo) {
                if (passo == primaDellaFine + 1)
                    xarCliente = LeggiFileProva(PathBackupAggiornamento);
            };
            ASSERT_TRUE(AggiornaFinoAlTaglio(taglio, {QMessageBox::Yes}));
        }
        ASSERT_FALSE(xarCliente.isEmpty());
        ++tagli;
        // A new start and its connection; then, where the page still offers
        // it, the fitter's repeat.
        std::vector<QString> detti;
        RiavviaDopoTaglio();
        ASSERT_EQ(StatoComunicazione, 2);
        for (const QString& t : banco->box.Testi())
            detti.push_back(t);
        const bool marcatore = AggiornamentoIncompiuto();
        if (Nominato(detti).isEmpty()) {
            Seleziona();
            ASSERT_TRUE(pagina->CmdUpdate->isEnabled()) << "nothing named and no repeat offered";
            banco->box.mostrati.clear();
            ASSERT_EQ(Aggiorna({QMessageBox::Yes, QMessageBox::Yes}).stato, StatoEcuDopo::Aggiornata)
                << qPrintable(Msg());
            for (const QString& t : banco->box.Testi())
                detti.push_back(t);
            Riconnetti();
        }
        const QString nominato = Nominato(detti);
        ASSERT_FALSE(nominato.isEmpty()) << "nothing names a file holding the customer's settings; they lie in: "
                                         << qPrintable(ConImpostazioniCliente().join(", "));
        // Only a marker (the repeat keeps them aside) leaves them named at
        // the name the next fresh save would go over.
        if (!marcatore) {
            EXPECT_NE(QFileInfo(nominato).fileName(), "up.xar");
        }
        // The miscellaneous page refuses a file of another firmware version
        // before it posts it; the request it would post gives the car back.
        FileDaCaricare = nominato;
        ASSERT_TRUE(RichiediOperazione(RichiestaCaricaFile, true));
        Tick(3);
        EXPECT_EQ(RichiestaPendente, 0);
        EXPECT_EQ(Differenze(cliente, Configurazione(ecu())), "") << qPrintable(nominato);
    }
    EXPECT_GE(tagli, 6);
}

// --- something that is not a file at the marker ------------------------------------

// An update cut while it wrote the configuration back: the car on the new
// firmware with part of its configuration. Something else then lies at the
// marker's name. The connection says so, as for unreadable production data,
// naming the settings saved; the close asks; loaded by hand they give back
// the whole car.
struct NonFile {
    const char* nome;
    int cosa; // 0 pipe, 1 folder, 2 link to nothing, 3 link to the saved settings
};
void PrintTo(const NonFile& n, std::ostream* os) { *os << n.nome; }

class NonFileAlMarcatore : public FileTenuti, public ::testing::WithParamInterface<NonFile> {};

TEST_P(NonFileAlMarcatore, TheConnectionNamesTheSavedSettingsAndTheCloseAsks)
{
    const NonFile& n = GetParam();
    Avvia();
    PersonalizzaAuto(ecu());
    cliente = Configurazione(ecu());
    ecu().addFault("cmd=0x13 nth=2 unplug");
    ASSERT_EQ(Aggiorna().stato, StatoEcuDopo::SenzaConfigurazione) << qPrintable(Msg());
    ecu().clearFaults();
    ecu().replug();
    const QString run = PathAggiornamentoIncompiuto(), xar = PathBackupAggiornamento;
    ASSERT_TRUE(QFile::remove(run));
    const char* descrizioni[] = {"a named pipe is in its place", "a folder is in its place", "a link is in its place",
                                 "a link is in its place"};
    switch (n.cosa) {
    case 0: ASSERT_EQ(::mkfifo(QFile::encodeName(run).constData(), 0600), 0); break;
    case 1: ASSERT_TRUE(QDir().mkpath(run)); break;
    case 2: ASSERT_TRUE(QFile::link(dir.filePath("nothing/here"), run)); break;
    default: ASSERT_TRUE(QFile::link(xar, run)); break;
    }
    xarCliente = LeggiFileProva(xar);
    banco->box.mostrati.clear();
    Riconnetti();
    ASSERT_EQ(StatoComunicazione, 2);
    ASSERT_EQ(Messaggi[MsgIdFirmware].Risposta, IdFirmwareImmagine);
    const std::vector<QString> testi = banco->box.Testi();
    ASSERT_EQ(testi.size(), 1u) << "said once at the connection";
    EXPECT_EQ(testi[0], T2(31) + "\r\n" + Nat(run) + "\r\n" + descrizioni[n.cosa] + "\r\n\r\n" + T2(7) + "\r\n"
                            + Nat(xar));
    EXPECT_EQ(banco->box.mostrati[0].icona, QMessageBox::Warning);
    // Once per start.
    banco->box.mostrati.clear();
    FlagRicercaEcu = 1;
    Tick(2);
    EXPECT_TRUE(banco->box.mostrati.empty());

    // The close asks, No kept by Enter.
    EXPECT_EQ(RischioChiusuraFirmware(), RischioChiusura::MarcatoreNonFile);
    banco->box.risposte = {QMessageBox::No};
    EXPECT_FALSE(ChiusuraConfermataFirmware());
    ASSERT_EQ(banco->box.mostrati.size(), 1u);
    EXPECT_TRUE(banco->box.mostrati[0].testo.startsWith(T2(32) + "\r\n" + Nat(run))) << qPrintable(banco->box.mostrati[0].testo);
    EXPECT_TRUE(banco->box.mostrati[0].testo.endsWith(T2(30) + "\r\n" + Nat(xar)));
    EXPECT_EQ(banco->box.mostrati[0].predefinito, QMessageBox::No);

    // The file named gives the whole car back.
    ASSERT_NO_FATAL_FAILURE(CaricaAMano(xar));
    EXPECT_EQ(Differenze(cliente, Configurazione(ecu())), "");
}

INSTANTIATE_TEST_SUITE_P(Cosa, NonFileAlMarcatore,
                         ::testing::Values(NonFile{"pipe", 0}, NonFile{"folder", 1}, NonFile{"link_to_nothing", 2},
                                           NonFile{"link_to_the_settings", 3}),
                         [](const ::testing::TestParamInfo<NonFile>& i) { return std::string(i.param.nome); });

// The repeat of an ECU whose update stopped before the erase (it still runs
// its old firmware, and has been changed since) with something else at the
// marker's name: the saved settings are kept aside, never saved over, and a
// box names them as this ECU's, to load by hand. A pipe there gives way to
// the update's own marker; a folder stops the update before anything is
// sent, naming it, and once it is gone the repeat runs through.
TEST_F(FileTenuti, ARepeatKeepsAsideTheSettingsBesideSomethingNotAFileAtTheMarker)
{
    for (const bool cartella : {false, true}) {
        SCOPED_TRACE(cartella ? "a folder" : "a pipe");
        ChiudiAggiornamento();
        ASSERT_NO_FATAL_FAILURE(TogliFileAggiornamento());
        Avvia();
        PersonalizzaAuto(ecu());
        cliente = Configurazione(ecu());
        const QString run = PathAggiornamentoIncompiuto();
        ecu().addFault("cmd=0x06 nth=1 power-cut");
        ASSERT_EQ(Aggiorna().stato, StatoEcuDopo::FirmwarePrecedente) << qPrintable(Msg());
        ecu().clearFaults();
        ecu().keyOff();
        Riconnetti();
        ASSERT_EQ(StatoComunicazione, 2);
        xarCliente = LeggiFileProva(PathBackupAggiornamento);
        ASSERT_FALSE(xarCliente.isEmpty());
        QFile::remove(run);
        if (cartella)
            ASSERT_TRUE(QDir().mkpath(run + "/inside"));
        else
            ASSERT_EQ(::mkfifo(QFile::encodeName(run).constData(), 0600), 0);
        ecu().setField(3, 2, 45);
        ecu().storeRamToNv(false);
        const auto oggi = Configurazione(ecu());
        banco->box.mostrati.clear();
        const EsitoAggiornamento e = Aggiorna();
        const std::vector<QString> testi = banco->box.Testi();
        const auto detto =
            std::find_if(testi.begin(), testi.end(), [](const QString& t) { return t.startsWith(T2(1)); });
        ASSERT_NE(detto, testi.end());
        EXPECT_TRUE(detto->contains(T2(33))) << qPrintable(*detto);
        EXPECT_TRUE(detto->endsWith(T2(5) + "\r\n" + Nat(Bin("up-1.xar")))) << qPrintable(*detto);
        EXPECT_EQ(LeggiFileProva(Bin("up-1.xar")), xarCliente);
        if (cartella) {
            EXPECT_EQ(e.stato, StatoEcuDopo::Invariata);
            EXPECT_TRUE(e.messaggio.contains(T(32) + "\r\n" + Nat(run) + ": ")) << qPrintable(e.messaggio);
            EXPECT_EQ(Differenze(oggi, Configurazione(ecu())), "");
            EXPECT_TRUE(QFileInfo(run + "/inside").isDir());
            ASSERT_TRUE(QDir(run).removeRecursively());
            Riconnetti();
            ASSERT_EQ(Aggiorna().stato, StatoEcuDopo::Aggiornata) << qPrintable(Msg());
        } else {
            ASSERT_EQ(e.stato, StatoEcuDopo::Aggiornata) << qPrintable(e.messaggio);
        }
        EXPECT_EQ(Differenze(oggi, Configurazione(ecu())), "") << "the car as it was when Ok was pressed";
        EXPECT_EQ(LeggiFileProva(Bin("up-1.xar")), xarCliente);
        EXPECT_FALSE(AggiornamentoIncompiuto());
        EXPECT_FALSE(MarcatoreNonFile());
        Riconnetti();
        ASSERT_NO_FATAL_FAILURE(CaricaAMano(Bin("up-1.xar")));
        EXPECT_EQ(Differenze(cliente, Configurazione(ecu())), "");
    }
}

} // namespace
