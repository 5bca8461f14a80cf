/*
 * Shows four compensation tables as two-row grids (axis values over percentages) and lets the user
 * step, type, enable and fill them, then sends each edited table to the ECU. Other pages reach the
 * page through the hooks it registers in Pagine: refresh from the message copies, captions, and
 * the live markers that point at the engine's present column. Edits only mark a table in
 * DaScrivere. A 100 ms timer posts one write request at a time and reloads that table from its
 * message once the request has run. A table with local edits, one in flight, or one being stepped
 * by a held key is never overwritten by a refresh.
 */
#include "ui/tuning/FrmCompensa.h"

#include "core/Dialoghi.h"
#include "core/Globali.h"
#include "core/Lingue.h"
#include "core/Pagine.h"
#include "core/Tempo.h"
#include "core/ValoreCampo.h"
#include "cycle/Richieste.h"
#include "ecu/ErroriCompensazioni.h"
#include "ecu/GuardiaAdattamento.h"
#include "ecu/Mappa.h"
#include "files/Archivio.h"
#include "ui/shell/AnteprimaTasti.h"
#include "ui/shell/FrmEnterValue.h"
#include "ui/shell/FrmSelezAlim.h"
#include "ui/shell/ListaLeggera.h"
#include "ui/shell/Twips.h"
#include "ui/shell/ListaChiusa.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QFocusEvent>
#include <QGroupBox>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QPainter>
#include <QPainterPath>
#include <QPushButton>
#include <QStyle>
#include <QTableWidget>
#include <QTimer>
#include <algorithm>

namespace {

// Point size of the page font; it is set before the controls are built so every child inherits it.
constexpr double PuntiProgetto = 8.25;
const QColor GialloChiaro(255, 255, 128);
const QColor GialloSelezione(255, 255, 0);

// Object names per table index t, the same index as Cornici, Caselle, Griglie and Marcatori.
constexpr const char* NomiGriglie[NumeroTabelle] = {"GrdTemp", "GrdTempRid", "GrdPres", "GrdSmag"};
constexpr const char* NomiCaselle[NumeroTabelle] = {"ChkGrdTemp", "ChkGrdTempRid", "ChkGrdPres", "ChkGrdSmag"};
constexpr const char* NomiCornici[NumeroTabelle] = {"FrmGrdTemp", "FrmGrdTempRid", "FrmGrdPres", "FrmGrdSmag"};
constexpr const char* NomiMarcatori[NumeroTabelle] = {"PctGrdTemp", "PctGrdTempRid", "PctGrdPres", "PctGrdSmag"};

// The markers are refreshed in this order.
constexpr int OrdineMarcatori[NumeroTabelle] = {TabTempRid, TabTempGas, TabPressione, TabSmagrimento};

// Paints the widget's own ground: autofill plus the Window and Button roles, so frames, boxes,
// buttons and labels all take the colour.
void Colora(QWidget* w, const QColor& sfondo)
{
    w->setAutoFillBackground(true);
    QPalette p = w->palette();
    p.setColor(QPalette::Window, sfondo);
    p.setColor(QPalette::Button, sfondo);
    w->setPalette(p);
}

// The live marker: a small red arrow pointing down at the column.
QPixmap DisegnaMarcatore(int lato)
{
    // The half-pixel offsets keep the 1-pixel outline inside the pixmap: for lato 10 the arrow
    // runs (0.5,0.5), (9.5,0.5), (5,9.5).
    QPixmap p(lato, lato);
    p.fill(Qt::transparent);
    QPainter g(&p);
    g.setRenderHint(QPainter::Antialiasing);
    QPainterPath freccia;
    freccia.moveTo(0.5, 0.5);
    freccia.lineTo(lato - 0.5, 0.5);
    freccia.lineTo(lato / 2.0, lato - 0.5);
    freccia.closeSubpath();
    g.setPen(QPen(Qt::black, 1));
    g.setBrush(QColor(220, 0, 0));
    g.drawPath(freccia);
    return p;
}

} // namespace

