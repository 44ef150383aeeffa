#!/usr/bin/env bash
# bench/startup.sh [PROGRAM]: the cost of starting dvojtazka, as a whole process, against a plain
# C++ program of the same kind (reads a file with iostream, prints a line, reads the menu answer).
# Both solve nothing worth mentioning: a king-and-rook file, with 0 on stdin.
#
#   PROGRAM  the dvojtazka to measure (default: build-rel/dvojtazka, built in Release)
#   CORE     the core to pin the runs to (default: the last one)
#   RUNS     runs of each program, alternating (default: 1000)
#
# Prints the wall time per process (median and the fastest tenth) and callgrind's instruction count of the whole process
# (dynamic loader included), which does not vary between runs.
set -euo pipefail

source_dir=$(cd "$(dirname "$0")/.." && pwd)
build=${BUILD:-$source_dir/build-rel}
core=${CORE:-$(($(nproc) - 1))}
runs=${RUNS:-1000}
program=${1:-}
if [[ -z $program ]]; then
  cmake -S "$source_dir" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release >/dev/null
  cmake --build "$build" --target dvojtazka >/dev/null
  program=$build/dvojtazka
fi
program=$(realpath "$program")

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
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
echo 0 >"$work/zero"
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
