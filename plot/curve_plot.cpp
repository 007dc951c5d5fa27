/*
 * Checks the bytes of the result files and draws the moment-curvature curve they hold as one SVG
 * document, returned as a string. Reading yields either complete curve data or a message for the
 * first problem found. Drawing scales the values, picks round axes around them and from then on
 * turns data into pixels through one plot_map. The SVG is appended in painting order, so later
 * elements lie over earlier ones. What labels must keep clear of is gathered in one obstacles
 * object, which has to be filled before the first label is placed. Moments of the curve points are
 * in N·mm until kn_m converts them, while those of the two marked points are in kN·m already.
 */
#include "plot/curve_plot.hpp"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <vector>

#include "mphi/input_file.hpp"
#include "mphi/result_files.hpp"

namespace mphi {
namespace {

// Page and plot frame, px. The data are mapped into the frame less frame_pad on every side,
// so a point on the outermost tick, or just below zero, is not cut by the frame.
constexpr double page_width = 900;
constexpr double page_height = 650;
// Pixel y grows downwards, so frame_top is the smaller number. The space left of the frame and
// below it holds the tick labels and the axis titles.
constexpr double frame_left = 100;
constexpr double frame_right = 860;
constexpr double frame_top = 72;
constexpr double frame_bottom = 566;
constexpr double frame_pad = 12;

constexpr double font_size = 13;
constexpr double line_height = 16;
// Estimated advance of one character (DejaVu Sans and most sans faces stay below these),
// used to keep labels apart and inside the frame.
constexpr double char_width = 0.62 * font_size;
// The first line of a label is bold and is measured with this wider advance.
constexpr double bold_char_width = 0.70 * font_size;

constexpr double marker_radius = 3.5;
constexpr double ring_radius = 7;
constexpr double label_padding = 6;
// Clearance kept between a label and the curve, the markers and the other label.
constexpr double label_clearance = 4;

constexpr const char* curve_colour = "#1f5fa8";
constexpr const char* cracking_colour = "#d97706";
constexpr const char* yield_colour = "#c0392b";

// Below zero by less than this share of the largest value: drawn in the frame's margin.
constexpr double zero_slack_share = 0.01;

// The sign is looked at after rounding: -0.004 with two decimals prints as -0.00 first and leaves
// as 0.00, while -0.01 keeps its minus.
std::string decimal(double v, int decimals) {
    char text[64];
    std::snprintf(text, sizeof text, "%.*f", decimals, v);
    std::string s = text;
    // No negative zero: -0.00 is 0.00.
    if (s[0] == '-' && s.find_first_not_of("-0.") == std::string::npos) return s.substr(1);
    return s;
}

// Fixed notation with the given number of significant digits, never an exponent.
std::string significant(double v, int digits) {
    // The logarithm of zero is infinite and could not be converted to int, so zero and values that
    // are not finite leave here.
    if (v == 0 || !std::isfinite(v)) return "0";
    // The power of ten of the leading digit sets the decimals. With four digits, 123.4 has
    // magnitude 2 and gets one decimal; 0.01234 has magnitude -2 and gets five. Whole digits are
    // never dropped: 123456 stays as it is. A value that rounds up to the next power of ten shows
    // one digit more, as 9.9996 becomes 10.000.
    const int magnitude = static_cast<int>(std::floor(std::log10(std::fabs(v))));
    return decimal(v, std::max(0, digits - 1 - magnitude));
}

// A typographic minus in the picture's text.
std::string with_minus(std::string s) {
    // The minus sign takes three bytes in UTF-8, so the width of such a text has to come from
    // code_points, not from size().
    if (!s.empty() && s[0] == '-') s.replace(0, 1, "\u2212");
    return s;
}

std::string coordinate(double v) { return decimal(v, 2); }

// Works on one input character at a time, so the ampersand of an entity just written is not
// escaped again.
std::string escaped(std::string_view text) {
    std::string out;
    for (const char c : text) {
        switch (c) {
            case '&': out += "&amp;"; break;
            case '<': out += "&lt;"; break;
            case '>': out += "&gt;"; break;
            case '"': out += "&quot;"; break;
            default: out += c;
        }
    }
    return out;
}

// Counts the bytes that do not continue a UTF-8 sequence (those not of the form 10xxxxxx), so a
// two-byte letter such as φ counts once.
std::size_t code_points(std::string_view text) {
    return static_cast<std::size_t>(std::count_if(
        text.begin(), text.end(), [](char c) { return (static_cast<unsigned char>(c) & 0xC0) != 0x80; }));
}

// Number of intervals, one less than the number of ticks, which is why the loops run to i <=
// tick_count. round_axis puts both ends on whole steps, so llround only removes rounding error.
int tick_count(const axis_ticks& axis) {
    return static_cast<int>(std::llround((axis.high - axis.low) / axis.step));
}

// Multiplies a whole index by the step instead of adding steps up, so errors do not accumulate and
// the tick at zero is exactly 0: low -2.5, step 2.5 and i = 1 give (-1 + 1) * 2.5.
double tick_value(const axis_ticks& axis, int i) {
    return (std::llround(axis.low / axis.step) + i) * axis.step;
}

// Decimals that show every tick of the step exactly.
int tick_decimals(double step) {
    // Finds the first power of ten that makes the step whole: 2.5 fails at d = 0 and becomes 25 at
    // d = 1, so one decimal is used. The relative tolerance absorbs steps such as 0.1 that binary
    // cannot hold exactly.
    for (int d = 0; d < 12; ++d) {
        const double scaled = step * std::pow(10.0, d);
        if (std::fabs(scaled - std::round(scaled)) < 1e-6 * scaled) return d;
    }
    return 12;
}

std::string tick_label(const axis_ticks& axis, int i) {
    return with_minus(decimal(tick_value(axis, i), tick_decimals(axis.step)));
}

// The digits are strings because each superscript takes several bytes; -6 becomes a raised minus
// followed by a raised 6.
std::string superscript(int n) {
    static const char* const digits[] = {"\u2070", "\u00b9", "\u00b2", "\u00b3", "\u2074",
                                         "\u2075", "\u2076", "\u2077", "\u2078", "\u2079"};
    std::string out = n < 0 ? "\u207b" : "";
    for (const char c : std::to_string(std::abs(n))) out += digits[c - '0'];
    return out;
}

std::string curvature_unit(int exponent) {
    return exponent == 0 ? "1/mm" : "10" + superscript(exponent) + "/mm";
}

// Without a precision, to_chars writes the shortest text that reads back as the same double. That
// always fits in 32 characters, so the error code is not tested.
std::string load_text(double kn) {
    char text[32];
    const auto result = std::to_chars(text, text + sizeof text, kn);
    return with_minus(std::string(text, result.ptr));
}

// A position on the page in pixels, y downwards.
struct point {
    double x;
    double y;
};

struct box {
    double left;
    double top;
    double right;
    double bottom;
    box grown(double by) const { return {left - by, top - by, right + by, bottom + by}; }
};

// The comparisons are strict: boxes that only share an edge do not meet.
bool boxes_meet(const box& a, const box& b) {
    return a.left < b.right && b.left < a.right && a.top < b.bottom && b.top < a.bottom;
}

// Liang-Barsky: does the segment p-q cross the box?
bool segment_meets_box(point p, point q, const box& b) {
    // t runs from 0 at p to 1 at q, and t0 to t1 is the part still inside the edges handled so
    // far. For p = (0, 5), q = (10, 5) and a box from 4 to 6 in x and 0 to 10 in y, the left edge
    // raises t0 to 0.4 and the right edge lowers t1 to 0.6, so they cross. Touching counts as
    // crossing.
    double t0 = 0, t1 = 1;
    const double dx = q.x - p.x, dy = q.y - p.y;
    const double ps[4] = {-dx, dx, -dy, dy};
    const double qs[4] = {p.x - b.left, b.right - p.x, p.y - b.top, b.bottom - p.y};
    for (int i = 0; i < 4; ++i) {
        // The segment runs parallel to this edge: it is either wholly outside or not limited by
        // it, and the division below would be by zero. A segment of zero length takes this branch
        // for all four edges and so becomes a test of one point.
        if (ps[i] == 0) {
            if (qs[i] < 0) return false;
            continue;
        }
        const double t = qs[i] / ps[i];
        if (ps[i] < 0) t0 = std::max(t0, t);
        else t1 = std::min(t1, t);
        if (t0 > t1) return false;
    }
    return true;
}

// On each axis at most one of the two differences is positive, namely the gap to the nearer side.
// A point inside the box or on its edge has distance 0.
double distance_to_box(point p, const box& b) {
    const double dx = std::max({b.left - p.x, 0.0, p.x - b.right});
    const double dy = std::max({b.top - p.y, 0.0, p.y - b.bottom});
    return std::hypot(dx, dy);
}

point nearest_on_box(point p, const box& b) {
    return {std::clamp(p.x, b.left, b.right), std::clamp(p.y, b.top, b.bottom)};
}

// What a label must not cover, in pixels. Circles are stored as centre and radius.
struct obstacles {
    std::vector<std::pair<point, point>> segments;
    std::vector<std::pair<point, double>> circles;
    std::vector<box> boxes;

