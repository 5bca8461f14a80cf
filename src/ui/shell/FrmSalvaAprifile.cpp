/*
 * Builds the vehicle archive dialog in one of two modes, chosen by ModoArchivio when it is built:
 * saving, where the typed vehicle fields become the file's name, or opening, where a file is
 * picked from the archive list and its name is split back into read-only fields. The constructor
 * makes the widgets and wires the signals, then Carica sets the captions, places the two frames
 * side by side with the current mode's frame on the left, sets the colours and fills the lists.
 * Filter edits and list selections refill the list and the fields, and riempimentoCampi mutes the
 * filter while code writes into the combos. OK, search and delete pass their result back through
 * FileDaSalvare, FileDaCaricare, SuffissoTitolo and NotaFile before accept or reject.
 */
#include "ui/shell/FrmSalvaAprifile.h"

#include "core/Dialoghi.h"
#include "core/Globali.h"
#include "core/Lingue.h"
#include "core/Pagine.h"
#include "files/Archivio.h"
#include "ui/shell/ListaLeggera.h"

#include <QComboBox>
#include <QFileInfo>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPushButton>

namespace {

// The section from which Testo(j) reads this dialog's captions and messages.
const QString Marcatore = QStringLiteral("[FrmSalvaAprifile]");

// Twips to pixels (15 to a pixel).
constexpr int Px(int twips) { return twips / 15; }

// Size of each of the two frames in pixels. The dialog is three margins plus two frames wide: 9 +
// 380 + 9 + 380 + 9 = 787.
constexpr int LarghezzaCornice = 380;
constexpr int AltezzaCornice = 435;
// Px(135) = 9 pixels. This gap lies left of, between and right of the frames, and inside the
// archive frame.
constexpr int Margine = Px(135);

// Seven fields of at most this length keep the file name well under the
// usual 255-byte limit of file systems.
constexpr int LunghezzaMassimaCampo = 32;

} // namespace

// Any text that fails CampoVeicoloValido is refused outright rather than marked Intermediate, so
// the edit keeps its previous text when a keystroke or a paste would make it invalid.
QValidator::State ValidatoreCampoVeicolo::validate(QString& input, int&) const
{
    return CampoVeicoloValido(input) ? Acceptable : Invalid;
}

