#pragma once
// The simplified correction map page: the map as 12 injection-time by 8 rpm
// samples on light green. Every edit takes the undo copy, changes the sample
// texts, expands the samples into the whole map and posts the map write, so
// the ECU always receives a complete map; the dispatcher reloads the samples
// from what the ECU then holds.
#include "ui/maps/PaginaGrigliaMappa.h"

// Divisors of the operating point for this page's cells: 24 rpm breakpoints
// over 8 columns, 23 injection-time breakpoints over 12 rows (rounded).
inline int32_t PassoGrigliaRpm = 3;
inline int32_t PassoGrigliaTinj = 2;

class FrmMatSim : public PaginaGrigliaMappa {
    Q_OBJECT
public:
    explicit FrmMatSim(QWidget* parent = nullptr);
    ~FrmMatSim() override;

    // Paint, reload the samples with the factor of now, enable the controls
    // (the same for any page id).
    void CambiaTipoGriglia(int32_t idPagina);
    // Headers on the button face, data cells in the two colours, (1, 1) active.
    void ColoraMatriceVuota(QTableWidget* Grd, const QColor& ForeClr, const QColor& BackClr);
    // The samples are expanded into the whole map, and read back from it.
    void CaricaGrigliaInMatrice(QTableWidget* Grd, TipoMappa& MatX, int Fact) override;
    void CaricaMatriceInGriglia(QTableWidget* Grd, const TipoMappa& MatX, int Fact) override;
    void CaricaAssiInMatrice(QTableWidget* Grd, const TipoAsseRpm& rpm, const TipoAsseTinj& tinj);
    // Operating cell, the two mode boxes, the correction step.
    void AggiornaCursMappaSmall();

    void GrdSmall_KeyUp(int codice, int shift);
    void Form_Resize() override;

    GrigliaMatrice* GrdSmall = nullptr;

private:
    void RegistraServizi();
    void Carica();
    void PreparaPasso(int verso) override;
    void InserisciValore() override;
};
