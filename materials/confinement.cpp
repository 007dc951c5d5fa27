/*
 * Works out how far hoop steel raises the strength and peak strain of a concrete core. The main
 * path checks the inputs, turns bar gaps, hoop spacing and steel ratios into an effectiveness
 * factor ke, then into two lateral pressures, and finally into the strength ratio K by the rule
 * the caller picks. K comes either from a closed formula on one pressure or from a bisection on a
 * failure surface that takes both. Refused input comes back as a field name and a reason, not as
 * an exception. The gaps between bars and the ultimate strain are worked out by separate functions
 * that the main path does not call.
 */
#include "mphi/confinement.hpp"

#include <cmath>

#include "numerics/float_faults.hpp"

namespace mphi {
namespace {

constexpr int max_bisections = 200;  // about 60 halve (sigma2 - 10, sigma2) to one ulp

std::optional<confinement_refusal> refuse(const char* field, const std::string& why) {
    return confinement_refusal{field, why};
}

std::optional<confinement_refusal> positive(const char* field, double v) {
    if (!std::isfinite(v)) return refuse(field, "it must be a finite number");
    if (!(v > 0)) return refuse(field, "it must be greater than 0");
    return std::nullopt;
}

std::optional<confinement_refusal> not_negative(const char* field, double v) {
    if (!std::isfinite(v)) return refuse(field, "it must be a finite number");
    if (v < 0) return refuse(field, "it must not be negative");
    return std::nullopt;
}

std::optional<confinement_refusal> refusal_of(const mander_inputs& in) {
    // The whole list is built before the loop starts, so every check in it runs, and the first
    // refusal in list order is the one reported.
    for (const auto& check : {positive("bc", in.bc), positive("dc", in.dc),
                              positive("clear_spacing", in.clear_spacing),
                              not_negative("rho_cc", in.rho_cc), not_negative("rho_x", in.rho_x),
                              not_negative("rho_y", in.rho_y), positive("fyh", in.fyh),
                              positive("fc", in.fc), positive("peak_strain", in.peak_strain)}) {
        if (check) return check;
    }
    for (const double w : in.clear_gaps) {
        if (!std::isfinite(w)) return refuse("clear_gaps", "every gap must be a finite number");
        if (w < 0) return refuse("clear_gaps", "a gap is negative: the bars overlap");
    }
    // Keeps the divisor 1 - rho_cc of ke above 0.
    if (!(in.rho_cc < 1)) return refuse("rho_cc", "the steel cannot fill the core (it must be below 1)");
    if (in.rho_x == 0 && in.rho_y == 0) return refuse("rho_x", "the hoops give no steel either way");
    return std::nullopt;
}

// The formulas, computed in the environment of their caller; the public functions below
// give each its own.
double closed_form_ratio(double lateral_pressure, double fc) {
    // With no pressure the result is -1.254 + 2.254 = 1, so K = 1. A pressure of 3 with fc = 30
    // gives ratio 0.1 and K of about 1.565.
    const double ratio = lateral_pressure / fc;
    return (-1.254 + 2.254 * std::sqrt(1 + 7.94 * ratio)) - 2 * ratio;
}

// Stresses are in units of fc, compression negative, with s1 >= s2 >= s3. The result is positive
// outside the surface and negative inside. The point (0, 0, -1) gives cos_theta = 0.5, where
// tau_surf reduces to c, and an excess of about 0: plain concrete fails at fc. Three equal
// stresses make tau_oct 0 and the result a NaN.
double excess(double s1, double s2, double s3) {
    const double oct = (s1 + s2 + s3) / 3;
    const double d12 = s1 - s2;
    const double d23 = s2 - s3;
    const double d31 = s3 - s1;
    const double tau_oct = std::sqrt(d12 * d12 + d23 * d23 + d31 * d31) / 3;
    const double cos_theta = (s1 - oct) / (std::sqrt(2.0) * tau_oct);
    const double oct2 = oct * oct;
    const double t = 0.069232 - 0.661091 * oct - 0.049350 * oct2;  // tensile meridian
    const double c = 0.122965 - 1.150502 * oct - 0.315545 * oct2;  // compressive meridian
    const double d = 4 * (c * c - t * t) * (cos_theta * cos_theta);
    const double two_t_minus_c = 2 * t - c;
    const double root = std::sqrt(d + 5 * (t * t) - 4 * t * c);
    const double tau_surf = c * (0.5 * d / cos_theta + two_t_minus_c * root) /
                            (d + two_t_minus_c * two_t_minus_c);
    return tau_oct - tau_surf;
}

std::optional<double> surface_ratio(double lateral_pressure_x, double lateral_pressure_y,
                                    double fc) {
    // Pressures change sign here, so the smaller one becomes the larger stress s1. This gives the
    // order that excess expects, with the unknown s3 at or below s2.
    const double s1 = -std::fmin(lateral_pressure_x, lateral_pressure_y) / fc;
    const double s2 = -std::fmax(lateral_pressure_x, lateral_pressure_y) / fc;
    double lo = s2 - 10;
    double hi = s2;
    double excess_lo = excess(s1, s2, lo);
    // The far end must lie outside the surface for the bisection to have a bracket; the negated
    // test turns away a NaN as well.
    if (!(excess_lo > 0)) return std::nullopt;
    double excess_hi = 0;
    bool hi_evaluated = false;
    for (int i = 0; i < max_bisections; ++i) {
        const double middle = (lo + hi) / 2;
        // No double lies strictly between the ends any more, so further halving would change
        // nothing.
        if (middle == lo || middle == hi) break;
        const double e = excess(s1, s2, middle);
        if (e > 0) {
            lo = middle;
            excess_lo = e;
        } else {
            hi = middle;
            excess_hi = e;
            hi_evaluated = true;
        }
    }
    // Takes the end with the smaller excess. The starting hi is never evaluated, because with
    // equal pressures all three stresses coincide there and excess is a NaN; it therefore cannot
    // be chosen until a midpoint has replaced it.
    const double s3 = hi_evaluated && std::fabs(excess_hi) < std::fabs(excess_lo) ? hi : lo;
    return -s3;
}

}  // namespace

// Each public formula keeps the caller's floating-point environment (rounding, traps,
// flags) as it was, as the analysis does.
double closed_form_confinement_ratio(double lateral_pressure, double fc) {
    const analysis_float_environment environment;
    return closed_form_ratio(lateral_pressure, fc);
}

double surface_excess(double s1, double s2, double s3) {
    const analysis_float_environment environment;
    return excess(s1, s2, s3);
}

std::optional<double> surface_confinement_ratio(double lateral_pressure_x,
                                                double lateral_pressure_y, double fc) {
    const analysis_float_environment environment;
    return surface_ratio(lateral_pressure_x, lateral_pressure_y, fc);
}

double confined_ultimate_strain(double rho_x, double rho_y, double fyh, double hoop_ultimate_strain,
                                double fcc) {
    const analysis_float_environment environment;
    // For rho_x = rho_y = 0.005, fyh = 400, a hoop strain of 0.1 and fcc = 40 this is 0.004 +
    // 0.014 = 0.018.
    return 0.004 + 1.4 * (rho_x + rho_y) * fyh * hoop_ultimate_strain / fcc;
}

mander_outcome mander_confinement(const mander_inputs& in) {
    mander_outcome outcome;
    if ((outcome.refusal = refusal_of(in))) return outcome;
    // The caller's flags stay as they were: nothing here is a fault of an analysis.
    const analysis_float_environment environment;

    mander_result r;
    for (const double w : in.clear_gaps) r.gap_squares += w * w;
    const double bc = in.bc;
    const double dc = in.dc;
    const double s = in.clear_spacing;
    // For bc = dc = 400, squared gaps summing to 180000, s = 80 and rho_cc = 0.02: 0.8125 * 0.9 *
    // 0.9 / 0.98, about 0.67.
    r.ke = (1 - r.gap_squares / (6 * bc * dc)) * (1 - s / (2 * bc)) * (1 - s / (2 * dc)) /
           (1 - in.rho_cc);
    if (!(r.ke > 0) || !std::isfinite(r.ke)) {
        outcome.refusal = {in.clear_gaps.empty() ? "clear_spacing" : "clear_gaps",
                           "the confinement effectiveness ke is not positive: the gaps or the "
                           "clear spacing leave no concrete effectively confined"};
        return outcome;
    }
    r.lateral_pressure_x = r.ke * in.rho_x * in.fyh;
    r.lateral_pressure_y = r.ke * in.rho_y * in.fyh;

    // For pressures 2 and 4, minimum uses 2 and mean uses 3, while surface takes both.
    switch (in.rule) {
        case confinement_rule::surface: {
            const std::optional<double> k =
                surface_ratio(r.lateral_pressure_x, r.lateral_pressure_y, in.fc);
            if (!k) {
                outcome.refusal = {"rule", "the failure surface has no root within 10 fc of the "
                                           "larger lateral pressure"};
                return outcome;
            }
            r.K = *k;
            break;
        }
        case confinement_rule::minimum:
            r.K = closed_form_ratio(std::fmin(r.lateral_pressure_x, r.lateral_pressure_y), in.fc);
            break;
        case confinement_rule::mean:
            r.K = closed_form_ratio((r.lateral_pressure_x + r.lateral_pressure_y) / 2, in.fc);
            break;
    }
    r.fcc = r.K * in.fc;
    // The strain grows five times as fast as the strength: K = 1.4 triples the peak strain.
    r.peak_strain = in.peak_strain * (1 + 5 * (r.K - 1));
    if (!std::isfinite(r.fcc) || !std::isfinite(r.peak_strain)) {
        outcome.refusal = {"fc", "the confined strength is not a finite number"};
        return outcome;
    }
    outcome.result = r;
    return outcome;
}

// The result holds the first row's gaps, the last row's, then those of one side twice. Rows must
// come in order of increasing depth, or the side gaps turn negative, which refusal_of rejects.
std::vector<double> rectangular_hoop_gaps(double bc, const std::vector<hooped_bar_row>& rows) {
    const analysis_float_environment environment;
    std::vector<double> gaps;
    if (rows.empty()) return gaps;
    auto along = [&](const hooped_bar_row& row) {
        // One bar leaves no gap, and bars - 1 would be a zero divisor.
        if (row.bars < 2) return;
        // The end bars are centred on the ends of bc: 3 bars of diameter 20 over 400 give two gaps
        // of 200 - 20 = 180.
        const double centres = bc / (row.bars - 1);
        const double half = row.diameter / 2;
        for (int i = 1; i < row.bars; ++i) gaps.push_back(centres - half - half);
    };
    along(rows.front());
    // A single row is both front and back, and must not be counted twice.
    if (rows.size() > 1) along(rows.back());
    // Down one side: the end bars of the rows that have two or more.
    std::vector<double> side;
    const hooped_bar_row* above = nullptr;
    for (const hooped_bar_row& row : rows) {
        // A skipped row leaves `above` unchanged, so the next gap spans it.
        if (row.bars < 2) continue;
        if (above) {
            side.push_back(row.depth - above->depth - above->diameter / 2 - row.diameter / 2);
        }
        above = &row;
    }
    gaps.insert(gaps.end(), side.begin(), side.end());
    gaps.insert(gaps.end(), side.begin(), side.end());
    return gaps;
}

}  // namespace mphi
