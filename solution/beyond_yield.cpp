/*
 * Carries a section's moment-curvature response on past yield, with curvatures spaced evenly on a
 * log scale, and picks out the nominal and ultimate points. Each step balances the axial load
 * starting from the previous state's reference strain, commits the trial states, then tests the
 * strain criteria and the drop in moment. A criterion met within a step is located between the
 * previous and the current state, by a tied search or else by bisection. Failures of those
 * searches and numeric faults are gathered in one stop record, which must be looked at after each
 * search and goes out with the results so far.
 */
#include "solution/beyond_yield.hpp"

#include <functional>

#include "numerics/power.hpp"
#include "section/state_tables.hpp"
#include "solution/characteristic_points.hpp"
#include "solution/equilibrium.hpp"

namespace mphi {

double ultimate_fibre_y(const section_model& model) {
    const double half = checked(model.geometry.height / 2);
    if (model.concrete.confinement_ratio == 1.0) return half;
    return checked(half - model.geometry.depth_top_row);
}

namespace {

// A criterion of the nominal or the ultimate point: a fibre and its target strain, reached
// at or above it (concrete) or at or below it (steel).
struct strain_criterion {
    fibre_at_target fibre;
    bool compression;
    // Becomes the place reported in the stop when the search for this criterion fails.
    const char* name;
};

class procedure {
public:
    procedure(double axial_load, double tolerance, const section_model& model,
              state_tables& tables)
        : axial_load_(axial_load), tolerance_(tolerance), model_(model), tables_(tables) {}

    // The residual is kept so that a failed balance can pass it on to the stop.
    struct balance {
        search_status status;
        balanced_state state;
        double residual;
    };

    // The solver at phi from eps0 = e, Newton giving up at k_axial <= 0. Never commits.
    balance balance_at(double curvature, double start_strain) {
        // A local copy: it goes to the solver as the start and is read back afterwards as the
        // reference strain of the balanced state.
        double eps0 = start_strain;
        const equilibrium_result r =
            solve_axial_equilibrium(axial_load_, tolerance_, eps0, curvature, model_, tables_,
                                    newton_rule::until_non_positive_stiffness);
        return {r.status, {curvature, r.moment, eps0}, r.residual};
    }

    // Compression is positive: a reference strain of 0.001 and a curvature of 1e-5 give 0.004 at y
    // = 300.
    static double strain_at(const balanced_state& s, double y) {
        return checked(s.ref_strain + checked(s.curvature * y));
    }

    static bool reached(const strain_criterion& c, const balanced_state& s) {
        const double strain = strain_at(s, c.fibre.y);
        return c.compression ? strain >= c.fibre.strain : strain <= c.fibre.strain;
    }

    // Halves the curvature step [lo, hi] up to 60 times, each mid balanced from lo's eps0,
    // keeping hi where `past` holds. hi is the point; nothing when a balance failed (the
    // stop says why).
    std::optional<balanced_state> bisect(balanced_state lo, balanced_state hi,
                                         const std::function<bool(const balanced_state&)>& past,
                                         const std::string& where) {
        // The caller has already found that `past` holds at hi, and each replacement of hi keeps
        // that true. It is not tested at lo: if it holds at every mid, the halving closes in on lo
        // from above.
        for (int i = 0; i < max_bisections; ++i) {
            const double mid =
                checked(lo.curvature + checked(checked(hi.curvature - lo.curvature) * 0.5));
            // Once lo and hi are neighbouring doubles, mid rounds to one of them and further
            // halving would change nothing.
            if (mid == lo.curvature || mid == hi.curvature) break;
            const balance b = balance_at(mid, lo.ref_strain);
            // A fault outranks the solver's status, since a balance reached with a fault raised
            // cannot be used.
            if (b.status != search_status::balanced || first_fault() != fault_kind::none) {
                stop = {first_fault() != fault_kind::none ? search_status::fault : b.status, where,
                        b.residual};
                return std::nullopt;
            }
            if (past(b.state)) {
                hi = b.state;
            } else {
                lo = b.state;
            }
        }
        return hi;
    }

    // The point where the criterion is met within the step: its tied search from the previous
    // state's eps0, kept when it balances within [previous, current] in curvature, else the
    // bisection.
    std::optional<balanced_state> criterion_point(const strain_criterion& c,
                                                  const balanced_state& previous,
                                                  const balanced_state& current) {
        const characteristic_point p =
            tied_search_from(c.fibre, previous.ref_strain, axial_load_, tolerance_, model_,
                             tables_, newton_rule::until_non_positive_stiffness);
        // Only a fault ends the search here. A tied search that merely fails to balance falls
        // through to the bisection.
        if (first_fault() != fault_kind::none) {
            stop = {search_status::fault, c.name, p.residual};
            return std::nullopt;
        }
        if (p.status == search_status::balanced && p.curvature >= previous.curvature &&
            p.curvature <= current.curvature) {
            return balanced_state{p.curvature, p.moment, p.ref_strain};
        }
        return bisect(previous, current, [&](const balanced_state& s) { return reached(c, s); },
                      c.name);
    }

