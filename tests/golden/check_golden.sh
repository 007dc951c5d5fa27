#!/usr/bin/env bash
# Runs a build of mphi on every golden case (tests/data/golden/*/input_2.txt) and compares
# what it leaves with the recorded bytes: output.txt, mom_curv.txt, the error report on
# standard error, standard output (recorded only when not empty) and the exit status.
#
#     tests/golden/check_golden.sh build/mphi        (GOLDEN_JOBS=4 for more parallel runs)
#
# A cross-built program runs under an emulator named in MPHI_RUNNER, and GOLDEN_EXCLUDE names
# a file of cases to skip (one name a line, '#' starts a comment):
#
#     MPHI_RUNNER=qemu-aarch64-static GOLDEN_EXCLUDE=tests/golden/aarch64-exclusions.txt \
#         tests/golden/check_golden.sh build-aarch64/mphi
#
# With GOLDEN_FULL=1 the program runs as `mphi --full`: its output.txt and mom_curv.txt must
# still be the recorded bytes; a run recorded as stopped must stop with the same report and
# exit status, while a completed one may end beyond yield with a report of its own.
#
# Prints every case that differs and fails if there is one.
set -euo pipefail
root=$(cd "$(dirname "$0")/../.." && pwd)
program=$(realpath "${1:?usage: check_golden.sh MPHI_EXECUTABLE [GOLDEN_DIR]}")
golden=$(realpath "${2:-$root/tests/data/golden}")
jobs=${GOLDEN_JOBS:-2}
export MPHI_RUNNER=${MPHI_RUNNER:-}

check_case() {  # check_case CASE_DIR: prints one line per file that differs
    local dir=$1 work status=0 file runner
    read -ra runner <<<"$MPHI_RUNNER"
    work=$(mktemp -d)
    cp "$dir/input_2.txt" "$work/"
    local arguments=()
    [ "${GOLDEN_FULL:-0}" = 1 ] && arguments=(--full)
    (cd "$work" && "${runner[@]}" "$program" "${arguments[@]}" >stdout.txt 2>stderr.txt) || status=$?
    echo "$status" >"$work/exit_status.txt"
    if [ "${GOLDEN_FULL:-0}" = 1 ] && [ "$(cat "$dir/exit_status.txt")" = 0 ]; then
        for file in output.txt mom_curv.txt; do
            cmp -s "$dir/$file" "$work/$file" || echo "differs: $(basename "$dir")/$file"
        done
        rm -rf "$work"
        return
    fi
    for file in output.txt mom_curv.txt exit_status.txt; do
        cmp -s "$dir/$file" "$work/$file" || echo "differs: $(basename "$dir")/$file"
    done
    for file in stderr.txt stdout.txt; do  # not recorded when empty
        if [ -f "$dir/$file" ]; then
            cmp -s "$dir/$file" "$work/$file" || echo "differs: $(basename "$dir")/$file"
        elif [ -s "$work/$file" ]; then
            echo "differs: $(basename "$dir")/$file (not empty)"
        fi
    done
    rm -rf "$work"
}
export -f check_case
export program GOLDEN_FULL

cases=("$golden"/*/)
[ -d "${cases[0]}" ] || { echo "no golden cases in $golden"; exit 1; }
excluded=()
if [ -n "${GOLDEN_EXCLUDE:-}" ]; then
    [ -f "$GOLDEN_EXCLUDE" ] || { echo "no exclusion list $GOLDEN_EXCLUDE"; exit 1; }
    while read -r name _; do
        # A name that is no case any more would hide nothing: the list must be kept current.
        [ -d "$golden/$name" ] || { echo "$GOLDEN_EXCLUDE: no golden case $name"; exit 1; }
        excluded+=("$name")
    done < <(sed 's/#.*//' "$GOLDEN_EXCLUDE" | grep -v '^[[:space:]]*$' || true)
    kept=()
    for dir in "${cases[@]}"; do
        name=$(basename "$dir")
        [[ " ${excluded[*]} " == *" $name "* ]] || kept+=("$dir")
    done
    cases=("${kept[@]}")
fi
report=$(printf '%s\0' "${cases[@]}" | xargs -0 -n 1 -P "$jobs" bash -c 'check_case "${1%/}"' _)
if [ -n "$report" ]; then
    echo "$report" | sort
    echo "golden runs differ: $(echo "$report" | cut -d/ -f1 | sort -u | wc -l) of ${#cases[@]} cases"
    exit 1
fi
echo "identical to the golden runs: ${#cases[@]} cases"
[ ${#excluded[@]} -eq 0 ] || echo "excluded (see $GOLDEN_EXCLUDE): ${excluded[*]}"
