#include "ui/lambda/FrmConfLambda.h"

#include "core/ConfigScale.h"
#include "core/Dialoghi.h"
#include "core/Globali.h"
#include "core/Lingue.h"
#include "core/ModGlobFunct.h"
#include "core/Pagine.h"
#include "core/ValoreCampo.h"
#include "cycle/Richieste.h"
#include "ecu/ControlloModifiche.h"
#include "ecu/Modifiche.h"
#include "ui/lambda/CalcoliLambda.h"
#include "ui/shell/AnteprimaTasti.h"
#include "ui/shell/Aspetto.h"
#include "ui/shell/FrmEnterValue.h"
#include "ui/shell/LayoutPrincipale.h"
#include "ui/shell/ListaLeggera.h"
#include "ui/shell/Twips.h"
#include "ui/shell/ListaChiusa.h"

#include <QApplication>
#include <QComboBox>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPixmap>
#include <QTableWidget>
#include <QTimer>
#include <algorithm>
#include <functional>

using namespace Lambda;

namespace {

const QString MarcatorePagina = QStringLiteral("[Frm_ConfLambda]");
// The table frame's own left edge (twips); its width follows the page.
constexpr int SinistraTabSoglie = 150;

// Captions: dictionary offset from the page's marker -> label.
struct Didascalia {
    int offset;
    QLabel* FrmConfLambda::*etichetta;
};
const Didascalia Didascalie[] = {
    {1, &FrmConfLambda::LblTipoSonda},    {2, &FrmConfLambda::LblAbilEmula},   {3, &FrmConfLambda::LblSonda1},
    {4, &FrmConfLambda::LblSonda2},       {5, &FrmConfLambda::LblRitardo},     {6, &FrmConfLambda::LblAnte},
    {7, &FrmConfLambda::LblPost},         {8, &FrmConfLambda::LblEmulLevAlto}, {9, &FrmConfLambda::LblEmulLevBasso},
    {10, &FrmConfLambda::LblTabSoglie},   {11, &FrmConfLambda::LblAdatAttiva}, {14, &FrmConfLambda::LblFiltro},
    {15, &FrmConfLambda::LblLambdaOut1},  {16, &FrmConfLambda::LblLambdaOut2},
};

// The failure box of the list filling; the filling goes on after it.
void ErroreListe(int64_t numero, const QString& descrizione)
{
    MostraErrore(QStringLiteral(" FrmConfLambda Error 003"), QStringLiteral("Config error"), false,
                 {numero, descrizione});
}

// Selects an item when the list has it (-1: none); an index beyond the list
// leaves the list as it is.
void Seleziona(QComboBox* lista, int indice)
{
    if (indice < lista->count())
        lista->setCurrentIndex(indice < 0 ? -1 : indice);
}

QStringList Voci(const QComboBox* lista)
{
    QStringList v;
    for (int i = 0; i < lista->count(); ++i)
        v << lista->itemText(i);
    return v;
}

// Every cell of a grid gets an item, so the refresh can write its text.
void Dimensiona(QTableWidget* g, int righe, int colonne)
{
    g->setRowCount(righe);
    g->setColumnCount(colonne);
    for (int r = 0; r < righe; ++r)
        for (int c = 0; c < colonne; ++c)
            if (!g->item(r, c))
                g->setItem(r, c, new QTableWidgetItem);
}

const QColor ColoreEvidenziato(255, 255, 0);

// The operating-cell marker, 165 twips square: a red dot with a dark rim,
// plain on the white and the yellow cells alike.
QPixmap FiguraMarcatore()
{
    const int lato = std::max(5, Pixel(165));
    QPixmap f(lato, lato);
    f.fill(Qt::transparent);
    QPainter p(&f);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(QPen(QColor(64, 0, 0), 1));
    p.setBrush(QColor(220, 0, 0));
    p.drawEllipse(QRectF(0.5, 0.5, lato - 1.0, lato - 1.0));
    return f;
}

// The cells' texts, row by row (an axis grid: its breakpoints in order).
QStringList Testi(const QTableWidget* g)
{
    QStringList t;
    for (int r = 0; r < g->rowCount(); ++r)
        for (int c = 0; c < g->columnCount(); ++c)
            t << (g->item(r, c) ? g->item(r, c)->text() : QString());
    return t;
}

// Writes the cells' texts in the same order; a null text leaves its cell.
void ScriviTesti(QTableWidget* g, const QStringList& t)
{
    for (int k = 0; k < t.size() && k < g->rowCount() * g->columnCount(); ++k)
        if (QTableWidgetItem* i = g->item(k / g->columnCount(), k % g->columnCount()); i && !t[k].isNull())
            i->setText(t[k]);
}

// Rewrites the cells a step or a typed value changes: the first selected
// block, the current cell alone when nothing is selected.
void CambiaBlocco(QTableWidget* g, const std::function<QString(const QString&)>& nuovo)
{
    const auto blocchi = g->selectedRanges();
    const QTableWidgetSelectionRange b = blocchi.isEmpty()
        ? QTableWidgetSelectionRange(g->currentRow(), g->currentColumn(), g->currentRow(), g->currentColumn())
        : blocchi.front();
    for (int r = b.topRow(); r <= b.bottomRow(); ++r)
        for (int c = b.leftColumn(); c <= b.rightColumn(); ++c)
            if (QTableWidgetItem* i = g->item(r, c))
                i->setText(nuovo(i->text()));
}

int ValoreLive(int campo)
{
    const auto& v = MessaggioLiveFiltrato.Valore;
    return campo >= 0 && campo < static_cast<int>(v.size()) ? v[static_cast<size_t>(campo)] : 0;
}

} // namespace

