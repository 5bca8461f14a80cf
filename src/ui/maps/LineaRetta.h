#pragma once
// The line page's arithmetic, free of widgets: the upkeep that holds the
// line model together while the fitter edits it, the chart scale, the chart
// as a computed scene (twips inside the chart frame, vertical positions
// growing downward), the live trail with its petrol reference bar, the
// lookups that word the two information labels, and the eight move steps.
//
// Point positions are compared in whole table steps (0.128 ms): in float or
// double arithmetic 5.12 + 0.256 >= 5.376 does not hold, yet two points two
// steps apart are too close.
#include "ecu/TabellaRetta.h"

#include <QColor>
#include <QPoint>
#include <QRect>
#include <QSize>
#include <QString>
#include <QStringList>
#include <array>
#include <cstdint>
#include <optional>
#include <utility>
#include <vector>

// --- chart scale -----------------------------------------------------------

struct ScalaRetta {
    float MaxXMod = 22;              // petrol-time axis end, ms
    float MaxYMod = 31;              // gas-time axis end, ms
    float LunghezzaAsseXMod = 330;   // fifteenths of a ms
    float LunghezzaAsseYMod = 465;
    int16_t OrigineXMod = 330;       // twips inside the chart frame
    int16_t OrigineYMod = 0;
    float ScalaXMod = 1;             // twips per ms (whole numbers)
    float ScalaYMod = 1;
    float PassoGrigliaXMod = 30;     // fifteenths (2 ms)
    float PassoGrigliaYMod = 30;

    // Highest gas time the model may reach, ms (31).
    float LimiteY() const { return LunghezzaAsseYMod / 15.0f; }
    double XTwips(double ms) const { return OrigineXMod + ScalaXMod * ms; }
    double YTwips(double ms) const { return OrigineYMod - ScalaYMod * ms; }
};

// The scale for a chart frame of that size (twips).
ScalaRetta InizVarMod(int larghezzaTwips, int altezzaTwips);

// --- model upkeep ------------------------------------------------------------

// Whole table steps of point i: default position plus the user's shift.
long PassiPunto(const ModelloRetta& m, int i);
// X and Y of points 0..8 from positions, shifts, enrichments, Alfa, Offset.
void RicalcolaYmod(ModelloRetta& m);
// Spacing (points 1..7 more than two steps from both neighbours) and height
// (every shown gas time between 0 and 31 ms + dead time), up to 101 passes.
// Returns the passes made. X and Y are not recomputed after the last pass.
int ControllaScavalcamentoPunti(ModelloRetta& m, double tempoMortoMs, float limiteY = 31.0f);
// One step down of Alfa / Offset when the straight line ends above the chart.
void LimitaAlfaMod(ModelloRetta& m, float limiteY = 31.0f);
void LimitaOffsetMod(ModelloRetta& m, float limiteY = 31.0f);
// Points back to their default positions without shift or enrichment;
// Alfa and Offset stay.
void DisponiPuntiSuLineaMod(ModelloRetta& m);

// --- the eight move buttons ----------------------------------------------------

enum class Mossa { AlfaSu, AlfaGiu, OffsetSu, OffsetGiu, Sinistra, Destra, Su, Giu };

// One press on the model with the selected point (-1 none, 0 during a line
// selection). False when the step is not allowed: nothing changed. A step
// made runs the limit of its kind and the upkeep.
bool ApplicaMossa(ModelloRetta& m, Mossa mossa, int puntoSelezionato, double tempoMortoMs);

// --- texts ---------------------------------------------------------------------

// Index of the first item whose value x 1000 equals us; none when no item does.
std::optional<int> VoceUguale(const QStringList& voci, int32_t us);
// Index of the first item whose value x 1000 is at least us.
std::optional<int> VoceAlmeno(const QStringList& voci, int32_t us);
// Round(v, 1) in its shortest form with the locale's separator ("2.6", "22").
QString TestoPosizione(double ms);

// --- the scene -----------------------------------------------------------------

struct LineaScena {
    QPointF a, b;
    QColor colore;
    bool tratteggiata = false;
    int spessorePixel = 1;
    bool operator==(const LineaScena&) const = default;
};

struct TestoScena {
    QRect rett; // twips
    QString testo;
    bool operator==(const TestoScena&) const = default;
};