FrmCompensa::FrmCompensa(QWidget* parent) : PaginaPopup(parent)
{
    setObjectName(QStringLiteral("FrmCompensa"));
    QFont f = font();
    f.setPointSizeF(PuntiProgetto);
    setFont(f);
    // Kept as a callable, so the restore button opens the modal supply choice only through this
    // member.
    MostraSelezAlim = [this] {
        FrmSelezAlim dialogo(window());
        dialogo.exec();
    };
    CreaControlli();
    // The repetition timer steps a held key and is only started from the key handler; the write
    // timer polls for pending writes for the page's whole life.
    timerRipetizione = new QTimer(this);
    timerRipetizione->setInterval(IntervalloRipetizione_ms);
    connect(timerRipetizione, &QTimer::timeout, this, &FrmCompensa::Passo);
    timerScritture = new QTimer(this);
    timerScritture->setInterval(100);
    connect(timerScritture, &QTimer::timeout, this, &FrmCompensa::ControllaScritture);
    timerScritture->start();
    // The content's design size in pixels, plus the title bar and a border on each side.
    resize(Pixel(LarghezzaCompensa) + 2 * Bordo, Pixel(AltezzaCompensa) + AltezzaTitolo + 2 * Bordo);
    // Key releases are seen here before any child gets them, which is how a held step ends
    // wherever the focus is.
    InstallaAnteprimaTasti(this, [this](int codice, int shift) { TastoSu(codice, shift); });
    // Registered last, so no outside call reaches the page before its controls exist.
    RegistraServizi();
}

FrmCompensa::~FrmCompensa()
{
    // The hooks capture this page; clearing them keeps later calls through Pagine off a destroyed
    // object.
    Pagine.FrmCompensa_CaricaLingua = nullptr;
    Pagine.FrmCompensa_AggiornaTabelledaVettori = nullptr;
    Pagine.FrmCompensa_VisualizzaPuntoTabella = nullptr;
    Pagine.FrmCompensa_Aggiorna = nullptr;
}

void FrmCompensa::RegistraServizi()
{
    Pagine.FrmCompensa_CaricaLingua = [this] { CaricaLingua(); };
    Pagine.FrmCompensa_AggiornaTabelledaVettori = [this] { AggiornaTabelledaVettori(); };
    Pagine.FrmCompensa_VisualizzaPuntoTabella = [this] { VisualizzaPuntoTabella(); };
    // Aggiorna is only another name for the same refresh.
    Pagine.FrmCompensa_Aggiorna = [this] { AggiornaTabelledaVettori(); };
}

