#include "ui/shell/FrmRicercaPorta.h"

#include "core/Globali.h"
#include "core/Lingue.h"
#include "core/Pagine.h"
#include "ui/shell/Aspetto.h"
#include "ui/shell/Twips.h"

#include <QApplication>
#include <QChildEvent>
#include <QFont>
#include <QFrame>
#include <QLabel>
#include <QPushButton>
#include <QResizeEvent>
#include <algorithm>
#include <utility>

namespace {
constexpr int VoceStop = 50;
constexpr int VoceRicerca = 48;

// Whole part of a / 2, also below 0.
int MetaIntera(int a) { return a >= 0 ? a / 2 : -((-a + 1) / 2); }
} // namespace

LayoutRicercaPorta CalcolaLayoutRicercaPorta(int W, int H, QSize stop)
{
    LayoutRicercaPorta l;
    l.FrmReading = QRect(30, MetaIntera(H) - 1200, W - 210, 1500);
    const int fw = l.FrmReading.width();
    const int fh = l.FrmReading.height();
    l.LblReading_n = QRect(150, 240, fw - 300, fh - 450);
    l.LblTitolo = QRect(150, MetaIntera(l.LblReading_n.height()), fw - 300, fh - 450);
    l.ShpReading = QRect(195, 285, 375, fh - 540);
    l.CmdStop = QRect(MetaIntera(fw - stop.width()) + l.FrmReading.left(), l.FrmReading.top() + stop.height() + 975,
                      stop.width(), stop.height());
    return l;
}

int PassoBarraRicerca(int larghezzaBox, int larghezzaBarra)
{
    return larghezzaBox - 90 > larghezzaBarra ? larghezzaBarra + 60 : 30;
}

FrmRicercaPorta::FrmRicercaPorta(QWidget* parent) : QWidget(parent)
{
    setWindowFlags(windowFlags() | Qt::FramelessWindowHint);
    setObjectName(QStringLiteral("FrmRicercaPorta"));
    // A window of its own over the main window's client area, not a see-through panel.
    setAutoFillBackground(true);

    FrmReading = new QFrame(this);
    FrmReading->setObjectName(QStringLiteral("FrmReading"));
    FrmReading->setFrameShape(QFrame::Box);
    LblReading_n = new QLabel(FrmReading);
    LblReading_n->setObjectName(QStringLiteral("LblReading_n"));
    LblReading_n->setFrameShape(QFrame::Box);
    LblReading_n->setAlignment(Qt::AlignCenter);
    LblReading_n->setFont(CarattereProgetto(12, true));
    ShpReading = new QFrame(FrmReading);
    ShpReading->setObjectName(QStringLiteral("ShpReading"));
    ShpReading->setStyleSheet(QStringLiteral("#ShpReading { background-color: #00FF00; border: 1px solid black; }"));
    LblTitolo = new QLabel(FrmReading);
    LblTitolo->setObjectName(QStringLiteral("LblTitolo"));
    // Centred across, from its top: the label starts at half the box's
    // height, so its first line sits in the middle of the box.
    LblTitolo->setAlignment(Qt::AlignHCenter | Qt::AlignTop);
    LblTitolo->setAttribute(Qt::WA_TranslucentBackground);
    LblTitolo->setFont(CarattereProgetto(13.5, true));
    CmdStop = new QPushButton(this);
    CmdStop->setObjectName(QStringLiteral("CmdStop"));
    CmdStop->setFont(CarattereProgetto(13.5, true));

    CaricaLingua();

    Timer1.setInterval(100);
    connect(&Timer1, &QTimer::timeout, this, &FrmRicercaPorta::Timer1_Timer);
    // STOP: the search sees the flag at its next check and the program goes offline.
    connect(CmdStop, &QPushButton::clicked, this, [] { FlagOffline = 1; });

    // Windows of their own lying over the search are set aside once the
    // event that showed or moved them is over.
    sgombero.setSingleShot(true);
    sgombero.setInterval(0);
    connect(&sgombero, &QTimer::timeout, this, &FrmRicercaPorta::SgombraFinestre);

    resize(Pixel(11000), Pixel(4500));
    hide();
    RegistraServizi();

    // Nothing covers the window while it is shown: a page or pop-up that is
    // shown or brought to the front beside it meanwhile goes under it.
    if (parent) {
        parent->installEventFilter(this);
        for (QObject* o : parent->children())
            if (o != this && o->isWidgetType())
                o->installEventFilter(this);
    }
}

