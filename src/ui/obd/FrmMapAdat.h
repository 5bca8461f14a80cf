#pragma once
// The adaptive maps page (page 18): the petrol-sample and gas-sample tables
// the ECU has learnt from OBD, as two coloured 15 x 8 grids with the
// operating cell marked, the fill gauge of the petrol table, the dynamic-map
// box and the clear button. The page never talks to the ECU: it draws the
// tables as they stand in memory (the adaptive-correction column's refresh
// re-reads them every 3 s) and posts its clear request through the slot.
#include <QByteArray>
#include <QColor>
#include <QWidget>

class QCheckBox;
class QGroupBox;
class QLabel;
class QPushButton;
class QTableWidget;

class FrmMapAdat : public QWidget {
    Q_OBJECT
public:
    explicit FrmMapAdat(QWidget* parent = nullptr);
    ~FrmMapAdat() override;

    // The 100 ms refresh while page 18 is in front.
    void AggiornaVisualizzazioniMappe();
    // The dynamic-map box from message 2.
    void AggiornaSelezioni();
    void CaricaLingua();
    // Grid texts and colours from the tables given.
    void AggiornaColoraGridSamplePet(const QByteArray& tabella, QTableWidget* griglia);
    void AggiornaGridSampleGas(const QByteArray& tabella, QTableWidget* griglia);
    void ColoraGridSampleGas(const QByteArray& risultato, const QByteArray& istogramma, QTableWidget* griglia);
    void AggiornaRiempimentoBenzina(const QByteArray& tabella);
    void PreparaGriglieCampioni();
    // The hidden value switch (Ctrl+Shift+Alt+X).
    void InvertiMostraValori();

    // The operating cell (column, row) and the own colours under the marks.
    int Pos_x = 0;
    int Pos_y = -1;
    QColor Pos_c, Pos_p;
    bool MostraValori = true;
    // The colour of a marked cell (the grids' own background).
    static QColor ColoreMarca();
    // A cell carries the mark of the operating cell.
    bool CellaMarcata() const { return rigaMarcata >= 1; }

    QGroupBox* Frm;
    QCheckBox* ChkAbiltTara;
    QLabel *LblRiempi, *LblRiempimento, *ShpRiempimento;
    QPushButton* CmdCancBenz;
    QLabel *LblMapSamplePet, *LblMapSampleGas;
    QTableWidget *GrdMapSamplePet, *GrdMapSampleGas;
    QGroupBox* FrmSupport;
    QCheckBox* ChkSegno;

protected:
    void resizeEvent(QResizeEvent* evento) override;

private:
    void ClickCancBenz();
    // Clearing the petrol samples is offered only while an ECU answers.
    void AbilitaCancBenz();
    void Disponi();
    // The mark on, or off, the marked cell of a grid.
    void Marca(QTableWidget* griglia, QColor& proprio);
    void Smarca(QTableWidget* griglia, const QColor& proprio);
    void Evidenzia(QLabel* etichetta, bool opaco);

    QString testoDomanda;
    QByteArray copiaBenz, copiaGas, copiaRisult, copiaIsto;
    int rigaMarcata = -1, colonnaMarcata = -1; // grid cell of the marks (-1: none yet)
    bool inLayout = false;
};
