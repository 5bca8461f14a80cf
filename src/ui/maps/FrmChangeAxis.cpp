/*
 * Runs the modal editor for the rpm and injection-time axes. It works on copies held in `modello`
 * and never on the globals directly. At opening, the globals `AsseRpm`/`AsseTinj` are loaded into
 * the model and written into a two-column grid whose model rows start at 1. Keys pressed in the
 * grid reach the window's handlers through `premuto`/`rilasciato`, while list choices, autoscale
 * and Default go to the model; each change ends with `Ridisegna` or `AggiornaCella` copying the
 * model texts back into the cells. OK confirms the current cell, checks spacing and converts the
 * axes to vectors, then assigns the globals only inside the accepted write request.
 * `CaricamentoCombo` is raised while the lists are filled or set by code, so their handlers return
 * early.
 */
#include "ui/maps/FrmChangeAxis.h"

#include "core/Dialoghi.h"
#include "core/Globali.h"
#include "core/Lingue.h"
#include "core/Pagine.h"
#include "cycle/Richieste.h"
#include "files/FileConfigurazione.h"
#include "ui/shell/AdattaLista.h"
#include "ui/shell/ListaLeggera.h"
#include "ui/shell/Twips.h"

#include <QComboBox>
#include <algorithm>
#include <QFontMetrics>
#include <QFileInfo>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QPointer>

namespace {

const QString MarcatoreAssi = QStringLiteral("[Frm_Assi]");
// Design point size: the window font is set to it, and `FontCheEntra` starts its search from it.
constexpr double DimFont = 12;
// Background of the marked grid cells painted by `ColoraCelle`.
const QColor Verde(0x00, 0xFF, 0x00);

// Returns the n-th text of the `[Frm_Assi]` section of the current language.
QString Testo(int n) { return Lingue.TestoSezione(MarcatoreAssi, n); }

// Uses the main window's title when that page hook is set, otherwise the application title.
QString TitoloPrincipale() { return Pagine.MDIFrm_Titolo ? Pagine.MDIFrm_Titolo() : TitoloApplicazione; }

// Uses the first character of the configured decimal separator, or '.' when none is set; the
// model, the injection-time list and the key handler all use it.
QChar Separatore() { return SeparatoreDecimale.isEmpty() ? QLatin1Char('.') : SeparatoreDecimale.at(0); }

// The lists act only on a choice: the wheel over a closed list would step
// through choices, each one rewriting the grid.
class FiltroRotella : public QObject {
public:
    using QObject::QObject;
    bool eventFilter(QObject* oggetto, QEvent* evento) override
    {
        // Returning true eats the event, so only wheel events on combo boxes are blocked; every
        // other event and object passes through.
        return evento->type() == QEvent::Wheel && qobject_cast<QComboBox*>(oggetto);
    }
};

// The largest size up to the design size (and not below 7 points) at which
// the text, wrapped at spaces, fits the area: captions of every language
// stay whole in the fixed boxes of the layout.
QFont FontCheEntra(QFont f, const QString& testo, const QSize& area)
{
    // Steps are 12, 11.5, … 7.5, ten tries in all, and the first size that fits is returned; 7
    // itself is never measured and is used blindly when nothing larger fits.
    for (double p = DimFont; p > 7; p -= 0.5) {
        f.setPointSizeF(p);
        // The bounding rectangle of the text wrapped inside `area` is the space it needs; a word
        // wider than the area makes it wider, so a smaller size is tried.
        const QRect serve = QFontMetrics(f).boundingRect(QRect(QPoint(0, 0), area),
                                                         Qt::AlignCenter | Qt::TextWordWrap, testo);
        if (serve.width() <= area.width() && serve.height() <= area.height())
            return f;
    }
    f.setPointSizeF(7);
    return f;
}

} // namespace

// --- the grid ------------------------------------------------------------------------

