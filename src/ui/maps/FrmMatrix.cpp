#include "ui/maps/FrmMatrix.h"

#include "core/Globali.h"
#include "core/Lingue.h"
#include "core/ModGlobFunct.h"
#include "core/Pagine.h"
#include "cycle/Richieste.h"
#include "ecu/GuardiaAdattamento.h"
#include "ui/maps/CelleMappa.h"
#include "ui/maps/FrmChangeAxis.h"
#include "ui/maps/CambioModoMappa.h"
#include "ui/maps/ControlliMappa.h"
#include "ui/maps/IncollaBlocco.h"
#include "ui/maps/PuntoOperativo.h"
#include "core/PostElaborazione.h"
#include "core/ValoreCampo.h"
#include "ui/maps/LayoutMatrix.h"
#include "ui/shell/AnteprimaTasti.h"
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
#include <QPainter>
#include <QPainterPath>
#include <QPushButton>
#include <QStyleOptionButton>
#include <QStylePainter>

namespace {

constexpr int RigheGriglia = 24;   // header row + 23 injection-time rows
constexpr int ColonneGriglia = 25; // header column + 24 rpm columns
constexpr int32_t PaginaMatrice = 12;
constexpr int32_t PaginaCompensazioni = 8;
constexpr int TastoC = 67;
constexpr int TastoV = 86;
// Room a cell's text leaves on either side, pixels.
constexpr int MargineCella = 8;

const QString MarcatoreMatrix = QStringLiteral("[Frm_Matrix]");
const QString MarcatoreRetta = QStringLiteral("[Frm_Retta]");

QString Tag(const QWidget* w) { return w->property("Tag").toString(); }
void ImpostaTag(QWidget* w, const char* v) { w->setProperty("Tag", QString::fromLatin1(v)); }

} // namespace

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
    // The selected block stays marked while the step buttons have the focus.
    QPalette p = palette();
    for (QPalette::ColorRole r : {QPalette::Highlight, QPalette::HighlightedText})
        p.setColor(QPalette::Inactive, r, p.color(QPalette::Active, r));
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

// --- the page ------------------------------------------------------------------

FrmMatrix::FrmMatrix(QWidget* parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("FrmMatrix"));
    setWindowTitle(QStringLiteral("RPM"));
    if (!parent)
        setWindowFlags(Qt::FramelessWindowHint);
    CreaControlli();
    resize(Pixel(9645), Pixel(7710));
    InstallaAnteprimaTasti(this, [this](int codice, int shift) { TastoSu(codice, shift); });
    RegistraServizi();
    Carica();
}

FrmMatrix::~FrmMatrix()
{
    // The hooks point into this page.
    for (auto h : {&ServiziPagine::FrmMatrix_CaricaMatriceInGriglia, &ServiziPagine::FrmMatrix_CaricaGrigliaInMatrice,
                   &ServiziPagine::FrmMatrix_CaricaAssiInMatrice, &ServiziPagine::FrmMatrix_CambiaTipoGriglia,
                   &ServiziPagine::FrmMatrix_AggiornaUndo, &ServiziPagine::FrmMatrix_ReplaceUndo,
                   &ServiziPagine::FrmMatrix_AbilitaTasti, &ServiziPagine::FrmMatrix_ColoraMatriceVuota,
                   &ServiziPagine::FrmMatrix_CaricaLingua, &ServiziPagine::FrmMatrix_MappaSostituita,
                   &ServiziPagine::FrmMatrix_AggiornaCursMappa})
        Pagine.*h = nullptr;
    Pagine.FrmMatrix_VisualizzaPuntoMatrice = nullptr;
}

void FrmMatrix::CreaControlli()
{
    Shape1 = new QFrame(this);
    Shape1->setObjectName(QStringLiteral("Shape1"));
    Shape1->setFrameShape(QFrame::Box);
    Shape1->setAttribute(Qt::WA_TransparentForMouseEvents);

    GrdInj = new GrigliaMatrice(RigheGriglia, ColonneGriglia, this);
    GrdInj->setObjectName(QStringLiteral("GrdInj"));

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
    Chk64 = new CasellaGrafica(QStringLiteral("-/+ 0,5"), this);
    Chk64->setObjectName(QStringLiteral("Chk64"));

    Lblms = new QLabel(QStringLiteral("(ms)"), this);
    Lblms->setObjectName(QStringLiteral("Lblms"));
    Lblms->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    LblRpm = new QLabel(QStringLiteral("(x10 rpm)"), this);
    LblRpm->setObjectName(QStringLiteral("LblRpm"));
    LblRpm->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);

    ImgMat = new QLabel(this);
    ImgMat->setObjectName(QStringLiteral("ImgMat"));
    QPixmap rosso(64, 64);
    rosso.fill(Qt::red);
    ImgMat->setPixmap(rosso);
    ImgMat->hide();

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
    cursore = std::make_unique<CursoreMappa>(GrdInj, 1, 1);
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
    connect(GrdInj, &QTableWidget::cellClicked, this, [this] { GrdInj->setFocus(); });
    connect(CmdChgAxis, &QPushButton::clicked, this, [this] { ApriEditorAssi(this); });
}

