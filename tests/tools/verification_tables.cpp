// Prints the tables of docs/VERIFICATION.md from the verification checks, each between
// "<!-- generated: name -->" and "<!-- end generated: name -->".
//
//   verification_tables                 print every table
//   verification_tables --update FILE   replace the generated blocks in FILE
//   verification_tables --check FILE    exit 1 if FILE's generated blocks are not current
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <fstream>
#include <functional>
#include <iostream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "mphi/full_response.hpp"
#include "mphi/mphi.hpp"
#include "support/column_sections.hpp"
#include "verification/interaction_block.hpp"
#include "verification/beyond_yield_checks.hpp"
#include "verification/verification_checks.hpp"

namespace {

using namespace mphi::verification;

// The pattern must consume exactly one double. Units and signs around the number count towards the
// 64-byte buffer, where "±" takes more than one byte; a longer result is cut to 63 characters by
// snprintf rather than running over.
std::string format(const char* pattern, double v) {
    char text[64];
    std::snprintf(text, sizeof text, pattern, v);
    return text;
}
// Takes N·mm and prints kN·m. The limit of 500 N·mm is half of the last printed digit: -400 gives
// "0.000", while -600 gives "-0.001".
std::string knm(double nmm) {
    // No "-0.000" for a moment that is zero to rounding.
    return format("%.3f", std::fabs(nmm) < 500 ? 0.0 : nmm / 1e6);
}
std::string kn(double n) { return format("%.1f", n / 1e3); }
// Takes the difference, not the second value, so callers subtract first. The sign follows the
// reference too: -202 against -200 passes -2 and -200 and prints "+1.000 %", meaning larger in
// magnitude. The reference must not be zero.
std::string percent(double difference, double reference) {
    return format("%+.3f %%", 100 * difference / reference);
}
// One more decimal than percent(), for comparisons with the exact integration and the secant
// section.
std::string fine_percent(double difference, double reference) {
    return format("%+.4f %%", 100 * difference / reference);
}
// The bound is absolute and in the unit of the reference; a bound that is already a fraction must
// be multiplied by the reference first. With 500 against -250000 the cell reads "± 0.200 %", fabs
// keeping the allowance positive.
std::string within(double bound, double reference) { return format("± %.3f %%", 100 * bound / std::fabs(reference)); }
std::string fine_within(double bound, double reference) {
    return format("± %.4f %%", 100 * bound / std::fabs(reference));
}
std::string sci(double v) { return format("%.4e", v); }
std::string g3(double v) { return format("%.3g", v); }

// Each check runs once; the summary reads the same rows as the tables.
const std::vector<cracking_row>& cracking() { static const auto rows = cracking_rows(); return rows; }
// A function-local static is filled on the first call and lives until the program ends, so the
// returned reference stays valid. summary_table() keeps pointers to single rows and relies on
// this.
const std::vector<cracking_row>& tension_cracking() {
    static const auto rows = tension_cracking_rows();
    return rows;
}
const std::vector<elastic_start_row>& elastic_start() {
    static const auto rows = elastic_start_rows();
    return rows;
}
const std::vector<first_yield_row>& first_yield() { static const auto rows = first_yield_rows(); return rows; }
const std::vector<equilibrium_row>& equilibrium() { static const auto rows = equilibrium_rows(); return rows; }
const std::vector<load_range>& load_ranges() {
    // The order matters: summary_table() reports element 0 only. It also states the step of 0.1 as
    // the fixed text "bisection to 0.1 kN", so a new value here needs that text changed as well.
    static const std::vector<load_range> ranges = {measured_load_range(checked_sections()[0], 0.1),
                                                   measured_load_range(checked_sections()[1], 0.1)};
    return ranges;
}

// Builds one Markdown line: {"a", "b"} becomes "| a | b |" and a line end. Cells are not escaped,
// so a "|" inside one would split it, and nothing compares the number of cells with the header;
// each table must keep both lists in step by hand.
std::string row(const std::vector<std::string>& cells) {
    std::string line = "|";
    for (const std::string& c : cells) line += " " + c + " |";
    return line + "\n";
}
// row() already ends its line, so the added "|" opens the rule line that Markdown needs under the
// headings. Two cells give "| a | b |" followed by "|---|---|".
std::string header(const std::vector<std::string>& cells) {
    std::string line = row(cells) + "|";
    for (std::size_t i = 0; i < cells.size(); ++i) line += "---|";
    return line + "\n";
}

std::string cracking_table() {
    std::string t = header({"section", "axial load", "M_cr theory (kN·m)", "mphi (kN·m)", "difference",
                            "allowed", "φ_cr: difference", "allowed", "top strain",
                            "Mander below Ec at the top", "mphi − exact integration", "allowed"});
    for (const cracking_row& r : cracking()) {
        // Two references are used in one row: the first differences are relative to the theory,
        // the last pair to the same model integrated exactly, where bound and difference get four
        // decimals. top_shortfall is a fraction, hence the factor 100.
        t += row({r.section, r.load_case + " (" + kn(r.axial_load) + " kN)", knm(r.theory.moment),
                  knm(r.mphi_moment), percent(r.mphi_moment - r.theory.moment, r.theory.moment),
                  within(r.bound, r.theory.moment),
                  percent(r.mphi_curvature - r.theory.curvature, r.theory.curvature),
                  within(r.curvature_bound, r.theory.curvature), sci(r.top_strain),
                  format("%.2f %%", 100 * r.top_shortfall),
                  fine_percent(r.mphi_moment - r.exact_moment, r.exact_moment),
                  fine_within(r.strip_bound, r.exact_moment)});
    }
    return t;
}

std::string elastic_start_table() {
    std::string t = header({"case", "point", "φ (1/mm)", "top strain", "core secant / Ec", "N (kN)",
                            "N of the secant section − N (N)", "allowed (N)", "mphi M (kN·m)",
                            "secant section M (kN·m)", "difference (N·mm)", "allowed (N·mm)",
                            "M at Ec (kN·m)"});
    for (const elastic_start_row& r : elastic_start()) {
        // The signs run in opposite ways: the axial column is the secant section minus the solver,
        // the moment column is mphi minus the secant section. Both stay in N and N·mm with three
        // significant digits, because kN and kN·m with fixed decimals would round small
        // differences to zero.
        t += row({r.section, std::to_string(r.point), sci(r.curvature), sci(r.top_strain),
                  format("%.4f", r.secant_ratio), kn(r.axial_load),
                  g3(r.reference_axial - r.axial_load), g3(r.axial_bound), knm(r.mphi_moment),
                  knm(r.reference_moment), g3(r.mphi_moment - r.reference_moment),
                  g3(r.moment_bound), knm(r.linear_moment)});
    }
    return t;
}

std::string interaction_block_table() {
    std::string t = header({"load", "N (kN)", "governs", "block c (mm)", "M block (kN·m)",
                            "M mphi (kN·m)", "difference", "φ block (1/mm)", "φ mphi (1/mm)",
                            "difference"});
    for (const interaction_block_row& r : interaction_block_rows()) {
        // axial_load is printed as it stands under a heading in kN, unlike in the tables that pass
        // newtons through kn(). Wrapping it in kn() here would make it a thousand times too small.
        t += row({r.load_name, format("%.1f", r.axial_load), r.governs,
                  format("%.1f", r.block_depth_c), knm(r.block_moment), knm(r.mphi_moment),
                  percent(r.mphi_moment - r.block_moment, r.block_moment), sci(r.block_curvature),
                  sci(r.mphi_curvature), percent(r.mphi_curvature - r.block_curvature, r.block_curvature)});
    }
    return t;
}

std::string first_yield_table() {
    const std::vector<first_yield_row>& rows = first_yield();
    std::string t = header({"ρ", "As (mm²)", "k theory", "k mphi", "φy theory (1/mm)", "φy mphi",
                            "difference", "model bracket", "My theory (kN·m)", "My mphi",
                            "difference", "model bracket"});
    for (const first_yield_row& r : rows) {
        // The two bracket cells put the low and high model values on the same scale as the
        // difference beside them, so a difference can be read directly as inside or outside its
        // bracket.
        t += row({format("%.1f %%", 100 * r.rho), format("%.0f", r.steel_area), format("%.4f", r.theory.k),
                  format("%.4f", r.mphi_k), sci(r.theory.curvature), sci(r.mphi_curvature),
                  percent(r.mphi_curvature - r.theory.curvature, r.theory.curvature),
                  percent(r.curvature_low - r.theory.curvature, r.theory.curvature) + " … " +
                      percent(r.curvature_high - r.theory.curvature, r.theory.curvature),
                  knm(r.theory.moment), knm(r.mphi_moment),
                  percent(r.mphi_moment - r.theory.moment, r.theory.moment),
                  percent(r.moment_low - r.theory.moment, r.theory.moment) + " … " +
                      percent(r.moment_high - r.theory.moment, r.theory.moment)});
    }
    // The leading line end makes an empty line that closes the first table, and the two at the end
    // keep the sentence apart from the second one. Without them Markdown would run the text and
    // the tables together.
    t += "\nWhat moves first yield away from cracked elastic theory (shift of φy / of My against the theory):\n\n";
    // The strip count in the last heading is plain text and does not follow a change in the
    // checks.
    t += header({"ρ", "top strain", "Mander below Ec at the top", "Mander's curve alone",
                 "concrete tension alone", "both, integrated exactly", "mphi, 300 strips"});
    for (const first_yield_row& r : rows) {
        const double p = r.theory.curvature;
        const double m = r.theory.moment;
        // Curvature and moment shifts are both measured from the theory of this row, so the cells
        // of a row share one baseline and can be compared with each other. A cell reads, for
        // example, "+1.200 % / -0.300 %", curvature first.
        auto pair = [&](double phi, double moment) {
            return percent(phi - p, p) + " / " + percent(moment - m, m);
        };
        t += row({format("%.1f %%", 100 * r.rho), sci(r.top_strain), format("%.1f %%", 100 * r.top_shortfall),
                  pair(r.curvature_mander_only, r.moment_mander_only),
                  pair(r.curvature_tension_only, r.moment_tension_only),
                  pair(r.curvature_exact, r.moment_exact), pair(r.mphi_curvature, r.mphi_moment)});
    }
    return t;
}

std::string equilibrium_table() {
    std::string t = header({"section", "N (kN)", "tol_N (N)", "largest deviation of N_sec from N (N)", "at point",
                            "largest / tol_N", "re-evaluation − solver (N)"});
    for (const equilibrium_row& r : equilibrium()) {
        // The ratio is the share of the solver's tolerance that was used: 2 N under a tolerance of
        // 10 N prints 0.200, and a value above 1 means that equilibrium was missed by more than
        // tol_N.
        t += row({r.section, kn(r.axial_load), g3(r.tol_n), g3(r.largest_residual),
                  std::to_string(r.worst_point), format("%.3f", r.largest_residual / r.tol_n),
                  g3(r.largest_reevaluation_gap)});
    }
    return t;
}

std::string load_range_table() {
    const std::vector<load_range>& ranges = load_ranges();
    std::string t = header({"section", "tension: last complete run (kN)", "first stopped run (kN)", "stops at",
                            "compression: last complete run (kN)", "first stopped run (kN)", "stops at",
                            "runs tried in between, every 50 kN"});
    for (const load_range& r : ranges) {
        // The loads in load_range are already in kN, so they are formatted directly and not
        // through kn().
        t += row({r.section, format("%.2f", r.tension.last_complete), format("%.2f", r.tension.first_stopped),
                  r.tension.stopped_at, format("%.2f", r.compression.last_complete),
                  format("%.2f", r.compression.first_stopped), r.compression.stopped_at,
                  std::to_string(r.inside_samples) + ", " + std::to_string(r.inside_stopped) + " stopped"});
    }
    t += "\n";
    t += header({"section", "steel tension capacity −fy ΣAs (kN)",
                 "most tensile complete run, 1 N steps within 20 N of it (kN)", "beyond it by (N)",
                 "tol_N there (N)", "largest N with the top face at 0.002 (kN)",
                 "largest N at the curvature 0.002/(h/2) (kN)"});
    for (const load_range& r : ranges) {
        // A value of exactly 0.0 stands for no complete run found near the capacity; the row then
        // shows "none" and a dash instead of a distance that would have no meaning.
        const bool found = r.most_tensile_complete != 0.0;
        // Tension is negative, so a run beyond the capacity gives a positive distance, and the
        // factor 1000 turns kN into N: a capacity of -1600.000 and a run at -1600.012 print 12.
        t += row({r.section, format("%.3f", r.steel_tension_capacity),
                  found ? format("%.3f", r.most_tensile_complete) : "none",
                  found ? format("%.0f", 1000 * (r.steel_tension_capacity - r.most_tensile_complete)) : "–",
                  format("%.2f", r.tol_n_at_capacity), format("%.1f", r.squash_with_top_at_peak),
                  format("%.1f", r.largest_at_start_curvature)});
    }
    return t;
}

std::string tension_cracking_table() {
    std::string t = header({"section", "tension", "N (kN)", "M_cr theory (kN·m)", "mphi (kN·m)", "difference",
                            "allowed", "φ_cr theory (1/mm)", "mphi (1/mm)", "difference", "allowed",
                            "top strain", "curvatures rise from point 1 to 13"});
    for (const cracking_row& r : tension_cracking()) {
        // The rows have the same type as in cracking_table(), but here the axial load has its own
        // column and the curvatures are shown as values, not only as a difference.
        t += row({r.section, r.load_case, kn(r.axial_load), knm(r.theory.moment), knm(r.mphi_moment),
                  percent(r.mphi_moment - r.theory.moment, r.theory.moment), within(r.bound, r.theory.moment),
                  sci(r.theory.curvature), sci(r.mphi_curvature),
                  percent(r.mphi_curvature - r.theory.curvature, r.theory.curvature),
                  within(r.curvature_bound, r.theory.curvature), sci(r.top_strain),
                  r.curvatures_rise ? "yes" : "no"});
    }
    return t;
}

std::string cracked_through_table() {
    std::string t = header({"section", "tension", "N (kN)", "−ft A_tr (kN)", "−fy ΣAs (kN)",
                            "cracking moment (kN·m), curvature (1/mm): records 1 and 2", "curvatures of points 1, 2, 3 (1/mm)",
                            "yield curvature (1/mm)", "points 3 … 13 rise", "run"});
    for (const cracked_through_row& r : cracked_through_rows()) {
        const replayed_run& run = r.run;
        std::string first_three;
        // A run with fewer than 13 points starts as false, so a stopped run reports "no" even if
        // the points it has do rise.
        bool rise = run.points.size() == 13;
        for (std::size_t i = 0; i < run.points.size(); ++i) {
            // The index counts from 0, so this collects points 1 to 3. A shorter run simply gives
            // a shorter list.
            if (i < 3) first_three += (i ? ", " : "") + format("%g", run.points[i].curvature);
            // The first pair compared is point 4 against point 3, at index 3; the steps between
            // points 1, 2 and 3 are left out, as the heading says. Equal curvatures do not count
            // as rising, and the negated form also turns a NaN into "no".
            if (i > 2 && !(run.points[i].curvature > run.points[i - 1].curvature)) rise = false;
        }
        // stopped_at is optional and is dereferenced only in the branch where it is set. The text
        // then joins the stop number and the place, for example "M6300 at the" and the place's
        // name.
        t += row({r.section, r.load_case, kn(r.axial_load), kn(r.concrete_tension_capacity),
                  kn(r.steel_tension_capacity),
                  format("%g", run.cracking.moment / 1e6) + ", " + format("%g", run.cracking.curvature), first_three,
                  sci(run.yield.curvature), rise ? "yes" : "no",
                  run.stopped_at ? std::string("M").append(std::to_string(run.stop_number)).append(" at the ").append(*run.stopped_at)
                                 : "complete"});
    }
    return t;
}

std::string stepping_backwards_table() {
    // The numbers are matched to the fields of section_input by position alone, so a field added
    // or moved in that type changes their meaning here without necessarily failing to compile.
    const section_input light{"beam 300x500, 50 mm² top and bottom",
                              {0, 30, 1.2, 413.7, 300, 500, 40, 40, 35, 2, 50, 50}};
    std::string t = header({"case", "cracking curvature (1/mm)", "yield curvature (1/mm)",
                            "curvatures of points 1 … 13 (1/mm)"});
    // The loads are in kN with tension negative. Each label repeats its load as text and is what
    // the first column shows, so number and label must be changed together. The temporary sections
    // live as long as the list, which is to the end of the loop.
    for (const section_input& s : {with_load(light, -40, "under −40 kN"),
                                   with_load(checked_sections()[0], 5200, "under 5200 kN"),
                                   with_load(checked_sections()[1], -1600, "under −1600 kN = −fy ΣAs")}) {
        const replayed_run run = replay_analysis(s);
        std::string list;
        for (const curve_point& p : run.points) list += (list.empty() ? "" : ", ") + format("%.3g", p.curvature);
        // The message replaces the curvatures, including those collected before the stop. The
        // cracking and yield columns are still printed for such a run.
        if (run.stopped_at) {
            list = "none: M" + std::to_string(run.stop_number) + " at the " + *run.stopped_at;
        }
        t += row({s.name, sci(run.cracking.curvature), sci(run.yield.curvature), list});
    }
    return t;
}

std::string balanced_states_table() {
    const section_input beam = checked_sections()[0];
    const replayed_run run = replay_analysis(beam);
    // Index 11 is point 12. The same point number is passed to balanced_states_near() and written
    // in the heading, so all three must change together, and the run must have at least 12 points.
    const curve_point& p = run.points[11];
    std::string t = header({"balanced state at point 12 of the beam (φ = " + sci(p.curvature) + ")",
                            "reference strain ε0", "moment (kN·m)", "against mphi's"});
    int n = 0;
    for (const balanced_state& b : balanced_states_near(beam, 12, 2e-5, 40000)) {
        // The solver's own state is recognised by its reference strain within 1.5e-9, since the
        // two searches need not end on the same last digits.
        const bool mphi = std::fabs(b.ref_strain - p.ref_strain) <= 1.5e-9;
        // The counter goes up only for states that are not the solver's, so the others are
        // numbered 1, 2, 3 without a gap wherever the solver's state falls in the list.
        t += row({mphi ? "mphi's" : "state " + std::to_string(++n), format("%.7e", b.ref_strain),
                  format("%.4f", b.moment / 1e6), percent(b.moment - p.moment, p.moment)});
    }
    return t;
}

std::string confinement_table() {
    std::string t = header({"strain", "fc 30, K 1.3: confined (MPa)", "unconfined (MPa)"});
    for (double strain : {0.0005, 0.001, 0.002, 0.004, 0.01, 0.02}) {
        const concrete_stresses s = concrete_law_stresses(30, 1.3, strain);
        t += row({format("%g", strain), format("%.2f", s.confined), format("%.2f", s.unconfined)});
    }
    t += "\n";
    t += header({"section", "K", "My with K (kN·m)", "My with K = 1 (kN·m)", "K = 1 against K",
                 "largest gain of a curve point with K = 1", "at point"});
    const std::vector<section_input> all = recorded_sections();
    // The sections are picked by position in recorded_sections(): the list needs at least five
    // entries, and reordering it changes which sections appear here.
    for (const section_input& s : {all[0], all[4], all[1]}) {
        const confinement_effect e = confinement_effect_of(s);
        // The moment with K = 1 is compared with the one that has the section's K, so a negative
        // figure is the moment lost by leaving confinement out. largest_point_gain is a fraction
        // and is scaled here.
        t += row({e.section, format("%.2f", e.confinement_ratio), knm(e.yield_moment),
                  knm(e.yield_moment_unconfined), percent(e.yield_moment_unconfined - e.yield_moment, e.yield_moment),
                  format("%+.1f %%", 100 * e.largest_point_gain), std::to_string(e.largest_gain_point)});
    }
    return t;
}

// An en dash marks a response that did not reach an ultimate point, so an empty optional is never
// dereferenced.
std::string ultimate_curvature(const mphi::full_response_result& f) {
    return f.ultimate ? format("%.4e", f.ultimate->curvature) : std::string("–");
}
// Tests its own optional and not ultimate, so the ductility cell can be a dash independently of
// the curvature cell.
std::string ductility(const mphi::full_response_result& f) {
    return f.curvature_ductility ? format("%.2f", *f.curvature_ductility) : std::string("–");
}
// ultimate_governs is read only when there is an ultimate point; otherwise the cell says so in
// words.
std::string ending(const mphi::full_response_result& f) {
    return f.ultimate ? mphi::name_of(f.ultimate_governs) : std::string("not reached");
}

std::string hoop_spacing_table() {
    std::string t = header({"s (mm)", "ke: mphi", "ke: hand", "ρx + ρy", "f′lx, f′ly (MPa)",
                            "K: surface", "K: smaller pressure, mphi", "hand", "εcu (smaller pressure): mphi", "hand",
                            "first yield with the surface's K (kN·m)", "with K = 1",
                            "εcu (surface)", "full response: φu (1/mm)", "μ = φu/φy", "ends by",
                            "at εcu = 0.004: φu (1/mm)", "μ"});
    // The column of the confinement tests, with 10 mm hoops of 4 legs along the width and 3
    // along the depth, fyh 420 MPa, eps_su,h 0.10.
    const mphi::section_input column = mphi::testing::hooped_column();
    // Computed once before the loop, since the bare column does not depend on the hoop spacing.
    // The value repeats in each row as the comparison for the yield moment with the hoops' K.
    const double unconfined_yield = mphi::analyse(column).yield->point.moment;
    for (const double s : {200.0, 100.0, 50.0}) {
        // The hand calculation below repeats these figures as literals: bar 10 mm, 4 and 3 legs,
        // 420 MPa, 0.10. A change here must be made there too, or the columns "mphi" and "hand"
        // describe different hoops.
        const mphi::hoops h{10, s, 4, 3, 420, 0.10};
        const mphi::hoop_confinement_outcome surface = mphi::hoop_confinement(column, h, {4, 2, 4});
        // Same column and hoops, but with the smaller of the two lateral pressures acting both
        // ways. This is the rule the hand formula for K follows, so the hand columns are set
        // against this outcome and not against the surface's.
        const mphi::hoop_confinement_outcome smaller =
            mphi::hoop_confinement(column, h, {4, 2, 4}, mphi::confinement_rule::minimum);
        const mphi::hoop_confinement_result& r = *surface.result;
        // By hand: core 320 x 500; gaps 6 x (320/3 - 20) along the faces and 4 x 230 down
        // the sides; rho_cc = 10 bars of 314.16 mm² over the core.
        const double along = 320.0 / 3 - 20;
        // Sum of the squared clear gaps between bars, which measures the arching between them: 6 x
        // 86.67² + 4 x 230² = 45067 + 211600 = 256667 mm².
        const double gaps = 6 * along * along + 4 * 230.0 * 230.0;
        const double rho_cc = 10 * M_PI * 100 / (320 * 500);
        // Clear distance between hoops, the spacing less the 10 mm hoop bar: 90 mm at s = 100.
        const double clear = s - 10;
        // Arching between the bars takes 256667 / 960000 off the core, arching between the hoops
        // adds one factor for each side with 640 and 1000 as twice the core sides, and the divisor
        // leaves out the steel area. At s = 100: 0.7326 x 0.8594 x 0.91 / 0.9804 = 0.584.
        const double ke = (1 - gaps / (6 * 320 * 500)) * (1 - clear / 640) * (1 - clear / 1000) / (1 - rho_cc);
        const double ab = M_PI * 25;
        // Area of the legs in one direction over the spacing times the core side across it. At s =
        // 100, rho_x = 314.16 / 50000 = 0.00628 and rho_y = 235.62 / 32000 = 0.00736.
        const double rho_x = 4 * ab / (s * 500);
        const double rho_y = 3 * ab / (s * 320);
        // The smaller ratio governs, here rho_x at each spacing, since both ratios scale with 1/s.
        // At s = 100: 0.584 x 0.00628 x 420 = 1.54 MPa.
        const double fl = ke * std::min(rho_x, rho_y) * 420;
        // Mander's strength ratio for equal pressure on both sides, with 30 MPa as the unconfined
        // strength. It gives exactly 1 at zero pressure and about 1.318 for the 1.54 MPa at s =
        // 100.
        const double k = -1.254 + 2.254 * std::sqrt(1 + 7.94 * fl / 30) - 2 * fl / 30;
        // Uses the sum of both ratios, not the smaller one, because hoops in both directions add
        // to the strain the core can take. At s = 100: 0.004 + 1.4 x 0.01365 x 42 / 39.54 =
        // 0.0243.
        const double ecu = 0.004 + 1.4 * (rho_x + rho_y) * 420 * 0.10 / (k * 30);
        mphi::section_input confined = r.section;
        const double yield = mphi::analyse(confined).yield->point.moment;
        // The response to ultimate of the surface's K, ending at its own eps_cu, and at 0.004.
        const mphi::full_response_result hooped = mphi::full_response(r, {});
        const mphi::full_response_result at_0004 = mphi::full_response(r.section, {});
        // Each hand value stands directly after the mphi value it checks. The surface's K and its
        // ultimate strain have no hand value beside them.
        t += row({format("%.0f", s), format("%.4f", r.ke), format("%.4f", ke),
                  format("%.4f", r.rho_x + r.rho_y),
                  format("%.3f", r.lateral_pressure_x) + ", " + format("%.3f", r.lateral_pressure_y),
                  format("%.4f", r.K), format("%.4f", smaller.result->K), format("%.4f", k),
                  format("%.5f", smaller.result->ultimate_strain), format("%.5f", ecu), knm(yield),
                  knm(unconfined_yield), format("%.5f", r.ultimate_strain),
                  ultimate_curvature(hooped), ductility(hooped), ending(hooped),
                  ultimate_curvature(at_0004), ductility(at_0004)});
    }
    return t;
}

// Each block finds the worst row of one check and prints that row's own allowance, so the last two
// figures belong to the same case. The searches start from null or the first row, so each check
// must return at least one row.
std::string summary_table() {
    std::string t = header({"check", "cases", "largest difference", "in case", "allowed there"});
    {
        // One pass keeps two rows, since the case furthest from the theory need not be the one
        // furthest from the exact integration.
        const cracking_row* worst = nullptr;
        const cracking_row* worst_exact = nullptr;
        for (const cracking_row& r : cracking()) {
            // Compares sizes without sign; the printed cell goes through percent() and shows the
            // sign again.
            auto rel = [](double a, double b) { return std::fabs(a - b) / std::fabs(b); };
            // The null test comes first so that the first row is taken without reading through an
            // empty pointer. The strict comparison keeps the earlier row on a tie.
            if (!worst || rel(r.mphi_moment, r.theory.moment) > rel(worst->mphi_moment, worst->theory.moment)) worst = &r;
            if (!worst_exact || rel(r.mphi_moment, r.exact_moment) > rel(worst_exact->mphi_moment, worst_exact->exact_moment)) {
                worst_exact = &r;
            }
        }
        t += row({"cracking moment against the transformed section", std::to_string(cracking().size()),
                  percent(worst->mphi_moment - worst->theory.moment, worst->theory.moment),
                  worst->section + ", " + worst->load_case, within(worst->bound, worst->theory.moment)});
        t += row({"cracking moment against the same model integrated exactly", std::to_string(cracking().size()),
                  fine_percent(worst_exact->mphi_moment - worst_exact->exact_moment, worst_exact->exact_moment),
                  worst_exact->section + ", " + worst_exact->load_case,
                  fine_within(worst_exact->strip_bound, worst_exact->exact_moment)});
    }
    {
        const cracking_row* worst = nullptr;
        for (const cracking_row& r : tension_cracking()) {
            if (!worst || std::fabs(r.mphi_moment / r.theory.moment - 1) >
                              std::fabs(worst->mphi_moment / worst->theory.moment - 1)) {
                worst = &r;
            }
        }
        t += row({"cracking moment under tension against the transformed section",
                  std::to_string(tension_cracking().size()),
                  percent(worst->mphi_moment - worst->theory.moment, worst->theory.moment),
                  worst->section + ", " + worst->load_case, within(worst->bound, worst->theory.moment)});
    }
    {
        const elastic_start_row* worst_m = nullptr;
        const elastic_start_row* worst_n = nullptr;
        for (const elastic_start_row& r : elastic_start()) {
            // Rows of point 1 are left out of the moment comparison but take part in the axial one
            // below. The number of cases printed for both is the full number of rows.
            if (r.point > 1 && (!worst_m || std::fabs(r.mphi_moment / r.reference_moment - 1) >
                                                std::fabs(worst_m->mphi_moment / worst_m->reference_moment - 1))) {
                worst_m = &r;
            }
            // Ranked by the share of the allowance used and not by newtons: 5 N of 10 allowed
            // comes before 8 N of 100.
            if (!worst_n || std::fabs(r.reference_axial - r.axial_load) / r.axial_bound >
                                std::fabs(worst_n->reference_axial - worst_n->axial_load) / worst_n->axial_bound) {
                worst_n = &r;
            }
        }
        t += row({"points 1–3: moment against the secant section", std::to_string(elastic_start().size()),
                  fine_percent(worst_m->mphi_moment - worst_m->reference_moment, worst_m->reference_moment),
                  worst_m->section + ", point " + std::to_string(worst_m->point),
                  fine_within(worst_m->moment_bound, worst_m->reference_moment)});
        t += row({"points 1–3: axial force of the secant section at mphi's strains", std::to_string(elastic_start().size()),
                  g3(worst_n->reference_axial - worst_n->axial_load) + " N under N = " + kn(worst_n->axial_load) + " kN",
                  worst_n->section + ", point " + std::to_string(worst_n->point),
                  "± " + g3(worst_n->axial_bound) + " N"});
    }
    {
        const first_yield_row* worst = nullptr;
        const first_yield_row* worst_exact = nullptr;
        for (const first_yield_row& r : first_yield()) {
            // The ratio is compared with its sign, so the row highest above the theory wins: 1.02
            // is chosen over 0.95. The search against the exact integration below uses the size of
            // the deviation instead.
            if (!worst || r.mphi_curvature / r.theory.curvature > worst->mphi_curvature / worst->theory.curvature) worst = &r;
            if (!worst_exact || std::fabs(r.mphi_curvature / r.curvature_exact - 1) >
                                    std::fabs(worst_exact->mphi_curvature / worst_exact->curvature_exact - 1)) {
                worst_exact = &r;
            }
        }
        t += row({"first yield curvature against cracked elastic theory", std::to_string(first_yield().size()),
                  percent(worst->mphi_curvature - worst->theory.curvature, worst->theory.curvature),
                  "ρ = " + format("%.1f %%", 100 * worst->rho),
                  percent(worst->curvature_low - worst->theory.curvature, worst->theory.curvature) + " … " +
                      percent(worst->curvature_high - worst->theory.curvature, worst->theory.curvature)});
        t += row({"first yield curvature against the same model integrated exactly", std::to_string(first_yield().size()),
                  fine_percent(worst_exact->mphi_curvature - worst_exact->curvature_exact, worst_exact->curvature_exact),
                  "ρ = " + format("%.1f %%", 100 * worst_exact->rho), "(reported, not bounded)"});
    }
    {
        const equilibrium_row* worst = nullptr;
        std::size_t points = 0;
        for (const equilibrium_row& r : equilibrium()) {
            // Counts the points the runs really have, so a run that stopped early adds fewer to
            // the total.
            points += r.run.points.size();
            if (!worst || r.largest_residual / r.tol_n > worst->largest_residual / worst->tol_n) worst = &r;
        }
        t += row({"axial equilibrium at every curve point", std::to_string(points) + " points of " +
                      std::to_string(equilibrium().size()) + " runs",
                  g3(worst->largest_residual) + " N = " + format("%.3f", worst->largest_residual / worst->tol_n) + " tol_N",
                  worst->section + ", point " + std::to_string(worst->worst_point), "tol_N = " + g3(worst->tol_n) + " N"});
    }
    {
        // These rows are a local copy and not a cached static, so the pointer into them must not
        // leave this block.
        const std::vector<stress_block_row> rows = stress_block_rows();
        const stress_block_row* worst = &rows.front();
        for (const stress_block_row& r : rows) {
            if (std::fabs(r.mphi_nominal / r.block.moment - 1) >
                std::fabs(worst->mphi_nominal / worst->block.moment - 1)) {
                worst = &r;
            }
        }
        // Here bound is a fraction of the block moment, unlike the absolute bounds of the cracking
        // rows. It is multiplied by the moment because within() divides by it again: 0.02 prints
        // "± 2.000 %".
        t += row({"nominal moment beyond yield against the rectangular stress block",
                  std::to_string(rows.size()),
                  percent(worst->mphi_nominal - worst->block.moment, worst->block.moment),
                  worst->section, within(worst->bound * worst->block.moment, worst->block.moment)});
    }
    const load_range& beam = load_ranges()[0];
    t += row({"loads with a complete run, " + beam.section, "bisection to 0.1 kN",
              format("%.1f", beam.tension.last_complete) + " … " + format("%.1f", beam.compression.last_complete) + " kN",
              "M6300 or M6301 beyond", "–"});
    return t;
}

std::string deducted_bars_table() {
    std::string t = header({"section", "M_cr, bars added: n = Es/Ec (kN·m)", "bars deducted: n − 1 (kN·m)",
                            "difference"});
    for (const section_input& s : checked_sections()) {
        // The empty name goes into the copy only; the row below takes its name from the checked
        // section itself.
        const mphi::model_setup setup = set_up(with_load(s, 0, ""));
        const double n = setup.model.steel.modulus / setup.model.concrete.modulus;
        // Without a third argument the bars enter with the ratio the heading calls n, and the
        // concrete they displace is still counted.
        const double added = cracking_moment_theory(setup.model, 0.0).moment;
        // With n - 1 the displaced concrete is taken out: for n = 8 a bar of 100 mm² adds 700 mm²
        // to the gross section instead of 800, so the two columns show what that choice is worth.
        const double deducted = cracking_moment_theory(setup.model, 0.0, n - 1).moment;
        t += row({s.name, knm(added), knm(deducted), percent(deducted - added, added)});
    }
    return t;
}

std::string stress_block_table() {
    std::string t = header({"section (N = 0, K = 1)", "β1", "c (mm)", "top steel (MPa)",
                            "stress block Mn (kN·m)", "mphi Mn (kN·m)", "governs", "difference",
                            "allowed"});
    for (const stress_block_row& r : stress_block_rows()) {
        t += row({r.section, format("%.3f", r.block.beta1), format("%.1f", r.block.depth),
                  format("%.1f", r.block.top_steel_stress), knm(r.block.moment), knm(r.mphi_nominal),
                  r.governs, percent(r.mphi_nominal - r.block.moment, r.block.moment),
                  within(r.bound * r.block.moment, r.block.moment)});
    }
    return t;
}

std::string yield_curvature_table() {
    std::string t = header({"section", "N / (fc b h)", "first yield φ1 (1/mm)",
                            "equivalent yield φy (1/mm)", "2.1 εy / h (1/mm)", "φy / (2.1 εy / h)"});
    for (const yield_curvature_row& r : yield_curvature_rows()) {
        // The last cell is the equivalent yield curvature as a multiple of the rule of thumb, so
        // 1.000 means full agreement.
        t += row({r.section, format("%.1f", r.axial_load_ratio), sci(r.first_yield),
                  sci(r.equivalent_yield), sci(r.rule_of_thumb),
                  format("%.3f", r.equivalent_yield / r.rule_of_thumb)});
    }
    return t;
}

const std::vector<std::pair<std::string, std::function<std::string()>>>& tables() {
    // The name is the key between this list and the markers in the document. A new or renamed
    // entry needs its pair of markers in the file before --update works, since a missing pair is
    // an error. Printing without a file follows the order here. The functions are only stored; the
    // checks run when an entry is called.
    static const std::vector<std::pair<std::string, std::function<std::string()>>> all = {
        {"summary", summary_table},
        {"cracking", cracking_table},
        {"elastic-start", elastic_start_table},
        {"first-yield", first_yield_table},
        {"interaction-block", interaction_block_table},
        {"equilibrium", equilibrium_table},
        {"load-range", load_range_table},
        {"cracking-tension", tension_cracking_table},
        {"cracked-through", cracked_through_table},
        {"stepping-backwards", stepping_backwards_table},
        {"balanced-states", balanced_states_table},
        {"confinement", confinement_table},
        {"deducted-bars", deducted_bars_table},
        {"hoop-spacing", hoop_spacing_table},
        {"beyond-yield-stress-block", stress_block_table},
        {"beyond-yield-columns", yield_curvature_table},
    };
    return all;
}

// The line end is part of the marker, so the text after it starts on a new line. As the file is
// read byte by byte, a marker followed by a carriage return or a trailing space is not found.
std::string begin_marker(const std::string& name) { return "<!-- generated: " + name + " -->\n"; }
std::string end_marker(const std::string& name) { return "<!-- end generated: " + name + " -->\n"; }

// The file with every generated block replaced by a fresh one; a block missing from the
// file is an error.
bool refreshed(const std::string& text, std::string& out) {
    // Works on a copy, so text outside the blocks is carried over byte for byte. After a failure
    // the copy may hold some new blocks and some old ones, and must not be used.
    out = text;
    for (const auto& [name, make] : tables()) {
        // Both positions are looked up again for each name, because every replacement can change
        // the length and move all that follows.
        const std::size_t begin = out.find(begin_marker(name));
        const std::size_t end = out.find(end_marker(name));
        if (begin == std::string::npos || end == std::string::npos || end < begin) {
            std::cerr << "no generated block '" << name << "'\n";
            return false;
        }
        // The replaced range starts after the begin marker and stops before the end marker, so
        // both stay in place for the next run. Each table ends with a line end, which keeps the
        // end marker on its own line.
        const std::size_t from = begin + begin_marker(name).size();
        out.replace(from, end - from, make());
    }
    return true;
}

}  // namespace

