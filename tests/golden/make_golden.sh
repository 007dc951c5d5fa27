#!/usr/bin/env bash
# Records the golden runs: the result files, the error report and the exit status that a
# build of mphi gives for the shipped examples, the reference runs and a seeded set of
# generated sections. Every later build must reproduce them byte for byte
# (tests/golden/check_golden.sh). Run it only to record a deliberate change of results:
#
#     tests/golden/make_golden.sh build
#
# The sections come from a fixed-seed generator written in shell arithmetic, so the same
# script always writes the same inputs. Most are realistic (fc 20-60 MPa, K 1.0-1.6,
# fy 300-600 MPa, b 200-800 mm, h 200-1200 mm, 1-10 bar rows, 0.3-4 % steel) under loads
# from strong tension to beyond the squash load; the rest are edge sections that end in a
# power failure, an arithmetic fault or no equilibrium, or that stress the width split of
# the concrete law (no side cover, no core width, no core band, K exactly 1).
set -euo pipefail
root=$(cd "$(dirname "$0")/../.." && pwd)
build=$(realpath "${1:?usage: make_golden.sh BUILD_DIR}")
golden="$root/tests/data/golden"
count=${GOLDEN_SECTIONS:-300}

rm -rf "$golden"
mkdir -p "$golden"

# --- seeded generator -------------------------------------------------------------------
# A 64-bit linear congruential generator (Knuth's MMIX constants); bash arithmetic wraps
# modulo 2^64. Its upper 31 bits are the output.
state=20261220
next() {
    state=$((state * 6364136223846793005 + 1442695040888963407))
    rnd=$(((state >> 33) & 0x7FFFFFFF))
}
# uniform LO HI: an integer in [LO, HI], in $rnd.
uniform() {
    next
    rnd=$(($1 + rnd % ($2 - $1 + 1)))
}
# decimal VALUE PLACES: the integer VALUE scaled by 10^-PLACES as text, in $text.
decimal() {
    local value=$1 places=$2 sign=""
    if [ "$value" -lt 0 ]; then sign="-"; value=$((-value)); fi
    if [ "$places" -eq 0 ]; then text="$sign$value"; return; fi
    local scale=$((10 ** places))
    text=$(printf '%s%d.%0*d' "$sign" $((value / scale)) "$places" $((value % scale)))
}

# --- one section --------------------------------------------------------------------------
# Realistic values first; an edge kind then overrides some of them. All lengths in tenths
# of a millimetre or whole millimetres, as noted, so that the shell needs no fractions.
new_section() {
    uniform 2000 6000; fc=$rnd                 # MPa / 100
    uniform 0 9; if [ "$rnd" -lt 2 ]; then k=1000; else uniform 1000 1600; k=$rnd; fi  # / 1000
    uniform 300 600; fy=$rnd                   # MPa
    uniform 20 80; b=$((rnd * 10))             # mm
    uniform 20 120; h=$((rnd * 10))            # mm
    uniform 250 800; bottom=$rnd               # mm / 10
    uniform 250 800; top=$rnd                  # mm / 10
    uniform 20 60; side=$rnd                   # mm
    uniform 1 10; rows=$rnd
    uniform 30 400; ratio=$rnd                 # steel ratio in 1/10000
    steel=$((b * h * ratio / 10000))           # mm², all rows together
    areas=()
    local weights=() total=0 i
    for ((i = 0; i < rows; i++)); do uniform 1 10; weights+=("$rnd"); total=$((total + rnd)); done
    for ((i = 0; i < rows; i++)); do areas+=($((steel * 10 * weights[i] / total))); done  # mm² / 10

    # Axial load in kN / 10, as a fraction of the tension capacity of the steel or of the
    # squash load 0.85 fc b h + As fy.
    local tension=$((steel * fy / 100))                              # kN / 10
    local squash=$(((85 * fc * b * h / 10000 + steel * fy) / 100))  # kN / 10
    # Loads the section cannot carry make the searches step for a long time before they
    # give up (M6300), so they are kept to a few per cent.
    uniform 0 99
    if [ "$rnd" -lt 8 ]; then uniform 20 105; load=$((-tension * rnd / 100))
    elif [ "$rnd" -lt 67 ]; then uniform -10 50; load=$((squash * rnd / 100))
    elif [ "$rnd" -lt 97 ]; then uniform 50 100; load=$((squash * rnd / 100))
    else uniform 100 150; load=$((squash * rnd / 100))
    fi
}