void FrmCompensa::CreaControlli()
{
    QWidget* c = Contenuto();
    // One pixmap is drawn and shared by all four markers.
    const QPixmap marcatore = DisegnaMarcatore(Pixel(LatoMarcatore));
    for (int t = 0; t < NumeroTabelle; ++t) {
        auto* cornice = new QGroupBox(c);
        cornice->setObjectName(QLatin1String(NomiCornici[t]));
        Cornici[t] = cornice;

        auto* casella = new QCheckBox(cornice);
        casella->setObjectName(QLatin1String(NomiCaselle[t]));
        // clicked fires only for the user's toggle, not for setChecked.
        connect(casella, &QCheckBox::clicked, this, [this, t] { ChkGrd_Click(t); });
        Caselle[t] = casella;

        auto* g = new QTableWidget(2, ColonneGriglia, cornice);
        g->setObjectName(QLatin1String(NomiGriglie[t]));
        g->horizontalHeader()->hide();
        g->verticalHeader()->hide();
        g->setEditTriggers(QAbstractItemView::NoEditTriggers);
        g->setSelectionMode(QAbstractItemView::NoSelection);
        g->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        g->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        g->setTabKeyNavigation(false);
        const QColor faccia = palette().color(QPalette::Button);
        const QColor fondo = palette().color(QPalette::Base);
        for (int r = 0; r < 2; ++r)
            for (int col = 0; col < ColonneGriglia; ++col) {
                auto* it = new QTableWidgetItem;
                it->setForeground(Qt::black);
                if (col == 0) {
                    // Column 0 holds captions: the table's unit over "%", bold, enabled but not
                    // selectable.
                    it->setText(r == 0 ? QLatin1String(Definizione(t).unita) : QStringLiteral("%"));
                    it->setTextAlignment(r == 0 ? (Qt::AlignRight | Qt::AlignVCenter) : Qt::AlignCenter);
                    it->setBackground(faccia);
                    it->setFlags(Qt::ItemIsEnabled);
                    QFont grassetto = it->font();
                    grassetto.setBold(true);
                    it->setFont(grassetto);
                } else {
                    it->setText(QStringLiteral("0"));
                    it->setTextAlignment(r == 0 ? (Qt::AlignRight | Qt::AlignVCenter) : Qt::AlignCenter);
                    // Axis cells take the button face and percentage cells the base colour;
                    // TogliEvidenza and the cell-change handler restore these same colours.
                    it->setBackground(r == 0 ? faccia : fondo);
                }
                g->setItem(r, col, it);
            }
        // Starting widths in twips; Form_Resize replaces them with the layout's.
        g->setColumnWidth(0, Pixel(840));
        for (int col = 1; col < ColonneGriglia; ++col)
            g->setColumnWidth(col, Pixel(585));
        // Focus and step keys for the grid are handled in eventFilter.
        g->installEventFilter(this);
        connect(g, &QTableWidget::currentCellChanged, this, [this, t, g](int r, int col, int r0, int c0) {
            // Moving onto a caption moves on to column 1 of the same row, which raises this signal
            // again for the real cell.
            if (col == 0 && r >= 0) {
                // The label column is not a cell of the table.
                g->setCurrentCell(r, 1);
                return;
            }
            // Clears the yellow from the cell being left, since only the current cell may carry
            // it.
            if (r0 >= 0 && c0 > 0 && g->item(r0, c0))
                g->item(r0, c0)->setBackground(palette().color(r0 > 0 ? QPalette::Base : QPalette::Button));
            if (g->hasFocus())
                Evidenzia(t);
        });
        Griglie[t] = g;

        auto* m = new QLabel(cornice);
        m->setObjectName(QLatin1String(NomiMarcatori[t]));
        m->setPixmap(marcatore);
        // Clicks pass through the arrow to the grid below it.
        m->setAttribute(Qt::WA_TransparentForMouseEvents);
        Marcatori[t] = m;
    }

    QGroupBox* smag = Cornici[TabSmagrimento];
    Colora(smag, GialloChiaro);
    Colora(Caselle[TabSmagrimento], GialloChiaro);
    CmbSmagAcc = new ListaLeggera(smag);
    CmbSmagAcc->setObjectName(QStringLiteral("CmbSmagAcc"));
    for (int i = 1; i <= 32; ++i)
        CmbSmagAcc->addItem(QString::number(i));
    // No count is shown until a message supplies one.
    CmbSmagAcc->setCurrentIndex(-1);
    CmbSmagAcc->setFocusPolicy(Qt::StrongFocus);
    // Events that EventoCheCambiaListaChiusa picks are swallowed before the list sees them.
    CmbSmagAcc->installEventFilter(this);
    // activated fires only for a user choice, so the list being filled from the message never
    // starts a write.
    connect(CmbSmagAcc, &QComboBox::activated, this, [this](int) { CmbSmagAcc_Click(); });
    CmdAutoMinMaxSmagTInj = new QPushButton(smag);
    CmdAutoMinMaxSmagTInj->setObjectName(QStringLiteral("CmdAutoMinMaxSmagTInj"));
    connect(CmdAutoMinMaxSmagTInj, &QPushButton::clicked, this, &FrmCompensa::CmdAutoMinMaxSmagTInj_Click);
    CmdAutoMinMaxSmagPerc = new QPushButton(smag);
    CmdAutoMinMaxSmagPerc->setObjectName(QStringLiteral("CmdAutoMinMaxSmagPerc"));
    connect(CmdAutoMinMaxSmagPerc, &QPushButton::clicked, this, &FrmCompensa::CmdAutoMinMaxSmagPerc_Click);

    CmdRipristinaTutto = new QPushButton(c);
    CmdRipristinaTutto->setObjectName(QStringLiteral("CmdRipristinaTutto"));
    CmdRipristinaTutto->setIcon(style()->standardIcon(QStyle::SP_BrowserReload));
    Colora(CmdRipristinaTutto, GialloChiaro);
    connect(CmdRipristinaTutto, &QPushButton::clicked, this, &FrmCompensa::CmdRipristinaTutto_Click);
    LblRipristina = new QLabel(c);
    LblRipristina->setObjectName(QStringLiteral("LblRipristina"));
    LblRipristina->setTextFormat(Qt::PlainText);
    Colora(LblRipristina, GialloChiaro);
}

