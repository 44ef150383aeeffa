#!/usr/bin/env bash
# Names each end-to-end case that the last ctest run in build folder $1 skipped, with its reason.
set -euo pipefail
awk '/^[0-9]+\/[0-9]+ Test: / { name = $3 }
  sub(/^E2E CASE SKIPPED: /, "") { print "skipped " name ": " $0 }' \
  "$1/Testing/Temporary/LastTest.log"