FrmSalvaAprifile::FrmSalvaAprifile(QWidget* owner) : DialogoModale(owner)
{
    setObjectName(QStringLiteral("FrmSalvaAprifile"));
    // Closing does not delete the dialog, so its owner decides when it goes.
    setAttribute(Qt::WA_DeleteOnClose, false);
    // The size is fixed at 787 x 459 pixels. Across are three margins and two frames; down is the
    // frame height plus twice Px(180) = 12.
    setFixedSize(Margine * 3 + LarghezzaCornice * 2, Px(180) * 2 + AltezzaCornice);

    // One validator, owned by the dialog, serves all seven line edits and both manufacturer
    // combos. Together with the 32-character cap it bounds what any field can put into a file
    // name.
    auto* validatore = new ValidatoreCampoVeicolo(this);
    auto nuovoTesto = [&](const char* nome, QWidget* genitore) {
        auto* t = new QLineEdit(genitore);
        t->setObjectName(QString::fromLatin1(nome));
        t->setValidator(validatore);
        t->setMaxLength(LunghezzaMassimaCampo);
        return t;
    };
    auto nuovaEtichetta = [&](const char* nome, QWidget* genitore) {
        auto* l = new QLabel(genitore);
        l->setObjectName(QString::fromLatin1(nome));
        return l;
    };
    auto nuovoPulsante = [&](const char* nome, QWidget* genitore) {
        auto* b = new QPushButton(genitore);
        b->setObjectName(QString::fromLatin1(nome));
        b->setAutoDefault(false);
        b->setAutoFillBackground(true);
        return b;
    };

    // --- vehicle frame ------------------------------------------------------
    FrmConfigVeicolo = new QGroupBox(this);
    FrmConfigVeicolo->setObjectName(QStringLiteral("FrmConfigVeicolo"));
    FrmConfigVeicolo->setAutoFillBackground(true);
    auto* gv = new QGridLayout(FrmConfigVeicolo);
    // Used only when saving. It is editable so a new manufacturer can be typed, but NoInsert keeps
    // typed text out of the item list, which is filled only from LeggiCostruttori.
    CmbCostruttori = new ListaLeggera(FrmConfigVeicolo);
    CmbCostruttori->setObjectName(QStringLiteral("CmbCostruttori"));
    CmbCostruttori->setEditable(true);
    CmbCostruttori->setInsertPolicy(QComboBox::NoInsert);
    CmbCostruttori->setValidator(validatore);
    CmbCostruttori->lineEdit()->setMaxLength(LunghezzaMassimaCampo);
    // Shown instead of the combo when opening, holding the manufacturer read from the file name.
    // Both sit in the same row, inside the costruttore widget below.
    TxtCostrut = nuovoTesto("TxtCostrut", FrmConfigVeicolo);
    TxtModello = nuovoTesto("TxtModello", FrmConfigVeicolo);
    TxtTarga = nuovoTesto("TxtTarga", FrmConfigVeicolo);
    TxtCil = nuovoTesto("TxtCil", FrmConfigVeicolo);
    TxtPotenza = nuovoTesto("TxtPotenza", FrmConfigVeicolo);
    TxtId = nuovoTesto("TxtId", FrmConfigVeicolo);
    TxtNUgelli = nuovoTesto("TxtNUgelli", FrmConfigVeicolo);
    TxtNote = new QPlainTextEdit(FrmConfigVeicolo);
    TxtNote->setObjectName(QStringLiteral("TxtNote"));
    TxtNote->setTabChangesFocus(true);
    LblCostruttore = nuovaEtichetta("LblCostruttore", FrmConfigVeicolo);
    LblModello = nuovaEtichetta("LblModello", FrmConfigVeicolo);
    LblTarga = nuovaEtichetta("LblTarga", FrmConfigVeicolo);
    LblCil = nuovaEtichetta("LblCil", FrmConfigVeicolo);
    LblPotenza = nuovaEtichetta("LblPotenza", FrmConfigVeicolo);
    LblId = nuovaEtichetta("LblId", FrmConfigVeicolo);
    LblNUgelli = nuovaEtichetta("LblNUgelli", FrmConfigVeicolo);
    LblNote = nuovaEtichetta("LblNote", FrmConfigVeicolo);
    // Three stars sit beside the manufacturer, model and power rows, the fields CmdOk_Click
    // requires. Entry 2 starts empty, becomes a full-width row under the notes and gets its
    // caption from Testo(14) in Carica.
    for (int i = 0; i < 4; ++i) {
        LblStar[i] = new QLabel(i == 2 ? QString() : QStringLiteral("*"), FrmConfigVeicolo);
        LblStar[i]->setObjectName(QStringLiteral("LblStar_%1").arg(i));
    }
    auto* costruttore = new QWidget(FrmConfigVeicolo);
    auto* hc = new QHBoxLayout(costruttore);
    hc->setContentsMargins(0, 0, 0, 0);
    hc->addWidget(CmbCostruttori);
    hc->addWidget(TxtCostrut);
    int riga = 0;
    // Adds one label, field and star row, then moves riga on; a null star leaves column 2 empty.
    auto aggiungi = [&](QLabel* l, QWidget* campo, QLabel* stella) {
        gv->addWidget(l, riga, 0);
        gv->addWidget(campo, riga, 1);
        if (stella)
            gv->addWidget(stella, riga, 2);
        ++riga;
    };
    aggiungi(LblCostruttore, costruttore, LblStar[0]);
    aggiungi(LblModello, TxtModello, LblStar[1]);
    aggiungi(LblTarga, TxtTarga, nullptr);
    aggiungi(LblCil, TxtCil, nullptr);
    aggiungi(LblPotenza, TxtPotenza, LblStar[3]);
    aggiungi(LblId, TxtId, nullptr);
    aggiungi(LblNUgelli, TxtNUgelli, nullptr);
    gv->addWidget(LblNote, riga++, 0, 1, 3);
    gv->addWidget(TxtNote, riga++, 0, 1, 3);
    gv->addWidget(LblStar[2], riga++, 0, 1, 3);
    CmdOk = nuovoPulsante("CmdOk", FrmConfigVeicolo);
    CmdCancel = nuovoPulsante("CmdCancel", FrmConfigVeicolo);
    auto* hb = new QHBoxLayout;
    hb->addStretch();
    hb->addWidget(CmdOk);
    hb->addWidget(CmdCancel);
    gv->addLayout(hb, riga, 0, 1, 3);

    // --- archive frame ------------------------------------------------------
    FrmArchivio = new QGroupBox(this);
    FrmArchivio->setObjectName(QStringLiteral("FrmArchivio"));
    FrmArchivio->setAutoFillBackground(true);
    const int larghezzaInterna = LarghezzaCornice - 2 * Margine;
    LblCostruttore2 = nuovaEtichetta("LblCostruttore2", FrmArchivio);
    // The archive frame has no layout and is placed by hand in frame coordinates. The list and its
    // buttons are placed in Carica because their places depend on the mode.
    LblCostruttore2->setGeometry(Margine, Px(330), larghezzaInterna, 18);
    CmbCostr2 = new ListaLeggera(FrmArchivio);
    CmbCostr2->setObjectName(QStringLiteral("CmbCostr2"));
    CmbCostr2->setEditable(true);
    CmbCostr2->setInsertPolicy(QComboBox::NoInsert);
    CmbCostr2->setValidator(validatore);
    CmbCostr2->lineEdit()->setMaxLength(LunghezzaMassimaCampo);
    CmbCostr2->setGeometry(Margine, Px(630), larghezzaInterna, 24);
    LstFile = new QListWidget(FrmArchivio);
    LstFile->setObjectName(QStringLiteral("LstFile"));
    LstFile->setSelectionMode(QAbstractItemView::SingleSelection);
    CmdCerca = nuovoPulsante("CmdCerca", FrmArchivio);
    CmdCancelFile = nuovoPulsante("CmdCancelFile", FrmArchivio);

    // Escape presses Cancel, which rejects the dialog.
    CmdCancel->setShortcut(Qt::Key_Escape);

    connect(CmdOk, &QPushButton::clicked, this, &FrmSalvaAprifile::CmdOk_Click);
    connect(CmdCancel, &QPushButton::clicked, this, &QDialog::reject);
    connect(CmdCerca, &QPushButton::clicked, this, &FrmSalvaAprifile::CmdCerca_Click);
    connect(CmdCancelFile, &QPushButton::clicked, this, &FrmSalvaAprifile::CmdCancelFile_Click);
    // Both combos drive the same filter: typing or picking a manufacturer rebuilds the file list
    // limited to that prefix.
    connect(CmbCostruttori, &QComboBox::editTextChanged, this, &FrmSalvaAprifile::FiltroCambiato);
    connect(CmbCostruttori, &QComboBox::textActivated, this, &FrmSalvaAprifile::FiltroCambiato);
    connect(CmbCostr2, &QComboBox::editTextChanged, this, &FrmSalvaAprifile::FiltroCambiato);
    connect(CmbCostr2, &QComboBox::textActivated, this, &FrmSalvaAprifile::FiltroCambiato);
    // Selection changes fill the vehicle fields from the chosen name, including those made by code
    // in CmdCancelFile_Click.
    connect(LstFile, &QListWidget::itemSelectionChanged, this, &FrmSalvaAprifile::FileSelezionato);

    // Carica runs only here, so ModoArchivio must hold the wanted mode before the dialog is built.
    Carica();
}