void FrmMatrix::RegistraServizi()
{
    // The dispatcher after a map write, the calibration after its result.
    Pagine.FrmMatrix_CaricaMatriceInGriglia = [this] {
        CaricaMatriceInGriglia(GrdInj, MappaCorrezione, FattoreMappa());
        MappaNota();
    };
    Pagine.FrmMatrix_CaricaGrigliaInMatrice = [this] { CaricaGrigliaInMatrice(GrdInj, MappaCorrezione, FattoreMappa()); };
    // The connection and the offline file load call this after replacing
    // map and axes while the page is in front: the cells follow the map too,
    // so the next edit never converts cells of a map no longer held. (The
    // grid always mirrors the map between edits, so for the other callers
    // the reload changes nothing.)
    Pagine.FrmMatrix_CaricaAssiInMatrice = [this] {
        CaricaAssiInMatrice(GrdInj, AsseRpm, AsseTinj);
        CaricaMatriceInGriglia(GrdInj, MappaCorrezione, FattoreMappa());
    };
    Pagine.FrmMatrix_CambiaTipoGriglia = [this] { CambiaTipoGriglia(SchedaCorrente); };
    Pagine.FrmMatrix_AggiornaUndo = [this] { AggiornaUndo(); };
    Pagine.FrmMatrix_ReplaceUndo = [this] { ReplaceUndo(); };
    Pagine.FrmMatrix_AbilitaTasti = [this] { AbilitaTasti(); };
    Pagine.FrmMatrix_ColoraMatriceVuota = [this] { ColoraMatriceVuota(GrdInj); };
    Pagine.FrmMatrix_CaricaLingua = [this] { CaricaLingua(); };
    Pagine.FrmMatrix_MappaSostituita = [this] { MappaSostituita(); };
    Pagine.FrmMatrix_AggiornaCursMappa = [this] { AggiornaCursMappa(); };
    Pagine.FrmMatrix_VisualizzaPuntoMatrice = [this](int32_t rw, int32_t cl) { VisualizzaPuntoMatrice(rw, cl); };
}

void FrmMatrix::AggiornaCursMappa()
{
    cursore->Aggiorna(ValoreCampo(1, 50).value_or(0), ValoreCampo(1, 51).value_or(0));
    caselle->Serve();
    AggiornaPassoCorrezione();
}

void FrmMatrix::VisualizzaPuntoMatrice(int32_t, int32_t) { AggiornaBarraDaMessaggi(PctCorr); }

void FrmMatrix::Carica()
{
    caselle->marca64 = false;
    GrdInj->setColumnCount(ColonneGriglia);
    GrdInj->setRowCount(RigheGriglia);
    MatSoglie[2] = 10;
    MatSoglie[3] = 17;
    // The first undo copy is the map held now; it is not offered (Undo must
    // never send a map that was not read from this ECU).
    MappaCorrezioneUndo = MappaCorrezione;
    MappaNota();
    CaricaLingua();
}

bool FrmMatrix::UndoValido() const { return UndoDisponibile == 1 && MappaCorrezione == mappaNota; }

void FrmMatrix::MappaNota() { mappaNota = MappaCorrezione; }

// --- public procedures -----------------------------------------------------------

void FrmMatrix::CambiaTipoGriglia(int32_t idPagina)
{
    if (idPagina == PaginaMatrice)
        ColoraMatriceVuota(GrdInj);
    CaricaMatriceInGriglia(GrdInj, MappaCorrezione, FattoreMappa());
    AbilitaTasti();
}

void FrmMatrix::CaricaLingua()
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

void FrmMatrix::ColoraMatriceVuota(QTableWidget* Grd, uint32_t, uint32_t)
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
            const bool intestazione = r == 0 || c == 0;
            it->setBackground(intestazione ? p.color(QPalette::Button) : QColor(Qt::white));
            it->setForeground(intestazione ? p.color(QPalette::WindowText) : QColor(Qt::black));
        }
    if (Grd->rowCount() > 1 && Grd->columnCount() > 1)
        Grd->setCurrentCell(1, 1);
    Grd->setUpdatesEnabled(true);
}