FrmConfLambda::FrmConfLambda(QWidget* parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("FrmConfLambda"));
    setAutoFillBackground(true);

    auto etichetta = [this](const char* nome, Qt::Alignment allineamento) {
        auto* l = new QLabel(this);
        l->setObjectName(QString::fromLatin1(nome));
        l->setAlignment(allineamento);
        return l;
    };
    const Qt::Alignment destra = Qt::AlignRight | Qt::AlignVCenter;
    const Qt::Alignment centro = Qt::AlignCenter;
    LblTabSoglie = etichetta("LblTabSoglie", Qt::AlignLeft | Qt::AlignTop);
    LblTabSoglie->setFrameShape(QFrame::Panel);
    LblTabSoglie->setFrameShadow(QFrame::Sunken);
    LblTabSoglie->setMargin(2);
    // A little room before the title, at its left only: an indent would push
    // the title down as well, onto the grids' top row.
    LblTabSoglie->setContentsMargins(4, 0, 0, 0);
    LblLambdaOut1 = etichetta("LblLambdaOut1", centro);
    LblLambdaOut2 = etichetta("LblLambdaOut2", centro);
    // Captions with a transparent background: the live column at the left
    // edge shows through where it shares their band.
    LblTipoSonda = etichetta("LblTipoSonda", destra);
    LblAbilEmula = etichetta("LblAbilEmula", destra);
    LblSonda1 = etichetta("LblSonda1", destra);
    LblSonda2 = etichetta("LblSonda2", destra);
    LblRitardo = etichetta("LblRitardo", destra);
    LblFiltro = etichetta("LblFiltro", destra);
    LblEmulLevAlto = etichetta("LblEmulLevAlto", destra);
    LblEmulLevBasso = etichetta("LblEmulLevBasso", destra);
    LblAnte = etichetta("LblAnte", centro);
    LblPost = etichetta("LblPost", centro);

    auto lista = [this](const char* nome) {
        auto* c = new ListaLeggera(this);
        c->setObjectName(QString::fromLatin1(nome));
        c->setEditable(false);
        c->installEventFilter(this);
        return c;
    };
    CmbSondaSel = lista("CmbSondaSel");
    CmbAbilEmula = lista("CmbAbilEmula");
    CmbSonda1 = lista("CmbSonda1");
    CmbSonda2 = lista("CmbSonda2");
    CmbRitardo = lista("CmbRitardo");
    CmbFiltro = lista("CmbFiltro");

    // Over the emulation list, shown instead of it where adaptive OBD runs.
    LblAdatAttiva = etichetta("LblAdatAttiva", Qt::AlignLeft | Qt::AlignVCenter);
    LblAdatAttiva->setWordWrap(true);
    {
        QPalette p = LblAdatAttiva->palette();
        p.setColor(QPalette::WindowText, QColor(192, 0, 0));
        LblAdatAttiva->setPalette(p);
    }
    LblAdatAttiva->hide();

    auto casella = [this](const char* nome) {
        auto* t = new QLineEdit(this);
        t->setObjectName(QString::fromLatin1(nome));
        t->setAlignment(Qt::AlignCenter);
        t->setReadOnly(true);
        return t;
    };
    TxtEmulLevAltoAnte = casella("TxtEmulLevAltoAnte");
    TxtEmulLevBassoAnte = casella("TxtEmulLevBassoAnte");
    TxtEmulLevAltoPost = casella("TxtEmulLevAltoPost");
    TxtEmulLevBassoPost = casella("TxtEmulLevBassoPost");
    TxtLambdaOut1 = casella("TxtLambdaOut1");
    TxtLambdaOut2 = casella("TxtLambdaOut2");
    for (QLineEdit* b : Livelli()) {
        b->setReadOnly(false);
        b->installEventFilter(this);
        connect(b, &QLineEdit::textChanged, this, [this, b] { ColoraLivelloInModifica(b); });
    }
    // The live outputs show only while the emulation runs.
    for (QWidget* w : {static_cast<QWidget*>(TxtLambdaOut1), static_cast<QWidget*>(TxtLambdaOut2),
                       static_cast<QWidget*>(LblLambdaOut1), static_cast<QWidget*>(LblLambdaOut2)})
        w->hide();

    auto griglia = [this](const char* nome) {
        auto* g = NuovaGrigliaFissa(this, QString::fromLatin1(nome));
        g->setFrameShape(QFrame::Box);
        g->setLineWidth(1);
        return g;
    };
    GrdTitolo = griglia("GrdTitolo");
    GrdRpm = griglia("GrdRpm");
    GrdBar = griglia("GrdBar");
    GrdEmul = griglia("GrdEmul");
    GrdTitolo->setFocusPolicy(Qt::NoFocus);
    GrdTitolo->setSelectionMode(QAbstractItemView::NoSelection);
    Dimensiona(GrdTitolo, 1, 1);
    ImpostaTagGrdEmul(QStringLiteral("0"));
    for (QTableWidget* g : {GrdRpm, GrdBar, GrdEmul}) {
        g->installEventFilter(this);
        g->viewport()->installEventFilter(this);
        connect(g, &QTableWidget::currentCellChanged, this, [this, g] {
            if (BloccaEventi)
                return;
            RipristinaColoriGriglia(g);
            if (g->hasFocus())
                EvidenziaCella(g);
        });
    }
    // A child of the page, not of the table: it keeps its colours when the
    // table is locked, and is placed from the table's cell rectangles.
    PctGrdLambda = new QLabel(this);
    PctGrdLambda->setObjectName(QStringLiteral("PctGrdLambda"));
    PctGrdLambda->setAttribute(Qt::WA_TransparentForMouseEvents);
    PctGrdLambda->setPixmap(FiguraMarcatore());
    PctGrdLambda->resize(PctGrdLambda->pixmap().size());
    PctGrdLambda->move(Pixel(15), Pixel(15));

    timerPassi = new QTimer(this);
    timerPassi->setObjectName(QStringLiteral("TimerPassi"));
    connect(timerPassi, &QTimer::timeout, this, &FrmConfLambda::PassoTastoPremuto);

    connect(CmbAbilEmula, &QComboBox::activated, this, &FrmConfLambda::ClickAbilEmula);
    connect(CmbRitardo, &QComboBox::activated, this, &FrmConfLambda::ClickRitardo);
    connect(CmbFiltro, &QComboBox::activated, this, &FrmConfLambda::ClickFiltro);
    connect(CmbSonda1, &QComboBox::activated, this, &FrmConfLambda::ClickSonda1);
    connect(CmbSonda2, &QComboBox::activated, this, &FrmConfLambda::ClickSonda2);
    connect(CmbSondaSel, &QComboBox::activated, this, &FrmConfLambda::ClickSondaSel);

    InstallaAnteprimaTasti(this, [](int codice, int shift) { Chiama(Pagine.GestioneTastoF2, codice, shift); });

    Pagine.FrmConfLambda_AggiornaSelezioni = [this] { AggiornaSelezioni(); };
    Pagine.FrmConfLambda_CaricaLingua = [this] { CaricaLingua(); };
    Pagine.FrmConfLambda_RiempiCmbSwtch = [this] { RiempiCmbSwtch(RigheConfigScale); };
    Pagine.FrmConfLambda_AggiornaVisualizzazioniLambda = [this] { AggiornaVisualizzazioniLambda(); };
}

