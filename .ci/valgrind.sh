#!/usr/bin/env bash
# Runs every end-to-end case under valgrind, on the Debug program of the test preset's tree
# (build-test/, which .ci/run has built already): the menu sessions, the shipped examples solved
# through the menu, and the files that fail loading or the check, each of which ends the process
# with its message. Each case still compares the exact output and exit status. Fails on any
# memory error and on any definite or indirect leak; memory still reachable when a bad file ends
# the process is not a leak.
#
# Environment: VALGRIND_BUILD (build folder, default build-test), VALGRIND_JOBS (build and test
# parallelism, default 4).
set -euo pipefail
cd "$(dirname "$0")/.."

build=${VALGRIND_BUILD:-build-test}
jobs=${VALGRIND_JOBS:-4}

# The shared C++ runtime, whose operator new and delete memcheck replaces and pairs up.
cmake --preset test -B "$build" -DCMAKE_COMPILE_WARNING_AS_ERROR=ON -DDVOJTAZKA_STATIC_RUNTIME=OFF >/dev/null
cmake --build "$build" -j "$jobs" --target dvojtazka

# The program's own statuses are 0 and -1 (255): valgrind's 99 cannot be mistaken for either,
# and the case then shows valgrind's report, which goes to standard error.
export DVOJTAZKA_E2E_LAUNCHER="valgrind -q --error-exitcode=99 --leak-check=full
  --show-leak-kinds=definite,indirect --errors-for-leak-kinds=definite,indirect"
status=0
ctest --test-dir "$build" -L e2e --no-tests=error --output-on-failure -j "$jobs" || status=$?
bash .ci/skipped.sh "$build"
exit "$status"
