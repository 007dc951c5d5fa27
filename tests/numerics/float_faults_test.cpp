// Faults from the flags: each kind is named by the stepwise form at the operation that
// raised it, the first one stays, and the analysis's environment leaves the caller's
// rounding, trap masks and flags as they were.
#include "numerics/float_faults.hpp"

#include "analysis/fault_error.hpp"

#include <gtest/gtest.h>

#include <cfenv>
#include <cmath>
#include <limits>

#include "numerics/stepwise.hpp"

namespace {

using mphi::fault_kind;
using mphi::stepwise;

// Volatile makes each read happen at run time, so the compiler cannot fold the divisions and
// products below, and the processor itself raises their flags. The product 1e300 * 1e300 would be
// 1e600, beyond the double range of about 1.8e308.
volatile double zero = 0.0;
volatile double huge = 1e300;

TEST(stepwise, names_each_kind_of_fault_at_its_operation) {
    struct faulting {
        const char* what;
        // A lambda without captures converts to this plain function pointer. It puts the
        // arithmetic off until the loop calls it inside a scope; computed while the table was
        // built, the faults would come before any scope was open.
        stepwise (*operation)();
        // The expected kind is that of the earliest fault: (1 / 0) * 0 goes on to the invalid inf
        // * 0 but must still report the division. The inexact quotient 1 / 3 counts as no fault.
        fault_kind fault;
    } cases[] = {
        {"0 / 0", [] { return stepwise(zero) / zero; }, fault_kind::invalid},
        // The products overflow before their infinities are subtracted: the overflow is first.
        {"overflow before inf - inf", [] { return (stepwise(huge) * huge) - (stepwise(huge) * huge); },
         fault_kind::overflow},
        {"inf - inf", [] { return stepwise(std::numeric_limits<double>::infinity()) -
                                  std::numeric_limits<double>::infinity(); },
         fault_kind::invalid},
        {"1 / 0", [] { return stepwise(1.0) / zero; }, fault_kind::divide_by_zero},
        {"overflow", [] { return stepwise(huge) * huge; }, fault_kind::overflow},
        {"single precision", [] { return mphi::to_single(stepwise(huge)); }, fault_kind::overflow},
        {"0 * inf after 1 / 0", [] { return (stepwise(1.0) / zero) * zero; }, fault_kind::divide_by_zero},
        {"no fault", [] { return stepwise(1.0) / 3.0 + 1e-310; }, fault_kind::none},
    };
    for (const faulting& c : cases) {
        SCOPED_TRACE(c.what);
        // A new scope for each case, because the first fault stays until its scope ends and would
        // otherwise answer for the cases after it.
        const mphi::analysis_scope scope;
        (void)c.operation();
        EXPECT_EQ(mphi::first_fault(), c.fault);
    }
}

TEST(stepwise, gives_the_bits_of_double_arithmetic) {
    const double a = 0.1;
    const double b = 3.0000000000000004;
    const mphi::analysis_scope scope;
    EXPECT_EQ((stepwise(a) + b).value(), a + b);
    EXPECT_EQ((stepwise(a) - b).value(), a - b);
    EXPECT_EQ((stepwise(a) * b).value(), a * b);
    EXPECT_EQ((stepwise(a) / b).value(), a / b);
    // Rounding to single and widening back changes the value: 0.1 becomes about 0.10000000149.
    EXPECT_EQ(mphi::to_single(stepwise(a)).value(), static_cast<double>(static_cast<float>(a)));
    EXPECT_EQ(mphi::checked(a * b), a * b);
}

// Each argument is computed in plain doubles before checked is entered, so checked meets the
// operation only through its result and the flags it left. The invalid 0 / 0 must not replace the
// overflow.
TEST(checked, records_the_first_fault_only) {
    const mphi::analysis_scope scope;
    (void)mphi::checked(huge * huge);
    (void)mphi::checked(zero / zero);
    EXPECT_EQ(mphi::first_fault(), fault_kind::overflow);
}

// The caller's environment, with the traps on or off, comes back bit for bit.
TEST(analysis_float_environment, restores_the_callers_rounding_traps_and_flags) {
    for (bool traps : {false, true}) {
        SCOPED_TRACE(traps ? "traps on" : "traps off");
        // Upward rounding differs from the scope's round-to-nearest, so a mode left unrestored
        // would show.
        std::fesetround(FE_UPWARD);
        std::feclearexcept(FE_ALL_EXCEPT);
        // These two flags are not among the traps enabled next, so they can stand set in both
        // passes.
        std::feraiseexcept(FE_INEXACT | FE_UNDERFLOW);
        if (traps) feenableexcept(FE_INVALID | FE_DIVBYZERO | FE_OVERFLOW);
        std::fenv_t before;
        std::fegetenv(&before);
        {
            const mphi::analysis_scope scope;
            EXPECT_EQ(std::fegetround(), FE_TONEAREST);
            EXPECT_EQ(std::fetestexcept(FE_ALL_EXCEPT), 0);
            EXPECT_EQ(fegetexcept(), 0);
            (void)mphi::checked(zero / zero);  // no trap: only the flag
            EXPECT_EQ(mphi::first_fault(), fault_kind::invalid);
        }
        // The recorded fault ends with the scope, so it has to be read before the closing brace.
        EXPECT_EQ(mphi::first_fault(), fault_kind::none);
        EXPECT_EQ(std::fegetround(), FE_UPWARD);
        // Exact equality checks both directions: the caller's two flags are back, and the invalid
        // flag raised inside has not leaked out.
        EXPECT_EQ(std::fetestexcept(FE_ALL_EXCEPT), FE_INEXACT | FE_UNDERFLOW);
        EXPECT_EQ(fegetexcept(), traps ? (FE_INVALID | FE_DIVBYZERO | FE_OVERFLOW) : 0);
        // The environment belongs to the thread, so without this reset later tests would run with
        // upward rounding and live traps.
        fedisableexcept(FE_ALL_EXCEPT);
        std::feclearexcept(FE_ALL_EXCEPT);
        std::fesetround(FE_TONEAREST);
    }
}

TEST(fault_error, gives_the_report_of_each_kind) {
    EXPECT_EQ(mphi::fault_error(fault_kind::invalid).code_text(), "M6101");
    EXPECT_EQ(mphi::fault_error(fault_kind::divide_by_zero).code_text(), "M6103");
    EXPECT_EQ(mphi::fault_error(fault_kind::overflow).code_text(), "M6104");
    EXPECT_EQ(mphi::fault_error(fault_kind::power_domain).code_text(), "M6201");
    EXPECT_EQ(mphi::fault_error(fault_kind::power_singularity).code_text(), "M6202");
    EXPECT_EQ(mphi::fault_error(fault_kind::power_overflow).code_text(), "M6203");
    EXPECT_EQ(mphi::fault_error(fault_kind::power_domain).message, "**: DOMAIN error");
    EXPECT_EQ(mphi::fault_error(fault_kind::cancelled).code, mphi::error_code::cancelled);
    // A cancellation has an error code of its own but no M number to print.
    EXPECT_EQ(mphi::fault_error(fault_kind::cancelled).code_text(), "");
}

}  // namespace