QString FrmSalvaAprifile::Testo(int j) const { return Lingue.TestoSezione(Marcatore, j); }

void FrmSalvaAprifile::Carica()
{
    // A ModoArchivio of 1 means saving; any other value means opening.
    salvataggio = ModoArchivio == 1;

    // 1. Icon and title.
    if (Pagine.MDIFrm_Icona)
        setWindowIcon(Pagine.MDIFrm_Icona());
    setWindowTitle(Lingue.Voce(0) + VersioneProgramma);

    // 2. Captions.
    CmdCerca->setText(Testo(17));
    FrmConfigVeicolo->setTitle(Testo(6));
    LblCostruttore->setText(Testo(7));
    LblCostruttore2->setText(Testo(7));
    LblModello->setText(Testo(8));
    LblTarga->setText(Testo(9));
    LblCil->setText(Testo(10));
    LblPotenza->setText(Testo(11));
    LblId->setText(Testo(12));
    LblNote->setText(Testo(13));
    LblStar[2]->setText(Testo(14));
    FrmArchivio->setTitle(Testo(15));
    CmdCancel->setText(Testo(16));
    CmdCancelFile->setText(Testo(20));
    LblNUgelli->setText(Testo(22));

    // 3. Layout by mode.
    const QRect cornice(0, Px(180), LarghezzaCornice, AltezzaCornice);
    const int destra = Margine + LarghezzaCornice + Margine;
    QColor sfondo;
    int cimaLista, altezzaLista;
    if (salvataggio) {
        CmdOk->setText(Testo(4));
        CmdCerca->setText(Testo(18));
        FrmConfigVeicolo->setGeometry(cornice.translated(Margine, 0));
        FrmArchivio->setGeometry(cornice.translated(destra, 0));
        sfondo = QColor(192, 255, 192);
        // These are frame coordinates. Saving lists from y = 26 for 363 pixels; opening lists from
        // y = 72, below the filter combo, for 320. The buttons therefore land at y = 397 or 400.
        cimaLista = Px(390);
        altezzaLista = Px(5450);
    } else {
        CmdOk->setText(Testo(5));
        CmdCerca->setText(Testo(19));
        FrmArchivio->setGeometry(cornice.translated(Margine, 0));
        FrmConfigVeicolo->setGeometry(cornice.translated(destra, 0));
        sfondo = QColor(255, 255, 192);
        cimaLista = Px(1080);
        altezzaLista = Px(4810);
    }
    // Saving takes the manufacturer from the editable combo. Opening shows it in a read-only box
    // and filters the list with a second combo, so only one of each pair is visible.
    CmbCostruttori->setVisible(salvataggio);
    TxtCostrut->setVisible(!salvataggio);
    LblCostruttore2->setVisible(!salvataggio);
    CmbCostr2->setVisible(!salvataggio);
    // The stars mark required fields, which matter only when saving.
    for (QLabel* l : LblStar)
        l->setVisible(salvataggio);
    const int larghezzaInterna = LarghezzaCornice - 2 * Margine;
    LstFile->setGeometry(Margine, cimaLista, larghezzaInterna, altezzaLista);
    const int cimaPulsanti = cimaLista + altezzaLista + 8;
    // Two buttons split the inner width with an 8-pixel gap: each is (362 - 8) / 2 = 177 wide, and
    // the second starts at 9 + 370 / 2 = 194.
    CmdCerca->setGeometry(Margine, cimaPulsanti, (larghezzaInterna - 8) / 2, 28);
    CmdCancelFile->setGeometry(Margine + (larghezzaInterna + 8) / 2, cimaPulsanti,
                               (larghezzaInterna - 8) / 2, 28);

    // Every vehicle field follows the cylinder box: editable and framed when
    // saving, read-only and flat when showing an archive file.
    for (QLineEdit* t : {TxtCil, TxtId, TxtCostrut, TxtModello, TxtPotenza, TxtTarga, TxtNUgelli}) {
        t->setEnabled(salvataggio);
        t->setFrame(salvataggio);
    }
    TxtNote->setEnabled(salvataggio);
    TxtNote->setFrameShape(salvataggio ? QFrame::StyledPanel : QFrame::NoFrame);

    // 4. Colours.
    ApplicaColori(sfondo);

    // 5. Manufacturers (the filter rests while the lists are rebuilt).
    riempimentoCampi = true;
    const QStringList costruttori = LeggiCostruttori(PathCostruttori);
    for (QComboBox* c : {CmbCostruttori, CmbCostr2}) {
        c->clear();
        c->addItems(costruttori);
        // No manufacturer is preselected and the edit text is blank, so the filter starts empty.
        c->setCurrentIndex(-1);
        c->setEditText(QString());
    }
    riempimentoCampi = false;

    // 6. Every archive file.
    RiempiLista(QString());
    AggiornaOk();
}

