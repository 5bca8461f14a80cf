/*
 * Builds a modal dialog that lists the system configuration templates by name, preselects the one
 * the setup page (or the ECU's configuration id) points to, and on OK leaves the chosen template's
 * path in FileDaCaricare. The constructor creates and connects the widgets, then runs Carica,
 * which sets the title, the question and the list. AggiornaOk keeps OK enabled only while a row is
 * selected. Command1_Click turns the selected name back into a path.
 */
#include "ui/shell/FrmSelezAlim.h"

#include "core/Dialoghi.h"
#include "core/Globali.h"
#include "core/Lingue.h"
#include "core/Pagine.h"
#include "files/Archivio.h"

#include <QApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QStyle>
#include <QVBoxLayout>

namespace {
// The dictionary line that starts this dialog's entries; the question is the third entry after it.
const QString Marcatore = QStringLiteral("[Frm_SelAlim]");
}

FrmSelezAlim::FrmSelezAlim(QWidget* owner) : DialogoModale(owner)
{
    setObjectName(QStringLiteral("FrmSelezAlim"));

    LblQuestion = new QLabel(this);
    LblQuestion->setObjectName(QStringLiteral("LblQuestion"));
    LblQuestion->setWordWrap(true);
    CmbAlim = new QListWidget(this);
    CmbAlim->setObjectName(QStringLiteral("CmbAlim"));
    CmbAlim->setSelectionMode(QAbstractItemView::SingleSelection);
    Command1 = new QPushButton(this);
    Command1->setObjectName(QStringLiteral("Command1"));
    Command1->setIcon(style()->standardIcon(QStyle::SP_DialogOkButton));
    Command1->setIconSize(QSize(32, 32));
    Command1->setAutoDefault(false);
    CmdAnnulla = new QPushButton(this);
    CmdAnnulla->setObjectName(QStringLiteral("CmdAnnulla"));
    CmdAnnulla->setIcon(style()->standardIcon(QStyle::SP_DialogCancelButton));
    CmdAnnulla->setIconSize(QSize(32, 32));
    CmdAnnulla->setAutoDefault(false);

    auto* v = new QVBoxLayout(this);
    v->addWidget(LblQuestion);
    v->addWidget(CmbAlim);
    auto* h = new QHBoxLayout;
    h->addStretch();
    h->addWidget(Command1);
    h->addWidget(CmdAnnulla);
    v->addLayout(h);
    setFixedSize(360, 300);

    connect(Command1, &QPushButton::clicked, this, &FrmSelezAlim::Command1_Click);
    // Cancel only rejects, so FileDaCaricare keeps the empty value Carica gave it.
    connect(CmdAnnulla, &QPushButton::clicked, this, &QDialog::reject);
    // Each selection change, including those made while the list is filled, re-evaluates whether
    // OK is enabled.
    connect(CmbAlim, &QListWidget::itemSelectionChanged, this, &FrmSelezAlim::AggiornaOk);

    Carica();
}

void FrmSelezAlim::Carica()
{
    // 1. Icon of the main window.
    if (Pagine.MDIFrm_Icona)
        setWindowIcon(Pagine.MDIFrm_Icona());

    // 2. The marker is searched in the current language (a language whose
    // marker line differs from language 0 gets an empty question).
    const int lingua = Lingue.IdLingua();
    const int ultima = Lingue.UboundVoci();
    // Stays one past the last entry when the marker is not found, so the question index (marcatore
    // + 3) also lies past the dictionary.
    int marcatore = ultima + 1;
    for (int i = 0; i <= ultima; ++i) {
        if (Lingue.VoceDizionario(lingua, i) == Marcatore) {
            marcatore = i;
            break;
        }
    }

    // 3. The main window's current title.
    setWindowTitle(Pagine.MDIFrm_Titolo ? Pagine.MDIFrm_Titolo()
                                        : Lingue.Voce(0) + VersioneProgramma);

    // 4. The question.
    LblQuestion->setText(Lingue.VoceDizionario(lingua, marcatore + 3));

    // 5.-7. Fresh result and list, first entry selected.
    FileDaCaricare.clear();
    // Raised while the list is rebuilt so that Command1_Click ignores any click until the final
    // selection is in place.
    caricamento = true;
    CmbAlim->clear();
    const std::vector<ConfigurazioneSistema> elenco = ElencaConfigurazioniSistema();
    for (const ConfigurazioneSistema& c : elenco)
        CmbAlim->addItem(c.nome);
    if (CmbAlim->count() > 0)
        CmbAlim->setCurrentRow(0);

    // 8. The setup page selects the template of the ECU's configuration id;
    // this list follows it by position (both come from the same listing).
    Chiama(Pagine.FrmConfig_AggiornaSelezioni);
    // The default row: 0 after the fill, or -1 when the listing is empty.
    int riga = CmbAlim->currentRow();
    if (Pagine.FrmConfig_CmbConfSistemaIndice) {
        riga = Pagine.FrmConfig_CmbConfSistemaIndice();
    } else if (const int trovata = IndiceConfigurazioneEcu(elenco); trovata >= 0) {
        // Without the setup page the same rule is applied here.
        riga = trovata;
    }
    // An index outside the list, for example -1 or 5 with three names, leaves no row selected, so
    // OK stays disabled.
    if (riga >= 0 && riga < CmbAlim->count()) {
        CmbAlim->setCurrentRow(riga);
    } else {
        CmbAlim->setCurrentRow(-1);
        CmbAlim->clearSelection();
    }

    // 9.
    caricamento = false;
    // Run after the flag is cleared so that OK reflects the selection that was finally chosen.
    AggiornaOk();
}

void FrmSelezAlim::AggiornaOk() { Command1->setEnabled(!CmbAlim->selectedItems().isEmpty()); }

void FrmSelezAlim::Command1_Click()
{
    if (caricamento)
        return;
    const QList<QListWidgetItem*> scelti = CmbAlim->selectedItems();
    if (scelti.isEmpty())
        return;
    // The path is rebuilt from the displayed name, so names must match the listing that
    // ElencaConfigurazioniSistema returned.
    FileDaCaricare = PercorsoConfigurazioneSistema(scelti.first()->text());
    accept();
}
