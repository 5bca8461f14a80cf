#include "ui/setup/LayoutInjSet.h"

#include "core/Globali.h"
#include "core/ModGlobFunct.h"

#include <algorithm>
#include <cmath>

namespace {

// The rows' labels and controls are all this high: a tenth of the
// reference height the layout works on.
constexpr double AltezzaRiferimento = 6000;
constexpr double SpazioRighe = 75;
constexpr double SottoUltimaRiga = 300;
constexpr double SopraSlider = 45;
constexpr double SottoBadBit = 750;

} // namespace

BandieraInjSet PosizionaBandiera(int cilindri, const std::array<double, RigheInjSet>& top, double xLblInj0)
{
    BandieraInjSet b;
    b.rett.x = 45;
    b.rett.w = xLblInj0 - 90;
    // The marker stands beside the second bank of a V engine.
    switch (cilindri) {
    case 6:
        b.visibile = true;
        b.rett.y = top[3] - 60;
        b.rett.h = top[5] - top[2] + 60;
        break;
    case 7:
        b.visibile = true;
        b.rett.y = top[4] - 60;
        b.rett.h = top[6] - top[3] + 60;
        break;
    case 8:
        b.visibile = true;
        b.rett.y = top[4] - 60;
        b.rett.h = top[7] - top[3] + 60;
        break;
    default:
        break;
    }
    return b;
}

LayoutInjSetEsito CalcolaLayoutInjSet(double W, int righeMostrate, double altezzaLista, double topBadBit,
                                      int cilindri, double larghezzaModi)
{
    LayoutInjSetEsito e;
    const double H = AltezzaRiferimento;
    e.g = ArrotondaPari(W * 8 / 1000);

    // Mode lists narrower than their items take room from the offset scroll
    // bars, at most a third of them, before they take a smaller type.
    const double lEnr = W * 470 / 1000;
    const double pezzi[] = {190, 600, 60, 120};
    const double allarga = std::clamp(larghezzaModi - W * 180 / 1000, 0.0, lEnr * pezzi[1] / 1000 / 3);

    // Header row: widths in per mille of W, each g after the one before.
    const double hTesta = 100 * H / 1000;
    const double yTesta = 30 * H / 1000;
    RettInj* testa[] = {&e.LblInjNum, &e.LblTimeB, &e.LblTimeG, &e.LblEnricht, &e.LblInjSet};
    const double larghezze[] = {W * 50 / 1000, W * 100 / 1000, W * 100 / 1000, lEnr - allarga,
                                W * 180 / 1000 + allarga};
    double x = e.g + 450;
    for (int k = 0; k < 5; ++k) {
        *testa[k] = {x, yTesta, larghezze[k], hTesta};
        x += testa[k]->w + e.g;
    }

    // Offset column: four pieces across the header's width.
    e.g2 = ArrotondaPari(lEnr * 10 / 1000);
    std::array<RettInj, 4> colonna{};
    double xp = e.LblEnricht.x;
    for (int k = 0; k < 4; ++k) {
        colonna[k] = {xp, 0, lEnr * pezzi[k] / 1000 - (k == 1 ? allarga : 0), hTesta};
        xp += colonna[k].w + e.g2;
    }

    double top = yTesta + hTesta + SpazioRighe;
    std::array<double, RigheInjSet> tops{};
    for (int i = 0; i < RigheInjSet; ++i) {
        RigaInjSet& r = e.righe[i];
        tops[i] = top;
        r.LblInj = {e.LblInjNum.x, top, e.LblInjNum.w, hTesta};
        r.LblTimeBenz = {e.LblTimeB.x, top, e.LblTimeB.w, hTesta};
        r.LblTimeGas = {e.LblTimeG.x, top, e.LblTimeG.w, hTesta};
        r.LblTimeCor = {colonna[0].x, top, colonna[0].w, hTesta};
        r.HScrTime = {colonna[1].x, top, colonna[1].w, hTesta};
        r.ChkBank = {colonna[2].x, top, colonna[2].w, hTesta};
        r.CmdDefaultTime = {colonna[3].x, top, colonna[3].w, hTesta};
        r.CmbSelecT = {e.LblInjSet.x, top, e.LblInjSet.w, altezzaLista};
        top += hTesta + SpazioRighe;
    }

    e.ImgFlag = PosizionaBandiera(cilindri, tops, e.righe[0].LblInj.x);

    // Sensitivity row under the last row shown; without rows it stays.
    const int mostrate = std::clamp(righeMostrate, 0, RigheInjSet);
    double yBadBit = topBadBit;
    if (mostrate > 0)
        yBadBit = tops[mostrate - 1] + hTesta + SottoUltimaRiga;
    e.LblBadBit = {BadBitProgetto.x, yBadBit, BadBitProgetto.w, BadBitProgetto.h};
    e.LblBadBit_Val = {XBadBitVal, yBadBit - SopraSlider, LBadBitVal, AltezzaBadBitVal};
    e.SldBadBit = {XSldBadBit, yBadBit - SopraSlider, LSldBadBit, AltezzaSldBadBit};
    e.altezzaFinestra = yBadBit + e.LblBadBit.h + SottoBadBit;
    return e;
}

int PassoOffset(int microsecondi) { return static_cast<int>(ArrotondaPari(microsecondi / 64.0)); }

int ValoreSlider(int sensibilita) { return std::clamp(sensibilita, 1, 25); }

QString TestoSensibilita(int valore)
{
    const int intero = valore / 10;
    const int decimo = std::abs(valore % 10);
    QString t = (valore < 0 && intero == 0 ? QStringLiteral("-") : QString()) + QString::number(intero);
    if (decimo != 0)
        t += SeparatoreDecimale + QString::number(decimo);
    return t;
}
