/*
 * Shows the correction map as a coarse grid of samples, one row per two injection-time breakpoints
 * and one column per three rpm breakpoints, plus header row and column. The constructor fixes the
 * step divisors, builds the grid, then registers lambdas in the global `Pagine` table. Through
 * them other code reloads the samples from `MappaCorrezione`, the axes, the colours, the enabled
 * state and the language of this page. Because each lambda captures `this`, the destructor clears
 * every hook. Value entry reloads the samples from the map before applying the chosen operation.
 */
#include "ui/maps/FrmMatSim.h"

#include "core/Globali.h"
#include "core/ModGlobFunct.h"
#include "core/Pagine.h"
#include "cycle/Richieste.h"
#include "ui/maps/CampioniMappa.h"
#include "ui/maps/CelleMappa.h"
#include "ui/shell/FrmEnterValue.h"
#include "ui/shell/Twips.h"

#include <QPushButton>

namespace {

constexpr int RigheGriglia = 13;  // header row + 12 injection-time samples
constexpr int ColonneGriglia = 9; // header column + 8 rpm samples
// Page id compared with `SchedaCorrente` to decide where the focus goes after value entry.
constexpr int32_t PaginaMatriceSemplice = 23;
const QColor VerdeChiaro(192, 255, 192);

} // namespace

FrmMatSim::FrmMatSim(QWidget* parent) : PaginaGrigliaMappa(parent)
{
    setObjectName(QStringLiteral("FrmMatSim"));
    // 24 rpm breakpoints over 8 columns gives 3 per column; both steps are set before
    // `CreaControlliMappa` receives them.
    PassoGrigliaRpm = 24 / 8;
    PassoGrigliaTinj = 2; // 23 / 12 = 1.92, rounded
    QFont f = font();
    f.setPointSizeF(8.25);
    f.setBold(true);
    setFont(f);
    GrdSmall = CreaControlliMappa(RigheGriglia, ColonneGriglia, "GrdSmall", "(rpm)", PassoGrigliaRpm, PassoGrigliaTinj);
    CmdTableComp->setToolTip(QStringLiteral("TABLES"));
    Avvia();
    RegistraServizi();
    Carica();
}

FrmMatSim::~FrmMatSim()
{
    // Each hook holds a lambda capturing this page, so all are cleared before it is destroyed.
    for (auto h : {&ServiziPagine::FrmMatSim_CaricaMatriceInGriglia, &ServiziPagine::FrmMatSim_CaricaAssiInMatrice,
                   &ServiziPagine::FrmMatSim_CambiaTipoGriglia, &ServiziPagine::FrmMatSim_AggiornaCursMappaSmall,
                   &ServiziPagine::FrmMatSim_AbilitaTasti, &ServiziPagine::FrmMatSim_CaricaLingua,
                   &ServiziPagine::FrmMatSim_MappaSostituita})
        Pagine.*h = nullptr;
    // Cleared on its own because its two-argument signature differs from the other hooks' type.
    Pagine.FrmMatSim_VisualizzaPuntoMatrice = nullptr;
}

void FrmMatSim::RegistraServizi()
{
    // After the reload the page marks the map as known.
    Pagine.FrmMatSim_CaricaMatriceInGriglia = [this] {
        CaricaMatriceInGriglia(GrdSmall, MappaCorrezione, FattoreMappa());
        MappaNota();
    };
    Pagine.FrmMatSim_CaricaAssiInMatrice = [this] { CaricaAssiInMatrice(GrdSmall, AsseRpm, AsseTinj); };
    // The current page id is passed, but `CambiaTipoGriglia` acts the same for any id.
    Pagine.FrmMatSim_CambiaTipoGriglia = [this] { CambiaTipoGriglia(SchedaCorrente); };
    Pagine.FrmMatSim_AggiornaCursMappaSmall = [this] { AggiornaCursMappaSmall(); };
    Pagine.FrmMatSim_VisualizzaPuntoMatrice = [this](int32_t rw, int32_t cl) { VisualizzaPuntoMatrice(rw, cl); };
    Pagine.FrmMatSim_AbilitaTasti = [this] { AbilitaTasti(); };
    Pagine.FrmMatSim_CaricaLingua = [this] { CaricaLingua(); };
    Pagine.FrmMatSim_MappaSostituita = [this] { MappaSostituita(); };
}

