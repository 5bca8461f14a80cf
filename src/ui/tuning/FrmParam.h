#pragma once
// The strategy parameters page (page 20): the low- and high-speed strategies
// with their speed windows and injection times, the dead times, the advanced
// panel of the maximum-duty and maximum-power limits, the strip of four
// strategy lamps and the hidden panel of the eight strategy flag bits.
//
// Every pick is written at once: a setting of the map parameter block as a
// copy of the block with one byte or bit changed (request 28), a setting of
// message 15 as one edit (request 54). The page never shows a setting the
// ECU does not hold: a pick that is refused (a request pending, the gas
// dead-time question answered No, a value that does not fit) shows the
// ECU's values again at once.
#include "ui/tuning/CalcoliParam.h"

#include <QStringList>
#include <QWidget>
#include <array>

class QButtonGroup;
class QCheckBox;
class QComboBox;
class QGroupBox;
class QLabel;
class QRadioButton;

class FrmParam : public QWidget {
    Q_OBJECT
public:
    explicit FrmParam(QWidget* parent = nullptr);
    ~FrmParam() override;

    // Fills every list from the scale-file lines (a section that appears
    // twice fills from its later occurrence; a missing one leaves its lists
    // empty), then the maximum-duty list and the generated lists.
    void RiempiCmbSwtch(const QStringList& righe);
    // Captions in the current language.
    void CaricaLingua();
    // Sets every control from the block and message 15 with the handlers
    // turned away.
    void AggiornaSelezioni();
    // The four lamps from the block, message 15 and message 1 (100 ms).
    void AggiornaStatoEcu_FrmParam();
    // The key-up of the page: F2 to the shared handler, the hidden panel chord.
    void TastoSu(int codice, int shift);

    // True while the refresh sets the controls: the handlers do nothing.
    bool AggiornamentoInCorso = false;
    // The dictionary entry of "[Frm_Param]" in the current language.
    int M = 0;
    // How many times a lamp's picture was changed (a redraw that changes
    // nothing costs nothing).
    int CambiImmagine = 0;

    // --- controls -----------------------------------------------------------
    QGroupBox *FrmVisual, *FrmAltiRPM, *FrmBassiRPM, *FrmParAdvanced, *frmFlag05;
    std::array<QRadioButton*, 3> optionHigh{}, optionLow{};
    std::array<QComboBox*, Param::NumeroListe> Liste{};
    QComboBox *cmbGiriMinimo, *cmbGiriA, *CmbNumIniettateRientro, *cmbGiriDa, *cmbGiriFine, *cmbTempoInjBen,
        *cmbValoreContr, *CmbTempoMortoBenz, *CmbTempoMortoGas, *cmb_maxduty_enter, *cmb_maxduty_time,
        *cmb_maxduty_isteresi, *cmb_maxp_isteresi_rpm, *cmb_maxp_isteresi_tinj;
    QLabel *lblGiriDaA, *lblTempoInjBen, *lblValoreContr, *lblGiriMinimo, *lblGiriA, *lblGiriDaFine,
        *LblTempoMortoGas, *LblTempoMortoBenz, *LblNumIniettateRientro, *lbl_maxduty_enter, *lbl_maxduty_time,
        *lbl_maxduty_isteresi, *lbl_maxp_isteresi_rpm, *lbl_maxp_isteresi_tinj;
    std::array<QLabel*, 4> ImgMaxMinCon{}, LblMaxMinCon{};
    QLabel *ImgOn, *ImgOff;
    std::array<QCheckBox*, 8> Check1{};

protected:
    void resizeEvent(QResizeEvent* evento) override;

private:
    void ClickOpzione(bool alta, int opzione);
    void ClickLista(Param::Lista l, int indice);
    void ClickMaxDuty(int indice);
    void ClickCasella(int indice);
    // The label of a list (for the refusal box).
    QLabel* Didascalia(Param::Lista l) const;
    // Posts the block with request 28; false when refused.
    bool ScriviBlocco(const TipoMatSoglie& blocco);
    // Posts one edit of message 15 with request 54; false when refused.
    bool PostaMessaggio15(const Modifica& m, const QString& voce, const QString& impostazione);
    // True while a pick must write nothing.
    bool Bloccato() const;
    void Disponi();
    // The flag panel where it hides no text of the page.
    void SpostaFlag05();

    QButtonGroup *gruppoAlto, *gruppoBasso;
};