GrigliaAssi::GrigliaAssi(QWidget* parent) : QTableWidget(RigheGrigliaAssi - 1, 2, parent)
{
    // The table has `RigheGrigliaAssi - 1` rows because model rows start at 1 and table rows at 0;
    // `Cella` subtracts one.
    verticalHeader()->hide();
    horizontalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    horizontalHeader()->setMinimumSectionSize(1);
    verticalHeader()->setMinimumSectionSize(1);
    horizontalHeader()->setSectionsClickable(false);
    horizontalHeader()->setHighlightSections(false);
    // No in-place editor: every cell text changes only through the key handlers and the model.
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    setSelectionMode(QAbstractItemView::SingleSelection);
    setSelectionBehavior(QAbstractItemView::SelectItems);
    // With tab navigation off, Tab leaves the grid instead of moving between cells.
    setTabKeyNavigation(false);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
}

void GrigliaAssi::keyPressEvent(QKeyEvent* evento)
{
    // The window's callback sees the key first; when it returns true the table's own handling
    // (navigation, keyboard search) is skipped. With no callback set, the table handles the key
    // alone.
    if (premuto && premuto(evento)) {
        evento->accept();
        return;
    }
    QTableWidget::keyPressEvent(evento);
}

void GrigliaAssi::keyReleaseEvent(QKeyEvent* evento)
{
    // Same rule on release; only a Delete release is claimed, by `MSFGAssi_KeyUp`.
    if (rilasciato && rilasciato(evento)) {
        evento->accept();
        return;
    }
    QTableWidget::keyReleaseEvent(evento);
}

// --- the window ----------------------------------------------------------------------

