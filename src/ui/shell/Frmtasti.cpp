/*
 * The key column on the left of the main window has six exclusive, checkable buttons, each bound
 * to a page, with a yellow offline field below them. LayoutTasti computes every rectangle in twips
 * from the column's size: once at design size in the constructor and again at each resize. The
 * constructor loads the captions, installs the F2 key handling and publishes the column's services
 * through Pagine callbacks, which the destructor clears. A click first moves the tab strip to tab
 * 0, with BloccaClickTab raised so the strip's Click is ignored, and then asks the main window to
 * select the button's page. The Errors and Firmware buttons change colour to report an ECU error
 * or a pending update.
 */
#include "ui/shell/Frmtasti.h"

#include "core/Globali.h"
#include "core/Lingue.h"
#include "core/ModGlobFunct.h"
#include "core/Pagine.h"
#include "core/ValoreCampo.h"
#include "ui/shell/AnteprimaTasti.h"
#include "ui/shell/FrmSchermate.h"
#include "ui/shell/GestioneTastoF2.h"
#include "ui/shell/Twips.h"

#include <QApplication>
#include <QButtonGroup>
#include <QFontDatabase>
#include <QGroupBox>
#include <QImage>
#include <QLineEdit>
#include <QPixmap>
#include <QResizeEvent>
#include <QToolButton>

namespace {

struct VoceTasto {
    int pagina;
    const char* icona;
};
// Indexed by button number, in the same order as the design captions and as the dictionary entries
// after "[FrmTasti]".
constexpr VoceTasto TabellaTasti[NumeroTasti] = {
    {0, "/img/Ns"},  // general
    {2, "/img/cp"},  // configuration
    {5, "/img/n"},   // calibration
    {13, "/img/ha"}, // firmware
    {10, "/img/ma"}, // miscellaneous
    {11, "/img/O"},  // errors
};
constexpr int TastoFirmware = 3;
constexpr int TastoErrori = 5;
// The bit of the live status field that VisulizzaErrori tests.
constexpr int BitErrorePresente = 0x10;
constexpr int CampoStatoLive = 37;
// An absolute dictionary index, not one counted from the "[FrmTasti]" marker.
constexpr int VoceOffline = 47;

int Intero(double x) { return static_cast<int>(ArrotondaPari(x)); }

QFont CarattereTasti()
{
    QFont f = QFontDatabase::systemFont(QFontDatabase::GeneralFont);
    f.setPointSizeF(9.75);
    f.setBold(true);
    return f;
}

// An icon as the buttons draw it: white is transparent.
QPixmap IconaTrasparente(const QImage& immagine)
{
    // Converted to ARGB32 so the alpha can be written. Every pixel whose RGB is pure white,
    // whatever its alpha, becomes fully transparent (0).
    QImage argb = immagine.convertToFormat(QImage::Format_ARGB32);
    for (int y = 0; y < argb.height(); ++y) {
        auto* riga = reinterpret_cast<QRgb*>(argb.scanLine(y));
        for (int x = 0; x < argb.width(); ++x)
            if ((riga[x] & 0x00FFFFFF) == 0x00FFFFFF)
                riga[x] = 0;
    }
    return QPixmap::fromImage(argb);
}

// A caption is plain text: "&" is not a mnemonic marker.
QString TestoSemplice(const QString& t)
{
    QString s = t;
    // Doubling "&" makes QToolButton show it literally instead of taking it as a shortcut marker.
    return s.replace(QLatin1Char('&'), QStringLiteral("&&"));
}

void ImpostaPunti(QWidget* w, int punti)
{
    QFont f = w->font();
    f.setPointSizeF(punti);
    w->setFont(f);
}

} // namespace

