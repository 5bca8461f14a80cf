#pragma once
// The choice of a system configuration template ("lng/*.xar"). Modal, created
// afresh at each opening; the chosen path is left in FileDaCaricare (empty
// when the user cancels).
#include "ui/shell/DialogoModale.h"

class QLabel;
class QListWidget;
class QPushButton;

class FrmSelezAlim : public DialogoModale {
    Q_OBJECT
public:
    explicit FrmSelezAlim(QWidget* owner = nullptr);

private:
    void Carica();
    void AggiornaOk();
    void Command1_Click();

    bool caricamento = false; // the list is being filled

    QLabel* LblQuestion = nullptr;
    QListWidget* CmbAlim = nullptr;
    QPushButton* Command1 = nullptr;
    QPushButton* CmdAnnulla = nullptr;
};