FrmChangeAxis::FrmChangeAxis(QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint
                          | Qt::MSWindowsFixedSizeDialogHint),
      modello(Separatore())
{
    setObjectName(QStringLiteral("FrmChangeAxis"));
    setModal(true);
    if (Pagine.MDIFrm_Icona)
        setWindowIcon(Pagine.MDIFrm_Icona());
    // Every control inherits this bold design font; `AdattaTesti` later shrinks each caption
    // starting from it.
    QFont f = font();
    f.setPointSizeF(DimFont);
    f.setBold(true);
    setFont(f);

    auto pulsante = [this](const char* nome) {
        auto* b = new QPushButton(this);
        b->setObjectName(QLatin1String(nome));
        // Enter belongs to the grid and the lists, never to a button.
        b->setAutoDefault(false);
        b->setDefault(false);
        return b;
    };
    CmdOk = pulsante("CmdOk");
    CmdDefault = pulsante("CmdDefault");
    CmdAnnulla = pulsante("CmdAnnulla");
    CmdAutoscaleY = pulsante("CmdAutoscaleY");
    CmdAutoscaleX = pulsante("CmdAutoscaleX");

    // One item per table cell, selectable but not editable; their texts come from the model in
    // `Ridisegna`.
    MSFGAssi = new GrigliaAssi(this);
    MSFGAssi->setObjectName(QStringLiteral("MSFGAssi"));
    for (int r = 1; r < RigheGrigliaAssi; ++r)
        for (int c = 0; c < 2; ++c) {
            auto* it = new QTableWidgetItem();
            it->setFlags(Qt::ItemIsEnabled | Qt::ItemIsSelectable);
            it->setTextAlignment(Qt::AlignCenter);
            MSFGAssi->setItem(r - 1, c, it);
        }
    // Header items wrap, so a long caption can use both lines of the double-height header.
    for (int c = 0; c < 2; ++c) {
        auto* h = new QTableWidgetItem();
        h->setTextAlignment(Qt::Alignment(Qt::AlignCenter | Qt::TextWordWrap));
        MSFGAssi->setHorizontalHeaderItem(c, h);
    }

    lblrpm = new QLabel(this);
    lblrpm->setObjectName(QStringLiteral("lblrpm"));
    lbltnj = new QLabel(this);
    lbltnj->setObjectName(QStringLiteral("lbltnj"));
    // One filter, owned by the window, is shared by all the lists.
    auto* filtro = new FiltroRotella(this);
    auto lista = [this, filtro](const QString& nome) {
        auto* l = new ListaLeggera(this);
        l->setObjectName(nome);
        l->setEditable(true);
        l->setInsertPolicy(QComboBox::NoInsert);
        l->setMaxVisibleItems(15);
        l->installEventFilter(filtro);
        // Typing is no choice: a text that is not the chosen entry goes back
        // to it (or to nothing) when the list loses the edit.
        connect(l->lineEdit(), &QLineEdit::editingFinished, l, [l] {
            // Example: with "3000" chosen and "35" typed, leaving the edit puts "3000" back; with
            // no choice (index -1) the edit is emptied.
            const QString scelta = l->currentIndex() >= 0 ? l->itemText(l->currentIndex()) : QString();
            if (l->lineEdit()->text() != scelta)
                l->lineEdit()->setText(scelta);
        });
        return l;
    };
    for (std::size_t i = 0; i < CmbRPM.size(); ++i) {
        CmbRPM[i] = lista(QStringLiteral("CmbRPM_%1").arg(i));
        // The list's position `i` is captured by value, so the handler knows which breakpoint list
        // fired; `activated` comes from a user choice.
        connect(CmbRPM[i], &QComboBox::activated, this, [this, i] { CmbRPM_Click(static_cast<int>(i)); });
    }
    for (std::size_t i = 0; i < CmbTINJ.size(); ++i) {
        CmbTINJ[i] = lista(QStringLiteral("CmbTINJ_%1").arg(i));
        connect(CmbTINJ[i], &QComboBox::activated, this, [this, i] { CmbTINJ_Click(static_cast<int>(i)); });
    }

    connect(CmdOk, &QPushButton::clicked, this, [this] { CmdOk_Click(); });
    connect(CmdAnnulla, &QPushButton::clicked, this, [this] { reject(); });
    connect(CmdDefault, &QPushButton::clicked, this, [this] { CmdDefault_Click(); });
    // X spreads the rpm column up to its last row and Y the injection-time column up to its own
    // last row.
    connect(CmdAutoscaleX, &QPushButton::clicked, this, [this] { CmdAutoscale_Click(UltimaRigaRpm, ColonnaRpm); });
    connect(CmdAutoscaleY, &QPushButton::clicked, this, [this] { CmdAutoscale_Click(UltimaRigaTinj, ColonnaTinj); });
    MSFGAssi->premuto = [this](QKeyEvent* e) { return MSFGAssi_KeyPress(e); };
    MSFGAssi->rilasciato = [this](QKeyEvent* e) { return MSFGAssi_KeyUp(e); };
    // The signal gives table rows, so +1 turns them into model rows. The cell left is confirmed
    // before the new one is checked, and a negative row or column (no cell) is skipped.
    connect(MSFGAssi, &QTableWidget::currentCellChanged, this, [this](int r, int c, int pr, int pc) {
        if (pr >= 0 && pc >= 0)
            MSFGAssi_LeaveCell(pr + 1, pc);
        if (r >= 0 && c >= 0)
            MSFGAssi_EnterCell(r + 1, c);
    });

    // Opening, in order: layout, lists, texts, grid, list choices.
    InizializzaGrafica();
    RiempiLeCombo();
    CaricaLingua();
    InizializzaDati(AsseRpm, AsseTinj);
    CaricaComboAssi();
    MSFGAssi->setFocus();
}

// Turns a 1-based model row into a table row; an index outside the table gives a null item.
QTableWidgetItem* FrmChangeAxis::Cella(int riga, int colonna) const { return MSFGAssi->item(riga - 1, colonna); }

