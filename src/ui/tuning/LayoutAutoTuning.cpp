/*
 * Pure geometry, in twips, for the calibration page, with no widgets touched. CalcolaLayout turns
 * the page size into units of a thousandth of width and height, floored. From those units it
 * places the buttons, the status frame and the boxes inside it, then calls Tacche for the scale.
 * Ago and ZoneLimite measure from the same scale centre, (W - LarghezzaAgo + 15) / 2, so the
 * needle and the zones line up with the ticks. ArrotondaPari keeps tick offsets and button widths
 * whole, and NonNegativo keeps every size at 0 or more.
 */
#include "ui/tuning/LayoutAutoTuning.h"

#include <QLocale>
#include <algorithm>
#include <cmath>

namespace AutoTuning {

namespace {
// Clamps sizes so that a page too small, or a negative time, yields an empty rectangle instead of
// a negative width.
double NonNegativo(double v) { return std::max(0.0, v); }
} // namespace

double ArrotondaPari(double v)
{
    const double base = std::floor(v);
    const double resto = v - base;
    if (resto > 0.5)
        return base + 1;
    if (resto < 0.5)
        return base;
    // Exact halves go to the even neighbour: 2.5 gives 2 and 3.5 gives 4. For -2.5, floor is -3,
    // which is odd, so the result is -2.
    return std::fmod(base, 2.0) == 0 ? base : base + 1;
}

double LarghezzaBarra(double larghezzaPicture, int32_t tempoUsec)
{
    // The picture's width stands for 10,000 µs. A 5000-twip picture with 2500 µs gives 1250; a
    // negative time gives 0.
    return NonNegativo(larghezzaPicture / 10000.0 * tempoUsec);
}

QString TestoMillisecondi(int32_t tempoUsec, QChar separatore)
{
    // Whole microseconds are exact in thousandths of a millisecond.
    const int64_t v = tempoUsec;
    // Widening to 64 bits first lets the most negative int32 be negated without overflow.
    const int64_t assoluto = v < 0 ? -v : v;
    QString testo = QString::number(assoluto / 1000);
    QString decimali = QStringLiteral("%1").arg(assoluto % 1000, 3, 10, QLatin1Char('0'));
    // Trailing zeros are dropped, so -2050 gives "050", then "05", and finally "-2" plus separator
    // plus "05". An all-zero remainder leaves no separator at all.
    while (decimali.endsWith(QLatin1Char('0')))
        decimali.chop(1);
    if (!decimali.isEmpty())
        testo += separatore + decimali;
    return v < 0 ? QLatin1Char('-') + testo : testo;
}

std::array<Tacca, 13> Tacche(double W, double H, double hL, int32_t passo, bool xIntero)
{
    std::array<Tacca, 13> t{};
    for (int i = 0; i < 13; ++i) {
        const double v = 20.0 * i - 120.0;
        // Each tick stands for v * passo µs on a width of 30,000 µs. With W 9000 and passo 50,
        // tick 0 is at v -120, giving x -1800 and k.x 2700. Only the offset is rounded; the half
        // width is added after.
        double x = W / 30000.0 * v * passo;
        if (xIntero)
            x = ArrotondaPari(x);
        Tacca& k = t[static_cast<size_t>(i)];
        k.x = W / 2 + x;
        if (i % 2 == 0) {
            k.y1 = hL + 60;
            k.y2 = H;
        } else {
            // Odd ticks are inset by 240 at both ends, so they stand shorter inside the long even
            // ones.
            k.y1 = hL + 240;
            k.y2 = H - 240;
        }
    }
    return t;
}

Rett Ago(double W, const Tacca& tacca0, int32_t correzioneUsec)
{
    Rett r;
    r.larghezza = LarghezzaAgo;
    r.sinistra = W / 30000.0 * correzioneUsec + (W - LarghezzaAgo + 15) / 2;
    // The needle's height is tick 0's length less 160, starting 60 below its top, so the needle
    // needs an even (long) tick to be passed in.
    r.altezza = NonNegativo(tacca0.y2 - tacca0.y1 - 160);
    r.alto = tacca0.y1 + 60;
    return r;
}

Zone ZoneLimite(double W, double H, double altoCaption, double hL, int32_t t0, int32_t aperturaMinima,
                int32_t limiteSuperiore)
{
    Zone z;
    // With T0 unknown, the returned Zone stays invisible with empty rectangles.
    if (t0 == 0)
        return z;
    z.visibili = true;
    const double centro = (W - LarghezzaAgo + 15) / 2;
    // A minimum opening at or below T0 gives d 0, so the lower zone reaches just to the scale
    // centre.
    const double d = std::max<double>(0, static_cast<double>(aperturaMinima) - t0);
    // The tops add the caption height on top of hL, unlike the ticks, which start at hL.
    const double alto = altoCaption + hL + 60;
    const double altezza = NonNegativo(H - hL - 60);
    z.minima = {0, alto, NonNegativo(W / 30000.0 * d + centro), altezza};
    const double sinistra = W / 30000.0 * (static_cast<double>(limiteSuperiore) - t0) + centro;
    // An upper limit past the right edge leaves a zero-width upper zone rather than a negative
    // one.
    z.massima = {sinistra, alto, NonNegativo(W - sinistra), altezza};
    return z;
}

LayoutTaratura CalcolaLayout(double larghezza, double altezza, double larghezzaLblTaraAdjust, int32_t passo)
{
    LayoutTaratura l;
    // A width of 12,345 twips gives uW 12 and a gap gW of 120; the flooring makes every size step
    // in whole units.
    const double uW = std::floor(NonNegativo(larghezza) / 1000), gW = 10 * uW;
    const double uH = std::floor(NonNegativo(altezza) / 1000), gH = 10 * uH;
    auto rett = [](double s, double a, double w, double h) { return Rett{s, a, NonNegativo(w), NonNegativo(h)}; };

    l.CmdCalStart = rett(gW, 40 * uH, 100 * uW, 80 * uH);
    l.CmdCalOk = rett(gW, 300 * uH, 100 * uW, 80 * uH);
    l.CmdCalCancel = rett(gW, 600 * uH, 100 * uW, 80 * uH);

    // Design positions inside the status frame.
    constexpr double altoStatus = 225, sinistraStep = 135, altoStep = 315;
    // The status frame starts a gap gW right of the start button and leaves altoStatus free above
    // and below.
    l.FrmCalStatus = rett(l.CmdCalStart.Destra() + gW, altoStatus, 860 * uW, altezza - 2 * altoStatus);
    l.LblCalStep = rett(sinistraStep, altoStep, l.FrmCalStatus.larghezza - 2 * sinistraStep,
                        l.FrmCalStatus.altezza - 2 * altoStep);
    // The message stands inside the white step box, as far from its right
    // edge as from its left, and reaches down to its foot: the longest text
    // (a run's end with the whole list of what the ECU still holds) needs
    // more than the designed 3030 twips, and the frames below it are hidden
    // whenever a run has ended.
    const double rientroMsg = 225 - sinistraStep;
    l.LblCalMsg = rett(225, 1215, l.LblCalStep.larghezza - 2 * rientroMsg,
                       std::max(3030.0, l.LblCalStep.Basso() - rientroMsg - 1215));
    l.ShpLampa = rett(l.LblCalStep.sinistra + 45, 360, l.LblCalStep.larghezza - 90, 735);

    const double larghezzaFrame = l.LblCalStep.larghezza;
    l.FrmStatoTara = rett(sinistraStep, 0, larghezzaFrame, 380 * uH);
    // The frame is moved up after its height is known, so its foot ends gH below the step box's
    // foot.
    l.FrmStatoTara.alto = l.LblCalStep.Basso() - l.FrmStatoTara.altezza + gH;
    l.FrmAlimTuning = rett(sinistraStep, l.FrmStatoTara.alto, larghezzaFrame, 150 * uH);
    // FrmInj takes the same rectangle as FrmAlimTuning, so the two frames occupy one place.
    l.FrmInj = l.FrmAlimTuning;
    // Two buttons share the frame: half the evenly rounded width, less 90, leaves room for the 60
    // margins.
    const double larghezzaAlim = std::floor(ArrotondaPari(l.FrmAlimTuning.larghezza) / 2) - 90;
    l.CmdAlimCNG = rett(60, 2 * gH, larghezzaAlim, l.FrmAlimTuning.altezza - 3 * gH);
    l.CmdAlimGPL = rett(l.CmdAlimCNG.Destra() + 60, 2 * gH, larghezzaAlim, l.CmdAlimCNG.altezza);
    l.altezzaCmdJet = l.CmdAlimGPL.altezza;
    l.altoCmdJet = 2 * gH;

    l.PctTaraTbenz = rett(0, 3 * gH, larghezzaFrame * 680 / 1000, 160 * uH);
    l.ShpTaraTbenz = rett(0, gH, 0, (l.PctTaraTbenz.altezza - 4 * gH) / 2);
    l.ShpTaraTGas = rett(0, l.ShpTaraTbenz.Basso() + gH, 0, l.ShpTaraTbenz.altezza);
    l.LblTaraTbenz = rett(larghezzaFrame * 10 / 1000, l.PctTaraTbenz.alto + l.ShpTaraTbenz.alto,
                          larghezzaFrame * 300 / 1000, 200 * uH);
    l.LblTaraTGas = rett(l.LblTaraTbenz.sinistra,
                         l.PctTaraTbenz.alto + l.ShpTaraTGas.alto + l.ShpTaraTGas.altezza / 2,
                         l.LblTaraTbenz.larghezza, 200 * uH);
    // The bar picture's left is set only here, because it depends on the label's right edge, while
    // the label's top depended on the picture's top.
    l.PctTaraTbenz.sinistra = l.LblTaraTbenz.Destra() + l.FrmInj.sinistra * 10 / 1000;
    l.PctTaraAdj = rett(gW, l.PctTaraTbenz.Basso() + 5 * gH, larghezzaFrame - 2 * gW, 100 * uH);
    l.LblTaraAdjust = rett((l.PctTaraAdj.larghezza - larghezzaLblTaraAdjust) / 2, 0, larghezzaLblTaraAdjust, 40 * uH);
    l.ShpTempGas = rett(0, l.LblTaraAdjust.Basso() + 30, LarghezzaAgo,
                        l.PctTaraAdj.altezza - l.LblTaraAdjust.Basso() - 150);
    l.Ln = Tacche(l.PctTaraAdj.larghezza, l.PctTaraAdj.altezza, l.LblTaraAdjust.altezza, passo, true);
    return l;
}

Rett PulsanteJet(int k, int n, double larghezzaFrame, double alto, double altezza)
{
    // Each button gets a slot of frame width / (n + 1). For a 9000-twip frame with n 3, each slot
    // is 2250 and each button 2100 wide; button 0 sits at 1050 and button 2 at 5550.
    const double a = ArrotondaPari(larghezzaFrame / (n + 1));
    const double larghezza = NonNegativo(a - 150);
    return {(a - 150) / 2 + a * k, alto, larghezza, NonNegativo(altezza)};
}

} // namespace AutoTuning