// Example at design size, w=1320 and h=4935: g=7, so the frame's left edge is 7 and the buttons'
// left edge is 49 inside the frame; v=99 and the button height is 617, so the button tops are 198,
// 914, 1630, 2346, 3062 and 3778. Button positions are relative to FrmLeft, their parent.
LayoutColonnaTasti LayoutTasti(int w, int h)
{
    LayoutColonnaTasti l;
    const int g = Intero(w * 5 / 1000.0);
    l.FrmLeft.Left = g;
    l.FrmLeft.Width = Intero(w / 100.0 * 98);
    for (auto& b : l.OptBut) {
        b.Left = 7 * g;
        b.Width = Intero(w / 10.0 * 9);
    }
    const int v = Intero(h * 2 / 100.0);
    l.FrmLeft.Top = v;
    l.FrmLeft.Height = Intero(h / 10.0 * 9);
    const int altezza = Intero(h * 125 / 1000.0);
    for (int k = 0; k < NumeroTasti; ++k) {
        auto& b = l.OptBut[static_cast<size_t>(k)];
        b.Height = altezza;
        b.Top = k == 0 ? 2 * v : l.OptBut[static_cast<size_t>(k - 1)].Top + l.OptBut[static_cast<size_t>(k - 1)].Height + v;
    }
    // The offline field is as tall as the gap above the frame (99 twips at design size) and sits
    // 60 twips below the frame's bottom edge.
    l.TxtOffLine.Height = l.FrmLeft.Top;
    l.TxtOffLine.Top = l.FrmLeft.Top + l.FrmLeft.Height + 60;
    l.TxtOffLine.Left = 0;
    l.TxtOffLine.Width = l.FrmLeft.Width;
    return l;
}

// Returns -1 for a button number outside the table.
int PaginaDelTasto(int k) { return k >= 0 && k < NumeroTasti ? TabellaTasti[k].pagina : -1; }

QString IconaDelTasto(int k)
{
    return k >= 0 && k < NumeroTasti ? QString::fromLatin1(TabellaTasti[k].icona) : QString();
}

// ---------------------------------------------------------------------------

Frmtasti::Frmtasti(QWidget* parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("Frmtasti"));
    // The design size is 1320 × 4935 twips.
    resize(Pixel(1320), Pixel(4935));

    TxtOffLine = new QLineEdit(this);
    TxtOffLine->setObjectName(QStringLiteral("TxtOffLine"));
    TxtOffLine->setReadOnly(true);
    TxtOffLine->setAlignment(Qt::AlignCenter);
    TxtOffLine->setFont(CarattereTasti());
    // A placeholder until CaricaLingua replaces it.
    TxtOffLine->setText(QStringLiteral("**Offline"));
    QPalette giallo = TxtOffLine->palette();
    giallo.setColor(QPalette::Base, QColor(0xFF, 0xFF, 0x00));
    giallo.setColor(QPalette::Text, Qt::black);
    TxtOffLine->setPalette(giallo);

    FrmLeft = new QGroupBox(this);
    FrmLeft->setObjectName(QStringLiteral("FrmLeft"));
    FrmLeft->setFont(CarattereTasti());

    Gruppo = new QButtonGroup(this);
    Gruppo->setExclusive(true);
    // Design captions that CaricaLingua overwrites.
    static const char* const progetto[NumeroTasti] = {"F2-Gen", "F3-Setup", "F4-Tune", "F6-Ecu", "F8-Misc", "F9-Err"};
    for (int k = 0; k < NumeroTasti; ++k) {
        auto* b = new QToolButton(FrmLeft);
        b->setObjectName(QStringLiteral("OptBut_%1").arg(k));
        b->setCheckable(true);
        b->setToolButtonStyle(Qt::ToolButtonTextUnderIcon);
        b->setFont(CarattereTasti());
        b->setText(QString::fromLatin1(progetto[k]));
        QPalette p = b->palette();
        // Set explicitly so that Evidenzia can compare the button's colour with the application's
        // button colour.
        p.setColor(QPalette::Button, QApplication::palette().color(QPalette::Button));
        b->setPalette(p);
        Gruppo->addButton(b, k);
        OptBut[static_cast<size_t>(k)] = b;
        // In Qt, clicked is emitted by a user click but not by setChecked, so selecting a button
        // from code has to call OptBut_Click itself (see Seleziona).
        connect(b, &QToolButton::clicked, this, [this, k] { OptBut_Click(k); });
    }
    // Checked without a click, so no page is selected here.
    OptBut[0]->setChecked(true);

    // Design geometry until the main window lays the column out.
    const LayoutColonnaTasti l = LayoutTasti(1320, 4935);
    FrmLeft->setGeometry(RettangoloPixel(l.FrmLeft.Rect()));
    for (int k = 0; k < NumeroTasti; ++k)
        OptBut[static_cast<size_t>(k)]->setGeometry(RettangoloPixel(l.OptBut[static_cast<size_t>(k)].Rect()));
    TxtOffLine->setGeometry(RettangoloPixel(l.TxtOffLine.Rect()));

    // Load
    CaricaLingua();

    // Key presses are forwarded to Pagine.GestioneTastoF2 as a key code and shift state.
    InstallaAnteprimaContorno(this, [](int codice, int shift) { Chiama(Pagine.GestioneTastoF2, codice, shift); });
    InstallaGestioneTastoF2();
    RegistraServizi();
}

