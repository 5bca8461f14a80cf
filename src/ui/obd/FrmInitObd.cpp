/*
 * Runs the OBD start-up window: a fixed-size, non-modal tool dialog with a cancel button and a
 * wrapped, centred title, painted as a coloured back rectangle with an inner status rectangle that
 * the run recolours and toggles. Closing by close box or Escape is refused until the run calls
 * Chiudi. RegistraInizializzaObd installs a cycle callback that creates a window for each run,
 * hands it to InizializzaObd, and deletes it afterwards.
 */
#include "ui/obd/FrmInitObd.h"

#include "core/Dialoghi.h"
#include "core/Lingue.h"
#include "core/Pagine.h"
#include "cycle/CicloComunicazione.h"
#include "ui/shell/Twips.h"

#include <QApplication>
#include <QCloseEvent>
#include <QGuiApplication>
#include <QLabel>
#include <QPainter>
#include <QPointer>
#include <QPushButton>
#include <QScreen>

namespace {

QFont Grassetto(double punti)
{
    QFont f(QStringLiteral("Sans Serif"));
    f.setStyleHint(QFont::SansSerif);
    f.setPointSizeF(punti);
    f.setBold(true);
    return f;
}

// Design rectangles (twips) of the client area.
const QRect RettBack(120, 855, 6135, 915);
// The status rectangle sits 45 twips inside the back one on every side: 120+45=165, 855+45=900,
// 6135-90=6045, 915-90=825.
const QRect RettStato(165, 900, 6045, 825);

} // namespace

FrmInitObd::FrmInitObd(QWidget* parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("FrmInitObd"));
    setWindowFlags(Qt::Tool | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint);
    setModal(false);
    setFixedSize(Pixel(6375), Pixel(1890));
    setWindowTitle(Lingue.Voce(0) + VersioneProgramma);
    if (Pagine.MDIFrm_Icona)
        setWindowIcon(Pagine.MDIFrm_Icona());

    CmdAnnulla = new QPushButton(this);
    CmdAnnulla->setObjectName(QStringLiteral("CmdAnnulla"));
    CmdAnnulla->setGeometry(RettangoloPixel(2160, 180, 2085, 555));
    CmdAnnulla->setFont(Grassetto(12));
    CmdAnnulla->setAutoDefault(false);
    // The click does not close the window; it only sets AnnullaInitObd to -1.
    connect(CmdAnnulla, &QPushButton::clicked, this, [] { AnnullaInitObd = -1; });

    LblTitolo = new QLabel(this);
    LblTitolo->setObjectName(QStringLiteral("LblTitolo"));
    LblTitolo->setGeometry(RettangoloPixel(300, 945, 5685, 735));
    LblTitolo->setFont(Grassetto(13.5));
    LblTitolo->setAlignment(Qt::AlignCenter);
    LblTitolo->setWordWrap(true);
    // The label is translucent so the rectangles painted behind it stay visible under the text.
    LblTitolo->setAttribute(Qt::WA_TranslucentBackground);
    QPalette p = LblTitolo->palette();
    p.setColor(QPalette::WindowText, Qt::black);
    LblTitolo->setPalette(p);
}

void FrmInitObd::Apri()
{
    // Centred on the screen.
    if (QScreen* s = screen() ? screen() : QGuiApplication::primaryScreen()) {
        // frameGeometry includes the title bar, so the whole window, not just its client area, is
        // centred on the available area.
        QRect r = frameGeometry();
        r.moveCenter(s->availableGeometry().center());
        move(r.topLeft());
    }
    show();
    raise();
}

void FrmInitObd::Colori(bool fallimento)
{
    back = fallimento ? RossoBack() : VerdeBack();
    stato = fallimento ? RossoStato() : VerdeStato();
    update();
}

void FrmInitObd::Titolo(const QString& testo) { LblTitolo->setText(testo); }

void FrmInitObd::Pulsante(const QString& testo) { CmdAnnulla->setText(testo); }

void FrmInitObd::StatoVisibile(bool visibile)
{
    statoVisibile = visibile;
    update();
}

// Called repeatedly, this toggle makes the status rectangle blink.
void FrmInitObd::InvertiStato() { StatoVisibile(!statoVisibile); }

void FrmInitObd::Avviso(const QString& testo) { MostraBox(testo, QMessageBox::Ok, QMessageBox::NoIcon, QString()); }

void FrmInitObd::Chiudi()
{
    // The flag is set before hiding, so any later close or Escape is accepted.
    chiudibile = true;
    hide();
}

void FrmInitObd::paintEvent(QPaintEvent*)
{
    QPainter g(this);
    g.fillRect(RettangoloPixel(RettBack), back);
    if (statoVisibile)
        g.fillRect(RettangoloPixel(RettStato), stato);
}

void FrmInitObd::closeEvent(QCloseEvent* evento)
{
    // Only the run closes the window.
    if (chiudibile)
        evento->accept();
    else
        evento->ignore();
}

void FrmInitObd::reject()
{
    // Escape reaches reject, so it is ignored until Chiudi has run.
    if (chiudibile)
        QDialog::reject();
}

void RegistraInizializzaObd(QWidget* proprietario)
{
    if (!proprietario) {
        Ciclo.InizializzaObd = nullptr;
        return;
    }
    // The QPointer turns a main window destroyed before a run into a null parent, not a dangling
    // one.
    QPointer<QWidget> p(proprietario);
    Ciclo.InizializzaObd = [p] {
        // A window of its own for each run, owned by the main window (shown
        // beside it, not in the taskbar); gone when the run ends.
        QWidget* padre = p ? p->window() : nullptr;
        QPointer<FrmInitObd> finestra = new FrmInitObd(padre);
        InizializzaObd(AmbienteInitObd::Programma(finestra.data()));
        // If the window was destroyed during the run, the QPointer reads null and deleting it does
        // nothing.
        delete finestra.data();
    };
}
