#!/usr/bin/env bash
# bench/run.sh [FOLDER] [benchmark flags]: builds the benchmark in Release, runs it on one core
# and prints a summary of the literal and fast searches side by side, ready for bench/README.md.
#
#   FOLDER   position files to solve (default: examples/)
#   CORE     the core to pin the run to (default: the last one)
#   REPS     repetitions of every benchmark; the summary keeps the best CPU time (default: 1)
#   BUILD    the Release build folder (default: build-rel)
#
# The full JSON of the run is left in $BUILD/bench-result.json, each position's best times in
# $BUILD/bench-times.csv; the growth of the fast time against the literal one (bench/growth.py)
# ends the summary.
set -euo pipefail

source_dir=$(cd "$(dirname "$0")/.." && pwd)
build=${BUILD:-$source_dir/build-rel}
core=${CORE:-$(($(nproc) - 1))}
reps=${REPS:-1}
folder=$source_dir/examples
if [[ $# -gt 0 && $1 != -* ]]; then
  folder=$1
  shift
fi

cmake -S "$source_dir" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release >/dev/null
cmake --build "$build" --target dvojtazka-bench >/dev/null

result=$build/bench-result.json
times=$build/bench-times.csv
taskset -c "$core" "$build/bench/dvojtazka-bench" "$folder" --benchmark_repetitions="$reps" \
  --benchmark_out="$result" --benchmark_out_format=json --times_out="$times" "$@" >&2

cpu=$(grep -m1 'model name' /proc/cpuinfo | sed 's/.*: //')
echo "machine: $(nproc) cores, $cpu; run pinned to core $core, best of $reps"
echo "folder:  $folder"
python3 - "$result" <<'EOF'
import json, re, sys

runs = json.load(open(sys.argv[1]))["benchmarks"]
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
    if s >= 1: return f"{s:.2f} s"
    if s >= 1e-3: return f"{s * 1e3:.2f} ms"
    return f"{s * 1e6:.1f} us"

pairs = {}
for name, run in best.items():
    group, variant = name.rsplit("/", 1)
    pairs.setdefault(group, {})[variant.split("_")[0]] = run

rows = []
for group, pair in pairs.items():
    literal, fast = pair.get("literal"), pair.get("fast")
    if group.startswith("folder"):
        sample = literal["run_name"].split("/")[-1].partition("_")[2] if literal else ""
        rows.append((f"{group} mean per position", literal and literal["per_position"],
                     fast and fast["per_position"], f"literal on {sample}" if sample else ""))
        rows.append((f"{group} mean of per-file best", literal and literal["per_position_best"],
                     fast and fast["per_position_best"], ""))
        rows.append((f"{group} max file", literal and literal["max_file"], fast and fast["max_file"],
                     " / ".join(r["label"] for r in (literal, fast) if r and "label" in r)))
    else:
        l = seconds(literal, literal["cpu_time"]) if literal else None
        f = seconds(fast, fast["cpu_time"]) if fast else None
        rows.append((group, l, f, ""))

width = max([36] + [len(row[0]) for row in rows])
print(f"{'benchmark':<{width}} {'literal':>10} {'fast':>10} {'ratio':>8}")
for name, l, f, note in rows:
    ratio = f"{l / f:.0f}x" if l and f else "-"
    print(f"{name:<{width}} {show(l) if l else '-':>10} {show(f) if f else '-':>10} {ratio:>8}  {note}".rstrip())
for error in errors:
    print("ERROR " + error)
sys.exit(1 if errors else 0)
EOF
python3 "$source_dir/bench/growth.py" "$times"
