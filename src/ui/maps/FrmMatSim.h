#pragma once
// The simplified correction map page: the map as 12 injection-time by 8 rpm
// samples on light green. Every edit takes the undo copy, changes the sample
// texts, expands the samples into the whole map and posts the map write, so
// the ECU always receives a complete map; the dispatcher reloads the samples
// from what the ECU then holds.
#include "ecu/Assi.h"
#include "ecu/Mappa.h"

#include <QWidget>
#include <cstdint>
#include <memory>

class QCheckBox;
class QFrame;
class QLabel;
class QPushButton;
class QTableWidget;
class GrigliaMatrice;
#include "ui/maps/PuntoOperativo.h"

// Divisors of the operating point for this page's cells: 24 rpm breakpoints
// over 8 columns, 23 injection-time breakpoints over 12 rows (rounded).
inline int32_t PassoGrigliaRpm = 3;
inline int32_t PassoGrigliaTinj = 2;

class FrmMatSim : public QWidget {
    Q_OBJECT
public:
    explicit FrmMatSim(QWidget* parent = nullptr);
    ~FrmMatSim() override;

    // Paint, reload the samples with the factor of now, enable the controls
    // (the same for any page id).
    void CambiaTipoGriglia(int32_t idPagina);
    void CaricaLingua();
    // Headers on the button face, data cells in the two colours, (1, 1) active.
    void ColoraMatriceVuota(QTableWidget* Grd, const QColor& ForeClr, const QColor& BackClr);
    void CaricaGrigliaInMatrice(QTableWidget* Grd, TipoMappa& MatX, int Fact);
    void ModificaValoriGrigliaLibera(QTableWidget* Grd, int32_t TpyO, float Value, int Fact);
    void AggiornaUndo();
    void ReplaceUndo();
    // The live bar (the two arguments are not used).
    void VisualizzaPuntoMatrice(int32_t rw, int32_t cl);
    void AbilitaTasti();
    void CaricaAssiInMatrice(QTableWidget* Grd, const TipoAsseRpm& rpm, const TipoAsseTinj& tinj);
    void CaricaMatriceInGriglia(QTableWidget* Grd, const TipoMappa& MatX, int Fact);
    // Operating cell, the two mode boxes, the correction step.
    void AggiornaCursMappaSmall();
    void IncollaBloccoGriglia();
    void MappaSostituita();

    void TastoSu(int codice, int shift);
    void GrdSmall_KeyUp(int codice, int shift);
    void Form_Resize();

    GrigliaMatrice* GrdSmall = nullptr;
    QPushButton* CmdSwictMap = nullptr;
    QPushButton* CmdTableComp = nullptr;
    QPushButton* CmdDw = nullptr;
    QPushButton* CmdUp = nullptr;
    QPushButton* CmdUndo = nullptr;
    PannelloBarraCorrezione* PctCorr = nullptr;
    QCheckBox* ChkSIM = nullptr;
    QCheckBox* Chk64 = nullptr;
    QPushButton* CmdChgAxis = nullptr;
    QLabel* Lblms = nullptr;
    QLabel* LblRpm = nullptr;
    QFrame* Shape1 = nullptr;

    int16_t BloccaEventsChk = 0;
    std::unique_ptr<CursoreMappa> cursore;
    std::unique_ptr<CaselleModoMappa> caselle;

protected:
    void resizeEvent(QResizeEvent* evento) override;
    bool eventFilter(QObject* oggetto, QEvent* evento) override;

private:
    void CreaControlli();
    void RegistraServizi();
    void Carica();
    void CmdPasso_Click(QPushButton* pulsante, int verso);
    void CmdUndo_Click();
    void InserisciValore();
    void DisabilitaModifica();
    void ScriviOAnnulla();
    bool UndoValido() const;
    void MappaNota();

    bool inLayout = false;
    TipoMappa mappaNota;
};