void FrmMatSim::Carica()
{
    caselle->marca64 = false;
    BloccaEventsChk = 0;
    // The samples are loaded before `UndoIniziale`, so the first undo copy matches what is shown.
    CaricaMatriceInGriglia(GrdSmall, MappaCorrezione, FattoreMappa());
    UndoIniziale();
    CaricaLingua();
}

// --- public procedures -----------------------------------------------------------

void FrmMatSim::CambiaTipoGriglia(int32_t)
{
    // Data cells are painted black on light green.
    ColoraMatriceVuota(GrdSmall, Qt::black, VerdeChiaro);
    CaricaMatriceInGriglia(GrdSmall, MappaCorrezione, FattoreMappa());
    MappaNota();
    AbilitaTasti();
}

// The header texts keep the colour they have.
void FrmMatSim::ColoraMatriceVuota(QTableWidget* Grd, const QColor& ForeClr, const QColor& BackClr)
{
    ColoraGriglia(Grd, ForeClr, BackClr, false);
}

void FrmMatSim::CaricaGrigliaInMatrice(QTableWidget* Grd, TipoMappa& MatX, int Fact)
{
    CampioniInMappa(Grd, MatX, Fact);
}

void FrmMatSim::CaricaAssiInMatrice(QTableWidget* Grd, const TipoAsseRpm& rpm, const TipoAsseTinj& tinj)
{
    AssiInCampioni(Grd, rpm, tinj);
}

void FrmMatSim::CaricaMatriceInGriglia(QTableWidget* Grd, const TipoMappa& MatX, int Fact)
{
    if (!Grd)
        return;
    // Updates are off while every sample is written, so the grid repaints once.
    Grd->setUpdatesEnabled(false);
    MappaInCampioni(Grd, MatX, Fact);
    Grd->setUpdatesEnabled(true);
}

void FrmMatSim::AggiornaCursMappaSmall() { AggiornaCursore(); }

// --- events ----------------------------------------------------------------------

void FrmMatSim::GrdSmall_KeyUp(int codice, int shift) { TastoGrigliaSu(codice, shift); }

void FrmMatSim::PreparaPasso(int verso)
{
    // The up step starts from the samples the map holds (a sample shown above
    // 127 after an offline step goes back to what was stored).
    if (verso > 0)
        CaricaMatriceInGriglia(GrdSmall, MappaCorrezione, FattoreMappa());
}

void FrmMatSim::InserisciValore()
{
    // An empty result means the dialog was cancelled, and nothing changes.
    const std::optional<int32_t> tipo = ChiediOperazione();
    if (!tipo)
        return;
    const int fact = FattoreMappa();
    // The samples are reloaded from the stored map with the same factor later passed to the
    // operation.
    CaricaMatriceInGriglia(GrdSmall, MappaCorrezione, fact);
    // A slot taken while the dialog was open is the write's to tell.
    if (*tipo != NessunaOperazione)
        ApplicaOperazione(*tipo, ValoreInserito, fact);
    // The grid keeps the focus only when this page is the current one.
    if (SchedaCorrente == PaginaMatriceSemplice)
        GrdSmall->setFocus();
    else
        GrdSmall->clearFocus();
}

void FrmMatSim::Form_Resize()
{
    // The widest texts a cell must hold use the locale's decimal point, e.g. "-64,5" where that
    // point is ','.
    const QString sep = QLocale().decimalPoint();
    const EsitoLayoutMatSim l = LayoutMatSim(Twips(width()), Twips(height()));
    Disponi(PostiPagina(l, l.GrdSmall),
            {QStringLiteral("-64") + sep + QStringLiteral("5"), QStringLiteral("-128"), QStringLiteral("10000")});
}
