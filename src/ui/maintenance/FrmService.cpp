/*
 * Builds the service pop-up's controls on the popup's content area, hooks its refresh, language
 * and list-filling routines into Pagine, through which they are called, and turns clicks into
 * requests that edit message 2. A refresh reads fields of MsgStato into the three boxes and, when
 * it is a full one, selects the list item whose hours match the ECU's interval. oreVoci runs
 * parallel to the list's items, and BloccoClickService keeps a selection made by the code from
 * being taken as a choice. The width follows the longest caption: Disponi first resizes and
 * recentres the window, then places the rows from CalcolaLayoutFrmService.
 */
#include "ui/maintenance/FrmService.h"

#include "core/ConfigScale.h"
#include "core/Dialoghi.h"
#include "core/Globali.h"
#include "core/Lingue.h"
#include "core/Pagine.h"
#include "core/ValoreCampo.h"
#include "core/ValoriLive.h"
#include "cycle/Richieste.h"
#include "ecu/Modifiche.h"
#include "ui/shell/AnteprimaTasti.h"
#include "ui/shell/LayoutPrincipale.h"
#include "ui/shell/ListaLeggera.h"
#include "ui/shell/Twips.h"

#include <QComboBox>
#include <algorithm>
#include <QFontMetrics>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

namespace {

// Found in the language dictionary by CercaMarcatore; the window's captions and its two
// confirmations are the entries 1 to 8 after it.
const QString MarcatoreFrmService = QStringLiteral("[FrmService]");
// Designed outer size in twips; 7245 is also the narrowest width LarghezzaFrmService returns.
constexpr int LarghezzaProgetto = 7245, AltezzaProgetto = 3105;
// Point size of the content's bold font, unless a positive DimFontSchede replaces it in Disponi.
constexpr double PuntiProgetto = 12;
// Dictionary entry of the list's first item (no interval).
constexpr int VoceNessunIntervallo = 19;
// Offsets of the erase confirmations in the window's section: a counter set
// to zero, and the time to service started again from the interval.
constexpr int OffsetConfermaCancella = 7;
constexpr int OffsetConfermaRipartenza = 8;

// Face of the interval list, closed or open.
const QColor GialloChiaro(0xFF, 0xFF, 0xC0);
// Face of the time-to-service box while overdue; the box is white otherwise.
const QColor Arancio(0xFF, 0x80, 0x00); // &H80FF

// Dictionary entry 0 followed by the program's version; set at construction, on each language load
// and on each show.
QString TitoloFinestra() { return Lingue.Voce(0) + VersioneProgramma; }

// Field campo of MsgStato; a field that yields no value reads as 0.
int32_t Campo2(int campo) { return ValoreCampo(MsgStato, campo).value_or(0); }

// Sets both the Base role, the inside of a line edit or list, and the Window role, so the colour
// shows whichever role the widget paints with; line edits also need autoFillBackground, which the
// constructor's casella helper sets.
void Sfondo(QWidget* w, const QColor& colore)
{
    QPalette p = w->palette();
    p.setColor(QPalette::Base, colore);
    p.setColor(QPalette::Window, colore);
    w->setPalette(p);
}

// A caption longer than its label (a long language) is set in a smaller
// type, down to 8 points, rather than cut.
void AdattaCarattere(QLabel* l)
{
    // Starts from the parent's font each time, so a label once shrunk grows back when its caption
    // gets shorter or the label wider. Example: at 12 points a caption that is too wide steps to
    // 11.5, 11 and so on until it fits the width less 2 pixels, stopping at 8 even if it still
    // overflows.
    QFont f = l->parentWidget()->font();
    const QString testo = l->text();
    while (f.pointSizeF() > 8 && QFontMetrics(f).horizontalAdvance(testo) > l->width() - 2)
        f.setPointSizeF(f.pointSizeF() - 0.5);
    l->setFont(f);
}

// setText on a QLineEdit moves the cursor and clears the selection and undo history, so the box is
// written only when its text differs; each refresh calls this for all three boxes.
void ImpostaSeDiverso(QLineEdit* casella, const QString& testo)
{
    if (casella->text() != testo)
        casella->setText(testo);
}

} // namespace

