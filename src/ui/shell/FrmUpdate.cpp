#include "ui/shell/FrmUpdate.h"

#include "core/Globali.h"
#include "core/Pagine.h"
#include "core/Tempo.h"
#include "cycle/Richieste.h"
#include "ui/shell/Aspetto.h"
#include "ui/shell/Twips.h"

#include <QLabel>
#include <QPalette>
#include <QResizeEvent>

namespace {
} // namespace

FrmUpdate::FrmUpdate(QWidget* parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("FrmUpdate"));
    setAutoFillBackground(true);
    // The main window's layout places it; this is its size.
    resize(Pixel(3000), Pixel(375));

    Label1 = new QLabel(QStringLiteral("UPDATE"), this);
    Label1->setObjectName(QStringLiteral("Label1"));
    Label1->setFont(CarattereProgetto(12, true));
    Label1->setAlignment(Qt::AlignCenter);
    Label1->setFrameShape(QFrame::Box);
    Label1->setLineWidth(1);
    QPalette p = Label1->palette();
    p.setColor(QPalette::Window, QColor(255, 0, 0));
    p.setColor(QPalette::WindowText, palette().color(QPalette::WindowText));
    Label1->setPalette(p);
    Label1->setAutoFillBackground(true);
    Label1->setGeometry(rect());
    Label1->hide();
    hide();

    Timer1.setInterval(30);
    connect(&Timer1, &QTimer::timeout, this, &FrmUpdate::Timer1_Timer);

    Pagine.FrmUpdate_AvviaLampeggio = [this] {
        if (!Timer1.isActive())
            Timer1.start();
    };
}

FrmUpdate::~FrmUpdate()
{
    Pagine.FrmUpdate_AvviaLampeggio = nullptr;
}

void FrmUpdate::Timer1_Timer()
{
    // While the port search holds the screen no request is carried out, and
    // the indicator, centred like the search window's STOP button, would
    // blink over it: it waits hidden and comes back after the search.
    const QWidget* ricerca = parentWidget() ? parentWidget()->findChild<QWidget*>(QStringLiteral("FrmRicercaPorta"),
                                                                               Qt::FindDirectChildrenOnly)
                                            : nullptr;
    const bool inRicerca = ricerca && ricerca->isVisible();
    setVisible(!inRicerca);
    Label1->setVisible(!inRicerca);
    if (!inRicerca)
        raise();
    // Opaque red and transparent in turn.
    Label1->setAutoFillBackground(!Label1->autoFillBackground());
    Label1->update();
    // Kept up by what the fitter asked for, not by the program's own
    // periodic reads: one follows another on a busy line, and would hold
    // "UPDATE" over the page long after the write ended.
    if (RichiestaPendente != 0 && !RichiestaPeriodica(RichiestaPendente))
        TempoNascondi_usec = TempoUsec() + Permanenza_usec;
    if (TempoUsec() > TempoNascondi_usec) {
        hide();
        Label1->hide();
        Timer1.stop();
        TempoNascondi_usec = 0;
    }
}

void FrmUpdate::resizeEvent(QResizeEvent* evento)
{
    QWidget::resizeEvent(evento);
    Label1->setGeometry(rect());
}
