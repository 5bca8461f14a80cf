/*
 * Shows a strip of live engine values (speed, two pressures, petrol and gas times, two
 * temperatures, two lambda readings, OBD fuel corrections), each box with its caption, plus a
 * panel of three indicator lights. Three small painted controls do the drawing: text boxes that
 * count their writes and repaint only on a change, captions drawn whole or in fitted pieces, and
 * scaled pictures. FrmBar places them inside one frame and lets other pages reach it only through
 * the hooks it registers in Pagine. Form_Resize picks the fonts, StretchBarra computes the layout
 * into geometria from which elements are visible, and ApplicaGeometria places the controls.
 * VisulizzaBarraVariabili refreshes the values on each call, and when an OBD box appears or
 * disappears it calls Form_Resize again.
 */
#include "ui/live/FrmBar.h"
#include "ui/shell/Aspetto.h"

#include "core/FiltroLive.h"
#include "core/Globali.h"
#include "core/Lingue.h"
#include "core/ModGlobFunct.h"
#include "core/Pagine.h"
#include "core/ValoreCampo.h"
#include "ecu/Mappa.h"
#include "obd/TestiObd.h"
#include "ui/shell/AnteprimaTasti.h"
#include "ui/shell/LayoutPrincipale.h"
#include "ui/shell/Twips.h"

#include <QFontInfo>
#include <QFontMetrics>
#include <QFrame>
#include <QPainter>
#include <QRegularExpression>
#include <QStringList>
#include <QResizeEvent>
#include <QVariant>

#include <optional>

// The bar's pictures live in the program library; a static library keeps
// them only when asked for by name.
static void CaricaRisorseBarra() { Q_INIT_RESOURCE(FrmBar); }

namespace {

// Shown in place of any value that is missing or not valid. Millesimi and Intero also return it
// when they get no value.
const QString NonValido = QStringLiteral(" - - ");
// What the boxes show, for the height of their ink.
const QString CifreCasella = QStringLiteral("0123456789");
// Language-file section of the bar: the simple captions take entries 1 upward, and the OBD caption
// joins entries 10 and 11.
const QString Sezione = QStringLiteral("[FrmBar]");

// Named for the colour they give in the &HBBGGRR order the program stores colours in, so 0x0000FF
// is red and 0x00FFFF is yellow.
constexpr uint32_t Nero = 0x000000;
constexpr uint32_t Bianco = 0xFFFFFF;
constexpr uint32_t Rosso = 0x0000FF;
constexpr uint32_t Giallo = 0x00FFFF;
constexpr uint32_t BluScuro = 0x400000;
// Colours behind small bold texts, each a shade of its hue that holds the
// text at 4.5:1 or more (the brighter blue, red and purple read 4.0:1 only).
constexpr uint32_t BluGas = SfondoBarraGas;
constexpr uint32_t RossoObd = SfondoBarraObdAperto;
constexpr uint32_t SfondoAvvisoGas = SfondoBarraGasAvviso;
constexpr uint32_t ViolaLambda2 = SfondoBarraLambda2;

QFont Carattere(double punti, bool grassetto) { return CarattereProgetto(punti, grassetto); }

void CambiaDimensione(QWidget* w, double punti)
{
    // A size the font engine cannot take is skipped; the control keeps its font.
    if (punti <= 0)
        return;
    // Starts from the control's own font so its family and weight stay; only the point size
    // changes.
    QFont f = w->font();
    f.setPointSizeF(punti);
    w->setFont(f);
}

std::optional<int32_t> Campo(int messaggio, int campo) { return ValoreCampo(messaggio, campo); }

// The smoothed live copy, read as safely as the message table.
std::optional<int32_t> Filtrato(int campo)
{
    // Any index outside the smoothed copy gives no value (Filtrato(-1) is none), so the box shows
    // " - - " instead of reading past the end.
    const auto& v = MessaggioLiveFiltrato.Valore;
    if (campo < 0 || campo >= static_cast<int>(v.size()))
        return std::nullopt;
    return v[static_cast<size_t>(campo)];
}

QString Millesimi(std::optional<int32_t> v, int decimali)
{
    return v ? FormattaMillesimi(*v, decimali) : NonValido;
}

QString Intero(std::optional<int32_t> v) { return v ? QString::number(*v) : NonValido; }

// A missing value counts as every bit clear, so an absent flag field never lights or enables
// anything.
bool Bit(std::optional<int32_t> v, int32_t maschera) { return v && (*v & maschera) != 0; }

// The text of a named caption of the general page: through its hook when it
// has registered one, otherwise by name among the main window's children.
std::optional<QString> TestoGenerale(const QWidget* barra, const char* nome)
{
    // The registered hook wins; the search by object name is used only when no hook is set.
    if (Pagine.FrmGenerale_TestoEtichetta)
        return Pagine.FrmGenerale_TestoEtichetta(QString::fromLatin1(nome));
    const QWidget* principale = barra->parentWidget();
    if (!principale)
        return std::nullopt;
    const QObject* generale = principale->findChild<QObject*>(QStringLiteral("FrmGenerale"));
    const QObject* etichetta = generale ? generale->findChild<QObject*>(QString::fromLatin1(nome)) : nullptr;
    if (!etichetta)
        return std::nullopt;
    return etichetta->property("text").toString();
}

} // namespace