void FrmChangeAxis::InizializzaGrafica()
{
    // The whole layout is computed in twips from the height of one list, then each rectangle is
    // converted to pixels.
    const int altezzaLista = Twips(CmbRPM[0]->sizeHint().height());
    const LayoutAssi l = DisponiEditorAssi(altezzaLista);
    const QSize client = RettangoloPixel(QRect(QPoint(0, 0), l.Client)).size();
    setFixedSize(client);
    CmdOk->setGeometry(RettangoloPixel(l.CmdOk));
    CmdDefault->setGeometry(RettangoloPixel(l.CmdDefault));
    CmdAnnulla->setGeometry(RettangoloPixel(l.CmdAnnulla));
    CmdAutoscaleY->setGeometry(RettangoloPixel(l.CmdAutoscaleY));
    CmdAutoscaleX->setGeometry(RettangoloPixel(l.CmdAutoscaleX));
    MSFGAssi->setGeometry(RettangoloPixel(l.MSFGAssi));
    const int riga = Pixel(l.AltezzaRiga);
    MSFGAssi->verticalHeader()->setDefaultSectionSize(riga);
    // Header is two rows high, room for a caption wrapped on two lines.
    MSFGAssi->horizontalHeader()->setFixedHeight(2 * riga);
    MSFGAssi->horizontalHeader()->setDefaultAlignment(Qt::Alignment(Qt::AlignCenter | Qt::TextWordWrap));
    // Header text is never cut with an ellipsis; `AdattaTesti` shrinks its font instead.
    MSFGAssi->horizontalHeader()->setTextElideMode(Qt::ElideNone);
    for (int c = 0; c < 2; ++c)
        MSFGAssi->setColumnWidth(c, Pixel(l.LarghezzaColonna));
    for (QLabel* e : {lblrpm, lbltnj}) {
        e->setWordWrap(true);
        e->setAlignment(Qt::AlignLeft | Qt::AlignBottom);
    }
    lblrpm->setGeometry(RettangoloPixel(l.lblrpm));
    lbltnj->setGeometry(RettangoloPixel(l.lbltnj));
    for (std::size_t i = 0; i < CmbRPM.size(); ++i)
        CmbRPM[i]->setGeometry(RettangoloPixel(l.CmbRPM[i]));
    for (std::size_t i = 0; i < CmbTINJ.size(); ++i)
        CmbTINJ[i]->setGeometry(RettangoloPixel(l.CmbTINJ[i]));
    ColoraCelle();
}

void FrmChangeAxis::ColoraCelle()
{
    // The grid is off while its colours are set, so the cursor is not moved.
    MSFGAssi->setEnabled(false);
    // In the injection-time column, the cell on the rpm column's last row takes the button face
    // colour.
    Cella(UltimaRigaRpm, ColonnaTinj)->setBackground(palette().color(QPalette::Button));
    // Green marks row 1 of both columns and the last row of each axis's own column.
    for (auto [r, c] : {std::pair{1, ColonnaTinj}, {1, ColonnaRpm}, {UltimaRigaTinj, ColonnaTinj},
                        {UltimaRigaRpm, ColonnaRpm}})
        Cella(r, c)->setBackground(Verde);
    MSFGAssi->setEnabled(true);
}

void FrmChangeAxis::RiempiLeCombo()
{
    // Raised so that no list handler acts while entries are added.
    CaricamentoCombo = true;
    // The entry lists are built once; every rpm list gets the same entries, and so does every
    // injection-time list.
    const QStringList rpm = VociListaRpm();
    const QStringList tinj = VociListaTinj(Separatore());
    for (QComboBox* l : CmbRPM)
        l->addItems(rpm);
    for (QComboBox* l : CmbTINJ)
        l->addItems(tinj);
    CaricamentoCombo = false;
}