    // The candidate is grown by the clearance, which keeps it 4 px from lines and circles. Other
    // labels are grown as well, so two labels stay at least 8 px apart.
    bool meet(const box& b) const {
        const box near = b.grown(label_clearance);
        for (const auto& [p, q] : segments) {
            if (segment_meets_box(p, q, near)) return true;
        }
        for (const auto& [c, r] : circles) {
            if (distance_to_box(c, near) < r) return true;
        }
        for (const box& other : boxes) {
            if (boxes_meet(near, other.grown(label_clearance))) return true;
        }
        return false;
    }
};

// The free place nearest to the point for a label of the given size, inside the frame.
box label_place(point at, double width, double height, const obstacles& taken) {
    // Tries every position on a 4 px grid whose near edge lies up to 260 px from the point on each
    // side, and keeps the closest one that is free.
    constexpr double step = 4;
    constexpr double reach = 260;
    const double min_left = frame_left + 3, max_right = frame_right - 3;
    const double min_top = frame_top + 3, max_bottom = frame_bottom - 3;
    std::optional<box> best;
    double best_distance = 0;
    for (double top = at.y - height - reach; top <= at.y + reach; top += step) {
        for (double left = at.x - width - reach; left <= at.x + reach; left += step) {
            const box b{left, top, left + width, top + height};
            if (b.left < min_left || b.right > max_right || b.top < min_top ||
                b.bottom > max_bottom) {
                continue;
            }
            const double d = distance_to_box(at, b);
            // The cheap distance test comes first, so the obstacles are searched only for a place
            // that would improve the result. At equal distance the earlier candidate stays, that
            // is the higher one, then the one further left.
            if (best && d >= best_distance) continue;
            if (taken.meet(b)) continue;
            best = b;
            best_distance = d;
        }
    }
    if (best) return *best;
    // Nothing free: the upper left corner of the frame, where a rising curve leaves room.
    return {frame_left + 8, frame_top + 8, frame_left + 8 + width, frame_top + 8 + height};
}

// Maps data to pixels. With the padding, the lowest and highest ticks fall on 112 and 848 in x,
// and on 554 and 84 in y. Each axis needs high above low, or the division fails; round_axis widens
// an empty range for this.
struct plot_map {
    axis_ticks x;  // curvature in 10^exponent / mm
    axis_ticks y;  // moment in kN·m
    double x_scale;

