// The picture of a run: read back from the SVG as a viewer would see it (ticks, curve,
// markers, labels) and compared with the result files it was drawn from.
#include "plot/curve_plot.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <functional>
#include <optional>
#include <sstream>
#include <stdexcept>
#include <string>
#include <vector>

#include "support/program_run.hpp"
#include "support/xml_document.hpp"

namespace fs = std::filesystem;
using mphi::curve_data;
using mphi::testing::xml_element;

namespace {

// Coordinates are written with two decimals: each is within 0.005 px of its exact place,
// and a value read back through two such ticks is within 0.02 px of where it belongs.
constexpr double pixel_tolerance = 0.02;

struct point {
    double x;
    double y;
};

// SVG coordinates grow downwards, so top is the smaller y and bottom the larger. A point exactly
// on an edge counts as held, both for the frame and for a label box.
struct rectangle {
    double left, top, right, bottom;
    bool holds(point p) const { return p.x >= left && p.x <= right && p.y >= top && p.y <= bottom; }
};

double number(const std::string& text) {
    const std::string minus = "\u2212";
    const std::string plain = text.rfind(minus, 0) == 0 ? std::string("-").append(text, minus.size()) : text;
    std::size_t used = 0;
    const double v = std::stod(plain, &used);
    if (used != plain.size()) throw std::invalid_argument("not a plain number: " + text);
    return v;
}

// A missing attribute throws instead of reading as 0, because 0 is a valid coordinate and would
// only show up later as a misplaced point.
double attribute_number(const xml_element& e, const char* name) {
    const auto value = e.attribute(name);
    if (!value) throw std::invalid_argument(e.name + " has no " + name);
    return number(*value);
}

// One axis as its tick labels state it: value = (pixel - zero_pixel) / pixels_per_unit.
struct axis_reading {
    // Parallel to pixels: entry i of both comes from the same tick, in the order the ticks have in
    // the SVG.
    std::vector<double> values;
    std::vector<double> pixels;
    double zero_pixel = 0;
    // Negative on the moment axis, because larger moments stand higher up, at smaller y.
    // Tolerances derived from it therefore need its sign turned there.
    double pixels_per_unit = 0;
    double value_at(double pixel) const { return (pixel - zero_pixel) / pixels_per_unit; }
    double pixel_of(double value) const { return zero_pixel + value * pixels_per_unit; }
    // Needs at least two ticks, which read_axis makes sure of before it returns an axis.
    double step() const { return values[1] - values[0]; }
};

// The picture as a reader sees it.
struct picture {
    // The tree is kept so that tests can look up further elements by class. The other fields hold
    // copied numbers, not pointers into it, so a picture can be returned by value.
    xml_element root;
    axis_reading x;  // curvature in the unit of the x label
    axis_reading y;  // moment in kN·m
    rectangle frame{};
    std::vector<point> curve;
    std::vector<point> markers;

