/*
 * Shows the ECU's errors in a grid, one row per error that the dictionary describes. CaricaLingua
 * builds the rows, the hidden state-text columns and the captions. VisualizzaErrori fills the
 * current and stored state columns from message 4's reply, and AggiornaAbilitazioni draws the two
 * flag pictures from message 15's fields. Clicks only set the pending fields (tagGriglia,
 * campoInAttesa, valoreInAttesa, tagCancella), which RichiediAggiornamentoErrori later turns into
 * requests. Disponi lays out the controls in twips from what Bisogni measures, and must run after
 * the texts are in the grid. The four services placed in Pagine by the constructor are cleared
 * again by the destructor.
 */
#include "ui/maintenance/FrmError.h"

#include "ui/shell/AdattaLista.h"

#include "core/Codec.h"
#include "core/Dialoghi.h"
#include "core/Globali.h"
#include "core/Lingue.h"
#include "core/Pagine.h"
#include "core/Tempo.h"
#include "core/ValoreCampo.h"
#include "core/ValoriLive.h"
#include "cycle/Richieste.h"
#include "ecu/Modifiche.h"
#include "ui/shell/AnteprimaTasti.h"
#include "ui/shell/Twips.h"

#include <QFontMetrics>
#include <QHeaderView>
#include <QLabel>
#include <QPainter>
#include <QPushButton>
#include <QScrollBar>
#include <QStyledItemDelegate>
#include <QStyle>
#include <QTableWidget>
#include <algorithm>
#include <cmath>

namespace {

// The dictionary section of this window is found by this marker; its captions are entries counted
// from it (1 description, 2 current, 3 stored, 4 clear button, 7 and 8 the flag columns).
const QString MarcatoreFrmError = QStringLiteral("[FrmErrEcu]");
// The window's design size in twips, applied once by the constructor.
constexpr int LarghezzaProgetto = 10425, AltezzaProgetto = 5805;
constexpr double PuntiControlli = 10;
// The flag pictures' side in pixels; the coordinates in ImmagineFlagAbilitato and
// ImmagineFlagMemoria are drawn for this size.
constexpr int LatoFlag = 18;
// The flag columns' width by the window's layout, and the smaller type their
// captions start from.
constexpr int LarghezzaFlag = 750;
// AdattaIntestazioniFlag starts its search from this size, and Bisogni measures the flag captions
// at it.
constexpr double PuntiFlag = 7.5;

// Grid backgrounds (the program's colour numbers &HBBGGRR).
const QColor SfondoAttuale(0xFF, 0x80, 0x80);     // &H8080FF
const QColor SfondoMemorizzato(0xFF, 0xFF, 0xC0); // &HC0FFFF

// Columns from PrimaColonnaTesti on (4 to 6) are hidden and hold each error's three state texts,
// which VisualizzaErrori and Bisogni read back from the grid.
constexpr int ColonnaEtichetta = 0, ColonnaDescrizione = 1, ColonnaAttuale = 2, ColonnaMemorizzato = 3,
              PrimaColonnaTesti = 4;

// The flag pictures sit in the middle of their cells.
class DelegatoFlag : public QStyledItemDelegate {
public:
    using QStyledItemDelegate::QStyledItemDelegate;
    // The base paint draws the background, the selection and any text first, so the picture lands
    // on top of them.
    void paint(QPainter* pittore, const QStyleOptionViewItem& opzioni, const QModelIndex& indice) const override
    {
        QStyledItemDelegate::paint(pittore, opzioni, indice);
        // An empty variant, which AggiornaAbilitazioni sets for hidden rows or unknown flags,
        // gives a null pixmap and so a plain cell.
        const QPixmap immagine = indice.data(RuoloImmagineFlag).value<QPixmap>();
        if (!immagine.isNull()) {
            QStyleOptionViewItem o = opzioni;
            initStyleOption(&o, indice);
            // The logical size is used so that a high-DPI pixmap is centred by its drawn size: for
            // 18×18 the corner is the centre minus (9,9), nudged one pixel right and down.
            const QSize d = immagine.deviceIndependentSize().toSize();
            const QPoint p = o.rect.center() - QPoint(d.width() / 2, d.height() / 2) + QPoint(1, 1);
            pittore->drawPixmap(p, immagine);
        }
    }
};

// Each flag picture is an 18×18 transparent, antialiased pixmap whose contents the callback draws.
QPixmap Disegna(const std::function<void(QPainter&)>& disegno)
{
    QPixmap p(LatoFlag, LatoFlag);
    p.fill(Qt::transparent);
    QPainter g(&p);
    g.setRenderHint(QPainter::Antialiasing);
    disegno(g);
    return p;
}

// Returns the cell's item, creating one if the cell has none; a new item is enabled and selectable
// but not editable, and the table owns it.
QTableWidgetItem* Cella(QTableWidget* t, int riga, int colonna)
{
    QTableWidgetItem* c = t->item(riga, colonna);
    if (!c) {
        c = new QTableWidgetItem;
        c->setFlags(Qt::ItemIsEnabled | Qt::ItemIsSelectable);
        t->setItem(riga, colonna, c);
    }
    return c;
}

// Writes the text only when it differs, so that rewriting an unchanged state does not touch the
// item.
void ImpostaTesto(QTableWidget* t, int riga, int colonna, const QString& testo)
{
    QTableWidgetItem* c = Cella(t, riga, colonna);
    if (c->text() != testo)
        c->setText(testo);
}

QString TitoloFinestra() { return Lingue.Voce(0) + VersioneProgramma; }

} // namespace

