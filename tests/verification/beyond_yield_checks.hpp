#pragma once

// The response beyond first yield against hand methods: the nominal moment of beams with
// top steel against the rectangular stress block, and the equivalent yield curvature of
// columns against the rule of thumb 2.1 eps_y / h.

#include <string>
#include <vector>

namespace mphi::verification {

// The ACI 318 stress block: 0.85 fc over beta1 c, eps_cu = 0.003 at the top face, the top
// steel by strain compatibility (elastic or yielded), the bottom steel yielded; the bars
// are not deducted from the concrete (as in mphi). beta1 = 0.85 up to 28 MPa, less 0.05
// per 7 MPa above, at least 0.65.
struct stress_block {
    double beta1;
    double depth;           // c, mm
    double top_steel_stress;  // MPa, compression positive
    double moment;          // N·mm
};

struct stress_block_row {
    std::string section;
    stress_block block;
    double mphi_nominal;    // N·mm, mphi's nominal moment
    std::string governs;    // what governed mphi's nominal point
    double bound;           // relative: 2 %
};
std::vector<stress_block_row> stress_block_rows();

struct yield_curvature_row {
    std::string section;
    double axial_load_ratio;     // N / (fc b h)
    double first_yield;          // phi_1, 1/mm
    double equivalent_yield;     // phi_y = phi_1 Mn / M1, 1/mm
    double rule_of_thumb;        // 2.1 eps_y / h, 1/mm
};
std::vector<yield_curvature_row> yield_curvature_rows();

}  // namespace mphi::verification
