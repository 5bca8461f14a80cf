/*
 * Drives the archive dialog FrmSalvaAprifile through real mouse clicks and key presses in its two
 * modes. ModoArchivio 1 saves, building a .car file name from the typed fields. ModoArchivio 2
 * opens: it lists the data folder's .car files and fills the fields from the chosen name and its
 * note. The dialog reports its outcome through globals (FileDaSalvare, FileDaCaricare,
 * SuffissoTitolo, NotaFile), and these stay empty on cancel, Esc or refused input. RegistroBox
 * records every message box and answers them from its risposte list in order, DialogoFile replaces
 * the system file dialog, and the fixture logs each enable or disable request for the main window.
 */
#include "files/FixtureArchivio.h"
#include "ui/shell/FrmSalvaAprifile.h"

#include <QApplication>
#include <QClipboard>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTest>

namespace {

// Caption j of the dialog's dictionary section, so the expectations follow whichever language is
// loaded.
QString Testo(int j) { return Lingue.TestoSezione("[FrmSalvaAprifile]", j); }

class DialogoArchivio : public FixtureArchivio {
protected:
    void SetUp() override
    {
        FixtureArchivio::SetUp();
        // The list mixes letter cases and includes an entry that the dialog refuses at save time.
        Scrivi("Data/Costruttori.txt", "brandA\r\nBrandB\r\nALFA-ROMEO");
        // Every request to enable or disable the main window is appended in order, so a test can
        // check false on opening and true on a successful close.
        Pagine.MDIFrm_AbilitaDisabilitaForm = [this](bool s) { abilitazioni.push_back(s); };
    }

    // Opens the dialog the way its callers do, without a nested modal loop.
    std::unique_ptr<FrmSalvaAprifile> Apri(uint8_t modo)
    {
        // The mode is set before construction, because the dialog sets itself up for that mode
        // when it is built.
        ModoArchivio = modo;
        auto d = std::make_unique<FrmSalvaAprifile>();
        d->show();
        // Waits until the window is exposed, so later clicks land on widgets that are actually
        // shown.
        EXPECT_TRUE(QTest::qWaitForWindowExposed(d.get()));
        return d;
    }

    template <typename T>
    static T* Figlio(QWidget* d, const char* nome)
    {
        T* w = d->findChild<T*>(nome);
        // This uses EXPECT rather than ASSERT because gtest's ASSERT_* can only be used in
        // functions that return void.
        EXPECT_NE(w, nullptr) << nome;
        return w;
    }
    static void Clic(QWidget* d, const char* nome) { QTest::mouseClick(Figlio<QPushButton>(d, nome), Qt::LeftButton); }
    static void Digita(QWidget* d, const char* nome, const QString& testo)
    {
        QWidget* w = d->findChild<QWidget*>(nome);
        ASSERT_NE(w, nullptr) << nome;
        // In an editable combo box, typing goes to its line edit, which is where the dialog
        // filters characters.
        if (auto* c = qobject_cast<QComboBox*>(w))
            w = c->lineEdit();
        QTest::keyClicks(w, testo);
    }
    static QStringList Voci(QListWidget* l)
    {
        QStringList v;
        for (int i = 0; i < l->count(); ++i)
            v << l->item(i)->text();
        return v;
    }
    static void ClicVoce(QWidget* d, const QString& testo)
    {
        auto* l = Figlio<QListWidget>(d, "LstFile");
        const auto trovate = l->findItems(testo, Qt::MatchExactly);
        // Requires exactly one match, so the click cannot land on a different row.
        ASSERT_EQ(trovate.size(), 1) << testo.toStdString();
        // Clicks the centre of the item on the viewport, as a user would, so the dialog's click
        // handler runs and does not just change the selection.
        QTest::mouseClick(l->viewport(), Qt::LeftButton, {}, l->visualItemRect(trovate.first()).center());
    }

    std::vector<bool> abilitazioni;
};

} // namespace

