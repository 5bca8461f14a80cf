#include "ui/maps/PaginaGrigliaMappa.h"

#include "core/Dialoghi.h"
#include "core/Globali.h"
#include "core/Lingue.h"
#include "core/ModGlobFunct.h"
#include "core/Pagine.h"
#include "core/PostElaborazione.h"
#include "core/ValoreCampo.h"
#include "cycle/Richieste.h"
#include "ecu/GuardiaAdattamento.h"
#include "ui/maps/CambioModoMappa.h"
#include "ui/maps/CelleMappa.h"
#include "ui/maps/ControlliMappa.h"
#include "ui/maps/FrmChangeAxis.h"
#include "ui/maps/IncollaBlocco.h"
#include "ui/shell/AnteprimaTasti.h"
#include "ui/shell/Contrasto.h"
#include "ui/shell/FrmEnterValue.h"
#include "ui/shell/LayoutPrincipale.h"
#include "ui/shell/Twips.h"

#include <QApplication>
#include <QCheckBox>
#include <QClipboard>
#include <QFrame>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QPushButton>

namespace {

constexpr int32_t PaginaCompensazioni = 8;
constexpr int TastoC = 67;
constexpr int TastoV = 86;
// Room a cell's text leaves on either side, pixels.
constexpr int MargineCella = 8;

const QString MarcatoreMatrix = QStringLiteral("[Frm_Matrix]");
const QString MarcatoreRetta = QStringLiteral("[Frm_Retta]");
// "[Frm_Matrix]" + 14: an edit whose write lost the request slot is taken back.
constexpr int VoceModificaNonScritta = 14;
// "[Frm_Matrix]" + 16: an edit refused because another request holds the slot.
constexpr int VoceModificaRifiutata = 16;

QString Tag(const QWidget* w) { return w->property("Tag").toString(); }
void ImpostaTag(QWidget* w, const char* v) { w->setProperty("Tag", QString::fromLatin1(v)); }

} // namespace

bool PaginaGrigliaMappa::SlotLiberoOAvvisa()
{
    // A read the program posts for itself gives way to the fitter's edit.
    if (SlotLiberoPerUtente())
        return true;
    // A press that cannot go says why, rather than doing nothing.
    Beep(600, 100);
    MostraBox(Lingue.TestoSezione(MarcatoreMatrix, VoceModificaRifiutata), QMessageBox::Ok, QMessageBox::Warning,
              TitoloProgramma());
    return false;
}

// --- the grid ------------------------------------------------------------------

GrigliaMatrice::GrigliaMatrice(int righe, int colonne, QWidget* parent) : QTableWidget(righe, colonne, parent)
{
    horizontalHeader()->hide();
    verticalHeader()->hide();
    horizontalHeader()->setMinimumSectionSize(1);
    verticalHeader()->setMinimumSectionSize(1);
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    setSelectionMode(QAbstractItemView::ContiguousSelection);
    setSelectionBehavior(QAbstractItemView::SelectItems);
    setTabKeyNavigation(false);
    setWordWrap(false);
    setCornerButtonEnabled(false);
    // The selected block stays marked while the step buttons have the focus,
    // on a highlight that holds its small digits as the operating cell's red
    // does (the grid's font is smallest at the smallest window size).
    QPalette p = palette();
    const QColor testo = p.color(QPalette::Active, QPalette::HighlightedText);
    const QColor evidenza =
        StessaTintaConContrasto(p.color(QPalette::Active, QPalette::Highlight), testo, ContrastoFondoCifraPiccola);
    for (QPalette::ColorGroup g : {QPalette::Active, QPalette::Inactive}) {
        p.setColor(g, QPalette::Highlight, evidenza);
        p.setColor(g, QPalette::HighlightedText, testo);
    }
    setPalette(p);
    for (int r = 0; r < righe; ++r)
        for (int c = 0; c < colonne; ++c) {
            auto* it = new QTableWidgetItem;
            it->setTextAlignment(Qt::AlignCenter);
            // Header cells can be neither selected nor made current.
            it->setFlags(r == 0 || c == 0 ? Qt::ItemIsEnabled : Qt::ItemIsEnabled | Qt::ItemIsSelectable);
            setItem(r, c, it);
        }
}