// --- captions, refresh, markers ------------------------------------------------

void FrmCompensa::CaricaLingua()
{
    // The page's section in the dictionary: offsets 1 to 4 are the frame titles by table, 5 the
    // box caption shared by all tables, 7 and 8 the fill buttons, 9 the restore caption.
    const int k = Lingue.CercaMarcatore(MarcatoreCompensa, 0);
    const int lingua = Lingue.IdLingua();
    auto testo = [&](int off) { return Lingue.VoceDizionario(lingua, k + off); };
    for (int t = 0; t < NumeroTabelle; ++t) {
        Cornici[t]->setTitle(testo(1 + t));
        Caselle[t]->setText(testo(5));
    }
    CmdAutoMinMaxSmagTInj->setText(testo(7));
    CmdAutoMinMaxSmagPerc->setText(testo(8));
    LblRipristina->setText(testo(9));
}

void FrmCompensa::AggiornaTabelledaVettori()
{
    // The hourglass stays up only for the length of the refresh.
    Chiama(Pagine.MDIFrm_Clessidra, true);
    for (int t = 0; t < NumeroTabelle; ++t)
        if (!DaScrivere[t] && InScrittura != t && tabellaRipetizione != t)
            AggiornaTabella(t);
    Chiama(Pagine.MDIFrm_Clessidra, false);
}

void FrmCompensa::AggiornaTabella(int tabella)
{
    const int n = Definizione(tabella).messaggio;
    // No message for this table yet: the grid keeps its texts.
    if (n >= static_cast<int>(Messaggi.size()))
        return;
    const Messaggio& m = Messaggi[n];
    TestiTabella testi;
    // A message that yields no texts leaves the grid as it is.
    if (!TestiDaMessaggio(tabella, m, testi))
        return;
    for (int k = 0; k < PuntiTabella; ++k) {
        ImpostaCella(tabella, 0, k + 1, testi.asse[k]);
        ImpostaCella(tabella, 1, k + 1, testi.percento[k]);
    }
    // Raised while the box and the count follow the message, so their handlers ignore any change
    // made here.
    Aggiornamento = true;
    Caselle[tabella]->setChecked(AbilitazioneDaMessaggio(m));
    if (tabella == TabSmagrimento)
        SelezionaConteggio();
    Aggiornamento = false;
}

void FrmCompensa::SelezionaConteggio()
{
    // Cleared first, so a message with no last value shows no count; a value the list lacks makes
    // findText return -1, which also shows none.
    CmbSmagAcc->setCurrentIndex(-1);
    const int n = Definizione(TabSmagrimento).messaggio;
    if (n >= static_cast<int>(Messaggi.size()))
        return;
    if (const auto ultimo = UltimoValore(Messaggi[n]))
        CmbSmagAcc->setCurrentIndex(CmbSmagAcc->findText(QString::number(*ultimo)));
}

void FrmCompensa::VisualizzaPuntoTabella()
{
    // A marker shows where the engine is now: none without a reading.
    const bool vivi = ValoriLiveValidi();
    for (int t : OrdineMarcatori) {
        // Visibility changes only when it differs, to avoid needless show and hide work on each
        // refresh.
        if (Marcatori[t]->isHidden() == vivi)
            Marcatori[t]->setVisible(vivi);
        const std::optional<int32_t> v = ValoreCampo(MsgLive, CampoMarcatore(t));
        // A missing field places the marker as if the value were 0.
        const int k = ColonnaMarcatore(t, v.value_or(0));
        Marcatori[t]->move(Pixel(SinistraMarcatore(layout, k)), Pixel(layout.altoMarcatore));
        // Raised each time so the arrow stays above the grid it points into.
        Marcatori[t]->raise();
    }
}

// --- layout ------------------------------------------------------------------

