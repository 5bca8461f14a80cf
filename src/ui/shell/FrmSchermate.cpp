/*
 * Draws and runs a tab strip whose tabs wrap into rows, and hosts it in the window above the
 * pages. StrisciaSchede keeps each tab's caption and visibility and lays the visible tabs into
 * rows of a set count, with the current tab's row kept next to the page. It emits Click when the
 * current tab changes and ClickSuCorrente on a click on the tab already in front. FrmSchermate
 * fills the strip from the language dictionary, hides the last tab, and on Click maps the tab to a
 * page through PaginaDellaScheda and asks the main window to select it. Its Pagine hooks are set
 * at construction and set to null in the destructor.
 */
#include "ui/shell/FrmSchermate.h"

#include "core/Globali.h"
#include "core/Lingue.h"
#include "core/ModGlobFunct.h"
#include "core/Pagine.h"
#include "ecu/Mappa.h"
#include "ui/shell/AnteprimaTasti.h"
#include "ui/shell/GestioneTastoF2.h"
#include "ui/shell/LayoutPrincipale.h"
#include "ui/shell/SelezioneScheda.h"
#include "ui/shell/Twips.h"

#include <QFontDatabase>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QResizeEvent>
#include <algorithm>

namespace {

// The last tab takes its caption from DidascaliaSchedaLibera and is kept hidden.
constexpr int SchedaLibera = NumeroSchede - 1;

// Page of tabs 0..10; tab 6 goes by the map mode.
constexpr int PagineSchede[] = {
    SchedaGenerale, SchedaLogger,        SchedaConfigurazione, SchedaParametri, SchedaLambda, SchedaTaratura,
    -1,             SchedaMappeAdattive, SchedaObd,            SchedaFirmware,  SchedaMisc,
};
// Each of the 11 page tabs needs a caption offset; the extra last tab gets DidascaliaSchedaLibera
// instead.
static_assert(std::size(PagineSchede) == std::size(OffsetDidascalieSchede));
constexpr int SchedaMappa = 6;

} // namespace

// A tab outside 0..10 gives -1. Tab 6 picks the map page from byte15, testing 0x04 before 0x08:
// 0x0C gives SchedaRetta, 0x08 gives SchedaMatriceSemplice and 0x00 gives SchedaMatrice.
int PaginaDellaScheda(int tab, uint8_t byte15)
{
    if (tab < 0 || tab >= static_cast<int>(std::size(PagineSchede)))
        return -1;
    if (tab == SchedaMappa) {
        if (byte15 & 0x04)
            return SchedaRetta;
        if (byte15 & 0x08)
            return SchedaMatriceSemplice;
        return SchedaMatrice;
    }
    return PagineSchede[tab];
}

int LarghezzaMassimaScheda(int w)
{
    // This takes a sixth of the width less 600 twips, then cuts it down to a multiple of 15 twips,
    // a whole pixel: w = 9375 gives 1462, then 97 * 15 = 1455. A result of zero or less, such as w
    // = 600 giving 0, is clamped to 0 by the strip, which then sets no cap.
    const int sesto = static_cast<int>(TroncaVersoZero((w - 600) / 6.0));
    return static_cast<int>(TroncaVersoZero(sesto / 15.0)) * 15;
}

// ---------------------------------------------------------------------------

StrisciaSchede::StrisciaSchede(QWidget* parent) : QWidget(parent)
{
    // The focus comes with a click that changes the tab (mousePressEvent), not
    // with every click: a click on the tab already in front leaves the page's
    // field its focus and what is typed there.
    setFocusPolicy(Qt::TabFocus);
}

// There is always at least one tab. A current tab past the new end moves to the last tab without
// emitting Click.
void StrisciaSchede::ImpostaSchede(int numero)
{
    numero = std::max(1, numero);
    schede_.resize(static_cast<size_t>(numero));
    if (tab_ >= numero)
        tab_ = numero - 1;
    update();
}

