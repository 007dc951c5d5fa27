#!/usr/bin/env bash
# Runs every test of a build folder as ctest does, then says why each skipped test was
# skipped, which ctest's own summary leaves out:
#
#     tests/run_tests.sh build            (more ctest arguments may follow)
#
# The exit status is ctest's.
set -uo pipefail
build=${1:?usage: run_tests.sh BUILD_DIR [CTEST_ARGUMENTS...]}
shift
ctest --test-dir "$build" --output-on-failure -j2 "$@"
status=$?
log="$build/Testing/Temporary/LastTest.log"
if [ -f "$log" ]; then
    # A GoogleTest skip prints "file:line: Skipped" and then its reason; the scripted tests
    # print a line "SKIP: reason" before they end with the skip status.
    awk '
        /^[0-9]+\/[0-9]+ Testing: / { name = $3; next }
        /: Skipped$/ { take = 1; next }
        take { print "skipped " name ": " $0; take = 0; next }
        /^SKIP: / { sub(/^SKIP: /, ""); print "skipped " name ": " $0 }
    ' "$log"
fi
exit "$status"