void FrmSalvaAprifile::ApplicaColori(const QColor& sfondo)
{
    // The Window and Button roles take the mode's background on the dialog, both frames and all
    // four buttons.
    for (QWidget* w : std::initializer_list<QWidget*>{this, FrmConfigVeicolo, FrmArchivio, CmdCancel,
                                                      CmdOk, CmdCerca, CmdCancelFile}) {
        QPalette p = w->palette();
        p.setColor(QPalette::Window, sfondo);
        p.setColor(QPalette::Button, sfondo);
        w->setPalette(p);
    }
    setAutoFillBackground(true);
    // Every child whose object name starts with TXT, in any letter case, is treated as an input
    // field. Enabled ones get a white base; disabled ones get a dark base with light grey text.
    for (QWidget* w : findChildren<QWidget*>()) {
        if (!w->objectName().startsWith(QLatin1String("TXT"), Qt::CaseInsensitive))
            continue;
        QPalette p = w->palette();
        const QColor base = w->isEnabled() ? QColor(Qt::white) : QColor(60, 60, 60);
        for (auto g : {QPalette::Active, QPalette::Inactive, QPalette::Disabled})
            p.setColor(g, QPalette::Base, base);
        p.setColor(QPalette::Disabled, QPalette::Text, QColor(220, 220, 220));
        w->setPalette(p);
    }
}