// --- controls ------------------------------------------------------------------

CasellaBarra::CasellaBarra(const QString& nome, uint32_t sfondo_, uint32_t coloreTesto_, const QString& testo_,
                           QWidget* parent)
    : QWidget(parent), testo(testo_), coloreTesto(ColoreVB(coloreTesto_)), sfondo(ColoreVB(sfondo_))
{
    setObjectName(nome);
    setFont(Carattere(18, true));
}

void CasellaBarra::ImpostaTesto(const QString& t)
{
    // Every call is counted, even one that changes nothing; only a real change asks for a repaint.
    ++ScrittureTesto;
    if (t != testo) {
        testo = t;
        update();
    }
}

void CasellaBarra::ImpostaColoreTesto(const QColor& c)
{
    ++ScrittureColoreTesto;
    if (c != coloreTesto) {
        coloreTesto = c;
        update();
    }
}

void CasellaBarra::ImpostaSfondo(const QColor& c)
{
    ++ScrittureSfondo;
    if (c != sfondo) {
        sfondo = c;
        update();
    }
}

void CasellaBarra::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    const QRect r = rect();
    p.fillRect(r, sfondo);
    p.setPen(QColor(96, 96, 96));
    // Shrunk by one pixel so that the right and bottom lines of the grey frame fall inside the
    // box.
    p.drawRect(r.adjusted(0, 0, -1, -1));
    p.setPen(coloreTesto);
    p.setFont(font());
    // The digits' ink in the middle of the box, whatever the font puts above
    // and below them, so that the margins the layout keeps are there.
    const QFontMetrics fm(font());
    const QRect cifre = fm.tightBoundingRect(CifreCasella);
    // The tight rectangle is measured from the baseline, so its top is negative. In a 40-pixel box
    // whose digit ink is 20 high with top -20, the baseline is top + 10 + 20, leaving 10 pixels of
    // margin above and below the ink. Commas and dashes do not move it.
    const int linea = r.top() + (r.height() - cifre.height()) / 2 - cifre.top();
    // The text is centred on its own advance width, while the height is set by the digits alone.
    p.drawText(QPoint(r.left() + (r.width() - fm.horizontalAdvance(testo)) / 2, linea), testo);
}

int CasellaBarra::AltezzaCifre(double punti) const
{
    QFont f = font();
    f.setPointSizeF(punti);
    // Measured on a copy of the font, so probing a size never changes the box; the result is
    // converted to twips for the layout code.
    return Twips(QFontMetrics(f).tightBoundingRect(CifreCasella).height());
}

DidascaliaBarra::DidascaliaBarra(const QString& nome, uint32_t sfondo_, bool opaca_, QWidget* parent,
                                 Qt::Alignment allineamento_)
    : QWidget(parent), sfondo(ColoreVB(sfondo_)), opaca(opaca_), allineamento(allineamento_)
{
    setObjectName(nome);
    setFont(Carattere(8.25, true));
}

void DidascaliaBarra::ImpostaTesto(const QString& t)
{
    // Unlike the other setters, this always repaints and is not counted.
    testo = t;
    update();
}

void DidascaliaBarra::ImpostaOpaca(bool o)
{
    // Counted on every call; a repaint happens only when opacity actually changes.
    ++ScrittureStile;
    if (o != opaca) {
        opaca = o;
        update();
    }
}

void DidascaliaBarra::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    // A caption that is not opaque paints no background, so whatever lies under it shows through.
    if (opaca)
        p.fillRect(rect(), sfondo);
    p.setPen(Qt::black);
    p.setFont(font());
    // Lines of its own are kept; a line wider than its room wraps where the
    // piece may wrap.
    const Qt::Alignment orizzontale = allineamento & Qt::AlignHorizontal_Mask;
    for (const PezzoDidascalia& pezzo : Pezzi()) {
        // A whole caption uses its own full alignment. A fitted piece keeps only the horizontal
        // part and sits at the top of its rectangle.
        const Qt::Alignment a = pezzi.isEmpty() ? allineamento : (orizzontale | Qt::AlignTop);
        p.drawText(pezzo.rettangolo, static_cast<int>(a) | (pezzo.aCapo ? Qt::TextWordWrap : 0), pezzo.testo);
    }
}

void DidascaliaBarra::ImpostaPezzi(const QList<PezzoDidascalia>& p)
{
    // A non-empty list replaces the whole-text drawing; an empty list goes back to drawing the
    // whole text.
    pezzi = p;
    update();
}

