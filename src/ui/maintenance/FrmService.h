#pragma once
// The service window: the pop-up of page 21 over the general page. It shows
// the hours run on gas and on petrol and the time to the next service from
// message 2, lets the fitter choose the service interval and erase a counter.
// Every change is one edit of message 2 posted as a request; the window never
// talks to the ECU.
#include "maintenance/Manutenzione.h"
#include "ui/shell/PaginaPopup.h"

#include <QRect>
#include <array>
#include <cstdint>
#include <vector>

class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;

// Where the controls go, in twips inside the window's content area for a
// window of W × H twips (outer size). The rows are the heading, gas, petrol,
// service interval and time to service; each row has a label, a box (the
// list in the interval row) and an erase button (none in the interval row).
struct LayoutFrmService {
    QRect titolo;
    std::array<QRect, 4> etichette;
    std::array<QRect, 4> caselle;
    std::array<QRect, 4> pulsanti; // empty for the interval row
};
LayoutFrmService CalcolaLayoutFrmService(int larghezza, int altezza);
// The window's width (twips, outer) for captions `larghezzaEtichette` twips
// wide: the designed 7245 twips, or more where the captions need it.
int LarghezzaFrmService(int larghezzaEtichette);

class FrmService : public PaginaPopup {
    Q_OBJECT
public:
    explicit FrmService(QWidget* parent = nullptr);
    ~FrmService() override;

    void CaricaLingua();
    // Fills the interval list from the scale file's lines.
    void RiempiCmbSwtch(const QStringList& righe);
    // Shows the counters; tutto also selects the interval in the list.
    void AggiornaVisualizzazioni(bool tutto);

    void CmbService_Click(int indice);
    void CmdTGas_Click();
    void CmdTPetrol_Click();
    void CmdToService_Click();

    QLabel* LblTitolo = nullptr;
    QLabel* LblTGas = nullptr;
    QLineEdit* TxtTGas = nullptr;
    QPushButton* CmdTGas = nullptr;
    QLabel* LblTPetrol = nullptr;
    QLineEdit* TxtTPetrol = nullptr;
    QPushButton* CmdTPetrol = nullptr;
    QLabel* LblService = nullptr;
    QComboBox* CmbService = nullptr;
    QLabel* LblToService = nullptr;
    QLineEdit* TxtToService = nullptr;
    QPushButton* CmdToService = nullptr;

    bool BloccoClickService = false;
    // The hours of each list item (item 0: no interval).
    const std::vector<int32_t>& OreVoci() const { return oreVoci; }
    // The time-to-service box is orange now (overdue, blinking).
    bool SfondoArancione() const { return arancione; }

protected:
    bool QueryUnload(bool daUtente) override;
    void showEvent(QShowEvent* evento) override;
    void resizeEvent(QResizeEvent* evento) override;

private:
    void RegistraServizi();
    void Disponi();
    void SelezionaIntervallo();
    // Asks for confirmation and posts the erase (nothing while a request is pending).
    void Cancella(Contatore contatore);
    void SfondoAlServizio(bool arancio);
    // The erase refused: no ECU answers.
    void NessunaEcu();
    void AbilitaPulsanti();

    std::vector<int32_t> oreVoci;
    bool arancione = false;
};