// Keeping at least one tab per row spares Righe and the width division a zero.
void StrisciaSchede::ImpostaSchedePerRiga(int numero)
{
    perRiga_ = std::max(1, numero);
    update();
}

QString StrisciaSchede::Didascalia(int k) const
{
    return k >= 0 && k < Schede() ? schede_[static_cast<size_t>(k)].didascalia : QString();
}

// Out-of-range indices are ignored, and an unchanged caption causes no repaint.
void StrisciaSchede::ImpostaDidascalia(int k, const QString& testo)
{
    if (k < 0 || k >= Schede() || schede_[static_cast<size_t>(k)].didascalia == testo)
        return;
    schede_[static_cast<size_t>(k)].didascalia = testo;
    update();
}

bool StrisciaSchede::SchedaVisibile(int k) const
{
    return k >= 0 && k < Schede() && schede_[static_cast<size_t>(k)].visibile;
}

void StrisciaSchede::ImpostaSchedaVisibile(int k, bool visibile)
{
    if (k < 0 || k >= Schede() || schede_[static_cast<size_t>(k)].visibile == visibile)
        return;
    schede_[static_cast<size_t>(k)].visibile = visibile;
    update();
}

void StrisciaSchede::ImpostaLarghezzaMassimaTwips(int twips)
{
    larghezzaMassima_ = std::max(0, twips);
    update();
}

// Click is emitted only for a real change to a valid tab, whether it comes from a mouse press, an
// arrow key or the Pagine hook.
void StrisciaSchede::ImpostaTab(int k)
{
    if (k < 0 || k >= Schede() || k == tab_)
        return;
    tab_ = k;
    update();
    emit Click();
}

std::vector<std::vector<int>> StrisciaSchede::Righe() const
{
    // Visible tabs fill rows of perRiga_ in index order; hidden tabs take no place.
    std::vector<std::vector<int>> righe;
    for (int k = 0; k < Schede(); ++k) {
        if (!SchedaVisibile(k))
            continue;
        if (righe.empty() || static_cast<int>(righe.back().size()) >= perRiga_)
            righe.emplace_back();
        righe.back().push_back(k);
    }
    // The row of the current tab moves next to the page, as on a card index.
    auto corrente = std::find_if(righe.begin(), righe.end(), [this](const std::vector<int>& r) {
        return std::find(r.begin(), r.end(), tab_) != r.end();
    });
    // The rows after the current one move to the front, leaving its row last. With 11 tabs at 4
    // per row the rows are [0-3][4-7][8-10]; with tab 5 current they become [8-10][0-3][4-7].
    // Nothing moves when that row is already last or the tab is hidden.
    if (corrente != righe.end() && corrente + 1 != righe.end())
        std::rotate(righe.begin(), corrente + 1, righe.end());
    return righe;
}

QRect StrisciaSchede::RettangoloScheda(int k) const
{
    const auto righe = Righe();
    if (righe.empty())
        return QRect();
    const int numeroRighe = static_cast<int>(righe.size());
    // Rows share the height evenly, at least 1 pixel each. Every tab gets width / perRiga_, capped
    // by the maximum when it is above 0, so a short row leaves space on the right.
    const int altezzaRiga = std::max(1, height() / numeroRighe);
    int larghezza = width() / perRiga_;
    if (larghezzaMassima_ > 0)
        larghezza = std::min(larghezza, Pixel(larghezzaMassima_));
    for (size_t r = 0; r < righe.size(); ++r)
        for (size_t i = 0; i < righe[r].size(); ++i)
            if (righe[r][i] == k) {
                const int alto = static_cast<int>(r) * altezzaRiga;
                // The last row reaches down to the page's edge.
                const int alta = static_cast<int>(r) + 1 == numeroRighe ? std::max(1, height() - alto) : altezzaRiga;
                return QRect(static_cast<int>(i) * larghezza, alto, larghezza, alta);
            }
    // A hidden or unknown tab gets an empty rectangle, which callers use to skip it.
    return QRect();
}