namespace {
// Twips: the outer margin, the gap between columns, and the widths of a box and of a button.
// LarghezzaFrmService and CalcolaLayoutFrmService share them, so the measured width and the layout
// agree.
constexpr int MargineService = 120, SpazioService = 60, CasellaService = 1440, PulsanteService = 1260;
} // namespace

int LarghezzaFrmService(int larghezzaEtichette)
{
    // The widest caption plus both margins, a box, a button, the two gaps and the popup border on
    // each side. Example with a zero border: captions of 4500 twips need 4500+240+1440+1260+120 =
    // 7560, which is wider than 7245; captions of 3000 twips need 6060, so 7245 is kept.
    const int serve = larghezzaEtichette + 2 * MargineService + CasellaService + PulsanteService + 2 * SpazioService
                      + 2 * Twips(PaginaPopup::Bordo);
    return std::max(LarghezzaProgetto, serve);
}

LayoutFrmService CalcolaLayoutFrmService(int larghezza, int altezza)
{
    (void)altezza;
    constexpr int margine = MargineService, spazio = SpazioService, casella = CasellaService, pulsante = PulsanteService;
    // Rows start 500 twips down and are 540 apart, each 420 high; the height passed in is not
    // used.
    constexpr int primaRiga = 500, passo = 540, altezzaRiga = 420;
    const int interna = larghezza - 2 * Twips(PaginaPopup::Bordo);
    LayoutFrmService l;
    l.titolo = QRect(margine, 60, interna - 2 * margine, 380);
    // The label column takes what the box, the button and the gaps leave. At 7245 twips with a
    // zero border this is 7245-240-1440-1260-120 = 4185, so the box starts at 4365 and the button
    // at 5865, ending 120 twips short of the inner edge.
    const int etichetta = interna - 2 * margine - casella - pulsante - 2 * spazio;
    for (int i = 0; i < 4; ++i) {
        const int alto = primaRiga + i * passo;
        l.etichette[static_cast<size_t>(i)] = QRect(margine, alto, etichetta, altezzaRiga);
        const int x = margine + etichetta + spazio;
        l.caselle[static_cast<size_t>(i)] = QRect(x, alto, casella, altezzaRiga);
        // Row 2 is the interval list, which has no button: its rectangle stays an empty QRect.
        if (i != 2)
            l.pulsanti[static_cast<size_t>(i)] = QRect(x + casella + spazio, alto, pulsante, altezzaRiga);
    }
    return l;
}

FrmService::FrmService(QWidget* parent) : PaginaPopup(parent)
{
    setObjectName(QStringLiteral("FrmService"));
    // Every child inherits this bold font; Disponi later changes only its size.
    QWidget* c = Contenuto();
    QFont f = c->font();
    f.setPointSizeF(PuntiProgetto);
    f.setBold(true);
    c->setFont(f);

    auto etichetta = [c](const char* nome) {
        auto* l = new QLabel(c);
        l->setObjectName(QLatin1String(nome));
        l->setTextFormat(Qt::PlainText);
        l->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
        return l;
    };
    auto casella = [c](const char* nome) {
        auto* t = new QLineEdit(c);
        t->setObjectName(QLatin1String(nome));
        t->setReadOnly(true);
        t->setFocusPolicy(Qt::NoFocus);
        t->setAutoFillBackground(true);
        return t;
    };
    auto pulsante = [c](const char* nome) {
        auto* b = new QPushButton(c);
        b->setObjectName(QLatin1String(nome));
        return b;
    };
    LblTitolo = etichetta("LblTitolo");
    LblTitolo->setAlignment(Qt::AlignCenter);
    LblTGas = etichetta("LblTGas");
    TxtTGas = casella("TxtTGas");
    CmdTGas = pulsante("CmdTGas");
    LblTPetrol = etichetta("LblTPetrol");
    TxtTPetrol = casella("TxtTPetrol");
    CmdTPetrol = pulsante("CmdTPetrol");
    LblService = etichetta("LblService");
    CmbService = new ListaLeggera(c);
    CmbService->setObjectName(QStringLiteral("CmbService"));
    Sfondo(CmbService, GialloChiaro);
    {
        // A closed list is drawn as a button: its face takes the colour too.
        QPalette p = CmbService->palette();
        p.setColor(QPalette::Button, GialloChiaro);
        CmbService->setPalette(p);
    }
    LblToService = etichetta("LblToService");
    TxtToService = casella("TxtToService");
    CmdToService = pulsante("CmdToService");
    // The read-only counter boxes start white; only the time-to-service box is ever turned orange.
    for (QLineEdit* t : {TxtTGas, TxtTPetrol, TxtToService})
        Sfondo(t, Qt::white);

    // Only the user's choice reaches the click handler.
    connect(CmbService, &QComboBox::activated, this, [this](int i) { CmbService_Click(i); });
    connect(CmdTGas, &QPushButton::clicked, this, [this] { CmdTGas_Click(); });
    connect(CmdTPetrol, &QPushButton::clicked, this, [this] { CmdTPetrol_Click(); });
    connect(CmdToService, &QPushButton::clicked, this, [this] { CmdToService_Click(); });

    // Designed size first; CaricaLingua below calls Disponi, which widens and recentres the window
    // to fit the captions.
    resize(Pixel(LarghezzaProgetto), Pixel(AltezzaProgetto));
    // Keys reaching the window are handed to Pagine.GestioneTastoF2 with their code and shift
    // state.
    InstallaAnteprimaTasti(this, [](int codice, int shift) { Chiama(Pagine.GestioneTastoF2, codice, shift); });
    // Publishes the refresh, language and list hooks in Pagine; the destructor clears the same
    // three.
    RegistraServizi();
    // The window's load.
    setWindowTitle(TitoloFinestra());
    CaricaLingua();
    // Fills the list from the scale file's lines already loaded; it shows no item until the first
    // full refresh.
    RiempiCmbSwtch(RigheConfigScale);
}

