#include "ui/shell/PaginaPopup.h"

#include "core/Pagine.h"

#include <QCloseEvent>
#include <QLabel>
#include <QPainter>
#include <QToolButton>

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
    hide();
}

void PaginaPopup::ChiudiDallUtente()
{
    chiusuraUtente = true;
    close();
    chiusuraUtente = false;
}

bool PaginaPopup::QueryUnload(bool daUtente)
{
    Chiama(Pagine.MDIFrm_AbilitaDisabilitaForm, true);
    if (daUtente) {
        hide();
        return true;
    }
    return false;
}

void PaginaPopup::showEvent(QShowEvent* evento)
{
    QWidget::showEvent(evento);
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

void PaginaPopup::resizeEvent(QResizeEvent* evento)
{
    QWidget::resizeEvent(evento);
    const int w = width() - 2 * Bordo;
    titolo->setGeometry(Bordo, Bordo, w, AltezzaTitolo);
    chiudi->setGeometry(Bordo + w - AltezzaTitolo + 2, Bordo + 2, AltezzaTitolo - 4, AltezzaTitolo - 4);
    chiudi->raise();
    contenuto->setGeometry(Bordo, Bordo + AltezzaTitolo, w, height() - 2 * Bordo - AltezzaTitolo);
}

void PaginaPopup::paintEvent(QPaintEvent* evento)
{
    QWidget::paintEvent(evento);
    QPainter pittore(this);
    pittore.setPen(palette().color(QPalette::WindowText));
    pittore.drawRect(rect().adjusted(0, 0, -1, -1));
}

void PaginaPopup::changeEvent(QEvent* evento)
{
    if (evento->type() == QEvent::WindowTitleChange)
        titolo->setText(windowTitle());
    QWidget::changeEvent(evento);
}
