#pragma once

#include <cfenv>

namespace mphi {

// The faults that end an analysis. Each is found from the floating-point flags of the
// calling thread (no trap is ever enabled), at points of the analysis's choosing; the
// first one is identified exactly by repeating the work since the last test in a form
// that tests after every operation.
enum class fault_kind : unsigned char {
    none,
    invalid,            // an invalid operation (0/0, inf - inf, 0 * inf ...)
    divide_by_zero,     // a finite non-zero number divided by zero
    overflow,           // a finite result beyond the double range
    power_domain,       // a power of a negative base with an exponent that is not whole
    power_singularity,  // a power of zero with a negative exponent
    power_overflow,     // a power (or square) of finite arguments beyond the double range
    // No fault of the arithmetic: the caller asked the analysis to stop. It travels as a
    // fault so that every search ends at its next evaluation, as it does for a fault.
    cancelled,
};

// The message line of a fault's report (its code is the analysis's: analysis/fault_error.hpp).
const char* message_of(fault_kind fault);

inline constexpr int fault_flags = FE_INVALID | FE_DIVBYZERO | FE_OVERFLOW;

inline bool fault_flags_raised() { return std::fetestexcept(fault_flags) != 0; }
inline void clear_fault_flags() { std::feclearexcept(fault_flags); }

// The kind the raised flags name (one operation raises at most one of them).
fault_kind raised_fault_kind();

// The first fault of the analysis running on this thread, none before it. An analysis
// runs on one thread from start to end, so this is the only state it keeps outside the
// call, and it is the thread's own.
inline thread_local fault_kind first_fault_of_thread = fault_kind::none;
inline fault_kind first_fault() { return first_fault_of_thread; }
inline void forget_faults() { first_fault_of_thread = fault_kind::none; }
// Records a fault unless one is recorded already.
inline void note_fault(fault_kind fault) {
    if (first_fault_of_thread == fault_kind::none) first_fault_of_thread = fault;
}

// Records the fault of the flags, if one is raised and none is recorded yet.
inline void note_raised_fault() {
    if (first_fault() == fault_kind::none && fault_flags_raised()) note_fault(raised_fault_kind());
}

// Makes the values of an object final in memory before what follows: the compiler may
// not move the arithmetic that forms them past this point (nor past a flag test after it).
inline void results_ready(const void* object) { asm volatile("" : : "r"(object) : "memory"); }

// x, after the flags are tested for the operation that formed it: checked(a + b) records
// a fault of that addition. Nest it for expressions of more than one operation, in the
// order in which they are evaluated.
inline double checked(double x) {
    volatile double formed = x;  // the operation is complete before the test
    note_raised_fault();
    return formed;
}

// The floating-point environment of one analysis on the calling thread: round to nearest,
// no trap enabled, no flag raised, no flush of subnormals. The caller's environment
// (rounding, trap masks, flags) is saved on entry and restored, whatever happened, on exit.
class analysis_float_environment {
public:
    analysis_float_environment();
    ~analysis_float_environment();
    analysis_float_environment(const analysis_float_environment&) = delete;
    analysis_float_environment& operator=(const analysis_float_environment&) = delete;

private:
    std::fenv_t callers_;
};

// Everything one analysis needs of the thread: its floating-point environment and no fault
// recorded, from construction to destruction (which forgets any fault again).
class analysis_scope {
public:
    analysis_scope() { forget_faults(); }
    ~analysis_scope() { forget_faults(); }
    analysis_scope(const analysis_scope&) = delete;
    analysis_scope& operator=(const analysis_scope&) = delete;

private:
    analysis_float_environment environment_;
};

}  // namespace mphi
