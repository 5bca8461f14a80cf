#include "ui/shell/ListaLeggera.h"

#include <QEvent>

ListaLeggera::ListaLeggera(QWidget* parent) : QComboBox(parent) {}

QSize ListaLeggera::sizeHint() const
{
    CompletaCambioCarattere();
    return QComboBox::sizeHint();
}

// A layout may ask for the least size first: the font change clears that
// hint as well.
QSize ListaLeggera::minimumSizeHint() const
{
    CompletaCambioCarattere();
    return QComboBox::minimumSizeHint();
}

void ListaLeggera::showPopup()
{
    CompletaCambioCarattere();
    QComboBox::showPopup();
}

void ListaLeggera::changeEvent(QEvent* e)
{
    if (e->type() == QEvent::FontChange && !isEditable() && !PopupFatto()) {
        cambioCarattereInSospeso = true;
        // What any widget does on a new font: repaint, new geometry.
        QWidget::changeEvent(e);
        return;
    }
    QComboBox::changeEvent(e);
    // A new style clears the size hint and makes the container too.
    if (e->type() == QEvent::StyleChange)
        cambioCarattereInSospeso = false;
}

bool ListaLeggera::PopupFatto() const
{
    for (const QWidget* w : findChildren<QWidget*>(Qt::FindDirectChildrenOnly))
        if (w->windowType() == Qt::Popup)
            return true;
    return false;
}

void ListaLeggera::CompletaCambioCarattere() const
{
    if (!cambioCarattereInSospeso)
        return;
    cambioCarattereInSospeso = false;
    QEvent cambio(QEvent::FontChange);
    const_cast<ListaLeggera*>(this)->QComboBox::changeEvent(&cambio);
}
