#!/usr/bin/env python3
"""inline_profile.py PERF_DATA BINARY [ROOT] [ROWS]

A function-level profile from `perf record -g` of an optimised build with debug information.
The search inlines nearly everything into two or three symbols, so perf's own report says little;
here every sampled address is expanded into its chain of inlined functions (addr2line -i), and
each function gets its self share (the innermost function at the sampled address) and its total
share (any frame of the expanded stack). Only samples with ROOT on the stack count (by default
Problem::searchMate), so loading files and the benchmark's own work are left out."""

import collections
import os
import re
import subprocess
import sys


def samples_of(data):
    """The call stacks of perf.data, innermost frame first, as (address, symbol, dso) triples."""
    script = subprocess.run(["perf", "script", "-i", data, "-F", "ip,sym,dso"],
                            capture_output=True, text=True, check=True).stdout
    stacks, stack = [], []
    for line in script.split("\n"):
        line = line.strip()
        if not line:
            if stack:
                stacks.append(stack)
            stack = []
            continue
        match = re.match(r"([0-9a-f]+) (.*) \((.*)\)$", line)
        if match:
            stack.append((int(match.group(1), 16), match.group(2), os.path.basename(match.group(3))))
    if stack:
        stacks.append(stack)
    return stacks


def short_name(name):
    # Inlined frames carry short names and symbols full ones: make them meet.
    name = name.replace("(anonymous namespace)::", "").replace("MateSearch::", "")
    name = name.replace("operator()", "operator#")  # a lambda's body: keep its "()"
    name = re.sub(r"\(.*", "", name).replace("operator#", "operator()")
    return re.sub(r"<.*>", "<>", name)


def inline_chains(binary, addresses):
    """Address -> functions from the innermost inlined one outwards."""
    chains = {}
    if not addresses:
        return chains
    lines = subprocess.run(["addr2line", "-i", "-f", "-C", "-e", binary, "-a"] + [hex(a) for a in addresses],
                           capture_output=True, text=True, check=True).stdout.split("\n")
    current = None
    index = 0
    while index < len(lines):
        line = lines[index]
        if line.startswith("0x"):
            current = int(line, 16)
            chains[current] = []
            index += 1
        elif line and current is not None:
            chains[current].append(short_name(line))
            index += 2  # the function name is followed by its file:line
        else:
            index += 1
    for chain in chains.values():
        # A lambda's body has no name of its own: name it after the function it is inlined into.
        for depth in reversed(range(len(chain) - 1)):
            if chain[depth] == "operator()":
                chain[depth] = "lambda in " + chain[depth + 1]
    return chains


def main():
    data, binary = sys.argv[1], sys.argv[2]
    root = sys.argv[3] if len(sys.argv) > 3 else "Problem::searchMate"
    rows = int(sys.argv[4]) if len(sys.argv) > 4 else 20
    own = os.path.basename(binary)
    stacks = [s for s in samples_of(data) if any(root in symbol for _, symbol, _ in s)]
    chains = inline_chains(binary, sorted({a for s in stacks for a, _, dso in s if dso == own}))

    def functions(frame):
        address, symbol, dso = frame
        return chains.get(address, [short_name(symbol)]) if dso == own else [f"{symbol} [{dso}]"]

    self_count, total_count = collections.Counter(), collections.Counter()
    for stack in stacks:
        self_count[functions(stack[0])[0]] += 1
        for function in {f for frame in stack for f in functions(frame)}:
            total_count[function] += 1
    count = len(stacks)
    if count == 0:
        print(f"no samples under {root}")
        return
    print(f"{count} samples under {root}")
    print(f"{'self %':>7} {'total %':>8}  function")
    for function, samples in self_count.most_common(rows):
        print(f"{100 * samples / count:7.1f} {100 * total_count[function] / count:8.1f}  {function}")


main()
