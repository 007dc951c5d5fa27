#pragma once

#include <array>
#include <optional>
#include <string>
#include <string_view>

#include "mphi/mphi.hpp"

namespace mphi {

// A finished run as the picture needs it, in the units of the result files.
struct curve_data {
    std::array<double, n_curve_points> curvature{};  // 1/mm, mom_curv.txt first column
    std::array<double, n_curve_points> moment{};     // N·mm, mom_curv.txt second column
    double cracking_moment = 0.0;                    // kN·m, output.txt record 1
    double cracking_curvature = 0.0;                 // 1/mm, output.txt record 2
    double yield_moment = 0.0;                       // kN·m, output.txt record 3
    double yield_curvature = 0.0;                    // 1/mm, output.txt record 4
    std::optional<double> axial_load;                // kN as given, compression positive
};

// The run writes both cracking records as 0 when the load is too high for the section to
// crack before the top face reaches its peak strain.
bool has_cracking_point(const curve_data& data);

// The curve of a run, or one line saying which file is wrong and how.
struct curve_reading {
    std::optional<curve_data> data;
    std::string problem;
};

// Reads the bytes of "output.txt" (four records of one value) and "mom_curv.txt" (13
// records of two values). The curvatures of curve points 3 and 13 are written from the
// same numbers as the cracking and the yield curvature, so a pair of files from two
// different runs (one that stopped during the curve leaves an old "mom_curv.txt") is
// refused. The axial load is left empty.
curve_reading read_curve(std::string_view output_bytes, std::string_view mom_curv_bytes);

// The axial load (kN, the first value) of an input file read as the analysis reads it:
// one value per record up to the end of the file, a null value leaving 0, at most 20
// values. Empty when the analysis could not have read the file, or it holds no record.
std::optional<double> axial_load_from_input(std::string_view input_bytes);

// One axis: its lowest and highest tick and the step between ticks, in the unit shown.
struct axis_ticks {
    double low = 0.0;
    double high = 1.0;
    double step = 1.0;
};

// Round ticks (1, 2, 2.5 or 5 times a power of ten, about six of them) from zero or below
// to the largest value or above. Values below zero by less than slack, which the picture
// holds in the margin inside its frame, do not add a band of ticks below zero.
axis_ticks round_axis(double smallest, double largest, double slack);

// The power of ten, a multiple of 3, in which the curvature axis is labelled: the largest
// curvature shown lies between 1 and 1000 units. -6 for a curve that never bends.
int curvature_exponent(const curve_data& data);

// The picture: a standalone SVG document of 900 x 650 px.
std::string curve_svg(const curve_data& data);

}  // namespace mphi
