/*
 * Computes hand results for beams and axially loaded columns and sets them beside what
 * full_response gives for the same sections. The beam path solves a stress block by force balance,
 * while the column path scales a yield strain by the section height. Both return plain rows and
 * judge nothing, so the pass limits are applied by the caller.
 */
#include "verification/beyond_yield_checks.hpp"

#include <algorithm>
#include <cstdio>

#include "mphi/full_response.hpp"
#include "mphi/mphi.hpp"

namespace mphi::verification {
namespace {

constexpr double es = 205000;  // MPa, mphi's steel modulus

::mphi::section_input beam(double b, double h, double fc, double fy, double bottom, double top) {
    ::mphi::section_input s;
    s.axial_load = 0;
    s.fc = fc;
    s.confinement = 1;
    s.fy = fy;
    s.width = b;
    s.height = h;
    s.cover_bottom = 50;
    s.cover_top = 50;
    s.cover_side = 40;
    s.bar_areas = {bottom, top};
    return s;
}

// The stress block of a section under no axial load, c by bisection on the force balance.
stress_block stress_block_of(const ::mphi::section_input& s) {
    // For fc 50 this gives 0.85 - 0.05 * 22 / 7 = 0.693, and for fc 30 it gives 0.836.
    const double beta1 = std::clamp(0.85 - 0.05 * (s.fc - 28) / 7, 0.65, 0.85);
    const double d = s.height - s.cover_bottom;
    const double d_top = s.cover_top;
    const double a_bottom = s.bar_areas.front();
    const double a_top = s.bar_areas.back();
    // A neutral axis above the top bars turns their stress to tension: with d_top 50, c = 25 gives
    // -615 MPa, held at -fy.
    auto top_stress = [&](double c) {
        return std::clamp(es * 0.003 * (c - d_top) / c, -s.fy, s.fy);
    };
    auto surplus = [&](double c) {  // compression minus tension, N
        return 0.85 * s.fc * beta1 * c * s.width + a_top * top_stress(c) - a_bottom * s.fy;
    };
    // The lower end stays above zero because top_stress divides by c. The surplus grows with c, so
    // a negative value means the root lies deeper.
    double lo = 1e-6, hi = d;
    for (int i = 0; i < 200; ++i) {
        const double mid = 0.5 * (lo + hi);
        (surplus(mid) < 0 ? lo : hi) = mid;
    }
    const double c = 0.5 * (lo + hi);
    const double concrete = 0.85 * s.fc * beta1 * c * s.width;
    // Moments are taken about the bottom bars, which drops their force from the sum. With no axial
    // load the couple is the same about any axis, so it compares directly with mphi's moment.
    const double moment = concrete * (d - beta1 * c / 2) + a_top * top_stress(c) * (d - d_top);
    return {beta1, c, top_stress(c), moment};
}

std::string name_of_beam(const ::mphi::section_input& s) {
    char text[120];
    std::snprintf(text, sizeof text, "beam %gx%g, fc %g, As %g, As' %g", s.width, s.height, s.fc,
                  s.bar_areas.front(), s.bar_areas.back());
    return text;
}

}  // namespace

std::vector<stress_block_row> stress_block_rows() {
    const ::mphi::section_input beams[] = {
        beam(300, 600, 30, 500, 1500, 600), beam(300, 600, 40, 500, 2400, 600),
        beam(350, 700, 35, 500, 1473, 402), beam(250, 500, 25, 420, 1000, 400),
        beam(400, 800, 50, 500, 3000, 1000),
    };
    std::vector<stress_block_row> rows;
    for (const ::mphi::section_input& s : beams) {
        const ::mphi::full_response_result r = ::mphi::full_response(s, {});
        // A missing nominal point is entered as 0, which cannot pass a relative bound on a
        // positive block moment.
        rows.push_back({name_of_beam(s), stress_block_of(s), r.nominal ? r.nominal->moment : 0.0,
                        ::mphi::name_of(r.nominal_governs), 0.02});
    }
    return rows;
}

std::vector<yield_curvature_row> yield_curvature_rows() {
    std::vector<yield_curvature_row> rows;
    struct column {
        const char* name;
        double b, h, fc, k, fy;
        std::vector<double> areas;
    };
    const column columns[] = {
        {"column 450x450, K 1.25", 450, 450, 30, 1.25, 420, {1257, 628, 1257}},
        {"column 500x500, K 1.3", 500, 500, 40, 1.3, 500, {1473, 982, 982, 1473}},
        {"column 600x600, K 1", 600, 600, 35, 1.0, 500, {2000, 1000, 1000, 2000}},
    };
    for (const column& c : columns) {
        for (const double ratio : {0.1, 0.2, 0.3}) {
            ::mphi::section_input s;
            s.fc = c.fc;
            s.confinement = c.k;
            s.fy = c.fy;
            s.width = c.b;
            s.height = c.h;
            s.cover_bottom = 50;
            s.cover_top = 50;
            s.cover_side = 40;
            s.bar_areas = c.areas;
            // N/mm² times mm² gives N, and the division makes it kN: 0.1 * 30 * 450 * 450 / 1000 =
            // 607.5 kN.
            s.axial_load = ratio * c.fc * c.b * c.h / 1000;
            const ::mphi::full_response_result r = ::mphi::full_response(s, {});
            // A skipped case shortens the result, so a caller has to check the row count to notice
            // it.
            if (!r.equivalent_yield_curvature) continue;
            rows.push_back({c.name, ratio, r.first_yield.yield->point.curvature,
                            *r.equivalent_yield_curvature, 2.1 * (c.fy / es) / c.h});
        }
    }
    return rows;
}

}  // namespace mphi::verification