FrmConfLambda::~FrmConfLambda()
{
    Pagine.FrmConfLambda_AggiornaSelezioni = nullptr;
    Pagine.FrmConfLambda_CaricaLingua = nullptr;
    Pagine.FrmConfLambda_RiempiCmbSwtch = nullptr;
    Pagine.FrmConfLambda_AggiornaVisualizzazioniLambda = nullptr;
}

void FrmConfLambda::Carica()
{
    CaricaLingua();
    RiempiCmbSwtch(RigheConfigScale);
    if (CmbFiltro->property("VociOltre").toBool() && !avvisoFiltroDato) {
        // Said once, at load: a language change refills the list silently.
        avvisoFiltroDato = true;
        ErroreListe(9, QStringLiteral("%1: only the first %2 items are listed").arg(SezioneFiltro).arg(MaxVociFiltro));
    }
    NumRighe = Lambda::NumRighe;
    NumColonne = Lambda::NumColonne;
    Dimensiona(GrdEmul, NumRighe, NumColonne);
    Dimensiona(GrdRpm, 1, NumColonne);
    Dimensiona(GrdBar, NumRighe, 1);
    Dimensiona(GrdTitolo, 1, 1);

    BloccaEventi = true;
    const QPalette p = QApplication::palette();
    // The text colours come from each grid's palette, not from its cells, so
    // that a locked grid shows its values greyed.
    auto colori = [&p](QTableWidget* g, QPalette::ColorRole sfondo, QPalette::ColorRole testo) {
        QPalette q = g->palette();
        q.setColor(QPalette::Base, p.color(sfondo));
        for (QPalette::ColorGroup gruppo : {QPalette::Active, QPalette::Inactive}) {
            q.setColor(gruppo, QPalette::Text, p.color(testo));
            // A selected block shows as the highlighted cell does.
            q.setColor(gruppo, QPalette::Highlight, ColoreEvidenziato);
            q.setColor(gruppo, QPalette::HighlightedText, Qt::black);
        }
        // A locked grid's values stay greyed, yet readable on its cells: the
        // program's rule follows the colours set here.
        g->setPalette(q);
    };
    colori(GrdEmul, QPalette::HighlightedText, QPalette::WindowText);
    for (QTableWidget* g : {GrdRpm, GrdBar, GrdTitolo})
        colori(g, QPalette::Button, QPalette::ButtonText);
    for (QTableWidget* g : {GrdEmul, GrdRpm, GrdBar, GrdTitolo})
        for (int r = 0; r < g->rowCount(); ++r)
            for (int c = 0; c < g->columnCount(); ++c) {
                g->item(r, c)->setTextAlignment(Qt::AlignCenter);
                g->item(r, c)->setBackground(p.color(g == GrdEmul ? QPalette::HighlightedText : QPalette::Button));
            }
    BloccaEventi = false;

    DimensionaGriglie();
}