void GrigliaMatrice::selectAll()
{
    clearSelection();
    if (rowCount() > 1 && columnCount() > 1)
        setRangeSelected(QTableWidgetSelectionRange(1, 1, rowCount() - 1, columnCount() - 1), true);
}

QModelIndex GrigliaMatrice::moveCursor(CursorAction azione, Qt::KeyboardModifiers modificatori)
{
    const QModelIndex i = QTableWidget::moveCursor(azione, modificatori);
    if (!i.isValid() || (i.row() >= 1 && i.column() >= 1))
        return i;
    return model()->index(std::max(i.row(), 1), std::max(i.column(), 1));
}

QPoint GrigliaMatrice::DentroDati(QPoint p) const
{
    if (rowCount() < 2 || columnCount() < 2)
        return p;
    const int r = rowAt(p.y()), c = columnAt(p.x());
    if (r == 0 || (r < 0 && p.y() < rowViewportPosition(1)))
        p.setY(rowViewportPosition(1) + 1);
    if (c == 0 || (c < 0 && p.x() < columnViewportPosition(1)))
        p.setX(columnViewportPosition(1) + 1);
    return p;
}

void GrigliaMatrice::mousePressEvent(QMouseEvent* e)
{
    const QPoint p = DentroDati(e->position().toPoint());
    QMouseEvent dentro(e->type(), QPointF(p), e->globalPosition(), e->button(), e->buttons(), e->modifiers());
    QTableWidget::mousePressEvent(&dentro);
    e->setAccepted(dentro.isAccepted());
}

void GrigliaMatrice::mouseMoveEvent(QMouseEvent* e)
{
    const QPoint p = DentroDati(e->position().toPoint());
    QMouseEvent dentro(e->type(), QPointF(p), e->globalPosition(), e->button(), e->buttons(), e->modifiers());
    QTableWidget::mouseMoveEvent(&dentro);
    e->setAccepted(dentro.isAccepted());
}

void GrigliaMatrice::keyPressEvent(QKeyEvent* e)
{
    // Copy and paste are the page's, on the key's release.
    if (e->matches(QKeySequence::Copy) || e->matches(QKeySequence::Paste)) {
        e->accept();
        return;
    }
    QTableWidget::keyPressEvent(e);
}

// --- the page ----------------------------------------------------------------------

PaginaGrigliaMappa::PaginaGrigliaMappa(QWidget* parent) : QWidget(parent)
{
    if (!parent)
        setWindowFlags(Qt::FramelessWindowHint);
}

PaginaGrigliaMappa::~PaginaGrigliaMappa() = default;