    // Takes the curvature in 1/mm and scales it here, so a tick value, which is scaled already,
    // must be divided by x_scale before it is passed in.
    double px(double curvature) const {
        return frame_left + frame_pad +
               (curvature * x_scale - x.low) / (x.high - x.low) *
                   (frame_right - frame_left - 2 * frame_pad);
    }
    double py(double moment_knm) const {
        return frame_bottom - frame_pad -
               (moment_knm - y.low) / (y.high - y.low) * (frame_bottom - frame_top - 2 * frame_pad);
    }
};

// 1 kN·m is 1,000,000 N·mm.
double kn_m(double n_mm) { return n_mm / 1e6; }

// A point with a ring and a label. The name becomes the start of the SVG class names; the title is
// the visible text.
struct marked_point {
    const char* name;   // "cracking" or "yield"
    const char* title;  // first line of the label
    const char* colour;
    double curvature;   // 1/mm
    double moment;      // kN·m
};

// Places and writes one label, then adds it to the obstacles. The unit must be the one formed from
// the same exponent, since the curvature is multiplied by 10^-exponent and printed in front of it:
// 2.5e-6 with exponent -6 reads 2.500 × 10⁻⁶/mm.
void append_label(std::string& svg, const marked_point& mark, const plot_map& map,
                  const std::string& unit, int exponent, obstacles& taken) {
    const point at{map.px(mark.curvature), map.py(mark.moment)};
    const std::string lines[3] = {
        mark.title,
        "M = " + with_minus(significant(mark.moment, 4)) + " kN\u00b7m",
        "\u03c6 = " + with_minus(significant(mark.curvature * std::pow(10.0, -exponent), 4)) +
            " \u00d7 " + unit,
    };
    double text_width = static_cast<double>(code_points(lines[0])) * bold_char_width;
    for (int i = 1; i < 3; ++i) {
        text_width = std::max(text_width, static_cast<double>(code_points(lines[i])) * char_width);
    }
    const double width = text_width + 2 * label_padding;
    // This gives 56 px. The baselines lie 16, 32 and 48 px below the top, which leaves 8 px under
    // the last line.
    const double height = 3 * line_height + 2 * label_padding - 4;
    const box place = label_place(at, width, height, taken);
    // Recorded at once so that the next label keeps clear of this one. The label written first
    // therefore has the first choice of place.
    taken.boxes.push_back(place);

    svg += "  <g class=\"" + std::string(mark.name) + "-label\">\n";
    // A leader is drawn only when the label is more than 15 px away. The condition also keeps
    // length well above zero for the division below. The line starts on the ring, 7 px from the
    // point towards the label, and ends on the nearest spot of the box.
    if (distance_to_box(at, place) > ring_radius + 8) {
        const point end = nearest_on_box(at, place);
        const double length = std::hypot(end.x - at.x, end.y - at.y);
        const point start{at.x + (end.x - at.x) * ring_radius / length,
                          at.y + (end.y - at.y) * ring_radius / length};
        svg += "    <line class=\"leader\" x1=\"" + coordinate(start.x) + "\" y1=\"" +
               coordinate(start.y) + "\" x2=\"" + coordinate(end.x) + "\" y2=\"" +
               coordinate(end.y) + "\" stroke=\"" + mark.colour + "\" stroke-width=\"1\"/>\n";
    }
    svg += "    <rect class=\"label-box\" x=\"" + coordinate(place.left) + "\" y=\"" +
           coordinate(place.top) + "\" width=\"" + coordinate(width) + "\" height=\"" +
           coordinate(height) + "\" rx=\"3\" fill=\"white\" fill-opacity=\"0.9\" stroke=\"" +
           mark.colour + "\" stroke-width=\"1\"/>\n";
    svg += "    <text x=\"" + coordinate(place.left + label_padding) + "\" y=\"" +
           coordinate(place.top + label_padding + 10) + "\">";
    for (int i = 0; i < 3; ++i) {
        // Each line sets x again to return to the left edge, and dy moves it down from the line
        // before.
        svg += "<tspan x=\"" + coordinate(place.left + label_padding) + "\"";
        if (i > 0) svg += " dy=\"" + coordinate(line_height) + "\"";
        if (i == 0) svg += " font-weight=\"bold\" fill=\"" + std::string(mark.colour) + "\"";
        svg += '>';
        svg += escaped(lines[i]);
        svg += "</tspan>";
    }
    svg += "</text>\n  </g>\n";
}

// Carries no stroke of its own: colour and width come from the group it is put into.
std::string line_element(const char* cls, double x1, double y1, double x2, double y2) {
    return std::string("<line class=\"") + cls + "\" x1=\"" + coordinate(x1) + "\" y1=\"" +
           coordinate(y1) + "\" x2=\"" + coordinate(x2) + "\" y2=\"" + coordinate(y2) + "\"/>";
}

std::string record_count_problem(const char* file, std::size_t have, std::size_t want) {
    return std::string(file) + " holds " + std::to_string(have) + " record" +
           (have == 1 ? "" : "s") + ", " + std::to_string(want) + " expected" +
           (have < want ? " (did the run finish?)" : "");
}

std::string value_count_problem(const char* file, std::size_t record, std::size_t have,
                                std::size_t want) {
    return std::string(file) + ": record " + std::to_string(record) + " holds " +
           std::to_string(have) + " value" + (have == 1 ? "" : "s") + ", " +
           std::to_string(want) + " expected";
}

// Checks the shape of one result file: the number of records and of values in each.
std::optional<std::string> shape_problem(const char* file, const result_records& read,
                                         std::size_t records, std::size_t values) {
    if (!read.readable) return std::string(file) + ": " + read.message;
    // Records that are present are checked before their number, so a malformed record is reported
    // ahead of a missing one. Surplus records are not examined here and show up in the count. With
    // no problem returned, every index below records and values is valid, which read_curve relies
    // on.
    for (std::size_t i = 0; i < read.records.size() && i < records; ++i) {
        if (read.records[i].size() != values) {
            return value_count_problem(file, i + 1, read.records[i].size(), values);
        }
    }
    if (read.records.size() != records) return record_count_problem(file, read.records.size(), records);
    return std::nullopt;
}

}  // namespace

// Two exact zeros stand for no cracking point; one value other than zero is enough for there to be
// one.
bool has_cracking_point(const curve_data& data) {
    return data.cracking_moment != 0 || data.cracking_curvature != 0;
}

// Returns data with an empty message, or no data and the first problem found. output.txt must hold
// four records of one value: cracking moment, cracking curvature, yield moment, yield curvature.
// mom_curv.txt holds a curvature and a moment in each record.
curve_reading read_curve(std::string_view output_bytes, std::string_view mom_curv_bytes) {
    const result_records output = read_result_records(output_bytes);
    if (auto problem = shape_problem("output.txt", output, 4, 1)) return {std::nullopt, *problem};
    const result_records curve = read_result_records(mom_curv_bytes);
    if (auto problem = shape_problem("mom_curv.txt", curve, n_curve_points, 2)) {
        return {std::nullopt, *problem};
    }

    // No section gives values near this; beyond it the axes' arithmetic would overflow.
    constexpr double drawable = 1e100;
    const struct {
        const char* file;
        const result_records& read;
    } files[] = {{"output.txt", output}, {"mom_curv.txt", curve}};
    for (const auto& f : files) {
        for (std::size_t i = 0; i < f.read.records.size(); ++i) {
            for (const double v : f.read.records[i]) {
                // The magnitude is compared, so large negative values are refused too.
                if (std::fabs(v) > drawable) {
                    return {std::nullopt, std::string(f.file) + ": record " + std::to_string(i + 1) +
                                              ": " + number_text(v) + " is too large to draw"};
                }
            }
        }
    }

    // The values are stored without conversion. The axial load is not set here, as neither file
    // supplies it; axial_load_from_input reads it from the input file.
    curve_data data;
    data.cracking_moment = output.records[0][0];
    data.cracking_curvature = output.records[1][0];
    data.yield_moment = output.records[2][0];
    data.yield_curvature = output.records[3][0];
    for (std::size_t i = 0; i < n_curve_points; ++i) {
        data.curvature[i] = curve.records[i][0];
        data.moment[i] = curve.records[i][1];
    }
    // Points 3 and 13, counted from 1, are the cracking and yield points on the curve. Their
    // curvatures must equal those of output.txt exactly, with no tolerance. Without a cracking
    // point the expected value is 0, so record 3 must then hold 0 as well.
    const struct {
        std::size_t point;
        double expected;
        const char* what;
    } links[] = {{3, data.cracking_curvature, "cracking"}, {13, data.yield_curvature, "yield"}};
    for (const auto& link : links) {
        if (data.curvature[link.point - 1] != link.expected) {
            return {std::nullopt, "mom_curv.txt: record " + std::to_string(link.point) +
                                      " has the curvature " + number_text(data.curvature[link.point - 1]) +
                                      ", output.txt the " + link.what + " curvature " +
                                      number_text(link.expected) +
                                      ": the two files come from different runs"};
        }
    }
    return {data, ""};
}

std::optional<double> axial_load_from_input(std::string_view input_bytes) {
    // An empty input gives the analysis no load at all (nor a result to draw).
    if (input_bytes.empty()) return std::nullopt;
    // The file name only goes into errors, which are not shown.
    const input_reading reading = read_input_bytes(input_bytes, "input_2.txt");
    // An input that gives no section is not reported: the caller gets no load, and curve_svg then
    // leaves it out of the title.
    if (!reading.section) return std::nullopt;
    return reading.section->axial_load;
}

// Chooses an axis that contains zero, has a round step and ends on whole steps. For 0 to 53 the
// raw step is 8.83, which becomes 10, so the axis runs from 0 to 60.
axis_ticks round_axis(double smallest, double largest, double slack) {
    double low = std::min(smallest, 0.0);
    double high = std::max(largest, 0.0);
    // A value just beyond zero does not get a whole extra step. With the slack of curve_svg it is
    // drawn at most 1% of the axis length past zero, about 7.4 px in x and 4.7 px in y, within the
    // 12 px padding.
    if (low > -slack) low = 0;
    if (high < slack) high = 0;
    // If all values are zero the range becomes 0 to 1, so that the logarithm below and the scale
    // of plot_map have a positive length to work with.
    if (!(high - low > 0) || !std::isfinite(high - low)) high = low + 1;

    const double raw = (high - low) / 6;
    const double power = std::pow(10.0, std::floor(std::log10(raw)));
    const double f = raw / power;
    // Rounds the leading factor up, never down, so the range itself takes no more than about six
    // steps. For 0 to 100 the raw step 16.7 has the factor 1.67, which gives 2 and a step of 20.
    const double m = f <= 1 ? 1 : f <= 2 ? 2 : f <= 2.5 ? 2.5 : f <= 5 ? 5 : 10;
    const double step = m * power;
    // A value that is a whole number of steps stays on its tick despite rounding.
    const double first = std::floor(low / step + 1e-9);
    const double last = std::ceil(high / step - 1e-9);
    return {first * step, last * step, step};
}

int curvature_exponent(const curve_data& data) {
    double largest = std::max(std::fabs(data.cracking_curvature), std::fabs(data.yield_curvature));
    for (const double c : data.curvature) largest = std::max(largest, std::fabs(c));
    // With no curvature to measure there is no logarithm to take, so the unit falls back to
    // 10⁻⁶/mm.
    if (!(largest > 0) || !std::isfinite(largest)) return -6;
    // Rounds down to a multiple of three, which brings the largest scaled value between 1 and
    // 1000: 2.5e-5 gives -6 and is shown as 25.
    return 3 * static_cast<int>(std::floor(std::log10(largest) / 3));
}

std::string curve_svg(const curve_data& data) {
    const bool cracking = has_cracking_point(data);
    const int exponent = curvature_exponent(data);
    // The scale, the unit text and the labels all derive from the one exponent, which keeps the
    // axis and the label values in agreement.
    const double x_scale = std::pow(10.0, -exponent);
    const std::string unit = curvature_unit(exponent);

    // Everything drawn decides the axes: the curve and the two marked points.
    std::vector<double> xs, ys;
    for (std::size_t i = 0; i < n_curve_points; ++i) {
        xs.push_back(data.curvature[i] * x_scale);
        ys.push_back(kn_m(data.moment[i]));
    }
    // The moments of the marked points go in unconverted, unlike those of the curve above. The
    // yield point is always added, so neither list is empty when the lambda below dereferences its
    // extremes.
    xs.push_back(data.yield_curvature * x_scale);
    ys.push_back(data.yield_moment);
    if (cracking) {
        xs.push_back(data.cracking_curvature * x_scale);
        ys.push_back(data.cracking_moment);
    }
    auto axis_for = [](const std::vector<double>& v) {
        const auto [lo, hi] = std::minmax_element(v.begin(), v.end());
        const double largest = std::max(std::fabs(*lo), std::fabs(*hi));
        return round_axis(*lo, *hi, zero_slack_share * largest);
    };
    const plot_map map{axis_for(xs), axis_for(ys), x_scale};

    std::string title = "Moment\u2013curvature curve";
    // The load is optional: without it the title names none, and a load of 0 is shown without a
    // word for its direction.
    if (data.axial_load) {
        const double n = *data.axial_load;
        title += ", axial load N = " + load_text(n) + " kN";
        if (n > 0) title += " (compression)";
        if (n < 0) title += " (tension)";
    }

    std::string svg;
    svg += "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n";
    // The width, height, viewBox and font size repeat page_width, page_height and font_size as
    // literal text, so they have to be changed together.
    svg += "<svg xmlns=\"http://www.w3.org/2000/svg\" version=\"1.1\" width=\"900\" height=\"650\" "
           "viewBox=\"0 0 900 650\" font-family=\"DejaVu Sans, Verdana, Arial, sans-serif\" "
           "font-size=\"13\" fill=\"#222\">\n";
    svg += "  <title>" + escaped(title) + "</title>\n";
    svg += "  <rect width=\"" + coordinate(page_width) + "\" height=\"" + coordinate(page_height) +
           "\" fill=\"white\"/>\n";
    const double middle = (frame_left + frame_right) / 2;
    svg += "  <text class=\"title\" x=\"" + coordinate(middle) +
           "\" y=\"30\" text-anchor=\"middle\" font-size=\"16\" font-weight=\"bold\">" +
           escaped(title) + "</text>\n";
    if (!cracking) {
        // A compression above the crack-limit load, or a tension that cracks the whole
        // section by itself; without input_2.txt the sign of the load is not known.
        const char* why =
            !data.axial_load || *data.axial_load == 0
                ? "the axial load is too high for the section to crack first, or a tension "
                  "cracks it through by itself"
            : *data.axial_load > 0 ? "the axial load is too high for the section to crack first"
                                   : "the axial tension cracks the section through by itself";
        svg += "  <text class=\"note\" x=\"" + coordinate(middle) +
               "\" y=\"52\" text-anchor=\"middle\" font-size=\"12\" fill=\"#555\">No cracking "
               "point: " + std::string(why) + " (output.txt records 1 and 2 are 0).</text>\n";
    }

    // Light grid at every tick, the frame, and darker lines where the moment and the
    // curvature are zero.
    svg += "  <g class=\"grid\" stroke=\"#e3e3e3\" stroke-width=\"1\">\n";
    for (int i = 0; i <= tick_count(map.x); ++i) {
        const double x = map.px(tick_value(map.x, i) / x_scale);
        svg += "    " + line_element("grid-x", x, frame_top, x, frame_bottom) + "\n";
    }
    for (int i = 0; i <= tick_count(map.y); ++i) {
        const double y = map.py(tick_value(map.y, i));
        svg += "    " + line_element("grid-y", frame_left, y, frame_right, y) + "\n";
    }
    svg += "  </g>\n";
    svg += "  <rect class=\"frame\" x=\"" + coordinate(frame_left) + "\" y=\"" +
           coordinate(frame_top) + "\" width=\"" + coordinate(frame_right - frame_left) +
           "\" height=\"" + coordinate(frame_bottom - frame_top) +
           "\" fill=\"none\" stroke=\"#b0b0b0\" stroke-width=\"1\"/>\n";
    // Zero lies on both axes because round_axis always includes it, so these lines fall inside the
    // frame.
    const double zero_x = map.px(0), zero_y = map.py(0);
    svg += "  <g class=\"axes\" stroke=\"#555\" stroke-width=\"1.2\">\n";
    svg += "    " + line_element("axis-x", frame_left, zero_y, frame_right, zero_y) + "\n";
    svg += "    " + line_element("axis-y", zero_x, frame_top, zero_x, frame_bottom) + "\n";
    svg += "  </g>\n";

    svg += "  <g class=\"ticks-x\" text-anchor=\"middle\" fill=\"#333\">\n";
    for (int i = 0; i <= tick_count(map.x); ++i) {
        svg += "    <text class=\"tick-x\" x=\"" + coordinate(map.px(tick_value(map.x, i) / x_scale)) +
               "\" y=\"" + coordinate(frame_bottom + 20) + "\">" + tick_label(map.x, i) + "</text>\n";
    }
    svg += "  </g>\n";
    // The longest moment label decides how far left the axis title has to move.
    std::size_t widest_y_tick = 0;
    svg += "  <g class=\"ticks-y\" text-anchor=\"end\" fill=\"#333\">\n";
    for (int i = 0; i <= tick_count(map.y); ++i) {
        const std::string label = tick_label(map.y, i);
        widest_y_tick = std::max(widest_y_tick, code_points(label));
        // The shift of 0.35em centres the text vertically on its grid line, as y alone would place
        // the baseline there.
        svg += "    <text class=\"tick-y\" x=\"" + coordinate(frame_left - 8) + "\" y=\"" +
               coordinate(map.py(tick_value(map.y, i))) + "\" dy=\"0.35em\">" + label + "</text>\n";
    }
    svg += "  </g>\n";

    svg += "  <text class=\"label-x\" x=\"" + coordinate(middle) + "\" y=\"" +
           coordinate(frame_bottom + 48) + "\" text-anchor=\"middle\" font-size=\"14\">Curvature \u03c6 (" +
           unit + ")</text>\n";
    // Tick labels end 8 px left of the frame, and the title stays 14 px beyond the longest. Four
    // characters give 100 - 8 - 32.24 - 14 = 45.76. The lower limit of 18 keeps the title on the
    // page when labels are long.
    const double label_y_x =
        std::max(18.0, frame_left - 8 - static_cast<double>(widest_y_tick) * char_width - 14);
    const double label_y_y = (frame_top + frame_bottom) / 2;
    svg += "  <text class=\"label-y\" x=\"" + coordinate(label_y_x) + "\" y=\"" +
           coordinate(label_y_y) + "\" text-anchor=\"middle\" font-size=\"14\" transform=\"rotate(-90 " +
           coordinate(label_y_x) + " " + coordinate(label_y_y) + ")\">Moment M (kN\u00b7m)</text>\n";

    // Collects the zero lines, the curve, the markers and the rings. Grid lines are left out, so a
    // label may cover them.
    obstacles taken;
    taken.segments.push_back({{frame_left, zero_y}, {frame_right, zero_y}});
    taken.segments.push_back({{zero_x, frame_top}, {zero_x, frame_bottom}});
    std::string points;
    for (std::size_t i = 0; i < n_curve_points; ++i) {
        const point p{map.px(data.curvature[i]), map.py(kn_m(data.moment[i]))};
        // The first point has no predecessor, so n points give n - 1 segments.
        if (i > 0) {
            points += ' ';
            const point q{map.px(data.curvature[i - 1]), map.py(kn_m(data.moment[i - 1]))};
            taken.segments.push_back({q, p});
        }
        points += coordinate(p.x) + "," + coordinate(p.y);
        taken.circles.push_back({p, marker_radius});
    }
    svg += "  <polyline class=\"curve\" points=\"" + points + "\" fill=\"none\" stroke=\"" +
           curve_colour + "\" stroke-width=\"2\" stroke-linejoin=\"round\"/>\n";
    svg += "  <g class=\"markers\" fill=\"" + std::string(curve_colour) +
           "\" stroke=\"white\" stroke-width=\"1\">\n";
    for (std::size_t i = 0; i < n_curve_points; ++i) {
        svg += "    <circle class=\"marker\" cx=\"" + coordinate(map.px(data.curvature[i])) +
               "\" cy=\"" + coordinate(map.py(kn_m(data.moment[i]))) + "\" r=\"" +
               coordinate(marker_radius) + "\"/>\n";
    }
    svg += "  </g>\n";

    // The order matters: the cracking label, if there is one, is placed before the yield label.
    std::vector<marked_point> marks;
    if (cracking) {
        marks.push_back({"cracking", "Cracking point", cracking_colour, data.cracking_curvature,
                         data.cracking_moment});
    }
    marks.push_back({"yield", "Yield point", yield_colour, data.yield_curvature, data.yield_moment});
    // All rings are recorded in this loop before any label is placed in the next. In a single loop
    // the cracking label could cover the yield ring.
    for (const marked_point& mark : marks) {
        const point at{map.px(mark.curvature), map.py(mark.moment)};
        taken.circles.push_back({at, ring_radius + 1});
        svg += "  <circle class=\"" + std::string(mark.name) + "-point\" cx=\"" + coordinate(at.x) +
               "\" cy=\"" + coordinate(at.y) + "\" r=\"" + coordinate(ring_radius) +
               "\" fill=\"none\" stroke=\"" + mark.colour + "\" stroke-width=\"2\"/>\n";
    }
    // Labels come last so that their boxes and leaders lie over the grid and the curve.
    for (const marked_point& mark : marks) append_label(svg, mark, map, unit, exponent, taken);

    svg += "</svg>\n";
    return svg;
}

}  // namespace mphi