bool FinestraCheCopreLaRicerca(const QWidget* finestra, const QWidget* principale, const QRect& ricerca)
{
    if (!finestra || finestra == principale || !finestra->isWindow() || !finestra->isVisible())
        return false;
    // A question waiting for its answer stays: the search waits for it.
    if (finestra->isModal() || finestra->windowType() == Qt::Popup || finestra->windowType() == Qt::ToolTip
        || finestra->windowType() == Qt::Desktop || finestra->windowType() == Qt::SplashScreen)
        return false;
    const QWidget* proprietario = finestra->parentWidget();
    if (!proprietario || proprietario->window() != principale)
        return false;
    return finestra->frameGeometry().intersects(ricerca);
}

void FrmRicercaPorta::SgombraFinestre()
{
    if (!isVisible())
        return;
    QWidget* principale = window();
    const QRect qui(mapToGlobal(QPoint(0, 0)), size());
    for (QWidget* w : QApplication::topLevelWidgets()) {
        if (!FinestraCheCopreLaRicerca(w, principale, qui))
            continue;
        // Shown again where it was once the search ends; one the program
        // closes meanwhile stays closed.
        if (!messeDaParte.contains(w)) {
            messeDaParte.append(w);
            w->installEventFilter(this);
        }
        posti.insert(w, w->pos());
        w->hide();
    }
}

void FrmRicercaPorta::RimettiFinestre()
{
    const QList<QPointer<QWidget>> finestre = std::exchange(messeDaParte, {});
    const QHash<QWidget*, QPoint> dove = std::exchange(posti, {});
    for (const QPointer<QWidget>& w : finestre)
        if (w) {
            w->removeEventFilter(this);
            w->show();
            // Where it was: a window manager may place a window shown again
            // as if it were new.
            if (dove.contains(w.data()))
                w->move(dove.value(w.data()));
        }
}

void FrmRicercaPorta::showEvent(QShowEvent* evento)
{
    QWidget::showEvent(evento);
    qApp->installEventFilter(this);
    sgombero.start();
}

void FrmRicercaPorta::hideEvent(QHideEvent* evento)
{
    QWidget::hideEvent(evento);
    qApp->removeEventFilter(this);
    sgombero.stop();
    RimettiFinestre();
}

void FrmRicercaPorta::moveEvent(QMoveEvent* evento)
{
    QWidget::moveEvent(evento);
    if (isVisible())
        sgombero.start();
}

bool FrmRicercaPorta::eventFilter(QObject* oggetto, QEvent* evento)
{
    if (oggetto->isWidgetType() && static_cast<QWidget*>(oggetto)->isWindow() && oggetto != window()) {
        // A window of its own shown, moved or resized over the search while
        // it runs is set aside as well; one closed stays closed.
        if (evento->type() == QEvent::Close) {
            for (qsizetype i = messeDaParte.size() - 1; i >= 0; --i)
                if (messeDaParte[i] == oggetto || !messeDaParte[i])
                    messeDaParte.removeAt(i);
            posti.remove(static_cast<QWidget*>(oggetto));
            oggetto->removeEventFilter(this);
        } else if (isVisible()
                   && (evento->type() == QEvent::Show || evento->type() == QEvent::Move
                       || evento->type() == QEvent::Resize)) {
            sgombero.start();
        }
        return QWidget::eventFilter(oggetto, evento);
    }
    if (oggetto == window() && (evento->type() == QEvent::Move || evento->type() == QEvent::Resize)
        && isVisible())
        sgombero.start();
    if (oggetto == parentWidget()) {
        if (evento->type() == QEvent::ChildAdded) {
            QObject* figlio = static_cast<QChildEvent*>(evento)->child();
            if (figlio && figlio != this && figlio->isWidgetType())
                figlio->installEventFilter(this);
        }
    } else if ((evento->type() == QEvent::Show || evento->type() == QEvent::ZOrderChange) && isVisible()
               && oggetto != this && parentWidget() && oggetto->parent() == parentWidget()) {
        raise();
    }
    return QWidget::eventFilter(oggetto, evento);
}

