#include "ui/live/FrmCommutatoreLed.h"

#include <array>

namespace {
// Bottom row left to right (reserve, level bars 1 to 4) holds pairs 0 to 4;
// the upper left LED pair 5 and the upper right pair 6.
const std::array<DescrizioneLed, NumLedCommutatore> Leds{{
    {1005, 1095, 0x100, 0x200, false, LedVerde, LedVerde},     // level bar 4
    {805, 1095, 0x40, 0x80, false, LedVerde, LedVerde},        // level bar 3
    {600, 1095, 0x10, 0x20, false, LedVerde, LedVerde},        // level bar 2
    {405, 1095, 0x4, 0x8, false, LedVerde, LedVerde},          // level bar 1
    {195, 1095, 0x1, 0x2, false, LedRosso, LedRosso},          // reserve
    {1005, 225, 0x1000, 0x2000, true, LedRosso, LedArancio},   // engine check
    {195, 225, 0x400, 0x800, true, LedArancio, LedRosso},      // petrol pump
}};
} // namespace

const DescrizioneLed& Led(int indice) { return Leds.at(static_cast<size_t>(indice)); }

uint32_t ColoreLed(int indice, std::optional<int32_t> stato, std::optional<int32_t> flag, int fase)
{
    const DescrizioneLed& d = Led(indice);
    if (!stato)
        return LedNero;
    if (d.richiedeChiave && !(flag && (*flag & 1)))
        return LedNero;
    const bool veloce = (*stato & d.bitVeloce) != 0;
    const bool lento = (*stato & d.bitLento) != 0;
    if (veloce && lento)
        return d.coloreFisso;
    if (lento)
        return fase == 2 || fase == 3 ? d.coloreLampeggio : LedNero;
    if (veloce)
        return fase == 1 || fase == 3 ? d.coloreLampeggio : LedNero;
    return LedNero;
}

bool AvanzaFase(double ora, double periodo, double& prossima, uint8_t& fase)
{
    if (!(ora > prossima))
        return false;
    prossima = ora + periodo;
    fase = static_cast<uint8_t>((fase + 1) % 4);
    return true;
}