void FrmSalvaAprifile::RiempiLista(const QString& prefisso)
{
    // Clearing drops the selection, so AggiornaOk runs again and disables OK in opening mode until
    // a file is chosen.
    LstFile->clear();
    LstFile->addItems(ElencaArchivio(prefisso));
    AggiornaOk();
}

void FrmSalvaAprifile::FiltroCambiato(const QString& testo)
{
    // Combo changes made by code while the fields or lists are being filled are not taken as a new
    // filter.
    if (riempimentoCampi)
        return;
    RiempiLista(testo);
}

void FrmSalvaAprifile::FileSelezionato()
{
    // OK is updated first, even when the selection has just become empty.
    AggiornaOk();
    const QListWidgetItem* voce = LstFile->currentItem();
    // The current item can stay set after its selection is cleared, hence the second test.
    if (!voce || !voce->isSelected())
        return;
    // Setting CmbCostruttori's edit text below emits editTextChanged. Without the flag,
    // FiltroCambiato would rebuild the list and lose the item just chosen.
    riempimentoCampi = true;
    const QString nome = voce->text();
    QString nota;
    // A name the archive cannot resolve still fills the fields; only the note stays empty.
    if (const QString percorso = FileInArchivio(nome); !percorso.isEmpty())
        nota = LeggiNotaFile(percorso);
    // The fields come from the file name itself, split by DividiNomeArchivio; only the note comes
    // from the file's content.
    const CampiVeicolo campi = DividiNomeArchivio(nome);
    CmbCostruttori->setEditText(campi[CampoCostruttore]);
    TxtCostrut->setText(campi[CampoCostruttore]);
    TxtModello->setText(campi[CampoModello]);
    TxtTarga->setText(campi[CampoTarga]);
    TxtCil->setText(campi[CampoCilindri]);
    TxtPotenza->setText(campi[CampoPotenza]);
    TxtId->setText(campi[CampoId]);
    TxtNUgelli->setText(campi[CampoUgelli]);
    // Notes are stored with CRLF line ends. The editor gets bare LF here, and CmdOk_Click converts
    // them back.
    nota.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    TxtNote->setPlainText(nota);
    riempimentoCampi = false;
}

void FrmSalvaAprifile::AggiornaOk()
{
    // Opening needs a chosen file; saving needs none.
    CmdOk->setEnabled(salvataggio || !LstFile->selectedItems().isEmpty());
}

