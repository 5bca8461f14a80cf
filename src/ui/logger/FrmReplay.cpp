/*
 * Builds a tool window with play, stop and fast-play buttons and a speed slider, and leaves the
 * pacing to a ReplayPlayer, which is given a microsecond clock and calls SuonaFrame with each
 * frame index. SuonaFrame plays the recorded response at that index and appends a line to the
 * replay log when the result is ObdBreve. Mostra opens a fresh log if none is open, centres the
 * window and shows it. closeEvent interrupts the player and drops the log, so the next Mostra
 * starts a new one. CreaFrmReplay keeps a single window in a guarded pointer.
 */
#include "ui/logger/FrmReplay.h"

#include "core/Globali.h"
#include "core/ModGlobFunct.h"
#include "core/Pagine.h"
#include "core/Tempo.h"
#include "logger/FrameReplay.h"
#include "logger/Replay.h"
#include "ui/shell/Twips.h"

#include <QCloseEvent>
#include <QDateTime>
#include <QLocale>
#include <QPainter>
#include <QPointer>
#include <QSlider>
#include <QToolButton>

namespace {

// Becomes null when the window is destroyed, so CreaFrmReplay then builds a new one.
QPointer<FrmReplay> finestra;

// Kind 0 draws a play triangle and 1 a dark stop square; any other value draws two green triangles
// for fast play.
QIcon Figura(int tipo)
{
    QPixmap pm(32, 32);
    pm.fill(Qt::transparent);
    QPainter p(&pm);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(Qt::NoPen);
    p.setBrush(tipo == 1 ? QColor(40, 40, 40) : QColor(0, 140, 0));
    if (tipo == 0) {
        p.drawPolygon(QPolygonF({QPointF(9, 6), QPointF(26, 16), QPointF(9, 26)}));
    } else if (tipo == 1) {
        p.drawRect(8, 8, 16, 16);
    } else {
        p.drawPolygon(QPolygonF({QPointF(4, 6), QPointF(16, 16), QPointF(4, 26)}));
        p.drawPolygon(QPolygonF({QPointF(16, 6), QPointF(28, 16), QPointF(16, 26)}));
    }
    return QIcon(pm);
}

} // namespace

FrmReplay::FrmReplay(QWidget* parent)
    : QWidget(parent, Qt::Tool | Qt::WindowTitleHint | Qt::WindowCloseButtonHint | Qt::CustomizeWindowHint)
{
    setObjectName(QStringLiteral("FrmReplay"));
    setFixedSize(Pixel(2640), Pixel(2085));
    const auto pulsante = [this](const char* nome, int figura) {
        auto* b = new QToolButton(this);
        b->setObjectName(QLatin1String(nome));
        b->setIcon(Figura(figura));
        b->setIconSize(QSize(24, 24));
        return b;
    };
    CmdP = pulsante("CmdP", 0);
    CmdS = pulsante("CmdS", 1);
    CmdSpeed = pulsante("CmdSpeed", 2);
    const int lato = Pixel(720);
    // Splits the width left after three buttons into four equal gaps: the two edges and between
    // the buttons. For example, width 176 and side 48 give (176 - 144) / 4 = 8.
    const int spazio = (width() - 3 * lato) / 4;
    CmdP->setGeometry(spazio, Pixel(240), lato, lato);
    CmdS->setGeometry(2 * spazio + lato, Pixel(240), lato, lato);
    CmdSpeed->setGeometry(3 * spazio + 2 * lato, Pixel(240), lato, lato);
    Slider1 = new QSlider(Qt::Horizontal, this);
    Slider1->setObjectName(QStringLiteral("Slider1"));
    Slider1->setRange(1, 199);
    Slider1->setValue(100);
    Slider1->setGeometry(spazio, Pixel(1200), width() - 2 * spazio, Pixel(450));

    Player = new ReplayPlayer([] { return TempoUsec(); }, [this](int32_t i) { SuonaFrame(i); }, this);
    Player->Velocita = Slider1->value();
    // Every slider move goes straight to the player, so the speed changes during play too.
    connect(Slider1, &QSlider::valueChanged, this, [this](int v) { Player->Velocita = v; });
    connect(Player, &ReplayPlayer::Finito, this, [this] { Aggiorna(); });
    connect(CmdP, &QToolButton::clicked, this, [this] { CmdP_Click(); });
    connect(CmdS, &QToolButton::clicked, this, [this] { CmdS_Click(); });
    connect(CmdSpeed, &QToolButton::clicked, this, [this] { CmdSpeed_Click(); });
    PathLogReplay = CartellaBase + QStringLiteral("/bin/LogReplay.txt");
}

