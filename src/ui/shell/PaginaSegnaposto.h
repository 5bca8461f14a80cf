#pragma once
// Stand-ins for the pages that later work brings: an empty borderless page,
// and an empty pop-up page that already follows the close rules of the
// pop-up it stands for. Each carries the object name of the window it stands
// for, so the page selection finds it and the controls a test puts into it.
#include "ui/shell/PaginaPopup.h"

#include <QWidget>

class PaginaSegnaposto : public QWidget {
    Q_OBJECT
public:
    PaginaSegnaposto(const QString& nome, QWidget* parent = nullptr);
};

class PopupSegnaposto : public PaginaPopup {
    Q_OBJECT
public:
    PopupSegnaposto(const QString& nome, QWidget* parent = nullptr);

protected:
    // FrmError and FrmService stay open while a request is pending;
    // FrmCompensa, closed by its box, first brings back the map page.
    bool QueryUnload(bool daUtente) override;
};
