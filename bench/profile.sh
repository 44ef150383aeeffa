#!/usr/bin/env bash
# bench/profile.sh perf|callgrind [FOLDER]: where the fast search spends its time.
#
#   perf       samples the fast benchmarks (2 s each) and prints self and total shares per
#              function, inlined functions included (bench/inline_profile.py)
#   callgrind  counts the instructions of Problem::searchMate while the benchmark surveys every
#              position three times (not the replaying search it surveys as well): the same
#              count on every run, for comparing two versions
#
# With FOLDER, profiles the position files of that folder; without it, the heavy positions.
# Builds Release with debug information in $BUILD (default build-prof); pins to $CORE.
set -euo pipefail

source_dir=$(cd "$(dirname "$0")/.." && pwd)
build=${BUILD:-$source_dir/build-prof}
core=${CORE:-$(($(nproc) - 1))}
tool=${1:?usage: bench/profile.sh perf|callgrind [FOLDER]}
folder=${2:-}

cmake -S "$source_dir" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release \
  -DCMAKE_CXX_FLAGS="-g -fno-omit-frame-pointer" >/dev/null
cmake --build "$build" --target dvojtazka-bench >/dev/null
bench=$build/bench/dvojtazka-bench

empty=$(mktemp -d)
trap 'rm -rf "$empty"' EXIT
if [[ -n $folder ]]; then
  set -- "$folder" --no_heavy
  filter=folder
else
  set -- "$empty"
  filter=heavy
fi

case $tool in
  perf)
    data=$build/perf-$filter.data
    taskset -c "$core" perf record -F 4000 -g -o "$data" "$bench" "$@" --literal_every=0 --slowest=0 \
      --benchmark_filter="$filter.*/fast" --benchmark_min_time=2 >&2
    python3 "$source_dir/bench/inline_profile.py" "$data" "$bench"
    ;;
  callgrind)
    out=$build/callgrind-$filter.out
    taskset -c "$core" valgrind --tool=callgrind --callgrind-out-file="$out" \
      --toggle-collect='Problem::searchMate(int, int)' "$bench" "$@" --benchmark_filter='^$' >&2
    # Self counts by source file and function: code inlined from a header shows under the
    # header's name and the function it was inlined into.
    callgrind_annotate --auto=no "$out" 2>/dev/null | grep '%)' | head -16 |
      sed -E 's/ \[[^]]*\]$//; s/\(anonymous namespace\):://g' | cut -c1-110
    ;;
  *)
    echo "usage: bench/profile.sh perf|callgrind [FOLDER]" >&2
    exit 2
    ;;
esac