FrmService::~FrmService()
{
    // The hooks capture this window; clearing them leaves nothing in Pagine that refers to it once
    // it is gone.
    Pagine.FrmService_AggiornaVisualizzazioni = nullptr;
    Pagine.FrmService_CaricaLingua = nullptr;
    Pagine.FrmService_RiempiCmbSwtch = nullptr;
}

void FrmService::RegistraServizi()
{
    Pagine.FrmService_AggiornaVisualizzazioni = [this](bool tutto) { AggiornaVisualizzazioni(tutto); };
    Pagine.FrmService_CaricaLingua = [this] { CaricaLingua(); };
    Pagine.FrmService_RiempiCmbSwtch = [this] { RiempiCmbSwtch(RigheConfigScale); };
}

void FrmService::CaricaLingua()
{
    setWindowTitle(TitoloFinestra());
    // Entry n after the marker, in the current language; entry 6 is the single caption that all
    // three erase buttons share.
    const int marcatore = Lingue.CercaMarcatore(MarcatoreFrmService);
    const int lingua = Lingue.IdLingua();
    auto testo = [&](int n) { return Lingue.VoceDizionario(lingua, marcatore + n); };
    LblTitolo->setText(testo(1));
    LblTGas->setText(testo(2));
    LblTPetrol->setText(testo(3));
    LblService->setText(testo(4));
    LblToService->setText(testo(5));
    for (QPushButton* b : {CmdTGas, CmdTPetrol, CmdToService})
        b->setText(testo(6));
    // Fitted at the labels' current widths; Disponi then resizes the window to the new captions
    // and fits the labels again at their final widths.
    for (QLabel* l : {LblTGas, LblTPetrol, LblService, LblToService})
        AdattaCarattere(l);
    Disponi(); // the window's width follows its captions
}

void FrmService::RiempiCmbSwtch(const QStringList& righe)
{
    // Once filled, item 0 is the dictionary's no-interval entry with 0 hours and item i+1 is the
    // file's entry i; oreVoci keeps each item's hours at the same index.
    const auto voci = VociIntervallo(righe);
    if (!voci)
        return; // no list in the file: the list stays as it is
    // Blocked so that clearing and refilling the list emit no signals.
    const QSignalBlocker blocco(CmbService);
    CmbService->clear();
    oreVoci.clear();
    CmbService->addItem(Lingue.Voce(VoceNessunIntervallo));
    oreVoci.push_back(0);
    for (const VoceIntervallo& v : *voci) {
        CmbService->addItem(v.testo);
        oreVoci.push_back(v.ore);
    }
    // No item is shown until SelezionaIntervallo finds the ECU's interval.
    CmbService->setCurrentIndex(-1);
}