// Seven fields are joined with "_" in this order: manufacturer, model, plate, cylinders, power,
// id, nozzles. BRANDA, SEDAN, empty, empty, 55, empty, empty gives "BRANDA_SEDAN___55__.car".
TEST_F(DialogoArchivio, SalvaComponeNomeNotaETitolo)
{
    RegistroBox box;
    auto d = Apri(1);
    EXPECT_EQ(abilitazioni, std::vector<bool>({false}));
    // With the built dictionary the captions below are real texts, not empty ones.
    if (QFile::exists(APP_DIR "/lng/diz.diz"))
        EXPECT_EQ(Testo(4), "Save");
    EXPECT_EQ(Figlio<QPushButton>(d.get(), "CmdOk")->text(), Testo(4));
    EXPECT_EQ(Figlio<QPushButton>(d.get(), "CmdCerca")->text(), Testo(18));
    // In save mode the open-mode manufacturer combo box and its read-only field are hidden.
    EXPECT_FALSE(Figlio<QComboBox>(d.get(), "CmbCostr2")->isVisible());
    EXPECT_FALSE(Figlio<QLineEdit>(d.get(), "TxtCostrut")->isVisible());
    EXPECT_TRUE(Figlio<QLineEdit>(d.get(), "TxtCil")->isEnabled());
    EXPECT_TRUE(Figlio<QLabel>(d.get(), "LblStar_0")->isVisible());
    EXPECT_EQ(d->windowTitle(), Lingue.VoceDizionario(0, 0) + VersioneProgramma);

    Digita(d.get(), "CmbCostruttori", "BRANDA");
    Digita(d.get(), "TxtModello", "SEDAN");
    Digita(d.get(), "TxtPotenza", "55");
    auto* nota = Figlio<QPlainTextEdit>(d.get(), "TxtNote");
    QTest::keyClicks(nota, "Riga 1");
    QTest::keyClick(nota, Qt::Key_Return);
    QTest::keyClicks(nota, "riga_2.");
    Clic(d.get(), "CmdOk");

    EXPECT_TRUE(box.mostrati.empty());
    EXPECT_FALSE(d->isVisible());
    EXPECT_EQ(FileDaSalvare, CartellaDati + "BRANDA_SEDAN___55__.car");
    EXPECT_EQ(SuffissoTitolo, " - [BRANDA_SEDAN___55__.car] ");
    // The Return typed in the note is stored as CRLF.
    EXPECT_EQ(NotaFile, "Riga 1\r\nriga_2.");
    EXPECT_EQ(abilitazioni, std::vector<bool>({false, true}));
}

TEST_F(DialogoArchivio, SeparatoriDigitatiEIncollatiRifiutati)
{
    auto d = Apri(1);
    // Typed '_', '.', '/', '\\' and ':' are dropped one by one, while '`' and letters pass, so
    // "A_b.c/D\\`e:" becomes "AbcD`e".
    for (const char* nome : {"TxtModello", "TxtTarga", "TxtCil", "TxtPotenza", "TxtId", "TxtNUgelli"}) {
        Digita(d.get(), nome, "A_b.c/D\\`e:");
        EXPECT_EQ(Figlio<QLineEdit>(d.get(), nome)->text(), "AbcD`e") << nome;
    }
    Digita(d.get(), "CmbCostruttori", "x_Y.");
    EXPECT_EQ(Figlio<QComboBox>(d.get(), "CmbCostruttori")->currentText(), "xY");

    // A pasted text that contains separators is refused as a whole and leaves the field empty,
    // while a clean paste with a space is kept unchanged.
    QApplication::clipboard()->setText("../ETC_PASSWD");
    auto* targa = Figlio<QLineEdit>(d.get(), "TxtTarga");
    targa->clear();
    QTest::keyClick(targa, Qt::Key_V, Qt::ControlModifier);
    EXPECT_EQ(targa->text(), "");
    QApplication::clipboard()->setText("AB 12");
    QTest::keyClick(targa, Qt::Key_V, Qt::ControlModifier);
    EXPECT_EQ(targa->text(), "AB 12");
}

