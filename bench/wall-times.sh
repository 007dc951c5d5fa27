#!/usr/bin/env bash
# Median wall time of a whole run of BUILD_DIR/mphi on each shipped example, over RUNS runs
# (default 21), in milliseconds. Wall times depend on the load of the machine; the median
# of many runs is the figure to quote, the instruction counts of run-profile.sh the one to
# compare.
#
#     bench/wall-times.sh [BUILD_DIR] [RUNS]
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build=$(realpath "${1:-$root/build}")
runs=${2:-21}
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

printf '%-34s %10s\n' example "median ms"
for input in "$root"/examples/*/input_2.txt; do
    example=$(basename "$(dirname "$input")")
    cp "$input" "$work/input_2.txt"
    times=()
    for ((i = 0; i < runs; i++)); do
        start=$EPOCHREALTIME
        (cd "$work" && "$build/mphi")
        end=$EPOCHREALTIME
        times+=("$(awk -v s="$start" -v e="$end" 'BEGIN { printf "%.3f", (e - s) * 1000 }')")
    done
    median=$(printf '%s\n' "${times[@]}" | sort -g | awk '{ v[NR] = $1 } END { print v[int((NR + 1) / 2)] }')
    printf '%-34s %10s\n' "$example" "$median"
done
