#!/usr/bin/env python3
"""bench/growth.py TIMES.csv...: how the fast and the replaying search's times grow with the
literal search's.

Reads the per-position best times that dvojtazka-bench --times_out writes (bench/run.sh leaves
them in build-rel/bench-times-*.csv, one file per process) and fits log(t) = a + b log(literal)
by least squares, for t the fast and t the replaying time, over every position that both
searches timed: for all of them, the folder, the heavy positions, and the climbed ones among
those. An exponent b below 1 means the search gains on the literal one as positions grow harder;
above 1, it loses ground.
"""
import csv
import math
import sys


def fit(points):
    xs = [math.log(literal) for _, literal in points]
    ys = [math.log(time) for time, _ in points]
    n = len(points)
    mx, my = sum(xs) / n, sum(ys) / n
    sxx = sum((x - mx) ** 2 for x in xs)
    sxy = sum((x - mx) * (y - my) for x, y in zip(xs, ys))
    slope = sxy / sxx
    syy = sum((y - my) ** 2 for y in ys)
    r2 = sxy * sxy / (sxx * syy) if syy else 1.0
    return slope, math.exp(my - slope * mx), r2


def groups_of(row):
    yield row["group"]
    if row["group"] == "heavy" and row["name"].startswith("climbed_"):
        yield "climbed"


def main():
    points = {}  # (variant, group) -> [(time, literal time)]
    for path in sys.argv[1:]:
        with open(path, newline="") as times:
            for row in csv.DictReader(times):
                for variant in ("fast", "replay"):
                    if row.get(variant) and row["literal"]:
                        point = (float(row[variant]), float(row["literal"]))
                        for group in ["all", *groups_of(row)]:
                            points.setdefault((variant, group), []).append(point)
    if len(points.get(("fast", "all"), [])) < 2:
        sys.exit("growth: fewer than two positions timed by the fast and the literal search")
    for group in ("all", "folder", "heavy", "climbed"):
        for variant in ("replay", "fast"):
            some = points.get((variant, group), [])
            if len(some) < 2:
                continue
            slope, scale, r2 = fit(some)
            print(f"growth {group:>7} {variant:>6}: {variant} ~ {scale:.3g} * literal^{slope:.3f} "
                  f"(seconds), R^2 {r2:.3f}, {len(some)} positions")


main()