// Required fields are checked one at a time on each OK: manufacturer (Testo 1), model (Testo 2),
// then power (Testo 21). Each failure shows one critical box, and the dialog stays open with no
// result.
TEST_F(DialogoArchivio, CampiObbligatoriInOrdine)
{
    RegistroBox box;
    auto d = Apri(1);
    Clic(d.get(), "CmdOk");
    Digita(d.get(), "CmbCostruttori", "BRANDA");
    Clic(d.get(), "CmdOk");
    Digita(d.get(), "TxtModello", "SEDAN");
    Clic(d.get(), "CmdOk");
    ASSERT_EQ(box.mostrati.size(), 3u);
    const int attesi[] = {1, 2, 21};
    for (size_t i = 0; i < 3; ++i) {
        EXPECT_EQ(box.mostrati[i].testo, Testo(attesi[i]));
        EXPECT_EQ(box.mostrati[i].icona, QMessageBox::Critical);
        EXPECT_EQ(box.mostrati[i].pulsanti, QMessageBox::StandardButtons(QMessageBox::Ok));
    }
    EXPECT_TRUE(d->isVisible());
    EXPECT_TRUE(FileDaSalvare.isEmpty());
    EXPECT_TRUE(SuffissoTitolo.isEmpty());
}

TEST_F(DialogoArchivio, CostruttoreNonValidoDallaListaRifiutato)
{
    RegistroBox box;
    auto d = Apri(1);
    auto* cmb = Figlio<QComboBox>(d.get(), "CmbCostruttori");
    // Choosing the entry from the list does not skip the check, and the refusal names the entry.
    cmb->setCurrentIndex(cmb->findText("ALFA-ROMEO"));
    ASSERT_EQ(cmb->currentText(), "ALFA-ROMEO");
    Digita(d.get(), "TxtModello", "X");
    Digita(d.get(), "TxtPotenza", "1");
    Clic(d.get(), "CmdOk");
    ASSERT_EQ(box.mostrati.size(), 1u);
    EXPECT_EQ(box.mostrati[0].icona, QMessageBox::Critical);
    EXPECT_TRUE(box.mostrati[0].testo.contains("ALFA-ROMEO"));
    EXPECT_TRUE(FileDaSalvare.isEmpty());
    EXPECT_TRUE(d->isVisible());
}

TEST_F(DialogoArchivio, SovrascritturaChiedeOkAnnulla)
{
    Scrivi("Data/BRANDA_SEDAN___55__.car", FileConfigurazione("vecchia"));
    RegistroBox box;
    // The answers are used in order. Cancel on the first OK leaves no file chosen, and Ok on the
    // second confirms the overwrite.
    box.risposte = {QMessageBox::Cancel, QMessageBox::Ok};
    auto d = Apri(1);
    Digita(d.get(), "CmbCostruttori", "BRANDA");
    Digita(d.get(), "TxtModello", "SEDAN");
    Digita(d.get(), "TxtPotenza", "55");
    Clic(d.get(), "CmdOk");
    ASSERT_EQ(box.mostrati.size(), 1u);
    EXPECT_EQ(box.mostrati[0].testo, Testo(3));
    EXPECT_EQ(box.mostrati[0].pulsanti, QMessageBox::Ok | QMessageBox::Cancel);
    EXPECT_TRUE(FileDaSalvare.isEmpty());
    EXPECT_TRUE(d->isVisible());

    Clic(d.get(), "CmdOk");
    EXPECT_EQ(box.mostrati.size(), 2u);
    EXPECT_EQ(FileDaSalvare, CartellaDati + "BRANDA_SEDAN___55__.car");
    EXPECT_FALSE(d->isVisible());
}

