#pragma once
// The full correction map page: the ECU's correction map as one grid of 23
// injection-time rows by 24 rpm columns under their axis headers, where the
// fitter corrects the gas injection time cell by cell. Every edit takes the
// undo copy, changes the grid's texts, converts the whole grid into the map
// and posts the map write; the request dispatcher writes the changed chunks
// and reloads the grid from what the ECU then holds.
#include "ecu/Assi.h"
#include "ecu/Mappa.h"

#include <QTableWidget>
#include <QWidget>
#include <cstdint>
#include <memory>

class QCheckBox;
class QFrame;
class QLabel;
class QPushButton;
#include "ui/maps/PuntoOperativo.h"

// The map grid: row 0 and column 0 are fixed headers that the cursor, the
// mouse and the selection never enter; blocks of data cells are selected by
// mouse and keyboard; the selection stays highlighted without the focus.
class GrigliaMatrice : public QTableWidget {
    Q_OBJECT
public:
    explicit GrigliaMatrice(int righe, int colonne, QWidget* parent = nullptr);
    void selectAll() override;

protected:
    QModelIndex moveCursor(CursorAction azione, Qt::KeyboardModifiers modificatori) override;
    void mousePressEvent(QMouseEvent* evento) override;
    void mouseMoveEvent(QMouseEvent* evento) override;
    void keyPressEvent(QKeyEvent* evento) override;

private:
    QPoint DentroDati(QPoint p) const;
};

class FrmMatrix : public QWidget {
    Q_OBJECT
public:
    explicit FrmMatrix(QWidget* parent = nullptr);
    ~FrmMatrix() override;

    // Grid set-up for a page (12: plain colours, headers fixed), then the
    // cells reloaded with the factor of now and the controls enabled.
    void CambiaTipoGriglia(int32_t idPagina);
    // Tooltips in the current language.
    void CaricaLingua();
    // Headers on the button face, data cells black on white, (1, 1) active.
    // The two colours are accepted and not used.
    void ColoraMatriceVuota(QTableWidget* Grd, uint32_t ForeClr = 0, uint32_t BackClr = 0);
    void CaricaGrigliaInMatrice(QTableWidget* Grd, TipoMappa& MatX, int Fact);
    void ModificaValoriGrigliaLibera(QTableWidget* Grd, int32_t TpyO, float Value, int Fact);
    // The undo copy of the map (both map pages share it); Undo is offered.
    void AggiornaUndo();
    // Undo: controls disabled, map and copy exchanged, the write posted.
    void ReplaceUndo();
    // After a request: step buttons and grid enabled, Undo when offered, the
    // focus back to the step button that was pressed (to step-down after Undo).
    void AbilitaTasti();
    void CaricaAssiInMatrice(QTableWidget* Grd, const TipoAsseRpm& rpm, const TipoAsseTinj& tinj);
    void CaricaMatriceInGriglia(QTableWidget* Grd, const TipoMappa& MatX, int Fact);
    // Ctrl+V in the grid.
    void IncollaBloccoGriglia();
    // The map was replaced by a read from the ECU or a file: the cells show
    // it, and Undo is withdrawn (its copy belongs to another map).
    void MappaSostituita();

    // The window's key-up (every key; F2 acts) and the grid's own.
    void TastoSu(int codice, int shift);
    void GrdInj_KeyUp(int codice, int shift);
    void Form_Resize();

    GrigliaMatrice* GrdInj = nullptr;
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
    QLabel* ImgMat = nullptr;

    // -1 while the page itself sets ChkSIM or Chk64.
    int16_t BloccaEventsChk = 0;
    std::unique_ptr<CursoreMappa> cursore;
    std::unique_ptr<CaselleModoMappa> caselle;

    // Operating cell, the two mode boxes, the correction step.
    void AggiornaCursMappa();
    // The live bar (the two arguments are not used).
    void VisualizzaPuntoMatrice(int32_t rw, int32_t cl);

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
    // Posts the map write; when the slot was taken meanwhile, the edit is
    // taken back (map from the undo copy, grid reloaded).
    void ScriviOAnnulla();

    // Undo is offered while the map is the one this page last showed after
    // a write or an edit: a map read since (the connection, a file load)
    // withdraws it, whoever reloaded the cells.
    bool UndoValido() const;
    void MappaNota();

    bool inLayout = false;
    TipoMappa mappaNota;
};