QList<PezzoDidascalia> DidascaliaBarra::Pezzi() const
{
    if (!pezzi.isEmpty())
        return pezzi;
    // The default single piece covers the whole caption and may wrap.
    return {PezzoDidascalia{rect(), Righe(), true}};
}

QString DidascaliaBarra::Righe() const
{
    QString righe = testo;
    // The language texts join lines with "\r\n", as CaricaLingua does for the OBD caption; here
    // each pair becomes the single "\n" break that drawing and measuring honour.
    return righe.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
}

QSize DidascaliaBarra::MisuraTesto(double punti, const QString& t, int larghezza) const
{
    QFont f = font();
    f.setPointSizeF(punti);
    const QFontMetrics fm(f);
    // With a width, the text wraps and is centred inside that many twips in pixels; 1 << 20 pixels
    // leaves the height open. With zero, the text is measured unwrapped but keeping its own line
    // breaks. The size comes back in twips.
    const QSize d = larghezza > 0 ? fm.boundingRect(QRect(0, 0, Pixel(larghezza), 1 << 20),
                                                    Qt::AlignHCenter | Qt::TextWordWrap, t)
                                        .size()
                                  : fm.size(0, t);
    return QSize(Twips(d.width()), Twips(d.height()));
}

ImmagineBarra::ImmagineBarra(const QString& nome, QWidget* parent) : QWidget(parent) { setObjectName(nome); }

void ImmagineBarra::ImpostaImmagine(const QPixmap& i)
{
    // Counted on every call, including a call with the same picture.
    ++ScrittureImmagine;
    immagine = i;
    update();
}

void ImmagineBarra::paintEvent(QPaintEvent*)
{
    if (immagine.isNull())
        return;
    QPainter p(this);
    // The picture is stretched to the whole control. With no picture nothing is painted and the
    // parent shows through.
    p.drawPixmap(rect(), immagine);
}

// --- the bar -------------------------------------------------------------------