TEST_F(DialogoArchivio, CostruttoriInMaiuscoloNelleDueListe)
{
    Scrivi("Data/Costruttori.txt", "brandA\r\nBrandB\r\n");
    auto d = Apri(2);
    // Both combo boxes get the same upper-cased entries, ending with the empty entry, and start
    // with no current choice.
    const QStringList attese{"BRANDA", "BRANDB", ""};
    for (const char* nome : {"CmbCostruttori", "CmbCostr2"}) {
        auto* c = Figlio<QComboBox>(d.get(), nome);
        QStringList voci;
        for (int i = 0; i < c->count(); ++i)
            voci << c->itemText(i);
        EXPECT_EQ(voci, attese) << nome;
        EXPECT_EQ(c->currentText(), "") << nome;
    }
}

TEST_F(DialogoArchivio, CostruttoriCreatiQuandoMancano)
{
    // When the manufacturer file is missing, opening the dialog creates it and leaves the list
    // empty.
    QFile::remove(PathCostruttori);
    auto d = Apri(1);
    EXPECT_TRUE(QFile::exists(PathCostruttori));
    EXPECT_EQ(Figlio<QComboBox>(d.get(), "CmbCostruttori")->count(), 0);
}

TEST_F(DialogoArchivio, ApriMostraCampiENotaEFiltraPerPrefisso)
{
    Scrivi("Data/BRANDB_WAGON_AB123CD_4_66_7_4.car", FileConfigurazione("prima riga\r\nseconda riga"));
    Scrivi("Data/BRANDA_SEDAN___55__.car", FileConfigurazione(""));
    Scrivi("Data/OTHER_X.car", FileConfigurazione(""));
    auto d = Apri(2);
    auto* lista = Figlio<QListWidget>(d.get(), "LstFile");
    // The files appear in name order, although they were written in a different order.
    EXPECT_EQ(Voci(lista), QStringList({"BRANDA_SEDAN___55__.car", "BRANDB_WAGON_AB123CD_4_66_7_4.car", "OTHER_X.car"}));
    EXPECT_EQ(Figlio<QPushButton>(d.get(), "CmdOk")->text(), Testo(5));
    EXPECT_EQ(Figlio<QPushButton>(d.get(), "CmdCerca")->text(), Testo(19));
    EXPECT_FALSE(Figlio<QLineEdit>(d.get(), "TxtModello")->isEnabled());
    // In open mode the fields are read-only and OK stays disabled until a file is selected.
    EXPECT_FALSE(Figlio<QPushButton>(d.get(), "CmdOk")->isEnabled());

    // The filter matches by prefix and ignores case, so "br" keeps both BRANDA and BRANDB but
    // drops OTHER.
    Digita(d.get(), "CmbCostr2", "br");
    EXPECT_EQ(Voci(lista), QStringList({"BRANDA_SEDAN___55__.car", "BRANDB_WAGON_AB123CD_4_66_7_4.car"}));

    // The fields are split back out of the file name on "_". The note is read from the file, and
    // its CRLF line ends show as "\n".
    ClicVoce(d.get(), "BRANDB_WAGON_AB123CD_4_66_7_4.car");
    const std::pair<const char*, const char*> campi[] = {
        {"TxtCostrut", "BRANDB"}, {"TxtModello", "WAGON"}, {"TxtTarga", "AB123CD"}, {"TxtCil", "4"},
        {"TxtPotenza", "66"},     {"TxtId", "7"},          {"TxtNUgelli", "4"}};
    for (auto [nome, valore] : campi)
        EXPECT_EQ(Figlio<QLineEdit>(d.get(), nome)->text(), valore) << nome;
    EXPECT_EQ(Figlio<QPlainTextEdit>(d.get(), "TxtNote")->toPlainText(), "prima riga\nseconda riga");
    // Filling the fields does not filter the list again.
    EXPECT_EQ(lista->count(), 2);

    // A name with empty parts clears the values left by the previous selection instead of keeping
    // them.
    ClicVoce(d.get(), "BRANDA_SEDAN___55__.car");
    EXPECT_EQ(Figlio<QLineEdit>(d.get(), "TxtTarga")->text(), "");
    EXPECT_EQ(Figlio<QLineEdit>(d.get(), "TxtNUgelli")->text(), "");
    EXPECT_EQ(Figlio<QPlainTextEdit>(d.get(), "TxtNote")->toPlainText(), "");

    ASSERT_TRUE(Figlio<QPushButton>(d.get(), "CmdOk")->isEnabled());
    Clic(d.get(), "CmdOk");
    EXPECT_EQ(FileDaCaricare, CartellaDati + "BRANDA_SEDAN___55__.car");
    EXPECT_EQ(SuffissoTitolo, " - [BRANDA_SEDAN___55__.car] ");
    EXPECT_FALSE(d->isVisible());
}

