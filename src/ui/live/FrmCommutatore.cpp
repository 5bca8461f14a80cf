#include "ui/live/FrmCommutatore.h"

#include "core/Dialoghi.h"
#include "core/Globali.h"
#include "core/Pagine.h"
#include "core/ValoriLive.h"
#include "core/Tempo.h"
#include "core/ValoreCampo.h"
#include "cycle/Richieste.h"
#include "ecu/Modifiche.h"
#include "ui/live/FrmBar.h"
#include "ui/live/FrmCommutatoreLed.h"
#include "ui/shell/AnteprimaTasti.h"
#include "ui/shell/Twips.h"

#include <QMouseEvent>
#include <QPainter>

// The built-in face lives in the program library; a static library keeps it
// only when asked for by name.
static void CaricaRisorseCommutatore() { Q_INIT_RESOURCE(FrmCommutatore); }

namespace {
constexpr int Bordo = 2; // pixels of the picture's border on each side
} // namespace

// --- the face --------------------------------------------------------------------

ImmagineCommutatore::ImmagineCommutatore(QWidget* parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("ImgLogoS"));
    setCursor(Qt::PointingHandCursor);
}

void ImmagineCommutatore::ImpostaImmagine(const QPixmap& i)
{
    immagine = i;
    resize(immagine.width() + 2 * Bordo, immagine.height() + 2 * Bordo);
    update();
}

void ImmagineCommutatore::ImpostaRilievo(bool r)
{
    rilievo = r;
    update();
}

void ImmagineCommutatore::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.drawPixmap(Bordo, Bordo, immagine);
    const int w = width();
    const int h = height();
    auto angolo = [&](int d, const QColor& alto, const QColor& basso) {
        p.setPen(alto);
        p.drawLine(d, d, w - 1 - d, d);
        p.drawLine(d, d, d, h - 1 - d);
        p.setPen(basso);
        p.drawLine(d, h - 1 - d, w - 1 - d, h - 1 - d);
        p.drawLine(w - 1 - d, d, w - 1 - d, h - 1 - d);
    };
    if (rilievo) {
        // Sunken, as a pressed button.
        angolo(0, QColor(128, 128, 128), QColor(255, 255, 255));
        angolo(1, QColor(64, 64, 64), QColor(212, 208, 200));
    } else {
        angolo(0, Qt::black, Qt::black);
    }
}

void ImmagineCommutatore::mousePressEvent(QMouseEvent* evento)
{
    // Any button presses the switch.
    emit Premuto(evento->modifiers());
    evento->accept();
}

void ImmagineCommutatore::mouseReleaseEvent(QMouseEvent* evento)
{
    emit Rilasciato();
    evento->accept();
}

FormaCommutatore::FormaCommutatore(const QString& nome, bool cerchio_, QWidget* parent)
    : QWidget(parent), cerchio(cerchio_), riempimento(Qt::black), contorno(Qt::black)
{
    setObjectName(nome);
}

void FormaCommutatore::ImpostaRiempimento(const QColor& c)
{
    ++ScrittureRiempimento;
    if (c != riempimento) {
        riempimento = c;
        update();
    }
}

void FormaCommutatore::ImpostaContorno(const QColor& c)
{
    ++ScrittureContorno;
    if (c != contorno) {
        contorno = c;
        update();
    }
}

void FormaCommutatore::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    if (cerchio) {
        p.setRenderHint(QPainter::Antialiasing);
        p.setPen(QPen(contorno, 1));
        p.setBrush(riempimento);
        p.drawEllipse(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5));
    } else {
        p.fillRect(rect(), riempimento);
        p.setPen(contorno);
        p.drawRect(rect().adjusted(0, 0, -1, -1));
    }
}

// --- the window --------------------------------------------------------------------

