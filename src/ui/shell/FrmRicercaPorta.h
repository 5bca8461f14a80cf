#pragma once
// The port-search window: shown in place of the pages while the program looks
// for the ECU and reads it. It shows what is being done, a progress bar that
// runs across its box, and a STOP button that abandons the search and puts
// the program offline. The connection search drives it through its hooks
// (core/Pagine.h); the window itself never talks to the link.
#include <QTimer>
#include <QWidget>

class QFrame;
class QLabel;
class QPushButton;

class FrmRicercaPorta : public QWidget {
    Q_OBJECT
public:
    explicit FrmRicercaPorta(QWidget* parent = nullptr);
    ~FrmRicercaPorta() override;

    QTimer Timer1;             // 100 ms: grows the progress bar
    QFrame* FrmReading;
    QLabel* LblReading_n;      // the box the bar runs in
    QFrame* ShpReading;        // the bar
    QLabel* LblTitolo;         // what is being done
    QPushButton* CmdStop;

    // One tick of the progress timer: the bar grows by 60 twips, and starts
    // again at 30 when it reaches the box's width less 90.
    void Timer1_Timer();
    // The bar across the whole box (reading completed).
    void BarraPiena();

protected:
    void resizeEvent(QResizeEvent* evento) override;

private:
    void RegistraServizi();
};
