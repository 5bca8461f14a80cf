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
#include "ui/shell/LayoutPrincipale.h"
#include "ui/shell/Twips.h"

#include <QApplication>
#include <QComboBox>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QTableWidget>

using namespace Lambda;

namespace {

const QString MarcatorePagina = QStringLiteral("[Frm_ConfLambda]");
const QString SezioneRitardo = QStringLiteral("[Ritardo attivazione Emulaz s]");
const QString SezioneFiltro = QStringLiteral("[Filtro lambda]");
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

QFont CaratterePagina(double punti)
{
    QFont f(QStringLiteral("Sans Serif"));
    f.setStyleHint(QFont::SansSerif);
    f.setPointSizeF(punti);
    return f;
}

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
    LblTabSoglie->setIndent(4);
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
        auto* c = new QComboBox(this);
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
    // The live outputs show only while the emulation runs.
    for (QWidget* w : {static_cast<QWidget*>(TxtLambdaOut1), static_cast<QWidget*>(TxtLambdaOut2),
                       static_cast<QWidget*>(LblLambdaOut1), static_cast<QWidget*>(LblLambdaOut2)})
        w->hide();

    auto griglia = [this](const char* nome) {
        auto* g = new QTableWidget(this);
        g->setObjectName(QString::fromLatin1(nome));
        g->horizontalHeader()->hide();
        g->verticalHeader()->hide();
        g->horizontalHeader()->setMinimumSectionSize(1);
        g->verticalHeader()->setMinimumSectionSize(1);
        g->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        g->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        g->setEditTriggers(QAbstractItemView::NoEditTriggers);
        g->setFrameShape(QFrame::Box);
        g->setLineWidth(1);
        g->setWordWrap(false);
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
}

FrmConfLambda::~FrmConfLambda()
{
    Pagine.FrmConfLambda_AggiornaSelezioni = nullptr;
    Pagine.FrmConfLambda_CaricaLingua = nullptr;
    Pagine.FrmConfLambda_RiempiCmbSwtch = nullptr;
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
        for (QPalette::ColorGroup gruppo : {QPalette::Active, QPalette::Inactive})
            q.setColor(gruppo, QPalette::Text, p.color(testo));
        g->setPalette(q);
    };
    colori(GrdEmul, QPalette::HighlightedText, QPalette::WindowText);
    for (QTableWidget* g : {GrdRpm, GrdBar, GrdTitolo})
        colori(g, QPalette::Button, QPalette::ButtonText);
    for (int r = 0; r < NumRighe; ++r)
        for (int c = 0; c < NumColonne; ++c) {
            QTableWidgetItem* i = GrdEmul->item(r, c);
            i->setTextAlignment(Qt::AlignCenter);
            i->setBackground(p.color(QPalette::HighlightedText));
        }
    auto intestazione = [&p](QTableWidgetItem* i) {
        i->setTextAlignment(Qt::AlignCenter);
        i->setBackground(p.color(QPalette::Button));
    };
    for (int c = 0; c < NumColonne; ++c)
        intestazione(GrdRpm->item(0, c));
    for (int r = 0; r < NumRighe; ++r)
        intestazione(GrdBar->item(r, 0));
    intestazione(GrdTitolo->item(0, 0));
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
    // 1. The two scale-file sections; a section present twice fills its list
    // again, a marker on the last line has no items to give.
    if (righe.isEmpty())
        ErroreListe(9, QStringLiteral("Subscript out of range"));
    for (int n = 0; n < righe.size(); ++n) {
        const bool ritardo = righe[n] == SezioneRitardo;
        const bool filtro = !ritardo && righe[n] == SezioneFiltro;
        if (!ritardo && !filtro)
            continue;
        if (n + 1 >= righe.size()) {
            ErroreListe(9, QStringLiteral("Subscript out of range"));
            continue;
        }
        if (ritardo)
            RiempiComboDaLista(righe[n + 1], CmbRitardo, 0);
        else
            RiempiComboDaLista(Lingue.Voce(19) + QLatin1Char('|') + righe[n + 1], CmbFiltro, 0);
    }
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
        CmbSondaSel->addItem(t.Nome);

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
    QLineEdit* const livelli[4] = {TxtEmulLevAltoAnte, TxtEmulLevBassoAnte, TxtEmulLevAltoPost, TxtEmulLevBassoPost};
    for (size_t k = 0; k < 4; ++k)
        if (m.livelli[k])
            livelli[k]->setText(*m.livelli[k]);
    // 11. - 12. Axes.
    for (int i = 0; i < NumColonne && i < GrdRpm->columnCount(); ++i)
        if (const auto v = m.assRpm[static_cast<size_t>(i)]; v && GrdRpm->item(0, i))
            GrdRpm->item(0, i)->setText(QString::number(*v));
    for (int i = 0; i < NumRighe && i < GrdBar->rowCount(); ++i)
        if (const auto v = m.assCarico[static_cast<size_t>(i)]; v && GrdBar->item(i, 0))
            GrdBar->item(i, 0)->setText(QString::number(*v));
    // 13. - 14. Display mode and table.
    if (m.tag)
        ImpostaTagGrdEmul(*m.tag);
    if (m.tabella) {
        const QString tag = TagGrdEmul();
        for (int c = 0; c < NumColonne; ++c)
            for (int r = 0; r < NumRighe; ++r)
                if (QTableWidgetItem* i = GrdEmul->item(r, c))
                    i->setText(TestoCellaEmul((*m.tabella)[static_cast<size_t>(c * NumRighe + r)], tag));
    }
    // 15. Emulation switch, or the adaptive-OBD label in its place.
    if (m.emulazioneVisibile) {
        CmbAbilEmula->setVisible(*m.emulazioneVisibile);
        LblAdatAttiva->setVisible(!*m.emulazioneVisibile);
    }
    // 16. Lists that hang on the chosen preset.
    std::optional<bool> E;
    if (m.abilEmula)
        E = *m.abilEmula == 1;
    const AbilitazioniListe a = CalcolaAbilitazioniListe(CmbSondaSel->currentIndex(), E);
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

void FrmConfLambda::ClickFiltro(int indice)
{
    if (Bloccato())
        return;
    const auto campo70 = ValoreCampo(MsgLambda, CampoSonda2Filtro);
    if (!campo70)
        return;
    Scrivi(MsgLambda, {Modifica{UnisciFiltro(*campo70, indice), CampoSonda2Filtro, 0}},
           RichiestaScriviEmulazioneLambda, CmbFiltro, LblFiltro, indice);
}

void FrmConfLambda::ClickSonda1(int indice)
{
    if (Bloccato())
        return;
    Scrivi(MsgLambda, {Modifica{indice, CampoSonda1, 0}}, RichiestaScriviEmulazioneLambda, CmbSonda1, LblSonda1,
           indice);
}

void FrmConfLambda::ClickSonda2(int indice)
{
    if (Bloccato())
        return;
    const auto campo70 = ValoreCampo(MsgLambda, CampoSonda2Filtro);
    if (!campo70)
        return;
    Scrivi(MsgLambda, {Modifica{UnisciSonda2(*campo70, indice), CampoSonda2Filtro, 0}},
           RichiestaScriviEmulazioneLambda, CmbSonda2, LblSonda2, indice);
}

void FrmConfLambda::ClickSondaSel(int indice)
{
    if (Bloccato())
        return;
    const std::optional<ModifichePreset> m = CostruisciModifichePreset(indice);
    if (!m) {
        // No preset carries this position as its code: its levels are
        // unknown, so nothing is written and the list shows the ECU's preset.
        const auto codice = ValoreCampo(MsgConfigurazione, CampoPreset);
        CmbSondaSel->setCurrentIndex(codice ? CercaSondaLambda(static_cast<int16_t>(*codice)) : -1);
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
    auto* lista = qobject_cast<QComboBox*>(oggetto);
    if (lista && (evento->type() == QEvent::Wheel || evento->type() == QEvent::KeyPress)) {
        // A closed list changes only through its open list: the wheel and the
        // keys that step a closed list would write a setting at each step.
        if (evento->type() == QEvent::Wheel)
            return true;
        const auto* tasto = static_cast<QKeyEvent*>(evento);
        switch (tasto->key()) {
        case Qt::Key_Up:
        case Qt::Key_Down:
            return !(tasto->modifiers() & Qt::AltModifier); // Alt with an arrow opens the list
        case Qt::Key_Left:
        case Qt::Key_Right:
        case Qt::Key_PageUp:
        case Qt::Key_PageDown:
        case Qt::Key_Home:
        case Qt::Key_End:
            return true;
        default:
            return !tasto->text().isEmpty() && !tasto->text().at(0).isSpace();
        }
    }
    return QWidget::eventFilter(oggetto, evento);
}

// --- layout ------------------------------------------------------------------

void FrmConfLambda::resizeEvent(QResizeEvent* evento)
{
    QWidget::resizeEvent(evento);
    Disponi();
}

void FrmConfLambda::Disponi()
{
    // Fonts first: a list's height, which the layout reads, comes from its font.
    if (DimFontSchede > 0) {
        const QFont carattere = CaratterePagina(DimFontSchede);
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
}

void FrmConfLambda::DimensionaGriglie()
{
    const QRect cornice = RettangoloTwips(LblTabSoglie->geometry());
    const GeometriaGriglie g = ::DimensionaGriglie(cornice.width(), cornice.left(), cornice.top(), Twips(height()));
    // Rows in whole pixels; each grid is exactly its rows plus its border, so
    // no strip is left under the last row.
    const int riga = std::max(1, Pixel(g.altezzaRiga));
    const int bordo = Pixel(30);
    const QRect rpm(Pixel(g.GrdRpm.left()), Pixel(g.GrdRpm.top()), Pixel(g.GrdRpm.width()), riga + bordo);
    const QRect emul(Pixel(g.GrdEmul.left()), rpm.top() + rpm.height(), Pixel(g.GrdEmul.width()),
                     riga * NumRighe + bordo);
    GrdRpm->setGeometry(rpm);
    GrdEmul->setGeometry(emul);
    GrdBar->setGeometry(QRect(Pixel(g.GrdBar.left()), emul.top(), Pixel(g.GrdBar.width()), emul.height()));
    GrdTitolo->setGeometry(QRect(Pixel(g.GrdTitolo.left()), rpm.top(), Pixel(g.GrdTitolo.width()), rpm.height()));
    for (int c = 0; c < GrdRpm->columnCount(); ++c)
        GrdRpm->setColumnWidth(c, Pixel(g.larghezzaColonna));
    for (int c = 0; c < GrdEmul->columnCount(); ++c)
        GrdEmul->setColumnWidth(c, Pixel(g.larghezzaColonna));
    GrdBar->setColumnWidth(0, Pixel(g.larghezzaCarico));
    GrdTitolo->setColumnWidth(0, Pixel(g.larghezzaCarico));
    for (QTableWidget* t : {GrdRpm, GrdEmul, GrdBar, GrdTitolo})
        for (int r = 0; r < t->rowCount(); ++r)
            t->setRowHeight(r, riga);
}
