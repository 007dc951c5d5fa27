#!/usr/bin/env bash
# The include check against small trees of one include each: what it must refuse (an
# upward include, an adapter on the library's internal headers, one adapter including
# another) and what it must let through.
#
#     tests/layers/check_includes_test.sh [SOURCE_DIR]
set -euo pipefail
root=$(cd "${1:-$(dirname "$0")/../..}" && pwd)
check="$root/tests/layers/check_includes.sh"
scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT

failures=0
# expect <pass|fail> <file in the tree> <include line>
expect() {
    local want=$1 file=$2 line=$3
    local tree="$scratch/tree"
    rm -rf "$tree"
    mkdir -p "$tree/$(dirname "$file")"
    printf '%s\n' "$line" >"$tree/$file"
    local got=pass output
    output=$("$check" "$tree" 2>&1) || got=fail
    if [ "$got" != "$want" ]; then
        echo "$file with '$line': the check should $want, it did $got:"
        echo "$output"
        failures=$((failures + 1))
    fi
}

# Down the layers, and within a layer.
expect pass analysis/a.cpp '#include "section/section_response.hpp"'
expect pass fileio/a.cpp '#include "fileio/number_text.hpp"'
expect pass fileio/a.cpp '#include "mphi/mphi.hpp"'
expect pass include/mphi/a.hpp '#include <mphi/mphi.hpp>'
expect pass app/a.cpp '#include "fileio/text_file.hpp"'
# The adapters on the installed library: public headers and their own folder.
expect pass plot/a.cpp '#include "mphi/result_files.hpp"'
expect pass plot/a.cpp '#include <mphi/input_file.hpp>'
expect pass plot/a.cpp '#include "plot/curve_plot.hpp"'
expect pass python/a.cpp '#include <mphi/mphi.hpp>'
expect pass web/server/a.cpp '#include "server/json_body.hpp"'
# The file runtime the programs share, under both of them.
expect pass plot/a.cpp '#include "runtime/whole_file.hpp"'
expect pass app/a.cpp '#include "runtime/whole_file.hpp"'
expect pass runtime/a.cpp '#include "runtime/whole_file.hpp"'

# Up the layers.
expect fail section/a.cpp '#include "analysis/analysis.hpp"'
expect fail numerics/a.cpp '#include "mphi/mphi.hpp"'
expect fail analysis/a.cpp '#include "app/error_report.hpp"'
# A public header on an internal one.
expect fail include/mphi/a.hpp '#include "fileio/number_text.hpp"'
# The adapters on the installed library reaching past the public headers.
expect fail plot/a.cpp '#include "fileio/number_text.hpp"'
expect fail plot/a.cpp '#include "fileio/record_reader.hpp"'
expect fail plot/a.cpp '#include "analysis/analysis.hpp"'
expect fail python/a.cpp '#include "fileio/result_records.hpp"'
expect fail web/server/a.cpp '#include "section/section_response.hpp"'
expect fail runtime/a.cpp '#include "fileio/text_file.hpp"'
expect fail fileio/a.cpp '#include "runtime/whole_file.hpp"'
expect fail runtime/a.cpp '#include "app/error_report.hpp"'
# One adapter on another, and a header that belongs to nothing.
expect fail plot/a.cpp '#include "app/program_files.hpp"'
expect fail app/a.cpp '#include "plot/curve_plot.hpp"'
expect fail plot/a.cpp '#include "../fileio/number_text.hpp"'

if [ "$failures" -gt 0 ]; then
    echo "$failures case(s) judged wrongly by the include check"
    exit 1
fi
echo "the include check judges every case as it should"