FrmBar::FrmBar(QWidget* parent) : QWidget(parent)
{
    CaricaRisorseBarra();
    setObjectName(QStringLiteral("FrmBar"));
    // The bar shows; it never takes a click or a key.
    setEnabled(false);

    Cornice = new QFrame(this);
    Cornice->setObjectName(QStringLiteral("FrmBar"));
    Cornice->setFrameShape(QFrame::Box);
    Cornice->setFrameShadow(QFrame::Sunken);

    // Outlines first, so that the captions and boxes lie over them.
    auto contorno = [this](const char* nome) {
        auto* f = new QFrame(Cornice);
        f->setObjectName(QString::fromLatin1(nome));
        f->setFrameShape(QFrame::Box);
        f->setFrameShadow(QFrame::Plain);
        f->setLineWidth(1);
        return f;
    };
    ShpBarIpt = contorno("ShpBarIpt");
    ShpBarIGa = contorno("ShpBarIGa");

    auto casella = [this](const char* nome, uint32_t sfondo, uint32_t testo, const char* design) {
        return new CasellaBarra(QString::fromLatin1(nome), sfondo, testo, QString::fromLatin1(design), Cornice);
    };
    // Each box first shows the digit pattern given here, until VisulizzaBarraVariabili writes a
    // value.
    TxtBarRpm = casella("TxtBarRpm", Giallo, Nero, "00000");
    TxtBarPre = casella("TxtBarPre", 0xFFFF00, Nero, "0000");
    TxtBarVac = casella("TxtBarVac", 0x800000, Bianco, "0000");
    TxtBarIpt = casella("TxtBarIpt", Giallo, Nero, "00,00");
    TxtBarIGa = casella("TxtBarIGa", BluGas, Bianco, "00,00");
    TxtBarlTVa = casella("TxtBarlTVa", 0x0080FF, Nero, "00");
    TxtBarlTGa = casella("TxtBarlTGa", Nero, Giallo, "00");
    TxtBarLam = casella("TxtBarLam", 0x00FF00, Nero, "0,000");
    TxtBarLam1 = casella("TxtBarLam1", ViolaLambda2, Nero, "0,000");
    TxtPidVal = casella("TxtPidVal", Bianco, Nero, "0,0");
    TxtPidBk2Val = casella("TxtPidBk2Val", Bianco, Nero, "0,0");
    // The OBD boxes stay hidden until status bit 0x4 of message MsgStato field 2 shows them in
    // VisulizzaBarraVariabili.
    TxtPidVal->hide();
    TxtPidBk2Val->hide();

    auto didascalia = [this](const char* nome, uint32_t sfondo, bool opaca) {
        return new DidascaliaBarra(QString::fromLatin1(nome), sfondo, opaca, Cornice);
    };
    LblBarRpm = didascalia("LblBarRpm", Giallo, false);
    LblBarPre = didascalia("LblBarPre", BluScuro, false);
    LblBarVac = didascalia("LblBarVac", BluScuro, false);
    LblBarIpt = didascalia("LblBarIpt", Giallo, false);
    LblBarIGa = didascalia("LblBarIGa", BluGas, true);
    LblBarlTVa = didascalia("LblBarlTVa", BluScuro, false);
    LblBarlTGa = didascalia("LblBarlTGa", BluScuro, false);
    LblBarLam = didascalia("LblBarLam", BluScuro, false);
    LblBarLam1 = didascalia("LblBarLam1", BluScuro, false);
    LblShortTerm = didascalia("LblShortTerm", BluScuro, false);
    LblShortTerm->hide();

    // Indicator panel: three rows of picture and caption, and the two
    // hidden source pictures.
    PctFlag = new QWidget(Cornice);
    PctFlag->setObjectName(QStringLiteral("PctFlag"));
    // Each indicator row is 300 twips below the previous one. Its 240-twip square picture sits at
    // x -15, 15 twips lower than the row, and its caption starts at x 180.
    auto riga = [this](const char* img, const char* lbl, int alto, ImmagineBarra*& i, DidascaliaBarra*& l) {
        i = new ImmagineBarra(QString::fromLatin1(img), PctFlag);
        i->setGeometry(RettangoloPixel(-15, alto + 15, 240, 240));
        l = new DidascaliaBarra(QString::fromLatin1(lbl), BluScuro, false, PctFlag,
                                Qt::AlignLeft | Qt::AlignVCenter);
        l->setFont(Carattere(9.75, false));
        l->setGeometry(RettangoloPixel(180, alto, 5490, 270));
    };
    riga("ImgMaxPwr", "LblMaxPwr", 0, ImgMaxPwr, LblMaxPwr);
    riga("ImgMinPwr", "LblMinPwr", 300, ImgMinPwr, LblMinPwr);
    riga("ImgContrib", "LblContrib", 600, ImgContrib, LblContrib);
    // Hidden source pictures for a lit and an unlit indicator; AggiornaIndicatore copies from them
    // into the three row pictures.
    ImgOn = new ImmagineBarra(QStringLiteral("ImgOn"), PctFlag);
    ImgOn->ImpostaImmagine(QPixmap(QStringLiteral(":/live/spia_accesa.png")));
    ImgOff = new ImmagineBarra(QStringLiteral("ImgOff"), PctFlag);
    ImgOff->ImpostaImmagine(QPixmap(QStringLiteral(":/live/spia_spenta.png")));
    for (ImmagineBarra* i : {ImgOn, ImgOff}) {
        i->setGeometry(RettangoloPixel(0, 0, 240, 240));
        i->hide();
    }
    PctFlag->hide();

    // Each list's order must match the indices used with geometria: elementi[i] takes
    // geometria.elementi[i], and didascalie[i] takes geometria.didascalie[i]. Caselle follows
    // elementi without the panel, so Form_Resize can use the same index for both.
    elementi = {TxtBarRpm, TxtBarPre, TxtBarVac, TxtBarIpt, TxtBarIGa, TxtBarlTVa,
                TxtBarlTGa, TxtBarLam, TxtBarLam1, TxtPidVal, TxtPidBk2Val, PctFlag};
    caselle = {TxtBarRpm, TxtBarPre, TxtBarVac, TxtBarIpt, TxtBarIGa, TxtBarlTVa,
               TxtBarlTGa, TxtBarLam, TxtBarLam1, TxtPidVal, TxtPidBk2Val};
    didascalie = {LblBarRpm, LblBarPre, LblBarVac, LblBarIpt, LblBarIGa,
                  LblBarlTVa, LblBarlTGa, LblBarLam, LblBarLam1, LblShortTerm};
    ShpBarIpt->lower();
    ShpBarIGa->lower();

    // Keys the bar sees are passed, with their shift state, to the F2 handler through Chiama.
    InstallaAnteprimaContorno(this, [](int codice, int shift) { Chiama(Pagine.GestioneTastoF2, codice, shift); });
    RegistraServizi();
    resize(Pixel(15000), Pixel(1700));
    CaricaLingua();
}

FrmBar::~FrmBar()
{
    // Clears every hook this bar set, so no page can call into a destroyed bar.
    Pagine.FrmBar_StretchBarra = nullptr;
    Pagine.FrmBar_Form_Resize = nullptr;
    Pagine.FrmBar_Visibile = nullptr;
    Pagine.FrmBar_LambdaVisibile = nullptr;
    Pagine.FrmBar_VisulizzaBarraVariabili = nullptr;
    Pagine.FrmBar_CaricaLingua = nullptr;
}

