#!/usr/bin/env bash
# Runs the program under valgrind: one complete menu session over every position in examples/
# (answers 1..N, then 0), then a few bad files, each of which ends the process with its message.
# Fails on any memory error and on any definite or indirect leak; memory still reachable when a
# bad file ends the process is not a leak.
#
# Environment: VALGRIND_BUILD (build folder, default build-valgrind-ci), VALGRIND_JOBS (build
# parallelism, default 4).
set -euo pipefail

root=$(cd "$(dirname "$0")/.." && pwd)
build=${VALGRIND_BUILD:-$root/build-valgrind-ci}

# The shared C++ runtime, whose operator new and delete memcheck replaces and pairs up.
cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Debug -DDVOJTAZKA_TESTS=OFF \
  -DCMAKE_COMPILE_WARNING_AS_ERROR=ON -DDVOJTAZKA_STATIC_RUNTIME=OFF
cmake --build "$build" -j "${VALGRIND_JOBS:-4}" --target dvojtazka
program=$build/dvojtazka

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
status=0

# Runs the program in folder $1 with stdin $2 and the remaining arguments; checks valgrind's
# verdict and that the process ended with status $expect.
run() {
  local folder=$1 input=$2 name=$3 expect=$4
  shift 4
  local log=$work/$name.valgrind
  local got=0
  (cd "$folder" && printf '%b' "$input" | valgrind -q --error-exitcode=1 --leak-check=full \
    --show-leak-kinds=definite,indirect --errors-for-leak-kinds=definite,indirect \
    --log-file="$log" "$program" "$@") >"$work/$name.out" 2>&1 || got=$?
  if [[ $got == 1 ]]; then
    echo "== $name: valgrind reports errors:"
    cat "$log"
    status=1
  elif [[ $got != "$expect" ]]; then
    echo "== $name: exit status $got, expected $expect; output:"
    tail -n 20 "$work/$name.out"
    status=1
  else
    echo "== $name: clean (exit status $got)"
  fi
}

session=$work/session
mkdir -p "$session"
shopt -s nullglob
examples=("$root"/examples/*.txt)
if ((${#examples[@]} > 0)); then
  cp "${examples[@]}" "$session/"
else
  # No examples yet: a mate in two of the program's own.
  printf '%s\n' '; king and rook against king: mate in two' '[B]' \
    '.. .. .. .. C5 .. .. ..' '.. .. .. .. .. .. .. ..' '.. .. .. B5 .. .. .. ..' \
    '.. .. .. .. .. .. .. ..' '.. .. .. .. .. .. .. ..' '.. .. .. .. .. .. .. ..' \
    '.. .. .. .. .. .. .. ..' '.. .. B1 .. .. .. .. ..' >"$session/mate_in_two.txt"
fi
count=$(find "$session" -maxdepth 1 -name '*.txt' | wc -l)
answers=$(seq 1 "$count" | tr '\n' ' ')
run "$session" "${answers}0\n" session 0
verdicts=$(grep -c '^\[vysledek\]' "$work/session.out" || true)
if [[ $verdicts != "$count" ]]; then
  echo "== session: $verdicts verdicts for $count files"
  status=1
fi

# Answers the menu passes over, then the end of input, which ends the program like 0 does.
run "$session" '-1 99999 abc 2147483648\n' end_of_input_at_menu 0

# Bad files: each alone in its folder, named on the command line, and ended by its own message,
# so that each run takes the failure path it is meant to. -1 reads back as 255.
bad() {
  local name=$1 message=$2
  shift 2
  mkdir -p "$work/$name"
  printf '%s\n' "$@" >"$work/$name/$name.txt"
  run "$work/$name" '0\n' "$name" 255 "$name.txt"
  if ! grep -qxF "$message" "$work/$name.out"; then
    echo "== $name: the message \"$message\" is missing"
    status=1
  fi
}
empty='.. .. .. .. .. .. .. ..'
bad syntax_error_in_row 'Chyba pri nacitani 3. radky [spatna syxtance]' '[B]' 'C5 .. .. .. .. .. .. ..' 'x'
bad no_side_line 'Neni zadano, kdo hraje jako prvni.' 'C5 .. .. .. B5 .. .. ..'
bad too_few_rows 'Chyba pri nacitani. Bylo zadano pouze 2 radek. Je nutne zadat vsech 8.' \
  '[C]' 'C5 .. .. .. .. .. .. ..' 'B5 .. .. .. .. .. .. ..'
bad ninth_row 'Chyba pri nacitani 10. radky [spatna syxtance]' '[B]' 'C5 .. .. .. .. .. .. ..' \
  "$empty" "$empty" "$empty" "$empty" "$empty" "$empty" 'B5 .. .. .. .. .. .. ..' "$empty"
bad second_king 'Spatne zadana data (kral muze byt pouze jeden)' '[B]' 'C5 .. .. .. C5 .. .. ..' \
  "$empty" "$empty" "$empty" "$empty" "$empty" "$empty" 'B5 .. .. .. .. .. .. ..'
mkdir -p "$work/missing_file"
run "$work/missing_file" '0\n' missing_file 255 no_such_file.txt
run "$work/missing_file" '' usage 255 '?'
exit "$status"