void FrmChangeAxis::CaricaLingua()
{
    // Caption 1 names the injection-time column and caption 2 the rpm column, each in both header
    // and label.
    MSFGAssi->horizontalHeaderItem(ColonnaTinj)->setText(Testo(1));
    MSFGAssi->horizontalHeaderItem(ColonnaRpm)->setText(Testo(2));
    lbltnj->setText(Testo(1));
    lblrpm->setText(Testo(2));
    setWindowTitle(Testo(3));
    CmdOk->setText(Testo(4));
    CmdDefault->setText(Testo(5));
    CmdAnnulla->setText(Testo(6));
    CmdAutoscaleY->setText(Testo(8));
    CmdAutoscaleX->setText(Testo(9));
    // Runs last, because the fitted sizes depend on the captions just set.
    AdattaTesti();
}

void FrmChangeAxis::AdattaTesti()
{
    // The spread buttons are one line tall; a caption that would take a
    // smaller type there than its neighbour (or the least one) gets two
    // lines, both buttons as tall as those above.
    {
        // Layout recomputed to get the one-line rectangle of the autoscale buttons; 8×4 pixels are
        // kept for the button frame.
        const LayoutAssi l = DisponiEditorAssi(Twips(CmbRPM[0]->sizeHint().height()));
        const QSize riga = RettangoloPixel(l.CmdAutoscaleY).size() - QSize(8, 4);
        const QString testoY = Testo(8), testoX = Testo(9);
        const double y = FontCheEntra(font(), testoY, riga).pointSizeF();
        const double x = FontCheEntra(font(), testoX, riga).pointSizeF();
        // Example: Y fits at 10 points and X at 9.5, so the sizes differ and both go on two lines.
        // If both fit at 11 and that is above `PuntiMinimiLeggibili`, both stay on one line.
        const bool alti = y != x || std::min(x, y) <= PuntiMinimiLeggibili;
        // Second layout with the chosen height; only the two autoscale buttons take its geometry.
        const LayoutAssi d = DisponiEditorAssi(Twips(CmbRPM[0]->sizeHint().height()), alti);
        CmdAutoscaleY->setGeometry(RettangoloPixel(d.CmdAutoscaleY));
        CmdAutoscaleX->setGeometry(RettangoloPixel(d.CmdAutoscaleX));
        // A button draws its caption on the lines it is given.
        CmdAutoscaleY->setText(alti ? SuDueRighe(testoY) : testoY);
        CmdAutoscaleX->setText(alti ? SuDueRighe(testoX) : testoX);
    }
    // Each label is fitted to its own box.
    for (QLabel* e : {lblrpm, lbltnj})
        e->setFont(FontCheEntra(font(), e->text(), e->size()));
    // The header: the larger text decides for both columns.
    QHeaderView* h = MSFGAssi->horizontalHeader();
    // Both columns have the same width, so column 0 serves for both; 6 and 2 pixels are kept for
    // the cell margins.
    const QSize cella(MSFGAssi->columnWidth(0) - 6, h->height() - 2);
    QFont fh = FontCheEntra(font(), Testo(1), cella);
    const QFont f2 = FontCheEntra(font(), Testo(2), cella);
    if (f2.pointSizeF() < fh.pointSizeF())
        fh = f2;
    h->setFont(fh);
    // Runs after the autoscale geometries are set, so those buttons are fitted to their final one-
    // or two-line size.
    for (QPushButton* b : {CmdOk, CmdDefault, CmdAnnulla, CmdAutoscaleY, CmdAutoscaleX})
        b->setFont(FontCheEntra(font(), b->text(), b->size() - QSize(8, 4)));
}

void FrmChangeAxis::InizializzaDati(const TipoAsseRpm& rpm, const TipoAsseTinj& tinj)
{
    // The model takes copies of the axes; then every cell is rewritten.
    modello.InizializzaDati(rpm, tinj);
    Ridisegna();
}

