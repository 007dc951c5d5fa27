/*
 * Builds the axial load and moment interaction diagram of a section for both bending directions,
 * and checks a given action against it. Negative bending is computed as positive bending of the
 * section turned upside down, with the signs of moment and curvature flipped afterwards. The
 * characteristic points come first, because they fix the range of loads and add loads to the grid;
 * then each load is analysed once per direction in parallel. The resulting entries are sorted by
 * load without duplicates, and the check relies on that when it interpolates between neighbours.
 */
#include "mphi/interaction.hpp"

#include <algorithm>
#include <cstdio>
#include <cmath>
#include <limits>

#include "analysis/analysis_sequence.hpp"
#include "analysis/compression_capacity.hpp"
#include "analysis/fault_error.hpp"
#include "analysis/model_setup.hpp"
#include "mphi/parallel_runs.hpp"
#include "numerics/float_faults.hpp"
#include "section/section_response.hpp"
#include "solution/equilibrium.hpp"

namespace mphi {
namespace {

// Marks a moment or curvature that does not exist. It passes through the interpolation in
// check_action, which tests for it there.
constexpr double not_a_number = std::numeric_limits<double>::quiet_NaN();

// The strains of the nominal balanced profile: the compressed face at 0.004, the bottom bar
// row at -0.015.
constexpr double nominal_top_strain = 0.004;
constexpr double nominal_bottom_row_strain = -0.015;

// Compression is positive in strain. First yield puts the compressed face at the concrete's peak
// strain and the bottom row at the steel's yield strain in tension. Pure tension is a uniform
// strain of twice yield; the caller then replaces its axial load with the section's tension
// capacity. The caller must look for a recorded fault before using the points.
labelled_points points_of(const model_setup& s) {
    const section_geometry& g = s.model.geometry;
    labelled_points p{};
    p.pure_compression = compression_capacity_point(s);
    const strain_profile first_yield = profile_through_top_and_bottom_row(
        s.model.concrete.peak_strain, -s.model.steel.yield_strain, g);
    p.balanced_first_yield = profile_point(s, first_yield.ref_strain, first_yield.curvature);
    const strain_profile nominal =
        profile_through_top_and_bottom_row(nominal_top_strain, nominal_bottom_row_strain, g);
    p.balanced_nominal = profile_point(s, nominal.ref_strain, nominal.curvature);
    p.pure_tension =
        profile_point(s, checked(-2 * s.model.steel.yield_strain), 0);
    return p;
}

// The axial load keeps its sign, because turning the section over does not change tension into
// compression.
labelled_point negated(labelled_point p) {
    p.moment = -p.moment;
    p.curvature = -p.curvature;
    return p;
}

labelled_points negated(const labelled_points& p) {
    return {negated(p.pure_compression), negated(p.balanced_first_yield),
            negated(p.balanced_nominal), negated(p.pure_tension)};
}

// The grid from nt to n0 and the loads added to it, by increasing load.
std::vector<double> diagram_loads(double nt, double n0, std::size_t n,
                                  const std::vector<double>& added) {
    // At least 2 loads are needed, since the step divides by n - 1; interaction refuses fewer.
    std::vector<double> loads(n);
    const double range = n0 - nt;
    for (std::size_t i = 0; i < n; ++i) {
        const double t = static_cast<double>(i) / static_cast<double>(n - 1);
        // The mean of a straight line and a smooth cubic step, which places the loads closer
        // together near both ends. With 5 loads the fractions are 0, 0.203, 0.5, 0.797 and 1.
        const double s = (t + (t * t) * (3 - 2 * t)) / 2;
        loads[i] = nt + range * s;
    }
    // Rounding in nt + range could miss n0 slightly, so the last load is set exactly.
    loads[n - 1] = n0;
    // Loads at or beyond the ends are dropped, and so is NaN, which fails both comparisons.
    for (double load : added)
        if (load > nt && load < n0) loads.push_back(load);
    // Sorting must come first, as unique removes only equal neighbours. Distinct loads also keep
    // the divisor in check_action from being 0.
    std::sort(loads.begin(), loads.end());
    loads.erase(std::unique(loads.begin(), loads.end()), loads.end());
    return loads;
}

// Whether no first-yield point can exist at the load (kN): with K >= 1 every fibre below the
// peak strain carries less than at it (both concrete curves rise up to it, the steel never
// falls), so no state with the compressed face at the peak strain and a positive curvature
// carries more than the uniform peak strain does. A load beyond that by more than the
// solver's tolerance is past first yield by the axial load alone; its analysis could only
// end in a search without balance (10000 steps) or at a curvature that is not positive.
bool past_first_yield_by_load(double load, double first_yield_limit, const model_setup& s) {
    // The argument above holds only for K of at least 1. Below that the load goes to the solver.
    if (!(s.model.concrete.confinement_ratio >= 1)) return false;
    // Loads here are in kN, while the tolerance is taken on the force in N.
    const double n = load * 1000;
    return n - force_tolerance(n, analysis_tolerance) > first_yield_limit * 1000;
}

analysis_error past_first_yield_error(double first_yield_limit) {
    char limit[40];
    std::snprintf(limit, sizeof limit, "%.6g", first_yield_limit);
    return make_error(error_code::no_yield_point,
                      std::string("no yield point at positive curvature: the axial load alone "
                                  "takes the section past first yield (it carries at most ") +
                          limit + " kN with its compressed face at the peak strain)");
}

// On an error the moment and curvature stay NaN and the error says why. Otherwise the yield point
// is read directly, so a response without an error must have one.
interaction_entry entry_of(double load, const analysis_result& r, bool negative) {
    interaction_entry e{load, not_a_number, not_a_number, std::nullopt, std::nullopt};
    if (r.error) {
        e.first_yield_error = r.error;
        return e;
    }
    const double sign = negative ? -1 : 1;
    e.first_yield_moment = sign * r.yield->point.moment;
    e.first_yield_curvature = sign * r.yield->point.curvature;
    e.first_yield_governs = r.yield->governs;
    return e;
}

// The entry from one full response: its first-yield part as from analyse, the points beyond
// yield that exist, and why the others do not.
interaction_entry entry_of(double load, const full_response_result& r, bool negative) {
    interaction_entry e = entry_of(load, r.first_yield, negative);
    const double sign = negative ? -1 : 1;
    // Each point is copied on its own, so an entry can have a nominal moment and still lack an
    // ultimate one.
    if (r.nominal) {
        e.nominal_moment = sign * r.nominal->moment;
        e.nominal_governs = r.nominal_governs;
    }
    if (r.peak) e.peak_moment = sign * r.peak->moment;
    if (r.ultimate) {
        e.ultimate_moment = sign * r.ultimate->moment;
        e.ultimate_curvature = sign * r.ultimate->curvature;
        e.ultimate_governs = r.ultimate_governs;
    }
    // Copied without the direction's sign, unlike the moments and curvatures.
    if (r.curvature_ductility) e.curvature_ductility = *r.curvature_ductility;
    // The first cause that applies gives the reason, from the earliest stop to the latest. Only a
    // real error also fills the error field. When the ductility exists and no other cause applies,
    // no reason is set.
    if (!r.no_response_beyond_yield.empty()) {
        e.beyond_yield_reason = "no response beyond yield: " + r.no_response_beyond_yield;
    } else if (r.error) {
        e.beyond_yield_error = r.error;
        e.beyond_yield_reason = r.error->code_text() + ": " + r.error->message;
    } else if (!r.ultimate_not_reached.empty()) {
        e.beyond_yield_reason = "ultimate not reached: " + r.ultimate_not_reached;
    } else if (!r.curvature_ductility) {
        e.beyond_yield_reason = "no curvature ductility: no nominal point";
    }
    return e;
}

}  // namespace

// Swaps the top and bottom covers and reverses the rows, so areas of 1200, 300, 200, 600 become
// 600, 200, 300, 1200. Turning twice gives the first section back.
section_input turned(const section_input& section) {
    section_input up = section;
    std::swap(up.cover_bottom, up.cover_top);
    std::reverse(up.bar_areas.begin(), up.bar_areas.end());
    return up;
}

const char* compressed_face(bending_direction direction) {
    return direction == bending_direction::positive ? "top" : "bottom";
}

interaction_diagram interaction(const section_input& section, const interaction_options& options) {
    // The grid and the entries are formed here too: the caller's environment stays as it was.
    const analysis_float_environment environment;
    interaction_diagram d{};
    d.positive.direction = bending_direction::positive;
    d.negative.direction = bending_direction::negative;
    if (options.loads < 2) {
        d.error = refused_setting("loads", "the number of loads of an interaction diagram is " +
                                               std::to_string(options.loads) +
                                               "; it must be at least 2");
        return d;
    }
    // The materials and the cancel setting of the whole diagram override those inside the
    // beyond-yield settings, so the points and the responses use the same materials.
    full_response_settings beyond_yield = options.beyond_yield;
    beyond_yield.materials = options.materials;
    beyond_yield.cancel = options.cancel;
    // Checked once here, so that a bad setting is reported for the diagram instead of in each
    // entry.
    if (std::optional<analysis_error> refusal = check_full_response_settings(section, beyond_yield)) {
        d.error = refusal;
        return d;
    }
    const section_input up = turned(section);

    // The most each orientation carries with its compressed face at the peak strain (kN).
    double first_yield_limit[2] = {0, 0};
    model_setup set_ups[2];
    {
        // The block ends this scope before the parallel runs start.
        const analysis_scope scope;
        for (const section_input* s : {&section, &up}) {
            const setup_outcome set_up = set_up_model(*s, options.materials);
            if (set_up.error) {
                d.error = set_up.error;
                return d;
            }
            // Index 0 is the section as given and 1 the turned one; the parallel jobs use the same
            // numbering.
            const int way = s == &section ? 0 : 1;
            set_ups[way] = set_up.setup;
            first_yield_limit[way] =
                profile_point(set_up.setup, set_up.setup.model.concrete.peak_strain, 0).axial_load;
            const labelled_points p = points_of(set_up.setup);
            // Floating-point faults are recorded while the points are computed, so the record is
            // read before the points are stored.
            if (first_fault() != fault_kind::none) {
                d.error = fault_error(first_fault());
                return d;
            }
            (s == &section ? d.positive.points : d.negative.points) =
                s == &section ? p : negated(p);
        }
        // Tension is negative on the load axis. Both directions get the same end load, which is
        // also the lowest load of the grid.
        d.tension_capacity = -tension_capacity(section);
        d.compression_capacity = d.positive.points.pure_compression.axial_load;
        d.positive.points.pure_tension.axial_load = d.tension_capacity;
        d.negative.points.pure_tension.axial_load = d.tension_capacity;
    }

    // Adds zero load and the four balanced loads, so that each of them inside the range has an
    // entry of its own. The diagram can therefore have up to five loads more than were asked for.
    const std::vector<double> loads = diagram_loads(
        d.tension_capacity, d.compression_capacity, options.loads,
        {0.0, d.positive.points.balanced_first_yield.axial_load,
         d.positive.points.balanced_nominal.axial_load,
         d.negative.points.balanced_first_yield.axial_load,
         d.negative.points.balanced_nominal.axial_load});
    const std::size_t n = loads.size();
    const analysis_error not_analysed = make_error(error_code::cancelled, "the analysis was cancelled");
    // Each entry starts out as cancelled. One whose job does not run keeps that error and its
    // load. Sizing the vectors here also means the jobs never make them grow.
    for (interaction_curve* c : {&d.positive, &d.negative}) {
        c->entries.assign(n, {});
        for (std::size_t k = 0; k < n; ++k) {
            c->entries[k] = {loads[k], not_a_number, not_a_number, std::nullopt, not_analysed};
        }
    }

    parallel_options parallel;
    parallel.threads = options.threads;
    parallel.cancel = options.cancel;
    const parallel_outcome outcome = run_in_parallel(
        2 * n,
        [&](std::size_t i) {
            // The first n jobs are the positive curve and the next n the negative one. With n =
            // 20, job 23 is entry 3 of the negative curve. Each job writes only its own entry and
            // just reads the rest, so no lock is needed.
            const bool negative = i >= n;
            const std::size_t k = negative ? i - n : i;
            interaction_entry& entry = (negative ? d.negative : d.positive).entries[k];
            const int way = negative ? 1 : 0;
            // Settled before the solver is called, which spares a long search that cannot balance.
            if (past_first_yield_by_load(loads[k], first_yield_limit[way], set_ups[way])) {
                entry = {loads[k], not_a_number, not_a_number, std::nullopt,
                         past_first_yield_error(first_yield_limit[way])};
                entry.beyond_yield_reason =
                    "no response beyond yield: the first-yield analysis stopped";
                return;
            }
            // Each job changes the axial load in its own copy, as the two sections are shared.
            section_input loaded = negative ? up : section;
            loaded.axial_load = loads[k];
            // One run for both parts: the full response's first yield is analyse's result.
            entry = entry_of(loads[k], full_response(loaded, beyond_yield), negative);
        },
        parallel);
    if (outcome.no_thread) d.no_thread = *outcome.no_thread;
    // Found from the entries themselves: one first-yield error with the cancelled code is enough.
    for (const interaction_curve* c : {&d.positive, &d.negative})
        for (const interaction_entry& e : c->entries)
            if (e.first_yield_error && e.first_yield_error->code == error_code::cancelled)
                d.cancelled = true;
    return d;
}

// Compares the moment with the chosen curve at the given axial load. Where no capacity can be
// given, why_none holds the reason.
action_check check_action(const interaction_diagram& diagram, interaction_limit limit,
                          double axial_load, double moment) {
    const analysis_float_environment environment;
    // A pointer to the member lets one interpolation serve all three curves; first yield is used
    // unless another limit is asked for.
    double interaction_entry::*curve_moment = &interaction_entry::first_yield_moment;
    if (limit == interaction_limit::nominal) curve_moment = &interaction_entry::nominal_moment;
    if (limit == interaction_limit::ultimate) curve_moment = &interaction_entry::ultimate_moment;
    // A moment of 0 is checked against the positive curve.
    const bool negative = moment < 0;
    const interaction_curve& c = negative ? diagram.negative : diagram.positive;
    action_check check{c.direction, std::nullopt, std::nullopt, not_a_number, {}};
    const std::vector<interaction_entry>& e = c.entries;
    if (e.empty()) {
        check.why_none = "the diagram has no loads";
        return check;
    }
    // Must come before the range test, because NaN compares false on both sides and would pass it.
    if (std::isnan(axial_load)) {
        check.why_none = "the axial load is not a number";
        return check;
    }
    // A load outside the range is a definite answer, so inside is set to false here, while the
    // other early returns leave it unset.
    if (axial_load < e.front().axial_load || axial_load > e.back().axial_load) {
        check.inside = false;
        check.why_none = axial_load > e.back().axial_load
                             ? "the axial load is beyond the compression capacity"
                             : "the axial load is beyond the tension capacity";
        return check;
    }
    std::size_t k = 0;
    while (k + 1 < e.size() && e[k + 1].axial_load <= axial_load) ++k;
    double capacity = e[k].*curve_moment;
    // On an exact match the entry is used alone, so a missing point next to it does no harm and
    // the last entry needs no successor. Otherwise the moment is interpolated: between 200 at load
    // 1000 and 240 at load 1200, a load of 1050 gives 200 + 40 * 50 / 200 = 210.
    if (e[k].axial_load != axial_load) {
        const interaction_entry& a = e[k];
        const interaction_entry& b = e[k + 1];
        capacity = a.*curve_moment +
                   (b.*curve_moment - a.*curve_moment) *
                       (axial_load - a.axial_load) / (b.axial_load - a.axial_load);
    }
    // One missing neighbour is enough to make the interpolated value NaN.
    if (std::isnan(capacity)) {
        check.why_none = "the curve has no point at this axial load";
        return check;
    }
    check.capacity_moment = capacity;
    // Moment and capacity on the negative curve are both negative, so -105 against -210 gives 0.5,
    // as it would with positive signs. A ratio of exactly 1 counts as inside.
    check.ratio = moment / capacity;
    check.inside = *check.ratio <= 1;
    return check;
}

}  // namespace mphi
