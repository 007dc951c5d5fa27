#pragma once

#include <array>
#include <atomic>

#include "materials/beyond_yield.hpp"
#include "materials/material_state.hpp"

namespace mphi {

// Units throughout: mm, mm², N, MPa, N·mm, 1/mm. Strain, stress and axial force are
// positive in compression; ordinates y run from mid-height, positive towards the top.

inline constexpr int n_fibers = 300;  // horizontal concrete strips
inline constexpr int n_bars = 10;     // bar rows held in the bar tables

struct inner_row {
    double area;   // mm²
    double depth;  // mm below the top face
};

struct section_geometry {
    double width;             // b
    double height;            // h
    double depth_bottom_row;  // d = h - bottom cover (cover in single precision)
    double depth_top_row;     // d'
    double area_bottom_row;   // first listed row area
    double area_top_row;      // last listed row area
    double side_cover;        // each side face to the edge of the confined core
    std::array<inner_row, 8> inner_rows;  // bar rows 3 ... 10, from the top down
};

using fiber_table = std::array<material_state, n_fibers>;
using bar_table = std::array<material_state, n_bars>;
using strip_ordinates = std::array<double, n_fibers>;

// The bar rows, in the three orders in which they are met (this is the one account of
// them; the other places refer here):
//   - listed (the input file, section_input::bar_areas, placed_bar_rows, the server's
//     bar_rows): A_1 the bottom row, A_2 ... A_(m-1) the rows between from the top down,
//     A_m the top row; a single listed row is both the bottom and the top row.
//   - the bar tables (bar_table, bar_row_depth, bar_row_area): row 1 the top (depth d'),
//     row 2 the bottom (depth d), rows 3 ... 10 the rows between from the top down, so
//     listed row k (1 < k < m) is table row k + 1; unused rows have area 0.
//   - drawn (the page): from the top down, the top row first.
inline double bar_row_depth(const section_geometry& g, int row) {
    if (row == 1) return g.depth_top_row;
    if (row == 2) return g.depth_bottom_row;
    return g.inner_rows[static_cast<std::size_t>(row - 3)].depth;
}

inline double bar_row_area(const section_geometry& g, int row) {
    if (row == 1) return g.area_top_row;
    if (row == 2) return g.area_bottom_row;
    return g.inner_rows[static_cast<std::size_t>(row - 3)].area;
}

// Everything the section analysis reads and never writes, built once from the input.
struct section_model {
    section_geometry geometry;
    strip_ordinates strip_y;
    concrete_props concrete;
    steel_props steel;
    // The caller's request to stop, read before every evaluation; nothing when none can
    // come. Set, it ends the analysis as a fault does (fault_kind::cancelled).
    const std::atomic<bool>* cancel = nullptr;
    // The laws beyond first yield (spalling cover, hardening steel) in place of the plain
    // ones; nothing for the first-yield analysis.
    const beyond_yield_laws* beyond_yield = nullptr;
};

// The trial states are the working copy of every evaluation; the committed states are
// the accepted history that each evaluation starts from.
struct state_tables {
    fiber_table fiber_states_trial{};
    fiber_table fiber_states_committed{};
    bar_table bar_states_trial{};
    bar_table bar_states_committed{};
};

}  // namespace mphi