    // Empty until something fails. An empty result from a search comes with this set, so callers
    // test it before using the candidate.
    std::optional<beyond_yield_stop> stop;

private:
    double axial_load_;
    double tolerance_;
    const section_model& model_;
    state_tables& tables_;
};

}  // namespace

beyond_yield_outcome response_beyond_yield(double axial_load, double tolerance,
                                           const balanced_state& yield,
                                           const balanced_state& last_curve_point,
                                           const beyond_yield_limits& limits,
                                           const section_model& model, state_tables& tables) {
    beyond_yield_outcome out;
    procedure p(axial_load, tolerance, model, tables);
    const double half = checked(model.geometry.height / 2);
    // Negative when the bottom row lies below mid-height: 300 - 550 = -250.
    const double bar_y = checked(half - model.geometry.depth_bottom_row);
    const strain_criterion nominal_concrete{{half, nominal_concrete_strain}, true,
                                            "the nominal point (concrete)"};
    const strain_criterion nominal_steel{{bar_y, nominal_steel_strain}, false,
                                         "the nominal point (steel)"};
    const strain_criterion ultimate_concrete{
        {ultimate_fibre_y(model), limits.concrete_ultimate_strain}, true,
        "the ultimate point (concrete strain)"};
    // The limit is given as a magnitude and tension is negative, so 0.05 is reached at a strain of
    // -0.05 or below.
    const strain_criterion ultimate_steel{{bar_y, -limits.steel_strain_limit}, false,
                                          "the ultimate point (steel strain)"};
    // A stop already recorded by a search is kept, as it names the place more closely.
    auto faulted = [&] {
        if (first_fault() == fault_kind::none) return false;
        if (!p.stop) p.stop = {search_status::fault, "a curvature step", 0.0};
        return true;
    };
    auto finish = [&] {
        out.stop = p.stop;
        return out;
    };

    balanced_state previous = last_curve_point;
    double largest_moment = yield.moment;
    for (int k = 1; k <= beyond_yield_steps; ++k) {
        // The curvature is ten times the yield curvature at k = steps_per_decade. The cast keeps
        // the exponent from being an integer division.
        const double curvature = checked(
            yield.curvature * checked(power(10.0, k / static_cast<double>(steps_per_decade))));
        if (faulted()) return finish();
        const procedure::balance step = p.balance_at(curvature, previous.ref_strain);
        // Tested before the status, so that a fault is not taken for a loss of axial capacity.
        if (faulted()) return finish();
        // The load is no longer carried at this curvature: the response ends at the last
        // state that carried it.
        if (step.status != search_status::balanced) {
            out.ultimate = previous;
            out.ultimate_governs = ultimate_limit::axial_load;
            break;
        }
        // Done straight after the step's own solve, because the searches below solve again on the
        // same tables.
        commit_trial_states(tables);
        const balanced_state current = step.state;
        // Stored before the criteria are tested, so the last step may lie beyond the ultimate
        // point.
        out.steps.push_back(current);

        if (!out.nominal) {
            std::optional<balanced_state> by_concrete;
            std::optional<balanced_state> by_steel;
            if (procedure::reached(nominal_concrete, current)) {
                by_concrete = p.criterion_point(nominal_concrete, previous, current);
                if (p.stop) return finish();
            }
            if (procedure::reached(nominal_steel, current)) {
                by_steel = p.criterion_point(nominal_steel, previous, current);
                if (p.stop) return finish();
            }
            // The smaller curvature governs, and concrete wins a tie.
            if (by_concrete && (!by_steel || by_concrete->curvature <= by_steel->curvature)) {
                out.nominal = by_concrete;
                out.nominal_governs = nominal_limit::concrete;
            } else if (by_steel) {
                out.nominal = by_steel;
                out.nominal_governs = nominal_limit::steel;
            }
        }

        // The candidates in their order; the earlier one wins a tie of curvature.
        std::optional<balanced_state> ultimate;
        auto consider = [&](const std::optional<balanced_state>& candidate, ultimate_limit why) {
            // With concrete at 4.0e-5, steel at 4.0e-5 changes nothing, while a strength drop at
            // 3.8e-5 takes over.
            if (candidate && (!ultimate || candidate->curvature < ultimate->curvature)) {
                ultimate = candidate;
                out.ultimate_governs = why;
            }
        };
        if (procedure::reached(ultimate_concrete, current)) {
            consider(p.criterion_point(ultimate_concrete, previous, current),
                     ultimate_limit::concrete_strain);
            if (p.stop) return finish();
        }
        if (procedure::reached(ultimate_steel, current)) {
            consider(p.criterion_point(ultimate_steel, previous, current),
                     ultimate_limit::steel_strain);
            if (p.stop) return finish();
        }
        // Measured against the largest moment before this step: with a factor of 0.8 and a peak of
        // 500, a moment below 400 counts as the drop. The bisection uses the same fixed threshold.
        const double drop_moment = checked(limits.strength_drop * largest_moment);
        if (faulted()) return finish();
        if (current.moment < drop_moment) {
            consider(p.bisect(previous, current,
                              [&](const balanced_state& s) { return s.moment < drop_moment; },
                              "the ultimate point (strength drop)"),
                     ultimate_limit::strength_drop);
            if (p.stop) return finish();
        }
        if (ultimate) {
            out.ultimate = ultimate;
            break;
        }
        if (current.moment > largest_moment) largest_moment = current.moment;
        // The next step starts from this state's reference strain and uses it as the lower end of
        // its searches.
        previous = current;
    }
    if (faulted()) return finish();
    // No nominal point before the ultimate: the ultimate point is also the nominal one.
    if (out.ultimate && (!out.nominal || out.nominal->curvature > out.ultimate->curvature)) {
        out.nominal = out.ultimate;
        out.nominal_governs = nominal_limit::ultimate;
    }
    return finish();
}

}  // namespace mphi
