#pragma once
// The injector pop-up (page 3): one row per injector with its live petrol and
// gas times, its offset (a scroll bar of 64 µs steps and a reset button), its
// group box and its mode list; under the rows the sensitivity slider; a
// hidden drive panel; a marker beside the second bank. Every change is posted
// at once as a request; the rows follow the ECU through a re-read of message
// 3 every 2 seconds while the page is current.
#include "ui/setup/LayoutInjSet.h"
#include "ui/shell/PaginaPopup.h"

#include <QString>
#include <array>
#include <cstdint>
#include <optional>

class QCheckBox;
class QComboBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QScrollBar;
class QSlider;

// The dictionary section of the pop-up.
inline const QString MarcatoreInjSet = QStringLiteral("[Frm_InjSet]");
// Dictionary entry of the refused petrol-test mode (the ECU is not on gas).
inline constexpr int VoceModoSoloAGas = 22;
// Interval of the re-read of message 3 (µs).
inline constexpr double IntervalloRiletturaBlocco3_usec = 2'000'000;

class FrmInjSetPopUp : public PaginaPopup {
    Q_OBJECT
public:
    explicit FrmInjSetPopUp(QWidget* parent = nullptr);
    ~FrmInjSetPopUp() override;

    // The 100 ms display timer on page 3: live times, offsets and state codes.
    void AggiornaTempiInj();
    // Sets the controls from the message values (tutte: also the drive panel
    // and the slider). The edit handlers are quiet meanwhile.
    void AggiornaSelezioni(bool tutte);
    void MostraParametriInj(bool visibili);
    void CaricaLingua();
    // The 100 ms timer on page 3, after the live times: the 2-second re-read
    // of message 3, otherwise the slider's pending value.
    void RichiediAggiornamentoBlocco3();
    // The layout (the resize event runs it).
    void Form_Resize();
    // The window's key-up: the drive-panel chord, then F2.
    void TastoSu(int codice, int shift);

    // Controls, one of each per row (row i is injector i + 1).
    std::array<QLabel*, RigheInjSet> LblInj{};
    std::array<QLabel*, RigheInjSet> LblTimeBenz{};
    std::array<QLabel*, RigheInjSet> LblTimeGas{};
    std::array<QLabel*, RigheInjSet> LblTimeCor{};
    std::array<QScrollBar*, RigheInjSet> HScrTime{};
    std::array<QCheckBox*, RigheInjSet> ChkBank{};
    std::array<QPushButton*, RigheInjSet> CmdDefaultTime{};
    std::array<QComboBox*, RigheInjSet> CmbSelecT{};
    std::array<QLabel*, RigheInjSet> LblStatoInj{};
    QLabel *LblInjNum = nullptr, *LblTimeB = nullptr, *LblTimeG = nullptr, *LblEnricht = nullptr,
           *LblInjSet = nullptr;
    QLabel *LblBadBit = nullptr, *LblBadBit_Val = nullptr;
    QSlider* SldBadBit = nullptr;
    QLabel* ImgFlag = nullptr;
    QGroupBox* FrmPilotaggioInj = nullptr;
    QLineEdit *TxtMinTimePPG = nullptr, *TxtPwmOff = nullptr, *TxtPwmOn = nullptr;
    QLabel *LblMinTimePPG = nullptr, *LblPwmOff = nullptr, *LblPwmOn = nullptr;

    // Set while the refresh, the layout or the mode handler runs.
    bool AggiornamentoInCorso = false;
    std::array<int32_t, RigheInjSet> UltimoModo{};
    std::array<std::optional<int32_t>, RigheInjSet> UltimoOffset{};
    double ProssimaLettura = 0;
    // The slider was moved by the user and its value is not sent yet.
    bool SliderDaInviare() const { return marcaSlider; }
    // The mode names of list items 0, 1 and 2 as the captions last read them.
    std::array<QString, 3> NomiModi;
    // Layouts run so far (tests see whether a refresh laid the window out).
    int Disposizioni = 0;

protected:
    void resizeEvent(QResizeEvent* evento) override;
    bool eventFilter(QObject* oggetto, QEvent* evento) override;

private:
    // The state codes show with the drive panel, beside the rows shown.
    void MostraStatiInj();
    void CreaControlli();
    void RegistraServizi();
    void Carica();
    void HScrTime_Change(int i, int passi);
    void CmdDefaultTime_Click(int i);
    void ChkBank_Click(int i);
    void CmbSelecT_Click(int i, int voce);
    void SldBadBit_Change(int valore);
    void MarcaSlider();
    // Posts the offset (µs) of row i and of the rows grouped with it.
    void ScriviOffset(int i, int32_t microsecondi);
    bool GuardiaModifiche() const;
    double PuntiPagina() const;
    // Captions and list items that would be cut get smaller type.
    void AdattaTesti();
    void PosizionaImgFlag();
    void ColoraOffset(int i);
    int RigheMostrate() const;
    int Cilindri() const;

    bool marcaSlider = false;
    int statoMarca = -1;          // class of the communication state when the slider was marked
    bool scritturaInAttesa = false; // an offset/slider write of ours is pending
    bool aggiornataDopoScrittura = false;
    int righeDisposte = -1;       // rows shown at the last layout
};