void FrmChangeAxis::CaricaComboAssi()
{
    CaricamentoCombo = true;
    for (std::size_t i = 0; i < CmbRPM.size(); ++i)
        CmbRPM[i]->setCurrentIndex(TrovaValoreRPM(modello.Rpm()[std::size_t(PuntatoriRpm[i])]));
    for (std::size_t i = 0; i < CmbTINJ.size(); ++i)
        CmbTINJ[i]->setCurrentIndex(TrovaValoreTNJ(modello.Tinj()[std::size_t(PuntatoriTinj[i])]));
    CaricamentoCombo = false;
}

void FrmChangeAxis::Ridisegna()
{
    // Rewrites all cells from the model, since one choice or autoscale can change many rows.
    for (int r = 1; r < RigheGrigliaAssi; ++r)
        for (int c = 0; c < 2; ++c)
            AggiornaCella(r, c);
}

void FrmChangeAxis::AggiornaCella(int riga, int colonna)
{
    // A null item (row out of the table) is skipped.
    if (QTableWidgetItem* it = Cella(riga, colonna))
        it->setText(modello.Testo(riga, colonna));
}

void FrmChangeAxis::MostraRifiuto() { MostraBox(Testo(13), QMessageBox::Ok, QMessageBox::NoIcon, QString()); }

// --- lists ---------------------------------------------------------------------------

void FrmChangeAxis::CmbRPM_Click(int indice)
{
    // Set while code fills or selects the lists.
    if (CaricamentoCombo)
        return;
    QComboBox* l = CmbRPM[std::size_t(indice)];
    // The positions of all the lists are gathered so that `SceltaAmmessa` can judge the changed
    // one against the others.
    std::vector<int> posizioni;
    for (QComboBox* c : CmbRPM)
        posizioni.push_back(c->currentIndex());
    // A rejected or empty choice clears that list and leaves the model and the grid untouched.
    if (l->currentIndex() < 0 || !SceltaAmmessa(posizioni, indice)) {
        l->setCurrentIndex(-1);
        MostraRifiuto();
        return;
    }
    // The model receives the list's position and the chosen entry's index.
    modello.ScegliRpm(indice, l->currentIndex());
    Ridisegna();
}

void FrmChangeAxis::CmbTINJ_Click(int indice)
{
    if (CaricamentoCombo)
        return;
    QComboBox* l = CmbTINJ[std::size_t(indice)];
    std::vector<int> posizioni;
    for (QComboBox* c : CmbTINJ)
        posizioni.push_back(c->currentIndex());
    // Same rule as for the rpm lists.
    if (l->currentIndex() < 0 || !SceltaAmmessa(posizioni, indice)) {
        l->setCurrentIndex(-1);
        MostraRifiuto();
        return;
    }
    modello.ScegliTinj(indice, l->currentIndex());
    Ridisegna();
}

// --- buttons -------------------------------------------------------------------------

bool FrmChangeAxis::ControllaSpaziatura()
{
    // An empty report means the spacing is acceptable, so false is returned.
    const QString righe = modello.ControllaSpaziatura(Testo(1), Testo(2));
    if (righe.isEmpty())
        return false;
    // The message is the rejection text, a blank line, then the rows the model reported.
    MostraBox(Testo(13) + QStringLiteral("\r\n\r\n") + righe, QMessageBox::Ok, QMessageBox::NoIcon, QString());
    return true;
}

void FrmChangeAxis::CmdOk_Click()
{
    // Clicking a button does not change the grid's current cell, so text typed there is confirmed
    // here before it is checked and converted.
    MSFGAssi_LeaveCell(RigaCorrente(), ColonnaCorrente());
    Conferma();
}

