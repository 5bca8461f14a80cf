#include "ui/maps/FrmMatrix.h"

#include "core/Globali.h"
#include "core/ModGlobFunct.h"
#include "core/Pagine.h"
#include "ui/maps/CelleMappa.h"
#include "ui/maps/LayoutMatrix.h"
#include "ui/shell/FrmEnterValue.h"
#include "ui/shell/Twips.h"

#include <QLabel>

namespace {

constexpr int RigheGriglia = 24;   // header row + 23 injection-time rows
constexpr int ColonneGriglia = 25; // header column + 24 rpm columns
constexpr int32_t PaginaMatrice = 12;

} // namespace

FrmMatrix::FrmMatrix(QWidget* parent) : PaginaGrigliaMappa(parent)
{
    setObjectName(QStringLiteral("FrmMatrix"));
    setWindowTitle(QStringLiteral("RPM"));
    // Every grid cell is a map cell: the cursor moves one cell a breakpoint.
    GrdInj = CreaControlliMappa(RigheGriglia, ColonneGriglia, "GrdInj", "(x10 rpm)", 1, 1);
    ImgMat = new QLabel(this);
    ImgMat->setObjectName(QStringLiteral("ImgMat"));
    QPixmap rosso(64, 64);
    rosso.fill(Qt::red);
    ImgMat->setPixmap(rosso);
    ImgMat->hide();
    Avvia();
    RegistraServizi();
    Carica();
}

FrmMatrix::~FrmMatrix()
{
    // The hooks point into this page.
    for (auto h : {&ServiziPagine::FrmMatrix_CaricaMatriceInGriglia, &ServiziPagine::FrmMatrix_CaricaGrigliaInMatrice,
                   &ServiziPagine::FrmMatrix_CaricaAssiInMatrice, &ServiziPagine::FrmMatrix_CambiaTipoGriglia,
                   &ServiziPagine::FrmMatrix_AggiornaUndo, &ServiziPagine::FrmMatrix_ReplaceUndo,
                   &ServiziPagine::FrmMatrix_AbilitaTasti, &ServiziPagine::FrmMatrix_ColoraMatriceVuota,
                   &ServiziPagine::FrmMatrix_CaricaLingua, &ServiziPagine::FrmMatrix_MappaSostituita,
                   &ServiziPagine::FrmMatrix_AggiornaCursMappa})
        Pagine.*h = nullptr;
    Pagine.FrmMatrix_VisualizzaPuntoMatrice = nullptr;
}

void FrmMatrix::RegistraServizi()
{
    // The dispatcher after a map write, the calibration after its result.
    Pagine.FrmMatrix_CaricaMatriceInGriglia = [this] {
        CaricaMatriceInGriglia(GrdInj, MappaCorrezione, FattoreMappa());
        MappaNota();
    };
    Pagine.FrmMatrix_CaricaGrigliaInMatrice = [this] { CaricaGrigliaInMatrice(GrdInj, MappaCorrezione, FattoreMappa()); };
    // The connection and the offline file load call this after replacing
    // map and axes while the page is in front: the cells follow the map too,
    // so the next edit never converts cells of a map no longer held. (The
    // grid always mirrors the map between edits, so for the other callers
    // the reload changes nothing.)
    Pagine.FrmMatrix_CaricaAssiInMatrice = [this] {
        CaricaAssiInMatrice(GrdInj, AsseRpm, AsseTinj);
        CaricaMatriceInGriglia(GrdInj, MappaCorrezione, FattoreMappa());
    };
    Pagine.FrmMatrix_CambiaTipoGriglia = [this] { CambiaTipoGriglia(SchedaCorrente); };
    Pagine.FrmMatrix_AggiornaUndo = [this] { AggiornaUndo(); };
    Pagine.FrmMatrix_ReplaceUndo = [this] { ReplaceUndo(); };
    Pagine.FrmMatrix_AbilitaTasti = [this] { AbilitaTasti(); };
    Pagine.FrmMatrix_ColoraMatriceVuota = [this] { ColoraMatriceVuota(GrdInj); };
    Pagine.FrmMatrix_CaricaLingua = [this] { CaricaLingua(); };
    Pagine.FrmMatrix_MappaSostituita = [this] { MappaSostituita(); };
    Pagine.FrmMatrix_AggiornaCursMappa = [this] { AggiornaCursMappa(); };
    Pagine.FrmMatrix_VisualizzaPuntoMatrice = [this](int32_t rw, int32_t cl) { VisualizzaPuntoMatrice(rw, cl); };
}

void FrmMatrix::AggiornaCursMappa() { AggiornaCursore(); }

void FrmMatrix::Carica()
{
    caselle->marca64 = false;
    GrdInj->setColumnCount(ColonneGriglia);
    GrdInj->setRowCount(RigheGriglia);
    MatSoglie[2] = 10;
    MatSoglie[3] = 17;
    UndoIniziale();
    CaricaLingua();
}

// --- public procedures -----------------------------------------------------------

void FrmMatrix::CambiaTipoGriglia(int32_t idPagina)
{
    if (idPagina == PaginaMatrice)
        ColoraMatriceVuota(GrdInj);
    CaricaMatriceInGriglia(GrdInj, MappaCorrezione, FattoreMappa());
    AbilitaTasti();
}

void FrmMatrix::ColoraMatriceVuota(QTableWidget* Grd, uint32_t, uint32_t)
{
    ColoraGriglia(Grd, Qt::black, Qt::white, true);
}

void FrmMatrix::CaricaGrigliaInMatrice(QTableWidget* Grd, TipoMappa& MatX, int Fact) { GrigliaInMappa(Grd, MatX, Fact); }

void FrmMatrix::CaricaAssiInMatrice(QTableWidget* Grd, const TipoAsseRpm& rpm, const TipoAsseTinj& tinj)
{
    AssiInGriglia(Grd, rpm, tinj);
}

void FrmMatrix::CaricaMatriceInGriglia(QTableWidget* Grd, const TipoMappa& MatX, int Fact)
{
    if (!Grd)
        return;
    Grd->setUpdatesEnabled(false);
    MappaInGriglia(Grd, MatX, Fact);
    Grd->setUpdatesEnabled(true);
}

// --- events ----------------------------------------------------------------------

void FrmMatrix::GrdInj_KeyUp(int codice, int shift) { TastoGrigliaSu(codice, shift); }

void FrmMatrix::InserisciValore()
{
    const std::optional<int32_t> tipo = ChiediOperazione();
    if (!tipo)
        return;
    if (*tipo != NessunaOperazione)
        ApplicaOperazione(*tipo, ValoreInserito, FattoreMappa());
    GrdInj->setFocus();
}

void FrmMatrix::Form_Resize()
{
    // The widest texts a cell can hold.
    const QString sep = QLocale().decimalPoint();
    const EsitoLayoutMatrix l = LayoutMatrix(Twips(width()), Twips(height()));
    Disponi(PostiPagina(l, l.GrdInj), {QStringLiteral("-64") + sep + QStringLiteral("5"), QStringLiteral("-128"),
                                       QStringLiteral("22") + sep + QStringLiteral("9")});
}
