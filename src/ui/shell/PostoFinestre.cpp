#include "ui/shell/PostoFinestre.h"

#include "ui/shell/Finestre.h"
#include "ui/shell/FrmAbilAutoAdat.h"
#include "ui/shell/Twips.h"

#include "ui/shell/PostoPannello.h"

#include <QAbstractItemView>
#include <QAbstractScrollArea>
#include <QAbstractSlider>
#include <QApplication>
#include <QEvent>
#include <QFrame>
#include <QGroupBox>
#include <QGuiApplication>
#include <QLabel>
#include <QProgressBar>
#include <QScreen>
#include <QTimer>
#include <QWidget>

#include <algorithm>
#include <cmath>
#include <limits>
#include <optional>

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

// Where the page selection shows a pop-up page in `contenitore` (CentraForm:
// centred, 450 twips above the middle, never at a negative place).
QPoint AngoloPopup(const QSize& contenitore, const QSize& finestra)
{
    const int sopra = Pixel(450);
    return QPoint(std::max(0, (contenitore.width() - finestra.width()) / 2),
                  std::max(0, (contenitore.height() - finestra.height()) / 2 - sopra));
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

QRect PostoDatiLive(int larghezza, const AmbientePrincipale& a, int minima)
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
    int l = std::min(larghezza, dentro.width());
    // A pop-up page reaching into the strip: the strip right of it, with a
    // pixel between, when that is wide enough to read.
    std::optional<int> destraPopup;
    for (const QRect& p : a.popup)
        if (p.isValid() && p.top() <= dentro.bottom() && p.bottom() >= dentro.top())
            destraPopup = std::max(destraPopup.value_or(p.right()), p.right());
    if (destraPopup && *destraPopup > dentro.right() + 1 - l && minima > 0) {
        const int libera = dentro.right() - *destraPopup - 1;
        if (libera >= minima)
            l = libera;
    }
    return QRect(dentro.right() + 1 - l, dentro.top(), l, dentro.height());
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
    // The pop-up pages where the page selection shows them (CentraForm),
    // whether shown now or later.
    for (const VoceFinestra& v : TabellaFinestre()) {
        const QWidget* w = F.*(v.handle);
        if (v.popup && suo(w) && w->parentWidget())
            a.popup << QRect(w->parentWidget()->mapToGlobal(AngoloPopup(w->parentWidget()->size(), w->size())),
                             w->size());
    }
    return a;
}

QRect AreaFinestrePropria(const AmbientePrincipale& a)
{
    QRect dentro = a.pagina.isValid() ? a.pagina : (a.cliente.isValid() ? a.cliente : a.principale);
    // The page's shadow reaches a little into the status bar's row.
    if (a.barra.isValid() && dentro.bottom() >= a.barra.top() && dentro.top() < a.barra.top())
        dentro.setBottom(a.barra.top() - 1);
    return dentro;
}

