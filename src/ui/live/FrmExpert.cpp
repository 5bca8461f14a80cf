#include "ui/live/FrmExpert.h"

#include "core/Globali.h"
#include "core/Lingue.h"
#include "core/Pagine.h"
#include "ui/shell/PostoFinestre.h"
#include "ui/shell/Twips.h"

#include <QCloseEvent>
#include <QEvent>
#include <QPlainTextEdit>
#include <QPointer>
#include <QPushButton>
#include <algorithm>
#include <array>

namespace {

struct RigaDatiLive {
    const char* nome;
    int campo;
};

// The four per-injector groups run with the injector number up and the field
// index down; fields 32 to 51 follow in field order.
constexpr std::array<RigaDatiLive, 52> RigheDatiLive{{
    {"RIS_INJ_N0: ", 7},         {"RIS_INJ_N1: ", 6},         {"RIS_INJ_N2: ", 5},
    {"RIS_INJ_N3: ", 4},         {"RIS_INJ_N4: ", 3},         {"RIS_INJ_N5: ", 2},
    {"RIS_INJ_N6: ", 1},         {"RIS_INJ_N7: ", 0},         {"TIME_ON_INJ_N0: ", 15},
    {"TIME_ON_INJ_N1: ", 14},    {"TIME_ON_INJ_N2: ", 13},    {"TIME_ON_INJ_N3: ", 12},
    {"TIME_ON_INJ_N4: ", 11},    {"TIME_ON_INJ_N5: ", 10},    {"TIME_ON_INJ_N6: ", 9},
    {"TIME_ON_INJ_N7: ", 8},     {"TIME_INJ_N0: ", 23},       {"TIME_INJ_N1: ", 22},
    {"TIME_INJ_N2: ", 21},       {"TIME_INJ_N3: ", 20},       {"TIME_INJ_N4: ", 19},
    {"TIME_INJ_N5: ", 18},       {"TIME_INJ_N6: ", 17},       {"TIME_INJ_N7: ", 16},
    {"TIME_INJ_COR_N0: ", 31},   {"TIME_INJ_COR_N1: ", 30},   {"TIME_INJ_COR_N2: ", 29},
    {"TIME_INJ_COR_N3: ", 28},   {"TIME_INJ_COR_N4: ", 27},   {"TIME_INJ_COR_N5: ", 26},
    {"TIME_INJ_COR_N6: ", 25},   {"TIME_INJ_COR_N7: ", 24},   {"PERIOD_GM: ", 32},
    {"PRESS_1: ", 33},           {"TENS_BAT: ", 34},          {"LAMBDA_VAL_1: ", 35},
    {"LAMBDA_VAL_2: ", 36},      {"FLAG01_0: ", 37},          {"LAMBDA_OUT_1: ", 38},
    {"LAMBDA_OUT_2: ", 39},      {"VAL_LEVEL_RC: ", 40},      {"VAL_LEVEL: ", 41},
    {"TEMP: ", 42},              {"TEMP_1: ", 43},            {"TAB_SMAG: ", 44},
    {"TAB_CRID: ", 45},          {"TAB_CGAS: ", 46},          {"TAB_CPRE: ", 47},
    {"PRESS_MAP: ", 48},         {"STATO_LED_SW: ", 49},      {"TAB_X: ", 50},
    {"TAB_Y: ", 51},
}};

// "[Testi]": STOP's caption and the window's title.
constexpr int TestiStop = 62, TestiTitolo = 63;

// Design sizes, twips.
constexpr int LarghezzaFinestra = 2760;
// The least width it takes to keep clear of a pop-up page: the longest name
// with a short value still on one line.
constexpr int LarghezzaMinima = 1800;
constexpr int SinistraTesto = 90, AltoTesto = 540, LarghezzaTesto = 2535;
constexpr int MargineBasso = 450;

QPointer<FrmExpert> finestraAperta;

QFont FontGrassetto(const QFont& base, double punti)
{
    QFont f = base;
    f.setBold(true);
    f.setPointSizeF(punti);
    return f;
}

} // namespace

QString TestoDatiLive(const std::vector<int32_t>& valori, bool validi)
{
    QStringList righe;
    for (const auto& r : RigheDatiLive)
        if (r.campo < static_cast<int>(valori.size())) {
            // The name's own space makes the first one of " - - ".
            righe << (validi ? QLatin1String(r.nome) + QString::number(valori[static_cast<size_t>(r.campo)])
                             : QString::fromLatin1(r.nome).chopped(1) + QStringLiteral(" - - "));
        }
    return righe.join(QStringLiteral("\r\n"));
}

