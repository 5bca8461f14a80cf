// Fitting a text by its font size from an estimate: the same size as trying
// every size from the top, with a few measures only.
#include "ui/shell/DimensioneCheEntra.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <optional>

namespace {

// Every size from the top until one fits.
std::optional<double> ProvandoOgniDimensione(double massimo, double minimo, double passo, double spazio,
                                             const std::function<double(double)>& misura)
{
    for (double d = massimo; d >= minimo; d -= passo)
        if (misura(d) <= spazio)
            return d;
    return std::nullopt;
}

} // namespace

TEST(DimensioneCheEntra, LaStessaDimensioneCheProvandoleTutte)
{
    // Measures as a font gives them: about in proportion to the size, in
    // whole pixels, with a fixed part, by steps, flat, nothing.
    const struct {
        const char* nome;
        std::function<double(double)> misura;
    } misure[] = {
        {"proportional", [](double d) { return std::floor(20 * d); }},
        {"proportional, rounded up", [](double d) { return std::ceil(7.3 * d); }},
        {"with a fixed part", [](double d) { return std::floor(11 * d + 40); }},
        {"less a fixed part", [](double d) { return std::max(0.0, std::floor(13 * d - 35)); }},
        {"by whole points", [](double d) { return 9 * std::floor(d); }},
        {"by steps of three", [](double d) { return 40 * std::floor(d / 3); }},
        {"flat", [](double) { return 100.0; }},
        {"nothing", [](double) { return 0.0; }},
    };
    const struct {
        double massimo, minimo, passo;
    } scale[] = {{16, 7, 0.5}, {13, 7, 0.5}, {10, 7, 0.5}, {9.75, 7, 0.5}, {8.25, 5, 0.25}, {12, 12, 0.5}, {7.5, 7, 0.5}};
    for (const auto& m : misure)
        for (const auto& s : scale)
            for (double spazio = -10; spazio <= 400; spazio += 1) {
                const auto atteso = ProvandoOgniDimensione(s.massimo, s.minimo, s.passo, spazio, m.misura);
                const auto trovato = DimensioneMassimaCheEntra(s.massimo, s.minimo, s.passo, spazio, m.misura);
                ASSERT_EQ(trovato, atteso) << m.nome << ", from " << s.massimo << " to " << s.minimo << " by "
                                           << s.passo << ", room " << spazio;
            }
}

TEST(DimensioneCheEntra, PocheMisureQuandoLaMisuraSegueLaDimensione)
{
    for (double fattore : {5.0, 7.3, 20.0, 31.7})
        for (double spazio = 1; spazio <= 500; spazio += 3) {
            int misure = 0;
            const auto conta = [&](double d) {
                ++misure;
                return std::floor(fattore * d);
            };
            DimensioneMassimaCheEntra(16, 7, 0.5, spazio, conta);
            EXPECT_LE(misure, 4) << "factor " << fattore << ", room " << spazio;
        }
}

TEST(DimensioneCheEntra, SenzaScalaNessunaDimensione)
{
    const auto misura = [](double d) { return d; };
    EXPECT_EQ(DimensioneMassimaCheEntra(6, 7, 0.5, 100, misura), std::nullopt) << "largest below the least";
    EXPECT_EQ(DimensioneMassimaCheEntra(10, 7, 0, 100, misura), std::nullopt) << "no step";
}
