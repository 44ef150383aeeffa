#!/usr/bin/env bash
# Checks that every C++ source the repository holds is laid out as .clang-format says; lists each
# place that is not and fails. `clang-format-14 -i FILE` lays a file out.
#
# Environment: CLANG_FORMAT (default clang-format-14; another version may lay out differently).
set -euo pipefail
cd "$(dirname "$0")/.."

format=${CLANG_FORMAT:-clang-format-14}
"$format" --version
git ls-files -z '*.cpp' '*.h' | xargs -0 "$format" --dry-run -Werror
