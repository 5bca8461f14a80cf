#pragma once
// The reply time-out of the tests that run the real communication process
// (its own sanitized build) beside the program, in place of the shipped
// 3 s: a machine busy with other builds may take seconds to run it, and
// these tests look at what it answers, not at how soon. The program's
// time-out itself is tested against a channel of the test's own.
#include <cstdint>

inline constexpr int32_t AttesaPipeProcessoReale_usec = 60'000'000;
