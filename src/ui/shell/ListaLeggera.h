#pragma once
// A page's list (a QComboBox) that makes its pop-up only when it is needed.
// Qt's list makes its pop-up container (an item view with its model and
// their connections, the costliest part of a list) the moment its font
// changes, only to hand the container that font; the pages set their lists'
// fonts when they are laid out, so every such list paid for a pop-up at the
// start. This list keeps a font change aside instead and lets Qt handle it
// when something needs what that does: the list's size hint (which the font
// change clears) or its pop-up. The container made when the pop-up first
// opens takes the list's font from the list itself. Once the container is
// made (Qt then gives it the list's font as its own), and for an editable
// list (its field is laid out anew), a font change is Qt's at once.
#include <QComboBox>

class ListaLeggera : public QComboBox
{
public:
    explicit ListaLeggera(QWidget* parent = nullptr);

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;
    void showPopup() override;

protected:
    void changeEvent(QEvent* e) override;

private:
    // The pop-up container is made (a pop-up window the list owns).
    bool PopupFatto() const;
    // Lets Qt handle the font change kept aside, if there is one.
    void CompletaCambioCarattere() const;

    mutable bool cambioCarattereInSospeso = false;
};
