/*
 * Checks the values derived from a section and its material settings, first against hand
 * arithmetic and then against the full analysis. The limit loads are tested by behaviour: each is
 * computed once, then sections loaded 0.1% to either side, or just beyond, are analysed to see
 * that the outcome changes there. These loads are taken from a section with zero axial load, so
 * the tests rely on them not depending on the load applied. The last tests change the settings and
 * then make the derivation fail.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "mphi/mphi.hpp"
#include "support/column_sections.hpp"

namespace mphi {
namespace {

// Only the load varies between tests; the three rows total 2512 mm2, the steel area used in the
// hand sums.
section_input column(double load) { return testing::column_300x500(load, {942, 628, 942}); }

TEST(derived_quantities, agree_with_a_hand_calculation) {
    const derived_quantities q = derived_quantities_of(column(500));
    ASSERT_FALSE(q.error);
    const double ec = 5000 * std::sqrt(30.0);
    EXPECT_EQ(q.concrete_modulus, ec);
    // The base 22 is fc - 8 for fc = 30, which gives about 2.83.
    EXPECT_NEAR(q.tensile_strength, 0.36 * std::pow(22.0, 2.0 / 3), 1e-6);  // single constants
    EXPECT_EQ(q.steel_modulus, 205000);
    EXPECT_EQ(q.modular_ratio, 205000 / ec);
    EXPECT_EQ(q.yield_strength, 450);
    // The quotient is formed in double and then rounded to single, so an exact comparison needs
    // both casts.
    EXPECT_EQ(q.yield_strain, static_cast<double>(static_cast<float>(450.0 / 205000)));
    EXPECT_EQ(q.peak_strain, static_cast<double>(0.002f));
    const double ig = 300 * 500.0 * 500 * 500 / 12;
    EXPECT_EQ(q.gross_second_moment, ig);
    // Rows at 40 and 460 mm, 210 mm from mid-height; the middle row at 250 mm adds nothing.
    const double itr = ig + 2 * (205000 / ec) * 942 * 210 * 210;
    EXPECT_NEAR(q.transformed_second_moment, itr, itr * 1e-15);
    // 3825 kN of concrete plus 1130.4 kN of steel gives 4955.4 kN; the bar area is not deducted
    // from the concrete.
    EXPECT_NEAR(q.squash_load, (0.85 * 30 * 300 * 500 + 450 * 2512) / 1000, 1e-9);
    EXPECT_NEAR(q.tension_capacity, 450 * 2512 / 1000.0, 1e-9);
    EXPECT_EQ(q.confinement_ratio, 1.2);
    EXPECT_EQ(q.confinement_origin, confinement_source::given);
    EXPECT_GT(q.balanced_load, 0);
    EXPECT_GT(q.crack_limit_load, q.balanced_load);
    EXPECT_LT(q.crack_limit_load, q.squash_load);
}

TEST(derived_quantities, the_balanced_load_divides_steel_from_concrete_at_first_yield) {
    const derived_quantities q = derived_quantities_of(column(0));
    ASSERT_FALSE(q.error);
    const analysis_result below = analyse(column(q.balanced_load * 0.999));
    const analysis_result above = analyse(column(q.balanced_load * 1.001));
    // Both runs must be complete before their yield points are dereferenced below.
    ASSERT_TRUE(below.complete() && above.complete());
    EXPECT_EQ(below.yield->governs, yield_limit::bottom_bars_yield);
    EXPECT_EQ(above.yield->governs, yield_limit::top_face_peak_strain);
}

TEST(derived_quantities, the_crack_limit_load_is_the_largest_that_cracks) {
    const derived_quantities q = derived_quantities_of(column(0));
    const analysis_result below = analyse(column(q.crack_limit_load * 0.999));
    const analysis_result above = analyse(column(q.crack_limit_load * 1.001));
    ASSERT_TRUE(below.complete() && above.complete());
    EXPECT_EQ(below.cracking->kind, cracking_kind::found);
    // A load above the limit is no error: the analysis still completes and reports the case
    // through the kind.
    EXPECT_EQ(above.cracking->kind, cracking_kind::load_above_crack_limit);
}

// The model's own capacity: the library's compression_capacity to the bit, and a load just
// beyond it is refused by the analysis with that capacity named.
TEST(derived_quantities, give_the_models_compression_capacity) {
    const derived_quantities q = derived_quantities_of(column(0));
    ASSERT_FALSE(q.error);
    const compression_capacity_result capacity = compression_capacity(column(0));
    ASSERT_FALSE(capacity.error);
    EXPECT_EQ(q.compression_capacity, capacity.force);
    const analysis_result beyond = analyse(column(q.compression_capacity * 1.001));
    ASSERT_TRUE(beyond.error);
    EXPECT_NE(beyond.error->message.find("beyond what the section carries in compression"),
              std::string::npos)
        << beyond.error->message;
}

TEST(derived_quantities, follow_the_material_settings) {
    material_settings m;
    m.steel_modulus = 200000;
    m.concrete_modulus = 25000;
    m.tension = false;
    const derived_quantities q = derived_quantities_of(column(0), m, confinement_source::hoops);
    ASSERT_FALSE(q.error);
    // 200000 / 25000 is exactly 8, so no tolerance is needed.
    EXPECT_EQ(q.modular_ratio, 8.0);
    EXPECT_EQ(q.tensile_strength, 0.0);
    EXPECT_FALSE(q.tension);
    EXPECT_EQ(q.yield_strain, static_cast<double>(static_cast<float>(450.0 / 200000)));
    EXPECT_EQ(q.confinement_origin, confinement_source::hoops);
    // Without tension the crack limit is the load with the bottom face at zero strain.
    EXPECT_GT(q.crack_limit_load, 0);
}

TEST(derived_quantities, say_why_they_cannot_be_formed) {
    material_settings m;
    m.concrete_modulus = 100;  // below the secant moduli
    const derived_quantities refused = derived_quantities_of(column(0), m);
    ASSERT_TRUE(refused.error);
    EXPECT_EQ(refused.error->number(), 6701);
    section_input weak = column(0);
    weak.fc = 7;  // (fc - 8)^(2/3) of a negative base
    const derived_quantities faulted = derived_quantities_of(weak);
    ASSERT_TRUE(faulted.error);
    // Here fc - 8 is -1, and the failed power comes back as an error instead of a NaN among the
    // results.
    EXPECT_EQ(faulted.error->number(), 6201);
}

}  // namespace
}  // namespace mphi
