#!/usr/bin/env bash
# The Windows leg: cross-builds static dvojtazka.exe and dvojtazka-solve.exe with MinGW-w64 (warnings as errors) and runs
# every golden and session case under Wine, expecting the console's CRLF line ends. Installs the
# cross compiler and Wine from Debian first when they are missing.
#   bash .ci/windows.sh                    build into build-windows/ and run the cases
#   WINDOWS_BUILD=dir bash .ci/windows.sh  another build folder
set -euo pipefail
cd "$(dirname "$0")/.."
root=$PWD

build=${WINDOWS_BUILD:-build-windows}
case $build in /*) ;; *) build=$root/$build ;; esac
jobs=$(nproc)
compiler=x86_64-w64-mingw32-g++-posix

# Cases that pin what only Linux does; Windows has its own answer in tests/windows/.
#   KIND.NAME  why
linuxOnly=(
  "session.menu_matches_extension_case  Windows ignores the case of .txt"
  "session.links_in_menu  POSIX symbolic links: Wine leaves a dangling one out of the folder"
)

step() { printf '\n=== %s\n' "$*"; }
took() { printf '%s: %d s\n' "$1" "$((SECONDS - $2))"; }

step "tools"
start=$SECONDS
bash .ci/json_library.sh
missing=()
command -v "$compiler" >/dev/null || missing+=(g++-mingw-w64-x86-64-posix)
{ command -v wine && command -v wineserver && command -v wineboot; } >/dev/null || missing+=(wine wine64)
if ((${#missing[@]})); then
  echo "installing ${missing[*]}"
  export DEBIAN_FRONTEND=noninteractive
  apt-get update -qq
  apt-get install -y -qq "${missing[@]}" >/dev/null
fi
"$compiler" --version | head -n 1
wine --version 2>/dev/null  # without the note that 32-bit Wine is missing
took "tools" "$start"

step "cross-build (MinGW-w64, static, warnings as errors)"
start=$SECONDS
cmake -S . -B "$build" -G Ninja -DCMAKE_TOOLCHAIN_FILE="$root/cmake/mingw-w64-x86_64.cmake" \
  -DCMAKE_BUILD_TYPE=Release -DDVOJTAZKA_TESTS=OFF -DCMAKE_COMPILE_WARNING_AS_ERROR=ON >/dev/null
cmake --build "$build"
exe=$build/dvojtazka.exe
solveExe=$build/dvojtazka-solve.exe
# Only Windows' own DLLs may be imported: a MinGW runtime DLL would have to ship with the .exe.
for program in "$exe" "$solveExe"; do
  imports=$(x86_64-w64-mingw32-objdump -p "$program" | sed -n 's/^[[:space:]]*DLL Name: //p')
  echo "$(basename "$program") imports: $(echo $imports)"
  foreign=$(grep -viE '^(kernel32|msvcrt|ucrtbase|user32|advapi32|api-ms-win-.*)\.dll$' <<<"$imports" || true)
  if [ -n "$foreign" ]; then
    echo "$(basename "$program") needs DLLs that Windows does not have: $(echo $foreign)" >&2
    exit 1
  fi
done
took "cross-build" "$start"

# Wine keeps its state in a prefix of its own inside the build folder; Mono and Gecko are never
# needed by a console program. The locale fixes the ANSI code page that file names are shown in
# (1252), so that the cases do not depend on the machine's.
export WINEPREFIX=$build/wineprefix WINEDEBUG=-all WINEDLLOVERRIDES="mscoree,mshtml=" LC_ALL=C.UTF-8
trap 'wineserver -k 2>/dev/null || true' EXIT

step "Wine prefix"
start=$SECONDS
if [ ! -f "$WINEPREFIX/system.reg" ]; then
  wineboot --init >/dev/null 2>&1
  wineserver -w
fi
# The server stays up for the whole run instead of starting anew for each case.
wineserver -p
took "Wine prefix" "$start"

step "end-to-end cases under Wine (CRLF)"
runner=$root/tests/e2e/run_case.cmake
[ -f "$runner" ] || { echo "no end-to-end runner at $runner" >&2; exit 1; }
start=$SECONDS
results=$build/e2e-results
rm -rf "$results" "$build/e2e"
mkdir -p "$results"

cases=()  # kind, case path, name, program: four entries each
for path in tests/golden/*.txt; do
  [ -e "$path" ] && cases+=(golden "$root/$path" "golden.$(basename "$path" .txt)" "$exe")
done
for path in tests/sessions/*/expected.out; do
  [ -e "$path" ] && cases+=(session "$root/$(dirname "$path")" "session.$(basename "$(dirname "$path")")" "$exe")
done
for path in tests/windows/*/expected.out; do
  [ -e "$path" ] && cases+=(session "$root/$(dirname "$path")" "windows.$(basename "$(dirname "$path")")" "$exe")
done
for path in tests/solve/*/expected.out; do
  [ -e "$path" ] && cases+=(session "$root/$(dirname "$path")" "solve.$(basename "$(dirname "$path")")" "$solveExe")
done

runCase() {
  local kind=$1 case=$2 name=$3 program=$4 outcome
  if [[ " $linuxOnlyNames " == *" $name "* ]]; then
    outcome=skip
  elif cmake -DEXE="$program" -DKIND="$kind" -DCASE="$case" -DWORK="$build/e2e/$name" \
      -DLAUNCHER="$(command -v wine)" -DCRLF=ON -P "$runner" \
      >"$results/$name.log" 2>&1; then
    if grep -q "E2E CASE SKIPPED" "$results/$name.log"; then outcome=skip; else outcome=pass; fi
  else
    outcome=fail
  fi
  echo "$outcome" >"$results/$name.result"
}
linuxOnlyNames=""
for entry in "${linuxOnly[@]}"; do
  name=${entry%% *}
  # A renamed case must not slip out of the list unnoticed.
  [[ " ${cases[*]} " == *" $name "* ]] || { echo "linuxOnly names no case: $name" >&2; exit 1; }
  linuxOnlyNames+=" $name"
done
export -f runCase
export exe build root results runner linuxOnlyNames
if ((${#cases[@]})); then
  printf '%s\0' "${cases[@]}" | xargs -0 -n 4 -P "$jobs" bash -c 'runCase "$@"' runCase
fi

passed=0 failed=0 skipped=0
for ((i = 2; i < ${#cases[@]}; i += 4)); do
  name=${cases[i]}
  case $(cat "$results/$name.result" 2>/dev/null) in
    pass) passed=$((passed + 1)) ;;
    skip)
      skipped=$((skipped + 1))
      if [ -f "$results/$name.log" ]; then
        echo "skipped $name: $(grep -h "E2E CASE SKIPPED" "$results/$name.log")"
      else
        echo "skipped $name: Linux only ($(printf '%s\n' "${linuxOnly[@]}" | sed -n "s/^$name  *//p"))"
      fi
      ;;
    *)
      failed=$((failed + 1))
      echo "FAILED $name"
      sed 's/^/  /' "$results/$name.log"
      ;;
  esac
done
took "end-to-end cases" "$start"
echo "windows: $passed passed, $failed failed, $skipped skipped"
((failed == 0 && passed > 0))
