#pragma once
// The line page: in line mode the ECU's correction is a nine-point line of
// gas injection time over petrol injection time. The page draws the line on
// a chart with its straight reference line, the live operating point as a
// trail with the petrol reference bar and the band below the minimum gas
// opening, and the point table with slope, offset, dead time and minimum
// opening. Its move buttons change the model in memory and a series of
// presses is written once, shortly after the last release.
#include "ui/maps/GraficoRetta.h"
#include "ui/maps/LineaRetta.h"
#include "ui/maps/ScritturaRitardata.h"

#include <QTimer>
#include <QWidget>
#include <array>
#include <cstdint>
#include <functional>
#include <utility>
#include <vector>

class QComboBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPushButton;

class FrmRetta : public QWidget {
    Q_OBJECT
public:
    explicit FrmRetta(QWidget* parent = nullptr);
    ~FrmRetta() override;

    // --- texts, layout, drawing
    void CaricaLingua();
    void RiempiCmbTempi(const QStringList& righe);
    void InizVarMod();
    void DisegnaAssiMod();
    // Cinema: the moved labels and segments come back one by one, 40 ms
    // apart (17 steps), on a timer; a redraw meanwhile ends the animation.
    void PlottaMatricePuntiMod(bool cinema);
    void PlottaRettaRiferimentoMod();
    void AggiornaStatoPuntoMod();
    void Ridisponi_TabMod();
    void DisponiZonaDiMinimaAperura();
    void VisualizzaPuntoInjTimeMod();
    // --- the model from the table (every map read, the reset)
    void CalcolaPuntiDaTabellaCorrezioni();
    // --- selection, held in the label colours
    int GetSelPunto() const;
    void SelezionaPuntoMod(int punto);
    void DeselezionaPuntiMod();
    void SelezionaRetta(QLineEdit* casella);
    bool AnimazioneInCorso() const { return animazione.isActive(); }
    bool PausaPassoInCorso() const { return pausaPasso.isActive(); }

    // --- controls
    GraficoRetta* FrmMod = nullptr;
    QLineEdit* TxtGasMod = nullptr;
    QLineEdit* TxtPetrolMod = nullptr;
    QLineEdit* Text1 = nullptr;
    QGroupBox* FrmModPnt = nullptr;
    QPushButton* CmdModOpen = nullptr;
    QPushButton* CmdModSave = nullptr;
    QLabel* LblPlace = nullptr;
    QLabel* LblMul = nullptr;
    std::array<QLabel*, 8> LblXPos{};
    std::array<QLineEdit*, 8> TxtXPos{};
    std::array<QLineEdit*, 8> TxtYPos{};
    QPushButton* CmdUp = nullptr;
    QPushButton* CmdDown = nullptr;
    QPushButton* CmdRight = nullptr;
    QPushButton* CmdLeft = nullptr;
    QPushButton* CmdResetLine = nullptr;
    QPushButton* CmdSwictMap = nullptr;
    QPushButton* CmdTableComp = nullptr;
    QGroupBox* FrmModLine = nullptr;
    QLabel* LblAlfa = nullptr;
    QLabel* LblOffset = nullptr;
    QLineEdit* TxtALfaPos = nullptr;
    QLineEdit* TxtOffsetPos = nullptr;
    QPushButton* CmdAlfaUp = nullptr;
    QPushButton* CmdAlfaDown = nullptr;
    QPushButton* CmdOffsetUp = nullptr;
    QPushButton* CmdOffsetDown = nullptr;
    QPushButton* CmdReset = nullptr;
    QLabel* LblTDead = nullptr;
    QLabel* LblMinOn = nullptr;
    QComboBox* CmbTempoMortoGas = nullptr;
    QComboBox* CmbMinOn = nullptr;
    QTimer* Timer1 = nullptr;

    ScieRetta scia;
    ScritturaRitardata scrittura;

    // Button handlers (reached through the controls; public for the tests).
    void Premi(Mossa mossa);
    void Rilascia();
    void Timer1_Timer();
    void CmdReset_Click();
    void CmdResetLine_Click();
    void CmdSwictMap_Click();
    void CmdModOpen_Click();
    void CmdModSave_Click();
    void TastoSu(int codice, int shift);
    // The archive dialog, shown modally (tests put their own choice here).
    std::function<void()> MostraArchivio;

protected:
    void resizeEvent(QResizeEvent* evento) override;
    bool eventFilter(QObject* oggetto, QEvent* evento) override;

private:
    void CreaControlli();
    void RegistraServizi();
    void Carica();
    void PassoAnimazione();
    void ApplicaCaratteri();
    double TempoMortoMs() const;
    void Mostra(int elemento);
    // The new line drawn animated, its table, no selection, the straight line.
    void DisegnaNuovaRetta();
    // A reset's line write: `nuovaRetta` (the new line) only when the slot
    // takes the request, then the frames rest until it is written; the
    // fitter is told when the slot was taken.
    void ScriviRettaNuova(const std::function<void()>& nuovaRetta);

    std::vector<std::pair<QPushButton*, Mossa>> mossePulsanti; // the eight move buttons
    QTimer animazione;
    int passoAnimazione = 0;
    // Items hidden by a draw, waiting to be shown again: 0..8 labels, 9..16 segments.
    std::array<bool, 17> nascosti{};
    QTimer pausaPasso; // the step pause after each step made (single shot)
    bool inLayout = false;
};