QRect PostoFinestraPropria(const QSize& finestra, const AmbientePrincipale& a, const QList<QRect>& occupati)
{
    const QRect& p = a.principale;
    const QRect& s = a.schermo;
    QRect dentro = a.pagina.isValid() ? a.pagina : (a.cliente.isValid() ? a.cliente : p);
    if (p.isValid() && s.isValid()) {
        const int alto = DentroVerticale(dentro.isValid() ? dentro.top() : p.top(), finestra.height(), s.top(),
                                         s.bottom() + 1);
        if (s.right() - p.right() >= finestra.width())
            return QRect(QPoint(p.right() + 1, alto), finestra);
        if (p.left() - s.left() >= finestra.width())
            return QRect(QPoint(p.left() - finestra.width(), alto), finestra);
    }
    dentro = AreaFinestrePropria(a);
    const QPoint angolo(std::max(dentro.left(), dentro.right() + 1 - finestra.width()),
                        std::max(dentro.top(), dentro.bottom() + 1 - finestra.height()));
    constexpr int passo = 8, margine = 4;
    if (const std::optional<QPoint> libero = PostoLibero(dentro, finestra, angolo, occupati, passo, margine))
        return QRect(*libero, finestra);
    // No room: where it covers least of them, the nearest to the corner
    // among places that cover as much.
    QPoint migliore = angolo;
    qint64 minimo = std::numeric_limits<qint64>::max();
    double distanza = std::numeric_limits<double>::max();
    const int xMax = std::max(dentro.left(), dentro.right() + 1 - finestra.width());
    const int yMax = std::max(dentro.top(), dentro.bottom() + 1 - finestra.height());
    for (int y = yMax; y >= dentro.top(); y -= 2 * passo)
        for (int x = xMax; x >= dentro.left(); x -= 2 * passo) {
            const QRect r(QPoint(x, y), finestra);
            qint64 coperto = 0;
            for (const QRect& o : occupati) {
                const QRect i = r.intersected(o);
                coperto += qint64(i.width()) * i.height();
            }
            const double d = std::hypot(double(x - angolo.x()), double(y - angolo.y()));
            if (coperto < minimo || (coperto == minimo && d < distanza)) {
                minimo = coperto;
                distanza = d;
                migliore = QPoint(x, y);
            }
        }
    return QRect(migliore, finestra);
}

namespace {

// A control a fitter reads or works on that RettangoliTesti does not name:
// a grid, a list or a text box, a slider, a bar, a control drawn by itself.
bool ControlloDisegnato(const QWidget* w)
{
    if (qobject_cast<const QAbstractItemView*>(w) || qobject_cast<const QAbstractScrollArea*>(w)
        || qobject_cast<const QAbstractSlider*>(w) || qobject_cast<const QProgressBar*>(w))
        return true;
    if (qobject_cast<const QLabel*>(w) || qobject_cast<const QGroupBox*>(w))
        return false;
    const QMetaObject* m = w->metaObject();
    if (m == &QWidget::staticMetaObject || m == &QFrame::staticMetaObject)
        return false;
    // A widget of its own with no control inside paints what it shows.
    const auto figli = w->findChildren<QWidget*>(Qt::FindDirectChildrenOnly);
    return std::none_of(figli.begin(), figli.end(), [](const QWidget* f) { return f->isVisible(); });
}

} // namespace

QList<QRect> OccupatiNellaPagina(const QWidget* principale, const QWidget* escluso)
{
    QList<QRect> occupati;
    if (!principale)
        return occupati;
    static const QStringList cornice = {"Frmtasti", "FrmSchermate", "FrmCommutatore", "FrmBar", "FrmUpdate",
                                        "OmbraPagina", "CornicePagina", "FrmRicercaPorta"};
    const HandleFinestre& F = Finestre;
    for (const VoceFinestra& v : TabellaFinestre()) {
        const QWidget* w = F.*(v.handle);
        if (!w || !w->isVisible() || !principale->isAncestorOf(w) || cornice.contains(QLatin1String(v.nome)))
            continue;
        const QPoint origine = w->mapToGlobal(QPoint(0, 0));
        for (const QRect& r : RettangoliTesti(w, nullptr))
            occupati << r.translated(origine);
        for (const QWidget* c : w->findChildren<QWidget*>())
            if (c->isVisible() && c->width() > 0 && c->height() > 0 && ControlloDisegnato(c))
                occupati << QRect(c->mapToGlobal(QPoint(0, 0)), c->size());
    }
    // The search for the ECU stands over every page while it runs: a window
    // over it would be set aside until it ends.
    if (const QWidget* ricerca = F.FrmRicercaPorta; ricerca && ricerca->isVisible() && principale->isAncestorOf(ricerca))
        occupati << SulloSchermo(ricerca);
    // The other windows of its own shown over the main window.
    for (const QWidget* w : QApplication::topLevelWidgets())
        if (w != escluso && w != principale && w->isVisible() && w->parentWidget()
            && w->parentWidget()->window() == principale)
            occupati << w->frameGeometry();
    return occupati;
}