TestoDisegnato StrisciaSchede::TestoScheda(int k) const
{
    const bool corrente = k == tab_;
    // Tabs other than the current one start one pixel lower, so the current tab looks raised.
    // paintEvent uses the same inset, so text and frame match.
    const QRect area = RettangoloScheda(k).adjusted(0, corrente ? 0 : 1, -1, 0);
    QFont f = font();
    f.setBold(corrente);
    // The rows are as high as the control allows: a caption taller than
    // its row is drawn smaller rather than cut.
    for (double punti = f.pointSizeF(); punti > 6 && QFontMetrics(f).height() > area.height(); punti -= 0.5)
        f.setPointSizeF(punti - 0.5);
    // There are 3 pixels of padding on each side; a caption still too wide is cut with an
    // ellipsis.
    const QRect testo = area.adjusted(3, 0, -3, 0);
    return {QStringLiteral("Tab(%1)").arg(k), QFontMetrics(f).elidedText(Didascalia(k), Qt::ElideRight, testo.width()),
            testo, f, Qt::AlignCenter};
}

QList<TestoDisegnato> StrisciaSchede::Testi() const
{
    QList<TestoDisegnato> t;
    for (int k = 0; k < Schede(); ++k)
        if (!RettangoloScheda(k).isEmpty())
            t << TestoScheda(k);
    return t;
}

// Matches the 9195 x 540 twips the window gives the strip at construction.
QSize StrisciaSchede::sizeHint() const { return QSize(Pixel(9195), Pixel(540)); }

void StrisciaSchede::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    const QPalette& pal = palette();
    const int fondo = height() - 1;
    // Taken once, before the loop, for the page edge drawn after it.
    const QRect attiva = RettangoloScheda(tab_);
    for (int k = 0; k < Schede(); ++k) {
        const QRect r = RettangoloScheda(k);
        if (r.isEmpty())
            continue;
        const bool corrente = k == tab_;
        const QRect area = r.adjusted(0, corrente ? 0 : 1, -1, 0);
        p.fillRect(area, pal.color(corrente ? QPalette::Light : QPalette::Button));
        p.setPen(pal.color(QPalette::Dark));
        p.drawLine(area.topLeft(), area.bottomLeft());
        p.drawLine(area.topLeft(), area.topRight());
        p.drawLine(area.topRight(), area.bottomRight());
        // The current tab has no bottom line, so it opens onto the page.
        if (!corrente)
            p.drawLine(area.bottomLeft(), area.bottomRight());
        const TestoDisegnato t = TestoScheda(k);
        p.setFont(t.carattere);
        p.setPen(pal.color(isEnabled() ? QPalette::Active : QPalette::Disabled, QPalette::ButtonText));
        p.drawText(t.rettangolo, static_cast<int>(t.allineamento) | Qt::TextSingleLine, t.testo);
        // The dotted focus mark is drawn only on the current tab, and only while the strip has
        // focus.
        if (corrente && hasFocus()) {
            QPen punti(pal.color(QPalette::ButtonText));
            punti.setStyle(Qt::DotLine);
            p.setPen(punti);
            p.drawRect(area.adjusted(2, 2, -3, -3));
        }
    }
    // The edge of the page below the tabs, open under the current tab.
    p.setPen(pal.color(QPalette::Dark));
    // With no visible current tab, the page edge runs the whole width.
    if (attiva.isEmpty()) {
        p.drawLine(0, fondo, width() - 1, fondo);
    } else {
        if (attiva.left() > 0)
            p.drawLine(0, fondo, attiva.left(), fondo);
        p.drawLine(attiva.right(), fondo, width() - 1, fondo);
    }
}