void FrmBar::RegistraServizi()
{
    // Each hook captures this bar, which is why the destructor must clear them all.
    Pagine.FrmBar_StretchBarra = [this] { StretchBarra(); };
    Pagine.FrmBar_Form_Resize = [this] { Form_Resize(); };
    Pagine.FrmBar_Visibile = [this](bool v) { setVisible(v); };
    Pagine.FrmBar_LambdaVisibile = [this](bool v) { MostraLambda(v); };
    Pagine.FrmBar_VisulizzaBarraVariabili = [this] { VisulizzaBarraVariabili(); };
    Pagine.FrmBar_CaricaLingua = [this] { CaricaLingua(); };
}

void FrmBar::Carica() { CaricaLingua(); }

void FrmBar::resizeEvent(QResizeEvent* evento)
{
    QWidget::resizeEvent(evento);
    // Every resize goes through Form_Resize, which picks the fonts and then lays the bar out.
    Form_Resize();
}

void FrmBar::MostraLambda(bool visibile)
{
    // Switched directly with setVisible rather than through Mostra, so these changes are not
    // counted.
    for (QWidget* w : {static_cast<QWidget*>(TxtBarLam), static_cast<QWidget*>(LblBarLam),
                       static_cast<QWidget*>(TxtBarLam1), static_cast<QWidget*>(LblBarLam1)})
        w->setVisible(visibile);
}

// isHidden reads the element's own flag, so an element counts as shown even while the bar itself
// is hidden.
bool FrmBar::Visibile(int elemento) const { return !elementi[static_cast<size_t>(elemento)]->isHidden(); }

void FrmBar::Mostra(QWidget* w, bool visibile)
{
    // isHidden differs from the wish only when the widget is already in the wanted state. For
    // example, asking to show a widget that is not hidden returns here, so only real changes are
    // applied and counted.
    if (w->isHidden() != visibile)
        return;
    w->setVisible(visibile);
    ++ScrittureVisibilita;
}

void FrmBar::Form_Resize()
{
    ++ConteggioFormResize;

    // Fonts wait for the main window's first layout, which chooses the size.
    PosizioniPreliminari(Twips(width()), Twips(height()), geometria);
    // DimFontSchede stays zero or below until the main layout sets it, and then the fonts are left
    // as they are.
    const int dim = DimFontSchede;
    if (dim > 0) {
        for (DidascaliaBarra* d : didascalie)
            CambiaDimensione(d, dim);
        // No box is given digits taller than it holds with a margin.
        const double massimo = DimCifreNellaCasella(dim + 4, geometria.elementi[ElRpm].height(),
                                                    [this](double d) { return TxtBarRpm->AltezzaCifre(d); });
        CambiaDimensione(TxtBarRpm, CaratteriDaDimensione(dim, 0, false, massimo).rpm);
        // The other boxes take what the font engine actually gave the speed box.
        const double riportata = QFontInfo(TxtBarRpm->font()).pointSizeF();
        const CaratteriBarra c = CaratteriDaDimensione(dim, riportata, Visibile(ElPidBk2Val), massimo);
        // Starts at the pressure box, after the speed box sized above, and stops before the two
        // OBD boxes, which get their own sizes.
        for (int i = ElPre; i < NumCaselleSemplici; ++i)
            CambiaDimensione(caselle[static_cast<size_t>(i)], c.caselle);
        CambiaDimensione(TxtPidVal, c.pidVal);
        // The second-bank box gets a size only when it is shown.
        if (c.bk2)
            CambiaDimensione(TxtPidBk2Val, c.pidBk2Val);
    }

    StretchBarra();
}

void FrmBar::StretchBarra()
{
    // Whether the panel shows depends only on byte 15 of MatSoglie. The visibility of every
    // element is then captured so that StiraBarra lays out only what shows.
    Mostra(PctFlag, PannelloIndicatoriVisibile(MatSoglie[15]));
    std::array<bool, NumElementiBarra> visibili{};
    for (int i = 0; i < NumElementiBarra; ++i)
        visibili[static_cast<size_t>(i)] = Visibile(i);
    StiraBarra(Twips(width()), visibili, geometria);
    ApplicaGeometria();
}

void FrmBar::ApplicaGeometria()
{
    // Each rectangle in geometria is in twips and is converted to pixels here. The captions are
    // fitted afterwards because they read the positions just set.
    Cornice->setGeometry(RettangoloPixel(geometria.cornice));
    for (int i = 0; i < NumElementiBarra; ++i)
        elementi[static_cast<size_t>(i)]->setGeometry(RettangoloPixel(geometria.elementi[static_cast<size_t>(i)]));
    for (int i = 0; i < NumDidascalieBarra; ++i)
        didascalie[static_cast<size_t>(i)]->setGeometry(RettangoloPixel(geometria.didascalie[static_cast<size_t>(i)]));
    ShpBarIpt->setGeometry(RettangoloPixel(geometria.contornoIpt));
    ShpBarIGa->setGeometry(RettangoloPixel(geometria.contornoIGa));
    SistemaDidascaliaObd();
    SistemaDidascalieIndicatori();
}