TEST_F(DialogoArchivio, CancellaChiedeSiNoERiempieLaLista)
{
    Scrivi("Data/BRANDA_SEDAN___55__.car", FileConfigurazione("a"));
    Scrivi("Data/BRANDB_WAGON_AB123CD_4_66_7_4.car", FileConfigurazione("nota b"));
    RegistroBox box;
    box.risposte = {QMessageBox::No, QMessageBox::Yes};
    auto d = Apri(2);
    auto* lista = Figlio<QListWidget>(d.get(), "LstFile");

    // With nothing selected, CmdCancelFile asks nothing. The first question below is answered No,
    // so the file stays.
    Clic(d.get(), "CmdCancelFile"); // nothing selected: no question
    EXPECT_TRUE(box.mostrati.empty());

    ClicVoce(d.get(), "BRANDA_SEDAN___55__.car");
    Clic(d.get(), "CmdCancelFile");
    ASSERT_EQ(box.mostrati.size(), 1u);
    EXPECT_EQ(box.mostrati[0].testo, Testo(17) + "BRANDA_SEDAN___55__.car?");
    EXPECT_EQ(box.mostrati[0].pulsanti, QMessageBox::Yes | QMessageBox::No);
    EXPECT_EQ(box.mostrati[0].titolo, d->windowTitle());
    EXPECT_TRUE(QFile::exists(CartellaDati + "BRANDA_SEDAN___55__.car"));

    // The second answer is Yes. The file is deleted, the list is refilled, and the remaining entry
    // is selected with its fields and note loaded.
    Clic(d.get(), "CmdCancelFile");
    EXPECT_FALSE(QFile::exists(CartellaDati + "BRANDA_SEDAN___55__.car"));
    EXPECT_EQ(Voci(lista), QStringList({"BRANDB_WAGON_AB123CD_4_66_7_4.car"}));
    ASSERT_EQ(lista->selectedItems().size(), 1);
    EXPECT_EQ(Figlio<QLineEdit>(d.get(), "TxtModello")->text(), "WAGON");
    EXPECT_EQ(Figlio<QPlainTextEdit>(d.get(), "TxtNote")->toPlainText(), "nota b");
    EXPECT_TRUE(d->isVisible());
}

TEST_F(DialogoArchivio, CercaConIlDialogoDiSistema)
{
    std::vector<RichiestaDialogoFile> richieste;
    QString risposta = "/altrove/scelto.car";
    // Records every request and answers with risposta, so each block can check the mode flag, the
    // starting folder and the title suffix.
    DialogoFile = [&](QWidget*, const RichiestaDialogoFile& r) {
        richieste.push_back(r);
        return risposta;
    };
    {
        auto d = Apri(2);
        Clic(d.get(), "CmdCerca");
        ASSERT_EQ(richieste.size(), 1u);
        EXPECT_FALSE(richieste[0].salva);
        EXPECT_EQ(richieste[0].cartella, CartellaDati);
        EXPECT_TRUE(richieste[0].filtri.startsWith("Config Files  (*.car)"));
        EXPECT_EQ(FileDaCaricare, "/altrove/scelto.car");
        EXPECT_EQ(SuffissoTitolo, " - [scelto.car] ");
        EXPECT_FALSE(d->isVisible());
    }
    {
        risposta = "/altrove/nuovo";
        auto d = Apri(1);
        Clic(d.get(), "CmdCerca");
        EXPECT_TRUE(richieste.back().salva);
        EXPECT_EQ(FileDaSalvare, "/altrove/nuovo");
        EXPECT_EQ(SuffissoTitolo, " - [nuovo] ");
    }
    {
        // Clears the earlier results, so the empty-answer case cannot pass because of values left
        // by the previous blocks.
        ReimpostaGlobaliArchivio();
        DialogoFile = [&](QWidget*, const RichiestaDialogoFile&) { return QString(); };
        auto d = Apri(2);
        Clic(d.get(), "CmdCerca");
        EXPECT_FALSE(d->isVisible());
        EXPECT_TRUE(FileDaCaricare.isEmpty());
        EXPECT_TRUE(SuffissoTitolo.isEmpty());
    }
}