void FrmConfLambda::CaricaLingua()
{
    for (const Didascalia& d : Didascalie)
        (this->*d.etichetta)->setText(Lingue.TestoSezione(MarcatorePagina, d.offset));
    if (QTableWidgetItem* i = GrdTitolo->item(0, 0))
        i->setText(Lingue.TestoSezione(MarcatorePagina, 12));
}

void FrmConfLambda::RiempiCmbSwtch(const QStringList& righe)
{
    // 1. The two scale-file sections; each line that cannot give its list
    // says so in a box, and the filling goes on.
    const ListeScalaLambda liste = LeggiListeScalaLambda(righe);
    for (int e = 0; e < liste.errori; ++e)
        ErroreListe(9, QStringLiteral("Subscript out of range"));
    if (liste.ritardo)
        RiempiComboDaLista(*liste.ritardo, CmbRitardo, 0);
    if (liste.filtro)
        RiempiComboDaLista(Lingue.Voce(19) + QLatin1Char('|') + *liste.filtro, CmbFiltro, 0);
    // The filter index is one nibble of its field: at most 16 items.
    CmbFiltro->setProperty("VociOltre", CmbFiltro->count() > MaxVociFiltro);
    while (CmbFiltro->count() > MaxVociFiltro)
        CmbFiltro->removeItem(CmbFiltro->count() - 1);

    // 2. Emulation off / on.
    CmbAbilEmula->clear();
    CmbAbilEmula->addItems({Lingue.Voce(19), Lingue.Voce(18)});
    // 3. Probe kinds (0 = no probe).
    for (QComboBox* c : {CmbSonda1, CmbSonda2}) {
        c->clear();
        c->addItems({Lingue.Voce(51), Lingue.Voce(52), Lingue.Voce(53)});
    }
    // 4. Presets, at the index of their position.
    CmbSondaSel->clear();
    for (const TipoSondaLambda& t : TipiSondaLambda)
        CmbSondaSel->addItem(NomeCatalogo(t.Nome));

    // The refresh selects.
    for (QComboBox* c : {CmbSondaSel, CmbAbilEmula, CmbSonda1, CmbSonda2, CmbRitardo, CmbFiltro})
        c->setCurrentIndex(-1);
}

QString FrmConfLambda::TagGrdEmul() const { return GrdEmul->property("Tag").toString(); }

void FrmConfLambda::ImpostaTagGrdEmul(const QString& tag) { GrdEmul->setProperty("Tag", tag); }

void FrmConfLambda::AggiornaSelezioni()
{
    BloccaEventi = true;
    const ModelloLambda m = LambdaRefreshModel([](int msg, int campo) { return ValoreCampo(msg, campo); },
                                               CmbFiltro->count(), Voci(CmbRitardo));
    // 2. Preset.
    if (m.preset)
        Seleziona(CmbSondaSel, *m.preset);
    // 3. - 4. Level boxes and grids.
    if (m.livelliAnte) {
        TxtEmulLevAltoAnte->setEnabled(*m.livelliAnte);
        TxtEmulLevBassoAnte->setEnabled(*m.livelliAnte);
    }
    if (m.livelliPost)
        for (QWidget* w : std::initializer_list<QWidget*>{TxtEmulLevAltoPost, TxtEmulLevBassoPost, GrdBar, GrdEmul,
                                                          GrdRpm})
            w->setEnabled(*m.livelliPost);
    // 5. - 9. Lists.
    if (m.abilEmula)
        Seleziona(CmbAbilEmula, *m.abilEmula);
    if (m.sonda1)
        Seleziona(CmbSonda1, *m.sonda1);
    if (m.sonda2)
        Seleziona(CmbSonda2, *m.sonda2);
    if (m.filtro) {
        CmbFiltro->setCurrentIndex(-1);
        Seleziona(CmbFiltro, *m.filtro);
    }
    if (m.ritardo)
        Seleziona(CmbRitardo, *m.ritardo);
    // 10. Levels in volts.
    for (size_t k = 0; k < 4; ++k)
        if (m.livelli[k])
            Livelli()[k]->setText(*m.livelli[k]);
    // 11. - 12. Axes.
    ScriviTesti(GrdRpm, TestiAsse(m.assRpm));
    ScriviTesti(GrdBar, TestiAsse(m.assCarico));
    // 13. - 14. Display mode and table.
    if (m.tag)
        ImpostaTagGrdEmul(*m.tag);
    if (m.tabella)
        ScriviTesti(GrdEmul, TestiTabellaEmul(*m.tabella, TagGrdEmul()));
    // 15. Emulation switch, or the adaptive-OBD label in its place.
    if (m.emulazioneVisibile) {
        CmbAbilEmula->setVisible(*m.emulazioneVisibile);
        LblAdatAttiva->setVisible(!*m.emulazioneVisibile);
    }
    // 16. Lists that hang on the chosen preset.
    const AbilitazioniListe a = CalcolaAbilitazioniListe(
        CmbSondaSel->currentIndex(), m.abilEmula ? std::optional<bool>(*m.abilEmula == 1) : std::nullopt);
    CmbSonda1->setEnabled(a.sondeEFiltro);
    CmbSonda2->setEnabled(a.sondeEFiltro);
    CmbFiltro->setEnabled(a.sondeEFiltro);
    if (a.ritardo)
        CmbRitardo->setEnabled(*a.ritardo);
    BloccaEventi = false;
}