FrmReplay::~FrmReplay()
{
    if (Player)
        Player->Stop();
}

void FrmReplay::Mostra()
{
    if (!logReplay) {
        // A new log each time the window opens; a log that cannot be written
        // costs the log only, never the play-back.
        PathLogReplay = CartellaBase + QStringLiteral("/bin/LogReplay.txt");
        logReplay = std::make_unique<QFile>(PathLogReplay);
        // Truncate empties any earlier log. If the open fails, logReplay stays non-null but
        // closed: SuonaFrame checks isOpen, and no retry happens until closeEvent resets it.
        if (logReplay->open(QIODevice::WriteOnly | QIODevice::Truncate)) {
            // The title is empty when no title callback is set.
            const QString titolo = Pagine.MDIFrm_Titolo ? Pagine.MDIFrm_Titolo() : QString();
            logReplay->write(IntestazioneLogReplay(
                titolo, QLocale::system().toString(QDateTime::currentDateTime(), QLocale::ShortFormat)));
            logReplay->flush();
        }
    }
    if (parentWidget()) {
        const QRect p = parentWidget()->window()->geometry();
        // Centred on the parent's top-level window, lifted 30 px, and kept from going above the
        // screen's top.
        move(p.center().x() - width() / 2, std::max(0, p.center().y() - height() / 2 - 30));
    }
    show();
    raise();
    Aggiorna();
}

void FrmReplay::Aggiorna()
{
    // Fast play can't be asked twice. This runs after each button and on Finito, which enables it
    // again.
    CmdSpeed->setEnabled(!Player->Veloce());
}

void FrmReplay::CmdP_Click()
{
    Player->Play();
    Aggiorna();
}

void FrmReplay::CmdSpeed_Click()
{
    Player->PlayVeloce();
    Aggiorna();
}

void FrmReplay::CmdS_Click()
{
    // The position stays: Play goes on with the next frame. The correction
    // map in memory is left as it is.
    Player->Stop();
    Aggiorna();
}

void FrmReplay::SuonaFrame(int32_t i)
{
    // Checked against both lists, since they can differ in length; an index outside either is
    // ignored.
    if (i < 0 || size_t(i) >= ReplayRisposte.size() || size_t(i) >= ReplayTempi.size())
        return;
    setWindowTitle(QString::number(ReplayTempi[size_t(i)]));
    const EsitoFrame esito = SuonaFrameReplay(HexInStringa(ReplayRisposte[size_t(i)]));
    // Only short OBD results are logged. The flush after each line keeps the file complete up to
    // the last frame.
    if (esito == EsitoFrame::ObdBreve && logReplay && logReplay->isOpen()) {
        logReplay->write(RigaLogReplay(ReplayTempi[size_t(i)]));
        logReplay->flush();
    }
}

void FrmReplay::closeEvent(QCloseEvent* e)
{
    // Play stops first, fast play too; then the log is closed.
    Player->Interrompi();
    if (logReplay)
        logReplay->close();
    logReplay.reset();
    Aggiorna();
    QWidget::closeEvent(e);
}

FrmReplay* CreaFrmReplay(QWidget* proprietario)
{
    // The close hook is set once, with the window, and does nothing once the window is gone.
    if (!finestra) {
        finestra = new FrmReplay(proprietario);
        Pagine.FrmReplay_Chiudi = [] {
            if (finestra)
                finestra->close();
        };
    }
    return finestra;
}
