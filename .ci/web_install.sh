#!/usr/bin/env bash
# bash .ci/web_install.sh [browser]: installs what the browser page's build needs when it is
# missing: emscripten (em++ 3.1.6) with node-acorn, which its linker runs in node, nlohmann/json,
# and the page's npm packages by `npm ci` in web/ (again only when web/package-lock.json is newer
# than the packages installed). With `browser`, also Chromium, for the browser tests and the speed
# script.
set -euo pipefail
cd "$(dirname "$0")/.."

packages=(nlohmann-json3-dev emscripten node-acorn)
[ "${1:-}" = browser ] && packages+=(chromium)
bash .ci/apt_install.sh "${packages[@]}"

lock=web/package-lock.json
installed=web/node_modules/.package-lock.json
if [ -f "$lock" ] && { [ ! -f "$installed" ] || [ "$lock" -nt "$installed" ]; }; then
  echo "npm ci in web/"
  (cd web && npm ci --no-audit --no-fund --loglevel=error)
fi