bool FrmChangeAxis::Conferma()
{
    if (ControllaSpaziatura())
        return false;
    // Cell texts are read into the model's axes before they are taken out.
    modello.CaricaGrigliaInAssi();
    TipoAsseRpm rpm = modello.RpmDaScrivere();
    TipoAsseTinj tinj = modello.Tinj();
    // The vectors are converted on copies; on failure the globals and the window stay as they
    // were.
    TipoVettoreRpm vettoreRpm = VettoreAsseRpm;
    TipoVettoreTinj vettoreTinj = VettoreAsseTinj;
    if (!ConvertiAssi(vettoreRpm, vettoreTinj, rpm, tinj, 0))
        return false;
    // The program's axes change only when the request is taken: with the
    // slot taken the window stays open and nothing has changed.
    const bool posta = RichiediOperazione(RichiestaScriviAssi, true, [&] {
        AsseRpm = rpm;
        AsseTinj = tinj;
        VettoreAsseRpm = vettoreRpm;
        VettoreAsseTinj = vettoreTinj;
    });
    if (!posta)
        return false;
    // Ends `exec` as accepted; reached only after the request was taken.
    accept();
    return true;
}

void FrmChangeAxis::CmdDefault_Click()
{
    // Nothing happens unless the user answers Yes.
    if (MostraBox(Testo(12), QMessageBox::Yes | QMessageBox::No, QMessageBox::Question, TitoloPrincipale())
        != QMessageBox::Yes)
        return;
    // Every shipped template carries the same axes: the default one serves
    // whatever the fuel. A template that is not there is not read.
    const QString path = PathConfigDefault;
    // An empty path or a path that is not a regular file shows the not-found message and changes
    // nothing.
    if (path.isEmpty() || !QFileInfo(path).isFile()) {
        MostraBox(Lingue.Voce(360), QMessageBox::Ok);
        return;
    }
    TipoVettoreRpm vettoreRpm = VettoreAsseRpm;
    TipoVettoreTinj vettoreTinj = VettoreAsseTinj;
    // The vectors are read into copies; a failed read leaves everything as it was.
    if (!LeggiVettoriAssiDaFile(vettoreRpm, vettoreTinj, path))
        return;
    // The conversion starts from the model's current axes.
    TipoAsseRpm rpm = modello.Rpm();
    TipoAsseTinj tinj = modello.Tinj();
    // Vectors that do not convert give no default axes: nothing changes.
    if (!ConvertiAssi(vettoreRpm, vettoreTinj, rpm, tinj, -1))
        return;
    // The defaults are shown in the grid and then confirmed as OK would; if confirmation fails,
    // the window stays open with the defaults in the grid.
    InizializzaDati(rpm, tinj);
    Conferma();
}

void FrmChangeAxis::CmdAutoscale_Click(int alto, int colonna)
{
    // The spacing check runs after the question whatever the answer, and shows its report when
    // rows fail.
    AdattaScala(alto, colonna);
    ControllaSpaziatura();
}

bool FrmChangeAxis::AdattaScala(int alto, int colonna)
{
    // The question is built as text 10, the column's header caption, then text 11.
    const QString domanda = Testo(10) + MSFGAssi->horizontalHeaderItem(colonna)->text() + Testo(11);
    if (MostraBox(domanda, QMessageBox::Yes | QMessageBox::No, QMessageBox::Question, TitoloPrincipale())
        != QMessageBox::Yes)
        return false;
    modello.AdattaScala(alto, colonna);
    Ridisegna();
    return true;
}

// --- grid editing ----------------------------------------------------------------------

int FrmChangeAxis::RigaCorrente() const { return MSFGAssi->currentRow() + 1; }
int FrmChangeAxis::ColonnaCorrente() const { return MSFGAssi->currentColumn(); }

