/*
 * Extends the first-yield analysis to the full moment-curvature response and reads single states
 * off it. The settings are checked first; run_full then runs the first-yield analysis, carries on
 * from its last point with the laws beyond yield, and merges both parts into one list of points
 * with the peak, nominal and ultimate states and the ductility. The two state_at functions run
 * that whole response again on each call and balance the section between two neighbouring points,
 * with the model of the part the points belong to. The full_run object keeps the models and tables
 * alive for this.
 */
#include "mphi/full_response.hpp"

#include <algorithm>
#include <cstdio>

#include "analysis/analysis_sequence.hpp"
#include "analysis/fault_error.hpp"
#include "analysis/model_setup.hpp"
#include "materials/beyond_yield.hpp"
#include "materials/properties.hpp"
#include "numerics/float_faults.hpp"
#include "section/section_response.hpp"
#include "solution/beyond_yield.hpp"
#include "solution/equilibrium.hpp"

namespace mphi {
namespace {

constexpr double default_steel_strain_limit = 0.06;

// Seventeen significant digits identify a double exactly, so a value just past a limit is not
// printed as the limit itself; the price is that 0.06 appears as 0.059999999999999998.
std::string number_text(double x) {
    char text[40];
    std::snprintf(text, sizeof text, "%.17g", x);
    return text;
}

// Builds messages such as "strength_drop: 1 is refused: it must lie between 0 and 1".
analysis_error refused(const std::string& setting, double value, const std::string& why) {
    return refused_setting(setting, number_text(value) + " is refused: " + why);
}

section_state public_state(const balanced_state& s) {
    return {s.curvature, s.moment, s.ref_strain};
}

// The bar rows in the listed order, by their numbers in the tables: the bottom row (2),
// the inner rows from the top down (3 ...), the top row (1).
std::vector<int> listed_bar_rows(std::size_t listed) {
    // Four listed rows give 2, 3, 4, 1; two give 2, 1, since the loop then does not run.
    std::vector<int> rows{2};
    for (std::size_t j = 2; j < listed; ++j) rows.push_back(static_cast<int>(j) + 1);
    rows.push_back(1);
    return rows;
}

// Rebuilds strains and stresses from a balanced curvature and reference strain. The model passed
// must be the one the state was balanced with, because its beyond_yield pointer selects the steel
// law for the bar stresses.
response_point point_of(const balanced_state& s, const section_model& model,
                        const std::vector<int>& rows) {
    response_point p;
    p.curvature = s.curvature;
    p.moment = s.moment;
    p.ref_strain = s.ref_strain;
    const double half = model.geometry.height / 2;
    p.top_strain = s.ref_strain + s.curvature * half;
    p.ultimate_fibre_strain = s.ref_strain + s.curvature * ultimate_fibre_y(model);
    // The depth of zero strain below the top face: a top strain of 0.003 at a curvature of 1e-5
    // gives 300 mm. At zero curvature the strain is uniform and the field stays unset.
    if (s.curvature != 0) p.neutral_axis_depth = p.top_strain / s.curvature;
    for (const int row : rows) {
        const double strain = bar_row_strain(s.ref_strain, s.curvature, model.geometry, row);
        material_state scratch{0.0, NAN, 0.0, 0.0};  // never equal to the strain: a fresh law
        const double stress =
            model.beyond_yield == nullptr
                ? steel_stress(strain, model.steel, scratch)
                : steel_stress_beyond_yield(strain, model.steel, model.beyond_yield->hardening,
                                            scratch);
        p.bar_strains.push_back(strain);
        p.bar_stresses.push_back(stress);
    }
    return p;
}

}  // namespace

// Works on a copy and replaces the concrete ultimate strain even if the caller had set one; the
// other settings pass through.
full_response_settings settings_with_hoops(const full_response_settings& settings,
                                           const hoop_confinement_result& confined) {
    full_response_settings s = settings;
    s.concrete_ultimate_strain = confined.ultimate_strain;
    return s;
}

full_response_result full_response(const hoop_confinement_result& confined,
                                   const full_response_settings& settings) {
    return full_response(confined.section, settings_with_hoops(settings, confined));
}

// An explicit limit is returned as given, and its validity is left to the settings check.
// Otherwise the default applies, lowered to the hardening law's ultimate strain if that is
// smaller: 0.05 gives 0.05, while 0.09 gives 0.06.
double steel_strain_limit_of(const full_response_settings& settings) {
    if (settings.steel_strain_limit) return *settings.steel_strain_limit;
    if (settings.hardening && settings.hardening->ultimate_strain < default_steel_strain_limit) {
        return settings.hardening->ultimate_strain;
    }
    return default_steel_strain_limit;
}

// Returns the first refusal found, or nothing if the settings hold. The order matters, since later
// checks build on earlier ones: the steel strain limit is compared with a hardening ultimate
// strain that has already passed.
std::optional<analysis_error> check_full_response_settings(const section_input& section,
                                                           const full_response_settings& s) {
    // A section field that is not a finite number comes first: the settings are judged
    // against strains formed from the section.
    if (std::optional<analysis_error> refusal = non_finite_field(section)) return refusal;
    // The comparisons are written so that a NaN is refused.
    const analysis_scope scope;
    // The strains as the analysis holds them for these materials; where the section cannot
    // be set up (its analysis then stops), as the default materials give them.
    double eps_y = make_steel_props(section.fy).yield_strain;
    double eps_c0 = make_concrete_props(section.fc, section.confinement).peak_strain;
    // The set-up serves only to obtain the two strains. Its error is not returned here, because
    // run_full sets the section up again and reports it as the error of the first-yield analysis.
    const setup_outcome setup = set_up_model(section, s.materials);
    if (!setup.error) {
        eps_y = setup.setup.model.steel.yield_strain;
        eps_c0 = setup.setup.model.concrete.peak_strain;
    }
    if (s.hardening) {
        const hardening_settings& h = *s.hardening;
        if (!(h.onset_strain > eps_y)) {
            return refused("hardening onset_strain", h.onset_strain,
                           "it must exceed the yield strain " + number_text(eps_y));
        }
        if (!(h.ultimate_strain > h.onset_strain)) {
            return refused("hardening ultimate_strain", h.ultimate_strain,
                           "it must exceed onset_strain " + number_text(h.onset_strain));
        }
        if (!(h.ultimate_strength >= section.fy)) {
            return refused("hardening ultimate_strength", h.ultimate_strength,
                           "it must be at least fy " + number_text(section.fy) + " MPa");
        }
        if (!(h.exponent > 0)) return refused("hardening exponent", h.exponent, "it must exceed 0");
    }
    // The bound itself is refused: a peak strain of 0.002 needs a spalling strain above 0.004.
    if (!(s.spalling_strain > 2 * eps_c0)) {
        return refused("spalling_strain", s.spalling_strain,
                       "it must exceed twice the peak strain " + number_text(2 * eps_c0));
    }
    if (!(s.concrete_ultimate_strain > 0)) {
        return refused("concrete_ultimate_strain", s.concrete_ultimate_strain, "it must exceed 0");
    }
    // Checks the limit that will be in force, so the default is held against the yield strain as
    // well.
    const double limit = steel_strain_limit_of(s);
    if (!(limit > eps_y)) {
        return refused("steel_strain_limit", limit,
                       "it must exceed the yield strain " + number_text(eps_y));
    }
    // Only an explicit limit can fail here, as the default is already capped at this strain.
    if (s.hardening && !(limit <= s.hardening->ultimate_strain)) {
        return refused("steel_strain_limit", limit,
                       "it must be at most the hardening ultimate_strain " +
                           number_text(s.hardening->ultimate_strain));
    }
    if (!(s.strength_drop > 0 && s.strength_drop < 1)) {
        return refused("strength_drop", s.strength_drop, "it must lie between 0 and 1");
    }
    return std::nullopt;
}

// Returns the enumerator's own spelling, and an empty text for a value that is none of them.
const char* name_of(nominal_criterion criterion) {
    switch (criterion) {
        case nominal_criterion::concrete: return "concrete";
        case nominal_criterion::steel: return "steel";
        case nominal_criterion::ultimate: return "ultimate";
    }
    return "";
}

const char* name_of(ultimate_criterion criterion) {
    switch (criterion) {
        case ultimate_criterion::concrete_strain: return "concrete_strain";
        case ultimate_criterion::steel_strain: return "steel_strain";
        case ultimate_criterion::strength_drop: return "strength_drop";
        case ultimate_criterion::axial_load: return "axial_load";
    }
    return "";
}

namespace {

// One run of the full response with what it worked on, for a later balance at a chosen
// state. The caller holds the analysis scope.
struct full_run {
    full_response_result result;
    setup_outcome outcome;
    // After run_full the model below points to this member, so a full_run has to stay where it is
    // while that model is used: a copy or a move would still point to the laws of the old object.
    beyond_yield_laws laws;
    section_model model;  // with the laws beyond yield
    bool beyond = false;  // the procedure beyond yield ran
};

// Fills run in stages and returns at the first that fails, with the reason in
// no_response_beyond_yield or, once the part beyond yield has begun, in the error. Points found
// before a failure are kept.
void run_full(const section_input& section, const full_response_settings& settings,
              full_run& run) {
    full_response_result& result = run.result;
    // The counter runs on for the whole thread, so the count of this run is a difference.
    const long evaluations_before = section_evaluations_of_thread;
    setup_outcome& outcome = run.outcome;
    outcome = set_up_model(section, settings.materials);
    analysis_result& first = result.first_yield;
    if (outcome.error) {
        first.error = outcome.error;
        result.no_response_beyond_yield = "the first-yield analysis stopped";
        return;
    }
    model_setup& s = outcome.setup;
    // Set before the model is copied for the part beyond yield, so the copy carries the same
    // cancel request.
    s.model.cancel = settings.cancel;
    run_first_yield_analysis(section, settings.materials, s, first);

    const std::vector<int> rows = listed_bar_rows(std::max<std::size_t>(section.bar_areas.size(), 2));
    // Done before the error is looked at, so a curve that stopped halfway still gives its points.
    for (const section_state& c : first.curve) {
        result.points.push_back(point_of({c.curvature, c.moment, c.ref_strain}, s.model, rows));
    }
    // Marks the boundary between the two parts; the state_at functions use it to choose the laws.
    result.first_yield_points = result.points.size();
    auto evaluations = [&] { return section_evaluations_of_thread - evaluations_before; };
    if (first.error) {
        result.no_response_beyond_yield = "the first-yield analysis stopped";
        result.cancelled = first.cancelled;
        result.section_evaluations = evaluations();
        return;
    }
    // An analysis that ended without error has set its yield point and a complete curve, which the
    // accesses here and to the last point rely on.
    const section_state& yield = first.yield->point;
    // Both values are divisors further down, in the effective stiffness and the equivalent yield
    // curvature.
    if (!(yield.curvature > 0) || !(yield.moment > 0)) {
        result.no_response_beyond_yield = !(yield.curvature > 0)
                                              ? "the first-yield curvature is not positive"
                                              : "the first-yield moment is not positive";
        result.section_evaluations = evaluations();
        return;
    }

    beyond_yield_laws& laws = run.laws;
    laws = beyond_yield_laws{
        settings.spalling_strain,
        settings.hardening ? std::optional<steel_hardening>(steel_hardening{
                                 settings.hardening->onset_strain,
                                 settings.hardening->ultimate_strain,
                                 settings.hardening->ultimate_strength,
                                 settings.hardening->exponent})
                           : std::nullopt};
    section_model& model = run.model;
    model = s.model;
    // The pointer refers to run.laws, not to a local, so that the model stays usable after this
    // function returns.
    model.beyond_yield = &laws;
    run.beyond = true;
    const beyond_yield_limits limits{settings.concrete_ultimate_strain,
                                     steel_strain_limit_of(settings), settings.strength_drop};
    // The last curve point lies at the yield curvature but was balanced separately from the yield
    // search, so both states are handed over.
    const section_state& last = first.curve.back();
    const beyond_yield_outcome out = response_beyond_yield(
        s.axial_load, analysis_tolerance, {yield.curvature, yield.moment, yield.ref_strain},
        {last.curvature, last.moment, last.ref_strain}, limits, model, s.tables);
    result.section_evaluations = evaluations();

    if (out.stop) {
        result.cancelled = first_fault() == fault_kind::cancelled;
        result.error = out.stop->status == search_status::fault
                           ? fault_error(first_fault())
                           : search_error("beyond first yield, at " + out.stop->where,
                                          out.stop->status, out.stop->residual);
        // After a stop all balanced steps are reported, but no peak, nominal or ultimate state is
        // formed from the incomplete response.
        for (const balanced_state& step : out.steps) result.points.push_back(point_of(step, model, rows));
        result.steps = static_cast<int>(out.steps.size());
        return;
    }

    const double phi_1 = yield.curvature;
    const double m_1 = yield.moment;
    std::vector<balanced_state> beyond;
    for (const balanced_state& step : out.steps) {
        // Steps at or past the ultimate curvature are dropped. With steps at 2, 4 and 6 times the
        // yield curvature and the ultimate at 5, the first two remain; result.steps counts these
        // alone, before the nominal and ultimate points are merged in.
        if (!out.ultimate || step.curvature < out.ultimate->curvature) beyond.push_back(step);
    }
    result.steps = static_cast<int>(beyond.size());

    // The peak among the yield point, the steps below the ultimate, the nominal and the
    // ultimate point; the smaller curvature on a tie.
    balanced_state peak{phi_1, m_1, yield.ref_strain};
    auto consider_peak = [&](const balanced_state& c) {
        if (c.moment > peak.moment || (c.moment == peak.moment && c.curvature < peak.curvature)) {
            peak = c;
        }
    };
    for (const balanced_state& step : beyond) consider_peak(step);
    if (out.nominal) consider_peak(*out.nominal);
    if (out.ultimate) consider_peak(*out.ultimate);
    result.peak = public_state(peak);

    // Exact comparison is meant here: it recognises copies of one state, not states that lie close
    // together.
    auto same = [](const balanced_state& a, const balanced_state& b) {
        return a.curvature == b.curvature && a.ref_strain == b.ref_strain && a.moment == b.moment;
    };
    std::vector<balanced_state> named;
    if (out.nominal) named.push_back(*out.nominal);
    // The nominal and ultimate states may be one and the same, and then enter the list once.
    if (out.ultimate && !(out.nominal && same(*out.nominal, *out.ultimate))) {
        named.push_back(*out.ultimate);
    }
    for (const balanced_state& n : named) {
        // A named state that is already a step is not added a second time.
        if (std::none_of(beyond.begin(), beyond.end(),
                         [&](const balanced_state& b) { return same(b, n); })) {
            beyond.push_back(n);
        }
    }
    // The state_at_curvature search needs ascending curvatures. Being stable, the sort keeps a
    // step before a named state of equal curvature, and the nominal before the ultimate.
    std::stable_sort(beyond.begin(), beyond.end(), [](const balanced_state& a, const balanced_state& b) {
        return a.curvature < b.curvature;
    });
    for (const balanced_state& b : beyond) result.points.push_back(point_of(b, model, rows));

    result.effective_stiffness = m_1 / phi_1;
    if (out.nominal) {
        result.nominal = public_state(*out.nominal);
        // The cast goes by number, so the criteria must stand in the same order in both places;
        // the same holds for the ultimate criterion.
        result.nominal_governs = static_cast<nominal_criterion>(out.nominal_governs);
        // The line from the origin through the first-yield point is extended to the nominal
        // moment. A yield at 1e-5 with moment 200 and a nominal moment of 240 give 1.2e-5; an
        // ultimate curvature of 1.2e-4 then means a ductility of 10.
        result.equivalent_yield_curvature = (phi_1 * out.nominal->moment) / m_1;
    }
    if (out.ultimate) {
        result.ultimate = public_state(*out.ultimate);
        result.ultimate_governs = static_cast<ultimate_criterion>(out.ultimate_governs);
        // Without a nominal point there is no equivalent yield curvature, and the ductility stays
        // unset.
        if (result.equivalent_yield_curvature) {
            result.curvature_ductility = out.ultimate->curvature / *result.equivalent_yield_curvature;
        }
    } else {
        result.ultimate_not_reached = "not reached within 1000 times the first-yield curvature";
    }
}

}  // namespace

full_response_result full_response(const section_input& section,
                                   const full_response_settings& settings) {
    // A field of NaN or an infinity first: the settings' checks read fy, fc and K.
    if (std::optional<analysis_error> refusal = non_finite_field(section)) {
        full_response_result result;
        // Reported as an error of the first-yield analysis, unlike a refused setting, which goes
        // into the error of the full response.
        result.first_yield.error = refusal;
        result.no_response_beyond_yield = "the first-yield analysis stopped";
        return result;
    }
    if (std::optional<analysis_error> refusal = check_full_response_settings(section, settings)) {
        full_response_result result;
        result.error = refusal;
        result.no_response_beyond_yield = "a setting was refused";
        return result;
    }
    const analysis_scope scope;
    full_run run;
    run_full(section, settings, run);
    // A member of a local object is not moved implicitly, so the explicit move avoids copying the
    // points.
    return std::move(run.result);
}

namespace {

// The run whose response a state is read off, or why there is none.
state_reading refused_or_stopped(const full_run& run) {
    state_reading reading;
    const full_response_result& r = run.result;
    // An error takes precedence over any points, so no state is read off a response that stopped
    // halfway. A response that merely has no part beyond yield carries no error and can still be
    // read.
    if (r.error) {
        reading.error = r.error;
    } else if (r.first_yield.error) {
        reading.error = r.first_yield.error;
    } else if (r.points.empty()) {
        reading.not_on_the_response = "the response has no points";
    }
    return reading;
}

// Runs the response a state is read off (the caller holds the analysis scope); a reading
// with the error, or with why there is no state, when there is no response to read.
std::optional<state_reading> response_to_read(const section_input& section,
                                              const full_response_settings& settings,
                                              full_run& run) {
    if (std::optional<analysis_error> refusal = check_full_response_settings(section, settings)) {
        return state_reading{std::nullopt, {}, refusal};
    }
    run_full(section, settings, run);
    state_reading reading = refused_or_stopped(run);
    if (reading.error || !reading.not_on_the_response.empty()) return reading;
    return std::nullopt;
}

// The balance at a curvature from a point of the response, by the laws of its part; the
// trial tables work from the committed ones as every balance does (the laws keep no history).
std::optional<balanced_state> balance_from(full_run& run, const response_point& from,
                                           double curvature, bool beyond_yield) {
    model_setup& s = run.outcome.setup;
    const section_model& model = beyond_yield ? run.model : s.model;
    double eps0 = from.ref_strain;
    // The solver starts from the reference strain in eps0 and leaves the balanced one there.
    // Nothing is committed afterwards, so the run can serve any number of such balances.
    const equilibrium_result e = solve_axial_equilibrium(
        s.axial_load, analysis_tolerance, eps0, curvature, model, s.tables,
        beyond_yield ? newton_rule::until_non_positive_stiffness : newton_rule::until_zero_stiffness);
    // The reason is not returned; a recorded fault is still there for no_balance to report.
    if (e.status != search_status::balanced || first_fault() != fault_kind::none) return std::nullopt;
    return balanced_state{curvature, e.moment, eps0};
}

// Uses the same rule as run_full, so a state read off lists its bars in the order of the response
// points.
std::vector<int> rows_of(const section_input& section) {
    return listed_bar_rows(std::max<std::size_t>(section.bar_areas.size(), 2));
}

state_reading no_balance(const std::string& where) {
    state_reading reading;
    reading.error = first_fault() != fault_kind::none
                        ? fault_error(first_fault())
                        : make_error(error_code::no_equilibrium,
                                     "no equilibrium: the axial load cannot be balanced " + where);
    return reading;
}

}  // namespace

state_reading state_at_curvature(const section_input& section,
                                 const full_response_settings& settings, double curvature) {
    const analysis_scope scope;
    full_run run;
    if (std::optional<state_reading> none = response_to_read(section, settings, run)) return *none;
    state_reading reading;
    const std::vector<response_point>& points = run.result.points;
    // Written as a negation so that a NaN curvature is turned away too.
    if (!(curvature >= points.front().curvature && curvature <= points.back().curvature)) {
        reading.not_on_the_response = "the curvature lies outside the response (0 to its last point)";
        return reading;
    }
    // Becomes the last point at or below the curvature asked for. For points at 0, 1, 2, 2 and 5,
    // asking for 2 or 3 stops at the second 2.
    std::size_t i = 0;
    while (i + 1 < points.size() && points[i + 1].curvature <= curvature) ++i;
    // A stored point is returned as it is, without a new balance. Past this test a next point
    // exists, as the curvature lies strictly between two points.
    if (points[i].curvature == curvature) {
        reading.point = points[i];
        return reading;
    }
    // The interval that starts at the last first-yield point already belongs to the part beyond
    // yield: with 13 such points, index 12 takes the laws beyond yield and index 11 the
    // first-yield laws.
    const bool beyond = run.beyond && i + 1 >= run.result.first_yield_points;
    const std::optional<balanced_state> state = balance_from(run, points[i], curvature, beyond);
    if (!state) return no_balance("at the curvature asked for");
    reading.point = point_of(*state, beyond ? run.model : run.outcome.setup.model, rows_of(section));
    return reading;
}

state_reading state_at_moment(const section_input& section, const full_response_settings& settings,
                              double moment) {
    const analysis_scope scope;
    full_run run;
    if (std::optional<state_reading> none = response_to_read(section, settings, run)) return *none;
    state_reading reading;
    const std::vector<response_point>& points = run.result.points;
    // The rising part: up to the peak (the last first-yield point without a response beyond).
    std::size_t last = points.size() - 1;
    if (run.result.peak) {
        for (std::size_t k = 0; k < points.size(); ++k) {
            if (points[k].curvature == run.result.peak->curvature &&
                points[k].moment == run.result.peak->moment) {
                last = k;
                break;
            }
        }
    } else {
        last = run.result.first_yield_points - 1;
    }
    // Becomes the first point whose moment reaches the one asked for, so the point before it lies
    // below; this pair is the bracket of the bisection.
    std::size_t j = 0;
    while (j <= last && !(points[j].moment >= moment)) ++j;
    if (j > last) {
        reading.not_on_the_response = "the moment is above the peak of the response";
        return reading;
    }
    // A moment at or below that of the first point gives the first point, which has no predecessor
    // to form a bracket with.
    if (j == 0 || points[j].moment == moment) {
        reading.point = points[j];
        return reading;
    }
    const bool beyond = run.beyond && j >= run.result.first_yield_points;
    balanced_state lo{points[j - 1].curvature, points[j - 1].moment, points[j - 1].ref_strain};
    balanced_state hi{points[j].curvature, points[j].moment, points[j].ref_strain};
    // Keeps lo below the moment and hi at or above it. Between moments of 100 at 2e-6 and 140 at
    // 4e-6, a search for 120 balances at 3e-6; if that gives 125 it becomes hi, and 2.5e-6 is
    // next.
    for (int k = 0; k < max_bisections; ++k) {
        const double mid = lo.curvature + (hi.curvature - lo.curvature) * 0.5;
        // No double is left between the two ends, so further halving would change nothing.
        if (mid == lo.curvature || mid == hi.curvature) break;
        response_point from;
        // The reference strain is the only field balance_from reads of this point.
        from.ref_strain = lo.ref_strain;
        const std::optional<balanced_state> state = balance_from(run, from, mid, beyond);
        if (!state) return no_balance("at a curvature of the search for the moment");
        if (state->moment >= moment) {
            hi = *state;
        } else {
            lo = *state;
        }
    }
    // The upper end is returned, so the moment reported is never below the one asked for.
    reading.point = point_of(hi, beyond ? run.model : run.outcome.setup.model, rows_of(section));
    return reading;
}

}  // namespace mphi
