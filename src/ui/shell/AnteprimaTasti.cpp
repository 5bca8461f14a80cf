#include "ui/shell/AnteprimaTasti.h"

#include <QApplication>
#include <QKeyEvent>
#include <QPointer>
#include <QWidget>

#include <algorithm>
#include <vector>

namespace {

// A window with key preview: its handler, and whether it is a page (or a
// pop-up page) or part of the frame around the pages.
struct Anteprima {
    QPointer<QWidget> finestra;
    GestoreTastoSu gestore;
    RuoloAnteprima ruolo;
};

std::vector<Anteprima>& Registro()
{
    static std::vector<Anteprima> registro;
    return registro;
}

// How deep a widget lies in its window.
int Profondita(const QWidget* w)
{
    int n = 0;
    for (; w && !w->isWindow(); w = w->parentWidget())
        ++n;
    return n;
}

// Whether `a` lies above `b` in its window: the later of two siblings (or of
// their ancestors that are siblings) is drawn over the other; a widget lies
// above the widgets it is inside.
bool Sopra(const QWidget* a, const QWidget* b)
{
    std::vector<const QWidget*> catenaA, catenaB;
    for (const QWidget* w = a; w; w = w->isWindow() ? nullptr : w->parentWidget())
        catenaA.push_back(w);
    for (const QWidget* w = b; w; w = w->isWindow() ? nullptr : w->parentWidget())
        catenaB.push_back(w);
    // Walk down from the window while both chains agree.
    auto ia = catenaA.rbegin(), ib = catenaB.rbegin();
    if (ia == catenaA.rend() || ib == catenaB.rend() || *ia != *ib)
        return false;
    while (std::next(ia) != catenaA.rend() && std::next(ib) != catenaB.rend() && *std::next(ia) == *std::next(ib)) {
        ++ia;
        ++ib;
    }
    if (std::next(ia) == catenaA.rend())
        return false; // a holds b (or is b)
    if (std::next(ib) == catenaB.rend())
        return true; // b holds a
    const QObjectList& fratelli = (*ia)->children();
    return fratelli.indexOf(*std::next(ia)) > fratelli.indexOf(*std::next(ib));
}

// The preview a key released at `ricevente` (the widget it was delivered to
// first) belongs to. The page in front owns its keys wherever the focus was
// left: on a control of its own (also one hidden or switched off while it
// had the focus), on the key column where the program parks it, on a
// control of the frame switched off or hidden since, in a page hidden since,
// or nowhere. A control of the frame that still works, where the fitter put
// the focus (a tab clicked), goes to its frame's window first, which passes
// the key on to the page in front (PassaAllaPaginaDavanti). Among the windows shown
// and enabled in that window: the page that holds the receiver; the frame's
// window holding the receiver as a working control of its own; the page
// lying on top; the frame's window that holds the receiver; the first
// frame's window made.
const Anteprima* Destinataria(QWidget* ricevente)
{
    QWidget* finestra = ricevente->window();
    const Anteprima* paginaConRicevente = nullptr;
    const Anteprima* paginaSopra = nullptr;
    const Anteprima* contornoConRicevente = nullptr;
    const Anteprima* primoContorno = nullptr;
    for (const Anteprima& a : Registro()) {
        QWidget* w = a.finestra;
        if (!w || w->window() != finestra || !w->isEnabled() || (w != finestra && !w->isVisibleTo(finestra)))
            continue;
        const bool contiene = w == ricevente || w->isAncestorOf(ricevente);
        if (a.ruolo == RuoloAnteprima::Pagina) {
            if (contiene && (!paginaConRicevente || Profondita(w) > Profondita(paginaConRicevente->finestra)))
                paginaConRicevente = &a;
            if (!paginaSopra || Sopra(w, paginaSopra->finestra))
                paginaSopra = &a;
        } else {
            if (contiene && (!contornoConRicevente || Profondita(w) > Profondita(contornoConRicevente->finestra)))
                contornoConRicevente = &a;
            if (!primoContorno)
                primoContorno = &a;
        }
    }
    if (paginaConRicevente)
        return paginaConRicevente;
    if (contornoConRicevente && ricevente != contornoConRicevente->finestra && ricevente->isVisible()
        && ricevente->isEnabled())
        return contornoConRicevente;
    if (paginaSopra)
        return paginaSopra;
    return contornoConRicevente ? contornoConRicevente : primoContorno;
}

// The page lying on top among the pages shown and enabled in `finestra`.
const Anteprima* PaginaDavanti(QWidget* finestra)
{
    const Anteprima* sopra = nullptr;
    for (const Anteprima& a : Registro()) {
        QWidget* w = a.finestra;
        if (a.ruolo != RuoloAnteprima::Pagina || !w || w->window() != finestra || !w->isEnabled()
            || (w != finestra && !w->isVisibleTo(finestra)))
            continue;
        if (!sopra || Sopra(w, sopra->finestra))
            sopra = &a;
    }
    return sopra;
}

// The widget a key is delivered to first in the window of `w`: the keyboard
// grabber, else the control holding the window's focus (also when it has
// been hidden or switched off since), else the window itself.
QWidget* PrimoRicevente(QWidget* w)
{
    if (QWidget* presa = QWidget::keyboardGrabber())
        return presa;
    QWidget* finestra = w->window();
    QWidget* fuoco = finestra->focusWidget();
    return fuoco ? fuoco : finestra;
}

// One for the whole program: it sees every key release once, where it is
// delivered first, and hands it to the one preview it belongs to.
class Smistatore : public QObject {
public:
    using QObject::QObject;