TEST_F(DialogoArchivio, AnnullaEdEscLascianoIRisultatiVuoti)
{
    auto d = Apri(1);
    Digita(d.get(), "CmbCostruttori", "BRANDA");
    // Cancel after typing, and Esc, both close the dialog without setting any result.
    Clic(d.get(), "CmdCancel");
    EXPECT_FALSE(d->isVisible());
    auto e = Apri(2);
    QTest::keyClick(e.get(), Qt::Key_Escape);
    EXPECT_FALSE(e->isVisible());
    EXPECT_TRUE(FileDaSalvare.isEmpty());
    EXPECT_TRUE(FileDaCaricare.isEmpty());
    EXPECT_TRUE(SuffissoTitolo.isEmpty());
}

// Round trip: the name built in save mode is split back into the same seven fields in open mode.
TEST_F(DialogoArchivio, SalvatoERiapertoMostraGliStessiCampiENota)
{
    {
        auto d = Apri(1);
        Digita(d.get(), "CmbCostruttori", "BRANDB");
        Digita(d.get(), "TxtModello", "WAGON");
        Digita(d.get(), "TxtTarga", "AB123CD");
        Digita(d.get(), "TxtCil", "4");
        Digita(d.get(), "TxtPotenza", "66");
        Digita(d.get(), "TxtId", "7");
        Digita(d.get(), "TxtNUgelli", "4");
        auto* nota = Figlio<QPlainTextEdit>(d.get(), "TxtNote");
        QTest::keyClicks(nota, "Cliente Rossi");
        QTest::keyClick(nota, Qt::Key_Return);
        QTest::keyClicks(nota, "tagliando 2026");
        Clic(d.get(), "CmdOk");
    }
    ASSERT_FALSE(FileDaSalvare.isEmpty());
    // What the configuration writer stores: the note under "[NOTE]".
    {
        QFile f(FileDaSalvare);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        // NotaFile carries the note with CRLF line ends, and the editor shows it again with "\n".
        f.write(FileConfigurazione(NotaFile.toUtf8()));
    }
    // Clears the save results, so the FileDaCaricare check below reflects only this open.
    ReimpostaGlobaliArchivio();
    auto d = Apri(2);
    ClicVoce(d.get(), "BRANDB_WAGON_AB123CD_4_66_7_4.car");
    const std::pair<const char*, const char*> campi[] = {
        {"TxtCostrut", "BRANDB"}, {"TxtModello", "WAGON"}, {"TxtTarga", "AB123CD"}, {"TxtCil", "4"},
        {"TxtPotenza", "66"},     {"TxtId", "7"},          {"TxtNUgelli", "4"}};
    for (auto [nome, valore] : campi)
        EXPECT_EQ(Figlio<QLineEdit>(d.get(), nome)->text(), valore) << nome;
    EXPECT_EQ(Figlio<QPlainTextEdit>(d.get(), "TxtNote")->toPlainText(), "Cliente Rossi\ntagliando 2026");
    Clic(d.get(), "CmdOk");
    EXPECT_EQ(FileDaCaricare, CartellaDati + "BRANDB_WAGON_AB123CD_4_66_7_4.car");
}