GrigliaMatrice* PaginaGrigliaMappa::CreaControlliMappa(int righe, int colonne, const char* nomeGriglia,
                                                       const char* testoRpm, int passoRpm, int passoTinj)
{
    Shape1 = new QFrame(this);
    Shape1->setObjectName(QStringLiteral("Shape1"));
    Shape1->setFrameShape(QFrame::Box);
    Shape1->setAttribute(Qt::WA_TransparentForMouseEvents);

    griglia = new GrigliaMatrice(righe, colonne, this);
    griglia->setObjectName(QLatin1String(nomeGriglia));

    CmdSwictMap = Pulsante("CmdSwictMap", Disegno::Retta, this);
    CmdTableComp = Pulsante("CmdTableComp", Disegno::Tabelle, this);
    CmdDw = Pulsante("CmdDw", Disegno::Giu, this);
    CmdUp = Pulsante("CmdUp", Disegno::Su, this);
    CmdUndo = Pulsante("CmdUndo", Disegno::Annulla, this);
    CmdChgAxis = Pulsante("CmdChgAxis", Disegno::Assi, this);
    // Undo is offered only while its copy belongs to the map shown: whoever
    // enables the page's controls, Undo stays off until then.
    CmdUndo->installEventFilter(this);
    CmdUndo->setEnabled(false);

    PctCorr = new PannelloBarraCorrezione(this);

    ChkSIM = new CasellaGrafica(this);
    ChkSIM->setObjectName(QStringLiteral("ChkSIM"));
    ChkSIM->setIcon(Icona(Disegno::Semplice));
    // Half a unit, written as the grid writes its halves.
    Chk64 = new CasellaGrafica(QStringLiteral("-/+ 0") + SeparatoreDecimale + QLatin1Char('5'), this);
    Chk64->setObjectName(QStringLiteral("Chk64"));

    Lblms = new QLabel(QStringLiteral("(ms)"), this);
    Lblms->setObjectName(QStringLiteral("Lblms"));
    Lblms->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    LblRpm = new QLabel(QLatin1String(testoRpm), this);
    LblRpm->setObjectName(QStringLiteral("LblRpm"));
    LblRpm->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);

    connect(CmdUp, &QPushButton::clicked, this, [this] { CmdPasso_Click(CmdUp, +1); });
    connect(CmdDw, &QPushButton::clicked, this, [this] { CmdPasso_Click(CmdDw, -1); });
    connect(CmdUndo, &QPushButton::clicked, this, [this] { CmdUndo_Click(); });
    // Matrix to line: the ECU's map becomes a line and line mode is set.
    connect(CmdSwictMap, &QPushButton::clicked, this, [] {
        if (ConsentiCambioModo(Lingue.Voce(63)))
            PassaARetta();
    });
    connect(CmdTableComp, &QPushButton::clicked, this,
            [] { Chiama(Pagine.MDIFrm_SelezioneScheda, PaginaCompensazioni); });
    // The mode boxes only mark the user's change; the page's refresh posts it.
    cursore = std::make_unique<CursoreMappa>(griglia, passoRpm, passoTinj);
    caselle = std::make_unique<CaselleModoMappa>(ChkSIM, Chk64, &BloccaEventsChk);
    // The marks are plain members: they outlive the page's hiding and are
    // posted by the refresh into an empty request slot.
    connect(ChkSIM, &QCheckBox::clicked, this, [this] {
        if (BloccaEventsChk == 0)
            caselle->marcaSim = true;
    });
    connect(Chk64, &QCheckBox::clicked, this, [this] {
        if (BloccaEventsChk == 0)
            caselle->marca64 = true;
    });
    connect(griglia, &QTableWidget::cellClicked, this, [this] { griglia->setFocus(); });
    connect(CmdChgAxis, &QPushButton::clicked, this, [this] { ApriEditorAssi(this); });
    return griglia;
}

void PaginaGrigliaMappa::Avvia()
{
    resize(Pixel(9645), Pixel(7710));
    InstallaAnteprimaTasti(this, [this](int codice, int shift) { TastoSu(codice, shift); });
}

void PaginaGrigliaMappa::AggiornaCursore()
{
    // The engine's cell only while it is read now.
    if (ValoriLiveValidi())
        cursore->Aggiorna(ValoreCampo(1, 50).value_or(0), ValoreCampo(1, 51).value_or(0));
    else
        cursore->Nascondi();
    caselle->Serve();
    AggiornaPassoCorrezione();
}

void PaginaGrigliaMappa::VisualizzaPuntoMatrice(int32_t, int32_t) { AggiornaBarraDaMessaggi(PctCorr); }

bool PaginaGrigliaMappa::UndoValido() const { return UndoDisponibile == 1 && MappaCorrezione == mappaNota; }

void PaginaGrigliaMappa::MappaNota() { mappaNota = MappaCorrezione; }

void PaginaGrigliaMappa::UndoIniziale()
{
    MappaCorrezioneUndo = MappaCorrezione;
    MappaNota();
}

// --- public procedures -----------------------------------------------------------

