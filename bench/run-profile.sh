#!/usr/bin/env bash
# How close a run of mphi comes to the cost of its unavoidable arithmetic.
#
#     bench/run-profile.sh [BUILD_DIR]          (default: build; needs valgrind)
#
# For each shipped example (examples/*/input_2.txt) it prints:
#
#   total     instructions of the whole run, start-up of the process included: the
#             "totals" line of a callgrind profile of BUILD_DIR/mphi, run with an empty
#             environment;
#   pow       instructions inside the C library's pow, inclusive (whatever pow calls),
#             summed over every call of pow from outside pow in the same profile;
#   calls     number of those pow calls (the callgrind call counts);
#   evals     number of section evaluations: calls of mphi::section_response in the
#             profile (checked against the census below);
#   floor     pow calls no run can avoid, times the instructions of one pow call
#             (pow / calls). The unavoidable calls are counted by BUILD_DIR/mphi_census,
#             the same program with section_response wrapped: after every evaluation it
#             adds, for each strip in compression, one call per Mander curve that carries
#             weight there (two for a strip of the core band with core and cover width,
#             one for a strip outside the band);
#   ratio     total / floor.
#
# Instruction counts do not depend on the load of the machine; wall times do, so they are
# left to bench/wall-times.sh, which takes medians.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build=$(realpath "${1:-$root/build}")
command -v valgrind >/dev/null || { echo "valgrind is needed"; exit 1; }
[ -x "$build/mphi" ] && [ -x "$build/mphi_census" ] || {
    echo "build $build/mphi and $build/mphi_census first (configure with -DMPHI_BUILD_CENSUS=ON)"; exit 1; }
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

# Reads a callgrind profile (one event, Ir) and prints: total, pow instructions, pow calls,
# section_response calls. Names are compressed in the file: "cfn=(id) name" the first time,
# "cfn=(id)" after. Every "calls=N ..." line is followed by the call's position and its
# inclusive cost. Calls of pow from pow itself (the wrapper calling the kernel) are left
# out, so each call from the program counts once with everything below it.
profile_figures() {
    awk '
        function name_of(text, kind,    id, rest) {
            id = text; sub(/\).*/, "", id); sub(/^\(/, "", id)
            rest = text; sub(/^\([0-9]+\) ?/, "", rest)
            if (rest != "") names[kind, id] = rest
            return names[kind, id]
        }
        function is_pow(name) { return name ~ /^(__)?pow(@.*)?$/ }
        /^fn=/  { caller = name_of(substr($0, 4), "fn"); next }
        /^cfn=/ { callee = name_of(substr($0, 5), "fn"); next }
        /^calls=/ {
            split(substr($1, 7), count, " ")
            getline cost_line
            split(cost_line, cost, " ")
            if (is_pow(callee) && !is_pow(caller)) { pow_calls += count[1]; pow_ir += cost[2] }
            if (callee ~ /^mphi::section_response\(/) evaluations += count[1]
            next
        }
        /^totals:/ { total = $2 }
        END { printf "%d %d %d %d\n", total, pow_ir, pow_calls, evaluations }
    ' "$1"
}

printf '%-34s %12s %11s %8s %6s %11s %6s\n' example total pow calls evals floor ratio
for input in "$root"/examples/*/input_2.txt; do
    example=$(basename "$(dirname "$input")")
    dir="$work/$example"
    mkdir -p "$dir"
    cp "$input" "$dir/"
    census=$(cd "$dir" && "$build/mphi_census")
    census_evaluations=$(echo "$census" | awk '/^evaluations/ {print $2}')
    floor_calls=$(echo "$census" | awk '/^floor_pow_calls/ {print $2}')
    # An empty environment: the C library's start-up reads every environment variable
    # (about 470 instructions each), which would make the figures depend on the shell.
    (cd "$dir" && env -i "$(command -v valgrind)" --tool=callgrind \
        --callgrind-out-file=profile.out "$build/mphi" >/dev/null 2>valgrind.txt)
    # The profiled run must still give the example's results.
    for file in output.txt mom_curv.txt; do
        cmp -s "$dir/$file" "$(dirname "$input")/$file" || {
            echo "$example: $file differs from the example's results"; exit 1; }
    done
    read -r total pow_ir pow_calls evaluations < <(profile_figures "$dir/profile.out")
    [ "$evaluations" = "$census_evaluations" ] || {
        echo "$example: $evaluations evaluations in the profile, $census_evaluations in the census"
        exit 1; }
    awk -v name="$example" -v total="$total" -v pow_ir="$pow_ir" -v calls="$pow_calls" \
        -v evals="$evaluations" -v floor_calls="$floor_calls" 'BEGIN {
        floor = floor_calls * (pow_ir / calls)
        printf "%-34s %12d %11d %8d %6d %11.0f %6.2f\n", name, total, pow_ir, calls, evals, floor, total / floor
    }'
done
