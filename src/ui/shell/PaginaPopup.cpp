/*
 * Builds a pop-up page and keeps it usable: the constructor makes the caption label, the close box
 * and the content area, resizeEvent lays them out inside the one-pixel border, and paintEvent
 * draws that border. Showing, moving or resizing a visible pop-up runs TieniNellaPagina, which
 * fits it into the general page's rectangle through DentroPagina. Every close passes through
 * closeEvent to QueryUnload, where chiusuraUtente tells the close box apart from the program's
 * close.
 */
#include "ui/shell/PaginaPopup.h"

#include "core/Pagine.h"
#include "ui/shell/Finestre.h"

#include <algorithm>

#include <QCloseEvent>
#include <QLabel>
#include <QPainter>
#include <QToolButton>

// Example: area (0,0,800,600) and wanted (700,500,300,200) give w=300, h=200,
// x=clamp(700,0,500)=500, y=clamp(500,0,400)=400, so (500,400,300,200).
QRect DentroPagina(const QRect& voluto, const QRect& pagina)
{
    // An empty area also keeps std::clamp from getting an upper bound below its lower one.
    if (pagina.width() <= 0 || pagina.height() <= 0)
        return voluto;
    const int w = std::min(voluto.width(), pagina.width());
    const int h = std::min(voluto.height(), pagina.height());
    const int x = std::clamp(voluto.x(), pagina.x(), pagina.x() + pagina.width() - w);
    const int y = std::clamp(voluto.y(), pagina.y(), pagina.y() + pagina.height() - h);
    return QRect(x, y, w, h);
}

PaginaPopup::PaginaPopup(QWidget* parent) : QWidget(parent)
{
    setAutoFillBackground(true);
    titolo = new QLabel(this);
    titolo->setObjectName(QStringLiteral("LblTitoloPopup"));
    titolo->setTextFormat(Qt::PlainText);
    titolo->setAutoFillBackground(true);
    QPalette p = titolo->palette();
    p.setColor(QPalette::Window, palette().color(QPalette::Highlight));
    p.setColor(QPalette::WindowText, palette().color(QPalette::HighlightedText));
    titolo->setPalette(p);
    titolo->setIndent(4);
    QFont f = titolo->font();
    f.setBold(true);
    titolo->setFont(f);

    chiudi = new QToolButton(this);
    chiudi->setObjectName(QStringLiteral("CmdChiudiPopup"));
    chiudi->setText(QStringLiteral("\u2715"));
    chiudi->setFocusPolicy(Qt::NoFocus);
    chiudi->setAutoRaise(false);
    connect(chiudi, &QToolButton::clicked, this, &PaginaPopup::ChiudiDallUtente);

    contenuto = new QWidget(this);
    contenuto->setObjectName(QStringLiteral("Contenuto"));
    // Hidden until the page selection shows it.
    hide();
}

void PaginaPopup::ChiudiDallUtente()
{
    // The flag is set only for the length of close(), which runs closeEvent at once; resetting it
    // makes any later close count as the program's.
    chiusuraUtente = true;
    close();
    chiusuraUtente = false;
}

bool PaginaPopup::QueryUnload(bool daUtente)
{
    // The main pages are unlocked whichever close this is, before the page decides.
    Chiama(Pagine.MDIFrm_AbilitaDisabilitaForm, true);
    if (daUtente) {
        // Returning true cancels the close, so the hidden instance stays for the next show.
        hide();
        return true;
    }
    return false;
}

void PaginaPopup::TieniNellaPagina()
{
    const QWidget* pagina = Finestre.FrmGenerale;
    // adattando stops the recursion from this method's own setGeometry; geometries are compared
    // only between siblings of one parent.
    if (adattando || !pagina || pagina == this || pagina->parentWidget() != parentWidget() || isWindow())
        return;
    // The wanted size, not the current one, lets a pop-up shrunk by a small area grow back when
    // the area grows.
    const QRect posto = DentroPagina(QRect(pos(), dimensioneVoluta.isValid() ? dimensioneVoluta : size()),
                                     pagina->geometry());
    if (posto == geometry())
        return;
    adattando = true;
    setGeometry(posto);
    adattando = false;
}

void PaginaPopup::showEvent(QShowEvent* evento)
{
    QWidget::showEvent(evento);
    TieniNellaPagina();
    raise();
    // The page below and the tab strip ignore the user while the pop-up is open.
    Chiama(Pagine.MDIFrm_AbilitaDisabilitaForm, false);
}

void PaginaPopup::closeEvent(QCloseEvent* evento)
{
    if (QueryUnload(chiusuraUtente))
        evento->ignore();
    else
        evento->accept();
}

void PaginaPopup::moveEvent(QMoveEvent* evento)
{
    QWidget::moveEvent(evento);
    // A hidden pop-up is fitted when it is shown.
    if (isVisible())
        TieniNellaPagina();
}

void PaginaPopup::resizeEvent(QResizeEvent* evento)
{
    QWidget::resizeEvent(evento);
    // A size the page gives itself is the one it wants; the area only
    // limits it.
    if (!adattando)
        dimensioneVoluta = size();
    const int w = width() - 2 * Bordo;
    titolo->setGeometry(Bordo, Bordo, w, AltezzaTitolo);
    // With width 400: w=398, caption (1,1,398,20), close box (381,3,16,16), inside the caption's
    // right end.
    chiudi->setGeometry(Bordo + w - AltezzaTitolo + 2, Bordo + 2, AltezzaTitolo - 4, AltezzaTitolo - 4);
    chiudi->raise();
    contenuto->setGeometry(Bordo, Bordo + AltezzaTitolo, w, height() - 2 * Bordo - AltezzaTitolo);
    if (isVisible())
        TieniNellaPagina();
}

void PaginaPopup::paintEvent(QPaintEvent* evento)
{
    QWidget::paintEvent(evento);
    QPainter pittore(this);
    pittore.setPen(palette().color(QPalette::WindowText));
    // The -1 keeps the right and bottom edge lines inside the widget.
    pittore.drawRect(rect().adjusted(0, 0, -1, -1));
}

void PaginaPopup::changeEvent(QEvent* evento)
{
    if (evento->type() == QEvent::WindowTitleChange)
        titolo->setText(windowTitle());
    QWidget::changeEvent(evento);
}