// --- picks -------------------------------------------------------------------

bool FrmConfLambda::Bloccato() const { return BloccaEventi || RichiestaPendente != 0; }

bool FrmConfLambda::Scrivi(int messaggio, const ListaModifiche& modifiche, int32_t richiesta, QComboBox* lista,
                           QLabel* didascalia, int indice)
{
    if (!ControllaModifiche(messaggio, modifiche, lista->itemText(indice), didascalia->text()))
        return false;
    return RichiediOperazione(richiesta, true, [messaggio, &modifiche] {
        if (ListaModifiche* l = ListaDelMessaggio(messaggio))
            *l = modifiche;
    });
}

void FrmConfLambda::ClickAbilEmula(int indice)
{
    if (BloccaEventi)
        return;
    // With OBD on the emulation cannot be switched: say so, also while a
    // request is pending.
    if (const auto stato = ValoreCampo(MsgStato, 2); stato && (*stato & BitObd) != 0) {
        MostraBox(Lingue.Voce(36), QMessageBox::Ok, QMessageBox::NoIcon, TitoloProgramma());
        return;
    }
    if (RichiestaPendente != 0)
        return;
    Scrivi(MsgStato, {Modifica{indice != 0 ? 1 : 0, 2, BitEmulazione}}, RichiestaScriviMessaggio2, CmbAbilEmula,
           LblAbilEmula, indice);
}

void FrmConfLambda::ClickRitardo(int indice)
{
    if (Bloccato())
        return;
    // An item that is no number has no delay to write.
    const auto ms = RitardoMsDaVoce(CmbRitardo->itemText(indice));
    if (!ms)
        return;
    Scrivi(MsgLambda, {Modifica{*ms, CampoRitardo, 0}}, RichiestaScriviEmulazioneLambda, CmbRitardo, LblRitardo,
           indice);
}

void FrmConfLambda::ScriviCampo70(int32_t (*unisci)(int32_t, int), QComboBox* lista, QLabel* didascalia,
                                  int indice)
{
    if (Bloccato())
        return;
    const auto campo70 = ValoreCampo(MsgLambda, CampoSonda2Filtro);
    if (!campo70)
        return;
    Scrivi(MsgLambda, {Modifica{unisci(*campo70, indice), CampoSonda2Filtro, 0}}, RichiestaScriviEmulazioneLambda,
           lista, didascalia, indice);
}

void FrmConfLambda::ClickFiltro(int indice) { ScriviCampo70(UnisciFiltro, CmbFiltro, LblFiltro, indice); }

void FrmConfLambda::ClickSonda1(int indice)
{
    if (Bloccato())
        return;
    Scrivi(MsgLambda, {Modifica{indice, CampoSonda1, 0}}, RichiestaScriviEmulazioneLambda, CmbSonda1, LblSonda1,
           indice);
}

void FrmConfLambda::ClickSonda2(int indice) { ScriviCampo70(UnisciSonda2, CmbSonda2, LblSonda2, indice); }

void FrmConfLambda::ClickSondaSel(int indice)
{
    if (Bloccato())
        return;
    const std::optional<ModifichePreset> m = CostruisciModifichePreset(indice);
    if (!m) {
        // No preset carries this position as its code: its levels are
        // unknown, so nothing is written and the list shows the ECU's preset.
        CmbSondaSel->setCurrentIndex(PosizionePreset(ValoreCampo(MsgConfigurazione, CampoPreset)).value_or(-1));
        return;
    }
    const QString voce = CmbSondaSel->itemText(indice);
    if (!ControllaModifiche(MsgConfigurazione, m->messaggio3, voce, LblTipoSonda->text())
        || !ControllaModifiche(MsgLambda, m->messaggio11, voce, LblTipoSonda->text()))
        return;
    ImpostaTagGrdEmul(m->tag);
    if (!RichiediOperazione(RichiestaScriviSondaLambda, true, [&m] {
            ModificheMessaggio3 = m->messaggio3;
            ModificheMessaggio11 = m->messaggio11;
        }))
        return;
    // The status bar's lambda boxes follow the choice at once.
    Chiama(Pagine.FrmBar_LambdaVisibile, indice >= 1);
    Chiama(Pagine.FrmBar_StretchBarra);
}

// --- keys on the lists -------------------------------------------------------

