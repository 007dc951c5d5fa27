#pragma once

// The material settings a caller may give instead of the values the analysis forms
// itself. Each is optional; an empty one keeps the analysis's own value and path to the
// last bit. Part of the public interface (installed beside <mphi/mphi.hpp>).

#include <optional>

namespace mphi {

struct material_settings {
    // Es, MPa; otherwise 205000. Held in single precision, as 205000 is.
    std::optional<double> steel_modulus;
    // Ec, MPa; otherwise 5000 fc^0.5. Must exceed the secant moduli fc / eps_c0 and
    // K fc / eps_cc of both Mander curves.
    std::optional<double> concrete_modulus;
    // ft, MPa, given positive (the concrete law takes it as -ft); otherwise
    // 0.36 (fc - 8)^(2/3). Not with tension = false.
    std::optional<double> tensile_strength;
    // false: the concrete carries nothing in tension, and there is no cracking point.
    bool tension = true;
    // eps_c0, the strain at the peak of unconfined concrete; otherwise 0.002. Held in
    // single precision, as 0.002 is.
    std::optional<double> peak_strain;

    bool any() const {
        return steel_modulus || concrete_modulus || tensile_strength || !tension || peak_strain;
    }
};

}  // namespace mphi