FrmRicercaPorta::~FrmRicercaPorta()
{
    if (qApp)
        qApp->removeEventFilter(this);
    Pagine.FrmRicercaPorta_Visibile = nullptr;
    Pagine.FrmRicercaPorta_Timer1 = nullptr;
    Pagine.FrmRicercaPorta_LblTitolo = nullptr;
    Pagine.FrmRicercaPorta_BarraPiena = nullptr;
    Pagine.FrmRicercaPorta_InvertiBarra = nullptr;
    Pagine.FrmRicercaPorta_CaricaLingua = nullptr;
}

void FrmRicercaPorta::CaricaLingua()
{
    CmdStop->setText(Lingue.Voce(VoceStop));
    LblTitolo->setText(Lingue.Voce(VoceRicerca));
}

void FrmRicercaPorta::RegistraServizi()
{
    Pagine.FrmRicercaPorta_Visibile = [this](bool v) {
        if (v) {
            // The main window's layout places it over the page area.
            show();
            raise();
        } else {
            hide();
        }
    };
    Pagine.FrmRicercaPorta_Timer1 = [this](bool attivo) {
        if (attivo)
            Timer1.start();
        else
            Timer1.stop();
    };
    Pagine.FrmRicercaPorta_LblTitolo = [this](const QString& t) { LblTitolo->setText(t); };
    Pagine.FrmRicercaPorta_BarraPiena = [this] { BarraPiena(); };
    Pagine.FrmRicercaPorta_InvertiBarra = [this] { ShpReading->setVisible(ShpReading->isHidden()); };
    Pagine.FrmRicercaPorta_CaricaLingua = [this] { CaricaLingua(); };
}

void FrmRicercaPorta::ImpostaLarghezzaBarra(int twips)
{
    larghezzaBarra = twips;
    ShpReading->resize(Pixel(twips), ShpReading->height());
}

void FrmRicercaPorta::Timer1_Timer()
{
    ImpostaLarghezzaBarra(PassoBarraRicerca(Twips(LblReading_n->width()), larghezzaBarra));
}

void FrmRicercaPorta::BarraPiena()
{
    ImpostaLarghezzaBarra(Twips(LblTitolo->width()) - 90);
}

void FrmRicercaPorta::resizeEvent(QResizeEvent* evento)
{
    QWidget::resizeEvent(evento);
    if (isVisible())
        sgombero.start();
    const QSize b = CmdStop->sizeHint().expandedTo(QSize(Pixel(1500), Pixel(500)));
    const LayoutRicercaPorta l = CalcolaLayoutRicercaPorta(Twips(width()), Twips(height()), RettangoloTwips(QRect(QPoint(), b)).size());
    FrmReading->setGeometry(RettangoloPixel(l.FrmReading));
    LblReading_n->setGeometry(RettangoloPixel(l.LblReading_n));
    // The title's room reaches below its frame, where nothing of it can be
    // seen: it ends at the frame's foot (its text stands at its top).
    LblTitolo->setGeometry(RettangoloPixel(l.LblTitolo).intersected(QRect(QPoint(), FrmReading->size())));
    ShpReading->setGeometry(RettangoloPixel(l.ShpReading));
    larghezzaBarra = l.ShpReading.width();
    LblReading_n->lower();
    LblTitolo->raise();
    CmdStop->setGeometry(RettangoloPixel(l.CmdStop));
}