// The exit code tells the cases apart: 1 means only that --check found old tables, while 2 stands
// for wrong arguments, a file that cannot be opened or a missing block.
int main(int argc, char** argv) {
    const std::string mode = argc > 1 ? argv[1] : "";
    if (mode.empty()) {
        // Prints the same markers that --update looks for, so the output can be pasted into a
        // document and refreshed later. The extra line end leaves an empty line between blocks.
        for (const auto& [name, make] : tables()) std::cout << begin_marker(name) << make() << end_marker(name) << "\n";
        return 0;
    }
    if ((mode != "--update" && mode != "--check") || argc != 3) {
        std::cerr << "usage: verification_tables [--update FILE | --check FILE]\n";
        return 2;
    }
    // Binary mode keeps the line ends as they are, so --check compares real bytes and --update
    // does not convert the rest of the document.
    std::ifstream in(argv[2], std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    std::string fresh;
    // The stream is tested first, so the costly checks do not start for a file that failed to
    // open.
    if (!in || !refreshed(text.str(), fresh)) return 2;
    if (mode == "--check") {
        // The whole text is compared, but only the generated blocks can differ, since refreshed()
        // changes nothing else.
        if (fresh == text.str()) return 0;
        std::cerr << argv[2] << ": the generated tables are not current; run verification_tables --update " << argv[2] << "\n";
        return 1;
    }
    // Opening the file for writing empties it, so this comes only after the whole new text is
    // ready in memory; a missing block returns earlier and leaves the file as it was. The
    // temporary stream is flushed and closed at the end of the statement.
    std::ofstream(argv[2], std::ios::binary) << fresh;
    return 0;
}
