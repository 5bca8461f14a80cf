/*
 * Converts between the changeover speed and the period the ECU stores, rounds opening times to
 * 8-microsecond steps, rebuilds message 3 for a new cylinder count, and decides whether the
 * injection order is advanced. PreparaMessaggio3Cilindri chains RpmMostrato and PeriodoDaRpm to
 * carry the rpm threshold across the count change.
 */
#include "ecu/RegoleConfigurazione.h"

#include "core/Globali.h"
#include "core/ModGlobFunct.h"
#include "core/PostElaborazione.h"
#include "core/ValoreCampo.h"

#include <algorithm>
#include <cmath>

int32_t CilindriLimitati(int32_t n) { return std::clamp<int32_t>(n, 0, 8); }

int32_t PeriodoDaRpm(double costante, int32_t rpm)
{
    if (rpm <= 0)
        return PeriodoMassimo;
    const double periodo = std::floor(costante / static_cast<double>(rpm));
    // The test is written negated so that a NaN quotient also yields PeriodoMassimo. For example,
    // costante 120000 with rpm 7 gives floor(17142.86) = 17142.
    if (!(periodo <= PeriodoMassimo))
        return PeriodoMassimo;
    return periodo < 0 ? 0 : static_cast<int32_t>(periodo);
}

int32_t RpmRidotto(int32_t valore) { return valore > 2 ? valore - 2 : valore; }

int32_t RpmMostrato(int32_t periodo, int32_t cilindri, int32_t bobine)
{
    if (periodo <= 0 || periodo >= PeriodoMassimo)
        return 0;
    const double k = CalcolaFattoreRpm(cilindri, bobine);
    const double s = std::floor(k / static_cast<double>(periodo));
    return RpmRidotto(static_cast<int32_t>(s));
}

int32_t MinOnMicrosecondi(double millisecondi)
{
    const double usec = ArrotondaPari(millisecondi * 1000.0);
    // The range test keeps the cast defined and turns NaN into 0. Integer division truncates
    // toward zero, so -0.9 ms gives -896.
    if (!(std::fabs(usec) < 2e9))
        return 0;
    const auto intero = static_cast<int32_t>(usec);
    return intero / 8 * 8;
}

Messaggio PreparaMessaggio3Cilindri(const Messaggio& m3, int32_t n)
{
    Messaggio copia = m3;
    auto imposta = [&copia](int campo, int32_t valore) {
        if (campo >= 0 && campo < static_cast<int>(copia.Valore.size()))
            copia.Valore[static_cast<size_t>(campo)] = valore;
    };
    // This reads the untouched m3, so the threshold below uses the old cylinder and coil counts
    // while the copy already holds n.
    auto campo = [&m3](int k) -> int32_t {
        return k >= 0 && k < static_cast<int>(m3.Valore.size()) ? m3.Valore[static_cast<size_t>(k)] : 0;
    };
    imposta(1, n);
    imposta(0, n);
    // With n = 4 this zeroes offsets 24 down to 17 and the state codes in fields 12, 11, 10 and 9.
    for (int i = 0; i < 8; ++i) {
        imposta(24 - i, 0);
        if (i >= n)
            imposta(16 - i, 0);
    }
    const int32_t rpm = RpmMostrato(campo(3), campo(1), campo(0));
    imposta(3, PeriodoDaRpm(CalcolaFattoreRpm(n, n), rpm));
    return copia;
}

bool SonoAnticipato(int32_t cilindri, const std::vector<int32_t>& valori15)
{
    const auto campo = [&valori15](int k) -> std::optional<int32_t> {
        if (k < 0 || k >= static_cast<int>(valori15.size()))
            return std::nullopt;
        return valori15[static_cast<size_t>(k)];
    };
    const auto stato = campo(78);
    if (stato && (*stato == 1 || *stato == 2))
        return false;
    const int32_t n = CilindriLimitati(cilindri);
    for (int i = 0; i < n; ++i) {
        const auto uscita = campo(6 + i);
        if (uscita && *uscita != i)
            return true;
    }
    return false;
}

bool SequenzaAnticipata()
{
    // A missing field gives 0 cylinders, so no output is checked and the answer is false.
    const int32_t n = ValoreCampo(MsgConfigurazione, 1).value_or(0);
    if (MsgStrategia >= static_cast<int>(Messaggi.size()))
        return false;
    return SonoAnticipato(n, Messaggi[MsgStrategia].Valore);
}