void FrmSalvaAprifile::CmdOk_Click()
{
    // When opening, the chosen file's path and title suffix are set only if FileInArchivio finds
    // it, yet the dialog is accepted either way.
    if (!salvataggio) {
        const QList<QListWidgetItem*> scelti = LstFile->selectedItems();
        if (!scelti.isEmpty()) {
            const QString nome = scelti.first()->text();
            if (const QString percorso = FileInArchivio(nome); !percorso.isEmpty()) {
                FileDaCaricare = percorso;
                SuffissoTitolo = ComponiSuffissoTitolo(nome);
            }
        }
        accept();
        return;
    }

    // These are cleared first, so a save refused below leaves no suffix or note from earlier.
    SuffissoTitolo.clear();
    NotaFile.clear();
    CampiVeicolo campi;
    // When saving, the manufacturer comes from the combo's current text, whether typed or picked.
    campi[CampoCostruttore] = CmbCostruttori->currentText();
    campi[CampoModello] = TxtModello->text();
    campi[CampoTarga] = TxtTarga->text();
    campi[CampoCilindri] = TxtCil->text();
    campi[CampoPotenza] = TxtPotenza->text();
    campi[CampoId] = TxtId->text();
    campi[CampoUgelli] = TxtNUgelli->text();

    // Each pair holds a field index and a message entry. Manufacturer, model and power are checked
    // in that order; the first empty one shows its message and keeps the dialog open.
    const std::pair<int, int> obbligatori[] = {{CampoCostruttore, 1}, {CampoModello, 2}, {CampoPotenza, 21}};
    for (auto [campo, testo] : obbligatori) {
        if (campi[static_cast<size_t>(campo)].isEmpty()) {
            MostraBox(Testo(testo), QMessageBox::Ok, QMessageBox::Critical);
            return;
        }
    }
    // A field filled from a list item or from a file name has not passed the
    // typing filter: the whole text is checked before it becomes a path.
    const QLabel* etichette[] = {LblCostruttore, LblModello, LblTarga, LblCil, LblPotenza, LblId, LblNUgelli};
    // Each field is checked in full. For the error, the caption of label i names field i and the
    // rejected text follows in quotes.
    for (int i = 0; i < NumeroCampiVeicolo; ++i) {
        const QString& campo = campi[static_cast<size_t>(i)];
        if (!CampoVeicoloValido(campo)) {
            MostraBox(etichette[i]->text() + QStringLiteral(": \"") + campo + QLatin1Char('"'),
                      QMessageBox::Ok, QMessageBox::Critical);
            return;
        }
    }
    // The name joins the seven fields and PercorsoInArchivio turns it into a path. An empty path
    // ends here with no message and the dialog still open.
    const QString nome = ComponiNomeArchivio(campi);
    const QString percorso = PercorsoInArchivio(nome);
    if (percorso.isEmpty())
        return;
    // The path is set before the overwrite question and cleared if the answer is not OK, so an
    // abandoned overwrite leaves no file to save.
    FileDaSalvare = percorso;
    if (QFileInfo::exists(percorso)) {
        if (MostraBox(Testo(3), QMessageBox::Ok | QMessageBox::Cancel, QMessageBox::Question) !=
            QMessageBox::Ok) {
            FileDaSalvare.clear();
            return;
        }
    }
    // Only a confirmed save reaches here. The title suffix comes from the built name, and the note
    // is stored with CRLF line ends.
    SuffissoTitolo = ComponiSuffissoTitolo(nome);
    NotaFile = TxtNote->toPlainText().replace(QLatin1Char('\n'), QStringLiteral("\r\n"));
    accept();
}

void FrmSalvaAprifile::CmdCancelFile_Click()
{
    // Deleting needs a selected item whose name the archive still resolves; otherwise nothing
    // happens.
    const QList<QListWidgetItem*> scelti = LstFile->selectedItems();
    if (scelti.isEmpty())
        return;
    const QString nome = scelti.first()->text();
    if (FileInArchivio(nome).isEmpty())
        return;
    if (MostraBox(Testo(17) + nome + QLatin1Char('?'), QMessageBox::Yes | QMessageBox::No,
                  QMessageBox::Question, windowTitle()) != QMessageBox::Yes)
        return;
    EliminaDallArchivio(nome);
    // The list is rebuilt with the opening filter's text, then its first row is selected, which
    // fills the fields from that file through itemSelectionChanged. An empty list leaves the
    // previous field values in place.
    RiempiLista(CmbCostr2->currentText());
    if (LstFile->count() > 0) {
        LstFile->setCurrentRow(0);
        LstFile->item(0)->setSelected(true);
    }
}

void FrmSalvaAprifile::CmdCerca_Click()
{
    // The dialog hides before the file dialog opens over its parent and does not come back: an
    // empty choice rejects it, and any other choice accepts it.
    hide();
    RichiestaDialogoFile r;
    r.salva = salvataggio;
    r.cartella = CartellaDati;
    r.filtri = QStringLiteral("Config Files  (*.car);;All Files  (*.*)");
    // Earlier results are cleared so a cancelled choice leaves no suffix, note or file to load.
    // FileDaSalvare is set here but not cleared.
    SuffissoTitolo.clear();
    NotaFile.clear();
    if (!salvataggio)
        FileDaCaricare.clear();
    const QString scelto = MostraDialogoFile(parentWidget(), r);
    if (scelto.isEmpty()) {
        reject();
        return;
    }
    if (salvataggio)
        FileDaSalvare = scelto;
    else
        FileDaCaricare = scelto;
    // The suffix is built from the chosen file's bare name, as it is for a name picked from the
    // list.
    SuffissoTitolo = ComponiSuffissoTitolo(QFileInfo(scelto).fileName());
    accept();
}