FrmExpert::FrmExpert(QWidget* proprietario) : QWidget(proprietario, Qt::Tool | Qt::WindowTitleHint | Qt::WindowCloseButtonHint)
{
    setObjectName(QStringLiteral("FrmExpert"));
    setAttribute(Qt::WA_DeleteOnClose);
    setFont(FontGrassetto(font(), 8.25));

    Check1 = new QPushButton(this);
    Check1->setObjectName(QStringLiteral("Check1"));
    Check1->setCheckable(true);
    Check1->setFont(FontGrassetto(font(), 9.75));
    Check1->setGeometry(RettangoloPixel(113, 90, 2535, 375));

    Text1 = new QPlainTextEdit(this);
    Text1->setObjectName(QStringLiteral("Text1"));
    Text1->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    Text1->setPlainText(QStringLiteral("Text1"));
    Text1->setGeometry(RettangoloPixel(SinistraTesto, AltoTesto, LarghezzaTesto, 1500));

    CaricaLingua();
    Carica(proprietario);

    finestraAperta = this;
    Pagine.FrmExpert_AggiornaValori = [this] { AggiornaValori(); };
}

FrmExpert::~FrmExpert()
{
    // A window reopened before this one went keeps its own services.
    if (!finestraAperta || finestraAperta == this) {
        Pagine.FrmExpert_AggiornaValori = nullptr;
        finestraAperta = nullptr;
    }
}

void FrmExpert::Carica(QWidget* proprietario)
{
    resize(Pixel(LarghezzaFinestra), Pixel(6000));
    Colloca(proprietario);
}

void FrmExpert::Colloca(QWidget* proprietario)
{
    if (!proprietario)
        return;
    // Where it covers nothing the fitter works with (PostoDatiLive): its
    // width is its own, its frame as the window system draws it. Right after
    // the first show the window system may not have told it yet: the main
    // window's frame stands in for it.
    QMargins cornice = CorniceDi(this);
    corniceNota = !cornice.isNull();
    if (!corniceNota)
        cornice = CorniceDi(proprietario->window());
    posatoPer = proprietario;
    const int bordi = cornice.left() + cornice.right();
    const QRect posto = PostoDatiLive(Pixel(LarghezzaFinestra) + bordi, AmbienteDi(proprietario->window()),
                                      Pixel(LarghezzaMinima) + bordi);
    const QRect dentro = posto.marginsRemoved(cornice);
    resize(dentro.size());
    move(posto.topLeft());
}

void FrmExpert::AggiornaValori()
{
    if (Check1->isChecked())
        return;
    if (Messaggi.size() <= static_cast<size_t>(MsgLive))
        return;
    const QString testo = TestoDatiLive(Messaggi[MsgLive].Valore, ValoriLiveValidi());
    Text1->setPlainText(testo);
}

void FrmExpert::CaricaLingua()
{
    setWindowTitle(TestoOppure(Lingue.TestoSezione(MarcatoreTesti, TestiTitolo), QStringLiteral("Data")));
    Check1->setText(TestoOppure(Lingue.TestoSezione(MarcatoreTesti, TestiStop), QStringLiteral("STOP")));
}

void FrmExpert::changeEvent(QEvent* evento)
{
    QWidget::changeEvent(evento);
    if (evento->type() == QEvent::LanguageChange)
        CaricaLingua();
}

void FrmExpert::resizeEvent(QResizeEvent*)
{
    // Only the text box follows the window's size.
    // Narrowed beside a pop-up page (Colloca), the box and STOP keep their
    // margins; wider, the box keeps its own width.
    const int larghezza = std::min(LarghezzaTesto, Twips(width()) - (LarghezzaFinestra - LarghezzaTesto));
    const int altezza = Twips(frameGeometry().height()) - AltoTesto - MargineBasso;
    if (altezza >= 0)
        Text1->setGeometry(RettangoloPixel(SinistraTesto, AltoTesto, larghezza, altezza));
    Check1->setGeometry(RettangoloPixel(113, 90, std::min(2535, Twips(width()) - (LarghezzaFinestra - 2535)), 375));
}

void FrmExpert::moveEvent(QMoveEvent* evento)
{
    QWidget::moveEvent(evento);
    // The window system has now drawn its own frame, which the placement
    // only guessed: placed once more with it.
    if (!corniceNota && posatoPer && frameGeometry() != geometry())
        Colloca(posatoPer);
}

void FrmExpert::closeEvent(QCloseEvent* evento)
{
    // Unloaded: no further refresh, and the next opening loads a new window.
    FinestraExpertAperta = 0;
    if (finestraAperta == this) {
        finestraAperta = nullptr;
        Pagine.FrmExpert_AggiornaValori = nullptr;
    }
    evento->accept();
}

FrmExpert* FinestraDatiLive() { return finestraAperta.data(); }

FrmExpert* ApriFrmExpert(QWidget* proprietario)
{
    FrmExpert* w = finestraAperta.data();
    const bool caricata = w != nullptr;
    if (!caricata)
        w = new FrmExpert(proprietario);
    w->show();
    // On a desktop with frames the window's own frame is known only once it
    // is shown: a new window is placed again with it.
    if (!caricata)
        w->Colloca(proprietario);
    if (caricata)
        w->raise(); // shown again over the other windows
    return w;
}
