#pragma once
// The logger chart worked out in twips, without widgets: what a redraw draws
// (step lines, sample ticks, dotted base lines, the time axis), the cursor
// readout, and the arithmetic of the navigation buttons and the scroll bar.
// The page only paints what these functions return.
#include "logger/CanaliLogger.h"

#include <QPoint>
#include <QString>
#include <array>
#include <cstdint>
#include <optional>
#include <vector>

struct Messaggio;

// Nine 32-bit integers per sample: the time in ms, then the eight channel
// values (live) or the OBD status, trims and control-unit count (OBD).
inline constexpr int32_t ValoriPerCampione = 9;
inline std::vector<int32_t> CampioniLive(ValoriPerCampione, 0);
inline std::vector<int32_t> CampioniObd(ValoriPerCampione, 0);

// The window of the chart over the trace.
struct FinestraGrafico {
    int32_t XInizioGrafico = 150;     // x of the time origin (twips)
    int32_t TempoInizioGrafico = 0;   // trace time at XInizioGrafico (ms)
    int32_t IndiceInizioGrafico = 0;  // element of CampioniLive of the first drawn sample (multiple of 9)
    int32_t ZoomTempo = 100;          // per cent: t ms are ZoomTempo * t / 100 twips wide
    int32_t XFineGrafico = 0;         // x of the last time tick drawn
};

// The arrow of a channel is this high; the base line runs through its middle.
inline constexpr int32_t AltezzaFreccia = 270;
inline constexpr int32_t PassoPuntini = 225;      // dotted base lines: a point every 225 twips
inline constexpr int32_t PassoTickTempo = 1000;   // time ticks every 1000 twips

// Integer a / b rounded to the nearest, halves to even (b > 0).
int64_t DividiArrotondaPari(int64_t a, int64_t b);

// Top of a channel's arrow and its base line for a chart this high.
int32_t AltoFreccia(int32_t altezzaGrafico, int32_t offset);
int32_t LineaBase(int32_t altezzaGrafico, int32_t offset);

// x of a sample time and y of a raw value on a channel's base line.
int32_t XCampione(const FinestraGrafico& f, int32_t tempo);
int32_t YValore(int32_t lineaBase, int32_t zoom, int32_t valore);

struct EtichettaTempo {
    QString testo;
    int32_t x = 0; // the tick the label stands on (centred on it)
};

struct DisegnoGrafico {
    // Element 0 is XInizioGrafico; element k (k >= 1) is the x where the step
    // of drawn sample k - 1 ends (that is, where the step of sample k begins),
    // and the last element is where the last drawn step ends.
    std::vector<int32_t> XCampioni;
    int32_t campioniDisegnati = 0;
    std::array<std::vector<QPoint>, NumeroCanaliLogger> tracce; // polyline per visible channel
    std::vector<int32_t> tickCampioni;                         // x of each sample's small tick
    std::vector<int32_t> colonnePuntini;                       // x of the dotted base-line columns
    std::vector<int32_t> tickAsse;                             // x of the time ticks
    std::vector<EtichettaTempo> etichette;
    bool asseVisibile = true;                                  // idle: ticks, axis line and labels
    int32_t XFineGrafico = 0;
    std::optional<bool> cmdNext;                               // idle only: forward button enabled
};

// One redraw of the trace `campioni` in a chart of this size (twips).
// `f.XFineGrafico` is the end left by the previous redraw (it limits the
// dotted base lines); the result holds the new one. `basi` are the channels'
// base lines. Recording or stopped (idle false): the axis is not drawn and
// the forward button is left alone.
DisegnoGrafico CalcolaGrafico(const std::vector<int32_t>& campioni, const FinestraGrafico& f,
                              const TabellaCanali& canali, const std::array<int32_t, NumeroCanaliLogger>& basi,
                              int32_t larghezza, int32_t altezza, bool idle);

// --- cursor readout ------------------------------------------------------------
struct TestiObdLogger {
    QString banco1, banco2, anelloChiuso, anelloAperto; // dictionary entries +15 .. +18
};

