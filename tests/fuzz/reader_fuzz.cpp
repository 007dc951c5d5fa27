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
    // The reader's own floating-point flags (strtod's overflow and underflow) are its own
    // business: the analysis starts from a clean environment of its own.
    const std::string finding = mphi::fuzz::check_input(bytes);
    feclearexcept(FE_ALL_EXCEPT);
    if (!finding.empty()) {
        std::fprintf(stderr, "reader finding: %s\n", finding.c_str());
        std::abort();
    }
    return 0;
}