FrmCommutatore::FrmCommutatore(QWidget* parent) : QWidget(parent)
{
    CaricaRisorseCommutatore();
    setObjectName(QStringLiteral("FrmCommutatore"));
    setWindowFlags(windowFlags() | Qt::FramelessWindowHint);
    resize(Pixel(1320), Pixel(1350));

    ShpLevelS = new FormaCommutatore(QStringLiteral("ShpLevelS"), false, this);
    ImgLogoS = new ImmagineCommutatore(this);
    ImgLogoS->move(Pixel(60), Pixel(135));
    ImgLogoS->ImpostaImmagine(QPixmap(QStringLiteral(":/live/commutatore.bmp")));
    for (int i = 0; i < NumLedCommutatore; ++i) {
        auto* led = new FormaCommutatore(QStringLiteral("ShpLevAct(%1)").arg(i), true, this);
        led->setGeometry(RettangoloPixel(Led(i).sinistra, Led(i).alto, 120, 120));
        // Green until the first refresh.
        led->ImpostaRiempimento(ColoreVB(LedVerde));
        led->ImpostaContorno(ColoreVB(LedVerde));
        led->ScrittureRiempimento = led->ScrittureContorno = 0;
        led->raise();
        // The LEDs let a press through to the face under them.
        led->setAttribute(Qt::WA_TransparentForMouseEvents);
        ShpLevAct[static_cast<size_t>(i)] = led;
    }
    connect(ImgLogoS, &ImmagineCommutatore::Premuto, this, &FrmCommutatore::Premuto);
    connect(ImgLogoS, &ImmagineCommutatore::Rilasciato, this, &FrmCommutatore::Rilasciato);

    // Load: the blink period, the picture file, the frame fitted around the
    // picture as it now is (60 twips at the left and top, 45 at the right and
    // bottom), the flat look.
    PeriodoLampeggio_usec = 200000;
    CaricaImgCommutatore(CartellaBase + QStringLiteral("/img/switch.bmp"));
    const QRect img = RettangoloTwips(ImgLogoS->geometry());
    ShpLevelS->setGeometry(RettangoloPixel(img.x() - 60, img.y() - 60, img.width() + 105, img.height() + 105));
    ShpLevelS->ImpostaRiempimento(Qt::black);
    ImgLogoS->ImpostaRilievo(false);

    // The key-up goes to the shared F2 handler without the shift state.
    InstallaAnteprimaTasti(
        this,
        [this](int codice, int) {
            if (!PassaAllaPaginaDavanti(this, codice, 0))
                Chiama(Pagine.GestioneTastoF2, codice, 0);
        },
        RuoloAnteprima::Contorno);
    RegistraServizi();
}

FrmCommutatore::~FrmCommutatore()
{
    Pagine.FrmCommutatore_Visibile = nullptr;
    Pagine.FrmCommutatore_VisualizzaStatoCommutatore = nullptr;
}

void FrmCommutatore::RegistraServizi()
{
    Pagine.FrmCommutatore_Visibile = [this](bool v) { setVisible(v); };
    Pagine.FrmCommutatore_VisualizzaStatoCommutatore = [this] { VisualizzaStatoCommutatore(); };
}

void FrmCommutatore::CaricaImgCommutatore(const QString& path)
{
    QPixmap immagine;
    if (!immagine.load(path) || immagine.isNull())
        return;
    ImgLogoS->ImpostaImmagine(immagine);
}

void FrmCommutatore::VisualizzaStatoCommutatore()
{
    AvanzaFase(TempoUsec(), PeriodoLampeggio_usec, ProssimaFase_usec, FaseLampeggio);
    // The lamps report the switch as the ECU sends it now: dark without a
    // source of live values.
    const bool vivi = ValoriLiveValidi();
    const auto stato = vivi ? ValoreCampo(MsgLive, 49) : std::optional<int32_t>();
    const auto flag = vivi ? ValoreCampo(MsgLive, 37) : std::optional<int32_t>();
    for (int i = 0; i < NumLedCommutatore; ++i)
        ShpLevAct[static_cast<size_t>(i)]->ImpostaRiempimento(ColoreVB(ColoreLed(i, stato, flag, FaseLampeggio)));
    for (FormaCommutatore* led : ShpLevAct)
        led->ImpostaContorno(led->Riempimento());
}

void FrmCommutatore::Premuto(Qt::KeyboardModifiers modificatori)
{
    if (RichiestaPendente != 0)
        return;
    // Both orders, the changeover and "change over now", are the ECU's to
    // carry out as it reads the car now: without an ECU that answers the
    // press says so and orders nothing (not even in the program's copy).
    if (!EcuRispondeOAvvisa(TitoloProgramma()))
        return;
    if (modificatori & Qt::ShiftModifier) {
        // Bit 4 of field 5 of message 15, as the only edit of the list.
        RichiediOperazione(RichiestaScriviMessaggio15, true,
                           [] { ModificheMessaggio15 = ListaModifiche{Modifica{16, 5, 16}}; });
        return;
    }
    ImgLogoS->ImpostaRilievo(true);
    ShpLevelS->ImpostaRiempimento(palette().color(QPalette::Button));
    // The changeover is asked for with the key on.
    const auto flag = ValoreCampo(MsgLive, 37);
    if (flag && (*flag & 1))
        RichiediOperazione(RichiestaCommutazione, true);
}

void FrmCommutatore::Rilasciato()
{
    ImgLogoS->ImpostaRilievo(false);
    ShpLevelS->ImpostaRiempimento(Qt::black);
}
