// The switch replica's LED colours and blink clock.
#include "ui/live/FrmCommutatoreLed.h"

#include <gtest/gtest.h>

#include <array>
#include <vector>

namespace {

using Colori = std::array<uint32_t, NumLedCommutatore>;

// Colours of every LED for one state, key and phase, with the key passed as 1 or 0.
Colori Tutti(int32_t stato, bool chiave, int fase)
{
    Colori c{};
    for (int i = 0; i < NumLedCommutatore; ++i)
        c[static_cast<size_t>(i)] = ColoreLed(i, stato, chiave ? 1 : 0, fase);
    return c;
}

// All entries zero except the given LED; the tests compare off LEDs against these zero entries.
Colori Solo(int led, uint32_t colore)
{
    Colori c{};
    c[static_cast<size_t>(led)] = colore;
    return c;
}

struct CasoLed {
    int32_t stato;
    bool chiave;
    std::array<Colori, 4> perFase;
};

// Each state is checked in all four phases, so a steady LED must keep one colour throughout and a
// blinking one is dark in the phases the table leaves empty.
TEST(FrmCommutatoreLed, StatiUnaTabella)
{
    const Colori spenti{};
    auto fisso = [](const Colori& c) { return std::array<Colori, 4>{c, c, c, c}; };
    // Slow blink lit in phases 2, 3; fast in 1, 3.
    auto lento = [&](const Colori& c) { return std::array<Colori, 4>{spenti, spenti, c, c}; };
    auto veloce = [&](const Colori& c) { return std::array<Colori, 4>{spenti, c, spenti, c}; };
    // As the rows show, LEDs 5 and 6 light only with the key on, and bits from 0x4000 up light
    // nothing.
    const std::vector<CasoLed> casi{
        {0x3, false, fisso(Solo(4, LedRosso))},
        {0x3000, false, fisso(spenti)},
        {0x3000, true, fisso(Solo(5, LedRosso))},
        {0x2000, true, lento(Solo(5, LedArancio))},
        {0x1000, true, veloce(Solo(5, LedArancio))},
        {0xC00, true, fisso(Solo(6, LedArancio))},
        {0xC00, false, fisso(spenti)},
        {0x800, true, lento(Solo(6, LedRosso))},
        {0x200, false, lento(Solo(0, LedVerde))},
        {0x100, false, veloce(Solo(0, LedVerde))},
        {0xC, false, fisso(Solo(3, LedVerde))},
        {0x30, false, fisso(Solo(2, LedVerde))},
        {0xC0, false, fisso(Solo(1, LedVerde))},
        {static_cast<int32_t>(0xFFFFC000u), true, fisso(spenti)},
    };
    for (const auto& c : casi)
        for (int fase = 0; fase < 4; ++fase)
            EXPECT_EQ(Tutti(c.stato, c.chiave, fase), c.perFase[static_cast<size_t>(fase)])
                << std::hex << c.stato << " key " << c.chiave << " phase " << fase;
}

TEST(FrmCommutatoreLed, CampiMancantiSpegnono)
{
    // With no state field, every LED is black.
    EXPECT_EQ(ColoreLed(4, std::nullopt, 1, 3), LedNero);
    // Without the key field the two upper LEDs are off, the bottom row is not.
    EXPECT_EQ(ColoreLed(5, 0x3000, std::nullopt, 3), LedNero);
    EXPECT_EQ(ColoreLed(6, 0xC00, std::nullopt, 3), LedNero);
    EXPECT_EQ(ColoreLed(4, 0x3, std::nullopt, 0), LedRosso);
}

// AvanzaFase switches only when the time is strictly past the next switch time, then sets that
// time to now plus the period and steps the phase modulo 4.
TEST(FrmCommutatoreLed, OrologioDiLampeggio)
{
    double prossima = 0;
    uint8_t fase = 0;
    // A clock reading 0 never gets past 0.
    EXPECT_FALSE(AvanzaFase(0, 200000, prossima, fase));
    EXPECT_EQ(fase, 0);
    EXPECT_TRUE(AvanzaFase(1000, 200000, prossima, fase));
    EXPECT_EQ(fase, 1);
    EXPECT_EQ(prossima, 201000);
    // Equal is not past; the next period counts from the switching call.
    EXPECT_FALSE(AvanzaFase(201000, 200000, prossima, fase));
    EXPECT_TRUE(AvanzaFase(250000, 200000, prossima, fase));
    EXPECT_EQ(prossima, 450000);
    EXPECT_EQ(fase, 2);
    // 450001 > 450000 gives phase 3 with a next time of 650001; 650002 is past that, so the phase
    // wraps to 0.
    AvanzaFase(450001, 200000, prossima, fase);
    AvanzaFase(650002, 200000, prossima, fase);
    EXPECT_EQ(fase, 0); // 3 wraps to 0
}

} // namespace