void FrmBar::SistemaDidascalieIndicatori()
{
    // Each indicator caption gets the width and size AdattaDidascaliaIndicatore finds for the
    // panel. A text that still does not fit is drawn as one piece cut with an ellipsis; otherwise
    // the pieces are cleared and the whole text is drawn.
    const int pannello = geometria.elementi[ElFlag].width();
    for (DidascaliaBarra* l : {LblMaxPwr, LblMinPwr, LblContrib}) {
        const QString testo = l->Testo();
        const DidascaliaIndicatoreAdattata a = AdattaDidascaliaIndicatore(
            pannello, [&](double d) { return l->MisuraTesto(d, testo, 0).width(); });
        QRect g = l->geometry();
        g.setWidth(Pixel(a.larghezza));
        l->setGeometry(g);
        CambiaDimensione(l, a.dimensione);
        if (a.elisa)
            l->ImpostaPezzi({PezzoDidascalia{QRect(QPoint(), g.size()),
                                             QFontMetrics(l->font()).elidedText(testo, Qt::ElideRight, g.width()),
                                             false}});
        else
            l->ImpostaPezzi({});
    }
}

void FrmBar::SistemaDidascaliaObd()
{
    // Fonts wait for the main window's first layout, which chooses the size.
    if (DimFontSchede <= 0)
        return;
    // Only the OBD boxes that are shown limit where the OBD caption may go.
    std::vector<QRect> caselle;
    for (int i : {ElPidVal, ElPidBk2Val})
        if (Visibile(i))
            caselle.push_back(geometria.elementi[static_cast<size_t>(i)]);
    const DidascaliaObdAdattata a = AdattaDidascaliaObd(
        geometria.didascalie[DidShortTerm], caselle, DimFontSchede, LblShortTerm->Testo(),
        [this](double punti, const QString& t, int larghezza) { return LblShortTerm->MisuraTesto(punti, t, larghezza); });
    LblShortTerm->setGeometry(RettangoloPixel(a.rettangolo));
    CambiaDimensione(LblShortTerm, a.dimensione);
    // Every other caption at the largest size its own box holds.
    for (int i = 0; i < NumCaselleSemplici; ++i) {
        DidascaliaBarra* d = didascalie[static_cast<size_t>(i)];
        const QRect& posto = geometria.didascalie[static_cast<size_t>(i)];
        const QString testo = d->Righe();
        // Words are split on whitespace so that each one can be measured on its own.
        const QStringList parole = testo.split(QRegularExpression(QStringLiteral("\\s+")), Qt::SkipEmptyParts);
        CambiaDimensione(d, DimensioneDidascaliaBarra(DimFontSchede, posto.size(), [&](double punti) {
                             // A word wider than the caption would be broken
                             // inside: it counts whole.
                             QSize s = d->MisuraTesto(punti, testo, posto.width());
                             for (const QString& p : parole)
                                 s.setWidth(std::max(s.width(), d->MisuraTesto(punti, p, 0).width()));
                             return s;
                         }));
    }
    // Each piece in pixels from the caption's corner.
    const QPoint angolo = RettangoloPixel(a.rettangolo).topLeft();
    QList<PezzoDidascalia> pezzi;
    for (const PezzoDidascalia& p : a.pezzi) {
        const QRect r = RettangoloPixel(p.rettangolo.translated(a.rettangolo.topLeft()));
        pezzi.push_back({r.translated(-angolo), p.testo, p.aCapo});
    }
    LblShortTerm->ImpostaPezzi(pezzi);
}

void FrmBar::CaricaLingua()
{
    for (int i = 0; i < NumCaselleSemplici; ++i)
        didascalie[static_cast<size_t>(i)]->ImpostaTesto(Lingue.TestoSezione(Sezione, i + 1));
    // Two language entries on two lines; Righe turns the "\r\n" into the break.
    LblShortTerm->ImpostaTesto(Lingue.TestoSezione(Sezione, 10) + QStringLiteral("\r\n")
                               + Lingue.TestoSezione(Sezione, 11));
    // The OBD caption is refitted because its text has just changed.
    SistemaDidascaliaObd();
    // The indicator captions are the general page's, as they stand now.
    if (auto t = TestoGenerale(this, "LblMaxPwr"))
        LblMaxPwr->ImpostaTesto(*t);
    if (auto t = TestoGenerale(this, "LblMinPwr"))
        LblMinPwr->ImpostaTesto(*t);
    if (auto t = TestoGenerale(this, "LblContrib"))
        LblContrib->ImpostaTesto(*t);
    SistemaDidascalieIndicatori();
}

