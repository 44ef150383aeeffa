#!/usr/bin/env bash
# Builds the libFuzzer targets, replays every input under fuzz/regressions/, then fuzzes each
# target for FUZZ_SECONDS (default 60) seconds, all at once. Fails on any crash, leak,
# broken invariant or timeout.
#
# Builds in the clang preset's tree (build-clang/), which .ci/run has built in full already.
#
# Environment: FUZZ_SECONDS (per target), FUZZ_BUILD (build folder, default build-clang),
# FUZZ_JOBS (build parallelism, default 4).
set -euo pipefail

root=$(cd "$(dirname "$0")/.." && pwd)
build=${FUZZ_BUILD:-build-clang}
# The targets run inside their work folders: a relative folder is taken from the project's root.
case $build in /*) ;; *) build=$root/$build ;; esac
seconds=${FUZZ_SECONDS:-60}
targets=(fuzz_reader fuzz_menu fuzz_search fuzz_fen fuzz_solve)

# The preset builds with -O1 and without NDEBUG: the core's own asserts stay armed while the
# fuzzers run.
(cd "$root" && cmake --preset clang -B "$build" -DCMAKE_COMPILE_WARNING_AS_ERROR=ON)
cmake --build "$build" -j "${FUZZ_JOBS:-4}" --target "${targets[@]}"

# fuzz_reader needs room for a line of 200 characters with eight rows around it, and for files
# that cross the reader's 4096-byte buffer; a board needs 3 + 2 * 8 bytes; menu tokens are short;
# a FEN line has room for a label of 10,000 characters, and so has a run of dvojtazka-solve.
max_len() {
  case $1 in
    fuzz_reader) echo 8192 ;;
    fuzz_fen | fuzz_solve) echo 12288 ;;
    fuzz_menu) echo 512 ;;
    fuzz_search) echo 32 ;;
  esac
}

# A timeout means a hang. The literal search on a board with several queens and rooks takes up
# to ten seconds under the sanitizers, so fuzz_search gets room for that on a loaded machine.
timeout_of() {
  case $1 in
    fuzz_search) echo 120 ;;
    *) echo 20 ;;
  esac
}

# Seeds: the project's position files as they stand now and the hand-made ones. The regressions
# are replayed on their own first, so that a failing one does not also stop the fuzzing.
set_seeds() {
  case $1 in
    fuzz_reader)
      seeds=("$root"/tests/golden/*.txt "$root"/tests/fixtures/*.txt "$root"/examples/*.txt
        "$root"/fuzz/seeds/reader/*)
      ;;
    fuzz_menu) seeds=("$root"/fuzz/seeds/menu/*) ;;
    fuzz_search) seeds=("$root"/fuzz/seeds/search/*) ;;
    fuzz_fen) seeds=("$root"/fuzz/seeds/fen/*) ;;
    # A seed's first byte chooses the run; the FEN seeds give whatever their first byte says.
    fuzz_solve) seeds=("$root"/fuzz/seeds/solve/* "$root"/fuzz/seeds/fen/*) ;;
  esac
}

# Everything a run writes (corpus growth, crash-*, leak-*, timeout-*) stays under the build folder.
scratch=$build/fuzz-run
rm -rf "$scratch"
shopt -s nullglob
seeds=()
status=0

for target in "${targets[@]}"; do
  work=$scratch/$target
  mkdir -p "$work/corpus" "$work/seeds"
  set_seeds "$target"
  # Prefixed by their folder: tests/golden and tests/fixtures may hold files of the same name.
  for seed in "${seeds[@]}"; do
    cp "$seed" "$work/seeds/$(basename "$(dirname "$seed")")_$(basename "$seed")"
  done
  for regression in "$root/fuzz/regressions/${target#fuzz_}"/*; do
    if (cd "$work" && "$build/fuzz/$target" -artifact_prefix="$work/" "$regression") \
      >"$work/regression.log" 2>&1; then
      echo "== $target: regression ${regression#"$root"/} passes"
    else
      echo "== $target: regression ${regression#"$root"/} FAILS:"
      grep -v -e '^INFO:' -e '^ *#[0-9]' "$work/regression.log" | head -30
      status=1
    fi
  done
done

# The literal search allocates for every move; recording a stack for each allocation would
# halve fuzz_search's executions. A crash is replayed with the full report.
search_asan_options=${ASAN_OPTIONS:-malloc_context_size=0}

pids=()
for target in "${targets[@]}"; do
  work=$scratch/$target
  asan_options=${ASAN_OPTIONS:-}
  if [[ $target == fuzz_search ]]; then asan_options=$search_asan_options; fi
  (cd "$work" && ASAN_OPTIONS=$asan_options exec "$build/fuzz/$target" -max_total_time="$seconds" -max_len="$(max_len "$target")" \
    -timeout="$(timeout_of "$target")" -rss_limit_mb=2048 -print_final_stats=1 -artifact_prefix="$work/" corpus seeds) \
    >"$work/fuzz.log" 2>&1 &
  pids+=($!)
done

for i in "${!targets[@]}"; do
  target=${targets[$i]}
  work=$scratch/$target
  if wait "${pids[$i]}"; then
    result=ok
  else
    result="FAILED (exit $?)"
    status=1
  fi
  executions=$(sed -n 's/^stat::number_of_executed_units: *//p' "$work/fuzz.log")
  echo "== $target: ${executions:-?} executions in ${seconds} s: $result"
  if [[ $result != ok ]]; then
    grep -v -e '^INFO:' -e '^#' -e '^ *#[0-9]' "$work/fuzz.log" | head -40
    for artifact in "$work"/crash-* "$work"/leak-* "$work"/timeout-* "$work"/oom-*; do
      echo "   input: $artifact ($(base64 -w0 <"$artifact"))"
    done
  fi
done
exit "$status"