void FrmService::SfondoAlServizio(bool arancio)
{
    // Remembered so that an overdue refresh can flip the colour from its last state.
    arancione = arancio;
    Sfondo(TxtToService, arancio ? Arancio : QColor(Qt::white));
}

void FrmService::AggiornaVisualizzazioni(bool tutto)
{
    // Each box is fed from fields of MsgStato; field 9 is also the interval that
    // SelezionaIntervallo matches against the list.
    ImpostaSeDiverso(TxtTGas, TestoContatore(Campo2(3), Campo2(10)));
    ImpostaSeDiverso(TxtTPetrol, TestoContatore(Campo2(4), Campo2(11)));
    const TestoServizio s = TestoAlServizio(Campo2(9), Campo2(7), Campo2(10));
    ImpostaSeDiverso(TxtToService, s.testo);
    // When overdue, each call flips between orange and white; when in time with an interval set,
    // the box is forced white; with no interval the colour is left as it is.
    if (s.scaduto)
        SfondoAlServizio(!arancione); // blinks at the refresh rate
    else if (!s.nessunIntervallo)
        SfondoAlServizio(false);
    // Only a full refresh moves the list to the ECU's value.
    if (tutto)
        SelezionaIntervallo();
    AbilitaPulsanti();
}

void FrmService::AbilitaPulsanti()
{
    // The counters are the ECU's own: they are erased only in an ECU that
    // answers now, never in the program's copy.
    for (QPushButton* b : {CmdTGas, CmdTPetrol, CmdToService})
        AbilitaSeEcuRisponde(b);
}

void FrmService::SelezionaIntervallo()
{
    // Raised for the whole selection, so CmbService_Click returns at once if it runs meanwhile.
    BloccoClickService = true;
    const int32_t intervallo = Campo2(9);
    int scelta = -1;
    // An interval of 0 picks item 0; otherwise the last item from 1 on with equal hours wins.
    // Example: with hours {0, 250, 500}, an interval of 500 selects item 2, while 300 matches
    // nothing and the list keeps what it showed.
    if (intervallo == 0 && !oreVoci.empty())
        scelta = 0;
    for (size_t i = 1; i < oreVoci.size(); ++i)
        if (oreVoci[i] == intervallo)
            scelta = static_cast<int>(i);
    if (scelta >= 0) {
        const QSignalBlocker blocco(CmbService);
        CmbService->setCurrentIndex(scelta);
    }
    BloccoClickService = false;
}

void FrmService::CmbService_Click(int indice)
{
    if (BloccoClickService)
        return;
    // The request is tried only for an index inside the list and with no request pending;
    // RichiediOperazione then sets ModificheMessaggio2 from the item's hours and from whether
    // StatoComunicazione is 4.
    const bool preso = indice >= 0 && indice < static_cast<int>(oreVoci.size()) && RichiestaPendente == 0
                       && RichiediOperazione(RichiestaScriviMessaggio2, true, [&] {
                              ModificheMessaggio2 = ModificheIntervallo(oreVoci[static_cast<size_t>(indice)],
                                                                        StatoComunicazione == 4);
                          });
    // A choice that was not sent leaves the list showing what the ECU holds.
    if (!preso)
        SelezionaIntervallo();
}

void FrmService::Cancella(Contatore contatore)
{
    // While a request is pending the click does nothing, and no question is asked.
    if (RichiestaPendente != 0)
        return;
    if (!EcuInLinea()) {
        NessunaEcu();
        return;
    }
    const int marcatore = Lingue.CercaMarcatore(MarcatoreFrmService);
    // The question says what the button does: the time to service is not
    // zeroed but restarts the interval.
    const int offset = contatore == Contatore::AlServizio ? OffsetConfermaRipartenza : OffsetConfermaCancella;
    const QString domanda = Lingue.VoceDizionario(Lingue.IdLingua(), marcatore + offset);
    // Any answer but Yes, including closing the box, leaves the counters untouched.
    if (MostraBox(domanda, QMessageBox::Yes | QMessageBox::No, QMessageBox::Question, TitoloProgramma())
        != QMessageBox::Yes)
        return;
    // The box let the cycle run: the ECU may have gone meanwhile, and the
    // interval is taken as the ECU holds it now.
    if (!EcuInLinea()) {
        NessunaEcu();
        return;
    }
    RichiediOperazione(RichiestaScriviMessaggio2, true,
                       [contatore] { ModificheMessaggio2 = ModificheCancellazione(contatore, Campo2(9)); });
}

