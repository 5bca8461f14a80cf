#pragma once
// The full correction map page: the ECU's correction map as one grid of 23
// injection-time rows by 24 rpm columns under their axis headers, where the
// fitter corrects the gas injection time cell by cell. Every edit takes the
// undo copy, changes the grid's texts, converts the whole grid into the map
// and posts the map write; the request dispatcher writes the changed chunks
// and reloads the grid from what the ECU then holds.
#include "ui/maps/PaginaGrigliaMappa.h"

class FrmMatrix : public PaginaGrigliaMappa {
    Q_OBJECT
public:
    explicit FrmMatrix(QWidget* parent = nullptr);
    ~FrmMatrix() override;

    // Grid set-up for a page (12: plain colours, headers fixed), then the
    // cells reloaded with the factor of now and the controls enabled.
    void CambiaTipoGriglia(int32_t idPagina);
    // Headers on the button face, data cells black on white, (1, 1) active.
    // The two colours are accepted and not used.
    void ColoraMatriceVuota(QTableWidget* Grd, uint32_t ForeClr = 0, uint32_t BackClr = 0);
    // Every cell of the grid is one map cell.
    void CaricaGrigliaInMatrice(QTableWidget* Grd, TipoMappa& MatX, int Fact) override;
    void CaricaMatriceInGriglia(QTableWidget* Grd, const TipoMappa& MatX, int Fact) override;
    void CaricaAssiInMatrice(QTableWidget* Grd, const TipoAsseRpm& rpm, const TipoAsseTinj& tinj);

    // The grid's own key-up.
    void GrdInj_KeyUp(int codice, int shift);
    void Form_Resize() override;
    // Operating cell, the two mode boxes, the correction step.
    void AggiornaCursMappa();

    GrigliaMatrice* GrdInj = nullptr;
    QLabel* ImgMat = nullptr;

private:
    void RegistraServizi();
    void Carica();
    void InserisciValore() override;
};