void FrmCompensa::resizeEvent(QResizeEvent* evento)
{
    PaginaPopup::resizeEvent(evento);
    Form_Resize();
}

void FrmCompensa::Form_Resize()
{
    // Placing the children can bring the page back here; the flag stops that nested pass.
    if (inLayout)
        return;
    inLayout = true;
    // The design height, or less while the page area is lower: the pop-up
    // never runs past the page, and the frames share what it has.
    layout = LayoutCompensa(Twips(Contenuto()->width()), std::min(AltezzaCompensa, Twips(Contenuto()->height())));
    for (int t = 0; t < NumeroTabelle; ++t) {
        Cornici[t]->setGeometry(RettangoloPixel(layout.cornici[t]));
        Caselle[t]->setGeometry(RettangoloPixel(layout.casella));
        QTableWidget* g = Griglie[t];
        g->setGeometry(RettangoloPixel(layout.griglia));
        g->setColumnWidth(0, Pixel(layout.larghezzaColonna0));
        for (int col = 1; col < ColonneGriglia; ++col)
            g->setColumnWidth(col, Pixel(layout.larghezzaColonna));
        for (int r = 0; r < 2; ++r)
            g->setRowHeight(r, Pixel(layout.altezzaRiga));
        Marcatori[t]->resize(Pixel(LatoMarcatore), Pixel(LatoMarcatore));
        Marcatori[t]->move(Pixel(SinistraMarcatore(layout, 0)), Pixel(layout.altoMarcatore));
        Marcatori[t]->raise();
    }
    CmbSmagAcc->setGeometry(RettangoloPixel(layout.conteggio));
    CmdAutoMinMaxSmagTInj->setGeometry(RettangoloPixel(layout.riempiAsse));
    CmdAutoMinMaxSmagPerc->setGeometry(RettangoloPixel(layout.riempiPercento));
    CmdRipristinaTutto->setGeometry(RettangoloPixel(layout.ripristina));
    // The icon leaves 4 pixels on each side of the button.
    CmdRipristinaTutto->setIconSize(CmdRipristinaTutto->size() - QSize(8, 8));
    LblRipristina->setGeometry(RettangoloPixel(layout.etichettaRipristina));
    inLayout = false;
}

// --- window events ---------------------------------------------------------------

void FrmCompensa::showEvent(QShowEvent* evento)
{
    PaginaPopup::showEvent(evento);
    // Each show reloads the grids from the message copies, so they never open with values from an
    // earlier run.
    AggiornaTabelledaVettori();
    if (Pagine.MDIFrm_Icona)
        setWindowIcon(Pagine.MDIFrm_Icona());
    setWindowTitle(Lingue.Voce(0) + VersioneProgramma);
}

void FrmCompensa::hideEvent(QHideEvent* evento)
{
    FineRipetizione();
    PaginaPopup::hideEvent(evento);
}

void FrmCompensa::changeEvent(QEvent* evento)
{
    // Losing activation ends a held step too, since the key release will never reach this page.
    if (evento->type() == QEvent::ActivationChange && !isActiveWindow())
        FineRipetizione();
    PaginaPopup::changeEvent(evento);
}