bool FrmConfLambda::eventFilter(QObject* oggetto, QEvent* evento)
{
    for (QTableWidget* g : {GrdRpm, GrdBar, GrdEmul}) {
        if (oggetto == g->viewport() && evento->type() == QEvent::MouseButtonPress) {
            QTimer::singleShot(0, this, [this, g] { EvidenziaCella(g); });
        } else if (oggetto == g) {
            switch (evento->type()) {
            case QEvent::KeyPress:
                return TastoGriglia(g, static_cast<QKeyEvent*>(evento), true);
            case QEvent::KeyRelease:
                return TastoGriglia(g, static_cast<QKeyEvent*>(evento), false);
            case QEvent::FocusIn:
                EvidenziaCella(g);
                break;
            case QEvent::FocusOut:
                RipristinaColoriGriglia(g);
                break;
            default:
                break;
            }
        }
    }
    if (auto* b = qobject_cast<QLineEdit*>(oggetto); b && std::ranges::count(Livelli(), b) > 0) {
        if (evento->type() == QEvent::KeyRelease)
            return TastoLivello(b, static_cast<QKeyEvent*>(evento));
        if (evento->type() == QEvent::FocusIn || evento->type() == QEvent::FocusOut) {
            // Switching to another program or opening a menu is no leaving
            // of the box.
            const Qt::FocusReason motivo = static_cast<QFocusEvent*>(evento)->reason();
            if (motivo == Qt::ActiveWindowFocusReason || motivo == Qt::PopupFocusReason)
                return false;
            if (evento->type() == QEvent::FocusIn) {
                LivelloPrecedente = NumeroTesto(b->text(), SeparatoreDecimale).value_or(0.0);
            } else {
                b->setText(TestoNumero(LivelloPrecedente, SeparatoreDecimale));
                ColoraLivelloNormale(b);
            }
        }
        return false;
    }
    if (EventoCheCambiaListaChiusa(oggetto, evento))
        return true;
    return QWidget::eventFilter(oggetto, evento);
}

// --- layout ------------------------------------------------------------------

void FrmConfLambda::resizeEvent(QResizeEvent* evento)
{
    QWidget::resizeEvent(evento);
    Disponi();
}

void FrmConfLambda::hideEvent(QHideEvent* evento)
{
    // A key still held when the page goes (another page brought to the
    // front) would step on unseen: the hold ends and its edit is sent.
    if (TastoPremuto) {
        TastoPremuto = false;
        FinePassi();
    }
    QWidget::hideEvent(evento);
}

void FrmConfLambda::Disponi()
{
    // Fonts first: a list's height, which the layout reads, comes from its font.
    if (DimFontSchede > 0) {
        const QFont carattere = CarattereProgetto(DimFontSchede);
        for (QWidget* w : findChildren<QWidget*>(Qt::FindDirectChildrenOnly))
            w->setFont(carattere);
        QFont titolo = carattere;
        titolo.setBold(true);
        LblTabSoglie->setFont(titolo);
        LblAdatAttiva->setFont(titolo);
    }
    const LayoutLambda l = CalcolaLayoutLambda(Twips(width()), Twips(height()), Twips(CmbSondaSel->sizeHint().height()),
                                               SinistraTabSoglie);
    for (const auto& [nome, rett] : l.controlli)
        if (QWidget* w = findChild<QWidget*>(nome, Qt::FindDirectChildrenOnly))
            w->setGeometry(RettangoloPixel(rett));
    DimensionaGriglie();
    LblTabSoglie->lower();
    PctGrdLambda->raise();
}

void FrmConfLambda::DimensionaGriglie()
{
    const QRect cornice = RettangoloTwips(LblTabSoglie->geometry());
    const GeometriaGriglie g =
        GrigliePixel(::DimensionaGriglie(cornice.width(), cornice.left(), cornice.top(), Twips(height())));
    GrdRpm->setGeometry(g.GrdRpm);
    GrdEmul->setGeometry(g.GrdEmul);
    GrdBar->setGeometry(g.GrdBar);
    GrdTitolo->setGeometry(g.GrdTitolo);
    for (QTableWidget* t : {GrdRpm, GrdEmul})
        for (int c = 0; c < t->columnCount(); ++c)
            t->setColumnWidth(c, g.larghezzaColonna);
    GrdBar->setColumnWidth(0, g.larghezzaCarico);
    GrdTitolo->setColumnWidth(0, g.larghezzaCarico);
    for (QTableWidget* t : {GrdRpm, GrdEmul, GrdBar, GrdTitolo})
        for (int r = 0; r < t->rowCount(); ++r)
            t->setRowHeight(r, g.altezzaRiga);
}

// --- table and axes ----------------------------------------------------------

void FrmConfLambda::EvidenziaCella(QTableWidget* g)
{
    if (BloccaEventi || BloccaEvidenziazione)
        return;
    if (QTableWidgetItem* i = g->item(g->currentRow(), g->currentColumn())) {
        i->setBackground(ColoreEvidenziato);
        i->setForeground(QColor(Qt::black));
    }
}

void FrmConfLambda::RipristinaColoriGriglia(QTableWidget* g)
{
    if (BloccaEventi || BloccaEvidenziazione)
        return;
    BloccaEvidenziazione = true;
    const QPalette p = QApplication::palette();
    const QColor sfondo = p.color(g == GrdEmul ? QPalette::HighlightedText : QPalette::Button);
    // Every cell, not only the current one: the current cell may have moved
    // since it was highlighted. The current cell stays where it is.
    for (int r = 0; r < g->rowCount(); ++r)
        for (int c = 0; c < g->columnCount(); ++c)
            if (QTableWidgetItem* i = g->item(r, c)) {
                i->setBackground(sfondo);
                i->setData(Qt::ForegroundRole, QVariant()); // the grid's own text colour
            }
    BloccaEvidenziazione = false;
}