// u and v are hundredths of the window's twips, truncated. Example: 10425×5805 gives u=104 and
// v=58, a grid of (104,58,10192,4756) and a button at y=58+4756+58−30=4842, 2080×580.
LayoutFrmError CalcolaLayoutFrmError(int larghezza, int altezza, const BisogniFrmError& bisogni)
{
    LayoutFrmError l;
    const int u = larghezza / 100, v = altezza / 100;
    l.griglia = QRect(u, v, 98 * u, 82 * v);
    const int alto = l.griglia.y() + l.griglia.height() + v - 30;
    l.pulsante = QRect(u, alto, 20 * u, 10 * v);
    // w is the grid's width in thousands of twips, rounded: 10192 gives w=10, so the columns are
    // 1200, 2900, 2100 and 2100, three hidden 0s, and 750 and 750.
    const int w = static_cast<int>(std::nearbyint(l.griglia.width() / 1000.0));
    const int stato = 210 * w;
    l.colonne = {120 * w, 290 * w, stato, stato, 0, 0, 0, LarghezzaFlag, LarghezzaFlag};
    // What each flag column lacks for its caption: first the grid's empty
    // room, shared by the two; then what the state columns can spare without
    // cutting their own texts.
    int somma = 0;
    for (int c : l.colonne)
        somma += c;
    const int manca = std::max(0, bisogni.flag - LarghezzaFlag);
    const int libero = std::max(0, l.griglia.width() - bisogni.bordiGriglia - somma);
    // The empty room is halved because both flag columns grow by the same amount. Example: flag
    // need 1000 means manca=250; the columns sum to 9800, and with 300 for borders libero=92, so
    // daGriglia=46.
    const int daGriglia = std::min(manca, libero / 2);
    // Continuing the example: with state texts needing 1950, each state column can spare 150, so
    // daStati=150 and each flag column becomes 750+196=946. The rest is left to the smaller
    // caption type.
    const int daStati = std::min(manca - daGriglia, std::max(0, stato - bisogni.stati));
    for (int c : {ColonnaAttuale, ColonnaMemorizzato})
        l.colonne[static_cast<size_t>(c)] -= daStati;
    for (int c : {ColonnaFlagMemoria, ColonnaFlagAbilitato})
        l.colonne[static_cast<size_t>(c)] += daGriglia + daStati;
    l.altezzaRiga = 8 * v;
    return l;
}

// Returns the height at which a whole number of rows fills visibile. Example: 100 visible and a
// minimum of 30 give 3 rows of 33; 400 and 30 give 13 rows of 30. A non-positive minimum, or a
// grid shorter than one row, gives the minimum, or 1.
int AltezzaRigaIntera(int visibile, int minima)
{
    if (minima <= 0 || visibile < minima)
        return std::max(minima, 1);
    return visibile / (visibile / minima);
}

