#include "ui/shell/PostoFinestre.h"

#include "ui/shell/Finestre.h"
#include "ui/shell/FrmAbilAutoAdat.h"
#include "ui/shell/Twips.h"

#include <QGuiApplication>
#include <QScreen>
#include <QWidget>

#include <algorithm>

namespace {

QRect SulloSchermo(const QWidget* w)
{
    if (!w || w->isHidden() || w->width() <= 0 || w->height() <= 0)
        return QRect();
    return QRect(w->mapToGlobal(QPoint(0, 0)), w->size());
}

// `y` moved into [alto, basso - altezza]; at `alto` when that span is too short.
int DentroVerticale(int y, int altezza, int alto, int basso)
{
    return std::clamp(y, alto, std::max(alto, basso - altezza));
}

} // namespace

QMargins CorniceDi(const QWidget* finestra)
{
    const QRect esterno = finestra->frameGeometry(), interno = finestra->geometry();
    return QMargins(interno.left() - esterno.left(), interno.top() - esterno.top(), esterno.right() - interno.right(),
                    esterno.bottom() - interno.bottom());
}

int RiservaBarraPerAvviso(int larghezzaFinestra)
{
    return larghezzaFinestra > 0 ? Twips(larghezzaFinestra) + SpazioAvvisoRidotto : 0;
}

QRect PostoAvvisoRidotto(const QSize& finestra, const AmbientePrincipale& a)
{
    const int spazio = Pixel(SpazioAvvisoRidotto);
    if (a.barra.isValid()) {
        // The room between the switch replica and the bar.
        const int x = a.barra.left() - spazio - finestra.width();
        const int minimo = a.commutatore.isValid() ? a.commutatore.right() + 1
                                                   : (a.cliente.isValid() ? a.cliente.left() : a.schermo.left());
        if (x >= minimo) {
            int alto = a.pagina.isValid() ? a.pagina.bottom() + 1 : a.barra.top();
            int basso = a.cliente.isValid() ? a.cliente.bottom() + 1 : a.barra.bottom() + 1;
            if (a.schermo.isValid() && a.schermo.contains(a.barra)) {
                alto = std::max(alto, a.schermo.top());
                basso = std::min(basso, a.schermo.bottom() + 1);
            }
            const int y = DentroVerticale(a.barra.top() + (a.barra.height() - finestra.height()) / 2,
                                          finestra.height(), alto, basso);
            return QRect(QPoint(x, y), finestra);
        }
        QRect area = a.principale.isValid() ? a.principale : a.schermo;
        if (a.schermo.isValid() && a.schermo.contains(a.barra))
            area = area.intersected(a.schermo);
        return QRect(PosizioneAvvisoRidotto(finestra, area, a.barra, a.testiBarra), finestra);
    }
    // No status bar: the main window's bottom left.
    const QRect g = a.cliente.isValid() ? a.cliente : a.schermo;
    return QRect(QPoint(g.left() + Pixel(ScostamentoRidotta), g.bottom() + 1 - finestra.height() - Pixel(ScostamentoRidotta)),
                 finestra);
}

QRect PostoDatiLive(int larghezza, const AmbientePrincipale& a)
{
    const QRect& p = a.principale;
    const QRect& s = a.schermo;
    if (p.isValid() && s.isValid()) {
        const int alto = std::max(p.top(), s.top());
        const int altezza = std::min(p.bottom(), s.bottom()) + 1 - alto;
        if (s.right() - p.right() >= larghezza)
            return QRect(p.right() + 1, alto, larghezza, altezza);
        if (p.left() - s.left() >= larghezza)
            return QRect(p.left() - larghezza, alto, larghezza, altezza);
    }
    // A maximised main window has its page area on the screen; one larger
    // than the screen (a picture of it) keeps the window beside its page.
    QRect dentro = a.pagina.isValid() ? a.pagina : (a.cliente.isValid() ? a.cliente : p);
    // The page's shadow reaches a little into the status bar's row.
    if (a.barra.isValid() && dentro.bottom() >= a.barra.top() && dentro.top() < a.barra.top())
        dentro.setBottom(a.barra.top() - 1);
    return QRect(dentro.right() + 1 - std::min(larghezza, dentro.width()), dentro.top(), std::min(larghezza, dentro.width()),
                 dentro.height());
}

AmbientePrincipale AmbienteDi(const QWidget* principale)
{
    AmbientePrincipale a;
    if (!principale)
        return a;
    a.principale = principale->frameGeometry();
    a.cliente = QRect(principale->mapToGlobal(QPoint(0, 0)), principale->size());
    if (const QScreen* s = principale->screen() ? principale->screen() : QGuiApplication::primaryScreen())
        a.schermo = s->availableGeometry();
    const HandleFinestre& F = Finestre;
    const auto suo = [&](const QWidget* w) { return w && principale->isAncestorOf(w); };
    // The page area: the page with its frame and shadow around it.
    for (const QWidget* w : {static_cast<const QWidget*>(F.CornicePagina), static_cast<const QWidget*>(F.OmbraPagina)})
        if (suo(w))
            a.pagina |= SulloSchermo(w);
    if (!a.pagina.isValid() && suo(F.FrmGenerale))
        a.pagina = QRect(F.FrmGenerale->mapToGlobal(QPoint(0, 0)), F.FrmGenerale->size());
    if (suo(F.FrmBar)) {
        a.barra = QRect(F.FrmBar->mapToGlobal(QPoint(0, 0)), F.FrmBar->size());
        a.testiBarra = TestiBarra(F.FrmBar);
    }
    if (suo(F.FrmCommutatore))
        a.commutatore = SulloSchermo(F.FrmCommutatore);
    return a;
}
