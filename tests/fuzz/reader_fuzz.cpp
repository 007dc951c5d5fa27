// libFuzzer target of the input reader: every input is converted as one token, checked as
// a repeat count and read record by record as a whole input file, and each outcome is
// compared with the independent model in reader_oracle.hpp. A difference aborts.
#include <fenv.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string_view>

#include "fuzz/reader_oracle.hpp"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view bytes(reinterpret_cast<const char*>(data), size);
    // The reader runs under the program's traps: an invalid operation, a division by zero
    // or an overflow in it is a fault of its own (SIGFPE, reported as a crash).
    feenableexcept(FE_INVALID | FE_DIVBYZERO | FE_OVERFLOW);
    const std::string finding = mphi::fuzz::check_input(bytes);
    fedisableexcept(FE_ALL_EXCEPT);
    feclearexcept(FE_ALL_EXCEPT);
    if (!finding.empty()) {
        std::fprintf(stderr, "reader finding: %s\n", finding.c_str());
        std::abort();
    }
    return 0;
}
