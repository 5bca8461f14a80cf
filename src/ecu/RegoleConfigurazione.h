#pragma once
// The small rules of the vehicle configuration that more than one window
// needs: the changeover speed held by the ECU as a signal period, the
// minimum injector opening in whole steps of 8 microseconds, the copy of
// message 3 that a new cylinder count travels in, and whether the injection
// sequence is advanced. Pure functions over values and messages.
#include "core/Messaggio.h"

#include <cstdint>
#include <vector>

// The largest period the ECU holds; it also stands for "no threshold".
inline constexpr int32_t PeriodoMassimo = 65535;

// A cylinder (or coil) count as it bounds a list or a loop: 0..8.
int32_t CilindriLimitati(int32_t n);

// Period of the speed `rpm` with the constant `costante` (the rpm constant of
// the coils, or the base of the x1/x2 factor): the whole part of
// costante / rpm worked out in double precision, PeriodoMassimo when that
// is above it, and PeriodoMassimo for a speed of 0 or below.
int32_t PeriodoDaRpm(double costante, int32_t rpm);

// The speed a threshold write takes from a list value: 2 less when the
// value is above 2.
int32_t RpmRidotto(int32_t valore);

// The speed the page shows for a stored period of the rpm wire, with the
// rpm constant of the stored cylinders and coils: 0 for a period of 0 or
// below and for PeriodoMassimo or above; otherwise the whole part of
// K / period, less 2 when above 2.
int32_t RpmMostrato(int32_t periodo, int32_t cilindri, int32_t bobine);

// The minimum opening written for a list item in milliseconds: the item in
// whole microseconds first (half to even), then down to a multiple of 8.
// 2.5 gives 2496, 0.9 gives 896, 2.008 gives 2008.
int32_t MinOnMicrosecondi(double millisecondi);

// Message 3 as a new cylinder count `n` carries it: coils := cylinders := n,
// the eight offsets (fields 24 - i) 0, the state codes (fields 16 - i) of the
// injectors at or above n 0, and the rpm-wire threshold (field 3) carried
// over: the speed the page shows for the stored period, as a period with
// the constant of n cylinders and n coils. Fields 35 and 42 stay.
Messaggio PreparaMessaggio3Cilindri(const Messaggio& m3, int32_t n);

// True when the injection sequence is advanced: with n the cylinder count
// (clamped to 0..8), message 15 fields 6 .. 5 + n do not hold 0 .. n - 1 in
// order, and field 78 (the acquisition state) is neither 1 nor 2. A field
// the message lacks counts as in order.
bool SonoAnticipato(int32_t cilindri, const std::vector<int32_t>& valori15);
// The same rule on the message table (message 3 field 1, message 15).
bool SequenzaAnticipata();