QStringList FrmConfLambda::CelleTabella() const { return Testi(GrdEmul); }

bool FrmConfLambda::TastoGriglia(QTableWidget* g, QKeyEvent* e, bool premuto)
{
    const int k = e->key();
    const bool piuMeno = SegnoTasto(k) != 0;
    if (premuto) {
        if (e->isAutoRepeat())
            return piuMeno; // the held key's pace is the page's own
        const auto passo = FiltraTastoGriglia(k, e->modifiers(), RichiestaPendente != 0, TastoPremuto);
        if (!passo)
            return piuMeno;
        TastoPremuto = true;
        grigliaPassi = g;
        passoSu = passo->su;
        passoGrande = passo->grande;
        passiFatti = 0;
        // The axis limits come from the neighbours as they stand now.
        if (g == GrdRpm || g == GrdBar)
            limitiPassi = LimitiCellaAsse(Testi(g), g == GrdRpm ? g->currentColumn() : g->currentRow(),
                                          g == GrdRpm ? MassimoRpm : MassimoCarico, SeparatoreDecimale);
        PassoTastoPremuto(); // the first step at once
        timerPassi->start(g == GrdEmul ? MsPassoTabella : MsPassoAsse);
        return true;
    }
    if (e->isAutoRepeat())
        return piuMeno;
    // Any key released on a data grid ends a hold, wherever it started.
    TastoPremuto = false;
    FinePassi();
    if (g == GrdEmul && (k == Qt::Key_Return || k == Qt::Key_Enter))
        ChiediValoreTabella();
    return piuMeno;
}

void FrmConfLambda::PassoTastoPremuto()
{
    QTableWidget* g = grigliaPassi;
    if (!TastoPremuto || !g) {
        timerPassi->stop();
        return;
    }
    ++passiFatti;
    if (g == GrdRpm || g == GrdBar) {
        if (QTableWidgetItem* i = g->item(g->currentRow(), g->currentColumn()))
            i->setText(PassoCellaAsse(i->text(), g == GrdRpm, passoSu, passoGrande, limitiPassi, SeparatoreDecimale));
        return;
    }
    const QString tag = TagGrdEmul();
    const int preset = CmbSondaSel->currentIndex();
    CambiaBlocco(g, [&](const QString& t) {
        return PassoCellaEmul(t, passoSu, passoGrande, tag, preset, SeparatoreDecimale);
    });
}

void FrmConfLambda::FinePassi()
{
    timerPassi->stop();
    QTableWidget* g = grigliaPassi;
    const int passi = passiFatti;
    grigliaPassi = nullptr;
    passiFatti = 0;
    if (!g || passi == 0)
        return;
    ListaModifiche lista;
    QString didascalia = LblTabSoglie->text();
    if (g == GrdRpm) {
        lista = ListaAsseRpm(Testi(g), SeparatoreDecimale);
    } else if (g == GrdBar) {
        lista = ListaAsseCarico(Testi(g), SeparatoreDecimale);
    } else {
        lista = ListaTabellaEmul(CelleTabella(), TagGrdEmul(), SeparatoreDecimale);
    }
    if (ControllaModifiche(MsgLambda, lista, QString(), didascalia)
        && RichiediOperazione(RichiestaScriviEmulazioneLambda, true, [&lista] { ModificheMessaggio11 = lista; }))
        return;
    // Not taken (another request came first, or a value the ECU refuses):
    // the grids show again what the ECU holds rather than an edit that was
    // never sent.
    AggiornaSelezioni();
}

void FrmConfLambda::ChiediValoreTabella()
{
    if (RichiestaPendente != 0)
        return;
    BloccaEventi = true;
    const int32_t tipo = ChiediValore(GrdEmul, SoglieEmulazioneLambda, VarianteChiamante::Lambda);
    BloccaEventi = false;
    if (tipo != NessunaOperazione) {
        const QString tag = TagGrdEmul();
        const int preset = CmbSondaSel->currentIndex();
        CambiaBlocco(GrdEmul, [&](const QString& t) {
            return ApplicaValoreCellaEmul(t, tipo, ValoreInserito, tag, preset, SeparatoreDecimale);
        });
        const ListaModifiche lista = ListaTabellaEmul(CelleTabella(), tag, SeparatoreDecimale);
        if (!ControllaModifiche(MsgLambda, lista, QString(), LblTabSoglie->text())
            || !RichiediOperazione(RichiestaScriviEmulazioneLambda, true,
                                   [&lista] { ModificheMessaggio11 = lista; }))
            AggiornaSelezioni();
    }
    GrdEmul->setFocus();
    EvidenziaCella(GrdEmul);
}

// --- level boxes ---------------------------------------------------------------

void FrmConfLambda::NormalizzaSeparatoreBox(QLineEdit* b)
{
    const QString t = NormalizzaSeparatore(b->text(), SeparatoreDecimale);
    if (t == b->text())
        return;
    const int cursore = b->cursorPosition();
    b->setText(t);
    b->setCursorPosition(cursore);
}

