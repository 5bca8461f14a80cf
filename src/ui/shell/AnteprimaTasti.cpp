#include "ui/shell/AnteprimaTasti.h"

#include <QApplication>
#include <QChildEvent>
#include <QKeyEvent>
#include <QPointer>
#include <QWidget>

namespace {

class FiltroAnteprima : public QObject {
public:
    FiltroAnteprima(QWidget* finestra, GestoreTastoSu gestore)
        : QObject(finestra), finestra_(finestra), gestore_(std::move(gestore))
    {
        Osserva(finestra);
    }

    bool eventFilter(QObject* oggetto, QEvent* evento) override
    {
        if (evento->type() == QEvent::ChildAdded) {
            auto* figlio = static_cast<QChildEvent*>(evento)->child();
            if (figlio && figlio->isWidgetType())
                Osserva(static_cast<QWidget*>(figlio));
        } else if (evento->type() == QEvent::KeyRelease && PrimoDestinatario(oggetto)) {
            auto* tasto = static_cast<QKeyEvent*>(evento);
            // The window sees the key before its control does, as a form
            // with key preview; the control still gets it afterwards.
            if (!tasto->isAutoRepeat() && gestore_)
                gestore_(CodiceTasto(*tasto), StatoShift(*tasto));
        }
        return false;
    }

private:
    void Osserva(QWidget* w)
    {
        w->installEventFilter(this);
        for (QObject* c : w->children())
            if (c->isWidgetType())
                Osserva(static_cast<QWidget*>(c));
    }

    // A release that a control ignores travels up to its parents; the
    // handler must see it once, where it was delivered first: the focus
    // widget, or the window itself when no control inside it has the focus.
    bool PrimoDestinatario(QObject* oggetto) const
    {
        QWidget* fuoco = QApplication::focusWidget();
        if (fuoco && finestra_ && (fuoco == finestra_ || finestra_->isAncestorOf(fuoco)))
            return oggetto == fuoco;
        return oggetto == finestra_;
    }

    QPointer<QWidget> finestra_;
    GestoreTastoSu gestore_;
};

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

void InstallaAnteprimaTasti(QWidget* finestra, GestoreTastoSu tastoSu)
{
    if (finestra)
        new FiltroAnteprima(finestra, std::move(tastoSu));
}