QPixmap ImmagineFlagAbilitato(bool acceso)
{
    // A lamp: green and lit when the error is watched, an empty grey ring otherwise.
    return Disegna([acceso](QPainter& g) {
        // The ellipse is inset by 2.5 px so that its 1.5 px outline stays inside the 18 px
        // picture.
        const QRectF r(2.5, 2.5, LatoFlag - 5, LatoFlag - 5);
        if (acceso) {
            g.setPen(QPen(QColor(0x1B, 0x6E, 0x1F), 1.5));
            g.setBrush(QColor(0x3C, 0xC8, 0x46));
            g.drawEllipse(r);
            g.setPen(QPen(Qt::white, 2, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
            g.drawPolyline(QPolygonF({QPointF(5.5, 9), QPointF(8, 11.5), QPointF(12.5, 6.5)}));
        } else {
            g.setPen(QPen(QColor(0x80, 0x80, 0x80), 1.5));
            g.setBrush(QColor(0xE8, 0xE8, 0xE8));
            g.drawEllipse(r);
        }
    });
}

QPixmap ImmagineFlagMemoria(bool acceso)
{
    // A memory chip: dark blue and filled when the error is stored, outlined otherwise.
    return Disegna([acceso](QPainter& g) {
        const QColor bordo = acceso ? QColor(0x1A, 0x3C, 0x8C) : QColor(0x90, 0x90, 0x90);
        g.setPen(QPen(bordo, 1.2));
        for (int i = 0; i < 3; ++i) {
            // Three pins on each side, at y = 5.5, 9 and 12.5.
            const double y = 5.5 + 3.5 * i;
            g.drawLine(QPointF(1, y), QPointF(4, y));
            g.drawLine(QPointF(LatoFlag - 4, y), QPointF(LatoFlag - 1, y));
        }
        g.setBrush(acceso ? QColor(0x2F, 0x5F, 0xD0) : QColor(0xF2, 0xF2, 0xF2));
        g.drawRoundedRect(QRectF(4, 3, LatoFlag - 8, LatoFlag - 6), 1.5, 1.5);
        if (acceso) {
            g.setPen(Qt::NoPen);
            g.setBrush(Qt::white);
            g.drawEllipse(QPointF(LatoFlag / 2.0, LatoFlag / 2.0), 2.2, 2.2);
        }
    });
}

// The container font is set before the grid is created so that the grid inherits the 10-point
// type. The services are registered before Carica, which builds the table.
FrmError::FrmError(QWidget* parent) : PaginaPopup(parent)
{
    setObjectName(QStringLiteral("FrmError"));
    QWidget* c = Contenuto();
    QFont f = c->font();
    f.setPointSizeF(PuntiControlli);
    c->setFont(f);

    GrdErr = new QTableWidget(c);
    GrdErr->setObjectName(QStringLiteral("GrdErr"));
    GrdErr->setColumnCount(9);
    GrdErr->verticalHeader()->hide();
    GrdErr->setEditTriggers(QAbstractItemView::NoEditTriggers);
    GrdErr->setSelectionMode(QAbstractItemView::SingleSelection);
    GrdErr->setSelectionBehavior(QAbstractItemView::SelectItems);
    GrdErr->setWordWrap(false);
    GrdErr->horizontalHeader()->setHighlightSections(false);
    GrdErr->horizontalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    GrdErr->verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    // The three state-text columns stay hidden; they only store the texts that TestoStatoErrore
    // chooses from.
    for (int k = PrimaColonnaTesti; k < PrimaColonnaTesti + 3; ++k)
        GrdErr->setColumnHidden(k, true);
    GrdErr->setItemDelegateForColumn(ColonnaFlagMemoria, new DelegatoFlag(GrdErr));
    GrdErr->setItemDelegateForColumn(ColonnaFlagAbilitato, new DelegatoFlag(GrdErr));
    // Qt counts rows from 0 without the header, so adding 1 gives GrdErr_Click's numbering. A
    // header click arrives as row 0, which clears any pending flag edit.
    connect(GrdErr, &QTableWidget::cellClicked, this, [this](int r, int k) { GrdErr_Click(r + 1, k); });
    connect(GrdErr->horizontalHeader(), &QHeaderView::sectionClicked, this, [this](int k) { GrdErr_Click(0, k); });

    CmdErrInjCanc = new QPushButton(c);
    CmdErrInjCanc->setObjectName(QStringLiteral("CmdErrInjCanc"));
    CmdErrInjCanc->setText(QStringLiteral("** Canc."));
    connect(CmdErrInjCanc, &QPushButton::clicked, this, [this] { CmdErrInjCanc_Click(); });

    auto immagine = [c](const char* nome, const QPixmap& p) {
        auto* l = new QLabel(c);
        l->setObjectName(QLatin1String(nome));
        l->setPixmap(p);
        l->hide();
        return l;
    };
    // Each picture is drawn once into a hidden label; AggiornaAbilitazioni copies the pixmaps from
    // these labels into the cells.
    PctOn = immagine("PctOn", ImmagineFlagAbilitato(true));
    PctOff = immagine("PctOff", ImmagineFlagAbilitato(false));
    PctBackOn = immagine("PctBackOn", ImmagineFlagMemoria(true));
    PctBackOff = immagine("PctBackOff", ImmagineFlagMemoria(false));

    resize(Pixel(LarghezzaProgetto), Pixel(AltezzaProgetto));
    InstallaAnteprimaTasti(this, [](int codice, int shift) { Chiama(Pagine.GestioneTastoF2, codice, shift); });
    RegistraServizi();
    Carica();
}

// The services capture this window, so they are cleared when the window goes.
FrmError::~FrmError()
{
    Pagine.FrmError_VisualizzaErrori = nullptr;
    Pagine.FrmError_AggiornaAbilitazioni = nullptr;
    Pagine.FrmError_RichiediAggiornamentoErrori = nullptr;
    Pagine.FrmError_CaricaLingua = nullptr;
}

void FrmError::RegistraServizi()
{
    Pagine.FrmError_VisualizzaErrori = [this] { VisualizzaErrori(); };
    Pagine.FrmError_AggiornaAbilitazioni = [this] { AggiornaAbilitazioni(); };
    Pagine.FrmError_RichiediAggiornamentoErrori = [this] { RichiediAggiornamentoErrori(); };
    Pagine.FrmError_CaricaLingua = [this] { CaricaLingua(); };
}

// A flag edit left pending from before does not survive the reload.
void FrmError::Carica()
{
    setWindowTitle(TitoloFinestra());
    tagGriglia = false;
    CaricaLingua();
}

int FrmError::Righe() const { return GrdErr->rowCount() + 1; }

// Passes every dictionary entry of the current language to ElencoErrori; the row index is the
// error index, so row r always shows error r.
void FrmError::CaricaLingua()
{
    setWindowTitle(TitoloFinestra());
    const int lingua = Lingue.IdLingua();
    QStringList voci;
    for (int i = 0; i <= Lingue.UboundVoci(); ++i)
        voci << Lingue.VoceDizionario(lingua, i);
    const auto elenco = ElencoErrori(voci);
    if (!elenco)
        return; // the grid keeps the rows it has

    // Item signals are blocked while the rows are rewritten, so no one observes the half-built
    // table.
    const QSignalBlocker blocco(GrdErr);
    GrdErr->setRowCount(static_cast<int>(elenco->size()));
    const QColor faccia = palette().color(QPalette::Button);
    for (int r = 0; r < GrdErr->rowCount(); ++r) {
        const VoceErrore& e = (*elenco)[static_cast<size_t>(r)];
        ImpostaTesto(GrdErr, r, ColonnaEtichetta, EtichettaErrore(r));
        ImpostaTesto(GrdErr, r, ColonnaDescrizione, e.descrizione);
        // The whole description in the cell's tip, also where it is cut.
        Cella(GrdErr, r, ColonnaDescrizione)->setToolTip(e.descrizione);
        for (int s = 0; s < 3; ++s)
            ImpostaTesto(GrdErr, r, PrimaColonnaTesti + s, e.stati[static_cast<size_t>(s)]);
        Cella(GrdErr, r, ColonnaEtichetta)->setBackground(faccia);
        Cella(GrdErr, r, ColonnaDescrizione)->setBackground(faccia);
        Cella(GrdErr, r, ColonnaAttuale)->setBackground(SfondoAttuale);
        Cella(GrdErr, r, ColonnaMemorizzato)->setBackground(SfondoMemorizzato);
        Cella(GrdErr, r, ColonnaFlagMemoria);
        Cella(GrdErr, r, ColonnaFlagAbilitato);
        // Errors without a description stay as hidden rows, which keeps the row-to-error mapping
        // intact.
        GrdErr->setRowHidden(r, e.descrizione.isEmpty());
    }

    // The captions: the window's section is found in language 0.
    const int marcatore = Lingue.CercaMarcatore(MarcatoreFrmError);
    auto testo = [&](int n) { return Lingue.VoceDizionario(lingua, marcatore + n); };
    // Nine empty captions; the hidden columns keep theirs empty.
    QStringList intestazioni(9);
    intestazioni[ColonnaEtichetta] = QStringLiteral("#");
    intestazioni[ColonnaDescrizione] = testo(1);
    intestazioni[ColonnaAttuale] = testo(2);
    intestazioni[ColonnaMemorizzato] = testo(3);
    intestazioni[ColonnaFlagAbilitato] = testo(7);
    intestazioni[ColonnaFlagMemoria] = testo(8);
    GrdErr->setHorizontalHeaderLabels(intestazioni);
    // The two flag columns are narrow: their captions are whole in the tip too.
    for (int k : {ColonnaFlagMemoria, ColonnaFlagAbilitato})
        GrdErr->horizontalHeaderItem(k)->setToolTip(intestazioni[k]);
    CmdErrInjCanc->setText(testo(4));
    // The column widths follow the new texts.
    Disponi();
    // A new table shows the states and flags again at the next call.
    ultimaRisposta.clear();
    AggiornaAbilitazioni();
}

void FrmError::VisualizzaErrori()
{
    // The message table may not hold message 4 yet; the grid then keeps its states.
    if (MsgErrori >= static_cast<int>(Messaggi.size()))
        return;
    const Messaggio& m4 = Messaggi[MsgErrori];
    // The same reply bytes would give the same texts, so nothing is redrawn and Ridisegni does not
    // count.
    if (m4.Risposta == ultimaRisposta)
        return;
    ultimaRisposta = m4.Risposta;
    ++Ridisegni;
    // Only the fields this reply carries are shown: a field left over from an
    // earlier, longer reply is not a state of the error any more.
    Messaggio copia = m4;
    std::vector<bool> decodificati;
    // The decoding works on a copy, so the shared message table is not changed; only the mask of
    // decoded fields is used from it.
    DecodificaCampi(copia.Risposta, copia, &decodificati);
    auto valore = [&](int campo) -> std::optional<int32_t> {
        if (campo < 0 || campo >= static_cast<int>(decodificati.size()) || !decodificati[static_cast<size_t>(campo)])
            return std::nullopt;
        return m4.Valore[static_cast<size_t>(campo)];
    };

    GrdErr->setUpdatesEnabled(false);
    for (int r = 0; r < GrdErr->rowCount() && r < NumeroErroriEcu; ++r) {
        std::array<QString, 3> stati;
        for (int s = 0; s < 3; ++s)
            stati[static_cast<size_t>(s)] = Cella(GrdErr, r, PrimaColonnaTesti + s)->text();
        // Field r holds error r's current state and field NumeroErroriEcu + r its stored state; a
        // field not decoded passes no value to TestoStatoErrore.
        ImpostaTesto(GrdErr, r, ColonnaAttuale, TestoStatoErrore(r, valore(r), stati));
        ImpostaTesto(GrdErr, r, ColonnaMemorizzato, TestoStatoErrore(r, valore(NumeroErroriEcu + r), stati));
    }
    GrdErr->setUpdatesEnabled(true);
}

// Redraws every row's two flag pictures from message 15's field PrimoCampoFlagErrori + r.
void FrmError::AggiornaAbilitazioni()
{
    GrdErr->setUpdatesEnabled(false);
    for (int r = 0; r < GrdErr->rowCount(); ++r) {
        QTableWidgetItem* abilitato = Cella(GrdErr, r, ColonnaFlagAbilitato);
        QTableWidgetItem* memoria = Cella(GrdErr, r, ColonnaFlagMemoria);
        QFont grassetto = abilitato->font();
        grassetto.setBold(true);
        abilitato->setFont(grassetto);
        memoria->setFont(grassetto);
        const auto f = ValoreCampo(MsgStrategia, PrimoCampoFlagErrori + r);
        if (GrdErr->isRowHidden(r) || !f) {
            abilitato->setData(RuoloImmagineFlag, QVariant());
            memoria->setData(RuoloImmagineFlag, QVariant());
            continue;
        }
        // Bit 0 selects the lamp and bit 1 the chip: a value of 2 shows the lamp off and the chip
        // on, and 3 shows both on.
        abilitato->setData(RuoloImmagineFlag, (*f & 0x1) ? PctOn->pixmap() : PctOff->pixmap());
        memoria->setData(RuoloImmagineFlag, (*f & 0x2) ? PctBackOn->pixmap() : PctBackOff->pixmap());
    }
    GrdErr->setUpdatesEnabled(true);
}

// Only a click on a flag column of an error row whose flag value is known leaves an edit pending;
// row 1 means error 0 and field PrimoCampoFlagErrori. Any other click drops a pending edit that
// has not been sent.
void FrmError::GrdErr_Click(int rigaSel, int colonnaSel)
{
    const int errore = rigaSel - 1;
    if ((colonnaSel == ColonnaFlagMemoria || colonnaSel == ColonnaFlagAbilitato) && rigaSel >= 1
        && errore < NumeroErroriEcu) {
        const auto attuale = ValoreCampo(MsgStrategia, PrimoCampoFlagErrori + errore);
        if (attuale) {
            tagGriglia = true;
            campoInAttesa = PrimoCampoFlagErrori + errore;
            valoreInAttesa = FlagDopoClick(*attuale, colonnaSel);
            return;
        }
    }
    tagGriglia = false;
    campoInAttesa = 0;
    valoreInAttesa = 0;
}

void FrmError::CmdErrInjCanc_Click() { tagCancella = true; }

void FrmError::AbilitaCancellazione()
{
    // The clear acts on the ECU's memory: offered only while an ECU answers.
    AbilitaSeEcuRisponde(CmdErrInjCanc);
}

// Called periodically: each call refreshes the clear button and asks for an error read at most
// every 2 s (2,000,000 µs) while the request slot is free. A pending clear takes precedence, so a
// flag edit waits until the clear has been handled.
void FrmError::RichiediAggiornamentoErrori()
{
    AbilitaCancellazione();
    if (TempoUsec() > prossimaLettura && RichiestaPendente == 0) {
        RichiediOperazione(RichiestaLeggiErrori, false);
        prossimaLettura = TempoUsec() + 2'000'000.0;
    }
    if (!tagCancella) {
        if (tagGriglia && RichiestaPendente == 0) {
            const Modifica m{valoreInAttesa, campoInAttesa, 0};
            // The edit is copied into the lambda, so the single-change list built for message 15
            // does not depend on this window's fields.
            RichiediOperazione(RichiestaScriviMessaggio15, true, [m] { ModificheMessaggio15 = ListaModifiche{m}; });
            tagGriglia = false;
        }
        return;
    }
    if (RichiestaPendente != 0)
        return; // the clear waits for a free slot
    // The clear mark is dropped before the checks, so a refusal is not repeated on the next call.
    tagCancella = false;
    // Without an ECU that answers there is no memory to clear: that is the
    // reason given, not the key, which nobody reads now.
    if (!EcuRispondeOAvvisa(TitoloProgramma()))
        return;
    const auto chiave = ValoreCampo(MsgLive, 37);
    // The clear is requested only when bit 0 of the live field 37 is set; otherwise dictionary
    // entry 42 is shown as an error box.
    if (chiave && (*chiave & 0x1))
        RichiediOperazione(RichiestaCancellaErrori, true);
    else
        MostraBox(Lingue.Voce(42), QMessageBox::Ok, QMessageBox::Critical, TitoloProgramma());
}

bool FrmError::QueryUnload(bool daUtente)
{
    if (RichiestaPendente != 0)
        return true; // refused without a word while a request is pending
    // With the slot free, the base page decides.
    return PaginaPopup::QueryUnload(daUtente);
}

void FrmError::showEvent(QShowEvent* evento)
{
    AbilitaCancellazione();
    setWindowTitle(TitoloFinestra());
    if (Pagine.MDIFrm_Icona)
        setWindowIcon(Pagine.MDIFrm_Icona());
    PaginaPopup::showEvent(evento);
}

void FrmError::resizeEvent(QResizeEvent* evento)
{
    PaginaPopup::resizeEvent(evento);
    Disponi();
}

// Turns the twips layout into pixels. The hidden text columns keep zero width, and the header is
// as tall as the minimum row height.
void FrmError::Disponi()
{
    const LayoutFrmError l = CalcolaLayoutFrmError(Twips(width()), Twips(height()), Bisogni());
    GrdErr->setGeometry(RettangoloPixel(l.griglia));
    CmdErrInjCanc->setGeometry(RettangoloPixel(l.pulsante));
    for (int k = 0; k < 9; ++k)
        if (k < PrimaColonnaTesti || k >= PrimaColonnaTesti + 3)
            GrdErr->setColumnWidth(k, Pixel(l.colonne[static_cast<size_t>(k)]));
    // The minimum is lowered to 1 so that small computed row heights are not raised by the style's
    // own minimum.
    GrdErr->verticalHeader()->setMinimumSectionSize(1);
    const int intestazione = Pixel(l.altezzaRiga);
    GrdErr->horizontalHeader()->setFixedHeight(intestazione);
    // The rows a little taller than their minimum where that fills the
    // visible part of the grid with whole rows.
    const int visibile = GrdErr->height() - 2 * GrdErr->frameWidth() - intestazione;
    const int riga = AltezzaRigaIntera(visibile, Pixel(l.altezzaRiga));
    GrdErr->verticalHeader()->setDefaultSectionSize(riga);
    for (int r = 0; r < GrdErr->rowCount(); ++r)
        GrdErr->setRowHeight(r, riga);
    // Both font fits read the column widths just set, so they must follow them.
    AdattaIntestazioniFlag();
    AdattaDescrizioni();
}

namespace {

// A header draws its caption inside the header margin on each side; a cell
// its text inside the focus frame's margin and a pixel more.
int MargineIntestazione(const QTableWidget* t)
{
    // The header margin applies on both sides of the caption.
    return 2 * t->style()->pixelMetric(QStyle::PM_HeaderMargin, nullptr, t->horizontalHeader());
}
int MargineCella(const QTableWidget* t)
{
    return 2 * (t->style()->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, t) + 1);
}
// A text's width in whole pixels, rounded up: a text cut short by the
// smallest fraction of a pixel is drawn with an ellipsis.
int Larghezza(const QFont& f, const QString& testo)
{
    // Example: a width of 40.2 px counts as 41.
    return static_cast<int>(std::ceil(QFontMetricsF(f).horizontalAdvance(testo)));
}

} // namespace

// Measures in pixels at the fonts the grid draws with, then converts to twips for
// CalcolaLayoutFrmError.
BisogniFrmError FrmError::Bisogni() const
{
    BisogniFrmError b;
    auto intestazione = [this](int k) {
        const QTableWidgetItem* h = GrdErr->horizontalHeaderItem(k);
        return h ? h->text() : QString();
    };
    QFont piccolo = GrdErr->font();
    piccolo.setPointSizeF(PuntiFlag);
    for (int k : {ColonnaFlagMemoria, ColonnaFlagAbilitato})
        b.flag = std::max(b.flag, Larghezza(piccolo, intestazione(k)) + MargineIntestazione(GrdErr));
    // Every text a state cell may show: its three state texts, and the
    // faulty injector's number before the first where the error has one.
    int stati = 0;
    for (int k : {ColonnaAttuale, ColonnaMemorizzato})
        stati = std::max(stati, Larghezza(GrdErr->horizontalHeader()->font(), intestazione(k)) + MargineIntestazione(GrdErr));
    for (int r = 0; r < GrdErr->rowCount() && r < NumeroErroriEcu; ++r) {
        if (GrdErr->isRowHidden(r))
            continue;
        std::array<QString, 3> testi;
        for (int s = 0; s < 3; ++s) {
            const QTableWidgetItem* c = GrdErr->item(r, PrimaColonnaTesti + s);
            testi[static_cast<size_t>(s)] = c ? c->text() : QString();
        }
        // Each state value 0 to 9 is tried, so the widest text any of them gives counts.
        for (int v = 0; v <= 9; ++v)
            stati = std::max(stati, Larghezza(GrdErr->font(), TestoStatoErrore(r, v, testi)) + MargineCella(GrdErr));
    }
    b.flag = Twips(b.flag);
    b.stati = Twips(stati);
    // The scroll bar's room is kept whether it shows or not.
    b.bordiGriglia = Twips(2 * GrdErr->frameWidth() + GrdErr->verticalScrollBar()->sizeHint().width());
    return b;
}

void FrmError::AdattaIntestazioniFlag()
{
    QStringList testi;
    // The narrower of the two flag columns decides, since both captions take one font.
    int largo = GrdErr->columnWidth(ColonnaFlagMemoria);
    for (int k : {ColonnaFlagMemoria, ColonnaFlagAbilitato}) {
        if (const QTableWidgetItem* h = GrdErr->horizontalHeaderItem(k))
            testi << h->text();
        largo = std::min(largo, GrdErr->columnWidth(k));
    }
    QFont f = GrdErr->font();
    // Tries sizes from 7.5 down in 0.5 steps (7.5, 7.0, 6.5 and so on) and stops at the first size
    // where both captions fit. If none fits, the loop ends at the last size tried, the smallest at
    // or above PuntiMinimiLeggibili.
    for (double punti = PuntiFlag; punti >= PuntiMinimiLeggibili; punti -= 0.5) {
        f.setPointSizeF(punti);
        if (std::all_of(testi.cbegin(), testi.cend(),
                        [&](const QString& t) { return Larghezza(f, t) + MargineIntestazione(GrdErr) <= largo; }))
            break; // else the least readable size, the whole caption in the tip
    }
    for (int k : {ColonnaFlagMemoria, ColonnaFlagAbilitato})
        if (QTableWidgetItem* h = GrdErr->horizontalHeaderItem(k); h && h->font() != f)
            h->setFont(f);
}

void FrmError::AdattaDescrizioni()
{
    // The descriptions take a smaller type, as little as makes the longest
    // fit its column, down to the least readable size; the other columns
    // keep the window's size.
    QStringList descrizioni;
    // Only visible rows take part in the fit, but every row gets the resulting font.
    for (int r = 0; r < GrdErr->rowCount(); ++r)
        if (!GrdErr->isRowHidden(r))
            descrizioni << Cella(GrdErr, r, ColonnaDescrizione)->text();
    // The same margin as MargineCella: the focus frame on both sides, plus a pixel each.
    const int margine = 2 * (GrdErr->style()->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, GrdErr) + 1);
    QFont f = GrdErr->font();
    f.setPointSizeF(PuntiCheEntranoTutti(f, descrizioni, GrdErr->columnWidth(ColonnaDescrizione) - margine,
                                         GrdErr->font().pointSizeF()));
    for (int r = 0; r < GrdErr->rowCount(); ++r) {
        QTableWidgetItem* c = Cella(GrdErr, r, ColonnaDescrizione);
        if (c->font() != f)
            c->setFont(f);
    }
}
