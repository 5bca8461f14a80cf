#pragma once
// The gas-level sensor pop-up (page 4): the four tank-level thresholds of the
// sensor type chosen on the setup page, set by bar, by the type's defaults,
// or from the live reading ("tank full now", "reserve now"), shown against
// the live reading with a lamp per row and the reserve marker. Every change
// is written at once as an edit of message 3 (request 7).
#include "ui/shell/PaginaPopup.h"

#include <array>

class QGroupBox;
class QLabel;
class QPushButton;
class QScrollBar;

// The reserve marker: a small rounded red frame, filled while it shows.
class ShapeRiserva : public QWidget {
    Q_OBJECT
public:
    explicit ShapeRiserva(QWidget* parent = nullptr);
    void ImpostaPieno(bool pieno);
    bool Pieno() const { return pieno; }

protected:
    void paintEvent(QPaintEvent* evento) override;

private:
    bool pieno = false;
};

class FrmLevelPopUp : public PaginaPopup {
    Q_OBJECT
public:
    explicit FrmLevelPopUp(QWidget* parent = nullptr);
    ~FrmLevelPopUp() override;

    // Thresholds into the rows, by the direction of the sensor type found by
    // message 3 field 25.
    void CaricaSoglieLivello();
    // Live readings, lamps and reserve marker (every 100 ms on page 4).
    void CaricaLivelliAttuale();
    // Captions and the two button texts in the current language.
    void CaricaLingua();

    // True while the rows are being set by the program (or a bar's own write
    // runs): bars and buttons then ignore the user.
    bool AggiornamentoInCorso = false;

    QGroupBox* FrmLevel = nullptr;
    std::array<QLabel*, 4> LblLevel{};
    std::array<QScrollBar*, 4> HScrLevel{};
    std::array<QLabel*, 4> LblLevelVal{};
    ShapeRiserva* ShpRiserva = nullptr;
    QPushButton* CmdMinimo = nullptr;
    QPushButton* CmdLevDef = nullptr;
    QPushButton* CmdMassimo = nullptr;
    QLabel* LblValFisLevelNoFil = nullptr;
    QLabel* LblSensValNoFiltrato = nullptr;
    QLabel* LblValFisLevel = nullptr;
    QLabel* LblSensValFiltrato = nullptr;
    // Shown instead of working rows when the ECU's sensor code is no known type.
    QLabel* LblTipoSconosciuto = nullptr;

protected:
    void showEvent(QShowEvent* evento) override;

private:
    void HScrLevel_Change(int indice);
    void CmdLevDef_Click();
    void CmdMassimo_Click();
    void CmdMinimo_Click();
    void ScriviParametri(const std::array<int32_t, 6>& valori);
    bool Occupato() const;
    void Abilita(bool abilitato);
    // The buttons that read the car enabled while an ECU answers (and the
    // sensor type is known), greyed otherwise.
    void AbilitaLettura();
    // True while an ECU answers; otherwise the refusal is said and the
    // buttons greyed.
    bool LetturaDellEcu();
    void AccendiSpia(QLabel* etichetta, bool accesa);

    // A bar's write posted and not yet ended, and whether the rows have been
    // set from message 3 since it was posted: a write that ends without that
    // refresh was refused, and the rows go back to what the ECU holds.
    bool tipoNoto = true; // the sensor type is in the table: the buttons can write
    bool scritturaInAttesa = false;
    bool aggiornataDopoScrittura = false;
};