bool FrmCompensa::QueryUnload(bool daUtente)
{
    // A held step is ended and written before anything else; the main form is re-enabled on either
    // path.
    FineRipetizione();
    Chiama(Pagine.MDIFrm_AbilitaDisabilitaForm, true);
    // Only a user close waits, switches the main page and hides; any other close gets false back.
    if (!daUtente)
        return false;
    AttesaUsec(10'000);
    // The line page when the map is in line mode; otherwise the full matrix.
    Chiama(Pagine.MDIFrm_SelezioneScheda, (MatSoglie[15] & 0x04) ? 6 : 12);
    hide();
    return true;
}

bool FrmCompensa::eventFilter(QObject* oggetto, QEvent* evento)
{
    if (oggetto == CmbSmagAcc && EventoCheCambiaListaChiusa(oggetto, evento))
        return true;
    // Finds which grid the event belongs to; events for anything else go to the base class.
    int t = -1;
    for (int i = 0; i < NumeroTabelle; ++i)
        if (oggetto == Griglie[i])
            t = i;
    if (t < 0)
        return PaginaPopup::eventFilter(oggetto, evento);
    switch (evento->type()) {
    case QEvent::FocusIn:
        Evidenzia(t);
        break;
    case QEvent::FocusOut:
        // Leaving a grid ends a step and writes it before the yellow is removed.
        FineRipetizione();
        TogliEvidenza(t);
        break;
    case QEvent::KeyPress: {
        auto* k = static_cast<QKeyEvent*>(evento);
        // SegnoTasto gives +1 or -1 for a step key; 0 lets the key go on to normal grid
        // navigation.
        const int segno = SegnoTasto(k->key());
        if (segno == 0)
            break;
        // Repeats are swallowed: while the key is held, the timer makes the steps.
        if (k->isAutoRepeat() || RipetizioneAttiva() || inGuardia)
            return true; // the held key is stepped by the timer
        // The guard's question waits with events running: a key pressed
        // meanwhile must not ask again.
        inGuardia = true;
        const bool abbandona = ControllaAutoAdattamento();
        inGuardia = false;
        if (abbandona)
            return true;
        // A step key on a caption or with no cell is swallowed without stepping.
        if (Griglie[t]->currentColumn() < 1 || Griglie[t]->currentRow() < 0)
            return true;
        tabellaRipetizione = t;
        piuRipetizione = segno > 0;
        // The shift step is taken only for Shift alone; with Ctrl or Alt added it is a plain step.
        shiftRipetizione = (k->modifiers() & (Qt::ShiftModifier | Qt::ControlModifier | Qt::AltModifier))
                           == Qt::ShiftModifier;
        // One step at once, so a tap moves the value by one step, and a hold adds one more step
        // per timer interval until release.
        Passo();
        timerRipetizione->start();
        return true;
    }
    default:
        break;
    }
    return PaginaPopup::eventFilter(oggetto, evento);
}

void FrmCompensa::TastoSu(int codice, int shift)
{
    // Any release ends a held step (the write goes out then).
    FineRipetizione();
    // Every release also goes to the shared F2 handling; only Enter on a focused grid opens the
    // value entry.
    Chiama(Pagine.GestioneTastoF2, codice, shift);
    if (codice != TastoInvio)
        return;
    QWidget* fuoco = QApplication::focusWidget();
    for (int t = 0; t < NumeroTabelle; ++t)
        if (fuoco == Griglie[t]) {
            InserisciValore(t);
            return;
        }
}

// --- highlight -------------------------------------------------------------------

void FrmCompensa::Evidenzia(int tabella)
{
    QTableWidget* g = Griglie[tabella];
    const int r = g->currentRow(), c = g->currentColumn();
    // A caption cell or no cell: nothing is marked or recorded.
    if (c <= 0 || r < 0)
        return;
    g->item(r, c)->setBackground(GialloSelezione);
    g->item(r, c)->setForeground(Qt::black);
    // The marked cell is recorded; TogliEvidenza resets all three to -1.
    TabellaSelezionata = tabella;
    RigaSelezionata = r;
    ColonnaSelezionata = c;
}

void FrmCompensa::TogliEvidenza(int tabella)
{
    QTableWidget* g = Griglie[tabella];
    const int r = g->currentRow(), c = g->currentColumn();
    if (c <= 0 || r < 0)
        return;
    g->item(r, c)->setBackground(palette().color(r > 0 ? QPalette::Base : QPalette::Button));
    g->item(r, c)->setForeground(Qt::black);
    TabellaSelezionata = RigaSelezionata = ColonnaSelezionata = -1;
}

// --- cell editing ------------------------------------------------------------------

TestiTabella FrmCompensa::TestiGriglia(int tabella) const
{
    TestiTabella testi;
    for (int k = 0; k < PuntiTabella; ++k) {
        // Data columns 1 to PuntiTabella, as texts, for both rows.
        testi.asse[k] = Griglie[tabella]->item(0, k + 1)->text();
        testi.percento[k] = Griglie[tabella]->item(1, k + 1)->text();
    }
    return testi;
}

void FrmCompensa::ImpostaCella(int tabella, int riga, int colonna, const QString& testo)
{
    // Writes only a changed text, and skips a cell that has no item.
    if (QTableWidgetItem* it = Griglie[tabella]->item(riga, colonna); it && it->text() != testo)
        it->setText(testo);
}

Vicini FrmCompensa::ViciniCella(int tabella, int riga, int colonna) const
{
    Vicini v;
    // Only the axis row has neighbours; for a percentage cell both stay unset.
    if (riga != 0)
        return v;
    const QTableWidget* g = Griglie[tabella];
    if (colonna + 1 < ColonneGriglia)
        v.destro = ValoreCella(tabella, 0, g->item(0, colonna + 1)->text());
    // Column 0 is a caption, so a cell in column 1 gets only its right neighbour.
    if (colonna - 1 >= 1)
        v.sinistro = ValoreCella(tabella, 0, g->item(0, colonna - 1)->text());
    return v;
}

bool FrmCompensa::RipetizioneAttiva() const { return tabellaRipetizione >= 0; }

void FrmCompensa::Passo()
{
    // Steps only the grid shown; the ECU is written when the repetition ends.
    const int t = tabellaRipetizione;
    if (t < 0)
        return;
    QTableWidget* g = Griglie[t];
    const int r = g->currentRow(), c = g->currentColumn();
    if (r < 0 || c < 1)
        return;
    const int32_t v = ValoreCella(t, r, g->item(r, c)->text());
    // PassoCella is given the neighbours so it can keep the axis in order.
    const int32_t nuovo = PassoCella(t, r, c, v, piuRipetizione, shiftRipetizione, ViciniCella(t, r, c));
    ImpostaCella(t, r, c, TestoCella(t, r, nuovo));
}

void FrmCompensa::FineRipetizione()
{
    if (!RipetizioneAttiva())
        return;
    // The index is cleared before ScriviTabella, because ControllaScritture posts nothing while a
    // step is active.
    timerRipetizione->stop();
    const int t = tabellaRipetizione;
    tabellaRipetizione = -1;
    ScriviTabella(t);
}

void FrmCompensa::InserisciValore(int tabella)
{
    // Same order as a key step: the guard first, then the cell.
    if (ControllaAutoAdattamento())
        return;
    QTableWidget* g = Griglie[tabella];
    const int r = g->currentRow(), c = g->currentColumn();
    if (r < 0 || c < 1)
        return;
    // A modal entry; NessunaOperazione means it was cancelled.
    const int32_t tipo = ChiediValore(g, SoglieCompensazioni);
    if (tipo == NessunaOperazione)
        return;
    // The cell as it is now (the 100 ms refresh may have run meanwhile).
    const auto testo = TestoDaInserimento(tabella, r, c, tipo, ValoreInserito, g->item(r, c)->text(),
                                          ViciniCella(tabella, r, c));
    if (!testo)
        return;
    ImpostaCella(tabella, r, c, *testo);
    ScriviTabella(tabella);
}

// --- boxes, selector, fill buttons, restore ---------------------------------------------

void FrmCompensa::ChkGrd_Click(int tabella)
{
    if (Aggiornamento)
        return;
    // When the change is abandoned, the box goes back under Aggiornamento, so undoing it triggers
    // no write.
    if (ControllaAutoAdattamento()) {
        Aggiornamento = true;
        Caselle[tabella]->setChecked(!Caselle[tabella]->isChecked());
        Aggiornamento = false;
        return;
    }
    ScriviTabella(tabella);
}

void FrmCompensa::CmbSmagAcc_Click()
{
    if (Aggiornamento)
        return;
    // When abandoned, the count is taken again from the message.
    if (ControllaAutoAdattamento()) {
        Aggiornamento = true;
        SelezionaConteggio();
        Aggiornamento = false;
        return;
    }
    ScriviTabella(TabSmagrimento);
}

void FrmCompensa::CmdAutoMinMaxSmagPerc_Click()
{
    QTableWidget* g = Griglie[TabSmagrimento];
    std::array<int32_t, PuntiTabella> p{};
    // Reads all points, but writes back only the inner ones: the first and last percentages stay
    // as typed.
    for (int k = 0; k < PuntiTabella; ++k)
        p[k] = ValoreCella(TabSmagrimento, 1, g->item(1, k + 1)->text());
    const auto r = RiempiPercentuali(p);
    for (int k = 1; k < PuntiTabella - 1; ++k)
        ImpostaCella(TabSmagrimento, 1, k + 1, QString::number(r[k]));
    ScriviTabella(TabSmagrimento);
}

void FrmCompensa::CmdAutoMinMaxSmagTInj_Click()
{
    QTableWidget* g = Griglie[TabSmagrimento];
    std::array<double, PuntiTabella> ms{};
    for (int k = 0; k < PuntiTabella; ++k)
        ms[k] = LeggiNumero(g->item(0, k + 1)->text());
    const auto r = RiempiAsse(ms);
    for (int k = 1; k < PuntiTabella - 1; ++k)
        ImpostaCella(TabSmagrimento, 0, k + 1, TestoNumero(r[k], 1));
    ScriviTabella(TabSmagrimento);
}

void FrmCompensa::CmdRipristinaTutto_Click()
{
    // Cleared so only a file chosen in this dialog counts; still empty afterwards means the dialog
    // was cancelled.
    FileDaCaricare.clear();
    if (MostraSelezAlim)
        MostraSelezAlim();
    if (FileDaCaricare.isEmpty())
        return;
    if (RichiediOperazione(RichiestaCaricaFileCompensazioni, true))
        SuffissoTitolo.clear();
    else
        FileDaCaricare.clear(); // not taken: no stale path for a later load
}

// --- writes -----------------------------------------------------------------------

void FrmCompensa::PreparaTrameCompensazioni()
{
    QByteArray* trame[NumeroTabelle] = {&TramaComGas, &TramaComRid, &TramaComPress, &TramaComSmag};
    for (int t = 0; t < NumeroTabelle; ++t) {
        // Every table's frame is rebuilt from the grids each time; a table with no message gets an
        // empty frame.
        const int n = Definizione(t).messaggio;
        if (n >= static_cast<int>(Messaggi.size())) {
            trame[t]->clear();
            continue;
        }
        std::optional<int32_t> conteggio;
        // The count goes out only when one is selected; otherwise it is left unset for
        // TramaTabella.
        if (t == TabSmagrimento && CmbSmagAcc->currentIndex() >= 0 && !CmbSmagAcc->currentText().isEmpty())
            conteggio = CmbSmagAcc->currentText().toInt();
        *trame[t] = TramaTabella(t, Messaggi[n], ValoriDaTesti(t, TestiGriglia(t)), Caselle[t]->isChecked(),
                                 conteggio);
    }
}

void FrmCompensa::ScriviTabella(int tabella)
{
    // Marks the table and tries at once; if a request is busy, the 100 ms timer tries again.
    DaScrivere[tabella] = true;
    ControllaScritture();
}

void FrmCompensa::ControllaScritture()
{
    // Our request has run (the slot no longer holds it): the table shows
    // the message's copy, which is the read-back, the table as written when the
    // ECU took it but the read-back failed, or the old one when the ECU did
    // not take it.
    if (InScrittura >= 0 && RichiestaPendente != RichiestaScriviCompensazioni) {
        const int t = InScrittura;
        InScrittura = -1;
        if (!DaScrivere[t] && tabellaRipetizione != t)
            AggiornaTabella(t);
    }
    // A write in flight or a held step waits for a later tick.
    if (InScrittura >= 0 || RipetizioneAttiva())
        return;
    for (int t = 0; t < NumeroTabelle; ++t) {
        if (!DaScrivere[t])
            continue;
        // The frames and the choice are stored only when the request is taken,
        // so a dropped post never changes what a pending one sends.
        const bool preso = RichiediOperazione(RichiestaScriviCompensazioni, true, [this, t] {
            PreparaTrameCompensazioni();
            // The callback builds all four frames; CompensazioneScelta says which table this
            // request is for.
            CompensazioneScelta = Definizione(t).scelta;
        });
        if (preso) {
            // A refused post leaves the table marked, and the next tick tries again. For example,
            // with tables 0 and 2 marked, table 0 is posted and reloaded when its request has run,
            // then table 2 goes.
            DaScrivere[t] = false;
            InScrittura = t;
        }
        return; // one table at a time
    }
}
