#pragma once
// The map axis editor: a modal window over a map page in which the fitter
// moves the map's rpm and injection-time breakpoints, by picking key
// breakpoints from lists (the others are interpolated), by typing into the
// two-column grid, or by spreading a column evenly. It edits copies: the
// program's axes and vectors change only at OK, which posts the axis write;
// Cancel leaves everything as it was. Built afresh at each opening.
#include "ui/maps/CalcoliAssi.h"

#include <QDialog>
#include <QTableWidget>
#include <array>
#include <functional>

class QComboBox;
class QKeyEvent;
class QLabel;
class QPushButton;

// The grid edits nothing itself: the window's handlers see every key first
// (true = handled) and change the cells.
class GrigliaAssi : public QTableWidget {
    Q_OBJECT
public:
    explicit GrigliaAssi(QWidget* parent = nullptr);
    std::function<bool(QKeyEvent*)> premuto;
    std::function<bool(QKeyEvent*)> rilasciato;

protected:
    void keyPressEvent(QKeyEvent* evento) override;
    void keyReleaseEvent(QKeyEvent* evento) override;
};

class FrmChangeAxis : public QDialog {
    Q_OBJECT
public:
    explicit FrmChangeAxis(QWidget* parent = nullptr);

    GrigliaAssi* MSFGAssi = nullptr;
    QPushButton* CmdOk = nullptr;
    QPushButton* CmdDefault = nullptr;
    QPushButton* CmdAnnulla = nullptr;
    QPushButton* CmdAutoscaleY = nullptr; // injection-time column
    QPushButton* CmdAutoscaleX = nullptr; // rpm column
    QLabel* lblrpm = nullptr;
    QLabel* lbltnj = nullptr;
    std::array<QComboBox*, PuntatoriRpm.size()> CmbRPM{};
    std::array<QComboBox*, PuntatoriTinj.size()> CmbTINJ{};

    // The editor's copies and the grid's texts.
    const ModelloAssi& Modello() const { return modello; }
    // The grid cell of a model row (1..24) and column.
    QTableWidgetItem* Cella(int riga, int colonna) const;

private:
    void InizializzaGrafica();
    void RiempiLeCombo();
    void CaricaLingua();
    // Captions too long for their boxes at the design size take a smaller one.
    void AdattaTesti();
    void InizializzaDati(const TipoAsseRpm& rpm, const TipoAsseTinj& tinj);
    void CaricaComboAssi();
    void Ridisegna();
    void ColoraCelle();

    void CmbRPM_Click(int indice);
    void CmbTINJ_Click(int indice);
    void CmdOk_Click();
    void CmdDefault_Click();
    void CmdAutoscale_Click(int alto, int colonna);
    // True when the spacing check failed (its report has been shown).
    bool ControllaSpaziatura();
    // True when the user answered Yes and the column was spread.
    bool AdattaScala(int alto, int colonna);
    // OK's steps after the first one; false when the window stays open.
    bool Conferma();

    bool MSFGAssi_KeyPress(QKeyEvent* evento);
    bool MSFGAssi_KeyUp(QKeyEvent* evento);
    void MSFGAssi_LeaveCell(int riga, int colonna);
    void MSFGAssi_EnterCell(int riga, int colonna);
    int RigaCorrente() const;
    int ColonnaCorrente() const;
    void AggiornaCella(int riga, int colonna);
    void MostraRifiuto();

    ModelloAssi modello;
    bool CaricamentoCombo = false;
};

// Click of a map page's axis button: opens the editor modally over `pagina`
// when no request is pending; otherwise nothing.
void ApriEditorAssi(QWidget* pagina);