void FrmService::NessunaEcu()
{
    MostraBox(TestoNessunaEcuRisponde(), QMessageBox::Ok, QMessageBox::Warning, TitoloProgramma());
    // The buttons say the same from now on.
    AbilitaPulsanti();
}

void FrmService::CmdTGas_Click() { Cancella(Contatore::Gas); }
void FrmService::CmdTPetrol_Click() { Cancella(Contatore::Benzina); }
void FrmService::CmdToService_Click() { Cancella(Contatore::AlServizio); }

bool FrmService::QueryUnload(bool daUtente)
{
    if (RichiestaPendente != 0)
        return true; // refused without a word while a request is pending
    return PaginaPopup::QueryUnload(daUtente);
}

void FrmService::showEvent(QShowEvent* evento)
{
    // The buttons reflect whether the ECU answers at the moment of showing; the icon is set only
    // when MDIFrm_Icona is set.
    AbilitaPulsanti();
    setWindowTitle(TitoloFinestra());
    if (Pagine.MDIFrm_Icona)
        setWindowIcon(Pagine.MDIFrm_Icona());
    PaginaPopup::showEvent(evento);
}

void FrmService::resizeEvent(QResizeEvent* evento)
{
    // The base class handles the resize first, then the rows follow the new size.
    PaginaPopup::resizeEvent(evento);
    Disponi();
}

void FrmService::Disponi()
{
    // A positive DimFontSchede sets the page's type size; otherwise the 12 points set at
    // construction stay.
    if (DimFontSchede > 0) {
        QFont f = Contenuto()->font();
        f.setPointSizeF(DimFontSchede);
        Contenuto()->setFont(f);
    }
    // As wide as its longest caption needs at the page's type ("Tempo alla
    // prossima assistenza (h.mm)" in Italian), growing or shrinking about
    // its centre; the designed width at least.
    {
        const QFontMetrics fm(Contenuto()->font());
        int etichette = 0;
        // The widest caption in pixels at the content font, plus 4 pixels of slack, converted to
        // twips for LarghezzaFrmService and the result converted back to pixels.
        for (QLabel* e : {LblTGas, LblTPetrol, LblService, LblToService})
            etichette = std::max(etichette, fm.horizontalAdvance(e->text()) + 4);
        const int largo = Pixel(LarghezzaFrmService(Twips(etichette)));
        if (largo != width()) {
            const QRect prima = geometry();
            // Recentred: the left edge moves by half the change, so going from 500 to 560 pixels
            // moves it 30 to the left. The resize this raises runs Disponi again; that pass finds
            // the width right and places the rows.
            setGeometry(prima.x() + (prima.width() - largo) / 2, prima.y(), largo, prima.height());
            return; // laid out again by the resize
        }
    }
    // Layout in twips from the current size; the interval row has no button, hence its nullptr.
    const LayoutFrmService l = CalcolaLayoutFrmService(Twips(width()), Twips(height()));
    LblTitolo->setGeometry(RettangoloPixel(l.titolo));
    const std::array<QLabel*, 4> etichette{LblTGas, LblTPetrol, LblService, LblToService};
    const std::array<QWidget*, 4> caselle{TxtTGas, TxtTPetrol, CmbService, TxtToService};
    const std::array<QPushButton*, 4> pulsanti{CmdTGas, CmdTPetrol, nullptr, CmdToService};
    for (size_t i = 0; i < 4; ++i) {
        etichette[i]->setGeometry(RettangoloPixel(l.etichette[i]));
        // Fitted only after the label has taken its final width.
        AdattaCarattere(etichette[i]);
        caselle[i]->setGeometry(RettangoloPixel(l.caselle[i]));
        if (pulsanti[i])
            pulsanti[i]->setGeometry(RettangoloPixel(l.pulsanti[i]));
    }
}
