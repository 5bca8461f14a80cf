#include "ui/shell/FrmRicercaPorta.h"

#include "core/Globali.h"
#include "core/Lingue.h"
#include "core/Pagine.h"

#include <QFont>
#include <QFrame>
#include <QLabel>
#include <QPushButton>
#include <QResizeEvent>
#include <algorithm>

namespace {
// Layout units: 15 twips to a pixel.
constexpr int Twip(int twips) { return twips / 15; }

constexpr int VoceStop = 50;
constexpr int VoceRicerca = 48;

QFont Carattere(double punti)
{
    QFont f(QStringLiteral("MS Sans Serif"));
    f.setPointSizeF(punti);
    f.setBold(true);
    return f;
}
} // namespace

FrmRicercaPorta::FrmRicercaPorta(QWidget* parent) : QWidget(parent)
{
    setWindowFlags(windowFlags() | Qt::FramelessWindowHint);
    setObjectName(QStringLiteral("FrmRicercaPorta"));

    FrmReading = new QFrame(this);
    FrmReading->setFrameShape(QFrame::Box);
    LblReading_n = new QLabel(FrmReading);
    LblReading_n->setFrameShape(QFrame::Box);
    LblReading_n->setAlignment(Qt::AlignCenter);
    LblReading_n->setFont(Carattere(12));
    ShpReading = new QFrame(FrmReading);
    ShpReading->setObjectName(QStringLiteral("ShpReading"));
    ShpReading->setStyleSheet(QStringLiteral("#ShpReading { background-color: #00FF00; border: 1px solid black; }"));
    LblTitolo = new QLabel(FrmReading);
    LblTitolo->setAlignment(Qt::AlignCenter);
    LblTitolo->setAttribute(Qt::WA_TranslucentBackground);
    LblTitolo->setFont(Carattere(13.5));
    CmdStop = new QPushButton(this);
    CmdStop->setFont(Carattere(13.5));

    // Load: the captions are read once.
    CmdStop->setText(Lingue.Voce(VoceStop));
    LblTitolo->setText(Lingue.Voce(VoceRicerca));

    Timer1.setInterval(100);
    connect(&Timer1, &QTimer::timeout, this, &FrmRicercaPorta::Timer1_Timer);
    // STOP: the search sees the flag at its next check and the program goes offline.
    connect(CmdStop, &QPushButton::clicked, this, [] { FlagOffline = 1; });

    resize(Twip(11000), Twip(4500));
    hide();
    RegistraServizi();
}

FrmRicercaPorta::~FrmRicercaPorta()
{
    Pagine.FrmRicercaPorta_Visibile = nullptr;
    Pagine.FrmRicercaPorta_Timer1 = nullptr;
    Pagine.FrmRicercaPorta_LblTitolo = nullptr;
    Pagine.FrmRicercaPorta_BarraPiena = nullptr;
    Pagine.FrmRicercaPorta_InvertiBarra = nullptr;
}

void FrmRicercaPorta::RegistraServizi()
{
    Pagine.FrmRicercaPorta_Visibile = [this](bool v) {
        if (v) {
            // Over the page area of the main window, across its width.
            if (QWidget* p = parentWidget())
                setGeometry(Twip(105), Twip(600), std::max(Twip(3000), p->width() - Twip(210)),
                            std::max(Twip(3000), p->height() - Twip(2400)));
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
}

void FrmRicercaPorta::Timer1_Timer()
{
    if (LblReading_n->width() - Twip(90) > ShpReading->width())
        ShpReading->resize(ShpReading->width() + Twip(60), ShpReading->height());
    else
        ShpReading->resize(Twip(30), ShpReading->height());
}

void FrmRicercaPorta::BarraPiena()
{
    ShpReading->resize(LblTitolo->width() - Twip(90), ShpReading->height());
}

void FrmRicercaPorta::resizeEvent(QResizeEvent* evento)
{
    QWidget::resizeEvent(evento);
    const int w = width();
    const int h = height();
    FrmReading->setGeometry(Twip(30), h / 2 - Twip(1200), w - Twip(210), Twip(1500));
    const int fw = FrmReading->width();
    const int fh = FrmReading->height();
    LblReading_n->setGeometry(Twip(150), Twip(240), fw - Twip(300), fh - Twip(450));
    LblTitolo->setGeometry(Twip(150), LblReading_n->height() / 2, fw - Twip(300), fh - Twip(450));
    ShpReading->setGeometry(Twip(195), Twip(285), Twip(375), fh - Twip(540));
    LblReading_n->lower();
    LblTitolo->raise();
    const QSize b = CmdStop->sizeHint().expandedTo(QSize(Twip(1500), Twip(500)));
    CmdStop->setGeometry((fw - b.width()) / 2 + FrmReading->x(), FrmReading->y() + b.height() + Twip(975), b.width(),
                         b.height());
}