void PaginaGrigliaMappa::CaricaLingua()
{
    const int lingua = Lingue.IdLingua();
    const int k = Lingue.CercaMarcatore(MarcatoreMatrix, lingua);
    CmdChgAxis->setToolTip(Lingue.VoceDizionario(lingua, k + 6));
    CmdSwictMap->setToolTip(Lingue.VoceDizionario(lingua, k + 7));
    Chk64->setToolTip(Lingue.VoceDizionario(lingua, k + 8));
    ChkSIM->setToolTip(Lingue.VoceDizionario(lingua, k + 9));
    const int m = Lingue.CercaMarcatore(MarcatoreRetta, lingua);
    CmdTableComp->setToolTip(Lingue.VoceDizionario(lingua, m + 15));
}

void PaginaGrigliaMappa::ColoraGriglia(QTableWidget* Grd, const QColor& testo, const QColor& fondo,
                                       bool testoIntestazioni)
{
    if (!Grd)
        return;
    Grd->setUpdatesEnabled(false);
    const QPalette p = QApplication::palette();
    for (int r = 0; r < Grd->rowCount(); ++r)
        for (int c = 0; c < Grd->columnCount(); ++c) {
            QTableWidgetItem* it = Grd->item(r, c);
            if (!it)
                continue;
            if (r == 0 || c == 0) {
                it->setBackground(p.color(QPalette::Button));
                if (testoIntestazioni)
                    it->setForeground(p.color(QPalette::WindowText));
            } else {
                it->setBackground(fondo);
                it->setForeground(testo);
            }
        }
    if (Grd->rowCount() > 1 && Grd->columnCount() > 1)
        Grd->setCurrentCell(1, 1);
    Grd->setUpdatesEnabled(true);
}

void PaginaGrigliaMappa::ModificaValoriGrigliaLibera(QTableWidget* Grd, int32_t TpyO, float Value, int Fact)
{
    OperazioneBlocco(Grd, TpyO, Value, Fact);
}

void PaginaGrigliaMappa::AggiornaUndo() { AggiornaUndoMappa(); }

void PaginaGrigliaMappa::ReplaceUndo()
{
    DisabilitaModifica();
    ImpostaTag(CmdUndo, "1");
    RicordaPrima();
    ScambiaMappaUndo();
    MappaNota();
    ScriviOAnnulla();
}

void PaginaGrigliaMappa::AbilitaTasti()
{
    CmdUp->setEnabled(true);
    CmdDw->setEnabled(true);
    griglia->setEnabled(true);
    CmdUndo->setEnabled(UndoValido());
    if (Tag(CmdUp) == QLatin1String("1")) {
        CmdUp->setFocus();
        ImpostaTag(CmdUp, "0");
    }
    if (Tag(CmdDw) == QLatin1String("1")) {
        CmdDw->setFocus();
        ImpostaTag(CmdDw, "0");
    }
    if (Tag(CmdUndo) == QLatin1String("1")) {
        // Not Undo itself: Enter must not undo again.
        CmdDw->setFocus();
        ImpostaTag(CmdUndo, "0");
    }
}

void PaginaGrigliaMappa::IncollaBloccoGriglia()
{
    if (!SlotLiberoOAvvisa())
        return;
    const QClipboard* appunti = QGuiApplication::clipboard();
    const QString testo = appunti ? appunti->text() : QString();
    const auto celle = LeggiBloccoIncollato(testo, griglia->currentRow(), griglia->currentColumn(),
                                            griglia->rowCount(), griglia->columnCount());
    // Nothing to paste: nothing changes (no re-interpolation of the
    // samples), nothing is written.
    if (celle.empty() || griglia->currentRow() < 1 || griglia->currentColumn() < 1)
        return;
    RicordaPrima();
    AggiornaUndo();
    for (const CellaIncollata& c : celle)
        if (QTableWidgetItem* it = griglia->item(c.riga, c.colonna))
            it->setText(QString::number(c.valore));
    CaricaGrigliaInMatrice(griglia, MappaCorrezione, FattoreMappa());
    ScriviOAnnulla();
}

