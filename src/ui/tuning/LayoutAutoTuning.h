#pragma once
// The calibration page's geometry, in twips: the page layout in thousandths
// of its size, the two time bars, the correction scale with its ticks,
// needle and limit zones. Pure arithmetic; the page only applies it.
#include <QChar>
#include <QString>
#include <array>
#include <cstdint>

namespace AutoTuning {

// A rectangle in twips (fractions kept until it is drawn).
struct Rett {
    double sinistra = 0, alto = 0, larghezza = 0, altezza = 0;
    double Destra() const { return sinistra + larghezza; }
    double Basso() const { return alto + altezza; }
    bool operator==(const Rett&) const = default;
};

// Rounded to the nearest whole number, halves to the even one.
double ArrotondaPari(double v);

// The width of a time bar: the picture's width stands for 10,000 µs, a longer
// time draws past it (the picture clips it).
double LarghezzaBarra(double larghezzaPicture, int32_t tempoUsec);
// A time in µs as milliseconds with at most three decimals, shortest form,
// with the given decimal separator: 2345 -> "2.345", 2500 -> "2.5", 0 -> "0".
QString TestoMillisecondi(int32_t tempoUsec, QChar separatore);

// Width of the needle.
inline constexpr double LarghezzaAgo = 75;

// One scale tick: vertical at x from y1 to y2.
struct Tacca {
    double x = 0, y1 = 0, y2 = 0;
    bool operator==(const Tacca&) const = default;
};
// The 13 ticks of a scale W x H under a caption hL high, for a correction
// step of `passo` µs: tick i stands for (20 i - 120) steps; the width stands
// for 30,000 µs, the centre for 0. Even ticks long, odd ones short. With
// `xIntero` the offset from the centre is rounded (halves to even).
std::array<Tacca, 13> Tacche(double W, double H, double hL, int32_t passo, bool xIntero);
// The needle for a correction of `correzioneUsec`, placed by tick 0.
Rett Ago(double W, const Tacca& tacca0, int32_t correzioneUsec);

// The two limit zones of the scale. Shown only when the idle petrol time T0 is
// known (not 0): the lower zone covers the corrections that would take the
// idle gas time below the minimum opening, the upper one those above the
// injector type's limit. Widths never below 0.
struct Zone {
    bool visibili = false;
    Rett minima, massima;
};
Zone ZoneLimite(double W, double H, double altoCaption, double hL, int32_t t0, int32_t aperturaMinima,
                int32_t limiteSuperiore);

// The page laid out for its size (twips) and the caption width of the scale.
struct LayoutTaratura {
    Rett CmdCalStart, CmdCalOk, CmdCalCancel;
    Rett FrmCalStatus, LblCalStep, LblCalMsg, ShpLampa;
    Rett FrmAlimTuning, CmdAlimCNG, CmdAlimGPL, FrmInj, FrmStatoTara;
    Rett LblTaraTbenz, LblTaraTGas, PctTaraTbenz, ShpTaraTbenz, ShpTaraTGas;
    Rett PctTaraAdj, LblTaraAdjust, ShpTempGas;
    double altezzaCmdJet = 0, altoCmdJet = 0;
    std::array<Tacca, 13> Ln{};
};
LayoutTaratura CalcolaLayout(double larghezza, double altezza, double larghezzaLblTaraAdjust, int32_t passo);

// The family or type buttons across their frame: n buttons, frame width;
// left edge and width of button k.
Rett PulsanteJet(int k, int n, double larghezzaFrame, double alto, double altezza);

} // namespace AutoTuning