# Edge kinds: each changes a realistic section in one way.
edge_kinds=(weak-confinement k-0.8 k-huge fc-below-8 fc-8 fc-high zero-height zero-width
            negative-width no-side-cover no-core-width wide-side-cover no-core-band no-steel
            k-one zero-load tiny-height)
apply_edge() {
    case $1 in
        weak-confinement) uniform 500 799; k=$rnd ;;   # confined peak strain below zero
        k-0.8) k=800 ;;
        k-huge) k=$((10 ** 15)) ;;
        fc-below-8) uniform 100 799; fc=$rnd ;;
        fc-8) uniform 0 9; fc=$((800 + rnd * 50)) ;;
        fc-high) uniform 9500 13000; fc=$rnd ;;        # secant modulus near Ec
        zero-height) h=0 ;;
        zero-width) b=0 ;;
        negative-width) b=$((-b)) ;;
        no-side-cover) side=0 ;;
        no-core-width) side=$((b / 2)) ;;
        wide-side-cover) side=$((b / 2 + 20)) ;;
        no-core-band) top=$((h * 6)); bottom=$((h * 6)) ;;  # covers of 0.6 h each
        no-steel) for i in "${!areas[@]}"; do areas[i]=0; done ;;
        k-one) k=1000 ;;
        zero-load) load=0 ;;
        tiny-height) h=1; top=2; bottom=2 ;;
    esac
}

write_input() {  # write_input FILE
    {
        decimal "$load" 1; echo "$text"
        decimal "$fc" 2; echo "$text"
        decimal "$k" 3; echo "$text"
        echo "$fy"
        echo "$b"
        echo "$h"
        decimal "$bottom" 1; echo "$text"
        decimal "$top" 1; echo "$text"
        echo "$side"
        echo "$rows"
        for a in "${areas[@]}"; do decimal "$a" 1; echo "$text"; done
    } >"$1"
}

# --- recording ----------------------------------------------------------------------------
record() {  # record CASE_DIR: runs the build on CASE_DIR/input_2.txt and keeps what it left
    local dir=$1 work status=0
    work=$(mktemp -d)
    cp "$dir/input_2.txt" "$work/"
    (cd "$work" && "$build/mphi" >stdout.txt 2>stderr.txt) || status=$?
    cp "$work/output.txt" "$work/mom_curv.txt" "$dir/"
    [ -s "$work/stderr.txt" ] && cp "$work/stderr.txt" "$dir/"
    [ -s "$work/stdout.txt" ] && cp "$work/stdout.txt" "$dir/"
    echo "$status" >"$dir/exit_status.txt"
    rm -rf "$work"
}

for source in "$root"/examples/*/ "$root"/tests/data/reference-runs/*/; do
    [ -f "$source/input_2.txt" ] || continue  # examples/library is a program, not a run
    kind=$(basename "$(dirname "$source")")
    [ "$kind" = examples ] && prefix=example || prefix=reference
    dir="$golden/$prefix-$(basename "$source")"
    mkdir -p "$dir"
    cp "$source/input_2.txt" "$dir/"
    record "$dir"
done

for ((n = 1; n <= count; n++)); do
    new_section
    name=section
    # One section in five is an edge section, the kinds taken in turn.
    if [ $((n % 5)) -eq 0 ]; then
        name=${edge_kinds[$(((n / 5 - 1) % ${#edge_kinds[@]}))]}
        apply_edge "$name"
    fi
    dir=$(printf '%s/g%03d-%s' "$golden" "$n" "$name")
    mkdir -p "$dir"
    write_input "$dir/input_2.txt"
    record "$dir"
done

echo "recorded $(find "$golden" -mindepth 1 -maxdepth 1 -type d | wc -l) golden runs in $golden"