// Clears each service that RegistraServizi set, so other code stops calling into a destroyed
// column.
Frmtasti::~Frmtasti()
{
    Pagine.Frmtasti_OptBut = nullptr;
    Pagine.Frmtasti_OptButValore = nullptr;
    Pagine.Frmtasti_FlagLampeggioUpdate = nullptr;
    Pagine.Frmtasti_TxtOffLineVisibile = nullptr;
    Pagine.Frmtasti_Visibile = nullptr;
    Pagine.Frmtasti_VisulizzaErrori = nullptr;
    Pagine.Frmtasti_VisualizzaPdate = nullptr;
    Pagine.Frmtasti_CaricaLingua = nullptr;
    Pagine.Frmtasti_Abilitato = nullptr;
    Pagine.Frmtasti_FrmLeftAbilitato = nullptr;
    Pagine.Frmtasti_Focus = nullptr;
}

void Frmtasti::RegistraServizi()
{
    // true selects the button through Seleziona, which also selects its page. false unchecks it,
    // which an exclusive group does not allow, so exclusivity is switched off for that one change.
    Pagine.Frmtasti_OptBut = [this](int k, bool valore) {
        if (k < 0 || k >= NumeroTasti)
            return;
        if (valore) {
            Seleziona(k);
        } else if (OptBut[static_cast<size_t>(k)]->isChecked()) {
            // Clearing an option raises no click.
            Gruppo->setExclusive(false);
            OptBut[static_cast<size_t>(k)]->setChecked(false);
            Gruppo->setExclusive(true);
        }
    };
    Pagine.Frmtasti_OptButValore = [this](int k) { return k >= 0 && k < NumeroTasti && OptBut[static_cast<size_t>(k)]->isChecked(); };
    // Kept as -1/0; VisualizzaPdate reads it.
    Pagine.Frmtasti_FlagLampeggioUpdate = [this](bool v) { FlagLampeggioUpdate = v ? -1 : 0; };
    Pagine.Frmtasti_TxtOffLineVisibile = [this](bool v) { TxtOffLine->setVisible(v); };
    Pagine.Frmtasti_Visibile = [this](bool v) { setVisible(v); };
    Pagine.Frmtasti_VisulizzaErrori = [this] { VisulizzaErrori(); };
    Pagine.Frmtasti_VisualizzaPdate = [this] { VisualizzaPdate(); };
    Pagine.Frmtasti_CaricaLingua = [this] { CaricaLingua(); };
    Pagine.Frmtasti_Abilitato = [this](bool v) { setEnabled(v); };
    Pagine.Frmtasti_FrmLeftAbilitato = [this](bool v) { FrmLeft->setEnabled(v); };
    Pagine.Frmtasti_Focus = [this] { setFocus(Qt::OtherFocusReason); };
}

void Frmtasti::OptBut_Click(int k)
{
    if (k < 0 || k >= NumeroTasti)
        return;
    // The tab strip raises Click even when code moves it to tab 0. The flag has to be raised
    // before that move and lowered only after the page selection; otherwise that Click would
    // select tab 0's page over the button's page.
    BloccaClickTab = -1;
    Chiama(Pagine.FrmSchermate_TabCorrente, 0);
    Chiama(Pagine.MDIFrm_SelezioneScheda, PaginaDelTasto(k));
    BloccaClickTab = 0;
}

