#pragma once
// A modal dialog of the main window (the vehicle archive, the template
// choice): while it is shown the main window's pages and tab strip ignore the
// user, and they take the user again however the dialog ends.
#include <QDialog>

class DialogoModale : public QDialog {
    Q_OBJECT
public:
    explicit DialogoModale(QWidget* owner = nullptr);

    void done(int r) override;

protected:
    void showEvent(QShowEvent* e) override;

private:
    bool formDisabilitati = false;
};