void StrisciaSchede::mousePressEvent(QMouseEvent* evento)
{
    if (evento->button() != Qt::LeftButton) {
        QWidget::mousePressEvent(evento);
        return;
    }
    // A left click outside every tab is swallowed. On the current tab it only emits
    // ClickSuCorrente and leaves the focus alone; on another tab it takes the focus first, so the
    // repaint from ImpostaTab shows the focus mark.
    for (int k = 0; k < Schede(); ++k) {
        if (RettangoloScheda(k).contains(evento->position().toPoint())) {
            if (k == tab_) {
                emit ClickSuCorrente();
            } else {
                setFocus(Qt::MouseFocusReason);
                ImpostaTab(k);
            }
            return;
        }
    }
}

int StrisciaSchede::Vicina(int k, int passo) const
{
    // Hidden tabs are skipped, and -1 comes back at either end, so the arrow keys do not wrap.
    for (int i = k + passo; i >= 0 && i < Schede(); i += passo)
        if (SchedaVisibile(i))
            return i;
    return -1;
}

void StrisciaSchede::keyPressEvent(QKeyEvent* evento)
{
    int passo = 0;
    if (evento->key() == Qt::Key_Left)
        passo = -1;
    else if (evento->key() == Qt::Key_Right)
        passo = 1;
    if (passo == 0) {
        QWidget::keyPressEvent(evento);
        return;
    }
    // Left and Right move to the nearest visible tab and emit Click through ImpostaTab; other keys
    // go to QWidget.
    const int k = Vicina(tab_, passo);
    if (k >= 0)
        ImpostaTab(k);
}

// ---------------------------------------------------------------------------

FrmSchermate::FrmSchermate(QWidget* parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("FrmSchermate"));
    // The window is 9375 x 900 twips. resizeEvent moves the strip's 45-twip left edge to 60.
    resize(Pixel(9375), Pixel(900));
    SSTab1 = new StrisciaSchede(this);
    SSTab1->setObjectName(QStringLiteral("SSTab1"));
    SSTab1->setGeometry(RettangoloPixel(45, 120, 9195, 540));
    QFont f = QFontDatabase::systemFont(QFontDatabase::GeneralFont);
    f.setPointSizeF(8.25);
    SSTab1->setFont(f);
    connect(SSTab1, &StrisciaSchede::Click, this, &FrmSchermate::SSTab1_Click);
    connect(SSTab1, &StrisciaSchede::ClickSuCorrente, this, &FrmSchermate::SSTab1_ClickSuCorrente);

    // Load
    CaricaLingua();
    QStringList didascalie;
    for (int offset : OffsetDidascalieSchede)
        didascalie << Lingue.VoceDizionario(Lingue.IdLingua(), PosLingua + offset);
    didascalie << DidascaliaSchedaLibera;
    ImpostaSchede(didascalie);

    InstallaAnteprimaTasti(this, [this](int codice, int shift) {
        // The very first key-up after the window was made is not passed on.
        if (!primoTastoSu_) {
            primoTastoSu_ = true;
            return;
        }
        // The tab strip passes keys on to the page in front.
        if (!PassaAllaPaginaDavanti(this, codice, shift))
            Chiama(Pagine.GestioneTastoF2, codice, shift);
    }, RuoloAnteprima::Contorno);
    InstallaGestioneTastoF2();
    // The hooks are registered last, after the strip is filled.
    RegistraServizi();
}

FrmSchermate::~FrmSchermate()
{
    // Every hook set in RegistraServizi is cleared, so none keeps pointing at a destroyed window.
    Pagine.FrmSchermate_TabCorrente = nullptr;
    Pagine.FrmSchermate_Visibile = nullptr;
    Pagine.FrmSchermate_Tab = nullptr;
    Pagine.FrmSchermate_NumeroSchede = nullptr;
    Pagine.FrmSchermate_SchedaVisibile = nullptr;
    Pagine.FrmSchermate_SSTab1Abilitato = nullptr;
    Pagine.FrmSchermate_ImpostaSchede = nullptr;
    Pagine.FrmSchermate_PosLingua = nullptr;
}

