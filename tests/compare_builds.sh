#!/usr/bin/env bash
# Runs two builds of mphi (for instance Debug and Release) on every shipped example, every
# recorded run and the section sample, and fails on the first byte that differs; the runs
# are repeated with --full, whose two files of the response beyond yield must agree too.
set -euo pipefail
first=$(realpath "$1")
second=$(realpath "$2")
root=$(cd "$(dirname "$0")/.." && pwd)
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

run() {  # run BUILD INPUT DIR [ARGUMENT...]
    mkdir -p "$3"
    cp "$2" "$3/input_2.txt"
    local status=0
    (cd "$3" && "$1/mphi" "${@:4}" 2>stderr.txt) || status=$?
    echo "$status" >"$3/exit_status.txt"
}

compared=0
for input in "$root"/examples/*/input_2.txt "$root"/tests/data/*/*/input_2.txt; do
    [ -f "$input" ] || continue
    # The golden cases are compared with their recorded bytes, build by build
    # (tests/golden/check_golden.sh); running them twice more here adds nothing.
    case $input in "$root"/tests/data/golden/*) continue ;; esac
    compared=$((compared + 1))
    run "$first" "$input" "$work/a$compared"
    run "$second" "$input" "$work/b$compared"
    for file in output.txt mom_curv.txt stderr.txt exit_status.txt; do
        if ! cmp -s "$work/a$compared/$file" "$work/b$compared/$file"; then
            echo "builds differ: $file of $input"
            exit 1
        fi
    done
done
for input in "$root"/examples/*/input_2.txt "$root"/tests/data/reference-runs/full-response/*/input_2.txt; do
    [ -f "$input" ] || continue
    compared=$((compared + 1))
    run "$first" "$input" "$work/a$compared" --full
    run "$second" "$input" "$work/b$compared" --full
    for file in output.txt mom_curv.txt full_response.csv full_response.txt stderr.txt exit_status.txt; do
        if ! cmp -s "$work/a$compared/$file" "$work/b$compared/$file"; then
            echo "builds differ: $file of $input with --full"
            exit 1
        fi
    done
done
"$first/section_sample" >"$work/sample-a.txt"
"$second/section_sample" >"$work/sample-b.txt"
if ! cmp -s "$work/sample-a.txt" "$work/sample-b.txt"; then
    echo "builds differ: section sample"
    exit 1
fi
echo "identical results: $compared runs and $(wc -l <"$work/sample-a.txt") section evaluations"
