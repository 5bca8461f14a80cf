#pragma once
// Helpers of the automatic calibration run that work on the local message
// copies (or a table handed in) without talking to the ECU: the calibration
// run writes what they changed.
#include <QString>
#include <array>
#include <cstdint>

// A correction table in correction steps: 24 rpm rows of 23 injection-time
// cells, the injection-time index running fastest (like the correction map).
struct TabellaCorrezione {
    static constexpr int Colonne = 23;
    static constexpr int Righe = 24;
    std::array<int32_t, Colonne * Righe> Cella{};

    int32_t& operator()(int colonna, int riga) { return Cella.at(std::size_t(Colonne * riga + colonna)); }
    int32_t operator()(int colonna, int riga) const { return Cella.at(std::size_t(Colonne * riga + colonna)); }
    bool operator==(const TabellaCorrezione&) const = default;
};

// Fuel-code bit that chooses the CNG profile (message 3 field 33 bit 0x20).
inline constexpr int32_t BitCarburanteMetano = 0x20;

// Average petrol injection time (µs) of the active injectors (message 3 field
// 16 - j above 0) among the first message 3 field 1 cylinders, from message 1
// field 15 - j; rounded half to even. 0 when no injector is active.
int32_t MediaTempiBenzina();

// Chooses the rpm-signal setting of message 3 from the idle speed measured:
// with no rpm wire (field 33 bit 0) the rpm factor of field 42 (1 up to 1200
// rpm, else 2); otherwise the coil count of field 0 by the cylinder count and
// the speed. The result is always 0.
int16_t AdattaSegnaleRpm(int32_t rpmMisurati);

// The profile file of a fuel code: "lng/PROFI_CNG.coe" when bit 0x20 is set,
// else "lng/PROFI_GPL.coe", under the base folder.
QString FileProfiloCoefficienti(int32_t codiceCarburante);

// Shapes the table with the fuel's per-cell linear profile: every cell t
// becomes round((e + t) * m / d + q / d), e being the gas dead time (message
// 15 field 0) in correction steps; PassoCorrezione is recomputed first. A
// missing file changes nothing. A profile that cannot be applied (divisor
// missing or 0, a product beyond 32 bits) is refused with a message box and
// changes nothing either. True when the profile was applied.
bool ApplicaProfiloCoefficienti(TabellaCorrezione& tabella, int32_t codiceCarburante);
// The same without a message box, for a caller that cannot stop for one: a
// refused profile gives its reason in *motivo (left empty when the profile
// was applied or the file is missing).
bool ApplicaProfiloCoefficienti(TabellaCorrezione& tabella, int32_t codiceCarburante, QString* motivo);
