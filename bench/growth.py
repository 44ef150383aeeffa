#!/usr/bin/env python3
"""bench/growth.py TIMES.csv: how the fast search's time grows with the literal search's.

Reads the per-position best times that dvojtazka-bench --times_out writes (bench/run.sh leaves
them in build-rel/bench-times.csv) and fits log(fast) = a + b log(literal) by least squares over
every position that both searches timed. An exponent b below 1 means the fast search gains on
the literal one as positions grow harder; above 1, it loses ground.
"""
import csv
import math
import sys


def fit(points):
    xs = [math.log(literal) for _, literal in points]
    ys = [math.log(fast) for fast, _ in points]
    n = len(points)
    mx, my = sum(xs) / n, sum(ys) / n
    sxx = sum((x - mx) ** 2 for x in xs)
    sxy = sum((x - mx) * (y - my) for x, y in zip(xs, ys))
    slope = sxy / sxx
    syy = sum((y - my) ** 2 for y in ys)
    r2 = sxy * sxy / (sxx * syy) if syy else 1.0
    return slope, math.exp(my - slope * mx), r2


def main():
    groups = {}
    with open(sys.argv[1], newline="") as times:
        for row in csv.DictReader(times):
            if row["fast"] and row["literal"]:
                groups.setdefault(row["group"], []).append((float(row["fast"]), float(row["literal"])))
    every = [point for points in groups.values() for point in points]
    if len(every) < 2:
        sys.exit("growth: fewer than two positions timed by both searches")
    for name, points in [("all", every)] + sorted(groups.items()):
        if len(points) < 2:
            continue
        slope, scale, r2 = fit(points)
        print(f"growth {name:>6}: fast ~ {scale:.3g} * literal^{slope:.3f} (seconds), "
              f"R^2 {r2:.3f}, {len(points)} positions")


main()