    // With no match, or several, the result is a text such as "0 elements of the class" instead of
    // an exception, so a comparison fails with the count in its message. A check that some words
    // are absent would pass on that text, so pair it with a check for words that must be there.
    std::string text_of(const char* cls) const {
        const auto found = root.with_class(cls);
        return found.size() == 1 ? found[0]->all_text
                                 : std::to_string(found.size()).append(" elements of the class");
    }
    // Unlike text_of this throws when the element is not unique, as no coordinate could stand for
    // "not found".
    point circle(const char* cls) const {
        const auto found = root.with_class(cls);
        if (found.size() != 1) throw std::invalid_argument(std::string("no single ") + cls);
        return {attribute_number(*found[0], "cx"), attribute_number(*found[0], "cy")};
    }
};

// The scale is derived from the tick labels alone, so the curve is later judged by what the axes
// claim. With label 0 at pixel 400 and label 500 at pixel 100 there are -0.6 pixels per unit and
// zero lies at 400; a point at pixel 250 then reads as (250 - 400) / -0.6 = 250.
axis_reading read_axis(const xml_element& root, const char* cls, const char* coordinate) {
    axis_reading axis;
    for (const xml_element* tick : root.with_class(cls)) {
        axis.values.push_back(number(tick->all_text));
        axis.pixels.push_back(attribute_number(*tick, coordinate));
    }
    // One tick gives no scale: the division below would be 0 / 0.
    if (axis.values.size() < 2) throw std::invalid_argument(std::string("fewer than two ") + cls);
    const std::size_t last = axis.values.size() - 1;
    // Taking the outermost ticks spreads the rounding of their coordinates over the longest
    // distance, which keeps the error of the scale smallest.
    axis.pixels_per_unit = (axis.pixels[last] - axis.pixels[0]) / (axis.values[last] - axis.values[0]);
    // The first tick need not be zero. If it is -100 at pixel 460 with -0.6 pixels per unit, zero
    // lies at 460 - 60 = 400.
    axis.zero_pixel = axis.pixels[0] - axis.values[0] * axis.pixels_per_unit;
    return axis;
}

// Turns the SVG text into numbers and throws when the structure is not as expected; GoogleTest
// reports such an exception as a failure of the running test. Whether the numbers are right is
// left to the expect_ functions.
picture read_picture(const std::string& svg) {
    auto parsed = mphi::testing::parse_xml(svg);
    if (!parsed.root) throw std::invalid_argument("not well-formed XML: " + parsed.error);
    picture p;
    // The tree moves into the picture first, so the lookups below work on p.root; the parsed
    // result no longer holds a usable tree after this.
    p.root = std::move(*parsed.root);
    p.x = read_axis(p.root, "tick-x", "x");
    p.y = read_axis(p.root, "tick-y", "y");
    const auto frames = p.root.with_class("frame");
    if (frames.size() != 1) throw std::invalid_argument("no single frame");
    const xml_element& f = *frames[0];
    // SVG gives a rectangle as corner and size, while the checks need its right and bottom edges.
    p.frame = {attribute_number(f, "x"), attribute_number(f, "y"),
               attribute_number(f, "x") + attribute_number(f, "width"),
               attribute_number(f, "y") + attribute_number(f, "height")};
    const auto curves = p.root.with_class("curve");
    if (curves.size() != 1 || curves[0]->name != "polyline") throw std::invalid_argument("no single curve");
    std::string points = *curves[0]->attribute("points");
    // With commas turned into blanks, "x,y x,y" becomes a plain run of numbers that the stream can
    // read in pairs.
    std::replace(points.begin(), points.end(), ',', ' ');
    std::istringstream in(points);
    // Reading ends at the first pair that is incomplete or not numeric, without an error. A
    // damaged list therefore shows as a wrong number of points, which expect_curve checks.
    for (double px, py; in >> px >> py;) p.curve.push_back({px, py});
    for (const xml_element* m : p.root.with_class("marker")) {
        p.markers.push_back({attribute_number(*m, "cx"), attribute_number(*m, "cy")});
    }
    return p;
}

// Each tick label sits on its place of one linear scale, the ticks are round (a constant
// step of 1, 2, 2.5 or 5 times a power of ten) and zero is one of them.
void expect_round_ticks(const axis_reading& axis, const char* name) {
    const double step = axis.step();
    // The power of ten at or below the step leaves a mantissa from 1 up to 10: a step of 0.2 has
    // the logarithm -0.7, rounded down to -1, so the power is 0.1 and the mantissa 2. Labels that
    // run downwards give a negative step, whose logarithm is not a number, and the check below
    // fails as it should.
    const double power = std::pow(10.0, std::floor(std::log10(step)));
    const double mantissa = step / power;
    EXPECT_TRUE(std::fabs(mantissa - 1) < 1e-9 || std::fabs(mantissa - 2) < 1e-9 ||
                std::fabs(mantissa - 2.5) < 1e-9 || std::fabs(mantissa - 5) < 1e-9)
        << name << " step " << step;
    bool zero = false;
    for (std::size_t i = 0; i < axis.values.size(); ++i) {
        // Labels carry the decimals of the step, so they are exact multiples of it.
        EXPECT_NEAR(axis.values[i], axis.values[0] + static_cast<double>(i) * step, 1e-9 * step) << name;
        // The first and last tick fit by construction, since the scale was computed from them;
        // this check has its effect on the ticks between.
        EXPECT_NEAR(axis.pixels[i], axis.pixel_of(axis.values[i]), pixel_tolerance) << name << " tick " << i;
        zero = zero || axis.values[i] == 0;
    }
    EXPECT_TRUE(zero) << name << " has no tick at zero";
}

// The 13 points of the curve and its markers, read back through the tick scales, are the
// records of the curve in their order.
void expect_curve(const picture& p, const curve_data& data, double curvature_scale) {
    // Both sizes must be settled before the loop indexes the points. ASSERT leaves this function
    // only, so the calling test goes on with its other checks.
    ASSERT_EQ(p.curve.size(), 13u);
    ASSERT_EQ(p.markers.size(), 13u);
    for (std::size_t i = 0; i < 13; ++i) {
        const double curvature = data.curvature[i] * curvature_scale;
        // Curve moments are in N·mm and the axis is in kN·m: 4.523e8 becomes 452.3. The cracking
        // and yield moments of curve_data are in kN·m already and must not be divided again.
        const double moment = data.moment[i] / 1e6;
        // The tolerance is a distance in pixels; dividing by the scale turns it into axis units.
        // At 100 pixels per unit, 0.02 px allows a difference of 0.0002.
        EXPECT_NEAR(p.x.value_at(p.curve[i].x), curvature, pixel_tolerance / p.x.pixels_per_unit)
            << "point " << i + 1;
        // The moment scale is negative, and EXPECT_NEAR can't hold with a negative tolerance,
        // hence the minus sign.
        EXPECT_NEAR(p.y.value_at(p.curve[i].y), moment, pixel_tolerance / -p.y.pixels_per_unit)
            << "point " << i + 1;
        // Exact comparison is intended: marker and curve point must be written with the same
        // decimals, so they parse to identical doubles.
        EXPECT_EQ(p.markers[i].x, p.curve[i].x);
        EXPECT_EQ(p.markers[i].y, p.curve[i].y);
        EXPECT_TRUE(p.frame.holds(p.curve[i])) << "point " << i + 1 << " lies outside the frame";
    }
}

// Expects the curvature already in the unit of the axis and the moment in kN·m, unlike
// expect_curve, which converts the raw records itself.
void expect_marked_point(const picture& p, const char* cls, double curvature, double moment_knm) {
    const point at = p.circle(cls);
    EXPECT_NEAR(p.x.value_at(at.x), curvature, pixel_tolerance / p.x.pixels_per_unit) << cls;
    EXPECT_NEAR(p.y.value_at(at.y), moment_knm, pixel_tolerance / -p.y.pixels_per_unit) << cls;
}

rectangle box_of(const xml_element& rect) {
    const double x = attribute_number(rect, "x"), y = attribute_number(rect, "y");
    return {x, y, x + attribute_number(rect, "width"), y + attribute_number(rect, "height")};
}

// The labels stand inside the frame, apart from each other, and the curve does not run
// through them.
void expect_labels_clear(const picture& p) {
    std::vector<rectangle> boxes;
    for (const xml_element* rect : p.root.with_class("label-box")) boxes.push_back(box_of(*rect));
    for (std::size_t i = 0; i < boxes.size(); ++i) {
        const rectangle& b = boxes[i];
        // Both regions are upright rectangles, so two opposite corners inside the frame mean that
        // the whole label is inside.
        EXPECT_TRUE(p.frame.holds({b.left, b.top}) && p.frame.holds({b.right, b.bottom}))
            << "label " << i << " leaves the frame";
        // Starting below i compares a pair once and never a box with itself.
        for (std::size_t j = 0; j < i; ++j) {
            const rectangle& o = boxes[j];
            // Two boxes overlap when their ranges cross in both x and y. The comparisons are
            // strict, so boxes that merely share an edge count as apart.
            EXPECT_FALSE(b.left < o.right && o.left < b.right && b.top < o.bottom && o.top < b.bottom)
                << "labels " << j << " and " << i << " overlap";
        }
        for (std::size_t k = 1; k < p.curve.size(); ++k) {
            // Each segment is tested at 201 evenly spaced places, both ends included. On a segment
            // 400 px long they lie 2 px apart, so a label touched over a shorter stretch can fall
            // between two of them.
            for (int s = 0; s <= 200; ++s) {
                const double t = s / 200.0;
                const point q{p.curve[k - 1].x + t * (p.curve[k].x - p.curve[k - 1].x),
                              p.curve[k - 1].y + t * (p.curve[k].y - p.curve[k - 1].y)};
                if (b.holds(q)) {
                    ADD_FAILURE() << "the curve runs through label " << i << " between points " << k
                                  << " and " << k + 1;
                    // Ends the sampling of this segment, so that one crossing is reported once and
                    // not for each sample inside the label. The next segments are still tested.
                    s = 201;
                }
            }
        }
    }
}

// Gives the label's lines in document order. If no element has the class the list is empty, which
// is what a case without a cracking point expects.
std::vector<std::string> tspans(const xml_element& root, const char* label_class) {
    std::vector<std::string> lines;
    for (const xml_element* group : root.with_class(label_class)) {
        for (const xml_element* t : group->find_all([](const xml_element& e) { return e.name == "tspan"; })) {
            lines.push_back(t->all_text);
        }
    }
    return lines;
}

// The load is not part of what read_curve gets; it comes from the input file and is added
// afterwards. It stays empty if that file can't be read as the analysis reads it, and the title
// and note then change.
curve_data example_data(const std::string& folder) {
    const fs::path dir = fs::path(MPHI_EXAMPLES) / folder;
    auto reading = mphi::read_curve(mphi::testing::read_file(dir / "output.txt"),
                                    mphi::testing::read_file(dir / "mom_curv.txt"));
    if (!reading.data) throw std::invalid_argument(reading.problem);
    reading.data->axial_load = mphi::axial_load_from_input(mphi::testing::read_file(dir / "input_2.txt"));
    return *reading.data;
}

// Without a cracking point the note says which of the two reasons holds: a compression
// too high for the section to crack first, or a tension that cracks it through; without
// the load, both.
TEST(curve_picture, says_why_there_is_no_cracking_point) {
    const fs::path run = fs::path(MPHI_TEST_DATA) / "reference-runs" / "column-cracked-through-by-tension";
    auto reading = mphi::read_curve(mphi::testing::read_file(run / "output.txt"),
                                    mphi::testing::read_file(run / "mom_curv.txt"));
    ASSERT_TRUE(reading.data) << reading.problem;
    curve_data tension = *reading.data;
    tension.axial_load = mphi::axial_load_from_input(mphi::testing::read_file(run / "input_2.txt"));
    // Makes sure the stored run really is under tension (a negative load); otherwise the check of
    // the note below would test the wrong reason. The optional is tested before it is
    // dereferenced.
    ASSERT_TRUE(tension.axial_load && *tension.axial_load < 0);
    const std::string under_tension = read_picture(mphi::curve_svg(tension)).text_of("note");
    EXPECT_NE(under_tension.find("the axial tension cracks the section through by itself"),
              std::string::npos) << under_tension;
    EXPECT_EQ(under_tension.find("too high"), std::string::npos) << under_tension;

    const std::string compressed =
        read_picture(mphi::curve_svg(example_data("column-500x500-high-load"))).text_of("note");
    EXPECT_NE(compressed.find("too high for the section to crack first"), std::string::npos);
    EXPECT_EQ(compressed.find("tension"), std::string::npos) << compressed;

    // The same curve with the load removed, so a change in the note can come from nothing but the
    // missing load.
    curve_data unknown = tension;
    unknown.axial_load.reset();
    const std::string either = read_picture(mphi::curve_svg(unknown)).text_of("note");
    EXPECT_NE(either.find("too high"), std::string::npos);
    EXPECT_NE(either.find("cracks it through"), std::string::npos);
}

struct example_case {
    const char* folder;
    const char* title;
    std::vector<std::string> cracking_label;  // empty: no cracking point
    // Compared line by line with the tspans of the label, so the order of the entries matters.
    std::vector<std::string> yield_label;
};

// GoogleTest finds this by argument-dependent lookup, so it must stay in the namespace of the
// type. Without it, a failure would print the raw bytes of the parameter.
void PrintTo(const example_case& c, std::ostream* os) { *os << c.folder; }

class example_picture : public ::testing::TestWithParam<example_case> {};

TEST_P(example_picture, shows_the_run_it_was_drawn_from) {
    const example_case& c = GetParam();
    const curve_data data = example_data(c.folder);
    const std::string svg = mphi::curve_svg(data);
    const picture p = read_picture(svg);

    EXPECT_EQ(p.root.name, "svg");
    EXPECT_EQ(p.root.attribute("xmlns"), "http://www.w3.org/2000/svg");
    EXPECT_EQ(p.text_of("title"), c.title);
    EXPECT_EQ(p.text_of("label-x"), "Curvature \u03c6 (10\u207b\u2076/mm)");
    EXPECT_EQ(p.text_of("label-y"), "Moment M (kN\u00b7m)");

    expect_round_ticks(p.x, "curvature axis");
    expect_round_ticks(p.y, "moment axis");
    // Axes from zero: the first point's moment is a residual a fraction of a kN·m below
    // zero, which stays in the frame's margin.
    EXPECT_EQ(p.x.values.front(), 0);
    EXPECT_EQ(p.y.values.front(), 0);
    EXPECT_GE(p.x.values.back(), data.yield_curvature * 1e6);
    EXPECT_GE(p.y.values.back(), data.yield_moment);

    expect_curve(p, data, 1e6);
    expect_marked_point(p, "yield-point", data.yield_curvature * 1e6, data.yield_moment);
    EXPECT_EQ(tspans(p.root, "yield-label"), c.yield_label);
    EXPECT_EQ(tspans(p.root, "cracking-label"), c.cracking_label);
    // An empty label list stands for a run without cracking: the point must be missing and the
    // note present. Otherwise it is the other way round, so the two never appear together.
    if (c.cracking_label.empty()) {
        EXPECT_TRUE(p.root.with_class("cracking-point").empty());
        EXPECT_NE(p.text_of("note").find("No cracking point"), std::string::npos);
    } else {
        expect_marked_point(p, "cracking-point", data.cracking_curvature * 1e6, data.cracking_moment);
        EXPECT_TRUE(p.root.with_class("note").empty());
    }
    expect_labels_clear(p);
}

INSTANTIATE_TEST_SUITE_P(
    shipped, example_picture,
    ::testing::Values(
        example_case{"beam-350x700",
                     "Moment\u2013curvature curve, axial load N = 50 kN (compression)",
                     {"Cracking point", "M = 111.7 kN\u00b7m", "\u03c6 = 0.3402 \u00d7 10\u207b\u2076/mm"},
                     {"Yield point", "M = 452.3 kN\u00b7m", "\u03c6 = 5.106 \u00d7 10\u207b\u2076/mm"}},
        example_case{"column-500x500-high-load",
                     "Moment\u2013curvature curve, axial load N = 8000 kN (compression)",
                     {},
                     {"Yield point", "M = 440.3 kN\u00b7m", "\u03c6 = 3.554 \u00d7 10\u207b\u2076/mm"}}),
    [](const auto& info) {
        // Hyphens are not allowed in GoogleTest parameter names, so "beam-350x700" becomes
        // "beam_350x700".
        std::string name = info.param.folder;
        std::replace(name.begin(), name.end(), '-', '_');
        return name;
    });

// A curve built as the analysis builds it: points 4 to 12 by repeated addition of a tenth
// of the way from the cracking to the yield curvature, moments from the given law.
curve_data analysis_like_curve(double cracking_curvature, double yield_curvature,
                               const std::function<double(double)>& moment_n_mm) {
    curve_data data;
    data.curvature[0] = 0;
    data.curvature[1] = 0.5 * cracking_curvature;
    data.curvature[2] = cracking_curvature;
    for (std::size_t i = 3; i < 12; ++i) {
        // The factor is the single-precision 0.1 widened to double, slightly more than a tenth.
        // From 6e-6 to 2e-6 the step is about -0.4e-6: point 4 lies at 5.6e-6 and point 12 near
        // 2.4e-6, so the curve runs backwards.
        data.curvature[i] = (yield_curvature - cracking_curvature) * static_cast<double>(0.1f) +
                            data.curvature[i - 1];
    }
    // Set directly instead of by a tenth addition, whose rounding would miss the yield curvature.
    data.curvature[12] = yield_curvature;
    for (std::size_t i = 0; i < 13; ++i) data.moment[i] = moment_n_mm(data.curvature[i]);
    data.cracking_curvature = cracking_curvature;
    // At zero curvature the cracking moment is 0, whatever the law gives there.
    data.cracking_moment = cracking_curvature == 0 ? 0 : moment_n_mm(cracking_curvature) / 1e6;
    data.yield_curvature = yield_curvature;
    // One per cent off the last curve point, so a nonzero yield moment can't be confused with the
    // last record: 200 kN·m on the curve goes with a yield point at 202.
    data.yield_moment = moment_n_mm(yield_curvature) / 1e6 * 1.01;
    return data;
}

struct unusual_case {
    const char* name;
    curve_data data;
    const char* unit;
    double curvature_scale;
};

void PrintTo(const unusual_case& c, std::ostream* os) { *os << c.name; }

class unusual_curve : public ::testing::TestWithParam<unusual_case> {};

// Curves that step backwards or have negative moments are drawn as they are, with the
// axes extended to hold every point.
TEST_P(unusual_curve, is_drawn_as_it_is_inside_extended_axes) {
    const unusual_case& c = GetParam();
    const picture p = read_picture(mphi::curve_svg(c.data));
    EXPECT_EQ(p.text_of("label-x"), std::string("Curvature \u03c6 (") + c.unit + ")");
    expect_round_ticks(p.x, "curvature axis");
    expect_round_ticks(p.y, "moment axis");
    // The yield point is added because its moment is not on the curve. The cracking point needs no
    // entry, as it coincides with the third curve point.
    std::vector<double> xs{c.data.yield_curvature * c.curvature_scale};
    std::vector<double> ys{c.data.yield_moment};
    for (std::size_t i = 0; i < 13; ++i) {
        xs.push_back(c.data.curvature[i] * c.curvature_scale);
        ys.push_back(c.data.moment[i] / 1e6);
    }
    // Stricter than in the shipped examples, where the first moment may lie a little below the
    // axis: here the end ticks themselves must enclose the points.
    EXPECT_LE(p.x.values.front(), *std::min_element(xs.begin(), xs.end()));
    EXPECT_GE(p.x.values.back(), *std::max_element(xs.begin(), xs.end()));
    EXPECT_LE(p.y.values.front(), *std::min_element(ys.begin(), ys.end()));
    EXPECT_GE(p.y.values.back(), *std::max_element(ys.begin(), ys.end()));
    expect_curve(p, c.data, c.curvature_scale);
    expect_marked_point(p, "yield-point", c.data.yield_curvature * c.curvature_scale, c.data.yield_moment);
    if (mphi::has_cracking_point(c.data)) {
        expect_marked_point(p, "cracking-point", c.data.cracking_curvature * c.curvature_scale,
                            c.data.cracking_moment);
    }
    expect_labels_clear(p);
}

INSTANTIATE_TEST_SUITE_P(
    drawn, unusual_curve,
    ::testing::Values(
        unusual_case{"cracking_beyond_yield",
                     analysis_like_curve(6e-6, 2e-6, [](double k) { return 1e14 * k; }),
                     "10\u207b\u2076/mm", 1e6},
        unusual_case{"negative_moments",
                     analysis_like_curve(0.4e-6, 5e-6, [](double k) { return -8e13 * k - 2e7; }),
                     "10\u207b\u2076/mm", 1e6},
        unusual_case{"negative_cracking_curvature",
                     analysis_like_curve(-1e-6, 3e-6, [](double k) { return 5e13 * k + 1e7 * std::sin(3e6 * k); }),
                     "10\u207b\u2076/mm", 1e6},
        unusual_case{"never_bends", analysis_like_curve(0, 0, [](double) { return 0.0; }),
                     "10\u207b\u2076/mm", 1e6},
        unusual_case{"slender_section",
                     analysis_like_curve(2e-4, 2.5e-3, [](double k) { return 4e10 * k; }),
                     "10\u207b\u00b3/mm", 1e3}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(curve_title, names_the_axial_load_only_when_it_is_known) {
    const struct {
        std::optional<double> load;
        const char* title;
    } cases[] = {
        {50.0, "Moment\u2013curvature curve, axial load N = 50 kN (compression)"},
        {-312.5, "Moment\u2013curvature curve, axial load N = \u2212312.5 kN (tension)"},
        {0.0, "Moment\u2013curvature curve, axial load N = 0 kN"},
        {std::nullopt, "Moment\u2013curvature curve"},
    };
    curve_data data = example_data("beam-350x700");
    for (const auto& c : cases) {
        data.axial_load = c.load;
        const picture p = read_picture(mphi::curve_svg(data));
        EXPECT_EQ(p.text_of("title"), c.title);
        // The title is wanted twice: as visible text, found by its class, and as the SVG title
        // element, found by its name. Both must say the same.
        const auto titles = p.root.find_all([](const xml_element& e) { return e.name == "title"; });
        ASSERT_EQ(titles.size(), 1u);
        EXPECT_EQ(titles[0]->all_text, c.title);
    }
}

TEST(round_axis, ticks_start_at_zero_and_end_on_a_round_value) {
    struct axis_case {
        // The slack is how far a value may lie beyond the last tick without extending the axis.
        // With 4.5, a smallest value of -0.43 leaves the low end at 0, while -37 moves it to -100.
        double smallest, largest, slack;
        double low, high, step;
    };
    const axis_case cases[] = {
        {0, 452.34, 4.5, 0, 500, 100},
        {-0.43, 452.34, 4.5, 0, 500, 100},       // a residual below zero stays in the margin
        {-37, 452.34, 4.5, -100, 500, 100},      // a real negative moment extends the axis
        {0, 5.106, 0.05, 0, 6, 1},
        {0, 7.625, 0.076, 0, 8, 2},
        {0, 2.3, 0.023, 0, 2.5, 0.5},
        {-3, -1, 0.03, -3, 0, 0.5},              // all below zero: the axis still reaches zero
        {0, 13.4, 0.13, 0, 15, 2.5},
        {0, 0, 0, 0, 1, 0.2},                    // a curve that never bends
        {0, 6, 0.06, 0, 6, 1},                   // a value on a tick stays on it
    };
    for (const axis_case& c : cases) {
        const mphi::axis_ticks t = mphi::round_axis(c.smallest, c.largest, c.slack);
        // Ticks are whole multiples of a step that is itself rounded (0.2 is not exact).
        EXPECT_DOUBLE_EQ(t.low, c.low) << c.smallest << " " << c.largest;
        EXPECT_DOUBLE_EQ(t.high, c.high) << c.smallest << " " << c.largest;
        EXPECT_DOUBLE_EQ(t.step, c.step) << c.smallest << " " << c.largest;
    }
}

TEST(curvature_exponent, keeps_the_largest_curvature_between_1_and_1000_units) {
    const struct {
        double yield_curvature;
        // 7.6e-4 is 760 units of 1e-6 and keeps that unit; 1.2e-3 would be 1200 of them, so it
        // becomes 1.2 units of 1e-3. 2e-7 would be 0.2 and becomes 200 units of 1e-9. A zero
        // curvature has no size to go by and gets -6.
        int exponent;
    } cases[] = {{5.106e-6, -6}, {7.6e-4, -6}, {1.2e-3, -3}, {2e-7, -9}, {0, -6}};
    for (const auto& c : cases) {
        curve_data data;
        data.yield_curvature = c.yield_curvature;
        data.curvature[12] = c.yield_curvature;
        EXPECT_EQ(mphi::curvature_exponent(data), c.exponent) << c.yield_curvature;
    }
}

// The input is read as the analysis reads it; what it could not read gives no load.
TEST(axial_load_from_input, reads_the_first_value_as_the_analysis_does) {
    // Later values count too: an overflowing second value or a 21st line removes a load that was
    // itself readable. The byte-order mark is a separate literal because a hexadecimal escape
    // would otherwise swallow the digits of "50".
    const struct {
        const char* bytes;
        std::optional<double> load;
    } cases[] = {
        {"50\r\n35\r\n1.1\r\n", 50.0},
        {"50 kN, compression\n35\n", 50.0},
        {"-300", -300.0},
        {"1.5D2\n", 150.0},
        {"\r\n\r\n  50\r\n", 50.0},
        {",\r\n35\r\n", 0.0},                  // a null value leaves the load at 0
        {"", std::nullopt},                    // nothing to read
        {"abc\r\n", std::nullopt},
        {"\xEF\xBB\xBF" "50\r\n", std::nullopt},  // a byte-order mark
        {"50\r\n35\r\n\r\n", std::nullopt},    // the empty last line the analysis stops at
        {"50\r\n1e999\r\n", std::nullopt},
        {"1\n2\n3\n4\n5\n6\n7\n8\n9\n10\n11\n12\n13\n14\n15\n16\n17\n18\n19\n20\n", 1.0},
        {"1\n2\n3\n4\n5\n6\n7\n8\n9\n10\n11\n12\n13\n14\n15\n16\n17\n18\n19\n20\n21\n", std::nullopt},
    };
    for (const auto& c : cases) {
        // Compares optionals, so a load of 0 and no load at all are different results.
        EXPECT_EQ(mphi::axial_load_from_input(c.bytes), c.load) << c.bytes;
    }
}

std::string example_file(const char* folder, const char* name) {
    return mphi::testing::read_file(fs::path(MPHI_EXAMPLES) / folder / name);
}

// The first n records of a file.
std::string first_records(const std::string& bytes, int n) {
    std::size_t end = 0;
    // Moves to just behind the next newline, so the records keep their line ends. The file must
    // have at least n newlines: a failed search gives npos, and npos + 1 wraps to 0, which starts
    // again at the top.
    for (int i = 0; i < n; ++i) end = bytes.find('\n', end) + 1;
    return bytes.substr(0, end);
}

TEST(read_curve, says_which_file_is_wrong_and_how) {
    const std::string output = example_file("beam-350x700", "output.txt");
    const std::string mom_curv = example_file("beam-350x700", "mom_curv.txt");
    // The cut positions rely on fixed record lengths, line end included: 27 bytes in output.txt
    // and 52 in mom_curv.txt. So substr(27) starts at record 2, substr(81) at record 4 and
    // substr(5 * 52) at record 6. Example files with other line ends or widths would shift these
    // cuts.
    const struct {
        const char* name;
        std::string output;
        std::string mom_curv;
        const char* problem;
    } cases[] = {
        {"empty output", "", mom_curv, "output.txt holds 0 records, 4 expected (did the run finish?)"},
        {"output stopped after the cracking point", first_records(output, 2), mom_curv,
         "output.txt holds 2 records, 4 expected (did the run finish?)"},
        {"output with a blank line at the end", output + "\r\n", mom_curv,
         "output.txt holds 5 records, 4 expected"},
        {"output with two values in a record", "1 2\r\n" + output.substr(27), mom_curv,
         "output.txt: record 1 holds 2 values, 1 expected"},
        {"output not a number", output.substr(0, 54) + "   yield\r\n" + output.substr(81), mom_curv,
         "output.txt: record 3: \"yield\" is not a number"},
        {"curve stopped", output, first_records(mom_curv, 7),
         "mom_curv.txt holds 7 records, 13 expected (did the run finish?)"},
        {"curve record with one value", output,
         first_records(mom_curv, 4) + "   1.0\r\n" + mom_curv.substr(5 * 52),
         "mom_curv.txt: record 5 holds 1 value, 2 expected"},
        {"moment beyond any section", output,
         first_records(mom_curv, 12) + "   5.106343624943001E-006   1.0E+200\r\n",
         "mom_curv.txt: record 13: 1.000000000000000E+200 is too large to draw"},
        {"curve of another run", output, example_file("column-500x500-high-load", "mom_curv.txt"),
         "mom_curv.txt: record 3 has the curvature 0.000000000000000E+000, output.txt the cracking "
         "curvature 3.401916970926478E-007: the two files come from different runs"},
        {"curve with another yield curvature", output,
         mom_curv.substr(0, 12 * 52) + "   5.106343624943002E-006   4.523409521567091E+008\r\n",
         "mom_curv.txt: record 13 has the curvature 5.106343624943002E-006, output.txt the yield "
         "curvature 5.106343624943001E-006: the two files come from different runs"},
    };
    for (const auto& c : cases) {
        const mphi::curve_reading reading = mphi::read_curve(c.output, c.mom_curv);
        EXPECT_FALSE(reading.data) << c.name;
        EXPECT_EQ(reading.problem, c.problem) << c.name;
    }
    // The unchanged pair must be accepted, which shows that the failures above come from the
    // changes made to it.
    const mphi::curve_reading good = mphi::read_curve(output, mom_curv);
    ASSERT_TRUE(good.data) << good.problem;
    // Exact equality: values must arrive as the nearest double to the printed digits, with no unit
    // conversion. The cracking moment stays in kN·m and the curve moments in N·mm.
    EXPECT_EQ(good.data->cracking_moment, 111.723558031637);
    EXPECT_EQ(good.data->yield_curvature, 5.106343624943001e-06);
    EXPECT_EQ(good.data->moment[0], -431546.6619720274);
    EXPECT_EQ(good.data->curvature[12], 5.106343624943001e-06);
}

}  // namespace
