/*
 * Decides which events would step a closed setting list, and swallows them through an event filter
 * owned by the list.
 */
#include "ui/shell/ListaChiusa.h"

#include <QComboBox>
#include <QKeyEvent>

bool EventoCheCambiaListaChiusa(QObject* oggetto, QEvent* evento)
{
    if (!qobject_cast<QComboBox*>(oggetto))
        return false;
    // Every wheel turn is swallowed, whatever the modifiers.
    if (evento->type() == QEvent::Wheel)
        return true;
    if (evento->type() != QEvent::KeyPress)
        return false;
    const auto* tasto = static_cast<QKeyEvent*>(evento);
    switch (tasto->key()) {
    case Qt::Key_Up:
    case Qt::Key_Down:
        return !(tasto->modifiers() & Qt::AltModifier); // Alt with an arrow opens the list
    case Qt::Key_Left:
    case Qt::Key_Right:
    case Qt::Key_PageUp:
    case Qt::Key_PageDown:
    case Qt::Key_Home:
    case Qt::Key_End:
        return true;
    default:
        // Typing picks an item by its first letters: also a write.
        return !tasto->text().isEmpty() && !tasto->text().at(0).isSpace();
    }
}

namespace {
class FiltroListaChiusa : public QObject {
public:
    using QObject::QObject;
    bool eventFilter(QObject* oggetto, QEvent* evento) override
    {
        return EventoCheCambiaListaChiusa(oggetto, evento);
    }
};
} // namespace

void ProteggiListaChiusa(QComboBox* lista)
{
    // The list owns the filter, so the filter goes when the list goes; a null list is ignored.
    if (lista)
        lista->installEventFilter(new FiltroListaChiusa(lista));
}