void FrmBar::AggiornaBancoObd(CasellaBarra* casella, int supBreve, int supLungo, int grezzoBreve, int grezzoLungo,
                              int stato)
{
    // One half of the box text: " - - " unless the support field is above zero and the raw value
    // is present.
    auto parte = [](int supporto, int grezzo) {
        const auto s = Campo(MsgObd, supporto);
        const auto g = Campo(MsgObd, grezzo);
        if (!s || *s <= 0 || !g)
            return NonValido;
        return TestoCorrezioneObd(*g);
    };
    const QString testo = parte(supBreve, grezzoBreve) + QStringLiteral("  ") + parte(supLungo, grezzoLungo);
    // Written only when the text changes, so the box's write counter sees no extra writes.
    if (testo != casella->Testo())
        casella->ImpostaTesto(testo);

    // Closed loop (fuel system status 2 or 16) needs PID 03 to be supported.
    const auto st = Campo(MsgObd, stato);
    const auto pid03 = Campo(MsgObd, 18);
    // Mask 0x12 is true when either bit 0x2 or bit 0x10 of the status is set. A missing status or
    // PID 03 field means open loop.
    const bool anelloChiuso = Bit(st, 0x12) && pid03 && *pid03 > 0;
    const QColor sfondo = ColoreVB(anelloChiuso ? Bianco : RossoObd);
    // The text colour follows the background and is set only together with it: black on white in
    // closed loop, white on red otherwise.
    if (casella->Sfondo() != sfondo) {
        casella->ImpostaSfondo(sfondo);
        casella->ImpostaColoreTesto(ColoreVB(anelloChiuso ? Nero : Bianco));
    }
}

void FrmBar::AggiornaIndicatore(ImmagineBarra* img, DidascaliaBarra* lbl, bool mostrato, bool acceso)
{
    if (!mostrato) {
        Mostra(img, false);
        Mostra(lbl, false);
        return;
    }
    Mostra(img, true);
    Mostra(lbl, true);
    const ImmagineBarra* sorgente = acceso ? ImgOn : ImgOff;
    // The picture is copied only when its Chiave differs from the source's, not on every refresh.
    if (img->Chiave() != sorgente->Chiave()) {
        img->ImpostaImmagine(sorgente->Immagine());
    }
}