void PaginaGrigliaMappa::MappaSostituita()
{
    UndoDisponibile = 0;
    CmdUndo->setEnabled(false);
    CaricaMatriceInGriglia(griglia, MappaCorrezione, FattoreMappa());
    MappaNota();
}

// --- events ----------------------------------------------------------------------

void PaginaGrigliaMappa::TastoSu(int codice, int shift)
{
    Chiama(Pagine.GestioneTastoF2, codice, shift);
    if (griglia->hasFocus())
        TastoGrigliaSu(codice, shift);
}

void PaginaGrigliaMappa::TastoGrigliaSu(int codice, int shift)
{
    if (shift == CtrlMask && codice == TastoC) {
        if (QClipboard* appunti = QGuiApplication::clipboard()) {
            appunti->clear();
            appunti->setText(CopiaSelezioneGriglia(griglia));
        }
    } else if (shift == CtrlMask && codice == TastoV) {
        IncollaBloccoGriglia();
    }
    if (codice == TastoInvio)
        InserisciValore();
}

void PaginaGrigliaMappa::PreparaPasso(int) {}

void PaginaGrigliaMappa::CmdPasso_Click(QPushButton* pulsante, int verso)
{
    if (!SlotLiberoOAvvisa())
        return;
    if (ControllaAutoAdattamento())
        return;
    DisabilitaModifica();
    ImpostaTag(pulsante, "1");
    PreparaPasso(verso);
    // One press is one ECU step: half a shown unit with the fine resolution.
    const int fact = FattoreMappa();
    ApplicaOperazione(OperazioneSomma, fact == 2 ? 0.5f * verso : 1.0f * verso, fact);
}

void PaginaGrigliaMappa::CmdUndo_Click()
{
    if (!SlotLiberoOAvvisa())
        return;
    if (!UndoValido()) {
        // The map was replaced since: the copy belongs to another map.
        UndoDisponibile = 0;
        CmdUndo->setEnabled(false);
        return;
    }
    if (ControllaAutoAdattamento())
        return;
    ReplaceUndo();
    CaricaMatriceInGriglia(griglia, MappaCorrezione, FattoreMappa());
}

std::optional<int32_t> PaginaGrigliaMappa::ChiediOperazione()
{
    if (!SlotLiberoOAvvisa())
        return std::nullopt;
    if (ControllaAutoAdattamento())
        return std::nullopt;
    // No undo copy yet: a cancelled entry keeps the Undo of the edit before,
    // and the copy is taken of the map as it stands when a value comes back
    // (a connection meanwhile has read another).
    return ChiediValore(griglia, SoglieMappa, VarianteChiamante::Mappa);
}

void PaginaGrigliaMappa::ApplicaOperazione(int32_t tipo, float valore, int fact)
{
    RicordaPrima();
    AggiornaUndo();
    ModificaValoriGrigliaLibera(griglia, tipo, valore, fact);
    CaricaGrigliaInMatrice(griglia, MappaCorrezione, fact);
    ScriviOAnnulla();
}

void PaginaGrigliaMappa::DisabilitaModifica()
{
    for (QWidget* w : std::initializer_list<QWidget*>{CmdUndo, CmdUp, CmdDw, griglia})
        w->setEnabled(false);
}

void PaginaGrigliaMappa::RicordaPrima()
{
    prima = {MappaCorrezione, MappaCorrezioneUndo, UndoDisponibile, mappaNota};
}

void PaginaGrigliaMappa::ScriviOAnnulla()
{
    MappaNota();
    if (RichiediOperazioneUtente(RichiestaScriviMappa, true))
        return;
    // Another request took the slot while the edit was made (the value
    // dialog and the adaptivity warning let the timers run): the edit is
    // taken back rather than left in memory unwritten, and the fitter is
    // told. Nothing has run since the edit, so the map still holds what it
    // produced: map, undo copy and Undo go back to what they were before it.
    // A map that a connection read while the dialog was open is the one
    // kept, since the edit began from it.
    MappaCorrezione = prima.mappa;
    MappaCorrezioneUndo = prima.undo;
    UndoDisponibile = prima.undoDisponibile;
    mappaNota = prima.nota;
    CaricaMatriceInGriglia(griglia, MappaCorrezione, FattoreMappa());
    AbilitaTasti();
    Beep(600, 100);
    MostraBox(Lingue.TestoSezione(MarcatoreMatrix, VoceModificaNonScritta), QMessageBox::Ok, QMessageBox::Warning,
              TitoloProgramma());
}

