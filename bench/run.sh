#!/usr/bin/env bash
# bench/run.sh [FOLDER] [benchmark flags]: builds the benchmark in Release, runs it pinned and
# prints a summary of the literal, replaying and fast searches side by side, ready for
# bench/README.md. The literal search runs on every heavy position (--heavy_literal).
#
#   FOLDER   position files to solve (default: examples/)
#   CORES    the cores to run on, one process each, e.g. "3 4 5" (default: the last one); the
#            benchmarks are shared out among them (--shard), the folder's all on the first
#   REPS     repetitions of every benchmark; the summary keeps the best CPU time (default: 1)
#   BUILD    the Release build folder (default: build-rel)
#
# The full JSON of each process is left in $BUILD/bench-result-I.json, each position's best times
# in $BUILD/bench-times-I.csv; the growth of the fast and the replaying time against the literal
# one (bench/growth.py) ends the summary.
set -euo pipefail

source_dir=$(cd "$(dirname "$0")/.." && pwd)
build=${BUILD:-$source_dir/build-rel}
read -r -a cores <<<"${CORES:-$(($(nproc) - 1))}"
reps=${REPS:-1}
folder=$source_dir/examples
if [[ $# -gt 0 && $1 != -* ]]; then
  folder=$1
  shift
fi

cmake -S "$source_dir" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release >/dev/null
cmake --build "$build" --target dvojtazka-bench >/dev/null

results=()
times=()
pids=()
for i in "${!cores[@]}"; do
  results+=("$build/bench-result-$i.json")
  times+=("$build/bench-times-$i.csv")
  taskset -c "${cores[$i]}" "$build/bench/dvojtazka-bench" "$folder" --heavy_literal \
    --shard="$i/${#cores[@]}" --benchmark_repetitions="$reps" --benchmark_out="${results[$i]}" \
    --benchmark_out_format=json --times_out="${times[$i]}" "$@" >"$build/bench-log-$i.txt" 2>&1 &
  pids+=($!)
done
status=0
for pid in "${pids[@]}"; do wait "$pid" || status=1; done
cat "$build"/bench-log-*.txt >&2
[[ $status == 0 ]] || echo "a benchmark process failed; see above" >&2

cpu=$(grep -m1 'model name' /proc/cpuinfo | sed 's/.*: //')
echo "machine: $(nproc) cores, $cpu; load $(cut -d' ' -f1-3 /proc/loadavg); pinned to cores ${cores[*]}, best of $reps"
echo "folder:  $folder"
python3 - "${results[@]}" <<'EOF'
import json, re, sys

runs = [run for path in sys.argv[1:] for run in json.load(open(path))["benchmarks"]]
best = {}
for run in runs:
    if run.get("run_type") != "iteration" or run.get("error_occurred"):
        continue
    # Drop the settings the library appends, such as "/min_time:2.000".
    name = run["run_name"] = re.sub(r"/[a-z_]+:[0-9.]+", "", run["run_name"])
    if name not in best or run["cpu_time"] < best[name]["cpu_time"]:
        best[name] = run
errors = [run["run_name"] + ": " + run.get("error_message", "") for run in runs if run.get("error_occurred")]

def seconds(run, value):
    scale = {"ns": 1e-9, "us": 1e-6, "ms": 1e-3, "s": 1.0}[run["time_unit"]]
    return value * scale

def show(s):
    if s is None: return "-"
    if s >= 1: return f"{s:.2f} s"
    if s >= 1e-3: return f"{s * 1e3:.2f} ms"
    return f"{s * 1e6:.1f} us"

def ratio(slow, fast):
    return f"{slow / fast:.0f}x" if slow and fast else "-"

groups = {}
for name, run in best.items():
    group, variant = name.rsplit("/", 1)
    groups.setdefault(group, {})[variant.split("_")[0]] = run

variants = ("literal", "replay", "fast")
rows = []
for group, runs_of in groups.items():
    if group.startswith("folder"):
        literal = runs_of.get("literal")
        sample = literal["run_name"].split("/")[-1].partition("_")[2] if literal else ""
        for label, counter in (("mean per position", "per_position"),
                               ("mean of per-file best", "per_position_best"), ("max file", "max_file")):
            values = [runs_of[v][counter] if v in runs_of else None for v in variants]
            note = f"literal on {sample}" if sample and counter == "per_position" else ""
            if counter == "max_file":
                note = " / ".join(runs_of[v]["label"] for v in variants if v in runs_of and "label" in runs_of[v])
            rows.append((f"{group} {label}", *values, note))
    else:
        values = [seconds(runs_of[v], runs_of[v]["cpu_time"]) if v in runs_of else None for v in variants]
        rows.append((group, *values, ""))

width = max([36] + [len(row[0]) for row in rows])
print(f"{'benchmark':<{width}} {'literal':>10} {'replay':>10} {'fast':>10} {'replay x':>9} {'fast x':>8} {'fast/replay':>11}")
for name, l, r, f, note in rows:
    speedup = f"{r / f:.1f}x" if r and f else "-"
    print(f"{name:<{width}} {show(l):>10} {show(r):>10} {show(f):>10} {ratio(l, r):>9} {ratio(l, f):>8} "
          f"{speedup:>11}  {note}".rstrip())
for error in errors:
    print("ERROR " + error)
sys.exit(1 if errors else 0)
EOF
python3 "$source_dir/bench/growth.py" "${times[@]}"
exit $status