bool FrmConfLambda::TastoLivello(QLineEdit* b, QKeyEvent* e)
{
    NormalizzaSeparatoreBox(b);
    if (!e->isAutoRepeat() && (e->key() == Qt::Key_Return || e->key() == Qt::Key_Enter))
        ConfermaLivello(b);
    return false;
}

bool FrmConfLambda::ControllaLivello(QLineEdit* b)
{
    NormalizzaSeparatoreBox(b);
    const std::optional<QString> t = ControllaTestoLivello(b->text(), CmbSondaSel->currentIndex(), SeparatoreDecimale);
    const int cursore = b->cursorPosition();
    if (!t) {
        MostraBox(Lingue.Voce(2), QMessageBox::Ok);
        b->setText(TestoNumero(LivelloPrecedente, SeparatoreDecimale));
        b->setCursorPosition(std::max(0, cursore - 1));
        return false;
    }
    if (*t != b->text()) {
        b->setText(*t);
        b->setCursorPosition(cursore > 0 ? cursore - 1 : 0);
    }
    return true;
}

void FrmConfLambda::ConfermaLivello(QLineEdit* b)
{
    const auto caselle = Livelli();
    const int k = static_cast<int>(std::ranges::find(caselle, b) - caselle.begin());
    if (k == 4)
        return;
    if (RichiestaPendente != 0) {
        // A write is on its way with an edit list of its own: the level is
        // refused rather than slipped into that list.
        b->setText(TestoNumero(LivelloPrecedente, SeparatoreDecimale));
        ColoraLivelloNormale(b);
        return;
    }
    NormalizzaSeparatoreBox(b);
    const int cursore = b->cursorPosition();
    if (!ControllaLivello(b))
        return;
    ColoraLivelloNormale(b);
    const bool alto = k % 2 == 0;
    const QLineEdit* compagno = caselle[static_cast<size_t>(alto ? k + 1 : k - 1)];
    const double mio = NumeroTesto(b->text(), SeparatoreDecimale).value_or(0.0);
    const double suo = NumeroTesto(compagno->text(), SeparatoreDecimale).value_or(0.0);
    // A level moved to its partner's shows as edited until the box is left.
    if (LivelloOltreCompagno(mio, suo, alto))
        b->setText(compagno->text());
    const int32_t conteggio = ConteggioLivelloConfermato(mio, suo, alto);
    const ListaModifiche lista{Modifica{conteggio, CampoLivelloAltoAnte + k, 0}};
    BloccaEventi = true;
    b->setText(VoltDaConteggio(conteggio, SeparatoreDecimale));
    b->setCursorPosition(cursore);
    BloccaEventi = false;
    LivelloPrecedente = NumeroTesto(b->text(), SeparatoreDecimale).value_or(0.0);
    if (!ControllaModifiche(MsgLambda, lista, b->text(), alto ? LblEmulLevAlto->text() : LblEmulLevBasso->text()))
        return;
    RichiediOperazione(RichiestaScriviEmulazioneLambda, true, [&lista] { ModificheMessaggio11 = lista; });
}

void FrmConfLambda::ColoraLivelloInModifica(QLineEdit* b)
{
    if (BloccaEventi)
        return;
    QPalette p = b->palette();
    p.setColor(QPalette::Base, ColoreEvidenziato);
    p.setColor(QPalette::Text, Qt::black);
    b->setPalette(p);
    b->setProperty("InModifica", true);
}

void FrmConfLambda::ColoraLivelloNormale(QLineEdit* b)
{
    b->setPalette(palette());
    b->setProperty("InModifica", false);
}

// --- live part -------------------------------------------------------------------

void FrmConfLambda::AggiornaVisualizzazioniLambda()
{
    const auto stato = ValoreCampo(MsgStato, 2);
    const bool emulazione = stato && (*stato & BitEmulazione) != 0;
    // The outputs and the dot are the ECU's of now: " - - " and no dot without a reading.
    const bool vivi = ValoriLiveValidi();
    if (emulazione) {
        TxtLambdaOut1->setText(vivi ? FormattaMillesimi(ValoreLive(38), 3) : QStringLiteral(" - - "));
        TxtLambdaOut2->setText(vivi ? FormattaMillesimi(ValoreLive(39), 3) : QStringLiteral(" - - "));
    }
    for (QWidget* w : std::initializer_list<QWidget*>{TxtLambdaOut1, TxtLambdaOut2, LblLambdaOut1, LblLambdaOut2})
        w->setVisible(emulazione);

    if (PctGrdLambda->isHidden() == vivi)
        PctGrdLambda->setVisible(vivi);
    const auto cella = CellaMarcatore(Testi(GrdRpm), Testi(GrdBar), ValoreCampo(MsgLive, 32).value_or(0),
                                      ValoreCampo(MsgLive, 48).value_or(0), SeparatoreDecimale);
    if (!cella || !vivi)
        return;
    const QRect r = GrdEmul->visualRect(GrdEmul->model()->index(cella->second, cella->first));
    PctGrdLambda->move(GrdEmul->viewport()->mapTo(this, r.topLeft()) + QPoint(Pixel(15), Pixel(15)));
    PctGrdLambda->raise();
}
