#pragma once
// The injection-sequence pop-up (page 22): which gas output follows each
// cylinder (message 15 fields 6..13), set by hand, reset to the plain order,
// or built from the firing order the ECU measures (Acquire), with the last
// measured order and its outcome beside it. Keeps the setup page's
// advanced-sequence box in step.
#include "ui/shell/PaginaPopup.h"

#include <array>

// Entry of the "[Testi]" section: the outcome line while no firing order
// was measured in this connection.
inline constexpr int VoceNessunaMisura = 52;

class QCheckBox;
class QComboBox;
class QFrame;
class QLabel;
class QPushButton;

class FrmSeqInj : public PaginaPopup {
    Q_OBJECT
public:
    explicit FrmSeqInj(QWidget* parent = nullptr);
    ~FrmSeqInj() override;

    // Shows the sequence; with tutto the eight lists are filled again and
    // the rows of the cylinder count shown.
    void AggiornaSelezioni(bool tutto);
    // Captions in the current language.
    void CaricaLingua();
    // The display refresh: Acquire and Reset offered only while an ECU
    // answers; the outcome drawn again when a measurement of this
    // connection came or went.
    void AggiornaComandi();
    // True when the sequence is advanced; sets chkanticipato to match.
    bool SonoAnticipato();

    // The text shown when a measured order cannot be used.
    QString STR_IMPOSSIBILE;
    // Dictionary index of the page's section marker.
    int SeqOffsetLingua = 0;
    bool AggiornamentoInCorso = false;

    QCheckBox* chkanticipato = nullptr;
    QLabel* LblSequenza = nullptr;
    QPushButton* CmdAcquire = nullptr;
    QPushButton* CmdResetSeq = nullptr;
    QFrame* Line1 = nullptr;
    QFrame* Line2 = nullptr;
    QFrame* Shape1 = nullptr;
    QLabel* LblInjBenz = nullptr;
    QLabel* LblOutGasTitolo = nullptr;
    std::array<QLabel*, 8> LblNInjB{};
    std::array<QComboBox*, 8> CmbNInj{};

protected:
    void showEvent(QShowEvent* evento) override;

private:
    void CmbNInj_Click(int indice);
    void CmdAcquire_Click();
    void CmdResetSeq_Click();
    void chkanticipato_Click();
    void MostraStatoSuConfigurazione(bool anticipato);
    QString Messaggio(int offset) const;
    void PosizionaTitoli();
    void AdattaCarattereSequenza();
    // True while an ECU answers; otherwise the refusal is said and both
    // buttons greyed.
    bool EcuRisponde();

    // The outcome shown is that of a measurement of this connection.
    bool misurato = false;
};