    bool eventFilter(QObject* oggetto, QEvent* evento) override
    {
        if (evento->type() != QEvent::KeyRelease || !oggetto->isWidgetType())
            return false;
        auto* w = static_cast<QWidget*>(oggetto);
        // A release that a control ignores travels up to its parents: it is
        // handed on once, where it was delivered first.
        if (w != PrimoRicevente(w))
            return false;
        auto* tasto = static_cast<QKeyEvent*>(evento);
        if (tasto->isAutoRepeat())
            return false;
        const Anteprima* a = Destinataria(w);
        if (!a || !a->gestore)
            return false;
        // The handler may close windows and so change the register.
        const GestoreTastoSu gestore = a->gestore;
        // The window sees the key before its control does, as a form with
        // key preview; the control still gets it afterwards.
        gestore(CodiceTasto(*tasto), StatoShift(*tasto));
        return false;
    }
};

void AssicuraSmistatore()
{
    static QPointer<Smistatore> smistatore;
    if (!smistatore && qApp) {
        smistatore = new Smistatore(qApp);
        qApp->installEventFilter(smistatore);
    }
}

} // namespace

int StatoShift(const QKeyEvent& evento)
{
    const auto m = evento.modifiers();
    int s = 0;
    if (m & Qt::ShiftModifier)
        s |= ShiftMask;
    if (m & Qt::ControlModifier)
        s |= CtrlMask;
    if (m & Qt::AltModifier)
        s |= AltMask;
    return s;
}

int CodiceTasto(const QKeyEvent& evento)
{
    const int k = evento.key();
    const bool keypad = evento.modifiers() & Qt::KeypadModifier;
    if (k >= Qt::Key_A && k <= Qt::Key_Z)
        return k; // same codes as upper-case ASCII
    if (k >= Qt::Key_0 && k <= Qt::Key_9)
        return keypad ? 96 + (k - Qt::Key_0) : k;
    if (k >= Qt::Key_F1 && k <= Qt::Key_F24)
        return TastoF1 + (k - Qt::Key_F1);
    switch (k) {
    case Qt::Key_Backspace: return TastoBackspace;
    case Qt::Key_Tab:
    case Qt::Key_Backtab: return TastoTab;
    case Qt::Key_Return:
    case Qt::Key_Enter: return TastoInvio;
    case Qt::Key_Shift: return 16;
    case Qt::Key_Control: return 17;
    case Qt::Key_Alt: return 18;
    case Qt::Key_Pause: return 19;
    case Qt::Key_CapsLock: return 20;
    case Qt::Key_Escape: return TastoEsc;
    case Qt::Key_Space: return 32;
    case Qt::Key_PageUp: return 33;
    case Qt::Key_PageDown: return 34;
    case Qt::Key_End: return 35;
    case Qt::Key_Home: return 36;
    case Qt::Key_Left: return 37;
    case Qt::Key_Up: return 38;
    case Qt::Key_Right: return 39;
    case Qt::Key_Down: return 40;
    case Qt::Key_Insert: return 45;
    case Qt::Key_Delete: return 46;
    case Qt::Key_Asterisk: return keypad ? 106 : 0;
    case Qt::Key_Plus: return keypad ? 107 : 187;
    case Qt::Key_Minus: return keypad ? 109 : 189;
    case Qt::Key_Comma: return keypad ? 110 : 188;
    case Qt::Key_Period: return keypad ? 110 : 190;
    case Qt::Key_Slash: return keypad ? 111 : 191;
    default: return 0;
    }
}

int SegnoTasto(int tasto)
{
    switch (tasto) {
    case Qt::Key_Plus:
    case Qt::Key_Equal:
        return 1;
    case Qt::Key_Minus:
    case Qt::Key_Underscore:
        return -1;
    default:
        return 0;
    }
}

bool PassaAllaPaginaDavanti(QWidget* da, int codice, int shift)
{
    if (!da)
        return false;
    const Anteprima* pagina = PaginaDavanti(da->window());
    if (!pagina || !pagina->gestore)
        return false;
    const GestoreTastoSu gestore = pagina->gestore;
    gestore(codice, shift);
    return true;
}

void InstallaAnteprimaTasti(QWidget* finestra, GestoreTastoSu tastoSu, RuoloAnteprima ruolo)
{
    if (!finestra)
        return;
    AssicuraSmistatore();
    auto& registro = Registro();
    registro.erase(std::remove_if(registro.begin(), registro.end(), [](const Anteprima& a) { return !a.finestra; }),
                   registro.end());
    registro.push_back(Anteprima{finestra, std::move(tastoSu), ruolo});
}

void InstallaAnteprimaContorno(QWidget* finestra, GestoreTastoSu altrimenti)
{
    InstallaAnteprimaTasti(
        finestra,
        [finestra, altrimenti](int codice, int shift) {
            if (!PassaAllaPaginaDavanti(finestra, codice, shift) && altrimenti)
                altrimenti(codice, shift);
        },
        RuoloAnteprima::Contorno);
}
