#pragma once

#include <fenv.h>
#include <xmmintrin.h>

#include <csignal>
#include <span>

namespace mphi {

// Double precision, round to nearest, and a trap on every invalid operation, division by
// zero and overflow: the first such fault ends the run with its MATH report.
void init_float_environment();

// Holds the floating-point traps for the lifetime of the object. Library routines that may
// raise flags on valid input (strtod, number formatting) run under it and classify their
// own outcome; the flags they leave are cleared before the traps come back.
class traps_held {
public:
    traps_held() : enabled_(fedisableexcept(FE_ALL_EXCEPT)) {}
    ~traps_held() {
        feclearexcept(FE_ALL_EXCEPT);
        if (enabled_ > 0) feenableexcept(enabled_);
    }
    traps_held(const traps_held&) = delete;
    traps_held& operator=(const traps_held&) = delete;

private:
    int enabled_;
};

// The SSE half of traps_held, for a stretch of the program's own double arithmetic and
// calls of pow (no x87 code): on x86-64 that arithmetic runs in SSE2, whose control
// register holds both the trap masks and the flags, and setting it directly costs a
// fraction of fedisableexcept and feenableexcept.
inline constexpr unsigned sse_fault_flags = _MM_EXCEPT_INVALID | _MM_EXCEPT_DIV_ZERO | _MM_EXCEPT_OVERFLOW;

// The control register before the traps are held, for release_sse_traps.
inline unsigned hold_sse_traps() {
    const unsigned before = _mm_getcsr();
    _mm_setcsr(before | _MM_MASK_MASK);
    return before;
}

// Brings back the trap masks held by hold_sse_traps; true when an invalid operation, a
// division by zero or an overflow was raised meanwhile. Those flags are cleared, the
// others (inexact, underflow, denormal) kept as raised.
inline bool release_sse_traps(unsigned before) {
    const unsigned now = _mm_getcsr();
    _mm_setcsr((now & ~(sse_fault_flags | _MM_MASK_MASK)) | (before & _MM_MASK_MASK));
    return (now & sse_fault_flags) != 0;
}

// Set while a power is formed with the traps on. A power's arguments decide DOMAIN and SING
// before anything is computed, so the only fault that can trap meanwhile is an overflow of
// its result, and the fault handler reports it as the power's own failure, M6203, rather
// than as a plain floating-point overflow, M6104.
extern volatile std::sig_atomic_t power_in_progress;

enum class power_failure { none, domain, singularity, overflow };

// How a power x^y with finite arguments failed, judged from its arguments and its result.
power_failure classify_power(double base, double exponent, double result);

// x^y through the C library's pow; an exponent of exactly 2 is the correctly rounded
// square x * x. A failure ends the run with the power's own report (M6201, M6202, M6203),
// exactly as classify_power judges it.
double power(double base, double exponent);

// Each value v becomes power(v, exponent), in order, with the same failures reported at the
// same value. For the powers of one section evaluation: the flag is set once for them all.
void power_each(std::span<double> values, double exponent);

// power_each for bases in [0, 1000] and an exponent in (1, 64]: no such power can fail or
// come near the double range, so no value needs judging and the powers are plain calls
// of pow. Any other exponent is left to power_each; the bases are the caller's to keep
// within the range (checked in builds with assertions).
void power_each_bounded(std::span<double> values, double exponent);

// The same power without the failure report, for tests and for callers that classify
// the outcome themselves.
double raw_power(double base, double exponent);

}  // namespace mphi