void PaginaGrigliaMappa::resizeEvent(QResizeEvent* evento)
{
    QWidget::resizeEvent(evento);
    Form_Resize();
}

bool PaginaGrigliaMappa::eventFilter(QObject* oggetto, QEvent* evento)
{
    if (oggetto == CmdUndo && evento->type() == QEvent::EnabledChange && CmdUndo->isEnabled()
        && !UndoValido())
        CmdUndo->setEnabled(false);
    return QWidget::eventFilter(oggetto, evento);
}

void PaginaGrigliaMappa::Disponi(const PostiPaginaMappa& l, const QStringList& campioni)
{
    if (inLayout)
        return;
    inLayout = true;
    const auto metti = [](QWidget* w, const QRect& r) { w->setGeometry(RettangoloPixel(r)); };
    metti(Shape1, l.Shape1);
    metti(griglia, l.griglia);
    QFont fg = griglia->font();
    for (double punti = l.puntiGriglia;; punti -= 1) {
        fg.setPointSizeF(punti);
        const QFontMetrics fm(fg);
        int largo = 0;
        for (const QString& t : campioni)
            largo = std::max(largo, fm.horizontalAdvance(t));
        if (punti <= 6 || (largo + MargineCella <= Pixel(l.larghezzaColonna) && fm.height() <= Pixel(l.altezzaRiga)))
            break;
    }
    griglia->setFont(fg);
    for (int c = 0; c < griglia->columnCount(); ++c)
        griglia->setColumnWidth(c, Pixel(l.larghezzaColonna));
    for (int r = 0; r < griglia->rowCount(); ++r)
        griglia->setRowHeight(r, Pixel(l.altezzaRiga));
    metti(Lblms, l.Lblms);
    metti(LblRpm, l.LblRpm);
    metti(CmdSwictMap, l.CmdSwictMap);
    metti(CmdTableComp, l.CmdTableComp);
    metti(CmdDw, l.CmdDw);
    metti(CmdUp, l.CmdUp);
    metti(CmdUndo, l.CmdUndo);
    metti(PctCorr, l.PctCorr);
    metti(ChkSIM, l.ChkSIM);
    metti(Chk64, l.Chk64);
    metti(CmdChgAxis, l.CmdChgAxis);
    for (QPushButton* b : {CmdSwictMap, CmdTableComp, CmdDw, CmdUp, CmdUndo, CmdChgAxis}) {
        // Small buttons keep less margin round their picture, so that it stays readable.
        const int lato0 = std::min(b->width(), b->height());
        const int lato = std::max(lato0 - std::max(6, lato0 / 5), 8);
        b->setIconSize(QSize(lato, lato));
    }
    ChkSIM->setIconSize(QSize(std::max(ChkSIM->height() - 6, 8), std::max(ChkSIM->height() - 6, 8)));
    for (QWidget* w : std::initializer_list<QWidget*>{ChkSIM, Chk64})
        Punti(w, DimFontSchede);
    // The unit captions stand in the strip above the grid and the resolution
    // box's caption in its box: each is written smaller rather than cut.
    for (QLabel* e : {Lblms, LblRpm})
        Punti(e, PuntiCheEntrano(e->font(), e->text(), e->width(), e->height(),
                                 DimFontSchede > 0 ? DimFontSchede : e->font().pointSizeF()));
    Punti(Chk64, PuntiCheEntrano(Chk64->font(), Chk64->text(), Chk64->RettangoloTesto().width(),
                                 Chk64->height(), Chk64->font().pointSizeF()));
    Shape1->lower();
    inLayout = false;
}