void FrmMatrix::CaricaGrigliaInMatrice(QTableWidget* Grd, TipoMappa& MatX, int Fact) { GrigliaInMappa(Grd, MatX, Fact); }

void FrmMatrix::ModificaValoriGrigliaLibera(QTableWidget* Grd, int32_t TpyO, float Value, int Fact)
{
    OperazioneBlocco(Grd, TpyO, Value, Fact);
}

void FrmMatrix::AggiornaUndo() { AggiornaUndoMappa(); }

void FrmMatrix::ReplaceUndo()
{
    DisabilitaModifica();
    ImpostaTag(CmdUndo, "1");
    ScambiaMappaUndo();
    MappaNota();
    ScriviOAnnulla();
}

void FrmMatrix::AbilitaTasti()
{
    CmdUp->setEnabled(true);
    CmdDw->setEnabled(true);
    GrdInj->setEnabled(true);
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

void FrmMatrix::CaricaAssiInMatrice(QTableWidget* Grd, const TipoAsseRpm& rpm, const TipoAsseTinj& tinj)
{
    AssiInGriglia(Grd, rpm, tinj);
}

void FrmMatrix::CaricaMatriceInGriglia(QTableWidget* Grd, const TipoMappa& MatX, int Fact)
{
    if (!Grd)
        return;
    Grd->setUpdatesEnabled(false);
    MappaInGriglia(Grd, MatX, Fact);
    Grd->setUpdatesEnabled(true);
}

void FrmMatrix::IncollaBloccoGriglia()
{
    if (RichiestaPendente != 0)
        return;
    const QClipboard* appunti = QGuiApplication::clipboard();
    const QString testo = appunti ? appunti->text() : QString();
    const auto celle =
        LeggiBloccoIncollato(testo, GrdInj->currentRow(), GrdInj->currentColumn(), GrdInj->rowCount(),
                             GrdInj->columnCount());
    // Nothing to paste: nothing changes, nothing is written.
    if (celle.empty() || GrdInj->currentRow() < 1 || GrdInj->currentColumn() < 1)
        return;
    AggiornaUndo();
    for (const CellaIncollata& c : celle)
        if (QTableWidgetItem* it = GrdInj->item(c.riga, c.colonna))
            it->setText(QString::number(c.valore));
    CaricaGrigliaInMatrice(GrdInj, MappaCorrezione, FattoreMappa());
    ScriviOAnnulla();
}

void FrmMatrix::MappaSostituita()
{
    UndoDisponibile = 0;
    CmdUndo->setEnabled(false);
    CaricaMatriceInGriglia(GrdInj, MappaCorrezione, FattoreMappa());
    MappaNota();
}

// --- events ----------------------------------------------------------------------

void FrmMatrix::TastoSu(int codice, int shift)
{
    Chiama(Pagine.GestioneTastoF2, codice, shift);
    // The grid's own key-up, when the key was the grid's.
    if (GrdInj->hasFocus())
        GrdInj_KeyUp(codice, shift);
}

void FrmMatrix::GrdInj_KeyUp(int codice, int shift)
{
    if (shift == CtrlMask && codice == TastoC) {
        if (QClipboard* appunti = QGuiApplication::clipboard()) {
            appunti->clear();
            appunti->setText(CopiaSelezioneGriglia(GrdInj));
        }
    } else if (shift == CtrlMask && codice == TastoV) {
        IncollaBloccoGriglia();
    }
    if (codice == TastoInvio)
        InserisciValore();
}

void FrmMatrix::CmdPasso_Click(QPushButton* pulsante, int verso)
{
    if (RichiestaPendente != 0)
        return;
    if (ControllaAutoAdattamento())
        return;
    DisabilitaModifica();
    ImpostaTag(pulsante, "1");
    AggiornaUndo();
    // One press is one ECU step: half a shown unit with the fine resolution.
    const int fact = FattoreMappa();
    ModificaValoriGrigliaLibera(GrdInj, OperazioneSomma, fact == 2 ? 0.5f * verso : 1.0f * verso, fact);
    CaricaGrigliaInMatrice(GrdInj, MappaCorrezione, fact);
    ScriviOAnnulla();
}

void FrmMatrix::CmdUndo_Click()
{
    if (RichiestaPendente != 0)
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
    CaricaMatriceInGriglia(GrdInj, MappaCorrezione, FattoreMappa());
}

void FrmMatrix::InserisciValore()
{
    if (RichiestaPendente != 0)
        return;
    if (ControllaAutoAdattamento())
        return;
    // Before the dialog: a cancelled entry leaves a copy equal to the map.
    AggiornaUndo();
    const int32_t tipo = ChiediValore(GrdInj, SoglieMappa, VarianteChiamante::Mappa);
    if (tipo != NessunaOperazione) {
        const int fact = FattoreMappa();
        ModificaValoriGrigliaLibera(GrdInj, tipo, ValoreInserito, fact);
        CaricaGrigliaInMatrice(GrdInj, MappaCorrezione, fact);
        ScriviOAnnulla();
    }
    GrdInj->setFocus();
}

void FrmMatrix::DisabilitaModifica()
{
    for (QWidget* w : std::initializer_list<QWidget*>{CmdUndo, CmdUp, CmdDw, GrdInj})
        w->setEnabled(false);
}

void FrmMatrix::ScriviOAnnulla()
{
    MappaNota();
    if (RichiediOperazione(RichiestaScriviMappa, true))
        return;
    // Another request took the slot while the edit was made (the value
    // dialog lets the timers run): the edit is taken back rather than left
    // in memory unwritten.
    MappaCorrezione = MappaCorrezioneUndo;
    MappaNota();
    CaricaMatriceInGriglia(GrdInj, MappaCorrezione, FattoreMappa());
    AbilitaTasti();
}

void FrmMatrix::resizeEvent(QResizeEvent* evento)
{
    QWidget::resizeEvent(evento);
    Form_Resize();
}

bool FrmMatrix::eventFilter(QObject* oggetto, QEvent* evento)
{
    if (oggetto == CmdUndo && evento->type() == QEvent::EnabledChange && CmdUndo->isEnabled()
        && !UndoValido())
        CmdUndo->setEnabled(false);
    return QWidget::eventFilter(oggetto, evento);
}

void FrmMatrix::Form_Resize()
{
    if (inLayout)
        return;
    inLayout = true;
    const EsitoLayoutMatrix l = LayoutMatrix(Twips(width()), Twips(height()));
    const auto metti = [](QWidget* w, const QRect& r) { w->setGeometry(RettangoloPixel(r)); };
    metti(Shape1, l.Shape1);
    metti(GrdInj, l.GrdInj);
    // The size by the column width, smaller while the widest texts a cell
    // can hold would be cut.
    QFont fg = GrdInj->font();
    const QString sep = QLocale().decimalPoint();
    const QStringList campioni{QStringLiteral("-64") + sep + QStringLiteral("5"), QStringLiteral("-128"),
                               QStringLiteral("22") + sep + QStringLiteral("9")};
    for (double punti = l.puntiGriglia;; punti -= 1) {
        fg.setPointSizeF(punti);
        const QFontMetrics fm(fg);
        int largo = 0;
        for (const QString& t : campioni)
            largo = std::max(largo, fm.horizontalAdvance(t));
        if (punti <= 6 || (largo + MargineCella <= Pixel(l.larghezzaColonna) && fm.height() <= Pixel(l.altezzaRiga)))
            break;
    }
    GrdInj->setFont(fg);
    for (int c = 0; c < GrdInj->columnCount(); ++c)
        GrdInj->setColumnWidth(c, Pixel(l.larghezzaColonna));
    for (int r = 0; r < GrdInj->rowCount(); ++r)
        GrdInj->setRowHeight(r, Pixel(l.altezzaRiga));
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
        const int lato = std::max(std::min(b->width(), b->height()) - 10, 8);
        b->setIconSize(QSize(lato, lato));
    }
    ChkSIM->setIconSize(QSize(std::max(ChkSIM->height() - 6, 8), std::max(ChkSIM->height() - 6, 8)));
    for (QWidget* w : std::initializer_list<QWidget*>{Lblms, LblRpm, ChkSIM, Chk64})
        Punti(w, DimFontSchede);
    // The resolution box's caption is written smaller rather than cut.
    for (double punti = Chk64->font().pointSizeF(); punti > 6; punti -= 0.5) {
        QFont f = Chk64->font();
        f.setPointSizeF(punti);
        if (QFontMetrics(f).horizontalAdvance(Chk64->text()) + 8 <= Chk64->width()
            && QFontMetrics(f).height() <= Chk64->height()) {
            Chk64->setFont(f);
            break;
        }
    }
    Shape1->lower();
    inLayout = false;
}