SeguePagina::SeguePagina(QWidget* finestra, bool adatta) : QObject(finestra), finestra(finestra), adatta(adatta)
{
    ritardo = new QTimer(this);
    ritardo->setSingleShot(true);
    ritardo->setInterval(0);
    connect(ritardo, &QTimer::timeout, this, [this] {
        if (this->finestra->isVisible())
            Colloca();
    });
    finestra->installEventFilter(this);
    QWidget* principale = finestra->parentWidget() ? finestra->parentWidget()->window() : nullptr;
    if (principale)
        principale->installEventFilter(this);
    // A page brought to the front or put away shows or hides its window.
    const HandleFinestre& F = Finestre;
    for (const VoceFinestra& v : TabellaFinestre())
        if (QWidget* w = F.*(v.handle))
            w->installEventFilter(this);
}

void SeguePagina::Colloca()
{
    QWidget* principale = finestra->parentWidget() ? finestra->parentWidget()->window() : nullptr;
    if (!principale || collocando || !segue || (Finestre.FrmRicercaPorta && Finestre.FrmRicercaPorta->isVisible()))
        return;
    collocando = true;
    QMargins cornice = CorniceDi(finestra);
    corniceNota = !cornice.isNull();
    if (!corniceNota)
        cornice = CorniceDi(principale);
    const AmbientePrincipale a = AmbienteDi(principale);
    const bool senzaSpazioAccanto = a.schermo.isValid() && a.principale.isValid()
                              && a.schermo.right() - a.principale.right() < finestra->frameGeometry().width()
                              && a.principale.left() - a.schermo.left() < finestra->frameGeometry().width();
    if (adatta && senzaSpazioAccanto) {
        // No larger than the page area it stands in: a window taller than
        // it would reach over the status bar or the tabs.
        const QSize massima = AreaFinestrePropria(a).size().shrunkBy(cornice);
        const QSize d = finestra->size().boundedTo(massima).expandedTo(finestra->minimumSize());
        if (d != finestra->size())
            finestra->resize(d);
    }
    const QRect posto = PostoFinestraPropria(finestra->size().grownBy(cornice), a,
                                             OccupatiNellaPagina(principale, finestra));
    posato = posto.topLeft();
    if (posto.topLeft() != finestra->frameGeometry().topLeft())
        finestra->move(posto.topLeft());
    collocando = false;
}

bool SeguePagina::eventFilter(QObject* oggetto, QEvent* evento)
{
    // While the search for the ECU runs it sets aside the windows lying over
    // it and puts them back when it ends: their place is its own meanwhile.
    if (const QWidget* ricerca = Finestre.FrmRicercaPorta; ricerca && (ricerca->isVisible() || oggetto == ricerca))
        return QObject::eventFilter(oggetto, evento);
    if (oggetto == finestra) {
        // Shown: placed. Moved: the first move after the window system framed
        // it tells its frame, which the placement only guessed; a move to
        // another place than its own is the fitter's (or a window's that
        // puts it back where he had it), and from then on it stays there.
        if (evento->type() == QEvent::Show) {
            ritardo->start();
        } else if (evento->type() == QEvent::Move && !collocando && finestra->isVisible() && posato) {
            // The frame the window system added shifts it by its margins at
            // most; a move further than that is not the frame's.
            const QMargins c = CorniceDi(finestra);
            const QPoint scarto = finestra->frameGeometry().topLeft() - *posato;
            if (std::abs(scarto.x()) > c.left() + c.right() || std::abs(scarto.y()) > c.top() + c.bottom())
                segue = false;
            else if (!corniceNota && !c.isNull())
                ritardo->start();
        }
        return QObject::eventFilter(oggetto, evento);
    }
    switch (evento->type()) {
    case QEvent::Show:
    case QEvent::Hide:
    case QEvent::Resize:
    case QEvent::Move:
    case QEvent::WindowStateChange:
        // A page brought to the front or put away, the main window moved or
        // laid out again.
        ritardo->start();
        break;
    default:
        break;
    }
    return QObject::eventFilter(oggetto, evento);
}
