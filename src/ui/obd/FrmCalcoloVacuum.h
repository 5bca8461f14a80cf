#pragma once
// The threshold hint window: an instruction and, for the two thresholds, the
// item of the threshold's list at the live operating point (the instruction
// blinking yellow and red meanwhile); for the minimum difference and the
// target a value computed once from the petrol samples. It only advises.
#include <QPointer>
#include <QWidget>

class QLabel;
class QPushButton;
class QTimer;
class FrmTuning;
class SeguePagina;

class FrmCalcoloVacuum : public QWidget {
    Q_OBJECT
public:
    // A window of its own, owned by `proprietario` (the main window).
    explicit FrmCalcoloVacuum(QWidget* proprietario = nullptr);

    // The column whose lists give the live suggestion.
    void Collega(FrmTuning* colonna) { this->colonna = colonna; }
    // Fills the window and shows it: kind 1 engine speed, 0 vacuum; an empty
    // caption means no live suggestion (and no blinking).
    void CaricaMessaggio(int tipo, const QString& messaggio, const QString& didascalia);
    // One tick of the 500 ms timer.
    void Timer1Tick();

    int TipoSuggerimento = 0;
    QLabel *LblMessaggio, *LblVaccumSuggerito, *LblPercVac;
    QPushButton* CmdEsc;
    QTimer* Timer1;

private:
    QPointer<FrmTuning> colonna;
    SeguePagina* posto = nullptr; // its place over the main window
};