struct PuntoScena {
    QRect rett;           // twips, a square of the labels' side
    QString tooltip;
    bool visibile = false;
    bool selezionato = false; // yellow back, else red
    bool operator==(const PuntoScena&) const = default;
};

struct SegmentoScena {
    QPoint a, b;
    bool visibile = false;
    bool operator==(const SegmentoScena&) const = default;
};

struct CerchioScena {
    QRect rett;
    QColor riempimento;
    double petrolMs = 0, gasMs = 0; // the point it shows
};

// The chart frame's fixed parts (axes, grid, borders, ticks, background),
// built from the scale; the same scale always gives the same parts.
struct AssiScena {
    LineaScena asseY, asseX;
    std::vector<LineaScena> verticali;   // elements 1..11 (11 the right border)
    std::vector<LineaScena> orizzontali; // elements 1..16 (16 the top border)
    std::vector<TestoScena> tacchetteX;  // "0", "2" .. "22"
    std::vector<TestoScena> tacchetteY;  // "0", "2" .. "30"
    QRect sfondo;
    bool operator==(const AssiScena&) const = default;
};
AssiScena CostruisciAssi(const ScalaRetta& s);

// The least side of a point label, twips; a label grows to hold its number.
inline constexpr int LatoEtichettaPunto = 165;
inline constexpr int LatoCerchioNuovo = 195;
inline constexpr int LatoCerchioVecchio = 135;
inline constexpr int ElementiScia = 16;
inline const QColor ColoreSelezionato{255, 255, 0};
inline const QColor ColoreNonSelezionato{255, 0, 0};
inline const QColor ColoreMarcatoreArancio{255, 128, 0};
inline const QColor ColoreMarcatoreBlu{0, 0, 192};

// The side of the point labels (twips) for a number that needs that room at
// their font (pixels: the widest number's advance, the font's line height):
// the number with a pixel clear on each side, in whole pixels, never below
// LatoEtichettaPunto.
int LatoEtichettaLeggibile(QSize testoPixel);
// Label rectangle of a point at petrol x, model gas y (the dead time added),
// a square of that side centred on the point.
QRect RettangoloPunto(const ScalaRetta& s, double x, double y, double tempoMortoMs, int lato = LatoEtichettaPunto);
// The segment between two point labels, centre to centre in whole twips
// (halves to even); the first label's size serves for both ends.
std::pair<QPoint, QPoint> SegmentoTraPunti(const QRect& a, const QRect& b);
// The newest trail point's colour after a refresh of the compensation
// tables: orange while any of them is on, blue when none is; a colour that
// is neither stays as it is.
QColor ColoreMarcatoreScia(const QColor& attuale, bool compensazioneAttiva);
// The straight line Alfa x + Offset + d from petrol 0 to 22.016 ms.
LineaScena RettaRiferimento(const ScalaRetta& s, const ModelloRetta& m, double tempoMortoMs);
// The minimum-opening band: as wide as the background, minOpenUs high on the
// gas scale, resting on the background's bottom edge.
QRect ZonaMinimaApertura(const ScalaRetta& s, const QRect& sfondo, int32_t minOpenUs);

// The live trail and the petrol reference bar (refreshed every 100 ms).
class ScieRetta {
public:
    // One refresh: message 1 value 15 (petrol µs), value 7 (gas µs), key on,
    // message 2 values 0 and 1.
    void Aggiorna(const ScalaRetta& s, int32_t petrolUs, int32_t gasUs, bool chiave, int32_t carburante0,
                  int32_t carburante1);
    const std::array<CerchioScena, ElementiScia>& Cerchi() const { return cerchi; }
    bool BarraVisibile() const { return barraVisibile; }
    int BarraSinistra() const { return barraSinistra; }
    // The bar's rectangle on that scale (15 twips wide, full gas range).
    QRect Barra(const ScalaRetta& s) const;

private:
    std::array<float, ElementiScia> storicoBenzina{};
    std::array<float, ElementiScia> storicoGas{};
    std::array<int32_t, 3> posizioniRiferimento{};
    std::array<CerchioScena, ElementiScia> cerchi{};
    bool barraVisibile = false;
    int barraSinistra = 0;
};
