#pragma once

// The interaction diagram's first-yield curve of a column against a hand calculation with a
// rectangular stress block, at three of the diagram's own loads.

#include <string>
#include <vector>

namespace mphi::verification {

// The block: the compression zone of depth c under a straight strain profile, its concrete
// taken on the parabola σ = fc (2η' − η'²) (η' the strain over 0.002) up to the top strain
// η 0.002, and replaced by the rectangle of the same force and the same line of action:
// depth a = β1 c and stress α1 fc, with α1 β1 = η − η²/3 and
// β1 = 2 (1 − (2η/3 − η²/4) / (η − η²/3)). At η = 1: β1 = 3/4, α1 = 8/9. The rectangle is
// cut at the section's height. No concrete in tension; bars added to the gross concrete, as
// the fibre model has them. The state is the first yield the diagram reports at that load:
// the bottom bar row at −εy (steel), or the top face at 0.002 (concrete).
struct interaction_block_row {
    std::string load_name;  // "N = 0", "first-yield balanced", "0.5 N0"
    double axial_load;      // kN
    std::string governs;    // "steel", "concrete"
    double block_depth_c;   // mm, neutral axis depth of the block
    double block_moment;    // N·mm about mid-height
    double block_curvature; // 1/mm
    double mphi_moment;     // N·mm, the diagram's first-yield moment
    double mphi_curvature;  // 1/mm
};

// Column 450 × 450, fc 40, K 1, fy 460, covers 45/45/30, four rows 1257/628/628/1257 mm².
std::vector<interaction_block_row> interaction_block_rows();

}  // namespace mphi::verification