struct LetturaCursore {
    bool trovata = false; // false: every text keeps what it shows
    std::array<std::optional<QString>, NumeroCanaliLogger> etichette; // nullopt: unchanged
    std::optional<QString> tempo;
    std::optional<QString> obd;
};

// Value as shown: rounded half to even to two decimals, shortest text, the
// locale's decimal separator; field 34 always scaled by 0.0328125.
QString TestoValoreCanale(const CanaleLogger& canale, int32_t grezzo);
// "Time: " minutes "'" seconds '"' milliseconds.
QString TestoTempoCursore(int64_t ms);
// Name, zoom, value and unit of a channel's label.
QString TestoEtichettaCanale(const CanaleLogger& canale, int32_t grezzo);
// The four OBD lines; `presente` false: each bank's line reads " - - ";
// `secondoBanco` false (a car whose OBD unit reports no second bank): bank
// 2's line reads " - - ", its bytes being no reading of it.
QString TestoObd(const TestiObdLogger& e, bool presente, int32_t stato1, int32_t stato2, int32_t breve1,
                 int32_t lungo1, int32_t breve2, int32_t lungo2, bool secondoBanco = true);

// Idle: the sample under x of the drawn trace (XCampioni of the last redraw).
LetturaCursore LetturaIdle(double x, const FinestraGrafico& f, const std::vector<int32_t>& xCampioni,
                           const std::vector<int32_t>& live, const std::vector<int32_t>& obd,
                           const TabellaCanali& canali, const TestiObdLogger& e);
// Recording or stopped: the ring slot under x of the run-mode drawing.
LetturaCursore LetturaRegistrazione(double x, const std::vector<int32_t>& xCampioni,
                                    const std::vector<int32_t>& indiciCampioni,
                                    const std::vector<Messaggio>& anelloLive,
                                    const std::vector<Messaggio>& anelloObd, double inizioRegistrazione,
                                    const TabellaCanali& canali, const TestiObdLogger& e);

// --- navigation -----------------------------------------------------------------
// Vertical zoom of a channel showing `campo`, one step in or out, with the
// step and limits of its field group.
int32_t ZoomVerticale(int32_t campo, int32_t zoom, bool ingrandisci);
// Base line one per cent up (toward 0) or down (at most 98).
int32_t OffsetSu(int32_t offset);
int32_t OffsetGiu(int32_t offset);
// Visible channels spread evenly by their rank among the visible ones;
// hidden channels keep their offsets.
void DistribuisciLineeBase(TabellaCanali& canali);

struct PassoZoomTempo {
    int32_t zoom = 100;
    std::optional<bool> cmdZin;  // nullopt: unchanged
    std::optional<bool> cmdZOut;
};
PassoZoomTempo ZoomTempoAvanti(int32_t zoom);   // CmdZin: 100 -> 50 -> 20 -> 10
PassoZoomTempo ZoomTempoIndietro(int32_t zoom); // CmdZOut: 10 -> 20 -> 50 -> 100

// Number of whole samples in a sample array.
int32_t NumeroCampioniTraccia(const std::vector<int32_t>& campioni);
// First sample (element index) whose time is later than t, or at or after t;
// one step past the last sample when there is none. Binary search on time.
int32_t IndiceDopo(const std::vector<int32_t>& campioni, int32_t t);
int32_t IndiceDaTempo(const std::vector<int32_t>& campioni, int32_t t);

struct PassoTempo {
    int32_t tempoInizio = 0;
    int32_t indiceInizio = 0;
};
// Half a chart forward or back, cut to whole seconds.
PassoTempo PassoAvanti(const std::vector<int32_t>& campioni, const FinestraGrafico& f);
PassoTempo PassoIndietro(const std::vector<int32_t>& campioni, const FinestraGrafico& f);

// Scroll bar: ten samples a step.
inline constexpr int32_t ValoriPerPassoScroll = 90;
int32_t MassimoScroll(const std::vector<int32_t>& campioni);
// h'mm of the sample at a scroll value ("" when there is none).
QString TestoTempoScroll(const std::vector<int32_t>& campioni, int32_t valore);