void FrmSchermate::RegistraServizi()
{
    Pagine.FrmSchermate_TabCorrente = [this](int k) { SSTab1->ImpostaTab(k); };
    Pagine.FrmSchermate_Visibile = [this](bool v) { setVisible(v); };
    Pagine.FrmSchermate_Tab = [this] { return SSTab1->Tab(); };
    Pagine.FrmSchermate_NumeroSchede = [this] { return SSTab1->Schede(); };
    Pagine.FrmSchermate_SchedaVisibile = [this](int k) { return SSTab1->SchedaVisibile(k); };
    Pagine.FrmSchermate_SSTab1Abilitato = [this](bool v) { SSTab1->setEnabled(v); };
    Pagine.FrmSchermate_ImpostaSchede = [this](const QStringList& didascalie) { ImpostaSchede(didascalie); };
    Pagine.FrmSchermate_PosLingua = [this] { return PosLingua; };
}

void FrmSchermate::CaricaLingua()
{
    const int i = Lingue.CercaMarcatore(MarcatoreSchermate);
    // Without the marker every caption reads beyond the dictionary: empty.
    PosLingua = i > Lingue.UboundVoci() ? Lingue.UboundVoci() + 1 : i + 1;
}

void FrmSchermate::ImpostaSchede(const QStringList& didascalie)
{
    // Setting tabs, captions and visibility raises no Click.
    SSTab1->ImpostaSchede(NumeroSchede);
    SSTab1->ImpostaSchedePerRiga(SchedePerRiga);
    // Missing captions become empty, and every tab but the last is made visible.
    for (int k = 0; k < NumeroSchede; ++k)
        SSTab1->ImpostaDidascalia(k, k < didascalie.size() ? didascalie[k] : QString());
    for (int k = 0; k < SchedaLibera; ++k)
        SSTab1->ImpostaSchedaVisibile(k, true);
    SSTab1->ImpostaSchedaVisibile(SchedaLibera, false);
}

void FrmSchermate::SSTab1_Click()
{
    // A BloccaClickTab of -1 makes tab changes display-only: the strip moves, but no page is
    // selected.
    if (BloccaClickTab == -1)
        return;
    // MatSoglie[15] carries the bits PaginaDellaScheda reads for tab 6; a tab with no page does
    // nothing.
    const int pagina = PaginaDellaScheda(SSTab1->Tab(), MatSoglie[15]);
    if (pagina < 0)
        return;
    Chiama(Pagine.MDIFrm_SelezioneScheda, pagina);
}

void FrmSchermate::SSTab1_ClickSuCorrente()
{
    // A click on the tab in front reselects its page only when the page shown, SchedaCorrente,
    // differs from the one the tab leads to. In that case it also takes the focus, as a tab change
    // would.
    if (PaginaDellaScheda(SSTab1->Tab(), MatSoglie[15]) == SchedaCorrente)
        return;
    SSTab1->setFocus(Qt::MouseFocusReason);
    SSTab1_Click();
}

void FrmSchermate::resizeEvent(QResizeEvent* evento)
{
    QWidget::resizeEvent(evento);
    // Sizes are worked in twips, with 60 kept on each side. For example, w = 9375 gives a strip
    // 9255 wide at x = 60 with tabs of at most 1455. Below 120 twips the strip keeps its width.
    const int w = Twips(width());
    if (w - 120 >= 0)
        SSTab1->resize(Pixel(w - 120), SSTab1->height());
    SSTab1->move(Pixel(60), SSTab1->y());
    SSTab1->ImpostaLarghezzaMassimaTwips(LarghezzaMassimaScheda(w));
    // A positive DimFontSchede replaces the 8.25-point size set at construction, on every resize.
    if (DimFontSchede > 0) {
        QFont f = SSTab1->font();
        f.setPointSizeF(DimFontSchede);
        SSTab1->setFont(f);
    }
}
