#!/usr/bin/env bash
# The layers of mphi as a fact of the tree: every include of the library and of its
# adapters points down (or stays in its own layer), the public headers under include/mphi/
# include nothing but each other and the standard library, and the adapters built on the
# installed library (the plot, the Python module, the server) include only its public
# headers. The program (app/) is the one adapter that uses the internal headers; the file
# runtime the programs share (runtime/) sits below the adapters and sees the public
# headers only.
#
#     tests/layers/check_includes.sh [SOURCE_DIR]
#
# Prints every include against the order, one line each, and exits with 1 when there is one.
set -euo pipefail
root=$(cd "${1:-$(dirname "$0")/../..}" && pwd)
cd "$root"

# The rank of a layer, bottom up; the adapters share the top rank and include nothing of
# each other. Below them, the file runtime that the programs share (runtime/).
rank_of() {
    case "$1" in
        numerics) echo 0 ;;
        # The public records of the material layer: the settings and the confinement.
        materials | mphi/material_settings.hpp | mphi/confinement.hpp) echo 1 ;;
        section) echo 2 ;;
        solution) echo 3 ;;
        analysis | mphi/mphi.hpp | mphi/error_codes.hpp | mphi/interaction.hpp | mphi/parallel_runs.hpp | mphi/full_response.hpp) echo 4 ;;
        fileio | mphi/*) echo 5 ;;
        runtime) echo 6 ;;
        app | plot | python | web) echo 7 ;;
        *) echo "" ;;
    esac
}

# The layer of a file of the tree, and of a header named by an include.
layer_of_file() {
    case "$1" in
        include/mphi/*) echo "mphi/${1#include/mphi/}" ;;
        *) echo "${1%%/*}" ;;
    esac
}
layer_of_include() {
    case "$1" in
        mphi/*) echo "$1" ;;
        server/*) echo web ;;
        *) echo "${1%%/*}" ;;
    esac
}

include_form='^[[:space:]]*#[[:space:]]*include[[:space:]]*(["<])([^">]+)[">]'
faults=0
fault() {
    echo "$1:$2: includes \"$3\": $4"
    faults=$((faults + 1))
}

while IFS= read -r file; do
    own=$(layer_of_file "$file")
    own_rank=$(rank_of "$own")
    while IFS=: read -r line text; do
        [[ $text =~ $include_form ]] || continue
        quote=${BASH_REMATCH[1]}
        header=${BASH_REMATCH[2]}
        # A system header, unless it is one of the library's public headers.
        if [ "$quote" = "<" ] && [[ $header != mphi/* ]]; then continue; fi
        target=$(layer_of_include "$header")
        target_rank=$(rank_of "$target")
        if [ -z "$target_rank" ]; then
            fault "$file" "$line" "$header" "not a header of the library or of an adapter"
            continue
        fi
        case "$own" in
            mphi/*)
                [[ $header == mphi/* ]] ||
                    fault "$file" "$line" "$header" "a public header includes only public headers"
                ;;
            plot | python | runtime | web)
                [[ $header == mphi/* ]] || [ "$target" = "$own" ] || [ "$target" = runtime ] ||
                    fault "$file" "$line" "$header" "$own/ uses only the public headers (and runtime/)"
                ;;
        esac
        if [ "$target_rank" -gt "$own_rank" ]; then
            fault "$file" "$line" "$header" "$own (layer $own_rank) is below $target (layer $target_rank)"
        elif [ "$own_rank" -eq 7 ] && [ "$target_rank" -eq 7 ] && [ "$target" != "$own" ]; then
            fault "$file" "$line" "$header" "one adapter includes another"
        fi
    done < <(grep -n '#[[:space:]]*include' "$file" || true)
done < <(find numerics materials section solution analysis fileio include runtime app plot python web/server \
              -type f \( -name '*.hpp' -o -name '*.cpp' \) | sort)

if [ "$faults" -gt 0 ]; then
    echo "$faults include(s) against the order of the layers"
    exit 1
fi
echo "every include points down the layers"
