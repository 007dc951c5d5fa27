/*
 * Builds the numeric inputs of the verification sections and replays mphi's analysis on one of
 * them, keeping the intermediate results. A section is a plain list of numbers, which becomes
 * input-file text or a model with its state tables. The replay passes that one set of tables
 * through load classification, the cracking search, the yield search and the curve points, so the
 * order of the steps matters. The curvatures found by the two searches fix the curvatures of the
 * curve. A step without a usable result ends the replay early, with what was gathered so far and
 * where it stopped.
 */
#include "verification/verification_sections.hpp"

#include <charconv>

#include "analysis/analysis_sequence.hpp"
#include "fileio/text_file.hpp"
#include "section/discretisation.hpp"
#include "section/state_tables.hpp"
#include "section/section_response.hpp"
#include "solution/equilibrium.hpp"

namespace mphi::verification {

section_input with_load(section_input input, double load_kn, const std::string& load_name) {
    // The load is the first number of the list. The section came in by value, so the caller's
    // keeps its own load and name.
    input.values[0] = load_kn;
    input.name += " " + load_name;
    return input;
}

std::string input_file_text(const section_input& input) {
    std::string text;
    for (double v : input.values) {
        // The shortest text that reads back as the same double.
        char line[40];
        // to_chars writes no terminating zero, so the text is appended up to the returned end
        // pointer. 40 characters hold the shortest form of any double.
        const auto end = std::to_chars(line, line + sizeof line, v).ptr;
        text.append(line, end);
        text += "\r\n";
    }
    return text;
}

model_setup set_up(const section_input& input) {
    input_values list;
    for (std::size_t i = 0; i < input.values.size(); ++i) list.values[i] = input.values[i];
    return setup_of_values(list);
}

std::vector<section_input> checked_sections() {
    // The tenth number is the row count, and as many areas must follow it: the column has 3, then
    // 1200, 800, 1200.
    return {
        {"beam 300x500", {100, 30, 1.2, 413.7, 300, 500, 40, 40, 35, 2, 942.5, 402.1}},
        {"column 400x400", {2500, 35, 1.4, 500, 400, 400, 50, 50, 40, 3, 1200, 800, 1200}},
        {"one row 250x450", {0, 25, 1.0, 450, 250, 450, 37.3, 40, 30, 1, 804}},
        {"ten rows 500x800",
         {800, 40, 1.5, 500, 500, 800, 60, 60, 45, 10, 1963, 402, 402, 402, 402, 402, 402, 402, 402, 1963}},
    };
}

std::vector<section_input> tension_sections() {
    const std::vector<section_input> checked = checked_sections();
    // Wall web unconfined (K 1), 4T16 in each end row, 2T10 in the eight rows between.
    const section_input wall{"wall 200x1500", {0, 30, 1.0, 500, 200, 1500, 50, 50, 40, 10, 804, 157,
                                               157, 157, 157, 157, 157, 157, 157, 804}};
    // Picked by position, so the beam and the column must stay first in checked_sections().
    return {checked[0], checked[1], wall};
}

section_input tie_beam() {
    return {"tie beam 300x500", {-300, 30, 1.0, 500, 300, 500, 50, 50, 40, 2, 1257, 402}};
}

std::vector<section_input> recorded_sections() {
    std::vector<section_input> all = checked_sections();
    all.push_back({"column 400x600", {6000, 30, 1.3, 413.7, 400, 600, 50, 50, 40, 2, 1500, 1000}});
    all.push_back({"example beam 350x700", {50, 35, 1.1, 500, 350, 700, 50, 50, 40, 2, 1473, 402}});
    all.push_back({"example column 450x450",
                   {2500, 30, 1.25, 420, 450, 450, 50, 50, 40, 3, 1257, 628, 1257}});
    all.push_back({"example column 500x500",
                   {8000, 40, 1.3, 500, 500, 500, 55, 55, 45, 4, 1473, 982, 982, 1473}});
    return all;
}

replayed_run replay_analysis(const section_input& input) {
    model_setup s = set_up(input);
    const section_model& model = s.model;
    state_tables& tables = s.tables;
    // Rounded to single precision before widening, so the value is slightly below the double 1e-5.
    const double tolerance = static_cast<double>(1e-5f);

    replayed_run run{};
    run.axial_load = s.axial_load;
    run.tol_n = force_tolerance(s.axial_load, tolerance);

    // The two reference profiles run on the committed tables, as in the program.
    const load_classification load = classify_load(s.axial_load, model, tables);
    run.balanced_ratio = load.balanced_ratio;
    run.cracking_ratio = load.cracking_ratio;
    run.load_ratio = load.load_ratio;

    // Stands when the search is skipped or returns nothing: the balanced status lets the run go
    // on, and the curve is then laid out from a cracking curvature of 0.
    run.cracking = {0.0, 0.0, 0.0, search_status::balanced, 0.0};
    run.cracking_searched = run.cracking_ratio > run.load_ratio;
    if (run.cracking_searched) {
        if (const auto found = cracking_point(s.axial_load, tolerance, model, tables)) {
            run.cracking = *found;
        }
        if (run.cracking.status != search_status::balanced) {
            run.stopped_at = "cracking point";
            return run;
        }
    }
    // Equal ratios count as governed by the steel.
    run.steel_governs = run.balanced_ratio >= run.load_ratio;
    run.yield = run.steel_governs ? yield_point_steel(s.axial_load, tolerance, model, tables)
                                  : yield_point_concrete(s.axial_load, tolerance, model, tables);
    if (run.yield.status != search_status::balanced) {
        run.stopped_at = "yield point";
        if (run.yield.status == search_status::tension_past_yield) run.stop_number = 6301;
        return run;
    }
    // A first yield at zero or negative curvature is no yield point.
    if (!(run.yield.curvature > 0)) {
        // Written as a negation so that a NaN curvature stops here too.
        run.stopped_at = "yield point";
        run.stop_number = 6301;
        return run;
    }

    const auto phi = curve_curvatures(run.cracking.curvature, run.yield.curvature);
    // Carried from point to point: each solve is handed the strain the previous one left here.
    double ref_strain = 0;
    for (std::size_t i = 0; i < phi.size(); ++i) {
        // Copied before the solve, so entry i belongs to points[i], even for a point that fails.
        run.committed_before.push_back(tables);
        const equilibrium_result r =
            solve_axial_equilibrium(s.axial_load, tolerance, ref_strain, phi[i], model, tables);
        curve_point p{phi[i], ref_strain, r.moment, r.axial_force, 0.0, r.status};
        // The failed point is kept as the last entry, with its re-evaluated force left at 0 and
        // its states uncommitted. The name counts from 1, so i = 0 gives "curve point 1".
        if (r.status != search_status::balanced) {
            run.points.push_back(p);
            run.stopped_at = "curve point " + std::to_string(i + 1);
            return run;
        }
        // The solver's answer once more, from the same committed history, before commit.
        state_tables again = tables;
        // Done on a copy, because the commit below needs the solver's trial states in tables
        // untouched.
        restore_trial_states(again);
        p.reevaluated_axial = section_response(ref_strain, phi[i], model, again.fiber_states_trial,
                                               again.bar_states_trial)
                                  .axial;
        // Makes this point's states the history the next one starts from.
        commit_trial_states(tables);
        run.points.push_back(p);
    }
    return run;
}

}  // namespace mphi::verification
