#pragma once
// The simplified map: 96 samples (12 injection-time rows by 8 rpm columns)
// standing for the whole 24 x 23 correction map, and the live readings that
// both map pages show beside their grids (operating cell, correction bar,
// rescaling of the step-counted settings when the resolution changes).
// Everything here is free of widgets except the two grid adapters.
#include "ecu/Assi.h"
#include "ecu/Mappa.h"

#include <QLocale>
#include <QRect>
#include <QString>
#include <array>
#include <cstdint>
#include <optional>
#include <variant>

class QTableWidget;

inline constexpr int RigheCampioni = 12;  // injection-time samples (grid rows 1..12)
inline constexpr int ColonneCampioni = 8; // rpm samples (grid columns 1..8)
inline constexpr int NumeroCampioni = RigheCampioni * ColonneCampioni;

// Map position of sample (grid row i, grid column a), both from 1:
// rpm row 3a - 3, injection-time column 2i - 2.
constexpr int RigaMappaCampione(int a) { return 3 * a - 3; }
constexpr int ColonnaMappaCampione(int i) { return 2 * i - 2; }

// Sample values indexed [(i - 1) * 8 + (a - 1)], in map units, not limited
// to the byte range.
using ValoriCampioni = std::array<int32_t, NumeroCampioni>;

// The whole map from its samples: samples placed, sample rows filled at odd
// columns (halves to even), rows between samples filled at even columns by
// rounded increments, then at odd columns, rows 22 and 23 copied from row
// 21. Working values are 16-bit; only the stored bytes are held to -128..127.
TipoMappa EspandiCampioni(const ValoriCampioni& campioni);

// A sample text to its value: empty -> 0; a number x -> floor(x * fact),
// held to the 16-bit working range; anything else -> no value.
std::optional<int32_t> ValoreCampioneDaTesto(const QString& testo, int fact, const QLocale& locale = QLocale());

// Grid -> map: the 96 sample texts of grid rows/columns 1.. expanded into all
// 552 cells. A text that is not a number keeps the sample the map holds.
void CampioniInMappa(const QTableWidget* griglia, TipoMappa& mappa, int fact);
// Map -> grid: the 96 sample texts (byte / fact); no other cell is touched.
void MappaInCampioni(QTableWidget* griglia, const TipoMappa& mappa, int fact);

// Breakpoints named by the simplified headers: column a (1..8) and row i
// (1..12). The first of each names breakpoint 1, not the sample's 0.
int BreakpointIntestazioneRpm(int a);
int BreakpointIntestazioneTinj(int i);
// Header texts: rpm (breakpoint x 64) to the nearest 500; time (breakpoint
// x 0.128 ms) to the nearest 0.5 ms in shortest decimal form; halves to even.
QString TestoIntestazioneRpmSemplice(uint8_t breakpoint, const QLocale& locale = QLocale());
QString TestoIntestazioneTinjSemplice(uint8_t breakpoint, const QLocale& locale = QLocale());
// Both header lines of the simplified grid from the axes.
void AssiInCampioni(QTableWidget* griglia, const TipoAsseRpm& rpm, const TipoAsseTinj& tinj);

// --- operating cell -------------------------------------------------------------
// The data cell (column, row, from 0) of the operating point: field 50 and 51
// of message 1 divided by the page's steps (rounded down), held to
// 0..massimo. Full page: steps 1, 1, limits 23, 22; simplified page: 3, 2, 7, 11.
struct CellaOperativa {
    int32_t colonna = 0;
    int32_t riga = 0;
    bool operator==(const CellaOperativa&) const = default;
};
CellaOperativa CellaDaPuntoOperativo(int32_t campo50, int32_t campo51, int32_t passoRpm, int32_t passoTinj,
                                     int32_t massimoColonna, int32_t massimoRiga);

// --- correction bar ------------------------------------------------------------------
// Petrol injection time measured on gas and on petrol, smoothed; -1 = not
// measured since the last key-off.
struct StatoBarraCorrezione {
    int32_t tempoSuGas = -1;
    int32_t tempoSuBenzina = -1;
};
// One refresh: key off forgets both times; otherwise the time of the fuel
// in use is smoothed (3/4 old + 1/4 new, halves to even). Returns the bar
// value: steps of passo by which the time on gas exceeds the time on petrol,
// 0 until both are measured.
int32_t AggiornaBarraCorrezione(StatoBarraCorrezione& stato, bool chiave, bool aGas, int32_t tempoBenzina,
                                int32_t passo);

// The bar inside its panel, twips: u = panel height / 20 per step from the
// zero line y0, downward for b >= 0, upward (whole pixels, lower edge one
// pixel below the line) for b < 0.
struct BarraTwips {
    int32_t top = 0;
    int32_t altezza = 0;
};
BarraTwips GeometriaBarra(int32_t altezzaPannello, int32_t y0, int32_t valore);

// The panel and its scale, twips, relative to the page (panel) or to the
// panel (labels and lines).
struct LayoutBarraCorrezione {
    int32_t top = 0, altezza = 0;
    std::array<int32_t, 5> yEtichette{}; // middle of label i, from top: X * i
    std::array<int32_t, 7> yLinee{};     // tick lines 0..6
    int32_t zero = 0;                    // y of the zero line (line 2)
};
LayoutBarraCorrezione DisponiBarra(int32_t cmdUndoTop, int32_t cmdUndoAltezza, int32_t lblmsTop);
// The scale alone for a panel of the given height (top 0).
LayoutBarraCorrezione ScalaBarra(int32_t altezza);

// --- fine-resolution rescale -----------------------------------------------------------
// The settings counted in correction steps: message 3 field 48 and message 14
// fields 30..44 (one byte each). Doubled when the fine step is switched on,
// halved (toward zero, at least 1) when it is switched off.
struct ImpostazioniPasso {
    int32_t campo48 = 0;
    std::array<int32_t, 15> campi14{}; // fields 30..44
};
// The doubling or halving; when a doubled value would not fit its byte, the
// setting that does not fit: 48 or 30..44.
std::variant<ImpostazioniPasso, int> RiscalaImpostazioni(const ImpostazioniPasso& attuali, bool fine);

// --- page layout -------------------------------------------------------------------------
// Layout of the simplified page in twips from its size: the 9 x 13 grid at
// 900, 180 filling the page, the left column as on the full page.
struct EsitoLayoutMatSim {
    QRect Shape1, GrdSmall;
    int larghezzaColonna = 0, altezzaRiga = 0, puntiGriglia = 8;
    QRect Lblms, LblRpm;
    QRect CmdSwictMap, CmdTableComp, CmdDw, CmdUp, CmdUndo, PctCorr, ChkSIM, Chk64, CmdChgAxis;
};
EsitoLayoutMatSim LayoutMatSim(int W, int H);
