#pragma once
// The first-start language window: one option per language of the
// dictionary, in two columns. Releasing the mouse over an option stores that
// language and closes the window; the close box is refused.
#include <QDialog>
#include <vector>

class QRadioButton;

class FrmLingua : public QDialog {
    Q_OBJECT
public:
    explicit FrmLingua(QWidget* parent = nullptr);

    // The option array (element i = language i).
    const std::vector<QRadioButton*>& Option1() const { return option1; }

public slots:
    // Esc does nothing: only a click on a language ends the window.
    void reject() override;

protected:
    bool eventFilter(QObject* oggetto, QEvent* evento) override;
    void closeEvent(QCloseEvent* evento) override;

private:
    std::vector<QRadioButton*> option1;
    bool chiusuraConsentita = false;
};

// Start-up: shows FrmLingua modally when no language has been chosen yet
// (Lingue.IdLingua() is -1). Returns true when the window was shown.
bool ChiediLinguaSeNonScelta();