void FrmBar::VisulizzaBarraVariabili()
{
    // Without a source of live values (no reply of the ECU in this
    // connection, offline, a search) the bar reads as with the key off and
    // no temperature: every box " - - ", no indicator lit.
    const bool vivi = ValoriLiveValidi();
    // Without live values, flag37 stays empty, so every Bit test on it below is false.
    const auto flag37 = vivi ? Campo(MsgLive, 37) : std::optional<int32_t>();
    const bool chiave = vivi && Bit(flag37, 0x1);
    // On this page the pressure is shown even when bit 0x2 of field 37 is clear, and also with the
    // key off as long as live values are valid.
    const bool paginaErrori = SchedaCorrente == 11;

    if (chiave) {
        TxtBarRpm->ImpostaTesto(Intero(Campo(MsgLive, 32)));
        TxtBarPre->ImpostaTesto(!Bit(flag37, 0x2) && !paginaErrori ? NonValido : Millesimi(Filtrato(33), 2));
        TxtBarVac->ImpostaTesto(Millesimi(Filtrato(48), 2));
        const auto sonda1 = Campo(MsgLambda, 69);
        // Lambda 1 shows only when field 69 of MsgLambda is present and not zero.
        TxtBarLam->ImpostaTesto(!sonda1 || *sonda1 == 0 ? NonValido : Millesimi(Filtrato(35), 3));
        TxtBarlTVa->ImpostaTesto(Intero(Campo(MsgLive, 42)));
        TxtBarlTGa->ImpostaTesto(Intero(Campo(MsgLive, 43)));
        // Lambda 2 shows when any of the low four bits of field 70 is set.
        TxtBarLam1->ImpostaTesto(Bit(Campo(MsgLambda, 70), 0xF) ? Millesimi(Filtrato(36), 3) : NonValido);
        TxtBarIpt->ImpostaTesto(Millesimi(Campo(MsgLive, 15), 2));

        // Gas time, red when the injection leaves too little of the time
        // available or the petrol time is below the gas injectors' minimum.
        const auto carburante = Campo(MsgStato, 1);
        // The gas time shows only when field 1 of MsgStato is 3; otherwise the box goes back to
        // its own colours with " - - ".
        if (carburante && *carburante == 3) {
            const auto gas = Campo(MsgLive, 7);
            const auto disponibile = Campo(MsgLive, 23);
            const auto sensibilita = Campo(MsgConfigurazione, 47);
            const auto benzina = Campo(MsgLive, 15);
            const auto correzione = Campo(MsgLive, 31);
            const auto minimo = Campo(MsgConfigurazione, 36);
            bool rosso = false;
            if (gas && disponibile && sensibilita)
                rosso = (int64_t{*sensibilita} + 1) * 96 + *gas >= *disponibile;
            // For example, petrol 2000 with correction -100 gives 1900; if the minimum is 2000,
            // this too turns the box red.
            if (benzina && correzione && minimo && int64_t{*benzina} + *correzione < *minimo)
                rosso = true;
            // Red on the gas blue cannot be read (1.2:1): the warning's red
            // digits stand on black instead (5.3:1).
            TxtBarIGa->ImpostaSfondo(ColoreVB(rosso ? SfondoAvvisoGas : BluGas));
            TxtBarIGa->ImpostaColoreTesto(ColoreVB(rosso ? Rosso : Nero));
            TxtBarIGa->ImpostaTesto(Millesimi(gas, 2));
        } else {
            TxtBarIGa->ImpostaSfondo(ColoreVB(BluGas));
            TxtBarIGa->ImpostaColoreTesto(ColoreVB(Nero));
            TxtBarIGa->ImpostaTesto(NonValido);
        }
        // The caption of the fuel in use is highlighted.
        LblBarIpt->ImpostaOpaca(carburante && *carburante == 0);
        LblBarIGa->ImpostaOpaca(carburante && *carburante != 0);

        const auto ecuObd = Campo(MsgObd, 0);
        // With no OBD ECU both boxes show " - - ", and their visibility stays as it was.
        if (!ecuObd || *ecuObd < 1) {
            TxtPidVal->ImpostaTesto(NonValido);
            TxtPidBk2Val->ImpostaTesto(NonValido);
        } else {
            AggiornaBancoObd(TxtPidVal, 19, 20, 30, 34, 26);
            AggiornaBancoObd(TxtPidBk2Val, 21, 22, 38, 42, 27);

            // A flag the table lacks leaves the boxes as they are.
            if (const auto stato = Campo(MsgStato, 2)) {
                const bool obd = (*stato & 0x4) != 0;
                // The box is hidden while the flag asks for it to be shown, or the reverse; only
                // then does the bar refit through Form_Resize.
                if (obd == TxtPidVal->isHidden()) {
                    Mostra(TxtPidVal, obd);
                    Mostra(LblShortTerm, obd);
                    Form_Resize();
                }
            }
            if (const auto banchi = Campo(MsgObd, 84)) {
                const bool bk2 = (*banchi & 0x1) != 0;
                if (bk2 == TxtPidBk2Val->isHidden()) {
                    Mostra(TxtPidBk2Val, bk2);
                    Form_Resize();
                }
            }
        }
    } else {
        TxtBarRpm->ImpostaTesto(NonValido);
        // With the key off, the pressure is shown only on page 11 and only while live values are
        // valid.
        TxtBarPre->ImpostaTesto(vivi && paginaErrori ? Millesimi(Filtrato(33), 2) : NonValido);
        TxtBarVac->ImpostaTesto(NonValido);
        TxtBarLam->ImpostaTesto(NonValido);
        // With the key off the ECU still measures the temperatures.
        TxtBarlTVa->ImpostaTesto(vivi ? Intero(Campo(MsgLive, 42)) : NonValido);
        TxtBarlTGa->ImpostaTesto(vivi ? Intero(Campo(MsgLive, 43)) : NonValido);
        TxtBarLam1->ImpostaTesto(NonValido);
        TxtBarIpt->ImpostaTesto(NonValido);
        // No time shown, no warning: the box in its own colours.
        TxtBarIGa->ImpostaSfondo(ColoreVB(BluGas));
        TxtBarIGa->ImpostaColoreTesto(ColoreVB(Nero));
        TxtBarIGa->ImpostaTesto(NonValido);
        LblBarIpt->ImpostaOpaca(false);
        LblBarIGa->ImpostaOpaca(false);
        // Both OBD boxes go back to white on red, written only when the background is not red
        // already.
        for (CasellaBarra* c : {TxtPidVal, TxtPidBk2Val}) {
            c->ImpostaTesto(NonValido);
            if (c->Sfondo() != ColoreVB(RossoObd)) {
                c->ImpostaSfondo(ColoreVB(RossoObd));
                c->ImpostaColoreTesto(ColoreVB(Bianco));
            }
        }
    }

    // Each indicator is shown according to its own bits of byte 15 (either bit 0x10 or 0x20 for
    // minimum power). It lights from its own bit of flag37, or of field 44 for the contribution
    // indicator, so none lights without live values.
    const uint8_t byte15 = MatSoglie[15];
    AggiornaIndicatore(ImgMinPwr, LblMinPwr, (byte15 & 0x30) != 0, Bit(flag37, 0x40));
    AggiornaIndicatore(ImgMaxPwr, LblMaxPwr, (byte15 & 0x40) != 0, Bit(flag37, 0x20));
    AggiornaIndicatore(ImgContrib, LblContrib, (byte15 & 0x80) != 0, vivi && Bit(Campo(MsgLive, 44), 0x40));
}