bool FrmChangeAxis::MSFGAssi_KeyPress(QKeyEvent* evento)
{
    const int r = RigaCorrente();
    const int c = ColonnaCorrente();
    // Only data cells are edited; on other cells keys are swallowed or passed on, but never change
    // text.
    const bool dati = CellaDatiAssi(r, c);
    switch (evento->key()) {
    case Qt::Key_Return:
    case Qt::Key_Enter:
        if (dati) {
            // Enter stores the text as `ControllaValore` returns it and redraws the cell.
            modello.ImpostaTesto(r, c, ControllaValore(modello.Testo(r, c), c, Separatore()));
            AggiornaCella(r, c);
        }
        // On the last model row the cursor stays; example: model row 5 is table row 4, and
        // `setCurrentCell(5, c)` selects model row 6.
        if (r >= 1 && r < RigheGrigliaAssi - 1)
            MSFGAssi->setCurrentCell(r, c); // one row down (table rows start one above)
        return true;
    case Qt::Key_Backspace:
        if (dati) {
            // Example: "1200" becomes "120", while "5" or an empty cell becomes "0".
            QString t = modello.Testo(r, c);
            if (t.size() <= 1)
                t = QStringLiteral("0");
            else
                t.chop(1);
            modello.ImpostaTesto(r, c, t);
            AggiornaCella(r, c);
        }
        return true;
    // Swallowed on press so the table ignores it; `MSFGAssi_KeyUp` clears the cell.
    case Qt::Key_Delete:
        return true; // acts on release
    default:
        break;
    }
    const QString testo = evento->text();
    // Returning false leaves arrows, paging and shortcuts to the table.
    if (testo.isEmpty() || !testo.at(0).isPrint() || (evento->modifiers() & (Qt::ControlModifier | Qt::AltModifier)))
        return false; // navigation and shortcuts: the grid's own
    const QChar ch = testo.at(0);
    // Printable keys on non-data cells are swallowed, so keyboard search cannot move the cursor.
    if (!dati)
        return true;
    QString t = modello.Testo(r, c);
    // Only ASCII digits are appended; other Unicode digits are refused.
    if (ch.isDigit() && ch.unicode() < 128) {
        t += ch;
    } else if ((ch == QLatin1Char(',') || ch == Separatore()) && c == ColonnaTinj && !t.contains(QLatin1Char(','))
               && !t.contains(Separatore())) {
        // The comma is the decimal key; the cell shows the locale's separator.
        t += Separatore();
    } else {
        return true; // refused
    }
    modello.ImpostaTesto(r, c, t);
    AggiornaCella(r, c);
    return true;
}

bool FrmChangeAxis::MSFGAssi_KeyUp(QKeyEvent* evento)
{
    // A held Delete auto-repeats; only the first, real release clears the cell.
    if (evento->key() != Qt::Key_Delete || evento->isAutoRepeat())
        return false;
    const int r = RigaCorrente();
    const int c = ColonnaCorrente();
    if (CellaDatiAssi(r, c)) {
        modello.ImpostaTesto(r, c, QString());
        AggiornaCella(r, c);
    }
    return true;
}

void FrmChangeAxis::MSFGAssi_LeaveCell(int riga, int colonna)
{
    // The model confirms the text of the cell left and returns true when the cell must be redrawn.
    if (modello.ConfermaCella(riga, colonna))
        AggiornaCella(riga, colonna);
}

void FrmChangeAxis::MSFGAssi_EnterCell(int riga, int colonna)
{
    // Table row `riga-2` is model row `riga-1`, one row up. That move emits `currentCellChanged`
    // again, so the cursor keeps climbing past empty rows. While `ColoraCelle` has the grid
    // disabled, no move happens.
    if (MSFGAssi->isEnabled() && CellaVuotaAssi(riga, colonna))
        MSFGAssi->setCurrentCell(riga - 2, colonna);
}

// --- opening -------------------------------------------------------------------------

void ApriEditorAssi(QWidget* pagina)
{
    // While any request is pending the editor does not open.
    if (RichiestaPendente != 0)
        return;
    // Built afresh at each opening; gone with its page if that goes first.
    QPointer<FrmChangeAxis> editor = new FrmChangeAxis(pagina);
    editor->exec();
    // The dialog's parent is the page, so without this delete each opening would leave a hidden
    // dialog alive until the page goes.
    delete editor.data();
}
