#!/usr/bin/env bash
# bench/startup.sh [PROGRAM...] [FILE.txt...]: dvojtazka as a whole process.
#
# Without a FILE: the cost of starting dvojtazka against a plain C++ program of the same kind
# (reads a file with iostream, prints a line, reads the menu answer). Both solve nothing worth
# mentioning: a king-and-rook file, with 0 on stdin. Prints the wall time per process (median
# and the fastest tenth) and callgrind's instruction count of the whole process (dynamic loader
# included), which does not vary between runs.
#
# With FILEs (position files, such as bench/positions/*.txt): `dvojtazka FILE` on each, started
# from a folder holding that file alone with 0 on stdin, every PROGRAM in turn on the same file,
# so that two builds (before and after a change) are timed side by side in one run. Prints the
# median and the fastest tenth of the wall times per file and program.
#
#   PROGRAM  a dvojtazka to measure (default: build-rel/dvojtazka, built in Release)
#   CORE     the core to pin the runs to (default: the last one)
#   RUNS     runs of each program, alternating (default: 1000, or 30 per file with FILEs)
set -euo pipefail

source_dir=$(cd "$(dirname "$0")/.." && pwd)
build=${BUILD:-$source_dir/build-rel}
core=${CORE:-$(($(nproc) - 1))}
programs=()
files=()
for argument in "$@"; do
  if [[ $argument == *.txt ]]; then files+=("$(realpath "$argument")"); else programs+=("$(realpath "$argument")"); fi
done
if [[ ${#programs[@]} == 0 ]]; then
  cmake -S "$source_dir" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release >/dev/null
  cmake --build "$build" --target dvojtazka >/dev/null
  programs=("$build/dvojtazka")
fi

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
echo 0 >"$work/zero"

if [[ ${#files[@]} -gt 0 ]]; then
  runs=${RUNS:-30}
  echo "$runs runs of each program per file, alternating, pinned to core $core; load $(cut -d' ' -f1-3 /proc/loadavg)"
  for i in "${!programs[@]}"; do echo "program $i: ${programs[$i]}"; done
  for file in "${files[@]}"; do
    mkdir "$work/one"
    cp "$file" "$work/one/"
    (cd "$work/one" && taskset -c "$core" python3 - "$(basename "$file")" "$work/zero" "$runs" "${programs[@]}" <<'BOARD'
import statistics, subprocess, sys, time
name, zero, runs, programs = sys.argv[1], sys.argv[2], int(sys.argv[3]), sys.argv[4:]
times = {path: [] for path in programs}
for _ in range(runs):
    for path in programs:
        with open(zero) as stdin:
            start = time.perf_counter()
            subprocess.run([path, name], stdin=stdin, stdout=subprocess.DEVNULL, check=False)
            times[path].append(time.perf_counter() - start)
cells = []
for i, path in enumerate(programs):
    t = sorted(times[path])
    cells.append(f"program {i} median {1e3 * statistics.median(t):8.2f} ms, fastest tenth {1e3 * t[len(t) // 10]:8.2f} ms")
print(f"{name[:-4]:<40} " + "; ".join(cells))
BOARD
    )
    rm -rf "$work/one"
  done
  exit 0
fi

runs=${RUNS:-1000}
program=${programs[0]}
cat >"$work/plain.cpp" <<'PLAIN'
#include <fstream>
#include <iostream>
#include <string>
int main(int argc, char** argv) {
    std::ifstream in(argc > 1 ? argv[1] : "");
    std::string line, text;
    while (std::getline(in, line)) text += line;
    std::cout << text.size() << " characters" << std::endl;
    int choice = 0;
    std::cin >> choice;
    return choice;
}
PLAIN
"${CXX:-c++}" -O2 -std=c++20 "$work/plain.cpp" -o "$work/plain"
mkdir "$work/run"
cat >"$work/run/kr.txt" <<'FILE'
; king and rook
[B]
.. .. .. .. .. C5 .. ..
.. .. .. .. .. .. .. ..
.. .. .. .. .. B5 .. ..
.. .. .. .. .. .. .. ..
.. .. .. .. .. .. .. ..
.. .. .. .. .. .. .. ..
.. .. .. .. .. .. .. ..
B1 .. .. .. .. .. .. ..
FILE
cd "$work/run"

instructions() {
  valgrind --tool=callgrind --callgrind-out-file=/dev/null "$1" kr.txt <"$work/zero" 2>&1 >/dev/null |
    sed -n 's/.*Collected : //p'
}

echo "program: $program; $runs runs of each, alternating, pinned to core $core"
taskset -c "$core" python3 - "$work/plain" "$program" "$work/zero" "$runs" <<'TIME'
import statistics, subprocess, sys, time
plain, program, zero, runs = sys.argv[1], sys.argv[2], sys.argv[3], int(sys.argv[4])
times = {plain: [], program: []}
for _ in range(runs):
    for path in (plain, program):
        with open(zero) as stdin:
            start = time.perf_counter()
            subprocess.run([path, "kr.txt"], stdin=stdin, stdout=subprocess.DEVNULL, check=False)
            times[path].append(time.perf_counter() - start)
for name, path in (("plain", plain), ("dvojtazka", program)):
    t = sorted(times[path])
    print(f"{name:>10}: median {1e3 * statistics.median(t):.3f} ms, fastest tenth {1e3 * t[len(t) // 10]:.3f} ms per process")
TIME
echo "instructions: plain $(instructions "$work/plain"), dvojtazka $(instructions "$program")"