void Frmtasti::Seleziona(int k)
{
    // A button that is already checked returns at once, so repeated requests do not select its
    // page again.
    if (k < 0 || k >= NumeroTasti || OptBut[static_cast<size_t>(k)]->isChecked())
        return;
    OptBut[static_cast<size_t>(k)]->setChecked(true);
    OptBut_Click(k);
}

int Frmtasti::Selezionato() const { return Gruppo->checkedId(); }

void Frmtasti::Evidenzia(int k, bool acceso)
{
    QToolButton* b = OptBut[static_cast<size_t>(k)];
    const QColor voluto = acceso ? ColoreEvidenza : QApplication::palette().color(QPalette::Button);
    // Returns early when the colour is already right, so ScrittureColore counts only real palette
    // changes.
    if (b->palette().color(QPalette::Button) == voluto)
        return;
    QPalette p = b->palette();
    p.setColor(QPalette::Button, voluto);
    b->setPalette(p);
    ++ScrittureColore;
}

void Frmtasti::VisulizzaErrori()
{
    // An error the ECU reports now: not one of a live block gone stale.
    const auto stato = ValoreCampo(1, CampoStatoLive);
    // Lit only when the live values are valid, the field has a value and bit 0x10 is set. For
    // example, 0x12 lights the button and 0x02 does not.
    Evidenzia(TastoErrori, ValoriLiveValidi() && stato && (*stato & BitErrorePresente));
}

void Frmtasti::VisualizzaPdate() { Evidenzia(TastoFirmware, FlagLampeggioUpdate != 0); }

void Frmtasti::CaricaLingua()
{
    // The six captions are the entries at i+1 to i+6, counted from the marker.
    const int i = Lingue.CercaMarcatore(QStringLiteral("[FrmTasti]"));
    const int lingua = Lingue.IdLingua();
    for (int k = 0; k < NumeroTasti; ++k)
        OptBut[static_cast<size_t>(k)]->setText(TestoSemplice(Lingue.VoceDizionario(lingua, i + 1 + k)));
    TxtOffLine->setText(Lingue.VoceDizionario(lingua, VoceOffline));
}

void Frmtasti::CaricaIconeTasti(bool grandi)
{
    // Chooses between the _32 and _16 picture files for every button.
    const QString suffisso = grandi ? QStringLiteral("_32.ico") : QStringLiteral("_16.ico");
    for (int k = 0; k < NumeroTasti; ++k) {
        const QImage immagine(CartellaBase + IconaDelTasto(k) + suffisso);
        // Stops at the first picture that cannot be loaded.
        if (immagine.isNull())
            return; // this button and the ones after it keep their pictures
        QToolButton* b = OptBut[static_cast<size_t>(k)];
        b->setIcon(QIcon(IconaTrasparente(immagine)));
        // Each icon is shown at the picture's own size.
        b->setIconSize(immagine.size());
    }
}

void Frmtasti::resizeEvent(QResizeEvent* evento)
{
    QWidget::resizeEvent(evento);
    // Lays the column out again from its current size, converted to twips.
    const LayoutColonnaTasti l = LayoutTasti(Twips(width()), Twips(height()));
    FrmLeft->setGeometry(RettangoloPixel(l.FrmLeft.Rect()));
    for (int k = 0; k < NumeroTasti; ++k)
        OptBut[static_cast<size_t>(k)]->setGeometry(RettangoloPixel(l.OptBut[static_cast<size_t>(k)].Rect()));
    // A font size of 0 or less leaves the current fonts unchanged.
    if (DimFontSchede > 0) {
        ImpostaPunti(TxtOffLine, DimFontSchede);
        ImpostaPunti(FrmLeft, DimFontSchede);
        for (QToolButton* b : OptBut)
            ImpostaPunti(b, DimFontSchede);
    }
    TxtOffLine->setGeometry(RettangoloPixel(l.TxtOffLine.Rect()));
    // Large icons are used from 11 points up; a font size of 0 also gets the small ones.
    CaricaIconeTasti(DimFontSchede >= 11);
}
