#pragma once
// A frame or shadow behind the page: a borderless window in the button-face
// colour with two rectangle outlines, one in the window-text colour and a
// grey one 15 twips inside it. The main window keeps two of them behind the
// page windows (the frame and the shadow), which cover them except along the
// page's edges.
#include <QWidget>

#include "ui/shell/LayoutPrincipale.h"

class FrmShape : public QWidget {
    Q_OBJECT
public:
    explicit FrmShape(QWidget* parent = nullptr);

    // The outlines for the window's size now (twips).
    ContorniShape Contorni() const;

protected:
    void paintEvent(QPaintEvent* evento) override;
};
